// Cover, insert, index-tab and transparency sheets. At the start of such a
// page the sheet's tray or media type is selected, its page size set and its
// one-sided printing announced; the state bits left behind tell the page end
// whether to put the normal media back.
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

#include "framework/debug.h"
#include "framework/pdmain.h"
#include "framework/print_job_api.h"
#include "framework/printer_setup.h"
#include "pdl/ps/pdl_tpdl.h"
#include "platform/devmode.h"
#include "platform/memory.h"
#include "ps_settings.h"

using ps_detail::LoadSettingName;
using ps_detail::PsSettings;
using ps_detail::RecordField;

namespace {

constexpr char kFeatureEnd[] = "}EF\n%%EndFeature\n";

// Page flags: the high word of the page descriptor.
constexpr unsigned kPageInsert = 0;
constexpr unsigned kPageCover = 2;
constexpr unsigned kPageCoverSimplexName = 3;
constexpr unsigned kPageKeepMedia = 4;
constexpr unsigned kPageIndexTab = 13;

// pdMain fields read here.
constexpr size_t kMainFlags = offsetof(PDMAIN, dwFlags);
constexpr size_t kMainDuplex = offsetof(PDMAIN, Duplex.wFlags);
constexpr size_t kMainBooklet = offsetof(PDMAIN, Booklet.wFlags);
constexpr size_t kMainCoverFlags = offsetof(PDMAIN, Cover.dwFlags);
constexpr size_t kMainCoverMedia = offsetof(PDMAIN, Cover.wMediaType);
constexpr size_t kMainCoverSource = offsetof(PDMAIN, Cover.wSource);
constexpr size_t kMainCoverSides = offsetof(PDMAIN, Cover.dwPrintSides);
constexpr size_t kMainInsertMedia = offsetof(PDMAIN, Insert.wMediaType);
constexpr size_t kMainInsertSource = offsetof(PDMAIN, Insert.wSource);
constexpr size_t kMainSheets = offsetof(PDMAIN, Interleave.dwFlags);
constexpr size_t kMainSheetMedia = offsetof(PDMAIN, Interleave.wMediaType);
constexpr size_t kMainSheetSource = offsetof(PDMAIN, Interleave.wSource);
constexpr size_t kMainTabExtension = offsetof(PDMAIN, TabPrintSettings.fExtension);
constexpr size_t kMainTabBase = offsetof(PDMAIN, TabPrintSettings.sBase);
constexpr size_t kMainTabKind = offsetof(PDMAIN, TabPrintSettings.nPaperKind);
constexpr size_t kMainLaterCoverMedia = offsetof(PDMAIN, BackCover.wMediaType);
constexpr size_t kMainLaterCoverSource = offsetof(PDMAIN, BackCover.wSource);
constexpr size_t kMainCoverNoPageSize = offsetof(PDMAIN, dwFold2);
constexpr size_t kSetupFlags = offsetof(PRINTER_SETUP, dwOptionFlags);

// Media types the sheets select.
constexpr WORD kMediaTransparency = 2;
constexpr WORD kMediaIndexTabs = 274;
constexpr WORD kMediaNone = 290;
constexpr WORD kMediaUnlisted = 512;

// The index-tab input slot.
constexpr WORD kTabSource = 4;

// Page-list entry flag: the page is a transparency.
constexpr DWORD kEntryTransparency = 1u << 12;
bool IsWorkbookDocument(CApiPrintJob* pJob) {
  const WCHAR* pszName = pJob ? pJob->GetDocumentName() : nullptr;
  if (!pszName) return false;
  static constexpr char16_t kExt[] = u".xls";
  const std::u16string_view name(pszName);
  return name.find(kExt) != std::u16string_view::npos;
}

// A width in tenths of a millimetre, truncated toward zero and kept within
// what the DEVMODE field holds.
SHORT TabWidth(double dWidth) {
  if (!(dWidth >= 1.0)) return 1;
  if (dWidth >= static_cast<double>(std::numeric_limits<SHORT>::max())) return std::numeric_limits<SHORT>::max();
  return static_cast<SHORT>(dWidth);
}

}  // namespace

void CPdlTpdl::GetIndexTabPaper(LONG nKind, SHORT nBase, FLOAT fExtension, SHORT* pnLength, SHORT* pnWidth) {
  // An extension that is no number adds nothing.
  const FLOAT E = std::isfinite(fExtension) ? fExtension : 0.0f;
  // The Letter-based sum in double precision, the A4-based one in single.
  const SHORT nLetterWidth = TabWidth((215.9 + static_cast<double>(E)) * 10);
  const SHORT nA4Width = TabWidth(static_cast<double>((210.0f + E) * 10));
  auto set = [pnLength, pnWidth](SHORT nLength, SHORT nWidth) {
    *pnLength = nLength;
    *pnWidth = nWidth;
  };
  switch (nKind) {
    case 1:
      if (nBase == 1)
        set(2794, nLetterWidth);
      else if (nBase == 2)
        set(2970, nA4Width);
      break;
    case 2:
    case 3:
      set(2794, 2286);
      break;
    case 4:
    case 5:
      set(2970, 2220);
      break;
    case 6:
      set(2970, 2240);
      break;
    case 7:
    case 8:
    case 9:
    case 10:
      set(2970, 2400);
      break;
    case 11:
      set(2970, 2250);
      break;
    default:
      if (nBase == 1)
        set(2794, nLetterWidth);
      else
        set(2970, nA4Width);
      break;
  }
}

void CPdlTpdl::GetMediaTypeName(WORD wType, char* pszName, size_t cbName) {
  const PsSettings s(m_pJob);
  LoadSettingName(s.pData, s.pData ? s.pData->FindMediaTypeRecord(wType) : nullptr, false, pszName, cbName);
}

void CPdlTpdl::WriteShortPageSizeFeature(SIZEL paper, INT nResX, INT nResY, DWORD dwPageFlags) {
  const PsSettings s(m_pJob);
  if (s.MainBit(kMainCoverNoPageSize, 2) && ((dwPageFlags >> kPageCover) & 1u)) return;
  const auto [nFlap, W, H] = MeasurePageSize(paper, nResX, nResY);
  Text("%%BeginFeature: *PageSize\nBF{\n");
  if (nFlap < 0)
    Line("  <</Policies <</PageSize 7>> /PageSize [%d %d] /ImagingBBox n>> SP\n", W, H);
  else
    Line("  <</Policies  << /PageSize 7 >> /EnvelopeDetails << /FlapEdge %d >> /PageSize [%d %d] /ImagingBBox n>> SP\n",
         nFlap, W, H);
  Text(kFeatureEnd);
}

void CPdlTpdl::WriteSpecialSheets(ULONGLONG qwPage) {
  m_bIndexTabSheet = 0;
  if (!m_pJob) return;
  const DWORD dwPageFlags = static_cast<DWORD>(qwPage >> 32);
  auto flag = [dwPageFlags](unsigned bit) { return ((dwPageFlags >> bit) & 1u) != 0; };
  const bool bBackSide = (m_dwState & kStateSpecialBack) != 0;
  if ((flag(kPageCover) || flag(kPageInsert)) && !bBackSide)
    WriteCoverOrInsertSheet(dwPageFlags);
  else if (flag(kPageIndexTab))
    WriteIndexTabSheet(dwPageFlags);
  else if (m_bSingleLastSheet && !bBackSide)
    EmitDuplexFeature();  // the last single-sided sheet goes simplex
  WriteTransparencySheets();
}

void CPdlTpdl::WriteCoverOrInsertSheet(DWORD dwPageFlags) {
  const PsSettings s(m_pJob);
  if (!s.pData) return;
  auto flag = [dwPageFlags](unsigned bit) { return ((dwPageFlags >> bit) & 1u) != 0; };
  const bool bCover = flag(kPageCover);
  WORD wSource, wMediaType;
  if (bCover) {
    // The later covers may come from a source of their own.
    bool bLaterCover = false;
    if (s.MainBit(kMainCoverFlags, 2) && IsNewestDeviceGeneration(m_pJob)) {
      if (IsFirstPageSourceUsed())
        bLaterCover = true;
      else
        SetFirstPageSourceUsed(true);
    }
    wSource = s.Main<WORD>(bLaterCover ? kMainLaterCoverSource : kMainCoverSource);
    wMediaType = static_cast<WORD>(s.Main<WORD>(bLaterCover ? kMainLaterCoverMedia : kMainCoverMedia) >> 1);
    if (s.MainBit(kMainCoverSides, 6)) m_dwState |= kStateSpecialBoth;
  } else {
    const WORD wInsertMedia = s.Main<WORD>(kMainInsertMedia);
    wSource = s.Main<WORD>(kMainInsertSource);
    wMediaType = static_cast<WORD>(wInsertMedia >> 2);
    if (wInsertMedia & 1u) m_dwState |= kStateSpecialBoth;
  }
  if (wSource & 1u) {
    EmitInputSlotFeature(static_cast<WORD>(wSource >> 1), bCover ? "CoverMode" : "PageInsert", 1);
    const DWORD* pState = m_pJob->GetPageState();
    const INT A = pState ? static_cast<INT>((pState[0] >> 4) & 0xFu) : 1;
    SIZEL paper{0, 0};
    s.pData->GetPaperSizeDevUnits(&paper, A);
    const ModelDataRecord* pQuality = s.pData->GetCurrentQualityRecord();
    const INT X = RecordField<WORD>(pQuality, 14) ? RecordField<WORD>(pQuality, 14) : m_nResX;
    const INT Y = RecordField<WORD>(pQuality, 16) ? RecordField<WORD>(pQuality, 16) : m_nResY;
    WriteShortPageSizeFeature(paper, X, Y, dwPageFlags);
    if (s.header.Has(model_header::kUnspecifiedMediaType))
      EmitMediaTypeFeature(kMediaNone, "Unspecified");
    else
      EmitMediaTypeFeature(kMediaUnlisted, "");
  } else {
    char szName[80];
    GetMediaTypeName(wMediaType, szName, sizeof szName);
    EmitMediaTypeFeature(wMediaType, szName);
  }
  // A one-sided sheet in a job printed on both sides.
  const bool bDuplexJob =
      (s.Main<WORD>(kMainDuplex) & 0x9u) == 0x9u || (s.Main<WORD>(kMainBooklet) & 0x3u) == 0x3u;
  if (!(m_dwState & kStateSpecialBoth) && bDuplexJob) {
    Line("%%%%BeginFeature: *Simplex (%s)\nBF{\n", flag(kPageCoverSimplexName) ? "Cover" : "Page Insert");
    Text("  & ` f setduplexmode E\n");
    Text(kFeatureEnd);
  }
  m_dwState |= kStateSpecialSheet;
  if (flag(kPageKeepMedia)) m_dwState |= kStateSpecialKeep;
}

void CPdlTpdl::WriteIndexTabSheet(DWORD dwPageFlags) {
  const PsSettings s(m_pJob);
  if (!s.pData || !s.pDevMode) return;
  EmitInputSlotFeature(kTabSource, "TabPrint", 1);
  // The tab paper, kept in the job's DEVMODE.
  DEVMODEW& dm = *s.pDevMode;
  SHORT nLength = dm.dmPaperLength, nWidth = dm.dmPaperWidth;
  GetIndexTabPaper(s.Main<LONG>(kMainTabKind), s.Main<SHORT>(kMainTabBase), s.Main<FLOAT>(kMainTabExtension), &nLength,
                   &nWidth);
  dm.dmPaperLength = nLength;
  dm.dmPaperWidth = nWidth;
  // The tab paper in device units at the DEVMODE's resolution, turned as the
  // page's paper is.
  const DWORD* pState = m_pJob->GetPageState();
  const INT A = pState ? static_cast<INT>((pState[0] >> 4) & 0xFu) : 1;
  SIZEL paper{0, 0};
  s.pData->GetPaperSizeDevUnits(&paper, A);
  const ModelDataRecord* pQuality = s.pData->GetCurrentQualityRecord();
  const INT X = RecordField<WORD>(pQuality, 14) ? RecordField<WORD>(pQuality, 14) : m_nResX;
  const INT Y = RecordField<WORD>(pQuality, 16) ? RecordField<WORD>(pQuality, 16) : m_nResY;
  // A DEVMODE resolution that is no dot count (a draft-quality code) gives
  // way to the quality record's.
  const INT R = dm.dmPrintQuality > 0 ? dm.dmPrintQuality : X;
  const LONG lWidth = static_cast<LONG>(dm.dmPaperWidth) * R / 254;
  const LONG lLength = static_cast<LONG>(dm.dmPaperLength) * R / 254;
  m_sizeTabPage = paper.cx < paper.cy ? SIZEL{lWidth, lLength} : SIZEL{lLength, lWidth};
  // A DEVMODE without a size of its own (a base the rules leave alone)
  // keeps the page's paper.
  if (lWidth <= 0 || lLength <= 0) m_sizeTabPage = paper;
  m_bIndexTabSheet = 1;
  WriteShortPageSizeFeature(m_sizeTabPage, X, Y, dwPageFlags);
  EmitMediaTypeFeature(kMediaIndexTabs, "IndexTabs");
  Line("%%%%BeginFeature: *Simplex (%s)\nBF{\n", "Tab Print");
  Text("  & ` f setduplexmode E\n");
  Text(kFeatureEnd);
  m_dwState |= kStateSpecialSheet;
  if ((dwPageFlags >> kPageKeepMedia) & 1u) m_dwState |= kStateSpecialKeep;
}

void CPdlTpdl::WriteSheetMedia(const char* pszTray, bool bUnspecified) {
  const PsSettings s(m_pJob);
  const WORD wSource = s.Main<WORD>(kMainSheetSource);
  if (wSource & 1u) {
    EmitInputSlotFeature(static_cast<WORD>(wSource >> 1), pszTray, 1);
    if (bUnspecified && s.header.Has(model_header::kUnspecifiedMediaType)) EmitMediaTypeFeature(kMediaNone, "Unspecified");
  } else {
    const WORD wMediaType = static_cast<WORD>(s.Main<WORD>(kMainSheetMedia) >> 1);
    char szName[80];
    GetMediaTypeName(wMediaType, szName, sizeof szName);
    EmitMediaTypeFeature(wMediaType, szName);
  }
}

void CPdlTpdl::WriteTransparencySheets() {
  const PsSettings s(m_pJob);
  const DWORD dwSheets = s.Main<DWORD>(kMainSheets);
  if (!(dwSheets & 1u) || !s.pData) return;
  const bool bWorkbook = IsWorkbookDocument(m_pJob);
  const bool bSwapped = s.MainBit(kMainFlags, 12);
  // A workbook's transparencies keep the media type they were given.
  auto transparencyMedia = [&] {
    char szName[80];
    LoadSettingName(s.pData, s.pData->GetCurrentMediaTypeRecord(), false, szName, sizeof szName);
    EmitMediaTypeFeature(kMediaTransparency, szName);
  };
  auto advancePageList = [this] {
    ++m_nPageListIndex;
    m_bPageListAdvanced = 1;
  };

  if ((dwSheets & 3u) == 3u) {
    // Interleave sheets between the transparencies.
    bool bInterleave;
    const DWORD* pState = m_pJob->GetPageState();
    if (bWorkbook && pState && (pState[0] & (1u << 8))) {
      DWORD dwEntry = 0;  // a position past the list's end counts as no transparency
      PageListEntryFlags(m_pJob, m_nPageListIndex, &dwEntry);
      bInterleave = !(dwEntry & kEntryTransparency);
      advancePageList();
    } else {
      bInterleave = (m_nPageNumber % 2) == 0;
    }
    if (bSwapped) bInterleave = !bInterleave;
    if (bInterleave) {
      WriteSheetMedia("InterleavingPrint", true);
    } else if (m_nPageNumber != 1) {
      if (bWorkbook)
        transparencyMedia();
      else
        WritePageDeviceReset();
    }
  } else if (bSwapped) {
    // A backing sheet before every transparency.
    WriteSheetMedia("TransparencyMode", false);
    if (m_bColorDetect) {
      WritePaperSizeComment();
      WritePageCountComment();
    }
    ShowWriterPage((s.SetupBit(kSetupFlags, 22) || s.SetupBit(kSetupFlags, 24)) && m_bPageBlank);
    if (bWorkbook) {
      transparencyMedia();
      advancePageList();
    } else {
      WritePageDeviceReset();
    }
  } else if (bWorkbook) {
    transparencyMedia();
    advancePageList();
  }
}
