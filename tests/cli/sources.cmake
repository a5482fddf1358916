set(CLI_TESTS
  tests/cli/info_json_test.cpp
  tests/cli/info_line_test.cpp
  tests/cli/names_test.cpp
  tests/cli/options_test.cpp
  tests/cli/peak_meter_test.cpp
)
