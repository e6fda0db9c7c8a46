// The printer's list of custom boxes (features 3006 to 3008): numbered boxes
// on the printer with a name, an owner and a password. The list is
// printer-wide; changes wait in the pending store until the settings are
// saved, and reads see them first.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/byte_fields.h"
#include "framework/password_cipher.h"
#include "framework/settings/driver_control.h"
#include "framework/user_box_list.h"

using zv::ReadAt;
using zv::WriteAt;

namespace {

constexpr size_t kBoxSize = 414;
constexpr size_t kNameAt = 0;
constexpr size_t kNumberAt = 388, kNumberSize = 5;
constexpr size_t kPasswordAt = 393, kPasswordSize = 17;
constexpr size_t kFlagsAt = 410, kFlagsSize = 3;
// Box numbers have four digits.
constexpr DWORD kMaxBoxes = 10000;

constexpr char kCountValue[] = "JtUBOXCount";
constexpr char kDataValue[] = "JtUBOXData";

// Stored texts end inside their fields, whatever the stored bytes say.
void TerminateTexts(BYTE* pBox) { zv::TerminateUserBoxTexts(pBox); }

// The caller's entry with its password in stored form; false when the
// password leaves no byte of its field free.
bool ToStored(const BYTE* pEntry, BYTE* pBox) {
  std::memcpy(pBox, pEntry, kBoxSize);
  const char* pszPassword = reinterpret_cast<const char*>(pEntry + kPasswordAt);
  const size_t n = strnlen(pszPassword, kPasswordSize);
  if (n >= kPasswordSize) return false;
  char text[kPasswordSize] = {};
  std::memcpy(text, pszPassword, n);
  const bool ok = WriteStoredPassword(pBox + kPasswordAt, static_cast<int>(kPasswordSize), text);
  WipeSecret(text, sizeof(text));
  TerminateTexts(pBox);
  return ok;
}

// A stored entry for the caller: the password in plain form (a value kept in
// clear earlier reads as it is; one too long for the field reads as empty).
void ToPlain(const BYTE* pBox, BYTE* pEntry) {
  std::memcpy(pEntry, pBox, kBoxSize);
  char text[kPasswordSize + 1] = {};
  if (ReadStoredPassword(pBox + kPasswordAt, static_cast<int>(kPasswordSize), text, sizeof(text)) >=
      static_cast<int>(kPasswordSize))
    text[0] = 0;
  std::memset(pEntry + kPasswordAt, 0, kPasswordSize);
  std::memcpy(pEntry + kPasswordAt, text, strnlen(text, kPasswordSize - 1));
  WipeSecret(text, sizeof(text));
  TerminateTexts(pEntry);
}

bool HasNumber(const BYTE* pEntry) { return pEntry[kNumberAt] != 0; }

// The position of the box with the entry's number, or -1.
INT FindBox(const std::vector<BYTE>& boxes, const BYTE* pEntry) {
  const INT n = static_cast<INT>(boxes.size() / kBoxSize);
  for (INT i = 0; i < n; ++i)
    if (std::memcmp(&boxes[kBoxSize * static_cast<size_t>(i) + kNumberAt], pEntry + kNumberAt, kNumberSize) == 0)
      return i;
  return -1;
}

// The box a record's entry selects: by number when it has one, else by the
// record's index; -1 when none.
INT SelectBox(const std::vector<BYTE>& boxes, const void* pRecord) {
  const BYTE* pEntry = static_cast<const BYTE*>(pRecord) + 4;
  if (HasNumber(pEntry)) return FindBox(boxes, pEntry);
  const INT nIndex = ReadAt<INT>(pRecord, 0);
  return nIndex >= 0 && static_cast<size_t>(nIndex) < boxes.size() / kBoxSize ? nIndex : -1;
}

}  // namespace

bool CDriverControl::MayChangeBoxes(LPCSTR pszCall, const void* pRecord) {
  if (!m_hPrinter) {
    SetLastError(pszCall, DCERR_NOT_READY);
    return false;
  }
  if (!pRecord) {
    SetLastError(pszCall, DCERR_ARGUMENT);
    return false;
  }
  if (UseUserRegistry()) {
    SetLastError(pszCall, DCERR_USER_ONLY);
    return false;
  }
  if (IsAdminSettingsLocked()) {
    SetLastError(pszCall, DCERR_ADMIN_LOCKED);
    return false;
  }
  return true;
}

DWORD CDriverControl::LoadBoxCount() {
  DWORD dwType = 0, cb = 0;
  BYTE* p = LoadRegDataMemCached(m_hPrinter, kCountValue, &dwType, &cb);
  DWORD dwCount = 0;
  if (p && cb >= sizeof(DWORD)) std::memcpy(&dwCount, p, sizeof(DWORD));
  std::free(p);
  return dwCount;
}

bool CDriverControl::LoadBoxes(DWORD dwCount, std::vector<BYTE>* pBoxes) {
  DWORD dwType = 0, cb = 0;
  BYTE* p = LoadRegDataMemCached(m_hPrinter, kDataValue, &dwType, &cb);
  if (!p) return false;
  pBoxes->clear();
  zv::TakeUserBoxes(p, cb, dwCount, pBoxes);
  WipeSecret(p, cb);
  std::free(p);
  return true;
}

void CDriverControl::QueueBoxes(const std::vector<BYTE>& boxes) {
  const DWORD dwCount = static_cast<DWORD>(boxes.size() / kBoxSize);
  static const BYTE kNone = 0;
  QueueRegData(m_hPrinter, kCountValue, REG_DWORD, &dwCount, sizeof(dwCount));
  QueueRegData(m_hPrinter, kDataValue, REG_BINARY, boxes.empty() ? &kNone : boxes.data(),
               static_cast<DWORD>(boxes.size()));
}

// ---- The whole list (3006) ---------------------------------------------------------

BOOL CDriverControl::SetCustomBoxList(void* pRecord) {
  if (!MayChangeBoxes("SetCustomBoxList", pRecord)) return FALSE;
  const DWORD dwCount = ReadAt<DWORD>(pRecord, 0);
  if (dwCount > kMaxBoxes) {
    SetLastError("SetCustomBoxList", DCERR_ARGUMENT);
    return FALSE;
  }
  if (dwCount == 0) {
    QueueRemoveRegData(m_hPrinter, kCountValue);
    QueueRemoveRegData(m_hPrinter, kDataValue);
    SetLastError("SetCustomBoxList", DCERR_OK);
    return TRUE;
  }
  std::vector<BYTE> boxes(dwCount * kBoxSize);
  const BYTE* pEntries = static_cast<const BYTE*>(pRecord) + 4;
  for (DWORD i = 0; i < dwCount; ++i) {
    if (!ToStored(pEntries + i * kBoxSize, &boxes[i * kBoxSize])) {
      WipeSecret(boxes.data(), boxes.size());
      SetLastError("SetCustomBoxList", DCERR_BAD_TEXT);
      return FALSE;
    }
  }
  QueueBoxes(boxes);
  WipeSecret(boxes.data(), boxes.size());
  SetLastError("SetCustomBoxList", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetCustomBoxList(void* pRecord) {
  if (!m_hPrinter || !pRecord) {
    SetLastError("GetCustomBoxList", m_hPrinter ? DCERR_ARGUMENT : DCERR_NOT_READY);
    return FALSE;
  }
  const DWORD dwCount = LoadBoxCount();
  const DWORD dwCapacity = ReadAt<DWORD>(pRecord, 0);
  WriteAt<DWORD>(pRecord, 0, dwCount);
  if (dwCount == 0) {
    SetLastError("GetCustomBoxList", DCERR_OK);
    return TRUE;
  }
  if (dwCapacity < dwCount) {
    SetLastError("GetCustomBoxList", DCERR_ARGUMENT);
    return FALSE;
  }
  std::vector<BYTE> boxes;
  if (!LoadBoxes(dwCount, &boxes)) {
    SetLastError("GetCustomBoxList", 120);
    return FALSE;
  }
  const size_t n = boxes.size() / kBoxSize;
  WriteAt<DWORD>(pRecord, 0, static_cast<DWORD>(n));
  BYTE* pEntries = static_cast<BYTE*>(pRecord) + 4;
  for (size_t i = 0; i < n; ++i) ToPlain(&boxes[i * kBoxSize], pEntries + i * kBoxSize);
  WipeSecret(boxes.data(), boxes.size());
  SetLastError("GetCustomBoxList", DCERR_OK);
  return TRUE;
}

// ---- One box (3007, 3008) -------------------------------------------------------------

BOOL CDriverControl::SetCustomBoxItemAdd(void* pRecord) {
  if (!MayChangeBoxes("SetCustomBoxItemAdd", pRecord)) return FALSE;
  const BYTE* pEntry = static_cast<const BYTE*>(pRecord) + 4;
  BYTE box[kBoxSize];
  if (!ToStored(pEntry, box)) {
    SetLastError("SetCustomBoxItemAdd", DCERR_BAD_TEXT);
    return FALSE;
  }
  std::vector<BYTE> boxes;
  const DWORD dwCount = LoadBoxCount();
  if (dwCount != 0 && !LoadBoxes(dwCount, &boxes)) {
    WipeSecret(box, sizeof(box));
    SetLastError("SetCustomBoxItemAdd", 120);
    return FALSE;
  }
  const INT nFound = FindBox(boxes, box);
  if (nFound >= 0) {
    BYTE* pOld = &boxes[kBoxSize * static_cast<size_t>(nFound)];
    std::memcpy(pOld + kNameAt, box + kNameAt, kNumberAt - kNameAt);  // name and owner
    std::memcpy(pOld + kPasswordAt, box + kPasswordAt, kPasswordSize);
    std::memcpy(pOld + kFlagsAt, box + kFlagsAt, kFlagsSize);
  } else {
    const INT nPosition = ReadAt<INT>(pRecord, 0);
    const INT n = static_cast<INT>(boxes.size() / kBoxSize);
    if (static_cast<DWORD>(n) >= kMaxBoxes) {
      WipeSecret(box, sizeof(box));
      SetLastError("SetCustomBoxItemAdd", DCERR_ARGUMENT);
      return FALSE;
    }
    const size_t at = (nPosition > 0 && nPosition < n) ? kBoxSize * static_cast<size_t>(nPosition) : boxes.size();
    boxes.insert(boxes.begin() + static_cast<std::ptrdiff_t>(at), box, box + kBoxSize);
  }
  QueueBoxes(boxes);
  WipeSecret(boxes.data(), boxes.size());
  WipeSecret(box, sizeof(box));
  SetLastError("SetCustomBoxItemAdd", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetCustomBoxItemAdd(void* pRecord) {
  if (!m_hPrinter || !pRecord) {
    SetLastError("GetCustomBoxItemAdd", m_hPrinter ? DCERR_ARGUMENT : DCERR_NOT_READY);
    return FALSE;
  }
  const DWORD dwCount = LoadBoxCount();
  if (dwCount == 0) {
    SetLastError("GetCustomBoxItemAdd", DCERR_OK);
    return TRUE;
  }
  std::vector<BYTE> boxes;
  if (!LoadBoxes(dwCount, &boxes)) {
    SetLastError("GetCustomBoxItemAdd", 120);
    return FALSE;
  }
  const INT i = SelectBox(boxes, pRecord);
  if (i < 0) {
    SetLastError("GetCustomBoxItemAdd", 121);
    return FALSE;
  }
  ToPlain(&boxes[kBoxSize * static_cast<size_t>(i)], static_cast<BYTE*>(pRecord) + 4);
  WipeSecret(boxes.data(), boxes.size());
  SetLastError("GetCustomBoxItemAdd", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::SetCustomBoxItemDel(void* pRecord) {
  if (!MayChangeBoxes("SetCustomBoxItemDel", pRecord)) return FALSE;
  const DWORD dwCount = LoadBoxCount();
  std::vector<BYTE> boxes;
  if (dwCount == 0 || !LoadBoxes(dwCount, &boxes)) {
    SetLastError("SetCustomBoxItemDel", 120);
    return FALSE;
  }
  const INT i = SelectBox(boxes, pRecord);
  if (i < 0) {
    SetLastError("SetCustomBoxItemDel", 121);
    return FALSE;
  }
  const auto first = boxes.begin() + static_cast<std::ptrdiff_t>(kBoxSize * static_cast<size_t>(i));
  boxes.erase(first, first + kBoxSize);
  QueueBoxes(boxes);
  WipeSecret(boxes.data(), boxes.size());
  SetLastError("SetCustomBoxItemDel", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetCustomBoxItemDel() {
  SetLastError("GetCustomBoxItemDel", DCERR_NO_FEATURE);
  return FALSE;
}
