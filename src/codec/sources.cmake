# The wrapper of libsndfile and libsoxr: the only code that includes their headers.
set(CODEC_SOURCES
  src/codec/library_lock.cpp
  src/codec/resampler.cpp
  src/codec/sound_reader.cpp
  src/codec/virtual_io.cpp
  src/codec/wav_writer.cpp
)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SOUND_LIBS REQUIRED IMPORTED_TARGET sndfile soxr)
add_library(sndconv_codec STATIC ${CODEC_SOURCES})
target_include_directories(sndconv_codec PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(sndconv_codec PRIVATE PkgConfig::SOUND_LIBS)
