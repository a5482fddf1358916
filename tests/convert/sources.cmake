set(CONVERT_TESTS
  tests/convert/number_model_test.cpp
  tests/convert/snd_format_test.cpp
)
