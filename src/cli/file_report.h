#pragma once
// What one file's work has to say, kept until it is shown: when several files are done at
// once, a file's lines appear only once it and every file before it are done, so that they
// read as if the files had been done one after the other.

#include <string>
#include <string_view>
#include <vector>

namespace sndconv::cli {

struct FileReport {
  struct Entry {
    bool file_line = false;  // the file's own line (shown only where progress lines are)
    std::string text;        // its summary, or a whole message line for standard error
    std::string label;       // a file line's "input -> output"
  };
  std::vector<Entry> entries;  // in the order they came
  bool failed = false;
  int stop_status = 0;  // the stop that ended the file's work (128 + N), or 0
};

// A file's message line, "sndconv: NAME: TEXT", kept in its report to be shown with it.
void message(FileReport& report, std::string_view subject, std::string_view text);
// The same, "sndconv: NAME: warning: TEXT".
void warn(FileReport& report, std::string_view subject, std::string_view text);

}  // namespace sndconv::cli
