set(ERRORS_SOURCES
  src/errors/error_reporter.cpp
)
