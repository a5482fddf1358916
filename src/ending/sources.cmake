# The program's vocabulary of endings (failure codes, the failure exception, ProgramEnd):
# every part may include it, and it includes nothing of the project.
set(ENDING_SOURCES
  src/ending/error_code.cpp
)
add_library(sndconv_ending STATIC ${ENDING_SOURCES})
target_include_directories(sndconv_ending PUBLIC ${PROJECT_SOURCE_DIR}/src)
