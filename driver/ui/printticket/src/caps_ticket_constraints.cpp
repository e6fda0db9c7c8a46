// The constraint pass of a PrintTicket handed to GetPrintCapabilities: the
// ticket is converted into a copy of the printer's current DEVMODE with the
// PrintTicket-to-DEVMODE converter, and the rules below mark, at level
// psk:PrintTicketSettings, the options of the capabilities copy that the
// converted settings rule out. A rule only fires when the ticket names the
// feature it is about; marks are only ever raised.
#define ZV_DEBUG_PREFIX "Unknown: "
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "dm2pt.h"
#include "framework/debug.h"
#include "framework/dm_constraint.h"
#include "framework/model_header_words.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/pjl_text.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "option_names.h"
#include "platform/loader.h"
#include "platform/strings.h"
#include "print_capabilities.h"
#include "pt2dm.h"
#include "pt_schema.h"
#include "pt_xml_handler.h"

using zv::com::Bstr;
using zv::com::ComPtr;
using namespace pt;

namespace {

// The level of every mark this pass makes.
constexpr int kTicketLevel = 1;  // psk:PrintTicketSettings

// ---- The option marks the rules make ---------------------------------------
//
// Each mark is one of the option-state operations of the per-request pass
// (ConstrainDuplex ... ConstrainColorCorrection), made at the ticket's level;
// an absent feature marks nothing. MarkOptions is the one place that makes
// them.

enum Mark : int {
  kDuplex,
  kStaple,
  kHolePunch,
  kBooklet,
  kPoster,
  kScaling,
  kUncollated,
  kNUp,
  kCoverFront,
  kCoverBack,
  kPageInsert,
  kPageInsertPrint,
  kTransparencyInterleaving,
  kJobStorage,
  kJobName,
  kReverseOrientation,
  kFeedingEdge,
  kOffsetSeparation,
  kRotateSeparation,
  kEdgeSmoothingOff,
  kColorCorrection,
  kResolution,
  kMarkCount
};

using Kind = IZvPrintCapabilities::MarkKind;

// The plain marks, by Mark: the per-request pass's rule of the same name.
constexpr struct {
  Mark mark;
  Kind kind;
} kPlainMarks[] = {
    {kDuplex, Kind::MarkDuplex},
    {kStaple, Kind::MarkStaple},
    {kHolePunch, Kind::MarkHolePunch},
    {kBooklet, Kind::MarkBooklet},
    {kScaling, Kind::MarkScaling},
    {kUncollated, Kind::MarkUncollated},
    {kCoverFront, Kind::MarkCoverFront},
    {kCoverBack, Kind::MarkCoverBack},
    {kPageInsert, Kind::MarkPageInsert},
    {kPageInsertPrint, Kind::MarkPageInsertPrint},
    {kTransparencyInterleaving, Kind::MarkTransparencyInterleaving},
    {kJobStorage, Kind::MarkJobStorage},
    {kJobName, Kind::MarkJobName},
    {kReverseOrientation, Kind::MarkReverseOrientation},
    {kOffsetSeparation, Kind::MarkOffsetSeparation},
    {kRotateSeparation, Kind::MarkRotateSeparation},
    {kEdgeSmoothingOff, Kind::MarkEdgeSmoothingOff},
    {kColorCorrection, Kind::MarkColorCorrection},
};

// The integer part of a scored property's value (at most 32 characters);
// false when the option has no readable value.
bool ScoredInteger(ZvPTXMLHandler* pXml, IXMLDOMElement* pOption, const char16_t* pszProperty, long* pValue) {
  ComPtr<IXMLDOMElement> prop;
  if (pXml->FindScoredProperty(pOption, kPsk, pszProperty, &prop) != S_OK || !prop) return false;
  WCHAR text[33] = {};
  if (pXml->GetValueText(prop.Get(), text, 33) != S_OK) return false;
  text[32] = 0;
  const std::string narrow = zv::Utf16ToUtf8(std::u16string_view(text));
  if (narrow.empty()) return false;
  char* end = nullptr;
  const double d = std::strtod(narrow.c_str(), &end);
  if (end == narrow.c_str() || !(d > -2147483648.0 && d < 2147483648.0)) return false;
  *pValue = static_cast<long>(d);
  return true;
}

// The PageResolution options of the horizontal resolution given.
HRESULT MarkResolution(IZvPrintCapabilities& caps, ZvPTXMLHandler* pXml, long nDpi) {
  ComPtr<IXMLDOMElement> feature;
  if (pXml->FindFeature(nullptr, kPsk, u"PageResolution", &feature) != S_OK || !feature) return S_FALSE;
  HRESULT hr = S_OK;
  for (LONG i = 0;; ++i) {
    ComPtr<IXMLDOMElement> option;
    if (pXml->GetOption(feature.Get(), &option, i) != S_OK || !option) break;
    long value = 0;
    if (ScoredInteger(pXml, option.Get(), u"ResolutionX", &value) && value == nDpi)
      hr = caps.RaiseConstraint(pXml, option.Get(), kTicketLevel);
  }
  return hr;
}

// Raises the options of one mark's feature; the status of the last step.
HRESULT MarkOptions(IZvPrintCapabilities& caps, ZvPTXMLHandler* pXml, Mark mark, long count = 0) {
  switch (mark) {
    case kPoster:
      return caps.ConstrainPoster(pXml, kTicketLevel);
    case kNUp:
      return caps.ConstrainNUp(pXml, kTicketLevel, static_cast<int>(count));
    case kFeedingEdge:
      return caps.ConstrainFeedingEdge(pXml, kTicketLevel);
    case kResolution:
      return MarkResolution(caps, pXml, count);
    default:
      break;
  }
  for (const auto& plain : kPlainMarks)
    if (plain.mark == mark) return caps.ApplyMarkRule(pXml, plain.kind, kTicketLevel);
  return S_FALSE;
}

// ---- The pass's state ---------------------------------------------------------

struct TicketPass {
  IZvPrintCapabilities& caps;
  CApiPrinterData* pd;
  ZvPTXMLHandler* pCaps;    // on the capabilities copy
  ZvPTXMLHandler* pTicket;  // on the ticket
  DEVMODEW* pDevMode;       // the converted DEVMODE
  IZvDM2PT* pDM2PT;
  const PDMAIN* pMain;                // null when the converted DEVMODE has none
  const ModelDataRecord* pHeader;     // null without model data
  const PRINTER_SETUP* pSetup;        // null without a setup record
  ModelHeaderWords words;

  // Whether the ticket's document element has the feature.
  bool Has(const char16_t* ns, const char16_t* local) const {
    ComPtr<IXMLDOMElement> feature;
    return pTicket->FindFeature(nullptr, ns, local, &feature) == S_OK && feature;
  }
  bool HasAny(std::initializer_list<const char16_t*> locals, const char16_t* ns = kPsk) const {
    for (const char16_t* l : locals)
      if (Has(ns, l)) return true;
    return false;
  }
  HRESULT Mark(::Mark m, long count = 0) { return MarkOptions(caps, pCaps, m, count); }
  HRESULT Covers() {
    Mark(kCoverFront);
    return Mark(kCoverBack);
  }
  DWORD OptionFlags() const { return pSetup ? pSetup->dwOptionFlags : 0; }
  DWORD AdminFlags() const { return pSetup ? pSetup->sAdminFlags.dwFlags : 0; }
  // Job storage is a matter of the model's hard disk on models whose header
  // +184 is 3 or 5 with +190 mask 0x20000.
  bool StorageByDisk() const {
    return (words.ModelClass() == 3 || words.ModelClass() == 5) && words.Has(model_header::kDeviceStorage);
  }
  // Colour is held at monochrome by the user's restriction.
  bool ColourRestricted() const { return (AdminFlags() & 0x80u) && pMain && pMain->bColorLockReleased == 0; }
};

// Raises the option of a paper code in PageMediaSize under the name the
// media-size writer gives it.
HRESULT MarkPaperCode(TicketPass& p, IXMLDOMElement* pFeature, WORD wCode, LANGID wLang) {
  int priv = 0;
  const int index = PaperSizeToMediaSizeIndex(wCode, &priv, wLang);
  if (index < 0 || static_cast<size_t>(index) >= kMediaSizeNameCount || !kMediaSizeNames[index]) return S_FALSE;
  ComPtr<IXMLDOMElement> option;
  if (p.pCaps->FindNamedElement(pFeature, kPsf, u"Option", priv ? kPriv : kPsk, kMediaSizeNames[index], &option) !=
          S_OK ||
      !option)
    return S_FALSE;
  return p.caps.RaiseConstraint(p.pCaps, option.Get(), kTicketLevel);
}

// The stored custom papers that the media-size feature offers at most.
constexpr DWORD kMaxCustomPapers = 0x1000;

// ---- The rules ------------------------------------------------------------------

// 1: what the ticket's paper source can't feed.
HRESULT CheckInputBinConstraints(TicketPass& p) {
  INT nSources = 0, nSizes = 0, nTypes = 0;
  const CommonRecordEntry* sources = p.caps.PaperSources(&nSources);
  if (!sources || nSources <= 0) return S_OK;
  if (!p.HasAny({u"PageInputBin", u"DocumentInputBin", u"JobInputBin"})) return S_OK;
  INT code = p.pDevMode->dmDefaultSource;
  if (p.OptionFlags() & 0x100u) code = p.pd->GetReassignedSource(static_cast<WORD>(code));
  const ModelDataRecord* source = sources[0].pRecord;
  for (INT i = 0; i < nSources; ++i)
    if (sources[i].pRecord && ReadMDField<WORD>(sources[i].pRecord, 14) == static_cast<WORD>(code)) {
      source = sources[i].pRecord;
      break;
    }
  if (!source) return S_OK;
  HRESULT hr = S_OK;
  const LANGID lang = CPTPCSupport::GetUILangID(0);
  ComPtr<IXMLDOMElement> sizes;
  if (p.pCaps->FindFeature(nullptr, kPsk, u"PageMediaSize", &sizes) != S_OK) sizes.Reset();
  if (sizes) {
    const uint64_t mask = ReadMDField<uint64_t>(source, 16);
    const CommonRecordEntry* table = p.caps.MediaSizes(&nSizes);
    for (INT i = 0; table && i < nSizes; ++i) {
      // A size past the 64 bits of the mask is not in it.
      const bool usable = i < 64 && ((mask >> i) & 1u) && table[i].bFlag;
      if (!usable && table[i].pRecord) hr = MarkPaperCode(p, sizes.Get(), ReadMDField<WORD>(table[i].pRecord, 16), lang);
    }
    const bool customSizes = p.words.Has(model_header::kCustomPaperSizes) &&
                             (ReadMDField<BYTE>(source, 40) != 0 || ReadMDField<BYTE>(source, 41) != 0);
    if (!customSizes) {
      DWORD count = 0, cb = sizeof count;
      if (!p.pd->GetPrinterRegData("JtCPSCount", &count, &cb) || cb != sizeof count) count = 0;
      if (count > kMaxCustomPapers) count = kMaxCustomPapers;
      for (DWORD i = 0; i < count; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "CustomPaper%.3X", static_cast<unsigned>(i));
        const std::u16string wide = zv::Utf8ToUtf16(name);
        ComPtr<IXMLDOMElement> option;
        if (p.pCaps->FindNamedElement(sizes.Get(), kPsf, u"Option", kPriv, wide.c_str(), &option) == S_OK && option)
          hr = p.caps.RaiseConstraint(p.pCaps, option.Get(), kTicketLevel);
      }
    }
  }
  ComPtr<IXMLDOMElement> types;
  if (p.pCaps->FindFeature(nullptr, kPsk, u"PageMediaType", &types) == S_OK && types) {
    const DWORD mask = ReadMDField<DWORD>(source, 24);
    const CommonMediaTypeEntry* table = p.caps.MediaTypes(&nTypes);
    for (INT i = 0; table && i < nTypes; ++i) {
      if (i < 32 && ((mask >> i) & 1u)) continue;
      WORD typeCode = 0;
      std::memcpy(&typeCode, table[i].abRecord + 14, 2);
      int priv = 0;
      const int index = IZvPrintCapabilities::MediaTypeToMediaTypeIndex(typeCode, &priv, p.pd);
      if (index < 0 || static_cast<size_t>(index) >= kMediaTypeNameCount || !kMediaTypeNames[index]) continue;
      ComPtr<IXMLDOMElement> option;
      if (p.pCaps->FindNamedElement(types.Get(), kPsf, u"Option", priv ? kPriv : kPsk, kMediaTypeNames[index],
                                    &option) == S_OK &&
          option)
        hr = p.caps.RaiseConstraint(p.pCaps, option.Get(), kTicketLevel);
    }
  }
  if (ReadMDField<BYTE>(source, 44) == 0) hr = p.Mark(kDuplex);
  if (ReadMDField<BYTE>(source, 45) == 0) hr = p.Mark(kStaple);
  return hr;
}

// 2: what the ticket's paper size rules out.
HRESULT CheckMediaSizeConstraints(TicketPass& p) {
  INT nSizes = 0;
  if (!p.caps.MediaSizes(&nSizes) || nSizes <= 0) return S_OK;
  if (!p.Has(kPsk, u"PageMediaSize")) return S_OK;
  if (p.pMain) {
    std::unique_ptr<CDMConstraint> checker(new (std::nothrow) CDMConstraint(p.pd));
    if (checker) {
      if (!checker->IsDuplexPaperSize(p.pDevMode)) p.Mark(kDuplex);
      if (!checker->IsStapleAllowedForPaperSize(p.pDevMode)) p.Mark(kStaple);
      if (!checker->IsBookletPaperSize(p.pDevMode)) p.Mark(kBooklet);
      const ModelDataRecord* size = p.pd->GetMDRecord(MD_SECTION_MEDIA_SIZE, p.pMain->Paper.wDestPaperSizeIdx);
      if (size && ReadMDField<WORD>(size, 46) == 0) p.Mark(kHolePunch);
      // Long paper bars 1200 dpi; the device's own resolution limits are
      // marked at DeviceSettings by the per-request pass already.
      if (checker->IsLongPaper()) p.Mark(kResolution, 1200);
      ZV_TRACE_SCOPE("IZvPrintCapabilities::CheckMediaSizeConstraints():pDMConstraint is not null ");
      checker.reset();
    }
  }
  // The marks' results give way to the imageable size's.
  return p.pDM2PT->WritePageImageableSize(p.pCaps, p.pDevMode);
}

// 3: what the ticket's media type rules out.
HRESULT CheckMediaTypeConstraints(TicketPass& p) {
  INT nSizes = 0;
  if (!p.caps.MediaSizes(&nSizes) || nSizes <= 0) return S_OK;
  if (!p.Has(kPsk, u"PageMediaType")) return S_OK;
  HRESULT hr = S_OK;
  if (p.pMain && p.pHeader && p.words.Has(model_header::kMediaTypeSelection)) {
    const ModelDataRecord* type = p.pd->GetMDRecord(MD_SECTION_MEDIA_TYPE, p.pMain->Paper.wMediaTypeIdx);
    if (!type || ReadMDField<BYTE>(type, 17) == 0) hr = p.Mark(kDuplex);
    if (!type || ReadMDField<BYTE>(type, 16) == 0) hr = p.Mark(kStaple);
    if (!type || ReadMDField<BYTE>(type, 18) == 0) hr = p.Mark(kHolePunch);
    if (p.pDevMode->dmMediaType != 2 && !p.words.Has(model_header::kMainTrayDelivery))
      hr = p.Mark(kTransparencyInterleaving);
  }
  std::unique_ptr<CDMConstraint> checker(new (std::nothrow) CDMConstraint(p.pd));
  if (!checker) return E_INVALIDARG;
  if (!checker->IsBookletPaperSize(p.pDevMode)) hr = p.Mark(kBooklet);
  return hr;
}

// 4: the imageable size of the ticket's orientation.
HRESULT RefreshImageableSize(TicketPass& p) {
  return p.caps.RefreshPageImageableSize(p.pCaps, p.pTicket, p.pDM2PT, p.pDevMode);
}

// 5: pages per sheet rule out poster, scaling and uncollated copies.
HRESULT CheckNUpConstraints(TicketPass& p) {
  if (!p.HasAny({u"DocumentNUp", u"JobNUpAllDocumentsContiguously"}) || !p.pMain ||
      p.pMain->Nup.wPagesPerSheet <= 1)
    return S_OK;
  p.Mark(kPoster);
  p.Mark(kScaling);
  return p.Mark(kUncollated);
}

// 6: stapling rules out uncollated copies.
HRESULT CheckStapleConstraints(TicketPass& p) {
  if (!p.HasAny({u"DocumentStaple", u"JobStapleAllDocuments"}) || !p.pMain || !(p.pMain->Staple.wStaple & 0x200u))
    return S_OK;
  return p.Mark(kUncollated);
}

// 7: a poster rules out uncollated copies, N-up, scaling, booklet and duplex.
HRESULT CheckPosterConstraints(TicketPass& p) {
  if (!p.Has(kPsk, u"PagePoster") || !p.pMain || !(p.pMain->dwFlags & 0x10000000u)) return S_OK;
  p.Mark(kUncollated);
  p.Mark(kNUp, 1);
  p.Mark(kScaling);
  p.Mark(kBooklet);
  return p.Mark(kDuplex);
}

// 8: scaling rules out nothing.
HRESULT CheckScalingConstraints(TicketPass&) { return S_OK; }

// 9: 300 dpi without the memory job storage needs rules out job storage.
HRESULT CheckResolutionConstraints(TicketPass& p) {
  if (!p.Has(kPsk, u"PageResolution") || !p.pMain || !p.pHeader || !p.pSetup || !p.StorageByDisk()) return S_OK;
  const DWORD options = p.OptionFlags();
  const bool memory = (options & 0x4u) != 0;
  const bool storageless = memory ? !p.words.Has(model_header::kMemoryStorage)
                                   : (p.words.DeviceClass() != 2 && p.words.ModelNumber() != 20);
  if (p.pDevMode->dmYResolution == 300 && !(options & 0x2u) && storageless) return p.Mark(kJobStorage);
  return S_OK;
}

// 10: a watermark rules out the poster.
HRESULT CheckWatermarkConstraints(TicketPass& p) {
  if (!p.Has(kPsk, u"PageWatermark")) return S_OK;
  const PrivateBlockHeader* block = CPTPCSupport::FindPrivateData(p.pDevMode, kBlockIdWatermark, 0);
  if (!block || block->dwSize < offsetof(WatermarkBlock, Enabled) + sizeof(INT)) return S_OK;
  INT enabled = 0;
  std::memcpy(&enabled, reinterpret_cast<const BYTE*>(block) + offsetof(WatermarkBlock, Enabled), sizeof enabled);
  return enabled ? p.Mark(kPoster) : S_OK;
}

// 11: a booklet rules out N-up, the poster and, on some models, uncollated
// copies.
HRESULT CheckBindingConstraints(TicketPass& p) {
  if (!p.HasAny({u"DocumentBinding", u"JobBindAllDocuments"}) || !p.pMain || !(p.pMain->Booklet.wFlags & 0x1u))
    return S_OK;
  if (p.words.Has(model_header::kBookletLinkedDuplex)) p.Mark(kUncollated);
  p.Mark(kNUp, 2);
  return p.Mark(kPoster);
}

// 12: duplex rules out the poster; simplex the printed backs of inserts.
HRESULT CheckDuplexConstraints(TicketPass& p) {
  if (!p.HasAny({u"DocumentDuplex", u"JobDuplexAllDocumentsContiguously"}) || !p.pMain) return S_OK;
  const WORD flags = p.pMain->Duplex.wFlags;
  const bool duplex = (flags & 0x8u) && ((flags & 0x1u) || p.pDevMode->dmDuplex == 2 || p.pDevMode->dmDuplex == 3);
  return duplex ? p.Mark(kPoster) : p.Mark(kPageInsertPrint);
}

// 13: covers rule out transparency interleaving.
HRESULT CheckCoverConstraints(TicketPass& p) {
  if (!p.HasAny({u"DocumentCoverFront", u"DocumentCoverBack", u"JobPrimaryCoverFront", u"JobPrimaryCoverBack"}) ||
      !p.pMain || !(p.pMain->Cover.dwFlags & 0x1u))
    return S_OK;
  return p.Mark(kTransparencyInterleaving);
}

// 14: page inserts rule out transparency interleaving.
HRESULT CheckPageInsertConstraints(TicketPass& p) {
  if (!p.Has(kPriv, u"JobPageInsert") || !p.pMain || !(p.pMain->Insert.dwFlags & 0x1u)) return S_OK;
  return p.Mark(kTransparencyInterleaving);
}

// 15: transparency interleaving rules out page inserts and covers.
HRESULT CheckTransparencyConstraints(TicketPass& p) {
  if (!p.Has(kPriv, u"JobTransparencyInterleaving") || !p.pMain || !(p.pMain->Interleave.dwFlags & 0x1u))
    return S_OK;
  p.Mark(kPageInsert);
  return p.Covers();
}

// 16: a job name needs job storage on.
HRESULT CheckJobStorageConstraints(TicketPass& p) {
  if (!p.Has(kPriv, u"JobStorage") || !p.pMain) return S_OK;
  const bool storageOn = (p.pMain->dwJobRetention & 0x100000u) || (p.pMain->JobStorage.dwAltMode & 0x40000000u);
  const bool diskModelWithoutName = p.StorageByDisk() && !p.words.Has(model_header::kFrontPanelMessage);
  const bool nameAlways = p.words.Has(model_header::kJobLog) && p.words.Has(model_header::kOutputManagement);
  if (storageOn || diskModelWithoutName || nameAlways) return S_OK;
  return p.Mark(kJobName);
}

// 17: the feeding edge rules out reversed orientations, offset and rotated
// separation and the poster, and chooses the staple positions.
HRESULT CheckFeedingEdgeConstraints(TicketPass& p) {
  ComPtr<IXMLDOMElement> binding, edge;
  if (p.pTicket->FindFeature(nullptr, kPsk, u"JobBindAllDocuments", &binding) != S_OK) binding.Reset();
  if (!binding && p.pTicket->FindFeature(nullptr, kPsk, u"DocumentBinding", &binding) != S_OK) binding.Reset();
  if (!binding || p.pTicket->FindFeature(binding.Get(), kPriv, u"JobBindAllDocumentsFeedingEdge", &edge) != S_OK ||
      !edge || !p.pMain)
    return S_OK;
  if (p.pMain->wFeedingEdge & 0x200u) {
    p.Mark(kReverseOrientation);
    p.Mark(kOffsetSeparation);
    p.Mark(kRotateSeparation);
    p.Mark(kPoster);
  }
  return p.caps.ConstrainStaplePositions(p.pCaps, p.pd, p.pDevMode, kTicketLevel);
}

// 18: separation rules out the feeding edge, stapling and hole punching.
HRESULT CheckSeparationConstraints(TicketPass& p) {
  if (!p.Has(kPriv, u"JobSeparation") || !p.pMain) return S_OK;
  HRESULT hr = S_OK;
  if (p.pMain->dwFlags & (0x400u | 0x40u)) {
    p.Mark(kFeedingEdge);
    hr = p.Mark(kStaple);
  }
  if (p.pMain->dwFlags & 0x40u) hr = p.Mark(kHolePunch);
  return hr;
}

// 19: monochrome output rules out smoothing off and colour correction.
HRESULT CheckOutputColorConstraints(TicketPass& p) {
  if (!p.Has(kPsk, u"PageOutputColor") || !p.pMain || !p.pHeader || !p.pSetup) return S_OK;
  HRESULT hr = S_OK;
  const WORD mode = GetColorMode(*p.pMain);
  if (p.words.IsColorDevice()) {
    if ((mode != 3 || !(p.pMain->Color.wFlags & 0x40u)) && mode != 2 && !p.ColourRestricted())
      hr = p.Mark(kEdgeSmoothingOff);
  }
  const DWORD kind = p.words.CommandLanguageLevel();
  if (mode == 2 || p.ColourRestricted() || (mode == 1 && (kind == 2 || kind == 4 || kind == 5 || kind == 6)))
    hr = p.Mark(kColorCorrection);
  return hr;
}

// Whether the program that hosts the library is one that the print-size
// policy keeps from the large papers.
bool HostKeptFromLargePapers() {
  WCHAR image[260] = {};
  const DWORD cch = GetModuleFileNameW(nullptr, image, 260);
  image[cch < 260 ? cch : 259] = 0;
  std::u16string path(image);
  for (char16_t& c : path)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  static constexpr const char16_t* kHosts[] = {u"explorer.exe", u"windowsphotogallery.exe", u"wlxphotogallery.exe",
                                               u"dllhost.exe", u"ois.exe"};
  for (const char16_t* host : kHosts)
    if (path.find(host) != std::u16string::npos) return true;
  return false;
}

// 20: the print-size policy keeps some hosts from A3 and B4.
HRESULT CheckPolicyPaperSizeConstraints(TicketPass& p) {
  if (!p.pSetup || !p.pSetup->bInstallVqpm || !p.pSetup->bVqpm || !p.pMain || !(p.pMain->Vqpm.dwPolicyFlags & 0x4u))
    return S_OK;
  if (!HostKeptFromLargePapers()) return S_OK;
  ComPtr<IXMLDOMElement> sizes;
  if (p.pCaps->FindFeature(nullptr, kPsk, u"PageMediaSize", &sizes) != S_OK || !sizes) return S_OK;
  INT nSizes = 0;
  const CommonRecordEntry* table = p.caps.MediaSizes(&nSizes);
  const LANGID lang = CPTPCSupport::GetUILangID(0);
  HRESULT hr = S_OK;
  for (INT i = 0; table && i < nSizes; ++i) {
    const WORD code = ReadMDField<WORD>(table[i].pRecord, 16);
    if (code == 8 || code == 12) hr = MarkPaperCode(p, sizes.Get(), code, lang);
  }
  return hr;
}

struct TicketRule {
  const char* pszName;
  HRESULT (*pfnRule)(TicketPass&);
};

// The rules in calling order; each runs whatever the one before returned.
const TicketRule kTicketRules[] = {
    {"CheckInputBinConstraints", CheckInputBinConstraints},
    {"CheckMediaSizeConstraints", CheckMediaSizeConstraints},
    {"CheckMediaTypeConstraints", CheckMediaTypeConstraints},
    {"RefreshPageImageableSize", RefreshImageableSize},
    {"CheckNUpConstraints", CheckNUpConstraints},
    {"CheckStapleConstraints", CheckStapleConstraints},
    {"CheckPosterConstraints", CheckPosterConstraints},
    {"CheckScalingConstraints", CheckScalingConstraints},
    {"CheckResolutionConstraints", CheckResolutionConstraints},
    {"CheckWatermarkConstraints", CheckWatermarkConstraints},
    {"CheckBindingConstraints", CheckBindingConstraints},
    {"CheckDuplexConstraints", CheckDuplexConstraints},
    {"CheckCoverConstraints", CheckCoverConstraints},
    {"CheckPageInsertConstraints", CheckPageInsertConstraints},
    {"CheckTransparencyConstraints", CheckTransparencyConstraints},
    {"CheckJobStorageConstraints", CheckJobStorageConstraints},
    {"CheckFeedingEdgeConstraints", CheckFeedingEdgeConstraints},
    {"CheckSeparationConstraints", CheckSeparationConstraints},
    {"CheckOutputColorConstraints", CheckOutputColorConstraints},
    {"CheckPolicyPaperSizeConstraints", CheckPolicyPaperSizeConstraints},
};

}  // namespace

HRESULT IZvPrintCapabilities::ApplyPrintTicketConstraints(CApiPrinterData* pPrinterData, IXMLDOMDocument2* pTicket,
                                                          IXMLDOMDocument2* pCapabilities) {
  if (!pTicket) return S_OK;
  if (!pPrinterData || !pCapabilities) return E_INVALIDARG;

  ZvPTXMLHandler ticket;
  HRESULT hr = ticket.SetDocument(pTicket);
  // A document without an element (S_FALSE) is not attached: it names no
  // feature and marks nothing.
  if (hr != S_OK) return hr;
  struct Detach {
    ZvXMLHandler& xml;
    IXMLDOMDocument2* pDoc;
    bool bAttached = true;
    ~Detach() {
      xml.ReleaseRootElement();
      if (bAttached) pDoc->Release();
    }
  } ticketAttach{ticket, pTicket};

  // The converted DEVMODE starts as a copy of the printer's current one.
  std::unique_ptr<IZvPT2DM> pt2dm(new (std::nothrow) IZvPT2DM(pPrinterData));
  std::unique_ptr<IZvDM2PT> dm2pt(new (std::nothrow) IZvDM2PT(pPrinterData));
  DEVMODEW* pCurrent = pPrinterData->GetDevModeW();
  const DWORD cbCurrent = pPrinterData->GetDevModeSizeW();
  std::vector<BYTE> copy;
  if (pCurrent && cbCurrent >= kDevModeWPublicSize &&
      DWORD{pCurrent->dmSize} + pCurrent->dmDriverExtra <= cbCurrent) {
    try {
      copy.assign(reinterpret_cast<const BYTE*>(pCurrent), reinterpret_cast<const BYTE*>(pCurrent) + cbCurrent);
    } catch (const std::bad_alloc&) {
      copy.clear();
    }
  }
  if (!pt2dm || !dm2pt || copy.empty()) return E_OUTOFMEMORY;
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(copy.data());

  ZvPTXMLHandler caps;
  if (caps.SetDocument(pCapabilities) != S_OK) return S_FALSE;  // attached only with an element
  Detach capsAttach{caps, pCapabilities};

  if (!GetCommonData(pPrinterData) || LoadPaperSources(pPrinterData) != 0 || LoadMediaSizes(pPrinterData) != 0 ||
      LoadMediaTypes(pPrinterData) != 0 || LoadOutputBins(pPrinterData) != 0 || LoadQualityRecords(pPrinterData) != 0)
    return S_FALSE;

  // Converted in place: the copy is input and output.
  ULONG cbOut = 0;
  DEVMODEW* pOut = pDevMode;
  hr = pt2dm->PrintTicketToDevMode(pTicket, static_cast<ULONG>(copy.size()), pDevMode, &cbOut, &pOut);
  if (FAILED(hr)) return hr;
  if (pOut != pDevMode) return E_FAIL;  // the converter keeps a given output buffer
  return ApplyTicketRules(pPrinterData, &caps, &ticket, pDevMode, dm2pt.get());
}

HRESULT IZvPrintCapabilities::ApplyTicketRules(CApiPrinterData* pPrinterData, ZvPTXMLHandler* pCaps,
                                               ZvPTXMLHandler* pTicket, DEVMODEW* pDevMode, IZvDM2PT* pDM2PT) {
  if (!pPrinterData || !pCaps || !pTicket || !pDevMode || !pDM2PT) return E_INVALIDARG;
  const PrivateBlockHeader* pMainBlock = CPTPCSupport::FindPrivateData(pDevMode, kBlockIdMain, 0);
  const ModelDataRecord* pHeader = pPrinterData->GetModelHeader();
  TicketPass pass{*this,
                  pPrinterData,
                  pCaps,
                  pTicket,
                  pDevMode,
                  pDM2PT,
                  pMainBlock && pMainBlock->dwSize >= sizeof(PDMAIN) ? reinterpret_cast<const PDMAIN*>(pMainBlock)
                                                                      : nullptr,
                  pHeader,
                  pPrinterData->GetPrinterSetup(),
                  ModelHeaderWords(pHeader)};
  HRESULT hr = S_OK;
  for (const TicketRule& rule : kTicketRules) hr = rule.pfnRule(pass);
  return hr;
}
