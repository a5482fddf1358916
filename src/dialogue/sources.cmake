# The dialogue's main flow, in the core library the tests link.
set(DIALOGUE_SOURCES
  src/dialogue/run_converter.cpp
)
