// Shared pieces of the window manager tests: a class whose procedure logs
// the messages it gets.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/winuser.h"

namespace uiwm_test {

// One logged message: the window's name (its text when it was made) and the
// message.
struct Logged {
  std::string window;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

class Log {
 public:
  static Log& Get() {
    static Log log;
    return log;
  }
  void Name(HWND h, const std::string& name) {
    std::lock_guard<std::mutex> lock(mu_);
    names_[h] = name;
  }
  std::string NameOf(HWND h) {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = names_.find(h);
    return it == names_.end() ? "?" : it->second;
  }
  void Add(HWND h, UINT msg, WPARAM w, LPARAM l) {
    std::string n = NameOf(h);
    std::lock_guard<std::mutex> lock(mu_);
    if (recording_) entries_.push_back({n, msg, w, l});
  }
  void Start() {
    std::lock_guard<std::mutex> lock(mu_);
    entries_.clear();
    recording_ = true;
  }
  std::vector<Logged> Stop() {
    std::lock_guard<std::mutex> lock(mu_);
    recording_ = false;
    return entries_;
  }
  // The entries as "name:MSG" for the messages in `only` (all when empty).
  static std::vector<std::string> Names(const std::vector<Logged>& e, const std::vector<UINT>& only = {}) {
    std::vector<std::string> out;
    for (const Logged& l : e) {
      bool keep = only.empty();
      for (UINT m : only) keep = keep || m == l.msg;
      if (keep) out.push_back(l.window + ":" + MsgName(l.msg));
    }
    return out;
  }
  static std::string MsgName(UINT m) {
    static const std::map<UINT, std::string> names = {
        {WM_CREATE, "CREATE"},           {WM_DESTROY, "DESTROY"},         {WM_MOVE, "MOVE"},
        {WM_SIZE, "SIZE"},               {WM_ACTIVATE, "ACTIVATE"},       {WM_SETFOCUS, "SETFOCUS"},
        {WM_KILLFOCUS, "KILLFOCUS"},     {WM_ENABLE, "ENABLE"},           {WM_SETTEXT, "SETTEXT"},
        {WM_GETTEXT, "GETTEXT"},         {WM_PAINT, "PAINT"},             {WM_CLOSE, "CLOSE"},
        {WM_ERASEBKGND, "ERASEBKGND"},   {WM_SHOWWINDOW, "SHOWWINDOW"},   {WM_GETMINMAXINFO, "GETMINMAXINFO"},
        {WM_WINDOWPOSCHANGING, "POSCHANGING"}, {WM_WINDOWPOSCHANGED, "POSCHANGED"},
        {WM_NCCREATE, "NCCREATE"},       {WM_NCDESTROY, "NCDESTROY"},     {WM_NCCALCSIZE, "NCCALCSIZE"},
        {WM_NCACTIVATE, "NCACTIVATE"},   {WM_PARENTNOTIFY, "PARENTNOTIFY"}, {WM_STYLECHANGING, "STYLECHANGING"},
        {WM_STYLECHANGED, "STYLECHANGED"}, {WM_TIMER, "TIMER"},           {WM_NCPAINT, "NCPAINT"},
        {WM_CHAR, "CHAR"},               {WM_KEYDOWN, "KEYDOWN"},         {WM_KEYUP, "KEYUP"},
        {WM_MOUSEMOVE, "MOUSEMOVE"},     {WM_LBUTTONDOWN, "LBUTTONDOWN"}, {WM_LBUTTONUP, "LBUTTONUP"},
        {WM_LBUTTONDBLCLK, "LBUTTONDBLCLK"}, {WM_MOUSELEAVE, "MOUSELEAVE"}, {WM_MOUSEHOVER, "MOUSEHOVER"}, {WM_SETCURSOR, "SETCURSOR"},
        {WM_NCHITTEST, "NCHITTEST"},     {WM_CAPTURECHANGED, "CAPTURECHANGED"}, {WM_HOTKEY, "HOTKEY"},
        {WM_MOUSEACTIVATE, "MOUSEACTIVATE"}, {WM_MOUSEWHEEL, "MOUSEWHEEL"}, {WM_SYSKEYDOWN, "SYSKEYDOWN"}, {WM_SYSKEYUP, "SYSKEYUP"}, {WM_SYSCHAR, "SYSCHAR"},
        {WM_POWERBROADCAST, "POWERBROADCAST"}, {WM_USER, "USER"}, {WM_APP, "APP"},
    };
    auto it = names.find(m);
    return it == names.end() ? std::to_string(m) : it->second;
  }

 private:
  std::mutex mu_;
  std::map<HWND, std::string> names_;
  std::vector<Logged> entries_;
  bool recording_ = false;
};

// A hook a test may set to answer a message itself (else DefWindowProcW).
using Answer = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>;
inline Answer& CurrentAnswer() {
  static Answer a;
  return a;
}

// The name of the window being made (its first message comes before
// WM_NCCREATE).
inline std::string& PendingName() {
  thread_local std::string name;
  return name;
}

inline LRESULT CALLBACK_LogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_GETMINMAXINFO && !PendingName().empty() && Log::Get().NameOf(h) == "?")
    Log::Get().Name(h, PendingName());
  if (m == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(l);
    if (cs->lpszName) {
      std::string n;
      for (const char16_t* p = cs->lpszName; *p; ++p) n.push_back(static_cast<char>(*p));
      Log::Get().Name(h, n);
    }
  }
  Log::Get().Add(h, m, w, l);
  LRESULT r;
  if (CurrentAnswer() && CurrentAnswer()(h, m, w, l, &r)) return r;
  return DefWindowProcW(h, m, w, l);
}

inline HINSTANCE TestInstance() { return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x7e570000)); }

// Registers the logging class once ("ZvLog"), with CS_DBLCLKS and 32 extra bytes.
inline void RegisterLogClass() {
  static bool done = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = CALLBACK_LogProc;
    wc.cbWndExtra = 32;
    wc.hInstance = TestInstance();
    wc.lpszClassName = u"ZvLog";
    return RegisterClassExW(&wc) != 0;
  }();
  ASSERT_TRUE(done);
}

// Registers a plain class: just the procedure, under `name`. True when made.
inline bool RegisterPlainClass(const char16_t* name, WNDPROC proc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  return RegisterClassExW(&wc) != 0;
}

// A visible popup of the class at (x, y), cx by cy, titled "p".
inline HWND MakePopup(const char16_t* cls, int x, int y, int cx, int cy) {
  return CreateWindowExW(0, cls, u"p", WS_POPUP | WS_VISIBLE, x, y, cx, cy, nullptr, nullptr, nullptr, nullptr);
}

inline HWND Make(const char16_t* name, DWORD style, HWND parent = nullptr, int x = 10, int y = 10, int cx = 200,
                 int cy = 100, DWORD ex = 0, UINT_PTR id = 0) {
  PendingName().clear();
  for (const char16_t* p = name; p && *p; ++p) PendingName().push_back(static_cast<char>(*p));
  return CreateWindowExW(ex, u"ZvLog", name, style, x, y, cx, cy, parent, reinterpret_cast<HMENU>(id),
                         TestInstance(), nullptr);
}

// Runs every queued message of this thread (posted, input, paints, due timers).
inline int Pump(int limit = 1000) {
  MSG m;
  int n = 0;
  while (n < limit && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) break;
    TranslateMessage(&m);
    DispatchMessageW(&m);
    ++n;
  }
  return n;
}

}  // namespace uiwm_test
