set(ERRORS_SOURCES
  src/errors/dialogue_code.cpp
  src/errors/error_reporter.cpp
)
add_library(sndconv_errors STATIC ${ERRORS_SOURCES})
target_link_libraries(sndconv_errors PUBLIC sndconv_console sndconv_files sndconv_ending)
