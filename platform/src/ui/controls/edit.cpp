// The Edit class: single- and multi-line text with a selection, the caret
// moved by keys and the mouse, password display, read-only and number-only
// controls, the text limit (32767 by default), cut, copy and paste through
// the process's clipboard, EN_UPDATE then EN_CHANGE after each change, and
// balloon tips (title, text and icon) until the next key or focus change.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_text.h"
#include "platform/winuser.h"
#include "platform/winuser_metrics.h"
#include "ui/controls/controls.h"
#include "ui/controls/look.h"
#include "ui/wm/wm_internal.h"

namespace zv::controls {

namespace {

// Keeps an edit control's text and selection in one heap object per window and changes them in
// answer to window messages. EditProc finds that object in the window's first slot and passes keys
// to KeyDown, characters to Char and mouse points to HitTest. User edits and EM_REPLACESEL meet in
// Replace, which applies the limit and tells the parent, while plain caret moves go through
// MoveCaret. Both only invalidate the window; Paint then draws the text and places the system
// caret. Balloon tips live apart from this, in a map by window handle under a mutex, where
// ShownBalloon can read them.
constexpr size_t kDefaultLimit = 32767;
constexpr int kMargin = 1;

std::mutex g_mu;
// At most one tip for each control; guarded by g_mu. An entry goes away through HideBalloon, which
// WM_NCDESTROY also calls so that none outlives its window.
std::map<HWND, Balloon> g_balloons;

// The state of one control, made at WM_NCCREATE and deleted at WM_NCDESTROY. Positions count
// char16_t units in text and lie from 0 to text.size(); code that shortens or replaces the text
// must reset anchor and caret with it.
struct Edit {
  std::u16string text;
  size_t anchor = 0;  // the selection's fixed end
  size_t caret = 0;   // its moving end
  size_t limit = kDefaultLimit;
  // Zero shows the text as it is. A multi-line control ignores the character.
  char16_t password = 0;
  bool modified = false;
  bool focus = false;
  bool dragging = false;
  bool hasCaret = false;    // the thread's caret is ours
  bool caretShown = false;
  HFONT font = nullptr;
  int leftMargin = kMargin;   // EM_SETMARGINS: where text starts
  int rightMargin = kMargin;  // and the space kept after it
  // A paint's masked text and line starts, kept between paints for their storage.
  std::u16string masked;
  std::vector<size_t> paintStarts;
};

Edit* Get(HWND h) { return reinterpret_cast<Edit*>(GetWindowLongPtrW(h, 0)); }
DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE)); }
bool Multi(HWND h) { return (Style(h) & ES_MULTILINE) != 0; }

// The caret may lie before the anchor, as after Shift+Left, so code that needs an ordered range
// takes it from SelStart and SelEnd.
size_t SelStart(const Edit& e) { return std::min(e.anchor, e.caret); }
size_t SelEnd(const Edit& e) { return std::max(e.anchor, e.caret); }

// SendMessageW returns only when the parent has handled the code, and the handler may destroy this
// control. After a call, use the Edit object again only once Get(h) has shown that it is still
// there.
void Notify(HWND h, WORD code) {
  if (HWND parent = GetParent(h))
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), code), reinterpret_cast<LPARAM>(h));
}

void HideBalloon(HWND h) {
  bool had;
  {
    // The lock covers only the map. It is released before the window call, since g_mu is not
    // recursive and a path from there back to ShownBalloon would deadlock.
    std::lock_guard<std::mutex> lock(g_mu);
    had = g_balloons.erase(h) > 0;
  }
  if (had) InvalidateRect(h, nullptr, FALSE);
}

// Replaces the selection with `in` (cut to the limit); false when nothing
// could go in.
bool Replace(HWND h, Edit& e, std::u16string in, bool notify) {
  const DWORD style = Style(h);
  if (!(style & ES_MULTILINE)) {
    // A single line keeps what comes before a line break.
    size_t br = in.find_first_of(u"\r\n");
    if (br != std::u16string::npos) in.resize(br);
  }
  // Only the ASCII letters change case; other characters go in as they are.
  if (style & ES_UPPERCASE)
    for (char16_t& c : in) c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  if (style & ES_LOWERCASE)
    for (char16_t& c : in) c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
  const size_t start = SelStart(e), end = SelEnd(e);
  // Room counts the selected text as already gone: limit 10, 8 characters and 3 of them selected
  // leave 10 - 5 = 5. The comparison comes first because text set by WM_SETTEXT may be longer than
  // the limit, and the unsigned subtraction would then wrap to a huge number.
  const size_t room = e.limit > e.text.size() - (end - start) ? e.limit - (e.text.size() - (end - start)) : 0;
  bool cut = false;
  if (in.size() > room) {
    in.resize(room);
    cut = true;
  }
  // Empty input over a selection is not a failure but a deletion; Delete, Backspace and cut all
  // work by passing an empty string.
  if (in.empty() && start == end) {
    if (cut && notify) Notify(h, EN_MAXTEXT);
    return false;
  }
  e.text.replace(start, end - start, in);
  // Both ends move behind the new text, so nothing stays selected and no position points past the
  // end.
  e.anchor = e.caret = start + in.size();
  e.modified = true;
  InvalidateRect(h, nullptr, FALSE);
  if (notify) {
    // From here on only h and locals are used, since a handler of any of these notifications may
    // have destroyed the control and its Edit.
    Notify(h, EN_UPDATE);
    Notify(h, EN_CHANGE);
    if (cut) Notify(h, EN_MAXTEXT);
  }
  return true;
}

// The masked string is as long as the text, so a position found in one is valid in the other.
// HitTest relies on this.
std::u16string Shown(HWND h, const Edit& e) {
  if (e.password && !Multi(h)) return std::u16string(e.text.size(), e.password);
  return e.text;
}

// Line starts of the text (multi-line: after each CR LF or LF) into *starts.
void FillLineStarts(const std::u16string& t, bool multi, std::vector<size_t>* starts) {
  // There is at least one line, even for empty text, so callers can index starts[0] and take
  // size() - 1. Text ending in a line feed gets a last, empty line.
  starts->assign(1, 0);
  if (!multi) return;
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i] == u'\n') starts->push_back(i + 1);
}

std::vector<size_t> LineStarts(const std::u16string& t, bool multi) {
  std::vector<size_t> starts;
  FillLineStarts(t, multi, &starts);
  return starts;
}

size_t LineEnd(const std::u16string& t, const std::vector<size_t>& starts, size_t line) {
  size_t end = line + 1 < starts.size() ? starts[line + 1] - 1 : t.size();
  if (end > starts[line] && end <= t.size() && end > 0 && end - 1 < t.size() && t[end - 1] == u'\r' &&
      line + 1 < starts.size())
    --end;
  return end;
}

int LineHeight(HDC dc) {
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  // The fallback keeps the height above zero when no metrics can be had; HitTest divides by it.
  return tm.tmHeight > 0 ? static_cast<int>(tm.tmHeight) : 13;
}

int Width(HDC dc, const std::u16string& s, size_t from, size_t to) {
  if (to <= from) return 0;
  SIZE sz{};
  GetTextExtentPoint32W(dc, s.c_str() + from, static_cast<int>(to - from), &sz);
  return sz.cx;
}

// The character position nearest a client point.
size_t HitTest(HWND h, Edit& e, POINT p) {
  HDC dc = GetDC(h);
  HGDIOBJ old = SelectObject(dc, zv::look::FontOr(e.font));
  const std::u16string shown = Shown(h, e);
  std::vector<size_t> starts = LineStarts(shown, Multi(h));
  const int lh = LineHeight(dc);
  size_t line = p.y < kMargin ? 0 : static_cast<size_t>((p.y - kMargin) / lh);
  if (line >= starts.size()) line = starts.size() - 1;
  const size_t from = starts[line], to = LineEnd(shown, starts, line);
  size_t best = from;
  for (size_t i = from; i <= to; ++i) {
    int x = e.leftMargin + Width(dc, shown, from, i);
    if (x <= p.x) best = i;
    if (i < to) {
      int next = e.leftMargin + Width(dc, shown, from, i + 1);
      if (p.x >= x && p.x < next) {
        // The nearer edge wins, with the middle going to the right one: for a character from x =
        // 10 to 18, a click at 13 lands before it and one at 14 after it.
        best = (p.x - x) * 2 >= next - x ? i + 1 : i;
        break;
      }
    }
  }
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  return best;
}

void Paint(HWND h, HDC dc, Edit& e) {
  RECT rc{};
  GetClientRect(h, &rc);
  const bool enabled = IsWindowEnabled(h);
  const bool readOnly = (Style(h) & ES_READONLY) != 0;
  HWND parent = GetParent(h);
  HBRUSH brush = nullptr;
  // The parent may set colours on the DC and answer with a brush. A read-only or disabled control
  // asks as a static does, and without a brush the matching system colour fills in.
  if (parent)
    brush = reinterpret_cast<HBRUSH>(SendMessageW(parent, (enabled && !readOnly) ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC,
                                                  reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h)));
  if (!brush) brush = GetSysColorBrush((enabled && !readOnly) ? COLOR_WINDOW : COLOR_BTNFACE);
  FillRect(dc, &rc, brush);
  HGDIOBJ old = SelectObject(dc, zv::look::FontOr(e.font));
  // Without this the text would paint its own background over the highlight drawn beneath it.
  SetBkMode(dc, TRANSPARENT);
  const bool multi = Multi(h);
  // The mask goes into a kept buffer, so repeated paints can reuse its storage where Shown would
  // build a new string.
  if (e.password && !multi) e.masked.assign(e.text.size(), e.password);
  const std::u16string& shown = e.password && !multi ? e.masked : e.text;
  std::vector<size_t>& starts = e.paintStarts;
  FillLineStarts(shown, multi, &starts);
  const int lh = LineHeight(dc);
  const size_t s0 = SelStart(e), s1 = SelEnd(e);
  const bool showSel = e.focus || (Style(h) & ES_NOHIDESEL);
  HBRUSH hi = GetSysColorBrush(COLOR_HIGHLIGHT);
  for (size_t line = 0; line < starts.size(); ++line) {
    const size_t from = starts[line], to = LineEnd(shown, starts, line);
    const int y = kMargin + static_cast<int>(line) * lh;
    if (y > rc.bottom) break;
    // Runs: before, inside and after the selection.
    const size_t cuts[4] = {from, std::clamp(s0, from, to), std::clamp(s1, from, to), to};
    int x = e.leftMargin;
    for (int run = 0; run < 3; ++run) {
      const size_t a = cuts[run], b = cuts[run + 1];
      if (b <= a) continue;
      const int w = Width(dc, shown, a, b);
      const bool selected = run == 1 && showSel;
      if (selected) {
        RECT sr{x, y, x + w, y + lh};
        FillRect(dc, &sr, hi);
      }
      SetTextColor(dc, GetSysColor(!enabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      RECT tr{x, y, x + w + 1, y + lh};
      DrawLineText(dc, shown.c_str() + a, static_cast<int>(b - a), tr, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
      x += w;
    }
  }
  // The caret: a one-pixel bar while focused, shown while nothing is selected.
  if (e.focus) {
    size_t line = 0;
    while (line + 1 < starts.size() && starts[line + 1] <= e.caret) ++line;
    const int x = e.leftMargin + Width(dc, shown, starts[line], std::min(e.caret, shown.size()));
    const int y = kMargin + static_cast<int>(line) * lh;
    if (!e.hasCaret) {
      // The system caret is made here rather than at WM_SETFOCUS because its height is the line
      // height of the selected font. It starts hidden, so caretShown starts false.
      e.hasCaret = CreateCaret(h, nullptr, 1, lh) != FALSE;
      e.caretShown = false;
    }
    SetCaretPos(x, y);
    // ShowCaret and HideCaret count their calls, so each is called only when the state has to
    // change; repeated hides would need as many shows to undo.
    if (s0 == s1 && !e.caretShown) e.caretShown = ShowCaret(h) != FALSE;
    if (s0 != s1 && e.caretShown) e.caretShown = !HideCaret(h);
  }
  SelectObject(dc, old);
}

// The one way to move the caret by key or mouse. A target beyond the text is cut to its end, so
// callers may overshoot, and with extend false the anchor follows and the selection closes. The
// visible caret moves at the next paint.
void MoveCaret(HWND h, Edit& e, size_t to, bool extend) {
  e.caret = std::min(to, e.text.size());
  if (!extend) e.anchor = e.caret;
  InvalidateRect(h, nullptr, FALSE);
}

void Copy(const Edit& e, HWND h) {
  if (e.password && !Multi(h)) return;  // passwords are not copied
  const size_t s0 = SelStart(e), s1 = SelEnd(e);
  // With nothing selected the clipboard keeps what it had.
  if (s1 > s0) SetClipboardText(e.text.substr(s0, s1 - s0));
}

// True means the key was used, even if nothing changed; false sends it on to DefWindowProcW.
bool KeyDown(HWND h, Edit& e, WPARAM vk) {
  const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  const bool readOnly = (Style(h) & ES_READONLY) != 0;
  std::vector<size_t> starts = LineStarts(e.text, Multi(h));
  size_t line = 0;
  while (line + 1 < starts.size() && starts[line + 1] <= e.caret) ++line;
  switch (vk) {
    case VK_LEFT:
      // Without Shift an arrow first closes a selection at the side it points to and goes no
      // further. Otherwise it takes a CR LF pair in one step: in "a\r\nb", Left from 3 goes to 1
      // and Right from 1 goes to 3, so the caret does not stop inside the pair.
      if (!shift && SelStart(e) != SelEnd(e)) MoveCaret(h, e, SelStart(e), false);
      else MoveCaret(h, e, e.caret == 0 ? 0 : e.caret - ((e.caret >= 2 && e.text[e.caret - 1] == u'\n' && e.text[e.caret - 2] == u'\r') ? 2 : 1), shift);
      return true;
    case VK_RIGHT:
      if (!shift && SelStart(e) != SelEnd(e)) MoveCaret(h, e, SelEnd(e), false);
      else MoveCaret(h, e, e.caret + ((e.caret + 1 < e.text.size() && e.text[e.caret] == u'\r' && e.text[e.caret + 1] == u'\n') ? 2 : 1), shift);
      return true;
    case VK_HOME:
      MoveCaret(h, e, ctrl ? 0 : starts[line], shift);
      return true;
    case VK_END:
      MoveCaret(h, e, ctrl ? e.text.size() : LineEnd(e.text, starts, line), shift);
      return true;
    case VK_UP:
    case VK_DOWN: {
      if (!Multi(h)) return true;
      size_t target = vk == VK_UP ? (line == 0 ? 0 : line - 1) : std::min(line + 1, starts.size() - 1);
      // The column counts characters, not pixels, and is not remembered between moves. In
      // "abcd\r\nef", Down from 4 asks for 6 + 4 = 10 and is held to the line's end, 8; Up from
      // there is column 2 and goes to 2.
      size_t col = e.caret - starts[line];
      MoveCaret(h, e, std::min(starts[target] + col, LineEnd(e.text, starts, target)), shift);
      return true;
    }
    case VK_DELETE:
      if (readOnly) return true;
      if (shift) {  // Shift+Delete cuts
        Copy(e, h);
      } else if (SelStart(e) == SelEnd(e)) {
        if (e.caret >= e.text.size()) return true;
        // Selects the next character, or a whole CR LF, so that the Replace below removes it.
        // Backspace does the same in the other direction.
        e.anchor = e.caret + ((e.caret + 1 < e.text.size() && e.text[e.caret] == u'\r' && e.text[e.caret + 1] == u'\n') ? 2 : 1);
      }
      Replace(h, e, u"", true);
      return true;
    case VK_INSERT:
      if (ctrl) Copy(e, h);
      else if (shift && !readOnly) Replace(h, e, ClipboardText(), true);
      return true;
    default:
      return false;
  }
}

// Takes the characters of WM_CHAR, where Ctrl with a letter arrives as a control code: A is 1, C
// is 3, V is 22 and X is 24. WM_CUT and WM_PASTE also come through here, so they keep the same
// read-only and password rules.
void Char(HWND h, Edit& e, char16_t c) {
  const DWORD style = Style(h);
  const bool readOnly = (style & ES_READONLY) != 0;
  switch (c) {
    case 1:  // Ctrl+A
      e.anchor = 0;
      MoveCaret(h, e, e.text.size(), true);
      return;
    case 3:  // Ctrl+C
      Copy(e, h);
      return;
    case 22:  // Ctrl+V
      if (!readOnly) Replace(h, e, ClipboardText(), true);
      return;
    case 24:  // Ctrl+X
      if (readOnly || (e.password && !Multi(h))) return;
      Copy(e, h);
      Replace(h, e, u"", true);
      return;
    case 8:  // Backspace
      if (readOnly) return;
      if (SelStart(e) == SelEnd(e)) {
        if (e.caret == 0) return;
        e.anchor = e.caret - ((e.caret >= 2 && e.text[e.caret - 1] == u'\n' && e.text[e.caret - 2] == u'\r') ? 2 : 1);
      }
      Replace(h, e, u"", true);
      return;
    case u'\r':
      if (readOnly || !(style & ES_MULTILINE)) return;
      // Enter stores the pair CR LF, which caret moves and deletion treat as one break.
      Replace(h, e, u"\r\n", true);
      return;
    default:
      break;
  }
  // Control codes without a case above, such as Tab and Escape, are dropped here. The digit rule
  // that follows looks at typed characters only.
  if (readOnly || c < 0x20) return;
  if ((style & ES_NUMBER) && (c < u'0' || c > u'9')) return;
  Replace(h, e, std::u16string(1, c), true);
}

// The first switch handles the messages that make and end the Edit, so it must run before the null
// test; the second may then use e freely.
LRESULT EditProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  Edit* e = Get(h);
  switch (m) {
    case WM_NCCREATE: {
      auto* ed = new Edit;
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(l);
      if (cs->style & ES_PASSWORD) ed->password = u'*';
      SetWindowLongPtrW(h, 0, reinterpret_cast<LONG_PTR>(ed));
      if (cs->lpszName) {
        // The window's first text goes straight into the object: no notification is sent and
        // modified stays false.
        ed->text = cs->lpszName;
        if (!(cs->style & ES_MULTILINE)) {
          size_t br = ed->text.find_first_of(u"\r\n");
          if (br != std::u16string::npos) ed->text.resize(br);
        }
      }
      return DefWindowProcW(h, m, w, l);
    }
    case WM_NCDESTROY:
      HideBalloon(h);
      delete e;
      SetWindowLongPtrW(h, 0, 0);
      return DefWindowProcW(h, m, w, l);
    default:
      break;
  }
  // Messages can arrive before WM_NCCREATE has stored the object and after WM_NCDESTROY has
  // cleared the slot.
  if (!e) return DefWindowProcW(h, m, w, l);
  switch (m) {
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      if (Multi(h)) {
        code |= DLGC_WANTALLKEYS;
        // Tab and Escape still belong to the dialog.
        const MSG* msg = reinterpret_cast<const MSG*>(l);
        if (msg && msg->message == WM_KEYDOWN && (msg->wParam == VK_TAB || msg->wParam == VK_ESCAPE)) code &= ~DLGC_WANTALLKEYS;
        // Unless the style asks for Enter, it too is left to the dialog, which can then press its
        // default button.
        if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && !(Style(h) & ES_WANTRETURN))
          code &= ~DLGC_WANTALLKEYS;
      }
      return code;
    }
    case WM_SETTEXT: {
      std::u16string t = l ? std::u16string(reinterpret_cast<const char16_t*>(l)) : std::u16string();
      if (!Multi(h)) {
        size_t br = t.find_first_of(u"\r\n");
        if (br != std::u16string::npos) t.resize(br);
      }
      // DefWindowProcW gets the text already cut at the break, so the window's own text matches
      // the control's.
      DefWindowProcW(h, m, w, reinterpret_cast<LPARAM>(t.c_str()));
      e->text = t;
      e->anchor = e->caret = 0;
      // Text set by the program counts as unmodified, though the parent still hears EN_UPDATE and
      // EN_CHANGE. The limit is not applied here.
      e->modified = false;
      InvalidateRect(h, nullptr, FALSE);
      Notify(h, EN_UPDATE);
      Notify(h, EN_CHANGE);
      return TRUE;
    }
    case WM_GETTEXT: {
      const int max = static_cast<int>(w);
      if (max <= 0 || !l) return 0;
      auto* out = reinterpret_cast<char16_t*>(l);
      // The buffer size includes the terminator: a size of 5 for "hello" copies "hell" and a zero,
      // and answers 4.
      const size_t n = std::min(e->text.size(), static_cast<size_t>(max - 1));
      std::copy(e->text.begin(), e->text.begin() + static_cast<ptrdiff_t>(n), out);
      out[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(e->text.size());
    case EM_GETSEL: {
      const DWORD s0 = static_cast<DWORD>(SelStart(*e)), s1 = static_cast<DWORD>(SelEnd(*e));
      if (w) *reinterpret_cast<DWORD*>(w) = s0;
      if (l) *reinterpret_cast<DWORD*>(l) = s1;
      // Each half of the answer holds 16 bits, so a position of 70000 is answered as 65535; the
      // pointers receive the full values.
      return MAKELONG(std::min<DWORD>(s0, 0xFFFF), std::min<DWORD>(s1, 0xFFFF));
    }
    case EM_SETSEL: {
      // -1 as the start takes the selection away; -1 (or beyond) as the end
      // is the text's end.
      const auto start = static_cast<intptr_t>(static_cast<int>(w));
      const auto end = static_cast<intptr_t>(static_cast<int>(l));
      if (start < 0) {
        e->anchor = e->caret;
      } else {
        const size_t len = e->text.size();
        e->anchor = std::min(static_cast<size_t>(start), len);
        e->caret = end < 0 ? len : std::min(static_cast<size_t>(end), len);
      }
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    }
    case EM_REPLACESEL:
      if (l) Replace(h, *e, reinterpret_cast<const char16_t*>(l), true);
      return 0;
    case EM_LIMITTEXT:
      // Zero asks for the largest limit. Text already longer is not shortened; the limit only
      // holds back what Replace puts in.
      e->limit = w == 0 ? 0x7FFFFFFE : static_cast<size_t>(w);
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(e->limit);
    case EM_SETPASSWORDCHAR:
      e->password = static_cast<char16_t>(w);
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case EM_GETPASSWORDCHAR:
      return e->password;
    case EM_SETREADONLY: {
      DWORD s = Style(h);
      SetWindowLongPtrW(h, GWL_STYLE, w ? (s | ES_READONLY) : (s & ~ES_READONLY));
      InvalidateRect(h, nullptr, FALSE);
      return TRUE;
    }
    case EM_GETMODIFY:
      return e->modified;
    case EM_SETMODIFY:
      e->modified = w != 0;
      return 0;
    case EM_SETMARGINS: {
      // EC_USEFONTINFO takes the default margin here.
      const int left = w == EC_USEFONTINFO ? kMargin : static_cast<int>(static_cast<short>(LOWORD(l)));
      const int right = w == EC_USEFONTINFO ? kMargin : static_cast<int>(static_cast<short>(HIWORD(l)));
      if ((w & EC_LEFTMARGIN) || w == EC_USEFONTINFO) e->leftMargin = std::max(0, left);
      if ((w & EC_RIGHTMARGIN) || w == EC_USEFONTINFO) e->rightMargin = std::max(0, right);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case EM_GETMARGINS:
      return MAKELONG(e->leftMargin, e->rightMargin);
    case EM_GETLINECOUNT:
      return static_cast<LRESULT>(LineStarts(e->text, Multi(h)).size());
    case EM_SHOWBALLOONTIP: {
      const auto* tip = reinterpret_cast<const EDITBALLOONTIP*>(l);
      // The size must match exactly before any other field is read.
      if (!tip || tip->cbStruct != sizeof(EDITBALLOONTIP)) return FALSE;
      Balloon b;
      if (tip->pszTitle) b.title = tip->pszTitle;
      if (tip->pszText) b.text = tip->pszText;
      b.icon = tip->ttiIcon;
      std::lock_guard<std::mutex> lock(g_mu);
      // A new tip takes the place of one already shown for this control.
      g_balloons[h] = std::move(b);
      return TRUE;
    }
    case EM_HIDEBALLOONTIP:
      HideBalloon(h);
      return TRUE;
    case WM_CUT:
      Char(h, *e, 24);
      return 0;
    case WM_COPY:
      Copy(*e, h);
      return 0;
    case WM_PASTE:
      Char(h, *e, 22);
      return 0;
    case WM_CLEAR:
      if (!(Style(h) & ES_READONLY)) Replace(h, *e, u"", true);
      return 0;
    case WM_SETFONT:
      // The handle is only borrowed: the control never deletes it, so its owner must keep the font
      // alive while it is set here.
      e->font = reinterpret_cast<HFONT>(w);
      if (LOWORD(l)) InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(e->font);
    case WM_SETFOCUS:
      e->focus = true;
      InvalidateRect(h, nullptr, FALSE);
      Notify(h, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      e->focus = false;
      // A thread has one caret, so it is given up with the focus. Clearing both flags makes the
      // first paint after the next WM_SETFOCUS create it again.
      if (e->hasCaret) DestroyCaret();
      e->hasCaret = e->caretShown = false;
      HideBalloon(h);
      InvalidateRect(h, nullptr, FALSE);
      Notify(h, EN_KILLFOCUS);
      return 0;
    case WM_KEYDOWN:
      HideBalloon(h);
      if (KeyDown(h, *e, w)) return 0;
      return DefWindowProcW(h, m, w, l);
    case WM_CHAR:
      HideBalloon(h);
      Char(h, *e, static_cast<char16_t>(w));
      return 0;
    case WM_LBUTTONDOWN: {
      SetFocus(h);
      if (Get(h) != e) return 0;  // EN_SETFOCUS may have ended the control
      // Capture keeps the mouse messages coming when the pointer leaves the control, so a drag can
      // go on outside it.
      SetCapture(h);
      e->dragging = true;
      POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      // Without Shift this also puts the anchor at the click, and WM_MOUSEMOVE then extends the
      // selection from there.
      MoveCaret(h, *e, HitTest(h, *e, p), (w & MK_SHIFT) != 0);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (e->dragging) {
        POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        MoveCaret(h, *e, HitTest(h, *e, p), true);
      }
      return 0;
    case WM_LBUTTONUP:
      if (e->dragging) {
        e->dragging = false;
        ReleaseCapture();
      }
      return 0;
    case WM_LBUTTONDBLCLK: {
      // A word: letters and digits around the point.
      POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      size_t at = HitTest(h, *e, p), a = at, b = at;
      // The test takes every character above the space, punctuation included, so a double click in
      // "foo-bar baz" on the first part selects "foo-bar".
      auto word = [](char16_t c) { return c > u' ' && c != u'\r' && c != u'\n'; };
      while (a > 0 && word(e->text[a - 1])) --a;
      while (b < e->text.size() && word(e->text[b])) ++b;
      e->anchor = a;
      MoveCaret(h, *e, b, true);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Another window may take the capture with no button-up arriving here, and the drag must end
      // then too.
      e->dragging = false;
      return 0;
    case WM_ENABLE:
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_ERASEBKGND:
      // Paint fills the whole client area itself, so erasing first would only add flicker.
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return PaintMessage(h, m, w, [&](HDC dc) { Paint(h, dc, *e); });
    default:
      return DefWindowProcW(h, m, w, l);
  }
}

}  // namespace

// Answers whether the control has a tip; balloon may be null when only that is wanted. The copy is
// made under the lock, so the caller's Balloon does not depend on the map afterwards.
bool ShownBalloon(HWND edit, Balloon* balloon) {
  std::lock_guard<std::mutex> lock(g_mu);
  auto it = g_balloons.find(edit);
  if (it == g_balloons.end()) return false;
  if (balloon) *balloon = it->second;
  return true;
}

// Gives an empty string when the clipboard cannot be opened or holds no Unicode text.
std::u16string ClipboardText() {
  std::u16string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    const SIZE_T n = GlobalSize(h) / sizeof(char16_t);
    if (const auto* p = static_cast<const char16_t*>(GlobalLock(h))) {
      // The block can be larger than its text, so reading stops at the first zero, and at the
      // block's size if there is none.
      size_t len = 0;
      while (len < n && p[len]) ++len;
      text.assign(p, len);
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return text;
}

void SetClipboardText(const std::u16string& text) {
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  // The size includes the terminating zero, which the clipboard's text format requires. A block
  // accepted by SetClipboardData belongs to the clipboard from then on and must not be freed here.
  if (HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t))) {
    if (auto* p = static_cast<char16_t*>(GlobalLock(g))) {
      std::memcpy(p, text.c_str(), (text.size() + 1) * sizeof(char16_t));
      GlobalUnlock(g);
      SetClipboardData(CF_UNICODETEXT, g);
    } else {
      GlobalFree(g);
    }
  }
  CloseClipboard();
}

void RegisterEdit() {
  // CS_DBLCLKS is what makes WM_LBUTTONDBLCLK arrive, which the word selection depends on.
  RegisterControlClass(u"Edit", EditProc, CS_DBLCLKS | CS_PARENTDC | CS_GLOBALCLASS, IDC_IBEAM);
  zv::wm::RegisterTextMessage(EM_REPLACESEL, zv::wm::TextKind::kInString);
}

}  // namespace zv::controls
