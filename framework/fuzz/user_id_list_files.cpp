// Arbitrary bytes as a user-ID list file through both readers: the result
// is one of the three, a refused file leaves the list alone, a list read
// holds at most the capacity of entries, every text ended within its field
// and, in the comma-separated file, no user ID twice. A list read is
// written in the same form and must read back the same.
//
// Input: byte 0 bit 0 the form (0 comma-separated, 1 binary), bits 1-2 the
// login-ID type (0, 1, 2), bit 3 the administrator dialog's binary variant;
// byte 1 the capacity (0 is 100); byte 2 the longest ID (0: the type's);
// the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "framework/user_id_list_files.h"

namespace {

bool Ends(const char* p, size_t cb) { return strnlen(p, cb) < cb; }

std::string Key(const std::vector<UserIDEntry>& list) {
  std::string s;
  for (const auto& e : list)
    s += std::string(e.szUserName) + '\1' + e.szUserID + '\1' + reinterpret_cast<const char*>(e.szPassword) + '\2';
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const bool bBinary = (data[0] & 1) != 0;
  UserIDBinaryFile::Form form;
  form.limits.wType = static_cast<WORD>((data[0] >> 1) & 3);
  form.limits.nCapacity = data[1] ? data[1] : 100;
  form.limits.wMaxLength = data[2];
  form.cbUserName = (data[0] & 8) ? 21 : 128;
  const BYTE* file = data + 3;
  const size_t cb = size - 3;
  std::vector<UserIDEntry> list(1);
  std::memcpy(list[0].szUserID, "canary", 7);
  const INT r = bBinary ? UserIDBinaryFile::Parse(file, cb, form, &list) : UserIDListFile::Parse(file, cb, form.limits, &list);
  if (r < 0 || r > 2) __builtin_trap();
  if (r != kUserIDFileRead) {
    if (list.size() != 1 || std::string(list[0].szUserID) != "canary") __builtin_trap();
    return 0;
  }
  if (list.size() > static_cast<size_t>(form.limits.nCapacity)) __builtin_trap();
  for (size_t i = 0; i < list.size(); ++i) {
    const UserIDEntry& e = list[i];
    if (!Ends(e.szUserID, sizeof e.szUserID) || !Ends(reinterpret_cast<const char*>(e.szPassword), sizeof e.szPassword) ||
        !Ends(e.szUserName, sizeof e.szUserName))
      __builtin_trap();
    if (!bBinary)
      for (size_t k = 0; k < i; ++k)
        if (std::strcmp(list[k].szUserID, e.szUserID) == 0) __builtin_trap();
  }
  // Written again in the same form, the list reads back the same.
  std::vector<UserIDEntry> again;
  if (bBinary) {
    const std::string bytes = UserIDBinaryFile::Format(form, list);
    if (UserIDBinaryFile::Parse(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), form, &again) != 0 ||
        Key(again) != Key(list))
      __builtin_trap();
  } else {
    const std::string text = UserIDListFile::Format({u"Driver", u"Text", 1252}, list);
    if (UserIDListFile::Parse(reinterpret_cast<const BYTE*>(text.data()), text.size(), form.limits, &again) != 0 ||
        Key(again) != Key(list))
      __builtin_trap();
  }
  return 0;
}
