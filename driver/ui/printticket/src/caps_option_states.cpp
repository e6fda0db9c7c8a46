// Option states of the capabilities: the marks that say an offered option
// can't be chosen at present. The small marking operations (most of them
// one row of a table: the feature, its fallback, and which options are
// raised), the staple-position and resolution rules, and the per-request
// pass that marks what the setup, the model and the administrator exclude.
//
// Levels only rise: every mark goes through RaiseConstraint.
#define ZV_DEBUG_PREFIX "Unknown: "
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "framework/dm_constraint.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "platform/strings.h"
#include "print_capabilities.h"
#include "pt_schema.h"
#include "pt_xml_handler.h"

using zv::com::Bstr;
using zv::com::ComPtr;
using namespace pt;

namespace {

// The highest level that RaiseConstraint accepts, and the index of DeviceSettings in its table of
// level names. An option marked with it can't be raised further, so later marks on that option
// change nothing.
constexpr int kDeviceSettings = 3;

// Copies the bytes instead of casting the pointer, so the field may lie at any alignment. A null p
// gives a zero value. The offset isn't checked against a length here, so a non-null p must cover
// offset plus the size of T.
template <typename T>
T At(const void* p, size_t offset) {
  T v{};
  if (p) std::memcpy(&v, static_cast<const BYTE*>(p) + offset, sizeof v);
  return v;
}

// A field of a main block, or 0 when the block is too short to hold it (a
// block of an older layout may be as short as its header).
template <typename T>
T MainAt(const PrivateBlockHeader* pMain, size_t offset) {
  // dwSize bounds what may be read, counted from the start of the block: a WORD at offset 100 is
  // read only when dwSize is at least 102. A field that is only partly inside counts as absent.
  if (!pMain || offset + sizeof(T) > pMain->dwSize) return T{};
  return At<T>(pMain, offset);
}

namespace mh = model_header;

ModelHeader Header(CApiPrinterData* pd) { return ModelHeader(pd ? pd->GetModelHeader() : nullptr); }

// The match is exact, case included. A null psz matches nothing, not even an empty name.
bool Same(const Bstr& b, const char16_t* psz) { return psz && b.View() == std::u16string_view(psz); }

// An option's name.
struct OptionName {
  Bstr ns, local;
  // Both parts must match: the same local name in kPsk and in kPriv names two different options.
  bool Is(const char16_t* pszNs, const char16_t* pszLocal) const { return Same(ns, pszNs) && Same(local, pszLocal); }
};

// Calls fn(option, name) for every psf:Option child of the feature, in
// document order, in one walk along the children (fn marks options, it
// never adds or removes children); stops at the first node the DOM can't
// answer for.
template <typename Fn>
void ForEachOption(ZvPTXMLHandler* pXml, IXMLDOMElement* pFeature, Fn fn) {
  if (!pFeature) return;
  ComPtr<IXMLDOMNode> node;
  if (FAILED(pFeature->get_firstChild(&node))) return;
  while (node) {
    DOMNodeType type = NODE_INVALID;
    if (FAILED(node->get_nodeType(&type))) return;
    // Text and comment nodes between the options are passed over before their names are asked for.
    if (type == NODE_ELEMENT) {
      Bstr uri, local;
      if (FAILED(node->get_namespaceURI(uri.Out())) || FAILED(node->get_baseName(local.Out()))) return;
      if (uri.View() == std::u16string_view(kPsf) && local.View() == u"Option") {
        ComPtr<IXMLDOMElement> option;
        if (FAILED(node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&option))) || !option) return;
        OptionName name;
        // If no name comes back, both parts stay empty and match no listed name. A rule that
        // raises listed options then leaves the option alone, while an all-but rule raises it.
        pXml->GetNameAttribute(option.Get(), name.ns.Out(), name.local.Out());
        fn(option.Get(), name);
      }
    }
    // After the last child get_nextSibling answers S_FALSE with a null node. That isn't a failure,
    // so the walk ends at the loop's null test.
    ComPtr<IXMLDOMNode> next;
    if (FAILED(node->get_nextSibling(&next))) return;
    node = std::move(next);
  }
}

// The feature among the root's children (or the parent's), or its fallback.
ComPtr<IXMLDOMElement> FindEither(ZvPTXMLHandler* pXml, IXMLDOMNode* pParent, const char16_t* pszNs,
                                  const char16_t* pszFirst, const char16_t* pszFallback) {
  // Only S_OK with an element counts as found, because S_FALSE would pass a SUCCEEDED test. The
  // fallback is looked up only when the first name is absent, so in a document that holds both
  // only the first one is marked.
  ComPtr<IXMLDOMElement> feature;
  if (pXml->FindFeature(pParent, pszNs, pszFirst, &feature) == S_OK && feature) return feature;
  feature = nullptr;
  if (pszFallback && pXml->FindFeature(pParent, pszNs, pszFallback, &feature) == S_OK && feature) return feature;
  return nullptr;
}

// The integer part of a scored property's value (at most 32 characters);
// false without one.
bool ScoredNumber(ZvPTXMLHandler* pXml, IXMLDOMElement* pOption, const char16_t* pszLocal, long* pValue) {
  ComPtr<IXMLDOMElement> sp;
  if (pXml->FindScoredProperty(pOption, kPsk, pszLocal, &sp) != S_OK || !sp) return false;
  WCHAR text[33] = {};
  if (pXml->GetValueText(sp.Get(), text, 33) != S_OK) return false;
  const std::string narrow = zv::Utf16ToUtf8(text);
  char* end = nullptr;
  // strtod takes the leading number and stops at the first character that doesn't fit, and the
  // cast then drops the fraction: 600.7 becomes 600.
  const double v = std::strtod(narrow.c_str(), &end);
  // No digits were consumed: the text is empty or doesn't begin with a number. *pValue keeps the
  // caller's value.
  if (end == narrow.c_str()) return false;
  *pValue = static_cast<long>(v);
  return true;
}

}  // namespace

// The family that is data: which feature, and which of its options rise.
const IZvPrintCapabilities::MarkRule IZvPrintCapabilities::kMarkRules[kMarkRuleCount] = {
    {MarkDuplex, kPsk, u"DocumentDuplex", u"JobDuplexAllDocumentsContiguously", true, kPsk, {u"OneSided"}},
    {MarkStaple, kPsk, u"DocumentStaple", u"JobStapleAllDocuments", true, kPsk, {u"None"}},
    {MarkHolePunch, kPsk, u"DocumentHolePunch", u"JobHolePunch", true, kPsk, {u"None"}},
    {MarkBooklet, kPsk, u"DocumentBinding", u"JobBindAllDocuments", false, kPsk, {u"Booklet"}},
    {MarkScaling, kPsk, u"PageScaling", nullptr, true, kPsk, {u"None"}},
    {MarkUncollated, kPsk, u"DocumentCollate", u"JobCollateAllDocuments", true, kPsk, {u"Collated"}},
    {MarkMirrorImage, kPsk, u"PageMirrorImage", nullptr, true, kPsk, {u"None"}},
    {MarkNegativeImage, kPsk, u"PageNegativeImage", nullptr, true, kPsk, {u"None"}},
    {MarkCoverFront, kPsk, u"DocumentCoverFront", u"JobPrimaryCoverFront", true, kPsk, {u"NoCover"}},
    {MarkCoverBack, kPsk, u"DocumentCoverBack", u"JobPrimaryCoverBack", true, kPsk, {u"NoCover"}},
    {MarkPageInsert, kPriv, u"JobPageInsert", nullptr, true, kPriv, {u"NoPageInsert"}},
    {MarkPageInsertPrint, kPriv, u"JobPageInsert", nullptr, false, kPriv, {u"PrintBack", u"PrintBoth"}},
    {MarkTransparencyInterleaving, kPriv, u"JobTransparencyInterleaving", nullptr, true, kPriv, {u"NoInterleaving"}},
    {MarkJobStorage, kPriv, u"JobStorage", nullptr, true, kPsk, {u"None"}},
    {MarkJobName, kPriv, u"JobJobName", nullptr, false, kPriv, {u"ApplicationDefined", u"CustomJobName"}},
    {MarkReverseOrientation, kPsk, u"PageOrientation", nullptr, false, kPsk, {u"ReverseLandscape", u"ReversePortrait"}},
    {MarkOffsetSeparation, kPriv, u"JobSeparation", nullptr, false, kPriv, {u"Offset"}},
    {MarkRotateSeparation, kPriv, u"JobSeparation", nullptr, false, kPriv, {u"Rotate"}},
    {MarkEdgeSmoothingOff, kPriv, u"JobEdgeSmoothing", nullptr, false, kPsk, {u"Off"}},
    {MarkColorCorrection, kPriv, u"JobColorCorrection", nullptr, true, kPsk, {u"None"}},
    {MarkColorOutput, kPsk, u"PageOutputColor", nullptr, true, kPsk, {u"Monochrome"}},
};

// Walks the options once and compares each name with the list. With bAllBut false the listed
// options are raised, with bAllBut true all the others. A failed mark doesn't stop the walk.
HRESULT IZvPrintCapabilities::RaiseNamedOptions(ZvPTXMLHandler* pXml, IXMLDOMElement* pFeature, int nLevel,
                                                bool bAllBut, const WCHAR* pszNs, const WCHAR* const* ppszLocals,
                                                size_t nLocals) {
  // S_FALSE tells the caller that there was nothing to mark, which isn't an error.
  if (!pXml || !pFeature) return S_FALSE;
  HRESULT hr = S_OK;
  ForEachOption(pXml, pFeature, [&](IXMLDOMElement* option, const OptionName& name) {
    bool listed = false;
    // Null entries in the list are skipped, so a null name matches no option. For the duplex row,
    // with OneSided listed and bAllBut true, OneSided gives listed == bAllBut and stays, while any
    // other option gives false != true and is raised. For the reverse orientation row, with
    // bAllBut false, only the two reverse names are raised.
    for (size_t i = 0; i < nLocals && !listed; ++i) listed = ppszLocals[i] && name.Is(pszNs, ppszLocals[i]);
    if (listed != bAllBut) hr = RaiseConstraint(pXml, option, nLevel);
  });
  return hr;
}

// Finds the row of kMarkRules for this kind, then its feature, then raises the options the row
// selects. The first row of a kind is the one used, so a second row for the same kind would have
// no effect. A kind without a row gives E_INVALIDARG, a feature missing from the document S_FALSE.
HRESULT IZvPrintCapabilities::ApplyMarkRule(ZvPTXMLHandler* pXml, MarkKind kind, int nLevel) {
  if (!pXml) return E_INVALIDARG;
  for (const MarkRule& rule : kMarkRules) {
    if (rule.kind != kind) continue;
    ComPtr<IXMLDOMElement> feature = FindEither(pXml, nullptr, rule.featureNs, rule.feature, rule.fallback);
    if (!feature) return S_FALSE;
    // Slots that a row leaves out are null through aggregate initialisation, so the list ends at
    // the first null or at the full array. The row with PrintBack and PrintBoth gives n = 2.
    size_t n = 0;
    while (n < kMarkRuleOptions && rule.options[n]) ++n;
    return RaiseNamedOptions(pXml, feature.Get(), nLevel, rule.bAllBut, rule.optionNs, rule.options, n);
  }
  return E_INVALIDARG;
}

// What stays selectable is OneSided. The feature is looked for under its document name first, then
// under the job-wide one.
HRESULT IZvPrintCapabilities::ConstrainDuplex(ZvPTXMLHandler* pXml, int nLevel) { return ApplyMarkRule(pXml, MarkDuplex, nLevel); }
HRESULT IZvPrintCapabilities::ConstrainStaple(ZvPTXMLHandler* pXml, int nLevel) { return ApplyMarkRule(pXml, MarkStaple, nLevel); }
HRESULT IZvPrintCapabilities::ConstrainHolePunch(ZvPTXMLHandler* pXml, int nLevel) {
  return ApplyMarkRule(pXml, MarkHolePunch, nLevel);
}
// Raises the one option Booklet; the other bindings of the same feature keep their state.
HRESULT IZvPrintCapabilities::ConstrainBooklet(ZvPTXMLHandler* pXml, int nLevel) {
  return ApplyMarkRule(pXml, MarkBooklet, nLevel);
}
HRESULT IZvPrintCapabilities::ConstrainScaling(ZvPTXMLHandler* pXml, int nLevel) {
  return ApplyMarkRule(pXml, MarkScaling, nLevel);
}
// Collated is the option that stays, so the mark rules out uncollated output and not collation.
HRESULT IZvPrintCapabilities::ConstrainUncollated(ZvPTXMLHandler* pXml, int nLevel) {
  return ApplyMarkRule(pXml, MarkUncollated, nLevel);
}
HRESULT IZvPrintCapabilities::ConstrainMirrorImage(ZvPTXMLHandler* pXml, int nLevel) {
  return ApplyMarkRule(pXml, MarkMirrorImage, nLevel);
}
HRESULT IZvPrintCapabilities::ConstrainNegativeImage(ZvPTXMLHandler* pXml, int nLevel) {
  return ApplyMarkRule(pXml, MarkNegativeImage, nLevel);
}
// Front and back covers are separate features, and the back one is marked even when the front one
// fails. A failure of the front is reported first; otherwise the result is that of the back, so
// S_FALSE from the front alone isn't passed on.
HRESULT IZvPrintCapabilities::ConstrainCovers(ZvPTXMLHandler* pXml, int nLevel) {
  const HRESULT hrFront = ApplyMarkRule(pXml, MarkCoverFront, nLevel);
  const HRESULT hrBack = ApplyMarkRule(pXml, MarkCoverBack, nLevel);
  return FAILED(hrFront) ? hrFront : hrBack;
}
HRESULT IZvPrintCapabilities::ConstrainPageInsert(ZvPTXMLHandler* pXml, int nLevel) {
  return ApplyMarkRule(pXml, MarkPageInsert, nLevel);
}
// Works on the same feature as ConstrainPageInsert but raises only PrintBack and PrintBoth, so
// inserts as such remain selectable.
HRESULT IZvPrintCapabilities::ConstrainPageInsertPrint(ZvPTXMLHandler* pXml, int nLevel) {
  return ApplyMarkRule(pXml, MarkPageInsertPrint, nLevel);
}
HRESULT IZvPrintCapabilities::ConstrainTransparencyInterleaving(ZvPTXMLHandler* pXml, int nLevel) {
  return ApplyMarkRule(pXml, MarkTransparencyInterleaving, nLevel);
}
HRESULT IZvPrintCapabilities::ConstrainJobStorage(ZvPTXMLHandler* pXml, int nLevel) {
  return ApplyMarkRule(pXml, MarkJobStorage, nLevel);
}
HRESULT IZvPrintCapabilities::ConstrainJobName(ZvPTXMLHandler* pXml, int nLevel) {
  return ApplyMarkRule(pXml, MarkJobName, nLevel);
}
// Raises the two reverse orientations by name; every other orientation keeps its state.
HRESULT IZvPrintCapabilities::ConstrainReverseOrientation(ZvPTXMLHandler* pXml, int nLevel) {
  return ApplyMarkRule(pXml, MarkReverseOrientation, nLevel);
}
// Shares the JobSeparation feature with ConstrainRotateSeparation. Each raises one option by name,
// so either kind can be ruled out without the other.
HRESULT IZvPrintCapabilities::ConstrainOffsetSeparation(ZvPTXMLHandler* pXml, int nLevel) {
  return ApplyMarkRule(pXml, MarkOffsetSeparation, nLevel);
}
HRESULT IZvPrintCapabilities::ConstrainRotateSeparation(ZvPTXMLHandler* pXml, int nLevel) {
  return ApplyMarkRule(pXml, MarkRotateSeparation, nLevel);
}
HRESULT IZvPrintCapabilities::ConstrainEdgeSmoothingOff(ZvPTXMLHandler* pXml, int nLevel) {
  return ApplyMarkRule(pXml, MarkEdgeSmoothingOff, nLevel);
}
HRESULT IZvPrintCapabilities::ConstrainColorCorrection(ZvPTXMLHandler* pXml, int nLevel) {
  return ApplyMarkRule(pXml, MarkColorCorrection, nLevel);
}
// Leaves Monochrome as the only output colour that isn't raised.
HRESULT IZvPrintCapabilities::ConstrainColorOutput(ZvPTXMLHandler* pXml, int nLevel) {
  return ApplyMarkRule(pXml, MarkColorOutput, nLevel);
}

// Poster options are told apart by their SheetsPerPage value and not by name. Options with a value
// above 1 are raised; an option with 1 sheet, or without a readable number, keeps its state.
HRESULT IZvPrintCapabilities::ConstrainPoster(ZvPTXMLHandler* pXml, int nLevel) {
  if (!pXml) return E_INVALIDARG;
  ComPtr<IXMLDOMElement> feature = FindEither(pXml, nullptr, kPsk, u"PagePoster", nullptr);
  if (!feature) return S_FALSE;
  HRESULT hr = S_OK;
  ForEachOption(pXml, feature.Get(), [&](IXMLDOMElement* option, const OptionName&) {
    long sheets = 0;
    if (ScoredNumber(pXml, option, u"SheetsPerPage", &sheets) && sheets > 1) hr = RaiseConstraint(pXml, option, nLevel);
  });
  return hr;
}

// Keeps the options whose PagesPerSheet equals nPages and raises those with another number: nPages
// = 1 raises 2, 4 and so on. An option without a readable number keeps its state.
HRESULT IZvPrintCapabilities::ConstrainNUp(ZvPTXMLHandler* pXml, int nLevel, int nPages) {
  if (!pXml) return E_INVALIDARG;
  ComPtr<IXMLDOMElement> feature = FindEither(pXml, nullptr, kPsk, u"DocumentNUp", u"JobNUpAllDocumentsContiguously");
  if (!feature) return S_FALSE;
  HRESULT hr = S_OK;
  ForEachOption(pXml, feature.Get(), [&](IXMLDOMElement* option, const OptionName&) {
    long pages = 0;
    if (ScoredNumber(pXml, option, u"PagesPerSheet", &pages) && pages != nPages)
      hr = RaiseConstraint(pXml, option, nLevel);
  });
  return hr;
}

// The feeding edge is a feature nested inside the binding feature, so the binding is found first
// and serves as the parent of the second search. Searching from the root would look in the wrong
// place. Every edge option but None is raised.
HRESULT IZvPrintCapabilities::ConstrainFeedingEdge(ZvPTXMLHandler* pXml, int nLevel) {
  if (!pXml) return E_INVALIDARG;
  ComPtr<IXMLDOMElement> binding = FindEither(pXml, nullptr, kPsk, u"DocumentBinding", u"JobBindAllDocuments");
  if (!binding) return S_FALSE;
  ComPtr<IXMLDOMElement> edge;
  if (pXml->FindFeature(binding.Get(), kPriv, u"JobBindAllDocumentsFeedingEdge", &edge) != S_OK || !edge) return S_FALSE;
  static constexpr const WCHAR* kKept[] = {u"None"};
  return RaiseNamedOptions(pXml, edge.Get(), nLevel, true, kPsk, kKept, 1);
}

// Raises the single option named by the caller and leaves the rest. A null pszLocal raises
// nothing, because RaiseNamedOptions skips null names.
HRESULT IZvPrintCapabilities::ConstrainJobStorageOption(ZvPTXMLHandler* pXml, int nLevel, const WCHAR* pszNs,
                                                        const WCHAR* pszLocal) {
  if (!pXml) return E_INVALIDARG;
  ComPtr<IXMLDOMElement> feature = FindEither(pXml, nullptr, kPriv, u"JobStorage", nullptr);
  if (!feature) return S_FALSE;
  const WCHAR* locals[] = {pszLocal};
  return RaiseNamedOptions(pXml, feature.Get(), nLevel, false, pszNs, locals, 1);
}

// Raises all accounting modes but the one given, which fixes the choice to that mode. With a null
// pszLocal the mode kept is Off; it lives in kPsk, so pszNs is then ignored.
HRESULT IZvPrintCapabilities::ConstrainJobAccounting(ZvPTXMLHandler* pXml, int nLevel, const WCHAR* pszNs,
                                                     const WCHAR* pszLocal) {
  if (!pXml) return E_INVALIDARG;
  ComPtr<IXMLDOMElement> feature = FindEither(pXml, nullptr, kPriv, u"JobAccounting", nullptr);
  if (!feature) return S_FALSE;
  const WCHAR* kept[] = {pszLocal ? pszLocal : u"Off"};
  return RaiseNamedOptions(pXml, feature.Get(), nLevel, true, pszLocal ? pszNs : kPsk, kept, 1);
}

// Works like ConstrainJobAccounting, on the login feature: the given mode is kept, or Off in kPsk
// when pszLocal is null.
HRESULT IZvPrintCapabilities::ConstrainUserLogin(ZvPTXMLHandler* pXml, int nLevel, const WCHAR* pszNs,
                                                 const WCHAR* pszLocal) {
  if (!pXml) return E_INVALIDARG;
  ComPtr<IXMLDOMElement> feature = FindEither(pXml, nullptr, kPriv, u"JobUserLogin", nullptr);
  if (!feature) return S_FALSE;
  const WCHAR* kept[] = {pszLocal ? pszLocal : u"Off"};
  return RaiseNamedOptions(pXml, feature.Get(), nLevel, true, pszLocal ? pszNs : kPsk, kept, 1);
}

// bOff names the option that is raised, not the one that stays: true raises Off and leaves On,
// false does the reverse.
HRESULT IZvPrintCapabilities::ConstrainColorPageCount(ZvPTXMLHandler* pXml, int, bool bOff) {
  if (!pXml) return E_INVALIDARG;
  ComPtr<IXMLDOMElement> feature = FindEither(pXml, nullptr, kPriv, u"JobColorPageCount", nullptr);
  if (!feature) return S_FALSE;
  // The administrator's fixed choice: always at DeviceSettings.
  const WCHAR* locals[] = {bOff ? u"Off" : u"On"};
  return RaiseNamedOptions(pXml, feature.Get(), kDeviceSettings, false, kPsk, locals, 1);
}

// Keeps the staple positions that fit the paper's feeding edge when the model has one and the main
// block sets bit 0x200, and a fixed set of positions otherwise. Missing data, a missing feature or
// an unknown edge marks nothing and gives S_OK.
HRESULT IZvPrintCapabilities::ConstrainStaplePositions(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData,
                                                       DEVMODEW* pDevMode, int nLevel) {
  if (!pXml || !pPrinterData || !pPrinterData->GetModelHeader()) return S_OK;
  ComPtr<IXMLDOMElement> feature = FindEither(pXml, nullptr, kPsk, u"DocumentStaple", u"JobStapleAllDocuments");
  if (!feature) return S_OK;
  const PrivateBlockHeader* pMain = MainBlockOf(pPrinterData, pDevMode);
  if (!pMain) return S_OK;
  const WORD w902 = MainAt<WORD>(pMain, offsetof(PDMAIN, wFeedingEdge));
  const WORD w430 = MainAt<WORD>(pMain, offsetof(PDMAIN, Staple.wStaple));
  // Both halves are needed: without them the edge fields of w902 aren't consulted and the fixed
  // set further down applies.
  const bool bEdgeRule = Header(pPrinterData).HasFeedingEdge() && (w902 & 0x200);
  HRESULT hr = S_OK;
  if (bEdgeRule) {
    // A combination that matches no row gives -1, which must be caught here because row indexes
    // kRows.
    const int row = StapleEdgeRow(w902);
    if (row < 0) return S_OK;
    // The rows follow the return values of StapleEdgeRow: 0 left, 1 right, 2 top, 3 bottom. A
    // change of order in one needs the same change in the other. Each row lists the options to
    // keep.
    static constexpr const WCHAR* kRows[4][4] = {
        {u"None", u"StapleTopLeft", u"StapleBottomLeft", u"StapleDualLeft"},
        {u"None", u"StapleTopRight", u"StapleBottomRight", u"StapleDualRight"},
        {u"None", u"StapleTopLeft", u"StapleTopRight", u"StapleDualTop"},
        {u"None", u"StapleBottomLeft", u"StapleBottomRight", u"StapleDualBottom"}};
    return RaiseNamedOptions(pXml, feature.Get(), nLevel, true, kPsk, kRows[row], 4);
  }
  // Bit 0x200 must be set and the low byte must be exactly 1: 0x0201 keeps the saddle stitch
  // option, while 0x0202 and 0x0001 don't.
  const bool bSaddle = (w430 & 0x200) && (w430 & 0xFF) == 1;
  static constexpr const WCHAR* kKept[] = {u"None", u"StapleTopLeft", u"StapleTopRight", u"StapleDualLeft"};
  ForEachOption(pXml, feature.Get(), [&](IXMLDOMElement* option, const OptionName& name) {
    for (const WCHAR* kept : kKept)
      if (name.Is(kPsk, kept)) return;
    // Only the local name is compared, so SaddleStitch is kept in either namespace.
    if (bSaddle && Same(name.local, u"SaddleStitch")) return;
    hr = RaiseConstraint(pXml, option, nLevel);
  });
  return hr;
}

// Unpacks four fields of the word and finds the edge they describe, as a row number for
// ConstrainStaplePositions. The rows don't overlap, so the order of the tests doesn't matter.
int IZvPrintCapabilities::StapleEdgeRow(WORD w902) {
  // E is bits 0 to 7, K bits 10 and 11, C bits 12 and 13, D bits 14 and 15. For 0x2604 that gives
  // E 4, K 1, C 2, D 0, which is the top row. For 0x0600 it gives E 0, K 1, which is the left row.
  const int e = w902 & 0xFF, k = (w902 >> 10) & 3, c = (w902 >> 12) & 3, d = (w902 >> 14) & 3;
  // A row holds for e1 with kFirst or for e2 with the opposite K. At E 4 the K value picks the
  // field to read, C for 1 and D for 2, whatever kFirst is. K values 0 and 3 fit no row.
  auto row = [&](int e1, int e2, int cRow, int dRow, int kFirst) {
    const int kOther = kFirst == 1 ? 2 : 1;
    return (e == e1 && k == kFirst) || (e == e2 && k == kOther) || (e == 4 && c == cRow && k == 1) ||
           (e == 4 && d == dRow && k == 2);
  };
  // (E, K) pairs of each row, and the C and D values that choose it at E 4.
  if (row(0, 2, 0, 2, 1)) return 0;  // left
  if (row(1, 3, 1, 3, 1)) return 1;  // right
  if (row(0, 2, 2, 0, 2)) return 2;  // top
  if (row(1, 3, 3, 1, 2)) return 3;  // bottom
  return -1;
}

// Raises the resolutions that the quality record of the current page-description language doesn't
// offer, and those that the administrator or a long paper excludes. Missing data of any kind marks
// nothing and gives S_OK.
HRESULT IZvPrintCapabilities::ConstrainResolutions(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData, int nLevel) {
  if (!pXml || !pPrinterData) return S_OK;
  ComPtr<IXMLDOMElement> feature = FindEither(pXml, nullptr, kPsk, u"PageResolution", nullptr);
  if (!feature) return S_OK;
  CPrinterCommonData* pCommon = GetCommonData(pPrinterData);
  if (!pCommon) return S_OK;
  const PRINTER_SETUP* pSetup = pPrinterData->GetPrinterSetup();
  const ModelDataRecord* pQuality = pCommon->FindPdlQuality(pSetup ? pSetup->bPdlId : 0);
  if (!pQuality) return S_OK;
  // One bit for each quality: 0x1 for 1200 dpi, 0x2 for the fast 1200, 0x4 for 600 and 0x8 for
  // 300. With flags of 0x5 and no other exclusion, 1200 and 600 stay while the fast 1200 and 300
  // are raised.
  const WORD flags = ReadMDField<WORD>(pQuality, 34);
  // This administrator bit excludes 1200, 300 and, outside resolution group 2, the fast 1200.
  // Plain 600 isn't affected by it, so a choice can remain.
  const bool bBarred = pSetup && (At<DWORD>(pSetup, offsetof(PRINTER_SETUP, sAdminFlags.dwFlags)) & 0x40000);
  bool bLong = false;
  {
    // If the allocation fails, the paper counts as not long and only the other rules decide.
    std::unique_ptr<CDMConstraint> checker(new (std::nothrow) CDMConstraint(pPrinterData));
    bLong = checker && checker->IsLongPaper();
  }
  const bool bFastKept = Header(pPrinterData).ResolutionGroup() == 2;
  HRESULT hr = S_OK;
  ForEachOption(pXml, feature.Get(), [&](IXMLDOMElement* option, const OptionName& name) {
    long x = 0;
    // An option without a readable ResolutionX can't be judged and keeps its state, as does one
    // with a value other than 1200, 600 or 300.
    if (!ScoredNumber(pXml, option, u"ResolutionX", &x)) return;
    bool raise = false;
    if (x == 1200) {
      raise = !(flags & 0x1) || bBarred || bLong;
    } else if (x == 600) {
      // The fast 1200 option reports 600 as its ResolutionX, so the number alone can't tell it
      // from plain 600; the name has to decide.
      if (name.Is(kPriv, u"Resolution1200Fast"))
        raise = !bFastKept && (!(flags & 0x2) || bBarred);
      else
        raise = !(flags & 0x4);
    } else if (x == 300) {
      raise = !(flags & 0x8) || bBarred;
    }
    if (raise) hr = RaiseConstraint(pXml, option, nLevel);
  });
  return hr;
}

// Picks the source of the main block: the caller's DEVMODE if there is one, then the printer
// data's current DEVMODE, then the block held by the printer data itself.
const PrivateBlockHeader* IZvPrintCapabilities::MainBlockOf(CApiPrinterData* pPrinterData, DEVMODEW* pDevMode) {
  if (pDevMode) return CPTPCSupport::FindPrivateData(pDevMode, kBlockIdMain, 0);
  if (!pPrinterData) return nullptr;
  DEVMODEW* pCurrent = pPrinterData->GetDevModeW();
  const DWORD cbCurrent = pPrinterData->GetDevModeSizeW();
  // The public size is tested first so that dmSize and dmDriverExtra can be read at all. Their sum
  // must then fit in the buffer: 220 bytes of public part and 1000 of driver data need at least
  // 1220.
  if (pCurrent && cbCurrent >= kDevModeWPublicSize &&
      static_cast<DWORD>(pCurrent->dmSize) + pCurrent->dmDriverExtra <= cbCurrent)
    return CPTPCSupport::FindPrivateData(pCurrent, kBlockIdMain, 0);
  // The stored block stands in only when there is no current DEVMODE. One that is present but
  // fails the size test gives null.
  return pCurrent ? nullptr : pPrinterData->FindPrivateBlock(kBlockIdMain, 0);
}

// Runs the marks in steps that need more and more data, and stops at the first step whose data is
// missing; the marks made up to there stay. It returns 1 when there is no main block and 0 in
// every other case, missing arguments included. The results of the single marks are ignored, since
// a feature the document doesn't have is normal.
int IZvPrintCapabilities::UpdateOptionStates(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData, DEVMODEW* pDevMode) {
  if (!pXml || !pPrinterData) return 0;
  constexpr int L = kDeviceSettings;
  // 1. The stored lists can change while the builder lives: they are
  // written into every copy. Their results are not the pass's.
  AddCustomPaperOptions(pXml, pPrinterData);
  // The list writers run before the marks, because a mark touches only the options present when it
  // walks the feature.
  AddVirtualMailBoxOptions(pXml, pPrinterData);
  AddAccountIDOptions(pXml, pPrinterData);
  AddUserIDOptions(pXml, pPrinterData);
  AddUserBoxOptions(pXml, pPrinterData);

  // 2. What the model alone can't do.
  std::unique_ptr<CDMConstraint> checker(new (std::nothrow) CDMConstraint(pPrinterData));
  // Without a checker the steps that ask it are skipped, so nothing is excluded on its account.
  if (checker) {
    if (!checker->IsDuplexAvailable(nullptr, true)) ConstrainDuplex(pXml, L);
    if (!checker->IsBookletAvailable(nullptr, true)) ConstrainBooklet(pXml, L);
  }
  // 3. and 4.
  ConstrainResolutions(pXml, pPrinterData, L);
  const PRINTER_SETUP* pSetup = pPrinterData->GetPrinterSetup();
  BYTE pdl = pSetup ? pSetup->bPdlId : 0;
  // Only languages 3 and 11 leave mirror and negative image open. Without a setup pdl is 0, so
  // both are raised.
  if (pdl != 3 && pdl != 11) {
    ConstrainMirrorImage(pXml, L);
    ConstrainNegativeImage(pXml, L);
  }
  // 5.
  if (!pPrinterData->GetModelHeader() || !pSetup) return 0;
  const DWORD s8 = At<DWORD>(pSetup, offsetof(PRINTER_SETUP, dwOptionFlags)),
              s16 = At<DWORD>(pSetup, offsetof(PRINTER_SETUP, sAdminFlags.dwFlags));
  // 6. and 7.
  if ((s8 & (0x2 | 0x4 | 0x200000)) || Header(pPrinterData).Has(mh::kRotateCollate))
    MarkCollateDeviceSupport(pXml, pPrinterData);
  if (pdl == 7) ConstrainReverseOrientation(pXml, L);
  // 8.
  const PrivateBlockHeader* pMain = MainBlockOf(pPrinterData, pDevMode);
  // The colour, storage, separation and account steps below all come after this point, so without
  // a main block none of them runs.
  if (!pMain) return 1;
  // 9. Colour.
  const bool bNoColour = (Header(pPrinterData).HonoursColourLockOption() && (s8 & 0x400)) ||
                         ((s16 & 0x80) && MainAt<BYTE>(pMain, offsetof(PDMAIN, bColorLockReleased)) == 0);
  // Languages 4 and 7 rule out colour correction but not colour output. In the test above, MainAt
  // gives 0 for a block too short to hold bColorLockReleased, so the lock then counts as not
  // released.
  if (bNoColour || pdl == 4 || pdl == 7) ConstrainColorCorrection(pXml, L);
  if (bNoColour) ConstrainColorOutput(pXml, L);
  // 10. Job storage.
  if (checker) {
    // When storage as a whole is unavailable, one mark leaves only None. Otherwise each storage
    // kind is tested by itself.
    if (!checker->IsJobStorageAvailable()) {
      ConstrainJobStorage(pXml, L);
    } else {
      // Pairs each answer of the checker with the option it governs. Temporary and Permanent both
      // depend on IsCodeJobAvailable, so they are raised or left together.
      const struct {
        bool available;
        const WCHAR* local;
      } options[] = {{checker->IsVirtualMailBoxAvailable(), u"VirtualMailBox"},
                     {checker->IsUserBoxAvailable(), u"UserBox"},
                     {checker->IsCodeJobAvailable(), u"Temporary"},
                     {checker->IsCodeJobAvailable(), u"Permanent"},
                     {checker->IsQuickCopyAvailable(), u"QuickCopy"},
                     {checker->IsStoredJobAvailable(), u"JobStorage"},
                     {checker->IsProofHoldAvailable(), u"ProofHold"},
                     {checker->IsPrivatePrintAvailable(), u"PrivatePrint"}};
      for (const auto& o : options)
        if (!o.available) ConstrainJobStorageOption(pXml, L, kPriv, o.local);
    }
    // 11. Separation.
    if (!checker->IsOffsetAvailable()) ConstrainOffsetSeparation(pXml, L);
    if (!checker->IsRotateSeparationAvailable()) ConstrainRotateSeparation(pXml, L);
  }
  // 12. Job accounting: user login can only be Off, accounting keeps its mode.
  if (s16 & 0x4) {
    // With null names the option kept is Off.
    ConstrainUserLogin(pXml, L, nullptr, nullptr);
    const int mode = AccountingMode(Header(pPrinterData).FlagWord(mh::kJobAccounting), s16,
                                    At<BYTE>(pSetup, offsetof(PRINTER_SETUP, sAdminFlags.bFixedCode)), At<BYTE>(pSetup, offsetof(PRINTER_SETUP, sAdminFlags.bCodeList)));
    // Indexed by the result of AccountingMode, 0 to 4, so the order must match its return values.
    static constexpr const WCHAR* kModes[] = {u"Off", u"UseSpecificID", u"PromptOnly", u"PromptAndValidate",
                                              u"DisplayList"};
    // Off is a kPsk name and the other modes are kPriv names. With the wrong namespace the kept
    // option wouldn't match and would be raised with the rest.
    ConstrainJobAccounting(pXml, L, mode ? kPriv : kPsk, kModes[mode]);
  }
  // 13. User login: accounting can only be Off, login keeps its mode.
  if (At<BYTE>(pSetup, offsetof(PRINTER_SETUP, sAdminFlags2.bUserLogin))) {
    ConstrainJobAccounting(pXml, L, nullptr, nullptr);
    const int mode = UserLoginMode(Header(pPrinterData).FlagWord(mh::kUserLogin), 
                                   At<BYTE>(pSetup, offsetof(PRINTER_SETUP, sAdminFlags2.bUserIDList)), At<BYTE>(pSetup, offsetof(PRINTER_SETUP, sAdminFlags2.bPrompt)));
    // Indexed by the result of UserLoginMode; the order must match its return values.
    static constexpr const WCHAR* kModes[] = {u"Off", u"UseSpecificUserID", u"PromptOnly", u"PromptAndValidate",
                                              u"VerifyUsername"};
    ConstrainUserLogin(pXml, L, mode ? kPriv : kPsk, kModes[mode]);
  }
  // 14. A fixed colour page count.
  if (s16 & 0x20) ConstrainColorPageCount(pXml, L, (s16 & 0x40) != 0);
  return 0;
}

// Turns the administrator's accounting settings into an index of the mode names in
// UpdateOptionStates. The tests run by precedence: a set b20 decides first, whatever the other
// values are.
int IZvPrintCapabilities::AccountingMode(DWORD h190, DWORD s16, BYTE b20, BYTE b21) {
  if (!mh::kJobAccounting.In(h190)) return 0;
  if (b20) return 1;
  // For example, b21 = 0 with s16 = 0x14 gives 2, PromptOnly.
  if (!b21 && !(s16 & 0x1000000) && (s16 & 0x10)) return 2;
  // Must come before the b21 tests: with 0x1000000 and 0x10 both set the answer is 1 even when b21
  // is set. Without 0x1000000, a set b21 gives 3 if 0x10 is set and 4 if it isn't.
  if ((s16 & 0x1000000) && (s16 & 0x10)) return 1;
  if (b21 && (s16 & 0x10)) return 3;
  if (b21) return 4;
  return 0;
}

// The two bytes select the mode once the model has the feature: neither set gives 1, only b1022
// gives 2, both give 3 and only b1021 gives 4. The value 0 is left for models without user login.
int IZvPrintCapabilities::UserLoginMode(DWORD h206, BYTE b1021, BYTE b1022) {
  if (!mh::kUserLogin.In(h206)) return 0;
  if (!b1021 && !b1022) return 1;
  if (!b1021) return 2;
  if (b1022) return 3;
  return 4;
}
