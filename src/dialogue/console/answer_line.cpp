#include "dialogue/console/answer_line.h"

#include <algorithm>
#include <array>
#include <utility>

namespace sndconv {

namespace {

constexpr std::uint8_t kNulReplacement = 254;  // a byte 0 cannot stand in the line
constexpr std::size_t kTabStop = 8;

// The control characters 0..31 typed as one byte. 0 itself is the character 254.
constexpr std::array<KeyAction, 32> kControlActions{
    KeyAction::Character,        // 0
    KeyAction::Character,        // Ctrl-A
    KeyAction::WordLeft,         // Ctrl-B
    KeyAction::Break,            // Ctrl-C
    KeyAction::Character,        // Ctrl-D
    KeyAction::EraseToEnd,       // Ctrl-E
    KeyAction::WordRight,        // Ctrl-F
    KeyAction::Beep,             // Ctrl-G
    KeyAction::Backspace,        // Ctrl-H
    KeyAction::Tab,              // Ctrl-I
    KeyAction::LineFeed,         // Ctrl-J
    KeyAction::Home,             // Ctrl-K
    KeyAction::Beep,             // Ctrl-L
    KeyAction::Finish,           // Ctrl-M
    KeyAction::End,              // Ctrl-N
    KeyAction::Character,        // Ctrl-O
    KeyAction::Character,        // Ctrl-P
    KeyAction::Character,        // Ctrl-Q
    KeyAction::ToggleInsert,     // Ctrl-R
    KeyAction::Character,        // Ctrl-S
    KeyAction::FunctionKeyLine,  // Ctrl-T
    KeyAction::EraseLine,        // Ctrl-U
    KeyAction::Character,        // Ctrl-V
    KeyAction::Character,        // Ctrl-W
    KeyAction::Character,        // Ctrl-X
    KeyAction::Character,        // Ctrl-Y
    KeyAction::Character,        // Ctrl-Z
    KeyAction::EraseLine,        // Esc
    KeyAction::Right,            // Ctrl-backslash
    KeyAction::Left,             // Ctrl-]
    KeyAction::Beep,             // Ctrl-^
    KeyAction::Beep,             // Ctrl-_
};

struct ScanRange {
  int first;
  int last;
  KeyAction action;
};

// Named keys by scan code; codes not listed are ignored without a beep.
constexpr std::array<ScanRange, 26> kScanActions{{
    {3, 3, KeyAction::Beep},          // Ctrl-2
    {15, 15, KeyAction::Beep},        // Shift-Tab
    {16, 25, KeyAction::Beep},        // Alt-Q .. Alt-P
    {30, 38, KeyAction::Beep},        // Alt-A .. Alt-L
    {44, 50, KeyAction::Beep},        // Alt-Z .. Alt-M
    {59, 68, KeyAction::FunctionKey}, // F1 .. F10
    {71, 71, KeyAction::Home},
    {72, 72, KeyAction::Beep},        // Up
    {73, 73, KeyAction::Beep},        // PgUp
    {75, 75, KeyAction::Left},
    {77, 77, KeyAction::Right},
    {79, 79, KeyAction::End},
    {80, 80, KeyAction::Beep},        // Down
    {81, 81, KeyAction::Beep},        // PgDn
    {82, 82, KeyAction::ToggleInsert},  // Ins
    {83, 83, KeyAction::Delete},      // Del
    {84, 113, KeyAction::Beep},       // F1..F10 with Shift, Ctrl or Alt
    {115, 115, KeyAction::WordLeft},  // Ctrl-Left
    {116, 116, KeyAction::WordRight}, // Ctrl-Right
    {117, 117, KeyAction::EraseToEnd},  // Ctrl-End
    {118, 118, KeyAction::Beep},      // Ctrl-PgDn
    {119, 119, KeyAction::Beep},      // Ctrl-Home
    {120, 129, KeyAction::Beep},      // Alt-1 .. Alt-0
    {132, 132, KeyAction::Beep},      // Ctrl-PgUp
    {133, 134, KeyAction::FunctionKey},  // F11, F12
    {135, 140, KeyAction::Beep},      // F11, F12 with Shift, Ctrl or Alt
}};

bool is_word_character(char c) {
  const auto byte = static_cast<std::uint8_t>(c);
  return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= 'a' && byte <= 'z');
}

EditResult changed_from(std::size_t index) {
  EditResult result;
  result.first_changed = index;
  return result;
}

// Typed blanks (Right at the end, Tab) are placed as a group of their own.
EditResult place_blanks(AnswerLine& line, std::size_t count) {
  std::string earlier = std::exchange(line.held, std::string(count, ' '));
  EditResult result = place_group(line);
  line.held = std::move(earlier);
  return result;
}

}  // namespace

void EditResult::add(const EditResult& later) {
  first_changed = std::min(first_changed, later.first_changed);
  beep = beep || later.beep;
}

KeyMeaning key_meaning(std::string_view key) {
  if (key.size() == 1) {
    const auto byte = static_cast<std::uint8_t>(key[0]);
    if (byte >= kControlActions.size()) return {KeyAction::Character, byte};
    const KeyAction action = kControlActions[byte];
    return {action, byte == 0 ? kNulReplacement : byte};
  }
  if (key.size() == 2 && key[0] == '\0') {
    const int scan = static_cast<std::uint8_t>(key[1]);
    for (const ScanRange& range : kScanActions) {
      if (scan >= range.first && scan <= range.last) return {range.action, 0};
    }
  }
  return {KeyAction::Ignore, 0};
}

void hold_character(AnswerLine& line, std::uint8_t character) {
  line.held.push_back(static_cast<char>(character));
}

EditResult place_group(AnswerLine& line) {
  if (line.held.empty()) return {};
  const std::string group = std::exchange(line.held, std::string());
  const std::size_t length = line.insert_mode
                                 ? line.text.size() + group.size()
                                 : std::max(line.text.size(), line.cursor + group.size());
  if (length > AnswerLine::kMaxLength) {
    EditResult refused;
    refused.beep = true;
    return refused;
  }
  if (line.insert_mode) {
    line.text.insert(line.cursor, group);
  } else {
    line.text.replace(line.cursor, group.size(), group);
  }
  const std::size_t start = line.cursor;
  line.cursor += group.size();
  return changed_from(start);
}

EditResult apply_action(AnswerLine& line, KeyAction action) {
  std::string& text = line.text;
  switch (action) {
    case KeyAction::Backspace:
      if (text.empty()) return {};
      if (line.cursor > 0) --line.cursor;
      // At position 0 the character under the cursor goes.
      text.erase(line.cursor, 1);
      return changed_from(line.cursor);
    case KeyAction::Delete:
      if (line.cursor == text.size()) return {};
      text.erase(line.cursor, 1);
      return changed_from(line.cursor);
    case KeyAction::EraseLine:
      line.insert_mode = false;
      line.cursor = 0;
      text.clear();
      return changed_from(0);
    case KeyAction::EraseToEnd:
      line.insert_mode = false;
      if (line.cursor == text.size()) return {};
      text.erase(line.cursor);
      return changed_from(line.cursor);
    case KeyAction::Home:
      line.insert_mode = false;
      line.cursor = 0;
      return {};
    case KeyAction::End:
      line.insert_mode = false;
      line.cursor = text.size();
      return {};
    case KeyAction::Left:
      line.insert_mode = false;
      if (line.cursor > 0) --line.cursor;
      return {};
    case KeyAction::Right:
      line.insert_mode = false;
      if (line.cursor < text.size()) {
        ++line.cursor;
        return {};
      }
      return place_blanks(line, 1);
    case KeyAction::WordLeft:
      line.insert_mode = false;
      while (line.cursor > 0 && !is_word_character(text[line.cursor - 1])) --line.cursor;
      while (line.cursor > 0 && is_word_character(text[line.cursor - 1])) --line.cursor;
      return {};
    case KeyAction::WordRight:
      line.insert_mode = false;
      while (line.cursor < text.size() && is_word_character(text[line.cursor])) ++line.cursor;
      while (line.cursor < text.size() && !is_word_character(text[line.cursor])) ++line.cursor;
      return {};
    case KeyAction::ToggleInsert:
      line.insert_mode = !line.insert_mode;
      return {};
    case KeyAction::Tab:
      return place_blanks(line, kTabStop - line.cursor % kTabStop);
    case KeyAction::LineFeed:
      line.insert_mode = false;
      return {};
    case KeyAction::Beep: {
      EditResult result;
      result.beep = true;
      return result;
    }
    case KeyAction::Character:
    case KeyAction::Finish:
    case KeyAction::Break:
    case KeyAction::FunctionKeyLine:
    case KeyAction::FunctionKey:
    case KeyAction::Ignore:
      return {};
  }
  return {};
}

EditResult press_key(AnswerLine& line, std::string_view key) {
  const KeyMeaning meaning = key_meaning(key);
  if (meaning.action == KeyAction::Character) {
    hold_character(line, meaning.character);
    return place_group(line);
  }
  EditResult result = place_group(line);
  result.add(apply_action(line, meaning.action));
  return result;
}

}  // namespace sndconv
