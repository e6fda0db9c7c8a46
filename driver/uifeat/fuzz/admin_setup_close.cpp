// The administrator dialog's storing at close over an arbitrary setup
// record, model flag words and page members, after OK and after Cancel.
// Nothing may misbehave; the switches written from the members are 0 or 1;
// no field of the record that holds a password holds the typed login
// password in clear, and the record's working password fields stay empty.
//
// Input: a choice byte (bit 0 OK), the eight model flag words at 190-218,
// the login words at 258 and 298, the page members (one byte each, taken as
// 0 or 1; the front-panel mode; the account ID; the login name and
// password), then the setup record's bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/printer_setup.h"
#include "fuzz_input.h"
#include "fuzz_page.h"
#include "tests/recording_ui_manager.h"
#include "uifeat/admin_dlg2.h"
#include "uifeat/main_control_sets.h"

namespace {

using uifeatfuzz::DemoModel;
using uifeatfuzz::Take;

bool Holds(const BYTE* field, size_t cb, const std::string& text) {
  return text.size() >= 4 && cb >= text.size() && std::memcmp(field, text.data(), text.size()) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  (void)DemoModel();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto* pd = new uifeatfuzz::PageFuzzPrinterData;
  std::vector<BYTE> image = DemoModel();
  if (image.empty() || !pd->SetModelDataForTest(image.data(), static_cast<DWORD>(image.size()))) return 0;
  const uint8_t* p = data;
  size_t n = size;
  const BYTE bChoices = Take<BYTE>(p, n);
  BYTE* header = reinterpret_cast<BYTE*>(pd->GetModelHeader());
  if (!header) return 0;
  for (UINT offset = 190; offset <= 218; offset += 4) {
    const DWORD w = Take<DWORD>(p, n);
    std::memcpy(header + offset, &w, 4);
  }
  for (UINT offset : {258u, 298u}) {
    const WORD w = Take<WORD>(p, n) % 200;
    std::memcpy(header + offset, &w, 2);
  }

  CMainControlSets sets(nullptr);
  tabtest::RecordingUIManager manager;
  sets.SetPrinterData(pd);
  sets.SetUIManager(&manager);
  CAdminDlg2 dlg;
  dlg.Init(nullptr, nullptr, &sets);
  BYTE* flags[] = {&dlg.m_bAccounting, &dlg.m_bAcctFixedID, &dlg.m_bAcct8Digits, &dlg.m_bUserLogin,
                   &dlg.m_bLoginUseIDList, &dlg.m_bLoginAtPrint, &dlg.m_bAcctIDList, &dlg.m_bAcctNoID,
                   &dlg.m_bAcctValidateUserName, &dlg.m_bFrontPanelMessage, &dlg.m_bColorPageCount, &dlg.m_bQPTab,
                   &dlg.m_bQPTabOnly, &dlg.m_bQPDefault, &dlg.m_bAssociateProfile, &dlg.m_bQPFlag,
                   &dlg.m_bHideFactoryDefaultProfile, &dlg.m_bSendAppName, &dlg.m_bHideLowerPane, &dlg.m_bJobEmail,
                   &dlg.m_bJobEmailMode1, &dlg.m_bJobEmailMode2, &dlg.m_bJobEmailOption, &dlg.m_bLongEmailAddress,
                   &dlg.m_bLockBlackNWhite, &dlg.m_bLockNUP};
  for (BYTE* f : flags) *f = Take<BYTE>(p, n) & 1;
  dlg.m_wFrontPanelMessageMode = Take<BYTE>(p, n) % 3;
  dlg.m_nManageCodes = Take<BYTE>(p, n) % 4;
  for (auto& id : dlg.m_szAcctID)
    for (size_t i = 0; i + 1 < sizeof(id); ++i) id[i] = static_cast<char>('0' + Take<BYTE>(p, n) % 10);
  const size_t cbName = Take<BYTE>(p, n) % 140, cbPassword = Take<BYTE>(p, n) % 129;
  std::string name, password;
  for (size_t i = 0; i < cbName; ++i) name += static_cast<char>(Take<BYTE>(p, n) | 1);
  for (size_t i = 0; i < cbPassword; ++i) password += static_cast<char>(Take<BYTE>(p, n) | 1);
  dlg.m_pszLoginName = new char[2 * CAdminDlg2::kLoginNameMax + 2]();
  std::memcpy(dlg.m_pszLoginName, name.data(), std::min<size_t>(name.size(), 2 * CAdminDlg2::kLoginNameMax));
  std::memcpy(dlg.m_szLoginPassword, password.data(), std::min(password.size(), sizeof(dlg.m_szLoginPassword) - 1));
  password.resize(std::min(password.size(), sizeof(dlg.m_szLoginPassword) - 1));

  // The record: whatever the input holds, its size and version, and no
  // password in the fields the storing writes.
  PRINTER_SETUP& s = pd->setup;
  std::memset(&s, 0, sizeof(s));
  if (n) std::memcpy(&s, p, std::min(n, sizeof(s)));
  s.dwSize = kPrinterSetupSize;
  s.dwVersion = kPrinterSetupVersion;
  std::memset(s.sAdminFlags2.szPassword, 0, sizeof(s.sAdminFlags2.szPassword));
  std::memset(s.sAdminFlags3.szPasswordExt3, 0, sizeof(s.sAdminFlags3.szPasswordExt3));
  std::memset(s.szAdminPasswordEntry, 0, sizeof(s.szAdminPasswordEntry));
  std::memset(s.szIDTPasswordEntry, 0, sizeof(s.szIDTPasswordEntry));

  dlg.PrepareTemplate();
  // OK or Cancel as the frame's commands leave them.
  dlg.SetClosedWithOkForTest((bChoices & 1) != 0);
  dlg.OnDestroy(nullptr, 0, 0);
  // Without page windows the storing leaves the login and accounting pages'
  // parts out: they are stored as the pages would have them.
  if (bChoices & 1) {
    dlg.SaveUserLogin();
    dlg.SaveAccounting();
  }

  for (BYTE b : {s.sAdminFlags2.bUserLogin, s.sAdminFlags2.bUserIDList, s.sAdminFlags2.bPrompt, s.bJobEmail})
    if ((bChoices & 1) && b > 1) std::abort();
  if (Holds(s.sAdminFlags2.szPassword, sizeof(s.sAdminFlags2.szPassword), password) ||
      Holds(s.sAdminFlags3.szPasswordExt3, sizeof(s.sAdminFlags3.szPasswordExt3), password))
    std::abort();
  for (const BYTE* f : {reinterpret_cast<const BYTE*>(s.szAdminPasswordEntry),
                        reinterpret_cast<const BYTE*>(s.szIDTPasswordEntry)})
    for (size_t i = 0; i < 32; ++i)
      if (f[i]) std::abort();
  return 0;
}
