// The platform's own common dialogs, shown when a person answers the
// windows (a presenter runs) and no script does: plain dialogs made from
// templates in memory with the platform's controls, so they work headless
// too. Each runs modally on the calling thread.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/commdlg.h"
#include "platform/winuser.h"
#include "ui/dialog/template_reader.h"

namespace zv::cdlg {

// --- What the dialogs share (plain_dialogs.cpp) --------------------------------

// A modal dialog of ours: caption, system menu, centred, "MS Shell Dlg" 8.
zv::ui::DialogTemplate PlainTemplate(const std::u16string& title, int cx, int cy);
// Adds a labelled or plain item (a visible child; dialog units).
void AddItem(zv::ui::DialogTemplate* t, const char16_t* cls, int id, DWORD style, int x, int y, int cx, int cy,
             const std::u16string& text = {}, DWORD exStyle = 0);
// A list box that tells its parent of selections and double clicks, with
// a border and a vertical scroll bar.
void AddList(zv::ui::DialogTemplate* t, int id, DWORD style, int x, int y, int cx, int cy);
// The default OK button at x, y and Cancel beside it (buttons `cx` wide).
void AddOkCancel(zv::ui::DialogTemplate* t, int x, int y, int cx = 50, const std::u16string& ok = u"OK");
// Runs the template modally; false when the dialog could not be made or
// did not end with IDOK.
bool RunPlainDialog(HWND owner, const zv::ui::DialogTemplate& t, DLGPROC proc, void* state);
// The state a plain dialog's procedure was given (its DWLP_USER).
template <class T>
T* StateOf(HWND dlg) {
  return reinterpret_cast<T*>(GetWindowLongPtrW(dlg, DWLP_USER));
}
// Keeps the state given at WM_INITDIALOG; true for that message.
bool TakeState(HWND dlg, UINT msg, LPARAM l);
std::u16string ItemText(HWND dlg, int id);
// List box and combo box strings.
void AddListString(HWND list, const std::u16string& s);
std::u16string ListString(HWND list, int index);
// The answer of a message handled by a dialog procedure.
INT_PTR Answer(HWND dlg, LRESULT result);

// Folders through platform/fs: "C:\" roots keep their backslash, others
// have none at the end.
std::u16string JoinPath(const std::u16string& folder, const std::u16string& name);
std::u16string ParentFolder(const std::u16string& folder);
bool IsRootFolder(const std::u16string& folder);
bool FolderExists(const std::u16string& path);
struct FolderEntry {
  std::u16string name;
  bool folder = false;
};
// The entries of a folder ("." and ".." left out), folders first, each kind
// in name order without case.
std::vector<FolderEntry> ListFolder(const std::u16string& folder);
// "*.txt;*.l?g" against a name, without case; "*.*" takes names without a
// dot too.
bool MatchesPatterns(const std::u16string& name, const std::u16string& patterns);

// --- The dialogs ---------------------------------------------------------------

struct FileSetup {
  bool save = false;
  HWND owner = nullptr;
  DWORD flags = 0;
  std::u16string title;        // empty: "Open" or "Save As"
  std::u16string initialFile;  // a name, or a path
  std::u16string initialDir;
  // The filter string's pairs: what the type list shows, the patterns.
  std::vector<std::pair<std::u16string, std::u16string>> filters;
  DWORD filterIndex = 1;  // 1-based
  // Completes and checks a chosen path (the caller's flags), its boxes
  // owned by the dialog; false keeps the dialog open.
  std::function<bool(HWND dlg, std::u16string* path)> accept;
};
bool AskFileName(const FileSetup& setup, zv::ui::FileAnswer* answer);

// `custom` holds the 16 custom colours, updated when the dialog ends with OK.
bool AskColor(HWND owner, COLORREF initial, COLORREF* custom, COLORREF* chosen);

struct FontSetup {
  HWND owner = nullptr;
  DWORD flags = 0;
  std::u16string face;  // the initial one; empty: the first listed
  int points = 10;
  bool bold = false, italic = false;
  int sizeMin = 0, sizeMax = 0;  // with CF_LIMITSIZE
};
bool AskFont(const FontSetup& setup, zv::ui::FontAnswer* answer);

struct FolderSetup {
  HWND owner = nullptr;
  std::u16string title;
  UINT flags = 0;
  BFFCALLBACK callback = nullptr;
  LPARAM data = 0;
  // Makes the item list of a folder handed to the callback (freed after).
  std::function<PIDLIST_ABSOLUTE(const std::u16string&)> makeList;
};
bool AskFolder(const FolderSetup& setup, std::u16string* chosen);

// The printers listed, `start` selected; the one selected at OK.
bool AskPrinter(HWND owner, const std::vector<std::u16string>& printers, const std::u16string& start,
                std::u16string* chosen);

}  // namespace zv::cdlg
