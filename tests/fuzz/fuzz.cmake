# The libFuzzer binaries (fuzz_<name>) and their smoke runs, for a build configured with
# clang++ and SNDCONV_FUZZ=ON; every floor's library is then built with the fuzzer's coverage
# instrumentation and ASan + UBSan (top CMakeLists.txt).
include(tests/fuzz/sources.cmake)

set(SNDCONV_FUZZ_SMOKE_SECONDS 4 CACHE STRING "Seconds each fuzz target runs in the smoke test")
enable_testing()
foreach(fuzz_target IN LISTS FUZZ_TARGETS)
  add_executable(fuzz_${fuzz_target} tests/fuzz/fuzz_${fuzz_target}.cpp)
  target_include_directories(fuzz_${fuzz_target} PRIVATE tests)
  target_compile_definitions(fuzz_${fuzz_target} PRIVATE SNDCONV_LIBFUZZER)
  target_link_libraries(fuzz_${fuzz_target} PRIVATE sndconv_dialogue sndconv_cli)
  if(fuzz_target IN_LIST FUZZ_FFMPEG_TARGETS)
    target_link_libraries(fuzz_${fuzz_target} PRIVATE sndconv_ffmpeg_objects)
  endif()
  target_link_options(fuzz_${fuzz_target} PRIVATE -fsanitize=fuzzer)

  add_test(NAME fuzz.smoke.${fuzz_target}
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz/run_fuzzer --fresh --seed=1
      $<TARGET_FILE:fuzz_${fuzz_target}> ${SNDCONV_FUZZ_SMOKE_SECONDS}
      ${CMAKE_CURRENT_BINARY_DIR}/fuzz-smoke/${fuzz_target}
      ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz/corpus/${fuzz_target}
      ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz/regressions/${fuzz_target})
  set_tests_properties(fuzz.smoke.${fuzz_target} PROPERTIES LABELS fuzz TIMEOUT 120)
  if(fuzz_target IN_LIST FUZZ_FFMPEG_TARGETS)
    set(fuzz_links_ffmpeg yes)
  else()
    set(fuzz_links_ffmpeg no)
  endif()
  add_test(NAME fuzz.libraries.${fuzz_target}
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz/check_ffmpeg_linked
      $<TARGET_FILE:fuzz_${fuzz_target}> ${fuzz_links_ffmpeg})
  set_tests_properties(fuzz.libraries.${fuzz_target} PROPERTIES LABELS fuzz TIMEOUT 30)
endforeach()
