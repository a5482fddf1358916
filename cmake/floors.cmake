# The floors of src/, written once, bottom to top. Each folder may include its own files and
# those of folders on lower floors, never one on its own floor or above; its library (named
# sndconv_ and the folder, "/" made "_", defined in the folder's sources.cmake) links only
# those. Read by the build (which folders' sources.cmake to take, in this order), by
# tests/architecture/check_floors (the includes), by tests/architecture/floor_links.cmake (the
# links) and by tests/architecture/check_readme_floors (README's table).
#
#   sndconv_floor(FOLDER LEVEL [INCLUDED_BY FOLDER...] [NEVER FOLDER...])
#
# INCLUDED_BY: the only folders that may include it; NEVER: folders it never includes, whatever
# their floors. A folder named there stands for the folders under it too. One call a line.
set(SNDCONV_FLOOR_FOLDERS)
function(sndconv_floor folder level)
  cmake_parse_arguments(PARSE_ARGV 2 floor "" "" "INCLUDED_BY;NEVER")
  string(REPLACE "/" "_" id "${folder}")
  set(SNDCONV_FLOOR_FOLDERS ${SNDCONV_FLOOR_FOLDERS} ${folder} PARENT_SCOPE)
  set(SNDCONV_FLOOR_${id}_LEVEL ${level} PARENT_SCOPE)
  set(SNDCONV_FLOOR_${id}_INCLUDED_BY ${floor_INCLUDED_BY} PARENT_SCOPE)
  set(SNDCONV_FLOOR_${id}_NEVER ${floor_NEVER} PARENT_SCOPE)
endfunction()

sndconv_floor(failure 0)
sndconv_floor(platform 1)
sndconv_floor(codec 1 INCLUDED_BY convert)
sndconv_floor(dialogue/device_failure 1)
sndconv_floor(dialogue/console 2)
sndconv_floor(dialogue/channels 2)
sndconv_floor(convert 3 NEVER dialogue cli)
sndconv_floor(dialogue/report 4)
sndconv_floor(dialogue 5 NEVER cli)
sndconv_floor(cli 5 NEVER dialogue)
sndconv_floor(main 6)

# Whether FOLDER is NAMED or under it.
function(sndconv_floor_within folder named result)
  set(within FALSE)
  if(folder STREQUAL named OR folder MATCHES "^${named}/")
    set(within TRUE)
  endif()
  set(${result} ${within} PARENT_SCOPE)
endfunction()

# Why the floor FROM may not use the floor TO (empty when it may): the same rule as
# tests/architecture/check_floors'.
function(sndconv_floor_refusal from to result)
  string(REPLACE "/" "_" from_id "${from}")
  string(REPLACE "/" "_" to_id "${to}")
  set(refusal)
  foreach(never IN LISTS SNDCONV_FLOOR_${from_id}_NEVER)
    sndconv_floor_within("${to}" "${never}" within)
    if(within)
      set(refusal "${from} may never use ${to}")
    endif()
  endforeach()
  if(NOT refusal AND NOT SNDCONV_FLOOR_${to_id}_LEVEL LESS SNDCONV_FLOOR_${from_id}_LEVEL)
    set(refusal "${from} (floor ${SNDCONV_FLOOR_${from_id}_LEVEL}) may not use ${to} (floor \
${SNDCONV_FLOOR_${to_id}_LEVEL})")
  endif()
  if(NOT refusal AND SNDCONV_FLOOR_${to_id}_INCLUDED_BY)
    set(allowed FALSE)
    foreach(user IN LISTS SNDCONV_FLOOR_${to_id}_INCLUDED_BY)
      sndconv_floor_within("${from}" "${user}" within)
      if(within)
        set(allowed TRUE)
      endif()
    endforeach()
    if(NOT allowed)
      set(refusal "${to} is used by ${SNDCONV_FLOOR_${to_id}_INCLUDED_BY} alone")
    endif()
  endif()
  set(${result} "${refusal}" PARENT_SCOPE)
endfunction()
