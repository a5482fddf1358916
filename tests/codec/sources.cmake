set(CODEC_TESTS
  tests/codec/ffmpeg_input_test.cpp
  tests/codec/ffmpeg_samples_test.cpp
  tests/codec/flac_decoder_test.cpp
  tests/codec/format_signature_test.cpp
  tests/codec/mp3_info_frame_test.cpp
  tests/codec/resampler_test.cpp
)
