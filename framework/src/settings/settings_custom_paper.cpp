// Custom paper sizes of the settings object (feature 16), the output-bin
// lookups the finishing and bin accessors share, switching inserts and covers
// off, and the device-capabilities record (feature 1000).
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <new>
#include <vector>

#include "framework/custom_paper_store.h"
#include "framework/modeldata/record.h"
#include "framework/settings/driver_control.h"
#include "platform/errors.h"
#include "platform/strings.h"

namespace {

constexpr char kCountValue[] = "JtCPSCount";
constexpr char kDataValue[] = "JtCPSData";

// The paper source whose limits bound custom sizes, and where they are.
constexpr WORD kCustomSourceKind = 7;
constexpr DWORD kSourceKind = 14;
constexpr DWORD kSourceMaxLength = 32;
constexpr DWORD kSourceMinLength = 34;
constexpr DWORD kSourceMaxWidth = 36;
constexpr DWORD kSourceMinWidth = 38;

// Output-bin capability bits.
constexpr DWORD kBinStaple = 1u << 0;
constexpr DWORD kBinFold = 1u << 3;
// Model header: the selector of the fold-bin rule.
constexpr DWORD kHeaderFoldRule = 184;
constexpr DWORD kFoldStopValue = 649;

// Records that switch inserts and covers off.
constexpr size_t kPageInsertRecordSize = 112;
constexpr size_t kOhpInsertRecordSize = 12;
constexpr size_t kCoverRecordSize = 12;

// A size text of the caller's record in tenths of a millimetre: the decimal
// millimetres ("," or ".") times ten, rounded half up. Text that holds no
// number reads as 0; a negative or too large number is not a size (false).
bool ParseTenthsOfMm(const CHAR* pField, size_t cbField, DWORD* pdwValue) {
  CHAR szText[16] = {};
  const size_t cch = strnlen(pField, cbField < sizeof(szText) ? cbField : sizeof(szText) - 1);
  std::memcpy(szText, pField, cch);
  for (size_t i = 0; i < cch; ++i)
    if (szText[i] == ',') szText[i] = '.';

  const char* p = szText;
  const char* const pEnd = szText + cch;
  while (p < pEnd && std::isspace(static_cast<unsigned char>(*p))) ++p;
  if (p < pEnd && *p == '+') ++p;
  double v = 0.0;
  if (std::from_chars(p, pEnd, v, std::chars_format::general).ec != std::errc()) v = 0.0;

  const double tenths = v * 10.0 + 0.5;
  if (!std::isfinite(tenths) || tenths < 0.0 || tenths >= 4294967296.0) return false;
  *pdwValue = static_cast<DWORD>(tenths);
  return true;
}

bool IsEnabled(const OutputBinEntry& bin) { return bin.dwEnabled != 0; }
bool IsEnabled(const OutputBinEntryEx& bin) { return bin.dwEnabled != 0; }

}  // namespace

LPSTR TrimString(LPSTR pszText) {
  if (!pszText) return pszText;
  size_t cch = std::strlen(pszText);
  while (cch > 0 && std::isspace(static_cast<unsigned char>(pszText[cch - 1]))) pszText[--cch] = 0;
  size_t start = 0;
  while (start < cch && std::isspace(static_cast<unsigned char>(pszText[start]))) ++start;
  // The text moves to the front, so the buffer itself holds the trimmed text.
  if (start > 0) std::memmove(pszText, pszText + start, cch - start + 1);
  return pszText;
}

// ---- Custom paper sizes (16) -----------------------------------------------------

BOOL CDriverControl::ValidateCPSInputs(void* pRecord, void* pEntry) {
  if (!pRecord || !pEntry) {
    SetLastError("ValidateCPSInputs", DCERR_ARGUMENT);
    return FALSE;
  }
  auto* pIn = static_cast<CustomPaperSizeRecord*>(pRecord);
  CustomPaperSizeEntry entry{};

  // The name field need not be terminated: it is trimmed as a text of at
  // most its 32 bytes and written back into the field.
  CHAR szName[sizeof(pIn->szName) + 1] = {};
  std::memcpy(szName, pIn->szName, strnlen(pIn->szName, sizeof(pIn->szName)));
  TrimString(szName);
  const size_t cchName = std::strlen(szName);
  std::memset(pIn->szName, 0, sizeof(pIn->szName));
  std::memcpy(pIn->szName, szName, cchName);
  std::memcpy(entry.szName, szName, cchName < sizeof(entry.szName) ? cchName : sizeof(entry.szName) - 1);

  bool bNumbers = ParseTenthsOfMm(pIn->szLength, sizeof(pIn->szLength), &entry.dwLength);
  bNumbers = ParseTenthsOfMm(pIn->szWidth, sizeof(pIn->szWidth), &entry.dwWidth) && bNumbers;
  entry.dwUnit = kCustomPaperUnitTenthMm;
  entry.dwFlags = 0;
  std::memcpy(pEntry, &entry, sizeof(entry));

  if (!m_pModelData || m_pModelData->GetPaperSourceCount() < 1) {
    SetLastError("ValidateCPSInputs", DCERR_NO_MATCH);
    return FALSE;
  }
  WORD wMaxLength = 0, wMinLength = 0, wMaxWidth = 0, wMinWidth = 0;
  const INT nSources = m_pModelData->GetPaperSourceCount();
  for (INT i = 0; i < nSources; ++i) {
    const ModelDataRecord* pSource = m_pModelData->GetPaperSource(static_cast<WORD>(i));
    if (!pSource || ReadMDField<WORD>(pSource, kSourceKind) != kCustomSourceKind) continue;
    wMaxLength = ReadMDField<WORD>(pSource, kSourceMaxLength);
    wMinLength = ReadMDField<WORD>(pSource, kSourceMinLength);
    wMaxWidth = ReadMDField<WORD>(pSource, kSourceMaxWidth);
    wMinWidth = ReadMDField<WORD>(pSource, kSourceMinWidth);
    break;
  }
  if (!bNumbers || entry.dwLength < wMinLength || entry.dwLength > wMaxLength || entry.dwWidth < wMinWidth ||
      entry.dwWidth > wMaxWidth) {
    SetLastError("ValidateCPSInputs", DCERR_ARGUMENT);
    return FALSE;
  }
  return TRUE;
}

// The list is read from where it is written. With a printer-data object
// that is the store's rule (the user's branch on a client of a shared printer
// whose pdMain asks for per-user sizes, else the printer data) and the
// store's writer; without one, the per-user key when the caller may not write
// the printer's shared data and that key holds a list, else the printer data.
// A count above what "JtCPSData" holds keeps its place for the missing
// entries (zeros), so the paper codes of the stored sizes stay as they are.
// The entries are written before the count and both writes are checked: a
// failed write answers DCERR_WRITE.
BOOL CDriverControl::AddCustomPaperSize(void* pRecord) {
  CustomPaperSizeEntry added{};
  if (!ValidateCPSInputs(pRecord, &added)) {
    SetLastError("AddCustomPaperSize", DCERR_ARGUMENT);
    return FALSE;
  }
  auto refuse = [this](DWORD dwCode) {
    SetLastError("AddCustomPaperSize", dwCode);
    return FALSE;
  };

  if (m_pPrinterData) return AddCustomPaperSizeToStore(added);

  DWORD dwCount = 0, dwType = 0, cbNeeded = 0;
  const DWORD rc = ReadPrinterValue(m_hPrinter, kCountValue, &dwType, reinterpret_cast<BYTE*>(&dwCount),
                                    sizeof(dwCount), &cbNeeded);
  if (rc == ERROR_FILE_NOT_FOUND)
    dwCount = 0;
  else if (rc != ERROR_SUCCESS)
    return refuse(DCERR_RANGE);
  if (dwCount >= kMaxCustomPaperSizes) return refuse(DCERR_RANGE);

  std::vector<CustomPaperSizeEntry> list;
  try {
    list.resize(dwCount);
    if (dwCount > 0) {
      DWORD cbData = 0;
      const DWORD rcSize = ReadPrinterValue(m_hPrinter, kDataValue, &dwType, nullptr, 0, &cbData);
      if ((rcSize != ERROR_SUCCESS && rcSize != ERROR_MORE_DATA) || cbData == 0) return refuse(DCERR_RANGE);
      std::vector<BYTE> data(cbData);
      DWORD cbRead = 0;
      if (ReadPrinterValue(m_hPrinter, kDataValue, &dwType, data.data(), cbData, &cbRead) != ERROR_SUCCESS)
        return refuse(DCERR_RANGE);
      const size_t cbUse = std::min<size_t>({cbRead, cbData, list.size() * sizeof(CustomPaperSizeEntry)});
      std::memcpy(list.data(), data.data(), cbUse);
    }
    for (const CustomPaperSizeEntry& stored : list)
      if (std::strncmp(stored.szName, added.szName, sizeof(added.szName)) == 0) return refuse(DCERR_RANGE);
    list.push_back(added);
  } catch (const std::bad_alloc&) {
    return refuse(DCERR_RANGE);
  }

  struct HandleWriter {
    CDriverControl* pThis;
    static bool Write(void* pContext, LPCSTR pszName, DWORD dwType, const void* pData, DWORD cbData) {
      auto* w = static_cast<HandleWriter*>(pContext);
      const std::u16string name(pszName, pszName + std::strlen(pszName));
      return w->pThis->WritePrinterValueW(w->pThis->m_hPrinter, name.c_str(), dwType, pData, cbData) == ERROR_SUCCESS;
    }
  } writer{this};
  if (!WriteCustomPaperValues(&HandleWriter::Write, &writer, list.data(),
                              static_cast<DWORD>(list.size() * sizeof(CustomPaperSizeEntry)),
                              static_cast<DWORD>(list.size())))
    return refuse(DCERR_WRITE);
  return TRUE;
}

BOOL CDriverControl::AddCustomPaperSizeToStore(const CustomPaperSizeEntry& added) {
  auto refuse = [this](DWORD dwCode) {
    SetLastError("AddCustomPaperSize", dwCode);
    return FALSE;
  };
  const bool bPerUserOption = m_pMainBlock && m_pMainBlock->bCustomSizesPerUser;
  auto list = std::make_unique<CustomPaperList>();
  ReadCustomPaperListOf(m_pPrinterData, bPerUserOption, 0, list.get());
  const DWORD dwCount = std::min<DWORD>(list->dwStoredCount, kCustomPaperListMax);
  if (static_cast<LONG>(list->dwStoredCount) < 0 || dwCount >= kMaxCustomPaperSizes) return refuse(DCERR_RANGE);

  bool bWritten = false;
  if (list->bWide) {
    CPSNodeW head;
    CPSRecordW rec{};
    rec.nWidth = static_cast<int32_t>(added.dwWidth);
    rec.nLength = static_cast<int32_t>(added.dwLength);
    rec.nUnit = static_cast<int32_t>(added.dwUnit);
    MultiByteToWideChar(CP_ACP, 0, added.szName, static_cast<int>(strnlen(added.szName, 31)),
                        reinterpret_cast<LPWSTR>(rec.wszName), 31);
    bool bTaken = false;
    for (DWORD i = 0; i < dwCount; ++i) {
      CPSRecordW stored{};
      if (i < list->dwCount) {
        const CustomPaperListEntry& e = list->entries[i];
        std::memcpy(stored.wszName, e.wszName, sizeof(stored.wszName) - sizeof(char16_t));
        stored.nWidth = e.nWidth;
        stored.nLength = e.nLength;
        stored.nUnit = e.nUnit;
        stored.bSelected = e.bSelected;
        bTaken = bTaken || std::memcmp(stored.wszName, rec.wszName, sizeof(rec.wszName)) == 0;
      }
      if (!CpsAppend(&head, stored)) {
        CpsFree(&head);
        return refuse(DCERR_RANGE);
      }
    }
    if (bTaken || !CpsAppend(&head, rec)) {
      CpsFree(&head);
      return refuse(DCERR_RANGE);
    }
    bWritten = SaveCPSListW(m_pPrinterData, bPerUserOption, &head, static_cast<INT>(dwCount + 1));
    CpsFree(&head);
  } else {
    CPSNode head;
    bool bTaken = false;
    for (DWORD i = 0; i < dwCount; ++i) {
      CPSRecord stored{};
      if (i < list->dwCount) {
        const CustomPaperListEntry& e = list->entries[i];
        std::memcpy(stored.szName, e.szName, sizeof(stored.szName) - 1);
        stored.nWidth = e.nWidth;
        stored.nLength = e.nLength;
        stored.nUnit = e.nUnit;
        stored.bSelected = e.bSelected;
        bTaken = bTaken || std::strncmp(stored.szName, added.szName, sizeof(added.szName)) == 0;
      }
      if (!CpsAppend(&head, stored)) {
        CpsFree(&head);
        return refuse(DCERR_RANGE);
      }
    }
    CPSRecord rec{};
    std::memcpy(&rec, &added, sizeof(rec));
    if (bTaken || !CpsAppend(&head, rec)) {
      CpsFree(&head);
      return refuse(DCERR_RANGE);
    }
    bWritten = SaveCPSList(m_pPrinterData, bPerUserOption, &head, static_cast<INT>(dwCount + 1));
    CpsFree(&head);
  }
  if (!bWritten) return refuse(DCERR_WRITE);
  return TRUE;
}

// ---- Output-bin lookups -------------------------------------------------------------

OutputBinEntry* CDriverControl::FindOutputBin(INT nBinId, INT nBinValue) {
  if (!m_pOutputBins) {
    SetLastError("FindOutputBin", DCERR_NOT_READY);
    return nullptr;
  }
  if (nBinId < 0 && nBinValue < 0) {
    SetLastError("FindOutputBin", DCERR_ARGUMENT);
    return nullptr;
  }
  for (INT i = 0; i < m_nOutputBinCount; ++i) {
    OutputBinEntry& bin = m_pOutputBins[i];
    if (!IsEnabled(bin)) continue;
    if (nBinId >= 0 && bin.dwIndex != static_cast<DWORD>(nBinId)) continue;
    if (nBinValue >= 0 && bin.dwValueId != static_cast<DWORD>(nBinValue)) continue;
    return &bin;
  }
  return nullptr;
}

OutputBinEntry* CDriverControl::FindOutputBinByCaps(DWORD dwCaps) {
  if (!m_pOutputBins) {
    SetLastError("FindOutputBinByCaps", DCERR_NOT_READY);
    return nullptr;
  }
  for (INT i = 0; i < m_nOutputBinCount; ++i) {
    OutputBinEntry& bin = m_pOutputBins[i];
    if (IsEnabled(bin) && (bin.dwFlags & dwCaps) == dwCaps) return &bin;
  }
  return nullptr;
}

// The fold bin. Models whose header selects the second rule fold in the last
// stapling fold bin of an unbroken run of fold bins (a bin of value 649 ends
// the search); the first bin of the table is never the fold bin.
OutputBinEntryEx* CDriverControl::FindOutputBinByCaps2() {
  if (!m_pOutputBinsExt) {
    SetLastError("FindOutputBinByCaps", DCERR_NOT_READY);
    return nullptr;
  }
  const ModelDataRecord* pHeader = m_pModelData ? m_pModelData->GetMDBase() : nullptr;
  if (!pHeader) return nullptr;
  const WORD wRule = ReadMDField<WORD>(pHeader, kHeaderFoldRule);
  const bool bSecondRule = wRule == 3 || wRule == 4 || wRule == 5;

  INT nFound = -1;
  for (INT i = 0; i < m_nOutputBinCount; ++i) {
    const OutputBinEntryEx& bin = m_pOutputBinsExt[i];
    if (!IsEnabled(bin)) continue;
    const bool bFold = (bin.dwFlags & kBinFold) != 0;
    if (!bSecondRule) {
      if (bFold) {
        nFound = i;
        break;
      }
      continue;
    }
    if (!bFold) {
      nFound = -1;
    } else if (bin.dwFlags & kBinStaple) {
      nFound = i;
      if (bin.dwStringId == kFoldStopValue) break;
    }
  }
  return nFound > 0 ? &m_pOutputBinsExt[nFound] : nullptr;
}

// ---- Inserts and covers, device capabilities ------------------------------------------

BOOL CDriverControl::ResetInsertsAndCovers() {
  BYTE abPageInsert[kPageInsertRecordSize] = {};
  BYTE abOhpInsert[kOhpInsertRecordSize] = {};
  BYTE abCover[kCoverRecordSize] = {};
  SetPageInsert(abPageInsert);
  SetOhpInsert(abOhpInsert);
  return SetCoverMode(abCover);
}

BOOL CDriverControl::GetDeviceCaps(void* pRecord) {
  if (!m_pDeviceCaps) {
    SetLastError("GetDeviceCaps", DCERR_NOT_READY);
    return FALSE;
  }
  if (!pRecord) {
    SetLastError("GetDeviceCaps", DCERR_ARGUMENT);
    return FALSE;
  }
  std::memcpy(pRecord, m_pDeviceCaps, kDeviceCapsSize);
  return TRUE;
}
