set(CLI_TESTS
  tests/cli/names_test.cpp
  tests/cli/options_test.cpp
  tests/cli/quantiser_test.cpp
  tests/cli/snd_file_test.cpp
  tests/cli/sound_conversion_test.cpp
)
