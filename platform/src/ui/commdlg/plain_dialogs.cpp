// What the platform's own common dialogs share: their templates, their
// state, and folders read through platform/fs.
#include "ui/commdlg/plain_dialogs.h"

#include <algorithm>

#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_listbox.h"
#include "ui/dialog/dialog_internal.h"

namespace zv::cdlg {

// Builds dialog templates in memory, runs them modally and gives the dialogs shared text, list and
// folder helpers. A caller starts with PlainTemplate, appends items, then passes a state pointer
// to RunPlainDialog; it arrives as the LPARAM of WM_INITDIALOG, where TakeState stores it for
// StateOf to read later. The folder helpers work on path strings and build on JoinPath, while
// ListFolder and FolderExists also ask the file system.
zv::ui::DialogTemplate PlainTemplate(const std::u16string& title, int cx, int cy) {
  zv::ui::DialogTemplate t;
  t.extended = true;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT | DS_3DLOOK;
  t.cx = static_cast<int16_t>(cx);
  t.cy = static_cast<int16_t>(cy);
  t.title = title;
  t.hasFont = true;
  t.font.points = 8;
  t.font.weight = 400;
  t.font.face = u"MS Shell Dlg";
  return t;
}

void AddItem(zv::ui::DialogTemplate* t, const char16_t* cls, int id, DWORD style, int x, int y, int cx, int cy,
             const std::u16string& text, DWORD exStyle) {
  t->items.push_back(
      zv::dlg::MakeItem(cls, static_cast<uint32_t>(id), style, x, y, cx, cy, text, exStyle));
}

void AddList(zv::ui::DialogTemplate* t, int id, DWORD style, int x, int y, int cx, int cy) {
  // Without LBS_NOTIFY the parent would get no LBN_DBLCLK. The caller's style is only added to, so
  // a list is unsorted unless the caller passes LBS_SORT.
  AddItem(t, u"ListBox", id, style | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP, x, y, cx,
          cy);
}

void AddOkCancel(zv::ui::DialogTemplate* t, int x, int y, int cx, const std::u16string& ok) {
  AddItem(t, u"Button", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, x, y, cx, 14, ok);
  AddItem(t, u"Button", IDCANCEL, WS_TABSTOP, x + cx + 4, y, cx, 14, u"Cancel");
}

bool RunPlainDialog(HWND owner, const zv::ui::DialogTemplate& t, DLGPROC proc, void* state) {
  INT_PTR result = 0;
  // The run must succeed before result means anything. State is passed as a bare pointer, so it
  // has to outlive this call.
  return zv::dlg::RunTemplateModal(owner, t, proc, reinterpret_cast<LPARAM>(state), &result) && result == IDOK;
}

// Messages that arrive before WM_INITDIALOG find no state yet, so a procedure must test StateOf
// for null.
bool TakeState(HWND dlg, UINT msg, LPARAM l) {
  if (msg != WM_INITDIALOG) return false;
  SetWindowLongPtrW(dlg, DWLP_USER, l);
  return true;
}

std::u16string ItemText(HWND dlg, int id) {
  HWND h = GetDlgItem(dlg, id);
  const int n = h ? GetWindowTextLengthW(h) : 0;
  if (n <= 0) return {};
  // One unit more than the length, because GetWindowTextW also writes the terminator.
  std::u16string s(static_cast<size_t>(n) + 1, u'\0');
  const int got = GetWindowTextW(h, s.data(), n + 1);
  // The reported length may exceed the real one, so the string is cut to what was copied.
  s.resize(static_cast<size_t>(std::max(got, 0)));
  return s;
}

namespace {
bool IsCombo(HWND h) {
  // "ComboBox" and its terminator take 9 units; a longer class name is cut at 15 and still cannot
  // compare equal.
  WCHAR cls[16] = {};
  GetClassNameW(h, cls, 16);
  return zv::EqualsI(cls, u"ComboBox");
}
}  // namespace

void AddListString(HWND list, const std::u16string& s) {
  SendMessageW(list, IsCombo(list) ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
}

std::u16string ListString(HWND list, int index) {
  const bool combo = IsCombo(list);
  const LRESULT n = SendMessageW(list, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  // A bad index answers with a negative error code, which must not reach the size computation
  // below.
  if (n < 0) return {};
  // The get-text messages carry no buffer size, so the room has to be measured beforehand.
  std::u16string s(static_cast<size_t>(n) + 1, u'\0');
  const LRESULT got =
      SendMessageW(list, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.data()));
  s.resize(static_cast<size_t>(std::clamp<LRESULT>(got, 0, n)));
  return s;
}

INT_PTR Answer(HWND dlg, LRESULT result) {
  // A dialog procedure's own return value only says "handled"; the real answer is read from this
  // slot. Set it just before returning, since a nested message may overwrite it.
  SetWindowLongPtrW(dlg, DWLP_MSGRESULT, result);
  return TRUE;
}

// --- Folders ---------------------------------------------------------------------

bool IsRootFolder(const std::u16string& folder) {
  // Takes "C:" and "C:\", of 2 and 3 characters; "C:\a" has 4 and is no root.
  return folder.size() <= 3 && folder.size() >= 2 && folder[1] == u':';
}

std::u16string JoinPath(const std::u16string& folder, const std::u16string& name) {
  if (folder.empty()) return name;
  const char16_t last = folder.back();
  return last == u'\\' || last == u'/' ? folder + name : folder + u"\\" + name;
}

std::u16string ParentFolder(const std::u16string& folder) {
  // A root is its own parent, so going up stops here; "C:" comes back as "C:\".
  if (IsRootFolder(folder)) return folder.size() == 2 ? folder + u"\\" : folder;
  std::u16string f = folder;
  while (f.size() > 3 && (f.back() == u'\\' || f.back() == u'/')) f.pop_back();
  // "C:\a\b\" has lost its last backslash by now and is cut to "C:\a".
  const size_t slash = f.find_last_of(u"\\/");
  if (slash == std::u16string::npos) return f;
  std::u16string parent = f.substr(0, slash);
  // "C:\a" is cut to "C:", which needs its backslash back to name the root.
  if (parent.size() == 2 && parent[1] == u':') parent += u"\\";
  return parent;
}

bool FolderExists(const std::u16string& path) {
  // A bare "C:" means the current folder of that drive, not its root.
  const std::u16string p = path.size() == 2 && path[1] == u':' ? path + u"\\" : path;
  const DWORD a = GetFileAttributesW(p.c_str());
  // The failure value has all bits set, so without the first test a missing path would pass as a
  // folder.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<FolderEntry> ListFolder(const std::u16string& folder) {
  std::vector<FolderEntry> out;
  WIN32_FIND_DATAW fd{};
  HANDLE find = FindFirstFileW(JoinPath(folder, u"*").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) return out;
  do {
    const std::u16string name(reinterpret_cast<const char16_t*>(fd.cFileName),
                              zv::StrLenN(fd.cFileName, MAX_PATH));
    if (name.empty() || name == u"." || name == u"..") continue;
    out.push_back({name, (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileW(find, &fd));
  FindClose(find);
  std::sort(out.begin(), out.end(), [](const FolderEntry& a, const FolderEntry& b) {
    // Kind is compared before name, which keeps folders ahead of files.
    if (a.folder != b.folder) return a.folder;
    return zv::ToLower(a.name) < zv::ToLower(b.name);
  });
  return out;
}

namespace {
bool Wild(std::u16string_view name, std::u16string_view pattern) {
  // Iterative match with one back-tracking point for the last '*'.
  size_t n = 0, p = 0, star = std::u16string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || zv::ToLower(pattern[p]) == zv::ToLower(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      mark = n;
    } else if (star != std::u16string_view::npos) {
      // On a mismatch the last star swallows one more character and the rest is retried. With
      // "abab" and "*ab", the star first takes nothing, "ab" matches too early, and the retries
      // end with the star holding "ab".
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  // The name is used up, so whatever pattern is left after trailing stars means no match.
  return p == pattern.size();
}
}  // namespace

bool MatchesPatterns(const std::u16string& name, const std::u16string& patterns) {
  size_t start = 0;
  // With <= an empty last piece still gets a pass, where it matches nothing; start then becomes
  // size + 1 and ends the loop.
  while (start <= patterns.size()) {
    size_t end = patterns.find(u';', start);
    if (end == std::u16string::npos) end = patterns.size();
    std::u16string_view p(patterns.data() + start, end - start);
    while (!p.empty() && p.front() == u' ') p.remove_prefix(1);
    while (!p.empty() && p.back() == u' ') p.remove_suffix(1);
    // Wild would demand a dot for "*.*" and refuse "README", so this pattern is answered first.
    if (p == u"*.*" || p == u"*") return true;
    if (!p.empty() && Wild(name, p)) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace zv::cdlg
