// PrintTicket readers of finishing: hole punching and the number of holes,
// bi-fold and tri-fold with face, order and sheet count, the staple count,
// binding (booklet, the binding edge against the feeding edge) with the
// booklet's binding side, and the two gutters.
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "framework/dm_constraint.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "pt2dm.h"
#include "pt2dm_reader_support.h"
#include "pt_xml_handler.h"

using namespace pt2dm;
using zv::com::ComPtr;

namespace {

// The punch word has the on flag in bit 15, a second flag in bit 14 that is set and cleared
// together with it, and the code for edge and hole count in the low 14 bits.
constexpr WORD kPunchOn = 0x8000, kPunchSet = 0x4000, kPunchCode = 0x3FFF;

// Models whose punch unit punches at a chosen edge.
bool IsEdgePunchModel(const ModelDataRecord* pHeader) {
  const WORD unit = ::ModelHeader(pHeader).ModelClass();
  return unit == 3 || unit == 5;
}

// The number of holes (nested private Feature "HoleCount"): replaces the
// punch code, keeps bits 14 and 15.
HRESULT ReadHoleCount(IZvPT2DM& conv, ZvPTXMLHandler* pXml, IXMLDOMElement* pFeature, PDMAIN* m) {
  FirstOption opt;
  const HRESULT hr = ReadFirstOption(pXml, pFeature, &opt);
  if (hr != S_OK || !opt.option) return hr;
  if (opt.where != Where::Private) return S_OK;
  const bool three = opt.name == u"ThreeHole", four = opt.name == u"FourHole";
  // Any other name keeps the code that ReadHolePunch has just written.
  if (!three && !four) return S_OK;
  // The edge is known only from the code already stored, so ReadHolePunch must write it first. On
  // edge models 5, 6 and 7 are left, right and top; three holes turn them into 8, 9 and 10, four
  // holes into 11, 12 and 13. "RightEdge" with "FourHole" goes from 6 to 12. Any other code is
  // treated like the left edge.
  const WORD current = m->Punch.wPunch & kPunchCode;
  WORD code;
  if (IsEdgePunchModel(conv.ModelHeader()))
    code = current == 6 ? (three ? 9 : 12) : current == 7 ? (three ? 10 : 13) : (three ? 8 : 11);
  else
    code = three ? 3 : 4;
  m->Punch.wPunch = static_cast<WORD>((m->Punch.wPunch & ~kPunchCode) | code);
  return S_OK;
}

// Layout of the fold word: bits 0 and 1 choose the fold, bits 2 to 7 hold the bi-fold sheet count,
// bits 8 to 13 the tri-fold sheet count, and bits 14 and 15 the tri-fold order and face.
constexpr DWORD kBiFold = 1u << 0, kTriFold = 1u << 1, kTriLeftUp = 1u << 14, kTriFaceInside = 1u << 15;

bool CanFold(const ModelDataRecord* pHeader) {
  return HeaderHas(pHeader, mh::kBiFoldUnit) || HeaderHas(pHeader, mh::kTriFoldUnit);
}

// Fold face and fold order (nested private Features of "JobFold").
HRESULT ReadFoldFace(IZvPT2DM& conv, ZvPTXMLHandler* pXml, IXMLDOMElement* pFeature, PDMAIN* m) {
  // Without a fold unit the Feature is passed over with S_OK, so ReadFold still goes on to the
  // sheet count.
  if (!CanFold(conv.ModelHeader())) return S_OK;
  FirstOption opt;
  const HRESULT hr = ReadFirstOption(pXml, pFeature, &opt);
  if (hr != S_OK || !opt.option) return hr;
  if (opt.where == Where::Private) {
    if (opt.name == u"FaceInside") {
      // The face bit is set only while tri-fold is on, so ReadFold has to store the fold first.
      // Another private name clears the bit.
      if (m->Fold.dwFold & kTriFold) m->Fold.dwFold |= kTriFaceInside;
    } else {
      m->Fold.dwFold &= ~kTriFaceInside;
    }
  }
  return S_OK;
}
HRESULT ReadFoldOrder(IZvPT2DM& conv, ZvPTXMLHandler* pXml, IXMLDOMElement* pFeature, PDMAIN* m) {
  if (!CanFold(conv.ModelHeader())) return S_OK;
  FirstOption opt;
  const HRESULT hr = ReadFirstOption(pXml, pFeature, &opt);
  if (hr != S_OK || !opt.option) return hr;
  if (opt.where == Where::Private) {
    if (opt.name == u"LeftUp")
      m->Fold.dwFold |= kTriLeftUp;
    else
      m->Fold.dwFold &= ~kTriLeftUp;
  }
  return S_OK;
}

// The sheet count of the fold on (top-level private "JobFoldSheetCount").
HRESULT ReadFoldSheetCount(IZvPT2DM& conv, ZvPTXMLHandler* pXml, PDMAIN* m) {
  ComPtr<IXMLDOMElement> param;
  // A ticket without the parameter gives S_FALSE, which ReadFold returns even though the fold
  // itself has been stored.
  if (FindTopParameter(pXml, pt::Ns::Private, u"JobFoldSheetCount", &param) != S_OK || !param) return S_FALSE;
  WCHAR text[8];
  const HRESULT hr = conv.ReadValueText(pXml, param.Get(), text, 8);
  if (hr != S_OK) return hr;
  int64_t v = 0;
  if (!IZvPT2DM::ParseInteger(text, &v)) return S_OK;
  // Either count field is six bits wide and only those bits are kept, so 63 is the largest count
  // and 70 is stored as 6.
  const DWORD count = static_cast<DWORD>(static_cast<uint64_t>(v) & 0x3Fu);
  // The fold bits decide which count is written; with neither set, nothing is stored.
  if (m->Fold.dwFold & kBiFold)
    m->Fold.dwFold = WithBits(m->Fold.dwFold, 2, 6, count);
  else if (m->Fold.dwFold & kTriFold)
    m->Fold.dwFold = WithBits(m->Fold.dwFold, 8, 6, count);
  return S_OK;
}

// The base orientation of the feeding edge (top-level private
// "JobBindAllDocumentsBaseOrientation"): bits 10-11 of the feeding-edge word.
HRESULT ReadBaseOrientation(IZvPT2DM& conv, ZvPTXMLHandler* pXml, PDMAIN* m) {
  ComPtr<IXMLDOMElement> param;
  if (FindTopParameter(pXml, pt::Ns::Private, u"JobBindAllDocumentsBaseOrientation", &param) != S_OK || !param)
    return S_FALSE;
  WCHAR text[32];
  const HRESULT hr = conv.ReadValueText(pXml, param.Get(), text, 32);
  if (hr != S_OK) return hr;
  // Only the exact text "Landscape" gives 2; every other text gives 1, portrait.
  m->wFeedingEdge = WithBits(m->wFeedingEdge, 10, 2, std::u16string_view(text) == u"Landscape" ? 2 : 1);
  return S_OK;
}

// The feeding edge of binding (nested private Feature
// "JobBindAllDocumentsFeedingEdge").
HRESULT ReadFeedingEdge(IZvPT2DM& conv, ZvPTXMLHandler* pXml, IXMLDOMElement* pFeature, PDMAIN* m) {
  // Bit 9 is cleared before anything can fail, so a failed read or an unknown edge leaves it
  // clear.
  m->wFeedingEdge = WithBit(m->wFeedingEdge, 9, false);
  FirstOption opt;
  HRESULT hr = ReadFirstOption(pXml, pFeature, &opt);
  if (hr != S_OK) return hr;
  // The orientation must be in the word before the table lookup, because it selects the column. A
  // ticket without it ends here with S_FALSE and no edge.
  hr = ReadBaseOrientation(conv, pXml, m);
  if (hr != S_OK) return hr;
  // Codes by the base orientation 1 (portrait) and 2 (landscape).
  static const struct {
    Where where;
    const char16_t* name;
    BYTE code[2];
  } kEdges[] = {
      {Where::Keywords, u"BindLeft", {0, 2}},   {Where::Keywords, u"BindRight", {1, 3}},
      {Where::Keywords, u"BindTop", {2, 0}},    {Where::Keywords, u"BindBottom", {3, 1}},
      {Where::Private, u"MixedFeeding", {4, 4}},
  };
  // Landscape swaps the pairs: "BindLeft" is 0 in portrait and 2 in landscape, "BindTop" the
  // reverse.
  const DWORD orientation = BitsOf(m->wFeedingEdge, 10, 2);
  for (const auto& e : kEdges) {
    if (opt.where != e.where || opt.name != e.name) continue;
    const BYTE code = e.code[orientation == 2 ? 1 : 0];
    // Replaces the low byte with the code and sets bits 8 and 9, keeping the orientation in bits
    // 10 and 11. Portrait with "BindRight" turns 0x0400 into 0x0701.
    m->wFeedingEdge = static_cast<WORD>((m->wFeedingEdge & 0xFF00u) | code | 0x300u);
    break;
  }
  return S_OK;
}

// A gutter: micrometres as a real number, stored as inches beyond 0.2 inch.
HRESULT ReadGutterInto(IZvPT2DM& conv, ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, PDMAIN* m, bool bY) {
  WCHAR text[32];
  const HRESULT hr = conv.ReadValueText(pXml, pElement, text, 32);
  if (hr != S_OK) return hr;
  double g = 0;
  // Text that is no finite number leaves the gutter unchanged.
  if (!IZvPT2DM::ParseReal(text, &g) || !std::isfinite(g)) return S_OK;
  // An inch is 25400 micrometres and 0.2 inch is 5080. 17780 gives 0.5, 5080 gives 0, and smaller
  // gutters become negative.
  const double inches = (g - 5080.0) / 25400.0;
  if (bY)
    m->Binding.dGutterY = inches;
  else
    m->Binding.dGutter = inches;
  return S_OK;
}

}  // namespace

HRESULT IZvPT2DM::ReadHolePunch(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return S_FALSE;
  CDMConstraint* pCheck = EnsureConstraint();
  if (!pCheck) return E_OUTOFMEMORY;
  if (!pCheck->IsPunchSupported()) {
    // A device that cannot punch loses both flags, whatever the ticket asks for; the code bits
    // stay.
    m->Punch.wPunch = static_cast<WORD>(m->Punch.wPunch & ~(kPunchOn | kPunchSet));
    return S_OK;
  }
  FirstOption opt;
  HRESULT hr = ReadFirstOption(pXml, pElement, &opt);
  // Cleared before the result is tested, so a failed read or a Feature without an option also
  // leaves punching off.
  m->Punch.wPunch = static_cast<WORD>(m->Punch.wPunch & ~(kPunchOn | kPunchSet));
  if (hr != S_OK || !opt.option) return hr;

  // The codes written here are the starting point for ReadHoleCount: edge models tell left, right
  // and top apart as 5, 6 and 7, while the others use 2 for every edge.
  const bool edgeModel = IsEdgePunchModel(ModelHeader());
  WORD code = 0;
  if (opt.where == Where::Keywords) {
    if (opt.name == u"LeftEdge")
      code = edgeModel ? 5 : 2;
    else if (opt.name == u"RightEdge")
      code = edgeModel ? 6 : 2;
    else if (opt.name == u"TopEdge")
      code = edgeModel ? 7 : 2;
    else if (opt.name == u"BottomEdge")
      code = 2;
  } else if (opt.where == Where::Private && opt.name == u"On") {
    code = edgeModel ? 5 : 2;
  }
  if (code == 0) return hr;  // punching off, the code kept
  // The whole word is replaced, so an earlier hole count does not survive; without a "HoleCount"
  // Feature this code stands.
  m->Punch.wPunch = static_cast<WORD>(kPunchOn | kPunchSet | code);
  ComPtr<IXMLDOMElement> holes;
  if (FindNestedFeature(pXml, pElement, pt::Ns::Private, u"HoleCount", &holes) == S_OK && holes)
    hr = ReadHoleCount(*this, pXml, holes.Get(), m);
  return hr;
}

HRESULT IZvPT2DM::ReadFold(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return S_FALSE;
  FirstOption opt;
  HRESULT hr = ReadFirstOption(pXml, pElement, &opt);
  if (hr != S_OK || !opt.option) return hr;
  // Both fold bits go first, so the folds exclude each other and any other option means no fold.
  // The counts, order and face are kept.
  DWORD fold = m->Fold.dwFold & ~(kBiFold | kTriFold);
  if (opt.where == Where::Private && opt.name == u"BiFold")
    fold |= kBiFold;
  else if (opt.where == Where::Private && opt.name == u"TriFold")
    fold |= kTriFold;
  // Stored before the nested readers run, because ReadFoldFace and ReadFoldSheetCount test the
  // fold bits in pdMain.
  m->Fold.dwFold = fold;
  if (fold & kTriFold) {
    ComPtr<IXMLDOMElement> nested;
    if (FindNestedFeature(pXml, pElement, pt::Ns::Private, u"JobFoldFace", &nested) == S_OK && nested)
      hr = ReadFoldFace(*this, pXml, nested.Get(), m);
    if (FindNestedFeature(pXml, pElement, pt::Ns::Private, u"JobFoldOrder", &nested) == S_OK && nested)
      hr = ReadFoldOrder(*this, pXml, nested.Get(), m);
  }
  if (hr == S_OK) hr = ReadFoldSheetCount(*this, pXml, m);
  return hr;
}

HRESULT IZvPT2DM::ReadStapleCount(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return S_FALSE;
  int32_t v = 0;
  bool readable = false;
  const HRESULT hr = ReadTruncatedValue(pXml, pElement, 32, &v, &readable);
  if (hr != S_OK || !readable) return hr;
  const DWORD count = static_cast<DWORD>(v);
  // Models with their own count word use its low 8 bits, up to 255; the others share the staple
  // word, where bits 10 to 15 allow up to 63. The global qualifier is needed because the plain
  // name means the member function here.
  if (::ModelHeader(ModelHeader()).HasOwnStapleCount())
    m->wStapleCount = WithBits(m->wStapleCount, 0, 8, count & 0xFFu);
  else
    m->Staple.wStaple = WithBits(m->Staple.wStaple, 10, 6, count & 0x3Fu);
  return S_OK;
}

HRESULT IZvPT2DM::ReadBinding(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return S_FALSE;
  FirstOption opt;
  HRESULT hr = ReadFirstOption(pXml, pElement, &opt);
  if (hr != S_OK || !opt.option) return hr;
  // Only sets the two booklet bits; no other option clears them here.
  if (opt.where == Where::Keywords && opt.name == u"Booklet")
    m->Booklet.wFlags = static_cast<WORD>(m->Booklet.wFlags | 0x3u);
  if (HeaderHas(ModelHeader(), mh::kFeedingEdge)) {
    ComPtr<IXMLDOMElement> edge;
    // On these models a missing nested Feature leaves the feeding-edge word untouched.
    if (FindNestedFeature(pXml, pElement, pt::Ns::Private, u"JobBindAllDocumentsFeedingEdge", &edge) == S_OK &&
        edge)
      hr = ReadFeedingEdge(*this, pXml, edge.Get(), m);
  } else {
    // Clears the two bits that ReadFeedingEdge sets with an edge; the edge code and the
    // orientation stay in the word.
    m->wFeedingEdge = static_cast<WORD>(m->wFeedingEdge & ~0x300u);
  }
  return hr;
}

HRESULT IZvPT2DM::ReadBookletBinding(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return S_FALSE;
  WCHAR text[32];
  const HRESULT hr = ReadValueText(pXml, pElement, text, 32);
  if (hr != S_OK) return hr;
  // Bits 2 and 3 hold the side: 0 for the exact text "BindLeft", 1 for everything else. The
  // booklet bits 0 and 1 are not touched.
  m->Booklet.wFlags = WithBits(m->Booklet.wFlags, 2, 2, std::u16string_view(text) == u"BindLeft" ? 0 : 1);
  return S_OK;
}

HRESULT IZvPT2DM::ReadGutter(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return S_FALSE;
  return ReadGutterInto(*this, pXml, pElement, m, false);
}

HRESULT IZvPT2DM::ReadGutterY(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode) {
  PDMAIN* m = MainOf(*this);
  if (!pXml || !pElement || !pDevMode || !m) return S_FALSE;
  return ReadGutterInto(*this, pXml, pElement, m, true);
}
