// Pages per sheet (count, page order, borders) and scaling of the Layout
// page.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/commctrl_updown.h"
#include "platform/debug.h"
#include "platform/strings.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "layout/layout_tab.h"
#include "framework/ui_manager_api.h"
#include "uifeat/panel_dlg.h"

using namespace layout;

// ---- Shared steps ------------------------------------------------------------------

bool CControlSetLayout2::IsNupLocked() const {
  return (m_pPrinterSetup && (m_pPrinterSetup->sAdminFlags.dwFlags & kAdminFlagNupLock)) ||
         (m_pdMain && (m_pdMain->Vqpm.dwPolicyFlags & (1u << 3)));
}

void CControlSetLayout2::SetNupSetupBit() {
  if (!m_pPrinterSetup || !m_pdMain) return;
  if (m_pdMain->Nup.wPagesPerSheet != 1)
    m_pPrinterSetup->wTpdlOptions |= kTpdlMultiplePagesPerSheet;
  else
    m_pPrinterSetup->wTpdlOptions &= static_cast<WORD>(~kTpdlMultiplePagesPerSheet);
}

void CControlSetLayout2::MarkChanged() {
  if (!m_bCanRestore) return;
  m_bDefaultsEnabled = 1;
  EnableDlgItem(GetPageWindow(), kDefaultButton);
}

// The picture is painted again with the page's next paint: the groups
// switch several pictures at once, and one paint draws them all.
void CControlSetLayout2::InvalidatePic(const RECT& rc) {
  HWND h = GetPageWindow();
  if (!h) return;
  InvalidateRect(h, &rc, TRUE);
}

// ---- Pages per sheet -------------------------------------------------------------

void CControlSetLayout2::FillNupCountList() {
  HWND h = GetPageWindow();
  for (INT i = 0; i < kNupValueCount; ++i) {
    char sz[16];
    std::snprintf(sz, sizeof(sz), "%d", m_awNupValues[i]);
    const std::u16string text = zv::Utf8ToUtf16(sz);
    const LRESULT item = SendDlgItemMessageW(h, kNupCount, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (item >= 0) SendDlgItemMessageW(h, kNupCount, CB_SETITEMDATA, static_cast<WPARAM>(item), i);
  }
}

void CControlSetLayout2::InitPageOrderTable() {
  static const PageOrderEntry kFirst[5] = {{600, 12, 1}, {601, 0, 0}, {602, 1, 0}, {603, 2, 0}, {604, 3, 0}};
  std::memcpy(m_aPageOrder, kFirst, sizeof(kFirst));
  m_nPageOrderCount = 0;
  CApiPrinterData* pd = GetPrinterData();
  ModelDataRecord* pHeader = pd ? pd->GetModelHeader() : nullptr;
  if (!pd || !pHeader) return;
  m_pPrinterData = pd;
  m_pModelHeader = pHeader;
  static const WORD kPlain[8] = {605, 606, 607, 608, 609, 610, 611, 612};
  static const WORD kFlagged[8] = {8500, 8501, 8502, 8503, 8505, 8504, 8506, 8507};
  const WORD* ids = IsFullBleedOffered() ? kFlagged : kPlain;
  for (INT i = 0; i < 8; ++i) m_aPageOrder[5 + i] = PageOrderEntry{ids[i], static_cast<WORD>(4 + i), 0};
  m_nPageOrderCount = kPageOrderEntries;
}

bool CControlSetLayout2::SelectNupCount() {
  HWND h = GetPageWindow();
  if (!m_pdMain) return false;
  if (m_pdMain->Nup.wPagesPerSheet >= 2) {
    for (INT i = 0; i < kNupValueCount; ++i) {
      if (m_awNupValues[i] == m_pdMain->Nup.wPagesPerSheet) {
        SendDlgItemMessageW(h, kNupCount, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        return true;
      }
    }
  }
  m_pdMain->Nup.wPagesPerSheet = 1;
  SetNupSetupBit();
  SendDlgItemMessageW(h, kNupCount, CB_SETCURSEL, 0, 0);
  return false;
}

bool CControlSetLayout2::FillPageOrderList() {
  HWND h = GetPageWindow();
  if (!m_pdMain) return false;
  const LRESULT nOld = SendDlgItemMessageW(h, kPageOrderList, CB_GETCOUNT, 0, 0);
  const WORD nup = m_pdMain->Nup.wPagesPerSheet;
  const bool bPortrait = m_pDevMode && m_pDevMode->dmOrientation == 1;
  for (INT i = 0; i < m_nPageOrderCount; ++i) {
    const WORD code = m_aPageOrder[i].wOrder;
    bool bOffered;
    if (nup == 1) bOffered = code == 12;
    else if (nup == 2) bOffered = code == 12 || (bPortrait ? (code == 0 || code == 1) : (code == 2 || code == 3));
    else bOffered = code > 3;
    m_aPageOrder[i].bOffered = bOffered ? 1 : 0;
  }
  std::vector<std::pair<std::u16string, LPARAM>> entries;
  for (INT i = 0; i < m_nPageOrderCount; ++i) {
    if (!m_aPageOrder[i].bOffered) continue;
    WCHAR sz[401];
    LoadTabString(m_aPageOrder[i].wStringId, sz, 400);
    entries.emplace_back(sz, static_cast<LPARAM>((static_cast<DWORD>(m_aPageOrder[i].wOrder) << 16) |
                                                 static_cast<DWORD>(i)));
  }
  // The list filled before with these entries and left as it was is not
  // emptied and filled again with the same ones.
  HWND hList = GetDlgItem(h, kPageOrderList);
  if (!hList || hList != m_hFilledOrderList || nOld != static_cast<LRESULT>(entries.size()) ||
      entries != m_filledOrders) {
    m_hFilledOrderList = nullptr;
    for (LRESULT i = 0; i < nOld; ++i) SendDlgItemMessageW(h, kPageOrderList, CB_DELETESTRING, 0, 0);
    LRESULT expected = 0;
    bool bInOrder = true;
    for (const auto& e : entries) {
      const LRESULT item =
          SendDlgItemMessageW(h, kPageOrderList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.first.c_str()));
      if (item < 0) return false;
      SendDlgItemMessageW(h, kPageOrderList, CB_SETITEMDATA, static_cast<WPARAM>(item), e.second);
      bInOrder = bInOrder && item == expected++;
    }
    if (hList && bInOrder) {
      m_hFilledOrderList = hList;
      m_filledOrders = std::move(entries);
    }
  }
  // Drop-down widths for the languages whose texts are longer.
  const WORD lang = SetupLanguage();
  const bool bFlag = IsFullBleedOffered();
  const bool bVista = IsWinVistaOrLater();
  auto width = [&](INT id, INT cx) { SendDlgItemMessageW(h, id, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(cx), 0); };
  switch (LOBYTE(lang)) {
    case 5: case 20: case 22: case 29:
      if (bVista) width(kPosterModeList, 200);
      if (bFlag) width(kPageOrderList, 210);
      break;
    case 7: if (bFlag) width(kPageOrderList, 210); break;
    case 8:
      width(kPageOrderList, bFlag ? 250 : 210);
      width(kPosterModeList, 180);
      break;
    case 10: {
      const bool bMedium = m_pPrinterData && m_pPrinterData->IsMediumDpiScreen();
      if (bVista) {
        width(kPosterModeList, bMedium ? 220 : 200);
        width(kPageOrderList, bMedium ? 220 : 180);
      }
      if (bFlag) width(kPageOrderList, bMedium ? 230 : 210);
      break;
    }
    case 12: if (bVista) width(kPageOrderList, 180); break;
    case 14: case 24: if (bVista) width(kPosterModeList, 190); break;
    case 18: width(kPageOrderList, 200); break;
    case 31: width(kPosterModeList, 200); break;
    default: break;
  }
  return true;
}

bool CControlSetLayout2::SelectPageOrder() {
  HWND h = GetPageWindow();
  if (!m_pdMain) return false;
  const LRESULT n = SendDlgItemMessageW(h, kPageOrderList, CB_GETCOUNT, 0, 0);
  if (n <= 0) return false;
  for (LRESULT i = 0; i < n; ++i) {
    const LRESULT data = SendDlgItemMessageW(h, kPageOrderList, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
    if (HIWORD(static_cast<DWORD>(data)) == m_pdMain->Nup.wOrder) {
      SendDlgItemMessageW(h, kPageOrderList, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return true;
    }
  }
  SendDlgItemMessageW(h, kPageOrderList, CB_SETCURSEL, 0, 0);
  const LRESULT data = SendDlgItemMessageW(h, kPageOrderList, CB_GETITEMDATA, 0, 0);
  m_pdMain->Nup.wOrder = HIWORD(static_cast<DWORD>(data));
  return true;
}

void CControlSetLayout2::EnableNupGroup() {
  HWND h = GetPageWindow();
  if (!m_pdMain) return;
  if (IsNupLocked()) {
    if (m_pdMain->Nup.wPagesPerSheet != 1) {
      EnableDlgItem(h, kNupCountLabel);
      EnableDlgItem(h, kNupCount);
    }
    return;
  }
  for (INT id : {1338, 1949, 1963, 1342, 5270}) EnableDlgItem(h, id);
  if (m_pdMain->Nup.wPagesPerSheet != 1) EnableNupControls();
  else DisableNupControls();
  m_bNupLocked = 0;
  InvalidatePic(m_rcPicNup);
}

void CControlSetLayout2::DisableNupGroup() {
  HWND h = GetPageWindow();
  OutputDebugStringA("do disablenup\n");
  for (INT id : {1338, 1963, 1949, 5270}) DisableDlgItem(h, id);
  DisableNupControls();
  m_bNupLocked = 1;
  InvalidatePic(m_rcPicNup);
}

void CControlSetLayout2::EnableNupControls() {
  if (IsNupLocked()) return;
  HWND h = GetPageWindow();
  for (INT id : {1969, 1128, 1255, 1951, 11337}) EnableDlgItem(h, id);
}

void CControlSetLayout2::DisableNupControls() {
  HWND h = GetPageWindow();
  DisableDlgItem(h, kNupCountLabel);
  const bool bKeepCount = m_pdMain && !(m_pdMain->Booklet.wFlags & 1) && m_pPrinterSetup &&
                          (m_pPrinterSetup->sAdminFlags.dwFlags & kAdminFlagNupLock) &&
                          m_pdMain->Nup.wPagesPerSheet != 1 && m_bCanRestore;
  if (!bKeepCount) DisableDlgItem(h, kNupCount);
  for (INT id : {1255, 1951, 11337}) DisableDlgItem(h, id);
}

void CControlSetLayout2::ToggleNup() {
  HWND h = GetPageWindow();
  if (!m_pdMain || !m_pPrinterSetup) return;
  if (m_pdMain->Nup.wPagesPerSheet == 1) {
    const LRESULT sel = SendDlgItemMessageW(h, kNupCount, CB_GETCURSEL, 0, 0);
    if (sel < 0) return;
    const LRESULT idx = SendDlgItemMessageW(h, kNupCount, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0);
    if (idx < 0 || idx >= kNupValueCount) return;
    m_pdMain->Nup.wPagesPerSheet = m_awNupValues[idx];
    SetNupSetupBit();
    EnableNupControls();
    DisableScaling();
    FillPageOrderList();
    SelectPageOrder();
    DisablePosterAll();
    if (PdlClass() != 11 && PdlClass() != 7) DisableFullBleed();
    MarkChanged();
    m_pdMain->Cover.dwFlags &= ~1u;
    m_pdMain->Insert.dwFlags &= ~1u;
    m_pdMain->Interleave.dwFlags &= ~1u;
  } else {
    m_pdMain->Nup.dwFlags &= ~1u;
    CheckDlgButton(h, kNupBorders, BST_UNCHECKED);
    m_pdMain->Nup.wPagesPerSheet = 1;
    SetNupSetupBit();
    SendDlgItemMessageW(h, kNupCount, CB_SETCURSEL, 0, 0);
    DisableNupControls();
    EnableScaling();
    FillPageOrderList();
    SelectPageOrder();
    ReconsiderPosterAfterNup();
    if (PdlClass() != 11 && PdlClass() != 7) EnableFullBleed();
    Focus(kNupPartner);
  }
  UpdateNupRotation();
}

void CControlSetLayout2::OnNupCountChange(WORD wCode) {
  if (wCode != CBN_SELCHANGE || !m_pdMain) return;
  HWND h = GetPageWindow();
  const LRESULT sel = SendDlgItemMessageW(h, kNupCount, CB_GETCURSEL, 0, 0);
  if (sel < 0) return;
  const LRESULT idx = SendDlgItemMessageW(h, kNupCount, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0);
  if (idx < 0 || idx >= kNupValueCount) return;
  const WORD count = m_awNupValues[idx];
  if (count == m_pdMain->Nup.wPagesPerSheet) return;
  MarkChanged();
  m_pdMain->Nup.wPagesPerSheet = count;
  SetNupSetupBit();
  FillPageOrderList();
  SelectPageOrder();
  ClearGutterForDuplex();
  UpdateNupRotation();
}

void CControlSetLayout2::OnPageOrderChange(WORD wCode) {
  if (wCode != CBN_SELCHANGE || !m_pdMain) return;
  HWND h = GetPageWindow();
  const LRESULT sel = SendDlgItemMessageW(h, kPageOrderList, CB_GETCURSEL, 0, 0);
  if (sel < 0) return;
  const LRESULT data = SendDlgItemMessageW(h, kPageOrderList, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0);
  const WORD code = HIWORD(static_cast<DWORD>(data));
  if (code == m_pdMain->Nup.wOrder) return;
  m_pdMain->Nup.wOrder = code;
  MarkChanged();
}

void CControlSetLayout2::UpdateNupRotation() {
  if (!m_pdMain) return;
  const WORD n = m_pdMain->Nup.wPagesPerSheet;
  if (n == 2 || n == 6 || n == 8 || n == 12)
    m_pdMain->Nup.dwFlags |= 1u << 3;
  else
    m_pdMain->Nup.dwFlags &= ~(1u << 3);
}

// ---- Scaling -----------------------------------------------------------------------

namespace layout {

INT StepScale(INT nValue, INT nDelta, INT nMin, INT nMax) {
  INT x = nValue + nDelta;
  if (nDelta != 1 && nDelta != -1) {
    const INT r = x % 10;
    const bool bFive = nDelta == 5 || nDelta == -5;
    if ((bFive && r != 0 && r != 5 && r != -5) || (!bFive && r != 0)) x = ((x + (x >= 0 ? 5 : -5)) / 10) * 10;
  }
  if (x > nMax) x = nMax;
  if (x < nMin) x = nMin;
  return x;
}

}  // namespace layout

void CControlSetLayout2::ShowScale(INT nValue) {
  if (nValue < m_nScaleMin) nValue = m_nScaleMin;
  if (nValue > m_nScaleMax) nValue = m_nScaleMax;
  m_nScale = nValue;
  if (m_pdMain) m_pdMain->Scale.wScalePercent = static_cast<WORD>(nValue);
  char sz[16];
  std::snprintf(sz, sizeof(sz), "%d%%", nValue);
  SetDlgItemTextA(GetPageWindow(), kScaleEdit, sz);
}

void CControlSetLayout2::DisableScaling() {
  HWND h = GetPageWindow();
  if (m_pdMain) m_pdMain->Scale.wScalePercent = 100;
  SendDlgItemMessageW(h, kScaleSpin, UDM_SETPOS, 0, 100);
  ShowScale(100);
  for (INT id : {4101, 1508, 1527, 1959, 1965, 1960}) DisableDlgItem(h, id);
  m_bScaleLocked = 1;
  InvalidatePic(m_rcPicScale);
}

void CControlSetLayout2::EnableScaling() {
  HWND h = GetPageWindow();
  for (INT id : {1526, 4101, 1508, 1527, 1959, 1965, 1960}) EnableDlgItem(h, id);
  m_bScaleLocked = 0;
  InvalidatePic(m_rcPicScale);
}

void CControlSetLayout2::OnScaleEdit(WORD wCode) {
  HWND h = GetPageWindow();
  if (!m_pdMain) return;
  if (wCode == EN_CHANGE) {
    FilterScaleText(EN_CHANGE);
    if (GetWindowTextLengthW(GetDlgItem(h, kScaleEdit)) > 0) {
      m_nScale = m_pdMain->Scale.wScalePercent;
      SendDlgItemMessageW(h, kScaleSpin, UDM_SETPOS, 0, m_pdMain->Scale.wScalePercent);
    }
    if (m_bCanRestore) {
      m_bDefaultsEnabled = 1;
      if (m_pdMain->Scale.wScalePercent != static_cast<WORD>(m_nScaleBefore)) EnableDlgItem(h, kDefaultButton);
    }
  } else if (wCode == EN_KILLFOCUS) {
    FilterScaleText(EN_KILLFOCUS);
    m_nScale = m_pdMain->Scale.wScalePercent;
    SendDlgItemMessageW(h, kScaleSpin, UDM_SETPOS, 0, m_pdMain->Scale.wScalePercent);
  }
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void ShowPercent(HWND h, INT v, bool bPercent) {
  char sz[16];
  std::snprintf(sz, sizeof(sz), bPercent ? "%d%%" : "%d", v);
  SetDlgItemTextA(h, kScaleEdit, sz);
}

}  // namespace

void CControlSetLayout2::CommitScaleText() {
  HWND h = GetPageWindow();
  if (!m_pdMain) return;
  char t[6] = {};
  GetDlgItemTextA(h, kScaleEdit, t, sizeof(t));
  if (t[0]) m_pdMain->Scale.wScalePercent = static_cast<WORD>(std::atoi(t));
  INT v = m_pdMain->Scale.wScalePercent;
  if (v < m_nScaleMin) v = m_nScaleMin;
  if (v > m_nScaleMax) v = m_nScaleMax;
  m_pdMain->Scale.wScalePercent = static_cast<WORD>(v);
  ShowPercent(h, v, true);
}

void CControlSetLayout2::FilterScaleText(WORD wCode) {
  HWND h = GetPageWindow();
  if (!m_pdMain) return;
  char t[6] = {};
  GetDlgItemTextA(h, kScaleEdit, t, sizeof(t));
  INT n = static_cast<INT>(std::strlen(t));
  const bool bPercent = std::strchr(t, '%') != nullptr;
  if (wCode == EN_CHANGE) {
    if (n == 0) return;
    if (n == 1) {
      if (!IsDigit(t[0])) SetDlgItemTextA(h, kScaleEdit, "");
      else m_pdMain->Scale.wScalePercent = static_cast<WORD>(m_nScaleMin);
      return;
    }
    for (INT i = 0; i < n; ++i) {
      if (IsDigit(t[i])) continue;
      if (t[i] == '%' && ((i == 2 && n == 3) || (i == 3 && n == 4))) break;
      if (t[i] == '%' && i == 2 && n == 4) {
        t[3] = '\0';
        n = 3;
        SetDlgItemTextA(h, kScaleEdit, t);
        SendDlgItemMessageW(h, kScaleEdit, EM_SETSEL, 3, 3);
        continue;
      }
      std::memmove(t + i, t + i + 1, static_cast<size_t>(n - i));
      --n;
      SetDlgItemTextA(h, kScaleEdit, t);
      SendDlgItemMessageW(h, kScaleEdit, EM_SETSEL, static_cast<WPARAM>(i), i);
      break;
    }
    const bool bHeld = std::strchr(t, '%') != nullptr;
    if (bHeld && n > 0) t[n - 1] = '\0';
    INT v = std::atoi(t);
    if (v > m_nScaleMax) {
      v = m_nScaleMax;
      ShowPercent(h, v, bHeld);
    } else if (v < m_nScaleMin) {
      v = m_nScaleMin;
    }
    m_pdMain->Scale.wScalePercent = static_cast<WORD>(v);
    return;
  }
  if (wCode != EN_KILLFOCUS) return;
  auto clampStore = [&](INT v) {
    if (v < m_nScaleMin) v = m_nScaleMin;
    if (v > m_nScaleMax) v = m_nScaleMax;
    m_pdMain->Scale.wScalePercent = static_cast<WORD>(v);
    ShowPercent(h, v, true);
  };
  switch (n) {
    case 0:
    case 1: CommitScaleText(); break;
    case 2:
      if (bPercent) {
        CommitScaleText();
      } else {
        INT v = std::atoi(t);
        if (v < m_nScaleMin) v = m_nScaleMin;
        m_pdMain->Scale.wScalePercent = static_cast<WORD>(v);
        ShowPercent(h, v, true);
      }
      break;
    case 3:
      if (bPercent) t[2] = '\0';
      clampStore(std::atoi(t));
      break;
    case 4:
      if (!bPercent) {
        CommitScaleText();
      } else {
        t[3] = '\0';
        clampStore(std::atoi(t));
      }
      break;
    default: break;
  }
}

LRESULT CControlSetLayout2::OnScaleSpin(const NMHDR* pHeader) {
  if (!pHeader || pHeader->idFrom != static_cast<UINT_PTR>(kScaleSpin)) return 1;
  HWND h = GetPageWindow();
  if (static_cast<INT>(pHeader->code) == static_cast<INT>(UDN_DELTAPOS)) {
    const auto* pUpDown = reinterpret_cast<const NMUPDOWN*>(pHeader);
    if (m_bInitialized && m_bCanRestore) {
      m_bDefaultsEnabled = 1;
      EnableDlgItem(h, kDefaultButton);
    }
    ShowScale(StepScale(m_nScale, pUpDown->iDelta, m_nScaleMin, m_nScaleMax));
  }
  UpdateFullBleedAvailability();
  return 1;
}
