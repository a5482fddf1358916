set(FILES_SOURCES
  src/files/error_code.cpp
)
