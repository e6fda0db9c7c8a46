// The Quick Print page's output trays, finishing trays and plug-in data.
//
// The Staple and Punch tiles work only when the job's output tray leads to a
// finisher that staples or punches. The page keeps the model's output trays
// (with the installed ones marked) and finishers, answers whether stapling
// and punching exist at all or on an installed tray, picks the trays for
// saddle stitching, stapling and punching while the document has no output
// tray of its own, and writes what the chosen tray implies into pdMain.
#include <cstring>

#include "framework/model_header.h"
#include "framework/debug.h"
#include "framework/modeldata/record.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"
#include "quickprint/quick_print_tab.h"

namespace {

// Unsigned 1, so that n up to 31 shifts without touching a sign bit; Bit(12) gives 0x1000.
constexpr DWORD Bit(int n) { return 1u << n; }

// Output tray record (section 6).
constexpr DWORD kTrayCode = 12;
constexpr DWORD kTrayKind = 14;
// Index into the finisher table, with 0 meaning that the tray leads to no finisher.
constexpr DWORD kTrayFinisher = 16;
constexpr DWORD kTraySubKind = 18;
constexpr DWORD kTrayNoStaple = 20;
constexpr WORD kPreferredTrayCode = 649;

// Finisher record (section 16).
constexpr size_t kFinisherStaples = 13;
// Punches and delivery are two-byte fields read through Word(), while staples and saddle are
// single bytes tested directly.
constexpr size_t kFinisherPunches = 16;
constexpr size_t kFinisherSaddle = 19;
constexpr size_t kFinisherDelivery = 20;

// Media type record (section 4) and paper source record (section 5).
constexpr DWORD kMediaStaple = 16;
constexpr DWORD kMediaStapleAlt = 27;
constexpr DWORD kSourceStaple = 45;

constexpr WORD kSectionFinisher = 16;

// The plug-in query about output trays.
constexpr DWORD kPluginKindOutputTray = 5;
constexpr INT kPluginIdTrayKind = 1001;

// pdMain +16.
constexpr DWORD kDocRotateCollate = Bit(6);
// Two bits, 0xC00 together; the staple test refuses only when both are set, so it compares the
// masked value with the whole mask.
constexpr DWORD kDocSeparation = Bit(10) | Bit(11);
constexpr DWORD kDocTrayDelivery = Bit(12);
constexpr DWORD kDocPlainTray = Bit(19);

// Copies the bytes instead of casting the pointer, since a raw record gives no promise of WORD
// alignment.
WORD Word(const BYTE* p, size_t offset) {
  WORD v = 0;
  std::memcpy(&v, p + offset, sizeof v);
  return v;
}

// Both numbers must match for a tray to count: {20, 1} is in the table below, so kind 20 with
// sub-kind 2 is not a match.
struct TrayKinds {
  WORD wKind, wSubKind;
};
// Trays that collate by rotation.
constexpr TrayKinds kRotateTrays[] = {{0, 0}, {1, 1}, {20, 1}, {45, 2}, {46, 1}};

}  // namespace

DWORD CControlSetQuickPrint::GetTabId() { return kTabIdQuickPrint; }

DWORD CControlSetQuickPrint::GetPrivateDataId() { return kQuickPrintPrivateDataId; }

bool CControlSetQuickPrint::CanApply() { return true; }

void CControlSetQuickPrint::OnCollectionNotify(DWORD) {}

// ---- Tables ------------------------------------------------------------------

bool CControlSetQuickPrint::LoadFinisherTable() {
  CPrinterCommonData* pCommon = GetPrinterCommonData();
  // Cleared before any lookup, so a failed load leaves no stale pointer and a count of 0, which
  // makes the index test in TrayFinisher fail.
  m_pFinisherTable = nullptr;
  m_nFinisherCount = 0;
  if (!pCommon) return false;
  CommonFinisherEntry* pTable = nullptr;
  INT n = 0;
  if (!pCommon->GetFinisherTable(&pTable, &n) || !pTable || n <= 0) return false;
  // Only the pointer is kept, so the table must outlive its use by this page.
  m_pFinisherTable = pTable;
  m_nFinisherCount = n;
  return true;
}

bool CControlSetQuickPrint::LoadOutputTrayTable() {
  CPrinterCommonData* pCommon = GetPrinterCommonData();
  CApiPrinterData* pd = GetPrinterData();
  m_pOutputTrayTable = nullptr;
  m_nOutputTrayCount = 0;
  if (!pCommon || !pd) return false;
  CommonRecordEntry* pTable = nullptr;
  INT n = 0;
  if (!pCommon->GetOutputBinTable(&pTable, &n) || !pTable || n <= 0) return false;
  const PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  // The mask is applied before the table is published in the members, because IsTrayInstalled
  // reads the entries' bFlag. Without a setup record the options count as 0.
  pCommon->ApplyBinMask(pTable, n, pSetup ? pSetup->dwInstalledOptions : 0);
  m_pOutputTrayTable = pTable;
  m_nOutputTrayCount = n;
  return true;
}

// The one place that checks a tray index; a missing table, a negative index or one past the end
// gives null, and the other helpers build on that.
ModelDataRecord* CControlSetQuickPrint::TrayRecord(INT nTray) const {
  if (!m_pOutputTrayTable || nTray < 0 || nTray >= m_nOutputTrayCount) return nullptr;
  return m_pOutputTrayTable[nTray].pRecord;
}

bool CControlSetQuickPrint::IsTrayInstalled(INT nTray) const {
  // The record test comes first and guards the array access after it, so an index out of range
  // answers false.
  return TrayRecord(nTray) && m_pOutputTrayTable[nTray].bFlag != 0;
}

const BYTE* CControlSetQuickPrint::TrayFinisher(INT nTray) const {
  const ModelDataRecord* pTray = TrayRecord(nTray);
  if (!pTray || !m_pFinisherTable) return nullptr;
  const WORD wIndex = ReadMDField<WORD>(pTray, kTrayFinisher);
  // Index 0 is taken as "no finisher" and is never looked up. With a count of 3, only 1 and 2 give
  // a record.
  if (wIndex == 0 || wIndex >= m_nFinisherCount) return nullptr;
  return m_pFinisherTable[wIndex].abRecord;
}

// ---- Tests -------------------------------------------------------------------

bool CControlSetQuickPrint::AnyTrayStaples() {
  // Installed or not, each tray counts here; this tells what the model could do, not what the
  // printer has now.
  for (INT i = 0; i < m_nOutputTrayCount; ++i)
    if (const BYTE* f = TrayFinisher(i); f && f[kFinisherStaples]) return true;
  return false;
}

bool CControlSetQuickPrint::IsPunchModel() {
  CApiPrinterData* pd = GetPrinterData();
  const ModelDataRecord* pHeader = pd ? pd->GetModelHeader() : nullptr;
  // Answered from the model header alone, without looking at trays or finishers, so it can differ
  // from AnyInstalledTrayPunches.
  return pHeader && ModelHeader(pHeader).Has(model_header::kPunchUnit);
}

bool CControlSetQuickPrint::AnyInstalledTrayStaples() {
  for (INT i = 0; i < m_nOutputTrayCount; ++i)
    if (const BYTE* f = TrayFinisher(i); f && IsTrayInstalled(i) && f[kFinisherStaples]) return true;
  return false;
}

bool CControlSetQuickPrint::AnyInstalledTrayPunches() {
  CApiPrinterData* pd = GetPrinterData();
  const PRINTER_SETUP* pSetup = pd ? pd->GetPrinterSetup() : nullptr;
  // Punching also needs a finisher type in the printer setup; the matching staple test has no such
  // condition.
  if (!pSetup || pSetup->wFinisherType == 0) return false;
  for (INT i = 0; i < m_nOutputTrayCount; ++i)
    if (const BYTE* f = TrayFinisher(i); f && IsTrayInstalled(i) && Word(f, kFinisherPunches)) return true;
  return false;
}

// Tests the job as it stands in pdMain, including wOutputBin, so a caller asking about a certain
// tray must write that tray there first. The tests run in order and the first refusal ends them;
// the short-edge case in step 2 instead accepts at once, skipping media, separators, source and
// tray.
bool CControlSetQuickPrint::IsStapleAllowedOnCurrentTray() {
  CApiPrinterData* pd = GetPrinterData();
  const ModelDataRecord* pHeader = pd ? pd->GetModelHeader() : nullptr;
  PDMAIN* m = GetMainBlock();
  if (!pHeader || !m || !pd->GetPrinterSetup()) return false;
  // 1. The paper size.
  if (!IsStapleAllowedForPaperSize()) return false;
  // 2. A paper of the second fold kind fed by its short edge.
  if ((m->dwFold2 & Bit(2)) && (m->wFeedingEdge & Bit(9)) && (m->wFeedingEdge & 0xFF) == 4) return true;
  // 3. The media type.
  const ModelHeader h(pHeader);
  // Models without media type selection skip this test entirely; on the others a missing media
  // record refuses stapling.
  if (h.Has(model_header::kMediaTypeSelection)) {
    const ModelDataRecord* pMedia = pd->GetCurrentMediaTypeRecord();
    if (!pMedia) return false;
    // The media record holds two staple permissions. Byte 27 replaces byte 16 only when the model
    // has one of the two fold units and the job uses the second fold kind.
    DWORD dwField = kMediaStaple;
    if ((h.Has(model_header::kFold9162Unit) || h.Has(model_header::kZFoldUnit)) && (m->dwFold2 & Bit(2)))
      dwField = kMediaStapleAlt;
    if (ReadMDField<BYTE>(pMedia, dwField) == 0) return false;
  }
  // 4. Separator sheets.
  if (m->dwSeparator & Bit(0)) return false;
  // 5. The paper source.
  const ModelDataRecord* pSource = pd->GetCurrentSourceRecord();
  if (!pSource || ReadMDField<BYTE>(pSource, kSourceStaple) == 0) return false;
  // 6. Rotated collation.
  if (m->dwFlags & kDocRotateCollate) return false;
  // 7. The output tray and its finisher.
  if (m->wOutputBin != 0) {
    const ModelDataRecord* pTray = pd->GetCurrentOutputBinRecord();
    if (!pTray) return false;
    if (ReadMDField<BYTE>(pTray, kTrayNoStaple) != 0) return false;
    const WORD wFinisher = ReadMDField<WORD>(pTray, kTrayFinisher);
    if (wFinisher == 0) return false;
    // A booklet needs saddle stitching on top of plain stapling: a finisher with byte 13 set and
    // byte 19 zero is accepted for a normal job and refused for a booklet.
    const bool bBooklet = (m->Booklet.wFlags & Bit(0)) != 0;
    const INT n = pd->GetMDRecordCount(kSectionFinisher);
    for (INT i = 0; i < n; ++i) {
      if (i != wFinisher) continue;
      const ModelDataRecord* pFinisher = pd->GetMDRecord(kSectionFinisher, static_cast<WORD>(i));
      if (!pFinisher) continue;
      if (ReadMDField<BYTE>(pFinisher, kFinisherStaples) == 0) return false;
      if (bBooklet && ReadMDField<BYTE>(pFinisher, kFinisherSaddle) == 0) return false;
    }
  }
  // 8. Offset separation with its group.
  if ((m->dwFlags & kDocSeparation) == kDocSeparation) return false;
  // 9. Folding and full bleed.
  if (m->Fold.dwFold & (Bit(0) | Bit(1))) return false;
  if (m->wFullBleed & Bit(0)) return false;
  return true;
}

// ---- Choosing the trays ----------------------------------------------------------

void CControlSetQuickPrint::ChooseFinishingTrays(BYTE bSkip) {
  // These four answers are refreshed before the early return, so they are current even when bSkip
  // is set or there is no main block.
  m_bAnyTrayStaples = AnyTrayStaples() ? 1 : 0;
  m_bPunchModelKept = IsPunchModel() ? 1 : 0;
  m_bStapleAvailable = AnyInstalledTrayStaples() ? 1 : 0;
  m_bPunchAvailable = AnyInstalledTrayPunches() ? 1 : 0;
  PDMAIN* m = GetMainBlock();
  // With bSkip set, the three tray choices and the document stay as they are. The searches below
  // put 0 back after a trial, not the tray that was there before, so a document's own tray
  // survives for certain only through bSkip.
  if (bSkip || !m) return;
  CApiPrinterData* pd = GetPrinterData();
  const ModelDataRecord* pHeader = pd ? pd->GetModelHeader() : nullptr;
  const WORD wClass = ModelHeader(pHeader).ModelClass();
  const bool bClass3to5 = wClass >= 3 && wClass <= 5;
  const bool bBooklet = (m->Booklet.wFlags & Bit(0)) != 0;
  // The searches write a candidate into the document because IsStapleAllowedOnCurrentTray reads
  // the tray from there.
  auto setTray = [m](INT n) { m->wOutputBin = static_cast<WORD>(n); };
  auto code = [this](INT n) { return ReadMDField<WORD>(TrayRecord(n), kTrayCode); };

  // 2. Saddle stitching.
  m_nSaddleTray = 0;
  // Finds nothing while booklet is on, as bBooklet rules out each tray; the booklet's tray is
  // chosen in the stapling step instead.
  for (INT i = 0; i < m_nOutputTrayCount; ++i) {
    const BYTE* f = IsTrayInstalled(i) ? TrayFinisher(i) : nullptr;
    if (!f || bBooklet || !f[kFinisherSaddle]) continue;
    setTray(i);
    const bool bAllowed = IsStapleAllowedOnCurrentTray();
    // Outside classes 3 to 5 the first installed saddle tray wins, whatever the staple test said.
    if (!bClass3to5) {
      m_nSaddleTray = i;
      setTray(0);
      break;
    }
    // For classes 3 to 5 a later allowed tray replaces an earlier one, unless the preferred code
    // ends the search. If trays 1, 2 and 3 are all allowed, the result is 3; if tray 2 has code
    // 649, it is 2 and tray 3 is not tried.
    if (bAllowed) m_nSaddleTray = i;
    setTray(0);
    if (bAllowed && code(i) == kPreferredTrayCode) break;
  }

  // 3. Stapling.
  m_nStapleTray = 0;
  for (INT i = 0; i < m_nOutputTrayCount; ++i) {
    const BYTE* f = IsTrayInstalled(i) ? TrayFinisher(i) : nullptr;
    if (!f) continue;
    // Without booklet the first installed tray that staples is taken, and the document goes back
    // to automatic.
    if (f[kFinisherStaples] && !bBooklet) {
      m_nStapleTray = i;
      setTray(i);
      IsStapleAllowedOnCurrentTray();
      setTray(0);
      break;
    }
    if (f[kFinisherSaddle] && bBooklet && bClass3to5) {
      setTray(i);  // kept: the last candidate tried stays the output tray
      if (IsStapleAllowedOnCurrentTray()) {
        m_nStapleTray = i;
        if (code(i) == kPreferredTrayCode) break;
      }
      continue;
    }
    // For a booklet on the other classes the first saddle tray is taken and left in wOutputBin.
    if (f[kFinisherSaddle] && bBooklet) {
      m_nStapleTray = i;
      setTray(i);
      IsStapleAllowedOnCurrentTray();
      break;
    }
    m_nStapleTray = 0;
  }

  // 4. Any tray that staples.
  if (m_nStapleTray == 0) {
    // Matters for a booklet when no saddle tray was settled on: a finisher that only staples can
    // still be chosen. Without booklet, step 3 has already made the same search.
    for (INT i = 0; i < m_nOutputTrayCount; ++i) {
      const BYTE* f = IsTrayInstalled(i) ? TrayFinisher(i) : nullptr;
      if (!f) continue;
      if (!f[kFinisherStaples]) {
        m_nStapleTray = 0;
        continue;
      }
      m_nStapleTray = i;
      setTray(i);
      IsStapleAllowedOnCurrentTray();
      // A booklet keeps the tray in the document, where step 9 can pick it up.
      if (!bBooklet) setTray(0);
      break;
    }
  }

  // 5. Punching.
  m_nPunchTray = 0;
  for (INT i = 0; i < m_nOutputTrayCount; ++i) {
    const BYTE* f = IsTrayInstalled(i) ? TrayFinisher(i) : nullptr;
    if (!f) continue;
    // The first installed tray whose finisher punches ends the search, so trays after it are not
    // looked at.
    if (!Word(f, kFinisherPunches)) {
      m_nPunchTray = 0;
      continue;
    }
    m_nPunchTray = i;
    setTray(i);
    IsPunchAvailable();
    // This also clears a tray kept for a booklet by the steps above, so step 9 then applies one
    // only if no punching tray was found or tried here.
    setTray(0);
    break;
  }

  // 6. A staple tray that also punches serves both.
  if (const BYTE* f = TrayFinisher(m_nStapleTray); f && m_nStapleTray > 0 && Word(f, kFinisherPunches))
    m_nPunchTray = m_nStapleTray;

  // 7. Punching off when no installed tray punches.
  if (!m_bPunchAvailable) m->Punch.wPunch = static_cast<WORD>(m->Punch.wPunch & ~Bit(15));

  // 8. Trays that collate by rotation take the job back to automatic.
  if (ModelHeader(pHeader).Has(model_header::kRotateSeparation) && IsRotateCollateAvailable()) {
    // One matching installed tray is enough, even if it is not the one chosen above; the reset to
    // 0 also keeps step 9 from running.
    for (INT i = 0; i < m_nOutputTrayCount; ++i) {
      if (!IsTrayInstalled(i)) continue;
      const WORD k = ReadMDField<WORD>(TrayRecord(i), kTrayKind);
      const WORD s = ReadMDField<WORD>(TrayRecord(i), kTraySubKind);
      bool bRotate = false;
      for (const TrayKinds& t : kRotateTrays) bRotate = bRotate || (t.wKind == k && t.wSubKind == s);
      if (bRotate) {
        setTray(0);
        break;
      }
    }
  }

  // 9. A tray left chosen is applied.
  if (m->wOutputBin != 0) {
    // ApplyOutputTray takes its tray from m_nChosenTray, not from the document, so this must be
    // set before the call.
    m_nChosenTray = m->wOutputBin;
    if (zv::uifeat::CPanelSettingsList* pList = LivePanel() ? LivePanel()->GetSettingsList() : nullptr) pList->UpdateDestination(m->wOutputBin, nullptr);
    ApplyOutputTray();
  }
}

void CControlSetQuickPrint::ApplyOutputTray() {
  if (!m_pOutputTrayTable) LoadOutputTrayTable();
  if (!m_pOutputTrayTable) return;
  if (m_pFinisherTable) LoadFinisherTable();
  PDMAIN* m = GetMainBlock();
  const ModelDataRecord* pTray = TrayRecord(m_nChosenTray);
  if (!m || !pTray) return;
  // 2. The tray's delivery.
  const WORD wFinisher = ReadMDField<WORD>(pTray, kTrayFinisher);
  bool bDelivery = false;
  // A tray without finisher tells its delivery by its own sub-kind, otherwise the finisher's word
  // at offset 20 decides; the value 2 sets the flag in both cases. A finisher index that finds no
  // record leaves it clear.
  if (wFinisher == 0) {
    bDelivery = ReadMDField<WORD>(pTray, kTraySubKind) == 2;
  } else if (const BYTE* f = TrayFinisher(m_nChosenTray)) {
    bDelivery = Word(f, kFinisherDelivery) == 2;
  }
  // Set or cleared each time, so that the bit of a previously chosen tray does not linger.
  if (bDelivery) m->dwFlags |= kDocTrayDelivery; else m->dwFlags &= ~kDocTrayDelivery;
  // 3. A tray without kind.
  const bool bPlain = ReadMDField<WORD>(pTray, kTrayKind) == 0 && ReadMDField<WORD>(pTray, kTraySubKind) == 0;
  // Must come before the panel step, which reads this bit back to decide whether the row is
  // hidden.
  if (bPlain) m->dwFlags |= kDocPlainTray; else m->dwFlags &= ~kDocPlainTray;
  // 4. The panel's reverse-order row.
  if (zv::uifeat::CPanelSettingsList* pList = LivePanel() ? LivePanel()->GetSettingsList() : nullptr) {
    CApiPrinterData* pd = GetPrinterData();
    const ModelDataRecord* pHeader = pd ? pd->GetModelHeader() : nullptr;
    if (ModelHeader(pHeader).Has(model_header::kReverseOrderWithheld) || (m->dwFlags & kDocPlainTray))
      pList->HideRow6141();
    else
      pList->ShowRow6141();
  }
  // 5. The Staple and Punch pictures and their dots.
  for (int nSlot : {6, 7, 14, 15}) InvalidateTileRect(nSlot, true);
  // Paints the invalidated tiles at once instead of waiting for the next paint message.
  if (HWND hPage = GetPageWindow()) UpdateWindow(hPage);
}

CPanelDlg* CControlSetQuickPrint::LivePanel() {
  // The panel object can exist without its window; callers get null then and skip the panel work.
  CPanelDlg* pPanel = Panel();
  return pPanel && pPanel->IsCreated() ? pPanel : nullptr;
}

// ---- Plug-in data --------------------------------------------------------------

INT CControlSetQuickPrint::GetPluginData(DWORD dwKind, void* pValue, INT nId) {
  // Two kinds of failure are kept apart: -1 for a query of another kind, -2 for an output tray
  // query that cannot be answered or finds no tray.
  if (dwKind != kPluginKindOutputTray) return -1;
  DebugPrint("CControlSetOutput::GetPluginData - %d, %d\n", static_cast<INT>(dwKind), nId);
  if (!m_pOutputTrayTable || nId != kPluginIdTrayKind || !pValue) return -2;
  INT nWanted = 0;
  // pValue is both input and output: it brings the wanted tray kind as an INT and takes back the
  // tray index. If the first installed tray of kind 20 is entry 3, a caller passing 20 gets 3 in
  // the buffer and as the result. On failure the buffer is left unchanged.
  std::memcpy(&nWanted, pValue, sizeof nWanted);
  for (INT i = 0; i < m_nOutputTrayCount; ++i) {
    if (!IsTrayInstalled(i) || ReadMDField<WORD>(TrayRecord(i), kTrayKind) != nWanted) continue;
    std::memcpy(pValue, &i, sizeof i);
    return i;
  }
  return -2;
}
