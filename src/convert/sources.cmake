# The core: the .snd header both ways, the copy and the real conversion, reading .snd files
# back. No screens; the codec is reached through its wrapper.
set(CONVERT_SOURCES
  src/convert/float_fields.cpp
  src/convert/frame_count.cpp
  src/convert/length_claim.cpp
  src/convert/length_watch.cpp
  src/convert/mix_down.cpp
  src/convert/open_input.cpp
  src/convert/probe.cpp
  src/convert/quantiser.cpp
  src/convert/raw_sample_conversion.cpp
  src/convert/riff_wave_conversion.cpp
  src/convert/sample_copy.cpp
  src/convert/sample_guard.cpp
  src/convert/sample_levels.cpp
  src/convert/segment_plan.cpp
  src/convert/segment_reading.cpp
  src/convert/segment_work.cpp
  src/convert/segments_in_order.cpp
  src/convert/silence_gate.cpp
  src/convert/sink_file.cpp
  src/convert/snd_contents.cpp
  src/convert/snd_header.cpp
  src/convert/sound_conversion.cpp
  src/convert/sound_pass.cpp
  src/convert/sound_to_wav.cpp
  src/convert/source_file.cpp
  src/convert/wave_sample_form.cpp
  src/convert/work_pool.cpp
)
# The core reaches the host and the codec, never a screen or a front end.
add_library(sndconv_convert STATIC ${CONVERT_SOURCES})
target_link_libraries(sndconv_convert PUBLIC sndconv_codec sndconv_platform sndconv_failure)

