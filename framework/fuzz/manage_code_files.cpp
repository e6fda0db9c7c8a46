// Arbitrary bytes as a management-code file through every reader of the
// binary and the comma-separated files: the result is one of the three, a
// failed read leaves the list alone, and a list read holds no more codes
// than the capacity, none repeated in the comma-separated file, every text
// ended within its field. A list read is written again and must read back
// the same.
//
// Input: byte 0 bits 0-2 the reader (0/1 binary of 41/42-byte records, 2
// binary with user-name blocks, 3 comma-separated of the first-generation
// list dialog, 4 of the other list dialogs, 5 of the administrator dialog);
// byte 1 the capacity (0 is 100); the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include "framework/manage_code_list.h"

namespace {

bool Ends(const WCHAR* p, size_t cch) {
  for (size_t i = 0; i < cch; ++i)
    if (!p[i]) return true;
  return false;
}

void Check(const ManageCodeList& list, INT capacity, bool bUnique) {
  if (list.size() > static_cast<size_t>(capacity)) __builtin_trap();
  for (size_t i = 0; i < list.size(); ++i) {
    const auto& e = list[i];
    if (!e || !Ends(e->szCode, std::size(e->szCode)) || !Ends(e->szDescription, std::size(e->szDescription)))
      __builtin_trap();
    for (const auto& name : e->szUserNames)
      if (!Ends(name, 21)) __builtin_trap();  // 20 characters at most
    if (bUnique)
      for (size_t k = 0; k < i; ++k)
        if (std::u16string_view(list[k]->szCode) == std::u16string_view(e->szCode)) __builtin_trap();
  }
}

std::u16string Codes(const ManageCodeList& list) {
  std::u16string s;
  for (const auto& e : list) s += std::u16string(e->szCode) + u'|';
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int reader = (data[0] & 7) % 6;
  const INT capacity = data[1] ? data[1] : kManageCodeDefaultCapacity;
  const BYTE* file = data + 2;
  const size_t cb = size - 2;
  ManageCodeList list;
  list.push_back(NewManageCodeRecord());
  std::memcpy(list[0]->szCode, u"canary", 14);
  INT r;
  if (reader < 3) {
    ManageCodeBinaryFile::Form form;
    form.cbRecord = reader == 0 ? 41 : 42;
    form.bUserNames = reader == 2;
    form.uCodePage = 1252;
    form.nCapacity = capacity;
    r = ManageCodeBinaryFile::Parse(file, cb, form, &list);
    if (r == kManageFileRead) Check(list, capacity, false);
  } else {
    ManageCodeListFile::Form form;
    form.bFirstGenerationCodes = reader == 3;
    form.bUserNames = reader == 5;
    form.uCodePage = 1252;
    form.nCapacity = capacity;
    r = ManageCodeListFile::Parse(file, cb, form, &list);
    if (r == kManageFileRead) {
      Check(list, capacity, true);
      if (list.empty()) __builtin_trap();  // a count below 1 is result 2
      const std::string again = ManageCodeListFile::Format(form, {u"Driver", u"Text"}, list);
      ManageCodeList back;
      if (ManageCodeListFile::Parse(reinterpret_cast<const BYTE*>(again.data()), again.size(), form, &back) !=
              kManageFileRead ||
          Codes(back) != Codes(list))
        __builtin_trap();
    }
  }
  if (r != kManageFileRead && r != kManageFileInvalid && r != kManageFileCountOutOfRange) __builtin_trap();
  if (r != kManageFileRead && (list.size() != 1 || std::u16string_view(list[0]->szCode) != u"canary")) __builtin_trap();
  return 0;
}
