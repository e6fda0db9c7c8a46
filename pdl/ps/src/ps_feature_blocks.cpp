// The device feature blocks: media type, input slot, duplex, screen mode,
// moire prevention, super resolution and the halftone screens. Each block is
// "%%BeginFeature: *..." and "BF{", its body, "}EF" and "%%EndFeature"; the
// prolog makes a failing body harmless on the device.
#include <cstddef>
#include <cstring>

#include "framework/debug.h"
#include "framework/pdmain.h"
#include "framework/print_job_api.h"
#include "framework/printer_setup.h"
#include "pdl/ps/pdl_tpdl.h"
#include "ps_settings.h"

namespace mh = model_header;

using ps_detail::CutAtControl;
using ps_detail::PsSettings;

namespace {

constexpr char kFeatureEnd[] = "}EF\n%%EndFeature\n";
constexpr WORD kPdlPostScript = 3;
constexpr WORD kCommandTypeInputSlot = 1;

// The media name of a media-type code; null for the codes that select no
// media (284, 285).
const char* MediaNameOf(WORD wCode) {
  static const char* const kCustom[] = {"Custom Type1", "Custom Type2", "Custom Type3", "Custom Type4",
                                        "Custom Type5", "Custom Type6", "Custom Type7", "Custom Type8"};
  switch (wCode) {
    case 2: return "Transparency";
    case 257: return "Bond";
    case 258: return "Recycled";
    case 259: return "Vellum";
    case 260: return "Rough";
    case 261: return "Letterhead";
    case 262: return "Color";
    case 263: return "Prepunched";
    case 264: return "Envelope";
    case 265: return "Card Stock";
    case 274: return "IndexTabs";
    case 276: return "Labels";
    case 277: return "Preprinted";
    case 284: case 285: return nullptr;
    case 286: return "CoatedPaper";
    case 287: return "Duplex";
    case 288: return "Thick";
    case 289: return "Fine";
    case 290: return "None";
    default:
      if (wCode >= 266 && wCode <= 273) return kCustom[wCode - 266];
      return "Plain";
  }
}

// A name for a comment line: at most 200 bytes, cut at its first control
// byte.
void CommentName(const char* pszName, char* pszOut, size_t cbOut) {
  pszOut[0] = '\0';
  if (!pszName) return;
  size_t i = 0;
  for (; i + 1 < cbOut && pszName[i]; ++i) pszOut[i] = pszName[i];
  pszOut[i] = '\0';
  CutAtControl(pszOut);
}

}  // namespace

void CPdlTpdl::EmitMediaTypeFeature(WORD wCode, const char* pszName) {
  ZV_TRACE_SCOPE("CPdlTpdl::EmitMediaTypeFeature()");
  char szName[200];
  CommentName(pszName, szName, sizeof szName);
  if (szName[0])
    Line("%%%%BeginFeature: *MediaType (%s)\nBF{\n", szName);
  else
    Line("%%%%BeginFeature: *MediaType %u\nBF{\n", static_cast<unsigned>(wCode));
  if (const char* pszMedia = MediaNameOf(wCode)) {
    if (m_wLastSource != 7) Text("<<  /DeferredMediaSelection t>> SP\n");
    Line("  <</MediaType (%s)>> SP\n", pszMedia);
  }
  Text(kFeatureEnd);
}

void CPdlTpdl::EmitInputSlotFeature(WORD wSource, const char* pszName, BYTE bWithNumber) {
  ZV_TRACE_SCOPE("CPdlTpdl::EmitInputSlotFeature()");
  const PsSettings s(m_pJob);
  char szName[200];
  CommentName(pszName, szName, sizeof szName);
  if (bWithNumber)
    Line("%%%%BeginFeature: *InputSlot (%s %d)\nBF{\n", szName, static_cast<INT>(wSource));
  else
    Line("%%%%BeginFeature: *InputSlot (%s)\nBF{\n", szName);
  WORD wTray = wSource;
  if (s.SetupBit(offsetof(PRINTER_SETUP, dwOptionFlags), 8) && s.pData) {
    // A source without a reassignment keeps its own number.
    const INT nReassigned = s.pData->GetReassignedSource(wSource);
    if (nReassigned >= 0 && nReassigned <= 0xFFFF) wTray = static_cast<WORD>(nReassigned);
  }
  DWORD dwNumber = 0;
  const bool bCommand =
      s.pData && s.pData->GetPdlCommand(kPdlPostScript, kCommandTypeInputSlot, wTray, &dwNumber, nullptr) == 1;
  if (!bCommand) {
    Text("%%Cannot set the Input Bin!\n");
  } else if (wTray == 4) {
    const INT n = static_cast<INT>(dwNumber);
    Line("  currentpagedevice /InputAttributes g %d g n eq\n"
         "  {<</ManualFeed t>> SP} {& ` %d setpapertray E} ifelse\n",
         n, n);
  } else if (s.header.Has(mh::kUnspecifiedMediaType)) {
    Line("  <</ManualFeed f>> SP & ` %d setpapertray E\n", static_cast<INT>(dwNumber));
  } else {
    Line("  <</ManualFeed f /DeferredMediaSelection f>> SP & ` %d setpapertray E\n", static_cast<INT>(dwNumber));
  }
  Text(kFeatureEnd);
}

void CPdlTpdl::EmitDuplexFeature() {
  ZV_TRACE_SCOPE("CPdlTpdl::EmitDuplexFeature()");
  const PsSettings s(m_pJob);
  if (!s.pData) return;
  const WORD wDuplexFlags = s.Main<WORD>(offsetof(PDMAIN, Duplex.wFlags));
  const WORD wBooklet = s.Main<WORD>(offsetof(PDMAIN, Booklet.wFlags));
  const INT nEffective = GetEffectiveDuplexMode(m_pJob);
  const bool bBookletAsDuplex = (wBooklet & 1u) && s.header.Has(mh::kBookletOffered);
  auto writeNone = [this] {
    Text("%%BeginFeature: *Duplex None\nBF{\n");
    Text("  & ` f setduplexmode E\n");
    Text(kFeatureEnd);
    m_bDuplexWritten = 0;
    m_bTumbleWritten = 0;
  };
  // The last sheet of the job holds one side: it is printed simplex, once.
  // The side being started is the front of its sheet when an odd number of
  // sides has been started.
  if ((wDuplexFlags & 0x9u) == 0x9u && m_bSingleLastSheet && (m_nSheetSides & 1)) {
    if (!m_bSimplexForced) {
      writeNone();
      m_bSimplexForced = 1;
    }
    return;
  }
  const bool bOn = (wDuplexFlags & 0x9u) == 0x9u || (wBooklet & 0x3u) == 0x3u || bBookletAsDuplex;
  const bool bTumble = nEffective == 3 || bBookletAsDuplex || (wBooklet & 0x3u) == 0x3u;
  const bool bFeedEdge = s.header.Has(mh::kFeedingEdge) && s.MainBit(offsetof(PDMAIN, wFeedingEdge), 9);
  const WORD wMainMode = s.Main<WORD>(offsetof(PDMAIN, Duplex.wDuplex)) & 0x3FFFu;
  const WORD wMode = bFeedEdge ? static_cast<WORD>(nEffective) : wMainMode;
  const INT bRequested = (wDuplexFlags & 1u) ? 1 : 0;
  if (static_cast<INT>(bOn) == m_bLastDuplex && wMode == m_wLastDuplexMode && m_nPageNumber != 1) return;
  if (static_cast<BYTE>(bOn) == m_bDuplexWritten && static_cast<BYTE>(bTumble) == m_bTumbleWritten &&
      m_nPageNumber != 1) {
    m_bLastDuplex = bRequested;
    m_wLastDuplexMode = wMode;
    return;
  }
  if (bOn) {
    Line("%%%%BeginFeature: *Duplex %s\nBF{\n", wMode == 3 ? "DuplexTumble" : "DuplexNoTumble");
    Line("  & ` t setduplexmode %c settumble E\n", bTumble ? 't' : 'f');
    Text(kFeatureEnd);
    m_bDuplexWritten = 1;
    m_bTumbleWritten = bTumble ? 1 : 0;
  } else {
    writeNone();
  }
  m_bLastDuplex = bRequested;
  m_wLastDuplexMode = (bFeedEdge && bRequested) ? static_cast<WORD>(nEffective) : wMainMode;
}

void CPdlTpdl::EmitScreenModeFeature() {
  const PsSettings s(m_pJob);
  if (!s.pMain) return;
  const unsigned v = s.Main<WORD>(offsetof(PDMAIN, wScreenMode)) & 0xFu;
  if (v > 3) return;
  Text("%%BeginFeature: *Screen Settings\nBF{\n");
  Line("<< /ScreenMode %u >> SP\n", v);
  Text(kFeatureEnd);
}

void CPdlTpdl::EmitMoirePreventionFeature() {
  const PsSettings s(m_pJob);
  if (!s.pMain) return;
  const WORD v = s.Main<WORD>(offsetof(PDMAIN, wMoirePrevention));
  if (v > 1) return;
  Text("%%BeginFeature: *Moire Prevention\nBF{\n");
  Text(v ? "<< /MoirePrevention true >> setpagedevice\n" : "<< /MoirePrevention false >> setpagedevice\n");
  Text(kFeatureEnd);
}

void CPdlTpdl::EmitSuperResolutionFeature() {
  const PsSettings s(m_pJob);
  if (!s.pMain) return;
  const WORD v = s.Main<WORD>(offsetof(PDMAIN, wSuperResolution));
  if (v > 1) return;
  Text("%%BeginFeature: *AI Solution\nBF{\n");
  Text(v ? "<< /SuperResolution true >> setpagedevice\n" : "<< /SuperResolution false >> setpagedevice\n");
  Text(kFeatureEnd);
}

void CPdlTpdl::EmitHalftoneScreens(const BYTE* pMain, DWORD cbMain) {
  using ps_detail::ReadAt;
  const DWORD dwFlags = ReadAt<DWORD>(pMain, cbMain, offsetof(PDMAIN, dwHalftoneFlags));
  const int nScreens = m_nColorMode == 2 ? 4 : 1;
  const double dDivisor = (dwFlags & (1u << 3)) ? 10.0 : 3.937008;
  const char cAccurate = (dwFlags & (1u << 1)) ? 't' : 'f';
  for (int i = 0; i < nScreens; ++i) {
    switch ((dwFlags >> (4 + 4 * i)) & 0xFu) {
      case 0:
        Text("  {dup 5 mul 8 div mul exch dup mul exch add sqrt 1 exch sub}bind\n");
        break;
      case 1:
        Text("  {abs exch abs 2 copy add 1 gt\n  {1 sub dup mul exch 1 sub dup mul add 1 sub}\n"
             "  {dup mul exch dup mul add 1 exch sub} ifelse}bind\n");
        break;
      default:
        Text("  {pop}\n");
        break;
    }
    const size_t screen = offsetof(PDMAIN, HalftoneScreens) + sizeof(PDMAIN_HALFTONE_SCREEN) * static_cast<size_t>(i);
    const WORD wFrequency = ReadAt<WORD>(pMain, cbMain, screen + offsetof(PDMAIN_HALFTONE_SCREEN, wFrequency));
    const WORD wAngle = ReadAt<WORD>(pMain, cbMain, screen + offsetof(PDMAIN_HALFTONE_SCREEN, wAngle));
    Line("  %0.1f %0.1f %c\n", wFrequency / dDivisor, wAngle / 10.0, cAccurate);
  }
  Text(m_nColorMode == 2 ? "  SH5\n" : "  SH1\n");
}

void CPdlTpdl::WriteGammaCorrectionFeature(SHORT nBrightness, SHORT nContrast) {
  const float fB = static_cast<float>(nBrightness) * 0.005f;
  const float fC = static_cast<float>(nContrast);
  // The two products in single precision, their sum in double.
  const float fSquare = 0.000025f * fC * fC;
  const float fLinear = 0.0075f * fC;
  const float fK = static_cast<float>(static_cast<double>(fSquare) + static_cast<double>(fLinear) + 1.0);
  Line("%%%%BeginFeature: *GammaCorrection: (Brightness %d Contrast %d)\nBF{\n", nBrightness, nContrast);
  Line("  [currenttransfer /exec l {0.5 sub %0.4f mul 0.5 a @ 0 lt {pop 0}if @ 1 gt {pop 1}if %0.4f a @ 0 lt "
       "{pop 0}if @ 1 gt {pop 1}if} /exec l] cvx SETTRANSFER\n",
       static_cast<double>(fK), static_cast<double>(fB));
  Text(kFeatureEnd);
}

void CPdlTpdl::WriteNegativePrintFeature() {
  Text("%%BeginFeature: *NegativePrint true\nBF{\n");
  Text("  [currenttransfer /exec l {1 ex sub} /exec load] cvx SETTRANSFER\n");
  Text(kFeatureEnd);
}
