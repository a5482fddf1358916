/*
 * Appends finished message lines, newline included, to a file's report and prints nothing itself;
 * warn goes through message, so both share one layout.
 */
#include "cli/file_report.h"

#include "cli/shown_name.h"

namespace sndconv::cli {

void message(FileReport& report, std::string_view subject, std::string_view text) {
  report.entries.push_back(
      {false, "sndconv: " + shown_name(subject) + ": " + std::string(text) + "\n", {}});
}

void warn(FileReport& report, std::string_view subject, std::string_view text) {
  message(report, subject, "warning: " + std::string(text));
}

}  // namespace sndconv::cli
