// The finishing rotation, duplex, paper, tray, copies and device-unit
// mapping of CPDLInit. Every call reads the job's settings afresh; nothing
// is kept between calls.
#include <algorithm>

#include "framework/debug.h"
#include "framework/model_header_words.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/poster_api.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "pdl/model_lists.h"
#include "pdl/pdl_init.h"
#include "platform/devmode.h"

namespace mh = model_header;

namespace {

constexpr WORD kSectionMediaSize = 3;
constexpr DWORD kMediaSizePaperId = 16;
constexpr DWORD kHeaderXlClass = 178;
constexpr DWORD kHeaderRcSizeLower = 270;
constexpr DWORD kHeaderRcSizeUpper = 272;
constexpr DWORD kOutputBinId = 14;
constexpr DWORD kOutputBinSorts = 20;
constexpr WORD kPaperOutOfRange = 541;  // maps to a custom size

constexpr bool Bit(DWORD value, int bit) { return ((value >> bit) & 1u) != 0; }

// The settings one mapping call reads. pdMain is null when the DEVMODE has
// none or holds a block too short to be one.
struct Settings {
  CApiPrinterData* pd = nullptr;
  DEVMODEW* dm = nullptr;
  PDMAIN* main = nullptr;
  PRINTER_SETUP* setup = nullptr;
  ModelDataRecord* header = nullptr;
  ModelHeaderWords h{nullptr};

  explicit Settings(CApiPrintJob* pJob) {
    pd = pJob ? pJob->GetPrinterData() : nullptr;
    if (!pd) return;
    dm = pd->GetDevModeW();
    PrivateBlockHeader* pBlock = pd->GetMainPrivateData();
    if (pBlock && pBlock->dwSize >= kPdMainSize) main = reinterpret_cast<PDMAIN*>(pBlock);
    setup = pd->GetPrinterSetup();
    header = pd->GetModelHeader();
    h = ModelHeaderWords(header);
  }
  DWORD Options() const { return setup ? setup->dwOptionFlags : 0; }
  SHORT DmDuplex() const { return dm ? dm->dmDuplex : 0; }
  // The paper id of media-size record i; 0 when there is none.
  WORD PaperIdAt(WORD i) const {
    if (!pd || static_cast<INT>(i) >= pd->GetMDRecordCount(kSectionMediaSize)) return 0;
    return ReadMDField<WORD>(pd->GetMDRecord(kSectionMediaSize, i), kMediaSizePaperId);
  }
  WORD OutputPaperIndex() const { return main ? main->Paper.wDestPaperSizeIdx : 0; }
};

// The page's application orientation of the job's page-state word (bits
// 4-7); 0 without a page state.
INT PageStateOrientation(CApiPrintJob* pJob) {
  const DWORD* pState = pJob ? pJob->GetPageState() : nullptr;
  return pState ? static_cast<INT>((*pState >> 4) & 0xFu) : 0;
}

// The page orientation: 1 portrait, 2 landscape.
INT PageOrientation(CApiPrintJob* pJob, CApiPrinterData* pd) {
  return pd->GetEffectiveOrientation(PageStateOrientation(pJob));
}

// The terms the rotation and duplex rules share.
struct Terms {
  bool bRC = false;    // rotated-collation size
  bool bFE = false;    // a feed edge is chosen on a model that has them
  DWORD K = 0;         // feed-edge kind
  DWORD E10 = 0, E12 = 0, E14 = 0, Q0 = 0, Q2 = 0;
  bool bOne = true;    // fewer than 2 pages per sheet
  bool bTurn = false;  // the pages-per-sheet layout turns the pages
  bool bBk1 = false;   // booklet of kind 1
  bool bDup = false;   // duplex in force
  DWORD M = 0;         // duplex kind
  bool bRev = false;   // reverse order on one page per sheet
  bool bR180 = false;  // turn by 180 degrees

  bool Nup() const { return !bOne; }
  bool DR() const { return bRev && bDup; }
  // The duplex swap of feed-edge kind 4 on a 2-bit sub-position.
  bool K4Swap(DWORD F) const { return DR() && ((M == 2 && F <= 1) || (M == 3 && F >= 2)); }
};

Terms TermsOf(const Settings& s, bool bRC) {
  Terms t;
  t.bRC = bRC;
  if (!s.main) return t;
  const PDMAIN& m = *s.main;
  const DWORD fe = m.wFeedingEdge;
  t.bFE = s.h.Has(mh::kFeedingEdge) && Bit(fe, 9);
  t.K = fe & 0xFFu;
  t.E10 = (fe >> 10) & 3u;
  t.E12 = (fe >> 12) & 3u;
  t.E14 = (fe >> 14) & 3u;
  t.Q0 = m.wFeedingEdge2 & 3u;
  t.Q2 = (m.wFeedingEdge2 >> 2) & 3u;
  t.bOne = m.Nup.wPagesPerSheet < 2;
  t.bTurn = Bit(m.Nup.dwFlags, 3);
  t.bBk1 = Bit(m.Booklet.wFlags, 0) && ((m.Booklet.wFlags >> 14) & 3u) == 1;
  const SHORT dmDuplex = s.DmDuplex();
  t.bDup = Bit(m.Duplex.wFlags, 3) && (Bit(m.Duplex.wFlags, 0) || dmDuplex == 2 || dmDuplex == 3);
  t.M = m.Duplex.wDuplex & 0x3FFFu;
  t.bRev = Bit(m.dwFlags, 3) && t.bOne;
  t.bR180 = Bit(m.dwFlags, 2);
  return t;
}

BYTE Swap02(BYTE e) { return e == 0 ? 2 : e == 2 ? 0 : e; }
BYTE Swap13(BYTE e) { return e == 1 ? 3 : e == 3 ? 1 : e; }

// Feed-edge rules of ordinary models.
BYTE FeedEdgePortrait(const Terms& t) {
  const bool bRC = t.bRC;
  switch (t.K) {
    case 0: {
      const BYTE e = (bRC || !t.Nup() || t.bBk1 || t.bTurn) ? 0 : 2;
      return t.DR() && t.M == 2 ? Swap02(e) : e;
    }
    case 1: {
      const BYTE e = (t.E10 != 1 || bRC) ? 2 : (!t.Nup() || t.bBk1 || !t.bTurn) ? 0 : 2;
      return t.DR() && t.M == 2 ? Swap02(e) : e;
    }
    case 2:
      return t.DR() && t.M == 3 ? 2 : 0;
    case 3: {
      const BYTE e = t.E10 != 1 ? 0 : 2;
      return t.DR() && t.M == 3 ? Swap02(e) : e;
    }
    case 4: {
      const BYTE e = (((t.E12 == 1 || t.E12 == 3) && bRC) || (t.Q0 == 3 && !bRC)) ? 2 : 0;
      return t.K4Swap(t.E12) ? Swap02(e) : e;
    }
    default:
      return 0;
  }
}

BYTE FeedEdgeLandscape(const Terms& t) {
  const bool bRC = t.bRC;
  switch (t.K) {
    case 0: {
      const BYTE e = bRC ? 1 : (!t.Nup() || t.bBk1 || t.bTurn) ? 3 : 1;
      return t.DR() && t.M == 2 ? Swap13(e) : e;
    }
    case 1: {
      BYTE e;
      if (t.E10 != 2) e = 1;
      else if (bRC) e = 3;
      else if (!t.Nup() || t.bBk1) e = 1;
      else e = t.bTurn ? 1 : 3;
      return t.DR() && t.M == 2 ? Swap13(e) : e;
    }
    case 2:
      return t.DR() && t.M == 3 ? 1 : 3;
    case 3:
      return t.DR() && t.M == 3 ? 3 : 1;
    case 4: {
      const BYTE e = (((t.E14 == 1 || t.E14 == 2) && bRC) || (t.Q2 == 2 && !bRC)) ? 3 : 1;
      return t.K4Swap(t.E14) ? Swap13(e) : e;
    }
    default:
      return 1;
  }
}

// Finishing selector of the extended rotation.
enum class Finisher { kNone, kStaple2, kStaple3, kStaple4, kPunch };

Finisher FinisherOf(const PDMAIN& m) {
  const DWORD staple = m.Staple.wStaple;
  if ((staple & 0x300u) == 0x300u) {
    switch (staple & 0xFFu) {
      case 2: return Finisher::kStaple2;
      case 3: return Finisher::kStaple3;
      case 4: return Finisher::kStaple4;
      default: return Finisher::kNone;
    }
  }
  if ((m.Punch.wPunch & 0xC000u) == 0xC000u) return Finisher::kPunch;
  return Finisher::kNone;
}

// "1 when not NUP or BK1; else 1 when TURN, 3 otherwise" and its portrait twin.
BYTE NupLandscape(const Terms& t) { return (!t.Nup() || t.bBk1 || t.bTurn) ? 1 : 3; }
BYTE NupPortrait(const Terms& t) { return (!t.Nup() || t.bBk1 || t.bTurn) ? 0 : 2; }

BYTE ExFeedEdgeLandscape(const Terms& t, Finisher f, DWORD A) {
  const bool bRC = t.bRC;
  const bool bAny = !t.Nup() || t.bBk1 || t.bTurn;
  if (f == Finisher::kStaple3) {
    if (t.K == 3) return 1;
    if (t.K == 4) return A != 2 ? 1 : 3;
    return 3;
  }
  BYTE e = 1;
  switch (t.K) {
    case 0:
      if (f == Finisher::kPunch) e = (bRC || bAny) ? 3 : 1;
      else if (!bRC) e = bAny ? 3 : 1;
      else if (f == Finisher::kStaple2) e = t.E10 == 2 ? 3 : 1;
      else e = t.E10 == 2 ? 1 : 3;
      return t.DR() && t.M == 2 ? Swap13(e) : e;
    case 1:
      if (f == Finisher::kStaple2) {
        if (t.E10 == 2) e = bRC ? 3 : NupLandscape(t);
        else e = t.E10 == 1 ? 3 : 1;
      } else if (f == Finisher::kStaple4) {
        e = (t.E10 != 2 || bRC) ? 1 : NupLandscape(t);
      } else {
        e = t.E10 != 2 ? 1 : bRC ? 3 : NupLandscape(t);
      }
      return t.DR() && t.M == 2 ? Swap13(e) : e;
    case 2:
      return t.DR() && t.M == 3 ? 1 : 3;
    case 3:
      return t.DR() && t.M == 3 ? 3 : 1;
    case 4:
      if (f == Finisher::kStaple2) e = t.E10 == 2 ? (A == 3 ? 1 : 3) : ((A == 0 || A == 3) ? 1 : 3);
      else if (f == Finisher::kStaple4) e = t.E10 == 2 ? (A != 2 ? 1 : 3) : (A != 0 ? 1 : 3);
      else e = A != 2 ? 1 : 3;
      return t.K4Swap(t.E14) ? Swap13(e) : e;
    default:
      return 1;
  }
}

BYTE ExFeedEdgePortrait(const Terms& t, Finisher f, DWORD A) {
  const bool bRC = t.bRC;
  if (f == Finisher::kStaple3) {
    if (t.K == 3) return 2;
    if (t.K == 4) return A == 3 ? 2 : 0;
    return 0;
  }
  const bool bFour = f == Finisher::kStaple4;
  BYTE e = 0;
  switch (t.K) {
    case 0:
      if (bFour) e = (bRC || (t.Nup() && !t.bBk1 && !t.bTurn)) ? 2 : 0;
      else e = (bRC || !t.Nup() || t.bBk1 || t.bTurn) ? 0 : 2;
      return t.DR() && t.M == 2 ? Swap02(e) : e;
    case 1:
      if (bFour) e = t.E10 == 1 ? (bRC ? 2 : NupPortrait(t)) : 0;
      else e = (t.E10 != 1 || bRC) ? 0 : NupPortrait(t);
      return t.DR() && t.M == 2 ? Swap02(e) : e;
    case 2:
      return t.DR() && t.M == 3 ? 2 : 0;
    case 3:
      e = t.E10 == 1 ? 2 : 0;
      return t.DR() && t.M == 3 ? Swap02(e) : e;
    case 4:
      e = bFour ? (A == 2 ? 0 : 2) : (A == 3 ? 2 : 0);
      return t.K4Swap(t.E12) ? Swap02(e) : e;
    default:
      return 0;
  }
}

BYTE ExNoFeedEdge(const Terms& t, Finisher f, bool bLandscape, bool bListedModel, SHORT wNotedOrientation) {
  const bool bR180One = t.bR180 && t.bOne;
  const bool bDupShort = t.bDup && t.M == 3;
  if (f == Finisher::kStaple3) {
    if (bLandscape) return bR180One ? 1 : 3;
    return bR180One ? 2 : 0;
  }
  if (!bLandscape) {
    if (t.bRev) return bDupShort ? 2 : 0;
    return bR180One ? 2 : 0;
  }
  if (f == Finisher::kPunch) {
    if (t.bRev) return bDupShort ? 1 : 3;
    return bR180One ? 1 : 3;
  }
  BYTE e;
  if (f == Finisher::kStaple2) {
    e = bListedModel ? 1 : 3;
  } else {
    e = t.E10 != 2 ? 3 : 1;
    if (wNotedOrientation == 2 && t.E10 != 2) e = 1;
    if (wNotedOrientation == 1 && t.E10 == 2) e = 3;
  }
  if (t.bRev ? bDupShort : bR180One) e = Swap13(e);
  return e;
}

// What the duplex operations share: steps 1-3 of the mapping.
struct DuplexState {
  bool bValid = false;    // a printer setup exists
  bool bDup = false;
  DWORD M = 0;
  bool bSwap = false;     // the feed edge exchanges the binding
  bool bBooklet = false;  // booklet override
};

// Paper ids of the table (DMPAPER values and the driver's own from 257 on).
struct PaperCodes {
  WORD wPaper;
  WORD wXl11;
  WORD wXl20;
};

// 0 in a column: resolved by a rule in the code (A3/B4, new paper codes).
constexpr PaperCodes kPaperTable[] = {
    {1, 0, 106},     {3, 4, 112},     {4, 4, 112},     {5, 1, 107},     {6, 108, 150},   {7, 3, 105},
    {8, 5, 0},       {9, 2, 108},     {11, 16, 113},   {12, 10, 0},     {13, 11, 109},   {14, 108, 151},
    {19, 116, 116},  {20, 6, 102},    {27, 9, 103},    {28, 8, 104},    {30, 130, 130},  {31, 108, 152},
    {37, 7, 101},    {38, 117, 117},  {43, 14, 131},   {71, 108, 0},    {73, 108, 0},    {74, 108, 0},
    {82, 108, 132},  {91, 108, 153},  {256, 266, 266}, {257, 17, 114},  {258, 18, 115},  {259, 12, 118},
    {260, 117, 117}, {267, 108, 131}, {268, 108, 132}, {279, 108, 152}, {280, 108, 153}, {281, 133, 133},
    {283, 136, 136}, {284, 137, 137}, {285, 138, 138}, {286, 108, 139}, {287, 108, 140}, {288, 266, 266},
    {289, 266, 266}, {290, 266, 266}, {291, 266, 266}, {292, 108, 142}, {299, 108, 144}, {300, 108, 154},
    {301, 108, 155}, {540, 108, 0},   {541, 266, 266},
};

const PaperCodes* FindPaper(WORD wPaper) {
  for (const PaperCodes& p : kPaperTable)
    if (p.wPaper == wPaper) return &p;
  return nullptr;
}

// The XL20 codes of the envelopes that the newer device generation knows.
WORD NewPaperCode(WORD wPaper) {
  switch (wPaper) {
    case 71: return 145;
    case 73: return 146;
    case 74: return 148;
    case 540: return 147;
    default: return 266;
  }
}

// The paper id the size codes start from.
WORD ChoosePaper(CApiPrintJob* pJob, const Settings& s) {
  WORD wPaper = s.dm ? static_cast<WORD>(s.dm->dmPaperSize) : 0;
  if (s.main) {
    const DWORD ps = s.main->dwPrintSize;
    const bool bDocumentSize = Bit(ps, 31) || (((ps >> 7) & 0xFFFu) == 100 && ((ps >> 19) & 0xFFFu) == 100);
    if (!bDocumentSize) {
      const WORD i = s.main->Paper.wDestPaperSizeIdx;
      wPaper = static_cast<INT>(i) < s.pd->GetMDRecordCount(kSectionMediaSize) ? s.PaperIdAt(i) : kPaperOutOfRange;
    }
  }
  if (CApiPoster* pPoster = pJob ? pJob->GetPosterFeatureSet() : nullptr) {
    const DWORD dwTiling = pPoster->GetTiling();
    if (pPoster->IsPoster() && (dwTiling & 0xFFFFu) != (dwTiling >> 16)) wPaper = 8;
  }
  return wPaper;
}

// Media-source codes of the trays; bSpecial selects the special-sheet column.
WORD SourceCode(const Settings& s, DWORD dwSource, bool bSpecial) {
  const bool bTray5 =
      IsModelInList(ModelList::kSource261Tray5, s.h.DeviceClass(), s.h.Family());
  const bool bCustomUi12 = s.h.DeviceCode() == 12;
  switch (dwSource) {
    case 1: return bSpecial ? 0 : 101;
    case 2: case 263: case 264: case 269: case 273: return 103;
    case 3: case 268: return 102;
    case 4: case 262: return 100;
    case 5: return 199;
    case 7: case 15: return 1;
    case 11: case 266: case 271: return 105;
    case 14: return 101;
    case 257: case 265: case 270: case 274: return 104;
    case 258: return bCustomUi12 ? 104 : 105;
    case 259: return bCustomUi12 ? 104 : 106;
    case 261: return bTray5 ? 105 : 106;
    case 267: return bSpecial ? (bTray5 ? 105 : 106) : 0;
    case 272: case 276: return 107;
    case 275: return 106;
    case 279: return 110;
    case 280: return 111;
    default: return 0;
  }
}

// The model's PDL command for the source, else the built-in table.
WORD MapSource(const Settings& s, DWORD dwSource, bool bSpecial) {
  DWORD dwNumber = 0;
  const INT nFound = s.pd->GetPdlCommand(0, 1, static_cast<WORD>(dwSource), &dwNumber, nullptr);
  if (nFound == 1) return static_cast<WORD>(dwNumber & 0xFFu);
  if (nFound == 2) return 0;
  return SourceCode(s, dwSource, bSpecial);
}

// The printable size of the page-state orientation; zeros when unknown.
SIZEL PrintableSize(CApiPrintJob* pJob) {
  SIZEL size{};
  const Settings s(pJob);
  if (!s.pd) return size;
  if (!s.pd->GetPrintableSizeDevUnits(&size, PageStateOrientation(pJob), nullptr))
    size = SIZEL{};
  return size;
}

DWORD ToDeviceUnits(LONG lDots, WORD wResolution) {
  if (wResolution == 0 || lDots <= 0) return 0;
  const float fFactor = 720.0f / static_cast<float>(wResolution);
  const float fUnits = static_cast<float>(lDots) * fFactor;
  return fUnits >= 4294967040.0f ? 0xFFFFFF00u : static_cast<DWORD>(fUnits);
}

}  // namespace

bool CPDLInit::IsRotateCollateSize(CApiPrintJob* pJob) {
  const Settings s(pJob);
  if (!s.header || !s.main) return false;
  const WORD i = s.main->Paper.wDestPaperSizeIdx;
  const bool bInRange = static_cast<INT>(i) < s.pd->GetMDRecordCount(kSectionMediaSize);
  if (!bInRange) return false;
  const WORD wPaper = s.PaperIdAt(i);
  if (s.h.Has(mh::kLimitRc)) return wPaper == 1 || wPaper == 9;
  const WORD wLower = ReadMDField<WORD>(s.header, kHeaderRcSizeLower);
  const WORD wUpper = ReadMDField<WORD>(s.header, kHeaderRcSizeUpper);
  if (wLower || wUpper) {
    if (i < 16) return Bit(wLower, i);
    if (i < 32) return Bit(wUpper, i - 16);
    return false;
  }
  return wPaper == 1 || wPaper == 9 || wPaper == 13 || wPaper == 287;
}

BYTE CPDLInit::GetStapleRotation(CApiPrintJob* pJob) {
  const Settings s(pJob);
  if (!s.main || s.main->bNo1200Dpi) return 0;
  const bool bLandscape = PageOrientation(pJob, s.pd) == 2;
  Terms t = TermsOf(s, IsRotateCollateSize(pJob));
  if (bLandscape && s.setup && Bit(s.setup->dwLargeSizeTurn, 0)) {
    const WORD wPaper = s.PaperIdAt(s.OutputPaperIndex());
    if (wPaper == 3 || wPaper == 4 || wPaper == 8 || wPaper == 12 || wPaper == 286) t.bR180 = !t.bR180;
  }

  BYTE e;
  if (t.bFE) {
    e = bLandscape ? FeedEdgeLandscape(t) : FeedEdgePortrait(t);
    if (s.h.Has(mh::kSeriesFromModelNumber) && IsModelInList(ModelList::kOutputBinSwap, s.h.DeviceClass(), s.h.Family())) {
      const ModelDataRecord* pBin = s.pd->GetCurrentOutputBinRecord();
      const WORD wBin = ReadMDField<WORD>(pBin, kOutputBinId);
      if (pBin && (wBin == 72 || wBin == 71 || wBin == 62)) e = bLandscape ? Swap13(e) : Swap02(e);
    }
  } else if (bLandscape) {
    e = t.bR180 ? 3 : 1;
  } else {
    const DWORD staple = s.main->Staple.wStaple;
    const bool bStapleFour = Bit(staple, 9) && !Bit(s.main->wFeedingEdge, 9) && (staple & 0xFFu) == 4 && t.bRC;
    if (bStapleFour) e = t.bR180 ? 0 : 2;
    else e = t.bR180 ? 2 : 0;
  }
  return e;
}

BYTE CPDLInit::GetStapleRotationEx(CApiPrintJob* pJob) {
  const Settings s(pJob);
  if (!s.main || s.main->bNo1200Dpi) return 0;
  const Finisher f = FinisherOf(*s.main);
  if (f == Finisher::kNone) return 0;
  const bool bLandscape = PageOrientation(pJob, s.pd) == 2;
  const Terms t = TermsOf(s, IsRotateCollateSize(pJob));
  const DWORD A = t.bRC ? (bLandscape ? t.E14 : t.E12) : (bLandscape ? t.Q2 : t.Q0);
  if (t.bFE) return bLandscape ? ExFeedEdgeLandscape(t, f, A) : ExFeedEdgePortrait(t, f, A);
  const bool bListed = IsModelInList(ModelList::kLandscapeStapleTwo, s.h.DeviceClass(), s.h.Family());
  return ExNoFeedEdge(t, f, bLandscape, bListed, m_wStapleOrientation);
}

bool CPDLInit::NeedsFinishingRotation(CApiPrintJob* pJob) {
  const Settings s(pJob);
  if (!s.pd) return false;
  const bool bFinishing =
      s.main && (Bit(s.main->Staple.wStaple, 9) || Bit(s.main->Punch.wPunch, 15));
  const BYTE e = (s.pd->CheckModelCapability() && bFinishing) ? GetStapleRotationEx(pJob) : GetStapleRotation(pJob);
  return e == 2 || e == 3;
}

namespace {

DuplexState ReadDuplex(CPDLInit& base, CApiPrintJob* pJob) {
  DuplexState d;
  Settings s(pJob);
  if (!s.setup) return d;
  d.bValid = true;
  if (!s.main) return d;
  PDMAIN& m = *s.main;
  const bool bStandardUnit = s.h.Has(mh::kDuplexStandard);
  if (!bStandardUnit && (!s.h.Has(mh::kDuplexUnit) || !Bit(s.setup->dwOptionFlags, 0)))
    m.Duplex.wFlags = static_cast<WORD>(m.Duplex.wFlags & ~0x9u);
  const bool bRC = base.IsRotateCollateSize(pJob);
  const Terms t = TermsOf(s, bRC);
  d.bDup = t.bDup;
  d.M = t.M;
  d.bSwap = s.h.Has(mh::kFeedingEdge) && Bit(m.wFeedingEdge, 9) && !bRC &&
            (t.K == 0 || t.K == 1 || (t.K == 4 && (t.E12 <= 1 || t.E14 <= 1)));
  d.bBooklet = (s.h.Has(mh::kBookletOffered) || s.h.Has(mh::kBookletLinkedDuplex)) && Bit(m.Booklet.wFlags, 0);
  return d;
}

}  // namespace

INT CPDLInit::GetDuplexMode(CApiPrintJob* pJob) {
  const Settings s(pJob);
  if (!s.header) return 0;
  const DuplexState d = ReadDuplex(*this, pJob);
  if (!d.bValid) return 0;
  if (d.bBooklet) return 2;
  if (!d.bDup) return 0;
  if (d.M == 2) return d.bSwap ? 2 : 1;
  if (d.M == 3) return d.bSwap ? 1 : 2;
  return 0;
}

SHORT CPDLInit::GetXLDuplexBinding(CApiPrintJob* pJob) {
  const DuplexState d = ReadDuplex(*this, pJob);
  if (!d.bValid) return 0;
  if (d.bBooklet) return 0;
  if (!d.bDup) return -1;
  if (d.M == 2) return d.bSwap ? 0 : 1;
  if (d.M == 3) return d.bSwap ? 1 : 0;
  return -1;
}

INT CPDLInit::GetEffectiveDuplexMode(CApiPrintJob* pJob) {
  const DuplexState d = ReadDuplex(*this, pJob);
  if (!d.bValid) return 0;
  if (!d.bDup) return static_cast<INT>(d.M);
  if (d.M == 2) return d.bSwap ? 3 : 2;
  if (d.M == 3) return d.bSwap ? 2 : 3;
  return 2;
}

WORD CPDLInit::GetDmPaperSize(CApiPrintJob* pJob) {
  const Settings s(pJob);
  if (ReadMDField<WORD>(s.header, kHeaderXlClass) >= 20) return GetDmPaperSizeXL20(pJob);
  return GetDmPaperSizeXL11(pJob);
}

WORD CPDLInit::GetDmPaperSizeXL11(CApiPrintJob* pJob) {
  const Settings s(pJob);
  const WORD wPaper = ChoosePaper(pJob, s);
  if (const PaperCodes* p = FindPaper(wPaper)) return p->wXl11;
  return 108;
}

WORD CPDLInit::GetDmPaperSizeXL20(CApiPrintJob* pJob) {
  const Settings s(pJob);
  const WORD wPaper = ChoosePaper(pJob, s);
  SetDeviceGenerationFlags(pJob);
  const PaperCodes* p = FindPaper(wPaper);
  if (!p) return wPaper < kPaperOutOfRange ? 108 : 266;
  if (p->wXl20 != 0) return p->wXl20;
  if (wPaper == 8 || wPaper == 12) {
    const bool bA3Machine = s.h.Has(mh::kKeepsLargePaper);
    const bool bForceA4 = s.main && Bit(s.main->Vqpm.dwPolicyFlags, 2);
    if (bA3Machine && !bForceA4) return wPaper == 8 ? 110 : 111;
    if (bA3Machine) DebugPrint("CPDLInit::GetDmPaperSizeXL20 - FORCED A4!!!\n");
    return 108;
  }
  return m_bNewPaperCodes ? NewPaperCode(wPaper) : 266;
}

WORD CPDLInit::GetMediaSource(CApiPrintJob* pJob) {
  const Settings s(pJob);
  if (!s.pd) return 0;
  DWORD dwSource = s.dm ? static_cast<WORD>(s.dm->dmDefaultSource) : 0;
  if (Bit(s.Options(), 8)) {
    const INT nReassigned = s.pd->GetReassignedSource(static_cast<WORD>(dwSource));
    if (nReassigned < 0) return 0;
    dwSource = static_cast<DWORD>(nReassigned);
  }
  return MapSource(s, dwSource, false);
}

WORD CPDLInit::GetSpecialSheetSource(CApiPrintJob* pJob, bool bInsert) {
  const Settings s(pJob);
  if (!s.pd) return 0;
  DWORD dwSource = 0;
  bool bByMediaType = false;
  if (s.main) {
    const PDMAIN& m = *s.main;
    if (Bit(m.Cover.dwFlags, 0)) dwSource = (m_bFirstPageSourceUsed ? m.BackCover.wSource : m.Cover.wSource) >> 1;
    if (Bit(m.Interleave.dwFlags, 0)) dwSource = m.Interleave.wSource >> 1;
    if (bInsert) dwSource = m.Insert.wSource >> 1;
    bByMediaType = Bit(m.Interleave.dwFlags, 0) && Bit(m.Interleave.wMediaType, 0);
  }
  if (s.h.Has(mh::kDriverPriorityMode)) {
    if (dwSource == 0 || bByMediaType) dwSource = 7;
  } else if (bByMediaType) {
    dwSource = 0;
  }
  return MapSource(s, dwSource, true);
}

WORD CPDLInit::GetDeviceCopies(CApiPrintJob* pJob) {
  const Settings s(pJob);
  const SHORT sCopies = s.dm ? s.dm->dmCopies : 1;
  const WORD wCopies = sCopies > 0 ? static_cast<WORD>(sCopies) : 1;
  if (!s.pd) return wCopies;
  const DWORD dwOptions = s.Options();
  const bool bDriverCollate = s.main && Bit(s.main->dwFlags, 7);
  const bool bAppCollate = s.dm && s.dm->dmCollate != 0 && (s.dm->dmFields & DM_COLLATE);
  const bool C = Bit(dwOptions, 12) ? bDriverCollate : bAppCollate;
  const bool HD = Bit(dwOptions, 1), RD = Bit(dwOptions, 2), XS = Bit(dwOptions, 21);
  const bool JS = s.main && Bit(s.main->dwJobRetention, 20);
  const bool JP = s.main && Bit(s.main->JobStorage.dwAltMode, 30);
  const bool RCF = s.h.Has(mh::kRotateCollate);

  WORD wResult = ((RD && C) || (HD && (JP || C)) || (JS && (HD || RD || XS)) || (XS && C) || (RCF && C)) ? 1 : wCopies;

  if (!s.h.Has(mh::kRamDisk)) {
    const ModelDataRecord* pBin = s.pd->GetCurrentOutputBinRecord();
    const WORD wBin = ReadMDField<WORD>(pBin, kOutputBinId);
    if (pBin && ReadMDField<BYTE>(pBin, kOutputBinSorts) != 0 && (wBin == 18 || wBin == 19 || wBin == 47))
      wResult = wCopies;
  }
  if (s.h.Has(mh::kFullFinishingVocabulary) && (s.h.Has(mh::kDeviceStorage) || s.h.Has(mh::kDeviceStorage2))) wResult = wCopies;
  if (RCF && !bDriverCollate && !(s.dm && s.dm->dmCollate != 0)) wResult = wCopies;
  return std::max<WORD>(wResult, 1);
}

DWORD CPDLInit::DeviceUnitsX(CApiPrintJob* pJob, WORD wResolution) {
  return ToDeviceUnits(PrintableSize(pJob).cx, wResolution);
}

DWORD CPDLInit::DeviceUnitsY(CApiPrintJob* pJob, WORD wResolution) {
  return ToDeviceUnits(PrintableSize(pJob).cy, wResolution);
}
