// DEVMODE to PrintTicket: the ParameterInits of the page geometry, scaling,
// binding, covers, inserts, poster and watermark. Lengths are written in
// micrometres.
#define ZV_DEBUG_PREFIX "Jt User  : "
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <string>

#include "dm2pt.h"
#include "framework/byte_fields.h"
#include "framework/dm_constraint.h"
#include "framework/model_header.h"
#include "framework/model_header_words.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/record_fields.h"
#include "option_names.h"
#include "platform/memory.h"
#include "platform/strings.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "pt_xml_handler.h"

using zv::ReadAt;
using namespace pt;

namespace {

// Fields of the watermark block (block id 20000). The block is read by
// offset from the DEVMODE's bytes, which need not be aligned.
constexpr size_t kWmPageMode = offsetof(WatermarkBlock, PageMode);
// These offsets count from the block's PrivateBlockHeader, since the writers pass the header
// pointer returned by FindWatermark straight to ReadAt.
constexpr size_t kWmOn = offsetof(WatermarkBlock, Enabled);
constexpr size_t kWmPageList = offsetof(WatermarkBlock, PageList);
// A size in bytes, as the page list and the font name are narrow text. Both sizes also set the
// length of local wide buffers, which add one for the terminator.
constexpr size_t kWmPageListBytes = sizeof(WatermarkBlock::PageList);
constexpr size_t kWmText = offsetof(WatermarkBlock, Text);
// A count of WCHARs, not bytes, because WideField steps through the field by character. The image
// path count below follows the same rule.
constexpr size_t kWmTextChars = sizeof(WatermarkBlock::Text) / sizeof(WCHAR);
constexpr size_t kWmFontName = offsetof(WatermarkBlock, FontName);
constexpr size_t kWmFontNameBytes = sizeof(WatermarkBlock::FontName);
constexpr size_t kWmColor = offsetof(WatermarkBlock, Color);
constexpr size_t kWmFontStyle = offsetof(WatermarkBlock, FontStyle);
constexpr size_t kWmFontSize = offsetof(WatermarkBlock, FontSize);
constexpr size_t kWmOffsetX = offsetof(WatermarkBlock, OffsetX);
constexpr size_t kWmOffsetY = offsetof(WatermarkBlock, OffsetY);
constexpr size_t kWmAngle = offsetof(WatermarkBlock, Angle);
constexpr size_t kWmRepeatCount = offsetof(WatermarkBlock, RepeatCount);
constexpr size_t kWmRepeatSpacing = offsetof(WatermarkBlock, RepeatSpacing);
constexpr size_t kWmIsImage = offsetof(WatermarkBlock, IsImage);
constexpr size_t kWmImagePath = offsetof(WatermarkBlock, ImagePath);
constexpr size_t kWmImagePathChars = sizeof(WatermarkBlock::ImagePath) / sizeof(WCHAR);
constexpr size_t kWmImageColor = offsetof(WatermarkBlock, ImageColor);
constexpr size_t kWmImageScale = offsetof(WatermarkBlock, ImageScale);
constexpr size_t kWmImageFit = offsetof(WatermarkBlock, ImageFit);
constexpr size_t kWmImageOpacity = offsetof(WatermarkBlock, ImageOpacity);

// The micrometres of one unit of the text measurement (960 units an inch).
constexpr float kMicronsPerTextUnit = 26.458334f;

// The digits are plain ASCII with a leading minus for negative values, so the conversion from
// UTF-8 changes their width and nothing else.
std::u16string Decimal(long long n) { return zv::Utf8ToUtf16(std::to_string(n)); }

// A length or position cut toward zero to an int; values outside the int
// range (or not numbers) saturate instead of overflowing.
int CutToInt(double v) {
  // NaN compares false with both limits, so without this test it would reach the cast, where
  // converting it to int is undefined.
  if (std::isnan(v)) return 0;
  // Both int limits are exact as doubles, so the comparison itself does not round. Values strictly
  // between them are safe to cast: 2.9 gives 2 and -2.9 gives -2. Callers wanting rounding add or
  // subtract 0.5 first.
  if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// A wide text field of a block, cut at its width and terminated.
std::u16string WideField(const void* pBlock, size_t offset, size_t cch) {
  // Stops at the first null or after cch characters, so a field filled to its last character still
  // gives a bounded string. ReadAt fetches each character because the offset may be odd in memory.
  std::u16string s;
  for (size_t i = 0; i < cch; ++i) {
    const WCHAR c = ReadAt<WCHAR>(pBlock, offset + 2 * i);
    if (!c) break;
    s.push_back(c);
  }
  return s;
}

// A narrow text field of a block, cut at its width and terminated.
std::string NarrowField(const void* pBlock, size_t offset, size_t cb) {
  // strnlen keeps the scan inside the field when the stored text has no terminator. The bytes stay
  // in their stored encoding; callers widen them with CopyString.
  const char* p = reinterpret_cast<const char*>(pBlock) + offset;
  return std::string(p, strnlen(p, cb));
}

// Unit factor of the custom lengths: tenths of a millimetre (code 2) or
// thousandths of an inch, to micrometres.
float UnitFactor(DWORD unit) { return (unit & 0xF) == 2 ? 100.0f : 25.4f; }

// Printable width (or length) in micrometres of a media-size record; 0
// without the record.
int RecordPrintable(const ModelDataRecord* pRecord, bool bLength) {
  // The WORDs at 24 and 26 are the width and length, those at 28 and 30 the margins, in tenths of
  // a millimetre. The margin is taken off both sides: a width of 2100 with a margin of 42 gives
  // (2100 - 84) * 100 = 201600. Margins larger than half the size give a negative result, so a
  // caller that divides by it must check first.
  if (!pRecord) return 0;
  const int size = ReadMDField<WORD>(pRecord, bLength ? 26 : 24);
  const int margin = ReadMDField<WORD>(pRecord, bLength ? 30 : 28);
  return (size - 2 * margin) * 100;
}

// Bits count from 0 at the low end and must be below 32. WORD fields widen to DWORD on the way in,
// so their missing high bits read as clear.
bool Has(DWORD v, unsigned bit) { return (v >> bit) & 1u; }

}  // namespace

// The namespace picks just the prefix of the parameter name; the type is xsd integer either way.
// The text is a local that lives until SetParameterInit has returned.
HRESULT IZvDM2PT::WriteInteger(ZvPTXMLHandler* pTicket, Ns ns, const WCHAR* pszName, long long value) {
  const std::u16string text = Decimal(value);
  return pTicket->SetParameterInit(ns == Ns::Keywords ? kPsk : kPriv, pszName, kXsd, u"integer", text.c_str());
}

HRESULT IZvDM2PT::WriteString(ZvPTXMLHandler* pTicket, Ns ns, const WCHAR* pszName, const WCHAR* pszText) {
  return pTicket->SetParameterInit(ns == Ns::Keywords ? kPsk : kPriv, pszName, kXsd, u"string", pszText);
}

// A block shorter than kWatermarkBlockSize counts as absent. The fixed-offset reads in the
// watermark writers rely on this check, as they do not test the size again.
PrivateBlockHeader* IZvDM2PT::FindWatermark(DEVMODEW* pDevMode) {
  PrivateBlockHeader* p = pDevMode ? CPTPCSupport::FindPrivateData(pDevMode, kBlockIdWatermark, 0) : nullptr;
  return p && p->dwSize >= kWatermarkBlockSize ? p : nullptr;
}

// ---- Media size ---------------------------------------------------------------------

HRESULT IZvDM2PT::WriteMediaSize(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode, bool bHeight) {
  // S_FALSE means the input needed is missing; S_OK is also returned when there is simply nothing
  // to write. The other writers here use the same two results.
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  if (!pTicket || !pMain) return S_FALSE;
  const WCHAR* name = bHeight ? u"PageMediaSizeMediaSizeHeight" : u"PageMediaSizeMediaSizeWidth";
  // A user-defined size in the public DEVMODE takes precedence over the private block. Its lengths
  // are in tenths of a millimetre, so 2100 becomes 210000 micrometres. If the matching dmFields
  // bit is off, 0 is written instead of a stale length.
  if ((pDevMode->dmFields & DM_PAPERSIZE) && pDevMode->dmPaperSize == DMPAPER_USER) {
    const DWORD field = bHeight ? DM_PAPERLENGTH : DM_PAPERWIDTH;
    const long long tenths = bHeight ? pDevMode->dmPaperLength : pDevMode->dmPaperWidth;
    return WriteInteger(pTicket, Ns::Keywords, name, (pDevMode->dmFields & field) ? tenths * 100 : 0);
  }
  const int count = m_pPrinterData ? m_pPrinterData->GetMDRecordCount(MD_SECTION_MEDIA_SIZE) : 0;
  // An index inside the model's media-size table is a listed size and needs no explicit
  // dimensions. Without printer data the count is 0, so every index falls through to the custom
  // lengths.
  if (MainFields(pMain)->Paper.wPaperSizeIdx < count) return S_OK;
  const float f = UnitFactor(MainFields(pMain)->CustomPaper.dwUnit);
  // The added 0.5 turns the cut in CutToInt into rounding to the nearest micrometre. A length of
  // 8500 in thousandths of an inch gives 8500 * 25.4 = 215900.
  const float v =
      static_cast<float>((bHeight ? MainFields(pMain)->CustomPaper.dwLength : MainFields(pMain)->CustomPaper.dwWidth)) *
          f +
      0.5f;
  return WriteInteger(pTicket, Ns::Keywords, name, CutToInt(v));
}

HRESULT IZvDM2PT::WritePageMediaSizeMediaSizeWidth(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  return WriteMediaSize(pTicket, pDevMode, false);
}
HRESULT IZvDM2PT::WritePageMediaSizeMediaSizeHeight(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  return WriteMediaSize(pTicket, pDevMode, true);
}

// ---- Scaling ------------------------------------------------------------------------

// 0: the scaling parameters apply; S_FALSE: pdMain missing; 2: they do not
// apply.
static int ScalingApplies(const DEVMODEW* pDevMode, const PrivateBlockHeader* pMain) {
  // This test comes before the one for pdMain, so a DEVMODE without DM_SCALE reports "does not
  // apply" even when pdMain is missing.
  if (!pDevMode || !(pDevMode->dmFields & DM_SCALE)) return 2;
  // The value 1 is S_FALSE; callers compare with the plain number and return S_FALSE themselves.
  if (!pMain) return 1;
  // Both the private and the public scale must be 100 to count as unscaled. If either one differs,
  // the scaling parameters are written.
  if (MainFields(pMain)->Scale.wScalePercent == 100 && pDevMode->dmScale == 100) return 2;
  return 0;
}

// Turns the stored centre offset, a percentage, into a distance along the printable size. In N-up
// printing the percentage is shared among the columns or rows: 10 percent over 2 columns of a
// printable width of 4000 gives 10 / 2 * 4000 * 0.01 = 200.
HRESULT IZvDM2PT::WriteScalingOffset(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode, bool bHeight) {
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  const int applies = ScalingApplies(pDevMode, pMain);
  if (applies == 1 || !pTicket) return S_FALSE;
  if (applies == 2) return S_OK;
  const auto* pd = reinterpret_cast<const PDMAIN*>(pMain);
  // Starts at zero so that without printer data the offset comes out as 0 rather than an undefined
  // value.
  SIZEL size{0, 0};
  if (m_pPrinterData) m_pPrinterData->GetPrintableSizeDevUnits(&size, 0, nullptr);
  const float percent = bHeight ? pd->fCenterOffsetY : pd->fCenterOffsetX;
  // Columns divide the horizontal offset and rows the vertical one. A count of 0 or less is
  // replaced by 1 below, which keeps the division defined.
  const int cells = bHeight ? NupRowCount(pDevMode, pd) : NupColumnCount(pDevMode, pd);
  const float v = percent / static_cast<float>(cells > 0 ? cells : 1) *
                      static_cast<float>(bHeight ? size.cy : size.cx) * 0.01f +
                  0.5f;
  return WriteInteger(pTicket, Ns::Keywords, bHeight ? u"PageScalingOffsetHeight" : u"PageScalingOffsetWidth",
                      CutToInt(v));
}

HRESULT IZvDM2PT::WritePageScalingOffsetWidth(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  return WriteScalingOffset(pTicket, pDevMode, false);
}
HRESULT IZvDM2PT::WritePageScalingOffsetHeight(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  return WriteScalingOffset(pTicket, pDevMode, true);
}

// Writes the user's percentage multiplied by the percentage that fits the page to the destination
// paper. Width and height get the same number; bHeight selects just the parameter name.
HRESULT IZvDM2PT::WriteScalingScale(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode, bool bHeight) {
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  const int applies = ScalingApplies(pDevMode, pMain);
  if (applies == 1 || !pTicket) return S_FALSE;
  if (applies == 2) return S_OK;
  const DWORD scale = MainFields(pMain)->Scale.wScalePercent;
  // The plain scale stands when there is no printer data or the constraint object cannot be
  // allocated.
  DWORD value = scale;
  CDMConstraint* pCheck = m_pPrinterData ? new (std::nothrow) CDMConstraint(m_pPrinterData) : nullptr;
  if (pCheck) {
    const WORD paperIndex = MainFields(pMain)->Paper.wDestPaperSizeIdx;
    // The fit is itself a percentage, where 100 means that no extra reduction is applied.
    DWORD fit = pCheck->GetFitScale(pDevMode, paperIndex, nullptr, nullptr, false);
    const ModelDataRecord* pHeader = Header();
    const short paper = pDevMode->dmPaperSize;
    // A fit of 100 is replaced for A3, B4 and paper code 266 by a fit to A4, computed from the
    // media records. This is skipped on a model that keeps large paper, unless bit 2 of the policy
    // flags is set.
    if (fit == 100 && (!ModelHeader(pHeader).KeepsLargePaper() || Has(MainFields(pMain)->Vqpm.dwPolicyFlags, 2)) &&
        (paper == DMPAPER_A3 || paper == DMPAPER_B4 || paper == 266)) {
      const int count = m_pPrinterData->GetMDRecordCount(MD_SECTION_MEDIA_SIZE);
      for (int i = 0; i < count; ++i) {
        const ModelDataRecord* pA4 = m_pPrinterData->GetMDRecord(MD_SECTION_MEDIA_SIZE, static_cast<WORD>(i));
        // The WORD at offset 16 of a media-size record holds its DMPAPER code, which is how the A4
        // record is found; table positions differ from these codes.
        if (!pA4 || ReadMDField<WORD>(pA4, 16) != DMPAPER_A4) continue;
        const ModelDataRecord* pPaper = m_pPrinterData->GetMDRecord(MD_SECTION_MEDIA_SIZE, paperIndex);
        const int wa = RecordPrintable(pA4, false), la = RecordPrintable(pA4, true);
        const int wp = RecordPrintable(pPaper, false), lp = RecordPrintable(pPaper, true);
        // A paper record without a printable area leaves the fit as it is.
        if (wp > 0 && lp > 0 && wa > 0 && la > 0) {
          // The smaller ratio is used so that the page fits in both directions. With A4 printable
          // at 200000 by 287000 and the paper at 287000 by 410000, byWidth is 69 and byLength is
          // 70, so fit becomes 69.
          const int byWidth = static_cast<int>(static_cast<long long>(wa) * 100 / wp);
          const int byLength = static_cast<int>(static_cast<long long>(la) * 100 / lp);
          fit = static_cast<DWORD>(byWidth < byLength ? byWidth : byLength);
        }
        // The search ends at the first A4 record, whether or not its sizes gave a new fit.
        break;
      }
    }
    // The product is formed in 64 bits and the division cuts the fraction: a scale of 80 with a
    // fit of 69 gives 5520 / 100 = 55.
    value = static_cast<DWORD>(static_cast<unsigned long long>(scale) * fit / 100);
    delete pCheck;
  }
  return WriteInteger(pTicket, Ns::Keywords, bHeight ? u"PageScalingScaleHeight" : u"PageScalingScaleWidth",
                      static_cast<int>(value));
}

HRESULT IZvDM2PT::WritePageScalingScaleWidth(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  return WriteScalingScale(pTicket, pDevMode, false);
}
HRESULT IZvDM2PT::WritePageScalingScaleHeight(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  return WriteScalingScale(pTicket, pDevMode, true);
}

// Works from the public DEVMODE alone and does not look at pdMain. A private scale other than 100
// with dmScale at 100 therefore writes nothing here, although the width and height scales are
// still written.
HRESULT IZvDM2PT::WritePageScalingScale(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  if (!pTicket || !pDevMode) return S_FALSE;
  if (!(pDevMode->dmFields & DM_SCALE) || pDevMode->dmScale == 100) return S_OK;
  return WriteInteger(pTicket, Ns::Keywords, u"PageScalingScale", pDevMode->dmScale);
}

HRESULT IZvDM2PT::WritePageScalingValue(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  const int applies = ScalingApplies(pDevMode, pMain);
  if (applies == 1 || !pTicket) return S_FALSE;
  if (applies == 2) return S_OK;
  // This is the private percentage as stored, without the fit factor that WriteScalingScale
  // multiplies in.
  return WriteInteger(pTicket, Ns::Private, u"PageScalingValue", MainFields(pMain)->Scale.wScalePercent);
}

// ---- Binding ------------------------------------------------------------------------

namespace {

// The binding settings shared by the two gutter writers and the scale-to-fit writer, gathered in
// one place so that they read the same bits.
struct GutterState {
  bool bGutter;  // a horizontal or vertical gutter is set
  bool bBind;    // bind-all-documents on (bit 9 of +902)
  bool bModelGutter;  // the model takes the gutter (bit 17 of +210, or bit 12 of +198 clear)
};

// Neither pointer is checked here; each caller returns S_FALSE for a missing block or header
// before calling.
GutterState GutterOf(const PrivateBlockHeader* pMain, const ModelDataRecord* pHeader) {
  GutterState s{};
  // An exact comparison with zero, so a negative gutter also counts as set.
  s.bGutter = MainFields(pMain)->Binding.dGutter != 0.0 || MainFields(pMain)->Binding.dGutterY != 0.0;
  s.bBind = Has(MainFields(pMain)->wFeedingEdge, 9);
  s.bModelGutter = ModelHeader(pHeader).HasFeedingEdge() || !ModelHeader(pHeader).HasNoGutter();
  return s;
}

int GutterMicrons(double inches) { return CutToInt((inches + 0.2) * 25400.0); }

}  // namespace

HRESULT IZvDM2PT::WriteJobBindAllDocumentsGutter(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  const ModelDataRecord* pHeader = Header();
  if (!pTicket || !pMain || !pHeader) return S_FALSE;
  const GutterState s = GutterOf(pMain, pHeader);
  // Booklet mode needs both low bits; one of them alone is not enough.
  const bool bBooklet = (MainFields(pMain)->Booklet.wFlags & 0x3) == 0x3;
  // Booklet or bind-all-documents is enough by itself, while a bare gutter counts only on a model
  // that takes one. When booklet applies with a gutter of 0, the parameter is still written, as
  // 5080.
  if (!bBooklet && !s.bBind && !(s.bGutter && s.bModelGutter)) return S_OK;
  return WriteInteger(pTicket, Ns::Keywords, u"JobBindAllDocumentsGutter",
                      GutterMicrons(MainFields(pMain)->Binding.dGutter));
}

HRESULT IZvDM2PT::WriteJobBindAllDocumentsGutterY(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  // Uses the base document held by this object as the source of the bounds. The overload below
  // takes it as an argument, and it may be null.
  return WriteJobBindAllDocumentsGutterY(pTicket, m_pParameterBase, pDevMode);
}

HRESULT IZvDM2PT::WriteJobBindAllDocumentsGutterY(ZvPTXMLHandler* pTicket, ZvPTXMLHandler* pBase, DEVMODEW* pDevMode) {
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  const ModelDataRecord* pHeader = Header();
  if (!pTicket || !pMain || !pHeader) return S_FALSE;
  const GutterState s = GutterOf(pMain, pHeader);
  // Unlike the horizontal gutter, booklet mode alone does not cause this parameter to be written.
  if (!s.bBind && !(s.bGutter && s.bModelGutter)) return S_OK;
  const int microns = GutterMicrons(MainFields(pMain)->Binding.dGutterY);
  // The bounds of the base document's ParameterDef (none: unchanged); a
  // negative gutter counts as 0 against them.
  uint32_t value = microns < 0 ? 0u : static_cast<uint32_t>(microns);
  // Starts as the unclamped, possibly negative value. It is replaced only if the base document
  // returns S_OK for the clamp, so a missing base or a failed lookup leaves the computed gutter in
  // place.
  long long written = microns;
  if (pBase && pBase->ClampToParameterDef(kPriv, u"JobBindAllDocumentsGutterY", &value) == S_OK) written = value;
  // The clamped value is an unsigned 32-bit number and may exceed the int range; this caps it at
  // 2147483647.
  if (written > std::numeric_limits<int>::max()) written = std::numeric_limits<int>::max();
  return WriteInteger(pTicket, Ns::Private, u"JobBindAllDocumentsGutterY", written);
}

HRESULT IZvDM2PT::WriteJobScaleToFit(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  const ModelDataRecord* pHeader = Header();
  if (!pTicket || !pMain || !pHeader) return S_FALSE;
  const GutterState s = GutterOf(pMain, pHeader);
  // With a feeding edge, either a gutter or bind-all-documents is enough. Without one, a gutter
  // must be set on a model that supports it, and bind-all-documents alone does not count.
  const bool applies = ModelHeader(pHeader).HasFeedingEdge() ? (s.bGutter || s.bBind)
                                                             : (s.bGutter && !ModelHeader(pHeader).HasNoGutter());
  if (!applies) return S_OK;
  // The flag is inverted: bit 17 set writes False, and clear writes True.
  return WriteString(pTicket, Ns::Private, u"JobScaleToFit", Has(MainFields(pMain)->dwFlags, 17) ? u"False" : u"True");
}

namespace {
// Indexed directly by two-bit codes from the feed-edge words, so the order of the entries is part
// of the stored format. Code 2 means BindTop in this table but BindLeft in the next.
const WCHAR* const kEdgeLRTB[4] = {u"BindLeft", u"BindRight", u"BindTop", u"BindBottom"};
const WCHAR* const kEdgeTBLR[4] = {u"BindTop", u"BindBottom", u"BindLeft", u"BindRight"};
}  // namespace

// The feed-edge words apply with bind-all-documents on and its kind 4.
HRESULT IZvDM2PT::WriteBindEdge(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode, int nWhich) {
  // The order must match nWhich and the cases of the switch below, since the same number selects
  // both the name and the bits.
  static const WCHAR* const kNames[4] = {u"JobBindAllDocumentsSP", u"JobBindAllDocumentsSL", u"JobBindAllDocumentsLP",
                                         u"JobBindAllDocumentsLL"};
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  if (!pTicket || !pMain) return S_FALSE;
  const WORD w902 = MainFields(pMain)->wFeedingEdge, w904 = MainFields(pMain)->wFeedingEdge2;
  // Bit 9 turns binding on and the low byte holds its kind. Any other kind leaves all four edge
  // parameters unwritten.
  if (!Has(w902, 9) || (w902 & 0xFF) != 4) return S_OK;
  const WCHAR* text = nullptr;
  // Each parameter has its own two-bit code: bits 12-13 and 14-15 of the first word, then bits 0-1
  // and 2-3 of the second. With w902 = 0x9204, bit 9 is set and the kind is 4; case 0 reads code
  // 1, BindRight, and case 1 reads code 2, BindLeft.
  switch (nWhich) {
    case 0:
      text = kEdgeLRTB[(w902 >> 12) & 3];
      break;
    case 1:
      text = kEdgeTBLR[(w902 >> 14) & 3];
      break;
    case 2:
      text = kEdgeLRTB[w904 & 3];
      break;
    default: {
      const int edge = (w904 >> 2) & 3;
      // Codes 0 and 1 have no word for this parameter, so it is left out and the call still
      // succeeds.
      if (edge != 2 && edge != 3) return S_OK;
      text = edge == 2 ? u"BindLeft" : u"BindRight";
      break;
    }
  }
  // The mask keeps the index inside the four names even for an nWhich that reached the default
  // case with a larger value.
  return WriteString(pTicket, Ns::Private, kNames[nWhich & 3], text);
}

HRESULT IZvDM2PT::WriteJobBindAllDocumentsSP(ZvPTXMLHandler* t, DEVMODEW* d) { return WriteBindEdge(t, d, 0); }
HRESULT IZvDM2PT::WriteJobBindAllDocumentsSL(ZvPTXMLHandler* t, DEVMODEW* d) { return WriteBindEdge(t, d, 1); }
HRESULT IZvDM2PT::WriteJobBindAllDocumentsLP(ZvPTXMLHandler* t, DEVMODEW* d) { return WriteBindEdge(t, d, 2); }
HRESULT IZvDM2PT::WriteJobBindAllDocumentsLL(ZvPTXMLHandler* t, DEVMODEW* d) { return WriteBindEdge(t, d, 3); }

HRESULT IZvDM2PT::WriteJobBindAllDocumentsBookletBinding(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  if (!pTicket || !pMain) return S_FALSE;
  const WORD w68 = MainFields(pMain)->Booklet.wFlags;
  const int edge = (w68 >> 2) & 3;
  // Needs booklet mode, both low bits, and an edge code of 0 or 1 in bits 2-3. A flags value of 7
  // gives edge 1, BindRight; codes 2 and 3 write nothing.
  if ((w68 & 0x3) != 0x3 || edge > 1) return S_OK;
  return WriteString(pTicket, Ns::Private, u"JobBindAllDocumentsBookletBinding", edge == 0 ? u"BindLeft" : u"BindRight");
}

HRESULT IZvDM2PT::WriteJobBindAllDocumentsBaseOrientation(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  if (!pTicket || !pMain) return S_FALSE;
  const WORD w902 = MainFields(pMain)->wFeedingEdge;
  // Only the on bit is tested here, not the kind, so the orientation is written for every kind of
  // binding. Of the two-bit codes in bits 10-11, 1 is Portrait and the other three are Landscape.
  if (!Has(w902, 9)) return S_OK;
  return WriteString(pTicket, Ns::Private, u"JobBindAllDocumentsBaseOrientation",
                     ((w902 >> 10) & 3) == 1 ? u"Portrait" : u"Landscape");
}

// ---- Covers, inserts and interleaving -------------------------------------------------

const WCHAR* IZvDM2PT::SheetMediaName(WORD wMedia, WORD wSource, unsigned mediaFlagBit) {
  // Picks the option name for a cover, insert or interleaving sheet, either an input bin or a
  // media type. Each word carries a flag bit with its code in the bits above. The media flag sits
  // at mediaFlagBit: with that bit at 1, a media word of binary 1010 is flagged and holds code 2.
  // A null result tells the caller to write no parameter.
  const ModelHeaderWords header(Header());
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  int bin = 2;    // Cassette
  // With neither flag set this default is what is returned, so an unspecified sheet is named as
  // plain media.
  int media = 1;  // Plain
  const bool bByMedia = Has(wMedia, mediaFlagBit), bBySource = Has(wSource, 0);
  if (bByMedia)
    media = ::MediaTypeToMediaTypeIndex(wMedia >> (mediaFlagBit + 1), nullptr, header, pSetup ? pSetup->bPdlId : 0);
  else if (bBySource)
    bin = PaperSourceToInputBinIndex(wSource >> 1, nullptr, 2, header);
  // The sign is tested before the cast to size_t, because a negative index would otherwise turn
  // into a huge one. A code beyond the name table gives null rather than a read past its end.
  if (bBySource) return bin >= 0 && static_cast<size_t>(bin) < kInputBinNameCount ? kInputBinNames[bin] : nullptr;
  return media >= 0 && static_cast<size_t>(media) < kMediaTypeNameCount ? kMediaTypeNames[media] : nullptr;
}

// Shared by the front and back covers at job and document level; bDocument changes only the name
// of the parameter, not the value or the conditions.
HRESULT IZvDM2PT::WriteCoverSource(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode, bool bBack, bool bDocument) {
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  if (!pTicket || !pMain) return S_FALSE;
  const DWORD cover = MainFields(pMain)->Cover.dwFlags;
  // Bit 0 turns covers on. The back cover also needs bit 2, while the front needs bit 1 or bit 2.
  // Flags of 3 give a front cover only, 5 gives both, and 1 alone gives neither.
  const bool applies = bBack ? (cover & 0x5) == 0x5 : (cover & 1) && (cover & 0x6);
  if (!applies) return S_OK;
  const PDMAIN* m = MainFields(pMain);
  // These settings describe the front cover, and also the back one unless the model has its own
  // settings for it.
  WORD media = m->Cover.wMediaType, source = m->Cover.wSource;
  if (bBack) {
    const ModelHeaderWords header(Header());
    // Only from this device class and family on is the separate back-cover setting read; on other
    // models both covers use the same source.
    if (header.DeviceClass() >= 3 && header.Family() >= 62)
      media = m->BackCover.wMediaType, source = m->BackCover.wSource;
  }
  const WCHAR* name = SheetMediaName(media, source, 0);
  if (!name) return S_OK;
  const WCHAR* param = bBack ? (bDocument ? u"DocumentCoverBackSource" : u"JobPrimaryCoverBackSource")
                             : (bDocument ? u"DocumentCoverFrontSource" : u"JobPrimaryCoverFrontSource");
  return WriteString(pTicket, Ns::Keywords, param, name);
}

HRESULT IZvDM2PT::WriteCoverFrontSource(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode, bool bDocument) {
  return WriteCoverSource(pTicket, pDevMode, false, bDocument);
}
HRESULT IZvDM2PT::WriteCoverBackSource(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode, bool bDocument) {
  return WriteCoverSource(pTicket, pDevMode, true, bDocument);
}
HRESULT IZvDM2PT::WriteDocumentCoverFrontSource(ZvPTXMLHandler* t, DEVMODEW* d) { return WriteCoverFrontSource(t, d, true); }
HRESULT IZvDM2PT::WriteJobPrimaryCoverFrontSource(ZvPTXMLHandler* t, DEVMODEW* d) {
  return WriteCoverFrontSource(t, d, false);
}
HRESULT IZvDM2PT::WriteDocumentCoverBackSource(ZvPTXMLHandler* t, DEVMODEW* d) { return WriteCoverBackSource(t, d, true); }
HRESULT IZvDM2PT::WriteJobPrimaryCoverBackSource(ZvPTXMLHandler* t, DEVMODEW* d) {
  return WriteCoverBackSource(t, d, false);
}

HRESULT IZvDM2PT::WriteJobPageInsertMedia(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  if (!pTicket || !pMain) return S_FALSE;
  if (!(MainFields(pMain)->Insert.dwFlags & 1)) return S_OK;
  // The media flag of an insert is bit 1, whereas covers and interleaving use bit 0. Passing the
  // wrong bit would shift the media code as well.
  const WCHAR* name = SheetMediaName(MainFields(pMain)->Insert.wMediaType, MainFields(pMain)->Insert.wSource, 1);
  return name ? WriteString(pTicket, Ns::Private, u"JobPageInsertMedia", name) : S_OK;
}

HRESULT IZvDM2PT::WriteJobTransparencyInterleavingMedia(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  if (!pTicket || !pMain) return S_FALSE;
  // Bit 0 is the on switch for interleaving. A sheet that has no option name also ends in S_OK
  // without a parameter.
  if (!(MainFields(pMain)->Interleave.dwFlags & 1)) return S_OK;
  const WCHAR* name =
      SheetMediaName(MainFields(pMain)->Interleave.wMediaType, MainFields(pMain)->Interleave.wSource, 0);
  return name ? WriteString(pTicket, Ns::Private, u"JobTransparencyInterleavingMedia", name) : S_OK;
}

// Entry 0, then every later entry in range, comma separated, of the insert
// page list or (bChapter) the chapter page list.
static std::u16string PageList(const PrivateBlockHeader* pMain, bool bChapter, int limit) {
  const PDMAIN* m = MainFields(pMain);
  // Reads by index from whichever list was asked for, so the loop below serves both. The array
  // size is chosen by the same flag and must stay paired with it.
  const auto entry = [m, bChapter](size_t i) -> WORD {
    return bChapter ? m->ChapterInsert.wPages[i] : m->wInsertPages[i];
  };
  const size_t count = bChapter ? std::size(m->ChapterInsert.wPages) : std::size(m->wInsertPages);
  // The lowest page a later entry may name is 3 when both bits 2 and 3 of the cover's print sides
  // are set, otherwise 2.
  const int lowest = (m->Cover.dwPrintSides & 0xC) == 0xC ? 3 : 2;
  // The first entry is written unfiltered, even when it is 0 or outside the range, so the text is
  // never empty.
  std::u16string text = Decimal(entry(0));
  for (size_t i = 1; i < count; ++i) {
    const int page = entry(i);
    // Unused zero entries fall below the lowest page and are skipped without ending the loop. With
    // a lowest page of 3, the entries 5, 0, 2, 9 give "5,9". Order and duplicates are kept as
    // stored.
    if (page < lowest || page > limit) continue;
    text += u',';
    text += Decimal(page);
  }
  return text;
}

HRESULT IZvDM2PT::WriteJobPageInsertPageDescription(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  if (!pTicket || !pMain) return S_FALSE;
  if (!(MainFields(pMain)->Insert.dwFlags & 1)) return S_OK;
  // 65535 is the largest WORD, so for this list only the lower bound removes entries.
  const std::u16string text = PageList(pMain, false, 65535);
  return WriteString(pTicket, Ns::Private, u"JobPageInsertPageDescription", text.c_str());
}

HRESULT IZvDM2PT::WriteJobChapterPageInsertPageDescription(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  if (!pTicket || !pMain) return S_FALSE;
  if (!(MainFields(pMain)->ChapterInsert.dwFlags & 1)) return S_OK;
  // Chapter pages above 999 are dropped from the list, apart from the first entry, which PageList
  // does not filter.
  const std::u16string text = PageList(pMain, true, 999);
  return WriteString(pTicket, Ns::Private, u"JobChapterPageInsertPageDescription", text.c_str());
}

// ---- Poster -------------------------------------------------------------------------

HRESULT IZvDM2PT::WritePagePosterOverlapEdgesSize(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  const PrivateBlockHeader* pPoster = pDevMode ? CPTPCSupport::FindPrivateData(pDevMode, kBlockIdPoster, 0) : nullptr;
  // The size must be checked before the reads at offsets 16 and 296 below, which would otherwise
  // run past a short block.
  if (!pTicket || !pMain || !pPoster || pPoster->dwSize < kPosterBlockSize) return S_FALSE;
  // Both the poster bit in pdMain and a nonzero DWORD at offset 16 of the poster block are
  // required; either one alone writes nothing.
  if (!Has(MainFields(pMain)->dwFlags, 28) || ReadAt<DWORD>(pPoster, 16) == 0) return S_OK;
  return WriteInteger(pTicket, Ns::Private, u"PagePosterOverlapEdgesSize", ReadAt<int32_t>(pPoster, 296));
}

// ---- Watermark ----------------------------------------------------------------------

// 0: the watermark is on and of the wanted kind (any, text or image);
// S_FALSE without the block; 2: it does not apply.
enum class WmKind { Any, Text, Image };
static int WatermarkApplies(const PrivateBlockHeader* pWm, WmKind kind) {
  // As in ScalingApplies, 1 stands for S_FALSE and 2 for nothing to write.
  if (!pWm) return 1;
  // The switch must be exactly 1; other nonzero values count as off.
  if (ReadAt<DWORD>(pWm, kWmOn) != 1) return 2;
  const bool image = ReadAt<BYTE>(pWm, kWmIsImage) != 0;
  if ((kind == WmKind::Text && image) || (kind == WmKind::Image && !image)) return 2;
  return 0;
}

// Declares pWm and applies in the calling function and may return from it, so it belongs at the
// top of a writer whose parameters are named pTicket and pDevMode. After it, pWm is not null and
// the kind matches. The last statement has no semicolon; the caller supplies it.
#define ZV_WATERMARK_PROLOGUE(kind)                        \
  const PrivateBlockHeader* pWm = FindWatermark(pDevMode); \
  const int applies = WatermarkApplies(pWm, kind);         \
  if (applies == 1 || !pTicket) return S_FALSE;            \
  if (applies == 2) return S_OK

// For an image the stored offset is written unchanged. For text the offset is a percentage from
// the page centre, and the result is the position at which the text must start so that its middle
// lands there, which requires the size of the rendered text.
HRESULT IZvDM2PT::WriteWatermarkOrigin(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode, bool bHeight) {
  ZV_WATERMARK_PROLOGUE(WmKind::Any);
  const WCHAR* name = bHeight ? u"PageWatermarkOriginHeight" : u"PageWatermarkOriginWidth";
  const int stored = ReadAt<int16_t>(pWm, bHeight ? kWmOffsetY : kWmOffsetX);
  if (ReadAt<BYTE>(pWm, kWmIsImage)) return WriteInteger(pTicket, Ns::Keywords, name, stored);
  const PrivateBlockHeader* pMain = FindMain(pDevMode);
  if (!pMain) return S_FALSE;

  // The text's extent at 960 units an inch, measured on a memory DC
  // compatible with the display.
  HDC display = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  // A memory DC stays valid after the display DC it was made from is deleted, so the display DC
  // can be released at once.
  HDC memory = display ? CreateCompatibleDC(display) : nullptr;
  if (display) DeleteDC(display);
  // The extent saved in pdMain is the fallback, used when no DC is available, for OS code 18, or
  // when measuring fails.
  SIZE extent{static_cast<int32_t>(MainFields(pMain)->nWatermarkTextWidth),
              static_cast<int32_t>(MainFields(pMain)->nWatermarkTextHeight)};
  const DWORD os = m_pPrinterData ? m_pPrinterData->GetOSVersionCode() : 0;
  if (memory && os != 18) {
    const DWORD style = ReadAt<DWORD>(pWm, kWmFontStyle);
    const std::string faceBytes = NarrowField(pWm, kWmFontName, kWmFontNameBytes);
    WCHAR face[LF_FACESIZE] = {};
    CPTPCSupport::CopyString(face, LF_FACESIZE, faceBytes.c_str(), 1, -1);
    // A negative height asks for a character height rather than a cell height. MulDiv converts
    // points to 960 units an inch: 72 points give 960 and 48 give 640. Styles 4 and 6 are bold, 2
    // and 6 italic, matching the words in WritePageWatermarkTextFontStyle.
    HFONT font = CreateFontW(-MulDiv(ReadAt<int16_t>(pWm, kWmFontSize), 960, 72), 0, 0, 0,
                             (style == 4 || style == 6) ? FW_BOLD : FW_NORMAL, (style == 2 || style == 6) ? 1 : 0, 0, 0,
                             DEFAULT_CHARSET, 7, 0, 5, 0, face);
    // If the font could not be created, old stays null and the text is measured with the DC's
    // default font.
    HGDIOBJ old = font ? SelectObject(memory, font) : nullptr;
    const std::u16string text = WideField(pWm, kWmText, kWmTextChars);
    SIZE measured{};
    // The extent is replaced only on success, so a failed call keeps the saved one.
    if (GetTextExtentPoint32W(memory, text.c_str(), static_cast<int>(text.size()), &measured)) extent = measured;
    // The previous font goes back in first, because a GDI font must not be deleted while it is
    // selected into a DC.
    if (old) SelectObject(memory, old);
    if (font) DeleteObject(font);
  }
  if (memory) DeleteDC(memory);

  // The printable size in micrometres.
  int printable = 0;
  const int count = m_pPrinterData ? m_pPrinterData->GetMDRecordCount(MD_SECTION_MEDIA_SIZE) : 0;
  const WORD paperIndex = MainFields(pMain)->Paper.wDestPaperSizeIdx;
  // A user-defined paper, or an index outside the media table, takes the custom lengths. Without
  // printer data the count is 0 and this branch is always taken, which is why the other one can
  // use m_pPrinterData without a check.
  if (pDevMode->dmPaperSize == DMPAPER_USER || paperIndex >= count) {
    const float f = UnitFactor(MainFields(pMain)->DestCustomPaper.dwUnit);
    // Custom papers have no margin record, so a fixed 8400 micrometres in total comes off. A width
    // of 2100 in tenths of a millimetre gives 210000 - 8400 = 201600.
    printable = CutToInt(static_cast<float>(static_cast<DWORD>(bHeight ? MainFields(pMain)->DestCustomPaper.dwLength
                                                                       : MainFields(pMain)->DestCustomPaper.dwWidth)) *
                             f -
                         8400.0f);
  } else {
    printable = RecordPrintable(m_pPrinterData->GetMDRecord(MD_SECTION_MEDIA_SIZE, paperIndex), bHeight);
  }
  const long long half = printable / 2;
  // Widened before the multiplication, as a 16-bit percentage times a length in micrometres can
  // exceed the int range.
  const long long share = static_cast<long long>(stored) * printable / 100;
  const float s = static_cast<float>(bHeight ? extent.cy : extent.cx);
  // Centre of the page, plus the offset, minus half the text. With a printable width of 200000, an
  // offset of 10 and text 1000 units wide: 100000 + 20000 - 13229.17 = 106770.83, written as
  // 106771. An offset of 0 centres the text.
  const float position = static_cast<float>(half) + static_cast<float>(share) - s * kMicronsPerTextUnit / 2.0f;
  // CutToInt cuts toward zero, so the half is added or subtracted according to the sign to round
  // negative positions correctly as well.
  const int rounded = CutToInt(position > 0 ? position + 0.5f : position - 0.5f);
  return WriteInteger(pTicket, Ns::Keywords, name, rounded);
}

HRESULT IZvDM2PT::WritePageWatermarkOriginWidth(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  return WriteWatermarkOrigin(pTicket, pDevMode, false);
}
HRESULT IZvDM2PT::WritePageWatermarkOriginHeight(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  return WriteWatermarkOrigin(pTicket, pDevMode, true);
}

HRESULT IZvDM2PT::WritePageWatermarkTextColor(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  ZV_WATERMARK_PROLOGUE(WmKind::Text);
  // The low byte is written first, as a COLORREF keeps red there, after a fixed FF for alpha. A
  // value of 0x000080FF gives "#FFFF8000".
  const DWORD c = ReadAt<DWORD>(pWm, kWmColor);
  char text[16];
  std::snprintf(text, sizeof(text), "#FF%02X%02X%02X", static_cast<unsigned>(c & 0xFF),
                static_cast<unsigned>((c >> 8) & 0xFF), static_cast<unsigned>((c >> 16) & 0xFF));
  const std::u16string wide = zv::Utf8ToUtf16(text);
  return WriteString(pTicket, Ns::Keywords, u"PageWatermarkTextColor", wide.c_str());
}

HRESULT IZvDM2PT::WritePageWatermarkTextFontSize(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  ZV_WATERMARK_PROLOGUE(WmKind::Text);
  // The size is written in points as stored; the origin writer scales the same field by 960 / 72
  // for its measurement.
  return WriteInteger(pTicket, Ns::Keywords, u"PageWatermarkTextFontSize", ReadAt<int16_t>(pWm, kWmFontSize));
}

HRESULT IZvDM2PT::WritePageWatermarkTextText(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  ZV_WATERMARK_PROLOGUE(WmKind::Text);
  const std::u16string text = WideField(pWm, kWmText, kWmTextChars);
  return WriteString(pTicket, Ns::Keywords, u"PageWatermarkTextText", text.c_str());
}

HRESULT IZvDM2PT::WritePageWatermarkTransparency(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  ZV_WATERMARK_PROLOGUE(WmKind::Any);
  // An image stores opacity, the complement of what is written: 30 becomes 70. Text has no such
  // setting here and gets a fixed 50.
  const long long value =
      ReadAt<BYTE>(pWm, kWmIsImage) ? 100 - static_cast<long long>(ReadAt<int32_t>(pWm, kWmImageOpacity)) : 50;
  return WriteInteger(pTicket, Ns::Keywords, u"PageWatermarkTransparency", value);
}

HRESULT IZvDM2PT::WritePageWatermarkTextAngle(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  // Despite the word Text in the parameter name, the angle is written for image watermarks too.
  ZV_WATERMARK_PROLOGUE(WmKind::Any);
  return WriteInteger(pTicket, Ns::Keywords, u"PageWatermarkTextAngle", ReadAt<int16_t>(pWm, kWmAngle));
}

HRESULT IZvDM2PT::WritePageWatermarkTextFontName(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  ZV_WATERMARK_PROLOGUE(WmKind::Text);
  const std::string face = NarrowField(pWm, kWmFontName, kWmFontNameBytes);
  // One element more than the field has bytes, which leaves room for the terminator when the name
  // fills the whole field.
  WCHAR wide[kWmFontNameBytes + 1] = {};
  CPTPCSupport::CopyString(wide, kWmFontNameBytes + 1, face.c_str(), 1, -1);
  return WriteString(pTicket, Ns::Private, u"PageWatermarkTextFontName", wide);
}

HRESULT IZvDM2PT::WritePageWatermarkTextFontStyle(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  ZV_WATERMARK_PROLOGUE(WmKind::Text);
  const DWORD style = ReadAt<DWORD>(pWm, kWmFontStyle);
  // The codes combine as bits, 6 being 2 and 4 together. Any value other than these three is
  // written as Regular.
  const WCHAR* text = style == 2 ? u"Italic" : style == 4 ? u"Bold" : style == 6 ? u"BoldItalic" : u"Regular";
  return WriteString(pTicket, Ns::Private, u"PageWatermarkTextFontStyle", text);
}

HRESULT IZvDM2PT::WritePageWatermarkTextCount(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  ZV_WATERMARK_PROLOGUE(WmKind::Text);
  return WriteInteger(pTicket, Ns::Private, u"PageWatermarkTextCount", ReadAt<int16_t>(pWm, kWmRepeatCount));
}

HRESULT IZvDM2PT::WritePageWatermarkTextCountSize(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  ZV_WATERMARK_PROLOGUE(WmKind::Text);
  return WriteInteger(pTicket, Ns::Private, u"PageWatermarkTextCountSize", ReadAt<int16_t>(pWm, kWmRepeatSpacing));
}

HRESULT IZvDM2PT::WritePageWatermarkBitmapFilePath(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  ZV_WATERMARK_PROLOGUE(WmKind::Image);
  const std::u16string path = WideField(pWm, kWmImagePath, kWmImagePathChars);
  return WriteString(pTicket, Ns::Private, u"PageWatermarkBitmapFilePath", path.c_str());
}

HRESULT IZvDM2PT::WritePageWatermarkBitmapColor(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  ZV_WATERMARK_PROLOGUE(WmKind::Image);
  // Any nonzero value selects Color, not just 1.
  return WriteString(pTicket, Ns::Private, u"PageWatermarkBitmapColor",
                     ReadAt<DWORD>(pWm, kWmImageColor) ? u"Color" : u"Black");
}

HRESULT IZvDM2PT::WritePageWatermarkScaleOption(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  ZV_WATERMARK_PROLOGUE(WmKind::Image);
  // A nonzero byte means AutoFit. The scale value in the next writer is written in either case, so
  // a reader of the ticket needs both.
  return WriteString(pTicket, Ns::Private, u"PageWatermarkScaleOption",
                     ReadAt<BYTE>(pWm, kWmImageFit) ? u"AutoFit" : u"Manual");
}

HRESULT IZvDM2PT::WritePageWatermarkBitmapScaleValue(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  ZV_WATERMARK_PROLOGUE(WmKind::Image);
  return WriteInteger(pTicket, Ns::Private, u"PageWatermarkBitmapScaleValue", ReadAt<int32_t>(pWm, kWmImageScale));
}

HRESULT IZvDM2PT::WritePageWatermarkPageRange(ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode) {
  ZV_WATERMARK_PROLOGUE(WmKind::Any);
  // Mode 3 is the one that carries an explicit page list; for other modes the parameter is omitted
  // and the call succeeds.
  if (ReadAt<DWORD>(pWm, kWmPageMode) != 3) return S_OK;
  const std::string range = NarrowField(pWm, kWmPageList, kWmPageListBytes);
  // Sized like the font name buffer, one element above the field's bytes, and zero-filled, so an
  // empty list gives an empty string.
  WCHAR wide[kWmPageListBytes + 1] = {};
  CPTPCSupport::CopyString(wide, kWmPageListBytes + 1, range.c_str(), 0, 0);
  return WriteString(pTicket, Ns::Private, u"PageWatermarkPageRange", wide);
}
