// CUserDriver: the object-setup records. Bitmaps (header, bits, palette),
// regions, brushes, fonts, glyphs and TrueType fonts become drawing objects
// of the job.
//
// Every count, offset and size a record gives is checked against the
// record's length first; a record that fails is consumed, logged and makes
// nothing.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/debug.h"
#include "framework/drawing/job_objects.h"
#include "framework/drawing/obj_font.h"
#include "framework/drawing/obj_ttf.h"
#include "framework/printer_data_api.h"
#include "record_view.h"
#include "render/jthd_record.h"
#include "render/print_job.h"
#include "render/user_driver.h"

namespace {

constexpr DWORD kMaxColors = 256;
// The most bytes of a JPEG image a bitmap takes: its storage is made at
// once for the size the record declares.
constexpr DWORD kMaxJpegBytes = 64u << 20;

LONG AbsHeight(LONG h) { return h < 0 ? (h == INT32_MIN ? INT32_MAX : -h) : h; }
uint32_t AbsSize(LONG v) { return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v); }

}  // namespace

void CUserDriver::DropRecord(const char* pszHandler, const BYTE* pRecord, const char* pszWhy) {
  const RecordView r = RecordView::Of(pRecord);
  DebugPrint("CUserDriver::%s(): record of %u bytes dropped: %s\n", pszHandler, r.Length(), pszWhy);
  if (m_onDroppedRecord) m_onDroppedRecord(r.Type(), r.Length());
}

const BYTE* CUserDriver::WholeRecord(const char* pszHandler, CPrintJob* pJob, const BYTE* pData, DWORD cbAvail,
                                     DWORD* pcbUsed, BYTE bType, DWORD cbFixed, bool bDry) {
  const BYTE* p = ManageBuffer(pJob, pData, cbAvail, pcbUsed, bType);
  if (!p || (bDry && pJob->IsDryReplay())) return nullptr;
  if (!RecordView::Of(p).Holds(0, cbFixed)) {
    DropRecord(pszHandler, p, "shorter than its fixed part");
    return nullptr;
  }
  return p;
}

// ---- type 3 -------------------------------------------------------------

DWORD CUserDriver::DataSetupBitmapHeader(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) {
  DWORD cbUsed = 0;
  const BYTE* p = WholeRecord(__func__, pJob, pData, cbAvail, &cbUsed, kJtHdBitmapHeader, sizeof(JtHdBitmapHeader), true);
  if (!p) return cbUsed;
  const RecordView r = RecordView::Of(p);
  const auto rec = r.Fixed<JtHdBitmapHeader>();
  if (rec.dwBitmapId == BITMAP_MAIN) {
    DebugPrint(" *** LOG DataSetupBitmapHeader tried to set BITMAP_MAIN header!!!\n");
    return 0;
  }
  if (rec.cbTable && (rec.cbTable > kMaxColors * 4 || rec.dwTable < sizeof(JtHdBitmapHeader) ||
                      !r.Holds(rec.dwTable, rec.cbTable))) {
    DropRecord(__func__, p, "colour table outside the record or above 256 entries");
    return cbUsed;
  }
  // Bit count and compression by the pixel format; an unknown format leaves
  // the bitmap's bit count as it is.
  int bitCount = -1;
  DWORD dwCompression = (rec.dwFormat & kBitmapTableBitfields) ? BI_BITFIELDS : BI_RGB;
  switch (rec.dwFormat & kBitmapFormatMask) {
    case kBitmapFormat1Bpp: bitCount = 1; break;
    case kBitmapFormat4Bpp: bitCount = 4; break;
    case kBitmapFormat8Bpp: bitCount = 8; break;
    case kBitmapFormat16Bpp: bitCount = 16; break;
    case kBitmapFormat24Bpp: bitCount = 24; break;
    case kBitmapFormat32Bpp: bitCount = 32; break;
    case kBitmapFormat4Rle: bitCount = 4; dwCompression = BI_RLE4; break;
    case kBitmapFormat8Rle: bitCount = 8; dwCompression = BI_RLE8; break;
    case kBitmapFormatJpeg: bitCount = 0; dwCompression = BI_JPEG; break;
    default: break;
  }
  // A width or height without a magnitude (the lowest 32-bit value), or an
  // image larger than the 32-bit byte counts of the bits records can carry,
  // describes no bitmap that a job can send.
  if (rec.cx == INT32_MIN || rec.cy == INT32_MIN) {
    DropRecord(__func__, p, "width or height out of range");
    return cbUsed;
  }
  if (bitCount > 0) {
    const uint64_t stride = (uint64_t{AbsSize(rec.cx)} * static_cast<uint64_t>(bitCount) + 31) / 32 * 4;
    if (stride > 0xFFFFFFFFu || stride * AbsSize(rec.cy) > 0xFFFFFFFFu) {
      DropRecord(__func__, p, "image larger than its bits records can carry");
      return cbUsed;
    }
  }
  CObjBitmap* pBm = pJob->GetBitmapObject(static_cast<LONG>(rec.dwBitmapId));
  if (!pBm || !pBm->GetBitmapInfo()) {
    DebugPrint("CUserDriver::DataSetupBitmapHeader(): Error creating CObjBitmap\n");
    return cbUsed;
  }
  pBm->AttachJob(pJob, static_cast<LONG>(rec.dwBitmapId));
  BITMAPINFOHEADER& h = *pBm->GetBitmapInfo();
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = rec.cx;
  h.biHeight = rec.cy;
  h.biPlanes = 1;
  h.biCompression = dwCompression;
  if (bitCount >= 0) h.biBitCount = static_cast<WORD>(bitCount);
  const uint64_t cbImage = uint64_t{pBm->GetStride()} * static_cast<uint64_t>(AbsHeight(h.biHeight));
  h.biSizeImage = cbImage > 0xFFFFFFFFu ? 0 : static_cast<DWORD>(cbImage);
  if (rec.dwTable == 0) return cbUsed;
  RGBQUAD* pTable = pBm->GetColorTable();
  if (rec.cbTable) {
    const DWORD n = rec.cbTable / 4;
    h.biClrUsed = n;
    if (rec.dwFormat & kBitmapTableBitfields)
      std::memcpy(pTable, r.At(rec.dwTable), size_t{n} * 4);
    else
      AdjustPaletteColors(pTable, r.At(rec.dwTable), n);
  } else if (CObjBitmap* pShared = pJob->FindBitmap(static_cast<LONG>(rec.dwTable))) {
    const BITMAPINFOHEADER* pOther = pShared->GetBitmapInfo();
    const DWORD n = pOther ? std::min(pOther->biClrUsed, kMaxColors) : 0;
    h.biClrUsed = n;
    if (n && pShared != pBm) std::memcpy(pTable, pShared->GetColorTable(), size_t{n} * 4);
  }
  return cbUsed;
}

// ---- type 4 -------------------------------------------------------------

DWORD CUserDriver::DataSetupBitmapBits(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) {
  BitsReceiveState& rs = *pJob->DrawingObjects().GetBitsReceiveState();
  DWORD cbHeader = 0;
  if (pJob->PendingType() == kJtHdBitmapBits && pJob->SkipRemainder() != 0)
    return SkipUnknown(pJob, kJtHdBitmapBits, pData, cbAvail);  // the rest of a refused record
  if (rs.pBitmap && pJob->PendingType() != kJtHdBitmapBits) rs = BitsReceiveState{};  // a walk that failed
  if (!rs.pBitmap) {
    if (pJob->PendingType() != 0 || cbAvail < sizeof(JtHdBitmapBits)) return 0;
    JtHdBitmapBits rec;
    std::memcpy(&rec, pData, sizeof rec);
    if (rec.hdr.dwLength < sizeof rec || rec.cbBits != rec.hdr.dwLength - sizeof rec) {
      DropRecord(__func__, pData, "byte count does not match the record length");
      return rec.hdr.dwLength < sizeof(JtHdRecord) ? 0 : SkipUnknown(pJob, kJtHdBitmapBits, pData, cbAvail);
    }
    if (rec.dwBitmapId == BITMAP_MAIN) {
      DebugPrint(" *** LOG DataSetupBitmapBits tried to set BITMAP_MAIN bits!!!\n");
      return 0;
    }
    CObjBitmap* pBm = pJob->FindBitmap(static_cast<LONG>(rec.dwBitmapId));
    if (!pBm) {
      DebugPrint(" *** LOG pBmRcvBits->pBm is NULL!!!!!\n");
      return 0;
    }
    BITMAPINFOHEADER* pHdr = pBm->GetBitmapInfo();
    if (!pHdr) {
      DebugPrint(" *** LOG pBmHdr is NULL!!!\n");
      return 0;
    }
    if (pHdr->biCompression == BI_JPEG && rec.cbBits > kMaxJpegBytes) {
      DropRecord(__func__, pData, "JPEG image too large");
      return SkipUnknown(pJob, kJtHdBitmapBits, pData, cbAvail);
    }
    rs = BitsReceiveState{pBm, 0, rec.cbBits, static_cast<LONG>(rec.dwBitmapId)};
    pHdr->biSizeImage = rec.cbBits;
    cbHeader = sizeof rec;
  }
  CObjBitmap* pBm = rs.pBitmap;
  BITMAPINFOHEADER* pHdr = pBm->GetBitmapInfo();
  const DWORD cbChunk = std::min(rs.dwExpected - rs.dwReceived, cbAvail - cbHeader);
  const BYTE* pChunk = pData + cbHeader;
  if (pHdr && pHdr->biCompression == BI_JPEG) {
    pBm->SetJPEGBits(pChunk, cbChunk, rs.dwReceived);
  } else if (pHdr) {
    const uint64_t cbLimit = uint64_t{pBm->GetStride()} * static_cast<uint64_t>(AbsHeight(pHdr->biHeight));
    uint64_t cbStore = cbChunk;
    if (rs.dwReceived + cbStore > cbLimit) {
      cbStore = rs.dwReceived >= cbLimit ? 0 : cbLimit - rs.dwReceived;
      DebugPrint(" *** LOG LIMITED copy dwDataSize %d\n", static_cast<int>(cbStore));
    }
    if (cbStore) pBm->SetBits(pChunk, static_cast<DWORD>(cbStore), rs.dwReceived);
  }
  rs.dwReceived += cbChunk;
  if (rs.dwReceived >= rs.dwExpected) {
    rs = BitsReceiveState{};
    pJob->SetPendingType(0);
  } else {
    pJob->SetPendingType(kJtHdBitmapBits);
  }
  return cbHeader + cbChunk;
}

// ---- type 5 -------------------------------------------------------------

namespace {

// Record flag bit -> font description flag, bit by bit.
constexpr DWORD kFontFlagMap[] = {kFontDevice,         kFontRaster,          kFontDownload,     kFontTrueType,
                                  kFontItalic,         kFontUnderline,       kFontStrikeOut,    kFontSimulatedBold,
                                  kFontSimulatedItalic, kFontXformUnknown,   kFontXformOffset,  kFontXformScales,
                                  kFontXformOther,     kFontXformGeneral,    kFontGlyphIndexText};

DWORD FontDescriptionFlags(DWORD dwRecordFlags) {
  DWORD flags = kFontWideName;
  for (size_t bit = 0; bit < std::size(kFontFlagMap); ++bit)
    if (dwRecordFlags & (1u << bit)) flags |= kFontFlagMap[bit];
  return flags;
}

// A name of the record (checked to end inside it), copied out so that it is
// read aligned wherever the record lies.
std::u16string RecordText(const RecordView& r, DWORD dp) {
  std::u16string text;
  const int64_t n = dp ? r.TextLength(dp) : -1;
  if (n > 0) {
    text.resize(static_cast<size_t>(n));
    std::memcpy(text.data(), r.At(dp), static_cast<size_t>(n) * sizeof(char16_t));
  }
  return text;
}

}  // namespace

DWORD CUserDriver::DataSetupFont(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) {
  DWORD cbUsed = 0;
  const BYTE* p = WholeRecord(__func__, pJob, pData, cbAvail, &cbUsed, kJtHdFont, sizeof(JtHdFont), true);
  if (!p) return cbUsed;
  const RecordView r = RecordView::Of(p);
  const auto rec = r.Fixed<JtHdFont>();
  // Names are read in place: each must start on a character boundary and
  // end inside the record.
  for (DWORD dp : {rec.dpFamilyName, rec.dpStyleName, rec.dpFaceName, rec.dpUniqueName})
    if (dp && (dp < sizeof(JtHdFont) || r.TextLength(dp) < 0)) {
      DropRecord(__func__, p, "font name outside the record");
      return cbUsed;
    }
  CObjFont* pOld = pJob->FindFontObject(rec.dwFontId);
  if (pOld) pJob->RemoveFontObject(rec.dwFontId);
  CObjFont* pFont = pJob->AddFontObject(nullptr);
  // A font download still queued for the replaced font goes with the new
  // one (the old object is gone); without a new one it is dropped.
  if (pOld) pJob->ReplaceQueuedFont(pOld, pFont);
  if (!pFont) {
    DebugPrint("CUserDriver::DataSetupFont(): Error creating CObjFont\n");
    return cbUsed;
  }
  FontDescription* d = pFont->GetFontInfo();
  d->dwFontId = rec.dwFontId;
  d->dwDeviceFace = rec.iFace;
  d->xform = XFORM{rec.eM11, rec.eM12, rec.eM21, rec.eM22, rec.eDx, rec.eDy};
  d->lUnitsPerEm = rec.lUnitsPerEm;
  d->lAverageWidth = rec.lAveCharWidth;
  d->lWidth = rec.lAveCharWidth;
  d->lWeight = static_cast<LONG>(rec.dwWeight);
  d->bCharSet = static_cast<BYTE>(rec.dwCharSet);
  d->bPitchAndFamily = static_cast<BYTE>(rec.dwPitchAndFamily);
  d->dwTtfId = rec.dwTrueTypeId;
  d->dwFlags = FontDescriptionFlags(rec.dwFlags);
  if (rec.dwTrueTypeId) pFont->SetTtfObject(pJob->FindTtfObject(rec.dwTrueTypeId));

  const std::u16string face = RecordText(r, rec.dpFaceName);
  std::u16string family = RecordText(r, rec.dpFamilyName);
  const std::u16string style = RecordText(r, rec.dpStyleName);
  const std::u16string unique = RecordText(r, rec.dpUniqueName);
  if (rec.dpFaceName && rec.dpFamilyName && rec.dpStyleName && face != family && style == u"Regular" &&
      rec.dwWeight > 400)
    family = face;
  auto name = [](DWORD dp, const std::u16string& text) { return dp ? text.c_str() : nullptr; };
  const bool bNames = pFont->SetName(CObjFont::Name::kFace, name(rec.dpFaceName, face)) &&
                      pFont->SetName(CObjFont::Name::kFamily, name(rec.dpFamilyName, family)) &&
                      pFont->SetName(CObjFont::Name::kStyle, name(rec.dpStyleName, style)) &&
                      pFont->SetName(CObjFont::Name::kUnique, name(rec.dpUniqueName, unique));
  if (!bNames) DebugPrint("CUserDriver::DataSetupFont(): Error copying the font names\n");

  const DEVMODEW* pdm = pJob->GetPrinterData() ? pJob->GetPrinterData()->GetDevModeW() : nullptr;
  const LONG lDpi = pdm ? pdm->dmPrintQuality : 0;
  const PageTransform& t = *pJob->GetPageTransform();
  if ((t.dwFlags & (kPageTransformScale | kPageTransformCapture)) && (d->dwFlags & kFontDownload))
    pFont->CalculateXForm(lDpi, t.fScale, (t.dwFlags & kPageTransformCapture) != 0, pdm ? pdm->dmOrientation : 0);
  else
    pFont->CalculateXForm(lDpi, 1.0f, false, 0);
  return cbUsed;
}

// ---- type 6 -------------------------------------------------------------

DWORD CUserDriver::DataSetupRegion(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) {
  DWORD cbUsed = 0;
  const BYTE* p = WholeRecord(__func__, pJob, pData, cbAvail, &cbUsed, kJtHdRegion, sizeof(JtHdRegion), true);
  if (!p) return cbUsed;
  const RecordView r = RecordView::Of(p);
  const auto rec = r.Fixed<JtHdRegion>();
  if (!r.Holds(sizeof(JtHdRegion), rec.cbData)) {
    DropRecord(__func__, p, "region data outside the record");
    return cbUsed;
  }
  CObjRegion* pRegion = pJob->DrawingObjects().TakeRegionObject();
  if (!pRegion) {
    DebugPrint("CUserDriver::DataSetupRegion(): Error creating CObjRegion\n");
    return cbUsed;
  }
  if (rec.dwForm & kRegionFormRects) {
    const RECT bounds{rec.rclBounds.left, rec.rclBounds.top, rec.rclBounds.right, rec.rclBounds.bottom};
    const DWORD n = rec.cbData / sizeof(RECT);
    std::vector<RECT> rects;
    try {
      rects.resize(n);
    } catch (...) {
      DebugPrint("CUserDriver::DataSetupRegion(): Error creating CObjRegion\n");
      return cbUsed;
    }
    if (n) std::memcpy(rects.data(), r.At(sizeof(JtHdRegion)), size_t{n} * sizeof(RECT));
    pRegion->SetRects(&bounds, n, n ? rects.data() : nullptr);
  } else if (rec.dwForm & kRegionFormPath) {
    pRegion->SetPath(rec.cbData, rec.cCurves, rec.dwOptions, r.At(sizeof(JtHdRegion)));
  }
  pRegion->SetId(rec.dwRegionId);
  return cbUsed;
}

// ---- type 7 -------------------------------------------------------------

DWORD CUserDriver::DataSetupBrush(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) {
  DWORD cbUsed = 0;
  const BYTE* p = WholeRecord(__func__, pJob, pData, cbAvail, &cbUsed, kJtHdBrush, sizeof(JtHdHatchBrush), true);
  if (!p) return cbUsed;
  const RecordView r = RecordView::Of(p);
  const auto brush = r.Fixed<JtHdBrush>();
  if (brush.dwStyle > kBrushStylePattern) {
    DropRecord(__func__, p, "unknown brush style");
    return cbUsed;
  }
  const bool bPattern = brush.dwStyle == kBrushStylePattern;
  JtHdPatternBrush pat{};
  if (bPattern) {
    if (!r.Holds(0, sizeof pat)) {
      DropRecord(__func__, p, "shorter than its fixed part");
      return cbUsed;
    }
    pat = r.Fixed<JtHdPatternBrush>();
    const uint64_t bpp = uint64_t{pat.cBitsPerPel} * pat.cPlanes;
    if (bpp == 0 || bpp > 32 || pat.cbPalette > kMaxColors * 4 ||
        !r.Holds(sizeof pat, uint64_t{pat.cbPalette} + pat.cbBits)) {
      DropRecord(__func__, p, "pattern sizes outside the record");
      return cbUsed;
    }
  }
  CObjBitmap* pTarget = pJob->FindBitmap(static_cast<LONG>(brush.dwBitmapId));
  if (!pTarget) DebugPrint("CUserDriver::DataSetupBrush(): Error getting the target CObjBitmap\n");
  if (pJob->FindBrush(brush.dwBrushId, pTarget)) return cbUsed;
  CObjBrush* pBrush = pJob->DrawingObjects().TakeBrushObject();
  if (!pBrush) {
    DebugPrint("CUserDriver::DataSetupBrush(): Error creating CObjBrush\n");
    return cbUsed;
  }
  pBrush->SetTarget(pTarget);
  pBrush->SetKey(brush.dwBrushId);
  if (!bPattern) {
    const auto hatch = r.Fixed<JtHdHatchBrush>();
    *pBrush->GetLogBrush() = LOGBRUSH{BS_HATCHED, hatch.crFore, brush.dwStyle};
    pBrush->SetForeColor(hatch.crFore);
    pBrush->SetBackColor(hatch.crBack);
    return cbUsed;
  }
  const DWORD bpp = pat.cBitsPerPel * pat.cPlanes;
  const DWORD colors = bpp <= 8 ? 1u << bpp : 0;
  const BITMAPINFOHEADER* pDib = pBrush->CreatePatternDIB(pat.cx, pat.cy, static_cast<WORD>(pat.cBitsPerPel),
                                                          static_cast<WORD>(pat.cPlanes), 0);
  if (!pDib) {
    DebugPrint("CUserDriver::DataSetupBrush(): Error creating CObjBrush\n");
    pBrush->Reset();
    return cbUsed;
  }
  if (auto* pTable = static_cast<BYTE*>(pBrush->GetPatternColorTable())) {
    const DWORD room = std::min(pDib->biClrUsed, kMaxColors);
    if (pat.cbPalette)
      std::memcpy(pTable, r.At(sizeof pat), size_t{std::min(pat.cbPalette / 4, room)} * 4);
    else if (colors && pTarget && pTarget->GetColorTable())
      std::memcpy(pTable, pTarget->GetColorTable(), size_t{std::min(colors, room)} * 4);
  }
  if (void* pBits = pBrush->GetPatternBits())
    std::memcpy(pBits, r.At(sizeof pat + pat.cbPalette), std::min(pat.cbBits, pDib->biSizeImage));
  return cbUsed;
}

// ---- type 8 -------------------------------------------------------------

DWORD CUserDriver::DataSetupPalette(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) {
  DWORD cbUsed = 0;
  const BYTE* p = ManageBuffer(pJob, pData, cbAvail, &cbUsed, kJtHdPalette);
  if (!p || pJob->IsDryReplay()) return cbUsed;
  const RecordView r = RecordView::Of(p);
  const auto rec = r.Fixed<JtHdPalette>();
  if (!r.Holds(0, sizeof rec) || rec.cEntries > kMaxColors || !r.Holds(sizeof rec, uint64_t{rec.cEntries} * 4)) {
    DropRecord(__func__, p, "entries outside the record or above 256");
    return cbUsed;
  }
  CObjBitmap* pBm = pJob->FindBitmap(static_cast<LONG>(rec.dwBitmapId));
  if (!pBm || !pBm->GetBitmapInfo()) {
    DebugPrint("CUserDriver::DataSetupPalette(): Could not find the owner bitmap\n");
    return cbUsed;
  }
  pBm->GetBitmapInfo()->biClrUsed = rec.cEntries;
  BYTE* pOut = reinterpret_cast<BYTE*>(pBm->GetColorTable());
  for (DWORD i = 0; i < rec.cEntries; ++i) {
    const BYTE* pIn = r.At(sizeof rec + i * 4);
    pOut[i * 4] = pIn[2];
    pOut[i * 4 + 1] = pIn[1];
    pOut[i * 4 + 2] = pIn[0];
    pOut[i * 4 + 3] = 0;
  }
  pBm->SetColorUsage(DIB_RGB_COLORS);
  return cbUsed;
}

// ---- types 12 to 14 ---------------------------------------------------------

DWORD CUserDriver::DataSetupGlyph(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) {
  DWORD cbUsed = 0;
  const BYTE* p = WholeRecord(__func__, pJob, pData, cbAvail, &cbUsed, kJtHdGlyph, sizeof(JtHdGlyph), false);
  if (!p) return cbUsed;
  const RecordView r = RecordView::Of(p);
  const auto rec = r.Fixed<JtHdGlyph>();
  if (!r.Holds(sizeof rec, rec.cbBits) ||
      (rec.dpOutline && (rec.dpOutline < sizeof rec || !r.Holds(rec.dpOutline, rec.cbOutline)))) {
    DropRecord(__func__, p, "glyph bits or outline outside the record");
    return cbUsed;
  }
  if (pJob->FindGlyphObject(rec.dwFontId, rec.hGlyph)) return cbUsed;
  auto pGlyph = std::make_unique<CObjGlyph>();
  std::memcpy(pGlyph->GetGlyphHeader(0), p + offsetof(JtHdGlyph, dwFontId), sizeof(GlyphHeader));
  if (!pGlyph->SetGlyphBits(r.At(sizeof rec), rec.cbBits) ||
      (rec.dpOutline && !pGlyph->SetOutlineData(r.At(rec.dpOutline), rec.cbOutline)) ||
      !pJob->AddGlyphObject(pGlyph.get())) {
    DebugPrint("CUserDriver::DataSetupGlyph(): Error creating CObjGlyph\n");
    return cbUsed;
  }
  pGlyph.release();  // the job's glyph list owns it
  return cbUsed;
}

DWORD CUserDriver::DataSetupTTFont(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) {
  DWORD cbUsed = 0;
  const BYTE* p = WholeRecord(__func__, pJob, pData, cbAvail, &cbUsed, kJtHdTrueTypeFont, sizeof(JtHdTrueTypeFont), false);
  if (!p) return cbUsed;
  const RecordView r = RecordView::Of(p);
  const auto rec = r.Fixed<JtHdTrueTypeFont>();
  bool bOk = rec.dpFaceName >= sizeof rec && r.TextLength(rec.dpFaceName) >= 0 &&
             rec.dpFirstTable >= sizeof rec && rec.dpFirstTable <= r.Length();
  for (uint64_t at = rec.dpFirstTable; bOk && at < r.Length();) {
    bOk = r.Holds(at, sizeof(JtHdTrueTypeTable)) && r.Holds(at + sizeof(JtHdTrueTypeTable), r.Get<DWORD>(at + 4));
    at += sizeof(JtHdTrueTypeTable) + uint64_t{r.Get<DWORD>(at + 4)};
  }
  if (!bOk) {
    DropRecord(__func__, p, "name or table outside the record");
    return cbUsed;
  }
  if (pJob->FindTtfObject(rec.dwTrueTypeId)) return cbUsed;
  auto pTtf = std::make_unique<CObjTtf>();
  bOk = pTtf->SetName(rec.dwTrueTypeId, RecordText(r, rec.dpFaceName).c_str());
  pTtf->SetVersion(rec.dwSfntVersion);
  for (uint64_t at = rec.dpFirstTable; bOk && at < r.Length();) {
    const DWORD cb = r.Get<DWORD>(at + 4);
    bOk = pTtf->AddTable(r.Get<DWORD>(at), r.At(at + sizeof(JtHdTrueTypeTable)), cb);
    at += sizeof(JtHdTrueTypeTable) + uint64_t{cb};
  }
  if (!bOk || !pJob->AddTtfObject(pTtf.get())) {
    DebugPrint("CUserDriver::DataSetupTTFont(): Error creating CObjTtf\n");
    return cbUsed;
  }
  pTtf.release();  // the job's TrueType list owns it
  return cbUsed;
}

DWORD CUserDriver::DataSetupTTChar(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) {
  DWORD cbUsed = 0;
  const BYTE* p = WholeRecord(__func__, pJob, pData, cbAvail, &cbUsed, kJtHdTrueTypeChar, sizeof(JtHdTrueTypeChar), false);
  if (!p) return cbUsed;
  const RecordView r = RecordView::Of(p);
  const auto rec = r.Fixed<JtHdTrueTypeChar>();
  // A character of a font the job does not have is dropped; one the font
  // already holds changes nothing.
  CObjTtf* pTtf = pJob->FindTtfObject(rec.dwTrueTypeId);
  if (!pTtf || pTtf->FindGlyph(rec.dwGlyphIndex, nullptr)) return cbUsed;
  if (!pTtf->AddGlyph(rec.dwGlyphIndex, r.At(sizeof rec), r.Length() - static_cast<DWORD>(sizeof rec)))
    DebugPrint("CUserDriver::DataSetupTTChar(): Error adding glyph %u\n", rec.dwGlyphIndex);
  return cbUsed;
}
