// The platform's own folder browser: the folder selected, and the folders
// of the one listed (".." above it); a click selects a folder, a double
// click lists what it holds. The caller's callback is told of the start and
// of each selection, and may set the selection, the OK button and a status
// text by the BFFM_ messages.
#include <algorithm>

#include "platform/com.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_listbox.h"
#include "ui/commdlg/plain_dialogs.h"

namespace zv::cdlg {
namespace {

// Runs a modal dialog that browses folders and returns the one selected. Two paths are kept apart:
// the folder whose subfolders fill the list, and the folder chosen so far, which a single click
// changes without relisting. Proc serves both the person's clicks and the BFFM_ messages, and both
// end in Select and SetSelection. The caller's callback may send those messages while it is itself
// being called, so a counter in the state holds back nested notices.
constexpr int kTitle = 0x3742;
constexpr int kStatus = 0x3743;
constexpr int kPath = 0x3744;
constexpr int kFolders = 0x3741;

struct FolderState {
  const FolderSetup* setup = nullptr;
  std::u16string listed;    // the folder whose folders are listed
  std::u16string selected;  // the folder chosen so far
  // In row order, with the parent entry first unless the listed folder is a root. FolderAt relies
  // on this to turn a row into a path.
  std::vector<std::u16string> shown;
  int telling = 0;  // the callback runs
};

// A callback that sends BFFM_SETSELECTION comes back here through Proc and Select. The counter
// stops that inner call, which could otherwise go round without end.
void Tell(HWND dlg, FolderState& s, UINT what, LPARAM l) {
  if (!s.setup->callback || s.telling) return;
  ++s.telling;
  s.setup->callback(dlg, what, l, s.setup->data);
  --s.telling;
}

void Select(HWND dlg, FolderState& s, const std::u16string& folder) {
  if (folder == s.selected) return;
  // Stored before the callback runs, so a message it sends back sees the new selection and may
  // replace it.
  s.selected = folder;
  SetDlgItemTextW(dlg, kPath, folder.c_str());
  // Tested here as well as in Tell, so that no id list is built when nobody will be told.
  if (!s.setup->callback || s.telling) return;
  PIDLIST_ABSOLUTE list = s.setup->makeList(folder);
  if (list) Tell(dlg, s, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(list));
  // The list belongs to this function and is gone after the call, so the callback must copy what
  // it wants to keep. CoTaskMemFree accepts null.
  CoTaskMemFree(list);
}

void List(HWND dlg, FolderState& s, const std::u16string& folder) {
  s.listed = folder;
  s.shown.clear();
  if (!IsRootFolder(folder)) s.shown.push_back(u"..");
  for (const FolderEntry& e : ListFolder(folder))
    if (e.folder) s.shown.push_back(e.name);
  HWND list = GetDlgItem(dlg, kFolders);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (const std::u16string& name : s.shown) AddListString(list, name);
}

// Rows are resolved against the listed folder, not the selected one, since a click moves only the
// latter. No row, or one out of range, gives an empty string.
std::u16string FolderAt(const FolderState& s, LRESULT i) {
  if (i < 0 || static_cast<size_t>(i) >= s.shown.size()) return {};
  const std::u16string& name = s.shown[static_cast<size_t>(i)];
  return name == u".." ? ParentFolder(s.listed) : JoinPath(s.listed, name);
}

// BFFM_SETSELECTION's path: an existing folder is listed and selected.
bool SetSelection(HWND dlg, FolderState& s, const std::u16string& path) {
  // Checked before anything changes, so a bad path leaves the list and the selection as they were.
  if (!FolderExists(path)) return false;
  List(dlg, s, path);
  Select(dlg, s, path);
  return true;
}

// When isPath is zero the value is not a string but an item id list, so it is not read and the
// result is empty. Wide text is scanned for at most 32768 characters.
std::u16string Arg(WPARAM isPath, LPARAM l, bool wide) {
  if (!isPath || !l) return {};
  if (wide) {
    const auto* p = reinterpret_cast<const char16_t*>(l);
    return std::u16string(p, zv::StrLenN(p, 32768));
  }
  return zv::MultiByteToU16(CP_ACP, reinterpret_cast<const char*>(l));
}

INT_PTR Proc(HWND dlg, UINT msg, WPARAM w, LPARAM l) {
  if (TakeState(dlg, msg, l)) {
    FolderState* s = StateOf<FolderState>(dlg);
    WCHAR cwd[MAX_PATH] = {};
    const DWORD n = GetCurrentDirectoryW(MAX_PATH, cwd);
    const std::u16string start(cwd, std::min<DWORD>(n, MAX_PATH - 1));
    List(dlg, *s, start);
    // Set directly rather than through Select, so BFFM_INITIALIZED is the first thing the callback
    // hears.
    s->selected = start;
    SetDlgItemTextW(dlg, kPath, start.c_str());
    // Sent last, when the list and the path are filled, as the callback may change them at once. A
    // selection it sets here brings no BFFM_SELCHANGED.
    Tell(dlg, *s, BFFM_INITIALIZED, 0);
    return TRUE;
  }
  FolderState* s = StateOf<FolderState>(dlg);
  if (!s) return FALSE;
  switch (msg) {
    case BFFM_SETSELECTIONW:
    case BFFM_SETSELECTIONA:
      return Answer(dlg, SetSelection(dlg, *s, Arg(w, l, msg == BFFM_SETSELECTIONW)));
    case BFFM_SETEXPANDED:
      // Handled just like a selection, with the argument taken as a wide path whatever w holds.
      return Answer(dlg, SetSelection(dlg, *s, Arg(TRUE, l, true)));
    case BFFM_ENABLEOK:
      EnableWindow(GetDlgItem(dlg, IDOK), l != 0);
      return Answer(dlg, TRUE);
    case BFFM_SETOKTEXT:
      SetDlgItemTextW(dlg, IDOK, Arg(TRUE, l, true).c_str());
      return Answer(dlg, TRUE);
    case BFFM_SETSTATUSTEXTW:
    case BFFM_SETSTATUSTEXTA:
      SetDlgItemTextW(dlg, kStatus, Arg(TRUE, l, msg == BFFM_SETSTATUSTEXTW).c_str());
      return Answer(dlg, TRUE);
    case WM_COMMAND:
      break;
    default:
      return FALSE;
  }
  const int id = LOWORD(w), code = HIWORD(w);
  const LRESULT i = SendDlgItemMessageW(dlg, kFolders, LB_GETCURSEL, 0, 0);
  if (id == kFolders && code == LBN_SELCHANGE) {
    const std::u16string folder = FolderAt(*s, i);
    if (!folder.empty()) Select(dlg, *s, folder);
  } else if (id == kFolders && code == LBN_DBLCLK) {
    const std::u16string folder = FolderAt(*s, i);
    // If the first click already selected this folder, Select finds no change and the callback is
    // not told twice.
    if (!folder.empty()) SetSelection(dlg, *s, folder);
  } else if (id == IDOK && code == BN_CLICKED) {
    // With no click made, the answer is the current directory or whatever the callback set.
    EndDialog(dlg, IDOK);
  } else if (id == IDCANCEL) {
    EndDialog(dlg, IDCANCEL);
  } else {
    return FALSE;
  }
  return TRUE;
}

}  // namespace

bool AskFolder(const FolderSetup& setup, std::u16string* chosen) {
  zv::ui::DialogTemplate t = PlainTemplate(u"Browse For Folder", 200, 200);
  AddItem(&t, u"Static", kTitle, SS_LEFT | SS_NOPREFIX, 7, 7, 186, 16, setup.title);
  AddItem(&t, u"Static", kStatus, SS_LEFT | SS_NOPREFIX, 7, 24, 186, 8);
  // Read only, so the text shown cannot drift from the selected folder by typing.
  AddItem(&t, u"Edit", kPath, ES_READONLY | ES_AUTOHSCROLL | WS_BORDER, 7, 35, 186, 12);
  AddList(&t, kFolders, 0, 7, 51, 186, 120);
  AddOkCancel(&t, 89, 179);
  FolderState s;
  s.setup = &setup;
  if (!RunPlainDialog(setup.owner, t, Proc, &s)) return false;
  *chosen = s.selected;
  return true;
}

}  // namespace zv::cdlg
