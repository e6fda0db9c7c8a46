// The print-management product's panel in the client settings dialog
// (uifeat/admin_client_dlg.h): the module bound when the product is
// installed, the panel's starting values, its check on OK and the account
// handed to it at the end. No password is traced; copies are wiped.
#include <cstring>
#include <string>

#include "admin/admin_client_text.h"
#include "framework/model_header.h"
#include "framework/model_header_words.h"
#include "framework/password_cipher.h"
#include "framework/policy_mgr_api.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/setup_password_field.h"
#include "framework/vqpm_policy.h"
#include "platform/loader.h"
#include "uifeat/admin_client_dlg.h"
#include "uifeat/admin_dlg2.h"

using zv::uifeat::client::FieldText;

void CAdminClientDlg::LoadPolicyModule() {
  m_pPolicy = CAdminDlg2::LoadPolicyObject(GetPrinterData(), &m_hPolicyModule);
  if (!HasPanel()) return;
  DWORD dwLanguage = m_nLangID;
  m_pPolicy->SetValue(kPolicyLanguage, &dwLanguage);
  InitPolicyPanel();
  m_pPolicy->AttachAt(m_hDlg, &m_ptPanel);
}

void CAdminClientDlg::FillPolicyLimits(PolicyLoginLimits* pLimits) const {
  CAdminDlg2::FillPolicyLimitsFor(m_pModelHeader, pLimits);
}

std::u16string CAdminClientDlg::GetPolicyRegPath() { return PolicyRegistryPath(GetPrinterData()); }

std::u16string CAdminClientDlg::DomainPrefix() const {
  // Only models with long or 64-character IDs log in with the domain.
  if (!m_pModelHeader) return {};
  const ModelHeader header(m_pModelHeader);
  if (header.LoginIdExtended() == 0 && header.LoginIdForm() != 1) return {};
  return CAdminDlg2::DomainPartOfUser();
}

void CAdminClientDlg::InitPolicyPanel() {
  if (!m_pPolicy || !m_pPrinterSetup) return;
  const PRINTER_SETUP* s = m_pPrinterSetup;
  const std::u16string path = GetPolicyRegPath();
  m_pPolicy->SetValue(kPolicyRegPath, path.c_str());
  PolicyLoginLimits limits{};
  FillPolicyLimits(&limits);
  m_pPolicy->SetValue(kPolicyLimits, &limits);
  const std::u16string setupName = FieldText(s->wszVqpmUserName, 322);
  const std::u16string name = setupName.empty() ? DomainPrefix() : setupName;
  std::u16string password = ReadVqpmPasswordField(s->abVqpmPassword);
  if (password.size() > 64) password.resize(64);
  const std::u16string server = FieldText(s->wServername, 261), port = FieldText(s->wPort, 17);
  m_pPolicy->SetValue(kPolicyLoginName, name.c_str());
  m_pPolicy->SetValue(kPolicyDefaultName, setupName.empty() ? name.c_str() : setupName.c_str());
  m_pPolicy->SetValue(kPolicyPassword, password.c_str());
  m_pPolicy->SetValue(kPolicySetupPassword, password.c_str());
  zv::uifeat::client::WipeText(password);
  m_pPolicy->SetValue(kPolicyServer, server.c_str());
  m_pPolicy->SetValue(kPolicyPort, port.c_str());
  const ModelHeaderWords words(m_pModelHeader);
  CApiPrinterData* pd = GetPrinterData();
  BYTE bNoDomain = words.DeviceClass() == 2 && (words.Family() == 18 || words.Family() == 21) ? 1 : 0;
  if (pd && !pd->DoesComputerBelongToDomain()) bNoDomain = 1;
  m_pPolicy->SetValue(kPolicyNoDomain, &bNoDomain);
  DWORD dwAuthentication = s->dwPolicyManagerAuthentication;
  m_pPolicy->SetValue(kPolicyAuthentication, &dwAuthentication);
}

bool CAdminClientDlg::ValidatePolicy() {
  if (!m_pPolicy) return false;
  PolicyLoginLimits limits{};
  FillPolicyLimits(&limits);
  return m_pPolicy->Validate(&limits) != 0;
}

void CAdminClientDlg::SavePolicyAccount() {
  std::u16string name = PolicyItemText(m_pPolicy, kPolicyLoginName, 322 * sizeof(WCHAR));
  std::u16string password = PolicyItemText(m_pPolicy, kPolicyPassword, 65 * sizeof(WCHAR));
  const std::u16string account = name.empty() ? CAdminDlg2::WindowsAccountName() : name;
  WCHAR wszKept[322] = {};
  DWORD cbKept = sizeof(wszKept);
  if (m_pPolicy->GetString(kPolicyAccount, wszKept, &cbKept)) {
    wszKept[321] = 0;
    std::u16string keptPassword = PolicyItemText(m_pPolicy, kPolicyAccountPassword, 130 * sizeof(WCHAR));
    // The module stores its account again only when it changed.
    if (FieldText(wszKept, 322) != account || keptPassword != password) m_pPolicy->Commit();
    zv::uifeat::client::WipeText(keptPassword);
  }
  if (name.empty()) name = DomainPrefix();
  m_pPolicy->SetValue(kPolicyFinalName, name.c_str());
  m_pPolicy->SetValue(kPolicyFinalPassword, password.c_str());
  zv::uifeat::client::WipeText(password);
}

void CAdminClientDlg::ReleasePolicy() {
  delete m_pPolicy;
  m_pPolicy = nullptr;
  if (m_hPolicyModule) FreeLibrary(m_hPolicyModule);
  m_hPolicyModule = nullptr;
}
