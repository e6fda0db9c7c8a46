// The Device tab's auto-configuration dialog: the engine's run on a worker
// thread, the marquee and the status line.
#include "device/auto_config_dlg.h"

#include <cstring>
#include <string>

#include "framework/autoconfig.h"
#include "framework/debug.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "platform/commctrl_progress.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/testpoint.h"
#include "platform/winuser_dialog.h"
#include "device/control_set_device.h"

namespace {

constexpr UINT kMarqueeStepMs = 30;

// Latin-1 widening: the tool's model name is single-byte text of any code.
std::u16string Widen(const std::string& s) {
  std::u16string out;
  out.reserve(s.size());
  for (unsigned char c : s) out.push_back(static_cast<char16_t>(c));
  return out;
}

bool ContainsModel(const std::string& haystack, const std::string& model) {
  return !model.empty() && haystack.find(model) != std::string::npos;
}

}  // namespace

AutoConfigDlg::AutoConfigDlg(CApiPrinterData* pPrinterData) : m_pPrinterData(pPrinterData) {}

AutoConfigDlg::~AutoConfigDlg() {
  if (m_worker.joinable()) m_worker.join();
}

AutoConfigDlg::Outcome AutoConfigDlg::ExplainFailure(bool bHasStatus, BYTE status, bool bHasModel,
                                                     const std::string& model, const std::string& driverName) {
  // 0xFF: the tool was still at work when the run stopped waiting.
  if (bHasStatus && status == 0xFF) return Outcome::kUnfinished;
  if (!bHasModel || model.empty()) return Outcome::kNoAnswer;
  // The engine drops "A3-" and "A4-" for some model groups before its check.
  const bool bPrefixed = model.size() > 3 && (model.compare(0, 3, "A3-") == 0 || model.compare(0, 3, "A4-") == 0);
  if (!ContainsModel(driverName, model) && !(bPrefixed && ContainsModel(driverName, model.substr(3))))
    return Outcome::kOtherModel;
  return Outcome::kFailed;
}

INT_PTR AutoConfigDlg::DoModal(HWND hParent) {
  m_outcome = Outcome::kRunning;
  m_bChanged = false;
  m_reportedModel.clear();
  HINSTANCE hRes = m_pPrinterData ? m_pPrinterData->GetResourceModule() : nullptr;
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  if (!hRes || !pSetup || m_worker.joinable()) return IDCANCEL;
  const BYTE* p = reinterpret_cast<const BYTE*>(pSetup);
  m_setupBefore.assign(p, p + sizeof(PRINTER_SETUP));
  const INT_PTR r =
      DialogBoxParamW(hRes, MAKEINTRESOURCEW(kTemplateId), hParent, &DialogProc, reinterpret_cast<LPARAM>(this));
  // A dialog that ended some other way still lets its run finish before the
  // record is read again.
  if (m_worker.joinable()) m_worker.join();
  return r == IDOK && m_bChanged ? IDOK : IDCANCEL;
}

void AutoConfigDlg::ShowText(HWND hWnd, UINT nStringId, const std::string& arg) {
  WCHAR szText[512] = {};
  if (m_pPrinterData) m_pPrinterData->GetString(nStringId, szText, 512, nullptr, 0);
  std::u16string text(szText);
  // The model is put in place of "%s" as plain text, never as a format.
  const size_t at = text.find(u"%s");
  if (at != std::u16string::npos) text.replace(at, 2, Widen(arg));
  SetDlgItemTextW(hWnd, kStatusText, text.c_str());
}

void AutoConfigDlg::OnInit(HWND hWnd) {
  ShowText(hWnd, kTextRunning);
  HWND hBar = GetDlgItem(hWnd, kProgress);
  SendMessageW(hBar, PBM_SETMARQUEE, TRUE, kMarqueeStepMs);
  // Closing waits for the run: the engine cannot be stopped half way.
  EnableWindow(GetDlgItem(hWnd, IDOK), FALSE);
  StartRun(hWnd);
}

void AutoConfigDlg::StartRun(HWND hWnd) {
  m_bRunning.store(true);
  CApiPrinterData* pd = m_pPrinterData;
  m_worker = std::thread([pd, hWnd] {
    zv::testpoint::Reach(kRunStartedPoint);
    bool bStarted = false, bDone = false;
    {
      CJSACT act(pd);
      bStarted = act.Init();
      if (bStarted) bDone = act.SilentAutoConfig(true, false) && act.SaveData(false);
    }
    PostMessageW(hWnd, kMsgRunDone, bDone ? 1 : 0, bStarted ? 1 : 0);
    zv::testpoint::Reach(kRunEndedPoint);
  });
}

void AutoConfigDlg::ReadToolResults(bool* pbHasStatus, BYTE* pStatus, bool* pbHasModel, std::string* pModel) {
  *pbHasStatus = *pbHasModel = false;
  *pStatus = 0;
  pModel->clear();
  LPCWSTR pszPrinter = m_pPrinterData ? m_pPrinterData->GetFullPrinterName() : nullptr;
  const std::u16string key = std::u16string(zv::autoconfig::kResultKeyW) + (pszPrinter ? pszPrinter : u"") + u"\\";
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return;
  BYTE status[8] = {};
  DWORD cb = sizeof(status);
  if (RegQueryValueExA(hKey, zv::autoconfig::kStatusValue, nullptr, nullptr, status, &cb) == ERROR_SUCCESS && cb > 0) {
    *pbHasStatus = true;
    *pStatus = status[0];
  }
  *pbHasModel = zv::autoconfig::ReadToolModelName(hKey, pModel);
  RegCloseKey(hKey);
}

void AutoConfigDlg::OnRunDone(HWND hWnd, bool bDone, bool bStarted) {
  if (m_worker.joinable()) m_worker.join();
  m_bRunning.store(false);
  const PRINTER_SETUP* pSetup = m_pPrinterData->GetPrinterSetup();
  m_bChanged = pSetup && m_setupBefore.size() == sizeof(PRINTER_SETUP) &&
                        std::memcmp(m_setupBefore.data(), pSetup, sizeof(PRINTER_SETUP)) != 0;
  if (!bStarted) {
    m_outcome = Outcome::kNotAvailable;
  } else if (bDone) {
    m_outcome = m_bChanged ? Outcome::kChanged : Outcome::kUnchanged;
  } else {
    bool bHasStatus = false, bHasModel = false;
    BYTE status = 0;
    ReadToolResults(&bHasStatus, &status, &bHasModel, &m_reportedModel);
    LPCWSTR pszDriver = m_pPrinterData->GetDriverName();
    m_outcome = ExplainFailure(bHasStatus, status, bHasModel, m_reportedModel,
                               zv::Utf16ToUtf8(pszDriver ? pszDriver : u""));
    // A failed run that still changed the record (the engine's own steps
    // before the failure) is shown as a failure, and the page still reads
    // the record back.
    if (m_bChanged) DebugPrint("AutoConfigDlg - the run failed after changing the setup record\n");
  }
  UINT nText = kTextFailed;
  switch (m_outcome) {
    case Outcome::kChanged: nText = kTextChanged; break;
    case Outcome::kUnchanged: nText = kTextUnchanged; break;
    case Outcome::kNotAvailable: nText = kTextNotAvailable; break;
    case Outcome::kNoAnswer: nText = kTextNoAnswer; break;
    case Outcome::kOtherModel: nText = kTextOtherModel; break;
    case Outcome::kUnfinished: nText = kTextUnfinished; break;
    case Outcome::kFailed:
    case Outcome::kRunning: nText = kTextFailed; break;
  }
  ShowText(hWnd, nText, m_reportedModel);
  HWND hBar = GetDlgItem(hWnd, kProgress);
  SendMessageW(hBar, PBM_SETMARQUEE, FALSE, 0);
  HWND hClose = GetDlgItem(hWnd, IDOK);
  EnableWindow(hClose, TRUE);
  SetFocus(hClose);
}

INT_PTR AutoConfigDlg::DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<AutoConfigDlg*>(GetWindowLongPtrW(hWnd, DWLP_USER));
  switch (uMsg) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
      reinterpret_cast<AutoConfigDlg*>(lParam)->OnInit(hWnd);
      return FALSE;
    case kMsgRunDone:
      if (self) self->OnRunDone(hWnd, wParam != 0, lParam != 0);
      return TRUE;
    case WM_COMMAND:
      if (!self) return FALSE;
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        if (!self->m_bRunning.load()) EndDialog(hWnd, IDOK);
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      if (self && !self->m_bRunning.load()) EndDialog(hWnd, IDOK);
      return TRUE;
    default:
      return FALSE;
  }
}
