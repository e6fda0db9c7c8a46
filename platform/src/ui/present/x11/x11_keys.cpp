// Keysyms to virtual keys and characters.
#include "ui/present/x11/x11_keys.h"

#define XK_MISCELLANY
#define XK_LATIN1
#define XK_XKB_KEYS
#include <X11/keysymdef.h>

#include "platform/winuser.h"

namespace zv::x11 {

// Runs of consecutive keysyms are mapped by offset, the rest by a table. An unknown keysym gives 0
// and not extended; `extended` may be null.
BYTE VirtualKeyOf(uint32_t ks, bool* extended) {
  bool ext = false;
  BYTE vk = 0;
  if (ks >= XK_a && ks <= XK_z) {
    // Both cases of a letter are one key, whose code is the capital's: XK_c gives 'A' + 2, 'C'.
    vk = static_cast<BYTE>('A' + (ks - XK_a));
  } else if (ks >= XK_A && ks <= XK_Z) {
    vk = static_cast<BYTE>(ks);
  } else if (ks >= XK_0 && ks <= XK_9) {
    vk = static_cast<BYTE>(ks);
  } else if (ks >= XK_F1 && ks <= XK_F24) {
    vk = static_cast<BYTE>(VK_F1 + (ks - XK_F1));
  } else if (ks >= XK_KP_0 && ks <= XK_KP_9) {
    // These keysyms come with Num Lock in effect; otherwise the same keys arrive as XK_KP_Home and
    // its like, found in the table.
    vk = static_cast<BYTE>(VK_NUMPAD0 + (ks - XK_KP_0));
  } else {
    // The two characters of a US punctuation key share its virtual key. The extended flag is what
    // tells Home on the keypad (false) from the separate Home key (true). Shifted digits such as
    // XK_exclam have no row, and ActionOf finds their key through the unshifted keysym.
    static const struct {
      uint32_t ks;
      BYTE vk;
      bool ext;
    } kKeys[] = {
        {XK_BackSpace, VK_BACK, false},      {XK_Tab, VK_TAB, false},
        {XK_ISO_Left_Tab, VK_TAB, false},    {XK_Return, VK_RETURN, false},
        {XK_Pause, VK_PAUSE, false},         {XK_Scroll_Lock, VK_SCROLL, false},
        {XK_Escape, VK_ESCAPE, false},       {XK_Delete, VK_DELETE, true},
        {XK_Home, VK_HOME, true},            {XK_Left, VK_LEFT, true},
        {XK_Up, VK_UP, true},                {XK_Right, VK_RIGHT, true},
        {XK_Down, VK_DOWN, true},            {XK_Prior, VK_PRIOR, true},
        {XK_Next, VK_NEXT, true},            {XK_End, VK_END, true},
        {XK_Insert, VK_INSERT, true},        {XK_Print, VK_SNAPSHOT, true},
        {XK_Menu, VK_APPS, true},            {XK_Num_Lock, VK_NUMLOCK, true},
        {XK_KP_Enter, VK_RETURN, true},      {XK_KP_Home, VK_HOME, false},
        {XK_KP_Left, VK_LEFT, false},        {XK_KP_Up, VK_UP, false},
        {XK_KP_Right, VK_RIGHT, false},      {XK_KP_Down, VK_DOWN, false},
        {XK_KP_Prior, VK_PRIOR, false},      {XK_KP_Next, VK_NEXT, false},
        {XK_KP_End, VK_END, false},          {XK_KP_Begin, VK_CLEAR, false},
        {XK_KP_Insert, VK_INSERT, false},    {XK_KP_Delete, VK_DELETE, false},
        {XK_KP_Multiply, VK_MULTIPLY, false}, {XK_KP_Add, VK_ADD, false},
        {XK_KP_Separator, VK_SEPARATOR, false}, {XK_KP_Subtract, VK_SUBTRACT, false},
        {XK_KP_Decimal, VK_DECIMAL, false},  {XK_KP_Divide, VK_DIVIDE, true},
        {XK_Shift_L, VK_SHIFT, false},       {XK_Shift_R, VK_SHIFT, false},
        {XK_Control_L, VK_CONTROL, false},   {XK_Control_R, VK_CONTROL, true},
        {XK_Caps_Lock, VK_CAPITAL, false},   {XK_Alt_L, VK_MENU, false},
        {XK_Alt_R, VK_MENU, true},           {XK_Super_L, VK_LWIN, true},
        {XK_Super_R, VK_RWIN, true},         {XK_space, VK_SPACE, false},
        {XK_semicolon, VK_OEM_1, false},     {XK_colon, VK_OEM_1, false},
        {XK_equal, VK_OEM_PLUS, false},      {XK_plus, VK_OEM_PLUS, false},
        {XK_comma, VK_OEM_COMMA, false},     {XK_less, VK_OEM_COMMA, false},
        {XK_minus, VK_OEM_MINUS, false},     {XK_underscore, VK_OEM_MINUS, false},
        {XK_period, VK_OEM_PERIOD, false},   {XK_greater, VK_OEM_PERIOD, false},
        {XK_slash, VK_OEM_2, false},         {XK_question, VK_OEM_2, false},
        {XK_grave, VK_OEM_3, false},         {XK_asciitilde, VK_OEM_3, false},
        {XK_bracketleft, VK_OEM_4, false},   {XK_braceleft, VK_OEM_4, false},
        {XK_backslash, VK_OEM_5, false},     {XK_bar, VK_OEM_5, false},
        {XK_bracketright, VK_OEM_6, false},  {XK_braceright, VK_OEM_6, false},
        {XK_apostrophe, VK_OEM_7, false},    {XK_quotedbl, VK_OEM_7, false},
    };
    for (const auto& k : kKeys) {
      if (k.ks == ks) {
        vk = k.vk;
        ext = k.ext;
        break;
      }
    }
  }
  if (extended) *extended = ext;
  return vk;
}

// Latin-1 keysyms are equal to their code points. A 0 sends ActionOf to the virtual key alone.
char32_t CharOfKeysym(uint32_t ks) {
  if ((ks >= 0x20 && ks <= 0x7E) || (ks >= 0xA0 && ks <= 0xFF)) return static_cast<char32_t>(ks);
  // Unicode keysyms: 0x01000000 plus the code point.
  if (ks >= 0x01000100u && ks <= 0x0110FFFFu) {
    // For example 0x010020AC gives U+20AC.
    const char32_t c = ks - 0x01000000u;
    // Surrogates are no characters by themselves.
    if (c >= 0xD800 && c <= 0xDFFF) return 0;
    return c;
  }
  if (ks == XK_KP_Space) return U' ';
  if (ks == XK_KP_Equal) return U'=';
  // The keypad's operators and digits are consecutive, so the offset indexes the string: XK_KP_5
  // is 11 past XK_KP_Multiply, and kPad[11] is '5'. The separator is left out, but its comma must
  // stay in the string to keep the later places right.
  if (ks >= XK_KP_Multiply && ks <= XK_KP_9 && ks != XK_KP_Separator) {
    static const char kPad[] = "*+,-./0123456789";
    return static_cast<char32_t>(kPad[ks - XK_KP_Multiply]);
  }
  return 0;
}

// Must agree with the keysym levels KeysymAt chooses, as ActionOf compares the two characters.
char32_t UsCharOf(BYTE vk, bool shift, bool caps) {
  // Shift and Caps Lock cancel each other, so both together give a small letter. Caps Lock touches
  // nothing but letters.
  if (vk >= 'A' && vk <= 'Z') return static_cast<char32_t>(shift != caps ? vk : vk - 'A' + 'a');
  if (vk >= '0' && vk <= '9') {
    static const char kShifted[] = ")!@#$%^&*(";
    // The string is in digit order from 0: Shift with '2' gives kShifted[2], '@'.
    return static_cast<char32_t>(shift ? kShifted[vk - '0'] : vk);
  }
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return static_cast<char32_t>('0' + (vk - VK_NUMPAD0));
  static const struct {
    BYTE vk;
    char plain, shifted;
  } kKeys[] = {{VK_SPACE, ' ', ' '},     {VK_OEM_1, ';', ':'},      {VK_OEM_PLUS, '=', '+'}, {VK_OEM_COMMA, ',', '<'},
               {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},    {VK_OEM_3, '`', '~'},
               {VK_OEM_4, '[', '{'},     {VK_OEM_5, '\\', '|'},     {VK_OEM_6, ']', '}'},    {VK_OEM_7, '\'', '"'},
               {VK_MULTIPLY, '*', '*'},  {VK_ADD, '+', '+'},        {VK_SUBTRACT, '-', '-'}, {VK_DECIMAL, '.', '.'},
               {VK_DIVIDE, '/', '/'}};
  for (const auto& k : kKeys)
    if (k.vk == vk) return static_cast<char32_t>(shift ? k.shifted : k.plain);
  return 0;
}

namespace {

// Covers the keypad's navigation keysyms as well as its digits and operators.
bool IsKeypad(uint32_t ks) { return ks >= XK_KP_Space && ks <= XK_KP_Equal; }

// Lower and upper case of the Latin-1 letters (X's rule when a key lists
// one keysym only).
void CasesOf(uint32_t ks, uint32_t* lower, uint32_t* upper) {
  *lower = *upper = ks;
  // The two cases lie 0x20 apart, so 0xE9 has the capital 0xC9. The division and multiplication
  // signs lie inside the letter ranges and are left as they are.
  if (ks >= XK_a && ks <= XK_z) {
    *upper = ks - 0x20;
  } else if (ks >= XK_A && ks <= XK_Z) {
    *lower = ks + 0x20;
  } else if ((ks >= XK_agrave && ks <= XK_thorn) && ks != XK_division) {
    *upper = ks - 0x20;
  } else if ((ks >= XK_Agrave && ks <= XK_THORN) && ks != XK_multiply) {
    *lower = ks + 0x20;
  }
}

}  // namespace

// Only the first two entries of the list are looked at; an empty list gives 0.
uint32_t KeysymAt(const uint32_t* syms, int count, unsigned state) {
  if (!syms || count <= 0) return 0;
  uint32_t first = syms[0];
  uint32_t second = count > 1 ? syms[1] : 0;
  // A key that lists XK_a alone acts as if it listed XK_a and XK_A; a keysym without case stands
  // on both levels.
  if (second == 0) {
    uint32_t lower, upper;
    CasesOf(first, &lower, &upper);
    first = lower;
    second = upper;
  }
  const bool shift = (state & kShiftMask) != 0;
  // Num Lock turns Shift round on the keypad: of XK_KP_Home and XK_KP_7 the second is given
  // without Shift, the first with it. Tested on the second keysym, where the digit is.
  if ((state & kMod2Mask) && IsKeypad(second)) return shift ? first : second;
  bool upperLevel = shift;
  if (state & kLockMask) {
    uint32_t lower, upper;
    CasesOf(first, &lower, &upper);
    // Caps Lock turns the level round only where the first keysym has two cases, so a key with 1
    // and ! is unaffected.
    if (lower != upper) upperLevel = !shift;
  }
  return upperLevel ? second : first;
}

// Control and Alt in the state do not change the choice, so Ctrl with C is still the key C. An
// empty list gives kNone.
KeyAction ActionOf(const uint32_t* syms, int count, unsigned state) {
  KeyAction a;
  if (!syms || count <= 0) return a;
  const uint32_t level = KeysymAt(syms, count, state);
  // The unshifted keysym, or the second when the first place is empty.
  const uint32_t base = syms[0] ? syms[0] : (count > 1 ? syms[1] : 0);
  bool ext = false;
  BYTE vk = VirtualKeyOf(level, &ext);
  // Shift with the US 1 key gives XK_exclam, which has no virtual key; the base XK_1 gives '1',
  // and UsCharOf makes '!' of it with Shift, so it stays a key.
  if (!vk) vk = VirtualKeyOf(base, &ext);
  const char32_t ch = CharOfKeysym(level);
  const bool shift = (state & kShiftMask) != 0, caps = (state & kLockMask) != 0;
  // No character: keys such as the arrows, Return or Shift go by virtual key, and a keysym with
  // neither is ignored.
  if (ch == 0) {
    if (!vk) return a;
    a.kind = KeyAction::Kind::kKey;
    a.vk = vk;
    a.extended = ext;
    return a;
  }
  // Text: the key itself when the US layout gives the same character, else
  // the character alone.
  if (vk && UsCharOf(vk, shift, caps) == ch) {
    a.kind = KeyAction::Kind::kKey;
    a.vk = vk;
    a.extended = ext;
    return a;
  }
  // On a French key listing & and 1, Shift gives '1', but the US layout makes '!' of that key with
  // Shift. Sent as a key it would type the wrong character, so the character goes alone.
  a.kind = KeyAction::Kind::kChar;
  a.ch = ch;
  return a;
}

}  // namespace zv::x11
