# The dialogue: its main flow, its conversion screens, and the file channels as the core's
# byte source and sink.
set(DIALOGUE_SOURCES
  src/dialogue/channel_streams.cpp
  src/dialogue/conversion_screens.cpp
  src/dialogue/copy_note.cpp
  src/dialogue/run_converter.cpp
)
add_library(sndconv_dialogue STATIC ${DIALOGUE_SOURCES})
target_link_libraries(sndconv_dialogue PUBLIC sndconv_dialogue_report sndconv_convert
  sndconv_dialogue_console sndconv_dialogue_channels sndconv_dialogue_device_failure
  sndconv_platform sndconv_failure)
