include(tests/codec/sources.cmake)
include(tests/console/sources.cmake)
include(tests/convert/sources.cmake)
include(tests/files/sources.cmake)
include(tests/errors/sources.cmake)
include(tests/platform/sources.cmake)
include(tests/cli/sources.cmake)
include(tests/e2e/sources.cmake)
set(UNIT_TEST_SOURCES
  ${CODEC_TESTS} ${CONSOLE_TESTS} ${CONVERT_TESTS} ${FILES_TESTS} ${ERRORS_TESTS} ${PLATFORM_TESTS} ${CLI_TESTS}
)
