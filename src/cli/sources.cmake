# The command line: options, names, messages, progress, its input and output files, and the
# loop over the files. The work itself is the core's.
set(CLI_SOURCES
  src/cli/batch_progress.cpp
  src/cli/convert_file.cpp
  src/cli/copy_file.cpp
  src/cli/drawn_line.cpp
  src/cli/export_sounds.cpp
  src/cli/failure_message.cpp
  src/cli/file_failure.cpp
  src/cli/file_report.cpp
  src/cli/file_work.cpp
  src/cli/files_at_once.cpp
  src/cli/files_read.cpp
  src/cli/glyphs.cpp
  src/cli/info_json.cpp
  src/cli/info_line.cpp
  src/cli/input_file.cpp
  src/cli/names.cpp
  src/cli/options.cpp
  src/cli/output_file.cpp
  src/cli/peak_meter.cpp
  src/cli/progress.cpp
  src/cli/run_command_line.cpp
  src/cli/run_files.cpp
  src/cli/run_plan.cpp
  src/cli/same_output.cpp
  src/cli/shared_stop.cpp
  src/cli/show_info.cpp
  src/cli/shown_name.cpp
  src/cli/shown_numbers.cpp
  src/cli/standard_text.cpp
  src/cli/usage.cpp
  src/cli/warning_message.cpp
)
add_library(sndconv_cli STATIC ${CLI_SOURCES})
# The command line stands on the core and the host, never on the dialogue's floors.
target_link_libraries(sndconv_cli PUBLIC sndconv_convert sndconv_platform sndconv_failure)
# --info --format=json writes with nlohmann-json (header only).
find_package(nlohmann_json 3 REQUIRED)
target_link_libraries(sndconv_cli PRIVATE nlohmann_json::nlohmann_json)
