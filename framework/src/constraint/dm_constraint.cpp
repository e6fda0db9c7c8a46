// The DEVMODE constraint checker: the object, its record caches and the two
// passes that correct a DEVMODE in place.
#define ZV_DEBUG_PREFIX "Jt User  : "
#include "framework/dm_constraint.h"

#include <cstddef>
#include <new>
#include <string>

#include "dm_constraint_internal.h"
#include "framework/buffering_decision.h"
#include "framework/debug.h"
#include "framework/devmode_check.h"
#include "framework/printer_common_data.h"
#include "platform/loader.h"

using namespace dmc;

namespace {

// Cached copies are cut or zero-padded to these byte sizes, so the checks can read fields at fixed
// offsets whatever length the model data gives a record.
constexpr DWORD kPaperSizeRecordSize = MD_MEDIA_SIZE_SIZE;     // 58
constexpr DWORD kPaperSourceRecordSize = MD_PAPER_SOURCE_SIZE;  // 46
constexpr DWORD kMediaTypeRecordSize = MD_MEDIA_TYPE_SIZE;      // 28
constexpr DWORD kOutputTrayRecordSize = MD_OUTPUT_BIN_SIZE;     // 24
constexpr DWORD kOutputUnitRecordSize = MD_FINISHER_SIZE;       // 36
constexpr DWORD kPrologEpilogOnOffset = 16;                      // u32 on-word of block 10000

// A copy of the record at an index, of a fixed size (a shorter record reads
// as zeros past its end); the copy's length field says the copy's size.
bool CopyRecord(const Env& e, WORD wSection, DWORD dwIndex, DWORD cbCopy, std::vector<BYTE>* pOut) {
  // Cleared before the lookup, so a failed load leaves an empty vector. Callers use empty() as the
  // sign that there is no record.
  pOut->clear();
  const ModelDataRecord* pRecord = e.Record(wSection, dwIndex);
  if (!pRecord || pRecord->dwLength < sizeof(ModelDataRecord)) return false;
  try {
    pOut->assign(cbCopy, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // A 40-byte record copied to 58 bytes leaves the last 18 at zero; a longer record is cut at
  // cbCopy.
  std::memcpy(pOut->data(), pRecord, pRecord->dwLength < cbCopy ? pRecord->dwLength : cbCopy);
  // Must follow the copy above, which brings in the source record's own length.
  std::memcpy(pOut->data() + offsetof(ModelDataRecord, dwLength), &cbCopy, sizeof(cbCopy));
  return true;
}

// Folds only A to Z, which is enough for the lower-case ASCII names the paths are compared with;
// other characters pass unchanged.
std::u16string Lower(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return s;
}
bool Contains(const std::u16string& s, const char16_t* part) { return s.find(part) != std::u16string::npos; }

std::u16string OwnImagePath() {
  WCHAR szImage[MAX_PATH] = {};
  const DWORD cch = GetModuleFileNameW(nullptr, szImage, MAX_PATH);
  // GetModuleFileNameW returns the buffer size when it truncates, so the length is capped at
  // MAX_PATH - 1. On failure it returns 0 and the path is empty, which matches no program name.
  return Lower(std::u16string(szImage, cch < MAX_PATH ? cch : MAX_PATH - 1));
}

// The quality column of a section-19 record for a kind (other kinds: +38).
DWORD KindColumn(LONG nKind) { return (nKind >= 0 && nKind <= 3) ? 38u + 2u * static_cast<DWORD>(nKind) : 38u; }

}  // namespace

CDMConstraint::CDMConstraint(CApiPrinterData* pPrinterData) : m_pPrinterData(pPrinterData) {}

CDMConstraint::~CDMConstraint() = default;

// ---- Blocks ------------------------------------------------------------------

PrivateBlockHeader* CDMConstraint::FindPrivateBlock(DEVMODEW* pDevMode, WORD wMainID, WORD wSubID) {
  if (!pDevMode || pDevMode->dmSize < kDevModeWMinPublicSize) return nullptr;
  PrivateBlockWalk rule;
  rule.headerRule = PrivateBlockHeaderRule::kOffsetBeforeEnd;
  rule.bEndBeforeAreaEnd = false;
  rule.bUsableOnly = true;
  return WalkPrivateBlocks(GetPrivateArea(pDevMode), pDevMode->dmDriverExtra, wMainID, wSubID, rule).pBlock;
}

// Stricter than FindPrivateBlock: dmSize must equal the full public size, and the block must be at
// least kPdMainSize so that the cast covers the whole structure. The result points into the
// caller's DEVMODE, so writes through it change that DEVMODE and it must not outlive the buffer.
PDMAIN* CDMConstraint::FindMain(DEVMODEW* pDevMode) {
  if (!pDevMode || pDevMode->dmSize != kDevModeWPublicSize) return nullptr;
  PrivateBlockHeader* pBlock = FindPrivateBlock(pDevMode, kPdMainId, kPdMainSubId);
  if (!pBlock || pBlock->dwSize < kPdMainSize) return nullptr;
  return reinterpret_cast<PDMAIN*>(pBlock);
}

// ---- Loaders -------------------------------------------------------------------

bool CDMConstraint::LoadPaperSizeRecord(DEVMODEW* pDevMode) {
  m_paperSize.clear();
  const Env e(m_pPrinterData);
  const INT n = e.Count(MD_SECTION_MEDIA_SIZE);
  // Stored even when the load fails later. IsDuplexPaperSize compares the index with this count to
  // tell a custom size, at or past the count, from a listed size whose record could not be read.
  m_wPaperSizeCount = static_cast<WORD>(n > 0 ? n : 0);
  PDMAIN* p = FindMain(pDevMode);
  if (!p || m_wPaperSizeCount == 0) return false;
  return CopyRecord(e, MD_SECTION_MEDIA_SIZE, p->Paper.wDestPaperSizeIdx, kPaperSizeRecordSize, &m_paperSize);
}

bool CDMConstraint::LoadPaperSourceRecord(DEVMODEW* pDevMode) {
  m_paperSource.clear();
  PDMAIN* p = FindMain(pDevMode);
  if (!p) return false;
  return CopyRecord(Env(m_pPrinterData), MD_SECTION_PAPER_SOURCE, p->Paper.wSourceIdx, kPaperSourceRecordSize,
                    &m_paperSource);
}

bool CDMConstraint::LoadMediaTypeRecord(DEVMODEW* pDevMode) {
  m_mediaType.clear();
  PDMAIN* p = FindMain(pDevMode);
  if (!p) return false;
  return CopyRecord(Env(m_pPrinterData), MD_SECTION_MEDIA_TYPE, p->Paper.wMediaTypeIdx, kMediaTypeRecordSize,
                    &m_mediaType);
}

bool CDMConstraint::LoadOutputTrayRecord(DEVMODEW* pDevMode) {
  // More than a read: the bin index in the DEVMODE may be set to 0 below before the record is
  // copied.
  m_outputTray.clear();
  PDMAIN* p = FindMain(pDevMode);
  const Env e(m_pPrinterData);
  if (!p || !e.s) return false;
  // The bins of the installed-option combination: the entry-code record of
  // the setup's key, or the first one.
  const INT nCodes = e.Count(MD_SECTION_ENTRY_CODE);
  if (nCodes > 0) {
    const ModelDataRecord* pCode = nullptr;
    for (INT i = 0; i < nCodes && !pCode; ++i) {
      const ModelDataRecord* r = e.Record(MD_SECTION_ENTRY_CODE, static_cast<DWORD>(i));
      if (r && ReadMDField<DWORD>(r, 12) == e.s->dwInstalledOptions) pCode = r;
    }
    if (!pCode) pCode = e.Record(MD_SECTION_ENTRY_CODE, 0);
    // The entry-code record holds one bit per bin at +20. With mask 0x7, bin 2 stays and bin 3
    // falls back to bin 0. The & 31 keeps the shift inside the 32-bit mask.
    if (pCode && !Bit(ReadMDField<DWORD>(pCode, 20), p->wOutputBin & 31u)) p->wOutputBin = 0;
  }
  return CopyRecord(e, MD_SECTION_OUTPUT_BIN, p->wOutputBin, kOutputTrayRecordSize, &m_outputTray);
}

bool CDMConstraint::LoadOutputUnitRecord(DEVMODEW* pDevMode) {
  m_outputUnit.clear();
  // The unit is reached through the bin record, which is loaded only when its cache is empty. Code
  // that changes wOutputBin must therefore clear or reload m_outputTray first, or the unit of the
  // former bin is returned.
  if (m_outputTray.empty()) LoadOutputTrayRecord(pDevMode);
  if (m_outputTray.empty()) return false;
  const WORD wUnit = Rd<WORD>(m_outputTray, offsetof(MDOutputBinRecord, wFinisher));
  // Unit 0 means that the bin leads to no output unit, so the cache stays empty.
  if (wUnit == 0) return false;
  return CopyRecord(Env(m_pPrinterData), MD_SECTION_FINISHER, wUnit, kOutputUnitRecordSize, &m_outputUnit);
}

CPrinterCommonData* CDMConstraint::GetModelTables() {
  if (!m_pPrinterData) return nullptr;
  // Created on first use and kept by this object. If the allocation fails the pointer stays null,
  // callers must check for that, and the next call tries again.
  if (!m_pModelTables) {
    m_pModelTables.reset(new (std::nothrow) CPrinterCommonData(m_pPrinterData));
  }
  return m_pModelTables.get();
}

bool CDMConstraint::LoadOutputUnitTable() {
  if (m_bUnitsLoaded) return m_pUnits != nullptr;
  // Set before the attempt, so a failed load is not repeated; the null m_pUnits then carries the
  // failure to later calls.
  m_bUnitsLoaded = true;
  CPrinterCommonData* pTables = GetModelTables();
  if (!pTables || !pTables->GetFinisherTable(&m_pUnits, &m_nUnits)) {
    m_pUnits = nullptr;
    m_nUnits = 0;
  }
  return m_pUnits != nullptr;
}

bool CDMConstraint::LoadOutputBinTable() {
  if (m_bBinsLoaded) return m_pBins != nullptr;
  m_bBinsLoaded = true;
  CPrinterCommonData* pTables = GetModelTables();
  const Env e(m_pPrinterData);
  if (!pTables || !e.s || !pTables->GetOutputBinTable(&m_pBins, &m_nBins) || !m_pBins) {
    m_pBins = nullptr;
    m_nBins = 0;
    return false;
  }
  // Runs once, when the table is first loaded. A later change of dwInstalledOptions does not reach
  // the cached bins while m_bBinsLoaded stays set.
  pTables->ApplyBinMask(m_pBins, m_nBins, e.s->dwInstalledOptions);
  return true;
}

void CDMConstraint::ScanInstalledOptions() {
  CPrinterCommonData* pTables = GetModelTables();
  if (!pTables || !pTables->GetDeviceOptionTable(&m_pOptions, &m_nOptions) || !m_pOptions) {
    m_pOptions = nullptr;
    m_nOptions = 0;
    return;
  }
  pTables->GetOptionFlags(m_pOptions, m_nOptions, false);
  for (INT i = 0; i < m_nOptions; ++i) {
    const CommonOptionEntry& entry = m_pOptions[i];
    if (!entry.pRecord || !entry.bInstalled) continue;
    const WORD wId = ReadMDField<WORD>(entry.pRecord, 14);
    // These two codes end the scan and take m_wOptionCode even if 1060 or 1136 was met earlier.
    // Those two do not stop the loop: both flags can be set, and the code is then that of the
    // later entry.
    if (wId == 6822 || wId == 6823) {
      m_wOptionCode = wId;
      m_bOptionA = true;
      return;
    }
    if (wId == 1060) {
      m_wOptionCode = wId;
      m_bOptionB = true;
    } else if (wId == 1136) {
      m_wOptionCode = wId;
      m_bOptionC = true;
    }
  }
}

// ---- Buffering -------------------------------------------------------------------

bool CDMConstraint::IsBufferingReq(const ModelDataRecord* pHeader, const PDMAIN* pMain, const PRINTER_SETUP* pSetup) {
  // Adds one case to the shared decision. When bit 7 asks for collation, the setup has none of
  // option bits 1, 2 and 21, and the model flags do not ask for buffering, the driver must collate
  // itself.
  if (pHeader && pMain && pSetup && Bit(pMain->dwFlags, 7)) {
    const DWORD s = pSetup->dwOptionFlags;
    if (!(s & ((1u << 1) | (1u << 2) | (1u << 21))) && !buffering::ModelNeedsBuffering(pHeader)) {
      const ModelDataRecord* pTray = Env(m_pPrinterData).Record(MD_SECTION_OUTPUT_BIN, pMain->wOutputBin);
      // The exception is a bin whose value at +14 is 18 while mailbox bit 12 is clear. A bin
      // record that cannot be found counts as needing buffering.
      if ((pMain->wMailbox & (1u << 12)) || !pTray || ReadMDField<WORD>(pTray, 14) != 18) {
        DebugPrint("CDMConstraint::IsBufferingReq(): true \n");
        return true;
      }
    }
  }
  // Reached when the collation case does not apply; null arguments end here too and give false.
  return buffering::CheckBufferingReq(pHeader, pMain, pSetup);
}

// ---- The whole check ---------------------------------------------------------------

HRESULT CDMConstraint::ResolveConstraints(DEVMODEW* d) {
  const Env e(m_pPrinterData);
  PDMAIN* pMain = FindMain(d);
  // S_FALSE is returned before the first write, so the DEVMODE is unchanged in that case.
  if (!pMain || !e.h || !e.s) return S_FALSE;
  PDMAIN& p = *pMain;
  const BYTE bPdl = e.Pdl();

  // Fields the driver keeps.
  DWORD dwFields = 0x184DF03u;
  if (!e.w.Has(mh::kQualityCodes)) dwFields |= DM_YRESOLUTION;
  if (e.w.Has(mh::kMediaTypeSelection)) dwFields |= DM_MEDIATYPE;
  const std::u16string own = OwnImagePath();
  std::u16string process = own;
  // In a spooler or surrogate host the own image is not the application, so the foreground program
  // is looked at instead. The own path stays in its own variable because the print-size step below
  // tests it.
  if (Contains(process, u"spoolsv") || Contains(process, u"splwow") || Contains(process, u"dllhost")) {
    std::u16string foreground = zv::process::ForegroundImagePath();
    if (foreground.size() > MAX_PATH - 1) foreground.resize(MAX_PATH - 1);
    process = Lower(foreground);
  }
  if (Contains(process, u"excel.exe") && bPdl == 3) dwFields |= DM_SCALE;
  dwFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
  // Replaces the caller's field bits instead of merging them; a bit not gathered above is dropped.
  d->dmFields = dwFields;

  // Must come before the print-size step, which may copy the destination index to the print index.
  if (!IsPaperSizeAllowedForSource(d)) p.Paper.wDestPaperSizeIdx = 0;

  if (!(Contains(own, u"explorer.exe") || Contains(own, u"windowsphotogallery.exe") ||
        Contains(own, u"wlxphotogallery.exe") || Contains(own, u"dllhost.exe") || Contains(own, u"ois.exe"))) {
    if (Bit(p.dwPrintSize, 31)) {
      p.Paper.wPaperSizeIdx = p.Paper.wDestPaperSizeIdx;
    } else if (d->dmPaperSize > 540) {
      const INT n = e.Count(MD_SECTION_MEDIA_SIZE);
      // Codes from 541 up continue after the model's own sizes. With 30 listed sizes, code 543
      // gives 30 + 543 - 541 = index 32.
      p.Paper.wPaperSizeIdx = static_cast<WORD>((n > 0 ? n : 0) + d->dmPaperSize - 541);
    }
  }
  // Bit 31 was an input above and is now recomputed: it stays on only if both indexes agree and
  // the full-bleed bit is off.
  SetBit(p.dwPrintSize, 31, p.Paper.wPaperSizeIdx == p.Paper.wDestPaperSizeIdx && !(p.wFullBleed & 1u));

  // Scaling and centring.
  const DWORD a = UpdateFitScale(d);
  // Two percentages become one factor: a fit of 71 with a scale of 100 gives 0.71.
  p.fEffectiveScale = static_cast<FLOAT>(static_cast<double>(a) * p.Scale.wScalePercent / 10000.0);
  // Two 12-bit percentages share the word with flag bit 31: the horizontal one in bits 7 to 18,
  // the vertical one in bits 19 to 30.
  const DWORD H = (p.dwPrintSize >> 7) & 0xFFFu, V = (p.dwPrintSize >> 19) & 0xFFFu;
  // Only the axis with room to spare is shifted, by half of the unused share. With H = 71, V = 100
  // and a = 71 the Y offset is (1 - 0.71) * 50 = 14.5 and X is 0. The divisor is the larger of the
  // two, so it cannot be zero.
  if (H == V) {
    p.fCenterOffsetX = 0.0f;
    p.fCenterOffsetY = 0.0f;
  } else if (H < V) {
    p.fCenterOffsetX = 0.0f;
    p.fCenterOffsetY = static_cast<FLOAT>((1.0 - static_cast<double>(a) / V) * 50.0);
  } else {
    p.fCenterOffsetY = 0.0f;
    p.fCenterOffsetX = static_cast<FLOAT>((1.0 - static_cast<double>(a) / H) * 50.0);
  }

  // These three calls can change the booklet, n-up, cover and order settings, which the collation
  // decision below reads, so they must run before it.
  ApplyConstraints(d);
  ResolveNupPublishingConflict(d, false);
  CheckPosterConflicts(d);

  // Media type 2 is DMMEDIA_TRANSPARENCY. For other media the two bits that CheckBufferingReq
  // reads as backing sheets are cleared.
  if (e.w.Has(mh::kMediaTypeSelection) && d->dmMediaType != 2 && !e.w.Has(mh::kMainTrayDelivery)) p.Interleave.dwFlags &= ~3u;
  if (p.wPdlId != bPdl) p.wPdlId = bPdl;

  // Collation.
  const bool bCollate = buffering::CheckBufferingReq(e.h, &p, e.s) ||
                        (StapleOn(p) && !e.w.Has(mh::kStapleKeepsCollation)) || Bit(p.dwFlags, 6) || Bit(p.dwFlags, 10);
  // Only ever switches collation on here; a false result leaves the user's choice in bit 7, and
  // the public field then copies that bit.
  if (bCollate) SetBit(p.dwFlags, 7, true);
  d->dmCollate = Bit(p.dwFlags, 7) ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;

  // Buffering by the driver.
  if (!Bit(p.dwFlags, 7)) {
    // With collation off, bit 16 is cleared only if nothing else needs buffering. With collation
    // on it is set when no storage option or header word stands against it; otherwise the value
    // from ApplyConstraints remains.
    if (!buffering::CheckBufferingReq(e.h, &p, e.s)) SetBit(p.dwFlags, 16, false);
  } else if (!(e.s->dwOptionFlags & ((1u << 1) | (1u << 2) | (1u << 21))) &&
             !e.w.Has(mh::kDeviceStorage) && !e.w.Has(mh::kDeviceStorage2)) {
    SetBit(p.dwFlags, 16, true);
  }

  if (e.ModelKind() == 2 && DuplexOn(p)) SetBit(p.Color.wFlags, 5, false);

  // Staple, punch and offset against the cached output unit.
  if (m_outputTray.empty()) LoadOutputTrayRecord(d);
  // Needs the bin record of the line above. ResolveFinishingOutputBin may have emptied both
  // caches, so they are filled again for the finishing tests.
  if (m_outputUnit.empty()) LoadOutputUnitRecord(d);
  bool bOption25 = false, bOption28 = false, bOption46 = false;
  {
    const DWORD dwMask = e.s->dwInstalledOptions;
    const INT n = e.Count(MD_SECTION_DEVICE_OPTION);
    unsigned bit = 0;
    for (INT i = 0; i < n; ++i) {
      const ModelDataRecord* r = e.Record(MD_SECTION_DEVICE_OPTION, static_cast<DWORD>(i));
      if (!r) continue;
      const bool bInstalled = bit < 32 && Bit(dwMask, bit);
      // The bit position advances only for records that can be read. If record 1 is missing,
      // record 2 is matched with bit 1 of the mask, not bit 2.
      ++bit;
      if (!bInstalled) continue;
      const WORD wCode = ReadMDField<WORD>(r, 12);
      bOption25 = bOption25 || wCode == 25;
      bOption28 = bOption28 || wCode == 28;
      bOption46 = bOption46 || wCode == 46;
    }
  }
  if (StapleOn(p)) {
    // Only a loaded unit that says no drops the staple; an empty cache is not taken as a refusal.
    // Punch and offset below follow the same rule.
    bool bDrop = !m_outputUnit.empty() && Rd<BYTE>(m_outputUnit, offsetof(MDFinisherRecord, bStaple)) == 0;
    if (!bDrop && (p.Booklet.wFlags & 3u) == 3u) {
      if (!m_outputUnit.empty() && Rd<BYTE>(m_outputUnit, offsetof(MDFinisherRecord, bBookletStitch)) == 0) bDrop = true;
      if ((bOption25 || bOption28 || bOption46) && !m_outputTray.empty()) {
        const WORD wKind = Rd<WORD>(m_outputTray, offsetof(MDOutputBinRecord, wValueId));
        if (wKind != 34 && wKind != 69 && wKind != 59 && wKind != 29) bDrop = true;
      }
    }
    if (bDrop) p.Staple.wStaple &= static_cast<WORD>(~((1u << 8) | (1u << 9)));
  }
  if (PunchOn(p) && !m_outputUnit.empty() && Rd<WORD>(m_outputUnit, offsetof(MDFinisherRecord, wPunch)) == 0) SetBit(p.Punch.wPunch, 15, false);
  if (Bit(p.dwFlags, 10) && !m_outputUnit.empty() && Rd<BYTE>(m_outputUnit, offsetof(MDFinisherRecord, bOffset)) == 0) SetBit(p.dwFlags, 10, false);
  // Rotated separation survives only on a bin whose value and direction form one of the listed
  // pairs, for example 20 with 1.
  if (e.w.Has(mh::kRotateSeparation) && Bit(p.dwFlags, 6) && !m_outputTray.empty()) {
    const WORD k = Rd<WORD>(m_outputTray, offsetof(MDOutputBinRecord, wValueId)), sk = Rd<WORD>(m_outputTray, offsetof(MDOutputBinRecord, wDirection));
    const bool bPlain = (k == 0 && sk == 0) || (k == 1 && sk == 1) || (k == 20 && sk == 1) || (k == 45 && sk == 2) ||
                        (k == 46 && sk == 1);
    if (!bPlain) SetBit(p.dwFlags, 6, false);
  }

  UpdateBasicDefaultFlag(d);
  UpdateImagingDefaultFlag(d);

  // The printed cover sides.
  const DWORD dwSides = p.Cover.dwPrintSides;
  SetBit(p.Cover.dwFlags, 3, (dwSides & (0xFu << 2)) != 0);
  const bool bSideOfLayout = BookletOn(p) ? Bit(dwSides, 5) : Bit(dwSides, 4);
  // Works from the dwSides snapshot. For dwSides = 0x10 the cover flag goes on; without a booklet
  // bit 4 also sets bit 6, but with a booklet bit 5 is the one that counts and bit 6 stays off.
  SetBit(p.Cover.dwPrintSides, 6, Bit(p.Cover.dwFlags, 3) && (Bit(dwSides, 3) || bSideOfLayout));

  if (p.JobName.bCustomJobName & 1u) p.bNoApplicationName &= static_cast<WORD>(~1u);
  return S_OK;
}

// The numbered steps depend on their order: each corrects the DEVMODE in place and later steps
// read the result. The bin is settled before the staple and punch tests, duplex before booklet,
// and buffering after the settings that can require it.
void CDMConstraint::ApplyConstraints(DEVMODEW* d) {
  const Env e(m_pPrinterData);
  PDMAIN* pMain = FindMain(d);
  if (!pMain || !e.h) return;
  PDMAIN& p = *pMain;

  // 1. The PDL choice stamped into the current DEVMODE goes to the setup.
  if (DEVMODEW* pCurrent = m_pPrinterData->GetDevModeW()) {
    PrivateBlockHeader* pStamp = FindPrivateBlock(pCurrent, kBlockIdPdlSetting, 0);
    constexpr DWORD kStampPdl = offsetof(PdlSettingBlock, abSetup192) + 1;  // the PDL id of setup +193
    // The size test keeps the read inside the block. The stamp counts only if it names the same
    // PDL as the main block.
    if (pStamp && pStamp->dwSize > kStampPdl && reinterpret_cast<const BYTE*>(pStamp)[kStampPdl] == p.wPdlId)
      m_pPrinterData->OverwritePrinterSetupPDL(pStamp);
  }
  PRINTER_SETUP* s = m_pPrinterData->GetPrinterSetup();
  if (!s) return;
  // Built after the stamp may have changed the setup's PDL, so bPdl reflects the new choice. The
  // first Env only serves the header check.
  const Env env(m_pPrinterData);
  const BYTE bPdl = env.Pdl();

  // 2. The pages-per-sheet policy and long paper.
  if (Bit(p.Vqpm.dwPolicyFlags, 3) && p.Nup.wPagesPerSheet == 1) {
    p.Nup.wPagesPerSheet = p.Vqpm.bNup;
    SetBit(s->wTpdlOptions, 15, p.Nup.wPagesPerSheet != 1);
    const WORD n = p.Nup.wPagesPerSheet;
    // Bit 3 goes on for 2, 6, 8 and 12 pages. A policy value of 8 sets both this bit and setup bit
    // 15, while 9 sets only the latter.
    SetBit(p.Nup.dwFlags, 3, n == 2 || n == 6 || n == 8 || n == 12);
    if (p.bNo1200Dpi) {
      p.bNo1200Dpi = 0;
      d->dmPaperSize = GetDefaultPaperCode(d);
      p.Paper.wPaperSizeIdx = p.Paper.wDestPaperSizeIdx = FindPaperSizeIndex(d);
      SetBit(p.dwPrintSize, 31, true);
    }
  }
  // 3. The duplex bit of the model's kind.
  if (env.w.Has(mh::kManualDuplexModel)) SetBit(p.Duplex.wFlags, 0, false);
  else SetBit(p.Duplex.wFlags, 1, false);
  // 4. Print size.
  if (p.Paper.wDestPaperSizeIdx != p.Paper.wPaperSizeIdx) SetBit(p.dwPrintSize, 31, false);
  if (Bit(p.dwPrintSize, 31) && d->dmPaperSize != DMPAPER_USER && d->dmPaperSize < 541)
    p.Paper.wPaperSizeIdx = FindPaperSizeIndex(d);
  // 5. Records and the finishing bin.
  LoadPaperSizeRecord(d);
  LoadPaperSourceRecord(d);
  if (env.w.Has(mh::kMediaTypeSelection)) LoadMediaTypeRecord(d);
  LoadOutputTrayRecord(d);
  // Follows the tray load because it takes the unit number from that cache.
  LoadOutputUnitRecord(d);
  ScanInstalledOptions();
  ResolveFinishingOutputBin(d);
  // 6. Duplex.
  if (IsDuplexAvailable(d)) {
    // Bit 3 records that duplex is possible. IsBookletAvailable reads it in the next step, so it
    // must be current by then.
    SetBit(p.Duplex.wFlags, 3, true);
  } else {
    SetBit(p.Duplex.wFlags, 3, false);
    SetBit(p.Duplex.wFlags, env.w.Has(mh::kManualDuplexModel) ? 1 : 0, false);
  }
  // 7. Booklet.
  if (IsBookletAvailable(d)) {
    SetBit(p.Booklet.wFlags, 1, true);
  } else {
    // BookletOn is asked before the booklet bits are cleared below; afterwards the pages-per-sheet
    // reset could not tell that a booklet had been on.
    if (bPdl == 7 && p.Nup.wPagesPerSheet > 1 && BookletOn(p)) {
      p.Nup.wPagesPerSheet = 1;
      p.Nup.wOrder = 12;
      p.Nup.dwFlags &= ~((1u << 0) | (1u << 3));
    }
    p.Booklet.wFlags &= static_cast<WORD>(~3u);
  }
  // 8. Staple.
  if (IsStapleAvailable(d)) SetBit(p.Staple.wStaple, 8, true);
  else p.Staple.wStaple &= static_cast<WORD>(~((1u << 8) | (1u << 9)));
  // 9. Punch.
  if (IsPunchAvailable(d, false)) SetBit(p.Punch.wPunch, 14, true);
  else p.Punch.wPunch &= static_cast<WORD>(~((1u << 14) | (1u << 15)));
  // 10. Rotated collation and reverse order.
  if (!IsRotateCollateAvailable(d, false)) SetBit(p.dwFlags, 6, false);
  // The answer has three values; 1 and 2 both keep reverse order.
  if (IsReverseOrderAvailable(d, false) == 0) SetBit(p.dwFlags, 3, false);
  // 11. Buffering by the driver.
  SetBit(p.dwFlags, 16, IsBufferingReq(env.h, &p, s));
  // 12. The public duplex field.
  if (buffering::CheckBufferingReq(env.h, &p, s) || !DuplexOn(p)) d->dmDuplex = DMDUP_SIMPLEX;
  else d->dmDuplex = static_cast<SHORT>(p.Duplex.wDuplex & 0x3FFFu);
  // 13. Booklet staple, publishing and the finishing edge.
  ResolveBookletStaple(d);
  ResolvePublishingConflicts(d);
  ResolveFeedEdge(d);
  if (!IsFeedEdgeAvailable(d, false)) SetBit(p.wFeedingEdge, 9, false);
  // Comes last of the edge steps because it reads whether the finishing edge is still on and at
  // which position.
  UpdateFeedEdgeOrientation(d);
  // 14. The setup's two-pass bit (never cleared here).
  const bool b9 = env.w.Has(mh::kManualDuplexModel);
  if ((!b9 && env.w.Has(mh::kBookletLinkedDuplex) && (BookletOn(p) || (DuplexOn(p) && PublishingOn(p)))) ||
      (b9 && ManualDuplexOn(p)))
    SetBit(s->dwOptionFlags, 11, true);
  // 15. Qualities of a PDL that changed.
  if (p.wPdlId != bPdl) {
    CPrinterCommonData* pTables = GetModelTables();
    const ModelDataRecord* r = pTables ? pTables->FindPdlQuality(bPdl) : nullptr;
    if (r) {
      bool bMismatch = false;
      // Mode 3 accepts an index whose bit is set in the mask at +34: index 4 fits mask 0x0010.
      // Other modes need the exact value of their column, which is +40 for mode 1.
      if (p.dwQualityMode == 3) {
        bMismatch = p.dwResolutionIdx >= 16 || !Bit(ReadMDField<WORD>(r, 34), p.dwResolutionIdx);
      } else {
        bMismatch = p.dwResolutionIdx != ReadMDField<WORD>(r, KindColumn(p.dwQualityMode));
      }
      if (bMismatch) ApplyPdlQualityDefaults(d);
    }
    // Stored even when no quality record was found, so the change counts as handled.
    p.wPdlId = bPdl;
  }
  // 16. PDL class 7 has no finishing.
  if (p.wPdlId == 7) {
    p.dwFlags &= ~((1u << 2) | (1u << 18));
    if (d->dmTTOption == 3) {
      const WORD wLang = s->bUserSetChange ? static_cast<WORD>(s->dwUserLangID & 0xFFFFu)
                                           : m_pPrinterData->GetLanguageId();
      const BYTE bLang = static_cast<BYTE>(wLang & 0xFFu);
      // DMTT_SUBDEV is replaced according to the low language byte: 0x0411 gives 0x11 and so
      // DMTT_BITMAP, 0x0409 gives 0x09 and so DMTT_DOWNLOAD.
      d->dmTTOption = (bLang == 0x11 || bLang == 0x12 || bLang == 0xC0 || bLang == 0xC1) ? 1 : 2;
    }
    if (Bit(p.Color.dwColorCorrection, 3)) {
      // Clears bits 1 to 3 and sets bit 0, so a value of 0x8 becomes 0x1.
      p.Color.dwColorCorrection = (p.Color.dwColorCorrection & ~0xEu) | 1u;
      p.Color.dwMonitorSimulation &= ~1u;
      const DWORD k = env.ModelKind();
      if ((k == 4 || k == 5 || k == 6) && (p.wColorTableId == 21 || p.wColorTableId == 100)) p.wColorTableId = 0;
    }
    PublishingOff(p);
    SetBit(p.dwJobRetention, 20, false);
    SetBit(p.JobStorage.dwAltMode, 30, false);
    PutBlockDword(FindPrivateBlock(d, kBlockIdPrologEpilog, 0), kPrologEpilogOnOffset, 0);
    PutBlockDword(FindPrivateBlock(d, kBlockIdSecurityWatermark, 0), offsetof(SecurityWatermarkBlock, dwOn), 0);
    PutBlockDword(FindPrivateBlock(d, kBlockIdSecurityPackage, 0), offsetof(SecurityPackageBlock, bSecurityOn), 0);
    // The whole word is replaced: the bits for available and on are cleared, and 2 stays as the
    // position in the low byte.
    p.Staple.wStaple = 2;
    p.wStapleCount &= 0xFF00u;
    p.Punch.wPunch = 2;
    p.dwFlags &= ~((1u << 6) | (1u << 10) | (1u << 11));
    p.wFeedingEdge &= static_cast<WORD>(~((1u << 8) | (1u << 9)));
    // An index past the model's sizes without a record is a custom size; this PDL class falls back
    // to the default paper.
    if (p.Paper.wDestPaperSizeIdx >= m_wPaperSizeCount && m_paperSize.empty()) {
      d->dmPaperSize = GetDefaultPaperCode(d);
      p.Paper.wPaperSizeIdx = p.Paper.wDestPaperSizeIdx = FindPaperSizeIndex(d);
    }
  }
  // 17. The finishing edge and the 180-degree rotation exclude each other.
  if (FeedEdgeOn(p)) SetBit(p.dwFlags, 2, false);
}
