#include "cli/show_info.h"

#include <string>

#include "cli/file_work.h"
#include "cli/info_json.h"
#include "cli/info_line.h"
#include "cli/input_file.h"
#include "cli/standard_text.h"
#include "convert/snd_contents.h"

namespace sndconv::cli {

void show_info(const FileWork& work) {
  const std::string& path = work.job().input;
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
