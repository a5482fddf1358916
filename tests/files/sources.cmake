set(FILES_TESTS
  tests/files/channels_test.cpp
  tests/files/file_name_test.cpp
)
