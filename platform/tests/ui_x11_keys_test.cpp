// X key events to virtual keys and characters (the presenter's keyboard),
// from the X protocol's keysym numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/winuser.h"
#include "ui/present/x11/x11_keys.h"

namespace {

using zv::x11::ActionOf;
using Kind = zv::x11::KeyAction::Kind;

// Each case gives the keysyms of one key, the plain one first and the shifted one second, with the
// modifier state of the event. A letter gives the same virtual key with or without Shift or Caps
// Lock, so the modifiers must not change it.
TEST(X11Keys, KeyEventsBecomeKeysOrCharacters) {
  constexpr unsigned kShift = zv::x11::kShiftMask, kLock = zv::x11::kLockMask, kNum = zv::x11::kMod2Mask;
  struct Case {
    const char* what;
    std::vector<uint32_t> syms;
    unsigned state;
    Kind kind;
    BYTE vk;
    bool extended;
    char32_t ch;
  };
  // Under Shift the second keysym decides: 0x32 with 0x22 gives VK_OEM_7 and not '2', while 0xA7
  // has no US key and comes back as kChar with vk 0. A keysym of the form 0x01000000 plus a code
  // point stands for that character, so 0x010020AC is U+20AC.
  const std::vector<Case> cases = {
      {"a letter", {0x61, 0x41}, 0, Kind::kKey, 'A', false, 0},
      {"a shifted letter", {0x61, 0x41}, kShift, Kind::kKey, 'A', false, 0},
      {"a letter under Caps Lock", {0x61, 0x41}, kLock, Kind::kKey, 'A', false, 0},
      {"a key listing one keysym", {0x62}, kShift, Kind::kKey, 'B', false, 0},
      {"shift 2 is @ on the US layout", {0x32, 0x40}, kShift, Kind::kKey, '2', false, 0},
      {"shift 2 is \" elsewhere: the US key that types it", {0x32, 0x22}, kShift, Kind::kKey, VK_OEM_7, false, 0},
      {"shift 3 is \u00A7 elsewhere: the character alone", {0x33, 0xA7}, kShift, Kind::kChar, 0, false, U'\u00A7'},
      {"a Latin-1 letter no US key types", {0xE9, 0xC9}, 0, Kind::kChar, 0, false, U'\u00E9'},
      {"a Unicode keysym", {0x010020AC}, 0, Kind::kChar, 0, false, U'\u20AC'},
      {"Return", {0xFF0D}, 0, Kind::kKey, VK_RETURN, false, 0},
      {"Tab shifted (ISO_Left_Tab)", {0xFF09, 0xFE20}, kShift, Kind::kKey, VK_TAB, false, 0},
      {"the keypad's 1 under Num Lock", {0xFF9C, 0xFFB1}, kNum, Kind::kKey, VK_NUMPAD0 + 1, false, 0},
      {"the keypad's 1 without Num Lock is End", {0xFF9C, 0xFFB1}, 0, Kind::kKey, VK_END, false, 0},
      {"an arrow is extended", {0xFF53}, 0, Kind::kKey, VK_RIGHT, true, 0},
      {"the right Ctrl is extended", {0xFFE4}, 0, Kind::kKey, VK_CONTROL, true, 0},
      {"the left Shift", {0xFFE1}, 0, Kind::kKey, VK_SHIFT, false, 0},
      {"F5", {0xFFC2}, 0, Kind::kKey, VK_F5, false, 0},
      {"a dead key does nothing", {0xFE51}, 0, Kind::kNone, 0, false, 0},
      {"a key without keysyms", {0, 0}, 0, Kind::kNone, 0, false, 0},
  };
  for (const Case& c : cases) {
    zv::x11::KeyAction a = ActionOf(c.syms.data(), static_cast<int>(c.syms.size()), c.state);
    // The four fields are compared for each case, so a field the kind does not use must be zero:
    // ch for kKey, vk for kChar, both for kNone.
    EXPECT_EQ(a.kind, c.kind) << c.what;
    EXPECT_EQ(a.vk, c.vk) << c.what;
    EXPECT_EQ(a.extended, c.extended) << c.what;
    EXPECT_EQ(a.ch, c.ch) << c.what;
  }
  // The count of 2 makes the null list itself the reason for kNone, not an empty count.
  EXPECT_EQ(ActionOf(nullptr, 2, 0).kind, Kind::kNone);
  EXPECT_EQ(zv::x11::KeysymAt(nullptr, 0, kShift), 0u);
}

}  // namespace
