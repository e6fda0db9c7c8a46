// The PJL lines of the extended finishing set: the extended output-bin
// names, fold, staple and punch options of the older finishers and of the
// extended position set, rotated collation and the colour product.
#include <algorithm>
#include <initializer_list>

#include "pdl/pdl_init.h"
#include "ticket_lines.h"

namespace mh = model_header;

namespace {

using ticket::LineView;

constexpr WORD kSectionOutputBin = 6;
constexpr DWORD kStaplePermission = 44;       // media-size record: normal feed
constexpr DWORD kStaplePermissionMixed = 56;  // mixed feed

bool Bit(DWORD value, int bit) { return (value >> bit) & 1u; }

bool In(DWORD value, std::initializer_list<DWORD> values) {
  return std::find(values.begin(), values.end(), value) != values.end();
}
bool Within(DWORD value, DWORD first, DWORD last) { return value >= first && value <= last; }

// Bins that take the paper and edge rules, and bins that take the corner values.
bool IsPaperRuleBin(DWORD b) { return In(b, {16, 25, 28, 30, 31, 32}) || Within(b, 54, 60); }
bool IsCornerBin(DWORD b) { return In(b, {29, 33}) || Within(b, 40, 44) || Within(b, 64, 68); }

constexpr const char* kOne = "ONE";
constexpr const char* kOneOpposed = "ONEOPPOSED";

// The finishing edge and the terms the edge rules read.
struct Edge {
  DWORD code = 0, side = 0, sub = 0, hi = 0, fa = 0, fb = 0;
  bool bOn = false;        // the edge rules apply (model takes the edge, edge on)
  bool bEdgeBit = false;   // edge on, whatever the model
  INT nOrientation = 1;    // document orientation: 1 portrait, 2 landscape

  Edge(const LineView& v) {
    const DWORD e = v.pMain->wFeedingEdge;
    const DWORD f = v.pMain->wFeedingEdge2;
    code = e & 0xFFu;
    bEdgeBit = Bit(e, 9);
    side = (e >> 10) & 3u;
    sub = (e >> 12) & 3u;
    hi = (e >> 14) & 3u;
    fa = f & 3u;
    fb = (f >> 2) & 3u;
    bOn = v.words.Has(mh::kFeedingEdge) && bEdgeBit;
    nOrientation = v.pData->GetEffectiveOrientation(0);
  }
  bool Portrait() const { return nOrientation == 1; }
};

// true: "ONE", false: "ONEOPPOSED".
bool OlderEdgeRule(const Edge& e, bool bSmall) {
  if (e.Portrait()) {
    switch (e.code) {
      case 0: return e.side == 1;
      case 1: return e.side != 1;
      case 2: return false;
      case 3: return true;
      case 4:
        switch (e.sub) {
          case 0: {
            const bool bOne = e.side == 1;
            return e.fa == 2 && !bSmall ? !bOne : bOne;
          }
          case 1: {
            bool bOne = e.side == 1 ? (!bSmall && e.hi == 0 && e.fa == 3 && e.fb == 3) : true;
            if (!bSmall && e.hi == 1 && e.fa == 3 && e.fb == 3) bOne = e.side == 1;
            return bOne;
          }
          case 2: return !bSmall && e.hi == 2 && e.fa == 3 && e.fb == 2 && e.side == 1;
          default:
            return !(!bSmall && e.side == 1 &&
                     ((e.hi == 2 && e.fa == 2 && e.fb == 2) || (e.hi == 3 && e.fa == 2 && e.fb == 3)));
        }
      default: return true;
    }
  }
  switch (e.code) {
    case 0: return e.side != 2;
    case 1: return e.side == 2;
    case 2: return true;
    case 3: return false;
    case 4:
      switch (e.hi) {
        case 0: {
          const bool bOne = e.side != 2;
          return e.fb == 2 && !bSmall ? !bOne : bOne;
        }
        case 1: {
          const bool bOne = e.side == 2;
          return e.fb == 3 && !bSmall ? !bOne : bOne;
        }
        case 2: return true;
        default: return false;
      }
    default: return false;
  }
}

// Code 0, 1, 2, 3 of the extended rules and the position rule, by the edge
// code or, for code 4, by the sub-position of the orientation.
DWORD ExtendedCase(const Edge& e) {
  if (e.code <= 3) return e.code;
  if (e.code == 4) return e.Portrait() ? e.sub : e.hi;
  return 4;  // any other code
}

// true: "ONE", false: "ONEOPPOSED".
bool ExtendedEdgeRule(const Edge& e) {
  const bool bPortrait = e.Portrait();
  switch (ExtendedCase(e)) {
    case 0: return bPortrait ? e.side != 1 : e.side == 2;
    case 1: return bPortrait ? e.side == 1 : e.side != 2;
    case 2: return !bPortrait;
    case 3: return bPortrait;
    default: return bPortrait;
  }
}

constexpr const char* kFront = "FRONT ";
constexpr const char* kBack = "BACK ";
constexpr const char* kSide = "SIDE ";

const char* PositionEdgeRule(const Edge& e) {
  const bool bPortrait = e.Portrait();
  switch (ExtendedCase(e)) {
    case 0: return bPortrait ? (e.side == 1 ? kFront : kBack) : (e.side == 2 ? kBack : kFront);
    case 1: return bPortrait ? (e.side == 1 ? kBack : kFront) : (e.side == 2 ? kFront : kBack);
    case 2: case 3: return kSide;
    default: return bPortrait ? kBack : kFront;
  }
}

const char* SwapFrontBack(const char* p) { return p == kFront ? kBack : p == kBack ? kFront : p; }

// The punch option of punch code v for the older table; null where it has none.
const char* PunchOption(const LineView& v, DWORD dwCode) {
  const DWORD k = v.pSetup->wFinisherType;
  DWORD dwTrayBin = 0;
  const WORD wTray = v.pMain->wOutputBin;
  if (static_cast<INT>(wTray) < v.pData->GetMDRecordCount(kSectionOutputBin))
    dwTrayBin = ReadMDField<WORD>(v.pData->GetMDRecord(kSectionOutputBin, wTray), 14);
  switch (dwCode) {
    case 0: return "DEFAULT";
    case 2: return k == 1 ? "DEFAULT" : k == 3 ? "MAIN" : k == 2 ? (dwTrayBin == 25 ? "DEFAULT" : "SUB1") : nullptr;
    case 3: return dwTrayBin == 25 ? "DEFAULT" : "MAIN";
    case 4: return k == 4 ? "DEFAULT" : k == 3 ? "SUB1" : nullptr;
    case 5: return k == 2 ? "LEFTSUB" : "LEFTMAIN";
    case 6: return k == 2 ? "RIGHTSUB" : "RIGHTMAIN";
    case 7: return k == 2 ? "UPPERSUB" : "UPPERMAIN";
    case 8: return "LEFTMAIN";
    case 9: return "RIGHTMAIN";
    case 10: return "UPPERMAIN";
    case 11: return "LEFTSUB";
    case 12: return "RIGHTSUB";
    case 13: return "UPPERSUB";
    default: return nullptr;
  }
}

bool PunchOn(const LineView& v) { return (v.pMain->Punch.wPunch & 0xC000u) == 0xC000u; }

// The lines every staple option ends with, and every punch option.
void WriteStapleOption(CApiPrintJob* pJob, const char* pszValue) {
  ticket::WriteLine(pJob, "@PJL SET STAPLEOPTION=", pszValue);
  ticket::WriteLine(pJob, "@PJL SET FINISH=", "STAPLE ");
}
void WritePunchOption(CApiPrintJob* pJob, const char* pszValue) {
  ticket::WriteLine(pJob, "@PJL SET KPUNCHOPTION=", pszValue);
  ticket::WriteLine(pJob, "@PJL SET FINISH=", "KPUNCH ");
}

// The name of the extended output bin; null for none.
const char* ExtendedBinName(const LineView& v, DWORD b) {
  static const char* const kTrayFaceDown[] = {"KTRAY1FACEDOWN ", "KTRAY2FACEDOWN ", "KTRAY3FACEDOWN ", "KTRAY4FACEDOWN ",
                                              "KTRAY5FACEDOWN ", "KTRAY6FACEDOWN ", "KTRAY7FACEDOWN "};
  static const char* const kTrayFaceUp[] = {"KTRAY1FACEUP ", "KTRAY2FACEUP ", "KTRAY3FACEUP ", "KTRAY4FACEUP ",
                                            "KTRAY5FACEUP ", "KTRAY6FACEUP ", "KTRAY7FACEUP "};
  const PDMAIN& m = *v.pMain;
  const bool bStapleBit = Bit(m.Staple.wStaple, 8);
  const DWORD family = v.words.Family();
  const WORD wBinWord18 = ReadMDField<WORD>(v.OutputBin(), 18);
  if (In(b, {1, 10, 20, 22, 46})) return "UPPER ";
  if (In(b, {2, 3, 17, 24, 28, 32, 45})) return "LOWER ";
  if (In(b, {4, 7, 25, 29, 33, 59, 60, 63})) return "OPTIONFACEDOWN ";
  switch (b) {
    case 6:
      if (v.MailboxOn()) return nullptr;
      return v.MainFlag(12) ? "LOWER " : "OPTIONFACEDOWN ";
    case 9: return v.MainFlag(12) ? "LOWER " : "OPTIONFACEDOWN ";
    case 16: {
      const WORD n = v.HeaderWord(310);
      if (Bit(m.wMailbox, 13) && n != 0 && !bStapleBit) return kTrayFaceDown[std::min<WORD>(n, 7) - 1];
      return "OPTIONFACEDOWN ";
    }
    case 18: return ReadMDField<BYTE>(v.OutputBin(), 20) == 0 ? "OPTIONFACEDOWN " : nullptr;
    case 19: case 47:
      if (v.MainFlag(11) || bStapleBit) return "OPTIONFACEDOWN ";
      if (wBinWord18 == 4) return "OPTIONFACEDOWN ";
      if (wBinWord18 == 5) return "LOWER ";
      return family == 5 || family == 13 ? "OPTIONFACEDOWN " : nullptr;
    case 21: return "STACKER ";
    case 23:
      if (v.MainFlag(11) || bStapleBit) return "LOWER ";
      if (wBinWord18 == 4) return "OPTIONFACEDOWN ";
      if (wBinWord18 == 5) return "LOWER ";
      return family == 5 || family == 13 ? "LOWER " : nullptr;
    case 61: case 62: {
      if (!v.MailboxOn()) return nullptr;
      const DWORD n = std::min<DWORD>(m.wMailbox & 0xFFFu, 6);
      return b == 61 ? kTrayFaceUp[n] : kTrayFaceDown[n];
    }
    case 69: return "KBOOKLET ";
    case 70: return "KOPTIONSUB2FACEUP ";
    case 73: return "KJOBSEPARATOR2FACEDOWN ";
    default: break;
  }
  if (b == 26 || Within(b, 35, 39)) return "KMAILBOXFACEUP ";
  if (b == 27 || Within(b, 40, 44)) return "KMAILBOXFACEDOWN ";
  if (b == 30 || b == 48) return "KOPTIONSUBFACEUP ";
  if (b == 31 || b == 72) return "KOPTIONSUBFACEDOWN ";
  if (Within(b, 49, 53)) return kTrayFaceUp[b - 49];
  if (Within(b, 54, 58)) return kTrayFaceDown[b - 54];
  if (Within(b, 64, 68)) return kTrayFaceDown[b - 64];
  if (In(b, {71, 74, 75})) return "KOPTIONSUB2FACEDOWN ";
  return "UPPER ";
}

}  // namespace

void CPDLInit::SendPJL_KOUTBIN(CApiPrintJob* pJob) {
  const LineView v(pJob);
  if (!v.Ready() || !v.OutputBin() || v.BinNumber() == 0) return;
  SetDeviceGenerationFlags(pJob);
  const DWORD b = v.BinNumber();
  if (b == 69 && !m_bNewerDevice) return;
  if (!v.ExtendedJobControl() || v.OlderSet()) return;
  if (const char* pszName = ExtendedBinName(v, b)) ticket::WriteLine(pJob, "@PJL SET OUTBIN=", pszName);
}

void CPDLInit::SendPJL_KFOLD(CApiPrintJob* pJob) {
  const LineView v(pJob);
  if (!v.Ready() || !v.ExtendedJobControl() || v.OlderSet() || !v.StapleReady()) return;
  if ((v.pMain->Fold.dwFold & 3u) || !v.OutputBin()) return;
  const DWORD b = v.BinNumber();
  if (v.words.Has(mh::kBookletMaker) && b == 69) {
    ticket::WriteLine(pJob, "@PJL SET FINISH=", "KREVERSEFOLD ");
    return;
  }
  const DWORD* pState = pJob->GetPageState();
  const DWORD dwStaples = pState ? (pState[1] & 0xFFFFu) : 0;
  const WORD wFinisher = v.HeaderWord(184);
  if ((v.StaplePosition() == 1 && (dwStaples != 0 || wFinisher == 3 || wFinisher == 5)) || b == 34)
    ticket::WriteLine(pJob, "@PJL SET FINISH=", "KFOLD ");
}

void CPDLInit::SendPJL_STAPLEOPTION(CApiPrintJob* pJob) {
  const LineView v(pJob);
  if (!v.Ready() || !v.OutputBin() || v.BinNumber() == 0 || !v.StapleReady()) return;
  if (!v.ExtendedJobControl() || v.OlderSet()) return;
  const ModelDataRecord* pSize = v.OutputPaperRecord();
  if (!pSize) return;
  const Edge e(v);
  const bool bMixedFeed = Bit(v.pMain->dwFold2, 2);
  if (!ReadMDField<BYTE>(pSize, kStaplePermission) && !bMixedFeed) return;
  if (bMixedFeed && !ReadMDField<BYTE>(pSize, kStaplePermissionMixed) && !(e.bEdgeBit && e.code == 4)) return;

  const DWORD b = v.BinNumber();
  const DWORD c = v.StaplePosition();
  if (c == 1 || b == 34 || b == 69) return;
  const bool bLandscape = v.Landscape();
  const WORD wPaper = v.JobPaperCode();
  // The paper rule: small papers take "ONE" in portrait.
  auto paperRule = [&](std::initializer_list<DWORD> small) {
    return In(wPaper, small) ? !bLandscape : bLandscape;
  };
  auto paperOrEdge = [&] {
    return e.bOn ? OlderEdgeRule(e, IsRotateCollateSize(pJob)) : paperRule({1, 9, 13, 287});
  };
  const char* pszValue = "DEFAULT";
  switch (c) {
    case 2:
      if (b == 4) pszValue = kOneOpposed;
      else if (b == 6) pszValue = bLandscape ? kOneOpposed : kOne;
      else if (IsPaperRuleBin(b)) pszValue = paperOrEdge() ? kOne : kOneOpposed;
      else if (b == 19 || b == 23) pszValue = paperRule({1, 9, 13}) ? kOne : kOneOpposed;
      else if (IsCornerBin(b)) pszValue = "KUPPERLEFT";
      else if (b == 63) pszValue = kOne;
      else pszValue = kOneOpposed;
      break;
    case 3: pszValue = "TWO"; break;
    case 4:
      if (b == 4) pszValue = kOneOpposed;
      else if (IsPaperRuleBin(b)) pszValue = paperOrEdge() ? kOneOpposed : kOne;
      else if (IsCornerBin(b)) pszValue = "KUPPERRIGHT";
      else pszValue = kOne;
      break;
    case 5: pszValue = "KLEFTTWO"; break;
    case 6: pszValue = "KRIGHTTWO"; break;
    case 7: pszValue = "KUPPERTWO"; break;
    default: break;
  }
  WriteStapleOption(pJob, pszValue);
}

void CPDLInit::SendPJL_STAPLEOPTIONEX(CApiPrintJob* pJob) {
  const LineView v(pJob);
  if (!v.Ready() || !v.OutputBin() || v.BinNumber() == 0 || !v.StapleReady()) return;
  const Edge e(v);
  const char* pszValue = "DEFAULT";
  switch (v.StaplePosition()) {
    case 2:
      if (e.bOn) {
        pszValue = ExtendedEdgeRule(e) ? kOne : kOneOpposed;
      } else {
        m_wStapleOrientation = static_cast<SHORT>(e.nOrientation);
        const bool bOpposed = e.Portrait() || (v.words.DeviceClass() == 3 && v.words.ModelNumber() == 56);
        pszValue = bOpposed ? kOneOpposed : kOne;
      }
      break;
    case 3: pszValue = "TWO"; break;
    case 4:
      if (e.bOn) {
        pszValue = ExtendedEdgeRule(e) ? kOneOpposed : kOne;
      } else {
        m_wStapleOrientation = static_cast<SHORT>(e.nOrientation);
        pszValue = e.Portrait() ? kOne : kOneOpposed;
      }
      break;
    default: break;
  }
  WriteStapleOption(pJob, pszValue);
}

void CPDLInit::SendPJL_KPUNCHOPTION(CApiPrintJob* pJob) {
  const LineView v(pJob);
  if (!v.Ready() || !v.OutputBin() || v.BinNumber() == 0 || !PunchOn(v)) return;
  if (!v.ExtendedJobControl() && v.OlderSet()) return;
  // A punch code without an option writes no punch lines at all.
  if (const char* pszOption = PunchOption(v, v.pMain->Punch.wPunch & 0x3FFFu)) WritePunchOption(pJob, pszOption);
}

void CPDLInit::SendPJL_KPUNCHOPTIONEX(CApiPrintJob* pJob) {
  const LineView v(pJob);
  if (!v.Ready() || !v.OutputBin() || v.BinNumber() == 0 || !PunchOn(v)) return;
  const Edge e(v);
  const DWORD c = v.StaplePosition();
  const char* pszPosition = nullptr;
  const char* pszOption = nullptr;
  if (v.StapleReady() && c != 2 && c != 3 && c != 4) {
    pszOption = "DEFAULT";
  } else if (e.bOn) {
    if (!v.StapleReady() || c == 2) pszPosition = PositionEdgeRule(e);
    else if (c == 3) pszPosition = kSide;
    else pszPosition = SwapFrontBack(PositionEdgeRule(e));
  }
  const DWORD dwCode = v.pMain->Punch.wPunch & 0x3FFFu;
  if (dwCode >= 2 && dwCode <= 4) pszOption = PunchOption(v, dwCode);
  // The position goes only with its option line.
  if (!pszOption) return;
  if (pszPosition) ticket::WriteLine(pJob, "@PJL SET KPUNCHPOSITION=", pszPosition);
  WritePunchOption(pJob, pszOption);
}

void CPDLInit::SendPJL_KROTATEDCOLLATION(CApiPrintJob* pJob) {
  const LineView v(pJob);
  if (!v.Ready() || !v.MainFlag(6) || !v.ExtendedJobControl() || v.OlderSet()) return;
  ticket::WriteLine(pJob, "@PJL SET KROTATEDCOLLATION=", "ON ");
}

void CPDLInit::SendPJL_KCOLORPRODUCT(CApiPrintJob* pJob) {
  const LineView v(pJob);
  if (!v.Ready()) return;
  const bool bNewNames = v.words.Has(mh::kColourReproductionModes);
  const char* pszName = nullptr;
  switch (v.pMain->wColorTableId) {
    case 0: pszName = bNewNames ? "PRNSET " : "AUTO1 "; break;
    case 1: pszName = bNewNames ? "DGRAPH " : "AUTO2 "; break;
    case 2: pszName = bNewNames ? "DPHOTO " : "AUTO3 "; break;
    case 3: pszName = bNewNames ? "VIVID " : "AUTO4 "; break;
    case 10: pszName = bNewNames ? "DTP " : "PHOTO "; break;
    case 11: pszName = bNewNames ? "LART " : "TEXT "; break;
    case 12: pszName = "GRAPH "; break;
    case 13: pszName = bNewNames ? "CUSTOM " : "AUTO1 "; break;
    case 14: pszName = bNewNames ? "PANTONE " : "AUTO1 "; break;
    case 15: pszName = bNewNames && v.pMain->bRedStamp ? "REDSTAMP " : "AUTO1 "; break;
    case 20: pszName = "PNT "; break;
    case 21: pszName = "ICCMATCH "; break;
    default: return;
  }
  ticket::WriteLine(pJob, "@PJL SET KCOLORPRODUCT=", pszName);
}
