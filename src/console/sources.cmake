set(CONSOLE_SOURCES
  src/console/answer_line.cpp
  src/console/answer_parse.cpp
  src/console/console.cpp
  src/console/console_keys.cpp
  src/console/line_editor.cpp
  src/console/number_text.cpp
  src/console/os_console.cpp
  src/console/questions.cpp
  src/console/return_to_system.cpp
  src/console/screen.cpp
  src/console/screen_grid.cpp
  src/console/standard_output.cpp
  src/console/tone.cpp
)
add_library(sndconv_console STATIC ${CONSOLE_SOURCES})
target_link_libraries(sndconv_console PUBLIC sndconv_platform sndconv_ending)
