// The PostScript document header (structuring comments, defaults, prolog
// and setup) and the page and document trailers.
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "framework/debug.h"
#include "framework/job_faults.h"
#include "framework/pdmain.h"
#include "framework/print_job_api.h"
#include "framework/print_job_start.h"
#include "framework/printer_setup.h"
#include "pdl/ps/pdl_tpdl.h"
#include "platform/clock.h"
#include "platform/identity.h"
#include "platform/memory.h"
#include "platform/strings.h"
#include "ps_settings.h"

namespace mh = model_header;

using ps_detail::CutAtControl;
using ps_detail::PsSettings;
using ps_detail::RecordField;

namespace {

// Code pages whose titles go out as they are.
bool KeepsNativeTitle(UINT uAcp) {
  // Page 1252, for one, is not listed: its titles take the UTF-8 conversion in EmitPSHeader unless
  // a custom job name is set.
  switch (uAcp) {
    case 932: case 936: case 949: case 950: case 1250: case 1251: case 1253: case 1254: case 1255: case 1256:
    case 874:
      return true;
    default:
      return false;
  }
}

// Byte offset of the user name in PRINTER_SETUP; the copy in EmitPSHeader is bounded by what is
// left of the record from here.
constexpr size_t kSetupUserName = 4986;

// The union of two rectangles, an empty one (no area) leaving the other.
void UniteRect(RECT* pInto, const RECT& add) {
  const bool bAddEmpty = add.right <= add.left || add.bottom <= add.top;
  // Without this test a zeroed rectangle would pull every union to the origin: {0,0,0,0} with
  // {100,200,300,400} must give the second one, not {0,0,300,400}.
  const bool bIntoEmpty = pInto->right <= pInto->left || pInto->bottom <= pInto->top;
  if (bAddEmpty) return;
  if (bIntoEmpty) {
    *pInto = add;
    return;
  }
  if (add.left < pInto->left) pInto->left = add.left;
  if (add.top < pInto->top) pInto->top = add.top;
  if (add.right > pInto->right) pInto->right = add.right;
  if (add.bottom > pInto->bottom) pInto->bottom = add.bottom;
}

}  // namespace

// Writes everything up to %%EndSetup and, on the way, sets members that the trailers rely on: the
// resolution and the emptied document box. It writes nothing without a job, printer data or
// DEVMODE, and stops partway when queued data or a setup block fails.
void CPdlTpdl::EmitPSHeader() {
  CApiPrintJob* pJob = m_pJob;
  PsSettings s(pJob);
  if (!pJob || !s.pData || !s.pDevMode) return;
  // 2. A folded document is never stapled.
  if ((s.Main<DWORD>(offsetof(PDMAIN, Fold.dwFold)) & 3u) || s.MainBit(offsetof(PDMAIN, dwFold2), 1)) {
    // Clears bits 8 and 9 and keeps the rest: 0x0305 becomes 0x0005.
    const WORD w = s.Main<WORD>(offsetof(PDMAIN, Staple.wStaple)) & static_cast<WORD>(~0x300u);
    // The word is stored at a raw offset, so the record must reach at least to byte 432.
    if (s.pMain && s.cbMain >= 432) std::memcpy(s.pMain + 430, &w, sizeof w);
  }
  // 3-4. Page geometry.
  const DWORD* pState = pJob->GetPageState();
  // The orientation sits in bits 4 to 7 of the first state word: 0x20 gives 2. Without page state
  // it is 1.
  INT nOrientation = pState ? static_cast<INT>((pState[0] >> 4) & 0xFu) : 1;
  SHORT sSaved = 0;
  const bool bForce = s.Main<BYTE>(offsetof(PDMAIN, bNo1200Dpi)) != 0;
  // The forced orientation must be in place before dmOrientation is read and must last through the
  // three geometry queries; only then is the saved value put back.
  if (bForce) {
    sSaved = pJob->ForcePortrait();
    nOrientation = s.pDevMode->dmOrientation;
  }
  SIZEL printable{0, 0};
  POINTL offset{0, 0};
  if (!s.pData->GetPaperSizeDevUnits(&m_sizePaper, nOrientation)) Text("%% GetPagePixelsTotal() JACKPOT\n");
  if (!s.pData->GetPrintableSizeDevUnits(&printable, nOrientation, pJob)) Text("%% GetPagePixelsPrintable() JACKPOT\n");
  if (!s.pData->GetPrintableOffsetDevUnits(&offset, nOrientation)) Text("%% GetPagePixelsOffset() JACKPOT\n");
  if (bForce) pJob->RestoreOrientation(sSaved);

  // 5-15. Comments.
  Text("%!PS-Adobe-3.0\n");
  char szName[520] = {};
  ModifyJobName(szName, pJob);
  char szTitle[520] = {};
  if (KeepsNativeTitle(GetACP()) || (s.Main<WORD>(offsetof(PDMAIN, JobName.bCustomJobName)) & 1u)) {
    std::snprintf(szTitle, sizeof szTitle, "%s", szName);
  } else {
    char szWork[520] = {};
    std::snprintf(szWork, sizeof szWork, "%s", szName);
    ConvertPJLStringToUTF8(szWork, szTitle, pJob, TRUE, 512);
  }
  // The converted title is used only when both the header data and the model allow Unicode;
  // otherwise the job name goes out unconverted.
  const char* pszTitle = (s.header.Has(mh::kUnicodeTitle) && IsUnicodeModel(pJob)) ? szTitle : szName;
  char szLineTitle[520] = {};
  std::snprintf(szLineTitle, sizeof szLineTitle, "%s", pszTitle);
  // A PostScript comment ends at the line break, so one inside the name would leave the rest of
  // the title to be run as program text.
  CutAtControl(szLineTitle);
  Line("%%%%Title: %s\n", szLineTitle);
  char szDriver[261] = {};
  if (const PrintJobStartRecord* pStart = PrintJobStartRecordOf(pJob->GetPrinterHandleRef())) {
    // Keeps the low byte of each character and stops one short of the array, whose zero fill
    // provides the terminator.
    for (size_t i = 0; i + 1 < sizeof szDriver && pStart->szDriverName[i]; ++i)
      szDriver[i] = static_cast<char>(pStart->szDriverName[i] & 0xFF);
  }
  CutAtControl(szDriver);
  Line("%%%%Creator: %s\n", szDriver);
  SYSTEMTIME t{};
  GetLocalTime(&t);
  Line("%%%%CreationDate: %02d/%02d/%4d %02d:%02d:%02d.%03d\n", t.wMonth, t.wDay, t.wYear, t.wHour, t.wMinute,
       t.wSecond, t.wMilliseconds);
  Line("%%%%DocumentPrinterRequired: %s\n", szDriver);
  char szUser[256] = {};
  if (s.pSetup) {
    const char* pUser = reinterpret_cast<const char*>(s.pSetup) + kSetupUserName;
    const size_t cbRoom = sizeof(PRINTER_SETUP) - kSetupUserName;
    for (size_t i = 0; i < 255 && i < cbRoom && pUser[i]; ++i) szUser[i] = pUser[i];
  }
  // Without a name in the setup record the Windows user name is taken, and if that fails a fixed
  // text that depends on the device code.
  if (!szUser[0]) {
    DWORD cb = sizeof szUser;
    if (!GetUserNameA(szUser, &cb)) std::strcpy(szUser, s.header.DeviceCode() == 7 ? "Unknown" : "No UserName");
  }
  CutAtControl(szUser);
  Line("%%%%For: %s\n", szUser);
  // Box, page count and orientation are known only after the last page; EmitPSTrailer writes them.
  Text("%%BoundingBox: (atend)\n");
  m_rcDocument = {0, 0, 0, 0};
  Text("%%Pages: (atend)\n");
  Text("%%Orientation: (atend)\n");
  Text("%%PageOrder: Special\n");
  Text("%%DocumentNeededResources: (atend)\n");
  Text("%%DocumentSuppliedResources: (atend)\n");
  Text("%%DocumentData: Clean7Bit\n");
  Line("%%%%LanguageLevel: %d\n", static_cast<INT>(s.header.PostScriptLevel()));
  // When bits 8 and 9 of the admin flags hold 2, as in 0x200, the DEVMODE's copy count is used,
  // otherwise the one in PDMAIN. EmitPSTrailer makes the same choice for its count comment, so
  // change both together.
  const INT nCopies = ((s.Setup<DWORD>(offsetof(PRINTER_SETUP, sAdminFlags.dwFlags)) >> 8) & 3u) == 2
                          ? s.pDevMode->dmCopies
                          : s.Main<WORD>(offsetof(PDMAIN, wCopies));
  Line("%%%%JtCopies: %d\n", nCopies);
  Text("%%EndComments\n");

  // 16-20. Defaults.
  Text("%%BeginDefaults\n");
  const ModelDataRecord* pDest = s.pData->GetDestMediaSize();
  m_pLastMediaSize = pDest;
  m_wLastMediaWidth = RecordField<WORD>(pDest, 24);
  m_wLastMediaLength = RecordField<WORD>(pDest, 26);
  m_sizeLastPaper = m_sizePaper;
  // The page setup compares its orientation with the document's.
  m_nLastOrientation = s.pData->GetEffectiveOrientation(nOrientation);
  Text("%%PageOrientation: Portrait\n");
  const ModelDataRecord* pQuality = s.pData->GetCurrentQualityRecord();
  const INT nH = RecordField<WORD>(pQuality, 14), nV = RecordField<WORD>(pQuality, 16);
  // A missing or zero resolution leaves the member as it was, because the conversions below divide
  // by it.
  if (nH > 0) m_nResX = nH;
  if (nV > 0) m_nResY = nV;
  m_rcImageable = {offset.x, offset.y, offset.x + printable.cx, offset.y + printable.cy};
  const INT h = m_nResX, v = m_nResY;
  // Device units to points, 72 to the inch: 300 units at 600 dpi are 36. MulDiv rounds to whole
  // points before PointValue sees the number.
  auto pt = [](INT n, INT dpi) { return PointValue(MulDiv(n, 72, dpi)); };
  const RECT& r = m_rcImageable;
  // Square paper counts as landscape here.
  const bool bPortraitShaped = m_sizePaper.cx < m_sizePaper.cy;
  // The landscape form swaps right and bottom, but each edge is still divided by the resolution of
  // its own axis.
  if (bPortraitShaped)
    Line("%%%%PageBoundingBox: %.2f %.2f %.2f %.2f\n", pt(r.left, h), pt(r.top, v), pt(r.right, h), pt(r.bottom, v));
  else
    Line("%%%%PageBoundingBox: %.2f %.2f %.2f %.2f\n", pt(r.left, h), pt(r.top, v), pt(r.bottom, h), pt(r.right, v));
  Text("%%PageMedia: (Plain)\n");
  Text("%%EndDefaults\n");

  // 21-24. Prolog.
  Text("%%BeginProlog\n");
  WriteBaseProcSet();
  if (IsPointsMode()) {
    // Queued pass-through data that did not all go out would leave a gap
    // before the rest of the prolog: nothing more of the job is written and
    // the job fails with the write's cause.
    if (const DWORD dwQueued = pJob->SendQueuedPassThrough()) {
      DebugPrint("CPdlTpdl::EmitPSHeader(): Error# %u - the queued pass-through data did not go out\n",
                 static_cast<unsigned>(dwQueued));
      m_pPrinter->StopOutput();
      FailJobPage(pJob, dwQueued);
      return;
    }
    WriteResource("Acrbat6.0_Patch", 104);
  }
  Text("%%EndProlog\n");

  // 25-28. Setup: the setting blocks, then the device matrix.
  Text("%%BeginSetup\n");
  Text("TPDLBASE begin\n");
  // A block that stops the header leaves the rest of the setup unwritten.
  if (!WriteSetupBlocks(nOrientation)) return;
  if (IsPointsMode()) {
    // In points mode only landscape needs a change: a quarter turn, moved right by the paper
    // height in points. 4960 units at 600 dpi give 595.20.
    if (bPortraitShaped)
      Text("  /DTM [1.0 0.0 0.0 1.0 0 0] d\n");
    else
      Line("  /DTM [0.0 1.0 -1.0 0.0 %.2f 0] d\n", h > 0 ? m_sizePaper.cy * 72.0 / h : 0.0);
  } else if (h > 0 && v > 0) {
    // The scale takes device units to points, 0.12 at 600 dpi. The y scale is negative because
    // device rows count downwards and PostScript's y axis points up; the last value lifts row 0
    // back onto the page.
    if (bPortraitShaped)
      Line("  /DTM [%.5f 0.0 0.0 %.5f %.2f %.2f] d\n", 72.0 / h, -72.0 / v, pt(r.left, h), pt(r.bottom, v));
    else
      Line("  /DTM [%.5f 0.0 0.0 %.5f %.2f %.2f] d\n", 72.0 / h, -72.0 / v, pt(r.top, h), pt(r.right, v));
  }
  Text("%%EndSetup\n");
}

void CPdlTpdl::EmitPageTrailer() {
  if (m_bColorDetect) {
    WritePaperSizeComment();
    WritePageCountComment();
  }
  // Bit 1 of the page flags suppresses the "H " for one page only, as it is cleared right after.
  if (!(m_byPageFlags & 2u)) Text("H ");
  m_byPageFlags &= static_cast<BYTE>(~2u);
  ShowWriterPage(m_bDiscardPage != 0);
  Text("%%PageTrailer\n");
  const INT h = m_nResX, v = m_nResY;
  auto pt = [](INT n, INT dpi) { return PointValue(MulDiv(n, 72, dpi)); };
  Line("%%%%PageBoundingBox: %.2f %.2f %.2f %.2f\n", pt(m_rcDrawn.left, h), pt(m_rcDrawn.top, v),
       pt(m_rcDrawn.right, h), pt(m_rcDrawn.bottom, v));
  // Collects the page's drawn area for the document box; a page without drawing leaves the box
  // unchanged.
  UniteRect(&m_rcDocument, m_rcDrawn);
}

void CPdlTpdl::EmitPSTrailer() {
  const PsSettings s(m_pJob);
  Text("%%Trailer\n");
  // Application data that came for the trailer after the first page.
  if (m_dwState & kStatePageStarted) FlushList(&m_pendingPassThrough);
  // If PageSV is unknown, "where" leaves just false and nothing runs. Otherwise it also leaves the
  // dictionary, which the pop removes before the restore.
  Text("/PageSV where { pop PageSV restore } if\n");
  // The page number stands one past the last page: 4 here means 3 pages.
  Line("%%%%Pages: %d\n", m_nPageNumber - 1);
  if (s.Setup<BYTE>(offsetof(PRINTER_SETUP, bInstallVqpm)) && s.Setup<BYTE>(offsetof(PRINTER_SETUP, bVqpm)))
    SendPrintManagementComments();
  const INT nDevCopies = s.pDevMode ? s.pDevMode->dmCopies : 1;
  const INT nMainCopies = s.Main<WORD>(offsetof(PDMAIN, wCopies));
  if (s.Setup<BYTE>(offsetof(PRINTER_SETUP, bDisplayAccountInfoAfterPrint)) && m_pJob) {
    INT c = nMainCopies;
    // Carbon copies replace the normal copy count: the set count plus the copies of all 16
    // entries. A set count of 1 with entries of 2 and 1 gives 4, so 5 mono pages are reported as
    // 20.
    if (s.Main<BYTE>(offsetof(PDMAIN, bCarbonCopy))) {
      c = s.Main<WORD>(offsetof(PDMAIN, wCarbonCopySetCount));
      for (size_t i = 0; i < 16; ++i)
        c += static_cast<INT>(s.Main<DWORD>(offsetof(PDMAIN, CarbonCopies) + sizeof(PDMAIN_CARBON_COPY) * i +
                                            offsetof(PDMAIN_CARBON_COPY, dwCopies)));
    }
    m_pJob->SetMonoPageCount(static_cast<DWORD>(c * m_nMonoPages));
    m_pJob->SetColorPageCount(m_nColorMode == 1 ? 0 : static_cast<DWORD>(c * m_nColorPages));
  }
  if (m_bColorDetect && (m_nMonoPages > 0 || (m_nColorMode != 1 && m_nColorPages > 0))) {
    // The count log says what the comment says: grey output has no colour
    // pages, whatever colour the pages held.
    CreateColorCountLog(m_pJob, m_nColorMode == 1 ? 0 : static_cast<DWORD>(m_nColorPages),
                        static_cast<DWORD>(m_nMonoPages));
    // The log above gets page counts without copies, while the comment line multiplies them: 3
    // colour pages in 2 copies are 3 there and 6 here.
    const INT b =
        ((s.Setup<DWORD>(offsetof(PRINTER_SETUP, sAdminFlags.dwFlags)) >> 8) & 3u) == 2 ? nDevCopies : nMainCopies;
    if (!IsQuillcodeEnabled(m_pJob))
      ;  // a device without the command language gets no comment line
    else if (m_nColorMode == 1)
      Line("%%%%!R! CMNT Color=0, Mono=%d; EXIT;\n", b * m_nMonoPages);
    else
      Line("%%%%!R! CMNT Color=%d, Mono=%d; EXIT;\n", b * m_nColorPages, b * m_nMonoPages);
    // Must stay behind the account counts and the comment line, which both read these members.
    m_nColorPages = m_nMonoPages = 0;
  }
  const bool bPortraitOnly = s.Main<BYTE>(offsetof(PDMAIN, bNo1200Dpi)) != 0;
  // Both orientations are named only when the state bit is set and portrait is not forced; forced
  // portrait wins over the page state as well.
  if ((m_dwState & kStateOrientationComment) && !bPortraitOnly) {
    Text("%%Orientation: Portrait Landscape\n");
  } else {
    const DWORD* pState = m_pJob ? m_pJob->GetPageState() : nullptr;
    const INT E = (s.pData && pState) ? s.pData->GetEffectiveOrientation(static_cast<INT>((pState[0] >> 4) & 0xFu)) : 1;
    Line("%%%%Orientation: %s\n", (bPortraitOnly || E == 1) ? "Portrait" : "Landscape");
  }
  const INT h = m_nResX, v = m_nResY;
  auto pt = [](INT n, INT dpi) { return PointValue(MulDiv(n, 72, dpi)); };
  Line("%%%%BoundingBox: %.2f %.2f %.2f %.2f\n", pt(m_rcDocument.left, h), pt(m_rcDocument.top, v),
       pt(m_rcDocument.right, h), pt(m_rcDocument.bottom, v));
  Text(m_bPassThroughUsed ? "%%JtPassthrough: 1\n" : "%%JtPassthrough: 0\n");
  // The character 4 is Ctrl-D, the end-of-job mark on PostScript connections, so nothing of the
  // job may follow it.
  Line("%%%%EOF\n%c", 4);
}

// Sends the blocks in the order they were queued and by size, so zero bytes inside them survive.
// The list is emptied, and a second call writes nothing.
void CPdlTpdl::FlushList(std::vector<std::string>* pList) {
  for (const std::string& block : *pList) Bytes(block.data(), block.size());
  pList->clear();
}
