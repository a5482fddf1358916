set(CODEC_TESTS
  tests/codec/ffmpeg_samples_test.cpp
  tests/codec/flac_decoder_test.cpp
  tests/codec/resampler_test.cpp
)
