# The dialogue's file channels, its built-in devices and its file names, over the host's files.
set(DIALOGUE_CHANNELS_SOURCES
  src/dialogue/channels/built_in_devices.cpp
  src/dialogue/channels/channels.cpp
  src/dialogue/channels/file_name.cpp
  src/dialogue/channels/host_failures.cpp
  src/dialogue/channels/open_host_file.cpp
)
add_library(sndconv_dialogue_channels STATIC ${DIALOGUE_CHANNELS_SOURCES})
target_link_libraries(sndconv_dialogue_channels PUBLIC sndconv_dialogue_device_failure
  sndconv_platform sndconv_failure)
