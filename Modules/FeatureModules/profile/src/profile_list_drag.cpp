// The Profile page's list beyond its rows: the 45 profile pictures as the
// list's small icons, and reordering the profiles by dragging them, the new
// order stored at once (profile_page.h).
#include <algorithm>
#include <cstdlib>
#include <string>

#include "framework/debug.h"
#include "framework/printer_data_api.h"
#include "framework/transparent_bitmap.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/list_drag_image.h"
#include "framework/ui/ui_language.h"
#include "platform/commctrl.h"
#include "platform/commctrl_imagelist.h"
#include "platform/commctrl_listview.h"
#include "platform/resources.h"
#include "platform/strings.h"
#include "platform/window.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser.h"
#include "platform/winuser_metrics.h"
#include "platform/ximage.h"
#include "profile/profile_page.h"
#include "profile/profile_store.h"

namespace {

constexpr UINT kFirstProfilePicture = 50813;
constexpr INT kProfilePictureCount = 45;
// The buttons a drop leaves disabled: nothing is selected any more.
constexpr INT kDropDisabled[] = {108, 107, 111, 110};
constexpr size_t kRowTextChars = 260;

INT NextSelected(HWND hList, INT nAfter) {
  return static_cast<INT>(SendMessageW(hList, LVM_GETNEXTITEM, static_cast<WPARAM>(nAfter), LVNI_SELECTED));
}

void RemoveInsertMark(HWND hList) {
  LVINSERTMARK none{};
  none.cbSize = sizeof(none);
  none.iItem = -1;
  SendMessageW(hList, LVM_SETINSERTMARK, 0, reinterpret_cast<LPARAM>(&none));
}

// The picture as a bitmap of the list's icon size (a picture of another
// size is scaled to it).
HBITMAP IconBitmap(CxImage& image, HDC hScreen, INT cx) {
  HBITMAP hPicture = image.MakeBitmap(hScreen);
  if (!hPicture) return nullptr;
  const INT w = static_cast<INT>(image.GetWidth()), h = static_cast<INT>(image.GetHeight());
  if (w == cx && h == cx) return hPicture;
  HDC hFrom = CreateCompatibleDC(hScreen);
  HDC hTo = CreateCompatibleDC(hScreen);
  HBITMAP hIcon = CreateCompatibleBitmap(hScreen, cx, cx);
  if (hFrom && hTo && hIcon) {
    HGDIOBJ hOldFrom = SelectObject(hFrom, hPicture);
    HGDIOBJ hOldTo = SelectObject(hTo, hIcon);
    SetStretchBltMode(hTo, COLORONCOLOR);  // the key colour stays exact
    StretchBlt(hTo, 0, 0, cx, cx, hFrom, 0, 0, w, h, SRCCOPY);
    SelectObject(hFrom, hOldFrom);
    SelectObject(hTo, hOldTo);
  } else if (hIcon) {
    DeleteObject(hIcon);
    hIcon = nullptr;
  }
  if (hFrom) DeleteDC(hFrom);
  if (hTo) DeleteDC(hTo);
  DeleteObject(hPicture);
  return hIcon;
}

}  // namespace

bool ApiControlSetProfil::DrawResourceBitmap(HWND hWnd, HDC hdc, UINT uBitmapId, INT nCtrlId) {
  if (!hWnd || !hdc) return false;
  // 1.
  HINSTANCE hInstance = m_hResource;
  if (!hInstance) hInstance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hWnd, GWLP_HINSTANCE));
  // 2. The control's place in the window.
  HWND hCtrl = GetDlgItem(hWnd, nCtrlId);
  if (!hCtrl) return false;
  RECT rc{};
  GetWindowRect(hCtrl, &rc);
  // Both corners, so that in a right-to-left window the control's left
  // edge is the one taken (its screen rectangle's left is its far edge).
  MapWindowPoints(nullptr, hWnd, reinterpret_cast<POINT*>(&rc), 2);
  const POINT topLeft{std::min(rc.left, rc.right), std::min(rc.top, rc.bottom)};
  // 3 and 4. Centred in the control, at least 1 pixel in; the picture's
  // corner colour is transparent.
  CTransparentBitmap picture;
  if (!picture.LoadFromResource(hInstance, uBitmapId)) return false;
  const BITMAP& bm = picture.Size();
  const POINT at{topLeft.x + BitmapOffset(std::abs(rc.right - rc.left), bm.bmWidth),
                 topLeft.y + BitmapOffset(std::abs(rc.bottom - rc.top), bm.bmHeight)};
  picture.Draw(hdc, at);
  return true;
}

INT ApiControlSetProfil::LoadProfileIcons(HWND hList) {
  if (!hList) return 0;
  // 1.
  const INT cx = GetSystemMetrics(SM_CXICON);
  HIMAGELIST hIcons = ImageList_Create(cx, cx, ILC_COLOR24 | ILC_MASK, 1, 1);
  if (!hIcons) return 0;
  // 2.
  HMODULE hRes = LoadResourceInstance();
  if (!hRes) hRes = m_hModule;
  HDC hScreen = GetDC(nullptr);
  bool bAll = true;
  for (INT i = 0; i < kProfilePictureCount && bAll; ++i) {
    HRSRC hPng = hRes ? FindResourceW(hRes, MAKEINTRESOURCEW(kFirstProfilePicture + static_cast<UINT>(i)), u"PNGS")
                      : nullptr;
    CxImage image;
    HBITMAP hBitmap = nullptr;
    if (hPng && image.LoadResource(hPng, CXIMAGE_FORMAT_PNG, hRes) && image.IsValid())
      hBitmap = IconBitmap(image, hScreen, cx);
    if (!hBitmap) {
      DebugPrint("ApiControlSetProfil::LoadProfileIcons(): picture %u was not made\n",
                 kFirstProfilePicture + static_cast<UINT>(i));
      bAll = false;
      break;
    }
    // The list view draws the rows itself: the picture's bottom-right pixel
    // is its transparent colour, as when the rows are painted through
    // CTransparentBitmap.
    COLORREF crKey = CLR_NONE;
    if (HDC hdc = CreateCompatibleDC(hScreen)) {
      HGDIOBJ hOld = SelectObject(hdc, hBitmap);
      crKey = GetPixel(hdc, cx - 1, cx - 1);
      SelectObject(hdc, hOld);
      DeleteDC(hdc);
    }
    if (crKey == CLR_INVALID || crKey == CLR_NONE)
      ImageList_Add(hIcons, hBitmap, nullptr);
    else
      ImageList_AddMasked(hIcons, hBitmap, crKey);
    DeleteObject(hBitmap);
  }
  if (hScreen) ReleaseDC(nullptr, hScreen);
  if (!bAll) {
    // The pictures made stay in the list, which the list view does not get.
    ImageList_Destroy(hIcons);
    return 0;
  }
  // 3.
  SendMessageW(hList, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(hIcons));
  return 1;
}

bool ApiControlSetProfil::MayDragProfiles() {
  CApiPrinterData* pd = PrinterData();
  return !(pd && pd->IsThisClient() && m_bServerStore);
}

void ApiControlSetProfil::OnBeginDrag(const NMLISTVIEW* pDrag) {
  HWND hList = GetListWindow();
  if (!pDrag || !hList) return;
  // 1 and 2.
  DebugPrint("LVN_BEGINDRAG - item index = %d\n", pDrag->iItem);
  if (!MayDragProfiles()) return;
  // 3. The selected rows' images, one below the other.
  EndDragImages();
  m_hDragImages = zv::ui::MakeSelectedRowsDragImage(hList);
  if (!m_hDragImages) return;
  // 4.
  ImageList_BeginDrag(m_hDragImages, 0, 0, 0);
  POINT pt = pDrag->ptAction;
  ClientToScreen(hList, &pt);
  ImageList_DragEnter(GetDesktopWindow(), pt.x, pt.y);
  m_bDragging = 1;
  SetCapture(m_hWnd);
}

void ApiControlSetProfil::OnDragMove(HWND hWnd, LPARAM lParam) {
  HWND hList = GetListWindow();
  // 1.
  if (m_bDragging != 1 || !hList) return;
  // 2.
  const POINT pt{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
  LVHITTESTINFO hit{};
  hit.pt = pt;
  MapWindowPoints(hWnd, hList, &hit.pt, 1);
  const INT nItem = static_cast<INT>(SendMessageW(hList, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  // 3.
  if (nItem < 0) {
    RemoveInsertMark(hList);
    ImageList_DragShowNolock(FALSE);
    return;
  }
  // 4.
  ImageList_DragShowNolock(TRUE);
  POINT screen = pt;
  ClientToScreen(hWnd, &screen);
  ImageList_DragMove(screen.x, screen.y);
  // 5.
  if (zv::ui::IsWinVistaOrLater()) {
    const INT nFirst = NextSelected(hList, -1);
    LVINSERTMARK mark{};
    mark.cbSize = sizeof(mark);
    mark.iItem = nItem;
    mark.dwFlags = nFirst < nItem ? LVIM_AFTER : 0;
    SendMessageW(hList, LVM_SETINSERTMARK, 0, reinterpret_cast<LPARAM>(&mark));
  }
}

void ApiControlSetProfil::EndDragImages() {
  if (m_hDragImages) ImageList_Destroy(m_hDragImages);
  m_hDragImages = nullptr;
}

void ApiControlSetProfil::OnDrop(HWND hWnd, LPARAM lParam) {
  HWND hList = GetListWindow();
  // 1.
  if (m_bDragging != 1 || !MayDragProfiles()) return;
  // 2. The drag ends whatever the drop does.
  m_bDragging = 0;
  ImageList_DragLeave(GetDesktopWindow());
  ImageList_EndDrag();
  EndDragImages();
  ReleaseCapture();
  if (!hList || !m_pProfileStore) return;
  RemoveInsertMark(hList);
  // 3. Only a drop on a row's label or state picture moves.
  LVHITTESTINFO hit{};
  hit.pt = POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
  MapWindowPoints(hWnd, hList, &hit.pt, 1);
  INT nTarget = static_cast<INT>(SendMessageW(hList, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  if (nTarget < 0 || !(hit.flags & (LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON))) return;
  // 4. The first selected row each time, until none is selected; a row is
  // moved once, so the walk ends.
  bool bMoved = false;
  const INT nRows = static_cast<INT>(SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0));
  for (INT nGuard = 0; nGuard < nRows; ++nGuard) {
    INT j = NextSelected(hList, -1);
    if (j < 0) break;
    // 4.1.
    WCHAR szText[kRowTextChars] = {};
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE | LVIF_INDENT;
    item.iItem = j;
    item.pszText = szText;
    item.cchTextMax = static_cast<int>(kRowTextChars - 1);
    item.stateMask = ~0u;
    SendMessageW(hList, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    szText[kRowTextChars - 1] = 0;
    item.state &= ~static_cast<UINT>(LVIS_SELECTED);
    const std::string name = RowName(j);
    // 4.2.
    INT nNew = 0;
    std::string neighbour;
    if (j < nTarget) {
      nNew = nTarget + 1;
      neighbour = RowName(nTarget);
    } else {
      nNew = nTarget;
      if (nTarget > 0) neighbour = RowName(nTarget - 1);
    }
    // 4.3.
    item.iItem = nNew;
    const INT nInserted = static_cast<INT>(SendMessageW(hList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    if (nInserted < 0) break;
    if (nNew < j) ++nTarget;
    if (nInserted <= j) ++j;
    SendMessageW(hList, LVM_DELETEITEM, static_cast<WPARAM>(j), 0);
    // 4.4.
    m_pProfileStore->MoveProfile(name.c_str(), neighbour.empty() ? nullptr : neighbour.c_str());
    bMoved = true;
  }
  // 5.
  if (bMoved) {
    m_bPageChanged = true;
    m_pProfileStore->SetAdded(false);
    if (!m_pProfileStore->SaveProfiles()) DebugPrint("ApiControlSetProfil: the new profile order was not saved\n");
  }
  // 6.
  for (INT id : kDropDisabled) zv::ui::DisableDlgItem(hWnd, id);
}
