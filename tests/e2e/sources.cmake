set(E2E_TEST_SOURCES
  tests/e2e/terminal_foundation_test.cpp
  tests/e2e/conversion_test.cpp
  tests/e2e/dialogue_test.cpp
  tests/e2e/line_editor_terminal_test.cpp
  tests/e2e/signals_test.cpp
  tests/e2e/command_line_test.cpp
)
