# The floors' links (cmake/floors.cmake): each floor's library links only floors it may use,
# checked here when the tests are configured; and each is linked whole, with nothing but what it
# links itself, so that a call into a floor it may not use (a front end into the other, the
# core into a screen) leaves a symbol no library it links defines, and the build stops there.
foreach(floor IN LISTS SNDCONV_FLOOR_FOLDERS)
  string(REPLACE "/" "_" floor_id "${floor}")
  if(NOT TARGET sndconv_${floor_id})
    continue()
  endif()
  get_target_property(linked sndconv_${floor_id} LINK_LIBRARIES)
  foreach(library IN LISTS linked)
    foreach(other IN LISTS SNDCONV_FLOOR_FOLDERS)
      string(REPLACE "/" "_" other_id "${other}")
      if(library STREQUAL "sndconv_${other_id}")
        sndconv_floor_refusal("${floor}" "${other}" refusal)
        if(refusal)
          message(FATAL_ERROR "sndconv_${floor_id} links ${library}: ${refusal}")
        endif()
      endif()
    endforeach()
  endforeach()
  add_executable(floor_link_${floor_id} tests/architecture/floor_link.cpp)
  target_link_libraries(floor_link_${floor_id} PRIVATE
    "$<LINK_LIBRARY:WHOLE_ARCHIVE,sndconv_${floor_id}>")
endforeach()
