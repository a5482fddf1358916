# The dialogue's console: the screen grid and its output, the questions, the line editor, the
# tone.
set(DIALOGUE_CONSOLE_SOURCES
  src/dialogue/console/answer_line.cpp
  src/dialogue/console/answer_parse.cpp
  src/dialogue/console/console.cpp
  src/dialogue/console/console_keys.cpp
  src/dialogue/console/line_editor.cpp
  src/dialogue/console/number_text.cpp
  src/dialogue/console/os_console.cpp
  src/dialogue/console/questions.cpp
  src/dialogue/console/return_to_system.cpp
  src/dialogue/console/screen.cpp
  src/dialogue/console/screen_grid.cpp
  src/dialogue/console/standard_output.cpp
  src/dialogue/console/tone.cpp
)
add_library(sndconv_dialogue_console STATIC ${DIALOGUE_CONSOLE_SOURCES})
target_link_libraries(sndconv_dialogue_console PUBLIC sndconv_dialogue_device_failure
  sndconv_platform sndconv_failure)
