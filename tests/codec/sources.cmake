set(CODEC_TESTS
  tests/codec/resampler_test.cpp
)
