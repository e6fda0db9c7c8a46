// The finishing and job-processing blocks of the document setup: staple
// (or saddle fold), punch, booklet, job management, tandem print, spool and
// print, document management, job retention / storage / collate, barcode and
// rotated collation.
//
// Codes, names and passwords from outside go into PostScript strings with
// '\', '(' and ')' escaped; a value holding a control byte is refused. The
// access codes, box number and box password reach the job stream only; the
// debug lines name sizes and sources, never a value.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "framework/debug.h"
#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "framework/print_job_api.h"
#include "framework/printer_setup.h"
#include "pdl/ps/pdl_tpdl.h"
#include "platform/devmode.h"
#include "ps_settings.h"

namespace mh = model_header;

using ps_detail::PsSettings;
using ps_detail::RecordField;

namespace {

constexpr char kFeatureEnd[] = "}EF\n%%EndFeature\n";
constexpr char kCollateDetailsKnown[] =
    "    userdict /UICollateDetails known not {userdict /UICollateDetails 10 # put} if\n";
constexpr char kCollateDetailsUse[] = "    <</Collate t /CollateDetails UICollateDetails>> SP\n";
constexpr char kMakerKey[] = "SOFTWARE\\Morvade Quel";
constexpr DWORD kLargestUserValue = 4096;

bool Bit(DWORD w, unsigned n) { return (w >> n) & 1u; }

// The text of a value for a PostScript string: '\', '(' and ')' escaped.
// Nothing for a text holding a control byte (or DEL).
std::optional<std::string> PsStringText(const std::string& text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (const char ch : text) {
    const unsigned char b = static_cast<unsigned char>(ch);
    if (b < 0x20 || b == 0x7F) return std::nullopt;
    if (ch == '\\' || ch == '(' || ch == ')') out += '\\';
    out += ch;
  }
  return out;
}

void Wipe(std::string& s) {
  WipeSecret(s.data(), s.size());
  s.clear();
}

// A NUL-terminated text in a field of n bytes.
std::string FieldText(const void* p, size_t n) {
  if (!p) return {};
  const char* psz = static_cast<const char*>(p);
  return std::string(psz, strnlen(psz, n));
}

// A staple position and the option text that replaces the chosen one.
struct Placement {
  INT nPosition;
  const char* pszOption;  // null: the option text stays
};

// Feed-edge table UL (staple code 2). a, c, t, p, q: the feed-edge values;
// S: small paper (the "unless S" refinements are skipped).
Placement TableUL(bool bNarrow, unsigned F, unsigned a, unsigned c, unsigned t, unsigned p, unsigned q, bool S) {
  Placement r{0, nullptr};
  const bool T20 = t == 1 && p == 3 && q == 3;
  if (bNarrow) {
    if (F == 0) return {a == 1 ? 2 : 1, nullptr};
    if (F == 1) return a == 1 ? Placement{1, "UpperRight"} : Placement{2, "LowerLeft"};
    if (F == 2) return {1, nullptr};
    if (F == 3) return {2, "LowerLeft"};
    if (F >= 5) return {2, nullptr};
    switch (c) {
      case 0:
        r = {a != 1 ? 1 : 2, nullptr};
        if (p == 2 && !S) r.nPosition = a == 1 ? 1 : 2;
        break;
      case 1:
        if (a != 1) {
          r = {2, "LowerLeft"};
        } else {
          r = {1, "UpperRight"};
          if (t == 0 && p == 3 && q == 3 && !S) r.nPosition = 2;
        }
        if (T20 && !S) r = a == 1 ? Placement{2, "LowerLeft"} : Placement{1, "UpperRight"};
        break;
      case 2:
        r = {1, nullptr};
        if (t == 2 && p == 3 && q == 2 && a == 1 && !S) r.nPosition = 2;
        break;
      default:
        r = {2, "LowerLeft"};
        if (a == 1 && ((t == 2 && p == 2 && q == 2) || (t == 3 && p == 2 && q == 3)) && !S) r.nPosition = 1;
        break;
    }
    return r;
  }
  if (F == 0) return {a == 2 ? 1 : 2, nullptr};
  if (F == 1) return a == 2 ? Placement{2, "LowerLeft"} : Placement{1, "UpperRight"};
  if (F == 2) return {2, nullptr};
  if (F == 3) return {1, "UpperRight"};
  if (F >= 5) return {1, nullptr};
  switch (t) {
    case 2: return {2, nullptr};
    case 3: return {1, "UpperRight"};
    case 1:
      r = a != 2 ? Placement{1, "UpperRight"} : Placement{2, "LowerLeft"};
      if (q == 3 && !S) r = a == 2 ? Placement{1, "UpperRight"} : Placement{2, "LowerLeft"};
      return r;
    default:
      r = {a != 2 ? 2 : 1, nullptr};
      if (q == 2 && !S) r.nPosition = a == 2 ? 2 : 1;
      return r;
  }
}

// Feed-edge table UR (staple code 4).
Placement TableUR(bool bNarrow, unsigned F, unsigned a, unsigned c, unsigned t, unsigned p, unsigned q, bool S) {
  Placement r{0, nullptr};
  const bool T20 = t == 1 && p == 3 && q == 3;
  if (bNarrow) {
    auto f0 = [&] { return a == 1 ? Placement{1, "LowerLeft"} : Placement{2, "UpperRight"}; };
    if (F == 0) return f0();
    if (F == 1) return {a == 1 ? 2 : 1, "LowerRight"};
    if (F == 2) return {2, "UpperRight"};
    if (F == 3) return {1, "LowerRight"};
    if (F >= 5) return {1, nullptr};
    switch (c) {
      case 0:
        r = f0();
        if (p == 2 && !S) r = a == 1 ? Placement{2, "UpperRight"} : Placement{1, "LowerLeft"};
        break;
      case 1:
        if (a != 1) {
          r = {1, nullptr};
        } else {
          r = {2, nullptr};
          if (t == 0 && p == 3 && q == 3 && !S) r.nPosition = 1;
        }
        if (T20 && !S) r.nPosition = a == 1 ? 1 : 2;
        break;
      case 2:
        r = {2, "UpperRight"};
        if (t == 2 && p == 3 && q == 2 && a == 1 && !S) r.nPosition = 1;
        break;
      default:
        r = {1, "LowerRight"};
        if (a == 1 && ((t == 2 && p == 2 && q == 2) || (t == 3 && p == 2 && q == 3)) && !S) r.nPosition = 2;
        break;
    }
    return r;
  }
  auto f0 = [&] { return a == 2 ? Placement{2, "UpperRight"} : Placement{1, "LowerLeft"}; };
  if (F == 0) return f0();
  if (F == 1) return {a == 2 ? 1 : 2, "LowerRight"};
  if (F == 2) return {1, "LowerLeft"};
  if (F == 3) return {2, "LowerRight"};
  if (F >= 5) return {2, nullptr};
  switch (t) {
    case 2: return {1, "LowerLeft"};
    case 3: return {2, "LowerRight"};
    case 1:
      r = {a == 2 ? 1 : 2, nullptr};
      if (q == 3 && !S) r.nPosition = a == 2 ? 2 : 1;
      return r;
    default:
      r = f0();
      if (q == 2 && !S) r = a == 2 ? Placement{1, "LowerLeft"} : Placement{2, "UpperRight"};
      return r;
  }
}

bool IsSpecialBin(WORD w) { return w == 29 || w == 33 || (w >= 40 && w <= 44) || (w >= 64 && w <= 68); }
bool IsLongEdgePaper(WORD w) { return w == 1 || w == 9 || w == 13 || w == 287; }

// A per-user value of the printer (up to kLargestUserValue bytes) as text up
// to its first NUL; nothing when it is missing or too large.
std::optional<std::string> PerUserText(CPDLInit& self, const char* pszName, CApiPrintJob* pJob) {
  DWORD cb = 0;
  if (!self.GetJobAccountID(pszName, nullptr, &cb, pJob) || cb == 0 || cb > kLargestUserValue) return std::nullopt;
  std::string bytes(cb, '\0');
  DWORD cbRead = cb;
  if (!self.GetJobAccountID(pszName, bytes.data(), &cbRead, pJob)) return std::nullopt;
  bytes.resize(cbRead < cb ? cbRead : cb);
  std::string text = FieldText(bytes.data(), bytes.size());
  Wipe(bytes);
  return text;
}

std::optional<std::string> PrinterText(CApiPrinterData* pData, const char* pszName) {
  DWORD cb = 0;
  if (!pData || !pData->GetPrinterRegData(pszName, nullptr, &cb) || cb == 0 || cb > kLargestUserValue)
    return std::nullopt;
  std::string bytes(cb, '\0');
  DWORD cbRead = cb;
  if (!pData->GetPrinterRegData(pszName, bytes.data(), &cbRead)) return std::nullopt;
  return FieldText(bytes.data(), cbRead < cb ? cbRead : cb);
}

}  // namespace

// ---- Finishing (rows 17 to 19) ----

void CPdlTpdl::StaplePositionOf(BYTE byCode, INT* pnPosition, const char** ppszOption) {
  const PsSettings s(m_pJob);
  switch (byCode) {
    case 5: *pnPosition = 52; *ppszOption = "Booklet Left"; return;
    case 6: *pnPosition = 53; *ppszOption = "Booklet Right"; return;
    case 7: *pnPosition = 54; *ppszOption = "Booklet Upper"; return;
    case 2: case 4: break;
    default: *pnPosition = 3; *ppszOption = "Booklet"; return;
  }
  const bool bUL = byCode == 2;
  *ppszOption = bUL ? "UpperLeft" : "UpperRight";
  const WORD wBin = RecordField<WORD>(s.pData ? s.pData->GetCurrentOutputBinRecord() : nullptr, 14);
  if (IsSpecialBin(wBin)) {
    *pnPosition = bUL ? 50 : 51;
    return;
  }
  const WORD wFeed = s.Main<WORD>(offsetof(PDMAIN, wFeedingEdge));
  if (s.header.Has(mh::kFeedingEdge) && Bit(wFeed, 9)) {
    const WORD wDetail = s.Main<WORD>(offsetof(PDMAIN, wFeedingEdge2));
    const unsigned F = wFeed & 0xFFu, a = (wFeed >> 10) & 3u, c = (wFeed >> 12) & 3u, t = (wFeed >> 14) & 3u;
    const unsigned p = wDetail & 3u, q = (wDetail >> 2) & 3u;
    // Square paper counts as wide in the feed-edge tables.
    const bool bNarrow = m_sizePaper.cx < m_sizePaper.cy;
    const bool S = IsRotateCollateSize(m_pJob);
    const Placement r = bUL ? TableUL(bNarrow, F, a, c, t, p, q, S) : TableUR(bNarrow, F, a, c, t, p, q, S);
    *pnPosition = r.nPosition;
    if (r.pszOption) *ppszOption = r.pszOption;
    return;
  }
  // The rule paper: the DEVMODE's when the print size is not scaled.
  WORD wPaper = 541;
  const DWORD dwScale = s.Main<DWORD>(offsetof(PDMAIN, dwPrintSize));
  if (static_cast<LONG>(dwScale) < 0 || (((dwScale >> 7) & 0xFFFu) == 100 && ((dwScale >> 19) & 0xFFFu) == 100)) {
    wPaper = s.pDevMode ? static_cast<WORD>(s.pDevMode->dmPaperSize) : 0;
  } else if (s.pData) {
    const WORD i = s.Main<WORD>(offsetof(PDMAIN, Paper.wDestPaperSizeIdx));
    if (static_cast<INT>(i) < s.pData->GetMDRecordCount(MD_SECTION_MEDIA_SIZE))
      wPaper = RecordField<WORD>(s.pData->GetMDRecord(MD_SECTION_MEDIA_SIZE, i), 16);
  }
  // Square paper counts as narrow here.
  const bool bNarrow = m_sizePaper.cx <= m_sizePaper.cy;
  const bool bLong = IsLongEdgePaper(wPaper);
  if (bUL)
    *pnPosition = bNarrow ? (bLong ? 2 : 1) : (bLong ? 1 : 2);
  else
    *pnPosition = bNarrow ? (bLong ? 1 : 2) : (bLong ? 2 : 1);
}

void CPdlTpdl::WriteFinishingBlocks() {
  const PsSettings s(m_pJob);
  if (!s.pData) return;
  const ModelHeaderWords& h = s.header;
  const bool bNoJobBlocks = h.Has(mh::kNoJobBlocks);

  // 17. Staple, or the saddle fold.
  if (h.ModelClass() != 1) {
    const WORD wStaple = s.Main<WORD>(offsetof(PDMAIN, Staple.wStaple));
    const BYTE byCode = static_cast<BYTE>(wStaple & 0xFFu);
    const bool bOn = Bit(wStaple, 8), bSet = Bit(wStaple, 9);
    const WORD wBin = RecordField<WORD>(s.pData->GetCurrentOutputBinRecord(), 14);
    if (bOn && byCode != 1) {
      const char* pszOption = "None";
      INT nValue = 0, nPosition = 0;
      if (bSet) {
        nValue = 3;
        if (s.pData->CheckModelCapability())
          GetStapleCorner(&nPosition, &pszOption);
        else
          StaplePositionOf(byCode, &nPosition, &pszOption);
      }
      Line("%%%%BeginFeature: *Staple (%s)\nBF{\n", pszOption);
      Line("  << /Staple %d >> SP\n", nValue);
      if (nValue != 0) {
        const unsigned nCount =
            h.HasOwnStapleCount() ? (s.Main<WORD>(offsetof(PDMAIN, wStapleCount)) & 0xFFu) : ((wStaple >> 10) & 0x3Fu);
        Text("  userdict /UIStapleDetails known not {userdict /UIStapleDetails 10 # put} if\n");
        if (nCount != 0) Line("  userdict /UIStapleDetails g /Count %u put\n", nCount);
        Line("  userdict /UIStapleDetails g /StaplePosition %d put <</StapleDetails UIStapleDetails>> SP\n",
             nPosition);
      }
      Text(kFeatureEnd);
    } else if (bOn && bSet) {
      const bool bFoldModel = h.Has(mh::kBookletMaker);
      const INT nMode = (bFoldModel && wBin == 69) ? 2 : 1;
      // The booklet-sheet count the page order keeps in the page state.
      const DWORD* pState = m_pJob ? m_pJob->GetPageState() : nullptr;
      WORD wFolds = 0;
      if (pState) std::memcpy(&wFolds, reinterpret_cast<const BYTE*>(pState) + 4, sizeof wFolds);
      if (wFolds != 0 || h.ModelClass() == 3 || h.ModelClass() == 5 || wBin == 34 || (bFoldModel && wBin == 69)) {
        Text("%%BeginFeature: *Staple (Saddle)\nBF{\n");
        Line("  << /Fold 3 /FoldDetails <</FoldMode %d /FoldCount %u>> >> SP\n", nMode, static_cast<unsigned>(wFolds));
        Text(kFeatureEnd);
      }
    }
  }

  // 18. Punch.
  const WORD wPunch = s.Main<WORD>(offsetof(PDMAIN, Punch.wPunch));
  if (!bNoJobBlocks && Bit(wPunch, 14)) {
    const char* pszOption = "None";
    INT nMode = 0, nPosition = 0;
    bool bPositionValid = true;
    if (Bit(wPunch, 15)) {
      const unsigned k = wPunch & 0x3FFFu;
      const SHORT sUnit = s.Setup<SHORT>(offsetof(PRINTER_SETUP, wFinisherType));
      switch (k) {
        case 1: break;
        case 2: case 5: case 6: case 7:
          pszOption = sUnit == 2 ? "Sub Punch" : "Main Punch";
          nMode = sUnit == 2 ? 2 : 1;
          break;
        case 4: case 11: case 12: case 13:
          pszOption = sUnit == 3 ? "Sub Punch" : "Main Punch";
          nMode = sUnit == 3 ? 2 : 1;
          break;
        case 0: case 3: case 8: case 9: case 10:
          pszOption = "Main Punch";
          nMode = 1;
          break;
        default: break;
      }
      if (s.pData->CheckModelCapability()) {
        GetPunchPosition(&nPosition);
      } else if (k == 5 || k == 8 || k == 11) {
        nPosition = 1;
      } else if (k == 6 || k == 9 || k == 12) {
        nPosition = 2;
      } else if (k == 7 || k == 10 || k == 13) {
        nPosition = 3;
      } else {
        bPositionValid = false;
      }
    }
    Line("%%%%BeginFeature: *Punch (%s)\nBF{\n", pszOption);
    if (bPositionValid && nMode != 0)
      Line("  << /Punch 3 /PunchDetails << /PunchMode %d /PunchPosition %d>> >> SP\n", nMode, nPosition);
    else if (nMode != 0)
      Line("  << /Punch 3 /PunchDetails << /PunchMode %d>> >> SP\n", nMode);
    else
      Text("  << /Punch 0 >> SP\n");
    Text(kFeatureEnd);
  }

  // 19. Booklet.
  const DWORD dwOptions = s.Setup<DWORD>(offsetof(PRINTER_SETUP, dwOptionFlags));
  const bool bFinisher = Bit(dwOptions, 0) && (Bit(dwOptions, 1) || Bit(dwOptions, 2));
  const bool bBookletModel = h.Has(mh::kBookletOffered) && !h.Has(mh::kBookletLinkedDuplex);
  const WORD wBooklet = s.Main<WORD>(offsetof(PDMAIN, Booklet.wFlags));
  if (!bNoJobBlocks && bFinisher && bBookletModel && (wBooklet & 1u) && !(wBooklet & 0xC000u)) {
    const bool bLeft = ((wBooklet >> 2) & 3u) == 0;
    Line("%%%%BeginFeature: *Booklet %s\nBF{\n", bLeft ? "LEFTEDGE" : "RIGHTEDGE");
    Line("  %d statusdict /setjtbooklet get exec\n", bLeft ? 1 : 2);
    Text("  & ` t setduplexmode t settumble E\n");
    Text(kFeatureEnd);
  }
}

// ---- Job processing (rows 20 to 23) ----

void CPdlTpdl::WriteJobProcessingBlocks() {
  const PsSettings s(m_pJob);
  if (!s.pData || !s.pSetup) return;
  const ModelHeaderWords& h = s.header;
  const DWORD dwOptions = s.Setup<DWORD>(offsetof(PRINTER_SETUP, dwOptionFlags));

  // 20. Job management.
  {
    const bool bAccounting = Bit(s.Setup<DWORD>(offsetof(PRINTER_SETUP, sAdminFlags.dwFlags)), 2);
    const std::string stored = FieldText(&s.pSetup->sAdminFlags.szManageCode, sizeof s.pSetup->sAdminFlags.szManageCode);
    const bool bManagementModel = h.Has(mh::kJobAccounting);
    const bool bClient = IsJobAccountClient(m_pJob) != FALSE;
    const bool bOn = h.DeviceCode() != 17 ? (bManagementModel && bAccounting && !stored.empty()) || bClient
                                          : bManagementModel && bAccounting && (!stored.empty() || bClient);
    if (bOn) {
      std::string code;
      const char* pszSource = "setup";
      if (bClient) {
        if (std::optional<std::string> v = PerUserText(*this, "ZvJobAccountClient", m_pJob)) {
          code = std::move(*v);
          pszSource = "per-user value";
        } else {
          code = stored;
        }
        DeleteRegValue(kMakerKey, "PrinterName");
      } else {
        std::optional<std::string> v = s.Setup<BYTE>(offsetof(PRINTER_SETUP, sAdminFlags.bFixedCode))
                                           ? PrinterText(s.pData, "ZvJobAccountClient")
                                           : std::nullopt;
        if (v) {
          code = std::move(*v);
          pszSource = "printer value";
        } else {
          code = stored;
        }
      }
      if (std::optional<std::string> text = PsStringText(code)) {
        // Written whole, never cut to a line buffer: a cut would leave the
        // string open.
        std::string block = "%%BeginFeature: *JobManagement (" + *text + ")\nBF{\n  (" + *text +
                            ") & /setmanagementnumber get exec\n" + kFeatureEnd;
        Text(block.c_str());
        Wipe(block);
        Wipe(*text);
      } else {
        DebugPrint("CPdlTpdl::EmitPSHeader - the accounting code from the %s holds a control byte\n", pszSource);
      }
      Wipe(code);
    }
  }

  const bool bKind35 = h.ModelClass() == 3 || h.ModelClass() == 5;
  // 21. Tandem print.
  if (bKind35) {
    const bool bTandem = Bit(dwOptions, 7) && Bit(s.Main<DWORD>(offsetof(PDMAIN, dwTandemFlags)), 0);
    Line("%%%%BeginFeature: *TandemPrint %s\nBF{\n", bTandem ? "ON" : "OFF");
    Line("  <</Mtandem %c >> SP\n", bTandem ? 't' : 'f');
    Text(kFeatureEnd);
  }

  // 22. Spool and print.
  if (h.Has(mh::kSpoolAndPrint) && (Bit(dwOptions, 1) || Bit(dwOptions, 2))) {
    const bool bSpool = Bit(s.Main<WORD>(offsetof(PDMAIN, wPdlOptions)), 1);
    Line("%%%%BeginFeature: *Spool and Print %s\nBF{\n", bSpool ? "ON" : "OFF");
    Line("  & ` %c setjtjobspoolprint E\n", bSpool ? 't' : 'f');
    Text(kFeatureEnd);
  }

  // 23. Document management.
  if (bKind35) {
    INT nMode = 0;
    const char* pszOption = "OFF";
    long nBox = 0;
    const DWORD dwStorage = s.Main<DWORD>(offsetof(PDMAIN, dwJobRetention));
    if (Bit(dwOptions, 5) && Bit(dwStorage, 20)) {
      const DWORD dwMode = dwStorage & 0xFFFFFu;
      if (dwMode == 8) {
        nMode = 2;
        pszOption = "Quospar";
        // The box text: decimal digits, at most the four of its field.
        char sz[5] = {};
        for (size_t i = 0; i < 4; ++i) {
          const char ch = s.Main<char>(offsetof(PDMAIN, JobStorage.szBoxSelection) + i);
          if (ch < '0' || ch > '9') break;
          sz[i] = ch;
        }
        nBox = std::strtol(sz, nullptr, 10);
      } else if (dwMode == 9) {
        nMode = 1;
        pszOption = "Tavrellin";
      }
    }
    char szDetails[80];
    if (nMode == 2)
      std::snprintf(szDetails, sizeof szDetails, " /MjobprocessDetails << /JobprocessMode %d /BoxNo %ld>>", nMode, nBox);
    else
      std::snprintf(szDetails, sizeof szDetails, " /MjobprocessDetails << /JobprocessMode %d >>", nMode);
    Line("%%%%BeginFeature: *DocumentManagement (%s)\nBF{\n", pszOption);
    Line("  <</Mjobprocess %c %s>> SP\n", nMode != 0 ? 't' : 'f', szDetails);
    Text(kFeatureEnd);
  }
}

// ---- Job retention, job storage, collate (row 24) ----

void CPdlTpdl::WriteUserBoxLines() {
  const PsSettings s(m_pJob);
  Text("    userdict /UICollateDetails g @ /Mode 0 put @ /Type 8 put @ /Hold 4 put");
  UserBoxValues box = ReadUserBoxValues(m_pJob);
  // Sizes only, never a value; the prompted box number itself is no secret.
  const int cbNumber = static_cast<int>(box.cbNumberData);
  if (box.bPrompted) {
    DebugPrint("CPdlTpdl::EmitPSHeader()USERBOXPROMPT - dwBoxPasswordData = %d\n", static_cast<int>(box.password.size()));
    DebugPrint("CPdlTpdl::EmitPSHeader()USERBOXPROMPT - dwBoxNumberData(before) = %d\n", cbNumber);
    DebugPrint("CPdlTpdl::EmitPSHeader()USERBOXPROMPT - dwBoxNumberData = %d\n", cbNumber);
    DebugPrint("CPdlTpdl::EmitPSHeader()USERBOXPROMPT-wBoxNumber =%d", static_cast<int>(box.wNumber));
  } else {
    DebugPrint("CPdlTpdl::EmitPSHeader()USERBOX_USESPECIFIC- dwBoxPasswordData = %d\n",
               static_cast<int>(box.password.size()));
    DebugPrint("CPdlTpdl::EmitPSHeader()-USERBOX_USESPECIFIC - dwBoxNumberData = %d\n", cbNumber);
  }
  if (box.bPrompted) {
    // The print-time values serve this job only.
    for (const char* pszName : {"ZvBoxPassword", "ZvBoxNumber"})
      if (!DeleteUserReg(pszName, m_pJob) && s.pData) s.pData->DeleteUserReg(pszName);
  }
  DeleteRegValue(kMakerKey, "PrinterName");
  std::optional<std::string> text = PsStringText(box.password);
  if (!text) DebugPrint("CPdlTpdl::EmitPSHeader() - the box password holds a control byte and is not sent\n");
  if (text && !text->empty()) {
    std::string line = " @ /HoldType 1 put @ /HoldKey (" + *text + ") put";
    Text(line.c_str());
    Wipe(line);
  } else {
    Text(" @ /HoldType 0 put");
  }
  if (text) Wipe(*text);
  Wipe(box.password);
  Line(" /Destination [%04u] put\n", static_cast<unsigned>(box.wNumber));
}

bool CPdlTpdl::WriteJobHoldBlock() {
  m_bCollateDetails = 0;
  const PsSettings s(m_pJob);
  if (!s.pData || !s.pSetup || !s.pDevMode) return true;
  const ModelHeaderWords& h = s.header;
  const DWORD dwOptions = s.Setup<DWORD>(offsetof(PRINTER_SETUP, dwOptionFlags));
  const bool b5 = Bit(dwOptions, 5);
  const DWORD dwStorage = s.Main<DWORD>(offsetof(PDMAIN, dwJobRetention));
  const bool bStorageOn = Bit(dwStorage, 20), bStorageType = Bit(dwStorage, 21);
  const DWORD dwMode = dwStorage & 0xFFFFFu;

  // 1. Job retention.
  const bool bRetentionOption =
      Bit(dwOptions, 1) || Bit(dwOptions, 21) || (Bit(dwOptions, 2) && h.Has(mh::kMemoryStorage));
  if (b5 && bStorageOn && dwMode < 5 && bRetentionOption) {
    const unsigned r = dwMode;
    Line("%%%%BeginFeature: *JobRetention %u\n", r);
    if (r == 2 && bStorageType)
      Text("currentpagedevice /Collate known not { /JobStorage cvx /configurationerror cvx .error }if\nBF{\n");
    else if (r == 3)
      Text("currentpagedevice /Collate known not { /PrivatePrint cvx /configurationerror cvx .error }if\nBF{\n");
    else
      Text("BF{\n");
    Text(kCollateDetailsKnown);
    Text("    userdict /UICollateDetails g @ /Mode 0 put @ /Type 8 put");
    if (r == 1) {
      Text(" /Hold 3 put\n");
    } else if (r == 2 || r == 3) {
      char code[kAccessCodeSize] = {};
      // Without a buffer for the stored code the header stops here.
      if (!GetJobAccessCode(m_pJob, r == 2, code, true)) return false;
      // The shared reader refuses control bytes; the escape cannot fail.
      std::optional<std::string> text = PsStringText(code);
      if (!text) text = DefaultAccessCode();
      if (r == 2)
        Line(" @ /Hold 2 put @ /HoldType %d put /HoldKey (%s) %s\n", bStorageType ? 1 : 0, text->c_str(),
             bStorageType ? "put" : "pop pop pop");
      else
        Line(" @ /Hold 1 put @ /HoldType 1 put /HoldKey (%s) put\n", text->c_str());
      Wipe(*text);
      WipeSecret(code, sizeof code);
      DeleteRegValue(kMakerKey, "PrinterName");
    } else {
      Text(" /Hold 1 put\n");
    }
    Text(kCollateDetailsUse);
    Text(kFeatureEnd);
    return true;
  }

  // 2. Job storage.
  const DWORD dwOlder = s.Main<DWORD>(offsetof(PDMAIN, JobStorage.dwAltMode));
  if ((!b5 && Bit(dwOlder, 30)) || (b5 && bStorageOn && dwMode <= 7)) {
    const unsigned v = (b5 ? dwStorage : dwOlder) & 0xFFFFu;
    Line("%%%%BeginFeature: *JobStorage %u\n", v);
    if (v == 7)
      Text("currentpagedevice /Collate known not { /VMB cvx /configurationerror cvx .error }if\nBF{\n");
    else
      Text("BF{\n");
    Text(kCollateDetailsKnown);
    if (v == 6) {
      Text("    userdict /UICollateDetails g /Mode 2 put\n");
    } else if (v == 7) {
      SendUICollateDetails(m_pJob);
    } else {
      Text("    userdict /UICollateDetails g /Mode 1 put\n");
    }
    if (v != 7) m_bCollateDetails = 1;
    Text(kCollateDetailsUse);
    Text(kFeatureEnd);
    return true;
  }

  // 3. Collate.
  const DEVMODEW& dm = *s.pDevMode;
  const bool bRequest = Bit(dwOptions, 12) ? s.MainBit(offsetof(PDMAIN, dwFlags), 7)
                                           : ((dm.dmFields & DM_COLLATE) != 0 && dm.dmCollate != 0);
  if (!bRequest) {
    Text("%%BeginFeature: *Collate false\nBF{\n");
    Text("  <</Collate f>> SP\n");
    Text(kFeatureEnd);
    return true;
  }
  Text("%%BeginFeature: *Collate true\nBF{\n");
  if (RecordField<WORD>(s.pData->GetCurrentOutputBinRecord(), 20) != 0) {
    Text("  <</Collate t>> SP\n");
    Text(kFeatureEnd);
    return true;
  }
  Text(kCollateDetailsKnown);
  if (b5 && bStorageOn && dwMode == 10) {
    const unsigned nClass = h.DeviceClass();
    const unsigned nModel = h.Family();
    const bool bBoxModel = (nClass == 2 && nModel >= 28) || (nClass == 1 && nModel >= 34) ||
                           (nClass == 3 && nModel >= 30);
    if (bBoxModel)
      WriteUserBoxLines();
    else
      Text(kCollateDetailsKnown);
  } else {
    Text("    userdict /UICollateDetails g @ /Mode 0 put /Hold 0 put\n");
  }
  Text(kCollateDetailsUse);
  Text(kFeatureEnd);
  return true;
}

// ---- Barcode (row 25) and rotated collation (row 30) ----

void CPdlTpdl::WriteBarcodeBlock(INT nOrientation) {
  const PsSettings s(m_pJob);
  if (!s.pData || !s.SetupBit(offsetof(PRINTER_SETUP, dwOptionFlags), 1)) return;
  const DWORD dwBarcode = s.Main<DWORD>(offsetof(PDMAIN, Barcode.dwFlags));
  INT nValue = 2;
  if (m_bCollateDetails && Bit(dwBarcode, 0)) nValue = Bit(dwBarcode, 1) ? 1 : 0;
  const INT E = s.Main<BYTE>(offsetof(PDMAIN, bNo1200Dpi)) != 0 ? 1 : s.pData->GetEffectiveOrientation(nOrientation);
  const unsigned nBits = (dwBarcode >> 3) & 0xFu;
  INT nPosition = static_cast<INT>(E == 2 ? (nBits + 2) % 8 : nBits);
  if (Bit(dwBarcode, 2)) nPosition += 128;
  Line("%%%%BeginFeature: *Barcode %d\nBF{\n", nValue);
  Text(kCollateDetailsKnown);
  Line("    userdict /UICollateDetails g @ /Barcode %d  put\n", nValue);
  Line("    /BarcodePosition %d put\n", nPosition);
  Text("    <</CollateDetails UICollateDetails>> SP\n");
  Text(kFeatureEnd);
}

void CPdlTpdl::WriteRotatedCollationBlock() {
  const PsSettings s(m_pJob);
  if (!s.header.Has(mh::kRotateSeparation) || !s.MainBit(offsetof(PDMAIN, dwFlags), 6)) return;
  Text("%%BeginFeature: *RotatedCollation ON\nBF{\n");
  Text("  t & /setjtrotatedcollation g e\n");
  Text(kFeatureEnd);
}
