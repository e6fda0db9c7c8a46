// Readers of the binary resources a dialog manager and a menu builder take
// from modules: dialog templates (both forms, see platform/dlgtemplate.h),
// menu templates (standard and extended) and accelerator tables.
//
// Resources come from modules this process does not trust. Every reader
// checks what it reads against the size it is given: counts against the
// bytes that remain, texts that must end inside the resource, the 32-bit
// alignment of items, creation-data lengths. A bad resource makes the reader
// return false with ERROR_INVALID_DATA as the last error; it never reads
// outside the bytes given. Sizes and font sizes are clamped to the ranges
// below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zv::ui {

// Positions keep their 16-bit values; sizes below 0 become 0.
inline constexpr int kMaxFontPoints = 72;
inline constexpr int kMaxFontWeight = 1000;
// Menus nest at most this deep.
inline constexpr int kMaxMenuDepth = 32;

// A menu, class or title field: none, an ordinal, or a text.
struct NameOrOrdinal {
  enum class Form { None, Ordinal, Text };
  Form form = Form::None;
  uint16_t ordinal = 0;
  std::u16string text;

  bool IsNone() const { return form == Form::None; }
  bool IsOrdinal() const { return form == Form::Ordinal; }
  bool operator==(const NameOrOrdinal&) const = default;
};

struct DialogFont {
  uint16_t points = 0;    // 1..kMaxFontPoints
  uint16_t weight = 0;    // 0..kMaxFontWeight (extended form; else 0)
  bool italic = false;
  uint8_t charset = 1;    // DEFAULT_CHARSET unless the extended form says
  std::u16string face;
};

struct DialogItem {
  uint32_t helpId = 0;
  uint32_t exStyle = 0;
  uint32_t style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  uint32_t id = 0;                        // 16 bits in the standard form
  NameOrOrdinal cls;                      // None: the template names no class
  NameOrOrdinal text;
  std::vector<uint8_t> creationData;      // the bytes after the count
};

struct DialogTemplate {
  bool extended = false;
  uint32_t helpId = 0;
  uint32_t exStyle = 0;
  uint32_t style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  NameOrOrdinal menu;
  NameOrOrdinal cls;
  std::u16string title;
  bool hasFont = false;  // DS_SETFONT
  DialogFont font;
  std::vector<DialogItem> items;
};

// Reads a template of `size` bytes. Templates a caller builds in memory have
// no size of their own: pass the size of the memory that holds them.
bool ReadDialogTemplate(const void* data, size_t size, DialogTemplate* out);

// A menu item in one form for both templates. For standard templates the
// MF_ option is split: MF_GRAYED, MF_DISABLED and MF_CHECKED become the state
// (the MFS_ values are the same bits), MF_BITMAP, MF_MENUBARBREAK,
// MF_MENUBREAK, MF_OWNERDRAW and MF_HELP the type (the MFT_ bits), and an
// item with id 0, no text and no flags is MFT_SEPARATOR.
struct MenuItem {
  uint32_t type = 0;    // MFT_
  uint32_t state = 0;   // MFS_
  uint32_t id = 0;      // 16 bits in the standard form; popups have none there
  uint32_t helpId = 0;  // extended popups
  bool popup = false;
  std::u16string text;
  std::vector<MenuItem> children;
};

struct MenuTemplate {
  bool extended = false;
  uint32_t helpId = 0;
  std::vector<MenuItem> items;
};

bool ReadMenuTemplate(const void* data, size_t size, MenuTemplate* out);

// ACCEL: fVirt (FVIRTKEY 1, FNOINVERT 2, FSHIFT 4, FCONTROL 8, FALT 0x10),
// the key (a virtual key or a character), the command.
struct Accelerator {
  uint8_t fVirt = 0;
  uint16_t key = 0;
  uint16_t cmd = 0;
};

// Entries of 8 bytes up to the one flagged 0x80 (the last); a table without
// that flag inside its size is bad.
bool ReadAcceleratorTable(const void* data, size_t size, std::vector<Accelerator>* out);

}  // namespace zv::ui
