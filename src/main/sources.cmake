# main.cpp is the executable's own; the rest is in the core library the tests link.
set(MAIN_LIBRARY_SOURCES
  src/main/run_converter.cpp
)
