# The wrapper of libsndfile, libFLAC, FFmpeg and libsoxr: the only code that includes their headers.
set(CODEC_SOURCES
  src/codec/aiff_rate.cpp
  src/codec/channel_layouts.cpp
  src/codec/ffmpeg_decoder.cpp
  src/codec/ffmpeg_input.cpp
  src/codec/ffmpeg_samples.cpp
  src/codec/flac_decoder.cpp
  src/codec/library_lock.cpp
  src/codec/resampler.cpp
  src/codec/sndfile_decoder.cpp
  src/codec/sound_reader.cpp
  src/codec/virtual_io.cpp
  src/codec/wav_writer.cpp
)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SOUND_LIBS REQUIRED IMPORTED_TARGET sndfile soxr flac)
pkg_check_modules(FFMPEG_LIBS REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil)
add_library(sndconv_codec STATIC ${CODEC_SOURCES})
target_include_directories(sndconv_codec PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(sndconv_codec PRIVATE PkgConfig::SOUND_LIBS PkgConfig::FFMPEG_LIBS)
