set(CONSOLE_TESTS
  tests/console/answer_parse_test.cpp
  tests/console/answer_line_test.cpp
  tests/console/line_editor_test.cpp
  tests/console/number_text_test.cpp
  tests/console/questions_test.cpp
  tests/console/console_test.cpp
)
