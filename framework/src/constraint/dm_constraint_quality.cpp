// Quality defaults, the default-state marks of the Basic (block 60000) and
// Imaging (block 60003) settings, paper sizes and the fit-to-page scale.
#define ZV_DEBUG_PREFIX "Jt User  : "
#include <cstddef>
#include <new>
#include <vector>

#include "dm_constraint_internal.h"
#include "framework/debug.h"
#include "framework/printer_common_data.h"

using namespace dmc;

namespace {

// The on-words: blocks 60000 and 60003 mark the Basic and Imaging settings
// as at their defaults, block 20000 the watermark.
constexpr DWORD kMarkOffset = offsetof(SecurityWatermarkBlock, dwOn);
// One offset serves all three block types below, so their on-words must share the same position;
// the build stops if a layout change moves one of them.
static_assert(kMarkOffset == offsetof(SecurityPackageBlock, bSecurityOn) && kMarkOffset == offsetof(WatermarkBlock, Enabled));
constexpr DWORD kPosterTilesOffset = offsetof(PosterBlock, dwTiling);
constexpr DWORD kCustomPaperEntrySize = 48;
// Compared and written in this order over the seven LONGs that start at MonitorSim.dwRedX, so the
// order must follow the field order there.
constexpr LONG kMonitorDefaults[] = {640, 330, 300, 600, 150, 60, 22};

// Byte offset in the PDL quality record of the word holding the quality index for a quality mode:
// modes 0 to 3 give 38, 40, 42 and 44. Anything else, such as -1, falls back to 38.
DWORD KindColumn(LONG nKind) { return (nKind >= 0 && nKind <= 3) ? 38u + 2u * static_cast<DWORD>(nKind) : 38u; }

// Resolution, fast mode, quality id and index of a quality index.
void SetQualityIndex(const Env& e, PDMAIN& p, DWORD q) {
  // Indexes 1 and 2 are both 600 dpi; only the fast bit tells them apart. An index above 3 changes
  // nothing at all.
  static constexpr DWORD kDpi[] = {1200, 600, 600, 300};
  if (q > 3) return;
  p.dwResolution = kDpi[q];
  SetBit(p.dwResolutionFlags, 0, q == 1);
  p.wQualityIdx = e.w.wQualityId[q];
  p.dwResolutionIdx = q;
}

// The quality id and index that follow from resolution and fast mode.
void QualityFromResolution(const Env& e, PDMAIN& p) {
  // Pairs without an index of their own, such as 1200 or 300 dpi with the fast bit set, leave the
  // id and index as they were.
  const bool bFast = Bit(p.dwResolutionFlags, 0);
  if (p.dwResolution == 1200 && !bFast) SetQualityIndex(e, p, 0);
  else if (p.dwResolution == 600) SetQualityIndex(e, p, bFast ? 1 : 2);
  else if (p.dwResolution == 300 && !bFast) SetQualityIndex(e, p, 3);
}

// The DEVMODE's print-quality code of pdMain's quality id (-4 .. -1).
void SetQualityCode(const Env& e, const PDMAIN& p, DEVMODEW* d) {
  static constexpr SHORT kCode[] = {-4, -3, -2};
  // The loop does not stop at a match, so if two table entries are equal the later one wins.
  // Without a match dmPrintQuality keeps its old value.
  for (int i = 0; i < 3; ++i)
    if (p.wQualityIdx == e.w.wQualityCode[i]) d->dmPrintQuality = kCode[i];
  if (p.wQualityIdx == e.w.wQualityCode[3]) d->dmPrintQuality = -1;
}

// Models without quality codes carry the dpi in both DEVMODE fields. The others get a negative
// code in dmPrintQuality, and dmYResolution is left alone. Resolution and quality id in PDMAIN
// must be set before this runs.
void SetDevModeQuality(const Env& e, const PDMAIN& p, DEVMODEW* d) {
  if (!e.w.Has(mh::kQualityCodes)) {
    d->dmPrintQuality = static_cast<SHORT>(p.dwResolution);
    d->dmYResolution = static_cast<SHORT>(p.dwResolution);
  } else {
    SetQualityCode(e, p, d);
  }
}

// Q: the PDL has a quality table of its own.
bool OwnQualityTable(const Env& e, const ModelDataRecord* r) {
  return (e.w.Has(mh::kQualityRecordResolution) || e.Pdl() == 11) && e.w.Has(mh::kQualityRecordLift) && r && ReadMDField<WORD>(r, 14) == 1;
}

// D: the settings are those the Basic and Imaging tabs call defaults.
bool AtDefaults(const Env& e, const PDMAIN& p, const DEVMODEW* d, const ModelDataRecord* r) {
  // The default quality is 600 dpi with the fast bit and flag bit 4 off, which is what
  // ApplyImagingDefaults writes. The values tested in this function and those written there have
  // to change together.
  if (Bit(p.dwFlags, 4) || p.dwResolution != 600 || Bit(p.dwResolutionFlags, 0)) return false;
  if (p.dwQualityMode == 3 && p.dwCustomResolution != 600) return false;
  if (!e.w.Has(mh::kQualityCodes)) {
    if (d->dmPrintQuality != 600 || d->dmYResolution != 600) return false;
  } else if (p.wQualityIdx != e.w.wQualityId[2]) {
    return false;
  }
  if (LeanPrintLevel(p) != 0) return false;
  // Without a quality table of its own, a PDL reaches the default only through custom mode 3. A
  // null record counts as having no table.
  if (!OwnQualityTable(e, r) && p.dwQualityMode != 3) return false;
  if (p.sMonoBrightness != 0 || p.sMonoContrast != 0 || p.ColorAdj.nHue != 0) return false;
  // Walks twelve FLOATs in a row from fHueRed on, so no other field may be put between them.
  const FLOAT* pFloats = &p.ColorAdj.fHueRed;
  for (int i = 0; i < 12; ++i)
    if (pFloats[i] != 0.0f) return false;
  if ((p.ColorAdj.dwMode & 0x1Fu) != 3u || p.ColorAdj.nCustomId != 0) return false;
  // Only bits 4 to 7 count here; the other bits of the word may hold anything.
  if (((p.MonitorSim.wTemperature >> 4) & 0xFu) != 3u) return false;
  const LONG* pMonitor = &p.MonitorSim.dwRedX;
  for (int i = 0; i < 7; ++i)
    if (pMonitor[i] != kMonitorDefaults[i]) return false;
  if ((p.Color.dwColorCorrection & 0xFu) != 1u || (p.Color.dwMonitorSimulation & 1u)) return false;
  if ((p.Color.wInkSimulation & 0x7u) != 1u || (p.Color.wMonitorProfile & 0xFu) != 1u) return false;
  const DWORD k = e.ModelKind();
  return !((k == 4 || k == 5 || k == 6) && (p.wColorTableId == 21 || p.wColorTableId == 100));
}

// After a mark was cleared: the quality of the printer's default settings.
void TakeQualityBack(CApiPrinterData* pd, const Env& e, PDMAIN& p, DEVMODEW* d, const ModelDataRecord* r,
                     bool bImaging, CDMConstraint* pChecker) {
  DEVMODEW* pDefault = pd->GetDefaultSettingFromRegW();
  const PDMAIN* pe = pDefault ? pChecker->FindMain(pDefault) : nullptr;
  if (!pe || !r) return;
  const PDMAIN& ed = *pe;
  // Goes on only while the quality is still the plain 600 dpi default. If the quality itself is
  // what the user changed, it must not be overwritten by the printer's settings.
  if (p.dwResolution != 600 || Bit(p.dwFlags, 4) || Bit(p.dwResolutionFlags, 0) || LeanPrintLevel(p)) return;
  const bool bQ = OwnQualityTable(e, r);
  if (!((!bQ && p.dwQualityMode == 3 && p.dwCustomResolution == 600) || (bQ && p.dwQualityMode != 3))) return;
  // One of the two DEVMODE fields at 600 is enough here, while AtDefaults wants both.
  const bool bAt600 = e.w.Has(mh::kQualityCodes) ? p.wQualityIdx == e.w.wQualityId[2]
                                        : (d->dmPrintQuality == 600 || d->dmYResolution == 600);
  if (!bAt600) return;
  // Mode -1 in the printer's defaults means none was chosen, so the record's word at 36 supplies
  // it.
  const LONG nKind = ed.dwQualityMode == -1 ? static_cast<LONG>(ReadMDField<WORD>(r, 36)) : ed.dwQualityMode;
  p.dwQualityMode = nKind;
  if (nKind >= 0 && nKind <= 2) {
    static constexpr DWORD kDpi[] = {1200, 600, 600, 300};
    // Imaging takes the quality from the model record: mode 1 reads the word at 40, and an index
    // of 1 there gives 600 dpi with the fast bit. Basic uses fixed meanings instead: mode 0 is
    // 1200 dpi, 1 is 600 fast, and 2 is 600 with lean print level 1.
    if (bImaging) {
      const WORD q = ReadMDField<WORD>(r, KindColumn(nKind));
      if (q <= 3) {
        p.dwResolution = kDpi[q];
        SetBit(p.dwResolutionFlags, 0, q == 1);
      }
      SetBit(p.dwFlags, 4, Bit(ed.dwFlags, 4));
      SetLeanPrint(p, LeanPrintLevel(ed));
    } else {
      p.dwResolution = nKind == 0 ? 1200 : 600;
      SetBit(p.dwResolutionFlags, 0, nKind == 1);
      SetBit(p.dwFlags, 4, true);
      SetLeanPrint(p, nKind == 2 ? 1 : 0);
    }
    // For models with quality codes the dpi put in dmPrintQuality is only provisional; the last
    // step of this function replaces it with the code where one matches.
    d->dmPrintQuality = static_cast<SHORT>(p.dwResolution);
    d->dmYResolution = static_cast<SHORT>(p.dwResolution);
  } else if (nKind == 3) {
    // Custom mode takes its values from the printer's default custom fields, not from the model
    // record.
    p.dwResolution = ed.dwCustomResolution;
    SetBit(p.dwResolutionFlags, 0, ed.bCustomFast1200 != 0);
    SetBit(p.dwFlags, 4, ed.bCustomSmoothing != 0);
    SetLeanPrint(p, ed.LeanPrint.bLevel);
    d->dmPrintQuality = static_cast<SHORT>(ed.dwCustomResolution);
    d->dmYResolution = static_cast<SHORT>(ed.dwCustomResolution);
  }
  // Must follow the branches above, since it derives the id and index from the resolution and fast
  // bit they set, and SetQualityCode below in turn reads that id.
  QualityFromResolution(e, p);
  p.dwCustomResolution = ed.dwCustomResolution;
  p.bCustomFast1200 = ed.bCustomFast1200;
  p.bCustomSmoothing = ed.bCustomSmoothing;
  p.LeanPrint.bLevel = ed.LeanPrint.bLevel;
  if (e.w.Has(mh::kQualityCodes)) SetQualityCode(e, p, d);
}

}  // namespace

// Loads the quality defaults the model data holds for the current PDL. Without a record for that
// PDL the settings stay untouched.
void CDMConstraint::ApplyPdlQualityDefaults(DEVMODEW* d) {
  const Env e(m_pPrinterData);
  PDMAIN* pMain = FindMain(d);
  CPrinterCommonData* pTables = GetModelTables();
  if (!pMain || !e.Ready() || !pTables) return;
  const ModelDataRecord* r = pTables->FindPdlQuality(e.Pdl());
  if (!r) return;
  PDMAIN& p = *pMain;
  // If the DEVMODE asks for another resolution than PDMAIN holds, the mode becomes custom (3)
  // instead of the record's default. A stored resolution of 1 passes as equal.
  const bool bSameDpi = static_cast<DWORD>(static_cast<LONG>(d->dmYResolution)) == p.dwResolution || p.dwResolution == 1;
  p.dwQualityMode = bSameDpi ? static_cast<LONG>(ReadMDField<WORD>(r, 36)) : 3;
  // Has to come before SetDevModeQuality, which copies the resolution or quality id set here into
  // the DEVMODE.
  SetQualityIndex(e, p, ReadMDField<WORD>(r, KindColumn(p.dwQualityMode)));
  SetBit(p.dwFlags, 4, true);
  SetLeanPrint(p, 0);
  SetDevModeQuality(e, p, d);
  p.dwProfileItem99 = e.Pdl();
  p.bCustomSmoothing = 1;
  p.LeanPrint.bLevel = 0;
  // The word at 44 is the column of mode 3, so the custom fields get the same quality that mode 3
  // would select. Index 1, for example, becomes 600 dpi with fast mode on; values above 3 leave
  // the resolution and fast fields as they are.
  switch (ReadMDField<WORD>(r, 44)) {
    case 0: p.dwCustomResolution = 1200; p.bCustomFast1200 = 0; break;
    case 1: p.dwCustomResolution = 600; p.bCustomFast1200 = 1; break;
    case 2: p.dwCustomResolution = 600; p.bCustomFast1200 = 0; break;
    case 3: p.dwCustomResolution = 300; p.bCustomFast1200 = 0; break;
    default: break;
  }
}

// Works in one direction only: a mark that is set is cleared once a setting leaves its default,
// and a mark of 0 ends the call early. Nothing here sets the mark again.
void CDMConstraint::UpdateBasicDefaultFlag(DEVMODEW* d) {
  const Env e(m_pPrinterData);
  PDMAIN* pMain = FindMain(d);
  PrivateBlockHeader* pBasic = FindPrivateBlock(d, kBlockIdSecurityWatermark, 0);
  DWORD dwMark = 0;
  if (!pMain || !e.Ready() || !BlockDword(pBasic, kMarkOffset, &dwMark) || dwMark == 0) return;
  PDMAIN& p = *pMain;
  CPrinterCommonData* pTables = GetModelTables();
  const ModelDataRecord* r = pTables ? pTables->FindPdlQuality(e.Pdl()) : nullptr;
  // The tile count starts as no tiling because the result of reading the poster block is not
  // checked below.
  DWORD dwWatermark = 0, dwTiles = kPosterNoTiling;
  const bool bWatermarkOn = BlockDword(FindPrivateBlock(d, kBlockIdWatermark, 0), kMarkOffset, &dwWatermark) &&
                            dwWatermark == 1;
  BlockDword(FindPrivateBlock(d, kBlockIdPoster, 0), kPosterTilesOffset, &dwTiles);
  // Horizontal and vertical percent as UpdateFitScale packs them, 12 bits each from bits 7 and 19.
  // Unless bit 31 is set, the smaller must be 100: 100 and 129 pass, 95 and 100 do not.
  const DWORD H = (p.dwPrintSize >> 7) & 0xFFFu, V = (p.dwPrintSize >> 19) & 0xFFFu;
  const bool bKeep = AtDefaults(e, p, d, r) && p.Nup.wPagesPerSheet == 1 && Bit(p.dwFlags, 17) &&
                     (Bit(p.dwPrintSize, 31) || (H < V ? H : V) == 100) && p.Scale.wScalePercent == 100 &&
                     !BookletOn(p) && !bWatermarkOn && dwTiles == kPosterNoTiling;
  if (bKeep) return;
  PutBlockDword(pBasic, kMarkOffset, 0);
  TakeQualityBack(m_pPrinterData, e, p, d, r, false, this);
}

// The same one-way check as for Basic, but page layout, scaling, booklet and poster play no part.
// Passing true makes TakeQualityBack read the quality from the model record.
void CDMConstraint::UpdateImagingDefaultFlag(DEVMODEW* d) {
  const Env e(m_pPrinterData);
  PDMAIN* pMain = FindMain(d);
  PrivateBlockHeader* pImaging = FindPrivateBlock(d, kBlockIdSecurityPackage, 0);
  DWORD dwMark = 0;
  if (!pMain || !e.Ready() || !BlockDword(pImaging, kMarkOffset, &dwMark) || dwMark == 0) return;
  PDMAIN& p = *pMain;
  CPrinterCommonData* pTables = GetModelTables();
  const ModelDataRecord* r = pTables ? pTables->FindPdlQuality(e.Pdl()) : nullptr;
  DWORD dwWatermark = 0;
  const bool bWatermarkOn = BlockDword(FindPrivateBlock(d, kBlockIdWatermark, 0), kMarkOffset, &dwWatermark) &&
                            dwWatermark == 1;
  if (AtDefaults(e, p, d, r) && !bWatermarkOn) return;
  PutBlockDword(pImaging, kMarkOffset, 0);
  TakeQualityBack(m_pPrinterData, e, p, d, r, true, this);
}

// Puts the imaging settings at the values AtDefaults tests and switches off an active watermark.
// The default marks of the Basic and Imaging blocks are not written here.
void CDMConstraint::ApplyImagingDefaults(DEVMODEW* d) {
  const Env e(m_pPrinterData);
  PDMAIN* pMain = FindMain(d);
  if (!pMain || !e.Ready()) return;
  PDMAIN& p = *pMain;
  PrivateBlockHeader* pWatermark = FindPrivateBlock(d, kBlockIdWatermark, 0);
  DWORD dwWatermark = 0;
  if (BlockDword(pWatermark, kMarkOffset, &dwWatermark) && dwWatermark == 1) PutBlockDword(pWatermark, kMarkOffset, 0);

  SetBit(p.dwFlags, 4, false);
  SetLeanPrint(p, 0);
  p.dwResolution = 600;
  SetBit(p.dwResolutionFlags, 0, false);
  p.wQualityIdx = e.w.wQualityId[2];
  p.dwResolutionIdx = 2;
  CPrinterCommonData* pTables = GetModelTables();
  const ModelDataRecord* r = pTables ? pTables->FindPdlQuality(e.Pdl()) : nullptr;
  if (!r) {
    p.dwQualityMode = -1;
  } else if (!OwnQualityTable(e, r)) {
    p.dwQualityMode = 3;
    p.dwCustomResolution = 600;
    p.bCustomFast1200 = 0;
    p.bCustomSmoothing = 0;
    p.LeanPrint.bLevel = 0;
  } else if (!(p.dwQualityMode >= 0 && p.dwQualityMode <= 3 && ReadMDField<WORD>(r, KindColumn(p.dwQualityMode)) == 2)) {
    for (LONG k = 0; k <= 3; ++k)
      if (ReadMDField<WORD>(r, KindColumn(k)) == 2) {
        p.dwQualityMode = k;
        break;
      }
  }
  if (e.w.Has(mh::kQualityCodes)) {
    SetQualityCode(e, p, d);
  } else {
    d->dmPrintQuality = 600;
    d->dmYResolution = 600;
  }

  p.sMonoBrightness = 0;
  p.sMonoContrast = 0;
  // Clears a fixed run of bytes from nHue on, so it depends on the field order of PDMAIN. The
  // colour mode, sample and custom id get their own values afterwards.
  std::memset(reinterpret_cast<BYTE*>(&p) + offsetof(PDMAIN, ColorAdj.nHue), 0, 52);
  p.ColorAdj.dwMode = (p.ColorAdj.dwMode & ~0x1Fu) | 0x3u;
  p.ColorAdj.nSample = 2;
  p.ColorAdj.nCustomId = 0;
  // Replaces bits 4 to 7 by 3 and keeps the rest: 0x1257 becomes 0x1237.
  p.MonitorSim.wTemperature = static_cast<WORD>((p.MonitorSim.wTemperature & ~0xF0u) | 0x30u);
  LONG* pMonitor = &p.MonitorSim.dwRedX;
  for (int i = 0; i < 7; ++i) pMonitor[i] = kMonitorDefaults[i];
  p.Color.dwColorCorrection = (p.Color.dwColorCorrection & ~0xFu) | 0x1u;
  d->dmICMMethod = DMICMMETHOD_NONE;
  p.Color.dwMonitorSimulation &= ~1u;
  p.Color.wInkSimulation = static_cast<WORD>((p.Color.wInkSimulation & ~0x7u) | 0x1u);
  p.Color.wMonitorProfile = static_cast<WORD>((p.Color.wMonitorProfile & ~0xFu) | 0x1u);
  const DWORD k = e.ModelKind();
  if ((k == 4 || k == 5 || k == 6) && (p.wColorTableId == 21 || p.wColorTableId == 100)) p.wColorTableId = 0;
}

// ---- Paper sizes and the fit scale -----------------------------------------------

DWORD CDMConstraint::GetFitScale(DEVMODEW* d, WORD wDestIndex, DWORD* pdwHorizontal, DWORD* pdwVertical,
                                 bool bForceSize) {
  if (pdwHorizontal) *pdwHorizontal = 0;
  if (pdwVertical) *pdwVertical = 0;
  const Env e(m_pPrinterData);
  PDMAIN* pMain = FindMain(d);
  if (!pMain || !e.pd) return 0;
  const PDMAIN& p = *pMain;
  const WORD wSource = p.Paper.wPaperSizeIdx;
  const INT nSizes = e.Count(MD_SECTION_MEDIA_SIZE);
  const DWORD N = nSizes > 0 ? static_cast<DWORD>(nSizes) : 0;
  const ModelDataRecord* pFirst21 = e.Record(MD_SECTION_MEDIA_SIZE_PDL, 0);
  const INT n21 = e.Count(MD_SECTION_MEDIA_SIZE_PDL);
  WORD wPdl = e.Pdl();
  if (wPdl == 13) wPdl = 0;

  // Portrait width, length and landscape width, length of an index.
  auto sizes = [&](DWORD dwIndex, LONG out[4]) {
    // Starts with the first PDL size record, which stays in force when no record matches or a
    // custom paper can't be read.
    out[0] = ReadMDField<WORD>(pFirst21, 20);
    out[1] = ReadMDField<WORD>(pFirst21, 22);
    out[2] = ReadMDField<WORD>(pFirst21, 28);
    out[3] = ReadMDField<WORD>(pFirst21, 30);
    if (dwIndex < N) {
      const ModelDataRecord* pSize = e.Record(MD_SECTION_MEDIA_SIZE, dwIndex);
      // The PDL's own measures are used only when both papers are model papers. If one is custom,
      // or bForceSize is set, a model paper takes its plain size, so both sides are measured the
      // same way.
      if (!bForceSize && wSource < N && wDestIndex < N) {
        const WORD wCode = ReadMDField<WORD>(pSize, 16);
        for (INT i = 0; i < n21; ++i) {
          const ModelDataRecord* r = e.Record(MD_SECTION_MEDIA_SIZE_PDL, static_cast<DWORD>(i));
          if (!r || ReadMDField<WORD>(r, 12) != wPdl || ReadMDField<WORD>(r, 14) != wCode) continue;
          out[0] = ReadMDField<WORD>(r, 20);
          out[1] = ReadMDField<WORD>(r, 22);
          out[2] = ReadMDField<WORD>(r, 28);
          out[3] = ReadMDField<WORD>(r, 30);
          break;
        }
      } else if (pSize) {
        out[0] = ReadMDField<SHORT>(pSize, 24);
        out[1] = ReadMDField<SHORT>(pSize, 26);
        // Plain sizes have no landscape pair of their own, so width and length are swapped.
        out[2] = out[1];
        out[3] = out[0];
      }
      return;
    }
    BYTE record[kCustomPaperEntrySize] = {};
    if (!GetCustomPaperRecord(dwIndex - N, record)) return;
    DWORD w = 0, l = 0, unit = 0;
    std::memcpy(&w, record + 32, 4);
    std::memcpy(&l, record + 36, 4);
    std::memcpy(&unit, record + 40, 4);
    // Unit 0 holds hundredths of an inch and is turned into rounded millimetres: 850 by 1100
    // becomes 216 by 279.
    if (unit == 0) {
      w = static_cast<DWORD>(w / 100.0 * 25.4 + 0.5);
      l = static_cast<DWORD>(l / 100.0 * 25.4 + 0.5);
    }
    out[0] = static_cast<LONG>(w);
    out[1] = static_cast<LONG>(l);
    out[2] = out[1];
    out[3] = out[0];
  };
  LONG src[4] = {}, dst[4] = {};
  sizes(wSource, src);
  sizes(wDestIndex, dst);
  // Selects the portrait or landscape pair in both arrays; any orientation but portrait counts as
  // landscape.
  const int i = d->dmOrientation == DMORIENT_PORTRAIT ? 0 : 2;
  // A source size of 0 (not in sound model data) keeps the page at 100 %.
  const DWORD dwH = src[i] > 0 ? static_cast<DWORD>(static_cast<double>(dst[i]) / src[i] * 100.0) : 100;
  const DWORD dwV = src[i + 1] > 0 ? static_cast<DWORD>(static_cast<double>(dst[i + 1]) / src[i + 1] * 100.0) : 100;
  if (pdwHorizontal) *pdwHorizontal = dwH;
  if (pdwVertical) *pdwVertical = dwV;
  // The smaller percent lets the page fit both ways. From 210 by 297 to 216 by 279 the truncated
  // results are 102 and 93, so 93 is returned.
  return dwH < dwV ? dwH : dwV;
}

DWORD CDMConstraint::UpdateFitScale(DEVMODEW* d) {
  PDMAIN* p = FindMain(d);
  if (!p) return 0;
  DWORD dwH = 0, dwV = 0;
  const DWORD dwSmaller = GetFitScale(d, p->Paper.wDestPaperSizeIdx, &dwH, &dwV, false);
  // Replaces only the two 12-bit percent fields; bits 0 to 6 and bit 31 survive. A field holds at
  // most 4095.
  p->dwPrintSize = (p->dwPrintSize & ~((0xFFFu << 7) | (0xFFFu << 19))) | ((dwH & 0xFFFu) << 7) | ((dwV & 0xFFFu) << 19);
  return dwSmaller;
}

bool CDMConstraint::GetCustomPaperRecord(DWORD dwIndex, BYTE* pRecord48) {
  if (!m_pPrinterData || !pRecord48) return false;
  bool bUser = false;
  if (m_pPrinterData->IsThisClient()) {
    const PrivateBlockHeader* pCurrent = m_pPrinterData->GetMainPrivateData();
    // The size is tested before the cast, so the per-user flag is not read from a block too short
    // to contain it.
    bUser = pCurrent && pCurrent->dwSize >= kPdMainSize &&
            reinterpret_cast<const PDMAIN*>(pCurrent)->bCustomSizesPerUser != 0;
  }
  auto read = [&](LPCSTR name, LPVOID pData, LPDWORD pcb) {
    return bUser ? m_pPrinterData->GetUserReg(name, pData, pcb) : m_pPrinterData->GetPrinterRegData(name, pData, pcb);
  };
  DWORD dwCount = 0, cb = sizeof(dwCount);
  if (!read("JtCPSCount", &dwCount, &cb) || dwCount == 0 || dwIndex >= dwCount) return false;
  DWORD cbData = 0;
  // Asks for the size only. If the call fails and cbData stays 0, the entry check below ends the
  // function.
  read("JtCPSData", nullptr, &cbData);
  // Only whole entries the value holds; a count beyond them is cut.
  const ULONGLONG cbWanted = static_cast<ULONGLONG>(dwCount) * kCustomPaperEntrySize;
  const DWORD cbRead = static_cast<DWORD>(cbWanted < cbData ? cbWanted : cbData);
  if (cbRead / kCustomPaperEntrySize <= dwIndex) return false;
  std::vector<BYTE> data;
  try {
    data.assign(cbData, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  DWORD cbGot = cbData;
  if (!read("JtCPSData", data.data(), &cbGot)) return false;
  // The value may have shrunk since its size was asked.
  if (cbGot < cbRead) return false;
  std::memcpy(pRecord48, data.data() + static_cast<size_t>(dwIndex) * kCustomPaperEntrySize, kCustomPaperEntrySize);
  return true;
}

SHORT CDMConstraint::GetDefaultPaperCode(DEVMODEW* d) {
  const PDMAIN* p = FindMain(d);
  if (!p) return DMPAPER_LETTER;
  // Language 1033 is US English; without printer data the answer is A4.
  if (p->wDefaultPaper == 0) return m_pPrinterData && m_pPrinterData->GetLanguageId() == 1033 ? DMPAPER_LETTER : DMPAPER_A4;
  if (p->wDefaultPaper == 1) return DMPAPER_ENV_DL;
  return -1;
}

WORD CDMConstraint::FindPaperSizeIndex(DEVMODEW* d) {
  const Env e(m_pPrinterData);
  if (!d) return 0;
  const INT n = e.Count(MD_SECTION_MEDIA_SIZE);
  for (INT i = 0; i < n; ++i) {
    const ModelDataRecord* r = e.Record(MD_SECTION_MEDIA_SIZE, static_cast<DWORD>(i));
    if (r && ReadMDField<SHORT>(r, 16) == d->dmPaperSize) return static_cast<WORD>(i);
  }
  // 0 is also the index of the first size, so a caller can't tell a miss from a match there.
  return 0;
}
