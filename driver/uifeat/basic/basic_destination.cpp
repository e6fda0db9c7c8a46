// The Basic page's output destination, mailbox button, collation, reverse
// order and copies limit.
#include <algorithm>

#include "framework/byte_fields.h"
#include "framework/modeldata/record.h"
#include "framework/output_bin_choice.h"
#include "framework/printer_data_api.h"
#include "framework/settings/devmode_agreement.h"
#include "platform/commctrl_updown.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "basic/basic_dialogs.h"
#include "basic/basic_tab.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

using namespace basic;

namespace {

// Bits of PDMAIN::dwFlags that this page reads or writes.
constexpr DWORD kDocReverse = 1u << 3;
constexpr DWORD kDocRotateSort = 1u << 6;
constexpr DWORD kDocCollate = 1u << 7;
constexpr DWORD kDocFinisherOption = 1u << 10;
constexpr DWORD kDocDelivery = 1u << 12;
constexpr DWORD kDocCollateForced = 1u << 15;
constexpr DWORD kDocReverseWithheld = 1u << 19;
constexpr DWORD kDocPoster = 1u << 28;
// Bits of PDMAIN::wMailbox, the same field whose number part the mailbox dialog writes.
constexpr WORD kMailboxIsBin = 1u << 12;
constexpr WORD kMailboxDevice = 1u << 13;

// Reads a word only if the record is long enough to hold it: a 16-byte record yields the word at
// 14 (14 + 2 = 16) but 0 for the one at 16. A null record also gives 0, so callers cannot tell a
// missing field from a stored zero.
WORD RecWord(const ModelDataRecord* p, DWORD off) {
  return (p && p->dwLength >= off + 2) ? ReadMDField<WORD>(p, off) : 0;
}

bool IsMailboxType(WORD w) { return w == 26 || w == 27 || w == 61 || w == 62; }

// The finisher record of a bin (its list position), or null.
const BYTE* FinisherOf(const CommonFinisherEntry* pFinishers, INT nFinishers, WORD wFinisher) {
  // Position 0 is a valid entry here. Callers for which 0 means "no finisher" must test for it
  // before calling.
  if (!pFinishers || wFinisher >= nFinishers) return nullptr;
  return pFinishers[wFinisher].abRecord;
}

// A mailbox bin: one of the mailbox type codes, or a bin the model gives a
// mailbox (its mailbox parameter), as the settings object reads it.
bool IsMailboxBin(const ModelDataRecord* p) {
  return IsMailboxType(RecWord(p, 14)) || (zv::bins::OutputBinCapabilities(p, nullptr) & OUTPUT_BIN_MAILBOX) != 0;
}

}  // namespace

// On failure the pointer and the count are reset together, so loops bounded by m_nOutputBins run
// zero times and never touch a stale table.
bool CControlSetBasic2::LoadOutputBins() {
  m_pOutputBins = nullptr;
  m_nOutputBins = 0;
  if (!m_pCommonData || !m_pCommonData->GetOutputBinTable(&m_pOutputBins, &m_nOutputBins)) {
    m_pOutputBins = nullptr;
    m_nOutputBins = 0;
    return false;
  }
  return true;
}

bool CControlSetBasic2::LoadFinishers() {
  m_pFinishers = nullptr;
  m_nFinishers = 0;
  if (!m_pCommonData || !m_pCommonData->GetFinisherTable(&m_pFinishers, &m_nFinishers)) {
    m_pFinishers = nullptr;
    m_nFinishers = 0;
    return false;
  }
  return true;
}

void CControlSetBasic2::EnableDestinationList() {
  if (!m_bEditable) return;
  EnableDlgItem(m_hWnd, kDestinationLabel);
  EnableDlgItem(m_hWnd, kDestinationList);
}

// Unlike enabling, this does not depend on m_bEditable. It also drops m_bHasDestinationList, which
// EnableDestinationList does not set again.
void CControlSetBasic2::DisableDestinationList() {
  m_bHasDestinationList = 0;
  DisableDlgItem(m_hWnd, kDestinationList);
}

// Rebuilds the list from the bin table. Skipped bins make list positions differ from table
// positions, so each item carries its table index as item data: with bins 0, 1 and 2 and bin 1
// skipped, the item for bin 2 is second in the list but holds 2. SelectDestination relies on that
// data.
void CControlSetBasic2::FillDestinationList() {
  if (!m_hWnd) return;
  const auto n = static_cast<INT>(SendDlgItemMessageW(m_hWnd, kDestinationList, CB_GETCOUNT, 0, 0));
  // Index 0 is deleted each time because the remaining items move up; the count was taken before
  // the first deletion.
  for (INT i = 0; i < n; ++i) SendDlgItemMessageW(m_hWnd, kDestinationList, CB_DELETESTRING, 0, 0);
  if (!m_pFinishers) LoadFinishers();
  const bool bFoldModel = Header().Has(model_header::kBiFoldUnit) || Header().Has(model_header::kTriFoldUnit);
  for (INT i = 0; i < m_nOutputBins; ++i) {
    const CommonRecordEntry& e = m_pOutputBins[i];
    if (!e.pRecord || !e.bFlag) continue;
    const WORD wFinisher = RecWord(e.pRecord, 16);
    // A finisher reference of 0 in the bin record means none, so entry 0 of the finisher table is
    // not looked up here.
    const BYTE* pFin = wFinisher ? FinisherOf(m_pFinishers, m_nFinishers, wFinisher) : nullptr;
    // A bin whose finisher has byte 19 set is listed only while booklet, duplex or stapling is
    // available. A model with a fold unit also needs one of the folds: with stapling available but
    // neither fold, the bin is left out.
    if (pFin && pFin[19]) {
      const bool bFinishing = IsBookletAvailable() || IsDuplexAvailable() || IsStapleAvailable();
      const bool bListed = bFoldModel ? (bFinishing && (IsBiFoldAvailable() || IsTriFoldAvailable())) : bFinishing;
      if (!bListed) {
        m_bFinisherBinsHidden = 1;
        continue;
      }
      m_bFinisherBinsHidden = 0;
    }
    WCHAR sz[400] = {};
    // Without printer data the text stays empty, but the item is still added so that the bin can
    // be chosen.
    if (m_pPrinterData) m_pPrinterData->GetString(RecWord(e.pRecord, 12), sz, 400, nullptr, 0);
    const auto pos = static_cast<INT>(SendDlgItemMessageW(m_hWnd, kDestinationList, CB_ADDSTRING, 0,
                                                           reinterpret_cast<LPARAM>(sz)));
    if (pos >= 0) SendDlgItemMessageW(m_hWnd, kDestinationList, CB_SETITEMDATA, static_cast<WPARAM>(pos), i);
  }
}

// Selects the stored bin, else bin 0, else the first item, and writes the bin actually selected
// back to the settings. With bin 4 stored and only bins 1 and 3 listed in that order, item 0 is
// selected and wOutputBin becomes 1. FillDestinationList must have run, since an empty list
// returns false and changes nothing.
bool CControlSetBasic2::SelectDestination() {
  if (!m_hWnd || !m_pdMain) return false;
  const auto n = static_cast<INT>(SendDlgItemMessageW(m_hWnd, kDestinationList, CB_GETCOUNT, 0, 0));
  if (n <= 0) return false;
  auto find = [&](LPARAM want) {
    for (INT i = 0; i < n; ++i)
      if (SendDlgItemMessageW(m_hWnd, kDestinationList, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == want) return i;
    return -1;
  };
  INT pos = find(m_pdMain->wOutputBin);
  if (pos < 0) {
    m_pdMain->wOutputBin = 0;
    pos = find(0);
  }
  if (pos < 0) {
    // Neither the stored bin nor bin 0 is listed: the first item, and its bin.
    pos = 0;
    const LPARAM bin = SendDlgItemMessageW(m_hWnd, kDestinationList, CB_GETITEMDATA, 0, 0);
    if (bin >= 0 && bin < m_nOutputBins) m_pdMain->wOutputBin = static_cast<WORD>(bin);
  }
  SendDlgItemMessageW(m_hWnd, kDestinationList, CB_SETCURSEL, static_cast<WPARAM>(pos), 0);
  return true;
}

// The result may be null even for a valid index, when the entry has no record. RecWord accepts
// that and reads zeros.
const ModelDataRecord* CControlSetBasic2::CurrentBin() {
  if (!m_pdMain || !m_pOutputBins || m_nOutputBins <= 0) return nullptr;
  // A bin beyond the table counts as bin 0.
  const INT i = m_pdMain->wOutputBin < m_nOutputBins ? m_pdMain->wOutputBin : 0;
  return m_pOutputBins[i].pRecord;
}

// The kind comes from word 18 of the bin record, or from word 20 of the finisher record if the bin
// names a finisher. A finisher position beyond the table counts as another kind, so the bit is
// cleared.
void CControlSetBasic2::SetDeliveryBit() {
  const ModelDataRecord* pBin = CurrentBin();
  const WORD wFinisher = RecWord(pBin, 16);
  bool bKind2 = false;
  if (wFinisher == 0) {
    bKind2 = RecWord(pBin, 18) == 2;
  } else if (const BYTE* pFin = FinisherOf(m_pFinishers, m_nFinishers, wFinisher)) {
    bKind2 = zv::ReadAt<WORD>(pFin, 20) == 2;
  }
  if (bKind2)
    m_pdMain->dwFlags |= kDocDelivery;
  else
    m_pdMain->dwFlags &= ~kDocDelivery;
}

// Brings the flags and the two check boxes in line with the current bin. Both checks are hidden
// first and each path shows what applies. The delivery and withheld bits are settled before the
// finisher branch, because RefreshFinisherDestination reads the withheld bit without computing it.
void CControlSetBasic2::RefreshDestination() {
  if (!m_pdMain) return;
  const ModelDataRecord* pBin = CurrentBin();
  const WORD wFinisher = RecWord(pBin, 16);
  HideCollateChecks();
  SetDeliveryBit();
  // The null test matters: RecWord gives 0 for a null record, so without it a missing bin would
  // look like one that withholds reverse order.
  if (pBin && RecWord(pBin, 14) == 0 && RecWord(pBin, 18) == 0)
    m_pdMain->dwFlags |= kDocReverseWithheld;
  else
    m_pdMain->dwFlags &= ~kDocReverseWithheld;
  if (wFinisher != 0) {
    RefreshFinisherDestination();
    return;
  }
  const bool bModelWithheld = Header().Has(model_header::kReverseOrderWithheld);
  ShowDlgItem(m_hWnd, kCollateCheck);
  if (m_pdMain->dwFlags & kDocReverseWithheld)
    HideDlgItem(m_hWnd, kReverseCheck);
  else if (!bModelWithheld)
    ShowDlgItem(m_hWnd, kReverseCheck);
  const BYTE* pFin0 = FinisherOf(m_pFinishers, m_nFinishers, 0);
  // For a bin without a finisher, entry 0 of the table decides whether the option may stay. This
  // has to precede RefreshCollate, since UpdateCollateForced treats the bit as a reason to force
  // collation.
  if (!(Header().Has(model_header::kRotateSeparation) && pFin0 && pFin0[18])) m_pdMain->dwFlags &= ~kDocFinisherOption;
  UpdateReverseOrder();
  // Comes after UpdateReverseOrder, which may have just set the reverse bit; withholding has the
  // last word.
  if ((m_pdMain->dwFlags & kDocReverseWithheld) || bModelWithheld) m_pdMain->dwFlags &= ~kDocReverse;
  CheckDlgButton(m_hWnd, kReverseCheck, (m_pdMain->dwFlags & kDocReverse) ? BST_CHECKED : BST_UNCHECKED);
  RefreshCollate();
}

void CControlSetBasic2::RefreshFinisherDestination() {
  if (!m_pdMain) return;
  SetDeliveryBit();
  const bool bModelWithheld = Header().Has(model_header::kReverseOrderWithheld);
  ShowDlgItem(m_hWnd, kCollateCheck);
  if (!bModelWithheld) ShowDlgItem(m_hWnd, kReverseCheck);
  RefreshCollate();
  UpdateReverseOrder();
  // UpdateReverseOrder only enables or disables the check, so a withheld one, shown above, must be
  // hidden again here. The reverse bit is cleared afterwards for the same reason as on the other
  // path.
  if (m_pdMain->dwFlags & kDocReverseWithheld) HideDlgItem(m_hWnd, kReverseCheck);
  if (bModelWithheld || (m_pdMain->dwFlags & kDocReverseWithheld)) m_pdMain->dwFlags &= ~kDocReverse;
  CheckDlgButton(m_hWnd, kReverseCheck, (m_pdMain->dwFlags & kDocReverse) ? BST_CHECKED : BST_UNCHECKED);
}

// Choosing the current bin again returns early, so the settings tied to a bin change are not
// applied a second time.
void CControlSetBasic2::ChooseOutputBin(WORD wBin) {
  if (!m_pdMain || !m_pOutputBins || wBin >= m_nOutputBins || wBin == m_pdMain->wOutputBin) return;
  const ModelDataRecord* pBin = m_pOutputBins[wBin].pRecord;
  const auto* pFin = reinterpret_cast<const ModelDataRecord*>(FinisherOf(m_pFinishers, m_nFinishers, RecWord(pBin, 16)));
  // +402 bit 13 keeps this page's reading (the device has mailbox bins).
  const WORD wDevice = m_pdMain->wMailbox & kMailboxDevice;
  zv::bins::ApplyOutputBinChoice(*m_pdMain, wBin, zv::bins::OutputBinCapabilities(pBin, pFin),
                                 zv::bins::IsPlainOutputBin(pBin));
  // Only bit 13 goes back to its earlier value; the other mailbox bits stay as
  // ApplyOutputBinChoice left them.
  m_pdMain->wMailbox = static_cast<WORD>((m_pdMain->wMailbox & ~kMailboxDevice) | wDevice);
}

void CControlSetBasic2::UpdateMailboxButton() {
  if (!m_pdMain) return;
  const ModelDataRecord* pBin = CurrentBin();
  const WORD wType = RecWord(pBin, 14);
  if (IsMailboxBin(pBin)) {
    m_pdMain->wMailbox |= kMailboxIsBin;
    EnableDlgItem(m_hWnd, kMailboxButton);
  } else if (wType == 18) {
    EnableDlgItem(m_hWnd, kMailboxButton);
  } else {
    m_pdMain->wMailbox &= static_cast<WORD>(~kMailboxIsBin);
    DisableDlgItem(m_hWnd, kMailboxButton);
  }
}

// One usable bin of type 18 or of the mailbox kind is enough to show the button. The scan reads
// the table, not the list, so bins that FillDestinationList left out for their finisher count too.
void CControlSetBasic2::ShowMailboxButton() {
  if (!m_pdMain) return;
  bool bAny = false;
  for (INT i = 0; i < m_nOutputBins && !bAny; ++i) {
    if (!m_pOutputBins[i].pRecord || !m_pOutputBins[i].bFlag) continue;
    bAny = RecWord(m_pOutputBins[i].pRecord, 14) == 18 || IsMailboxBin(m_pOutputBins[i].pRecord);
  }
  m_bMailboxDevice = bAny ? 1 : 0;
  if (bAny)
    ShowDlgItem(m_hWnd, kMailboxButton);
  else
    HideDlgItem(m_hWnd, kMailboxButton);
  MarkMailboxDevice();
}

void CControlSetBasic2::MarkMailboxDevice() {
  if (m_pdMain && m_bMailboxDevice) m_pdMain->wMailbox |= kMailboxDevice;
}

// Word 22 of the bin record is the highest mailbox number; the dialog replaces zero or too large a
// value with its own maximum.
void CControlSetBasic2::OnMailboxSettings() {
  const ModelDataRecord* pBin = CurrentBin();
  if (!pBin || !m_pdMain) return;
  CMailboxDlg dlg(RecWord(pBin, 14), RecWord(pBin, 22));
  dlg.DoModal(m_hWnd, m_pdMain, m_pControlSets, m_pPanel);
}

// Works out only m_bCollateForced; RefreshCollate turns it into flags and control states. It first
// tries the direct reasons, then those that need disk storage.
void CControlSetBasic2::UpdateCollateForced() {
  m_bCollateForced = 0;
  if (!m_pdMain || !m_pPrinterSetup) return;
  const PDMAIN& m = *m_pdMain;
  const DWORD f = m.dwFlags;
  const ModelHeader h = Header();
  const WORD w184 = h.ModelClass();
  const DWORD opt = m_pPrinterSetup->dwOptionFlags;
  const DWORD storage = m.dwJobRetention;
  const bool bStorageOn = (storage & (1u << 20)) != 0;
  // The low 20 bits hold the mode and bit 20 the switch: 0x100003 means storage on with mode 3.
  const DWORD mode = storage & 0xFFFFFu;
  const ModelDataRecord* pBin = CurrentBin();
  const BYTE* pFin = FinisherOf(m_pFinishers, m_nFinishers, RecWord(pBin, 16));
  const bool bClass345 = w184 == 3 || w184 == 4 || w184 == 5;
  // Every element is evaluated before the loop starts, so each one must guard its own pointers and
  // cannot lean on an earlier test having failed.
  const bool tests[] = {
      CheckBufferingReq(m_pModelHeader, m_pdMain, m_pPrinterSetup),
      (m.Staple.wStaple & (1u << 9)) && !h.Has(model_header::kStapleKeepsCollation),
      (f & kDocFinisherOption) != 0,
      (f & kDocRotateSort) != 0,
      !h.Has(model_header::kMainTrayDelivery) && m_pDevMode && m_pDevMode->dmMediaType == 2 && (m.Interleave.dwFlags & 1u),
      h.Has(model_header::kMemoryStorage) && (opt & (1u << 2)) && bStorageOn && (mode == 1 || mode == 3),
      (f & kDocPoster) != 0,
      (m.Booklet.wFlags & 1u) != 0,
      m_pdMain->bPreview != 0,
      bClass345 && pFin && pFin[19] && RecWord(pBin, 14) == 34,
      m_pdMain->bBatchCopy == 1,
  };
  for (bool b : tests)
    if (b) {
      m_bCollateForced = 1;
      return;
    }
  // The remaining reasons need disk storage, plus either device storage or bit 1 of the option
  // flags.
  if (!h.Has(model_header::kDiskStorage) || (!h.Has(model_header::kDeviceStorage) && !(opt & (1u << 1)))) return;
  if (bClass345 && bStorageOn && mode != 8 && mode != 9) {
    m_bCollateForced = 1;
    return;
  }
  // Placed after the test for classes 3, 4 and 5, so this model flag does not lift the forcing
  // found there.
  if (h.Has(model_header::kNoForcedCollation)) return;
  // Bit 5 of the option flags picks the source: the job storage switch if set, otherwise bit 30 of
  // dwAltMode.
  m_bCollateForced = ((opt & (1u << 5)) ? bStorageOn : (m.JobStorage.dwAltMode & (1u << 30)) != 0) ? 1 : 0;
}

// Forcing sets kDocCollate itself, not just the check box. When the reason goes away, the bit
// keeps that value and the box is enabled for the user to change.
void CControlSetBasic2::RefreshCollate() {
  if (!m_pdMain) return;
  m_pdMain->dwFlags &= ~kDocCollateForced;
  UpdateCollateForced();
  if (m_bCollateForced) {
    m_pdMain->dwFlags |= kDocCollate | kDocCollateForced;
    CheckDlgButton(m_hWnd, kCollateCheck, BST_CHECKED);
    DisableDlgItem(m_hWnd, kCollateCheck);
  } else {
    CheckDlgButton(m_hWnd, kCollateCheck, (m_pdMain->dwFlags & kDocCollate) ? BST_CHECKED : BST_UNCHECKED);
    EnableDlgItem(m_hWnd, kCollateCheck);
  }
  // Runs once the collate bit is final, as do the settings list and the pictures below.
  zv::settings::AgreeCollate(m_pDevMode, m_pdMain);
  if (m_pPanel && m_pPanel->GetSettingsList())
    m_pPanel->GetSettingsList()->UpdateCollate((m_pdMain->dwFlags & kDocCollate) != 0,
                                               (m_pdMain->dwFlags & kDocReverse) != 0, nullptr);
  UpdateCollatePictures();
  for (const RECT* r : {&m_rcUncollatedPicture, &m_rcCollatedPicture, &m_rcCollatedReversePicture,
                        &m_rcUncollatedReversePicture})
    InvalidatePagePart(r, FALSE);
  RedrawPage();
  ApplyCopiesLimit();
}

// A limit of 0 in the header counts as 1. Copies are only ever lowered: with a limit of 99, 150
// becomes 99 in the member, the settings and the edit field, while 20 stays.
void CControlSetBasic2::ApplyCopiesLimit() {
  const WORD w176 = HeaderWord(176);
  m_nMaxCopies = w176 ? w176 : 1;
  // UDM_SETRANGE takes the maximum in the low word and the minimum in the high word.
  SendDlgItemMessageW(m_hWnd, kCopiesSpin, UDM_SETRANGE, 0, MAKELPARAM(m_nMaxCopies, 1));
  if (m_nCopies > m_nMaxCopies && m_pdMain) {
    m_nCopies = m_nMaxCopies;
    m_pdMain->wCopies = static_cast<WORD>(m_nMaxCopies);
    zv::settings::AgreeCopies(m_pDevMode, m_pdMain);
    SetDlgItemInt(m_hWnd, kCopiesEdit, static_cast<UINT>(m_nCopies), FALSE);
  }
}

// Answer 1 leaves the bit to the user, 2 forces it on, and other answers force it off. The check
// mark is not updated here; the callers set it from the bit afterwards.
void CControlSetBasic2::UpdateReverseOrder() {
  if (!m_pdMain) return;
  switch (IsReverseOrderAvailable()) {
    case 1: EnableDlgItem(m_hWnd, kReverseCheck); break;
    case 2:
      m_pdMain->dwFlags |= kDocReverse;
      DisableDlgItem(m_hWnd, kReverseCheck);
      break;
    default:
      m_pdMain->dwFlags &= ~kDocReverse;
      DisableDlgItem(m_hWnd, kReverseCheck);
      break;
  }
}

void CControlSetBasic2::HideCollateChecks() {
  HideDlgItem(m_hWnd, kCollateCheck);
  HideDlgItem(m_hWnd, kReverseCheck);
}
