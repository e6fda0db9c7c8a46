// Arbitrary bytes as a list file imported by the administrator dialog, in
// both formats: the import answers 0, 1 or 2; after 1 or 2 the dialog's list
// is the one it had; after 0 it holds at most the model's capacity of codes,
// every text ended within its field. A list read is exported in the same
// format, imported again and must give the same codes.
//
// Input: byte 0 bit 0 the format (0 binary, 1 comma-separated), byte 1 the
// capacity (0 is 100); the rest is the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "framework/manage_code_list.h"
#include "platform/fs.h"
#include "uifeat/admin_dlg2.h"

namespace {

bool Ends(const WCHAR* p, size_t cch) {
  for (size_t i = 0; i < cch; ++i)
    if (!p[i]) return true;
  return false;
}

std::u16string Codes(const CAdminDlg2& dlg) {
  std::u16string s;
  for (const auto& e : dlg.GetManageCodes()) s += std::u16string(e->szCode) + u'|';
  return s;
}

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const bool bText = (data[0] & 1) != 0;
  const std::string base = "/tmp/zvfuzz-admin-codes." + std::to_string(::getpid());
  const std::u16string in = Wide(base + (bText ? ".csv" : ".zvc"));
  const std::u16string out = Wide(base + ".out" + (bText ? ".csv" : ".zvc"));
  {
    std::ofstream f(base + (bText ? ".csv" : ".zvc"), std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data + 2), static_cast<std::streamsize>(size - 2));
    if (!f) return 0;
  }
  CAdminDlg2 dlg;
  dlg.m_nMaxManageCodes = data[1] ? data[1] : kManageCodeDefaultCapacity;
  auto canary = NewManageCodeRecord();
  std::copy_n(u"canary", 6, canary->szCode);
  if (!dlg.AppendManageCode(*canary)) return 0;
  const INT r = bText ? dlg.ImportManageListText(in.c_str()) : dlg.ImportManageListBinary(in.c_str());
  if (r < 0 || r > 2) __builtin_trap();
  if (r != 0) {
    if (Codes(dlg) != u"canary|" || dlg.m_nManageCodes != 1) __builtin_trap();
  } else {
    if (dlg.m_nManageCodes != static_cast<INT>(dlg.GetManageCodes().size()) ||
        dlg.m_nManageCodes > dlg.m_nMaxManageCodes)
      __builtin_trap();
    for (const auto& e : dlg.GetManageCodes()) {
      if (!e || !Ends(e->szCode, std::size(e->szCode)) || !Ends(e->szDescription, std::size(e->szDescription)))
        __builtin_trap();
      for (const auto& name : e->szUserNames)
        if (!Ends(name, 21)) __builtin_trap();
    }
    // The file the dialog writes reads back with the same codes, where the
    // codes are what a person can type (ASCII): other characters go through
    // the ANSI code page on the way out and need not come back the same.
    bool bAscii = true;
    for (const char16_t c : Codes(dlg)) bAscii = bAscii && c >= 0x20 && c < 0x7F;
    if (!bAscii) {
      DeleteFileW(in.c_str());
      return 0;
    }
    SetFileAttributesW(out.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!(bText ? dlg.ExportManageListText(out.c_str()) : dlg.ExportManageListBinary(out.c_str()))) __builtin_trap();
    CAdminDlg2 again;
    again.m_nMaxManageCodes = dlg.m_nMaxManageCodes;
    const INT r2 = bText ? again.ImportManageListText(out.c_str()) : again.ImportManageListBinary(out.c_str());
    if (r2 != 0 || Codes(again) != Codes(dlg)) __builtin_trap();
    SetFileAttributesW(out.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(out.c_str());
  }
  DeleteFileW(in.c_str());
  return 0;
}
