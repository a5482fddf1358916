set(E2E_TEST_SOURCES
  tests/e2e/conversion_test.cpp
)
