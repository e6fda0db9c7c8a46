// The Profile page's list rows, drawn by the page: the profile's picture and
// its name, left to right or right to left, selected rows on light grey,
// a read-only page's rows grey on the inactive-border colour; and the row
// height, which is the first picture's (profile_page.h).
#include <string>

#include "framework/printer_data_api.h"
#include "framework/transparent_bitmap.h"
#include "framework/ui/dialog_helpers.h"
#include "platform/commctrl_listview.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/window.h"
#include "platform/wingdi_text.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_listbox.h"
#include "platform/winuser_metrics.h"
#include "profile/profile_page.h"
#include "profile/profile_store.h"

namespace {

// Answers the owner-draw messages of list control 1149: OnMeasureItem gives the row height, and
// OnDrawItem filters the requests, then paints the row or hands it to DrawProfileRowRtl. Both
// painters take colours, name and picture from the same three helpers. The text's opaque ground
// goes down first and the picture last, or the ground would cover it. The device context's colours
// are put back before the picture is drawn.
constexpr INT kProfileList = 1149;
constexpr UINT kFirstProfilePicture = 50813;
// Counts the terminator, so a row's text is cut at 259 characters.
constexpr size_t kRowTextChars = 260;
constexpr COLORREF kSelectedBackground = 0xDDDDDD;
// Where a row's text and picture start.
constexpr LONG kTextIndent = 38;
constexpr LONG kPictureInset = 2;
// Right to left: the margins at the right edge and the picture's place
// (further right on a medium-dpi desktop).
constexpr LONG kRtlRightMargin = 10;
constexpr LONG kRtlTextMargin = 32;
constexpr LONG kRtlPictureLeft = 205;
constexpr LONG kRtlPictureLeftMediumDpi = 285;

}  // namespace

// The handle is borrowed and must not be freed. Without a resource module the window's own
// instance serves; without a window too, the result is null and the callers draw or measure
// nothing.
HINSTANCE ApiControlSetProfil::PictureInstance(HWND hWnd) const {
  if (m_hResource) return m_hResource;
  return hWnd ? reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hWnd, GWLP_HINSTANCE)) : nullptr;
}

// When the picture cannot be loaded, itemHeight keeps the value it came with.
void ApiControlSetProfil::OnMeasureItem(HWND hWnd, MEASUREITEMSTRUCT* pMeasure) {
  if (!pMeasure) return;
  HINSTANCE hInstance = PictureInstance(hWnd);
  HBITMAP hPicture = hInstance ? zv::ui::LoadPngAsBitmap(hInstance, kFirstProfilePicture) : nullptr;
  if (!hPicture) return;
  BITMAP bm{};
  // GetObjectW returns the bytes it stored, so a short or zero answer leaves the height alone.
  if (GetObjectW(hPicture, sizeof(bm), &bm) == sizeof(bm) && bm.bmHeight > 0)
    pMeasure->itemHeight = static_cast<UINT>(bm.bmHeight);
  DeleteObject(hPicture);
}

// A read-only page ignores the selection: its selected rows look like the others.
void ApiControlSetProfil::RowColours(const DRAWITEMSTRUCT* pItem, COLORREF* pText, COLORREF* pBack) const {
  if (m_bReadOnly) {
    *pText = GetSysColor(COLOR_GRAYTEXT);
    *pBack = GetSysColor(COLOR_INACTIVEBORDER);
  } else {
    *pText = GetSysColor(COLOR_WINDOWTEXT);
    *pBack = (pItem->itemState & ODS_SELECTED) ? kSelectedBackground : GetSysColor(COLOR_WINDOW);
  }
}

// The narrow result is the key DrawRowPicture looks the profile up by, so it must be made in the
// page's code page. The wide text is handed out only when pWide is given.
std::string ApiControlSetProfil::RowText(const DRAWITEMSTRUCT* pItem, std::u16string* pWide) const {
  WCHAR szText[kRowTextChars] = {};
  LVITEMW item{};
  item.iSubItem = 0;
  item.pszText = szText;
  item.cchTextMax = static_cast<INT>(kRowTextChars);
  SendMessageW(pItem->hwndItem, LVM_GETITEMTEXTW, pItem->itemID, reinterpret_cast<LPARAM>(&item));
  szText[kRowTextChars - 1] = 0;
  if (pWide) *pWide = szText;
  // Two bytes for each wide character, 520 in all, leave room for the double-byte code pages. A
  // failed conversion gives an empty name.
  char szNarrow[kRowTextChars * 2] = {};
  if (WideCharToMultiByte(m_nCodePage, 0, szText, -1, szNarrow, sizeof(szNarrow), nullptr, nullptr) <= 0)
    szNarrow[0] = 0;
  return szNarrow;
}

void ApiControlSetProfil::DrawRowPicture(HWND hWnd, const DRAWITEMSTRUCT* pItem, const std::string& name,
                                         LONG x) const {
  // Stays the first picture when there is no store, no profile of that name or a negative icon
  // number. Icon number 3 gives 50813 + 3 = 50816.
  UINT uPicture = kFirstProfilePicture;
  if (m_pProfileStore)
    if (const ProfileListNode* pNode = m_pProfileStore->FindProfile(name.c_str()); pNode && pNode->nProfileIcon >= 0)
      uPicture = kFirstProfilePicture + static_cast<UINT>(pNode->nProfileIcon);
  HINSTANCE hInstance = PictureInstance(hWnd);
  // Loaded and deleted at each drawing, so no bitmap outlives the call.
  HBITMAP hPicture = hInstance ? zv::ui::LoadPngAsBitmap(hInstance, uPicture) : nullptr;
  if (!hPicture) return;
  CTransparentBitmap picture;
  picture.CreateFromBitmap(hPicture);
  picture.Draw(pItem->hDC, POINT{x, pItem->rcItem.top + kPictureInset});
  picture.Release();
  DeleteObject(hPicture);
}

LRESULT ApiControlSetProfil::OnDrawItem(HWND hWnd, UINT nCtrlId, const DRAWITEMSTRUCT* pItem) {
  // An itemID of -1 comes from a list without rows, where there is nothing to paint.
  if (!pItem || nCtrlId != static_cast<UINT>(kProfileList) || pItem->itemID == static_cast<UINT>(-1)) return 0;
  // A change of focus alone is not drawn.
  if (pItem->itemAction != ODA_DRAWENTIRE && pItem->itemAction != ODA_SELECT) return 0;
  if (m_bRightToLeft) return DrawProfileRowRtl(hWnd, pItem);
  // 1.
  COLORREF crText = 0, crBack = 0;
  RowColours(pItem, &crText, &crBack);
  const COLORREF crOldText = SetTextColor(pItem->hDC, crText);
  const COLORREF crOldBack = SetBkColor(pItem->hDC, crBack);
  // 2.
  std::u16string text;
  const std::string name = RowText(pItem, &text);
  // The ground is one pixel short at top and bottom, which keeps neighbouring rows apart.
  RECT rc = pItem->rcItem;
  rc.top += 1;
  rc.bottom -= 1;
  TEXTMETRICW tm{};
  // The text height centres the line: for a row from 0 to 48, rc runs from 1 to 47, and a height
  // of 16 puts the text at (47 + 1 - 16) / 2 = 16.
  GetTextMetricsW(pItem->hDC, &tm);
  // 3.
  ExtTextOutW(pItem->hDC, rc.left + kTextIndent, (rc.bottom + rc.top - tm.tmHeight) / 2, ETO_CLIPPED | ETO_OPAQUE, &rc,
              text.c_str(), static_cast<UINT>(text.size()), nullptr);
  // 4.
  SetTextColor(pItem->hDC, crOldText);
  SetBkColor(pItem->hDC, crOldBack);
  // 5.
  DrawRowPicture(hWnd, pItem, name, pItem->rcItem.left + kPictureInset);
  return 1;
}

// Called by OnDrawItem after its checks, so pItem is a real row here. Besides the colours it
// changes text alignment and background mode, and restores all four.
LRESULT ApiControlSetProfil::DrawProfileRowRtl(HWND hWnd, const DRAWITEMSTRUCT* pItem) {
  // 1.
  COLORREF crText = 0, crBack = 0;
  RowColours(pItem, &crText, &crBack);
  const COLORREF crOldText = SetTextColor(pItem->hDC, crText);
  const COLORREF crOldBack = SetBkColor(pItem->hDC, crBack);
  // 2.
  const std::string name = RowText(pItem, nullptr);
  RECT rc = pItem->rcItem;
  rc.top += 1;
  rc.bottom -= 1;
  rc.right -= kRtlRightMargin;
  const UINT uOldAlign = SetTextAlign(pItem->hDC, TA_RTLREADING);
  const INT nOldMode = SetBkMode(pItem->hDC, OPAQUE);
  // 3. The ground: one blank drawn opaque over the row.
  rc.left += 2;
  ExtTextOutA(pItem->hDC, rc.left, rc.top, ETO_OPAQUE, &rc, " ", 1, nullptr);
  rc.left -= 2;
  // 4.
  rc.right -= kRtlTextMargin;
  // The text ends 10 + 32 = 42 pixels before the row's right edge. The ground was filled before
  // this second margin was taken off, so it reaches further right than the text.
  DrawTextA(pItem->hDC, name.c_str(), static_cast<INT>(name.size()), &rc, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
  rc.right += kRtlTextMargin;
  // 5.
  SetTextAlign(pItem->hDC, uOldAlign);
  SetBkMode(pItem->hDC, nOldMode);
  SetTextColor(pItem->hDC, crOldText);
  SetBkColor(pItem->hDC, crOldBack);
  // 6.
  CApiPrinterData* pd = PrinterData();
  // Without printer data the normal picture position is used.
  const bool bMediumDpi = pd && pd->IsMediumDpiScreen();
  DrawRowPicture(hWnd, pItem, name,
                 pItem->rcItem.left + (bMediumDpi ? kRtlPictureLeftMediumDpi : kRtlPictureLeft));
  return 1;
}
