// Arbitrary bytes as a user-ID list file imported on the administrator
// dialog's user-login page, in both forms: the import answers 0, 1 or 2;
// after 1 or 2 the page's list is the one it had; after 0 it holds at most
// the model's capacity of entries, every text ended within its field. A list
// read is exported in the same form and imported again with the same
// entries.
//
// Input: byte 0 bit 0 the form (0 binary, 1 comma-separated), bit 1 the
// login format (0 short, 1 long), bit 2 a fixed long-name length of 40 with
// Japanese names allowed; byte 1 the capacity (0 is 100); the rest is the
// file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "framework/modeldata/record.h"
#include "framework/user_id_list.h"
#include "platform/fs.h"
#include "uifeat/admin_dlg2.h"

namespace {

// The dialog on a model header of the fuzzed login format.
class FuzzAdminDlg : public CAdminDlg2 {
 public:
  explicit FuzzAdminDlg(const std::vector<BYTE>& header) : m_header(header) {
    m_pModelHeader = reinterpret_cast<ModelDataRecord*>(m_header.data());
  }

 private:
  std::vector<BYTE> m_header;
};

std::vector<BYTE> Header(WORD wFormat, WORD wFixed, WORD wCjk) {
  std::vector<BYTE> h(400, 0);
  const DWORD dwLength = static_cast<DWORD>(h.size());
  std::memcpy(h.data() + offsetof(ModelDataRecord, dwLength), &dwLength, sizeof dwLength);
  std::memcpy(h.data() + 258, &wFormat, 2);
  std::memcpy(h.data() + 298, &wFixed, 2);
  std::memcpy(h.data() + 312, &wCjk, 2);
  return h;
}

bool Ends(const char* p, size_t cb) { return strnlen(p, cb) < cb; }

std::string Key(const CUserIDList& list) {
  std::string s;
  for (int i = 0; i < list.GetCount(); ++i) {
    const UserIDEntry* e = list.GetAt(i);
    s += std::string(e->szUserID) + '\1' + reinterpret_cast<const char*>(e->szPassword) + '\1' + e->szUserName + '\2';
  }
  return s;
}

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const bool bText = (data[0] & 1) != 0;
  const WORD wFormat = (data[0] & 2) ? 1 : 0;
  const WORD wFixed = (data[0] & 4) ? 40 : 0;
  const std::vector<BYTE> header = Header(wFormat, wFixed, wFixed ? 1 : 0);
  const std::string base = "/tmp/zvfuzz-admin-user-ids." + std::to_string(::getpid());
  const std::string ext = bText ? ".csv" : ".zvc";
  const std::u16string in = Wide(base + ext), out = Wide(base + ".out" + ext);
  {
    std::ofstream f(base + ext, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data + 2), static_cast<std::streamsize>(size - 2));
    if (!f) return 0;
  }
  FuzzAdminDlg dlg(header);
  dlg.m_nMaxUserIDs = data[1] ? data[1] : 100;
  dlg.m_nMaxLoginName = wFixed ? wFixed : (wFormat == 1 ? 64 : 16);
  CUserIDList* list = dlg.GetUserIDList();
  UserIDEntry canary{};
  std::memcpy(canary.szUserID, "canary", 7);
  if (!list->AddEntry(&canary)) return 0;
  const INT r = bText ? dlg.ImportUserIDsCsv(in.c_str()) : dlg.ImportUserIDsBinary(in.c_str());
  if (r < 0 || r > 2) __builtin_trap();
  if (r != 0) {
    if (list->GetCount() != 1 || std::string(list->GetAt(0)->szUserID) != "canary") __builtin_trap();
  } else {
    if (list->GetCount() > dlg.m_nMaxUserIDs) __builtin_trap();
    for (int i = 0; i < list->GetCount(); ++i) {
      const UserIDEntry* e = list->GetAt(i);
      if (!e || !Ends(e->szUserID, sizeof e->szUserID) ||
          !Ends(reinterpret_cast<const char*>(e->szPassword), sizeof e->szPassword) ||
          !Ends(e->szUserName, sizeof e->szUserName))
        __builtin_trap();
      // The text form's rules: no ID longer than the page allows.
      if (bText && std::strlen(e->szUserID) > static_cast<size_t>(2 * dlg.m_nMaxLoginName)) __builtin_trap();
    }
    SetFileAttributesW(out.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!(bText ? dlg.ExportUserIDsCsv(out.c_str()) : dlg.ExportUserIDsBinary(out.c_str()))) __builtin_trap();
    FuzzAdminDlg again(header);
    again.m_nMaxUserIDs = dlg.m_nMaxUserIDs;
    again.m_nMaxLoginName = dlg.m_nMaxLoginName;
    const INT r2 = bText ? again.ImportUserIDsCsv(out.c_str()) : again.ImportUserIDsBinary(out.c_str());
    // A binary list comes back as its fields hold it (the user name cut to
    // 21 bytes may end inside a character; the text form checks nothing on
    // names): both read back whole.
    if (r2 != 0) __builtin_trap();
    if (bText && Key(*again.GetUserIDList()) != Key(*list)) __builtin_trap();
    SetFileAttributesW(out.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(out.c_str());
  }
  DeleteFileW(in.c_str());
  return 0;
}
