// WinHelp and HTML Help: recorded, no viewer.
#include <atomic>
#include <mutex>
#include <cstdio>
#include <string>

#include "platform/htmlhelp.h"
#include "platform/strings.h"
#include "platform/ui_calllog.h"
#include "platform/winuser.h"

namespace {

// Takes the WinHelp and HTML Help calls, writes each to the call log as readable text, and opens
// no help file. The four entry points turn the file name into UTF-16 and pass on whether their
// strings are ANSI; the data argument is then described by command, since the command decides
// whether it is a number, a string, an id list or a struct. WinHelp calls then report success.
// HTML Help calls return null unless this flag is on and the command is one that shows help, in
// which case they return an empty window.
std::atomic<bool> g_opensWindows{false};

// Id pairs read up to the 0, 0 end; at most this many (the list is the
// caller's memory, with no size).
constexpr int kMaxPairs = 256;

std::string Hex(uintptr_t v) {
  // Room for 0x, sixteen hex digits and the ending zero, 19 characters in all.
  char b[24];
  std::snprintf(b, sizeof b, "0x%llx", static_cast<unsigned long long>(v));
  return b;
}

// The values 10, 100, 11, 101, 0, 0 give "10:100 11:101". A null pointer and a list that starts
// with the end pair both give "none".
std::string Pairs(ULONG_PTR data) {
  const auto* ids = reinterpret_cast<const DWORD*>(data);
  if (!ids) return "none";
  std::string out;
  // The count is tested before the memory is read. A pair ends the list only if both halves are
  // zero, so 10, 0 is still printed.
  for (int i = 0; i < kMaxPairs && (ids[2 * i] || ids[2 * i + 1]); ++i) {
    if (!out.empty()) out += ' ';
    out += std::to_string(ids[2 * i]) + ":" + std::to_string(ids[2 * i + 1]);
  }
  return out.empty() ? "none" : out;
}

// The flag must match the entry point called, as it alone decides whether the bytes are read as
// ANSI or UTF-16.
std::string Text(ULONG_PTR data, bool ansi) {
  if (!data) return "none";
  if (ansi) return "\"" + zv::Utf16ToUtf8(zv::MultiByteToU16(CP_ACP, reinterpret_cast<const char*>(data))) + "\"";
  const auto* w = reinterpret_cast<const char16_t*>(data);
  return "\"" + zv::Utf16ToUtf8(std::u16string(w, zv::StrLenN(w, 32768))) + "\"";
}

std::string File(const std::u16string& f) { return "\"" + zv::Utf16ToUtf8(f) + "\""; }

// Data is followed as a pointer only for commands known to pass one. For the rest its bare value
// is printed, as it may not be an address.
std::string WinHelpData(UINT cmd, ULONG_PTR data, bool ansi) {
  switch (cmd) {
    case HELP_CONTEXT:
    case HELP_CONTEXTPOPUP:
    case HELP_SETCONTENTS:
      return "id " + std::to_string(static_cast<DWORD>(data));
    case HELP_KEY:
    case HELP_PARTIALKEY:
    case HELP_COMMAND:
      return "topic " + Text(data, ansi);
    case HELP_WM_HELP:
    case HELP_CONTEXTMENU:
      return "ids " + Pairs(data);
    default:
      return "data " + Hex(data);
  }
}

std::string HtmlHelpData(UINT cmd, DWORD_PTR data, bool ansi) {
  switch (cmd) {
    case HH_DISPLAY_TOPIC:
    case HH_DISPLAY_TOC:
    case HH_DISPLAY_INDEX:
      return "topic " + Text(data, ansi);
    case HH_HELP_CONTEXT:
      return "id " + std::to_string(static_cast<DWORD>(data));
    case HH_TP_HELP_CONTEXTMENU:
    case HH_TP_HELP_WM_HELP:
      return "ids " + Pairs(data);
    // The data is a struct whose text pointer differs between the ANSI and wide forms, so each is
    // read through its own type. The text itself may be null.
    case HH_DISPLAY_TEXT_POPUP: {
      if (!data) return "popup none";
      if (ansi) {
        const auto* p = reinterpret_cast<const HH_POPUPA*>(data);
        return "popup id " + std::to_string(p->idString) + " text " +
               Text(reinterpret_cast<ULONG_PTR>(p->pszText), true);
      }
      const auto* p = reinterpret_cast<const HH_POPUPW*>(data);
      return "popup id " + std::to_string(p->idString) + " text " +
             Text(reinterpret_cast<ULONG_PTR>(p->pszText), false);
    }
    default:
      return "data " + Hex(data);
  }
}

bool ShowsHelp(UINT cmd) {
  return cmd == HH_DISPLAY_TOPIC || cmd == HH_DISPLAY_TOC || cmd == HH_DISPLAY_INDEX || cmd == HH_DISPLAY_SEARCH ||
         cmd == HH_HELP_CONTEXT || cmd == HH_DISPLAY_TEXT_POPUP || cmd == HH_TP_HELP_CONTEXTMENU ||
         cmd == HH_TP_HELP_WM_HELP || cmd == HH_KEYWORD_LOOKUP || cmd == HH_ALINK_LOOKUP;
}

// The stand-in help window of the calling thread.
HWND HelpWindow() {
  // The class is registered once for the process, while each thread gets its own window.
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"HH Parent";
    RegisterClassExW(&wc);
  });
  thread_local HWND window = nullptr;
  // The caller may have destroyed the window since the last call, so the kept handle is tested and
  // a new window made if needed. WS_VISIBLE is not given, so it starts hidden.
  if (!window || !IsWindow(window))
    window = CreateWindowExW(0, u"HH Parent", u"Help", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  return window;
}

HWND HtmlHelpImpl(const char* name, HWND caller, const std::u16string& file, UINT cmd, DWORD_PTR data, bool ansi) {
  // Recorded before any return, so commands that give null are logged too.
  zv::ui::RecordCall(name, "caller " + Hex(reinterpret_cast<uintptr_t>(caller)) + ", file " + File(file) +
                               ", command " + Hex(cmd) + ", " + HtmlHelpData(cmd, data, ansi));
  if (cmd == HH_INITIALIZE || cmd == HH_UNINITIALIZE || cmd == HH_CLOSE_ALL) return nullptr;
  return g_opensWindows.load() && ShowsHelp(cmd) ? HelpWindow() : nullptr;
}

// A null name becomes an empty string and is logged as a pair of quotes.
std::u16string FileW(LPCWSTR f) { return f ? std::u16string(f, zv::StrLenN(f, 32768)) : std::u16string(); }
std::u16string FileA(LPCSTR f) { return f ? zv::MultiByteToU16(CP_ACP, f) : std::u16string(); }

}  // namespace

namespace zv::ui {
// Takes effect for later calls on any thread. Turning it off does not close windows already made.
void SetHtmlHelpOpensWindows(bool opens) { g_opensWindows = opens; }
}  // namespace zv::ui

BOOL WinHelpW(HWND hWndMain, LPCWSTR lpszHelp, UINT uCommand, ULONG_PTR dwData) {
  zv::ui::RecordCall("WinHelpW", "window " + Hex(reinterpret_cast<uintptr_t>(hWndMain)) + ", file " +
                                     File(FileW(lpszHelp)) + ", command " + Hex(uCommand) + ", " +
                                     WinHelpData(uCommand, dwData, false));
  // Success is reported for every command, including those whose data is only logged as a number.
  return TRUE;
}

BOOL WinHelpA(HWND hWndMain, LPCSTR lpszHelp, UINT uCommand, ULONG_PTR dwData) {
  zv::ui::RecordCall("WinHelpA", "window " + Hex(reinterpret_cast<uintptr_t>(hWndMain)) + ", file " +
                                     File(FileA(lpszHelp)) + ", command " + Hex(uCommand) + ", " +
                                     WinHelpData(uCommand, dwData, true));
  return TRUE;
}

HWND HtmlHelpW(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData) {
  return HtmlHelpImpl("HtmlHelpW", hwndCaller, FileW(pszFile), uCommand, dwData, false);
}

HWND HtmlHelpA(HWND hwndCaller, LPCSTR pszFile, UINT uCommand, DWORD_PTR dwData) {
  return HtmlHelpImpl("HtmlHelpA", hwndCaller, FileA(pszFile), uCommand, dwData, true);
}
