# The dialogue: its main flow, its conversion screens, and the file channels as the core's
# byte source and sink.
set(DIALOGUE_SOURCES
  src/dialogue/channel_streams.cpp
  src/dialogue/conversion_screens.cpp
  src/dialogue/copy_note.cpp
  src/dialogue/run_converter.cpp
)
