set(CONVERT_TESTS
  tests/convert/float_fields_test.cpp
  tests/convert/quantiser_test.cpp
  tests/convert/snd_format_test.cpp
  tests/convert/snd_forms_test.cpp
  tests/convert/snd_reading_test.cpp
  tests/convert/sound_conversion_test.cpp
)
