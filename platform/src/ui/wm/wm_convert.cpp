// ANSI and Unicode window procedures: messages that carry text are converted
// through the ANSI code page when a message of one form meets a procedure of
// the other.
#include <atomic>
#include <cstdint>
#include <cstring>

#include "platform/strings.h"
#include "ui/wm/wm_internal.h"

namespace zv::wm {
namespace {

// Procedures handed out in the other form are stood for by these values
// (never the address of code in this process).
constexpr uintptr_t kProcHandleBase = 0xFFFF800000000000ull;

// One procedure together with the form it expects. The same procedure can have two entries, one
// for each form, because ProcFor compares both fields.
struct ProcEntry {
  WNDPROC proc;
  bool unicode;
};

// Guards ProcEntries. An entry's index is part of the handle given out for it, so entries are
// appended and must not be removed or reordered, or older handles would resolve to another
// procedure.
std::mutex g_procMutex;
std::vector<ProcEntry>& ProcEntries() {
  static auto* entries = new std::vector<ProcEntry>;
  return *entries;
}

// For kIndexedLength the companion is the message that reads the text; for kIndexedOutString it is
// the message that gives the length. Both are sent with the same wParam as the message itself. A
// null `carries` means the kind holds for every window.
struct TextMessage {
  TextKind kind = TextKind::kNone;
  UINT companion = 0;
  bool (*carries)(HWND) = nullptr;
};

// Guards ExtraKinds. EntryOf hands out copies, so the lock is not held while a `carries` callback
// or a window procedure runs.
std::mutex g_kindsMutex;
std::unordered_map<UINT, TextMessage>& ExtraKinds() {
  static auto* kinds = new std::unordered_map<UINT, TextMessage>;
  return *kinds;
}

// Which messages below WM_USER have a kind registered, one bit each: most
// messages a procedure of the other form gets carry no text, and are let
// through without the lock. Bits are only ever set.
constexpr UINT kMarkedBelow = WM_USER;
std::atomic<uint32_t> g_marked[kMarkedBelow / 32];

// False is a firm answer, true means the map must be looked up: everything from WM_USER up answers
// true, registered or not. Message 393, for example, is bit 9 of word 12 (393 = 12 * 32 + 9).
bool MaybeRegistered(UINT msg) {
  return msg >= kMarkedBelow || (g_marked[msg / 32].load(std::memory_order_acquire) & (1u << (msg % 32))) != 0;
}

TextMessage EntryOf(UINT msg) {
  // These two are answered before the map is consulted, so registering another kind for them has
  // no effect here.
  switch (msg) {
    case WM_SETTEXT:
      return {TextKind::kInString};
    case WM_GETTEXT:
      return {TextKind::kOutString};
    default:
      break;
  }
  if (!MaybeRegistered(msg)) return TextMessage{};
  std::lock_guard<std::mutex> lock(g_kindsMutex);
  auto it = ExtraKinds().find(msg);
  return it == ExtraKinds().end() ? TextMessage{} : it->second;
}

// The kind of a message sent to h (none when it carries no text there).
TextMessage KindFor(UINT msg, HWND h) {
  TextMessage e = EntryOf(msg);
  // The predicate is asked after EntryOf has dropped its lock. Clearing the kind makes the message
  // pass through unconverted; the other fields no longer matter then.
  if (e.carries && !e.carries(h)) e.kind = TextKind::kNone;
  return e;
}

bool IsCharMessage(UINT msg) { return msg == WM_CHAR || msg == WM_SYSCHAR || msg == WM_DEADCHAR; }

// The ANSI form of a window text is at most two bytes a character.
constexpr size_t kMaxAnsiText = 2 * kMaxText + 2;

// Copies an ANSI text into a buffer of `size` bytes without cutting a
// double-byte character; returns the bytes copied (terminated).
size_t CopyAnsi(char* dst, size_t size, const std::string& src) {
  // With no room even for the terminator, nothing is written.
  if (size == 0) return 0;
  const UINT acp = GetACP();
  size_t n = 0;
  while (n < src.size()) {
    // A lead byte at the very end of the text counts as a single byte. With size 4 and one plain
    // character followed by two double-byte ones, n goes 1, 3, and the next step would make 5,
    // more than the 3 bytes that leave room for the terminator, so 3 are copied.
    size_t step = IsDBCSLeadByteEx(acp, static_cast<BYTE>(src[n])) && n + 1 < src.size() ? 2 : 1;
    if (n + step > size - 1) break;
    n += step;
  }
  std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
  return n;
}

// An ANSI double-byte character arrives as two messages. The first is answered with 0 and does not
// reach the procedure; the second delivers the combined character.
LRESULT CharAtoW(WNDPROC proc, HWND h, UINT msg, WPARAM w, LPARAM l) {
  const BYTE b = static_cast<BYTE>(w & 0xFF);
  const UINT acp = GetACP();
  std::string bytes;
  // A lead byte sent to a window waits on this thread for its trail byte.
  thread_local HWND t_leadWindow = nullptr;
  thread_local BYTE t_leadByte = 0;
  // The pending byte is cleared before the procedure is called, so a character message sent from
  // inside it starts afresh. A byte for another window does not complete the pair.
  if (t_leadByte && t_leadWindow == h) {
    bytes.push_back(static_cast<char>(t_leadByte));
    t_leadByte = 0;
    t_leadWindow = nullptr;
    bytes.push_back(static_cast<char>(b));
  } else if (IsDBCSLeadByteEx(acp, b)) {
    t_leadByte = b;
    t_leadWindow = h;
    return 0;
  } else {
    bytes.push_back(static_cast<char>(b));
  }
  std::u16string wide = zv::MultiByteToU16(CP_ACP, bytes);
  if (wide.empty()) return 0;
  return proc(h, msg, static_cast<WPARAM>(wide[0]), l);
}

// Sends one message for each byte of the converted character and returns the last answer. If the
// conversion yields nothing, the procedure is not called and the result is 0.
LRESULT CharWtoA(WNDPROC proc, HWND h, UINT msg, WPARAM w, LPARAM l) {
  const char16_t c = static_cast<char16_t>(w & 0xFFFF);
  std::string bytes = zv::U16ToMultiByte(CP_ACP, std::u16string_view(&c, 1));
  LRESULT r = 0;
  // The cast to BYTE stops sign extension: where char is signed, 0xE4 would otherwise reach wParam
  // with its upper bits set.
  for (char b : bytes) r = proc(h, msg, static_cast<WPARAM>(static_cast<BYTE>(b)), l);
  return r;
}

// The two CREATESTRUCT forms differ only in the type of their string pointers, so the structure is
// copied whole and the strings are replaced afterwards. The converted strings are locals and end
// with this call, so a procedure that needs them later must copy them. Atoms and resource numbers
// in the pointer fields stay as they are.
LRESULT CreateAtoW(WNDPROC proc, HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (!l) return proc(h, msg, w, l);
  const auto* a = reinterpret_cast<const CREATESTRUCTA*>(l);
  CREATESTRUCTW cs{};
  std::memcpy(&cs, a, sizeof cs);
  std::u16string name, cls;
  if (a->lpszName && !IS_INTRESOURCE(a->lpszName)) {
    name = zv::MultiByteToU16(CP_ACP, std::string_view(a->lpszName, strnlen(a->lpszName, kMaxAnsiText)));
    cs.lpszName = name.c_str();
  }
  if (a->lpszClass && !IS_INTRESOURCE(a->lpszClass)) {
    cls = zv::MultiByteToU16(CP_ACP, a->lpszClass);
    cs.lpszClass = cls.c_str();
  }
  return proc(h, msg, w, reinterpret_cast<LPARAM>(&cs));
}

// The mirror of CreateAtoW: a local copy with its own converted strings, valid until the procedure
// returns.
LRESULT CreateWtoA(WNDPROC proc, HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (!l) return proc(h, msg, w, l);
  const auto* c = reinterpret_cast<const CREATESTRUCTW*>(l);
  CREATESTRUCTA cs{};
  std::memcpy(&cs, c, sizeof cs);
  std::string name, cls;
  if (c->lpszName && !IS_INTRESOURCE(c->lpszName)) {
    name = zv::U16ToMultiByte(CP_ACP, std::u16string_view(c->lpszName, zv::StrLenN(c->lpszName, kMaxText + 1)));
    cs.lpszName = name.c_str();
  }
  if (c->lpszClass && !IS_INTRESOURCE(c->lpszClass)) {
    cls = zv::U16ToMultiByte(CP_ACP, c->lpszClass);
    cs.lpszClass = cls.c_str();
  }
  return proc(h, msg, w, reinterpret_cast<LPARAM>(&cs));
}

// An ANSI message to a Unicode procedure.
LRESULT AtoW(WNDPROC proc, HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (IsCharMessage(msg)) return CharAtoW(proc, h, msg, w, l);
  if (msg == WM_NCCREATE || msg == WM_CREATE) return CreateAtoW(proc, h, msg, w, l);
  if (msg == WM_GETTEXTLENGTH) {
    // A Unicode length says nothing certain about the byte count, so the text is fetched and
    // converted. Three characters of two bytes each give n = 3, a buffer of 4 and a result of 6.
    LRESULT n = proc(h, WM_GETTEXTLENGTH, 0, 0);
    if (n <= 0) return n;
    std::u16string text(static_cast<size_t>(std::min<LRESULT>(n, kMaxText)) + 1, u'\0');
    LRESULT got = proc(h, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    if (got < 0) got = 0;
    // The procedure's own count is not relied on beyond the buffer: the last element stays
    // reserved for the terminator.
    text.resize(std::min(static_cast<size_t>(got), text.size() - 1));
    return static_cast<LRESULT>(zv::U16ToMultiByte(CP_ACP, text).size());
  }
  const TextMessage entry = KindFor(msg, h);
  switch (entry.kind) {
    case TextKind::kIndexedLength: {
      // The ANSI length: the text read and converted.
      LRESULT n = proc(h, msg, w, l);
      if (n <= 0) return n;
      std::u16string text(static_cast<size_t>(std::min<LRESULT>(n, kMaxText)) + 1, u'\0');
      LRESULT got = proc(h, entry.companion, w, reinterpret_cast<LPARAM>(text.data()));
      if (got < 0) return got;
      text.resize(std::min(static_cast<size_t>(got), text.size() - 1));
      return static_cast<LRESULT>(zv::U16ToMultiByte(CP_ACP, text).size());
    }
    // This kind of message carries no buffer size. The caller's buffer must hold the whole
    // converted text and its terminator, so the caller has to size it from the length message,
    // which is converted to the same units above.
    case TextKind::kIndexedOutString: {
      if (!l) return proc(h, msg, w, l);
      LRESULT n = proc(h, entry.companion, w, 0);
      // A negative answer is the procedure's error code and goes back unchanged, with the caller's
      // buffer untouched.
      if (n < 0) return n;
      std::u16string text(static_cast<size_t>(std::min<LRESULT>(n, kMaxText)) + 1, u'\0');
      LRESULT got = proc(h, msg, w, reinterpret_cast<LPARAM>(text.data()));
      if (got < 0) return got;
      text.resize(std::min(static_cast<size_t>(got), text.size() - 1));
      const std::string a = zv::U16ToMultiByte(CP_ACP, text);
      std::memcpy(reinterpret_cast<char*>(l), a.c_str(), a.size() + 1);
      return static_cast<LRESULT>(a.size());
    }
    case TextKind::kInString: {
      if (!l) return proc(h, msg, w, l);
      const char* a = reinterpret_cast<const char*>(l);
      // Scanning one byte past the limit tells a text that just fits from one that is too long.
      // The latter is refused without calling the procedure.
      const size_t n = strnlen(a, kMaxAnsiText + 1);
      if (n > kMaxAnsiText) return msg == WM_SETTEXT ? FALSE : 0;
      std::u16string wide = zv::MultiByteToU16(CP_ACP, std::string_view(a, n));
      return proc(h, msg, w, reinterpret_cast<LPARAM>(wide.c_str()));
    }
    case TextKind::kOutString: {
      // wParam is the buffer size, terminator included. Read as signed, a size of 0 or below gets
      // 0 and no write.
      const auto size = static_cast<intptr_t>(w);
      if (!l || size <= 0) return 0;
      size_t cap = std::min(static_cast<size_t>(size), kMaxText + 1);
      if (msg == WM_GETTEXT) {
        // No larger than the text: a big buffer costs nothing.
        const LRESULT n = proc(h, WM_GETTEXTLENGTH, 0, 0);
        // A 5-character text asked for with a 100-byte buffer needs cap 6, not 100. A negative
        // length leaves the cap as it was.
        if (n >= 0) cap = std::min(cap, static_cast<size_t>(n) + 1);
      }
      std::u16string wide(cap, u'\0');
      LRESULT got = proc(h, msg, cap, reinterpret_cast<LPARAM>(wide.data()));
      if (got < 0) got = 0;
      wide.resize(std::min(static_cast<size_t>(got), cap - 1));
      return static_cast<LRESULT>(
          CopyAnsi(reinterpret_cast<char*>(l), static_cast<size_t>(size), zv::U16ToMultiByte(CP_ACP, wide)));
    }
    case TextKind::kNone:
      break;
  }
  return proc(h, msg, w, l);
}

// A Unicode message to an ANSI procedure.
LRESULT WtoA(WNDPROC proc, HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (IsCharMessage(msg)) return CharWtoA(proc, h, msg, w, l);
  if (msg == WM_NCCREATE || msg == WM_CREATE) return CreateWtoA(proc, h, msg, w, l);
  if (msg == WM_GETTEXTLENGTH) {
    LRESULT n = proc(h, WM_GETTEXTLENGTH, 0, 0);
    if (n <= 0) return n;
    std::string text(static_cast<size_t>(std::min<LRESULT>(n, kMaxAnsiText)) + 1, '\0');
    LRESULT got = proc(h, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    if (got < 0) got = 0;
    text.resize(std::min(static_cast<size_t>(got), text.size() - 1));
    return static_cast<LRESULT>(zv::MultiByteToU16(CP_ACP, text).size());
  }
  const TextMessage entry = KindFor(msg, h);
  switch (entry.kind) {
    case TextKind::kIndexedLength: {
      LRESULT n = proc(h, msg, w, l);
      if (n <= 0) return n;
      // The procedure answers in bytes here, so the bound is the ANSI one, and the count returned
      // below is in UTF-16 units.
      std::string text(static_cast<size_t>(std::min<LRESULT>(n, kMaxAnsiText)) + 1, '\0');
      LRESULT got = proc(h, entry.companion, w, reinterpret_cast<LPARAM>(text.data()));
      if (got < 0) return got;
      text.resize(std::min(static_cast<size_t>(got), text.size() - 1));
      return static_cast<LRESULT>(zv::MultiByteToU16(CP_ACP, text).size());
    }
    case TextKind::kIndexedOutString: {
      if (!l) return proc(h, msg, w, l);
      LRESULT n = proc(h, entry.companion, w, 0);
      if (n < 0) return n;
      std::string text(static_cast<size_t>(std::min<LRESULT>(n, kMaxAnsiText)) + 1, '\0');
      LRESULT got = proc(h, msg, w, reinterpret_cast<LPARAM>(text.data()));
      if (got < 0) return got;
      text.resize(std::min(static_cast<size_t>(got), text.size() - 1));
      const std::u16string wide = zv::MultiByteToU16(CP_ACP, text);
      // The count is in bytes and includes the terminator, hence the extra unit before
      // multiplying.
      std::memcpy(reinterpret_cast<char16_t*>(l), wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
      return static_cast<LRESULT>(wide.size());
    }
    case TextKind::kInString: {
      if (!l) return proc(h, msg, w, l);
      const auto* wide = reinterpret_cast<const char16_t*>(l);
      const size_t n = zv::StrLenN(wide, kMaxText + 1);
      if (n > kMaxText) return msg == WM_SETTEXT ? FALSE : 0;
      std::string a = zv::U16ToMultiByte(CP_ACP, std::u16string_view(wide, n));
      return proc(h, msg, w, reinterpret_cast<LPARAM>(a.c_str()));
    }
    case TextKind::kOutString: {
      const auto size = static_cast<intptr_t>(w);
      if (!l || size <= 0) return 0;
      // The caller's size is in characters, and each may need two ANSI bytes: size 10 asks for up
      // to 20 bytes, enough for 9 double-byte characters and a terminator. The size is a positive
      // signed value, so doubling it as size_t cannot wrap.
      size_t cap = std::min(static_cast<size_t>(size) * 2, kMaxAnsiText + 1);
      if (msg == WM_GETTEXT) {
        const LRESULT n = proc(h, WM_GETTEXTLENGTH, 0, 0);
        if (n >= 0) cap = std::min(cap, static_cast<size_t>(n) + 1);
      }
      std::string a(cap, '\0');
      LRESULT got = proc(h, msg, cap, reinterpret_cast<LPARAM>(a.data()));
      if (got < 0) got = 0;
      a.resize(std::min(static_cast<size_t>(got), cap - 1));
      std::u16string wide = zv::MultiByteToU16(CP_ACP, a);
      auto* out = reinterpret_cast<char16_t*>(l);
      // The converted text can still exceed the caller's buffer, for instance when it is all
      // single-byte characters, so it is cut to leave room for the terminator.
      const size_t n = std::min(wide.size(), static_cast<size_t>(size) - 1);
      std::memcpy(out, wide.data(), n * sizeof(char16_t));
      out[n] = u'\0';
      return static_cast<LRESULT>(n);
    }
    case TextKind::kNone:
      break;
  }
  return proc(h, msg, w, l);
}

}  // namespace

// Expects a real procedure, not a handle from ProcFor; ResolveProc turns one into the other first.
// A null procedure answers 0.
LRESULT CallProc(WNDPROC proc, bool procUnicode, HWND h, UINT msg, WPARAM w, LPARAM l, bool msgUnicode) {
  if (!proc) return 0;
  if (procUnicode == msgUnicode) return proc(h, msg, w, l);
  return msgUnicode ? WtoA(proc, h, msg, w, l) : AtoW(proc, h, msg, w, l);
}

// Gives a procedure in the form the asker can use. When the forms differ, the result is a handle
// that must be called through CallWindowProc, not directly. The same procedure and form get the
// same handle again; the entry at index 2 becomes the base + 0x20.
WNDPROC ProcFor(WNDPROC proc, bool procUnicode, bool askerUnicode) {
  if (!proc || procUnicode == askerUnicode) return proc;
  std::lock_guard<std::mutex> lock(g_procMutex);
  auto& entries = ProcEntries();
  size_t i = 0;
  for (; i < entries.size(); ++i)
    if (entries[i].proc == proc && entries[i].unicode == procUnicode) break;
  if (i == entries.size()) entries.push_back({proc, procUnicode});
  return reinterpret_cast<WNDPROC>(kProcHandleBase + (i << 4));
}

// The reverse of ProcFor. A value below the base, or one with any of its low four bits set, is
// taken as a real procedure of the default form. The base + 0x20 gives index 2; an index that was
// not handed out gives a null procedure, which CallProc answers with 0.
void ResolveProc(WNDPROC value, bool defaultUnicode, WNDPROC* proc, bool* unicode) {
  const auto v = reinterpret_cast<uintptr_t>(value);
  if (v >= kProcHandleBase && (v & 0xF) == 0) {
    std::lock_guard<std::mutex> lock(g_procMutex);
    const size_t i = (v - kProcHandleBase) >> 4;
    if (i < ProcEntries().size()) {
      *proc = ProcEntries()[i].proc;
      *unicode = ProcEntries()[i].unicode;
      return;
    }
    *proc = nullptr;
    *unicode = defaultUnicode;
    return;
  }
  *proc = value;
  *unicode = defaultUnicode;
}

void RegisterTextMessage(UINT msg, TextKind kind) { RegisterTextMessage(msg, kind, 0, nullptr); }

void RegisterTextMessage(UINT msg, TextKind kind, UINT companion, bool (*carries)(HWND)) {
  std::lock_guard<std::mutex> lock(g_kindsMutex);
  // The entry is stored before its bit is set, so a thread that sees the bit finds the entry once
  // it has the lock. Registering a message again replaces its entry.
  ExtraKinds()[msg] = TextMessage{kind, companion, carries};
  if (msg < kMarkedBelow) g_marked[msg / 32].fetch_or(1u << (msg % 32), std::memory_order_release);
}

}  // namespace zv::wm

using namespace zv::wm;

// A real procedure carries no record of its form, so it is taken to be Unicode like this call, and
// the message goes through unconverted. Conversion happens when a handle names an ANSI procedure.
LRESULT CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc;
  bool unicode;
  ResolveProc(lpPrevWndFunc, true, &proc, &unicode);
  return CallProc(proc, unicode, hWnd, Msg, wParam, lParam, true);
}

LRESULT CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc;
  bool unicode;
  ResolveProc(lpPrevWndFunc, false, &proc, &unicode);
  return CallProc(proc, unicode, hWnd, Msg, wParam, lParam, false);
}

// The default procedure exists in Unicode form alone, so text and character messages are converted
// on the way in and text results on the way back.
LRESULT DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return CallProc(DefWindowProcW, true, hWnd, Msg, wParam, lParam, false);
}
