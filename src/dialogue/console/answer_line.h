#pragma once
// The answer line being typed, and the edits its keys make. Nothing here draws: an edit
// changes the line and tells what part of it has to be shown again, so the line editor can
// redraw only that part and the edits can be tested on their own.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sndconv {

struct AnswerLine {
  static constexpr std::size_t kMaxLength = 255;  // characters a line can hold
  static constexpr std::size_t kMaxHeld = 16;     // characters held back before placing

  std::string text;          // the typed characters, codes 1..255; the byte 0 never stands here
  std::size_t cursor = 0;    // where the next character goes, 0..text.size()
  bool insert_mode = false;  // true: typed characters push the rest right; false: they overwrite
  std::string held;          // typed characters that have come but are not placed yet
};

// What a key means to the editor.
enum class KeyAction {
  Character,        // a typed character (held, then placed with its group)
  Finish,           // Enter: the line is done
  Backspace,
  Delete,
  EraseLine,        // Esc, Ctrl-U
  EraseToEnd,       // Ctrl-End, Ctrl-E
  Home,
  End,
  Left,
  Right,
  WordLeft,         // Ctrl-Left, Ctrl-B
  WordRight,        // Ctrl-Right, Ctrl-F
  ToggleInsert,     // Ins, Ctrl-R
  Tab,
  Break,            // Ctrl-C
  LineFeed,         // Ctrl-J: nothing, but insert mode ends
  FunctionKeyLine,  // Ctrl-T
  FunctionKey,      // F1..F12: their labels are empty, so nothing
  Beep,             // keys with no use here: the line stays, a beep sounds
  Ignore,           // other special keys: no effect, no beep
};

struct KeyMeaning {
  KeyAction action = KeyAction::Ignore;
  std::uint8_t character = 0;  // the character placed, for KeyAction::Character
};

// `key` is one byte, or two for a named key: 0 and its scan code. A lone byte 0 (from a
// redirected standard input) is the character 254.
KeyMeaning key_meaning(std::string_view key);

// What an edit changed.
struct EditResult {
  static constexpr std::size_t kNothing = static_cast<std::size_t>(-1);

  std::size_t first_changed = kNothing;  // text from this index on has to be drawn again
  bool beep = false;                     // the edit was refused with a beep

  // Folds a later edit's result into this one.
  void add(const EditResult& later);
};

// Holds back one typed character; the caller places the group when it is due.
void hold_character(AnswerLine& line, std::uint8_t character);

// Places the held characters at the cursor (overwriting or inserting), the cursor after them;
// a group that would pass the line's length limit is dropped whole, with a beep.
EditResult place_group(AnswerLine& line);

// The edit of a key that is not a character. The held group must have been placed before.
// Finish, Break and FunctionKeyLine are the editor's own business and change nothing here.
EditResult apply_action(AnswerLine& line, KeyAction action);

// One key as the editor handles it when no further key is waiting: a character is placed at
// once, any other key places the held group first and then acts.
EditResult press_key(AnswerLine& line, std::string_view key);

}  // namespace sndconv
