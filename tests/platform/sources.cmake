set(PLATFORM_TESTS
  tests/platform/cp437_test.cpp
  tests/platform/key_decoder_test.cpp
  tests/platform/key_input_test.cpp
  tests/platform/signals_test.cpp
  tests/platform/terminal_display_test.cpp
  tests/platform/host_files_test.cpp
)
