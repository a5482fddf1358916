# The dialogue's numbered failure codes and the failure of its own devices: below its console
# and channels, unseen by the core and the command line.
set(DIALOGUE_DEVICE_FAILURE_SOURCES
  src/dialogue/device_failure/device_failure.cpp
  src/dialogue/device_failure/error_code.cpp
)
add_library(sndconv_dialogue_device_failure STATIC ${DIALOGUE_DEVICE_FAILURE_SOURCES})
target_include_directories(sndconv_dialogue_device_failure PUBLIC ${PROJECT_SOURCE_DIR}/src)
