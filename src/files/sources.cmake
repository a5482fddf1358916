set(FILES_SOURCES
  src/files/built_in_devices.cpp
  src/files/channels.cpp
  src/files/file_name.cpp
  src/files/host_failures.cpp
)
add_library(sndconv_files STATIC ${FILES_SOURCES})
target_link_libraries(sndconv_files PUBLIC sndconv_platform sndconv_ending)
