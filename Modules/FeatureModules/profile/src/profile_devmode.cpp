// The stored form of a profile's DEVMODE (profile_devmode.h).
#include "profile/profile_devmode.h"

#include <cstddef>
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data_api.h"
#include "framework/ui_manager_api.h"

namespace {

// The tab query of an output bin: request 5 with the bin code, query 1001.
constexpr DWORD kPluginDataOutputBin = 5;
// Goes in the third argument of GetPluginData, where RestorePlugInBlocks passes 1 or a byte count.
constexpr INT kPluginDataQuery = 1001;
// pdMain +16 bits 20-23: the lean-print level.
constexpr DWORD kLeanPrintShift = 20;
constexpr DWORD kLeanPrintMask = 0xFu << kLeanPrintShift;
// pdMain +16 bits 3 and 10: output-bound flags.
constexpr DWORD kOutputBoundFlags = (1u << 3) | (1u << 10);
// Model header +210 bit 27: cover media types are bound to the source.
using model_header::kCoverSourceBound;
// Model header +214 bit 7: no publishing options (covers, inserts,
// chapters, transparencies); bit 25: monochrome gloss keeps bit 4 clear.
using model_header::kNoPublishing;
using model_header::kMonoGlossOff;
// Setup +16 bit 7: the printer prints monochrome only.
constexpr DWORD kSetupMonochromeOnly = 1u << 7;

// Bit 0 is the switch in all seven fields. The other bits stay, so the choices behind a
// switched-off feature are not lost.
void ClearPublishing(PDMAIN* pMain) {
  pMain->Cover.dwFlags &= ~1u;
  pMain->dwDeviceCover &= ~1u;
  pMain->dwDeviceInsert &= ~1u;
  pMain->Insert.dwFlags &= ~1u;
  pMain->dwSeparator &= ~1u;
  pMain->Interleave.dwFlags &= ~1u;
  pMain->ChapterInsert.dwFlags &= ~1u;
}

// The colour class: bits 26-29 of header +194 (0 without a header).
constexpr ModelHeaderFlag kColorClassBits[] = {{194, 26}, {194, 27}, {194, 28}, {194, 29}};
// Bits 26-29 become bits 0-3 of the result: with 26 and 28 set the class is 1 + 4 = 5.
// RestoreColorMode and ResetQualitySettings compare against these values.
DWORD ColorClass(const ModelDataRecord* pModel) {
  const ModelHeader header(pModel);
  DWORD k = 0;
  for (DWORD i = 0; i < 4; ++i) {
    if (header.Has(kColorClassBits[i])) k |= 1u << i;
  }
  return k;
}

WORD RecordCode(const ModelDataRecord* pRecord, DWORD offset) { return ReadMDField<WORD>(pRecord, offset); }

DWORD LeanLevel(const PDMAIN* pMain) { return (pMain->dwFlags & kLeanPrintMask) >> kLeanPrintShift; }

// Writes both places that hold the level, since other code reads either one. Going through here
// keeps dwFlags and bLevel equal for levels 0 to 15.
void SetLeanLevel(PDMAIN* pMain, DWORD dwLevel) {
  pMain->dwFlags = (pMain->dwFlags & ~kLeanPrintMask) | ((dwLevel & 0xFu) << kLeanPrintShift);
  pMain->LeanPrint.bLevel = static_cast<BYTE>(dwLevel);
}

}  // namespace

// Walks the private area from block to block by dwSize and returns the first one with the wanted
// id. The pointer leads into the caller's buffer, so writes through it change the DEVMODE, and it
// lasts no longer than that buffer. Null means not found or a damaged chain; blocks ahead of the
// damage can still be found.
PrivateBlockHeader* GetPlugInAddr(DEVMODEW* pDevMode, DWORD cbDevMode, WORD wBlockId) {
  DebugPrint("ApiControlSetProfil::GetPlugInAddr\n");
  // The buffer must reach past dmDriverExtra before either size field may be read.
  if (!pDevMode || cbDevMode < offsetof(DEVMODEW, dmDriverExtra) + sizeof(WORD)) return nullptr;
  const DWORD cbPublic = pDevMode->dmSize;
  const DWORD cbArea = pDevMode->dmDriverExtra;
  // The public size is checked first, so the subtraction cannot wrap below zero.
  if (cbPublic > cbDevMode || cbArea > cbDevMode - cbPublic) return nullptr;
  BYTE* pArea = reinterpret_cast<BYTE*>(pDevMode) + cbPublic;
  DWORD offset = 0;
  while (offset + kPrivateBlockHeaderSize <= cbArea) {
    PrivateBlockHeader h;
    std::memcpy(&h, pArea + offset, sizeof(h));
    // A size below the header would stall the walk, with zero looping forever, and one beyond the
    // remaining bytes would lead out of the area.
    if (h.dwSignature != kPrivateBlockSignature || h.dwSize < kPrivateBlockHeaderSize ||
        h.dwSize > cbArea - offset)
      return nullptr;
    if (h.wMainID == wBlockId) return reinterpret_cast<PrivateBlockHeader*>(pArea + offset);
    offset += h.dwSize;
  }
  return nullptr;
}

PDMAIN* ProfileMain(DEVMODEW* pDevMode, DWORD cbDevMode) {
  PrivateBlockHeader* p = GetPlugInAddr(pDevMode, cbDevMode, kBlockIdMain);
  if (!p) return nullptr;
  PrivateBlockHeader h;
  std::memcpy(&h, p, sizeof(h));
  // Callers read and write fields anywhere in PDMAIN, so a shorter block is refused as a whole.
  if (h.dwSize < sizeof(PDMAIN)) return nullptr;
  return reinterpret_cast<PDMAIN*>(p);
}

// Turns paper size and output bin from positions in the model's record lists into value ids plus
// kProfileCodeBase. A position means something for one model's list alone; RestorePrintSize and
// RestoreOutputBin look the id up again in the records at hand and write back a position.
void CProfileDevModeConverter::ConvertDevMode(DEVMODEW* pDevMode, DWORD cbDevMode) {
  DebugPrint("ApiControlSetProfil::ConvertDevMode\n");
  ConvertPrintSize(pDevMode, cbDevMode);
  ConvertOutputBin(pDevMode, cbDevMode);
}

void CProfileDevModeConverter::ConvertPrintSize(DEVMODEW* pDevMode, DWORD cbDevMode) {
  PDMAIN* pMain = ProfileMain(pDevMode, cbDevMode);
  if (!pMain || !m_pPrinterData) return;
  WORD value = pMain->Paper.wDestPaperSizeIdx;
  // Above the base the value is taken as already converted, so the base is not added a second
  // time.
  if (value > kProfileCodeBase) return;
  const INT n = m_pPrinterData->GetMDRecordCount(MD_SECTION_MEDIA_SIZE);
  DebugPrint("pdMain->Scale.wScaleSizeIdx %d, nCount = %d\n", value, n);
  // Positions from n upwards are custom sizes and have no record. With n = 40, position 42 is
  // stored as kProfileCustomSizeBase + 2.
  if (n >= 0 && value >= n) {
    value = static_cast<WORD>(value - n + kProfileCustomSizeBase);
  } else if (const ModelDataRecord* pRecord = m_pPrinterData->GetMDRecord(MD_SECTION_MEDIA_SIZE, value)) {
    value = static_cast<WORD>(RecordCode(pRecord, offsetof(MDMediaSizeRecord, wValueId)) + kProfileCodeBase);
  }
  pMain->Paper.wDestPaperSizeIdx = value;
  DebugPrint("ConvertPrintSize to %d\n", value);
}

void CProfileDevModeConverter::ConvertOutputBin(DEVMODEW* pDevMode, DWORD cbDevMode) {
  PDMAIN* pMain = ProfileMain(pDevMode, cbDevMode);
  if (!pMain || !m_pPrinterData) return;
  WORD value = pMain->wOutputBin;
  if (value > kProfileCodeBase) return;
  DebugPrint("ConvertOutputBin before %d\n", value);
  // A position beyond the list, or one whose record cannot be had, is stored unchanged;
  // RestoreOutputBin leaves values below the base alone.
  if (value < m_pPrinterData->GetMDRecordCount(MD_SECTION_OUTPUT_BIN)) {
    if (const ModelDataRecord* pRecord = m_pPrinterData->GetMDRecord(MD_SECTION_OUTPUT_BIN, value))
      value = static_cast<WORD>(RecordCode(pRecord, offsetof(MDOutputBinRecord, wValueId)) + kProfileCodeBase);
  }
  pMain->wOutputBin = value;
  DebugPrint("ConvertOutputBin to %d\n", value);
}

void CProfileDevModeConverter::RestorePrintSize(DEVMODEW* pDevMode, DWORD cbDevMode) {
  PDMAIN* pMain = ProfileMain(pDevMode, cbDevMode);
  if (!pMain || !m_pPrinterData) return;
  DWORD v = pMain->Paper.wDestPaperSizeIdx;
  // Below the base the value is still a position and needs no lookup.
  if (v < kProfileCodeBase) return;
  DebugPrint("RestorePrintSize before %d\n", static_cast<int>(v));
  v -= kProfileCodeBase;
  const INT n = m_pPrinterData->GetMDRecordCount(MD_SECTION_MEDIA_SIZE);
  const DWORD count = n > 0 ? static_cast<DWORD>(n) : 0;
  DWORD index = 0;
  bool bFound = false;
  if (v >= kProfileCodeBase) {
    // Custom sizes follow the model's own records, so the position depends on the present count:
    // an offset of 2 gives 42 with 40 records and 52 with 50.
    index = v - kProfileCodeBase + count;  // a custom paper size
    bFound = true;
  } else {
    DWORD fallback = 0;
    for (DWORD i = 0; i < count && !bFound; ++i) {
      const ModelDataRecord* pRecord = m_pPrinterData->GetMDRecord(MD_SECTION_MEDIA_SIZE, static_cast<WORD>(i));
      if (!pRecord) continue;
      const WORD code = RecordCode(pRecord, offsetof(MDMediaSizeRecord, wValueId));
      if (code == v) {
        index = i;
        bFound = true;
      } else if (static_cast<SHORT>(code) == pDevMode->dmPaperSize) {
        // The search goes on for an exact id, so the last record that matches dmPaperSize is the
        // substitute; with none it is record 0.
        fallback = i;
      }
    }
    if (!bFound) {
      // Bit 31 marks that the stored size was not found and the position written below is a
      // substitute.
      pMain->dwPrintSize |= 0x80000000u;
      index = fallback;
    }
  }
  pMain->Paper.wDestPaperSizeIdx = static_cast<WORD>(index);
  DebugPrint("RestorePrintSize to %d\n", static_cast<int>(index));
}

// The stored id is searched among the model's bins. The first record that carries it gives the
// position, which the UI manager may override; without such a record the bin falls back to 0.
void CProfileDevModeConverter::RestoreOutputBin(DEVMODEW* pDevMode, DWORD cbDevMode) {
  PDMAIN* pMain = ProfileMain(pDevMode, cbDevMode);
  if (!pMain || !m_pPrinterData) return;
  const WORD stored = pMain->wOutputBin;
  if (stored < kProfileCodeBase) return;
  DebugPrint("RestoreOutputBin before %d\n", stored);
  const WORD code = static_cast<WORD>(stored - kProfileCodeBase);
  const INT n = m_pPrinterData->GetMDRecordCount(MD_SECTION_OUTPUT_BIN);
  for (INT i = 0; i < n; ++i) {
    const ModelDataRecord* pRecord = m_pPrinterData->GetMDRecord(MD_SECTION_OUTPUT_BIN, static_cast<WORD>(i));
    if (!pRecord || RecordCode(pRecord, offsetof(MDOutputBinRecord, wValueId)) != code) continue;
    WORD index = static_cast<WORD>(i);
    if (m_pUIManager) {
      // One variable serves both ways: it goes in as the bin's value id and, when the result is
      // positive, comes back as the position to use. Otherwise the record's own position stands.
      DWORD dwValue = code;
      if (m_pUIManager->GetPluginData(kPluginDataOutputBin, &dwValue, kPluginDataQuery) > 0)
        index = static_cast<WORD>(dwValue);
    }
    pMain->wOutputBin = index;
    DebugPrint("RestoreOutputBin to %d\n", index);
    return;
  }
  pMain->wOutputBin = 0;
  // Bin 0 stands in for the missing one, so the flags bound to the old bin, and a staple and a
  // punch bit, are dropped with it.
  pMain->dwFlags &= ~kOutputBoundFlags;
  pMain->Staple.wStaple &= static_cast<WORD>(~(1u << 9));
  pMain->Punch.wPunch &= static_cast<WORD>(~(1u << 15));
  DebugPrint("RestoreOutputBin to %d\n", 0);
}

// Checks dmDefaultSource, the paper source, and not the paper size. A source that the model lists
// stays; any other is replaced by the id of record 0.
void CProfileDevModeConverter::RestorePaperSize(DEVMODEW* pDevMode, DWORD cbDevMode) {
  if (!ProfileMain(pDevMode, cbDevMode) || !m_pPrinterData) return;
  const INT n = m_pPrinterData->GetMDRecordCount(MD_SECTION_PAPER_SOURCE);
  bool bFirst = true;
  WORD first = 0;
  for (INT i = 0; i < n; ++i) {
    const ModelDataRecord* pRecord = m_pPrinterData->GetMDRecord(MD_SECTION_PAPER_SOURCE, static_cast<WORD>(i));
    if (!pRecord) continue;
    const WORD code = RecordCode(pRecord, offsetof(MDPaperSourceRecord, wValueId));
    // Record 0 is the one possible substitute. If it cannot be had, the source stays unchanged
    // even when nothing matches.
    if (i == 0) {
      first = code;
      bFirst = false;
    }
    if (static_cast<SHORT>(code) == pDevMode->dmDefaultSource) return;
  }
  if (!bFirst) pDevMode->dmDefaultSource = static_cast<SHORT>(first);
  DebugPrint("RestorePaperSize : pDevMode->dmDefaultSource = %d\n", pDevMode->dmDefaultSource);
}

void CProfileDevModeConverter::RestoreLeanPrint(DEVMODEW* pDevMode, DWORD cbDevMode) {
  PDMAIN* pMain = ProfileMain(pDevMode, cbDevMode);
  if (!pMain) return;
  const ModelHeader header(m_pModelHeader);
  // Without a model header, or when it states lean-print levels, the level in dwFlags is kept and
  // copied to bLevel. The mapping below is for headers that state none.
  if (!m_pModelHeader || header.LeanPrintLevels() != 0) {
    pMain->LeanPrint.bLevel = static_cast<BYTE>(LeanLevel(pMain));
    return;
  }
  const bool bLevels = header.Has(model_header::kSeveralLeanPrintLevels);
  if (bLevels) {
    const DWORD l = LeanLevel(pMain);
    // Levels 1 and 2 become 2, levels 3 to 5 become 3, and the rest become 0: a stored 4 ends as
    // 3, a stored 7 as 0.
    SetLeanLevel(pMain, (l == 1 || l == 2) ? 2 : (l >= 3 && l <= 5) ? 3 : 0);
  }
  // Without several levels the setting is a plain switch, so a stored 3 becomes 1 and 0 stays 0.
  if (!bLevels && LeanLevel(pMain) != 0) SetLeanLevel(pMain, 1);
  DebugPrint("RestoreLeanPrint : nLeanPrint = %d\n", static_cast<int>(LeanLevel(pMain)));
}

// Covers more than the cover switch: publishing options, the paper source with the cover sources
// tied to it, and the public duplex field are settled here too.
void CProfileDevModeConverter::RestoreCoverMode(DEVMODEW* pDevMode, DWORD cbDevMode) {
  PDMAIN* pMain = ProfileMain(pDevMode, cbDevMode);
  if (!pMain || !m_pPrinterData) return;
  if (m_pPageSetup) {
    const BYTE pdlClass = m_pPageSetup->bPdlId;
    if ((pdlClass == 1 || pdlClass == 2) && m_pCurrentMain) {
      // Bit 0 follows the current DEVMODE, so the cover ends on or off as it was before, whatever
      // the profile says.
      pMain->Cover.dwFlags = (pMain->Cover.dwFlags & ~1u) | (m_pCurrentMain->Cover.dwFlags & 1u);
      DebugPrint("Cover Mode is off for PCL 5e\n");
    }
    if (pdlClass == 11) ClearPublishing(pMain);
  }
  const ModelDataRecord* pHeader = m_pPrinterData->GetModelHeader();
  const ModelHeader header(pHeader);
  if (header.Has(kNoPublishing)) ClearPublishing(pMain);

  const INT n = m_pPrinterData->GetMDRecordCount(MD_SECTION_PAPER_SOURCE);
  bool bMatch = false;
  bool bFirst = false;
  WORD first = 0;
  for (INT i = 0; i < n && !bMatch; ++i) {
    const ModelDataRecord* pRecord = m_pPrinterData->GetMDRecord(MD_SECTION_PAPER_SOURCE, static_cast<WORD>(i));
    if (!pRecord) continue;
    const WORD code = RecordCode(pRecord, offsetof(MDPaperSourceRecord, wValueId));
    if (i == 0) {
      first = code;
      bFirst = true;
    }
    bMatch = static_cast<SHORT>(code) == pDevMode->dmDefaultSource;
  }
  // Runs when no source record matches and record 0 is there to stand in. The cover sources keep
  // just bit 0, since the rest was chosen along with the source that is gone.
  if (!bMatch && bFirst) {
    pDevMode->dmDefaultSource = static_cast<SHORT>(first);
    pMain->Cover.wSource &= 1u;
    pMain->BackCover.wSource &= 1u;
    if (pHeader && header.Has(kCoverSourceBound)) {
      const BYTE c = m_pPageSetup ? m_pPageSetup->bPdlId : 0;
      const bool bWide = c == 0 || c == 1 || c == 2 || c == 3 || c == 4 || c == 7 || c == 11 || c == 13;
      // With bit 0 set as well just below, the media type ends as 0x245 for the wide classes and
      // as 3 for the others. No page setup counts as class 0 and so as wide.
      pMain->Cover.wMediaType = static_cast<WORD>((pMain->Cover.wMediaType & 1u) | (bWide ? 0x244u : 2u));
    }
    pMain->Cover.wMediaType |= 1u;
  }
  // Brings the public field in line when the private block has duplex on but dmDuplex says
  // one-sided; a dmDuplex that is already two-sided is not touched.
  if ((pMain->Duplex.wFlags & 1u) && pDevMode->dmDuplex == DMDUP_SIMPLEX)
    pDevMode->dmDuplex = static_cast<SHORT>(pMain->Duplex.wDuplex & 0x3FFFu);
}

// Acts when the setup allows monochrome alone, and stays out when the current DEVMODE has its
// colour lock released. It then sets colour mode 2 and adjusts the flags by the model's colour
// class.
void CProfileDevModeConverter::RestoreColorMode(DEVMODEW* pDevMode, DWORD cbDevMode) {
  PDMAIN* pMain = ProfileMain(pDevMode, cbDevMode);
  if (!pMain || !m_pPrinterData) return;
  const PRINTER_SETUP* pSetup = m_pPrinterData->GetPrinterSetup();
  if (!pSetup || !(pSetup->sAdminFlags.dwFlags & kSetupMonochromeOnly)) return;
  if (m_pCurrentMain && m_pCurrentMain->bColorLockReleased != 0) return;
  pMain->Color.wColorMode = static_cast<WORD>((pMain->Color.wColorMode & 0xFFF8u) | 2u);
  const DWORD k = ColorClass(m_pModelHeader);
  WORD w = pMain->Color.wFlags;
  if (k == 2 || k == 4 || k == 6) {
    w = static_cast<WORD>((w & ~0x38u) | 0x40u);
  } else if (k == 5) {
    // Class 5 differs in bit 4, which follows the header flag: from 0x38 the result is 0x40 with
    // kMonoGlossOff and 0x50 without it.
    w = static_cast<WORD>(w & ~0x08u);
    if (ModelHeader(m_pModelHeader).Has(kMonoGlossOff)) {
      w = static_cast<WORD>(w & ~0x10u);
    } else {
      w = static_cast<WORD>(w | 0x10u);
    }
    w = static_cast<WORD>((w & ~0x20u) | 0x40u);
  } else {
    w = static_cast<WORD>((w & ~0x80u) | 0x40u);
  }
  pMain->Color.wFlags = w;
  // Bit 3 of the correction is exchanged for bit 0, so a value of 0x8 becomes 0x1, and monitor
  // simulation goes off with it.
  if (pMain->Color.dwColorCorrection & 0x8u) {
    pMain->Color.dwColorCorrection = (pMain->Color.dwColorCorrection & ~0xEu) | 1u;
    pMain->Color.dwMonitorSimulation &= ~1u;
    if ((k == 4 || k == 5 || k == 6) && (pMain->wColorTableId == 21 || pMain->wColorTableId == 100))
      pMain->wColorTableId = 0;
  }
}

namespace {

// A DEVMODE whose dmSize and dmDriverExtra lie within cb bytes.
bool IsWhole(const DEVMODEW* p, DWORD cb) {
  // The size fields may be read once the buffer covers them, and dmSize must itself reach past
  // dmDriverExtra, or the private area would overlap the field that gives its length.
  if (!p || cb < offsetof(DEVMODEW, dmDriverExtra) + sizeof(WORD)) return false;
  const DWORD cbPublic = p->dmSize;
  return cbPublic >= offsetof(DEVMODEW, dmDriverExtra) + sizeof(WORD) && cbPublic <= cb &&
         p->dmDriverExtra <= cb - cbPublic;
}

}  // namespace

// Rebuilds the profile in the template's layout. The template decides which blocks exist and in
// what order; the content of each comes from the profile, else from the UI manager, else from the
// template. Blocks that the template lacks are dropped. The work is done in a separate buffer, so
// a false result leaves the profile as it was.
bool RestorePlugInBlocks(DEVMODEW* pProfile, DWORD cbRoom, const DEVMODEW* pTemplate, DWORD cbTemplate,
                         CApiUIManager* pUIManager, bool* pbFromTabs) {
  DebugPrint("RestorePlugIns\n");
  if (pbFromTabs) *pbFromTabs = false;
  if (!IsWhole(pProfile, cbRoom) || !IsWhole(pTemplate, cbTemplate)) return false;
  const DWORD cbPublic = pTemplate->dmSize;
  const DWORD cbArea = pTemplate->dmDriverExtra;
  const DWORD len = cbPublic + cbArea;
  std::unique_ptr<BYTE[]> work(new (std::nothrow) BYTE[len]);
  if (!work) return false;
  std::memset(work.get(), 0, len);
  std::memcpy(work.get(), pTemplate, cbPublic);
  // The profile's public fields go over the template's as far as they reach, so fields missing
  // from a shorter profile keep the template's values. This also copies the profile's dmSize and
  // dmDriverExtra, which are set anew after the loop.
  std::memcpy(work.get(), pProfile, std::min<DWORD>(cbPublic, pProfile->dmSize));

  const BYTE* pTemplateArea = reinterpret_cast<const BYTE*>(pTemplate) + cbPublic;
  BYTE* pOut = work.get() + cbPublic;
  DWORD out = 0;
  auto append = [&](const void* pBlock, DWORD cb) {
    // A block goes in whole or not at all, and out never passes cbArea, so the subtraction cannot
    // wrap.
    if (cb > cbArea - out) return false;
    std::memcpy(pOut + out, pBlock, cb);
    out += cb;
    return true;
  };
  DWORD at = 0;
  std::vector<BYTE> fromTab;
  bool bFull = false;
  while (!bFull && at + kPrivateBlockHeaderSize <= cbArea) {
    PrivateBlockHeader h;
    std::memcpy(&h, pTemplateArea + at, sizeof(h));
    // A damaged template header ends the rebuild; the blocks gathered so far are still used.
    if (h.dwSignature != kPrivateBlockSignature || h.dwSize < kPrivateBlockHeaderSize || h.dwSize > cbArea - at) break;
    const BYTE* pTemplateBlock = pTemplateArea + at;
    at += h.dwSize;
    if (const PrivateBlockHeader* pFound = GetPlugInAddr(pProfile, cbRoom, h.wMainID)) {
      PrivateBlockHeader f;
      std::memcpy(&f, pFound, sizeof(f));
      // The profile's block goes in at its own size, which may differ from the template's, so
      // later blocks can shift.
      if (append(pFound, f.dwSize)) continue;
      // The profile's block does not fit the area: the current one stays.
      bFull = !append(pTemplateBlock, h.dwSize);
      continue;
    }
    DebugPrint("Set the new default plugin data\n");
    // Without a buffer the call serves to get the size; a result below a block header is treated
    // as no data.
    INT n = pUIManager ? pUIManager->GetPluginData(h.wMainID, nullptr, 1) : 0;
    if (n >= static_cast<INT>(kPrivateBlockHeaderSize)) {
      fromTab.assign(static_cast<size_t>(n), 0);
      const INT got = pUIManager->GetPluginData(h.wMainID, fromTab.data(), n);
      PrivateBlockHeader t;
      std::memcpy(&t, fromTab.data(), sizeof(t));
      // Data from the tab is taken if it is one well-formed block with the wanted id and exactly
      // the announced size. Anything else falls through to the template's block.
      if (got > 0 && t.dwSignature == kPrivateBlockSignature && t.wMainID == h.wMainID &&
          t.dwSize == static_cast<DWORD>(n) && append(fromTab.data(), t.dwSize)) {
        if (pbFromTabs) *pbFromTabs = true;
        continue;
      }
    }
    bFull = !append(pTemplateBlock, h.dwSize);
  }

  // The rebuilt DEVMODE: the current layout, cut to the profile's room
  // after its last whole block.
  auto* pWork = reinterpret_cast<DEVMODEW*>(work.get());
  pWork->dmSize = static_cast<WORD>(cbPublic);
  if (cbPublic > cbRoom) return false;
  // The full area size is kept even when the blocks fill less of it; the bytes behind the last
  // block are zero from the memset.
  DWORD cbExtra = cbArea;
  if (cbArea > cbRoom - cbPublic) {
    DebugPrint("ApiControlSetProfil::RestorePlugIns() - avoid ERROR - not enough devmode space!\n");
    // The cut falls between blocks, so the chain stays readable. With room for 500 bytes and
    // blocks of 300, 150 and 100, the first two stay and cbExtra is 450.
    cbExtra = 0;
    while (cbExtra + kPrivateBlockHeaderSize <= out) {
      PrivateBlockHeader b;
      std::memcpy(&b, pOut + cbExtra, sizeof(b));
      if (b.dwSize > cbRoom - cbPublic - cbExtra) break;
      cbExtra += b.dwSize;
    }
  }
  pWork->dmDriverExtra = static_cast<WORD>(cbExtra);
  // The one write to the profile. The checks above have held cbPublic + cbExtra within cbRoom.
  std::memcpy(pProfile, work.get(), cbPublic + cbExtra);
  DebugPrint("RestorePlugIns end\n");
  return true;
}

// Fits a stored profile to the present model, field by field and then block by block. The result
// tells whether a block was filled from the UI manager's data, so false is no sign of failure.
bool CProfileDevModeConverter::RestoreDevMode(DEVMODEW* pDevMode, DWORD cbDevMode, const DEVMODEW* pTemplate,
                                              DWORD cbTemplate, bool bCoverAndBin) {
  DebugPrint("ApiControlSetProfil::RestoreDevMode\n");
  RestorePrintSize(pDevMode, cbDevMode);
  if (bCoverAndBin) {
    // Must come before RestorePaperSize. That method also replaces an unknown dmDefaultSource, and
    // if it ran first, the mismatch that resets the cover sources would no longer show here.
    RestoreCoverMode(pDevMode, cbDevMode);
    RestoreOutputBin(pDevMode, cbDevMode);
  }
  RestoreLeanPrint(pDevMode, cbDevMode);
  RestorePaperSize(pDevMode, cbDevMode);
  RestoreColorMode(pDevMode, cbDevMode);
  bool bFromTabs = false;
  // Comes after the field repairs, which edit the profile's main block in place; the rebuild then
  // copies the repaired block.
  RestorePlugInBlocks(pDevMode, cbDevMode, pTemplate, cbTemplate, m_pUIManager, &bFromTabs);
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  if (pSetup && pSetup->bPdlId == 7) {
    // Offsets from the start of each block: the prolog and epilog switch at
    // +16, the security switches at +20.
    struct Switch {
      WORD wId;
      DWORD offset;
    };
    for (const Switch& s : {Switch{kBlockIdPrologEpilog, 16}, Switch{kBlockIdSecurityWatermark, 20},
                            Switch{kBlockIdSecurityPackage, 20}}) {
      // These blocks are found through m_pPrinterData, not by a walk through pDevMode.
      PrivateBlockHeader* p = m_pPrinterData->FindPrivateBlock(s.wId, 0);
      if (!p) continue;
      PrivateBlockHeader h;
      std::memcpy(&h, p, sizeof(h));
      // A block too short to hold the switch is passed over, so the write stays inside it.
      if (h.dwSize < s.offset + sizeof(DWORD)) continue;
      const DWORD zero = 0;
      std::memcpy(reinterpret_cast<BYTE*>(p) + s.offset, &zero, sizeof(zero));
    }
  }
  return bFromTabs;
}

// Checks raw stored bytes and returns them as a buffer ready for the restore steps. An empty
// result means that the stored data cannot be used.
std::vector<BYTE> ReadyStoredDevMode(const BYTE* pStored, DWORD cbStored, DWORD cbExpected, const DEVMODEW* pCurrent,
                                     bool* pbGrown) {
  if (pbGrown) *pbGrown = false;
  std::vector<BYTE> out;
  if (!pStored || cbStored < offsetof(DEVMODEW, dmDriverExtra) + sizeof(WORD)) return out;
  WORD cbPublic = 0;
  WORD cbExtra = 0;
  // Copied out byte by byte because pStored is a plain byte pointer with no promised alignment.
  std::memcpy(&cbPublic, pStored + offsetof(DEVMODEW, dmSize), sizeof(cbPublic));
  std::memcpy(&cbExtra, pStored + offsetof(DEVMODEW, dmDriverExtra), sizeof(cbExtra));
  if (cbPublic < offsetof(DEVMODEW, dmDriverExtra) + sizeof(WORD) ||
      static_cast<DWORD>(cbPublic) + cbExtra > cbStored) {
    DebugPrint("GetProfileDevModeFromRegW - the stored DEVMODE does not fit its %lu bytes; not used\n",
               static_cast<unsigned long>(cbStored));
    return out;
  }
  // Growing needs a larger expected size and a current DEVMODE that fits within it; otherwise the
  // buffer has exactly the stored length.
  const bool bGrow = cbExpected > cbStored && pCurrent &&
                     static_cast<DWORD>(pCurrent->dmSize) + pCurrent->dmDriverExtra <= cbExpected;
  out.assign(bGrow ? cbExpected : cbStored, 0);
  std::memcpy(out.data(), pStored, cbStored);
  if (bGrow) {
    auto* p = reinterpret_cast<DEVMODEW*>(out.data());
    // The grown buffer takes the current sizes, so the added zero bytes count as part of the
    // DEVMODE when its size fields are checked.
    p->dmSize = pCurrent->dmSize;
    p->dmDriverExtra = pCurrent->dmDriverExtra;
    if (pbGrown) *pbGrown = true;
  }
  return out;
}

// Tests both dimensions against the first source's limits, with the limits themselves allowed.
// Without a source record no size is accepted.
bool IsCustomPaperInRange(LONG nWidth, LONG nLength, LONG nUnit, const ModelDataRecord* pFirstSource) {
  if (!pFirstSource) return false;
  LONG bounds[4] = {ReadMDField<SHORT>(pFirstSource, offsetof(MDPaperSourceRecord, sMaxLength)),
                    ReadMDField<SHORT>(pFirstSource, offsetof(MDPaperSourceRecord, sMinLength)),
                    ReadMDField<SHORT>(pFirstSource, offsetof(MDPaperSourceRecord, sMaxWidth)),
                    ReadMDField<SHORT>(pFirstSource, offsetof(MDPaperSourceRecord, sMinWidth))};
  if (nUnit == 0) {
    // For unit 0 the limits are converted before the comparison. The cast drops the fraction
    // before the last multiplication, so they move in steps of ten: 297 gives 116.9, then 116,
    // then 1160.
    for (LONG& v : bounds) v = static_cast<LONG>(static_cast<double>(v) * 10.0 / 25.4) * 10;
  }
  const LONG lMax = bounds[0], lMin = bounds[1], wMax = bounds[2], wMin = bounds[3];
  return lMin <= nLength && nLength <= lMax && wMin <= nWidth && nWidth <= wMax;
}

// Language matters for default paper 0 alone: 1033 gets Letter and the others A4. The result -1
// says that no size follows from the setting, so it must not be stored as a paper size unchecked.
SHORT DefaultPaperSizeFor(WORD wDefaultPaper, WORD wLanguage) {
  if (wDefaultPaper == 0) return wLanguage == 1033 ? DMPAPER_LETTER : DMPAPER_A4;
  if (wDefaultPaper == 1) return DMPAPER_ENV_DL;
  return -1;
}

namespace {

// Model header words read by the quality reset.
constexpr DWORD kHeaderDefaultQualityWord = 44;   // u16: the default resolution record
constexpr DWORD kHeaderQualityValues = 32;        // four i16 at +32, +34, +36, +38
constexpr DWORD kHeaderGenerationWord = 250;      // u16
using model_header::kKeepsQualityClass;
using model_header::kKeepsQualityMode;
constexpr BYTE kPdlClassKeepsQuality = 11;

// Packs neighbouring header bits into a number with the first as bit 0. For offset 194, first 5
// and count 4, a header with bit 6 alone set gives 2.
DWORD HeaderBits(const ModelDataRecord* pModel, DWORD offset, unsigned first, unsigned count) {
  const ModelHeader header(pModel);
  DWORD v = 0;
  for (unsigned i = 0; i < count; ++i) {
    if (header.Has(ModelHeaderFlag{offset, first + i})) v |= 1u << i;
  }
  return v;
}

}  // namespace

// Resets quality, colour and watermark settings directly in the DEVMODE and private blocks of
// pPrinterData. The checks for missing parts come before the first change, so false means that
// nothing was altered.
bool ResetQualitySettings(CApiPrinterData* pPrinterData) {
  if (!pPrinterData) return false;
  DEVMODEW* pDevMode = pPrinterData->GetDevModeW();
  PrivateBlockHeader* pBlock = pPrinterData->GetMainPrivateData();
  if (!pDevMode || !pBlock || pBlock->dwSize < sizeof(PDMAIN)) return false;
  auto* p = reinterpret_cast<PDMAIN*>(pBlock);
  const ModelDataRecord* pModel = pPrinterData->GetModelHeader();
  const ModelHeader header(pModel);
  const PRINTER_SETUP* pSetup = pPrinterData->GetPrinterSetup();
  BYTE c = pSetup ? pSetup->bPdlId : 0;
  // Class 13 uses the quality record of class 0.
  if (c == 13) c = 0;

  // The quality record of the language, else the first.
  const ModelDataRecord* q = nullptr;
  const INT nQualities = pPrinterData->GetMDRecordCount(MD_SECTION_PDL_QUALITY);
  for (INT i = 0; i < nQualities && !q; ++i) {
    const ModelDataRecord* r = pPrinterData->GetMDRecord(MD_SECTION_PDL_QUALITY, static_cast<WORD>(i));
    if (r && ReadMDField<WORD>(r, offsetof(MDPdlQualityRecord, wPdlId)) == c) q = r;
  }
  // May still be null when the model has no quality records, which is why bKeep tests q.
  if (!q) q = pPrinterData->GetMDRecord(MD_SECTION_PDL_QUALITY, 0);
  // The current quality mode survives when the header or class 11 asks for it, the mode flag is
  // set, and the quality record has exactly one slot. In other cases the mode goes to 3.
  const bool bKeep = (header.Has(kKeepsQualityClass) || c == kPdlClassKeepsQuality) &&
                     header.Has(kKeepsQualityMode) && q &&
                     ReadMDField<WORD>(q, offsetof(MDPdlQualityRecord, wSlotCount)) == 1;

  // The watermark goes off, unless a security package block says off.
  if (PrivateBlockHeader* pMark = pPrinterData->FindPrivateBlock(kBlockIdWatermark, 0)) {
    WatermarkBlock w;
    if (pMark->dwSize >= sizeof(w)) {
      std::memcpy(&w, pMark, sizeof(w));
      const PrivateBlockHeader* pSec = pPrinterData->FindPrivateBlock(kBlockIdSecurityPackage, 0);
      bool bSecOff = false;
      if (pSec && pSec->dwSize >= sizeof(SecurityPackageBlock)) {
        SecurityPackageBlock sec;
        std::memcpy(&sec, pSec, sizeof(sec));
        bSecOff = sec.bSecurityOn == 0;
      }
      // A security block that is missing or too short does not hold the watermark on; it goes off
      // then as well.
      if (w.Enabled != 0 && !bSecOff) {
        w.Enabled = 0;
        std::memcpy(pMark, &w, sizeof(w));
      }
    }
  }

  p->dwFlags &= ~((1u << 4) | kLeanPrintMask);
  p->dwResolution = 600;
  p->dwResolutionFlags &= ~1u;
  p->wQualityIdx = ReadMDField<WORD>(pModel, kHeaderDefaultQualityWord);
  p->dwResolutionIdx = 2;
  // Reads one of four neighbouring words starting at wKindHigh, so slot 3 lies six bytes further
  // on. Call it with q set and m from 0 to 3.
  auto kindOf = [q](INT m) { return ReadMDField<WORD>(q, offsetof(MDPdlQualityRecord, wKindHigh) + 2 * m); };
  if (!bKeep) {
    p->dwQualityMode = 3;
    p->dwCustomResolution = 600;
    p->bCustomFast1200 = 0;
    p->LeanPrint.bLevel = 0;
    p->bCustomSmoothing = 0;
  } else if (q) {
    const LONG m = p->dwQualityMode;
    // A current mode whose kind is 2 stays; otherwise the first slot of kind 2 is taken. With
    // kinds 1, 2, 2, 0, mode 2 stays and mode 0 becomes 1. If no slot has kind 2, the mode is
    // unchanged. The range test comes first so that kindOf stays within the four slots.
    if (!(m >= 0 && m <= 3 && kindOf(m) == 2)) {
      for (INT i = 0; i <= 3; ++i) {
        if (kindOf(i) == 2) {
          p->dwQualityMode = i;
          break;
        }
      }
    }
  } else {
    p->dwQualityMode = -1;
  }

  if (header.Has(model_header::kQualityCodes)) {
    const WORD idx = p->wQualityIdx;
    // The header words are signed but the index is a WORD, so both are compared as 16-bit
    // patterns: -1 in the header equals an index of 0xFFFF.
    auto value = [pModel](int i) { return static_cast<WORD>(ReadMDField<SHORT>(pModel, kHeaderQualityValues + 2 * i)); };
    if (idx == value(0)) {
      pDevMode->dmPrintQuality = -4;
    } else if (idx == value(1)) {
      pDevMode->dmPrintQuality = -3;
    } else if (idx == value(2)) {
      pDevMode->dmPrintQuality = -2;
    }
    // Stands apart from the chain above and so has the last word: an index equal to both value(0)
    // and value(3) ends as -1. With no match at all, dmPrintQuality keeps its old value.
    if (idx == value(3)) pDevMode->dmPrintQuality = -1;
  } else {
    pDevMode->dmPrintQuality = 600;
    pDevMode->dmYResolution = 600;
  }

  p->sMonoBrightness = 0;
  p->sMonoContrast = 0;
  p->ColorAdj.nHue = 0;
  p->ColorAdj.fHueRed = 0.0f;
  p->ColorAdj.fHueYellow = 0.0f;
  p->ColorAdj.fHueGreen = 0.0f;
  p->ColorAdj.fHueCyan = 0.0f;
  p->ColorAdj.fHueBlue = 0.0f;
  p->ColorAdj.fHueMagenta = 0.0f;
  p->ColorAdj.fLightness = 0.0f;
  p->ColorAdj.fContrast = 0.0f;
  p->ColorAdj.fSaturation = 0.0f;
  p->ColorAdj.fRed = 0.0f;
  p->ColorAdj.fGreen = 0.0f;
  p->ColorAdj.fBlue = 0.0f;
  // Sets bits 0 and 1 and clears bits 2 to 4, so 0x1C becomes 0x03; higher bits are kept.
  p->ColorAdj.dwMode = (p->ColorAdj.dwMode | 0x3u) & ~0x1Cu;
  p->ColorAdj.nSample = 2;
  p->ColorAdj.nCustomId = 0;
  // Bits 4-7 become 3 and the others stay: 0x00F2 turns into 0x0032.
  p->MonitorSim.wTemperature = static_cast<WORD>((p->MonitorSim.wTemperature & ~0xF0u) | (3u << 4));
  p->MonitorSim.dwRedX = 640;
  p->MonitorSim.dwRedY = 330;
  p->MonitorSim.dwGreenX = 300;
  p->MonitorSim.dwGreenY = 600;
  p->MonitorSim.dwBlueX = 150;
  p->MonitorSim.dwBlueY = 60;
  p->MonitorSim.dwGamma = 22;

  // The same exchange of bits 1-3 for bit 0 as in RestoreColorMode, made here without first
  // testing bit 3.
  p->Color.dwColorCorrection = (p->Color.dwColorCorrection & ~0xEu) | 1u;
  pDevMode->dmICMMethod = DMICMMETHOD_NONE;
  p->Color.dwMonitorSimulation &= ~1u;
  p->Color.wInkSimulation = static_cast<WORD>((p->Color.wInkSimulation & ~0x7u) | 1u);
  p->Color.wMonitorProfile = static_cast<WORD>((p->Color.wMonitorProfile & ~0xFu) | 1u);

  const DWORD k = ColorClass(pModel);
  // Same table reset as in RestoreColorMode; keep the two lists of classes and ids alike.
  if ((k == 4 || k == 5 || k == 6) && (p->wColorTableId == 21 || p->wColorTableId == 100)) p->wColorTableId = 0;

  if (header.Has(model_header::kSecurityDropsStorageTen) && (p->dwJobRetention & 0xFFFFFu) == 10) {
    const WORD g = ReadMDField<WORD>(pModel, kHeaderGenerationWord);
    // Mode 10 survives when header bits 5-8 at 194 read 2 and the word g is 39 or at least 42; 40
    // and 41 do not qualify.
    const bool bKeepsTen = HeaderBits(pModel, 194, 5, 4) == 2 && (g == 39 || g >= 42);
    // Replaces the mode by 1 and clears bit 20 with it: 0x10000A becomes 0x1. Bits 21 and up are
    // kept.
    if (!bKeepsTen) p->dwJobRetention = (p->dwJobRetention & ~0xFFFFFu & ~(1u << 20)) | 1u;
  }
  return true;
}
