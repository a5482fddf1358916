set(DIALOGUE_CHANNELS_TESTS
  tests/dialogue/channels/channels_test.cpp
  tests/dialogue/channels/file_name_test.cpp
)
