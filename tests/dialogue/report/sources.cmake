set(DIALOGUE_REPORT_TESTS
  tests/dialogue/report/dialogue_code_test.cpp
  tests/dialogue/report/error_reporter_test.cpp
)
