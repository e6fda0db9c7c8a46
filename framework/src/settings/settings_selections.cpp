// Watermark (110) and security-watermark (120) selections, EMF spooling (130)
// and the status monitor (131) of the settings object.
//
// The selections only move the fields that the watermark and security modules
// read at print time; a DEVMODE without the module's block cannot take one.
// The security-watermark selection lives in the security package's block
// 60003, which the security module keeps in every DEVMODE: the setter writes
// it (and the older block 60000 as well where a DEVMODE still carries one, for
// its readers) and the getter reads it, so a selection set through id 120 is
// the one read back.
#include <cstddef>
#include <cstring>

#include "framework/byte_fields.h"
#include "framework/settings/driver_control.h"
#include "platform/strings.h"

using zv::ReadAt;
using zv::WriteAt;

namespace {

// The callers' 168-byte record of ids 110 and 120.
constexpr size_t kRecFlagsAt = 0;
constexpr size_t kRecNumberAt = 4;
constexpr size_t kRecNameAt = 8;
constexpr size_t kRecNameBytes = 80;
constexpr size_t kRecTextAt = 88;
constexpr size_t kRecTextBytes = 80;
constexpr size_t kRecordSize = 168;
constexpr DWORD kRecOn = 1u << 0;
constexpr DWORD kRecSecond = 1u << 1;

constexpr size_t kNameChars = 40;  // terminator included

// Where a block keeps the selection.
struct SelectionFields {
  WORD wBlockId;
  size_t number, on, name, text, textBytes, second;
};

constexpr SelectionFields kWatermark{kBlockIdWatermark,
                                     offsetof(WatermarkBlock, PageMode),
                                     offsetof(WatermarkBlock, Enabled),
                                     offsetof(WatermarkBlock, Name),
                                     offsetof(WatermarkBlock, PageList),
                                     sizeof(WatermarkBlock::PageList),
                                     offsetof(WatermarkBlock, OnCover)};
constexpr SelectionFields kSecurityWatermark{kBlockIdSecurityWatermark,
                                             offsetof(SecurityWatermarkBlock, dwFirst),
                                             offsetof(SecurityWatermarkBlock, dwOn),
                                             offsetof(SecurityWatermarkBlock, wszName),
                                             offsetof(SecurityWatermarkBlock, szSecondText),
                                             sizeof(SecurityWatermarkBlock::szSecondText),
                                             offsetof(SecurityWatermarkBlock, bSecond)};
constexpr SelectionFields kSecurityPackage{kBlockIdSecurityPackage,
                                           offsetof(SecurityPackageBlock, nPageMode),
                                           offsetof(SecurityPackageBlock, bSecurityOn),
                                           offsetof(SecurityPackageBlock, wszDefinitionName),
                                           offsetof(SecurityPackageBlock, szPageList),
                                           sizeof(SecurityPackageBlock::szPageList),
                                           offsetof(SecurityPackageBlock, bPrintOnCover)};

constexpr size_t EndOf(const SelectionFields& f) {
  size_t end = f.second + sizeof(INT);
  if (f.text + f.textBytes > end) end = f.text + f.textBytes;
  return end;
}

// The block of the DEVMODE that holds the selection fields; null when the
// DEVMODE has none or it is too short for them.
BYTE* SelectionBlock(DEVMODEW* pDevMode, const SelectionFields& f) {
  PrivateBlockHeader* p = FindDevModeBlock(pDevMode, f.wBlockId, 0);
  if (!p || p->dwSize < EndOf(f)) return nullptr;
  return reinterpret_cast<BYTE*>(p);
}

// Length of a text held in a field of `room` bytes (not terminated when full).
size_t BoundedLength(const BYTE* p, size_t room) {
  const void* nul = std::memchr(p, 0, room);
  return nul ? static_cast<size_t>(static_cast<const BYTE*>(nul) - p) : room;
}

// Stores the record's selection into `f`'s block and, when `pAlso` is given
// and the DEVMODE carries that block too, into it as well. The block of `f` is
// required; every block written must take the text, or nothing is changed.
BOOL SetSelectionFields(CDriverControl& dc, LPCSTR pszCall, const SelectionFields& f, void* pRecord,
                        const SelectionFields* pAlso = nullptr) {
  DEVMODEW* pDevMode = dc.GetWorkingDevMode();
  if (!pDevMode) {
    dc.SetLastError(pszCall, DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    dc.SetLastError(pszCall, DCERR_ARGUMENT);
    return FALSE;
  }
  struct Target {
    const SelectionFields* f;
    BYTE* p;
  } targets[2] = {{&f, SelectionBlock(pDevMode, f)}, {pAlso, pAlso ? SelectionBlock(pDevMode, *pAlso) : nullptr}};
  if (!targets[0].p) return FALSE;
  const BYTE* rec = static_cast<const BYTE*>(pRecord);
  // The second text must be shorter than the caller's field and fit each
  // block's field with its terminator; the name must convert to at most 40
  // wide characters with its terminator.
  const size_t cbText = BoundedLength(rec + kRecTextAt, kRecTextBytes);
  if (cbText >= kRecTextBytes) return FALSE;
  for (const Target& t : targets)
    if (t.p && cbText >= t.f->textBytes) return FALSE;
  const size_t cbName = BoundedLength(rec + kRecNameAt, kRecNameBytes);
  WCHAR wszName[kNameChars] = {};
  if (cbName && GetACP() == 0) {
    // No ANSI code page: one character per byte.
    if (cbName + 1 > kNameChars) return FALSE;
    for (size_t i = 0; i < cbName; ++i) wszName[i] = static_cast<WCHAR>(rec[kRecNameAt + i]);
  } else if (cbName) {
    const LPCSTR pszName = reinterpret_cast<LPCSTR>(rec + kRecNameAt);
    const int cch = MultiByteToWideChar(CP_ACP, 0, pszName, static_cast<int>(cbName), nullptr, 0);
    if (cch <= 0 || static_cast<size_t>(cch) + 1 > kNameChars) return FALSE;
    if (MultiByteToWideChar(CP_ACP, 0, pszName, static_cast<int>(cbName), wszName, cch) != cch) return FALSE;
  }
  const DWORD dwFlags = ReadAt<DWORD>(rec, kRecFlagsAt);
  for (const Target& t : targets) {
    if (!t.p) continue;
    WriteAt<INT>(t.p, t.f->on, (dwFlags & kRecOn) ? 1 : 0);
    if (!(dwFlags & kRecOn)) continue;
    std::memcpy(t.p + t.f->name, wszName, sizeof(wszName));
    std::memset(t.p + t.f->text, 0, t.f->textBytes);
    std::memcpy(t.p + t.f->text, rec + kRecTextAt, cbText);
    WriteAt<DWORD>(t.p, t.f->number, ReadAt<DWORD>(rec, kRecNumberAt));
    WriteAt<INT>(t.p, t.f->second, (dwFlags & kRecSecond) ? 1 : 0);
  }
  if (!(dwFlags & kRecOn)) return TRUE;
  dc.SetLastError(pszCall, DCERR_OK);
  return TRUE;
}

BOOL GetSelectionFields(CDriverControl& dc, LPCSTR pszCall, const SelectionFields& f, void* pRecord) {
  DEVMODEW* pDevMode = dc.GetWorkingDevMode();
  if (!pDevMode) {
    dc.SetLastError(pszCall, DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    dc.SetLastError(pszCall, DCERR_ARGUMENT);
    return FALSE;
  }
  const BYTE* pBlock = SelectionBlock(pDevMode, f);
  if (!pBlock) return FALSE;
  BYTE* rec = static_cast<BYTE*>(pRecord);
  std::memset(rec, 0, kRecordSize);
  const bool bOn = ReadAt<INT>(pBlock, f.on) != 0;
  const bool bSecond = ReadAt<INT>(pBlock, f.second) != 0;
  WriteAt<DWORD>(rec, kRecFlagsAt, (bOn ? kRecOn : 0) | (bSecond ? kRecSecond : 0));
  if (!bOn) return TRUE;
  // The block's name is terminated within its 40 characters before it is
  // converted; the texts are cut to fit the record's fields.
  WCHAR wszName[kNameChars + 1] = {};
  std::memcpy(wszName, pBlock + f.name, kNameChars * sizeof(WCHAR));
  CopyString(reinterpret_cast<LPSTR>(rec + kRecNameAt), static_cast<INT>(kRecNameBytes), wszName);
  WriteAt<DWORD>(rec, kRecNumberAt, ReadAt<DWORD>(pBlock, f.number));
  size_t cbText = BoundedLength(pBlock + f.text, f.textBytes);
  if (cbText >= kRecTextBytes) cbText = kRecTextBytes - 1;
  std::memcpy(rec + kRecTextAt, pBlock + f.text, cbText);
  dc.SetLastError(pszCall, DCERR_OK);
  return TRUE;
}

}  // namespace

BOOL CDriverControl::SetWMarkSelection(void* pRecord) {
  return SetSelectionFields(*this, "SetWMarkSelection", kWatermark, pRecord);
}

BOOL CDriverControl::GetWMarkSelection(void* pRecord) {
  return GetSelectionFields(*this, "GetWMarkSelection", kWatermark, pRecord);
}

BOOL CDriverControl::SetSWMarkSelection(void* pRecord) {
  return SetSelectionFields(*this, "SetSWMarkSelection", kSecurityPackage, pRecord, &kSecurityWatermark);
}

BOOL CDriverControl::GetSWMarkSelection(void* pRecord) {
  return GetSelectionFields(*this, "GetSWMarkSelection", kSecurityPackage, pRecord);
}

// ---- EMF spooling (130) and status monitor (131) -----------------------------------

BOOL CDriverControl::SetEMFSpooling(BOOL bFlag) {
  if (!m_pMainBlock) {
    SetLastError("SetEMFSpooling", DCERR_NOT_READY);
    return FALSE;
  }
  if (bFlag & 1)
    m_pMainBlock->dwFlags |= kPdMainFlagEmfSpooling;
  else
    m_pMainBlock->dwFlags &= ~kPdMainFlagEmfSpooling;
  SetLastError("SetEMFSpooling", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetEMFSpooling(BOOL* pbFlag) {
  if (!m_pMainBlock) {
    SetLastError("GetEMFSpooling", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pbFlag) {
    SetLastError("GetEMFSpooling", DCERR_ARGUMENT);
    return FALSE;
  }
  *pbFlag = (m_pMainBlock->dwFlags & kPdMainFlagEmfSpooling) ? TRUE : FALSE;
  SetLastError("GetEMFSpooling", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::SetStatusMonitor(BOOL bFlag) {
  if (!m_pMainBlock) {
    SetLastError("SetStatusMonitor", DCERR_NOT_READY);
    return FALSE;
  }
  m_pMainBlock->wStatusMonitor = static_cast<WORD>((m_pMainBlock->wStatusMonitor & ~kPdMainStatusMonitorMask) |
                                                   (static_cast<WORD>(bFlag) & kPdMainStatusMonitorMask));
  SetLastError("SetStatusMonitor", DCERR_OK);
  return TRUE;
}

BOOL CDriverControl::GetStatusMonitor(BOOL* pbFlag) {
  if (!m_pMainBlock) {
    SetLastError("GetStatusMonitor", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pbFlag) {
    SetLastError("GetStatusMonitor", DCERR_ARGUMENT);
    return FALSE;
  }
  *pbFlag = (m_pMainBlock->wStatusMonitor & kPdMainStatusMonitorMask) == 1 ? TRUE : FALSE;
  SetLastError("GetStatusMonitor", DCERR_OK);
  return TRUE;
}
