#pragma once
// DeskMate sound files of both forms laid out byte by byte from the forms' tables, apart from
// the program's reader, so that the tests hold it to a second account of the layouts.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/snd_bytes.h"

namespace sndconv::test_support {

// `count` sample bytes that differ from those of another `seed`.
inline std::string sample_pattern(std::size_t count, int seed) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) {
    bytes.push_back(static_cast<char>((seed * 53 + static_cast<int>(i) * 7) & 0xFF));
  }
  return bytes;
}

inline void put_at(std::string& file, std::size_t offset, std::string_view bytes) {
  if (file.size() < offset + bytes.size()) file.resize(offset + bytes.size(), '\0');
  std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(offset));
}

// The older form: the 16-byte fixed part, `notes` 28-byte records (only the first filled in:
// pitch, range, length field) and the sample bytes.
struct OlderSnd {
  int compression = 0;
  int notes = 1;
  int instrument = 0;
  std::string name = "drums";
  int rate = 11000;
  int pitch = 0xFF;
  int range_low = 0xFF;
  int range_high = 0xFF;
  std::int32_t length_field = 0;
  std::string samples;

  std::string bytes() const {
    std::string file;
    file.push_back('\x1A');
    file.push_back(static_cast<char>(compression));
    file.push_back(static_cast<char>(notes));
    file.push_back(static_cast<char>(instrument));
    file += name;
    file.append(10 - name.size(), '\0');
    file += little_endian(static_cast<std::uint32_t>(rate), 2);
    std::string record(28, '\0');
    record[0] = static_cast<char>(pitch);
    record[2] = static_cast<char>(range_low);
    record[3] = static_cast<char>(range_high);
    put_at(record, 16, little_endian(static_cast<std::uint32_t>(length_field), 4));
    file += record;
    // The further records hold bytes of no known meaning.
    for (int note = 1; note < notes; ++note)
      file += std::string(28, static_cast<char>(0x40 + note));
    return file + samples;
  }
};

// One 46-byte descriptor of the newer form, at `at`, and its data at `data_at`.
struct Descriptor {
  std::uint32_t at = 0x72;
  std::uint32_t next = 0;
  int pitch = 0xFF;
  int range_low = 0xFF;
  int range_high = 0xFF;
  std::uint32_t data_at = 0;
  std::string data;
  // The length fields; by default the data's size.
  std::int64_t data_bytes = -1;
  std::int64_t samples = -1;
};

struct NewerSnd {
  std::string name = "drums";
  int rate = 11000;
  int compression = 0;
  int sound = 7;
  int count = -1;  // the count field; by default the descriptors given
  std::vector<Descriptor> descriptors;

  std::string bytes() const {
    std::string file(0x72, '\0');
    put_at(file, 0x00, name);
    put_at(file, 0x2C, "\x1A\x80");
    put_at(file, 0x2E,
           little_endian(static_cast<std::uint32_t>(count < 0 ? descriptors.size() : count), 2));
    put_at(file, 0x30, little_endian(static_cast<std::uint32_t>(sound), 2));
    put_at(file, 0x42, little_endian(static_cast<std::uint32_t>(compression), 2));
    put_at(file, 0x58, little_endian(static_cast<std::uint32_t>(rate), 2));
    for (const Descriptor& d : descriptors) {
      std::string record(46, '\0');
      put_at(record, 0x00, little_endian(d.next, 4));
      record[0x06] = static_cast<char>(d.pitch);
      record[0x08] = static_cast<char>(d.range_low);
      record[0x09] = static_cast<char>(d.range_high);
      put_at(record, 0x0A, little_endian(d.data_at, 4));
      const auto size = static_cast<std::int64_t>(d.data.size());
      put_at(record, 0x0E,
             little_endian(static_cast<std::uint32_t>(d.data_bytes < 0 ? size : d.data_bytes), 4));
      put_at(record, 0x12,
             little_endian(static_cast<std::uint32_t>(d.samples < 0 ? size : d.samples), 4));
      put_at(file, d.at, record);
      if (!d.data.empty()) put_at(file, d.data_at, d.data);
    }
    return file;
  }
};

// An older-form instrument file of three notes, its first note's pitch A2 (0Dh) over A1 to
// A3 (01h-19h), its samples 6,000 bytes.
inline OlderSnd three_note_instrument() {
  OlderSnd snd;
  snd.notes = 3;
  snd.instrument = 5;
  snd.name = "piano";
  snd.pitch = 0x0D;
  snd.range_low = 0x01;
  snd.range_high = 0x19;
  snd.length_field = 2001;
  snd.samples = sample_pattern(6000, 1);
  return snd;
}

// Three samples whose links go 72h -> 1A0h -> 0E0h, not in file order; their data after them.
inline NewerSnd three_sample_snd() {
  NewerSnd snd;
  snd.descriptors = {
      {0x72, 0x1A0, 0x0D, 0x01, 0x19, 0x200, sample_pattern(300, 1)},
      {0x1A0, 0xE0, 0xFF, 0xFF, 0xFF, 0x400, sample_pattern(120, 2)},
      {0xE0, 0, 0x04, 0xFF, 0xFF, 0x500, sample_pattern(11000, 3)},
  };
  return snd;
}

}  // namespace sndconv::test_support
