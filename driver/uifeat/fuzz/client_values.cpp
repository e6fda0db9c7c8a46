// Arbitrary bytes as the client settings dialog's stored values: a code,
// login ID or e-mail value ("ZvJobAccountClient", "ZvUserLoginIDClient",
// "ZvJobEmailClient") read into its field ends within it and holds no zero;
// a stored login password ("ZvUserLoginPassClient": sealed, a stored block,
// an older clear text or anything else) comes back as at most 128 bytes,
// without a zero.
//
// Input: byte 0 the field's size (0 is 1), the rest the value.
#include <cstddef>
#include <cstdint>
#include <string>

#include "uifeat/admin_client_dlg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t cbField = data[0] ? data[0] : 1;
  const uint8_t* value = data + 1;
  const DWORD cbValue = static_cast<DWORD>(size - 1);
  const std::string text = CAdminClientDlg::StoredText(value, cbValue, cbField);
  if (text.size() >= cbField || text.size() > cbValue || text.find('\0') != std::string::npos) __builtin_trap();
  const std::string password = CAdminClientDlg::StoredLoginPassword(value, cbValue);
  if (password.size() > CAdminClientDlg::kPasswordBytes - 1 || password.find('\0') != std::string::npos)
    __builtin_trap();
  return 0;
}
