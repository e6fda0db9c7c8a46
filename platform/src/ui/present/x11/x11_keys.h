// What an X key event means to the window manager: a virtual key (with
// TranslateMessage making the US layout's character of it) or, for text the
// US layout has no key for, a character alone. No X header is needed here:
// keysyms and modifier masks are the X protocol's numbers.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace zv::x11 {

// The X protocol's modifier bits of a key or button event's state.
inline constexpr unsigned kShiftMask = 0x0001, kLockMask = 0x0002, kControlMask = 0x0004, kMod1Mask = 0x0008,
                          kMod2Mask = 0x0010;

// The virtual key of a keysym, 0 when none; `extended` tells the keys
// Windows flags as extended (the right Ctrl and Alt, the arrows and the
// block above them, the keypad's Enter and /).
BYTE VirtualKeyOf(uint32_t keysym, bool* extended);
// The character a keysym types, 0 for none (control keys: Return, Tab,
// BackSpace, Escape and the like type through their virtual key).
char32_t CharOfKeysym(uint32_t keysym);
// The character of a virtual key on the US layout, 0 for none.
char32_t UsCharOf(BYTE vk, bool shift, bool caps);
// The keysym a key gives at a modifier state, from the key's keysym list
// (the server's keyboard mapping, `count` entries, 0 for none): the first
// group's first or second level, with Caps Lock on letters and Num Lock on
// the keypad as X's rules have them.
uint32_t KeysymAt(const uint32_t* syms, int count, unsigned state);

struct KeyAction {
  enum class Kind { kNone, kKey, kChar };
  Kind kind = Kind::kNone;
  BYTE vk = 0;
  bool extended = false;
  char32_t ch = 0;
};
// What a key press with the key's keysyms and the event's state does.
KeyAction ActionOf(const uint32_t* syms, int count, unsigned state);

}  // namespace zv::x11
