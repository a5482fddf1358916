#include "cli/show_info.h"

#include <algorithm>
#include <optional>
#include <string>

#include "cli/file_failure.h"
#include "cli/file_work.h"
#include "cli/files_read.h"
#include "cli/info_json.h"
#include "cli/info_line.h"
#include "cli/input_file.h"
#include "cli/standard_text.h"
#include "convert/snd_contents.h"
#include "platform/host_files.h"
#include "platform/standard_streams.h"

namespace sndconv::cli {

namespace {

// The lines written into a file they tell of ("--info a.snd >>a.snd") would change that file as
// it is read: that file is refused before it is read, and the others go on.
void refuse_lines_into_the_input(const std::string& path, const FilesRead& read) {
  const std::optional<platform::FileIdentity> out =
      platform::identity_of_stored_file(platform::kStandardOutputHandle);
  if (!out) return;
  const bool into_itself = std::any_of(read.begin(), read.end(), [&](const FileRead& file) {
    return file.name == path && file.identity == *out;
  });
  if (into_itself) throw FileFailure(path, "the output is the input file itself");
}

}  // namespace

void show_info(const FileWork& work) {
  const std::string& path = work.job().input;
  refuse_lines_into_the_input(path, work.plan.read);
  InputFile input(path, nullptr, work.stop);
  const SndContents contents = read_snd_contents(input);
  std::string lines;
  if (work.options.info_format == InfoFormat::Json) {
    lines = snd_json(path, contents) + "\n";
  } else {
    for (const std::string& line : describe_snd(path, contents, work.options.glyphs)) {
      lines += line + "\n";
    }
  }
  work.output.put(lines);
}

}  // namespace sndconv::cli
