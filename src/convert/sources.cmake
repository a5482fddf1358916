set(CONVERT_SOURCES
  src/convert/float_fields.cpp
  src/convert/probe.cpp
  src/convert/raw_sample_conversion.cpp
  src/convert/riff_wave_conversion.cpp
  src/convert/snd_format.cpp
)
