#include "platform/key_decoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/utf8.h"

// The sequences understood, ESC written as ^[ (xterm, tmux, the Linux console and rxvt):
//   ^[ [ A..D, ^[ O A..D        Up, Down, Right, Left
//   ^[ [ H, ^[ O H, ^[ [ 1 ~, ^[ [ 7 ~         Home
//   ^[ [ F, ^[ O F, ^[ [ 4 ~, ^[ [ 8 ~         End
//   ^[ [ 2 ~ Ins, ^[ [ 3 ~ Del, ^[ [ 5 ~ PgUp, ^[ [ 6 ~ PgDn, ^[ [ E / ^[ O E keypad 5
//   ^[ O P..S, ^[ [ 11..15 ~, ^[ [ [ A..E      F1..F4 (F5)
//   ^[ [ 15 ~, 17..21 ~, 23 ~, 24 ~            F5..F12
//   ^[ [ Z                                     Shift-Tab
//   ^[ [ 1 ; m X, ^[ [ n ; m ~, ^[ O m X       with modifiers: m = 1 + Shift 1, Alt 2, Ctrl 4
//   ^[ [ n ^, ^[ [ n $, ^[ [ n @               rxvt's Ctrl, Shift and Ctrl-Shift forms
//   ^[ [ a..d, ^[ O a..d                       rxvt's Shift and Ctrl arrows
//   ^[ O M, ^[ O j..y, ^[ O X                  the keypad in application mode
//   ^[ + a character, ^[ ^[ [ ...              Alt with that key
// Alt, then Ctrl, then Shift decide which PC code a modified key gets, as on the PC.

namespace sndconv::platform {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kDel = 0x7F;
constexpr std::uint8_t kBackspace = 0x08;
constexpr std::uint8_t kCtrl2Scan = 3;
// Long enough for any sequence a terminal sends for a key; a longer run is noise.
constexpr std::size_t kMaxSequence = 32;

enum class Named {
  Up, Down, Right, Left, Home, End, PgUp, PgDn, Ins, Del, Begin,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, ShiftTab,
};

struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

// PC scan codes of the named keys: plain (also with Shift for the cursor block), with Shift,
// with Ctrl, with Alt. 0: no such key.
struct ScanCodes {
  int plain;
  int shift;
  int ctrl;
  int alt;
};

constexpr std::array<ScanCodes, 24> kScanCodes{{
    {72, 72, 141, 152},   // Up
    {80, 80, 145, 160},   // Down
    {77, 77, 116, 157},   // Right
    {75, 75, 115, 155},   // Left
    {71, 71, 119, 151},   // Home
    {79, 79, 117, 159},   // End
    {73, 73, 132, 153},   // PgUp
    {81, 81, 118, 161},   // PgDn
    {82, 82, 146, 162},   // Ins
    {83, 83, 147, 163},   // Del
    {76, 76, 143, 0},     // keypad 5
    {59, 84, 94, 104},    // F1
    {60, 85, 95, 105},    // F2
    {61, 86, 96, 106},    // F3
    {62, 87, 97, 107},    // F4
    {63, 88, 98, 108},    // F5
    {64, 89, 99, 109},    // F6
    {65, 90, 100, 110},   // F7
    {66, 91, 101, 111},   // F8
    {67, 92, 102, 112},   // F9
    {68, 93, 103, 113},   // F10
    {133, 135, 137, 139}, // F11
    {134, 136, 138, 140}, // F12
    {15, 15, 15, 15},     // Shift-Tab
}};

// The PC scan code of the key that gives each ASCII character (US layout), for Alt with it.
constexpr std::array<std::uint8_t, 128> alt_scan_codes() {
  std::array<std::uint8_t, 128> codes{};
  constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  constexpr int kRowStart[] = {16, 30, 44};
  for (int row = 0; row < 3; ++row) {
    for (std::size_t i = 0; i < kRows[row].size(); ++i) {
      const auto letter = static_cast<std::size_t>(kRows[row][i]);
      codes[letter] = static_cast<std::uint8_t>(kRowStart[row] + static_cast<int>(i));
      codes[letter - 'a' + 'A'] = codes[letter];
    }
  }
  constexpr std::string_view kDigitRow = "1234567890-=";
  constexpr std::string_view kShiftedDigitRow = "!@#$%^&*()_+";
  for (std::size_t i = 0; i < kDigitRow.size(); ++i) {
    codes[static_cast<std::size_t>(kDigitRow[i])] = static_cast<std::uint8_t>(120 + i);
    codes[static_cast<std::size_t>(kShiftedDigitRow[i])] = static_cast<std::uint8_t>(120 + i);
  }
  constexpr std::string_view kPunctuation = "[]{};:'\"`~\\|,<.>/?";
  constexpr std::uint8_t kPunctuationScan[] = {26, 27, 26, 27, 39, 39, 40, 40, 41,
                                               41, 43, 43, 51, 51, 52, 52, 53, 53};
  for (std::size_t i = 0; i < kPunctuation.size(); ++i) {
    codes[static_cast<std::size_t>(kPunctuation[i])] = kPunctuationScan[i];
  }
  codes[kDel] = 14;       // Alt-Backspace
  codes[kBackspace] = 14;
  codes['\r'] = 28;       // Alt-Enter
  codes['\t'] = 165;      // Alt-Tab
  return codes;
}

constexpr std::array<std::uint8_t, 128> kAltScanCodes = alt_scan_codes();

DecodedKey key_of(std::size_t length, std::string key) {
  return {DecodeStatus::Key, length, std::move(key)};
}

DecodedKey swallowed(std::size_t length) { return {DecodeStatus::Swallowed, length, {}}; }

DecodedKey incomplete() { return {DecodeStatus::Incomplete, 0, {}}; }

DecodedKey scan_key(std::size_t length, int scan) {
  if (scan == 0) return swallowed(length);
  return key_of(length, std::string{'\0', static_cast<char>(scan)});
}

DecodedKey named_key(std::size_t length, Named named, Modifiers modifiers) {
  const ScanCodes& codes = kScanCodes[static_cast<std::size_t>(named)];
  if (modifiers.alt) return scan_key(length, codes.alt);
  if (modifiers.ctrl) return scan_key(length, codes.ctrl);
  if (modifiers.shift) return scan_key(length, codes.shift);
  return scan_key(length, codes.plain);
}

// xterm's modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4 (+ Meta 8, taken as Alt).
Modifiers modifiers_of(int parameter) {
  const int bits = parameter > 1 ? parameter - 1 : 0;
  return {(bits & 1) != 0, (bits & 2) != 0 || (bits & 8) != 0, (bits & 4) != 0};
}

// The numbers of a parameter string such as "1;5"; empty numbers are 0. None when the
// string holds anything else (private markers such as '?' or '<').
std::optional<std::vector<int>> parameters_of(std::string_view text) {
  std::vector<int> numbers{0};
  for (const char c : text) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9') {
      numbers.back() = std::min(numbers.back() * 10 + (c - '0'), 9999);
    } else {
      return std::nullopt;
    }
  }
  return numbers;
}

std::optional<Named> tilde_key(int code) {
  switch (code) {
    case 1: case 7: return Named::Home;
    case 2: return Named::Ins;
    case 3: return Named::Del;
    case 4: case 8: return Named::End;
    case 5: return Named::PgUp;
    case 6: return Named::PgDn;
    case 11: return Named::F1;
    case 12: return Named::F2;
    case 13: return Named::F3;
    case 14: return Named::F4;
    case 15: return Named::F5;
    case 17: return Named::F6;
    case 18: return Named::F7;
    case 19: return Named::F8;
    case 20: return Named::F9;
    case 21: return Named::F10;
    case 23: return Named::F11;
    case 24: return Named::F12;
    default: return std::nullopt;
  }
}

// The final letters shared by the CSI and SS3 forms.
std::optional<Named> letter_key(char final) {
  switch (final) {
    case 'A': return Named::Up;
    case 'B': return Named::Down;
    case 'C': return Named::Right;
    case 'D': return Named::Left;
    case 'H': return Named::Home;
    case 'F': return Named::End;
    case 'E': return Named::Begin;
    case 'P': return Named::F1;
    case 'Q': return Named::F2;
    case 'R': return Named::F3;
    case 'S': return Named::F4;
    default: return std::nullopt;
  }
}

// rxvt's arrows with a lower-case final: Shift in the CSI form, Ctrl in the SS3 form.
std::optional<Named> lower_arrow(char final) {
  if (final < 'a' || final > 'd') return std::nullopt;
  return letter_key(static_cast<char>(final - 'a' + 'A'));
}

// A CSI sequence: ESC [ parameters final. `length` covers all of it.
DecodedKey csi_key(std::size_t length, std::string_view parameters, char final, bool alt) {
  const std::optional<std::vector<int>> numbers = parameters_of(parameters);
  if (!numbers || numbers->size() > 2) return swallowed(length);
  const int first = (*numbers)[0];
  Modifiers modifiers = modifiers_of(numbers->size() == 2 ? (*numbers)[1] : 1);
  modifiers.alt = modifiers.alt || alt;

  if (final == '~' || final == '^' || final == '$' || final == '@') {
    const std::optional<Named> named = tilde_key(first);
    if (!named) return swallowed(length);
    if (final == '^' || final == '@') modifiers.ctrl = true;
    if (final == '$' || final == '@') modifiers.shift = true;
    return named_key(length, *named, modifiers);
  }
  if (final == 'Z') return named_key(length, Named::ShiftTab, modifiers);
  if (const std::optional<Named> named = lower_arrow(final)) {
    modifiers.shift = true;
    return named_key(length, *named, modifiers);
  }
  if (const std::optional<Named> named = letter_key(final)) {
    return named_key(length, *named, modifiers);
  }
  return swallowed(length);
}

// The keypad's keys in application mode: the character each stands for.
std::optional<char> keypad_character(char final) {
  if (final >= 'p' && final <= 'y') return static_cast<char>('0' + (final - 'p'));
  switch (final) {
    case 'M': return '\r';
    case 'X': return '=';
    case 'j': return '*';
    case 'k': return '+';
    case 'l': return ',';
    case 'm': return '-';
    case 'n': return '.';
    case 'o': return '/';
    default: return std::nullopt;
  }
}

// An SS3 sequence: ESC O parameters final. A lone parameter is the modifier.
DecodedKey ss3_key(std::size_t length, std::string_view parameters, char final, bool alt) {
  const std::optional<std::vector<int>> numbers = parameters_of(parameters);
  if (!numbers || numbers->size() > 2) return swallowed(length);
  Modifiers modifiers = modifiers_of(numbers->back());
  modifiers.alt = modifiers.alt || alt;
  if (const std::optional<Named> named = lower_arrow(final)) {
    modifiers.ctrl = true;
    return named_key(length, *named, modifiers);
  }
  if (const std::optional<Named> named = letter_key(final)) {
    return named_key(length, *named, modifiers);
  }
  if (const std::optional<char> c = keypad_character(final); c && parameters.empty() && !alt) {
    return key_of(length, std::string(1, *c));
  }
  return swallowed(length);
}

bool is_parameter(std::uint8_t byte) { return byte >= 0x30 && byte <= 0x3F; }
bool is_intermediate(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x2F; }
bool is_final(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

// A sequence introduced by `start` (the offset of its '[' or 'O'); ESC ESC [ ... is the same
// key with Alt.
DecodedKey introduced_sequence(std::string_view bytes, std::size_t start, bool more,
                               bool alt) {
  const bool csi = bytes[start] == '[';
  std::size_t i = start + 1;
  // The Linux console's F1..F5: ESC [ [ A..E.
  if (csi && i < bytes.size() && bytes[i] == '[') {
    if (i + 1 >= bytes.size()) return more ? incomplete() : swallowed(bytes.size());
    const char final = bytes[i + 1];
    if (final < 'A' || final > 'E') return swallowed(i + 2);
    return named_key(i + 2, static_cast<Named>(static_cast<int>(Named::F1) + (final - 'A')),
                     {false, alt, false});
  }
  while (i < bytes.size() && is_parameter(static_cast<std::uint8_t>(bytes[i]))) ++i;
  const std::size_t parameters_end = i;
  // rxvt ends its shifted keys with '$', which is an intermediate by the grammar.
  const bool rxvt_shift = csi && i < bytes.size() && bytes[i] == '$';
  if (!rxvt_shift) {
    while (i < bytes.size() && is_intermediate(static_cast<std::uint8_t>(bytes[i]))) ++i;
  }
  if (i >= bytes.size()) {
    if (more && i < kMaxSequence) return incomplete();
    // Cut short: ESC [ or ESC O alone was Alt with that character.
    if (i == start + 1 && !alt) {
      return scan_key(i, kAltScanCodes[static_cast<std::uint8_t>(bytes[start])]);
    }
    return swallowed(i);
  }
  const auto final = static_cast<std::uint8_t>(bytes[i]);
  if (!rxvt_shift && !is_final(final)) return swallowed(i);  // a broken sequence: up to here
  const std::size_t length = i + 1;
  if (parameters_end != i && !rxvt_shift) return swallowed(length);  // intermediates: unknown
  const std::string_view parameters = bytes.substr(start + 1, parameters_end - start - 1);
  const char final_char = static_cast<char>(final);
  return csi ? csi_key(length, parameters, final_char, alt)
             : ss3_key(length, parameters, final_char, alt);
}

DecodedKey escape_key(std::string_view bytes, bool more) {
  if (bytes.size() == 1) return more ? incomplete() : key_of(1, std::string(1, '\x1b'));
  const auto next = static_cast<std::uint8_t>(bytes[1]);
  if (next == '[' || next == 'O') return introduced_sequence(bytes, 1, more, false);
  if (next == kEsc) {
    if (bytes.size() == 2 && more) return incomplete();
    if (bytes.size() > 2 && (bytes[2] == '[' || bytes[2] == 'O')) {
      return introduced_sequence(bytes, 2, more, true);
    }
    return key_of(1, std::string(1, '\x1b'));  // Esc twice: the second is a key of its own
  }
  if (next == ' ') return key_of(2, " ");  // Alt-Space gives the blank on the PC
  if (next < 0x80 && kAltScanCodes[next] != 0) return scan_key(2, kAltScanCodes[next]);
  return key_of(1, std::string(1, '\x1b'));  // Esc, then a key of its own
}

// A UTF-8 character: the code page 437 code of its glyph.
DecodedKey utf8_key(std::string_view bytes, bool more) {
  const Utf8Character character = decode_utf8(bytes);
  if (character.kind == Utf8Character::Kind::CutShort) {
    return more ? incomplete() : swallowed(character.length);
  }
  if (character.kind == Utf8Character::Kind::Invalid) return swallowed(character.length);
  const std::optional<unsigned char> code = cp437_from_code_point(character.code_point);
  if (!code) return swallowed(character.length);
  return key_of(character.length, std::string(1, static_cast<char>(*code)));
}

}  // namespace

DecodedKey decode_key(std::string_view bytes, bool more_may_follow) {
  if (bytes.empty()) return incomplete();
  const auto first = static_cast<std::uint8_t>(bytes[0]);
  if (first == kEsc) return escape_key(bytes, more_may_follow);
  if (first == kDel) return key_of(1, std::string(1, static_cast<char>(kBackspace)));
  if (first == 0) return scan_key(1, kCtrl2Scan);
  if (first < 0x80) return key_of(1, std::string(1, static_cast<char>(first)));
  return utf8_key(bytes, more_may_follow);
}

}  // namespace sndconv::platform
