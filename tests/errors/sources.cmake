set(ERRORS_TESTS
  tests/errors/error_reporter_test.cpp
)
