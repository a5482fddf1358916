set(ERRORS_TESTS
  tests/errors/dialogue_code_test.cpp
  tests/errors/error_reporter_test.cpp
)
