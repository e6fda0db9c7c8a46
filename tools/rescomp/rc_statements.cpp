/*
 * Compiles the dialog, menu, accelerator, icon and bitmap statements of a resource description
 * into binary resources in the layouts Windows defines for them. IsRcStatement tells whether a
 * line opens such a statement; ParseRcStatement takes the whole list of lines with that line's
 * index and runs a Reader over the statement. Lines are cut into tokens, tokens are grouped into
 * comma-separated arguments, and for the block statements these fill plain structs, which are
 * turned into little-endian bytes only once the block has closed. Finished resources are appended
 * to the caller's list. Reader moves one line position through the block, and its parsing helpers
 * return false once a message is recorded, so a failure deep in a block unwinds straight to Run.
 */
#include "rc_statements.h"

#include <cstring>
#include <optional>

#include "text_util.h"

namespace zv::rescomp {
namespace {

// ---------------------------------------------------------------------------
// Names

struct Constant {
  // Spelled in upper case, because LookUpRcConstant converts the name it is given and then
  // compares exactly; an entry with a lower-case letter would never match.
  const char* name;
  uint32_t value;
};

// One flat list serves styles, ids, coordinates and key events alike, so a name is accepted
// wherever a number is and only its value counts. The first match wins, so a name should appear
// once, while values may repeat: WS_GROUP and WS_MINIMIZEBOX are both 0x00020000. Some entries
// join several bits: DS_SHELLFONT 0x48 is DS_SETFONT 0x40 with DS_FIXEDSYS 0x08, so NOT
// DS_SHELLFONT clears both.
constexpr Constant kConstants[] = {
    // Window styles
    {"WS_OVERLAPPED", 0x00000000}, {"WS_POPUP", 0x80000000}, {"WS_CHILD", 0x40000000},
    {"WS_MINIMIZE", 0x20000000}, {"WS_VISIBLE", 0x10000000}, {"WS_DISABLED", 0x08000000},
    {"WS_CLIPSIBLINGS", 0x04000000}, {"WS_CLIPCHILDREN", 0x02000000}, {"WS_MAXIMIZE", 0x01000000},
    {"WS_CAPTION", 0x00C00000}, {"WS_BORDER", 0x00800000}, {"WS_DLGFRAME", 0x00400000},
    {"WS_VSCROLL", 0x00200000}, {"WS_HSCROLL", 0x00100000}, {"WS_SYSMENU", 0x00080000},
    {"WS_THICKFRAME", 0x00040000}, {"WS_GROUP", 0x00020000}, {"WS_TABSTOP", 0x00010000},
    {"WS_MINIMIZEBOX", 0x00020000}, {"WS_MAXIMIZEBOX", 0x00010000}, {"WS_OVERLAPPEDWINDOW", 0x00CF0000},
    {"WS_POPUPWINDOW", 0x80880000}, {"WS_SIZEBOX", 0x00040000}, {"WS_TILED", 0x00000000},
    // Extended window styles
    {"WS_EX_DLGMODALFRAME", 0x00000001}, {"WS_EX_NOPARENTNOTIFY", 0x00000004}, {"WS_EX_TOPMOST", 0x00000008},
    {"WS_EX_ACCEPTFILES", 0x00000010}, {"WS_EX_TRANSPARENT", 0x00000020}, {"WS_EX_MDICHILD", 0x00000040},
    {"WS_EX_TOOLWINDOW", 0x00000080}, {"WS_EX_WINDOWEDGE", 0x00000100}, {"WS_EX_CLIENTEDGE", 0x00000200},
    {"WS_EX_CONTEXTHELP", 0x00000400}, {"WS_EX_RIGHT", 0x00001000}, {"WS_EX_LEFT", 0x00000000},
    {"WS_EX_RTLREADING", 0x00002000}, {"WS_EX_LTRREADING", 0x00000000}, {"WS_EX_LEFTSCROLLBAR", 0x00004000},
    {"WS_EX_RIGHTSCROLLBAR", 0x00000000}, {"WS_EX_CONTROLPARENT", 0x00010000}, {"WS_EX_STATICEDGE", 0x00020000},
    {"WS_EX_APPWINDOW", 0x00040000}, {"WS_EX_LAYERED", 0x00080000}, {"WS_EX_NOINHERITLAYOUT", 0x00100000},
    {"WS_EX_LAYOUTRTL", 0x00400000}, {"WS_EX_COMPOSITED", 0x02000000}, {"WS_EX_NOACTIVATE", 0x08000000},
    // Dialog styles
    {"DS_ABSALIGN", 0x0001}, {"DS_SYSMODAL", 0x0002}, {"DS_3DLOOK", 0x0004}, {"DS_FIXEDSYS", 0x0008},
    {"DS_NOFAILCREATE", 0x0010}, {"DS_LOCALEDIT", 0x0020}, {"DS_SETFONT", 0x0040}, {"DS_MODALFRAME", 0x0080},
    {"DS_NOIDLEMSG", 0x0100}, {"DS_SETFOREGROUND", 0x0200}, {"DS_CONTROL", 0x0400}, {"DS_CENTER", 0x0800},
    {"DS_CENTERMOUSE", 0x1000}, {"DS_CONTEXTHELP", 0x2000}, {"DS_SHELLFONT", 0x0048},
    // Buttons
    {"BS_PUSHBUTTON", 0x0}, {"BS_DEFPUSHBUTTON", 0x1}, {"BS_CHECKBOX", 0x2}, {"BS_AUTOCHECKBOX", 0x3},
    {"BS_RADIOBUTTON", 0x4}, {"BS_3STATE", 0x5}, {"BS_AUTO3STATE", 0x6}, {"BS_GROUPBOX", 0x7},
    {"BS_USERBUTTON", 0x8}, {"BS_AUTORADIOBUTTON", 0x9}, {"BS_PUSHBOX", 0xA}, {"BS_OWNERDRAW", 0xB},
    {"BS_TYPEMASK", 0xF}, {"BS_LEFTTEXT", 0x20}, {"BS_RIGHTBUTTON", 0x20}, {"BS_TEXT", 0x0}, {"BS_ICON", 0x40},
    {"BS_BITMAP", 0x80}, {"BS_LEFT", 0x100}, {"BS_RIGHT", 0x200}, {"BS_CENTER", 0x300}, {"BS_TOP", 0x400},
    {"BS_BOTTOM", 0x800}, {"BS_VCENTER", 0xC00}, {"BS_PUSHLIKE", 0x1000}, {"BS_MULTILINE", 0x2000},
    {"BS_NOTIFY", 0x4000}, {"BS_FLAT", 0x8000},
    // Edit boxes
    {"ES_LEFT", 0x0}, {"ES_CENTER", 0x1}, {"ES_RIGHT", 0x2}, {"ES_MULTILINE", 0x4}, {"ES_UPPERCASE", 0x8},
    {"ES_LOWERCASE", 0x10}, {"ES_PASSWORD", 0x20}, {"ES_AUTOVSCROLL", 0x40}, {"ES_AUTOHSCROLL", 0x80},
    {"ES_NOHIDESEL", 0x100}, {"ES_OEMCONVERT", 0x400}, {"ES_READONLY", 0x800}, {"ES_WANTRETURN", 0x1000},
    {"ES_NUMBER", 0x2000},
    // Statics
    {"SS_LEFT", 0x0}, {"SS_CENTER", 0x1}, {"SS_RIGHT", 0x2}, {"SS_ICON", 0x3}, {"SS_BLACKRECT", 0x4},
    {"SS_GRAYRECT", 0x5}, {"SS_WHITERECT", 0x6}, {"SS_BLACKFRAME", 0x7}, {"SS_GRAYFRAME", 0x8},
    {"SS_WHITEFRAME", 0x9}, {"SS_USERITEM", 0xA}, {"SS_SIMPLE", 0xB}, {"SS_LEFTNOWORDWRAP", 0xC},
    {"SS_OWNERDRAW", 0xD}, {"SS_BITMAP", 0xE}, {"SS_ENHMETAFILE", 0xF}, {"SS_ETCHEDHORZ", 0x10},
    {"SS_ETCHEDVERT", 0x11}, {"SS_ETCHEDFRAME", 0x12}, {"SS_TYPEMASK", 0x1F}, {"SS_REALSIZECONTROL", 0x40},
    {"SS_NOPREFIX", 0x80}, {"SS_NOTIFY", 0x100}, {"SS_CENTERIMAGE", 0x200}, {"SS_RIGHTJUST", 0x400},
    {"SS_REALSIZEIMAGE", 0x800}, {"SS_SUNKEN", 0x1000}, {"SS_EDITCONTROL", 0x2000}, {"SS_ENDELLIPSIS", 0x4000},
    {"SS_PATHELLIPSIS", 0x8000}, {"SS_WORDELLIPSIS", 0xC000},
    // List boxes
    {"LBS_NOTIFY", 0x1}, {"LBS_SORT", 0x2}, {"LBS_NOREDRAW", 0x4}, {"LBS_MULTIPLESEL", 0x8},
    {"LBS_OWNERDRAWFIXED", 0x10}, {"LBS_OWNERDRAWVARIABLE", 0x20}, {"LBS_HASSTRINGS", 0x40},
    {"LBS_USETABSTOPS", 0x80}, {"LBS_NOINTEGRALHEIGHT", 0x100}, {"LBS_MULTICOLUMN", 0x200},
    {"LBS_WANTKEYBOARDINPUT", 0x400}, {"LBS_EXTENDEDSEL", 0x800}, {"LBS_DISABLENOSCROLL", 0x1000},
    {"LBS_NODATA", 0x2000}, {"LBS_NOSEL", 0x4000}, {"LBS_STANDARD", 0x00A00003},
    // Combo boxes
    {"CBS_SIMPLE", 0x1}, {"CBS_DROPDOWN", 0x2}, {"CBS_DROPDOWNLIST", 0x3}, {"CBS_OWNERDRAWFIXED", 0x10},
    {"CBS_OWNERDRAWVARIABLE", 0x20}, {"CBS_AUTOHSCROLL", 0x40}, {"CBS_OEMCONVERT", 0x80}, {"CBS_SORT", 0x100},
    {"CBS_HASSTRINGS", 0x200}, {"CBS_NOINTEGRALHEIGHT", 0x400}, {"CBS_DISABLENOSCROLL", 0x800},
    {"CBS_UPPERCASE", 0x2000}, {"CBS_LOWERCASE", 0x4000},
    // Scroll bars
    {"SBS_HORZ", 0x0}, {"SBS_VERT", 0x1}, {"SBS_TOPALIGN", 0x2}, {"SBS_LEFTALIGN", 0x2},
    {"SBS_BOTTOMALIGN", 0x4}, {"SBS_RIGHTALIGN", 0x4}, {"SBS_SIZEBOX", 0x8}, {"SBS_SIZEGRIP", 0x10},
    // Common controls
    {"UDS_WRAP", 0x1}, {"UDS_SETBUDDYINT", 0x2}, {"UDS_ALIGNRIGHT", 0x4}, {"UDS_ALIGNLEFT", 0x8},
    {"UDS_AUTOBUDDY", 0x10}, {"UDS_ARROWKEYS", 0x20}, {"UDS_HORZ", 0x40}, {"UDS_NOTHOUSANDS", 0x80},
    {"UDS_HOTTRACK", 0x100},
    {"LVS_ICON", 0x0}, {"LVS_REPORT", 0x1}, {"LVS_SMALLICON", 0x2}, {"LVS_LIST", 0x3}, {"LVS_SINGLESEL", 0x4},
    {"LVS_SHOWSELALWAYS", 0x8}, {"LVS_SORTASCENDING", 0x10}, {"LVS_SORTDESCENDING", 0x20},
    {"LVS_SHAREIMAGELISTS", 0x40}, {"LVS_NOLABELWRAP", 0x80}, {"LVS_AUTOARRANGE", 0x100},
    {"LVS_EDITLABELS", 0x200}, {"LVS_OWNERDRAWFIXED", 0x400}, {"LVS_ALIGNLEFT", 0x800}, {"LVS_OWNERDATA", 0x1000},
    {"LVS_NOSCROLL", 0x2000}, {"LVS_NOCOLUMNHEADER", 0x4000}, {"LVS_NOSORTHEADER", 0x8000},
    {"TVS_HASBUTTONS", 0x1}, {"TVS_HASLINES", 0x2}, {"TVS_LINESATROOT", 0x4}, {"TVS_EDITLABELS", 0x8},
    {"TVS_DISABLEDRAGDROP", 0x10}, {"TVS_SHOWSELALWAYS", 0x20}, {"TVS_CHECKBOXES", 0x100},
    {"TVS_FULLROWSELECT", 0x1000},
    {"TCS_VERTICAL", 0x80}, {"TCS_MULTILINE", 0x200}, {"TCS_FIXEDWIDTH", 0x400}, {"TCS_OWNERDRAWFIXED", 0x2000},
    {"TCS_TOOLTIPS", 0x4000}, {"TCS_FOCUSNEVER", 0x8000},
    {"TBS_AUTOTICKS", 0x1}, {"TBS_VERT", 0x2}, {"TBS_HORZ", 0x0}, {"TBS_TOP", 0x4}, {"TBS_BOTTOM", 0x0},
    {"TBS_BOTH", 0x8}, {"TBS_NOTICKS", 0x10}, {"TBS_TOOLTIPS", 0x100},
    {"PBS_SMOOTH", 0x1}, {"PBS_VERTICAL", 0x4}, {"PBS_MARQUEE", 0x8},
    // Virtual keys
    {"VK_BACK", 0x08}, {"VK_TAB", 0x09}, {"VK_RETURN", 0x0D}, {"VK_SHIFT", 0x10}, {"VK_CONTROL", 0x11},
    {"VK_MENU", 0x12}, {"VK_ESCAPE", 0x1B}, {"VK_SPACE", 0x20}, {"VK_PRIOR", 0x21}, {"VK_NEXT", 0x22},
    {"VK_END", 0x23}, {"VK_HOME", 0x24}, {"VK_LEFT", 0x25}, {"VK_UP", 0x26}, {"VK_RIGHT", 0x27},
    {"VK_DOWN", 0x28}, {"VK_INSERT", 0x2D}, {"VK_DELETE", 0x2E}, {"VK_HELP", 0x2F}, {"VK_ADD", 0x6B},
    {"VK_SUBTRACT", 0x6D}, {"VK_F1", 0x70}, {"VK_F2", 0x71}, {"VK_F3", 0x72}, {"VK_F4", 0x73},
    {"VK_F5", 0x74}, {"VK_F6", 0x75}, {"VK_F7", 0x76}, {"VK_F8", 0x77}, {"VK_F9", 0x78}, {"VK_F10", 0x79},
    {"VK_F11", 0x7A}, {"VK_F12", 0x7B},
    // Extended menu item types and states
    {"MFT_STRING", 0x0}, {"MFT_BITMAP", 0x4}, {"MFT_MENUBARBREAK", 0x20}, {"MFT_MENUBREAK", 0x40},
    {"MFT_OWNERDRAW", 0x100}, {"MFT_RADIOCHECK", 0x200}, {"MFT_SEPARATOR", 0x800}, {"MFT_RIGHTORDER", 0x2000},
    {"MFT_RIGHTJUSTIFY", 0x4000}, {"MFS_ENABLED", 0x0}, {"MFS_UNCHECKED", 0x0}, {"MFS_UNHILITE", 0x0},
    {"MFS_GRAYED", 0x3}, {"MFS_DISABLED", 0x3}, {"MFS_CHECKED", 0x8}, {"MFS_HILITE", 0x80},
    {"MFS_DEFAULT", 0x1000},
};

// Window styles every control has.
constexpr uint32_t kChildVisible = 0x40000000 | 0x10000000;
// WS_BORDER 0x00800000 and WS_DLGFRAME 0x00400000 together. A CAPTION line is enough to turn both
// on, since WriteDialog adds them.
constexpr uint32_t kWsCaption = 0x00C00000;
// Announces to a template reader that font fields follow the caption, so the bit and the fields
// must be written together or not at all.
constexpr uint32_t kDsSetFont = 0x40;
// In force until a STYLE line is read. STYLE starts from 0, so it replaces this value instead of
// adding to it. The sum is 0x80880000, the same as WS_POPUPWINDOW.
constexpr uint32_t kDialogDefaultStyle = 0x80000000 | 0x00800000 | 0x00080000;  // POPUP BORDER SYSMENU

// Standard menu flags (MF_) and the end-of-level flag.
constexpr uint16_t kMfGrayed = 0x1, kMfDisabled = 0x2, kMfChecked = 0x8, kMfPopup = 0x10,
                   kMfMenuBarBreak = 0x20, kMfMenuBreak = 0x40, kMfEnd = 0x80, kMfHelp = 0x4000;
// Used in the extended form only. The standard form has no type field and shows a separator as
// zero flags, a zero id and an empty text.
constexpr uint32_t kMftSeparator = 0x800;

// ---------------------------------------------------------------------------
// Tokens

enum class Kind { Word, Text, Comma, Bar, Open, Close };

// The kind decides which fields matter: wide is filled for a quoted text only, and a punctuation
// token keeps its own character in bytes, which error messages can then quote.
struct Token {
  Kind kind = Kind::Word;
  std::string bytes;     // a word, or a text's UTF-8 bytes
  std::u16string wide;   // a text as UTF-16
};

// Line ends do not count as blank, so one left on a line would become part of a word.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Appends to tokens without clearing them, so callers hand in an empty vector or, like
// Reader::Line, clear it first. A blank or comment line succeeds with no tokens; the only failure
// comes from ReadQuotedText. For example, LTEXT "Hi", 5 gives a word, a text, a comma and a word.
bool Tokenize(std::string_view line, std::vector<Token>* tokens, std::string* error) {
  size_t pos = 0;
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  // A # opens a comment only as the first thing on a line. Further on it is an ordinary character,
  // which lets a resource name such as #12 through when it follows the keyword.
  if (pos < line.size() && line[pos] == '#') return true;
  while (pos < line.size()) {
    char c = line[pos];
    if (IsBlank(c)) {
      ++pos;
      continue;
    }
    // Tested only where a token would begin. The word loop below does not stop at a slash, so a
    // path like img//a.ico stays one word, while // after a blank ends the line.
    if (c == '/' && pos + 1 < line.size() && line[pos + 1] == '/') break;
    Token t;
    if (c == ',' || c == '|' || c == '{' || c == '}') {
      t.kind = c == ',' ? Kind::Comma : c == '|' ? Kind::Bar : c == '{' ? Kind::Open : Kind::Close;
      t.bytes = std::string(1, c);
      ++pos;
    } else if (c != '"') {
      size_t end = pos;
      // A word ends at a blank, a quote or a punctuation mark, so blanks are optional: 10,20|30
      // gives five tokens. The branches above have ruled out all of these for the first character,
      // so a word takes at least one and the outer loop moves on.
      while (end < line.size() && !IsBlank(line[end]) && line[end] != '"' && line[end] != ',' &&
             line[end] != '|' && line[end] != '{' && line[end] != '}')
        ++end;
      t.bytes = std::string(line.substr(pos, end - pos));
      pos = end;
    } else {
      t.kind = Kind::Text;
      ++pos;
      // Starts just after the opening quote. pos goes in by pointer because the loop continues
      // from wherever the call leaves it.
      if (!ReadQuotedText(line, &pos, &t.bytes, &t.wide, error)) return false;
    }
    tokens->push_back(std::move(t));
  }
  return true;
}

// Compares the kind as well as the spelling, so a quoted "END" is text and closes nothing. Only
// the token is converted, so upper must already be in upper case.
bool IsWord(const Token& t, const char* upper) { return t.kind == Kind::Word && Upper(t.bytes) == upper; }

// BEGIN and { mean the same, as do END and }, but each has to stand alone on its line: with a
// control behind it, BEGIN no longer opens the block.
bool IsBegin(const std::vector<Token>& t) {
  return t.size() == 1 && (IsWord(t[0], "BEGIN") || t[0].kind == Kind::Open);
}
bool IsEnd(const std::vector<Token>& t) { return t.size() == 1 && (IsWord(t[0], "END") || t[0].kind == Kind::Close); }

// A plain number: decimal or 0x hexadecimal, optionally negative, with an
// optional "L" suffix (marked in *isLong).
bool ParseNumber(std::string_view s, int64_t* out, bool* isLong = nullptr) {
  // Sign, suffix and prefix are taken off in that order, so -0x10L gives -16 with *isLong set.
  // Both outputs are written on success only.
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  bool l = false;
  if (!s.empty() && (s.back() == 'L' || s.back() == 'l')) {
    l = true;
    s.remove_suffix(1);
  }
  int base = 10;
  // Only 0x changes the base; a leading zero does not, so 010 is ten.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return false;
  uint64_t v = 0;
  for (char c : s) {
    // HexValue serves both bases, and the comparison with base is what turns away the letters a to
    // f in a decimal number.
    int d = HexValue(c);
    if (d < 0 || d >= base) return false;
    v = v * base + static_cast<uint64_t>(d);
    // Checked after each digit, so v fits in 32 bits before the next multiplication and the 64-bit
    // arithmetic cannot wrap. The bound applies to the magnitude, so -4294967295 still passes
    // here; the callers narrow the range to their field.
    if (v > 0xFFFFFFFFull) return false;
  }
  *out = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
  if (isLong) *isLong = l;
  return true;
}

// ---------------------------------------------------------------------------
// Writing

void Put8(std::vector<uint8_t>* out, uint8_t v) { out->push_back(v); }
// Splitting by hand keeps the output little-endian on any host: 0x1234 becomes 34 12. Put32 builds
// on this by writing the low half first.
void Put16(std::vector<uint8_t>* out, uint16_t v) {
  out->push_back(static_cast<uint8_t>(v & 0xFF));
  out->push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>* out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v & 0xFFFF));
  Put16(out, static_cast<uint16_t>(v >> 16));
}
// The closing zero is the only mark of a text's end. A zero inside s would make a reader stop
// early and take the rest for the next field, which is why Quoted and NameOrOrdinalArg refuse such
// texts.
void PutText(std::vector<uint8_t>* out, const std::u16string& s) {
  for (char16_t c : s) Put16(out, c);
  Put16(out, 0);
}
// Counts from the start of the vector, so out must hold the resource from its first byte. With an
// alignment of 4, a size of 10 grows to 12 and a size of 12 stays as it is.
void PadTo(std::vector<uint8_t>* out, size_t alignment) {
  while (out->size() % alignment != 0) out->push_back(0);
}

// A name or ordinal field (sz_Or_Ord): none, 0xFFFF and an ordinal, or a
// terminated text.
struct NameOrOrdinal {
  enum { None, Ordinal, Name } form = None;
  uint16_t ordinal = 0;
  std::u16string name;
};

// The first word tells a reader which form it has: 0 for nothing, 0xFFFF for an ordinal, anything
// else for the first character of a text. A name must therefore not begin with 0xFFFF, and an
// empty one would look the same as none. Ordinal 0x80 is written as FF FF 80 00.
void PutNameOrOrdinal(std::vector<uint8_t>* out, const NameOrOrdinal& n) {
  switch (n.form) {
    case NameOrOrdinal::None: Put16(out, 0); break;
    case NameOrOrdinal::Ordinal: Put16(out, 0xFFFF); Put16(out, n.ordinal); break;
    case NameOrOrdinal::Name: PutText(out, n.name); break;
  }
}

// ControlLine fills everything but data, which comes from CreationData; arguments left out keep
// the zeros set here. WriteDialog stores the size of data in 16 bits, and in the standard form the
// id too, so the parsing code holds both to 65535.
struct Control {
  uint32_t helpId = 0, exStyle = 0, style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint32_t id = 0;
  NameOrOrdinal cls, text;
  std::vector<uint8_t> data;
};

// Collects the whole block before a byte is written, because options may come in a different order
// from the template's fields and the number of controls stands ahead of the first one.
struct Dialog {
  bool extended = false;
  uint32_t helpId = 0, exStyle = 0, style = kDialogDefaultStyle;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  NameOrOrdinal menu, cls;
  std::u16string caption;
  // Kept apart from the strings because an empty string can be a given value: CAPTION "" still
  // turns on the caption style.
  bool captionSet = false, fontSet = false;
  uint16_t points = 0, weight = 0;
  // 1 is DEFAULT_CHARSET, written when an extended FONT line names no character set.
  uint8_t italic = 0, charset = 1;
  std::u16string face;
  std::vector<Control> controls;
};

// Lays out header, menu, class, caption, optional font and then the controls. It checks nothing
// itself and relies on DialogStatement having limited the counts and ids that are cast to 16 bits
// here.
std::vector<uint8_t> WriteDialog(const Dialog& d) {
  std::vector<uint8_t> out;
  // CAPTION and FONT lines switch on the style bits they need, so a description does not have to
  // repeat them. With a FONT line, a style of 0x80880000 becomes 0x80880040.
  uint32_t style = d.style | (d.captionSet ? kWsCaption : 0) | (d.fontSet ? kDsSetFont : 0);
  // Version 1 and the signature 0xFFFF set the extended form apart, as a standard template begins
  // directly with its style. The two forms also store style and extended style in opposite order,
  // here and in each control.
  if (d.extended) {
    Put16(&out, 1);
    Put16(&out, 0xFFFF);
    Put32(&out, d.helpId);
    Put32(&out, d.exStyle);
    Put32(&out, style);
  } else {
    Put32(&out, style);
    Put32(&out, d.exStyle);
  }
  Put16(&out, static_cast<uint16_t>(d.controls.size()));
  for (int16_t v : {d.x, d.y, d.cx, d.cy}) Put16(&out, static_cast<uint16_t>(v));
  PutNameOrOrdinal(&out, d.menu);
  PutNameOrOrdinal(&out, d.cls);
  PutText(&out, d.caption);
  // Tests the merged style that was just written, not fontSet, so the bit and the font fields
  // cannot disagree. Weight, italic and character set have a place in the extended form only.
  if (style & kDsSetFont) {
    Put16(&out, d.points);
    if (d.extended) {
      Put16(&out, d.weight);
      Put8(&out, d.italic);
      Put8(&out, d.charset);
    }
    PutText(&out, d.face);
  }
  for (const Control& c : d.controls) {
    // Texts and creation data can leave the size at any offset, but a control must start on a
    // 4-byte boundary. The padding goes in front, so none follows the last control.
    PadTo(&out, 4);
    if (d.extended) {
      Put32(&out, c.helpId);
      Put32(&out, c.exStyle);
      Put32(&out, c.style);
    } else {
      Put32(&out, c.style);
      Put32(&out, c.exStyle);
    }
    for (int16_t v : {c.x, c.y, c.cx, c.cy}) Put16(&out, static_cast<uint16_t>(v));
    // The id is 32 bits wide in the extended form and 16 in the standard one. ControlLine applies
    // the matching limit, so the cast loses nothing.
    if (d.extended) {
      Put32(&out, c.id);
    } else {
      Put16(&out, static_cast<uint16_t>(c.id));
    }
    PutNameOrOrdinal(&out, c.cls);
    PutNameOrOrdinal(&out, c.text);
    Put16(&out, static_cast<uint16_t>(c.data.size()));
    out.insert(out.end(), c.data.begin(), c.data.end());
  }
  return out;
}

// ---------------------------------------------------------------------------
// Reading

struct ControlKind {
  const char* keyword;
  uint16_t classOrdinal;  // 0: CONTROL (class given)
  uint32_t style;         // besides WS_CHILD | WS_VISIBLE
  // When false, the id is the first argument, as in EDITTEXT 100, 5, 5, 60, 12, and the text field
  // is written as none.
  bool hasText;
};
// The style column joins class and window styles: DEFPUSHBUTTON is BS_DEFPUSHBUTTON 0x1 with
// WS_TABSTOP 0x00010000, and LTEXT carries WS_GROUP 0x00020000. ControlLine recognises ICON by its
// pair of 0x82 and 0x3, so a new entry with the same pair would also get ICON's shorter argument
// list.
constexpr ControlKind kControlKinds[] = {
    {"CONTROL", 0, 0, true},
    {"LTEXT", 0x82, 0x0 | 0x00020000, true},
    {"RTEXT", 0x82, 0x2 | 0x00020000, true},
    {"CTEXT", 0x82, 0x1 | 0x00020000, true},
    {"PUSHBUTTON", 0x80, 0x0 | 0x00010000, true},
    {"DEFPUSHBUTTON", 0x80, 0x1 | 0x00010000, true},
    {"CHECKBOX", 0x80, 0x2 | 0x00010000, true},
    {"AUTOCHECKBOX", 0x80, 0x3 | 0x00010000, true},
    {"AUTO3STATE", 0x80, 0x6 | 0x00010000, true},
    {"RADIOBUTTON", 0x80, 0x4, true},
    {"AUTORADIOBUTTON", 0x80, 0x9, true},
    {"GROUPBOX", 0x80, 0x7, true},
    {"EDITTEXT", 0x81, 0x0 | 0x00800000 | 0x00010000, false},
    {"COMBOBOX", 0x85, 0x1 | 0x00010000, false},
    {"LISTBOX", 0x83, 0x1 | 0x00800000, false},
    {"SCROLLBAR", 0x84, 0x0, false},
    {"ICON", 0x82, 0x3, true},
};

// Lets CONTROL name a predefined class in words: "Button" and 0x80 compile to the same ordinal. A
// class that is not listed stays a name.
constexpr struct {
  const char* name;
  uint16_t ordinal;
} kClassOrdinals[] = {{"BUTTON", 0x80}, {"EDIT", 0x81},      {"STATIC", 0x82},
                      {"LISTBOX", 0x83}, {"SCROLLBAR", 0x84}, {"COMBOBOX", 0x85}};

// Parses one statement. Lines and context are held by reference, so both must outlive the object.
// line_ is the line last read, and a helper that reads ahead must put it back if it does not use
// what it found.
class Reader {
 public:
  Reader(const std::vector<std::string_view>& lines, size_t* line, const RcContext& context,
         std::vector<Resource>* out, std::string* error)
      : lines_(lines), line_(*line), lineOut_(line), context_(context), out_(out), error_(error) {}

  // The position is stored back on failure too, so the caller can tell where parsing stopped.
  // After success it is the statement's last line, END or the ICON line itself, not the one after
  // it. On entry *line must index an existing line.
  bool Run() {
    std::vector<Token> t;
    bool ok = Line(line_, &t) && Statement(t);
    *lineOut_ = line_;
    return ok;
  }

 private:
  // The first message is kept, so a general one raised later cannot hide the more exact one from
  // the tokenizer. Returning false lets callers fail with a single return statement.
  bool Error(const std::string& message) {
    if (error_->empty()) *error_ = message;
    return false;
  }

  bool Line(size_t index, std::vector<Token>* t) {
    t->clear();
    return Tokenize(lines_[index], t, error_);
  }

  // The next line that holds tokens.
  bool NextLine(std::vector<Token>* t, const char* what) {
    // Moves on before reading, so the line already handled is never seen twice. On success t holds
    // at least one token, which is why callers can use l[0] without a check.
    while (++line_ < lines_.size()) {
      if (!Line(line_, t)) return false;
      if (!t->empty()) return true;
    }
    // Steps back onto the last line, so the position Run hands back still names a line that
    // exists.
    --line_;
    return Error(std::string(what) + " without END");
  }

  // Arguments separated by commas: each a list of tokens.
  bool Split(const std::vector<Token>& t, size_t from, std::vector<std::vector<Token>>* args) {
    // Starting past the last token gives no arguments at all, not one empty argument. Otherwise
    // each argument holds at least one token: a leading, doubled or trailing comma is an error, so
    // 1, 2, fails.
    args->clear();
    if (from >= t.size()) return true;
    args->emplace_back();
    for (size_t i = from; i < t.size(); ++i) {
      if (t[i].kind == Kind::Comma) {
        if (args->back().empty()) return Error("empty argument");
        args->emplace_back();
      } else {
        args->back().push_back(t[i]);
      }
    }
    if (args->back().empty()) return Error("empty argument");
    return true;
  }

  // Takes exactly one word and tries it as a number first, then as a constant name. Values joined
  // with a bar are refused here; those go through Styles.
  bool Value(const std::vector<Token>& arg, int64_t* out, const char* what) {
    if (arg.size() == 1 && arg[0].kind == Kind::Word) {
      if (ParseNumber(arg[0].bytes, out)) return true;
      uint32_t v = 0;
      if (LookUpRcConstant(arg[0].bytes, &v)) return *out = v, true;
    }
    return Error(std::string("expected ") + what);
  }

  // Template coordinates are signed 16-bit fields, so 40000 is reported instead of wrapping to a
  // negative position.
  bool Short(const std::vector<Token>& arg, int16_t* out, const char* what) {
    int64_t v = 0;
    if (!Value(arg, &v, what)) return false;
    if (v < -32768 || v > 32767) return Error(std::string(what) + " out of range");
    *out = static_cast<int16_t>(v);
    return true;
  }

  // A negative value is read as its two's complement in the width of the field. With max 0xFFFF,
  // -1 becomes 65535 and -65536 becomes 0, while -65537 is out of range. This works only if max is
  // one less than a power of two.
  bool Unsigned(const std::vector<Token>& arg, uint32_t max, uint32_t* out, const char* what) {
    int64_t v = 0;
    if (!Value(arg, &v, what)) return false;
    // Ids may be written negative (-1 for IDC_STATIC).
    if (v < 0 && v >= -static_cast<int64_t>(max) - 1) v += static_cast<int64_t>(max) + 1;
    if (v < 0 || v > static_cast<int64_t>(max)) return Error(std::string(what) + " out of range");
    *out = static_cast<uint32_t>(v);
    return true;
  }

  // Style terms joined by "|"; NOT clears.
  bool Styles(const std::vector<Token>& arg, uint32_t start, uint32_t* out) {
    // start holds the bits in force before the first term, so NOT can remove a default: from
    // 0x50000000, NOT WS_VISIBLE leaves 0x40000000.
    uint32_t v = start;
    // expectTerm holds at the start, after a bar and after NOT. An empty argument, a trailing bar
    // and a NOT with nothing behind it therefore all end in an error.
    bool expectTerm = true, negate = false;
    for (const Token& t : arg) {
      if (t.kind == Kind::Bar) {
        if (expectTerm) return Error("expected a style");
        expectTerm = true;
        continue;
      }
      if (!expectTerm || t.kind != Kind::Word) return Error("expected \"|\" between styles");
      if (IsWord(t, "NOT")) {
        if (negate) return Error("expected a style after NOT");
        negate = true;
        continue;
      }
      int64_t n = 0;
      uint32_t term = 0;
      // A negative number falls through to the name lookup and is reported as an unknown style.
      if (ParseNumber(t.bytes, &n) && n >= 0) {
        term = static_cast<uint32_t>(n);
      } else if (!LookUpRcConstant(t.bytes, &term)) {
        return Error("unknown style " + t.bytes);
      }
      // Terms apply from left to right, so their order matters: WS_CAPTION | NOT WS_BORDER leaves
      // 0x00400000, while NOT WS_BORDER | WS_CAPTION gives 0x00C00000.
      v = negate ? v & ~term : v | term;
      negate = false;
      expectTerm = false;
    }
    if (expectTerm) return Error("expected a style");
    *out = v;
    return true;
  }

  bool Quoted(const std::vector<Token>& arg, std::u16string* out, const char* what) {
    if (arg.size() != 1 || arg[0].kind != Kind::Text) return Error(std::string("expected ") + what);
    if (arg[0].wide.find(u'\0') != std::u16string::npos) return Error("texts cannot hold NUL");
    *out = arg[0].wide;
    return true;
  }

  // A resource name: a number, "#12", a word or a quoted text.
  bool Name(const Token& t, ResId* out) {
    int64_t v = 0;
    // Only an unquoted word can be a number; "12" in quotes becomes a name of two characters. Id 0
    // is refused.
    if (t.kind == Kind::Word && ParseNumber(t.bytes, &v)) {
      if (v < 1 || v > 0xFFFF) return Error("bad id " + t.bytes);
      out->id = static_cast<uint16_t>(v);
      return true;
    }
    if (t.kind != Kind::Word && t.kind != Kind::Text) return Error("expected a resource name");
    std::string s = t.bytes;
    if (s.empty()) return Error("empty resource name");
    // At most five digits get this far, so stoul cannot overflow and the range check below is
    // enough: #70000 is a bad id, whereas the longer #1234567 is kept as a name.
    if (s[0] == '#' && s.size() > 1 && s.size() <= 6 && s.find_first_not_of("0123456789", 1) == std::string::npos) {
      uint32_t n = static_cast<uint32_t>(std::stoul(s.substr(1)));
      if (n == 0 || n > 0xFFFF) return Error("bad id " + s);
      out->id = static_cast<uint16_t>(n);
      return true;
    }
    // A word such as 12ab is refused rather than taken as a name; in quotes the same characters
    // are allowed.
    if (t.kind == Kind::Word && s[0] >= '0' && s[0] <= '9') return Error("bad id " + s);
    for (char c : s)
      if (c == '\0' || static_cast<unsigned char>(c) >= 0x80) return Error("resource names must be ASCII: " + s);
    out->isString = true;
    // Upper case makes Main and MAIN the same resource name. Copying bytes straight into UTF-16 is
    // correct only because the loop above has refused everything outside ASCII.
    std::string u = Upper(s);
    out->name.assign(u.begin(), u.end());
    return true;
  }

  // A name or ordinal in a template: a number is an ordinal, text a name.
  bool NameOrOrdinalArg(const std::vector<Token>& arg, NameOrOrdinal* out, const char* what) {
    if (arg.size() != 1 || (arg[0].kind != Kind::Word && arg[0].kind != Kind::Text))
      return Error(std::string("expected ") + what);
    int64_t v = 0;
    if (arg[0].kind == Kind::Word && ParseNumber(arg[0].bytes, &v)) {
      if (v < 0 || v > 0xFFFF) return Error(std::string(what) + " out of range");
      out->form = NameOrOrdinal::Ordinal;
      out->ordinal = static_cast<uint16_t>(v);
      return true;
    }
    // A word is widened byte by byte, which holds for ASCII alone; the check that follows refuses
    // other words before the result is used. A quoted text already has its UTF-16 form.
    std::u16string name = arg[0].kind == Kind::Text ? arg[0].wide : std::u16string(arg[0].bytes.begin(),
                                                                                    arg[0].bytes.end());
    if (arg[0].kind == Kind::Word)
      for (char c : arg[0].bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return Error(std::string("expected ") + what);
    if (name.find(u'\0') != std::u16string::npos) return Error("texts cannot hold NUL");
    // An empty text is no name at all.
    if (name.empty()) {
      out->form = NameOrOrdinal::None;
      return true;
    }
    if (name[0] == 0xFFFF) return Error(std::string("bad ") + what);
    out->form = NameOrOrdinal::Name;
    out->name = name;
    return true;
  }

  // The language comes from the context, so the resources of one statement share it, including the
  // separate images of an icon.
  void Emit(uint16_t type, const ResId& name, std::vector<uint8_t> data) {
    Resource r;
    r.type.id = type;
    r.name = name;
    r.language = context_.language;
    r.data = std::move(data);
    out_->push_back(std::move(r));
  }

  bool Statement(const std::vector<Token>& t) {
    if (t.size() < 2) return Error("expected a resource name");
    // Keyword and name may come in either order: MENU 5 and 5 MENU are the same. If both words are
    // keywords the first one counts, so MENU ICON is a menu named ICON.
    size_t key = 0, name = 1;
    static constexpr const char* kKeys[] = {"DIALOG", "DIALOGEX", "MENU", "MENUEX", "ACCELERATORS", "ICON", "BITMAP"};
    auto isKey = [&](const Token& tok) {
      for (const char* k : kKeys)
        if (IsWord(tok, k)) return true;
      return false;
    };
    if (!isKey(t[0])) std::swap(key, name);
    ResId id;
    if (!Name(t[name], &id)) return false;
    const std::string k = Upper(t[key].bytes);
    if (k == "DIALOG" || k == "DIALOGEX") return DialogStatement(t, k == "DIALOGEX", id);
    if (k == "MENU" || k == "MENUEX") return MenuStatement(t, k == "MENUEX", id);
    if (k == "ACCELERATORS") return AcceleratorStatement(t, id);
    // Whatever is not ICON is treated as BITMAP here. The keyword list in IsRcStatement must
    // therefore match kKeys: a keyword added only there would end up in this branch.
    return FileStatement(t, k == "ICON", id);
  }

  // --- dialogs

  bool DialogStatement(const std::vector<Token>& t, bool extended, const ResId& id) {
    Dialog d;
    d.extended = extended;
    std::vector<std::vector<Token>> args;
    // Token 2 is the first one after keyword and name, in whichever order those stood.
    if (!Split(t, 2, &args)) return false;
    if (args.size() < 4 || args.size() > (extended ? 5u : 4u))
      return Error(extended ? "expected x, y, cx, cy [, help id]" : "expected x, y, cx, cy");
    if (!Short(args[0], &d.x, "x") || !Short(args[1], &d.y, "y") || !Short(args[2], &d.cx, "cx") ||
        !Short(args[3], &d.cy, "cy"))
      return false;
    if (args.size() == 5 && !Unsigned(args[4], 0xFFFFFFFFu, &d.helpId, "a help id")) return false;

    std::vector<Token> l;
    for (;;) {
      if (!NextLine(&l, "DIALOG")) return false;
      if (IsBegin(l)) break;
      const std::string opt = l[0].kind == Kind::Word ? Upper(l[0].bytes) : std::string();
      // l.begin() + 1 is valid because NextLine returns only lines that hold a token.
      std::vector<Token> rest(l.begin() + 1, l.end());
      if (opt == "STYLE") {
        if (!Styles(rest, 0, &d.style)) return false;
      } else if (opt == "EXSTYLE") {
        if (!Styles(rest, 0, &d.exStyle)) return false;
      } else if (opt == "CAPTION") {
        if (!Quoted(rest, &d.caption, "a quoted caption")) return false;
        d.captionSet = true;
      } else if (opt == "CLASS") {
        if (!NameOrOrdinalArg(rest, &d.cls, "a class")) return false;
      } else if (opt == "MENU") {
        if (!NameOrOrdinalArg(rest, &d.menu, "a menu name")) return false;
      } else if (opt == "FONT") {
        if (!Split(l, 1, &args)) return false;
        // The standard form ends with the face name, since its template has no fields for weight,
        // italic and character set.
        if (args.size() < 2 || args.size() > (extended ? 5u : 2u))
          return Error(extended ? "expected FONT points, \"face\" [, weight, italic, charset]"
                                : "expected FONT points, \"face\"");
        uint32_t v = 0;
        if (!Unsigned(args[0], 0xFFFF, &v, "a point size")) return false;
        d.points = static_cast<uint16_t>(v);
        if (!Quoted(args[1], &d.face, "a quoted face name")) return false;
        if (args.size() > 2) {
          if (!Unsigned(args[2], 0xFFFF, &v, "a weight")) return false;
          d.weight = static_cast<uint16_t>(v);
        }
        if (args.size() > 3) {
          if (!Unsigned(args[3], 0xFF, &v, "an italic flag")) return false;
          d.italic = static_cast<uint8_t>(v);
        }
        if (args.size() > 4) {
          if (!Unsigned(args[4], 0xFF, &v, "a character set")) return false;
          d.charset = static_cast<uint8_t>(v);
        }
        d.fontSet = true;
      } else {
        return Error("unknown dialog option \"" + l[0].bytes + "\"");
      }
    }
    for (;;) {
      if (!NextLine(&l, "DIALOG")) return false;
      if (IsEnd(l)) break;
      Control c;
      if (!ControlLine(l, extended, &c)) return false;
      // A block of creation data may follow.
      size_t save = line_;
      std::vector<Token> next;
      bool more = false;
      // Looks ahead to the next line with tokens. Unless it opens a block, the position returns to
      // the control's own line, and the outer loop reads the line again as a control or END. At
      // the end of the input the same step back leaves it to NextLine to report the missing END.
      while (++line_ < lines_.size()) {
        if (!Line(line_, &next)) return false;
        if (!next.empty()) {
          more = true;
          break;
        }
      }
      if (more && IsBegin(next)) {
        if (!CreationData(&c.data)) return false;
      } else {
        line_ = save;
      }
      // The template counts controls in 16 bits, so 65535 is the most it can hold.
      if (d.controls.size() == 0xFFFF) return Error("too many controls");
      d.controls.push_back(std::move(c));
    }
    // The bit announces a point size and a face that were never given. The reverse, FONT without
    // the bit, is accepted because WriteDialog adds it.
    if ((d.style & kDsSetFont) && !d.fontSet) return Error("DS_SETFONT without FONT");
    Emit(5, id, WriteDialog(d));
    return true;
  }

  bool ControlLine(const std::vector<Token>& l, bool extended, Control* c) {
    const ControlKind* kind = nullptr;
    for (const ControlKind& k : kControlKinds)
      if (l[0].kind == Kind::Word && Upper(l[0].bytes) == k.keyword) kind = &k;
    if (!kind) return Error("unknown control \"" + l[0].bytes + "\"");
    std::vector<std::vector<Token>> a;
    if (!Split(l, 1, &a)) return false;
    // -1 thus becomes 0xFFFF in a standard dialog and 0xFFFFFFFF in an extended one.
    const uint32_t idMax = extended ? 0xFFFFFFFFu : 0xFFFFu;
    size_t i = 0;
    auto need = [&](size_t count) {
      if (a.size() < count) return Error(std::string("too few arguments for ") + kind->keyword);
      return true;
    };
    if (kind->classOrdinal == 0) {
      // CONTROL text, id, class, style, x, y, cx, cy [, exstyle [, help id]]
      if (!need(8)) return false;
      if (a.size() > (extended ? 10u : 9u)) return Error("too many arguments for CONTROL");
      if (!NameOrOrdinalArg(a[0], &c->text, "a control text") || !Unsigned(a[1], idMax, &c->id, "a control id"))
        return false;
      if (!NameOrOrdinalArg(a[2], &c->cls, "a class")) return false;
      // An empty quoted class comes back from NameOrOrdinalArg as none, which is fine for a text
      // but not here.
      if (c->cls.form == NameOrOrdinal::None) return Error("expected a class");
      if (c->cls.form == NameOrOrdinal::Name) {
        std::string upper;
        // The question mark goes into the comparison copy only, to keep a non-ASCII name from
        // matching a predefined class. The name that gets written is untouched.
        for (char16_t ch : c->cls.name) upper += ch < 0x80 ? static_cast<char>(ch) : '?';
        upper = Upper(upper);
        for (const auto& k : kClassOrdinals)
          if (upper == k.name) {
            c->cls.form = NameOrOrdinal::Ordinal;
            c->cls.ordinal = k.ordinal;
          }
      }
      // Starts from WS_CHILD | WS_VISIBLE, so the description adds to these bits and can take one
      // away with NOT.
      if (!Styles(a[3], kChildVisible, &c->style)) return false;
      i = 4;
    } else {
      if (kind->hasText) {
        if (!need(1) || !NameOrOrdinalArg(a[0], &c->text, "a control text")) return false;
        i = 1;
      }
      c->cls.form = NameOrOrdinal::Ordinal;
      c->cls.ordinal = kind->classOrdinal;
      // ICON takes no size: x, y and then optionally cx, cy.
      const bool icon = kind->classOrdinal == 0x82 && kind->style == 0x3;
      // Checked before the fixed positions below are read. After the text, ICON needs id, x and y,
      // while the other kinds need cx and cy as well.
      if (!need(i + (icon ? 3 : 5))) return false;
      if (!Unsigned(a[i], idMax, &c->id, "a control id")) return false;
      ++i;
      if (!Short(a[i], &c->x, "x") || !Short(a[i + 1], &c->y, "y")) return false;
      i += 2;
      if (a.size() > i) {
        // For ICON the size is optional, but only as a pair: cx without cy is too few arguments.
        if (!need(i + 2) || !Short(a[i], &c->cx, "cx") || !Short(a[i + 1], &c->cy, "cy")) return false;
        i += 2;
      }
      c->style = kChildVisible | kind->style;
      // The argument edits the control's own default instead of replacing it: PUSHBUTTON starts at
      // 0x50010000, and NOT WS_TABSTOP leaves 0x50000000.
      if (a.size() > i && !Styles(a[i++], c->style, &c->style)) return false;
      if (a.size() > i && !Styles(a[i++], 0, &c->exStyle)) return false;
      if (a.size() > i) {
        if (!extended) return Error(std::string("too many arguments for ") + kind->keyword);
        if (!Unsigned(a[i++], 0xFFFFFFFFu, &c->helpId, "a help id")) return false;
      }
      if (a.size() > i) return Error(std::string("too many arguments for ") + kind->keyword);
      return true;
    }
    if (!Short(a[i], &c->x, "x") || !Short(a[i + 1], &c->y, "y") || !Short(a[i + 2], &c->cx, "cx") ||
        !Short(a[i + 3], &c->cy, "cy"))
      return false;
    i += 4;
    if (a.size() > i && !Styles(a[i++], 0, &c->exStyle)) return false;
    // Reached in the extended form only, as CONTROL in a standard dialog was limited to nine
    // arguments above.
    if (a.size() > i && !Unsigned(a[i++], 0xFFFFFFFFu, &c->helpId, "a help id")) return false;
    return true;
  }

  bool CreationData(std::vector<uint8_t>* data) {
    std::vector<Token> l;
    for (;;) {
      if (!NextLine(&l, "BEGIN")) return false;
      if (IsEnd(l)) break;
      std::vector<std::vector<Token>> a;
      if (!Split(l, 0, &a)) return false;
      for (const auto& arg : a) {
        if (arg.size() != 1) return Error("expected a number or a quoted text");
        if (arg[0].kind == Kind::Text) {
          // Inserts the text's UTF-8 bytes with no terminator; a description that needs one has to
          // add it.
          data->insert(data->end(), arg[0].bytes.begin(), arg[0].bytes.end());
          continue;
        }
        int64_t v = 0;
        bool isLong = false;
        if (arg[0].kind != Kind::Word || !ParseNumber(arg[0].bytes, &v, &isLong))
          return Error("expected a number or a quoted text");
        // The suffix picks the width, not the size of the number: 1 gives 01 00 and 1L gives 01 00
        // 00 00, while 70000 without the suffix is an error.
        if (isLong) {
          if (v < -0x80000000LL || v > 0xFFFFFFFFLL) return Error("number out of range");
          Put32(data, static_cast<uint32_t>(v));
        } else {
          if (v < -0x8000 || v > 0xFFFF) return Error("number out of range");
          Put16(data, static_cast<uint16_t>(v));
        }
      }
      // WriteDialog stores this size in 16 bits. Testing once per line is enough, since no more
      // data is read before the test.
      if (data->size() > 0xFFFF) return Error("creation data exceeds 65535 bytes");
    }
    return true;
  }

  // --- menus

  struct MenuItem {
    bool popup = false;
    uint16_t flags = 0;         // standard form
    uint32_t id = 0, type = 0, state = 0, helpId = 0;  // extended form
    std::u16string text;
    // Filled for popups only, and never empty for them, because MenuLevel refuses a block without
    // items.
    std::vector<MenuItem> children;
  };

  // Adds only flags that a description can name. The popup and end-of-level bits depend on an
  // item's kind and place, so WriteStandardMenu works them out.
  bool MenuFlags(const std::vector<std::vector<Token>>& a, size_t from, uint16_t* flags) {
    for (size_t i = from; i < a.size(); ++i) {
      if (a[i].size() != 1 || a[i][0].kind != Kind::Word) return Error("expected a menu flag");
      const std::string f = Upper(a[i][0].bytes);
      if (f == "GRAYED") *flags |= kMfGrayed;
      else if (f == "INACTIVE") *flags |= kMfDisabled;
      else if (f == "CHECKED") *flags |= kMfChecked;
      else if (f == "MENUBARBREAK") *flags |= kMfMenuBarBreak;
      else if (f == "MENUBREAK") *flags |= kMfMenuBreak;
      else if (f == "HELP") *flags |= kMfHelp;
      else return Error("unknown menu flag " + a[i][0].bytes);
    }
    return true;
  }

  // Reads one BEGIN to END block and calls itself for each POPUP, whose own block must come next.
  bool MenuLevel(bool extended, int depth, std::vector<MenuItem>* items) {
    // MenuStatement starts at depth 0, so 33 levels pass. The limit also bounds the writers, which
    // recurse over the same tree.
    if (depth > 32) return Error("menus nest too deeply");
    std::vector<Token> l;
    if (!NextLine(&l, "MENU")) return false;
    if (!IsBegin(l)) return Error("expected BEGIN");
    for (;;) {
      if (!NextLine(&l, "MENU")) return false;
      if (IsEnd(l)) {
        // Neither form can say that a menu or a popup has no items.
        if (items->empty()) return Error("a menu or popup needs an item");
        break;
      }
      MenuItem item;
      const bool popup = IsWord(l[0], "POPUP");
      if (!popup && !IsWord(l[0], "MENUITEM")) return Error("expected POPUP, MENUITEM or END");
      item.popup = popup;
      // Must come before the arguments are read, because SEPARATOR is a bare word and would fail
      // the demand for a quoted text.
      if (!popup && l.size() == 2 && IsWord(l[1], "SEPARATOR")) {
        if (extended) item.type = kMftSeparator;
        items->push_back(std::move(item));
        continue;
      }
      std::vector<std::vector<Token>> a;
      if (!Split(l, 1, &a)) return false;
      if (a.empty() || !Quoted(a[0], &item.text, "a quoted menu text")) return false;
      if (extended) {
        if (a.size() > (popup ? 6u : 5u)) return Error("too many arguments for a menu item");
        if (a.size() > 1 && !Unsigned(a[1], 0xFFFFFFFFu, &item.id, "a menu id")) return false;
        if (a.size() > 2 && !Styles(a[2], 0, &item.type)) return false;
        if (a.size() > 3 && !Styles(a[3], 0, &item.state)) return false;
        if (a.size() > 4 && !Unsigned(a[4], 0xFFFFFFFFu, &item.helpId, "a help id")) return false;
      } else if (popup) {
        if (!MenuFlags(a, 1, &item.flags)) return false;
      } else {
        if (a.size() < 2) return Error("expected a menu id");
        uint32_t id = 0;
        if (!Unsigned(a[1], 0xFFFF, &id, "a menu id")) return false;
        item.id = id;
        if (!MenuFlags(a, 2, &item.flags)) return false;
      }
      if (popup && !MenuLevel(extended, depth + 1, &item.children)) return false;
      items->push_back(std::move(item));
    }
    return true;
  }

  static void WriteStandardMenu(const std::vector<MenuItem>& items, std::vector<uint8_t>* out) {
    for (size_t i = 0; i < items.size(); ++i) {
      const MenuItem& m = items[i];
      // A reader leaves a level at the item with the end flag, so just the last one carries it. A
      // popup in last place gets 0x10 | 0x80 = 0x90.
      uint16_t option = m.flags | (m.popup ? kMfPopup : 0) | (i + 1 == items.size() ? kMfEnd : 0);
      Put16(out, option);
      // A popup has no id field in this form; its text follows the flags, and its children come
      // right after the text.
      if (!m.popup) Put16(out, static_cast<uint16_t>(m.id));
      PutText(out, m.text);
      if (m.popup) WriteStandardMenu(m.children, out);
    }
  }

  static void WriteExtendedMenu(const std::vector<MenuItem>& items, std::vector<uint8_t>* out) {
    for (size_t i = 0; i < items.size(); ++i) {
      const MenuItem& m = items[i];
      // Items are aligned from the start of the resource, which holds because MenuStatement has
      // already put the 8-byte header into the same vector.
      PadTo(out, 4);
      Put32(out, m.type);
      Put32(out, m.state);
      Put32(out, m.id);
      // Bit 0x01 says that a help id and child items follow, and 0x80 marks the last item of its
      // level, so a popup in last place has 0x81.
      Put16(out, static_cast<uint16_t>((m.popup ? 0x01 : 0) | (i + 1 == items.size() ? 0x80 : 0)));
      PutText(out, m.text);
      if (m.popup) {
        PadTo(out, 4);
        Put32(out, m.helpId);
        WriteExtendedMenu(m.children, out);
      }
    }
  }

  bool MenuStatement(const std::vector<Token>& t, bool extended, const ResId& id) {
    if (t.size() > 2) return Error("unexpected \"" + t[2].bytes + "\"");
    std::vector<MenuItem> items;
    if (!MenuLevel(extended, 0, &items)) return false;
    std::vector<uint8_t> data;
    if (extended) {
      Put16(&data, 1);  // version
      Put16(&data, 4);  // the items follow the help id
      Put32(&data, 0);
      WriteExtendedMenu(items, &data);
    } else {
      Put16(&data, 0);
      Put16(&data, 0);
      WriteStandardMenu(items, &data);
    }
    Emit(4, id, std::move(data));
    return true;
  }

  // --- accelerators

  bool AcceleratorStatement(const std::vector<Token>& t, const ResId& id) {
    if (t.size() > 2) return Error("unexpected \"" + t[2].bytes + "\"");
    std::vector<Token> l;
    if (!NextLine(&l, "ACCELERATORS")) return false;
    if (!IsBegin(l)) return Error("expected BEGIN");
    struct Entry {
      uint16_t flags, key, cmd;
    };
    std::vector<Entry> entries;
    for (;;) {
      if (!NextLine(&l, "ACCELERATORS")) return false;
      if (IsEnd(l)) break;
      std::vector<std::vector<Token>> a;
      if (!Split(l, 0, &a)) return false;
      if (a.size() < 2) return Error("expected event, id");
      Entry e{0, 0, 0};
      uint32_t cmd = 0;
      if (!Unsigned(a[1], 0xFFFF, &cmd, "an accelerator id")) return false;
      e.cmd = static_cast<uint16_t>(cmd);
      bool virtKey = false, ascii = false;
      for (size_t i = 2; i < a.size(); ++i) {
        if (a[i].size() != 1 || a[i][0].kind != Kind::Word) return Error("expected an accelerator option");
        const std::string o = Upper(a[i][0].bytes);
        if (o == "VIRTKEY") virtKey = true;
        else if (o == "ASCII") ascii = true;
        else if (o == "NOINVERT") e.flags |= 0x02;
        else if (o == "SHIFT") e.flags |= 0x04;
        else if (o == "CONTROL") e.flags |= 0x08;
        else if (o == "ALT") e.flags |= 0x10;
        else return Error("unknown accelerator option " + a[i][0].bytes);
      }
      if (virtKey && ascii) return Error("VIRTKEY and ASCII together");
      const std::vector<Token>& ev = a[0];
      if (ev.size() == 1 && ev[0].kind == Kind::Text) {
        const std::u16string& s = ev[0].wide;
        // A caret with a second character stands for a control code: "^C" and "^c" both give 0x43
        // - 0x40 = 3. A caret alone has length 1 and means the character itself.
        if (s.size() == 2 && s[0] == u'^') {
          char16_t c = s[1];
          if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
          if (c < u'@' || c > u'_') return Error("bad control character");
          e.key = static_cast<uint16_t>(c - u'@');
          if (virtKey) return Error("a control character is no virtual key");
        } else if (s.size() == 1 && s[0] != 0) {
          e.key = s[0];
          // Virtual key codes of letters equal their upper-case ASCII codes, so "a" with VIRTKEY
          // becomes 0x41. Without VIRTKEY the character keeps its case.
          if (virtKey && e.key >= u'a' && e.key <= u'z') e.key = static_cast<uint16_t>(e.key - u'a' + u'A');
        } else {
          return Error("expected one character");
        }
      } else {
        int64_t v = 0;
        if (!Value(ev, &v, "an accelerator event")) return false;
        if (v < 0 || v > 0xFFFF) return Error("accelerator event out of range");
        e.key = static_cast<uint16_t>(v);
        // Numbers and VK_ names are keys unless marked ASCII.
        if (!ascii) virtKey = true;
      }
      // Has to come after the event is read, since a numeric event may have just set virtKey:
      // VK_F1, 100, SHIFT passes without an explicit VIRTKEY.
      if ((e.flags & (0x04 | 0x08)) && !virtKey) return Error("SHIFT and CONTROL need VIRTKEY");
      if (virtKey) e.flags |= 0x01;
      entries.push_back(e);
    }
    if (entries.empty()) return Error("an accelerator table needs an entry");
    std::vector<uint8_t> data;
    for (size_t i = 0; i < entries.size(); ++i) {
      // 0x80 marks the last entry, where a reader stops; this is why an empty table is refused
      // above.
      Put16(&data, static_cast<uint16_t>(entries[i].flags | (i + 1 == entries.size() ? 0x80 : 0)));
      Put16(&data, entries[i].key);
      Put16(&data, entries[i].cmd);
      // Fills each entry up to 8 bytes.
      Put16(&data, 0);
    }
    Emit(9, id, std::move(data));
    return true;
  }

  // --- icons and bitmaps

  bool FileStatement(const std::vector<Token>& t, bool icon, const ResId& id) {
    if (t.size() != 3 || (t[2].kind != Kind::Word && t[2].kind != Kind::Text))
      return Error(icon ? "expected ICON <name> <file>" : "expected BITMAP <name> <file>");
    // A relative name is looked up from the context's folder; an absolute one replaces the folder,
    // as the path operator defines.
    std::filesystem::path path = context_.folder / std::filesystem::path(t[2].bytes);
    // Noted before the read, so the list also names a file that could not be read.
    if (context_.files) context_.files->push_back(path);
    std::vector<uint8_t> bytes;
    if (!context_.read || !*context_.read || !(*context_.read)(path, &bytes))
      return Error("cannot read " + path.string());
    // Neither helper checks bounds; each use below comes after a size check that covers the bytes
    // it reads.
    auto u16 = [&](size_t at) { return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8)); };
    auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at) | (static_cast<uint32_t>(u16(at + 2)) << 16)); };
    if (!icon) {
      // BITMAPFILEHEADER (14 bytes), then the DIB.
      if (bytes.size() < 14 + 12 || bytes[0] != 'B' || bytes[1] != 'M') return Error(path.string() + ": not a bitmap");
      uint32_t header = u32(14);
      // 12 bytes is the smallest DIB header, BITMAPCOREHEADER. At least 26 bytes are known to be
      // there, so the subtraction cannot go below zero.
      if (header < 12 || header > bytes.size() - 14) return Error(path.string() + ": bad bitmap header");
      // The file header is dropped, because a bitmap resource starts directly with the DIB.
      Emit(2, id, std::vector<uint8_t>(bytes.begin() + 14, bytes.end()));
      return true;
    }
    // ICONDIR: reserved 0, type 1, count; then 16-byte entries.
    if (bytes.size() < 6 || u16(0) != 0 || u16(2) != 1) return Error(path.string() + ": not an icon file");
    const size_t count = u16(4);
    if (count == 0 || bytes.size() < 6 + count * 16) return Error(path.string() + ": bad icon directory");
    std::vector<uint8_t> group;
    Put16(&group, 0);
    Put16(&group, 1);
    Put16(&group, static_cast<uint16_t>(count));
    for (size_t i = 0; i < count; ++i) {
      const size_t e = 6 + i * 16;
      const uint32_t size = u32(e + 8), offset = u32(e + 12);
      // Comparing size with what remains after offset avoids a sum that could wrap in 32 bits. In
      // a 24-byte file, offset 22 with size 2 just fits and size 3 fails.
      if (size == 0 || offset > bytes.size() || size > bytes.size() - offset)
        return Error(path.string() + ": icon image " + std::to_string(i + 1) + " lies outside the file");
      // The counter belongs to the context, so the numbering can run on over several ICON
      // statements. A value of 0 means no id is left.
      if (*context_.nextIconId == 0) return Error("too many icon images");
      const uint16_t imageId = (*context_.nextIconId)++;
      // The file's 16-byte entry ends in a 4-byte offset into the file. A group entry has 14
      // bytes: the same first 12 and then the id of the image resource.
      group.insert(group.end(), bytes.begin() + static_cast<ptrdiff_t>(e), bytes.begin() + static_cast<ptrdiff_t>(e) + 12);
      Put16(&group, imageId);
      ResId image;
      image.id = imageId;
      Emit(3, image, std::vector<uint8_t>(bytes.begin() + offset, bytes.begin() + offset + size));
    }
    // Images go out as type 3 (RT_ICON) under their numbered ids; the group listing them is type
    // 14 (RT_GROUP_ICON) and takes the name from the description.
    Emit(14, id, std::move(group));
    return true;
  }

  const std::vector<std::string_view>& lines_;
  size_t line_;
  size_t* lineOut_;
  const RcContext& context_;
  std::vector<Resource>* out_;
  std::string* error_;
};

}  // namespace

// Ignores the case of name and leaves *value untouched if nothing matches.
bool LookUpRcConstant(std::string_view name, uint32_t* value) {
  const std::string upper = Upper(name);
  for (const Constant& c : kConstants)
    if (upper == c.name) {
      *value = c.value;
      return true;
    }
  return false;
}

// Looks at the first two tokens because the name may stand before the keyword. A line that cannot
// be tokenized is simply not claimed, and its message is dropped with the local string.
bool IsRcStatement(std::string_view line) {
  std::vector<Token> t;
  std::string error;
  if (!Tokenize(line, &t, &error) || t.size() < 2) return false;
  static constexpr const char* kKeys[] = {"DIALOG", "DIALOGEX", "MENU", "MENUEX", "ACCELERATORS", "ICON", "BITMAP"};
  for (const char* k : kKeys)
    if (IsWord(t[0], k) || IsWord(t[1], k)) return true;
  return false;
}

bool ParseRcStatement(const std::vector<std::string_view>& lines, size_t* line, const RcContext& context,
                      std::vector<Resource>* out, std::string* error) {
  // Needed because Reader::Error keeps a message that is already there; an old one would hide the
  // new failure.
  error->clear();
  Reader reader(lines, line, context, out, error);
  return reader.Run();
}

}  // namespace zv::rescomp
