# Each floor's library linked whole, with nothing but what it links itself: a call into a floor
# it may not use (a front end into the other, the core into a screen) leaves a symbol no
# library it links defines, and the build stops there.
set(SNDCONV_FLOORS ending platform codec console files convert errors dialogue cli)
foreach(floor IN LISTS SNDCONV_FLOORS)
  add_executable(floor_link_${floor} tests/architecture/floor_link.cpp)
  target_link_libraries(floor_link_${floor} PRIVATE
    "$<LINK_LIBRARY:WHOLE_ARCHIVE,sndconv_${floor}>")
endforeach()
