# The vocabulary of failures and endings every part shares (Failure, ProgramEnd, StopCheck):
# every part may include it, and it includes nothing of the project.
set(FAILURE_SOURCES
  src/failure/failure.cpp
)
add_library(sndconv_failure STATIC ${FAILURE_SOURCES})
target_include_directories(sndconv_failure PUBLIC ${PROJECT_SOURCE_DIR}/src)
