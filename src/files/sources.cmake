set(FILES_SOURCES
  src/files/built_in_devices.cpp
  src/files/channels.cpp
  src/files/file_name.cpp
  src/files/host_failures.cpp
)
