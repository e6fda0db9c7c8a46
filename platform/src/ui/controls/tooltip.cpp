// The tooltip control. Tools are windows (TTF_IDISHWND) or rectangles of
// windows; the mouse messages of a tool window reach the tooltip through
// TTM_RELAYEVENT or, with TTF_SUBCLASS, through a subclass of the window.
// A tool under the mouse shows its tip after the initial delay (the reshow
// delay while another tip shows), the tip hides after the autopop delay, a
// button press or when the mouse leaves the tool. Tracked tools (TTF_TRACK)
// show at once where TTM_TRACKPOSITION puts them.
#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/commctrl_tooltip.h"
#include "platform/resources.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser_images.h"
#include "platform/winuser_metrics.h"
#include "ui/controls/bars.h"
#include "ui/controls/controls.h"
#include "ui/controls/look.h"

namespace zv::controls {

namespace {

// Two one-shot uses of window timers drive a tip: kShowTimer runs while a tool is pending and ends
// in Show, kPopTimer runs while an untracked tip shows and ends in Hide. Setting a timer again
// under the same id restarts it instead of adding a second one.
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
// Height of the stem strip above a balloon's body. Measure, Show and Paint all use it, so the
// layout, the window position and the drawing have to change together.
constexpr int kBalloonStem = 12;

// One registered tool, identified by the pair hwnd and id. With TTF_IDISHWND the id is the tool
// window itself and hwnd is the window that gets the notifications; otherwise hwnd serves as both
// and rect is in its client coordinates.
struct Tool {
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  RECT rect{};
  HINSTANCE hinst = nullptr;
  std::u16string text;
  // Set when the text has to be asked for with TTN_GETDISPINFO; text is empty then, until an
  // answer with TTF_DI_SETITEM stores one and clears this.
  bool callback = false;
  LPARAM param = 0;
};

// State of one tooltip window, allocated in WM_NCCREATE and deleted in WM_NCDESTROY. shown and
// pending are indexes into tools, so code that erases a tool must shift or clear them.
struct Tip {
  std::vector<Tool> tools;
  bool active = true;
  int initial = -1, autopop = -1, reshow = -1;  // -1: from the double-click time
  // -1 means no limit, and lines break at line breaks in the text alone; 0 or more turns on word
  // wrapping at that width.
  int maxWidth = -1;
  COLORREF bk, fg;
  RECT margin{0, 0, 0, 0};
  std::u16string title;
  // Either one of the TTI_ codes or an HICON stored as a number; TitleIcon tells them apart.
  WPARAM icon = TTI_NONE;
  HFONT font = nullptr;
  int shown = -1;    // index of the tool whose tip shows
  int pending = -1;  // index of the tool waiting for its delay
  // Set while a TTF_TRACK tip is activated. Relay then ignores the mouse, and Show starts no
  // autopop timer.
  bool tracking = false;
  POINT trackPos{0, 0};
  POINT stem{0, 0};  // where a balloon's stem points (screen)
  std::u16string text;  // the text shown
  // When the pointer last left a shown tip's tool: a tool entered soon after
  // shows its tip after the reshow delay.
  ULONGLONG leftAt = 0;
  // Says whether leftAt holds a time still to be used. The next mouse move that changes the tool
  // clears it, so one departure shortens one delay at most.
  bool left = false;
};

// The Tip pointer lives in the window's extra bytes at offset 0. It is null before WM_NCCREATE and
// after WM_NCDESTROY, which is why code that has sent a message compares Get(h) with its own Tip
// before touching it again.
Tip* Get(HWND h) { return reinterpret_cast<Tip*>(GetWindowLongPtrW(h, 0)); }

// Guards g_tips and g_subclassed. It is not recursive, so it must not be held while a message is
// sent: the receiver may come back into SubclassProc, SubclassFor or ForgetTip, which lock it too.
std::mutex g_mutex;
std::set<HWND> g_tips;
// Subclassed tool windows: their previous procedure and the tooltips that
// want their mouse messages.
struct Subclass {
  WNDPROC previous = nullptr;
  std::vector<HWND> tips;
};
std::map<HWND, Subclass> g_subclassed;

// Stands in for the procedure of a subclassed tool window. It passes mouse messages to the
// interested tooltips first, then hands every message on to the previous procedure.
LRESULT SubclassProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  WNDPROC previous = nullptr;
  std::vector<HWND> tips;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_subclassed.find(h);
    if (it != g_subclassed.end()) {
      previous = it->second.previous;
      // The list is copied so that the relay below runs without the lock and survives tools or
      // tooltips being added or removed meanwhile.
      tips = it->second.tips;
      if (m == WM_NCDESTROY) g_subclassed.erase(it);
    }
  }
  // WM_MOUSELEAVE lies outside the WM_MOUSEFIRST to WM_MOUSELAST range and needs its own test;
  // without it tips would stay up when the pointer leaves the window.
  if ((m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || m == WM_MOUSELEAVE) {
    // Relay reads just the window, the message and lParam, so the time and point of the MSG stay
    // zero.
    MSG msg{};
    msg.hwnd = h;
    msg.message = m;
    msg.wParam = w;
    msg.lParam = l;
    for (HWND tip : tips)
      if (IsWindow(tip)) SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
  }
  // WM_NCDESTROY is the last message of a window. The map entry is already gone, so the old
  // procedure is put back before it gets this message, and a reused handle starts without stale
  // data.
  if (m == WM_NCDESTROY && previous) SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
  return previous ? CallWindowProcW(previous, h, m, w, l) : DefWindowProcW(h, m, w, l);
}

// Makes the window's mouse messages reach the tip. A window is subclassed once however many tools
// or tooltips it has; later calls just add the tip to the list, and a tip already there is not
// added twice, which would relay each message to it twice.
void SubclassFor(HWND tip, HWND window) {
  if (!IsWindow(window)) return;
  std::unique_lock<std::mutex> lock(g_mutex);
  auto it = g_subclassed.find(window);
  if (it != g_subclassed.end()) {
    if (std::find(it->second.tips.begin(), it->second.tips.end(), tip) == it->second.tips.end())
      it->second.tips.push_back(tip);
    return;
  }
  // The entry is made before the procedure is swapped, so SubclassProc finds the tip from its
  // first message on.
  g_subclassed[window].tips.push_back(tip);
  // Released around the swap because SubclassProc locks the same mutex when a message arrives.
  lock.unlock();
  auto previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc)));
  lock.lock();
  g_subclassed[window].previous = previous;
}

// Drops a dying tooltip from both registries. The tool windows stay subclassed, perhaps with an
// empty list, until they are destroyed: another subclass may have been put on top since.
void ForgetTip(HWND tip) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_tips.erase(tip);
  for (auto& [window, sub] : g_subclassed) sub.tips.erase(std::remove(sub.tips.begin(), sub.tips.end(), tip), sub.tips.end());
}

// Gives a delay in milliseconds, falling back on the double-click time for values that are
// negative. With a double-click time of 500 the defaults are 500 initial, 5000 autopop and 100
// reshow.
int Delay(const Tip& t, int which) {
  const int base = static_cast<int>(GetDoubleClickTime());
  switch (which) {
    case TTDT_INITIAL:
      return t.initial >= 0 ? t.initial : base;
    case TTDT_AUTOPOP:
      return t.autopop >= 0 ? t.autopop : base * 10;
    case TTDT_RESHOW:
      return t.reshow >= 0 ? t.reshow : base / 5;
    default:
      return 0;
  }
}

HWND ToolWindow(const Tool& tool) {
  return (tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) : tool.hwnd;
}

// Info is the ANSI or Unicode tool structure; both have the hwnd and uId that make up the key.
// Returns -1 for a null structure or an unknown tool.
template <class Info>
int Find(const Tip& t, const Info* ti) {
  if (!ti) return -1;
  for (size_t i = 0; i < t.tools.size(); ++i)
    if (t.tools[i].hwnd == ti->hwnd && t.tools[i].id == ti->uId) return static_cast<int>(i);
  return -1;
}

// Callers may pass older, shorter structures. Anything below the first version's size is refused,
// and the fields added later are guarded separately by a test against the second version's size.
template <class Info>
bool SizeOk(const Info* ti, size_t v1) {
  return ti && ti->cbSize >= v1;
}

// Replaces the tool's text from lpszText, which can be the callback marker, a string resource id
// or a real string. A resource id without a module, or a null pointer, leaves the text empty, and
// a tool with empty text shows no tip.
template <class Info>
void TextFrom(Tool& tool, const Info* ti, bool ansi) {
  tool.callback = false;
  tool.text.clear();
  if (ansi) {
    auto p = reinterpret_cast<const char*>(ti->lpszText);
    if (p == reinterpret_cast<const char*>(LPSTR_TEXTCALLBACKA)) {
      tool.callback = true;
    } else if (p && ti->hinst && IS_INTRESOURCE(p)) {
      char16_t buf[1024] = {};
      LoadStringW(ti->hinst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(p)), buf, 1024);
      tool.text = buf;
    } else if (p && !IS_INTRESOURCE(p)) {
      tool.text = zv::bars::FromAnsi(p);
    }
  } else {
    auto p = reinterpret_cast<const char16_t*>(ti->lpszText);
    // The marker is the pointer value -1. It must be tested first, because it does not count as a
    // resource id and would otherwise be read as a string.
    if (p == reinterpret_cast<const char16_t*>(LPSTR_TEXTCALLBACKW)) {
      tool.callback = true;
    } else if (p && ti->hinst && IS_INTRESOURCE(p)) {
      // Zeroed so that a failed load gives an empty text. Longer resources are cut to 1023
      // characters.
      char16_t buf[1024] = {};
      LoadStringW(ti->hinst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(p)), buf, 1024);
      tool.text = buf;
    } else if (p && !IS_INTRESOURCE(p)) {
      tool.text = p;
    }
  }
}

template <class Info>
Tool ToolFrom(const Info* ti, bool ansi, size_t v2) {
  Tool tool;
  tool.flags = ti->uFlags;
  tool.hwnd = ti->hwnd;
  tool.id = ti->uId;
  tool.rect = ti->rect;
  tool.hinst = ti->hinst;
  // lParam exists from the second structure version on; reading it from a shorter structure would
  // run past the caller's memory.
  if (ti->cbSize >= v2) tool.param = ti->lParam;
  TextFrom(tool, ti, ansi);
  return tool;
}

// Asks `to` for a callback tool's text with TTN_GETDISPINFO in the form of
// DispInfo (ANSI or Unicode); the text, and in *flags the flags it left.
// The tool is read before the question only: the answer may remove it.
template <class DispInfo, class ToText>
std::u16string AskText(HWND h, HWND to, const Tool& tool, UINT code, ToText toText, UINT* flags) {
  DispInfo di{};
  di.hdr.hwndFrom = h;
  di.hdr.idFrom = tool.id;
  di.hdr.code = code;
  // The owner may write into szText, point lpszText at a string of its own, or set hinst with a
  // resource id; the code after the send handles all three.
  di.lpszText = di.szText;
  di.uFlags = tool.flags;
  di.lParam = tool.param;
  SendMessageW(to, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&di));
  // Ends the 80-character buffer even if the owner filled it without a terminator.
  di.szText[79] = 0;
  std::u16string text;
  if (di.hinst && IS_INTRESOURCE(di.lpszText)) {
    char16_t buf[1024] = {};
    LoadStringW(di.hinst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(di.lpszText)), buf, 1024);
    text = buf;
  } else if (di.lpszText && !IS_INTRESOURCE(di.lpszText)) {
    text = toText(di.lpszText);
  }
  *flags = di.uFlags;
  return text;
}

// The text of a tool, asking its window for callback texts.
std::u16string TextOf(HWND h, Tip& t, int index) {
  // A reference into the vector, which the messages sent below can invalidate. That is why the
  // storing step indexes the vector again.
  Tool& tool = t.tools[static_cast<size_t>(index)];
  if (!tool.callback) return tool.text;
  HWND to = tool.hwnd;
  if (!to) return {};
  // The owner says which form it wants, whichever form the tool was registered with.
  const bool ansi = SendMessageW(to, WM_NOTIFYFORMAT, reinterpret_cast<WPARAM>(h), NF_QUERY) == NFR_ANSI;
  std::u16string text;
  UINT flags = 0;
  if (ansi)
    text = AskText<NMTTDISPINFOA>(h, to, tool, TTN_GETDISPINFOA, [](const char* p) { return zv::bars::FromAnsi(p); },
                                  &flags);
  else
    text = AskText<NMTTDISPINFOW>(h, to, tool, TTN_GETDISPINFOW, zv::bars::FromWide, &flags);
  // The window may have removed the tool while it was asked.
  Tip* now = Get(h);
  // Get(h) is compared first, so t is not read if the owner destroyed the tooltip while answering.
  // TTF_DI_SETITEM asks to keep the text: the tool stops being a callback tool and its owner is
  // not asked again.
  if (now == &t && index < static_cast<int>(t.tools.size()) && (flags & TTF_DI_SETITEM)) {
    t.tools[static_cast<size_t>(index)].text = text;
    t.tools[static_cast<size_t>(index)].callback = false;
  }
  return text;
}

bool IsBalloon(HWND h) { return (zv::bars::Style(h) & TTS_BALLOON) != 0; }

// Makes a bold copy of the tip's font. The caller owns it, and must select another font into the
// DC before deleting it.
HFONT TitleFont(const Tip& t) {
  LOGFONTW lf{};
  GetObjectW(zv::look::FontOr(t.font), sizeof(lf), &lf);
  lf.lfWeight = FW_BOLD;
  return CreateFontIndirectW(&lf);
}

// The text as the tip shows it: without TTS_NOPREFIX it ends at a tab and
// loses its & prefixes ("&&" shows one &).
std::u16string Shown(HWND h, const std::u16string& text) {
  if (zv::bars::Style(h) & TTS_NOPREFIX) return text;
  std::u16string out;
  for (size_t i = 0; i < text.size() && text[i] != u'\t'; ++i) {
    if (text[i] == u'&') {
      if (i + 1 < text.size() && text[i + 1] == u'&') out.push_back(u'&');
      if (i + 1 < text.size() && text[i + 1] == u'&') ++i;
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

UINT TextFormat(const Tip& t) {
  // DT_NOPREFIX because Shown has already dealt with the prefixes; DrawTextW would otherwise
  // swallow an & that was meant to be seen. Measure and Paint share these flags so that the lines
  // break at the same places.
  UINT f = DT_LEFT | DT_TOP | DT_NOPREFIX;
  if (t.maxWidth >= 0) f |= DT_WORDBREAK;
  return f;
}

// The stock icons loaded here are shared, and a value outside the TTI_ codes is the caller's own
// handle, so the result must not be destroyed.
HICON TitleIcon(const Tip& t) {
  switch (t.icon) {
    case TTI_NONE:
      return nullptr;
    case TTI_INFO:
    case TTI_INFO_LARGE:
      return LoadIconW(nullptr, IDI_INFORMATION);
    case TTI_WARNING:
    case TTI_WARNING_LARGE:
      return LoadIconW(nullptr, IDI_WARNING);
    case TTI_ERROR:
    case TTI_ERROR_LARGE:
      return LoadIconW(nullptr, IDI_ERROR);
    default:
      return reinterpret_cast<HICON>(t.icon);
  }
}

// The text's and title's rectangles inside a tip window of the returned size.
SIZE Measure(HWND h, const Tip& t, RECT* textRc, RECT* titleRc) {
  HDC dc = CreateCompatibleDC(nullptr);
  // The right edge is the wrapping width for DT_CALCRECT. With no maximum width it starts at 0 and
  // the call widens it to the longest line.
  RECT tr{0, 0, t.maxWidth >= 0 ? t.maxWidth : 0, 0};
  HGDIOBJ old = SelectObject(dc, zv::look::FontOr(t.font));
  if (!t.text.empty())
    DrawTextW(dc, t.text.c_str(), static_cast<int>(t.text.size()), &tr, TextFormat(t) | DT_CALCRECT);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  // An empty text still takes one line of height.
  if (t.text.empty()) tr.bottom = tm.tmHeight;
  RECT title{0, 0, 0, 0};
  const bool balloon = IsBalloon(h);
  if (balloon && !t.title.empty()) {
    HFONT bold = TitleFont(t);
    SelectObject(dc, bold);
    DrawTextW(dc, t.title.c_str(), static_cast<int>(t.title.size()), &title, DT_SINGLELINE | DT_CALCRECT);
    SelectObject(dc, zv::look::FontOr(t.font));
    DeleteObject(bold);
    if (TitleIcon(t)) {
      // Room for a 16-pixel icon and a gap of 6. Paint moves the title text by the same amount.
      title.right += 16 + 6;
      title.bottom = std::max<LONG>(title.bottom, 16);
    }
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  const int pad = balloon ? 8 : 2;
  const int top = balloon ? kBalloonStem : 0;
  const int contentW = std::max(tr.right - tr.left, title.right - title.left);
  int y = top + pad + t.margin.top;
  const int x = pad + t.margin.left;
  if (titleRc) *titleRc = RECT{x, y, x + title.right, y + title.bottom};
  if (title.bottom) y += title.bottom + 4;
  if (textRc) *textRc = RECT{x, y, x + (tr.right - tr.left), y + (tr.bottom - tr.top)};
  y += tr.bottom - tr.top;
  return SIZE{contentW + 2 * pad + t.margin.left + t.margin.right, y + pad + t.margin.bottom};
}

// Hides the tip and sends TTN_POP to the tool's owner. The owner may change the tools or destroy
// the tooltip while handling it, so callers that go on using t must check Get(h) first.
void Hide(HWND h, Tip& t) {
  KillTimer(h, kPopTimer);
  if (t.shown < 0) return;
  // Taken out before shown is reset and the owner is told, as the tool may be gone afterwards.
  const UINT_PTR id = t.tools[static_cast<size_t>(t.shown)].id;
  HWND to = t.tools[static_cast<size_t>(t.shown)].hwnd;
  // Reset before the messages below, so a nested Hide returns early and TTN_POP is sent once.
  t.shown = -1;
  t.tracking = false;
  ShowWindow(h, SW_HIDE);
  NMHDR hdr{h, id, TTN_POP};
  if (to) SendMessageW(to, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&hdr));
}

// A TTF_IDISHWND tool covers its whole window, frame included; a rectangle tool is converted from
// client coordinates corner by corner.
RECT ToolScreenRect(const Tool& tool) {
  RECT r{};
  HWND w = ToolWindow(tool);
  if (tool.flags & TTF_IDISHWND) {
    GetWindowRect(w, &r);
    return r;
  }
  r = tool.rect;
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ClientToScreen(w, &a);
  ClientToScreen(w, &b);
  return RECT{a.x, a.y, b.x, b.y};
}

// Shows the tool's tip: at `at` (screen) when given, else below the cursor
// or centred below the tool (TTF_CENTERTIP).
void Show(HWND h, Tip& t, int index, const POINT* at) {
  KillTimer(h, kShowTimer);
  // The wait is over whatever happens next, even if there turns out to be nothing to show.
  t.pending = -1;
  if (index < 0 || index >= static_cast<int>(t.tools.size())) return;
  std::u16string text = TextOf(h, t, index);
  // Asking for a callback text runs the owner's code, which may have destroyed the tooltip or
  // removed tools.
  if (Get(h) != &t || index >= static_cast<int>(t.tools.size())) return;
  // No text, no tip.
  if (text.empty()) {
    Hide(h, t);
    return;
  }
  t.text = Shown(h, text);
  // A copy, so that it stays valid if a later message changes the vector.
  const Tool tool = t.tools[static_cast<size_t>(index)];
  const SIZE size = Measure(h, t, nullptr, nullptr);
  POINT p{};
  if (at) {
    p = *at;
  } else {
    GetCursorPos(&p);
  }
  t.stem = p;
  int x = p.x, y = p.y;
  if (!at) {
    if (tool.flags & TTF_CENTERTIP) {
      RECT r = ToolScreenRect(tool);
      // A tool from x 100 to 200 with a tip 60 wide gives 150 - 30 = 120.
      x = (r.left + r.right) / 2 - size.cx / 2;
      y = r.bottom;
      t.stem = POINT{(r.left + r.right) / 2, r.bottom};
    } else {
      // Moves the tip down so that the cursor does not cover its text.
      y += 20;
      t.stem.y = y;
    }
  } else if ((tool.flags & TTF_CENTERTIP) && !(tool.flags & TTF_ABSOLUTE)) {
    x -= size.cx / 2;
  }
  // Paint draws the stem's point 24 pixels from the left edge, so with a stem at x 300 the window
  // starts at 276. This replaces the centring done above.
  if (IsBalloon(h)) x = t.stem.x - 2 * kBalloonStem;
  // Set before TTN_SHOW, so messages the owner sends back while handling it already find this tool
  // as the shown one.
  t.shown = index;
  NMHDR hdr{h, tool.id, TTN_SHOW};
  // TRUE: the tool's window placed the tip itself.
  LRESULT placed = tool.hwnd ? SendMessageW(tool.hwnd, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&hdr)) : 0;
  if (Get(h) != &t) return;
  // When the owner placed the tip the position is left alone, but the measured size still applies.
  // SWP_NOACTIVATE keeps the focus where it is.
  SetWindowPos(h, HWND_TOPMOST, x, y, size.cx, size.cy,
               SWP_NOACTIVATE | SWP_SHOWWINDOW | (placed ? SWP_NOMOVE : 0u));
  InvalidateRect(h, nullptr, TRUE);
  if (!t.tracking) SetTimer(h, kPopTimer, static_cast<UINT>(Delay(t, TTDT_AUTOPOP)), nullptr);
}

// The tool under a client point of a window, or -1.
int Hit(const Tip& t, HWND window, POINT p) {
  for (size_t i = 0; i < t.tools.size(); ++i) {
    const Tool& tool = t.tools[i];
    if (tool.flags & TTF_TRACK) continue;
    if (tool.flags & TTF_IDISHWND) {
      if (reinterpret_cast<HWND>(tool.id) == window) return static_cast<int>(i);
    } else if (tool.hwnd == window && zv::bars::Inside(tool.rect, p)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Turns the mouse messages of tool windows into pending, shown and hidden tips. It is reached
// through TTM_RELAYEVENT, sent by the application or by SubclassProc.
void Relay(HWND h, Tip& t, const MSG& m) {
  if (!t.active || t.tracking) return;
  switch (m.message) {
    case WM_MOUSEMOVE: {
      POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
      int index = Hit(t, m.hwnd, p);
      if (index >= 0 && !(zv::bars::Style(h) & TTS_ALWAYSTIP)) {
        // Tips show only over the active window.
        HWND root = GetAncestor(m.hwnd, GA_ROOT);
        // GetActiveWindow knows the calling thread's windows alone, so a window of another thread
        // fails the test as well. The move then counts as being over no tool: a shown tip hides
        // and a pending one is cancelled.
        if (GetActiveWindow() != root) index = -1;
      }
      if (index == t.shown && index >= 0) return;
      // Leaves the running timer alone, so the delay counts from entering the tool and not from
      // the last move.
      if (index == t.pending && index >= 0) return;
      bool wasShown = t.shown >= 0;
      if (wasShown) Hide(h, t);
      // With delays of 500 initial and 100 reshow, a tool entered less than 500 ms after leaving a
      // shown tip's tool waits 100 ms instead of 500.
      if (!wasShown && t.left && GetTickCount64() - t.leftAt < static_cast<ULONGLONG>(Delay(t, TTDT_INITIAL)))
        wasShown = true;
      t.left = false;
      // Hide may have run owner code that destroyed the tooltip.
      if (Get(h) != &t) return;
      KillTimer(h, kShowTimer);
      t.pending = index;
      if (index >= 0) {
        SetTimer(h, kShowTimer, static_cast<UINT>(Delay(t, wasShown ? TTDT_RESHOW : TTDT_INITIAL)), nullptr);
        // The request for WM_MOUSELEAVE is good for one message, so it is made anew for each tool
        // that becomes pending.
        TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, m.hwnd, 0};
        TrackMouseEvent(&tme);
      }
      return;
    }
    case WM_MOUSELEAVE: {
      // Only the window of the tool in hand matters: the pointer may have
      // gone on to another tool already.
      const int index = t.shown >= 0 ? t.shown : t.pending;
      if (index < 0 || ToolWindow(t.tools[static_cast<size_t>(index)]) != m.hwnd) return;
      // Must come before Hide, which clears shown. A tool that was still pending leaves no mark,
      // so the next one waits the full initial delay.
      if (t.shown >= 0) {
        t.left = true;
        t.leftAt = GetTickCount64();
      }
      KillTimer(h, kShowTimer);
      t.pending = -1;
      Hide(h, t);
      return;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
      KillTimer(h, kShowTimer);
      t.pending = -1;
      Hide(h, t);
      return;
    default:
      return;
  }
}

void Paint(HWND h, HDC dc, Tip& t) {
  RECT rc{};
  GetClientRect(h, &rc);
  RECT textRc{}, titleRc{};
  // Worked out again from the current state; the rectangles are not stored between Show and Paint.
  Measure(h, t, &textRc, &titleRc);
  HBRUSH bk = CreateSolidBrush(t.bk);
  if (IsBalloon(h)) {
    FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ oldBrush = SelectObject(dc, bk);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    RoundRect(dc, rc.left, rc.top + kBalloonStem, rc.right, rc.bottom, 12, 12);
    // The point is at x 24 on the top edge and the base spans x 24 to 36. The base reaches one
    // pixel into the body so that no gap shows between them.
    const POINT stem[3] = {{2 * kBalloonStem, rc.top}, {2 * kBalloonStem, rc.top + kBalloonStem + 1},
                           {3 * kBalloonStem, rc.top + kBalloonStem + 1}};
    Polygon(dc, stem, 3);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
  } else {
    FillRect(dc, &rc, bk);
    FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
  }
  DeleteObject(bk);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, t.fg);
  if (IsBalloon(h) && !t.title.empty()) {
    RECT r = titleRc;
    if (HICON icon = TitleIcon(t)) {
      DrawIconEx(dc, r.left, r.top, icon, 16, 16, 0, nullptr, DI_NORMAL);
      r.left += 16 + 6;
    }
    HFONT bold = TitleFont(t);
    HGDIOBJ old = SelectObject(dc, bold);
    DrawTextW(dc, t.title.c_str(), static_cast<int>(t.title.size()), &r, DT_SINGLELINE | DT_LEFT | DT_VCENTER);
    SelectObject(dc, old);
    DeleteObject(bold);
  }
  HGDIOBJ old = SelectObject(dc, zv::look::FontOr(t.font));
  DrawTextW(dc, t.text.c_str(), static_cast<int>(t.text.size()), &textRc, TextFormat(t));
  SelectObject(dc, old);
}

// Writes a tool back into the caller's structure. hwnd and uId are left out because the tool was
// found by them.
template <class Info, class CharT>
void FillInfo(const Tool& tool, Info* ti, size_t v2, int cch) {
  ti->uFlags = tool.flags;
  ti->rect = tool.rect;
  ti->hinst = tool.hinst;
  if (ti->cbSize >= v2) ti->lParam = tool.param;
  if (tool.callback) {
    // The callback marker -1 in the structure's own string type; the caller's buffer is not filled
    // for such a tool.
    ti->lpszText = reinterpret_cast<decltype(ti->lpszText)>(static_cast<intptr_t>(-1));
  } else if (ti->lpszText && !IS_INTRESOURCE(ti->lpszText)) {
    zv::bars::CopyOut(tool.text, reinterpret_cast<CharT*>(ti->lpszText), cch);
  }
}

// Handles the tool messages for both text forms: Info and CharT choose the structure and character
// type, v1 and v2 are that structure's first and second version sizes. A missing or too short
// structure gives 0.
template <class Info, class CharT>
LRESULT ToolMessage(HWND h, Tip& t, UINT m, WPARAM w, LPARAM l, bool ansi, size_t v1, size_t v2) {
  auto* ti = reinterpret_cast<Info*>(l);
  if (!SizeOk(ti, v1)) return 0;
  const int index = Find(t, ti);
  switch (m) {
    case TTM_ADDTOOLW:
    case TTM_ADDTOOLA: {
      Tool tool = ToolFrom(ti, ansi, v2);
      // Adding a known hwnd and id replaces that tool in place, so no duplicates arise and the
      // other indexes stay valid.
      if (index >= 0)
        t.tools[static_cast<size_t>(index)] = tool;
      else
        t.tools.push_back(tool);
      if (tool.flags & TTF_SUBCLASS) SubclassFor(h, ToolWindow(tool));
      return TRUE;
    }
    case TTM_DELTOOLW:
    case TTM_DELTOOLA:
      if (index < 0) return 0;
      if (t.shown == index) Hide(h, t);
      // The TTN_POP handler may have destroyed the tooltip.
      if (Get(h) != &t) return 0;
      if (t.pending == index) {
        KillTimer(h, kShowTimer);
        t.pending = -1;
      }
      t.tools.erase(t.tools.begin() + index);
      // Later tools move down by one: with tool 3 shown, deleting tool 1 makes it tool 2.
      if (t.shown > index) --t.shown;
      if (t.pending > index) --t.pending;
      return 0;
    case TTM_NEWTOOLRECTW:
    case TTM_NEWTOOLRECTA:
      if (index >= 0) t.tools[static_cast<size_t>(index)].rect = ti->rect;
      return 0;
    case TTM_UPDATETIPTEXTW:
    case TTM_UPDATETIPTEXTA:
      if (index < 0) return 0;
      t.tools[static_cast<size_t>(index)].hinst = ti->hinst;
      TextFrom(t.tools[static_cast<size_t>(index)], ti, ansi);
      // A tip on screen takes the new text at once and is resized where it stands; its position
      // and autopop timer are untouched.
      if (t.shown == index) {
        std::u16string text = TextOf(h, t, index);
        if (Get(h) != &t) return 0;
        t.text = Shown(h, text);
        const SIZE size = Measure(h, t, nullptr, nullptr);
        SetWindowPos(h, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    case TTM_GETTEXTW:
    case TTM_GETTEXTA:
      if (index < 0) {
        if (ti->lpszText && w > 0) ti->lpszText[0] = 0;
        return 0;
      }
      if (ti->lpszText) {
        std::u16string text = TextOf(h, t, index);
        // wParam is the size of the caller's buffer in characters; 0 stands for the customary 80.
        zv::bars::CopyOut(text, reinterpret_cast<CharT*>(ti->lpszText), w ? static_cast<int>(w) : 80);
      }
      return 0;
    case TTM_GETTOOLINFOW:
    case TTM_GETTOOLINFOA:
      if (index < 0) return FALSE;
      FillInfo<Info, CharT>(t.tools[static_cast<size_t>(index)], ti, v2, 80);
      return TRUE;
    case TTM_SETTOOLINFOW:
    case TTM_SETTOOLINFOA:
      if (index < 0) return 0;
      // Replaces the whole tool, text and flags included, not just the fields that differ.
      t.tools[static_cast<size_t>(index)] = ToolFrom(ti, ansi, v2);
      if (ti->uFlags & TTF_SUBCLASS) SubclassFor(h, ToolWindow(t.tools[static_cast<size_t>(index)]));
      return 0;
    case TTM_TRACKACTIVATE:
      if (w) {
        if (index < 0) return 0;
        // Ends any tip that is up first. Hide also clears tracking, so the flag has to be set
        // after it and before Show, which reads it to decide on the autopop timer.
        Hide(h, t);
        if (Get(h) != &t) return 0;
        t.tracking = true;
        Show(h, t, index, &t.trackPos);
      } else if (t.tracking) {
        Hide(h, t);
      }
      return 0;
    default:
      return 0;
  }
}

// The window procedure. Creation and destruction are handled first because they manage the Tip;
// everything after the null check can rely on t.
LRESULT TooltipProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  Tip* t = Get(h);
  switch (m) {
    case WM_NCCREATE: {
      Tip* fresh = new Tip;
      fresh->bk = GetSysColor(COLOR_INFOBK);
      fresh->fg = GetSysColor(COLOR_INFOTEXT);
      SetWindowLongPtrW(h, 0, reinterpret_cast<LONG_PTR>(fresh));
      // A tooltip is a popup without a frame of its own.
      LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
      SetWindowLongPtrW(h, GWL_STYLE, (style & ~static_cast<LONG_PTR>(WS_CHILD | WS_BORDER | WS_CAPTION)) | WS_POPUP);
      {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_tips.insert(h);
      }
      return DefWindowProcW(h, m, w, l);
    }
    case WM_NCDESTROY:
      // Unregistered before the Tip is deleted, so TooltipShown and SubclassProc no longer find
      // this window. The slot is then cleared, which makes the Get(h) checks of calls still on the
      // stack fail.
      ForgetTip(h);
      delete t;
      SetWindowLongPtrW(h, 0, 0);
      return DefWindowProcW(h, m, w, l);
    default:
      break;
  }
  // Windows sends some messages, such as WM_GETMINMAXINFO, before WM_NCCREATE.
  if (!t) return DefWindowProcW(h, m, w, l);
  switch (m) {
    case TTM_ADDTOOLW:
    case TTM_DELTOOLW:
    case TTM_NEWTOOLRECTW:
    case TTM_UPDATETIPTEXTW:
    case TTM_GETTEXTW:
    case TTM_GETTOOLINFOW:
    case TTM_SETTOOLINFOW:
      return ToolMessage<TTTOOLINFOW, char16_t>(h, *t, m, w, l, false, TTTOOLINFOW_V1_SIZE, TTTOOLINFOW_V2_SIZE);
    case TTM_ADDTOOLA:
    case TTM_DELTOOLA:
    case TTM_NEWTOOLRECTA:
    case TTM_UPDATETIPTEXTA:
    case TTM_GETTEXTA:
    case TTM_GETTOOLINFOA:
    case TTM_SETTOOLINFOA:
      return ToolMessage<TTTOOLINFOA, char>(h, *t, m, w, l, true, TTTOOLINFOA_V1_SIZE, TTTOOLINFOA_V2_SIZE);
    case TTM_TRACKACTIVATE:
      // Deactivation needs no tool structure, so it is handled before ToolMessage, which would
      // refuse a null lParam.
      if (!w) {
        if (t->tracking) Hide(h, *t);
        return 0;
      }
      return ToolMessage<TTTOOLINFOW, char16_t>(h, *t, m, w, l, false, TTTOOLINFOW_V1_SIZE, TTTOOLINFOW_V2_SIZE);
    case TTM_TRACKPOSITION:
      // The coordinates are signed 16-bit halves; they are negative on monitors left of or above
      // the primary one.
      t->trackPos = POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      // Goes through the whole of Show again, so each move measures the tip anew, asks for
      // callback texts and sends TTN_SHOW.
      if (t->tracking && t->shown >= 0) Show(h, *t, t->shown, &t->trackPos);
      return 0;
    case TTM_GETTOOLCOUNT:
      return static_cast<LRESULT>(t->tools.size());
    case TTM_ACTIVATE:
      t->active = w != 0;
      if (!t->active) {
        KillTimer(h, kShowTimer);
        t->pending = -1;
        Hide(h, *t);
      }
      return 0;
    case TTM_SETDELAYTIME: {
      // A signed 16-bit value: the largest delay is 32767 ms, and a negative one restores the
      // default. TTDT_AUTOMATIC with 500 sets 500 initial, 5000 autopop and 100 reshow.
      const int v = static_cast<short>(LOWORD(l));
      switch (w) {
        case TTDT_AUTOMATIC:
          if (v < 0) {
            t->initial = t->autopop = t->reshow = -1;
          } else {
            t->initial = v;
            t->autopop = v * 10;
            t->reshow = v / 5;
          }
          break;
        case TTDT_INITIAL:
          t->initial = v < 0 ? -1 : v;
          break;
        case TTDT_AUTOPOP:
          t->autopop = v < 0 ? -1 : v;
          break;
        case TTDT_RESHOW:
          t->reshow = v < 0 ? -1 : v;
          break;
        default:
          break;
      }
      return 0;
    }
    case TTM_GETDELAYTIME:
      // TTDT_AUTOMATIC is no delay of its own and is answered with the autopop delay.
      return Delay(*t, static_cast<int>(w == TTDT_AUTOMATIC ? TTDT_AUTOPOP : w));
    case TTM_SETMAXTIPWIDTH: {
      const int old = t->maxWidth;
      t->maxWidth = static_cast<int>(l) < 0 ? -1 : static_cast<int>(l);
      return old;
    }
    case TTM_GETMAXTIPWIDTH:
      return t->maxWidth;
    case TTM_SETTIPBKCOLOR:
      t->bk = static_cast<COLORREF>(w);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case TTM_SETTIPTEXTCOLOR:
      t->fg = static_cast<COLORREF>(w);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case TTM_GETTIPBKCOLOR:
      return static_cast<LRESULT>(t->bk);
    case TTM_GETTIPTEXTCOLOR:
      return static_cast<LRESULT>(t->fg);
    case TTM_SETMARGIN:
      if (l) t->margin = *reinterpret_cast<const RECT*>(l);
      return 0;
    case TTM_GETMARGIN:
      if (l) *reinterpret_cast<RECT*>(l) = t->margin;
      return 0;
    case TTM_SETTITLEW:
    case TTM_SETTITLEA:
      t->icon = w;
      t->title = m == TTM_SETTITLEW ? zv::bars::FromWide(reinterpret_cast<const char16_t*>(l))
                                    : zv::bars::FromAnsi(reinterpret_cast<const char*>(l));
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case TTM_POP:
      KillTimer(h, kShowTimer);
      t->pending = -1;
      Hide(h, *t);
      return 0;
    case TTM_POPUP: {
      // Takes the waiting tool first, then the shown one, and otherwise looks for a tool under the
      // cursor.
      int index = t->pending >= 0 ? t->pending : t->shown;
      if (index < 0) {
        POINT p{};
        GetCursorPos(&p);
        // Sent as a message and not called directly, so that a subclass of the tooltip can name
        // another window.
        HWND under = reinterpret_cast<HWND>(SendMessageW(h, TTM_WINDOWFROMPOINT, 0, reinterpret_cast<LPARAM>(&p)));
        if (under) {
          ScreenToClient(under, &p);
          index = Hit(*t, under, p);
        }
      }
      if (index >= 0) Show(h, *t, index, nullptr);
      return 0;
    }
    case TTM_RELAYEVENT:
      if (l) Relay(h, *t, *reinterpret_cast<const MSG*>(l));
      return 0;
    case TTM_WINDOWFROMPOINT:
      return l ? reinterpret_cast<LRESULT>(WindowFromPoint(*reinterpret_cast<const POINT*>(l))) : 0;
    case WM_TIMER:
      if (w == kShowTimer) {
        // Window timers repeat until killed.
        KillTimer(h, kShowTimer);
        if (t->pending >= 0) Show(h, *t, t->pending, nullptr);
      } else if (w == kPopTimer) {
        Hide(h, *t);
      }
      return 0;
    case WM_SETFONT:
      // The font still belongs to the sender and is never deleted here, so it has to outlive its
      // use by the tooltip.
      t->font = reinterpret_cast<HFONT>(w);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(t->font);
    case WM_NCHITTEST:
      // Lets the mouse through to the window of the same thread beneath, so a tip that lies over
      // its tool does not cut off the tool's mouse messages.
      return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_ERASEBKGND:
      // Paint fills the whole client area itself; erasing first would make it flicker.
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return PaintMessage(h, m, w, [&](HDC dc) { Paint(h, dc, *t); });
    default:
      return DefWindowProcW(h, m, w, l);
  }
}

// The class is registered as a side effect of initializing this constant at program start. The
// comma drops the result, so the value is true either way.
const bool kRegistered = (RegisterControlClass(TOOLTIPS_CLASSW, TooltipProc, CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS,
                                               IDC_ARROW),
                          true);

}  // namespace

// Reports whether a tooltip shows and, if tip is not null, what it shows. The handle is looked up
// in g_tips first, because the extra bytes of another kind of window must not be taken for a Tip.
bool TooltipShown(HWND tooltip, ShownTip* tip) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_tips.count(tooltip)) return false;
  }
  Tip* t = Get(tooltip);
  if (!t || t->shown < 0 || !IsWindowVisible(tooltip)) return false;
  if (tip) {
    tip->text = t->text;
    tip->title = IsBalloon(tooltip) ? t->title : std::u16string();
    // Larger values are icon handles, which have no code and are reported as -1.
    tip->icon = t->icon <= TTI_ERROR_LARGE ? static_cast<int>(t->icon) : -1;
    tip->balloon = IsBalloon(tooltip);
    tip->toolId = t->tools[static_cast<size_t>(t->shown)].id;
    GetWindowRect(tooltip, &tip->rect);
  }
  return true;
}

std::vector<HWND> ShownTooltips() {
  std::vector<HWND> all;
  {
    // The handles are copied under the lock and checked after it is released, because TooltipShown
    // locks the same mutex and would otherwise deadlock.
    std::lock_guard<std::mutex> lock(g_mutex);
    all.assign(g_tips.begin(), g_tips.end());
  }
  std::vector<HWND> shown;
  for (HWND h : all)
    if (TooltipShown(h, nullptr)) shown.push_back(h);
  return shown;
}

}  // namespace zv::controls
