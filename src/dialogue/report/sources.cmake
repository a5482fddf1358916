# The dialogue's error reporter and the codes it gives the core's failures.
set(DIALOGUE_REPORT_SOURCES
  src/dialogue/report/dialogue_code.cpp
  src/dialogue/report/error_reporter.cpp
)
add_library(sndconv_dialogue_report STATIC ${DIALOGUE_REPORT_SOURCES})
target_link_libraries(sndconv_dialogue_report PUBLIC sndconv_dialogue_console
  sndconv_dialogue_channels sndconv_dialogue_device_failure sndconv_failure)
