// The Header class: column titles laid out left to right, sort marks,
// HDN_ITEMCLICK on a click released over the item it began on, and divider
// drags: HDN_BEGINTRACK (refusable), HDN_TRACK on each move, HDN_ENDTRACK,
// then the width through HDN_ITEMCHANGING (refusable) and HDN_ITEMCHANGED
// (on each move with HDS_FULLDRAG). Notifications go in the parent's form.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/commctrl_header.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/wingdi_text.h"
#include "platform/winuser_metrics.h"
#include "ui/controls/controls.h"
#include "ui/controls/look.h"
#include "ui/controls/notify.h"

namespace zv::controls {

namespace {

// With an item's right edge at x = 100, its divider takes the presses from x = 96 through 103,
// since the upper bound in HitTest is exclusive.
constexpr int kDividerSlop = 4;

// One column. Its position is not stored: it follows from the widths of the items before it. The
// control draws hbm but never deletes it, so the bitmap stays the caller's to free.
struct Item {
  int cxy = 0;
  std::u16string text;
  int fmt = HDF_LEFT | HDF_STRING;
  LPARAM lParam = 0;
  int iImage = 0;
  HBITMAP hbm = nullptr;
};

struct Header {
  std::vector<Item> items;
  HFONT font = nullptr;
  HIMAGELIST images = nullptr;
  // Picks the W or A form in Notify. Asked of the parent at WM_CREATE and again when
  // WM_NOTIFYFORMAT brings NF_REQUERY.
  bool unicode = true;
  int pressed = -1;   // item whose click is under way
  int tracking = -1;  // item whose divider is dragged
  // The width of a drag is worked out from this start point and the start width, not added up move
  // by move. Begun at x = 100 with width 80, x = 130 gives 110, x = 0 gives -20 and so 0, and
  // going back to 130 gives 110 again.
  int trackStartX = 0;
  int trackStartWidth = 0;
  // The last width the parent did not refuse in HDN_TRACK; this is what the button release
  // applies.
  int trackWidth = 0;
  // The height last measured and the font it was measured with.
  LOGFONTW heightFor{};
  // Stays false when the font could not be described or measured, so the next Height call measures
  // again.
  bool heightKnown = false;
  int height = 0;
};

Header* Get(HWND h) { return reinterpret_cast<Header*>(GetWindowLongPtrW(h, 0)); }
DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE)); }

// Sums the widths before the item: with widths 50, 80 and 30, item 2 runs from 130 to 160. The
// caller must have checked i. The right edge may lie beyond the client area, as nothing here clips
// or scrolls.
RECT ItemRect(HWND h, const Header& s, int i) {
  RECT rc{};
  GetClientRect(h, &rc);
  int x = 0;
  for (int k = 0; k < i; ++k) x += s.items[k].cxy;
  return RECT{x, 0, x + s.items[i].cxy, rc.bottom};
}

// Fills an item from a caller's record; text conversion by form.
template <class HDI>
void Apply(Item& it, const HDI& hdi, bool wide) {
  // Fields whose mask bit is clear keep their value, so InsertItem starts from a default Item and
  // SetItem from a copy of the present one. A negative width becomes 0.
  if (hdi.mask & HDI_WIDTH) it.cxy = std::max(0, hdi.cxy);
  // A null text pointer leaves the old text in place. The casts let both branches compile for
  // either record type, so the wide flag must match the type the caller passes.
  if ((hdi.mask & HDI_TEXT) && hdi.pszText) {
    if (wide)
      it.text = zv::U16(reinterpret_cast<const char16_t*>(hdi.pszText));
    else
      it.text = FromAnsi(reinterpret_cast<const char*>(hdi.pszText));
  }
  if (hdi.mask & HDI_FORMAT) it.fmt = hdi.fmt;
  if (hdi.mask & HDI_LPARAM) it.lParam = hdi.lParam;
  if (hdi.mask & HDI_IMAGE) it.iImage = hdi.iImage;
  if (hdi.mask & HDI_BITMAP) it.hbm = hdi.hbm;
}

// The reverse of Apply: the caller's mask says which fields are written. The text form is chosen
// at compile time from the character size of the record, so no flag is needed.
template <class HDI>
void Fill(HDI& hdi, const Item& it, int order) {
  if (hdi.mask & HDI_WIDTH) hdi.cxy = it.cxy;
  if (hdi.mask & HDI_TEXT) {
    if constexpr (sizeof(*hdi.pszText) == 2)
      CopyOut(reinterpret_cast<char16_t*>(hdi.pszText), hdi.cchTextMax, it.text);
    else
      CopyOut(hdi.pszText, hdi.cchTextMax, ToAnsi(it.text));
  }
  if (hdi.mask & HDI_FORMAT) hdi.fmt = it.fmt;
  if (hdi.mask & HDI_LPARAM) hdi.lParam = it.lParam;
  if (hdi.mask & HDI_IMAGE) hdi.iImage = it.iImage;
  if (hdi.mask & HDI_BITMAP) hdi.hbm = it.hbm;
  // Items are shown in the order they are stored, so the caller passes the index as the order.
  if (hdi.mask & HDI_ORDER) hdi.iOrder = order;
}

// Whether the control still has this state: a parent may end the control
// inside any notification, its state going with it.
bool Alive(HWND h, const Header& s) { return Get(h) == &s; }

// A header notification (code given in its W form) with an item record.
LRESULT Notify(HWND h, Header& s, UINT wcode, int item, int button, const HDITEMW* pitem) {
  NMHEADERW nm{};
  nm.iItem = item;
  nm.iButton = button;
  HDITEMW w{};
  HDITEMA a{};
  // Holds the converted text until SendNotify returns; a.pszText points into it, so it must not
  // move into the inner block.
  std::string ansi;
  // The parent gets a copy of the record, so a number it writes there does not reach the caller's
  // record.
  if (pitem) w = *pitem;
  UINT code = wcode;
  if (s.unicode) {
    nm.pitem = pitem ? &w : nullptr;
  } else {
    // HDN_ITEMCHANGINGW is HDN_FIRST - 20, and adding 20 gives HDN_ITEMCHANGINGA, which is
    // HDN_FIRST itself.
    code = wcode + 20;  // HDN_*A = HDN_*W + 20
    if (pitem) {
      // The two records differ only in the character type behind pszText, so the bytes can be
      // copied as they are; the text pointer is then replaced by the converted text.
      std::memcpy(&a, &w, sizeof(a));
      if ((w.mask & HDI_TEXT) && w.pszText) {
        ansi = ToAnsi(zv::U16(reinterpret_cast<const char16_t*>(w.pszText)));
        a.pszText = ansi.data();
      }
      nm.pitem = reinterpret_cast<HDITEMW*>(&a);
    }
  }
  return SendNotify(h, GetParent(h), &nm.hdr, code);
}

// A width change through HDN_ITEMCHANGING (refusable) and HDN_ITEMCHANGED.
bool ChangeItem(HWND h, Header& s, int i, const Item& next, UINT mask) {
  // The record borrows the text of next, so next must live through both notifications. Callers
  // pass a local copy, not a reference into items, because the parent may insert or delete items
  // while it is being notified.
  HDITEMW w{};
  w.mask = mask;
  w.cxy = next.cxy;
  w.pszText = const_cast<char16_t*>(next.text.c_str());
  w.fmt = next.fmt;
  w.lParam = next.lParam;
  w.iImage = next.iImage;
  w.hbm = next.hbm;
  if (Notify(h, s, HDN_ITEMCHANGINGW, i, 0, &w)) return false;
  // The parent ran code during the notification: it may have ended the control or deleted items,
  // so both the state and the index are checked again before the write.
  if (!Alive(h, s) || i < 0 || i >= static_cast<int>(s.items.size())) return false;
  s.items[i] = next;
  InvalidateRect(h, nullptr, TRUE);
  // Sent after the item is stored, so a parent that reads the item back gets the new values. The
  // state must not be touched after this call, as it may be gone.
  Notify(h, s, HDN_ITEMCHANGEDW, i, 0, &w);
  return true;
}

UINT HitTest(HWND h, const Header& s, POINT pt, int* item) {
  RECT rc{};
  GetClientRect(h, &rc);
  *item = -1;
  UINT flags = 0;
  if (pt.y < rc.top) flags |= HHT_ABOVE;
  if (pt.y >= rc.bottom) flags |= HHT_BELOW;
  if (pt.x < rc.left) flags |= HHT_TOLEFT;
  if (pt.x >= rc.right) flags |= HHT_TORIGHT;
  // Outside the client area the flags can combine, as HHT_ABOVE with HHT_TOLEFT for a point beyond
  // the top left corner, and the item stays -1.
  if (flags) return flags;
  int x = 0;
  for (int i = 0; i < static_cast<int>(s.items.size()); ++i) {
    // The divider is tested before the body, so it wins near an edge. With widths 100 and 50, x =
    // 97 and x = 102 both give the divider of item 0. If item 0 is HDF_FIXEDWIDTH, x = 97 is its
    // body and x = 102 the body of item 1.
    const int right = x + s.items[i].cxy;
    // The divider: a few pixels either side of an item's right edge.
    if (!(Style(h) & HDS_NOSIZING) && pt.x >= right - kDividerSlop && pt.x < right + kDividerSlop &&
        !(s.items[i].fmt & HDF_FIXEDWIDTH)) {
      // The next item's left part counts for this divider unless the item
      // is empty (a zero-width item's divider is "open").
      *item = i;
      return s.items[i].cxy == 0 ? HHT_ONDIVOPEN : HHT_ONDIVIDER;
    }
    if (pt.x >= x && pt.x < right) {
      *item = i;
      return HHT_ONHEADER;
    }
    x = right;
  }
  // Inside the client area but past the last item; the item stays -1.
  return HHT_NOWHERE;
}

void SortMark(HDC dc, RECT r, bool up) {
  // A small triangle, 7 wide and 4 high, centred vertically.
  const int cx = r.right - 12, cy = (r.top + r.bottom) / 2 - 2;
  // A system brush, which belongs to the system and is not deleted here.
  HBRUSH b = GetSysColorBrush(COLOR_BTNSHADOW);
  // Row k is 1 + 2k pixels wide: 1, 3, 5 and 7. For an upward mark the one-pixel row is at the
  // top; for a downward mark the rows are placed in reverse.
  for (int k = 0; k < 4; ++k) {
    const int y = up ? cy + k : cy + 3 - k;
    RECT line{cx + 3 - k, y, cx + 4 + k, y + 1};
    FillRect(dc, &line, b);
  }
}

void Paint(HWND h, HDC dc, Header& s) {
  RECT client{};
  GetClientRect(h, &client);
  // WM_ERASEBKGND does no erasing, so the whole client area has to be filled here, including the
  // part past the last item.
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  HGDIOBJ oldFont = SelectObject(dc, zv::look::FontOr(s.font));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  for (int i = 0; i < static_cast<int>(s.items.size()); ++i) {
    RECT r = ItemRect(h, s, i);
    if (r.right <= r.left) continue;
    RECT edge = r;
    DrawEdge(dc, &edge, i == s.pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_SOFT);
    const Item& it = s.items[i];
    // The room left for content. The image, the bitmap and the sort mark each take their share
    // from it in turn, and the title gets what remains.
    RECT text{r.left + 6, r.top + 1, r.right - 6, r.bottom - 1};
    // Moves the content one pixel right and down, so that a pressed item looks pushed in.
    if (i == s.pressed) {
      ++text.left;
      ++text.right;
      ++text.top;
      ++text.bottom;
    }
    if ((it.fmt & HDF_IMAGE) && s.images) {
      int cx = 0, cy = 0;
      ImageList_GetIconSize(s.images, &cx, &cy);
      ImageList_Draw(s.images, it.iImage, dc, text.left, (r.top + r.bottom - cy) / 2, ILD_TRANSPARENT);
      text.left += cx + 3;
    }
    if ((it.fmt & HDF_BITMAP) && it.hbm) {
      // The bitmap before the text, or after it with HDF_BITMAP_ON_RIGHT.
      BITMAP bm{};
      if (GetObjectW(it.hbm, sizeof(bm), &bm) && bm.bmWidth > 0) {
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, it.hbm);
        // A bitmap too large is cut, not scaled: one 20 wide with 12 pixels of room shows its left
        // 12 columns. The height is cut to the item's in the same way.
        const int w = std::min(static_cast<int>(bm.bmWidth), std::max(0, static_cast<int>(text.right - text.left)));
        const int hgt = std::min(static_cast<int>(bm.bmHeight), static_cast<int>(r.bottom - r.top));
        const int y = (r.top + r.bottom - hgt) / 2;
        const int x = (it.fmt & HDF_BITMAP_ON_RIGHT) ? text.right - w : text.left;
        BitBlt(dc, x, y, w, hgt, mem, 0, 0, SRCCOPY);
        // The item's bitmap is taken out of the memory DC before the DC goes, because a bitmap can
        // be selected into only one DC at a time.
        SelectObject(mem, old);
        DeleteDC(mem);
        if (it.fmt & HDF_BITMAP_ON_RIGHT)
          text.right -= w + 3;
        else
          text.left += w + 3;
      }
    }
    if (it.fmt & (HDF_SORTUP | HDF_SORTDOWN)) {
      SortMark(dc, r, (it.fmt & HDF_SORTUP) != 0);
      text.right -= 14;
    }
    // HDF_LEFT needs no flag, as left is what DrawTextW does by default. DT_NOPREFIX keeps an
    // ampersand in a title as a plain character.
    UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    if ((it.fmt & HDF_JUSTIFYMASK) == HDF_CENTER) fmt |= DT_CENTER;
    if ((it.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT) fmt |= DT_RIGHT;
    if (text.right > text.left) DrawTextW(dc, it.text.c_str(), static_cast<int>(it.text.size()), &text, fmt);
  }
  SelectObject(dc, oldFont);
}

// The height for the font: measured again only for another font (by its
// description, not its handle).
int Height(HWND h, Header& s) {
  // A hidden header takes no height, so HDM_LAYOUT leaves the caller's whole rectangle to the
  // content below.
  if (Style(h) & HDS_HIDDEN) return 0;
  LOGFONTW lf{};
  const bool known = GetObjectW(zv::look::FontOr(s.font), sizeof(lf), &lf) == static_cast<int>(sizeof(lf));
  if (known && s.heightKnown && std::memcmp(&lf, &s.heightFor, sizeof(lf)) == 0) return s.height;
  HDC dc = GetDC(h);
  TEXTMETRICW tm{};
  HGDIOBJ old = SelectObject(dc, zv::look::FontOr(s.font));
  // Without a DC or metrics tm stays zero and the result is 7, which is not kept as known. A font
  // with tmHeight 16 gives 23.
  const bool measured = dc && GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  s.heightFor = lf;
  s.heightKnown = known && measured;
  s.height = tm.tmHeight + 7;
  return s.height;
}

template <class HDI>
LRESULT InsertItem(HWND h, Header& s, WPARAM w, const HDI* hdi, bool wide) {
  if (!hdi) return -1;
  Item it;
  Apply(it, *hdi, wide);
  // An index past the end appends: with 3 items, 10 becomes 3. A negative one becomes 0. The index
  // really used is returned.
  const int at = std::clamp(static_cast<int>(w), 0, static_cast<int>(s.items.size()));
  s.items.insert(s.items.begin() + at, it);
  InvalidateRect(h, nullptr, TRUE);
  return at;
}

template <class HDI>
LRESULT SetItem(HWND h, Header& s, WPARAM w, const HDI* hdi, bool wide) {
  const int i = static_cast<int>(w);
  if (!hdi || i < 0 || i >= static_cast<int>(s.items.size())) return FALSE;
  // The change is made on a copy, so a refusal by the parent leaves the item as it was.
  Item next = s.items[i];
  Apply(next, *hdi, wide);
  return ChangeItem(h, s, i, next, hdi->mask) ? TRUE : FALSE;
}

template <class HDI>
LRESULT GetItem(Header& s, WPARAM w, HDI* hdi) {
  const int i = static_cast<int>(w);
  if (!hdi || i < 0 || i >= static_cast<int>(s.items.size())) return FALSE;
  Fill(*hdi, s.items[i], i);
  return TRUE;
}

LRESULT HeaderProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (LRESULT life = 0; ControlDataLife<Header>(h, msg, w, l, &life)) return life;
  Header* s = Get(h);
  if (!s) return DefWindowProcW(h, msg, w, l);
  switch (msg) {
    case WM_CREATE:
      s->unicode = AskNotifyFormat(h, GetParent(h));
      return 0;
    case WM_NOTIFYFORMAT:
      if (l == NF_REQUERY) s->unicode = AskNotifyFormat(h, GetParent(h));
      return s->unicode ? NFR_UNICODE : NFR_ANSI;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(w);
      if (LOWORD(l)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    // Paint fills the background itself, so an erase before it would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: return PaintMessage(h, msg, w, [&](HDC dc) { Paint(h, dc, *s); });
    case HDM_GETITEMCOUNT: return static_cast<LRESULT>(s->items.size());
    case HDM_INSERTITEMW: return InsertItem(h, *s, w, reinterpret_cast<const HDITEMW*>(l), true);
    case HDM_INSERTITEMA: return InsertItem(h, *s, w, reinterpret_cast<const HDITEMA*>(l), false);
    case HDM_SETITEMW: return SetItem(h, *s, w, reinterpret_cast<const HDITEMW*>(l), true);
    case HDM_SETITEMA: return SetItem(h, *s, w, reinterpret_cast<const HDITEMA*>(l), false);
    case HDM_GETITEMW: return GetItem(*s, w, reinterpret_cast<HDITEMW*>(l));
    case HDM_GETITEMA: return GetItem(*s, w, reinterpret_cast<HDITEMA*>(l));
    case HDM_DELETEITEM: {
      const int i = static_cast<int>(w);
      if (i < 0 || i >= static_cast<int>(s->items.size())) return FALSE;
      s->items.erase(s->items.begin() + i);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case HDM_GETITEMRECT: {
      const int i = static_cast<int>(w);
      auto* r = reinterpret_cast<RECT*>(l);
      if (!r || i < 0 || i >= static_cast<int>(s->items.size())) return FALSE;
      *r = ItemRect(h, *s, i);
      return TRUE;
    }
    // Order and index are the same here, as items cannot be rearranged.
    case HDM_ORDERTOINDEX: return static_cast<LRESULT>(w);
    case HDM_HITTEST: {
      auto* ht = reinterpret_cast<HDHITTESTINFO*>(l);
      if (!ht) return -1;
      ht->flags = HitTest(h, *s, ht->pt, &ht->iItem);
      return ht->iItem;
    }
    case HDM_LAYOUT: {
      auto* lay = reinterpret_cast<HDLAYOUT*>(l);
      if (!lay || !lay->prc || !lay->pwpos) return FALSE;
      // Only fills in the caller's records; the caller moves the window. For a rectangle 300 wide
      // with top 0 and a height of 23, the header gets 0, 0, 300, 23 and the rectangle's top
      // becomes 23. The old top must be read before it is moved down.
      const int height = Height(h, *s);
      lay->pwpos->hwnd = h;
      lay->pwpos->hwndInsertAfter = nullptr;
      lay->pwpos->x = lay->prc->left;
      lay->pwpos->y = lay->prc->top;
      lay->pwpos->cx = lay->prc->right - lay->prc->left;
      lay->pwpos->cy = height;
      lay->pwpos->flags = SWP_NOZORDER | SWP_NOACTIVATE;
      lay->prc->top += height;
      return TRUE;
    }
    case HDM_SETIMAGELIST: {
      HIMAGELIST old = s->images;
      s->images = reinterpret_cast<HIMAGELIST>(l);
      InvalidateRect(h, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case HDM_GETIMAGELIST: return reinterpret_cast<LRESULT>(s->images);
    case WM_SETCURSOR: return DefWindowProcW(h, msg, w, l);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      int item = -1;
      const UINT where = HitTest(h, *s, pt, &item);
      if (where & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) {
        if (msg == WM_LBUTTONDBLCLK) {
          Notify(h, *s, HDN_DIVIDERDBLCLICKW, item, 0, nullptr);
          return 0;
        }
        HDITEMW hdi{};
        hdi.mask = HDI_WIDTH;
        hdi.cxy = s->items[item].cxy;
        // A nonzero answer refuses the drag. The tracking fields are set only after this, so a
        // refused drag leaves nothing to undo.
        if (Notify(h, *s, HDN_BEGINTRACKW, item, 0, &hdi) || !Alive(h, *s)) return 0;
        s->tracking = item;
        s->trackStartX = pt.x;
        s->trackStartWidth = s->trackWidth = s->items[item].cxy;
        SetCapture(h);
        return 0;
      }
      // Without HDS_BUTTONS an item cannot be pressed, so no HDN_ITEMCLICK follows. A double click
      // also counts as a press, so its release can send HDN_ITEMCLICK after HDN_ITEMDBLCLICK.
      if ((where & HHT_ONHEADER) && (Style(h) & HDS_BUTTONS)) {
        if (msg == WM_LBUTTONDBLCLK) Notify(h, *s, HDN_ITEMDBLCLICKW, item, 0, nullptr);
        if (!Alive(h, *s)) return 0;
        s->pressed = item;
        SetCapture(h);
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (s->tracking < 0) return 0;
      const int x = GET_X_LPARAM(l);
      const int width = std::max(0, s->trackStartWidth + x - s->trackStartX);
      HDITEMW hdi{};
      hdi.mask = HDI_WIDTH;
      hdi.cxy = width;
      const int item = s->tracking;
      if (Notify(h, *s, HDN_TRACKW, item, 0, &hdi) || !Alive(h, *s)) return 0;
      s->trackWidth = width;
      // Without HDS_FULLDRAG the item keeps its old width until the button is released.
      if (Style(h) & HDS_FULLDRAG) {
        Item next = s->items[item];
        next.cxy = width;
        ChangeItem(h, *s, item, next, HDI_WIDTH);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      if (s->tracking >= 0) {
        const int item = s->tracking;
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED: that handler then finds no
        // drag to cancel. The index lives on in the local item.
        s->tracking = -1;
        ReleaseCapture();
        HDITEMW hdi{};
        hdi.mask = HDI_WIDTH;
        hdi.cxy = s->trackWidth;
        Notify(h, *s, HDN_ENDTRACKW, item, 0, &hdi);
        if (!Alive(h, *s)) return 0;
        // After a full drag the item normally has this width already, and the comparison avoids a
        // second pair of change notifications. The index is checked because the parent may have
        // deleted items in HDN_ENDTRACK.
        if (item < static_cast<int>(s->items.size()) && s->items[item].cxy != s->trackWidth) {
          Item next = s->items[item];
          next.cxy = s->trackWidth;
          ChangeItem(h, *s, item, next, HDI_WIDTH);
        }
        return 0;
      }
      if (s->pressed >= 0) {
        const int item = s->pressed;
        s->pressed = -1;
        ReleaseCapture();
        InvalidateRect(h, nullptr, TRUE);
        POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        int at = -1;
        // A release on the divider strip is no click: on a sizable item from 0 to 100, x = 98
        // gives HHT_ONDIVIDER, not HHT_ONHEADER.
        if ((HitTest(h, *s, pt, &at) & HHT_ONHEADER) && at == item) Notify(h, *s, HDN_ITEMCLICKW, item, 0, nullptr);
      }
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Capture went elsewhere in mid-action: the press or drag is dropped without HDN_ITEMCLICK
      // or HDN_ENDTRACK. A width already set by a full drag stays.
      if (s->pressed >= 0 || s->tracking >= 0) {
        s->pressed = -1;
        s->tracking = -1;
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    default: return DefWindowProcW(h, msg, w, l);
  }
}

}  // namespace

// CS_DBLCLKS is what makes WM_LBUTTONDBLCLK arrive, and with it the divider and item double click
// notifications.
void RegisterHeader() { RegisterControlClass(WC_HEADERW, HeaderProc, CS_DBLCLKS | CS_GLOBALCLASS, IDC_ARROW); }

}  // namespace zv::controls
