set(CONSOLE_TESTS
  tests/console/console_test.cpp
)
