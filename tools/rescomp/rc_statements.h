// The resource statements of the resource description that take the forms
// of Windows resource scripts: dialogs, menus, accelerator tables, icons and
// bitmaps. Each is written in Windows' binary form (the form a module's
// RT_DIALOG, RT_MENU, RT_ACCELERATOR, RT_ICON, RT_GROUP_ICON and RT_BITMAP
// resources have on Windows).
//
// Statements start with their keyword and the resource name (a number, a
// word, a quoted text or "#12"); the script order "<name> DIALOGEX ..." is
// read too. Inside a statement, arguments are separated by commas, styles
// are combined with "|" and "NOT" (NOT clears the bits from what came
// before, defaults included). Blocks run from BEGIN (or "{") to END (or
// "}"), each on a line of its own. "//" starts a comment.
//
//   DIALOGEX <name> x, y, cx, cy [, help id]     (DIALOG: no help id)
//   STYLE <styles>         default WS_POPUP | WS_BORDER | WS_SYSMENU
//   EXSTYLE <styles>
//   CAPTION "text"         adds WS_CAPTION
//   FONT points, "face" [, weight, italic, charset]   adds DS_SETFONT
//                          (DIALOG: points and face only)
//   CLASS "name" | number
//   MENU <name>
//   BEGIN
//     CONTROL text, id, class, style, x, y, cx, cy [, exstyle [, help id]]
//     LTEXT | RTEXT | CTEXT | PUSHBUTTON | DEFPUSHBUTTON | CHECKBOX |
//     AUTOCHECKBOX | AUTO3STATE | RADIOBUTTON | AUTORADIOBUTTON | GROUPBOX
//         text, id, x, y, cx, cy [, style [, exstyle [, help id]]]
//     EDITTEXT | COMBOBOX | LISTBOX | SCROLLBAR
//         id, x, y, cx, cy [, style [, exstyle [, help id]]]
//     ICON text, id, x, y [, cx, cy [, style [, exstyle [, help id]]]]
//     (any control line may be followed by a BEGIN ... END block of
//      creation data: numbers are 16-bit words, with an "L" suffix 32-bit
//      words; quoted texts are their UTF-8 bytes)
//   END
//
// Every control is WS_CHILD | WS_VISIBLE; the short forms add the styles
// of their kind (LTEXT SS_LEFT | WS_GROUP, PUSHBUTTON BS_PUSHBUTTON |
// WS_TABSTOP, EDITTEXT ES_LEFT | WS_BORDER | WS_TABSTOP, ...). A control's
// text is a quoted text, or a number or word naming a resource (ICON). The
// classes Button, Edit, Static, ListBox, ScrollBar and ComboBox are written
// as the ordinals 0x80 to 0x85, other names as names.
//
//   MENU <name>                     MENUEX <name>
//   BEGIN                           BEGIN
//     POPUP "text" [, flags]          POPUP "text" [, id [, type [, state [, help id]]]]
//     BEGIN ... END                   BEGIN ... END
//     MENUITEM "text", id [, flags]   MENUITEM "text" [, id [, type [, state]]]
//     MENUITEM SEPARATOR              MENUITEM SEPARATOR
//   END                             END
// Flags: GRAYED, INACTIVE, CHECKED, MENUBREAK, MENUBARBREAK, HELP.
//
//   ACCELERATORS <name>
//   BEGIN
//     event, id [, VIRTKEY | ASCII] [, SHIFT] [, CONTROL] [, ALT] [, NOINVERT]
//   END
// The event is a quoted character ("a", "^C" for Ctrl+C), a number or a VK_
// name (these two are virtual keys).
//
//   ICON <name> <file.ico>          RT_GROUP_ICON <name>, one RT_ICON each
//                                   image (ids from 1 on, in order)
//   BITMAP <name> <file.bmp>        RT_BITMAP: the file without its header
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "description.h"

namespace zv::rescomp {

struct RcContext {
  std::filesystem::path folder;
  const FileReader* read = nullptr;
  std::vector<std::filesystem::path>* files = nullptr;
  uint16_t language = 0x0409;
  uint16_t* nextIconId = nullptr;  // the next RT_ICON id to hand out
};

// Whether the statement at this line is one of the above (keyword first or
// second).
bool IsRcStatement(std::string_view line);

// Reads the statement that starts at lines[*line] and appends its
// resources. On success *line is the statement's last line; on failure
// *line is the line at fault and *error the message.
bool ParseRcStatement(const std::vector<std::string_view>& lines, size_t* line, const RcContext& context,
                      std::vector<Resource>* out, std::string* error);

// Style and key names the statements know (WS_CHILD, BS_AUTOCHECKBOX,
// VK_F1, ...); false when the name is unknown.
bool LookUpRcConstant(std::string_view name, uint32_t* value);

}  // namespace zv::rescomp
