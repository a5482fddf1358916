set(CONSOLE_SOURCES
  src/console/console.cpp
  src/console/return_to_system.cpp
  src/console/screen_grid.cpp
)
