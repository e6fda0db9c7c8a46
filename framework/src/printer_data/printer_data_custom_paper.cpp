// Media-size records of paper the model does not list: the user-defined size
// of the DEVMODE, the printer's stored custom sizes ("JtCPSCount" /
// "JtCPSData") and the customer size that pdMain carries by name. Each is
// made in the form of a model media-size record, with margins and printable
// area worked out from the device resolution and the default PDL.
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "framework/debug.h"
#include "framework/model_header_words.h"
#include "framework/modeldata/record.h"
#include "framework/paper_units.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"

namespace {

// pdMain offsets.
constexpr DWORD kMainDestGeometry = offsetof(PDMAIN, wDestGeometry);      // 10 x u16
constexpr DWORD kMainSourceGeometry = offsetof(PDMAIN, wSourceGeometry);  // 10 x u16
constexpr DWORD kMainSourceSize = offsetof(PDMAIN, CustomPaper.dwWidth);  // i32 width, i32 length (+4)
constexpr DWORD kMainSourceName = offsetof(PDMAIN, CustomPaper.szName);   // char[32]
constexpr DWORD kMainDestSize = offsetof(PDMAIN, DestCustomPaper.dwWidth);
constexpr DWORD kMainDestName = offsetof(PDMAIN, DestCustomPaper.szName);
constexpr DWORD kMainQualityIndex = offsetof(PDMAIN, wQualityIdx);
constexpr DWORD kMainPerUserSizes = offsetof(PDMAIN, bCustomSizesPerUser);  // byte: custom sizes are the user's
constexpr DWORD kMainNameSize = 32;

// Model header words.
constexpr DWORD kHeaderDefaultQuality = 30;
constexpr DWORD kHeaderResolutionX = 48;
constexpr DWORD kHeaderResolutionY = 50;
constexpr DWORD kCodeFullPage = 22;  // device code whose printable area is the paper

// The synthesised record.
constexpr DWORD kRecordWidth = 24;
constexpr DWORD kRecordLength = 26;
constexpr DWORD kRecordMargins[] = {28, 30, 36, 38};
constexpr DWORD kRecordPrintWidth[] = {32, 42};
constexpr DWORD kRecordPrintLength[] = {34, 40};
constexpr DWORD kGeometryFrom = 24;
constexpr DWORD kGeometryBytes = 20;

// Stored custom sizes: 48-byte entries.
constexpr char kCustomCountValue[] = "JtCPSCount";
constexpr char kCustomDataValue[] = "JtCPSData";
constexpr DWORD kCustomEntrySize = 48;
constexpr DWORD kCustomWidth = 32;
constexpr DWORD kCustomLength = 36;
constexpr DWORD kCustomUnit = 40;
constexpr DWORD kMaxCustomData = 16u * 1024 * 1024;

constexpr char kCustomerSizeName[] = "PellanCustom";
constexpr SHORT kPaperUser = 256;

struct MarginRule {
  LONG lMargin;  // tenths of a millimetre
  LONG lOffset;  // device pixels added to the printable width and length
};
constexpr MarginRule kCustomerRule{42, -200};

MarginRule RuleForPdl(BYTE bPdl) {
  switch (bPdl) {
    case 0:
    case 13:
      return {42, -200};
    case 3:
    case 7:
      return {42, -201};
    default:
      return {50, -236};
  }
}

template <typename T>
bool ReadMain(const PrivateBlockHeader* pMain, DWORD offset, T* pValue) {
  if (!pMain || pMain->dwSize < offset || pMain->dwSize - offset < sizeof(T)) return false;
  std::memcpy(pValue, reinterpret_cast<const BYTE*>(pMain) + offset, sizeof(T));
  return true;
}

bool MainNameIs(const PrivateBlockHeader* pMain, DWORD offset, const char* pszName) {
  CHAR name[kMainNameSize] = {};
  if (!ReadMain(pMain, offset, &name)) return false;
  const size_t cch = std::strlen(pszName);
  return strnlen(name, sizeof(name)) == cch && std::memcmp(name, pszName, cch) == 0;
}

template <typename T>
void Put(BYTE* pRecord, DWORD offset, T value) {
  std::memcpy(pRecord + offset, &value, sizeof(T));
}

DWORD EntryField(const BYTE* pEntry, DWORD offset) {
  DWORD value = 0;
  std::memcpy(&value, pEntry + offset, sizeof(value));
  return value;
}

}  // namespace

void CPrinterData::DropCustomMediaRecord(INT nDirection) {
  CustomMediaRecord& kept = m_customMedia[nDirection ? 1 : 0];
  KeptMediaSize& current = nDirection ? m_keptDestMedia : m_keptSourceMedia;
  if (current.pCustom == reinterpret_cast<ModelDataRecord*>(kept.record)) current.pCustom = nullptr;
  std::memset(kept.record, 0, sizeof(kept.record));
  kept.bValid = false;
  kept.nIndex = -1;
}

ModelDataRecord* CPrinterData::BuildCustomMediaRecord(INT nDirection, DWORD dwWidth, DWORD dwLength,
                                                      INT nCustomIndex) {
  const bool bDest = nDirection != 0;
  CustomMediaRecord& kept = m_customMedia[bDest ? 1 : 0];
  KeptMediaSize& current = bDest ? m_keptDestMedia : m_keptSourceMedia;
  auto* const pKept = reinterpret_cast<ModelDataRecord*>(kept.record);

  PrivateBlockHeader* pMain = GetMainPrivateData();
  const ModelDataRecord* pHeader = GetModelHeader();
  if (!pHeader || !pMain) return nullptr;
  if (!GetCurrentQualityRecord()) {
    const WORD wDefault = ReadMDField<WORD>(pHeader, kHeaderDefaultQuality);
    if (pMain->dwSize < kMainQualityIndex + sizeof(WORD)) return nullptr;
    std::memcpy(reinterpret_cast<BYTE*>(pMain) + kMainQualityIndex, &wDefault, sizeof(wDefault));
    if (!GetCurrentQualityRecord()) return nullptr;
    pHeader = GetModelHeader();
    if (!pHeader) return nullptr;
  }
  const LONG lResX = ReadMDField<WORD>(pHeader, kHeaderResolutionX);
  const LONG lResY = ReadMDField<WORD>(pHeader, kHeaderResolutionY);
  const bool bFullPage = ModelHeaderWords(pHeader).DeviceCode() == kCodeFullPage;

  // The stored custom sizes: the user's own for a client of a shared printer
  // that asks for them, else the printer's.
  const INT n = GetMDRecordCount(MD_SECTION_MEDIA_SIZE);
  BYTE bPerUser = 0;
  ReadMain(pMain, kMainPerUserSizes, &bPerUser);
  const bool bUserStore = bPerUser && IsThisClient();
  auto read = [&](LPCSTR pszName, LPVOID pData, LPDWORD pcb) {
    return bUserStore ? GetUserReg(pszName, pData, pcb) : GetPrinterRegData(pszName, pData, pcb);
  };
  INT c = 0;
  DWORD cbCount = sizeof(c);
  if (!read(kCustomCountValue, &c, &cbCount) || cbCount != sizeof(c) || c < 0) c = 0;

  // Indexes are compared in 64 bits: k comes from a stored pdMain index.
  const long long llStandsForK = static_cast<long long>(n) + nCustomIndex;
  const bool bKeptForK = kept.bValid && kept.nIndex == llStandsForK;
  const bool bUserPaper = m_pDevmode && m_pDevmode->dmPaperSize == kPaperUser && dwWidth && dwLength;
  if (!(bKeptForK || (c != 0 && nCustomIndex != c) || bUserPaper)) {
    const WORD wLanguage = GetLanguageId();
    const bool bLetter = wLanguage == 1033 || wLanguage == 4105 || wLanguage == 3084;
    dwWidth = bLetter ? 2159 : 2100;
    dwLength = bLetter ? 2794 : 2970;
  }

  auto fill = [&](DWORD dwW, DWORD dwL, MarginRule rule, INT nStandsFor) {
    std::memset(kept.record, 0, sizeof(kept.record));
    const ModelDataRecord header{MD_SECTION_MEDIA_SIZE, static_cast<WORD>(nStandsFor > 0 ? nStandsFor : 0),
                                 kCustomMediaRecordSize, MD_SIGNATURE};
    std::memcpy(kept.record, &header, sizeof(header));
    Put<WORD>(kept.record, kRecordWidth, static_cast<WORD>(dwW));
    Put<WORD>(kept.record, kRecordLength, static_cast<WORD>(dwL));
    for (DWORD at : kRecordMargins) Put<WORD>(kept.record, at, static_cast<WORD>(rule.lMargin));
    const SHORT sPrintWidth = static_cast<SHORT>(paper_units::TenthMmToDots(paper_units::Clamp(dwW), lResX) + rule.lOffset);
    const SHORT sPrintLength =
        static_cast<SHORT>(paper_units::TenthMmToDots(paper_units::Clamp(dwL), lResY) + rule.lOffset);
    for (DWORD at : kRecordPrintWidth) Put<SHORT>(kept.record, at, sPrintWidth);
    for (DWORD at : kRecordPrintLength) Put<SHORT>(kept.record, at, sPrintLength);
    kept.bValid = true;
    kept.nIndex = nStandsFor;
    const DWORD dwTo = bDest ? kMainDestGeometry : kMainSourceGeometry;
    if (pMain->dwSize >= dwTo + kGeometryBytes)
      std::memcpy(reinterpret_cast<BYTE*>(pMain) + dwTo, kept.record + kGeometryFrom, kGeometryBytes);
    current.pCustom = pKept;
    return pKept;
  };

  // The customer size named in pdMain, whatever the DEVMODE says.
  if (MainNameIs(pMain, bDest ? kMainDestName : kMainSourceName, kCustomerSizeName)) {
    LONG size[2] = {};
    if (!ReadMain(pMain, bDest ? kMainDestSize : kMainSourceSize, &size)) return nullptr;
    DropCustomMediaRecord(bDest ? 1 : 0);
    return fill(static_cast<DWORD>(size[0]), static_cast<DWORD>(size[1]), kCustomerRule, -1);
  }

  INT nStandsFor = 0;
  if (dwWidth && dwLength) {
    nStandsFor = static_cast<INT>(static_cast<long long>(n) + c + 1);
  } else {
    if (bKeptForK) {
      current.pCustom = pKept;
      return pKept;
    }
    if (c == 0) {
      DropCustomMediaRecord(0);
      DropCustomMediaRecord(1);
      return nullptr;
    }
    // Entry k of the stored list; an entry the stored data does not hold
    // in full is no size.
    if (nCustomIndex < 0 || nCustomIndex >= c) return nullptr;
    DWORD cbData = 0;
    read(kCustomDataValue, nullptr, &cbData);
    const unsigned long long cbEntryEnd = (static_cast<unsigned long long>(nCustomIndex) + 1) * kCustomEntrySize;
    if (cbData < cbEntryEnd || cbData > kMaxCustomData) return nullptr;
    std::unique_ptr<BYTE[]> data(new (std::nothrow) BYTE[cbData]());
    DWORD cbRead = cbData;
    if (!data || !read(kCustomDataValue, data.get(), &cbRead) || cbRead < cbEntryEnd) return nullptr;
    const BYTE* pEntry = data.get() + static_cast<size_t>(nCustomIndex) * kCustomEntrySize;
    const DWORD dwUnit = EntryField(pEntry, kCustomUnit);
    dwWidth = static_cast<DWORD>(paper_units::CustomSizeToTenthMm(EntryField(pEntry, kCustomWidth), dwUnit));
    dwLength = static_cast<DWORD>(paper_units::CustomSizeToTenthMm(EntryField(pEntry, kCustomLength), dwUnit));
    nStandsFor = n + nCustomIndex;
  }

  if (kept.bValid && ReadMDField<WORD>(pKept, kRecordWidth) == static_cast<WORD>(dwWidth) &&
      ReadMDField<WORD>(pKept, kRecordLength) == static_cast<WORD>(dwLength)) {
    kept.nIndex = nStandsFor;
    current.pCustom = pKept;
    return pKept;
  }
  const PRINTER_SETUP* pSetup = GetPrinterSetup();
  if (!pSetup) return nullptr;
  const MarginRule rule = bFullPage ? MarginRule{0, 0} : RuleForPdl(pSetup->bPdlId);
  DebugPrint("CPrinterData::BuildCustomMediaRecord(): %u x %u\n", static_cast<unsigned>(dwWidth),
             static_cast<unsigned>(dwLength));
  return fill(dwWidth, dwLength, rule, nStandsFor);
}
