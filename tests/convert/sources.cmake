set(CONVERT_TESTS
  tests/convert/float_fields_test.cpp
  tests/convert/snd_format_test.cpp
)
