// Arbitrary printer-data values through the reader of the printer's
// user-box list. The input is a series of values: one byte naming the value
// (low 3 bits: JtUBOXCount, JtUBOXData2, UBOXCount, JtUBOXData, UBOXData,
// JtUBOXData2A, JtUBOXData2B, JtUBOXData2C), a 2-byte length, the bytes.
// Each value lies in a buffer of exactly its size. The list must hold no
// more records than the stored bytes reach, and every record's texts must
// end within their fields (a password either in stored form or terminated).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/password_cipher.h"
#include "framework/printer_data.h"
#include "framework/user_box_list.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// Values served from memory, as the spooler reads them: a buffer too small
// for the value reads nothing and reports the value's size.
class FuzzPrinterData : public CPrinterData {
 public:
  std::map<std::string, std::vector<uint8_t>> values;
  bool GetPrinterRegData(LPCSTR pszValueName, LPVOID pData, LPDWORD pcbData) override {
    auto it = values.find(pszValueName ? pszValueName : "");
    if (it == values.end() || !pcbData) return false;
    const DWORD cbValue = static_cast<DWORD>(it->second.size());
    const DWORD cbRoom = *pcbData;
    *pcbData = cbValue;
    if (!pData || cbRoom < cbValue) return false;
    if (cbValue) std::memcpy(pData, it->second.data(), cbValue);
    return true;
  }
};

const char* const kNames[] = {"JtUBOXCount", "JtUBOXData2", "UBOXCount", "JtUBOXData",
                              "UBOXData",    "JtUBOXData2A", "JtUBOXData2B", "JtUBOXData2C"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzPrinterData pd;
  size_t at = 0;
  size_t cbAll = 0;
  while (at + 3 <= size) {
    const char* name = kNames[data[at] & 7u];
    const size_t cb = data[at + 1] | (static_cast<size_t>(data[at + 2]) << 8);
    at += 3;
    const size_t take = cb < size - at ? cb : size - at;
    pd.values[name].assign(data + at, data + at + take);
    at += take;
  }
  for (const auto& [name, bytes] : pd.values)
    if (name.find("Data") != std::string::npos) cbAll += bytes.size();

  UserBoxNode* head = nullptr;
  LoadUserBoxList(&pd, &head);
  size_t n = 0;
  for (const UserBoxNode* p = head; p; p = p->pNext, ++n) {
    Check(p->entry.szBoxName[64] == 0);
    Check(p->entry.szBoxUserName[128] == 0);
    Check(p->entry.szBoxNumber[4] == 0);
    Check(IsStoredForm(p->entry.szBoxPassword, 17) || p->entry.szBoxPassword[16] == 0);
    char password[18];
    ReadUserBoxPassword(&p->entry, password, sizeof password);
    Check(std::strlen(password) <= 16);
  }
  // No more records than the bytes of the data values reach.
  Check(n <= (cbAll + sizeof(UserBoxRecord) - 1) / sizeof(UserBoxRecord));
  FreeUserBoxList(&head);
  return 0;
}
