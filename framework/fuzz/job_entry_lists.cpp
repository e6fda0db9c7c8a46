// Arbitrary stored values through the readers of the job-time entry lists.
// Byte 0 picks the list, bytes 1 to 4 are the stored count (little endian),
// the rest is the stored value, kept in a buffer of exactly its size so that
// any read past it shows under AddressSanitizer. Every text read back must
// be terminated within the reader's buffer, and the list must hand back
// entries whose reserved bytes are zero.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/job_entry_lists.h"
#include "platform/strings.h"

namespace {

// Aborts by itself instead of using assert, so the checks also hold in builds that define NDEBUG.
void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckWide(const WCHAR* text, size_t cch) { Check(zv::StrLenN(text, cch) < cch); }

// strnlen returns cb when no NUL lies in the first cb bytes, so the strict comparison proves the
// terminator is inside the buffer.
void CheckNarrow(const char* text, size_t cb) { Check(strnlen(text, cb) < cb); }

// Reads every entry of the list through its own getters.
template <class List, class Read>
void Walk(List& list, Read read) {
  std::vector<BYTE> entry(list.GetEntrySize());
  list.Rewind();
  // The loop below reads an entry before it first calls MoveNext, so an empty list must leave
  // here. Refused values take this way too, since the callers walk the list whether or not
  // ReadStored succeeded.
  if (list.IsEmpty()) return;
  do {
    Check(list.GetCurrent(entry.data()));
    // The last 8 bytes of an entry are the reserved ones. The entry size must be at least 8, or
    // the unsigned start index would wrap and the loop would check nothing.
    for (size_t i = entry.size() - 8; i < entry.size(); ++i) Check(entry[i] == 0);
    read(list);
  } while (list.MoveNext());

  // Round trip: what WriteStored produces, count times entry size bytes, must be accepted by a
  // fresh list of the same class with the same count.
  std::vector<BYTE> stored(static_cast<size_t>(list.GetCount()) * list.GetEntrySize());
  Check(list.WriteStored(stored.data(), static_cast<DWORD>(stored.size())));
  List again;
  Check(again.ReadStored(static_cast<DWORD>(list.GetCount()), stored.data(), static_cast<DWORD>(stored.size())));
  Check(again.GetCount() == list.GetCount());
  // The flag is worked out again from the remaining count before each call. If each call removes
  // one entry, a list of 3 passes false, true, false, then true on the empty list, where TakeEntry
  // must return false to end the loop.
  while (again.TakeEntry(again.GetCount() % 2 == 0, entry.data())) {
  }
  Check(again.IsEmpty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const uint8_t kind = data[0] % 6;
  DWORD count = 0;
  // Copied because data + 1 need not be aligned for a DWORD. The count is not fitted to the
  // value's size, so ReadStored also meets counts that contradict cbValue.
  std::memcpy(&count, data + 1, sizeof(count));
  const size_t cb = size - 5;
  // With a 5-byte input cb is 0; one byte is still allocated and the reader gets a non-null
  // pointer with length 0.
  std::unique_ptr<uint8_t[]> value(new uint8_t[cb ? cb : 1]);
  if (cb) std::memcpy(value.get(), data + 5, cb);
  const DWORD cbValue = static_cast<DWORD>(cb);

  switch (kind) {
    case 0: {
      CJobAccountingIDList list;
      // A refused value must leave no entries behind; a successful read is not required to yield
      // any.
      if (!list.ReadStored(count, value.get(), cbValue)) Check(list.IsEmpty());
      Walk(list, [](CJobAccountingIDList& l) {
        WCHAR text[CJobAccountingIDList::kIdChars];
        if (l.GetCurrentText(text, CJobAccountingIDList::kIdChars)) CheckWide(text, CJobAccountingIDList::kIdChars);
        // A buffer of 4 units tries the short-buffer path: the getter may refuse, but text it does
        // return has at most 3 units before its terminator.
        WCHAR small[4];
        if (l.GetCurrentText(small, 4)) CheckWide(small, 4);
      });
      break;
    }
    case 1: {
      CJobEmailList list;
      if (!list.ReadStored(count, value.get(), cbValue)) Check(list.IsEmpty());
      Walk(list, [](CJobEmailList& l) {
        WCHAR text[CJobEmailList::kLongChars];
        if (l.GetCurrentText(text, CJobEmailList::kLongChars)) CheckWide(text, CJobEmailList::kLongChars);
        if (l.GetCurrentLongText(text, CJobEmailList::kLongChars)) CheckWide(text, CJobEmailList::kLongChars);
      });
      break;
    }
    case 2:
    case 3: {
      // Shared by kinds 2 and 3 through the common CJobCodeList reference. The lists themselves
      // stay concrete types because Walk creates a second List of the same type.
      auto read = [](CJobCodeList& l) {
        char code[CJobCodeList::kLongSize + 1];
        BYTE flag = 0;
        if (l.GetCurrentEntry(code, sizeof(code), &flag)) CheckNarrow(code, sizeof(code));
        if (l.GetCurrentLongEntry(code, sizeof(code), &flag)) CheckNarrow(code, sizeof(code));
        char small[3];
        if (l.GetCurrentLongEntry(small, sizeof(small), &flag)) CheckNarrow(small, sizeof(small));
      };
      if (kind == 2) {
        CJobStorageList list;
        if (!list.ReadStored(count, value.get(), cbValue)) Check(list.IsEmpty());
        Walk(list, read);
      } else {
        CPrivatePrintList list;
        if (!list.ReadStored(count, value.get(), cbValue)) Check(list.IsEmpty());
        Walk(list, read);
      }
      break;
    }
    case 4: {
      CUserBoxList list;
      if (!list.ReadStored(count, value.get(), cbValue)) Check(list.IsEmpty());
      Walk(list, [](CUserBoxList& l) {
        WORD number = 0;
        char password[CUserBoxList::kPasswordSize + 1];
        BYTE flag = 0;
        if (l.GetCurrentEntry(&number, password, sizeof(password), &flag)) CheckNarrow(password, sizeof(password));
      });
      break;
    }
    default: {
      CUserLoginList list;
      if (!list.ReadStored(count, value.get(), cbValue)) Check(list.IsEmpty());
      Walk(list, [](CUserLoginList& l) {
        // Both sizes count WCHAR units with the terminator included, unlike the narrow box
        // password above, which adds one byte for it.
        std::vector<WCHAR> user(CUserLoginList::kUserChars), password(CUserLoginList::kPasswordSize);
        if (l.GetCurrentEntry(user.data(), CUserLoginList::kUserChars, password.data(),
                              CUserLoginList::kPasswordSize)) {
          CheckWide(user.data(), user.size());
          CheckWide(password.data(), password.size());
        }
        WCHAR small[5];
        // Asks for the password alone, with a null user buffer of length 0.
        if (l.GetCurrentEntry(nullptr, 0, small, 5)) CheckWide(small, 5);
      });
      break;
    }
  }
  return 0;
}
