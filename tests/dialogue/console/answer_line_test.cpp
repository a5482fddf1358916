/*
 * Drives the answer line editor key by key, without a screen or keyboard. A key is a string: one
 * byte for a character or control key, two bytes with a leading zero for a key known by its scan
 * code. The tests cover three levels: key_meaning sorts a key into an action, press_key applies it
 * to an AnswerLine, and hold_character with place_group enters several characters as one edit.
 * State lives in the line's text, cursor, insert mode and held characters, which the tests set or
 * compare directly.
 */
#include "dialogue/console/answer_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sndconv {
namespace {

// The braces build a string of two characters, a zero and the code. Written as an ordinary
// literal, the leading zero would end the string at once.
std::string scan(int code) { return std::string{'\0', static_cast<char>(code)}; }

const std::string kHome = scan(71);
const std::string kEnd = scan(79);
const std::string kLeft = scan(75);
const std::string kRight = scan(77);
const std::string kUp = scan(72);
const std::string kIns = scan(82);
const std::string kDel = scan(83);
const std::string kCtrlLeft = scan(115);
const std::string kCtrlRight = scan(116);
const std::string kCtrlEnd = scan(117);
const std::string kF1 = scan(59);
const std::string kF12 = scan(134);
const std::string kEsc = "\x1b";

// Each entry is a named key (0, scan code) or characters typed one key each.
void press_all(AnswerLine& line, const std::vector<std::string>& keys, bool& beeped) {
  // Two bytes starting with zero are pressed as one key; other entries are split, so "\x02\x02"
  // means two presses. A single zero byte has size 1 and therefore goes the way of a typed
  // character.
  for (const std::string& entry : keys) {
    if (entry.size() == 2 && entry[0] == '\0') {
      // The key is pressed on the left of the "or". The other way round, the first beep would make
      // the remaining keys be skipped without being pressed.
      beeped = press_key(line, entry).beep || beeped;
      continue;
    }
    for (const char c : entry) beeped = press_key(line, std::string(1, c)).beep || beeped;
  }
}

TEST(AnswerLine, KeySequencesGiveTextCursorAndMode) {
  struct Case {
    const char* what;
    // Pressed in order on an empty line, so each entry finds the cursor and mode left by the one
    // before.
    std::vector<std::string> keys;
    std::string text;
    std::size_t cursor;
    // The mode after the last key. Cursor movements switch inserting off, while Del and the
    // function keys leave it on, so the cases check it even when the text is unchanged.
    bool insert_mode;
    // True if at least one key in the sequence beeped, not just the last one.
    bool beep;
  };
  // 255 characters are the most a line holds. In overwrite mode a key inside a full line still
  // works, because the length does not grow.
  const std::string full(255, 'x');
  // Tabs go to the next multiple of 8: from 3 that is 5 blanks, and from 250 it would be 6,
  // reaching 256, so nothing is added. Word moves stop at the start of a word: in "one, two
  // three" ctrl-left goes from 15 to 10, then over two blanks and "two" to 5. A byte outside ASCII
  // letters and digits separates words, so in the case with \x82 the cursor stops at 3.
  const Case cases[] = {
      {"typing appends", {"abc"}, "abc", 3, false, false},
      {"backspace at 0 deletes under the cursor", {"abc", kHome, "\b"}, "bc", 0, false, false},
      {"backspace in the middle", {"abcd", kLeft, kLeft, "\b"}, "acd", 1, false, false},
      {"backspace on an empty line", {"\b"}, "", 0, false, false},
      {"right at the end adds a blank", {"ab", kRight}, "ab ", 3, false, false},
      {"ctrl-backslash is right", {"ab", "\x1c"}, "ab ", 3, false, false},
      {"overwrite after home", {"abc", kHome, "x"}, "xbc", 1, false, false},
      {"insert after home and ins", {"abc", kHome, kIns, "x"}, "xabc", 1, true, false},
      {"left ends insert mode", {"abc", kHome, kIns, "x", kLeft}, "xabc", 0, false, false},
      {"insert in the middle", {"ad", kLeft, "\x12", "bc"}, "abcd", 3, true, false},
      {"overwrite lengthens past the end", {"abc", kHome, kRight, "xyz"}, "axyz", 4, false, false},
      {"ins twice is overwrite", {kIns, kIns, "ab"}, "ab", 2, false, false},
      {"tab at 3 adds 5 blanks", {"abc", "\t"}, "abc     ", 8, false, false},
      {"tab at 8 adds 8 blanks", {"abcdefgh", "\t"}, "abcdefgh        ", 16, false, false},
      {"tab overwrites", {"abcdefghij", kHome, kRight, "\t"}, "a       ij", 8, false, false},
      {"tab inserts", {"abcdefghij", kHome, kRight, kIns, "\t"}, "a       bcdefghij", 8, true,
       false},
      {"del under the cursor", {"abc", kHome, kDel}, "bc", 0, false, false},
      {"del at the end does nothing", {"abc", kDel}, "abc", 3, false, false},
      {"del keeps insert mode", {"abc", kHome, kIns, kDel}, "bc", 0, true, false},
      {"esc erases and ends insert", {"abc", kIns, kEsc}, "", 0, false, false},
      {"ctrl-u erases", {"abc", "\x15"}, "", 0, false, false},
      {"ctrl-end erases to the end", {"abcdef", kHome, kRight, kRight, kCtrlEnd}, "ab", 2, false,
       false},
      {"ctrl-e erases to the end", {"abcdef", kLeft, kIns, "\x05"}, "abcde", 5, false, false},
      {"end and ctrl-n", {"abc", kHome, kIns, kEnd}, "abc", 3, false, false},
      {"ctrl-n", {"abc", "\x0b", "\x0e"}, "abc", 3, false, false},
      {"ctrl-k is home", {"abc", kIns, "\x0b"}, "abc", 0, false, false},
      {"left at 0 does nothing", {"a", kHome, kLeft, "\x1d"}, "a", 0, false, false},
      {"ctrl-] is left", {"abc", "\x1d"}, "abc", 2, false, false},
      {"ctrl-left to the last word", {"one, two  three", kCtrlLeft}, "one, two  three", 10, false,
       false},
      {"ctrl-left over blanks first", {"one, two  three", kCtrlLeft, kCtrlLeft}, "one, two  three",
       5, false, false},
      {"ctrl-b back to 0", {"one, two  three", "\x02\x02\x02\x02"}, "one, two  three", 0, false,
       false},
      {"ctrl-right to the next word", {"one, two  three", kHome, kCtrlRight}, "one, two  three", 5,
       false, false},
      {"ctrl-right from inside a word", {"abc def", kHome, kRight, kCtrlRight}, "abc def", 4, false,
       false},
      {"ctrl-f runs to the end", {"one, two  three", kHome, "\x06\x06\x06"}, "one, two  three", 15,
       false, false},
      {"ctrl-right ends insert mode", {"ab cd", kHome, kIns, kCtrlRight}, "ab cd", 3, false, false},
      {"only ASCII letters and digits are word characters", {"ab\x82" "c9", kCtrlLeft}, "ab\x82" "c9",
       3, false, false},
      {"ctrl-j ends insert mode only", {"ab", kIns, "\n"}, "ab", 2, false, false},
      {"function keys do nothing", {"ab", kIns, kF1, kF12}, "ab", 2, true, false},
      {"ctrl-t changes no line", {"ab", kIns, "\x14"}, "ab", 2, true, false},
      {"up beeps, line and mode stay", {"ab", kIns, kUp}, "ab", 2, true, true},
      {"ctrl-g beeps", {"ab", "\a"}, "ab", 2, false, true},
      {"control characters are typed", {"\x01\x04\x0f\x1a"}, "\x01\x04\x0f\x1a", 4, false, false},
      {"a byte 0 is the character 254", {std::string(1, '\0')}, "\xfe", 1, false, false},
      {"high codes are typed", {"\xe9\xff"}, "\xe9\xff", 2, false, false},
      {"a full line takes no more", {full, "y"}, full, 255, false, true},
      {"a full line still backspaces", {full, "y", "\b"}, std::string(254, 'x'), 254, false, true},
      {"overwrite inside a full line", {full, kHome, "y"}, "y" + std::string(254, 'x'), 1, false,
       false},
      {"right at the end of a full line", {full, kRight}, full, 255, false, true},
      {"tab that would pass 255 is dropped whole", {std::string(250, 'x'), "\t"},
       std::string(250, 'x'), 250, false, true},
  };
  for (const Case& c : cases) {
    // A new line for each case: empty, cursor at 0 and in overwrite mode, which the cases without
    // Ins rely on.
    AnswerLine line;
    bool beeped = false;
    press_all(line, c.keys, beeped);
    EXPECT_EQ(line.text, c.text) << c.what;
    EXPECT_EQ(line.cursor, c.cursor) << c.what;
    EXPECT_EQ(line.insert_mode, c.insert_mode) << c.what;
    EXPECT_EQ(beeped, c.beep) << c.what;
    // Keys pressed one by one are placed at once; nothing may wait in the group for a later key.
    EXPECT_TRUE(line.held.empty()) << c.what;
  }
}

TEST(AnswerLine, KeysThatAreNotEditsAreTold) {
  struct Case {
    std::string key;
    // Only the sorting is tested here, so no line is needed and none is changed.
    KeyAction action;
  };
  // Several codes stand at the edges of a range: 133 is a function key while its neighbour 132
  // beeps, and 135 beeps again after 134, which the test above uses as a function key. Three
  // outcomes without an edit are kept apart: Beep answers with a sound, Ignore does nothing, and
  // keys such as Finish or Break are left to the caller.
  const Case cases[] = {
      {"\r", KeyAction::Finish},         {"\x03", KeyAction::Break},
      {"\x14", KeyAction::FunctionKeyLine}, {scan(68), KeyAction::FunctionKey},
      {scan(133), KeyAction::FunctionKey},  {"\x0c", KeyAction::Beep},
      {"\x1e", KeyAction::Beep},         {"\x1f", KeyAction::Beep},
      {scan(3), KeyAction::Beep},        {scan(15), KeyAction::Beep},
      {scan(16), KeyAction::Beep},       {scan(50), KeyAction::Beep},
      {scan(80), KeyAction::Beep},       {scan(81), KeyAction::Beep},
      {scan(73), KeyAction::Beep},       {scan(84), KeyAction::Beep},
      {scan(113), KeyAction::Beep},      {scan(118), KeyAction::Beep},
      {scan(119), KeyAction::Beep},      {scan(120), KeyAction::Beep},
      {scan(129), KeyAction::Beep},      {scan(132), KeyAction::Beep},
      {scan(135), KeyAction::Beep},      {scan(140), KeyAction::Beep},
      {scan(1), KeyAction::Ignore},      {scan(130), KeyAction::Ignore},
      {scan(76), KeyAction::Ignore},     {"\x7f", KeyAction::Character},
      {" ", KeyAction::Character},
  };
  for (const Case& c : cases) {
    // Prints the last byte as a number, since many of these keys have no visible character. The
    // step through unsigned char keeps codes from 128 up from showing as negative.
    EXPECT_EQ(key_meaning(c.key).action, c.action)
        << "key of " << c.key.size() << " bytes, last " << int(static_cast<unsigned char>(c.key.back()));
  }
}

TEST(AnswerLine, GroupsArePlacedWholeOrDroppedWhole) {
  struct Case {
    std::size_t before;     // characters typed before, cursor at the end
    std::size_t cursor;     // where the group goes
    bool insert_mode;
    std::string group;
    std::size_t length;     // the line's length afterwards
    // Where the text begins to differ, which is the cursor before the edit. A dropped group
    // changes nothing and reports kNothing.
    std::size_t first_changed;
    bool beep;
  };
  // The limit applies to the resulting length. At 250, five characters give 255 and fit, while six
  // would give 256 and are refused whole. Overwriting 16 characters from 239 ends exactly at 255,
  // so even a full line takes them. When inserting, the place does not matter: 250 + 6 is too long
  // at cursor 100 as well.
  const Case cases[] = {
      {250, 250, false, "abcde", 255, 250, false},
      {250, 250, false, "abcdef", 250, EditResult::kNothing, true},
      {255, 239, false, "0123456789abcdef", 255, 239, false},  // overwrites within
      {250, 100, true, "abcde", 255, 100, false},
      {250, 100, true, "abcdef", 250, EditResult::kNothing, true},
      {10, 4, true, "xy", 12, 4, false},
  };
  for (const Case& c : cases) {
    AnswerLine line;
    // Sets the state directly instead of typing it, so that the cursor can stand anywhere and the
    // result depends on place_group alone.
    line.text.assign(c.before, '.');
    line.cursor = c.cursor;
    line.insert_mode = c.insert_mode;
    // Holding a character only collects it; the text and cursor change when the whole group is
    // placed.
    for (const char ch : c.group) hold_character(line, static_cast<std::uint8_t>(ch));
    const EditResult result = place_group(line);
    EXPECT_EQ(line.text.size(), c.length) << c.group;
    EXPECT_EQ(result.first_changed, c.first_changed) << c.group;
    EXPECT_EQ(result.beep, c.beep) << c.group;
    // Emptied after a refusal too, or the dropped characters would come back with the next group.
    EXPECT_TRUE(line.held.empty());
    // A placed group stands in one piece at the old cursor, and the cursor moves behind it. After
    // a refusal the cursor has to be where it was, even if part of the group would have fitted.
    if (!c.beep) {
      EXPECT_EQ(line.text.substr(c.cursor, c.group.size()), c.group);
      EXPECT_EQ(line.cursor, c.cursor + c.group.size());
    } else {
      EXPECT_EQ(line.cursor, c.cursor);
    }
  }
}

}  // namespace
}  // namespace sndconv
