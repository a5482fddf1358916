# The usual hardening of a Linux binary: position-independent, stack-protected, its relocations
# resolved at start and then read-only, and fortified string and memory calls where optimised
# (fortification needs the optimiser, and the sanitizers do that checking in Debug builds).
# Each is added only where the environment has not chosen its own: a distribution's flags
# (CXXFLAGS, CPPFLAGS, LDFLAGS, or its compiler's defaults) keep their say, such as
# -D_FORTIFY_SOURCE=3.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
# CMake reads CXXFLAGS into CMAKE_CXX_FLAGS but not CPPFLAGS: taken the same way, at the first
# configure.
set(SNDCONV_CPPFLAGS "$ENV{CPPFLAGS}" CACHE STRING
  "Preprocessor flags for every compilation (CPPFLAGS at the first configure)")
separate_arguments(sndconv_cppflags UNIX_COMMAND "${SNDCONV_CPPFLAGS}")
add_compile_options(${sndconv_cppflags})
string(TOUPPER "${CMAKE_BUILD_TYPE}" sndconv_build_type)
set(sndconv_given_flags
  "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${sndconv_build_type}} ${SNDCONV_CPPFLAGS}")
if(NOT sndconv_given_flags MATCHES "stack-protector")
  add_compile_options(-fstack-protector-strong)
endif()
if(NOT sndconv_given_flags MATCHES "_FORTIFY_SOURCE")
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS "${CMAKE_CXX_FLAGS} -O2")
  check_cxx_source_compiles("#ifndef _FORTIFY_SOURCE\n#error\n#endif\nint main() {}"
    SNDCONV_COMPILER_FORTIFIES)
  unset(CMAKE_REQUIRED_FLAGS)
  if(NOT SNDCONV_COMPILER_FORTIFIES)
    add_compile_options($<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  endif()
endif()
# Two more a distribution asks for, where the compiler has them: probes that keep a large
# stack frame from jumping past the guard page, and marked branch targets and return stacks.
include(CheckCXXCompilerFlag)
foreach(flag IN ITEMS -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "SNDCONV_HAS${flag}" has_flag)
  string(REGEX REPLACE "=.*" "" flag_name "${flag}")
  if(NOT sndconv_given_flags MATCHES "${flag_name}")
    check_cxx_compiler_flag(${flag} ${has_flag})
    if(${has_flag})
      add_compile_options(${flag})
    endif()
  endif()
endforeach()
# A distribution's optimisation level (CXXFLAGS' -O2) is the one that counts: the build type's
# own (Release's -O3) would come after it on the command line and win.
if(CMAKE_CXX_FLAGS MATCHES "(^| )-O")
  string(REGEX REPLACE "(^| )-O[^ ]*" "" CMAKE_CXX_FLAGS_${sndconv_build_type}
    "${CMAKE_CXX_FLAGS_${sndconv_build_type}}")
endif()
# The same sources give the same program wherever they are unpacked and built: no path of
# this machine's goes into it.
check_cxx_compiler_flag(-ffile-prefix-map=a=b SNDCONV_HAS_FILE_PREFIX_MAP)
if(SNDCONV_HAS_FILE_PREFIX_MAP)
  add_compile_options(-ffile-prefix-map=${CMAKE_CURRENT_SOURCE_DIR}=.
                      -ffile-prefix-map=${CMAKE_CURRENT_BINARY_DIR}=build)
endif()
if(NOT CMAKE_EXE_LINKER_FLAGS MATCHES "relro")
  add_link_options(LINKER:-z,relro)
endif()
if(NOT CMAKE_EXE_LINKER_FLAGS MATCHES "z[, ]*(now|lazy)")
  add_link_options(LINKER:-z,now)
endif()
