// The clipboard: formats and their data, text in both forms, named
// formats, the viewer chain.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/strings.h"
#include "platform/wingdi.h"
#include "ui/wm/wm_internal.h"

namespace zv::wm {
namespace {

// Holds one clipboard for the process, a single Board behind its own mutex. Opening it ties it to
// a thread, and emptying, setting, getting and listing data work only for that thread, while the
// plain queries work for anyone. Setting a text also enters a placeholder for its other form,
// which is filled when somebody first asks for it. Messages to windows go out after the mutex is
// released, because their handlers may call back into these functions.
constexpr UINT kFirstNamed = 0xC000u;
// Named formats this process may register (the atom table's size).
constexpr size_t kMaxNamed = 0x3FFF;

// The board owns data and releases it with FreeData. A synthesized entry whose data is null has
// not been made yet.
struct Entry {
  UINT format = 0;
  HANDLE data = nullptr;
  bool synthesized = false;  // made from another text format on demand
};

// The thread decides who may use the open clipboard; openWindow only becomes the owner when it is
// emptied. Names are only ever appended, because a format's number is its index in names plus
// kFirstNamed.
struct Board {
  std::mutex mu;
  bool open = false;
  DWORD openThread = 0;
  HWND openWindow = nullptr;
  HWND owner = nullptr;
  bool changed = false;
  std::vector<Entry> entries;
  std::vector<std::u16string> names;
  HWND viewer = nullptr;
  DWORD sequence = 1;
};

Board& B() {
  static Board* b = new Board;  // never destroyed
  return *b;
}

// Sets the last error itself, so callers just return their failure value.
bool OpenHereLocked(Board& b) {
  if (b.open && b.openThread == Self().tid) return true;
  SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
  return false;
}

// The pointer leads into the vector: adding or erasing an entry may invalidate it, and it must not
// be used after the lock is released.
Entry* FindLocked(Board& b, UINT format) {
  for (Entry& e : b.entries)
    if (e.format == format) return &e;
  return nullptr;
}

void FreeData(UINT format, HANDLE data) {
  // A placeholder that was never asked for has nothing to free.
  if (!data) return;
  // A bitmap is a GDI object and not a memory block, so it needs its own call.
  if (format == CF_BITMAP)
    DeleteObject(data);
  else
    GlobalFree(data);
}

// The new block belongs to the caller; null means that nothing is left allocated.
HGLOBAL Block(const void* bytes, size_t size) {
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!g) return nullptr;
  void* p = GlobalLock(g);
  if (!p) {
    GlobalFree(g);
    return nullptr;
  }
  std::memcpy(p, bytes, size);
  GlobalUnlock(g);
  return g;
}

// The text in a block, up to its terminator or its end.
template <class Ch>
std::basic_string<Ch> TextOf(HANDLE data) {
  std::basic_string<Ch> out;
  const SIZE_T size = GlobalSize(data);
  const Ch* p = static_cast<const Ch*>(GlobalLock(data));
  if (!p) return out;
  // The block's size bounds the scan, as the text may lack a terminator. A leftover byte is
  // dropped: 7 bytes hold 3 UTF-16 units.
  const size_t n = size / sizeof(Ch);
  size_t len = 0;
  while (len < n && p[len]) ++len;
  out.assign(p, len);
  GlobalUnlock(data);
  return out;
}

// Makes a synthesized text format from the other one.
HANDLE Synthesize(Board& b, Entry& e) {
  // Made once and kept in the entry, so later requests get the same handle and the board frees it
  // with the rest.
  if (e.data) return e.data;
  if (e.format == CF_TEXT || e.format == CF_OEMTEXT) {
    Entry* src = FindLocked(b, CF_UNICODETEXT);
    if (!src || !src->data) return nullptr;
    std::string a = zv::U16ToMultiByte(CP_ACP, TextOf<char16_t>(src->data));
    // The terminator is counted in: "abc" takes 4 bytes here, and 8 in the wide case below.
    e.data = Block(a.c_str(), a.size() + 1);
  } else if (e.format == CF_UNICODETEXT) {
    Entry* src = FindLocked(b, CF_TEXT);
    if (!src || !src->data) src = FindLocked(b, CF_OEMTEXT);
    if (!src || !src->data) return nullptr;
    std::u16string w = zv::MultiByteToU16(CP_ACP, TextOf<char>(src->data));
    e.data = Block(w.c_str(), (w.size() + 1) * sizeof(char16_t));
  }
  return e.data;
}

bool IsText(UINT f) { return f == CF_TEXT || f == CF_UNICODETEXT || f == CF_OEMTEXT; }

}  // namespace
}  // namespace zv::wm

using namespace zv::wm;

BOOL OpenClipboard(HWND hWndNewOwner) {
  Board& b = B();
  std::lock_guard<std::mutex> lock(b.mu);
  const DWORD me = Self().tid;
  // The thread that has it open may open it again, which only replaces the window. Opens are not
  // counted, so one close ends them all.
  if (b.open && b.openThread != me) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  b.open = true;
  b.openThread = me;
  b.openWindow = hWndNewOwner;
  return TRUE;
}

BOOL CloseClipboard() {
  HWND tell = nullptr;
  {
    Board& b = B();
    std::lock_guard<std::mutex> lock(b.mu);
    if (!OpenHereLocked(b)) return FALSE;
    b.open = false;
    b.openThread = 0;
    b.openWindow = nullptr;
    // The viewer hears once per session, on closing, however many changes were made, and not at
    // all if there were none.
    if (b.changed) tell = b.viewer;
    b.changed = false;
  }
  if (tell) SendMessageW(tell, WM_DRAWCLIPBOARD, 0, 0);
  return TRUE;
}

BOOL EmptyClipboard() {
  HWND previous = nullptr;
  std::vector<Entry> freed;
  {
    Board& b = B();
    std::lock_guard<std::mutex> lock(b.mu);
    if (!OpenHereLocked(b)) return FALSE;
    previous = b.owner;
    // The entries are moved out under the lock and freed after it, once the previous owner has
    // been told.
    freed.swap(b.entries);
    // Ownership passes to the window given to OpenClipboard, which may be null.
    b.owner = b.openWindow;
    b.changed = true;
    ++b.sequence;
  }
  if (previous) SendMessageW(previous, WM_DESTROYCLIPBOARD, 0, 0);
  for (const Entry& e : freed) FreeData(e.format, e.data);
  return TRUE;
}

HANDLE SetClipboardData(UINT uFormat, HANDLE hMem) {
  if (uFormat == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<Entry> freed;
  {
    Board& b = B();
    std::lock_guard<std::mutex> lock(b.mu);
    if (!OpenHereLocked(b)) return nullptr;
    // Removing the first match is enough, because a format is dropped before it is added and so
    // occurs at most once.
    auto drop = [&](UINT f) {
      for (size_t i = 0; i < b.entries.size(); ++i)
        if (b.entries[i].format == f) {
          freed.push_back(b.entries[i]);
          b.entries.erase(b.entries.begin() + static_cast<ptrdiff_t>(i));
          return;
        }
    };
    drop(uFormat);
    // A text replaces the texts made from the old one.
    if (IsText(uFormat))
      for (UINT f : {CF_TEXT, CF_UNICODETEXT, CF_OEMTEXT})
        if (Entry* e = FindLocked(b, f); e && e->synthesized) drop(f);
    // New entries go to the end, so listing follows the order in which formats were set.
    b.entries.push_back(Entry{uFormat, hMem, false});
    if (IsText(uFormat)) {
      // Setting CF_UNICODETEXT promises CF_TEXT, and setting either narrow text promises
      // CF_UNICODETEXT. A form the program stored itself is left alone.
      const UINT other = uFormat == CF_UNICODETEXT ? CF_TEXT : CF_UNICODETEXT;
      if (!FindLocked(b, other)) b.entries.push_back(Entry{other, nullptr, true});
    }
    b.changed = true;
    ++b.sequence;
  }
  for (const Entry& e : freed) FreeData(e.format, e.data);
  // A null handle is stored too, and 1 then reports success, since null means failure.
  return hMem ? hMem : reinterpret_cast<HANDLE>(1);
}

HANDLE GetClipboardData(UINT uFormat) {
  Board& b = B();
  std::lock_guard<std::mutex> lock(b.mu);
  if (!OpenHereLocked(b)) return nullptr;
  Entry* e = FindLocked(b, uFormat);
  if (!e) return nullptr;
  // The handle still belongs to the board and is freed when its format is replaced or the
  // clipboard emptied, so the caller must not free it.
  return e->synthesized ? Synthesize(b, *e) : e->data;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  Board& b = B();
  std::lock_guard<std::mutex> lock(b.mu);
  // Placeholders count as available, before their text has been made.
  return FindLocked(b, format) ? TRUE : FALSE;
}

int CountClipboardFormats() {
  Board& b = B();
  std::lock_guard<std::mutex> lock(b.mu);
  return static_cast<int>(b.entries.size());
}

UINT EnumClipboardFormats(UINT format) {
  Board& b = B();
  std::lock_guard<std::mutex> lock(b.mu);
  if (!OpenHereLocked(b)) return 0;
  // Lets the caller tell the end of the list, 0 with no error, from a clipboard it has not opened.
  SetLastError(ERROR_SUCCESS);
  if (format == 0) return b.entries.empty() ? 0 : b.entries[0].format;
  // Written as i + 1 < size so that an empty list does not wrap below zero. The last format, or an
  // unknown one, gives 0.
  for (size_t i = 0; i + 1 < b.entries.size(); ++i)
    if (b.entries[i].format == format) return b.entries[i + 1].format;
  return 0;
}

UINT RegisterClipboardFormatW(LPCWSTR lpszFormat) {
  if (!lpszFormat || !*lpszFormat) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::u16string name(lpszFormat, zv::StrLenN(lpszFormat, 256));
  auto lower = [](std::u16string s) {
    for (char16_t& c : s)
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return s;
  };
  Board& b = B();
  std::lock_guard<std::mutex> lock(b.mu);
  // Only A to Z are folded, so "Rich" and "RICH" share a number, and the spelling registered first
  // is the one kept.
  const std::u16string key = lower(name);
  for (size_t i = 0; i < b.names.size(); ++i)
    if (lower(b.names[i]) == key) return kFirstNamed + static_cast<UINT>(i);
  if (b.names.size() >= kMaxNamed) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  b.names.push_back(name);
  // The third name registered gets 0xC002.
  return kFirstNamed + static_cast<UINT>(b.names.size() - 1);
}

UINT RegisterClipboardFormatA(LPCSTR lpszFormat) {
  if (!lpszFormat) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string w = zv::MultiByteToU16(CP_ACP, lpszFormat);
  return RegisterClipboardFormatW(w.c_str());
}

namespace {
bool NameOf(UINT format, std::u16string* out) {
  Board& b = B();
  std::lock_guard<std::mutex> lock(b.mu);
  // The first test must come first: a smaller format would wrap in the unsigned subtraction.
  if (format < kFirstNamed || format - kFirstNamed >= b.names.size()) return false;
  *out = b.names[format - kFirstNamed];
  return true;
}
}  // namespace

int GetClipboardFormatNameW(UINT format, LPWSTR lpszFormatName, int cchMaxCount) {
  std::u16string name;
  if (!lpszFormatName || cchMaxCount <= 0 || !NameOf(format, &name)) return 0;
  // Leaves room for the terminator: a 10-character name with cchMaxCount 5 gives 4 characters and
  // returns 4.
  const size_t n = std::min(name.size(), static_cast<size_t>(cchMaxCount) - 1);
  std::memcpy(lpszFormatName, name.data(), n * sizeof(char16_t));
  lpszFormatName[n] = 0;
  return static_cast<int>(n);
}

int GetClipboardFormatNameA(UINT format, LPSTR lpszFormatName, int cchMaxCount) {
  std::u16string name;
  if (!lpszFormatName || cchMaxCount <= 0 || !NameOf(format, &name)) return 0;
  const std::string a = zv::U16ToMultiByte(CP_ACP, name);
  const size_t n = std::min(a.size(), static_cast<size_t>(cchMaxCount) - 1);
  std::memcpy(lpszFormatName, a.data(), n);
  lpszFormatName[n] = 0;
  return static_cast<int>(n);
}

HWND GetClipboardOwner() {
  Board& b = B();
  std::lock_guard<std::mutex> lock(b.mu);
  // The owner may have been destroyed since it emptied the clipboard.
  return b.owner && IsWindow(b.owner) ? b.owner : nullptr;
}

HWND GetOpenClipboardWindow() {
  Board& b = B();
  std::lock_guard<std::mutex> lock(b.mu);
  return b.open ? b.openWindow : nullptr;
}

DWORD GetClipboardSequenceNumber() {
  Board& b = B();
  std::lock_guard<std::mutex> lock(b.mu);
  return b.sequence;
}

HWND SetClipboardViewer(HWND hWndNewViewer) {
  if (!IsWindow(hWndNewViewer)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  HWND previous;
  {
    Board& b = B();
    std::lock_guard<std::mutex> lock(b.mu);
    previous = b.viewer;
    b.viewer = hWndNewViewer;
  }
  // A new viewer is told at once, so it can show what is there now. It gets the previous viewer
  // back and has to pass messages on to it.
  SendMessageW(hWndNewViewer, WM_DRAWCLIPBOARD, 0, 0);
  return previous;
}

HWND GetClipboardViewer() {
  Board& b = B();
  std::lock_guard<std::mutex> lock(b.mu);
  return b.viewer;
}

BOOL ChangeClipboardChain(HWND hWndRemove, HWND hWndNewNext) {
  HWND first;
  {
    Board& b = B();
    std::lock_guard<std::mutex> lock(b.mu);
    first = b.viewer;
    // Only the head of the chain is known here. The later links are kept by the viewers
    // themselves, so a removal further down is left to them through the message below.
    if (first == hWndRemove) b.viewer = hWndNewNext;
  }
  if (!first) return FALSE;
  return static_cast<BOOL>(SendMessageW(first, WM_CHANGECBCHAIN, reinterpret_cast<WPARAM>(hWndRemove),
                                        reinterpret_cast<LPARAM>(hWndNewNext)));
}
