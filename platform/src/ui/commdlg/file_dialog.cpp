// The platform's own open and save dialog: the folder's path, its entries,
// the file name and the type filter.
#include <algorithm>

#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_listbox.h"
#include "ui/commdlg/plain_dialogs.h"

namespace zv::cdlg {
namespace {

// Runs a modal dialog that picks one path to open or save and returns it with the type filter in
// force. AskFileName lays out the controls and keeps a FileState on its stack; Proc has Init
// choose the first folder, then turns each command into a change of that state and a refill of the
// list. Rows in the list box and items in the shown vector stand in the same order, so a row
// number indexes both. The dialog closes with IDOK only through Ok, once the caller's accept
// callback agrees to the path.
constexpr int kFolderLabel = 0x443;
constexpr int kFolderEdit = 0x47E;
constexpr int kEntries = 0x460;
constexpr int kNameLabel = 0x442;
constexpr int kNameEdit = 0x480;
constexpr int kTypeLabel = 0x441;
constexpr int kTypeList = 0x470;

// The setup pointer must be set before the dialog runs, as the functions here read through it
// without a check.
struct FileState {
  const FileSetup* setup = nullptr;
  // Also the text last written to the folder edit, so Ok can tell a path the person changed from
  // one left alone.
  std::u16string folder;
  std::u16string pattern;  // a pattern the person typed; else the type's
  std::vector<FolderEntry> shown;
  // Counts from 1, while combo box rows count from 0: row 0 is filter 1.
  DWORD filterIndex = 1;
  std::u16string chosen;
};

// Index 2 gives the second filter's patterns, f[1].second. An index outside the list, as when
// there are no filters, falls back to everything.
std::u16string Patterns(const FileState& s) {
  if (!s.pattern.empty()) return s.pattern;
  const auto& f = s.setup->filters;
  if (s.filterIndex >= 1 && s.filterIndex <= f.size()) return f[s.filterIndex - 1].second;
  return u"*.*";
}

void Fill(HWND dlg, FileState& s) {
  SetDlgItemTextW(dlg, kFolderEdit, s.folder.c_str());
  HWND list = GetDlgItem(dlg, kEntries);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  s.shown.clear();
  // Put in first and marked as a folder, so it takes the same double-click path as a real one.
  if (!IsRootFolder(s.folder)) s.shown.push_back({u"..", true});
  const std::u16string patterns = Patterns(s);
  // Folders stay in whatever the pattern says, or a filter such as *.txt would leave no way down
  // the tree.
  for (FolderEntry& e : ListFolder(s.folder))
    if (e.folder || MatchesPatterns(e.name, patterns)) s.shown.push_back(std::move(e));
  // The brackets are for display only. Names are taken from the shown vector, not from the row
  // text.
  for (const FolderEntry& e : s.shown) AddListString(list, e.folder ? u"[" + e.name + u"]" : e.name);
}

// A typed pattern is kept on the way into another folder; it lasts until a type is picked.
void Enter(HWND dlg, FileState& s, const std::u16string& folder) {
  s.folder = folder;
  Fill(dlg, s);
}

std::u16string FolderOf(const FileState& s, const FolderEntry& e) {
  return e.name == u".." ? ParentFolder(s.folder) : JoinPath(s.folder, e.name);
}

// A drive such as C: or a leading slash counts; other text is joined to the listed folder.
bool IsAbsolute(const std::u16string& p) {
  return (p.size() >= 2 && p[1] == u':') || (!p.empty() && (p[0] == u'\\' || p[0] == u'/'));
}

void Warn(HWND dlg, const FileState& s, const std::u16string& text) {
  const std::u16string caption = !s.setup->title.empty() ? s.setup->title : s.setup->save ? u"Save As" : u"Open";
  MessageBoxW(dlg, text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
}

// OK: a changed folder path is gone to; a name that is a folder is gone
// into; a name with wildcards lists what matches; else the caller's checks
// decide.
void Ok(HWND dlg, FileState& s) {
  // The folder edit is looked at before the name. A change there uses up this press of OK, so the
  // name is not tried until the next one.
  const std::u16string typedFolder = ItemText(dlg, kFolderEdit);
  if (typedFolder != s.folder) {
    const std::u16string folder = IsAbsolute(typedFolder) ? typedFolder : JoinPath(s.folder, typedFolder);
    if (FolderExists(folder)) {
      Enter(dlg, s, folder);
    } else {
      Warn(dlg, s, folder + u"\r\nPath does not exist.\r\nCheck the path and try again.");
      // Puts the listed folder back, so the next OK finds no change and goes on to the name.
      SetDlgItemTextW(dlg, kFolderEdit, s.folder.c_str());
    }
    return;
  }
  const std::u16string name = ItemText(dlg, kNameEdit);
  if (name.empty()) return;
  if (name.find_first_of(u"*?") != std::u16string::npos) {
    s.pattern = name;
    Fill(dlg, s);
    return;
  }
  std::u16string path = IsAbsolute(name) ? name : JoinPath(s.folder, name);
  if (FolderExists(path)) {
    Enter(dlg, s, path);
    // The name has been used as a folder; left in place, the next OK would look for it again
    // inside that folder.
    SetDlgItemTextW(dlg, kNameEdit, u"");
    return;
  }
  // Accept gets the path by pointer and may alter it, so the path is stored only afterwards. A
  // false answer keeps the dialog open.
  if (!s.setup->accept(dlg, &path)) return;
  s.chosen = path;
  EndDialog(dlg, IDOK);
}

void Init(HWND dlg, FileState& s) {
  const FileSetup& f = *s.setup;
  std::u16string name = f.initialFile;
  const size_t slash = name.find_last_of(u"\\/");
  std::u16string folder;
  if (slash != std::u16string::npos) {
    folder = name.substr(0, slash);
    name.erase(0, slash + 1);
    // For C:\a.txt the split leaves C: and a.txt. The backslash is put back because C: alone means
    // the current folder of that drive, not its root.
    if (folder.size() == 2 && folder[1] == u':') folder += u"\\";
  }
  if (folder.empty() || !FolderExists(folder)) folder = f.initialDir;
  if (folder.empty() || !FolderExists(folder)) {
    WCHAR cwd[MAX_PATH] = {};
    const DWORD n = GetCurrentDirectoryW(MAX_PATH, cwd);
    // GetCurrentDirectoryW returns the size it needs when the buffer is too small, so the count is
    // capped to stay inside the array.
    folder.assign(cwd, std::min<DWORD>(n, MAX_PATH - 1));
  }
  HWND types = GetDlgItem(dlg, kTypeList);
  for (const auto& filter : f.filters) AddListString(types, filter.first);
  // Must come before Enter, which fills the list by this index.
  if (s.filterIndex < 1 || s.filterIndex > f.filters.size()) s.filterIndex = 1;
  SendMessageW(types, CB_SETCURSEL, s.filterIndex - 1, 0);
  SetDlgItemTextW(dlg, kNameEdit, name.c_str());
  Enter(dlg, s, folder);
}

INT_PTR Proc(HWND dlg, UINT msg, WPARAM w, LPARAM l) {
  if (TakeState(dlg, msg, l)) {
    Init(dlg, *StateOf<FileState>(dlg));
    return TRUE;  // the focus: the first tab stop, the file name
  }
  FileState* s = StateOf<FileState>(dlg);
  if (!s || msg != WM_COMMAND) return FALSE;
  const int id = LOWORD(w), code = HIWORD(w);
  HWND list = GetDlgItem(dlg, kEntries);
  const LRESULT sel = SendMessageW(list, LB_GETCURSEL, 0, 0);
  // Set only for a command from the entry list with a valid row; LB_GETCURSEL gives a negative
  // value when nothing is selected.
  const FolderEntry* entry =
      id == kEntries && sel >= 0 && static_cast<size_t>(sel) < s->shown.size() ? &s->shown[static_cast<size_t>(sel)]
                                                                                : nullptr;
  if (id == IDOK && code == BN_CLICKED) {
    Ok(dlg, *s);
  } else if (id == IDCANCEL) {
    EndDialog(dlg, IDCANCEL);
  } else if (entry && code == LBN_SELCHANGE && !entry->folder) {
    SetDlgItemTextW(dlg, kNameEdit, entry->name.c_str());
  } else if (entry && code == LBN_DBLCLK) {
    if (entry->folder) {
      // FolderOf builds a new string before Enter runs. Entry points into the shown vector, which
      // Fill clears, so it must not be used after this call.
      Enter(dlg, *s, FolderOf(*s, *entry));
    } else {
      SetDlgItemTextW(dlg, kNameEdit, entry->name.c_str());
      Ok(dlg, *s);
    }
  } else if (id == kTypeList && code == CBN_SELCHANGE) {
    const LRESULT t = SendDlgItemMessageW(dlg, kTypeList, CB_GETCURSEL, 0, 0);
    if (t >= 0) s->filterIndex = static_cast<DWORD>(t) + 1;
    // Without this the typed pattern would go on winning over the type just picked.
    s->pattern.clear();
    Fill(dlg, *s);
  } else {
    return FALSE;
  }
  return TRUE;
}

}  // namespace

// On cancel the function returns false and leaves the answer untouched.
bool AskFileName(const FileSetup& setup, zv::ui::FileAnswer* answer) {
  const std::u16string title = !setup.title.empty() ? setup.title : setup.save ? u"Save As" : u"Open";
  zv::ui::DialogTemplate t = PlainTemplate(title, 280, 160);
  AddItem(&t, u"Static", kNameLabel, SS_LEFT, 7, 9, 50, 8, u"File &name:");
  AddItem(&t, u"Edit", kNameEdit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 60, 7, 213, 12);
  AddItem(&t, u"Static", kFolderLabel, SS_LEFT, 7, 25, 50, 8, u"Look &in:");
  AddItem(&t, u"Edit", kFolderEdit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 60, 23, 213, 12);
  AddList(&t, kEntries, 0, 7, 39, 266, 80);
  AddItem(&t, u"Static", kTypeLabel, SS_LEFT, 7, 126, 50, 8, u"Files of &type:");
  AddItem(&t, u"ComboBox", kTypeList, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 60, 124, 150, 60);
  AddOkCancel(&t, 169, 140, 50, setup.save ? u"&Save" : u"&Open");
  FileState s;
  s.setup = &setup;
  s.filterIndex = setup.filterIndex;
  if (!RunPlainDialog(setup.owner, t, Proc, &s)) return false;
  answer->ok = true;
  answer->path = s.chosen;
  // With no filters the state still holds 1, so the caller is given 0 instead.
  answer->filterIndex = setup.filters.empty() ? 0 : s.filterIndex;
  return true;
}

}  // namespace zv::cdlg
