// The Device tab's bin reassignment dialog.
#include "device/bin_reassign_dlg.h"

#include <cstring>
#include <memory>
#include <new>

#include "framework/bin_reassign.h"
#include "framework/debug.h"
#include "framework/modeldata/record.h"
#include "framework/printer_common_data.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "platform/msgbox.h"
#include "platform/winuser_dialog.h"
#include "device/control_set_device.h"

namespace {

constexpr DWORD kMaxStored = 4u * 256u;

}  // namespace

CBinReassignDlg::CBinReassignDlg(CApiPrinterData* pPrinterData) : m_pPrinterData(pPrinterData) {}

bool CBinReassignDlg::LoadRows() {
  m_rows.clear();
  m_ids.clear();
  m_names.clear();
  if (!m_pPrinterData) return false;
  CPrinterCommonData common(m_pPrinterData);
  CommonRecordEntry* pSources = nullptr;
  INT n = 0;
  if (!common.GetPaperSourceTable(&pSources, &n) || !pSources) return false;
  const PRINTER_SETUP* pSetup = m_pPrinterData->GetPrinterSetup();
  common.SetMediaSourceInstallFlag(pSources, n, pSetup ? pSetup->dwInstalledOptions : 0);
  for (INT i = 0; i < n; ++i) {
    const ModelDataRecord* r = pSources[i].pRecord;
    m_ids.push_back(r ? ReadMDField<WORD>(r, 14) : 0);
    m_names.push_back(r ? ReadMDField<WORD>(r, 12) : 0);
  }
  // The stored choice, when the reassignment is on and the value is whole.
  std::vector<BYTE> stored;
  if (pSetup && (pSetup->dwOptionFlags & kBinReassignFlag)) {
    DWORD cb = 0;
    m_pPrinterData->GetPrinterRegData(kBinReassignValueName, nullptr, &cb);
    if (cb >= 4 && cb <= kMaxStored && cb % 4 == 0) {
      stored.resize(cb);
      DWORD cbRead = cb;
      if (!m_pPrinterData->GetPrinterRegData(kBinReassignValueName, stored.data(), &cbRead) || cbRead != cb)
        stored.clear();
    }
  }
  for (INT i = 0; i < n && static_cast<INT>(m_rows.size()) < kRows; ++i) {
    if (!pSources[i].bFlag) continue;
    Row row{static_cast<WORD>(i), m_ids[i], m_ids[i], m_names[i]};
    for (size_t k = 0; k + 4 <= stored.size(); k += 4) {
      WORD wPos, wId;
      std::memcpy(&wPos, stored.data() + k, 2);
      std::memcpy(&wId, stored.data() + k + 2, 2);
      if (wPos == row.wPosition) row.wAssigned = wId;
    }
    m_rows.push_back(row);
  }
  return true;
}

bool CBinReassignDlg::StoreRows() {
  PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  if (!pSetup) return false;
  bool bOwn = true;
  std::vector<BYTE> entries;
  for (const Row& row : m_rows) {
    bOwn = bOwn && row.wAssigned == row.wOwnId;
    const BYTE* pPos = reinterpret_cast<const BYTE*>(&row.wPosition);
    const BYTE* pId = reinterpret_cast<const BYTE*>(&row.wAssigned);
    entries.insert(entries.end(), pPos, pPos + 2);
    entries.insert(entries.end(), pId, pId + 2);
  }
  const INT nEntries = static_cast<INT>(entries.size() / 4);
  if (!BinReassignIdsUnique(entries.data(), nEntries)) return false;
  if (bOwn) {
    // Every source answers to its own id: no reassignment.
    if (pSetup->dwOptionFlags & kBinReassignFlag) {
      DWORD cb = 0;
      m_pPrinterData->GetPrinterRegData(kBinReassignValueName, nullptr, &cb);
      if (cb && !m_pPrinterData->DeletePrinterRegData(kBinReassignValueName)) return false;
    }
    pSetup->dwOptionFlags &= ~kBinReassignFlag;
    return true;
  }
  if (!m_pPrinterData->SetPrinterRegData(kBinReassignValueName, REG_BINARY, entries.data(),
                                         static_cast<DWORD>(entries.size()))) {
    DebugPrint("CBinReassignDlg::StoreRows() - Error: \"BinReassign\" not written\n");
    return false;
  }
  pSetup->dwOptionFlags |= kBinReassignFlag;
  return true;
}

void CBinReassignDlg::FillControls(HWND hWnd) {
  for (INT r = 0; r < kRows; ++r) {
    HWND hLabel = GetDlgItem(hWnd, kFirstLabel + r), hList = GetDlgItem(hWnd, kFirstList + r);
    const bool bUsed = r < static_cast<INT>(m_rows.size());
    if (hLabel) ShowWindow(hLabel, bUsed ? SW_SHOW : SW_HIDE);
    if (hList) ShowWindow(hList, bUsed ? SW_SHOW : SW_HIDE);
    if (!bUsed || !hList) continue;
    WCHAR szText[260] = {};
    if (m_pPrinterData) m_pPrinterData->GetString(m_rows[r].nStringId, szText, 260, nullptr, 0);
    if (hLabel) SetWindowTextW(hLabel, szText);
    SendMessageW(hList, CB_RESETCONTENT, 0, 0);
    for (size_t k = 0; k < m_ids.size(); ++k) {
      WCHAR szName[260] = {};
      if (m_pPrinterData) m_pPrinterData->GetString(m_names[k], szName, 260, nullptr, 0);
      const LRESULT at = SendMessageW(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(szName));
      SendMessageW(hList, CB_SETITEMDATA, static_cast<WPARAM>(at), m_ids[k]);
      if (m_ids[k] == m_rows[r].wAssigned) SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
  }
}

void CBinReassignDlg::ReadControls(HWND hWnd) {
  for (INT r = 0; r < static_cast<INT>(m_rows.size()); ++r) {
    const LRESULT sel = SendDlgItemMessageW(hWnd, kFirstList + r, CB_GETCURSEL, 0, 0);
    if (sel < 0) continue;
    m_rows[r].wAssigned =
        static_cast<WORD>(SendDlgItemMessageW(hWnd, kFirstList + r, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
  }
}

INT_PTR CBinReassignDlg::DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CBinReassignDlg*>(GetWindowLongPtrW(hWnd, DWLP_USER));
  switch (uMsg) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
      reinterpret_cast<CBinReassignDlg*>(lParam)->FillControls(hWnd);
      return TRUE;
    case WM_COMMAND:
      if (!self) return FALSE;
      switch (LOWORD(wParam)) {
        case IDOK:
          self->ReadControls(hWnd);
          // A choice that gives one id to two sources keeps the dialog.
          if (self->StoreRows()) EndDialog(hWnd, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(hWnd, IDCANCEL);
          return TRUE;
        case kDefaults:
          for (Row& row : self->m_rows) row.wAssigned = row.wOwnId;
          self->FillControls(hWnd);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

INT_PTR CBinReassignDlg::DoModal(HWND hParent) {
  HINSTANCE hRes = m_pPrinterData ? m_pPrinterData->GetResourceModule() : nullptr;
  if (!hRes || !LoadRows()) return IDCANCEL;
  const INT_PTR r = DialogBoxParamW(hRes, MAKEINTRESOURCEW(kTemplateId), hParent, &DialogProc,
                                    reinterpret_cast<LPARAM>(this));
  return r == IDOK ? IDOK : IDCANCEL;
}

bool CControlSetDevice::RunBinReassignDialog() {
  CBinReassignDlg dlg(GetPrinterData());
  return dlg.DoModal(GetPageWindow()) == IDOK;
}
