# The fuzz targets, one file each (tests/fuzz/fuzz_<name>.cpp).
set(FUZZ_TARGETS
  line_editor
  text_answer
  number_answer
  file_name
  conversion
  command_line
  command_line_ffmpeg
)
# The one target whose process holds FFmpeg's decoder; the others hold none of its libraries.
set(FUZZ_FFMPEG_TARGETS command_line_ffmpeg)
# The targets' code replayed on their seed and regression inputs in the unit tests.
set(FUZZ_TESTS
  tests/fuzz/fuzz_replay_test.cpp
  tests/fuzz/fuzz_regression_test.cpp
  tests/fuzz/form_seeds_test.cpp
)
foreach(fuzz_target IN LISTS FUZZ_TARGETS)
  list(APPEND FUZZ_TESTS tests/fuzz/fuzz_${fuzz_target}.cpp)
endforeach()
