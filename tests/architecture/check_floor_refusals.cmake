# The rule the floors' links are checked by (cmake/floors.cmake's sndconv_floor_refusal), on a
# table of links it allows and refuses. Run as cmake -P with SNDCONV_SOURCE_DIR set.
include(${SNDCONV_SOURCE_DIR}/cmake/floors.cmake)

set(failures 0)
# FROM TO ALLOWED
foreach(case IN ITEMS
    "dialogue;convert;TRUE"
    "dialogue;dialogue/console;TRUE"
    "dialogue/report;dialogue/channels;TRUE"
    "dialogue/console;dialogue/device_failure;TRUE"
    "convert;codec;TRUE"
    "cli;convert;TRUE"
    "cli;platform;TRUE"
    "platform;failure;TRUE"
    "convert;dialogue/console;FALSE"
    "convert;dialogue/device_failure;FALSE"
    "cli;dialogue/channels;FALSE"
    "cli;dialogue/device_failure;FALSE"
    "cli;codec;FALSE"
    "dialogue;cli;FALSE"
    "dialogue/console;dialogue/channels;FALSE"
    "dialogue/channels;dialogue/report;FALSE"
    "platform;dialogue/device_failure;FALSE"
    "failure;platform;FALSE"
    "codec;convert;FALSE")
  list(GET case 0 from)
  list(GET case 1 to)
  list(GET case 2 allowed)
  sndconv_floor_refusal("${from}" "${to}" refusal)
  if(allowed AND refusal)
    message("${from} -> ${to} refused, but it is allowed: ${refusal}")
    math(EXPR failures "${failures} + 1")
  elseif(NOT allowed AND NOT refusal)
    message("${from} -> ${to} allowed, but it is refused")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "check_floor_refusals: ${failures} link(s) judged wrong")
endif()
message("check_floor_refusals: every link judged as the floors say")
