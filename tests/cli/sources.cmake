set(CLI_TESTS
  tests/cli/files_at_once_test.cpp
  tests/cli/info_line_test.cpp
  tests/cli/names_test.cpp
  tests/cli/options_test.cpp
)
