// The toolbar. Buttons sit in a row from the left (separators as gaps),
// each the button size (TB_SETBUTTONSIZE, within TB_SETBUTTONWIDTH's limits)
// with its picture from the bitmap strips TB_ADDBITMAP added, centred. A
// click released over an enabled button, or Space or Enter on the hot
// button, toggles a check button (checks a check-group button and unchecks
// the rest of its group) and sends WM_COMMAND (BN_CLICKED) to the parent.
// Keys first go to the parent as NM_KEYDOWN; non-zero keeps them. With
// TBSTYLE_TOOLTIPS the toolbar makes a tooltip whose texts its parent gives.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/commctrl_toolbar.h"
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

using zv::bars::Style;

// The gap in pixels for a separator whose record gives no width of its own.
constexpr int kSeparator = 8;
constexpr int kTop = 2;

// One button or separator. text, when not empty, wins over string, which is an index into
// Toolbar::strings or -1 for none.
struct Button {
  // For a button the index of its picture across all strips; for a separator its width in pixels.
  int bitmap = 0;
  int command = 0;
  BYTE state = 0;
  BYTE style = 0;
  DWORD_PTR data = 0;
  INT_PTR string = -1;
  std::u16string text;  // a text given by pointer
  RECT rc{};
};

// One bitmap with count pictures side by side, answering to the picture numbers first up to first
// + count - 1.
struct Strip {
  HBITMAP bitmap = nullptr;
  // True only for bitmaps loaded here from a resource; those are deleted in WM_NCDESTROY, while a
  // handle passed in by the caller is left alone.
  bool owned = false;
  int first = 0;
  int count = 0;
};

// One toolbar's state, created in WM_NCCREATE and deleted in WM_NCDESTROY. hot and pressed are
// indexes into buttons or -1.
struct Toolbar {
  std::vector<Button> buttons;
  std::vector<Strip> strips;
  // The total promised by all strips so far, and so the first picture number of the next one.
  int images = 0;
  std::vector<std::u16string> strings;
  // The length of one button record as the caller lays it out; AddButtons steps by it and
  // TB_GETBUTTON limits its copy to it.
  UINT structSize = sizeof(TBBUTTON);
  SIZE bitmap{16, 15};
  SIZE button{23, 22};
  // A maxWidth of 0 means no upper limit.
  int minWidth = 0, maxWidth = 0;
  // Shared by mouse and keyboard: hovering on a flat toolbar sets it, the arrow keys move it, and
  // Space or Enter clicks it.
  int hot = -1;
  int pressed = -1;  // the button held by the mouse
  // Whether the mouse is over the pressed button just now; releasing clicks only if it is.
  bool inside = false;
  HWND tooltip = nullptr;
  HFONT font = nullptr;
  // Set while Place resizes the window, so a nested request to place the bar returns at once.
  bool sizing = false;
};

// The pointer lives in the window's extra bytes. It is null before WM_NCCREATE and after
// WM_NCDESTROY, which is why handlers test it again after calling out.
Toolbar* Get(HWND h) { return reinterpret_cast<Toolbar*>(GetWindowLongPtrW(h, 0)); }

bool IsSep(const Button& b) { return (b.style & BTNS_SEP) != 0; }
// The condition for being hot, pressed or clicked; a separator fails it whatever its state bits
// say.
bool Usable(const Button& b) { return !IsSep(b) && (b.state & TBSTATE_ENABLED) && !(b.state & TBSTATE_HIDDEN); }

std::u16string TextOf(const Toolbar& t, const Button& b) {
  if (!b.text.empty()) return b.text;
  if (b.string >= 0 && b.string < static_cast<INT_PTR>(t.strings.size())) return t.strings[static_cast<size_t>(b.string)];
  return {};
}

// The button width after the limits: 23 with limits 40 and 60 gives 40, while limits 0 and 20 give
// 20. With no maximum only the lower limit applies.
int Width(const Toolbar& t) {
  int w = t.button.cx;
  if (t.maxWidth > 0) w = std::clamp(w, t.minWidth, t.maxWidth);
  return std::max(w, t.minWidth);
}

// Runs from left to right in one row. With the default size, a button, a plain separator and a
// button start at 0, 23 and 31, all from y = 2 to 24.
void Layout(HWND h, Toolbar& t) {
  int x = 0;
  for (Button& b : t.buttons) {
    if (b.state & TBSTATE_HIDDEN) {
      // A hidden button keeps its place in the vector, so indexes don't shift, but gets an empty
      // rectangle and moves nothing to its right.
      b.rc = RECT{x, kTop, x, kTop};
      continue;
    }
    const int w = IsSep(b) ? (b.bitmap > 0 ? b.bitmap : kSeparator) : Width(t);
    b.rc = RECT{x, kTop, x + w, kTop + t.button.cy};
    x += w;
  }
  (void)h;
}

// Returns the first button with this command, so if two share one, messages that go by command
// reach only the earlier. Returns -1 when there is none.
int IndexOf(const Toolbar& t, WPARAM command) {
  for (size_t i = 0; i < t.buttons.size(); ++i)
    if (t.buttons[i].command == static_cast<int>(command)) return static_cast<int>(i);
  return -1;
}

// Separators don't count as hits but disabled buttons do, so callers that act on the result also
// ask Usable.
int HitTest(HWND h, Toolbar& t, POINT p) {
  Layout(h, t);
  for (size_t i = 0; i < t.buttons.size(); ++i)
    if (!IsSep(t.buttons[i]) && zv::bars::Inside(t.buttons[i].rc, p)) return static_cast<int>(i);
  return -1;
}

void UpdateTools(HWND h, Toolbar& t) {
  // The handle may come from TB_SETTOOLTIPS and its window may have been destroyed elsewhere,
  // hence the IsWindow test.
  if (!t.tooltip || !IsWindow(t.tooltip)) return;
  Layout(h, t);
  for (const Button& b : t.buttons) {
    if (IsSep(b)) continue;
    TOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    ti.hwnd = h;
    // The command identifies the tool; TB_DELETEBUTTON has to use the same value to remove it.
    ti.uId = static_cast<UINT_PTR>(b.command);
    ti.rect = b.rc;
    // The tooltip asks for the text when it needs it; the question arrives here as WM_NOTIFY and
    // is passed to the parent.
    ti.lpszText = LPSTR_TEXTCALLBACKW;
    // Adding a tool again replaces it: its rectangle follows the layout.
    SendMessageW(t.tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  }
}

// To be called after a change to the buttons or their sizes: tool rectangles come from the new
// layout, so the order matters.
void Changed(HWND h, Toolbar& t) {
  Layout(h, t);
  UpdateTools(h, t);
  InvalidateRect(h, nullptr, TRUE);
}

// Needs a valid index. Checking a group button clears its group first; unchecking leaves the
// others alone, so a group can end up with none checked.
void SetCheck(HWND h, Toolbar& t, int index, bool check) {
  Button& b = t.buttons[static_cast<size_t>(index)];
  // The whole value is compared because the style combines two bits; a test for non-zero would
  // also match a plain check button.
  if (check && (b.style & BTNS_CHECKGROUP) == BTNS_CHECKGROUP) {
    // The rest of the group: the neighbouring check-group buttons.
    for (int i = index - 1; i >= 0 && (t.buttons[static_cast<size_t>(i)].style & BTNS_CHECKGROUP) == BTNS_CHECKGROUP; --i)
      t.buttons[static_cast<size_t>(i)].state &= static_cast<BYTE>(~TBSTATE_CHECKED);
    // Like the loop before it, this stops at the first button without the full group style. With
    // group buttons at 2, 3 and 4 and a separator at 5, checking 3 clears 2 and 4 and nothing
    // beyond the separator.
    for (size_t i = static_cast<size_t>(index) + 1;
         i < t.buttons.size() && (t.buttons[i].style & BTNS_CHECKGROUP) == BTNS_CHECKGROUP; ++i)
      t.buttons[i].state &= static_cast<BYTE>(~TBSTATE_CHECKED);
  }
  if (check)
    b.state |= TBSTATE_CHECKED;
  else
    b.state &= static_cast<BYTE>(~TBSTATE_CHECKED);
  InvalidateRect(h, nullptr, FALSE);
}

// Updates the check state before telling the parent, which can therefore read the new state while
// handling the command. The toolbar isn't touched after the SendMessageW, as the parent may
// destroy it.
void Click(HWND h, Toolbar& t, int index) {
  Button& b = t.buttons[static_cast<size_t>(index)];
  const int command = b.command;
  // Tested before BTNS_CHECK, a bit that group buttons carry too. Clicking a checked group button
  // leaves it checked instead of toggling it.
  if ((b.style & BTNS_CHECKGROUP) == BTNS_CHECKGROUP)
    SetCheck(h, t, index, true);
  else if (b.style & BTNS_CHECK)
    SetCheck(h, t, index, !(b.state & TBSTATE_CHECKED));
  HWND parent = GetParent(h);
  if (parent)
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), BN_CLICKED), reinterpret_cast<LPARAM>(h));
}

template <class CharT>
bool AddButtons(HWND h, Toolbar& t, size_t at, size_t count, const BYTE* records) {
  // The fields up to the style byte lie within the first 12 bytes, so a shorter record can't
  // describe a button. On failure nothing has been inserted.
  if (!records || count > 4096 || t.structSize < 12) return false;
  // The records are all read before the toolbar changes, so the buttons go in as one block.
  std::vector<Button> fresh;
  for (size_t i = 0; i < count; ++i) {
    // Steps by the caller's record size, not by this build's TBBUTTON, or the second record would
    // be read from the wrong place whenever the two differ.
    const BYTE* r = records + i * t.structSize;
    TBBUTTON in{};
    // Copies no more than either side holds; fields beyond a short record stay zero.
    std::memcpy(&in, r, std::min<size_t>(t.structSize, sizeof(TBBUTTON)));
    Button b;
    b.bitmap = in.iBitmap;
    b.command = in.idCommand;
    b.state = in.fsState;
    b.style = in.fsStyle;
    // Taken only when the record reaches to the end of the field; otherwise the default stands.
    if (t.structSize >= offsetof(TBBUTTON, dwData) + sizeof(DWORD_PTR)) b.data = in.dwData;
    if (t.structSize >= sizeof(TBBUTTON)) {
      // Small values index the strings TB_ADDSTRING added; others point to a text.
      if (in.iString > 0xFFFF) {
        // The text is converted into the button's own string, so the caller's buffer isn't needed
        // afterwards.
        b.text = sizeof(CharT) == 1 ? zv::bars::FromAnsi(reinterpret_cast<const char*>(in.iString))
                                    : zv::bars::FromWide(reinterpret_cast<const char16_t*>(in.iString));
      } else {
        b.string = in.iString;
      }
    }
    fresh.push_back(b);
  }
  at = std::min(at, t.buttons.size());
  t.buttons.insert(t.buttons.begin() + static_cast<ptrdiff_t>(at), fresh.begin(), fresh.end());
  // Keeps the same button hot: with button 2 hot, inserting one at 1 makes it 3. A value of -1 is
  // below any position and stays.
  if (t.hot >= static_cast<int>(at)) t.hot += static_cast<int>(count);
  Changed(h, t);
  return true;
}

// Returns the number of the first new picture, which callers add to their own offsets, or -1. The
// count is taken as given and not compared with the bitmap's width.
LRESULT AddBitmap(Toolbar& t, WPARAM count, const TBADDBITMAP* add) {
  if (!add || count == 0 || count > 65535) return -1;
  Strip s;
  if (!add->hInst) {
    // Without an instance nID is itself a bitmap handle. It stays the caller's and must live as
    // long as the toolbar draws from it.
    s.bitmap = reinterpret_cast<HBITMAP>(add->nID);
  } else if (add->hInst == HINST_COMMCTRL) {
    return -1;  // the standard pictures are not kept here
  } else {
    s.bitmap = static_cast<HBITMAP>(
        LoadImageW(add->hInst, MAKEINTRESOURCEW(static_cast<WORD>(add->nID)), IMAGE_BITMAP, 0, 0, 0));
    s.owned = true;
  }
  // Leaves before any number is handed out, so a failed load doesn't shift the numbering of later
  // strips.
  if (!s.bitmap) return -1;
  // Strips of 5 and then 3 pictures get first values 0 and 5. Picture 6 is then the second one in
  // the second strip, which DrawImage finds at x = 16 with the default width.
  s.first = t.images;
  s.count = static_cast<int>(count);
  t.strips.push_back(s);
  t.images += s.count;
  return s.first;
}

// Returns the index of the first string added, or -1. A non-zero w is a module and l a string
// resource in it; otherwise l points to a list of texts in CharT.
template <class CharT>
LRESULT AddStrings(HWND h, Toolbar& t, WPARAM w, LPARAM l) {
  const LRESULT first = static_cast<LRESULT>(t.strings.size());
  if (w) {
    char16_t buf[1024] = {};
    if (LoadStringW(reinterpret_cast<HINSTANCE>(w), static_cast<UINT>(l), buf, 1024) <= 0) return -1;
    t.strings.push_back(buf);
  } else {
    const CharT* p = reinterpret_cast<const CharT*>(l);
    if (!p) return -1;
    // Texts one after the other, each ended by a zero, the list by two.
    for (int guard = 0; *p && guard < 4096; ++guard) {
      size_t n = 0;
      while (p[n]) ++n;
      t.strings.push_back(sizeof(CharT) == 1 ? zv::bars::FromAnsi(reinterpret_cast<const char*>(p), static_cast<int>(n))
                                             : std::u16string(reinterpret_cast<const char16_t*>(p), n));
      // Steps over the text and its zero. For Cut, Copy the pointer moves 4 and then 5 characters,
      // landing on the second closing zero, which ends the loop.
      p += n + 1;
    }
  }
  InvalidateRect(h, nullptr, TRUE);
  return first;
}

// Finds the strip holding the picture and copies it out. A number that no strip covers draws
// nothing.
void DrawImage(HDC dc, const Toolbar& t, int image, int x, int y) {
  for (const Strip& s : t.strips) {
    if (image < s.first || image >= s.first + s.count) continue;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, s.bitmap);
    BitBlt(dc, x, y, t.bitmap.cx, t.bitmap.cy, mem, (image - s.first) * t.bitmap.cx, 0, SRCCOPY);
    // The strip is taken out of the memory dc before that is deleted, so it can be selected again
    // for the next picture.
    SelectObject(mem, old);
    DeleteDC(mem);
    return;
  }
}

void Paint(HWND h, HDC dc, Toolbar& t) {
  Layout(h, t);
  RECT rc{};
  GetClientRect(h, &rc);
  FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
  const DWORD style = Style(h);
  const bool flat = (style & TBSTYLE_FLAT) != 0;
  const bool list = (style & TBSTYLE_LIST) != 0;
  for (size_t i = 0; i < t.buttons.size(); ++i) {
    const Button& b = t.buttons[i];
    if (b.state & TBSTATE_HIDDEN) continue;
    RECT r = b.rc;
    if (IsSep(b)) {
      if (flat) {
        // Only flat toolbars show a line for a separator, in the middle of its gap; others leave
        // plain space.
        RECT line{(r.left + r.right) / 2 - 1, r.top, (r.left + r.right) / 2 + 1, r.bottom};
        DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
      }
      continue;
    }
    // A button held by the mouse looks pressed only while the mouse is over it, so dragging off
    // shows that releasing won't click.
    const bool down = (b.state & (TBSTATE_PRESSED | TBSTATE_CHECKED)) ||
                      (t.pressed == static_cast<int>(i) && t.inside);
    const bool hot = t.hot == static_cast<int>(i) && (b.state & TBSTATE_ENABLED);
    // Skipped while the mouse holds this button, so a checked button changes its look when
    // pressed.
    if (b.state & TBSTATE_CHECKED && !(t.pressed == static_cast<int>(i))) {
      // A checked button's face: the light dither of the classic look.
      RECT face = r;
      zv::bars::Inflate(&face, -1, -1);
      FillRect(dc, &face, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    }
    RECT e = r;
    if (!flat)
      DrawEdge(dc, &e, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    else if (down)
      DrawEdge(dc, &e, BDR_SUNKENOUTER, BF_RECT);
    else if (hot)
      DrawEdge(dc, &e, BDR_RAISEDINNER, BF_RECT);
    // Picture and text both move one pixel right and down when the button is down.
    const int shift = down ? 1 : 0;
    const std::u16string text = TextOf(t, b);
    SIZE ts = text.empty() ? SIZE{0, 0} : zv::bars::TextSize(t.font, text);
    int ix, iy;
    // In list style, or without text, the picture is centred by height; otherwise picture and text
    // are stacked. A default 23 by 22 button with a 16 by 15 picture and no text puts it 3 pixels
    // in from left and top.
    if (list || text.empty()) {
      const int total = t.bitmap.cx + (text.empty() ? 0 : 4 + ts.cx);
      // Picture, gap of 4 and text are centred as one block; if they are wider than the button,
      // the block starts at its left edge instead of outside it.
      ix = r.left + std::max<int>(0, (r.right - r.left - total) / 2);
      iy = r.top + (r.bottom - r.top - t.bitmap.cy) / 2;
    } else {
      ix = r.left + (r.right - r.left - t.bitmap.cx) / 2;
      iy = r.top + std::max<int>(1, (r.bottom - r.top - t.bitmap.cy - ts.cy) / 2);
    }
    DrawImage(dc, t, b.bitmap, ix + shift, iy + shift);
    if (!text.empty()) {
      HGDIOBJ old = SelectObject(dc, zv::look::FontOr(t.font));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor((b.state & TBSTATE_ENABLED) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
      RECT tr = list ? RECT{ix + t.bitmap.cx + 4, r.top, r.right, r.bottom}
                     : RECT{r.left, iy + t.bitmap.cy, r.right, r.bottom};
      tr.left += shift;
      tr.right += shift;
      tr.top += shift;
      tr.bottom += shift;
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &tr,
                (list ? DT_LEFT : DT_CENTER) | DT_SINGLELINE | (list ? DT_VCENTER : DT_TOP));
      SelectObject(dc, old);
    }
    if (!(b.state & TBSTATE_ENABLED)) {
      // Disabled: the face shows through a grey veil over the picture.
      HBRUSH veil = GetSysColorBrush(COLOR_BTNFACE);
      // Covers every second pixel row inside a 2 pixel border: for a button from y = 2 to 24 these
      // are rows 4, 6 and so on to 20. It runs after the text, so the text is dimmed too.
      for (int y = r.top + 2; y < r.bottom - 2; y += 2) {
        RECT line{r.left + 2, y, r.right - 2, y + 1};
        FillRect(dc, &line, veil);
      }
    }
  }
}

// Fits the bar to the parent's width and one row's height, 22 + 2 * 2 = 26 by default.
// CCS_NORESIZE leaves the size to the owner.
void Place(HWND h, Toolbar& t) {
  const DWORD style = Style(h);
  HWND parent = GetParent(h);
  if (!parent || t.sizing || (style & CCS_NORESIZE)) return;
  RECT pr{};
  GetClientRect(parent, &pr);
  const int cy = t.button.cy + 2 * kTop;
  int y = 0;
  // The low two bits hold one number rather than separate flags, so they are compared as a whole;
  // a single-bit test would match other alignments.
  if (!(style & CCS_NOPARENTALIGN) && (style & 3u) == CCS_BOTTOM) y = pr.bottom - cy;
  t.sizing = true;
  if (style & CCS_NOPARENTALIGN) {
    RECT me{};
    GetWindowRect(h, &me);
    SetWindowPos(h, nullptr, 0, 0, pr.right, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    SetWindowPos(h, nullptr, 0, y, pr.right, cy, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  t.sizing = false;
}

// Repaints only on a real change, which matters because each mouse move ends up here. Callers have
// already checked that the button is usable; -1 clears it.
void Hot(HWND h, Toolbar& t, int index) {
  if (t.hot == index) return;
  t.hot = index;
  InvalidateRect(h, nullptr, FALSE);
}

LRESULT ToolbarProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  Toolbar* t = Get(h);
  switch (m) {
    case WM_NCCREATE:
      SetWindowLongPtrW(h, 0, reinterpret_cast<LONG_PTR>(new Toolbar));
      return DefWindowProcW(h, m, w, l);
    case WM_NCDESTROY:
      if (t) {
        // Last chance to free the loaded strips; deleting the Toolbar alone would leak them, as
        // Strip doesn't delete its bitmap.
        for (Strip& s : t->strips)
          if (s.owned) DeleteObject(s.bitmap);
        delete t;
      }
      // Makes Get return null for any later message, which then goes to DefWindowProcW.
      SetWindowLongPtrW(h, 0, 0);
      return DefWindowProcW(h, m, w, l);
    default:
      break;
  }
  if (!t) return DefWindowProcW(h, m, w, l);
  // The tooltip sees the mouse over the buttons.
  if (t->tooltip && ((m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || m == WM_MOUSELEAVE) && IsWindow(t->tooltip)) {
    MSG msg{};
    msg.hwnd = h;
    msg.message = m;
    msg.wParam = w;
    msg.lParam = l;
    SendMessageW(t->tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    // The relayed message can lead the tooltip to call the parent through this window, so the
    // pointer is read again before use.
    if (!(t = Get(h))) return 0;
  }
  const int count = static_cast<int>(t->buttons.size());
  switch (m) {
    case WM_CREATE:
      if (Style(h) & TBSTYLE_TOOLTIPS) {
        t->tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, h,
                                     nullptr, nullptr, nullptr);
        if (!(t = Get(h))) return -1;
        NMTOOLTIPSCREATED nm{};
        // Gives the parent the tooltip's handle while it can still adjust it, before the toolbar
        // has been placed.
        nm.hwndToolTips = t->tooltip;
        zv::bars::Notify(h, NM_TOOLTIPSCREATED, &nm.hdr);
        if (!(t = Get(h))) return -1;
      }
      Place(h, *t);
      return 0;
    case WM_DESTROY:
      if (t->tooltip && IsWindow(t->tooltip)) DestroyWindow(t->tooltip);
      t->tooltip = nullptr;
      return 0;
    case WM_NOTIFY: {
      // The tooltip's questions go on to the parent.
      auto* hdr = reinterpret_cast<NMHDR*>(l);
      if (hdr && hdr->hwndFrom == t->tooltip) {
        HWND parent = GetParent(h);
        // The parent's result is handed back to the tooltip, so the toolbar takes no part in the
        // exchange beyond passing it on.
        return parent ? SendMessageW(parent, WM_NOTIFY, w, l) : 0;
      }
      return 0;
    }
    case TB_BUTTONSTRUCTSIZE:
      // Has to arrive before buttons are added in a record of another size, as it sets how those
      // records are read.
      t->structSize = static_cast<UINT>(w);
      return 0;
    case TB_ADDBUTTONSW:
      return AddButtons<char16_t>(h, *t, t->buttons.size(), static_cast<size_t>(w), reinterpret_cast<const BYTE*>(l));
    case TB_ADDBUTTONSA:
      return AddButtons<char>(h, *t, t->buttons.size(), static_cast<size_t>(w), reinterpret_cast<const BYTE*>(l));
    case TB_INSERTBUTTONW:
    case TB_INSERTBUTTONA: {
      const int at = static_cast<int>(w);
      // A negative position or one past the end means append.
      const size_t where = at < 0 || at > count ? t->buttons.size() : static_cast<size_t>(at);
      return m == TB_INSERTBUTTONW ? AddButtons<char16_t>(h, *t, where, 1, reinterpret_cast<const BYTE*>(l))
                                   : AddButtons<char>(h, *t, where, 1, reinterpret_cast<const BYTE*>(l));
    }
    case TB_DELETEBUTTON: {
      const int at = static_cast<int>(w);
      if (at < 0 || at >= count) return FALSE;
      // The tool goes first, because its identifier is the command of the button that is about to
      // be erased.
      if (t->tooltip && IsWindow(t->tooltip)) {
        TOOLINFOW ti{};
        ti.cbSize = sizeof(ti);
        ti.hwnd = h;
        ti.uId = static_cast<UINT_PTR>(t->buttons[static_cast<size_t>(at)].command);
        SendMessageW(t->tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
      }
      t->buttons.erase(t->buttons.begin() + at);
      if (t->hot == at)
        t->hot = -1;
      else if (t->hot > at)
        --t->hot;
      if (t->pressed == at) t->pressed = -1;
      Changed(h, *t);
      return TRUE;
    }
    case TB_BUTTONCOUNT:
      return count;
    case TB_COMMANDTOINDEX:
      return IndexOf(*t, w);
    case TB_GETBUTTON: {
      const int at = static_cast<int>(w);
      auto* out = reinterpret_cast<BYTE*>(l);
      if (!out || at < 0 || at >= count) return FALSE;
      const Button& b = t->buttons[static_cast<size_t>(at)];
      TBBUTTON r{};
      r.iBitmap = b.bitmap;
      r.idCommand = b.command;
      r.fsState = b.state;
      r.fsStyle = b.style;
      r.dwData = b.data;
      r.iString = b.string;
      // Writes at least 12 bytes and at most one full record, and between those just the size the
      // caller announced, so its buffer isn't overrun by a longer structure.
      std::memcpy(out, &r, std::min<size_t>(std::max<UINT>(t->structSize, 12), sizeof(TBBUTTON)));
      return TRUE;
    }
    case TB_GETITEMRECT: {
      const int at = static_cast<int>(w);
      auto* r = reinterpret_cast<RECT*>(l);
      if (!r || at < 0 || at >= count) return FALSE;
      Layout(h, *t);
      *r = t->buttons[static_cast<size_t>(at)].rc;
      return TRUE;
    }
    case TB_ADDBITMAP:
      return AddBitmap(*t, w, reinterpret_cast<const TBADDBITMAP*>(l));
    case TB_ADDSTRINGW:
      return AddStrings<char16_t>(h, *t, w, l);
    case TB_ADDSTRINGA:
      return AddStrings<char>(h, *t, w, l);
    case TB_CHECKBUTTON:
    case TB_ENABLEBUTTON:
    case TB_PRESSBUTTON:
    case TB_HIDEBUTTON: {
      const int at = IndexOf(*t, w);
      if (at < 0) return FALSE;
      const bool on = LOWORD(l) != 0;
      Button& b = t->buttons[static_cast<size_t>(at)];
      // Checking goes through SetCheck for the sake of check groups; the other three are single
      // bits and need a new layout at most.
      if (m == TB_CHECKBUTTON) {
        SetCheck(h, *t, at, on);
      } else {
        const BYTE bit = m == TB_ENABLEBUTTON ? TBSTATE_ENABLED : m == TB_PRESSBUTTON ? TBSTATE_PRESSED : TBSTATE_HIDDEN;
        b.state = on ? static_cast<BYTE>(b.state | bit) : static_cast<BYTE>(b.state & ~bit);
        Changed(h, *t);
      }
      return TRUE;
    }
    case TB_ISBUTTONCHECKED:
    case TB_ISBUTTONENABLED:
    case TB_ISBUTTONPRESSED: {
      const int at = IndexOf(*t, w);
      // An unknown command gives -1, apart from FALSE for a button that exists without the bit.
      if (at < 0) return -1;
      const BYTE bit =
          m == TB_ISBUTTONCHECKED ? TBSTATE_CHECKED : m == TB_ISBUTTONENABLED ? TBSTATE_ENABLED : TBSTATE_PRESSED;
      return (t->buttons[static_cast<size_t>(at)].state & bit) ? TRUE : FALSE;
    }
    case TB_GETSTATE: {
      const int at = IndexOf(*t, w);
      return at < 0 ? -1 : t->buttons[static_cast<size_t>(at)].state;
    }
    case TB_SETSTATE: {
      const int at = IndexOf(*t, w);
      if (at < 0) return FALSE;
      // Replaces all state bits at once and doesn't go through SetCheck, so setting the checked
      // bit this way leaves the rest of a check group as it was.
      t->buttons[static_cast<size_t>(at)].state = static_cast<BYTE>(LOWORD(l));
      Changed(h, *t);
      return TRUE;
    }
    case TB_SETBUTTONSIZE:
    case TB_SETBITMAPSIZE: {
      SIZE& s = m == TB_SETBUTTONSIZE ? t->button : t->bitmap;
      s.cx = std::max<int>(1, LOWORD(l));
      s.cy = std::max<int>(1, HIWORD(l));
      // The buttons hold their pictures.
      if (m == TB_SETBITMAPSIZE) {
        // The button only grows here: 32 by 32 pictures raise the default 23 by 22 to 32 by 32,
        // but smaller pictures later don't shrink it again.
        t->button.cx = std::max(t->button.cx, s.cx);
        t->button.cy = std::max(t->button.cy, s.cy);
      }
      Changed(h, *t);
      return TRUE;
    }
    case TB_GETBUTTONSIZE:
      // Reports the width after the TB_SETBUTTONWIDTH limits, the one Layout uses, rather than the
      // stored one.
      return static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(static_cast<WORD>(Width(*t)), static_cast<WORD>(t->button.cy))));
    case TB_SETBUTTONWIDTH:
      t->minWidth = LOWORD(l);
      t->maxWidth = HIWORD(l);
      Changed(h, *t);
      return TRUE;
    case TB_AUTOSIZE:
      Place(h, *t);
      Changed(h, *t);
      return 0;
    case TB_GETHOTITEM:
      return t->hot;
    case TB_SETHOTITEM: {
      const int old = t->hot;
      const int at = static_cast<int>(w);
      // An index that is out of range or can't be used clears the hot button instead of being
      // refused.
      Hot(h, *t, at >= 0 && at < count && Usable(t->buttons[static_cast<size_t>(at)]) ? at : -1);
      return old;
    }
    case TB_GETTOOLTIPS:
      return reinterpret_cast<LRESULT>(t->tooltip);
    case TB_SETTOOLTIPS:
      t->tooltip = reinterpret_cast<HWND>(w);
      UpdateTools(h, *t);
      return 0;
    case WM_SIZE:
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_SETFONT:
      t->font = reinterpret_cast<HFONT>(w);
      if (LOWORD(l)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(t->font);
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      // Gives the keyboard a starting point. A button already hot, for instance from hovering, is
      // kept.
      if (t->hot < 0)
        for (int i = 0; i < count; ++i)
          if (Usable(t->buttons[static_cast<size_t>(i)])) {
            Hot(h, *t, i);
            break;
          }
      return 0;
    case WM_KILLFOCUS:
      Hot(h, *t, -1);
      return 0;
    case WM_KEYDOWN: {
      NMKEY nk{};
      nk.nVKey = static_cast<UINT>(w);
      nk.uFlags = HIWORD(l);
      if (zv::bars::Notify(h, NM_KEYDOWN, &nk.hdr)) return 0;
      if (!(t = Get(h))) return 0;
      // Counted again, because the parent may have added or removed buttons while handling
      // NM_KEYDOWN.
      const int n = static_cast<int>(t->buttons.size());
      int step = 0;
      if (w == VK_LEFT || w == VK_UP) step = -1;
      if (w == VK_RIGHT || w == VK_DOWN) step = 1;
      if (step) {
        // Walks past separators, disabled and hidden buttons, and stops at the ends without
        // wrapping. With nothing hot, a step right starts at 0, while a step left starts at -2 and
        // ends at once.
        for (int i = t->hot + step; i >= 0 && i < n; i += step)
          if (Usable(t->buttons[static_cast<size_t>(i)])) {
            Hot(h, *t, i);
            break;
          }
        return 0;
      }
      if ((w == VK_SPACE || w == VK_RETURN) && t->hot >= 0 && t->hot < n && Usable(t->buttons[static_cast<size_t>(t->hot)]))
        Click(h, *t, t->hot);
      return 0;
    }
    case WM_MOUSEMOVE: {
      POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      const int at = HitTest(h, *t, p);
      // While a button is held, only its own inside flag follows the mouse and no other button
      // becomes hot.
      if (t->pressed >= 0) {
        const bool inside = at == t->pressed;
        if (inside != t->inside) {
          t->inside = inside;
          InvalidateRect(h, nullptr, FALSE);
        }
      } else if (Style(h) & TBSTYLE_FLAT) {
        Hot(h, *t, at >= 0 && Usable(t->buttons[static_cast<size_t>(at)]) ? at : -1);
        // A request for WM_MOUSELEAVE is used up once the message is sent, so it is renewed with
        // each move.
        TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, h, 0};
        TrackMouseEvent(&tme);
      }
      return 0;
    }
    case WM_MOUSELEAVE:
      // With the focus here the hot button is also the keyboard's position, so it survives the
      // mouse leaving.
      if (t->pressed < 0 && GetFocus() != h) Hot(h, *t, -1);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      const int at = HitTest(h, *t, p);
      if (at < 0 || !Usable(t->buttons[static_cast<size_t>(at)])) return 0;
      t->pressed = at;
      t->inside = true;
      // Keeps mouse messages coming when the pointer leaves the window, so the release isn't
      // missed and the button doesn't stay down.
      SetCapture(h);
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    }
    case WM_LBUTTONUP:
      if (t->pressed >= 0) {
        const int at = t->pressed;
        const bool inside = t->inside;
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED straight away; that handler
        // then finds nothing pressed and doesn't treat the release as a cancelled press.
        t->pressed = -1;
        t->inside = false;
        if (GetCapture() == h) ReleaseCapture();
        InvalidateRect(h, nullptr, FALSE);
        if (!(t = Get(h))) return 0;
        // The button is checked again, since it may have been removed or disabled while it was
        // held.
        if (inside && at < static_cast<int>(t->buttons.size()) && Usable(t->buttons[static_cast<size_t>(at)]))
          Click(h, *t, at);
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Another window taking the capture cancels the press: the button comes up and no command is
      // sent.
      if (t->pressed >= 0 && reinterpret_cast<HWND>(l) != h) {
        t->pressed = -1;
        t->inside = false;
        InvalidateRect(h, nullptr, FALSE);
      }
      return 0;
    case WM_ERASEBKGND:
      // Paint covers the whole client area, so nothing is left to erase here.
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return PaintMessage(h, m, w, [&](HDC dc) { Paint(h, dc, *t); });
    default:
      return DefWindowProcW(h, m, w, l);
  }
}

const bool kRegistered = RegisterBarClass(TOOLBARCLASSNAMEW, ToolbarProc);

}  // namespace

}  // namespace zv::controls

// Returns a new 32-bit bitmap with the colours exchanged, which the caller must delete, or null on
// failure. The third argument is ignored.
HBITMAP CreateMappedBitmap(HINSTANCE hInstance, INT_PTR idBitmap, UINT, LPCOLORMAP lpColorMap, int iNumMaps) {
  auto source = static_cast<HBITMAP>(
      LoadImageW(hInstance, MAKEINTRESOURCEW(static_cast<WORD>(idBitmap)), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (!source) return nullptr;
  BITMAP bm{};
  // Rejects empty pictures and those over 67,108,864 pixels; the product is formed in long long so
  // that it can't overflow int.
  if (!GetObjectW(source, sizeof(bm), &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0 ||
      static_cast<long long>(bm.bmWidth) * bm.bmHeight > (1LL << 26)) {
    DeleteObject(source);
    return nullptr;
  }
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = bm.bmWidth;
  // A negative height asks for rows from top to bottom.
  bi.bmiHeader.biHeight = -bm.bmHeight;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP mapped = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  // Fewer rows than asked for count as a failure, so a half-filled picture isn't returned. The
  // branch frees whichever of the three objects exist.
  if (!mapped || !bits || !dc ||
      GetDIBits(dc, source, 0, static_cast<UINT>(bm.bmHeight), bits, &bi, DIB_RGB_COLORS) != bm.bmHeight) {
    if (dc) DeleteDC(dc);
    if (mapped) DeleteObject(mapped);
    DeleteObject(source);
    return nullptr;
  }
  DeleteDC(dc);
  DeleteObject(source);
  // Without a map: the classic button colours to the system's.
  const COLORMAP kClassic[4] = {{RGB(0, 0, 0), GetSysColor(COLOR_BTNTEXT)},
                                {RGB(128, 128, 128), GetSysColor(COLOR_BTNSHADOW)},
                                {RGB(192, 192, 192), GetSysColor(COLOR_BTNFACE)},
                                {RGB(255, 255, 255), GetSysColor(COLOR_BTNHIGHLIGHT)}};
  const COLORMAP* map = lpColorMap ? lpColorMap : kClassic;
  // A negative count from the caller becomes 0, which yields an unchanged copy.
  const int maps = lpColorMap ? std::max(0, iNumMaps) : 4;
  auto* px = static_cast<uint32_t*>(bits);
  const size_t n = static_cast<size_t>(bm.bmWidth) * static_cast<size_t>(bm.bmHeight);
  // COLORREF keeps red in its lowest byte while the pixels keep blue there, so the two must be
  // swapped to compare: RGB(192, 0, 0) is 0x0000C0 as a COLORREF and 0xC00000 as a pixel.
  auto pack = [](COLORREF c) -> uint32_t {
    return static_cast<uint32_t>(GetRValue(c)) << 16 | static_cast<uint32_t>(GetGValue(c)) << 8 | GetBValue(c);
  };
  for (size_t i = 0; i < n; ++i) {
    // The top byte isn't part of the colour and would spoil the comparison. Matches are exact, so
    // near shades stay as they are.
    const uint32_t v = px[i] & 0xFFFFFFu;
    for (int k = 0; k < maps; ++k)
      if (v == pack(map[k].from)) {
        px[i] = pack(map[k].to);
        // The first matching entry wins, and its result isn't looked up again: with black to grey
        // and grey to white in one map, black ends as grey.
        break;
      }
  }
  return mapped;
}
