// The difference lists of an exported profile: its DEVMODE told as the
// fields that differ from the exporting printer's default DEVMODE, and
// applying them to the reading printer's default (jtprofzvp.h).
#include <algorithm>
#include <cstring>
#include <iterator>

#include "framework/debug.h"
#include "framework/pdmain.h"
#include "framework/private_block.h"
#include "profiles/jtprofzvp.h"

namespace zv::profiles {

namespace {

#define ZV_DM(field) static_cast<WORD>(offsetof(DEVMODEW, field))
#define ZV_PM(field) static_cast<WORD>(offsetof(PDMAIN, field))

constexpr FixedItemKind NA = FixedItemKind::kNotApplied;
constexpr FixedItemKind W = FixedItemKind::kWord;
constexpr FixedItemKind S = FixedItemKind::kShort;
constexpr FixedItemKind D = FixedItemKind::kDword;
constexpr FixedItemKind BOOL1 = FixedItemKind::kBool;
constexpr FixedItemKind BYTE8 = FixedItemKind::kByte;
constexpr FixedItemKind BITS = FixedItemKind::kBits;
constexpr ItemArea PUB = ItemArea::kPublic;
constexpr ItemArea MAIN = ItemArea::kMain;

// Section 1, in the order written: code, area, offset, width, kind, mask,
// shift, whether a section 2 item sets the field instead.
constexpr FixedItemRow kFixedItems[] = {
    {1, PUB, ZV_DM(dmSpecVersion), 2, NA, 0, 0, false},
    {2, PUB, ZV_DM(dmDriverVersion), 2, NA, 0, 0, false},
    {3, PUB, ZV_DM(dmSize), 2, NA, 0, 0, false},
    {4, PUB, ZV_DM(dmDriverExtra), 2, NA, 0, 0, false},
    {5, PUB, ZV_DM(dmFields), 4, NA, 0, 0, false},
    {6, PUB, ZV_DM(dmOrientation), 2, S, 0, 0, false},
    {7, PUB, ZV_DM(dmPaperSize), 2, S, 0, 0, false},
    {8, PUB, ZV_DM(dmPaperLength), 2, S, 0, 0, false},
    {9, PUB, ZV_DM(dmPaperWidth), 2, S, 0, 0, false},
    {10, PUB, ZV_DM(dmScale), 2, S, 0, 0, false},
    {11, PUB, ZV_DM(dmCopies), 2, S, 0, 0, false},
    {12, PUB, ZV_DM(dmDefaultSource), 2, S, 0, 0, false},
    {13, PUB, ZV_DM(dmPrintQuality), 2, S, 0, 0, false},
    {14, PUB, ZV_DM(dmColor), 2, S, 0, 0, false},
    {15, PUB, ZV_DM(dmDuplex), 2, S, 0, 0, false},
    {16, PUB, ZV_DM(dmYResolution), 2, S, 0, 0, false},
    {17, PUB, ZV_DM(dmTTOption), 2, S, 0, 0, false},
    {18, PUB, ZV_DM(dmCollate), 2, S, 0, 0, false},
    {20, PUB, ZV_DM(dmICMMethod), 4, D, 0, 0, false},
    {21, PUB, ZV_DM(dmICMIntent), 4, D, 0, 0, false},
    {22, PUB, ZV_DM(dmMediaType), 4, D, 0, 0, false},
    {23, PUB, ZV_DM(dmDitherType), 4, D, 0, 0, false},
    {32, MAIN, ZV_PM(bOneCopyPageCount), 1, BOOL1, 0, 0, false},
    {35, MAIN, ZV_PM(wProfileItem35), 2, W, 0, 0, false},
    {63, MAIN, ZV_PM(Paper.wSourceIdx), 2, W, 0, 0, false},
    {64, MAIN, ZV_PM(Paper.wMediaTypeIdx), 2, W, 0, 0, false},
    {65, MAIN, ZV_PM(Paper.wPaperSizeIdx), 2, W, 0, 0, false},
    {68, MAIN, ZV_PM(wDefaultPaper), 2, W, 0, 0, false},
    {70, MAIN, ZV_PM(wOutputBin), 2, W, 0, 0, false},
    {71, MAIN, ZV_PM(wQualityIdx), 2, W, 0, 0, false},
    {85, MAIN, ZV_PM(Vmb.bProfileItem85), 1, BOOL1, 0, 0, false},
    {86, MAIN, ZV_PM(Vmb.bListGiven), 1, BOOL1, 0, 0, false},
    {88, MAIN, ZV_PM(wProfileItem88), 2, W, 0, 0, false},
    {89, MAIN, ZV_PM(sMonoBrightness), 2, S, 0, 0, false},
    {90, MAIN, ZV_PM(sMonoContrast), 2, S, 0, 0, false},
    {92, MAIN, ZV_PM(wProfileItem92), 2, W, 0, 0, false},
    {96, MAIN, ZV_PM(dwResolution), 4, D, 0, 0, false},
    {97, MAIN, ZV_PM(dwCustomResolution), 4, D, 0, 0, false},
    {98, MAIN, ZV_PM(dwQualityMode), 4, D, 0, 0, false},
    {99, MAIN, ZV_PM(dwProfileItem99), 4, D, 0, 0, false},
    {100, MAIN, ZV_PM(bCustomFast1200), 1, BOOL1, 0, 0, false},
    {101, MAIN, ZV_PM(bCustomSmoothing), 1, BOOL1, 0, 0, false},
    {102, MAIN, ZV_PM(LeanPrint.bLevel), 1, BYTE8, 0, 0, false},
    {104, MAIN, ZV_PM(ColorAdj.nCustomId), 4, D, 0, 0, false},
    {106, MAIN, ZV_PM(dwMarginShiftCompanion), 4, BITS, 0x0000000Fu, 0, false},
    {110, MAIN, ZV_PM(wPdlId), 2, W, 0, 0, false},
    {111, MAIN, ZV_PM(wColorTableId), 2, W, 0, 0, false},
    {126, MAIN, ZV_PM(wPdlOptions), 2, BITS, 0x1u, 0, false},
    {127, MAIN, ZV_PM(bNoApplicationName), 1, BITS, 0x1u, 0, false},
    {128, MAIN, ZV_PM(wAskJobId), 2, BITS, 0x1u, 0, false},
    {206, MAIN, ZV_PM(wPrintNotify), 2, BITS, 0x4u, 2, false},
    {212, MAIN, ZV_PM(bListEnhancement), 1, BOOL1, 0, 0, false},
    {214, MAIN, ZV_PM(wMoirePrevention), 2, W, 0, 0, true},
    {213, MAIN, ZV_PM(wSuperResolution), 2, W, 0, 0, true},
    {115, MAIN, ZV_PM(dwFlags), 4, BITS, 0x08000000u, 27, false},
};

// Section 2, in the order written (after item 19, before the item 201
// blocks): code, pdMain offset, length.
constexpr VariableItemRow kVariableItems[] = {
    {31, ZV_PM(dwFlags), 4},
    {33, ZV_PM(wDestGeometry), 20},
    {34, ZV_PM(wSourceGeometry), 20},
    {36, ZV_PM(Duplex.wFlags), 4},
    {37, ZV_PM(Booklet.wFlags), 8},
    {38, ZV_PM(dwDeviceCover), 12},
    {39, ZV_PM(dwDeviceInsert), 20},
    {40, ZV_PM(dwSeparator), 8},
    {41, ZV_PM(Cover.dwFlags), 12},
    {216, ZV_PM(BackCover.wMediaType), 4},
    {42, ZV_PM(Insert.dwFlags), 20},
    {43, ZV_PM(Interleave.dwFlags), 8},
    {51, ZV_PM(JobName.bCustomJobName), 84},
    {52, ZV_PM(dwJobRetention), 12},
    {53, ZV_PM(JobStorage.dwAltMode), 4},
    {54, ZV_PM(dwJobProcess), 16},
    {61, ZV_PM(CustomPaper.dwWidth), 48},
    {62, ZV_PM(DestCustomPaper.dwWidth), 48},
    {66, ZV_PM(Paper.wDestPaperSizeIdx), 12},
    {67, ZV_PM(bProfileItem67), 8},
    {69, ZV_PM(wMailbox), 2},
    {72, ZV_PM(Color.wColorMode), 2},
    {73, ZV_PM(Color.dwColorCorrection), 16},
    {74, ZV_PM(Color.wFlags), 2},
    {81, ZV_PM(Staple.wStaple), 2},
    {82, ZV_PM(Punch.wPunch), 2},
    {83, ZV_PM(wCopies), 8},
    {84, ZV_PM(Vmb.dwBoxBits), 32},
    {87, ZV_PM(Barcode.dwFlags), 4},
    {91, ZV_PM(bProfileItem91), 4},
    {93, ZV_PM(Nup.wPagesPerSheet), 12},
    {94, ZV_PM(fEffectiveScale), 12},
    {95, ZV_PM(dwResolutionIdx), 8},
    {103, ZV_PM(ColorAdj.dwMode), 60},
    {105, ZV_PM(MonitorSim.wTemperature), 32},
    {107, ZV_PM(Graphics.wFlags), 2},
    {108, ZV_PM(dwHalftoneFlags), 20},
    {109, ZV_PM(dwMarginShiftCompanion), 4},
    {112, ZV_PM(wStatusNotify), 144},
    {113, ZV_PM(Binding.dGutter), 8},
    {114, ZV_PM(Binding.dGutterY), 8},
    {116, ZV_PM(wFeedingEdge), 4},
    {117, ZV_PM(Trapping.wLevel), 2},
    {119, ZV_PM(bHalfSpeed), 1},
    {118, ZV_PM(bJobNameOverwrite), 1},
    {120, ZV_PM(bPreview), 1},
    {121, ZV_PM(bImageCompression), 1},
    {122, ZV_PM(wFullBleed), 2},
    {123, ZV_PM(Fold.dwFold), 4},
    {215, ZV_PM(dwFold2), 4},
    {202, ZV_PM(wOverPrint), 2},
    {213, ZV_PM(wSuperResolution), 2},
    {214, ZV_PM(wMoirePrevention), 2},
    {203, ZV_PM(TabPrintSettings), 164},
    {124, ZV_PM(wThinLine), 2},
    {125, ZV_PM(bBarcodeWidthAdjust), 1},
    {129, ZV_PM(bCarbonCopy), 200},
    {131, ZV_PM(bBatchCopy), 1448},
    {204, ZV_PM(bProfileItem204), 100},
    {205, ZV_PM(wInsertPages), 100},
    {207, ZV_PM(ChapterInsert.dwFlags), 204},
    {208, ZV_PM(JobNameEx.szCustomJobNameEx), 260},
    {209, ZV_PM(dwDualColor), 4},
    {210, ZV_PM(bCustomSizesPerUser), 1},
    {211, ZV_PM(bProfilesPerUser), 1},
};

#undef ZV_DM
#undef ZV_PM

constexpr DWORD kFormNameBytes = sizeof(DEVMODEW::dmFormName);

// A view of a DEVMODE's public part and pdMain, each only as far as it is
// really there.
struct DevModeView {
  BYTE* pPublic = nullptr;
  DWORD cbPublic = 0;
  BYTE* pMain = nullptr;
  DWORD cbMain = 0;
  BYTE* pArea = nullptr;
  DWORD cbArea = 0;

  BYTE* Field(ItemArea area, DWORD off, DWORD cb) const {
    if (area == ItemArea::kPublic) return off + cb <= cbPublic ? pPublic + off : nullptr;
    return pMain && off + cb <= cbMain ? pMain + off : nullptr;
  }
};

DevModeView View(const DEVMODEW* pDevMode, DWORD cb) {
  DevModeView v;
  if (!pDevMode || cb < offsetof(DEVMODEW, dmFields)) return v;
  auto* p = reinterpret_cast<BYTE*>(const_cast<DEVMODEW*>(pDevMode));
  const DWORD cbPublic = pDevMode->dmSize;
  if (cbPublic > cb) return v;
  v.pPublic = p;
  v.cbPublic = cbPublic;
  const DWORD cbArea = std::min<DWORD>(pDevMode->dmDriverExtra, cb - cbPublic);
  v.pArea = p + cbPublic;
  v.cbArea = cbArea;
  DWORD cbMain = 0;
  v.pMain = MainBlockOf(const_cast<DEVMODEW*>(pDevMode), cb, &cbMain);
  v.cbMain = v.pMain ? cbMain : 0;
  return v;
}

DWORD ReadUnsigned(const BYTE* p, DWORD cb) {
  DWORD v = 0;
  std::memcpy(&v, p, std::min<DWORD>(cb, 4));
  return v;
}
void WriteUnsigned(BYTE* p, DWORD cb, DWORD v) { std::memcpy(p, &v, std::min<DWORD>(cb, 4)); }

// The value a section 1 item carries for a field.
INT ItemValue(const FixedItemRow& row, const BYTE* p) {
  const DWORD raw = ReadUnsigned(p, row.cbWidth);
  switch (row.kind) {
    case FixedItemKind::kShort: return static_cast<INT>(static_cast<SHORT>(raw & 0xFFFF));
    case FixedItemKind::kBits: return static_cast<INT>((raw & row.dwMask) >> row.bShift);
    default: return static_cast<INT>(raw);
  }
}

bool SameField(const FixedItemRow& row, const BYTE* a, const BYTE* b) {
  const DWORD va = ReadUnsigned(a, row.cbWidth);
  const DWORD vb = ReadUnsigned(b, row.cbWidth);
  if (row.kind == FixedItemKind::kBits) return (va & row.dwMask) == (vb & row.dwMask);
  return va == vb;
}

size_t FormNameChars(const BYTE* p) {
  size_t n = 0;
  while (n < kFormNameBytes / 2 && (p[2 * n] || p[2 * n + 1])) ++n;
  return n;
}

void PutItem(BYTE* pOut, DWORD* pcb, DWORD dwCode, const void* pData, DWORD cbData) {
  if (pOut) {
    std::memcpy(pOut + *pcb, &dwCode, 4);
    std::memcpy(pOut + *pcb + 4, &cbData, 4);
    if (cbData) std::memcpy(pOut + *pcb + 8, pData, cbData);
  }
  *pcb += kVariableItemHeaderSize + cbData;
}

const FixedItemRow* FindFixedRow(DWORD dwCode) {
  for (const auto& row : kFixedItems) {
    if (row.dwCode == dwCode) return &row;
  }
  return nullptr;
}
const VariableItemRow* FindVariableRow(DWORD dwCode) {
  for (const auto& row : kVariableItems) {
    if (row.dwCode == dwCode) return &row;
  }
  return nullptr;
}

}  // namespace

const FixedItemRow* FixedItemTable(size_t* pnRows) {
  if (pnRows) *pnRows = std::size(kFixedItems);
  return kFixedItems;
}
const VariableItemRow* VariableItemTable(size_t* pnRows) {
  if (pnRows) *pnRows = std::size(kVariableItems);
  return kVariableItems;
}

bool IsWholeDevMode(const DEVMODEW* pDevMode, DWORD cb) {
  if (!pDevMode || cb < offsetof(DEVMODEW, dmFields)) return false;
  return static_cast<uint64_t>(pDevMode->dmSize) + pDevMode->dmDriverExtra <= cb &&
         pDevMode->dmSize >= offsetof(DEVMODEW, dmFields);
}

BYTE* MainBlockOf(DEVMODEW* pDevMode, DWORD cb, DWORD* pcbMain) {
  if (pcbMain) *pcbMain = 0;
  if (!pDevMode || cb < offsetof(DEVMODEW, dmFields) || pDevMode->dmSize > cb) return nullptr;
  const DWORD cbArea = std::min<DWORD>(pDevMode->dmDriverExtra, cb - pDevMode->dmSize);
  if (cbArea < kPrivateBlockHeaderSize) return nullptr;
  BYTE* pArea = reinterpret_cast<BYTE*>(pDevMode) + pDevMode->dmSize;
  PrivateBlockHeader h;
  std::memcpy(&h, pArea, sizeof(h));
  if (h.dwSignature != kPrivateBlockSignature || h.wMainID != kBlockIdMain || h.dwSize < kPrivateBlockHeaderSize ||
      h.dwSize > cbArea)
    return nullptr;
  if (pcbMain) *pcbMain = h.dwSize;
  return pArea;
}

const BYTE* MainBlockOf(const DEVMODEW* pDevMode, DWORD cb, DWORD* pcbMain) {
  return MainBlockOf(const_cast<DEVMODEW*>(pDevMode), cb, pcbMain);
}

BYTE* GetPlugInAddr(DEVMODEW* pDevMode, DWORD cb, WORD wBlockId, WORD wSubId, DWORD* pcbBlock) {
  if (pcbBlock) *pcbBlock = 0;
  if (!IsWholeDevMode(pDevMode, cb)) return nullptr;
  BYTE* pArea = reinterpret_cast<BYTE*>(pDevMode) + pDevMode->dmSize;
  const DWORD cbArea = pDevMode->dmDriverExtra;
  DWORD off = 0;
  while (static_cast<uint64_t>(off) + kPrivateBlockHeaderSize <= cbArea) {
    PrivateBlockHeader h;
    std::memcpy(&h, pArea + off, sizeof(h));
    if (h.dwSignature != kPrivateBlockSignature || h.dwSize < kPrivateBlockHeaderSize ||
        static_cast<uint64_t>(off) + h.dwSize > cbArea)
      return nullptr;
    if (h.wMainID == wBlockId && h.wSubID == wSubId) {
      if (pcbBlock) *pcbBlock = h.dwSize;
      return pArea + off;
    }
    off += h.dwSize;
  }
  return nullptr;
}

DWORD EncodeFixedItems(const DEVMODEW* pDefault, const DEVMODEW* pProfile, BYTE* pOut) {
  if (!pDefault || !pProfile) return 0;
  const DevModeView d = View(pDefault, static_cast<DWORD>(pDefault->dmSize) + pDefault->dmDriverExtra);
  const DevModeView p = View(pProfile, static_cast<DWORD>(pProfile->dmSize) + pProfile->dmDriverExtra);
  DWORD cb = 0;
  for (const auto& row : kFixedItems) {
    const BYTE* pd = d.Field(row.area, row.wOffset, row.cbWidth);
    const BYTE* pp = p.Field(row.area, row.wOffset, row.cbWidth);
    if (!pd || !pp || SameField(row, pd, pp)) continue;
    if (pOut) {
      const INT value = ItemValue(row, pp);
      std::memcpy(pOut + cb, &row.dwCode, 4);
      std::memcpy(pOut + cb + 4, &value, 4);
    }
    cb += kFixedItemSize;
  }
  return cb;
}

DWORD EncodeVariableItems(const DEVMODEW* pDefault, const DEVMODEW* pProfile, BYTE* pOut) {
  if (!pDefault || !pProfile) return 0;
  const DevModeView d = View(pDefault, static_cast<DWORD>(pDefault->dmSize) + pDefault->dmDriverExtra);
  const DevModeView p = View(pProfile, static_cast<DWORD>(pProfile->dmSize) + pProfile->dmDriverExtra);
  DWORD cb = 0;
  const DWORD offForm = offsetof(DEVMODEW, dmFormName);
  const BYTE* pdForm = d.Field(ItemArea::kPublic, offForm, kFormNameBytes);
  const BYTE* ppForm = p.Field(ItemArea::kPublic, offForm, kFormNameBytes);
  if (pdForm && ppForm) {
    const size_t nd = FormNameChars(pdForm);
    const size_t np = FormNameChars(ppForm);
    if (nd != np || std::memcmp(pdForm, ppForm, 2 * np) != 0) {
      // Up to and including the terminator; a name that fills the field has none.
      const DWORD cbName = static_cast<DWORD>(std::min<size_t>(2 * (np + 1), kFormNameBytes));
      PutItem(pOut, &cb, kItemFormName, ppForm, cbName);
    }
  }
  for (const auto& row : kVariableItems) {
    const BYTE* pd = d.Field(ItemArea::kMain, row.wOffset, row.cbLength);
    const BYTE* pp = p.Field(ItemArea::kMain, row.wOffset, row.cbLength);
    if (!pd || !pp || std::memcmp(pd, pp, row.cbLength) == 0) continue;
    PutItem(pOut, &cb, row.dwCode, pp, row.cbLength);
  }
  if (p.pArea) {
    ForEachBlockAfterMain(p.pArea, p.cbArea, [&](const PrivateBlockHeader& h, const BYTE* pBlock) {
      PutItem(pOut, &cb, kItemPrivateBlock, pBlock, h.dwSize);
    });
  }
  return cb;
}

DifferenceResult ApplyDifferenceLists(DEVMODEW* pTarget, DWORD cbTarget, const BYTE* pSection1, DWORD cb1,
                                      const BYTE* pSection2, DWORD cb2) {
  DifferenceResult result;
  if (!pTarget || !IsWholeDevMode(pTarget, cbTarget)) return result;
  const DevModeView t = View(pTarget, cbTarget);
  if (!pSection1) cb1 = 0;
  if (!pSection2) cb2 = 0;

  if (cb1 % kFixedItemSize) result.bSectionTruncated = true;
  for (DWORD off = 0; off + kFixedItemSize <= cb1; off += kFixedItemSize) {
    DWORD dwCode = 0;
    INT value = 0;
    std::memcpy(&dwCode, pSection1 + off, 4);
    std::memcpy(&value, pSection1 + off + 4, 4);
    const FixedItemRow* row = FindFixedRow(dwCode);
    if (!row || row->kind == FixedItemKind::kNotApplied || row->bSection2Applies) continue;
    BYTE* pField = t.Field(row->area, row->wOffset, row->cbWidth);
    if (!pField) continue;
    const DWORD v = static_cast<DWORD>(value);
    switch (row->kind) {
      case FixedItemKind::kBool: WriteUnsigned(pField, 1, v ? 1u : 0u); break;
      case FixedItemKind::kBits: {
        const DWORD old = ReadUnsigned(pField, row->cbWidth);
        WriteUnsigned(pField, row->cbWidth, (old & ~row->dwMask) | ((v << row->bShift) & row->dwMask));
        break;
      }
      default: WriteUnsigned(pField, row->cbWidth, v); break;
    }
    ++result.nFixedApplied;
  }

  DWORD off = 0;
  while (off < cb2) {
    if (cb2 - off < kVariableItemHeaderSize) {
      result.bSectionTruncated = true;
      break;
    }
    DWORD dwCode = 0;
    DWORD n = 0;
    std::memcpy(&dwCode, pSection2 + off, 4);
    std::memcpy(&n, pSection2 + off + 4, 4);
    const DWORD dataAt = off + kVariableItemHeaderSize;
    if (n > cb2 - dataAt) {
      result.bSectionTruncated = true;
      break;
    }
    const BYTE* pData = pSection2 + dataAt;
    off = dataAt + n;
    if (dwCode == kItemFormName) {
      BYTE* pField = t.Field(ItemArea::kPublic, offsetof(DEVMODEW, dmFormName), kFormNameBytes);
      if (!pField) continue;
      std::memset(pField, 0, kFormNameBytes);
      std::memcpy(pField, pData, std::min<DWORD>(n, kFormNameBytes - 2));  // stays terminated
      ++result.nVariableApplied;
      continue;
    }
    if (dwCode == kItemPrivateBlock) {
      if (n < kPrivateBlockHeaderSize || !t.pArea) continue;
      PrivateBlockHeader h;
      std::memcpy(&h, pData, sizeof(h));
      bool bApplied = false;
      ForEachBlockAfterMain(t.pArea, t.cbArea, [&](const PrivateBlockHeader& th, const BYTE* pBlock) {
        if (bApplied || th.wMainID != h.wMainID || th.wSubID != h.wSubID || th.dwSize != h.dwSize) return;
        // The target's header stays; the content is replaced.
        const DWORD cbCopy = std::min(n, th.dwSize);
        std::memcpy(const_cast<BYTE*>(pBlock) + kPrivateBlockHeaderSize, pData + kPrivateBlockHeaderSize,
                    cbCopy - kPrivateBlockHeaderSize);
        bApplied = true;
      });
      if (bApplied) ++result.nVariableApplied;
      continue;
    }
    const VariableItemRow* row = FindVariableRow(dwCode);
    if (!row) continue;
    BYTE* pField = t.Field(ItemArea::kMain, row->wOffset, row->cbLength);
    if (!pField) continue;
    std::memcpy(pField, pData, std::min<DWORD>(n, row->cbLength));
    ++result.nVariableApplied;
  }
  return result;
}

}  // namespace zv::profiles
