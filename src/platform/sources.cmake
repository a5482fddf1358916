set(PLATFORM_SOURCES
  src/platform/character_set.cpp
  src/platform/cp437.cpp
  src/platform/utf8.cpp
  src/platform/text_columns.cpp
  src/platform/host_calls.cpp
  src/platform/fd_write.cpp
  src/platform/terminal_modes.cpp
  src/platform/terminal_session.cpp
  src/platform/key_decoder.cpp
  src/platform/key_input.cpp
  src/platform/signals.cpp
  src/platform/speaker.cpp
  src/platform/standard_descriptors.cpp
  src/platform/standard_streams.cpp
  src/platform/stdout_stream.cpp
  src/platform/terminal_display.cpp
  src/platform/tone_timing.cpp
  src/platform/host_files.cpp
  src/platform/output_files.cpp
  src/platform/file_copy.cpp
  src/platform/input_wait.cpp
  src/platform/pipe_wait.cpp
  src/platform/processors.cpp
)
# The host stands on the shared failures alone.
find_package(Threads REQUIRED)
add_library(sndconv_platform STATIC ${PLATFORM_SOURCES})
target_link_libraries(sndconv_platform PUBLIC sndconv_failure Threads::Threads)
