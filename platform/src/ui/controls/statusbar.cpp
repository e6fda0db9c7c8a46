// The status bar. Parts end at the right edges SB_SETPARTS gives (-1: the
// control's right end); texts are drawn left, centred after one tab and
// right-aligned after two (unless SBT_NOTABPARSING). WM_SIZE makes it take
// its parent's width along the bottom (CCS_TOP: the top) at the height of
// its font or SB_SETMINHEIGHT's, whichever is more; with SBARS_SIZEGRIP the
// bottom-right corner shows a grip that sizes the parent.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/commctrl_progress.h"
#include "platform/commctrl_statusbar.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_images.h"
#include "platform/winuser_metrics.h"
#include "ui/controls/bars.h"
#include "ui/controls/controls.h"
#include "ui/controls/look.h"

namespace zv::controls {

namespace {

using zv::bars::Style;

constexpr int kBorderX = 0, kBorderY = 2, kBetween = 2;
constexpr int kMaxParts = 256;

// One field of the bar. Its type holds the SBT_ flags from the high byte of SB_SETTEXT's WPARAM,
// and an owner-drawn part uses data in place of text.
struct Part {
  std::u16string text;
  UINT type = 0;
  HICON icon = nullptr;
  LPARAM data = 0;  // SBT_OWNERDRAW
};

// State of one bar. The vectors edges and parts keep the same length, never zero, so parts[0] and
// edges.back() can be used without a test.
struct Status {
  std::vector<int> edges{-1};
  std::vector<Part> parts{Part{}};
  // Kept apart from parts, so switching simple mode on and off loses no text on either side.
  Part simplePart;
  bool simple = false;
  int minHeight = 0;
  HFONT font = nullptr;
  COLORREF bk = CLR_DEFAULT;
  // True while Place moves the window, to stop the WM_SIZE this causes from entering Place again.
  bool sizing = false;
};

Status* Get(HWND h) { return ControlData<Status>(h); }

int Height(const Status& s) {
  const int text = zv::bars::TextSize(s.font, u"").cy;
  // The borders are added after the maximum is taken. A text height of 13 gives 17 + 4 = 21, and a
  // minimum height of 20 raises that to 24.
  return std::max(text + 4, s.minHeight) + 2 * kBorderY;
}

// The grip is a square as high as the client area; zero means there is none, which painting,
// layout and hit testing all rely on.
int GripSize(HWND h) {
  RECT rc{};
  GetClientRect(h, &rc);
  return (Style(h) & SBARS_SIZEGRIP) ? rc.bottom : 0;
}

// The index must be valid unless the bar is in simple mode, where it is ignored. With edges 100,
// 200, -1, a width of 300 and a grip of 21, the parts span 0 to 100, 102 to 200 and 202 to 279.
RECT PartRect(HWND h, const Status& s, int index) {
  RECT rc{};
  GetClientRect(h, &rc);
  if (s.simple) return RECT{rc.left + kBorderX, rc.top + kBorderY, rc.right - kBorderX - GripSize(h), rc.bottom};
  int left = kBorderX;
  for (int i = 0; i < index; ++i) {
    const int e = s.edges[static_cast<size_t>(i)];
    left = (e < 0 ? rc.right : e) + kBetween;
  }
  int right = s.edges[static_cast<size_t>(index)];
  if (right < 0 || right > rc.right) right = rc.right;
  // Only a last part that runs to the right end gives way to the grip; one with a fixed edge keeps
  // it.
  if (index == static_cast<int>(s.edges.size()) - 1 && s.edges.back() < 0) right -= GripSize(h);
  // An edge left of the part's start gives an empty rectangle instead of an inverted one.
  return RECT{left, rc.top + kBorderY, std::max(left, right), rc.bottom};
}

// Moves and sizes the bar within its parent's client area, starting from its present place so that
// whatever the CCS_ styles exempt stays unchanged.
void Place(HWND h, Status& s) {
  const DWORD style = Style(h);
  HWND parent = GetParent(h);
  if (!parent || s.sizing) return;
  RECT pr{};
  GetClientRect(parent, &pr);
  RECT me{};
  GetWindowRect(h, &me);
  POINT tl{me.left, me.top};
  // SetWindowPos expects a child's position in the parent's client coordinates, whereas
  // GetWindowRect answers in screen coordinates.
  ScreenToClient(parent, &tl);
  int x = tl.x, y = tl.y, cx = me.right - me.left, cy = me.bottom - me.top;
  if (!(style & CCS_NORESIZE)) {
    cy = Height(s);
    cx = pr.right - pr.left;
  }
  if (!(style & CCS_NOPARENTALIGN)) {
    x = 0;
    // The low two bits are one value, not separate flags: CCS_BOTTOM is 3 and so contains both
    // CCS_TOP (1) and CCS_NOMOVEY (2). Zero and 3 go to the bottom, 1 goes to the top and 2 keeps
    // y. In a parent 300 high, a bar of 21 lands at 279.
    if ((style & 3u) == CCS_TOP)
      y = 0;
    else if (!(style & CCS_NOMOVEY) || (style & 3u) == CCS_BOTTOM)
      y = pr.bottom - cy;
  }
  s.sizing = true;
  SetWindowPos(h, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
  s.sizing = false;
  InvalidateRect(h, nullptr, TRUE);
}

void DrawPart(HWND h, HDC dc, const Status& s, const Part& p, RECT r, int index) {
  if (!(p.type & SBT_NOBORDERS)) {
    RECT e = r;
    DrawEdge(dc, &e, (p.type & SBT_POPOUT) ? BDR_RAISEDOUTER : BDR_SUNKENOUTER, BF_RECT);
  }
  // The inset applies even without borders, so text stays in the same place when SBT_NOBORDERS
  // changes.
  RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  if (p.type & SBT_OWNERDRAW) {
    DRAWITEMSTRUCT dis{};
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
    dis.itemID = static_cast<UINT>(index);
    dis.hwndItem = h;
    dis.hDC = dc;
    dis.rcItem = inner;
    dis.itemData = static_cast<ULONG_PTR>(p.data);
    HWND parent = GetParent(h);
    // The parent gets the part's number in itemID and the value from SB_SETTEXT in itemData; in
    // simple mode the number is SB_SIMPLEID.
    if (parent) SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  int x = inner.left + 2;
  if (p.icon) {
    // The icon is drawn at 16 x 16 and centred vertically, and the text then starts two pixels to
    // its right.
    const int top = (inner.top + inner.bottom - 16) / 2;
    DrawIconEx(dc, x, top, p.icon, 16, 16, 0, nullptr, DI_NORMAL);
    x += 16 + 2;
  }
  // Tabs split the text into left, centred and right-aligned pieces.
  std::u16string pieces[3];
  if (p.type & SBT_NOTABPARSING) {
    pieces[0] = p.text;
  } else {
    int k = 0;
    for (char16_t c : p.text) {
      // Only the first two tabs separate, and later ones stay in the third piece. A text of one
      // tab and "Ready" leaves the left piece empty and centres the word.
      if (c == u'\t' && k < 2)
        ++k;
      else
        pieces[k].push_back(c);
    }
  }
  HGDIOBJ old = SelectObject(dc, zv::look::FontOr(s.font));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  const UINT formats[3] = {DT_LEFT, DT_CENTER, DT_RIGHT};
  for (int i = 0; i < 3; ++i) {
    if (pieces[i].empty()) continue;
    // Each piece gets the same full rectangle, so the centred one is centred over all the space
    // after the icon, and long pieces can overlap.
    RECT t{x, inner.top, inner.right - 2, inner.bottom};
    DrawTextW(dc, pieces[i].c_str(), static_cast<int>(pieces[i].size()), &t,
              formats[i] | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  SelectObject(dc, old);
}

void Paint(HWND h, HDC dc, Status& s) {
  RECT rc{};
  GetClientRect(h, &rc);
  // Only a brush created here is deleted below; the system colour brush is not the control's to
  // delete.
  HBRUSH bk = s.bk == CLR_DEFAULT ? nullptr : CreateSolidBrush(s.bk);
  FillRect(dc, &rc, bk ? bk : GetSysColorBrush(COLOR_BTNFACE));
  if (bk) DeleteObject(bk);
  if (s.simple) {
    DrawPart(h, dc, s, s.simplePart, PartRect(h, s, 0), SB_SIMPLEID);
  } else {
    for (size_t i = 0; i < s.parts.size(); ++i) DrawPart(h, dc, s, s.parts[i], PartRect(h, s, static_cast<int>(i)), static_cast<int>(i));
  }
  if (const int g = GripSize(h)) {
    // Three diagonal pairs of lines in the corner.
    HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ old = SelectObject(dc, dark);
    // With a grip of 13 or more, d takes the values 3, 7 and 11; a smaller grip stops earlier so
    // that the lines stay inside it.
    for (int d = 3; d < std::min(g, 13); d += 4) {
      SelectObject(dc, dark);
      MoveToEx(dc, rc.right - 1, rc.bottom - d - 1, nullptr);
      LineTo(dc, rc.right - d - 1, rc.bottom - 1);
      MoveToEx(dc, rc.right - 1, rc.bottom - d - 2, nullptr);
      LineTo(dc, rc.right - d - 2, rc.bottom - 1);
      SelectObject(dc, light);
      MoveToEx(dc, rc.right - 1, rc.bottom - d - 3, nullptr);
      LineTo(dc, rc.right - d - 3, rc.bottom - 1);
    }
    // The original pen goes back first, since a pen still selected into a DC cannot be deleted.
    SelectObject(dc, old);
    DeleteObject(light);
    DeleteObject(dark);
  }
}

// The low byte of WPARAM is the part and the rest is ignored. SB_SIMPLEID is tested before the
// range because it names the simple part, however many parts exist.
Part* PartOf(Status& s, WPARAM w) {
  const int index = static_cast<int>(w & 0xFF);
  if (index == SB_SIMPLEID) return &s.simplePart;
  if (index >= static_cast<int>(s.parts.size())) return nullptr;
  return &s.parts[static_cast<size_t>(index)];
}

template <class CharT>
LRESULT GetText(Status& s, WPARAM w, CharT* out, bool lengthOnly) {
  Part* p = PartOf(s, w);
  if (!p) return 0;
  if (p->type & SBT_OWNERDRAW) return lengthOnly ? 0 : p->data;
  // For char the length counts bytes after conversion to the ANSI code page, which may be more
  // than the number of UTF-16 units.
  const int length = sizeof(CharT) == 1 ? static_cast<int>(zv::U16ToMultiByte(CP_ACP, p->text).size())
                                        : static_cast<int>(p->text.size());
  // SB_GETTEXT takes no buffer size: the caller's buffer holds the length
  // SB_GETTEXTLENGTH answers, plus one.
  if (!lengthOnly && out) zv::bars::CopyOut(p->text, out, length + 1);
  // Length in the low word, type in the high word: "Ready" with SBT_POPOUT (0x0200) gives
  // 0x02000005. The cast through DWORD prevents sign extension into a 64-bit result.
  return static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(static_cast<WORD>(length), static_cast<WORD>(p->type))));
}

LRESULT StatusProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  LRESULT life = 0;
  if (ControlDataLife<Status>(h, m, w, l, &life)) return life;
  Status* s = Get(h);
  if (!s) return DefWindowProcW(h, m, w, l);
  switch (m) {
    case WM_CREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(l);
      if (cs && cs->lpszName) s->parts[0].text = cs->lpszName;
      Place(h, *s);
      return 0;
    }
    case WM_SIZE:
      // The size in the message is not used; Place works out the size from the parent, so a parent
      // can forward its own WM_SIZE to make the bar follow.
      Place(h, *s);
      return 0;
    case SB_SETTEXTW:
    case SB_SETTEXTA: {
      Part* p = PartOf(*s, w);
      if (!p) return FALSE;
      // The type is replaced on every call, so flags from an earlier text do not linger.
      p->type = static_cast<UINT>(w & 0xFF00);
      if (p->type & SBT_OWNERDRAW) {
        p->data = l;
        p->text.clear();
      } else {
        p->text = m == SB_SETTEXTW ? zv::bars::FromWide(reinterpret_cast<const char16_t*>(l))
                                   : zv::bars::FromAnsi(reinterpret_cast<const char*>(l));
      }
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case WM_SETTEXT: {
      // The default procedure stores the window text, and the first part then gets the same text
      // for display.
      DefWindowProcW(h, m, w, l);
      s->parts[0].text = zv::bars::FromWide(reinterpret_cast<const char16_t*>(l));
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case SB_GETTEXTW:
      return GetText(*s, w, reinterpret_cast<char16_t*>(l), false);
    case SB_GETTEXTA:
      return GetText(*s, w, reinterpret_cast<char*>(l), false);
    case SB_GETTEXTLENGTHW:
      return GetText<char16_t>(*s, w, nullptr, true);
    case SB_GETTEXTLENGTHA:
      return GetText<char>(*s, w, nullptr, true);
    case SB_SETPARTS: {
      const auto* edges = reinterpret_cast<const int*>(l);
      // Refusing zero parts keeps parts[0] valid for WM_SETTEXT.
      if (!edges || w == 0 || w > kMaxParts) return FALSE;
      s->edges.assign(edges, edges + w);
      // Parts that remain keep their text and icon, new ones start empty, and those past the new
      // count are dropped. The count must match edges, since Paint looks up an edge for each part.
      s->parts.resize(w);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case SB_GETPARTS: {
      auto* out = reinterpret_cast<int*>(l);
      // Copies no more edges than the caller has room for, yet the answer is the full count, or 1
      // in simple mode.
      if (out)
        for (size_t i = 0; i < std::min<size_t>(w, s->edges.size()); ++i) out[i] = s->edges[i];
      return static_cast<LRESULT>(s->simple ? 1 : s->edges.size());
    }
    case SB_GETBORDERS:
      if (!l) return FALSE;
      reinterpret_cast<int*>(l)[0] = kBorderX;
      reinterpret_cast<int*>(l)[1] = kBorderY;
      reinterpret_cast<int*>(l)[2] = kBetween;
      return TRUE;
    case SB_SETMINHEIGHT:
      // Only stored here; the height changes the next time Place runs, for example on WM_SIZE.
      s->minHeight = std::max(0, static_cast<int>(w));
      return 0;
    case SB_SIMPLE:
      // Setting the mode it already has neither repaints nor notifies the parent.
      if (s->simple != (w != 0)) {
        s->simple = w != 0;
        InvalidateRect(h, nullptr, TRUE);
        zv::bars::Notify(h, SBN_SIMPLEMODECHANGE, nullptr);
      }
      return 0;
    case SB_ISSIMPLE:
      return s->simple;
    case SB_GETRECT: {
      auto* r = reinterpret_cast<RECT*>(l);
      const int index = static_cast<int>(w);
      if (!r || (!s->simple && (index < 0 || index >= static_cast<int>(s->parts.size())))) return FALSE;
      *r = PartRect(h, *s, s->simple ? 0 : index);
      return TRUE;
    }
    case SB_SETICON: {
      // Here -1 means the simple part. The range test comes before PartOf because that keeps only
      // the low byte and would turn 256 into part 0.
      Part* p = static_cast<int>(w) == -1 ? &s->simplePart : w < SB_SIMPLEID ? PartOf(*s, w) : nullptr;
      if (!p) return FALSE;
      p->icon = reinterpret_cast<HICON>(l);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case SB_GETICON: {
      Part* p = static_cast<int>(w) == -1 ? &s->simplePart : w < SB_SIMPLEID ? PartOf(*s, w) : nullptr;
      return p ? reinterpret_cast<LRESULT>(p->icon) : 0;
    }
    case SB_SETBKCOLOR: {
      const COLORREF old = s->bk;
      // CLR_DEFAULT brings back the system face colour; the previous value is the answer.
      s->bk = static_cast<COLORREF>(l);
      InvalidateRect(h, nullptr, TRUE);
      return static_cast<LRESULT>(old);
    }
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(w);
      if (LOWORD(l)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_NCHITTEST: {
      const int g = GripSize(h);
      if (g) {
        // The message carries screen coordinates. The GET_ macros keep their sign, which matters
        // on monitors left of or above the primary one.
        POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        ScreenToClient(h, &p);
        RECT rc{};
        GetClientRect(h, &rc);
        // Answering with a sizing code makes the corner act as a window's bottom-right border
        // rather than as client area.
        if (p.x >= rc.right - g && p.y >= rc.bottom - g) return HTBOTTOMRIGHT;
      }
      return DefWindowProcW(h, m, w, l);
    }
    case WM_LBUTTONUP:
      zv::bars::Notify(h, NM_CLICK, nullptr);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return PaintMessage(h, m, w, [&](HDC dc) { Paint(h, dc, *s); });
    default:
      return DefWindowProcW(h, m, w, l);
  }
}

// The class is registered as a side effect of initialising this constant, so removing it as unused
// would remove the registration too.
const bool kRegistered = RegisterBarClass(STATUSCLASSNAMEW, StatusProc);

}  // namespace

}  // namespace zv::controls
