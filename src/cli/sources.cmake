# The command-line mode: conversion, inspection and export of files named as arguments.
set(CLI_SOURCES
  src/cli/copy_conversion.cpp
  src/cli/names.cpp
  src/cli/options.cpp
  src/cli/output_file.cpp
  src/cli/progress.cpp
  src/cli/quantiser.cpp
  src/cli/run_command_line.cpp
  src/cli/snd_file.cpp
  src/cli/sound_conversion.cpp
  src/cli/usage.cpp
)
add_library(sndconv_cli STATIC ${CLI_SOURCES})
target_link_libraries(sndconv_cli PUBLIC sndconv_core sndconv_codec)
