# The wrapper of libsndfile, libFLAC, FFmpeg and libsoxr: the only code that includes their
# headers. FFmpeg's decoder is a plug-in of its own (below): the program's codec loads it when a
# file calls for it, and links none of FFmpeg's libraries.
set(CODEC_SOURCES
  src/codec/aiff_rate.cpp
  src/codec/channel_layouts.cpp
  src/codec/ffmpeg_plugin.cpp
  src/codec/flac_decoder.cpp
  src/codec/format_signature.cpp
  src/codec/library_lock.cpp
  src/codec/ogg_chain.cpp
  src/codec/pcm_stream_decoder.cpp
  src/codec/plain_samples.cpp
  src/codec/resampler.cpp
  src/codec/sndfile_decoder.cpp
  src/codec/sound_reader.cpp
  src/codec/virtual_io.cpp
  src/codec/wave_data_size.cpp
  src/codec/wav_writer.cpp
)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SOUND_LIBS REQUIRED IMPORTED_TARGET sndfile soxr flac)
pkg_check_modules(FFMPEG_LIBS REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil)
add_library(sndconv_codec STATIC ${CODEC_SOURCES})
target_include_directories(sndconv_codec PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(sndconv_codec PRIVATE PkgConfig::SOUND_LIBS ${CMAKE_DL_LIBS})

# The plug-in: FFmpeg's decoder and the two functions the program looks up in it. Its code is
# an object library too, which the fuzz targets and the unit tests link into themselves (then
# nothing is loaded). Only the two entry points are exported.
set(SNDCONV_PLUGIN_FILE sndconv-ffmpeg.so)
set(SNDCONV_PLUGIN_DIR ${CMAKE_INSTALL_LIBDIR}/sndconv)
file(RELATIVE_PATH sndconv_plugin_from_program ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_FULL_LIBDIR}/sndconv)
set_property(SOURCE src/codec/ffmpeg_plugin.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  SNDCONV_VERSION="${PROJECT_VERSION}" SNDCONV_PLUGIN_FILE="${SNDCONV_PLUGIN_FILE}"
  SNDCONV_PLUGIN_FOLDER="${sndconv_plugin_from_program}")
set(FFMPEG_PLUGIN_SOURCES
  src/codec/ffmpeg_decoder.cpp
  src/codec/ffmpeg_input.cpp
  src/codec/ffmpeg_plugin_entry.cpp
  src/codec/ffmpeg_samples.cpp
  src/codec/mp3_info_frame.cpp
)
add_library(sndconv_ffmpeg_objects OBJECT ${FFMPEG_PLUGIN_SOURCES})
target_include_directories(sndconv_ffmpeg_objects PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(sndconv_ffmpeg_objects PUBLIC PkgConfig::FFMPEG_LIBS)
set_property(SOURCE src/codec/ffmpeg_plugin_entry.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  SNDCONV_VERSION="${PROJECT_VERSION}")
# The channel orders are the program's too: the plug-in has its own copy.
add_library(sndconv_ffmpeg MODULE src/codec/channel_layouts.cpp)
target_link_libraries(sndconv_ffmpeg PRIVATE sndconv_ffmpeg_objects)
set_target_properties(sndconv_ffmpeg_objects sndconv_ffmpeg PROPERTIES
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
set_target_properties(sndconv_ffmpeg PROPERTIES PREFIX "" OUTPUT_NAME sndconv-ffmpeg
  SUFFIX .so LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# Every symbol it uses is its own or its libraries': it needs nothing of the program's. (The
# sanitizers' runtimes are the program's, so not there.)
if(NOT SNDCONV_SANITIZE AND NOT SNDCONV_TSAN AND NOT SNDCONV_FUZZ)
  target_link_options(sndconv_ffmpeg PRIVATE LINKER:-z,defs)
endif()
