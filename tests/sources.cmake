include(tests/codec/sources.cmake)
include(tests/dialogue/console/sources.cmake)
include(tests/convert/sources.cmake)
include(tests/dialogue/channels/sources.cmake)
include(tests/dialogue/report/sources.cmake)
include(tests/platform/sources.cmake)
include(tests/cli/sources.cmake)
include(tests/e2e/sources.cmake)
set(UNIT_TEST_SOURCES
  ${CODEC_TESTS} ${DIALOGUE_CONSOLE_TESTS} ${CONVERT_TESTS} ${DIALOGUE_CHANNELS_TESTS}
  ${DIALOGUE_REPORT_TESTS} ${PLATFORM_TESTS} ${CLI_TESTS}
)
