// Helpers the printer selection's pages share.
#include "selection_support.h"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/debug.h"
#include "framework/printer_data.h"
#include "framework/ui/dialog_helpers.h"
#include "platform/commctrl_header.h"
#include "platform/commctrl_listview.h"
#include "platform/commctrl_tooltip.h"
#include "platform/msgbox.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/winuser.h"
#include "platform/winuser_images.h"
#include "platform/winuser_dialog.h"

namespace zv::selection {

bool AssignPrinterPort(CApiPrinterData* pData, const std::u16string& port, const std::u16string& caption,
                       bool bRightToLeft, bool* pbRead, UINT idText, bool bWriteUnchanged) {
  if (pbRead) *pbRead = false;
  if (!pData) return false;
  DWORD cb = 0;
  pData->GetPrinterInfo(2, nullptr, 0, &cb);
  std::vector<BYTE> buffer(cb);
  if (cb == 0 || !pData->GetPrinterInfo(2, buffer.data(), cb, &cb)) return false;
  if (pbRead) *pbRead = true;
  auto* pInfo = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
  const std::u16string current = pInfo->pPortName ? std::u16string(pInfo->pPortName) : std::u16string();
  if (current == port && !bWriteUnchanged) return true;
  // A printer the universal-driver run found on a print-management port
  // changes without a word.
  const auto* pd = dynamic_cast<CPrinterData*>(pData);
  if (current != port && (!pd || !pd->GetQPVPortFlag())) {
    WCHAR szText[400] = {};
    pData->GetString(idText, szText, 400, nullptr, 0);
    UINT type = MB_ICONEXCLAMATION;
    if (bRightToLeft) type |= MB_RTLREADING | MB_RIGHT;
    MessageBoxW(GetTopWindow(GetDesktopWindow()), szText, caption.c_str(), type);
  }
  std::u16string portText = port;
  pInfo->pPortName = portText.data();
  const bool bAssigned = pData->SetPrinterInfoOwnHandle(2, buffer.data(), 0);
  if (bAssigned)
    DebugPrint("ADDPORT Port assign success!!\n");
  else
    DebugPrint("ADDPORT Port assign fail...GetLastError = %d\n", static_cast<int>(GetLastError()));
  return bAssigned;
}

std::u16string ColumnTitle(std::u16string text) {
  text.erase(std::remove(text.begin(), text.end(), u'&'), text.end());
  if (!text.empty() && text.back() == u':') text.pop_back();
  return text;
}

int InsertListRow(HWND hList, int nIndex, const std::u16string (&texts)[3]) {
  std::u16string copies[3] = {texts[0], texts[1], texts[2]};
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = nIndex;
  item.lParam = nIndex;
  item.pszText = copies[0].data();
  const int row = static_cast<int>(SendMessageW(hList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  if (row < 0) return -1;
  for (int c = 1; c < 3; ++c) {
    LVITEMW sub{};
    sub.iSubItem = c;
    sub.pszText = copies[c].data();
    SendMessageW(hList, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&sub));
  }
  return row;
}

bool InsertListColumns(HWND hList, const std::u16string (&titles)[3], const int (&widths)[3]) {
  for (int i = 0; i < 3; ++i) {
    std::u16string title = ColumnTitle(titles[i]);
    LVCOLUMNW col{};
    col.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    col.fmt = LVCFMT_LEFT;
    col.cx = widths[i];
    col.pszText = title.data();
    col.iSubItem = i;
    if (SendMessageW(hList, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&col)) == -1) return false;
  }
  return true;
}

std::u16string ListCellText(HWND hList, int nRow, int nColumn, int cchMax) {
  std::vector<WCHAR> sz(static_cast<size_t>(cchMax > 0 ? cchMax : 1), 0);
  LVITEMW item{};
  item.iSubItem = nColumn;
  item.pszText = sz.data();
  item.cchTextMax = static_cast<int>(sz.size());
  SendMessageW(hList, LVM_GETITEMTEXTW, nRow, reinterpret_cast<LPARAM>(&item));
  return std::u16string(sz.data(), zv::StrLenN(sz.data(), sz.size()));
}

std::u16string ModelListFile(CApiPrinterData* pData) {
  HANDLE hPrinter = pData ? pData->GetPrinterHandle() : nullptr;
  if (!hPrinter) return {};
  DWORD cb = 0;
  GetPrinterDriverW(hPrinter, nullptr, 3, nullptr, 0, &cb);
  if (cb == 0) return {};
  std::vector<BYTE> buffer(cb);
  if (!GetPrinterDriverW(hPrinter, nullptr, 3, buffer.data(), cb, &cb)) return {};
  const auto* pInfo = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
  for (LPCWSTR p = pInfo->pDependentFiles; p && *p; p += std::char_traits<char16_t>::length(p) + 1) {
    std::u16string path(p);
    const size_t slash = path.find_last_of(u"\\/");
    std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    if (name.size() > 4) {
      std::u16string ext = name.substr(name.size() - 4);
      for (char16_t& c : ext) c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
      if (ext == u".DAT") return name;
    }
  }
  return {};
}

bool LoadHeaderSortMarks(HINSTANCE hModule, HBITMAP* phAscending, HBITMAP* phDescending) {
  *phAscending = *phDescending = nullptr;
  if (zv::ui::IsComCtl6OrLater()) return false;
  *phAscending = static_cast<HBITMAP>(LoadImageW(hModule, MAKEINTRESOURCEW(138), IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS));
  *phDescending = static_cast<HBITMAP>(LoadImageW(hModule, MAKEINTRESOURCEW(137), IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS));
  if (!*phAscending || !*phDescending) DebugPrint("the header sort bitmaps could not be loaded\n");
  return true;
}

void FreeHeaderSortMarks(HBITMAP* phAscending, HBITMAP* phDescending) {
  for (HBITMAP* p : {phAscending, phDescending}) {
    if (*p) DeleteObject(*p);
    *p = nullptr;
  }
}

void SetHeaderSortMark(HWND hHeader, int nItem, bool bShown, bool bDescending, bool bOldControls,
                       HBITMAP hAscending, HBITMAP hDescending) {
  HDITEMW hd{};
  hd.mask = HDI_FORMAT;
  SendMessageW(hHeader, HDM_GETITEMW, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&hd));
  hd.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN | HDF_BITMAP | HDF_BITMAP_ON_RIGHT);
  if (bOldControls) {
    hd.mask |= HDI_BITMAP;
    hd.hbm = nullptr;
    if (bShown) {
      hd.hbm = bDescending ? hDescending : hAscending;
      if (hd.hbm) hd.fmt |= HDF_BITMAP | HDF_BITMAP_ON_RIGHT;
    }
  } else if (bShown) {
    hd.fmt |= bDescending ? HDF_SORTDOWN : HDF_SORTUP;
  }
  SendMessageW(hHeader, HDM_SETITEMW, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&hd));
}

std::u16string DiscoveryFolder(CApiPrinterData* pData) {
  if (!pData) return {};
  if (pData->IsClusterPrinter())
    if (const auto* pd = dynamic_cast<const CPrinterData*>(pData)) {
      const char16_t* pszCluster = pd->GetW2k3ClusterDriverPathFromPrinterData();
      return std::u16string(pszCluster ? pszCluster : u"") + u"\\x64\\3\\";
    }
  const char16_t* pszFolder = pData->GetDriverDirectory();
  return pszFolder ? pszFolder : u"";
}

namespace {

bool PrinterExists(const std::u16string& name) {
  HANDLE h = nullptr;
  if (!OpenPrinterW(name.c_str(), &h, nullptr)) return false;
  ClosePrinter(h);
  return true;
}

}  // namespace

HANDLE AddPrinterBeside(CApiPrinterData* pData, const std::u16string& name, const std::u16string& port,
                        std::u16string* pAdded, bool* pbInfoRead) {
  if (pbInfoRead) *pbInfoRead = false;
  if (pAdded) pAdded->clear();
  if (!pData) return nullptr;
  DWORD cb = 0;
  pData->GetPrinterInfo(2, nullptr, 0, &cb);
  std::vector<BYTE> current(cb);
  if (cb == 0 || !pData->GetPrinterInfo(2, current.data(), cb, &cb)) return nullptr;
  if (pbInfoRead) *pbInfoRead = true;
  const auto* pCurrent = reinterpret_cast<const PRINTER_INFO_2W*>(current.data());
  // A clustered printer's sibling is added on its server, and the names are
  // probed there.
  std::u16string server;
  if (pData->IsClusterPrinter() && pCurrent->pServerName)
    server = std::u16string(pCurrent->pServerName, zv::StrLenN(pCurrent->pServerName, MAX_PATH - 1));
  const std::u16string prefix = server.empty() ? std::u16string() : server + u"\\";
  std::u16string candidate = name;
  for (int n = 2; PrinterExists(prefix + candidate); ++n)
    candidate = name + u" (" + zv::Utf8ToUtf16(std::to_string(n)) + u")";

  std::u16string portText = port, processor = u"winprint";
  std::u16string driver = pCurrent->pDriverName ? pCurrent->pDriverName : u"";
  PRINTER_INFO_2W info{};
  info.pPrinterName = candidate.data();
  info.pPortName = portText.data();
  info.pDriverName = driver.data();
  info.pPrintProcessor = processor.data();
  HANDLE hPrinter = AddPrinterW(server.empty() ? nullptr : server.data(), 2, reinterpret_cast<LPBYTE>(&info));
  if (!hPrinter) {
    DebugPrint("AddPrinterW failed, error %u\n", static_cast<unsigned>(GetLastError()));
    return nullptr;
  }
  if (pAdded) *pAdded = candidate;
  return hPrinter;
}

DWORD PutPrinterDword(HANDLE hPrinter, const char16_t* pszName, DWORD dwValue) {
  return SetPrinterDataW(hPrinter, pszName, REG_DWORD, reinterpret_cast<const BYTE*>(&dwValue), sizeof dwValue);
}

DWORD PutPrinterText(HANDLE hPrinter, const char16_t* pszName, const std::u16string& text) {
  return SetPrinterDataW(hPrinter, pszName, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
}

}  // namespace zv::selection

namespace zv::selection {

HWND CreateButtonTips(HWND hPage, CApiPrinterData* pData, const ButtonTip* pTips, int nTips) {
  HWND hTip = CreateWindowExW(0, u"tooltips_class32", nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, hPage, nullptr, nullptr, nullptr);
  if (!hTip) return nullptr;
  for (int i = 0; i < nTips; ++i) {
    HWND hButton = GetDlgItem(hPage, pTips[i].nId);
    if (!hButton) continue;
    WCHAR szText[400] = {};
    if (pData) pData->GetString(pTips[i].uText, szText, 400, nullptr, 0);
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = hPage;
    ti.uId = reinterpret_cast<UINT_PTR>(hButton);
    ti.lpszText = szText;
    SendMessageW(hTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  }
  SendMessageW(hTip, TTM_SETDELAYTIME, TTDT_INITIAL, 1000);
  return hTip;
}

}  // namespace zv::selection

namespace zv::selection {
namespace {

constexpr char16_t kPrevProc[] = u"Zv_SelKeyPrev";
constexpr char16_t kFocusMark[] = u"Zv_SelKeyFocus";
constexpr char16_t kRunsOnEnter[] = u"Zv_SelKeyEnter";
constexpr BYTE kTabScanCode = 69;

LRESULT ActionButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  const auto prev = reinterpret_cast<WNDPROC>(GetPropW(hWnd, kPrevProc));
  auto pass = [&]() -> LRESULT {
    return prev ? CallWindowProcW(prev, hWnd, uMsg, wParam, lParam) : DefWindowProcW(hWnd, uMsg, wParam, lParam);
  };
  switch (uMsg) {
    case WM_SETFOCUS:
      SetPropW(hWnd, kFocusMark, reinterpret_cast<HANDLE>(1));
      break;
    case WM_GETDLGCODE:
      if (GetPropW(hWnd, kFocusMark) && wParam == VK_RETURN) return DLGC_WANTALLKEYS;
      break;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN) {
        if (GetPropW(hWnd, kRunsOnEnter) && IsWindowEnabled(hWnd))
          SendMessageW(GetParent(hWnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hWnd), BN_CLICKED),
                       reinterpret_cast<LPARAM>(hWnd));
        return 0;
      }
      if (wParam == VK_TAB) {
        keybd_event(VK_TAB, kTabScanCode, KEYEVENTF_EXTENDEDKEY, 0);
        keybd_event(VK_TAB, kTabScanCode, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
        RemovePropW(hWnd, kFocusMark);
      }
      break;
    case WM_NCDESTROY: {
      RemovePropW(hWnd, kFocusMark);
      RemovePropW(hWnd, kRunsOnEnter);
      RemovePropW(hWnd, kPrevProc);
      if (prev) SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(prev));
      return prev ? CallWindowProcW(prev, hWnd, uMsg, wParam, lParam) : DefWindowProcW(hWnd, uMsg, wParam, lParam);
    }
    default:
      break;
  }
  return pass();
}

}  // namespace

void HandleButtonKeys(HWND hPage, int nId, bool bRunsOnEnter) {
  HWND hButton = hPage ? GetDlgItem(hPage, nId) : nullptr;
  if (!hButton || GetPropW(hButton, kPrevProc)) return;
  const LONG_PTR prev = SetWindowLongPtrW(hButton, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ActionButtonProc));
  if (!prev) return;
  SetPropW(hButton, kPrevProc, reinterpret_cast<HANDLE>(prev));
  if (bRunsOnEnter) SetPropW(hButton, kRunsOnEnter, reinterpret_cast<HANDLE>(1));
}

}  // namespace zv::selection
