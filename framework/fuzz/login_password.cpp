// Arbitrary bytes as the stored device-login password ("PrinterLoginPass")
// of the accounting page's retrieval: read as the stored form, an older
// UTF-16 value or an older narrow value. The bytes lie in a heap buffer of
// exactly their size (a read past it shows under AddressSanitizer); the
// text comes back within 255 units, and a value written by the login
// dialog's form reads back as the text it holds.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "framework/password_cipher.h"
#include "framework/ui/manage_code_edit_dlg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<BYTE[]> bytes(new BYTE[size ? size : 1]);
  if (size) std::memcpy(bytes.get(), data, size);
  const std::u16string text = ManageCodeEditDlg::LoginPasswordFromBytes(bytes.get(), size);
  if (text.size() > ManageCodeEditDlg::kLoginBufferChars) std::abort();

  // The input's first 64 bytes, up to a NUL, as a password stored by the
  // dialog: it reads back whole.
  std::string typed(reinterpret_cast<const char*>(data), size < 64 ? size : 64);
  typed.resize(std::strlen(typed.c_str()));
  BYTE field[ManageCodeEditDlg::kLoginPassBytes] = {};
  if (!WriteStoredPassword(field, ManageCodeEditDlg::kLoginPassBytes, typed.c_str())) std::abort();
  const std::u16string back = ManageCodeEditDlg::LoginPasswordFromBytes(field, sizeof(field));
  std::u16string expected;
  for (unsigned char c : typed) expected.push_back(c);
  // Only ASCII round-trips byte for byte through the UTF-8 reading.
  bool ascii = true;
  for (unsigned char c : typed) ascii = ascii && c < 0x80;
  if (ascii && back != expected) std::abort();
  return 0;
}
