// The ComboBoxEx control: a ComboBox child (owner-drawn, no strings of its
// own) whose items this window keeps and draws: the indent, the room for an
// image when an image list is set, then the text. The image list's handle
// is kept and handed back; its pictures are not drawn. The combo box's
// notifications reach the parent as this control's own.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/commctrl_comboboxex.h"
#include "platform/commctrl_imagelist.h"
#include "platform/strings.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/wingdi_text.h"
#include "platform/winuser.h"
#include "platform/winuser_metrics.h"
#include "ui/controls/controls.h"
#include "ui/controls/look.h"
#include "ui/wm/wm_internal.h"

namespace zv::controls {
namespace {

// Pixels for one step of indent, so an item with an indent of 2 starts 20 pixels further in.
constexpr int kIndentPx = 10;
constexpr int kImagePx = 16;  // without an image list's own size
constexpr int kComboId = 1001;

// What the caller gave for one item. The combo box underneath holds just an empty entry at the
// same index, so text, pictures and item data are looked up here.
struct ExItem {
  std::u16string text;
  int image = 0;
  int selectedImage = 0;
  int overlay = 0;
  int indent = 0;
  LPARAM lParam = 0;
};

// The state of one control, held in its window's extra bytes. The vector and the combo box must
// keep the same number of items in the same order, because drawing and lookups use the combo box's
// index on the vector; inserting, deleting and resetting therefore change both.
struct ComboEx {
  HWND combo = nullptr;
  std::vector<ExItem> items;
  // Belongs to the caller: replacing it returns the old handle, and this control destroys neither.
  HIMAGELIST images = nullptr;
  HFONT font = nullptr;
};

ComboEx* Get(HWND h) { return reinterpret_cast<ComboEx*>(GetWindowLongPtrW(h, 0)); }
int Count(const ComboEx& x) { return static_cast<int>(x.items.size()); }

using zv::look::FontHeight;

// Copies the fields named in the mask and leaves the others alone, so changing an item keeps what
// was not mentioned and a new item keeps its defaults. The text comes separately because the ANSI
// messages convert it first.
void Apply(ExItem& it, UINT mask, const std::u16string* text, const COMBOBOXEXITEMW& src) {
  if ((mask & CBEIF_TEXT) && text) it.text = *text;
  if (mask & CBEIF_IMAGE) it.image = src.iImage;
  if (mask & CBEIF_SELECTEDIMAGE) it.selectedImage = src.iSelectedImage;
  if (mask & CBEIF_OVERLAY) it.overlay = src.iOverlay;
  if (mask & CBEIF_INDENT) it.indent = src.iIndent;
  if (mask & CBEIF_LPARAM) it.lParam = src.lParam;
}

// A pointer of -1 is the text callback marker and not an address, so like null it gives an empty
// text. Other strings are read up to kMaxText characters.
std::u16string TextOf(LPCWSTR s) {
  if (!s || s == reinterpret_cast<LPCWSTR>(static_cast<intptr_t>(-1))) return {};
  return std::u16string(s, zv::StrLenN(s, zv::wm::kMaxText));
}

LRESULT Insert(HWND h, ComboEx& x, const COMBOBOXEXITEMW* item, const std::u16string& text) {
  if (!item) return -1;
  int index = static_cast<int>(item->iItem);
  // An index of -1 appends. With 3 items, 0 to 3 are accepted and 4 is refused.
  if (index == -1) index = Count(x);
  if (index < 0 || index > Count(x)) return -1;
  ExItem it;
  Apply(it, item->mask, &text, *item);
  // Stored before the combo box hears of it, so that the item can be looked up if the combo box
  // asks for it to be drawn during the insertion. Should the combo box refuse, the entry is taken
  // out again to keep the two in step.
  x.items.insert(x.items.begin() + index, std::move(it));
  if (SendMessageW(x.combo, CB_INSERTSTRING, static_cast<WPARAM>(index), 0) < 0) {
    x.items.erase(x.items.begin() + index);
    return -1;
  }
  InvalidateRect(x.combo, nullptr, FALSE);
  (void)h;
  return index;
}

BOOL SetItem(ComboEx& x, const COMBOBOXEXITEMW* item, const std::u16string& text) {
  if (!item) return FALSE;
  const int index = static_cast<int>(item->iItem);
  if (index == -1) {
    // The selection field: its text is the edit's, when there is one.
    if (HWND edit = GetDlgItem(x.combo, 1001); edit && (item->mask & CBEIF_TEXT)) SetWindowTextW(edit, text.c_str());
    return TRUE;
  }
  if (index < 0 || index >= Count(x)) return FALSE;
  Apply(x.items[static_cast<size_t>(index)], item->mask, &text, *item);
  InvalidateRect(x.combo, nullptr, FALSE);
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  // The dropped list is a window of its own, so repainting the combo box does not refresh a
  // changed item in it.
  if (GetComboBoxInfo(x.combo, &info) && info.hwndList) InvalidateRect(info.hwndList, nullptr, FALSE);
  return TRUE;
}

// Fills the masked fields; the text through `put` (copies at most the
// buffer's size less one, terminated).
template <class Put>
BOOL GetItem(const ComboEx& x, COMBOBOXEXITEMW* item, Put put) {
  if (!item) return FALSE;
  int index = static_cast<int>(item->iItem);
  // An index of -1 reads the selected item; without a selection it stays negative and the call
  // fails.
  if (index == -1) index = static_cast<int>(SendMessageW(x.combo, CB_GETCURSEL, 0, 0));
  if (index < 0 || index >= Count(x)) return FALSE;
  const ExItem& it = x.items[static_cast<size_t>(index)];
  if (item->mask & CBEIF_TEXT) put(it.text);
  if (item->mask & CBEIF_IMAGE) item->iImage = it.image;
  if (item->mask & CBEIF_SELECTEDIMAGE) item->iSelectedImage = it.selectedImage;
  if (item->mask & CBEIF_OVERLAY) item->iOverlay = it.overlay;
  if (item->mask & CBEIF_INDENT) item->iIndent = it.indent;
  if (item->mask & CBEIF_LPARAM) item->lParam = it.lParam;
  return TRUE;
}

// The pictures' size: the image list's (its width and height).
SIZE ImageSize(const ComboEx& x) {
  int cx = kImagePx, cy = kImagePx;
  if (x.images && !ImageList_GetIconSize(x.images, &cx, &cy)) cx = cy = kImagePx;
  return SIZE{cx, cy};
}

// The rows' height: the font's, or the pictures' when they are taller than
// the usual 16 pixels.
int RowHeight(const ComboEx& x) {
  const int cy = x.images ? static_cast<int>(ImageSize(x).cy) : 0;
  // With a font giving rows of 18, pictures of 16 leave them at 18 and pictures of 32 raise them
  // to 32.
  return cy > kImagePx ? std::max(FontHeight(x.font) + 2, cy) : FontHeight(x.font) + 2;
}

// Draws one row of the list or the selection field, left to right: the indent, the picture, then
// the text on a highlight no wider than itself. At r.left 0, an indent of 1 and pictures 16 wide,
// the picture starts at 12, the highlight at 30 and the text at 32.
void DrawItem(HWND h, ComboEx& x, const DRAWITEMSTRUCT& d) {
  RECT r = d.rcItem;
  const bool selected = (d.itemState & ODS_SELECTED) != 0;
  const bool enabled = !(d.itemState & ODS_DISABLED);
  FillRect(d.hDC, &r, GetSysColorBrush(!enabled ? COLOR_BTNFACE : COLOR_WINDOW));
  const int index = static_cast<int>(d.itemID);
  // The selection field of a combo box without a selection arrives with an item number of -1; it
  // gets its background and nothing more.
  if (index < 0 || index >= Count(x)) return;
  const ExItem& it = x.items[static_cast<size_t>(index)];
  // The field shows no indent.
  const int indent = (d.itemState & ODS_COMBOBOXEDIT) ? 0 : it.indent * kIndentPx;
  int left = r.left + 2 + indent;
  if (x.images) {
    const int image = selected ? it.selectedImage : it.image;
    // A negative image number draws no picture, but its room is still skipped so that the texts
    // stay lined up.
    if (image >= 0)
      ImageList_Draw(x.images, image, d.hDC, left, r.top + (r.bottom - r.top - ImageSize(x).cy) / 2, ILD_TRANSPARENT);
    left += ImageSize(x).cx + 2;
  }
  HGDIOBJ old = SelectObject(d.hDC, zv::look::FontOr(x.font));
  SIZE size{};
  GetTextExtentPoint32W(d.hDC, it.text.c_str(), static_cast<int>(it.text.size()), &size);
  RECT tr{left, r.top, std::min<LONG>(r.right, left + size.cx + 4), r.bottom};
  if (selected) FillRect(d.hDC, &tr, GetSysColorBrush(COLOR_HIGHLIGHT));
  SetBkMode(d.hDC, TRANSPARENT);
  SetTextColor(d.hDC, GetSysColor(!enabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT text = tr;
  text.left += 2;
  DrawTextW(d.hDC, it.text.c_str(), static_cast<int>(it.text.size()), &text,
            DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
  if (d.itemState & ODS_FOCUS) DrawFocusRect(d.hDC, &tr);
  SelectObject(d.hDC, old);
  (void)h;
}

// A drop-down control's edit shows the selected item's text.
void ShowInEdit(ComboEx& x) {
  // The combo box has no strings of its own and empties the edit whenever it shows a selection.
  // This must therefore run after it has handled the change, or the text would be wiped again.
  HWND edit = GetDlgItem(x.combo, 1001);
  if (!edit) return;
  const int sel = static_cast<int>(SendMessageW(x.combo, CB_GETCURSEL, 0, 0));
  const std::u16string t = sel >= 0 && sel < Count(x) ? x.items[static_cast<size_t>(sel)].text : u"";
  SetWindowTextW(edit, t.c_str());
}

// Takes over the combo box's height, which the combo box sets from its field. Nothing is done when
// the heights agree, so no needless WM_SIZE is sent.
void FitToCombo(HWND h, const ComboEx& x) {
  RECT cr{}, wr{};
  GetWindowRect(x.combo, &cr);
  GetWindowRect(h, &wr);
  if (wr.bottom - wr.top != cr.bottom - cr.top)
    SetWindowPos(h, nullptr, 0, 0, wr.right - wr.left, cr.bottom - cr.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT ComboExProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  ComboEx* xp = Get(h);
  if (m == WM_NCCREATE) {
    SetWindowLongPtrW(h, 0, reinterpret_cast<LONG_PTR>(new ComboEx));
    // Scroll bars belong to the combo box's list, not to the field.
    const LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
    if (style & (WS_VSCROLL | WS_HSCROLL)) SetWindowLongPtrW(h, GWL_STYLE, style & ~LONG_PTR(WS_VSCROLL | WS_HSCROLL));
    return DefWindowProcW(h, m, w, l);
  }
  if (m == WM_NCDESTROY) {
    delete xp;
    SetWindowLongPtrW(h, 0, 0);
    return DefWindowProcW(h, m, w, l);
  }
  if (!xp) return DefWindowProcW(h, m, w, l);
  ComboEx& x = *xp;
  switch (m) {
    case WM_CREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(l);
      DWORD type = cs->style & 3u;
      // A list that is permanently visible is not offered: the simple kind, or none given, becomes
      // a drop-down.
      if (type == CBS_SIMPLE || type == 0) type = CBS_DROPDOWN;
      const DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | type | CBS_OWNERDRAWFIXED | CBS_AUTOHSCROLL |
                          (cs->style & WS_DISABLED);
      // The full height is passed on, from which the combo box works out its dropped height. It
      // sends WM_MEASUREITEM back to this window while being created, so the state must already
      // exist, though x.combo is still null then.
      x.combo = CreateWindowExW(0, u"ComboBox", u"", style, 0, 0, cs->cx, cs->cy, h,
                                reinterpret_cast<HMENU>(static_cast<uintptr_t>(kComboId)), cs->hInstance, nullptr);
      if (!x.combo) return -1;
      FitToCombo(h, x);
      return 0;
    }
    case CBEM_INSERTITEMW: {
      const auto* item = reinterpret_cast<const COMBOBOXEXITEMW*>(l);
      return Insert(h, x, item, item && (item->mask & CBEIF_TEXT) ? TextOf(item->pszText) : std::u16string());
    }
    case CBEM_INSERTITEMA:
    case CBEM_SETITEMA: {
      const auto* a = reinterpret_cast<const COMBOBOXEXITEMA*>(l);
      if (!a) return m == CBEM_INSERTITEMA ? -1 : FALSE;
      COMBOBOXEXITEMW item{};
      static_assert(sizeof item == sizeof *a);
      // The two structures differ only in the character type of the text pointer, so the bytes can
      // be copied over. The copied pointer still refers to ANSI text; Insert and SetItem use the
      // converted string instead.
      std::memcpy(&item, a, sizeof item);
      std::u16string text;
      if ((a->mask & CBEIF_TEXT) && a->pszText && a->pszText != reinterpret_cast<LPSTR>(static_cast<intptr_t>(-1)))
        text = zv::MultiByteToU16(CP_ACP, std::string_view(a->pszText, strnlen(a->pszText, zv::wm::kMaxText)));
      return m == CBEM_INSERTITEMA ? Insert(h, x, &item, text) : SetItem(x, &item, text);
    }
    case CBEM_SETITEMW: {
      const auto* item = reinterpret_cast<const COMBOBOXEXITEMW*>(l);
      return SetItem(x, item, item && (item->mask & CBEIF_TEXT) ? TextOf(item->pszText) : std::u16string());
    }
    case CBEM_GETITEMW: {
      auto* item = reinterpret_cast<COMBOBOXEXITEMW*>(l);
      return GetItem(x, item, [&](const std::u16string& t) {
        if (!item->pszText || item->cchTextMax <= 0) return;
        // The caller's size includes the terminator: a size of 4 copies at most 3 characters.
        const size_t n = std::min(t.size(), static_cast<size_t>(item->cchTextMax) - 1);
        std::copy(t.begin(), t.begin() + static_cast<ptrdiff_t>(n), item->pszText);
        item->pszText[n] = u'\0';
      });
    }
    case CBEM_GETITEMA: {
      auto* a = reinterpret_cast<COMBOBOXEXITEMA*>(l);
      if (!a) return FALSE;
      COMBOBOXEXITEMW item{};
      std::memcpy(&item, a, sizeof item);
      item.pszText = nullptr;
      const BOOL ok = GetItem(x, &item, [&](const std::u16string& t) {
        if (!a->pszText || a->cchTextMax <= 0) return;
        const std::string s = zv::U16ToMultiByte(CP_ACP, t);
        const size_t n = std::min(s.size(), static_cast<size_t>(a->cchTextMax) - 1);
        std::memcpy(a->pszText, s.data(), n);
        a->pszText[n] = '\0';
      });
      // GetItem worked on a copy whose text pointer was nulled, so the caller's own pointer is
      // saved and put back after the copy overwrites it.
      LPSTR keep = a->pszText;
      std::memcpy(a, &item, sizeof item);
      a->pszText = keep;
      return ok;
    }
    case CBEM_DELETEITEM: {
      const int index = static_cast<int>(w);
      if (index < 0 || index >= Count(x)) return CB_ERR;
      // Both sides lose the same index, which keeps the later items matched up.
      x.items.erase(x.items.begin() + index);
      return SendMessageW(x.combo, CB_DELETESTRING, w, 0);
    }
    case CB_RESETCONTENT:
      x.items.clear();
      return SendMessageW(x.combo, CB_RESETCONTENT, 0, 0);
    case CBEM_SETIMAGELIST: {
      HIMAGELIST old = x.images;
      // Set before the heights are computed, as RowHeight looks at the new pictures. The first
      // message below sets the field's height and the second that of the list's rows; only then
      // can this window be fitted to the result.
      x.images = reinterpret_cast<HIMAGELIST>(l);
      // Rows grow to pictures taller than the font.
      SendMessageW(x.combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), RowHeight(x));
      SendMessageW(x.combo, CB_SETITEMHEIGHT, 0, RowHeight(x));
      FitToCombo(h, x);
      InvalidateRect(x.combo, nullptr, FALSE);
      return reinterpret_cast<LRESULT>(old);
    }
    case CBEM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(x.images);
    case CBEM_GETCOMBOCONTROL:
      return reinterpret_cast<LRESULT>(x.combo);
    case CBEM_GETEDITCONTROL:
      return reinterpret_cast<LRESULT>(GetDlgItem(x.combo, 1001));
    case CB_GETITEMDATA: {
      const int index = static_cast<int>(w);
      if (index < 0 || index >= Count(x)) return CB_ERR;
      // The value lives in this control's item; the combo box's own entry was inserted with 0.
      return x.items[static_cast<size_t>(index)].lParam;
    }
    case CB_SETITEMDATA: {
      const int index = static_cast<int>(w);
      if (index < 0 || index >= Count(x)) return CB_ERR;
      x.items[static_cast<size_t>(index)].lParam = l;
      return TRUE;
    }
    case CB_SETCURSEL: {
      const LRESULT r = SendMessageW(x.combo, m, w, l);
      ShowInEdit(x);
      return r;
    }
    case CB_GETCOUNT:
    case CB_GETCURSEL:
    case CB_SHOWDROPDOWN:
    case CB_GETDROPPEDSTATE:
    case CB_SETDROPPEDWIDTH:
    case CB_GETDROPPEDWIDTH:
    case CB_GETDROPPEDCONTROLRECT:
    case CB_SETITEMHEIGHT:
    case CB_GETITEMHEIGHT:
    case CB_LIMITTEXT:
      return SendMessageW(x.combo, m, w, l);
    case WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      if (mis)
        mis->itemHeight = static_cast<UINT>(std::max(RowHeight(x), x.images ? std::max<int>(kImagePx, ImageSize(x).cy) : 0));
      return TRUE;
    }
    case WM_DRAWITEM:
      if (const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(l)) DrawItem(h, x, *d);
      return TRUE;
    case WM_COMMAND:
      // The combo box's notifications are the control's own.
      if (reinterpret_cast<HWND>(l) == x.combo) {
        // The edit is refilled before the parent is told, so its handler reads the new item's
        // text.
        if (HIWORD(w) == CBN_SELCHANGE) ShowInEdit(x);
        if (HWND parent = GetParent(h))
          return SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), HIWORD(w)), reinterpret_cast<LPARAM>(h));
      }
      return 0;
    case WM_SETFONT:
      x.font = reinterpret_cast<HFONT>(w);
      SendMessageW(x.combo, WM_SETFONT, w, l);
      // An owner-drawn combo box does not take its field's height from a new font, so both heights
      // are set here, after x.font has changed.
      SendMessageW(x.combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), RowHeight(x));
      SendMessageW(x.combo, CB_SETITEMHEIGHT, 0, RowHeight(x));
      FitToCombo(h, x);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(x.font);
    case WM_SETFOCUS:
      SetFocus(x.combo);
      return 0;
    case WM_ENABLE:
      EnableWindow(x.combo, w != 0);
      return 0;
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      // With an edit these messages concern its text. Without one the selected item's text is
      // reported, and setting a text is refused.
      if (HWND edit = GetDlgItem(x.combo, 1001)) return SendMessageW(edit, m, w, l);
      if (m == WM_SETTEXT) return FALSE;
      if (m == WM_GETTEXTLENGTH) {
        const int sel = static_cast<int>(SendMessageW(x.combo, CB_GETCURSEL, 0, 0));
        return sel >= 0 && sel < Count(x) ? static_cast<LRESULT>(x.items[static_cast<size_t>(sel)].text.size()) : 0;
      } else {
        const int sel = static_cast<int>(SendMessageW(x.combo, CB_GETCURSEL, 0, 0));
        const auto size = static_cast<intptr_t>(w);
        if (size <= 0 || !l) return 0;
        const std::u16string t = sel >= 0 && sel < Count(x) ? x.items[static_cast<size_t>(sel)].text : u"";
        const size_t n = std::min(t.size(), static_cast<size_t>(size) - 1);
        auto* out = reinterpret_cast<char16_t*>(l);
        std::copy(t.begin(), t.begin() + static_cast<ptrdiff_t>(n), out);
        out[n] = u'\0';
        return static_cast<LRESULT>(n);
      }
    case WM_SIZE: {
      RECT wr{};
      GetWindowRect(x.combo, &wr);
      RECT dr{};
      SendMessageW(x.combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dr));
      // The height passed is that of the field and the dropped list together, which the combo box
      // splits again: 200 with a field part of 24 keeps a dropped height of 176. Passing this
      // window's own height, say 60, would be taken as a new total and shrink the list to 36.
      SetWindowPos(x.combo, nullptr, 0, 0, LOWORD(l), dr.bottom - dr.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    default:
      return DefWindowProcW(h, m, w, l);
  }
}

}  // namespace

void RegisterComboBoxEx() {
  RegisterControlClass(WC_COMBOBOXEXW, ComboExProc, CS_GLOBALCLASS, IDC_ARROW);
}

}  // namespace zv::controls
