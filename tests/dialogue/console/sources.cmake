set(DIALOGUE_CONSOLE_TESTS
  tests/dialogue/console/answer_parse_test.cpp
  tests/dialogue/console/answer_line_test.cpp
  tests/dialogue/console/line_editor_test.cpp
  tests/dialogue/console/number_text_test.cpp
  tests/dialogue/console/questions_test.cpp
  tests/dialogue/console/console_test.cpp
)
