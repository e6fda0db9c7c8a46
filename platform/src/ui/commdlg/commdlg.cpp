// Common dialogs answered from the test's script, with the checks Windows
// makes of a file name, recorded in the call log.
#include "platform/commdlg.h"
#include "platform/commdlg_print.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>

#include "platform/com.h"
#include "platform/fs.h"
#include "platform/spooler.h"
#include "platform/wingdi_print.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/ui_calllog.h"
#include "platform/winuser.h"
#include "ui/commdlg/plain_dialogs.h"
#include "ui/present/present_port.h"

namespace {

// Answers queued for each kind of dialog, used up from the front. One mutex guards all five
// queues.
struct Scripts {
  std::mutex mu;
  std::deque<zv::ui::FileAnswer> files;
  std::deque<zv::ui::ColorAnswer> colors;
  std::deque<zv::ui::FontAnswer> fonts;
  std::deque<zv::ui::FolderAnswer> folders;
  std::deque<zv::ui::PrintAnswer> prints;
};

// Allocated once and never destroyed, so the queues stay usable while static objects are torn down
// at exit.
Scripts& Sc() {
  static Scripts* s = new Scripts;
  return *s;
}

// Tells whether a script is waiting, without using up an answer. A waiting answer takes precedence
// over asking a person in each dialog here.
template <class T>
bool Pending(std::deque<T>& q) {
  std::lock_guard<std::mutex> lock(Sc().mu);
  return !q.empty();
}

// Moves the oldest answer out. When the queue is empty it returns false and leaves `*out` as it
// was, which the callers treat as a cancel.
template <class T>
bool Take(std::deque<T>& q, T* out) {
  std::lock_guard<std::mutex> lock(Sc().mu);
  if (q.empty()) return false;
  *out = q.front();
  q.pop_front();
  return true;
}

// One value per thread, so dialogs on two threads do not overwrite each other's error. It is
// zeroed at the start of each file, colour, font and print call, so a plain cancel leaves 0.
thread_local DWORD t_error = 0;

// Length up to a terminator or `max`, whichever comes first. It never reads s[max], so it suits
// fixed arrays and caller's buffers that may be full.
template <class Ch>
size_t LenN(const Ch* s, size_t max) {
  size_t n = 0;
  while (n < max && s[n]) ++n;
  return n;
}

std::string U8(std::u16string_view s) { return zv::Utf16ToUtf8(s); }
// A null pointer becomes an empty string, here and in FromA, so optional members of the caller's
// structures need no test of their own.
std::u16string W(LPCWSTR s) { return s ? std::u16string(s, zv::StrLenN(s, 32768)) : std::u16string(); }
std::u16string FromA(LPCSTR s) { return s ? zv::MultiByteToU16(CP_ACP, s) : std::u16string(); }

std::string Hex(uintptr_t v) {
  char b[24];
  std::snprintf(b, sizeof b, "0x%llx", static_cast<unsigned long long>(v));
  return b;
}

// Writes one log entry per finished dialog, in the form "owner 0x0, flags 0x2, title ... ->
// cancel". `what` has to bring its own leading comma.
void Record(const char* name, HWND owner, DWORD flags, const std::string& what, const std::string& result) {
  zv::ui::RecordCall(name, "owner " + Hex(reinterpret_cast<uintptr_t>(owner)) + ", flags " + Hex(flags) + what +
                               " -> " + result);
}

// --- File names ---------------------------------------------------------------

size_t NameOffset(const std::u16string& path) {
  // Both separators count. In "C:\dir\a.txt" the name starts at 7; a path without a separator is
  // all name, so the result is 0.
  const size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string::npos ? 0 : slash + 1;
}

size_t ExtensionOffset(const std::u16string& path) {
  const size_t name = NameOffset(path);
  const size_t dot = path.find_last_of(u'.');
  // 0 means no extension, and a dot in a folder's name does not count: "C:\a.b\file" gives 0,
  // "C:\dir\a.txt" gives 9. A name ending in a dot gives the path's length, not 0, so Accept adds
  // no default extension to it.
  return dot == std::u16string::npos || dot < name ? 0 : dot + 1;
}

// `folder` may be null, and it is written only when the path exists.
bool Exists(const std::u16string& path, bool* folder) {
  const DWORD a = GetFileAttributesW(path.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return false;
  if (folder) *folder = (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return true;
}

// The file dialog in one form: the caller's fields as Unicode, the answer
// written back by `give`.
struct FileRequest {
  // FileDialog fills this by position, so the order of the members must match its initializer.
  const char* name;
  bool save;
  HWND owner;
  DWORD flags;
  std::u16string title, initialFile, initialDir, defExt;
  std::vector<std::pair<std::u16string, std::u16string>> filters;
  DWORD filterIndex = 1;
};

// Completes a chosen path as the dialog does before it ends (the default
// extension) and makes the flags' checks, each refusal shown in the box
// Windows shows: over the caller's owner for a scripted answer, over our
// dialog (`shown`) for a person's. False: refused, the dialog stays open.
bool Accept(const FileRequest& r, std::u16string* chosen, HWND shown = nullptr) {
  auto box = [&](const std::u16string& text, const char16_t* caption, UINT type) {
    return MessageBoxW(shown ? shown : r.owner, text.c_str(), caption, type);
  };
  std::u16string path = *chosen;
  // A default extension given with its dot (".bmp") is added once.
  std::u16string ext = r.defExt;
  while (!ext.empty() && ext[0] == u'.') ext.erase(0, 1);
  // "report" with the extension "txt" becomes "report.txt", while "report.doc" stays. This comes
  // before the checks, so they test the name that will really be returned.
  if (!ext.empty() && ExtensionOffset(path) == 0) path += u"." + ext;
  const size_t name = NameOffset(path);
  const std::u16string folder = name > 0 ? path.substr(0, name - 1) : std::u16string();
  bool isFolder = false;
  const bool exists = Exists(path, &isFolder);
  const std::u16string caption = r.title.empty() ? (r.save ? u"Save As" : u"Open") : r.title;
  // A bare "C:" would mean the current folder of that drive, so the root is tested as "C:\". A
  // name without a folder part skips this check. `isFolder` is used again here, but `exists`
  // already holds the answer for the full path.
  if ((r.flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !folder.empty() &&
      (!Exists(folder.size() == 2 ? folder + u"\\" : folder, &isFolder) || !isFolder)) {
    box(path + u"\r\nPath does not exist.\r\nCheck the path and try again.", caption.c_str(), MB_OK | MB_ICONWARNING);
    return false;
  }
  if ((r.flags & OFN_FILEMUSTEXIST) && !exists) {
    box(path.substr(name) + u"\r\nFile not found.\r\nCheck the file name and try again.", caption.c_str(),
        MB_OK | MB_ICONWARNING);
    return false;
  }
  if (r.save && (r.flags & OFN_OVERWRITEPROMPT) && exists) {
    const int yes = box(path.substr(name) + u" already exists.\r\nDo you want to replace it?", u"Confirm Save As",
                        MB_YESNO | MB_ICONWARNING);
    // Any reply but Yes refuses the path, and `*chosen` keeps the text as it came in, without the
    // added extension.
    if (yes != IDYES) return false;
  }
  *chosen = path;
  return true;
}

// The answer of the script (the first that passes the checks, or none);
// without one, of the person through our own dialog when a person answers,
// else none.
bool RunFileDialog(const FileRequest& r, zv::ui::FileAnswer* chosen) {
  const std::string what = ", title \"" + U8(r.title) + "\", file \"" + U8(r.initialFile) + "\", dir \"" +
                           U8(r.initialDir) + "\"";
  zv::ui::FileAnswer a;
  bool ok = false;
  // A refused answer is used up and the next one is tried. A scripted cancel, or the end of the
  // queue, ends the loop with `ok` still false. Once a script was waiting, no person is asked,
  // even if all its answers are refused.
  if (Pending(Sc().files)) {
    while (!ok && Take(Sc().files, &a) && a.ok) ok = Accept(r, &a.path);
  } else if (zv::wm::PersonAnswers()) {
    zv::cdlg::FileSetup setup;
    setup.save = r.save;
    setup.owner = r.owner;
    setup.flags = r.flags;
    setup.title = r.title;
    setup.initialFile = r.initialFile;
    setup.initialDir = r.initialDir;
    setup.filters = r.filters;
    setup.filterIndex = r.filterIndex;
    // The dialog calls this with its own window, so a refusal is shown over it and the person can
    // correct the name. `r` is held by reference, which is fine because AskFileName returns before
    // `r` goes away.
    setup.accept = [&r](HWND dlg, std::u16string* path) { return Accept(r, path, dlg); };
    ok = zv::cdlg::AskFileName(setup, &a);
  }
  if (!ok) {
    Record(r.name, r.owner, r.flags, what, "cancel");
    return false;
  }
  *chosen = a;
  // Logged before FileDialog measures the caller's buffer, so a call that then ends in
  // FNERR_BUFFERTOOSMALL still appears with its path.
  Record(r.name, r.owner, r.flags, what, "\"" + U8(a.path) + "\"");
  const size_t name = NameOffset(a.path);
  const std::u16string folder = name > 0 ? a.path.substr(0, name - 1) : std::u16string();
  if (!(r.flags & OFN_NOCHANGEDIR) && !folder.empty()) SetCurrentDirectoryW(folder.c_str());
  return true;
}

// The filter string's pairs (description, patterns), ending at an empty
// text or at the bound.
template <class Ch, class Str>
std::vector<std::pair<std::u16string, std::u16string>> Filters(const Ch* filter, Str toWide) {
  std::vector<std::pair<std::u16string, std::u16string>> out;
  if (!filter) return out;
  constexpr size_t kBound = 32768;
  size_t at = 0;
  std::vector<std::u16string> texts;
  // Each text is followed by one terminator, which `n + 1` steps over. The empty text after the
  // last one stops the loop.
  while (at < kBound && filter[at]) {
    const size_t n = LenN(filter + at, kBound - at);
    texts.push_back(toWide(std::basic_string<Ch>(filter + at, n).c_str()));
    at += n + 1;
  }
  // "Text\0*.txt\0All\0*.*\0" holds four texts and gives two pairs. A description without patterns
  // at the end is dropped, and writing the test as i + 1 keeps it right for an empty list, where
  // size() - 1 would wrap.
  for (size_t i = 0; i + 1 < texts.size(); i += 2) out.emplace_back(texts[i], texts[i + 1]);
  return out;
}

// Shared by the four exported functions. It turns the caller's structure into a FileRequest, lets
// RunFileDialog find an answer, and writes that back in the caller's character type. `toWide` must
// accept null, as several of the texts are optional.
template <class Ofn, class Str>
BOOL FileDialog(Ofn* ofn, bool save, const char* name, Str toWide, bool ansi) {
  t_error = 0;
  // The shorter, older form of the structure is accepted too: the members used below all lie
  // within it.
  if (!ofn || (ofn->lStructSize != sizeof(Ofn) && ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400W)) {
    t_error = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
    t_error = CDERR_INITIALIZATION;
    return FALSE;
  }
  // The `{}` leaves initialFile empty for now. It is filled below from a copy bounded by nMaxFile,
  // while toWide would look for a terminator.
  FileRequest r{name,
                save,
                ofn->hwndOwner,
                ofn->Flags,
                toWide(ofn->lpstrTitle),
                {},
                toWide(ofn->lpstrInitialDir),
                toWide(ofn->lpstrDefExt),
                Filters(ofn->lpstrFilter, toWide),
                ofn->nFilterIndex};
  // The caller's buffer may hold no terminator within its size.
  using Ch = std::remove_pointer_t<decltype(ofn->lpstrFile)>;
  std::basic_string<Ch> initial(ofn->lpstrFile, LenN(ofn->lpstrFile, ofn->nMaxFile));
  if constexpr (sizeof(Ch) == 1)
    r.initialFile = zv::MultiByteToU16(CP_ACP, initial);
  else
    r.initialFile = std::u16string(initial.begin(), initial.end());
  zv::ui::FileAnswer a;
  // Returns with t_error still 0, which is how a caller tells a cancel from a failure.
  if (!RunFileDialog(r, &a)) return FALSE;
  // Written back in the caller's form; offsets count the caller's units.
  std::basic_string<Ch> out;
  std::basic_string<Ch> title;
  size_t nameOff = NameOffset(a.path), extOff = ExtensionOffset(a.path);
  if (ansi) {
    const std::string s = zv::U16ToMultiByte(CP_ACP, a.path);
    out.assign(s.begin(), s.end());
    // A character may take more than one byte in the ANSI code page, so the offset is the byte
    // length of the converted part before the name. One two-byte character in the folder moves the
    // name one unit further than in UTF-16.
    nameOff = zv::U16ToMultiByte(CP_ACP, a.path.substr(0, nameOff)).size();
    // 0 has to stay 0, as it says there is no extension.
    extOff = extOff ? zv::U16ToMultiByte(CP_ACP, a.path.substr(0, extOff)).size() : 0;
  } else {
    out.assign(a.path.begin(), a.path.end());
  }
  title = out.substr(nameOff);
  // The terminator needs room too: a path of 10 units needs nMaxFile to be at least 11.
  if (out.size() + 1 > ofn->nMaxFile) {
    // Too small: the first two bytes say how many units are needed.
    t_error = FNERR_BUFFERTOOSMALL;
    // An ANSI buffer of one byte has no room for the count and is left alone.
    if (ofn->nMaxFile * sizeof(Ch) >= 2) {
      // The count includes the terminator and is capped at 65535, the most a WORD can say.
      const WORD need = static_cast<WORD>(std::min<size_t>(out.size() + 1, 0xFFFF));
      std::memcpy(ofn->lpstrFile, &need, sizeof need);
    }
    return FALSE;
  }
  std::memcpy(ofn->lpstrFile, out.c_str(), (out.size() + 1) * sizeof(Ch));
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
    // A title that does not fit is cut and terminated, without failing the call: with
    // nMaxFileTitle 5, "report.txt" becomes "repo".
    const size_t n = std::min<size_t>(title.size(), ofn->nMaxFileTitle - 1);
    std::memcpy(ofn->lpstrFileTitle, title.data(), n * sizeof(Ch));
    ofn->lpstrFileTitle[n] = 0;
  }
  ofn->nFileOffset = static_cast<WORD>(std::min<size_t>(nameOff, 0xFFFF));
  ofn->nFileExtension = static_cast<WORD>(std::min<size_t>(extOff, 0xFFFF));
  // An answer with index 0 names no filter, so the caller's own index stays.
  if (a.filterIndex) ofn->nFilterIndex = a.filterIndex;
  return TRUE;
}

}  // namespace

namespace zv::ui {

// Adds behind answers still waiting, so several calls build one sequence. The functions for the
// other dialogs do the same with their own queues.
void ScriptFileDialogs(const std::vector<FileAnswer>& answers) {
  std::lock_guard<std::mutex> lock(Sc().mu);
  Sc().files.insert(Sc().files.end(), answers.begin(), answers.end());
}
void ScriptColorDialogs(const std::vector<ColorAnswer>& answers) {
  std::lock_guard<std::mutex> lock(Sc().mu);
  Sc().colors.insert(Sc().colors.end(), answers.begin(), answers.end());
}
void ScriptFontDialogs(const std::vector<FontAnswer>& answers) {
  std::lock_guard<std::mutex> lock(Sc().mu);
  Sc().fonts.insert(Sc().fonts.end(), answers.begin(), answers.end());
}
void ScriptFolderDialogs(const std::vector<FolderAnswer>& answers) {
  std::lock_guard<std::mutex> lock(Sc().mu);
  Sc().folders.insert(Sc().folders.end(), answers.begin(), answers.end());
}
void ScriptPrintDialogs(const std::vector<PrintAnswer>& answers) {
  std::lock_guard<std::mutex> lock(Sc().mu);
  Sc().prints.insert(Sc().prints.end(), answers.begin(), answers.end());
}
// Drops the unused answers of all five kinds. The call log and the last error are not touched.
void ClearCommonDialogScripts() {
  std::lock_guard<std::mutex> lock(Sc().mu);
  Sc().prints.clear();
  Sc().files.clear();
  Sc().colors.clear();
  Sc().fonts.clear();
  Sc().folders.clear();
}

}  // namespace zv::ui

BOOL GetOpenFileNameW(LPOPENFILENAMEW lpofn) { return FileDialog(lpofn, false, "GetOpenFileNameW", W, false); }
BOOL GetSaveFileNameW(LPOPENFILENAMEW lpofn) { return FileDialog(lpofn, true, "GetSaveFileNameW", W, false); }
BOOL GetOpenFileNameA(LPOPENFILENAMEA lpofn) { return FileDialog(lpofn, false, "GetOpenFileNameA", FromA, true); }
BOOL GetSaveFileNameA(LPOPENFILENAMEA lpofn) { return FileDialog(lpofn, true, "GetSaveFileNameA", FromA, true); }

// Speaks of the calling thread's last file, colour, font or print dialog: 0 after success or
// cancel. The folder browser does not set it.
DWORD CommDlgExtendedError() { return t_error; }

// --- Colours and fonts --------------------------------------------------------------

namespace {
// The W and A structures differ only in type here, as no text is read from them.
template <class Cc>
BOOL Color(Cc* cc, const char* name) {
  t_error = 0;
  if (!cc || cc->lStructSize != sizeof(Cc)) {
    t_error = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (!cc->lpCustColors) {
    t_error = CDERR_INITIALIZATION;
    return FALSE;
  }
  // Taken before the answer overwrites rgbResult, so the log shows what the caller asked for.
  const std::string what = ", initial " + ((cc->Flags & CC_RGBINIT) ? Hex(cc->rgbResult) : std::string("none"));
  zv::ui::ColorAnswer a;
  if (!Pending(Sc().colors) && zv::wm::PersonAnswers())
    a.ok = zv::cdlg::AskColor(cc->hwndOwner, (cc->Flags & CC_RGBINIT) ? cc->rgbResult : 0, cc->lpCustColors, &a.color);
  else if (!Take(Sc().colors, &a))
    a.ok = false;
  if (!a.ok) {
    Record(name, cc->hwndOwner, cc->Flags, what, "cancel");
    return FALSE;
  }
  // Only the three colour bytes are kept. After a cancel rgbResult stays as the caller set it.
  cc->rgbResult = a.color & 0x00FFFFFFu;
  Record(name, cc->hwndOwner, cc->Flags, what, Hex(cc->rgbResult));
  return TRUE;
}

// Lf cannot be deduced from the arguments, so the callers name both types. `ansi` must agree with
// them, since it decides how lfFaceName is read and written.
template <class Cf, class Lf>
BOOL Font(Cf* cf, const char* name, bool ansi) {
  t_error = 0;
  if (!cf || cf->lStructSize != sizeof(Cf)) {
    t_error = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (!cf->lpLogFont) {
    t_error = CDERR_INITIALIZATION;
    return FALSE;
  }
  // The range is refused only when the caller asks for it to be kept; without CF_LIMITSIZE the two
  // sizes are not compared.
  if ((cf->Flags & CF_LIMITSIZE) && cf->nSizeMax < cf->nSizeMin) {
    t_error = CFERR_MAXLESSTHANMIN;
    return FALSE;
  }
  Lf* lf = cf->lpLogFont;
  // Stays empty unless CF_INITTOLOGFONTSTRUCT is set, because otherwise the caller's LOGFONT may
  // hold nothing meaningful yet.
  std::u16string initialFace;
  if (cf->Flags & CF_INITTOLOGFONTSTRUCT) {
    if (ansi)
      initialFace = zv::MultiByteToU16(CP_ACP, std::string(reinterpret_cast<const char*>(lf->lfFaceName),
                                                            LenN(reinterpret_cast<const char*>(lf->lfFaceName), 32)));
    else
      initialFace = std::u16string(reinterpret_cast<const char16_t*>(lf->lfFaceName),
                                   LenN(reinterpret_cast<const char16_t*>(lf->lfFaceName), 32));
  }
  const std::string what = ", initial \"" + U8(initialFace) + "\"";
  zv::ui::FontAnswer a;
  if (!Pending(Sc().fonts) && zv::wm::PersonAnswers()) {
    zv::cdlg::FontSetup setup;
    setup.owner = cf->hwndOwner;
    setup.flags = cf->Flags;
    setup.face = initialFace;
    if (cf->Flags & CF_INITTOLOGFONTSTRUCT) {
      // Height 0 asks for a default size, so `points` then keeps the value FontSetup starts with.
      if (lf->lfHeight != 0) {
        HDC dc = GetDC(nullptr);
        // The sign only says whether the height is of the character or the cell, and is dropped. A
        // height of -16 at 96 dots per inch gives 16 * 72 / 96 = 12 points.
        setup.points = MulDiv(lf->lfHeight < 0 ? -lf->lfHeight : lf->lfHeight, 72, GetDeviceCaps(dc, LOGPIXELSY));
        ReleaseDC(nullptr, dc);
      }
      setup.bold = lf->lfWeight >= 600;
      setup.italic = lf->lfItalic != 0;
    }
    setup.sizeMin = cf->nSizeMin;
    setup.sizeMax = cf->nSizeMax;
    a.ok = zv::cdlg::AskFont(setup, &a);
    // The colour comes from the caller's structure, so the CF_EFFECTS step below hands the same
    // colour back.
    a.color = cf->rgbColors;
  } else if (!Take(Sc().fonts, &a)) {
    a.ok = false;
  }
  if (!a.ok) {
    Record(name, cf->hwndOwner, cf->Flags, what, "cancel");
    return FALSE;
  }
  // Only height, weight, italic and face are replaced; the other members of the LOGFONT keep the
  // caller's values.
  lf->lfHeight = a.height;
  lf->lfWeight = a.weight;
  lf->lfItalic = a.italic ? 1 : 0;
  // Clearing all 32 units first provides the terminator, since at most 31 are copied below.
  std::memset(lf->lfFaceName, 0, sizeof lf->lfFaceName);
  if (ansi) {
    const std::string f = zv::U16ToMultiByte(CP_ACP, a.face);
    std::memcpy(lf->lfFaceName, f.data(), std::min<size_t>(f.size(), 31));
  } else {
    std::memcpy(lf->lfFaceName, a.face.data(), std::min<size_t>(a.face.size(), 31) * sizeof(char16_t));
  }
  cf->iPointSize = a.pointSize;
  if (cf->Flags & CF_EFFECTS) cf->rgbColors = a.color & 0x00FFFFFFu;
  cf->nFontType = SCREEN_FONTTYPE;
  Record(name, cf->hwndOwner, cf->Flags, what, "\"" + U8(a.face) + "\" " + std::to_string(a.pointSize));
  return TRUE;
}
}  // namespace

BOOL ChooseColorW(CHOOSECOLORW* lpcc) { return Color(lpcc, "ChooseColorW"); }
BOOL ChooseColorA(CHOOSECOLORA* lpcc) { return Color(lpcc, "ChooseColorA"); }
BOOL ChooseFontW(CHOOSEFONTW* lpcf) { return Font<CHOOSEFONTW, LOGFONTW>(lpcf, "ChooseFontW", false); }
BOOL ChooseFontA(CHOOSEFONTA* lpcf) { return Font<CHOOSEFONTA, LOGFONTA>(lpcf, "ChooseFontA", true); }

// --- The folder browser ------------------------------------------------------------

namespace {

// Our item lists: one item holding a mark and the folder's UTF-16 path,
// then the terminating empty item.
constexpr uint32_t kPidlMark = 0x5A564650u;  // "PFVZ"

// The window the callback is given: it takes the selection and texts the
// callback sets.
struct BrowseState {
  // The path the callback chose last. It goes into the log entry and does not decide the answer.
  std::u16string selection;
};

LRESULT BrowseProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  auto* st = reinterpret_cast<BrowseState*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  // A nonzero `w` says that `l` is a path. With 0 it is an item list, which is not read here and
  // falls through to DefWindowProcW.
  if (st && (m == BFFM_SETSELECTIONW || m == BFFM_SETSELECTIONA) && w && l) {
    st->selection = m == BFFM_SETSELECTIONW ? W(reinterpret_cast<LPCWSTR>(l)) : FromA(reinterpret_cast<LPCSTR>(l));
    return TRUE;
  }
  // Accepted without effect, so a callback that sends them sees success.
  if (m == BFFM_SETOKTEXT || m == BFFM_ENABLEOK || m == BFFM_SETSTATUSTEXTW || m == BFFM_SETSTATUSTEXTA ||
      m == BFFM_SETEXPANDED)
    return TRUE;
  return DefWindowProcW(h, m, w, l);
}

// The window is made without being shown; it exists so that the callback has a handle to send
// messages to. `st` must outlive it.
HWND MakeBrowseWindow(HWND owner, BrowseState* st) {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = BrowseProc;
    wc.lpszClassName = u"ZvBrowseForFolder";
    RegisterClassExW(&wc);
  });
  HWND h = CreateWindowExW(0, u"ZvBrowseForFolder", u"Browse For Folder", WS_POPUP | WS_CAPTION, 0, 0, 320, 400,
                           owner, nullptr, nullptr, nullptr);
  // The state is attached after creation, so BrowseProc sees a null state for the messages sent
  // while the window is made.
  if (h) SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(st));
  return h;
}

// Layout: a 2-byte size, the 4-byte mark, the path without terminator, then two zero bytes. "C:\a"
// gives an item of 2 + 4 + 8 = 14 bytes in a block of 16. The caller owns the block and frees it
// with CoTaskMemFree.
PIDLIST_ABSOLUTE MakePidl(const std::u16string& path) {
  const size_t item = 2 + 4 + path.size() * 2;
  // The size has to fit the item's 16-bit field, so a path of more than 32763 characters gives
  // null.
  if (item > 0xFFFF - 2) return nullptr;
  auto* p = static_cast<BYTE*>(CoTaskMemAlloc(item + 2));
  if (!p) return nullptr;
  const USHORT cb = static_cast<USHORT>(item);
  std::memcpy(p, &cb, 2);
  std::memcpy(p + 2, &kPidlMark, 4);
  std::memcpy(p + 6, path.data(), path.size() * 2);
  std::memset(p + item, 0, 2);
  return reinterpret_cast<PIDLIST_ABSOLUTE>(p);
}

// The person's choice through our own browser.
PIDLIST_ABSOLUTE AskFolder(LPBROWSEINFOW lpbi, std::u16string* path) {
  zv::cdlg::FolderSetup setup;
  setup.owner = lpbi->hwndOwner;
  setup.title = W(lpbi->lpszTitle);
  setup.flags = lpbi->ulFlags;
  setup.callback = lpbi->lpfn;
  setup.data = lpbi->lParam;
  // Lets the dialog build lists in the same form as the result, so a callback can pass them to
  // SHGetPathFromIDListW.
  setup.makeList = MakePidl;
  if (!zv::cdlg::AskFolder(setup, path)) return nullptr;
  return MakePidl(*path);
}

void GiveDisplayName(LPBROWSEINFOW lpbi, const std::u16string& path) {
  if (!lpbi->pszDisplayName) return;
  std::u16string shown = path.substr(NameOffset(path));
  // A path that ends in a separator, such as "C:\", has no last part and is shown whole.
  if (shown.empty()) shown = path;
  // The caller's buffer is taken to hold MAX_PATH characters, so at most 259 and a terminator are
  // written.
  const size_t n = std::min<size_t>(shown.size(), MAX_PATH - 1);
  std::memcpy(lpbi->pszDisplayName, shown.data(), n * 2);
  lpbi->pszDisplayName[n] = 0;
}

}  // namespace

// A person's choice goes through AskFolder. Otherwise the callback is run against the hidden
// window and one scripted answer is used. Either way the result is null on cancel, and a non-null
// list belongs to the caller.
PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW lpbi) {
  if (!lpbi) return nullptr;
  if (!Pending(Sc().folders) && zv::wm::PersonAnswers()) {
    std::u16string path;
    PIDLIST_ABSOLUTE pidl = AskFolder(lpbi, &path);
    if (pidl) GiveDisplayName(lpbi, path);
    const std::string what = ", title \"" + U8(W(lpbi->lpszTitle)) + "\"";
    Record("SHBrowseForFolderW", lpbi->hwndOwner, lpbi->ulFlags, what, pidl ? "\"" + U8(path) + "\"" : "cancel");
    return pidl;
  }
  BrowseState st;
  HWND wnd = MakeBrowseWindow(lpbi->hwndOwner, &st);
  // Runs before the answer is taken, as this is when a callback sets its starting selection. The
  // text logged below must be built afterwards to include it.
  if (lpbi->lpfn) lpbi->lpfn(wnd, BFFM_INITIALIZED, 0, lpbi->lParam);
  const std::string what = ", title \"" + U8(W(lpbi->lpszTitle)) + "\", selection \"" + U8(st.selection) + "\"";
  zv::ui::FolderAnswer a;
  PIDLIST_ABSOLUTE pidl = nullptr;
  if (Take(Sc().folders, &a) && a.ok) pidl = MakePidl(a.path);
  // Tells the callback about the answer as if it had been clicked. Its return value is not used,
  // so it cannot refuse the folder.
  if (pidl && lpbi->lpfn) lpbi->lpfn(wnd, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(pidl), lpbi->lParam);
  if (pidl) GiveDisplayName(lpbi, a.path);
  Record("SHBrowseForFolderW", lpbi->hwndOwner, lpbi->ulFlags, what, pidl ? "\"" + U8(a.path) + "\"" : "cancel");
  // Must come before `st` goes out of scope, because the window holds a pointer to it.
  if (wnd) DestroyWindow(wnd);
  return pidl;
}

// Reads back what MakePidl wrote; a list without the mark gives FALSE and an empty text. `pszPath`
// must have room for MAX_PATH characters.
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR pszPath) {
  if (!pidl || !pszPath) return FALSE;
  const BYTE* p = reinterpret_cast<const BYTE*>(pidl);
  USHORT cb;
  std::memcpy(&cb, p, 2);
  uint32_t mark = 0;
  // A smaller size, such as the 0 of an empty list, has no room for the mark, so this test comes
  // before the mark is read. An odd remainder cannot be UTF-16 text.
  if (cb < 6 || (cb - 6) % 2) {
    pszPath[0] = 0;
    return FALSE;
  }
  std::memcpy(&mark, p + 2, 4);
  // An item of 14 bytes holds (14 - 6) / 2 = 4 characters. 259 is the longest path accepted, which
  // leaves room for the terminator.
  const size_t n = (cb - 6u) / 2;
  if (mark != kPidlMark || n >= MAX_PATH) {
    pszPath[0] = 0;
    return FALSE;
  }
  std::memcpy(pszPath, p + 6, n * 2);
  pszPath[n] = 0;
  return TRUE;
}

// --- Printing ---------------------------------------------------------------------

namespace {

// A GlobalAlloc block holding the bytes; null when it cannot be had.
HGLOBAL BlockOf(const void* bytes, size_t size) {
  HGLOBAL block = GlobalAlloc(GHND, size);
  void* p = block ? GlobalLock(block) : nullptr;
  if (!p) {
    // The block exists but could not be locked, so it is freed here and the caller has nothing to
    // clean up.
    if (block) GlobalFree(block);
    return nullptr;
  }
  std::memcpy(p, bytes, size);
  GlobalUnlock(block);
  return block;
}

// The device a DEVNAMES block names (empty when none or damaged).
std::u16string DevNamesDevice(HGLOBAL block) {
  const SIZE_T size = block ? GlobalSize(block) : 0;
  const auto* p = static_cast<const BYTE*>(block && size >= sizeof(DEVNAMES) ? GlobalLock(block) : nullptr);
  if (!p) return {};
  DEVNAMES names;
  std::memcpy(&names, p, sizeof names);
  std::u16string device;
  const size_t chars = size / sizeof(char16_t);
  // Offsets count characters from the start of the block. One that points past the end gives an
  // empty name, and LenN keeps an unterminated name inside the block.
  if (names.wDeviceOffset < chars) {
    const auto* text = reinterpret_cast<const char16_t*>(p) + names.wDeviceOffset;
    device.assign(text, LenN(text, chars - names.wDeviceOffset));
  }
  GlobalUnlock(block);
  return device;
}

// The caller's DEVMODE when it is one for the printer, else the printer's
// default one (a bare DEVMODE naming it when the printer has none).
std::vector<BYTE> DevModeFor(HGLOBAL given, const std::u16string& printer) {
  // The result always holds at least sizeof(DEVMODEW) bytes, which PrintDlgW relies on when it
  // copies the head.
  const SIZE_T size = given ? GlobalSize(given) : 0;
  if (size >= sizeof(DEVMODEW)) {
    const auto* p = static_cast<const BYTE*>(GlobalLock(given));
    if (p) {
      DEVMODEW dm;
      std::memcpy(&dm, p, sizeof dm);
      const size_t whole = static_cast<size_t>(dm.dmSize) + dm.dmDriverExtra;
      const std::u16string name(reinterpret_cast<const char16_t*>(dm.dmDeviceName), LenN(dm.dmDeviceName, 32));
      std::vector<BYTE> kept;
      // Kept only if the sizes it states fit inside the block and it names this printer.
      // dmDeviceName has room for 31 characters and a terminator, so longer printer names are
      // compared by their first 31.
      if (dm.dmSize >= sizeof(DEVMODEW) && whole <= size && name == printer.substr(0, 31)) kept.assign(p, p + whole);
      GlobalUnlock(given);
      if (!kept.empty()) return kept;
    }
  }
  std::vector<BYTE> dm;
  HANDLE h = nullptr;
  if (OpenPrinterW(printer.c_str(), &h, nullptr)) {
    dm = zv::engine::PrinterDefaultDevMode(h);
    ClosePrinter(h);
  }
  // Also covers a printer that could not be opened, where `dm` is still empty.
  if (dm.size() < sizeof(DEVMODEW)) {
    DEVMODEW bare{};
    bare.dmSize = sizeof(DEVMODEW);
    std::memcpy(bare.dmDeviceName, printer.data(), std::min<size_t>(printer.size(), 31) * sizeof(char16_t));
    dm.assign(reinterpret_cast<const BYTE*>(&bare), reinterpret_cast<const BYTE*>(&bare) + sizeof bare);
  }
  return dm;
}

std::vector<BYTE> DevNamesFor(const std::u16string& printer, bool isDefault) {
  const std::u16string driver = u"winspool";
  // Leaves room at the front for the DEVNAMES itself, 4 characters long. With a printer called
  // "Lab" the driver is then at 4, the device at 13 and the output at 17.
  std::vector<char16_t> text(sizeof(DEVNAMES) / sizeof(char16_t));
  DEVNAMES names{};
  names.wDriverOffset = static_cast<WORD>(text.size());
  text.insert(text.end(), driver.begin(), driver.end());
  text.push_back(0);
  names.wDeviceOffset = static_cast<WORD>(text.size());
  text.insert(text.end(), printer.begin(), printer.end());
  text.push_back(0);
  names.wOutputOffset = static_cast<WORD>(text.size());
  text.push_back(0);
  names.wDefault = isDefault ? DN_DEFAULTPRN : 0;
  std::vector<BYTE> bytes(text.size() * sizeof(char16_t));
  std::memcpy(bytes.data(), text.data(), bytes.size());
  // The header goes in last, over the reserved room, once all offsets are known.
  std::memcpy(bytes.data(), &names, sizeof names);
  return bytes;
}

}  // namespace

BOOL PrintDlgW(LPPRINTDLGW pd) {
  t_error = 0;
  if (!pd || pd->lStructSize != sizeof(PRINTDLGW)) {
    t_error = CDERR_STRUCTSIZE;
    return FALSE;
  }
  const char* name = "PrintDlgW";
  const std::vector<std::u16string> printers = zv::spooler::ListPrinters();
  // With PD_RETURNDEFAULT both handles must be null on entry, as the caller asks for new blocks
  // and not for changes to its own.
  if ((pd->Flags & PD_RETURNDEFAULT) && (pd->hDevMode || pd->hDevNames)) {
    t_error = PDERR_RETDEFFAILURE;
    return FALSE;
  }
  if (printers.empty()) {
    t_error = PDERR_NODEFAULTPRN;
    Record(name, pd->hwndOwner, pd->Flags, "", "no printers");
    return FALSE;
  }
  // The printer the dialog starts with: the one the caller names, else the
  // default one.
  std::u16string start = DevNamesDevice(pd->hDevNames);
  // The first printer in the list stands for the default one. It is also used when the caller
  // names none or one that is not installed.
  if (std::find(printers.begin(), printers.end(), start) == printers.end()) start = printers.front();
  const std::string what = ", initial \"" + U8(start) + "\"";
  zv::ui::PrintAnswer a;
  // Shows nothing and leaves the script alone: a waiting answer stays for the next call.
  if (pd->Flags & PD_RETURNDEFAULT) {
    a.printer = printers.front();
  } else if (!Pending(Sc().prints) && zv::wm::PersonAnswers()) {
    a.ok = zv::cdlg::AskPrinter(pd->hwndOwner, printers, start, &a.printer);
  } else if (!Take(Sc().prints, &a)) {
    a.ok = false;
  }
  if (!a.ok) {
    Record(name, pd->hwndOwner, pd->Flags, what, "cancel");
    return FALSE;
  }
  // An answer that names no printer accepts the one the dialog started with.
  const std::u16string printer = a.printer.empty() ? start : a.printer;
  if (std::find(printers.begin(), printers.end(), printer) == printers.end()) {
    t_error = PDERR_PRINTERNOTFOUND;
    Record(name, pd->hwndOwner, pd->Flags, what, "no printer \"" + U8(printer) + "\"");
    return FALSE;
  }
  const std::vector<BYTE> devmode = DevModeFor(pd->hDevMode, printer);
  const std::vector<BYTE> devnames = DevNamesFor(printer, printer == printers.front());
  // The new blocks are made while the caller's old ones still exist, so each failure from here on
  // can return with the caller's structure unchanged.
  HGLOBAL dm = BlockOf(devmode.data(), devmode.size());
  // Skipped when the first block failed, so testing `dn` alone covers both.
  HGLOBAL dn = dm ? BlockOf(devnames.data(), devnames.size()) : nullptr;
  if (!dn) {
    if (dm) GlobalFree(dm);
    t_error = CDERR_MEMALLOCFAILURE;
    return FALSE;
  }
  HDC dc = nullptr;
  // Both flags get the same kind of DC.
  if (pd->Flags & (PD_RETURNDC | PD_RETURNIC)) {
    DEVMODEW head;
    std::memcpy(&head, devmode.data(), sizeof head);
    dc = CreateDCW(u"WINSPOOL", printer.c_str(), nullptr, &head);
    if (!dc) {
      GlobalFree(dm);
      GlobalFree(dn);
      t_error = PDERR_CREATEICFAILURE;
      Record(name, pd->hwndOwner, pd->Flags, what, "no DC for \"" + U8(printer) + "\"");
      return FALSE;
    }
  }
  // The old blocks are freed only now that nothing can fail any more; DevModeFor has already
  // copied what it needed. The caller must drop its old handles, and owns the new blocks and the
  // DC.
  if (pd->hDevMode) GlobalFree(pd->hDevMode);
  if (pd->hDevNames) GlobalFree(pd->hDevNames);
  pd->hDevMode = dm;
  pd->hDevNames = dn;
  if (dc) pd->hDC = dc;
  Record(name, pd->hwndOwner, pd->Flags, what, "\"" + U8(printer) + "\"");
  return TRUE;
}
