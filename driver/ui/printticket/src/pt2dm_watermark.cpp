// PrintTicket readers of the watermark: the watermark Feature (text,
// picture or none) with its nested cover Feature, the page selection, and
// the parameters of the text and of the picture watermark. They fill the
// watermark module's block; a DEVMODE without one (the module is not
// installed) is left alone. The page list comes only from the snapshot.
//
// The two origin readers turn the ticket's distance of the text from the
// printable area's left (top) edge, in microns, into the module's offset of
// the text centre from the page centre in percent of the printable width
// (length). For that they measure the text with the block's font, so they
// first make sure the text and font parameters and the paper size are read.
//
// Texts stay within their fields, cut and terminated; the face name only
// ever names a font, and the picture path is only stored.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "framework/pdmain.h"
#include "framework/pjl_text.h"
#include "framework/printer_data_api.h"
#include "framework/private_block.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"
#include "pt2dm.h"
#include "pt2dm_reader_support.h"
#include "pt_xml_handler.h"

using namespace pt2dm;
using zv::com::ComPtr;

namespace {

// The largest value text of these parameters (the font name's buffer).
constexpr size_t kLongestValue = 260;

// 960ths of an inch in microns.
constexpr float kMicronsPer960th = 26.458334f;
// The unprintable margins assumed for a custom output paper, both sides.
constexpr float kCustomPaperMargins = 8400.0f;
constexpr DWORD kUnitTenthsOfMm = 2;

constexpr int kStyleItalic = 2, kStyleBold = 4, kStyleBoldItalic = 6;

// The watermark block when the DEVMODE holds one of the current layout.
WatermarkBlock* WatermarkOf(DEVMODEW* pDevMode) {
  PrivateBlockHeader* p = pDevMode ? CPTPCSupport::FindPrivateData(pDevMode, kBlockIdWatermark, 0) : nullptr;
  if (!p || p->dwSize < sizeof(WatermarkBlock)) return nullptr;
  return reinterpret_cast<WatermarkBlock*>(p);
}

// Reads the value (cch characters with the terminator) and, when the
// DEVMODE has a watermark block, hands both to store.
template <typename Store>
HRESULT ReadWatermarkValue(IZvPT2DM& conv, ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode,
                           size_t cch, Store store) {
  if (!pXml || !pElement || !pDevMode) return S_FALSE;
  WCHAR text[kLongestValue];
  const HRESULT hr = conv.ReadValueText(pXml, pElement, text, cch);
  if (hr != S_OK) return hr;
  if (WatermarkBlock* w = WatermarkOf(pDevMode)) store(w, text);
  return S_OK;
}

// A real number truncated toward zero into a 16-bit field; a number outside
// the field is not stored.
void StoreShort(const WCHAR* text, SHORT* pField) {
  double v = 0;
  SHORT s = 0;
  if (IZvPT2DM::ParseReal(text, &v) && IZvPT2DM::TruncateTo(v, &s)) *pField = s;
}

// A wide text into a field of cchField characters, cut and terminated; the
// rest of the field is zero.
void StoreText(const WCHAR* text, WCHAR* pField, size_t cchField) {
  size_t n = 0;
  while (n + 1 < cchField && text[n]) ++n;
  std::memcpy(pField, text, n * sizeof(WCHAR));
  std::memset(pField + n, 0, (cchField - n) * sizeof(WCHAR));
}

// The colour text: a hash sign, then hexadecimal digits (alpha, red, green,
// blue; alpha may be left out). False when no digit follows the sign or the
// number does not fit 32 bits.
bool ParseColour(std::u16string_view text, DWORD* pArgb) {
  if (text.size() < 2) {
    *pArgb = 0;
    return true;
  }
  size_t i = 1;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) i += 2;
  uint64_t v = 0;
  for (; i < text.size(); ++i) {
    const int digit = HexDigit(text[i]);
    if (digit < 0) break;
    v = v * 16 + static_cast<uint64_t>(digit);
    if (v > 0xFFFFFFFFu) return false;
  }
  *pArgb = static_cast<DWORD>(v);
  return true;
}

// Rounds to the nearest integer, halves away from zero.
double RoundHalfAway(double v) { return std::trunc(v > 0 ? v + 0.5 : v - 0.5); }

// A memory device context compatible with the display.
HDC CreateDisplayMemoryDC() {
  HDC hDisplay = GetDC(nullptr);
  HDC hMemory = CreateCompatibleDC(hDisplay);
  if (hDisplay) ReleaseDC(nullptr, hDisplay);
  return hMemory;
}

// The extent of the block's text in its font, in 960ths of an inch.
SIZE MeasureText(HDC hdc, const WatermarkBlock& w) {
  // The face: at most 31 bytes of the (possibly unterminated) field.
  char face[32] = {};
  for (size_t i = 0; i < 31 && w.FontName[i]; ++i) face[i] = w.FontName[i];
  WCHAR wideFace[32] = {};
  CPTPCSupport::CopyString(wideFace, 32, face, 1, -1);

  const int style = static_cast<int>(w.FontStyle);
  const int weight = (style == kStyleBold || style == kStyleBoldItalic) ? 700 : 400;
  const DWORD italic = (style == kStyleItalic || style == kStyleBoldItalic) ? 1 : 0;
  HFONT hFont = CreateFontW(-MulDiv(w.FontSize, 960, 72), 0, 0, 0, weight, italic, 0, 0, 1 /* DEFAULT_CHARSET */,
                            7 /* OUT_TT_ONLY_PRECIS */, 0, 5 /* CLEARTYPE_QUALITY */, 0, wideFace);
  HGDIOBJ hOld = hFont ? SelectObject(hdc, hFont) : nullptr;
  size_t cch = 0;
  while (cch < 40 && w.Text[cch]) ++cch;
  SIZE extent{0, 0};
  if (!GetTextExtentPoint32W(hdc, w.Text, static_cast<int>(cch), &extent)) extent = SIZE{0, 0};
  if (hOld) SelectObject(hdc, hOld);
  if (hFont) DeleteObject(hFont);
  return extent;
}

}  // namespace

// ---- Features --------------------------------------------------------------------

HRESULT IZvPT2DM::ReadWatermark(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  if (!pXml || !pElement || !pDevMode) return S_FALSE;
  WatermarkBlock* w = WatermarkOf(pDevMode);
  if (!w) return S_OK;

  ComPtr<IXMLDOMElement> option;
  HRESULT hr = pXml->GetOption(pElement, &option, 0);
  if (hr == S_OK && !option) hr = S_FALSE;
  if (hr != S_OK) {
    // A watermark Feature without an option switches the watermark off.
    w->Enabled = 0;
    return hr;
  }
  zv::com::Bstr ns, local;
  hr = pXml->GetNameAttribute(option.Get(), ns.Out(), local.Out());
  if (hr == S_OK && WhereOf(ns.View()) == Where::Keywords) {
    const std::u16string_view name = local.View();
    if (name == u"Text") {
      w->Enabled = 1;
      w->IsImage = 0;
    } else if (name == u"BitmapGraphic") {
      w->Enabled = 1;
      w->IsImage = 1;
    } else {
      w->Enabled = 0;
    }
  }

  ComPtr<IXMLDOMElement> cover;
  if (FindNestedFeature(pXml, pElement, pt::Ns::Private, u"PrintOnCover", &cover) == S_OK && cover)
    return ReadPrintOnCover(pXml, cover.Get(), w);
  return hr;
}

HRESULT IZvPT2DM::ReadPrintOnCover(ZvPTXMLHandler* pXml, IXMLDOMElement* pFeature, WatermarkBlock* pWatermark) {
  if (!pXml || !pFeature || !pWatermark) return S_FALSE;
  FirstOption opt;
  const HRESULT hr = ReadFirstOption(pXml, pFeature, &opt);
  if (hr != S_OK) return hr;
  if (!opt.option) return S_FALSE;
  if (opt.where == Where::Keywords) pWatermark->OnCover = opt.name == u"On" ? 1 : 0;
  return S_OK;
}

HRESULT IZvPT2DM::ReadWatermarkPageSelection(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  if (!pXml || !pElement || !pDevMode) return S_FALSE;
  WatermarkBlock* w = WatermarkOf(pDevMode);
  if (!w) return S_OK;
  FirstOption opt;
  const HRESULT hr = ReadFirstOption(pXml, pElement, &opt);
  if (hr != S_OK) return hr;
  if (!opt.option) return S_FALSE;
  if (opt.where != Where::Private) return S_OK;
  static constexpr std::u16string_view kPages[] = {u"AllPages", u"FirstPageOnly", u"ExceptFirstPage",
                                                   u"OnlyOnSpecifiedPages"};
  for (INT i = 0; i < 4; ++i)
    if (opt.name == kPages[i]) w->PageMode = i;
  return S_OK;
}

// ---- Parameters of the text ----------------------------------------------------------

HRESULT IZvPT2DM::ReadWatermarkTextColor(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  return ReadWatermarkValue(*this, pXml, pElement, pDevMode, 32, [](WatermarkBlock* w, const WCHAR* text) {
    DWORD v = 0;
    if (!ParseColour(text, &v)) return;
    // #AARRGGBB to the colour value 0x00BBGGRR; alpha is dropped.
    w->Color = ((v & 0xFFu) << 16) + (v & 0xFF00u) + ((v >> 16) & 0xFFu);
  });
}

HRESULT IZvPT2DM::ReadWatermarkFontSize(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  return ReadWatermarkValue(*this, pXml, pElement, pDevMode, 32,
                            [](WatermarkBlock* w, const WCHAR* text) { StoreShort(text, &w->FontSize); });
}

HRESULT IZvPT2DM::ReadWatermarkText(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  return ReadWatermarkValue(*this, pXml, pElement, pDevMode, 64,
                            [](WatermarkBlock* w, const WCHAR* text) { StoreText(text, w->Text, 40); });
}

HRESULT IZvPT2DM::ReadWatermarkAngle(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  return ReadWatermarkValue(*this, pXml, pElement, pDevMode, 32,
                            [](WatermarkBlock* w, const WCHAR* text) { StoreShort(text, &w->Angle); });
}

HRESULT IZvPT2DM::ReadWatermarkTransparency(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  return ReadWatermarkValue(*this, pXml, pElement, pDevMode, 32, [](WatermarkBlock* w, const WCHAR* text) {
    // The block holds the opacity, 0 to 100; a transparency outside 0 to
    // 100 would give one the module throws away, so the block keeps its own.
    int64_t t = 0;
    if (ParseInteger(text, &t) && t >= 0 && t <= 100) w->ImageOpacity = static_cast<INT>(100 - t);
  });
}

HRESULT IZvPT2DM::ReadWatermarkFontName(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  return ReadWatermarkValue(*this, pXml, pElement, pDevMode, 256, [](WatermarkBlock* w, const WCHAR* text) {
    // In the code page of the user-interface language, cut on a character
    // boundary to 39 bytes and terminated.
    char face[sizeof w->FontName] = {};
    CPTPCSupport::CopyStringToMultiByte(face, sizeof face, text, 1, -1);
    face[sizeof face - 1] = 0;
    std::memcpy(w->FontName, face, sizeof face);
  });
}

HRESULT IZvPT2DM::ReadWatermarkFontStyle(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  return ReadWatermarkValue(*this, pXml, pElement, pDevMode, 32, [](WatermarkBlock* w, const WCHAR* text) {
    const std::u16string_view style(text);
    w->FontStyle = style == u"Italic" ? kStyleItalic : style == u"Bold" ? kStyleBold : style == u"BoldItalic" ? kStyleBoldItalic : 0;
  });
}

HRESULT IZvPT2DM::ReadWatermarkTextCount(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  return ReadWatermarkValue(*this, pXml, pElement, pDevMode, 32,
                            [](WatermarkBlock* w, const WCHAR* text) { StoreShort(text, &w->RepeatCount); });
}

HRESULT IZvPT2DM::ReadWatermarkTextCountSize(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  return ReadWatermarkValue(*this, pXml, pElement, pDevMode, 32,
                            [](WatermarkBlock* w, const WCHAR* text) { StoreShort(text, &w->RepeatSpacing); });
}

// ---- Parameters of the picture -------------------------------------------------------

HRESULT IZvPT2DM::ReadWatermarkBitmapPath(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  return ReadWatermarkValue(*this, pXml, pElement, pDevMode, 260,
                            [](WatermarkBlock* w, const WCHAR* text) { StoreText(text, w->ImagePath, 260); });
}

HRESULT IZvPT2DM::ReadWatermarkBitmapColor(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  return ReadWatermarkValue(*this, pXml, pElement, pDevMode, 32, [](WatermarkBlock* w, const WCHAR* text) {
    w->ImageColor = std::u16string_view(text) == u"Black" ? 0 : 1;
  });
}

HRESULT IZvPT2DM::ReadWatermarkScaleOption(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  return ReadWatermarkValue(*this, pXml, pElement, pDevMode, 32, [](WatermarkBlock* w, const WCHAR* text) {
    w->ImageFit = std::u16string_view(text) == u"AutoFit" ? 1 : 0;
  });
}

HRESULT IZvPT2DM::ReadWatermarkBitmapScale(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  return ReadWatermarkValue(*this, pXml, pElement, pDevMode, 32, [](WatermarkBlock* w, const WCHAR* text) {
    int64_t v = 0;
    if (ParseInteger(text, &v) && v >= INT32_MIN && v <= INT32_MAX) w->ImageScale = static_cast<INT>(v);
  });
}

// ---- The position -------------------------------------------------------------------

HRESULT IZvPT2DM::EnsureWatermarkTextParameters(ZvPTXMLHandler* pXml, DEVMODEW* pDevMode) {
  struct Needed {
    pt::Ns ns;
    const char16_t* pszName;
    Reader pfn;
  };
  static constexpr Needed kNeeded[] = {
      {pt::Ns::Keywords, u"PageWatermarkTextFontSize", &IZvPT2DM::ReadWatermarkFontSize},
      {pt::Ns::Keywords, u"PageWatermarkTextText", &IZvPT2DM::ReadWatermarkText},
      {pt::Ns::Private, u"PageWatermarkTextFontName", &IZvPT2DM::ReadWatermarkFontName},
      {pt::Ns::Private, u"PageWatermarkTextFontStyle", &IZvPT2DM::ReadWatermarkFontStyle},
  };
  for (const Needed& n : kNeeded) {
    if (IsNameRead(true, n.ns, n.pszName)) continue;
    ComPtr<IXMLDOMElement> param;
    if (FindTopParameter(pXml, n.ns, n.pszName, &param) != S_OK || !param) return S_FALSE;
    const HRESULT hr = (this->*n.pfn)(pXml, param.Get(), pDevMode);
    MarkNameRead(true, n.ns, n.pszName);
    if (hr != S_OK) return S_FALSE;
  }
  return S_OK;
}

namespace {

// The printable width (length) of the output paper in microns; false when
// it cannot be told in 32 bits.
bool PrintableSize(CApiPrinterData* pd, const DEVMODEW* pDevMode, const PDMAIN* m, bool bWidth, int64_t* pSize) {
  const INT count = pd ? pd->GetMDRecordCount(MD_SECTION_MEDIA_SIZE) : 0;
  const WORD index = m->Paper.wDestPaperSizeIdx;
  if (pDevMode->dmPaperSize == DMPAPER_USER || index >= (count > 0 ? count : 0)) {
    const float factor = BitsOf(m->DestCustomPaper.dwUnit, 0, 4) == kUnitTenthsOfMm ? 100.0f : 25.4f;
    const float side = static_cast<float>(bWidth ? m->DestCustomPaper.dwWidth : m->DestCustomPaper.dwLength);
    int32_t size = 0;
    if (!IZvPT2DM::TruncateTo(static_cast<double>(side * factor - kCustomPaperMargins), &size)) return false;
    *pSize = size;
    return true;
  }
  const ModelDataRecord* r = pd->GetMDRecord(MD_SECTION_MEDIA_SIZE, index);
  if (!r) {
    *pSize = 0;
    return true;
  }
  const int64_t paper = ReadMDField<WORD>(r, bWidth ? 24 : 26);
  const int64_t margin = ReadMDField<WORD>(r, bWidth ? 28 : 30);
  *pSize = (paper - 2 * margin) * 100;
  return true;
}

}  // namespace

static HRESULT ReadOrigin(IZvPT2DM& conv, ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode,
                          bool bWidth) {
  if (!pXml || !pElement || !pDevMode) return S_FALSE;
  PDMAIN* m = MainOf(conv);
  if (!m) return S_FALSE;
  WCHAR text[32];
  const HRESULT hr = conv.ReadValueText(pXml, pElement, text, 32);
  WatermarkBlock* w = WatermarkOf(pDevMode);
  if (hr != S_OK || !w) return hr;
  // Microns from the printable area's left (top) edge to the text.
  double origin = 0;
  int32_t o = 0;
  if (!IZvPT2DM::ParseReal(text, &origin) || !IZvPT2DM::TruncateTo(origin, &o)) return S_OK;

  if (conv.EnsureWatermarkTextParameters(pXml, pDevMode) != S_OK) return S_OK;

  HDC hdc = CreateDisplayMemoryDC();
  if (!hdc) return S_OK;
  const SIZE extent = MeasureText(hdc, *w);
  const LONG t = bWidth ? extent.cx : extent.cy;
  if (conv.EnsurePageMediaSize(pXml, pDevMode) != S_OK) {
    DeleteDC(hdc);
    return S_OK;
  }
  // The paper may have changed with the size just read.
  m = MainOf(conv);
  int64_t size = 0;
  const bool known = m && PrintableSize(conv.PrinterData(), pDevMode, m, bWidth, &size);
  DeleteDC(hdc);
  if (!known) return S_OK;

  SHORT* pField = bWidth ? &w->OffsetX : &w->OffsetY;
  if (size == 0) {
    *pField = 0;
    return S_OK;
  }
  // The text centre's distance from the page centre, in microns ...
  const float halfText = static_cast<float>(t) * kMicronsPer960th;
  const float b = static_cast<float>(static_cast<double>(o - size / 2) + static_cast<double>(halfText) / 2.0);
  const double c = RoundHalfAway(b);
  // ... in percent of the printable size.
  const float p = static_cast<float>(c) * 100.0f / static_cast<float>(size);
  SHORT percent = 0;
  if (IZvPT2DM::TruncateTo(RoundHalfAway(p), &percent)) *pField = percent;
  return S_OK;
}

HRESULT IZvPT2DM::ReadWatermarkOriginWidth(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  return ReadOrigin(*this, pXml, pElement, pDevMode, true);
}

HRESULT IZvPT2DM::ReadWatermarkOriginHeight(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  return ReadOrigin(*this, pXml, pElement, pDevMode, false);
}
