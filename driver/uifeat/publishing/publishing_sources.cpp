// The four source lists of the Publishing tab (front cover 1128, back cover
// 61421, insert sheets 1337, backing sheets 1405): the media types that an
// installed source can hold, then the installed sources; the stored choice
// read from pdMain and selected; the reset of a section's choice and the
// rules of the two media codes that cannot be printed on.
#include <cstring>
#include <string>

#include "framework/model_header.h"
#include "framework/printer_data_api.h"
#include "platform/screen.h"
#include "platform/winuser.h"
#include "platform/winuser_combobox.h"
#include "publishing/publishing_tab.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

using namespace publishing;

namespace {

// The order here is the order of the pValue and pKind arrays in SelectSourceListItem and of the
// counters m_nMediaItems and m_nSourceItems. A new list needs the same place in all of them. Other
// ids give -1, which callers test before indexing.
INT ListIndex(INT nListId) {
  switch (nListId) {
    case kCoverSource: return 0;
    case kBackSource: return 1;
    case kInsertSource: return 2;
    case kOhpSource: return 3;
    default: return -1;
  }
}

// Copying through memcpy lets the word sit at any byte offset of the record without an alignment
// rule. In this code offset 12 is the id of the media type's text and offset 14 its code.
WORD MediaField(const CommonMediaTypeEntry& e, size_t offset) {
  WORD w = 0;
  std::memcpy(&w, e.abRecord + offset, sizeof(w));
  return w;
}

bool IsUnprintable(WORD w) { return w == kMediaUnprintableA || w == kMediaUnprintableB; }

// Used in two places that must agree: FillSourceList leaves the automatic medium out of the list
// for other classes, and AutoMediaCode does not choose it there.
bool PdlOffersAutoMedia(BYTE pdl) {
  switch (pdl) {
    case 0: case 1: case 2: case 3: case 4: case 7: case 11: case 13: return true;
    default: return false;
  }
}

}  // namespace

// The two tables are loaded independently, and one that fails is left as null with a count of 0,
// so loops over it do not run. The result is true only when both loaded. FillSourceList and
// LoadCoverSettings therefore ignore the result and go by the pointers and counts.
bool CControlSetPublishing2::LoadSourceTables() {
  CPrinterCommonData* pCommon = GetPrinterCommonData();
  if (!pCommon) return false;
  const bool bSources = pCommon->GetPaperSourceTable(&m_pPaperSources, &m_nPaperSources);
  if (!bSources) {
    m_pPaperSources = nullptr;
    m_nPaperSources = 0;
  }
  const bool bReassign = pCommon->GetBinReassignList(&m_pBinReassign, &m_nBinReassign);
  if (!bReassign) {
    m_pBinReassign = nullptr;
    m_nBinReassign = 0;
  }
  return bSources && bReassign;
}

bool CControlSetPublishing2::LoadMediaTypeTable() {
  CPrinterCommonData* pCommon = GetPrinterCommonData();
  if (pCommon && pCommon->GetMediaTypeTable(&m_pMediaTypes, &m_nMediaTypes)) return true;
  m_pMediaTypes = nullptr;
  m_nMediaTypes = 0;
  return false;
}

bool CControlSetPublishing2::LoadOutputBinTable() {
  CPrinterCommonData* pCommon = GetPrinterCommonData();
  if (pCommon && pCommon->GetOutputBinTable(&m_pOutputBins, &m_nOutputBins)) return true;
  m_pOutputBins = nullptr;
  m_nOutputBins = 0;
  return false;
}

// The code used when nothing is stored and by the reset. The automatic medium needs both the model
// feature and a PDL class that offers it; a class 5 job, for example, gets code 1 on any model.
WORD CControlSetPublishing2::AutoMediaCode() {
  return (ModelHeader(m_pModelHeader).Has(model_header::kAutoMediaCode290) && PdlOffersAutoMedia(PdlClass()))
             ? kMediaAuto
             : 1;
}

// Media types are added before sources, so m_nMediaItems is also the index of the first source
// item. SelectSourceListItem relies on that to tell a source from a medium with the same code.
// With 4 media types, the sources start at item 4.
void CControlSetPublishing2::FillSourceList(INT nListId) {
  const INT idx = ListIndex(nListId);
  HWND hPage = GetPageWindow();
  // Once InitPage has set m_bInitialized, this returns at once and leaves the list and its
  // counters as they were built.
  if (m_bInitialized || idx < 0 || !hPage || !m_pPrinterData) return;
  HWND hList = GetDlgItem(hPage, nListId);
  if (!hList) return;
  // 1.
  SendMessageW(hList, CB_RESETCONTENT, 0, 0);
  m_nMediaItems[idx] = m_nSourceItems[idx] = 0;
  LoadSourceTables();
  LoadMediaTypeTable();
  // The eligible test below takes bFlag as the sign that a source is installed, so the flags have
  // to be set from the installed options before the first item is considered.
  if (m_pPaperSources && m_pPrinterSetup)
    GetPrinterCommonData()->SetMediaSourceInstallFlag(m_pPaperSources, m_nPaperSources,
                                                      m_pPrinterSetup->dwInstalledOptions);
  // 2.
  auto eligible = [&](INT i) {
    if (!m_pPaperSources || !m_pPaperSources[i].bFlag || !m_pPaperSources[i].pRecord) return false;
    const WORD code = ReadMDField<WORD>(m_pPaperSources[i].pRecord, 14);
    if (code == kSourceAuto) return false;
    return !(nListId == kOhpSource && code == kSourceManual);
  };
  // Each item carries its code in the high word and its table index in the low word: code 5 at
  // index 2 becomes 0x00050002. CB_ADDSTRING returns a negative value on failure; the item is then
  // not counted, which keeps the counters equal to what the list holds.
  auto add = [&](const std::u16string& text, WORD code, INT index) {
    const LRESULT i = SendMessageW(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (i >= 0)
      SendMessageW(hList, CB_SETITEMDATA, static_cast<WPARAM>(i),
                   static_cast<LPARAM>((static_cast<DWORD>(code) << 16) | static_cast<WORD>(index)));
    return i >= 0;
  };
  // 3. The media types some eligible source can hold.
  LONG cxWidest = 0;
  if (m_bHasMediaTypes && m_pMediaTypes && m_nMediaTypes > 0) {
    WCHAR szCommon[400] = {};
    m_pPrinterData->GetString(2820, szCommon, 400, nullptr, 0);
    HDC hdc = GetDC(hList);
    for (INT t = 0; t < m_nMediaTypes; ++t) {
      bool bHeld = false;
      // The DWORD at offset 24 of a source record has one bit per media type index: a value of 5
      // means types 0 and 2. The t < 32 test keeps the shift within the 32 bits, so types from
      // index 32 on count as not held.
      for (INT s = 0; s < m_nPaperSources && !bHeld && t < 32; ++s)
        bHeld = eligible(s) && (ReadMDField<DWORD>(m_pPaperSources[s].pRecord, 24) & (1u << t));
      const WORD code = MediaField(m_pMediaTypes[t], 14);
      if (!bHeld || code == kMediaNeverListed) continue;
      if (code == kMediaAuto && !PdlOffersAutoMedia(PdlClass())) continue;
      WCHAR szName[400] = {};
      m_pPrinterData->GetOptionText(MediaField(m_pMediaTypes[t], 12), szName, sizeof(szName));
      // Ends the text even when the name fills the whole buffer, since it is read as a string on
      // the next line.
      szName[399] = 0;
      const std::u16string text = std::u16string(szCommon) + u" (" + szName + u")";
      if (!add(text, code, t)) continue;
      ++m_nMediaItems[idx];
      SIZE size{};
      if (hdc && GetTextExtentPoint32W(hdc, text.c_str(), static_cast<int>(text.size()), &size) && size.cx > cxWidest)
        cxWidest = size.cx;
    }
    if (hdc) ReleaseDC(hList, hdc);
  }
  // 4. The sources.
  for (INT s = 0; s < m_nPaperSources; ++s) {
    if (!eligible(s)) continue;
    WCHAR szName[400] = {};
    m_pPrinterData->GetString(ReadMDField<WORD>(m_pPaperSources[s].pRecord, 12), szName, 400, nullptr, 0);
    if (add(szName, ReadMDField<WORD>(m_pPaperSources[s].pRecord, 14), s)) ++m_nSourceItems[idx];
  }
  // 5.
  if (SendMessageW(hList, CB_GETDROPPEDWIDTH, 0, 0) < cxWidest)
    SendMessageW(hList, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(cxWidest), 0);
}

// Finds the item whose high word equals the section's stored code. If none matches, the first item
// is selected and written back into the section's value and kind, so that the members agree with
// what the list shows.
void CControlSetPublishing2::SelectSourceListItem(INT nListId) {
  const INT idx = ListIndex(nListId);
  HWND hPage = GetPageWindow();
  if (idx < 0 || !hPage) return;
  HWND hList = GetDlgItem(hPage, nListId);
  WORD* pValue[] = {&m_wCoverSel, &m_wBackCoverSel, &m_wInsertSel, &m_wOhpSel};
  INT* pKind[] = {&m_bCoverBySource, &m_bBackCoverBySource, &m_bInsertBySource, &m_bOhpBySource};
  const LRESULT n = SendMessageW(hList, CB_GETCOUNT, 0, 0);
  if (!m_bResetSelections) {
    // Media and source codes can have the same number. A choice by source therefore starts behind
    // the media items, while a choice by media starts at item 0 and meets the media first.
    const LRESULT first = *pKind[idx] == kBySource ? m_nMediaItems[idx] : 0;
    for (LRESULT i = first; i < n; ++i) {
      const DWORD data = static_cast<DWORD>(SendMessageW(hList, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
      if (HIWORD(data) == *pValue[idx]) {
        SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        return;
      }
    }
  }
  // Nothing matches: the first item, and the kind follows the page.
  if (n <= 0) return;
  SendMessageW(hList, CB_SETCURSEL, 0, 0);
  *pValue[idx] = HIWORD(static_cast<DWORD>(SendMessageW(hList, CB_GETITEMDATA, 0, 0)));
  *pKind[idx] = m_bHasMediaTypes ? kByMedia : kBySource;
}

// Looks the code up in the media table, loading the table on first need, and reports whether byte
// 17 of the record is not zero. An unknown code or a table that cannot be loaded gives false.
bool CControlSetPublishing2::IsMediaTwoSided(WORD wMedia) {
  if (!m_pMediaTypes) LoadMediaTypeTable();
  for (INT i = 0; m_pMediaTypes && i < m_nMediaTypes; ++i)
    if (MediaField(m_pMediaTypes[i], 14) == wMedia) return m_pMediaTypes[i].abRecord[17] != 0;
  return false;
}

// Unpacks the cover words of pdMain into the page's members; WriteBackState packs the same bits
// again, so a changed bit has to change in both. It also loads the source table when there is
// none, which the insert and backing sheet loaders count on.
void CControlSetPublishing2::LoadCoverSettings() {
  if (!m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  if (!m_pPaperSources) LoadSourceTables();
  m_bCover = (m.Cover.dwFlags & 1u) != 0;
  m_bFrontCoverOnly = m_bSavedFrontCoverOnly = (m.Cover.dwFlags & 2u) != 0;
  m_bFrontBackCover = m_bSavedFrontBackCover = (m.Cover.dwFlags & 4u) != 0;
  m_bPrintFrontOutside = m_bSavedFrontOutside = (m.Cover.dwPrintSides & (1u << 2)) != 0;
  m_bPrintFrontInside = m_bSavedFrontInside = (m.Cover.dwPrintSides & (1u << 3)) != 0;
  m_bPrintBackOutside = m_bSavedBackOutside = (m.Cover.dwPrintSides & (1u << 4)) != 0;
  m_bPrintBackInside = m_bSavedBackInside = (m.Cover.dwPrintSides & (1u << 5)) != 0;
  const bool bPages = m.Nup.wPagesPerSheet > 1;
  // An entry without a record counts as code 0 in this search, and 0 is also the answer when the
  // table is empty.
  auto firstSource = [&]() -> WORD {
    for (INT i = 0; i < m_nPaperSources; ++i) {
      const WORD code = m_pPaperSources[i].pRecord ? ReadMDField<WORD>(m_pPaperSources[i].pRecord, 14) : 0;
      if (code != kSourceAuto) return code;
    }
    return 0;
  };
  // Bit 0 of each word marks it as the one in use and the code sits above it: a source word of
  // 0x000B is marked and holds code 5. The source word is tested first, so it wins if both are
  // marked. With neither marked, the default is the automatic medium code or, without media lists,
  // the first source.
  auto read = [&](WORD wMedia, WORD wSource, WORD& wSel, INT& kind) {
    if (wSource & 1u) {
      wSel = m_bCover ? static_cast<WORD>(wSource >> 1) : kMediaAuto;
      kind = kBySource;
    } else if (wMedia & 1u) {
      wSel = (bPages && !m_bCover) ? kMediaAuto : static_cast<WORD>(wMedia >> 1);
      kind = kByMedia;
    } else if (m_bHasMediaTypes) {
      wSel = AutoMediaCode();
      kind = kByMedia;
    } else {
      wSel = firstSource();
      kind = kBySource;
    }
  };
  read(m.Cover.wMediaType, m.Cover.wSource, m_wCoverSel, m_bCoverBySource);
  // On other model families the back cover's code and kind keep their earlier values, and
  // WriteBackState leaves the back cover words alone as well.
  if (IsNewerModelFamily()) read(m.BackCover.wMediaType, m.BackCover.wSource, m_wBackCoverSel, m_bBackCoverBySource);
}

void CControlSetPublishing2::LoadInsertSettings() {
  if (!m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  m_bInsert = (m.Insert.dwFlags & 1u) != 0;
  m_bInsertPrintFront = m_bSavedInsertPrintFront = (m.Insert.dwFlags & 2u) != 0;
  m_bInsertPrintBack = m_bSavedInsertPrintBack = (m.Insert.dwFlags & 4u) != 0;
  // The stored list, up to its first 0.
  std::memset(m_nInsertPages, 0, sizeof(m_nInsertPages));
  // The array was cleared first, so everything after the last page number is 0. A full list of 50
  // has no closing 0, and readers must also stop at 50.
  for (INT i = 0; i < 50 && m.wInsertPages[i]; ++i) m_nInsertPages[i] = m.wInsertPages[i];
  if (m.Insert.wSource & 1u) {
    m_wInsertSel = m_bInsert ? static_cast<WORD>(m.Insert.wSource >> 1) : kMediaAuto;
    m_bInsertBySource = kBySource;
  } else if (m.Insert.wMediaType & 2u) {
    m_wInsertSel = (m.Nup.wPagesPerSheet > 1 || !m_bInsert) ? kMediaAuto : static_cast<WORD>(m.Insert.wMediaType >> 2);
    m_bInsertBySource = kByMedia;
  } else if (m_bHasMediaTypes) {
    m_wInsertSel = AutoMediaCode();
    m_bInsertBySource = kByMedia;
  } else {
    m_wInsertSel = 0;
    for (INT i = 0; i < m_nPaperSources; ++i) {
      const WORD code = m_pPaperSources[i].pRecord ? ReadMDField<WORD>(m_pPaperSources[i].pRecord, 14) : 0;
      if (code != kSourceAuto) {
        m_wInsertSel = code;
        break;
      }
    }
    m_bInsertBySource = kBySource;
  }
}

void CControlSetPublishing2::LoadOhpSettings() {
  if (!m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  m_bOhpInsert = (m.Interleave.dwFlags & 1u) != 0;
  m_bOhpPrint = m_bSavedOhpPrint = (m.Interleave.dwFlags & 2u) != 0;
  if (m.Interleave.wSource & 1u) {
    m_wOhpSel = m_bOhpInsert ? static_cast<WORD>(m.Interleave.wSource >> 1) : kMediaAuto;
    m_bOhpBySource = kBySource;
  } else if (m.Interleave.wMediaType & 1u) {
    m_wOhpSel = m_bOhpInsert ? static_cast<WORD>(m.Interleave.wMediaType >> 1) : kMediaAuto;
    m_bOhpBySource = kByMedia;
  } else if (m_bHasMediaTypes) {
    m_wOhpSel = AutoMediaCode();
    m_bOhpBySource = kByMedia;
  } else {
    m_wOhpSel = 0;
    for (INT i = 0; i < m_nPaperSources; ++i) {
      const WORD code = m_pPaperSources[i].pRecord ? ReadMDField<WORD>(m_pPaperSources[i].pRecord, 14) : 0;
      if (code != kSourceAuto) {
        m_wOhpSel = code;
        break;
      }
    }
    m_bOhpBySource = kBySource;
  }
}

// Each case first rewrites the words in pdMain, then has the loader read them back into the
// members, and selects the list item last. The selection uses the code and kind that the loader
// sets, so it cannot come earlier.
void CControlSetPublishing2::ResetSourceSelection(INT nListId) {
  if (!m_pdMain) return;
  PDMAIN& m = *m_pdMain;
  const WORD wAuto = AutoMediaCode();
  auto coverReset = [&](WORD& wMedia, WORD& wSource, WORD& wSel) {
    wSource = static_cast<WORD>(wSource & 1u);
    wMedia = static_cast<WORD>((wAuto << 1) | 1u);
    wSel = wAuto;
    // Front and back cover share these flags, so resetting either list switches the whole cover
    // off and goes back to front cover only: flags 5 become 2. The next line clears the four face
    // bits 2 to 5. Both must be done before LoadCoverSettings reads them.
    m.Cover.dwFlags = (m.Cover.dwFlags | 2u) & ~(4u | 1u);
    m.Cover.dwPrintSides &= ~(0xFu << 2);
    LoadCoverSettings();
    SelectSourceListItem(nListId);
  };
  switch (nListId) {
    case kCoverSource: coverReset(m.Cover.wMediaType, m.Cover.wSource, m_wCoverSel); return;
    case kBackSource: coverReset(m.BackCover.wMediaType, m.BackCover.wSource, m_wBackCoverSel); return;
    case kInsertSource:
      // Bit 0, which belongs to back printing, survives; the mark in bit 1 is set and the code
      // goes in from bit 2. Code 1 with bit 0 set gives 7.
      m.Insert.wMediaType = static_cast<WORD>((m.Insert.wMediaType & 3u) | 2u | (wAuto << 2));
      m.Insert.wSource = static_cast<WORD>(m.Insert.wSource & 1u);
      m_wInsertSel = wAuto;
      m.dwDeviceInsert &= ~2u;
      LoadInsertSettings();
      SelectSourceListItem(nListId);
      return;
    case kOhpSource:
      m.Interleave.wMediaType = static_cast<WORD>((wAuto << 1) | 1u);
      m.Interleave.wSource = static_cast<WORD>(m.Interleave.wSource & 1u);
      m_wOhpSel = wAuto;
      m.dwSeparator &= ~2u;
      LoadOhpSettings();
      // LoadOhpSettings sets this copy from the stored print bit, so it has to be cleared after
      // the load and not before.
      m_bSavedOhpPrint = false;
      SelectSourceListItem(nListId);
      return;
    default: SelectSourceListItem(nListId); return;
  }
}

bool CControlSetPublishing2::IsFrontCoverUnprintable() const { return IsUnprintable(m_wCoverSel); }
bool CControlSetPublishing2::IsBackCoverUnprintable() const { return IsUnprintable(m_wBackCoverSel); }

// Returns true when the section was locked. The sections are 0 for the covers, 1 for inserts and 2
// for backing sheets; any other number gives false. A section whose medium can be printed on is
// left as it is.
bool CControlSetPublishing2::LockUnprintableMediaOptions(INT nSection) {
  switch (nSection) {
    case 1:
      if (!m_bInsert || !IsUnprintable(m_wInsertSel)) return false;
      Disable(kInsertPrintLabel);
      // The saved copies have to be taken before the flags are cleared, or the user's print choice
      // would be lost.
      m_bSavedInsertPrintFront = m_bInsertPrintFront;
      m_bSavedInsertPrintBack = m_bInsertPrintBack;
      m_bInsertPrintFront = m_bInsertPrintBack = false;
      Check(kInsertPrintFront, false);
      Check(kInsertPrintBack, false);
      Disable(kInsertPrintFront);
      Disable(kInsertPrintBack);
      return true;
    case 2:
      if (m_wOhpSel == 0 || !IsUnprintable(m_wOhpSel)) return false;
      m_bSavedOhpPrint = m_bOhpPrint;
      m_bOhpPrint = false;
      Check(kOhpPrint, false);
      Disable(kOhpPrint);
      return true;
    case 0:
      // Both covers must have an unprintable medium, because the options locked here serve the
      // front and the back together. ResetOutputBinForMedia differs: there one such cover is
      // enough.
      if (!m_bCover || !IsUnprintable(m_wCoverSel) || !IsUnprintable(m_wBackCoverSel)) return false;
      Disable(kFacesLabel);
      m_bPrintFrontOutside = m_bPrintFrontInside = m_bPrintBackOutside = m_bPrintBackInside = false;
      for (INT id : {kFrontOutside, kFrontInside, kBackOutside, kBackInside, kFrontFacesLabel, kBackFacesLabel}) {
        Check(id, false);
        Disable(id);
      }
      return true;
    default: return false;
  }
}

// Sends the job to output bin 0 when the section's medium is unprintable and the current bin has
// code 21. Other bins are kept.
void CControlSetPublishing2::ResetOutputBinForMedia(INT nSection) {
  if (!m_pdMain) return;
  if (!m_pOutputBins) LoadOutputBinTable();
  bool bUnprintable = false;
  if (nSection == 0) bUnprintable = m_bCover && (IsUnprintable(m_wCoverSel) || IsUnprintable(m_wBackCoverSel));
  if (nSection == 1) bUnprintable = m_bInsert && IsUnprintable(m_wInsertSel);
  if (nSection == 2) bUnprintable = m_wOhpSel != 0 && IsUnprintable(m_wOhpSel);
  if (!bUnprintable) return;
  const WORD bin = m_pdMain->wOutputBin;
  // wOutputBin is an index into the bin table and comes from the stored settings, so it is checked
  // against the count before use. If the table could not be loaded, the bin stays as it is.
  if (!m_pOutputBins || bin >= m_nOutputBins || !m_pOutputBins[bin].pRecord) return;
  if (ReadMDField<WORD>(m_pOutputBins[bin].pRecord, 14) != 21) return;
  m_pdMain->wOutputBin = 0;
  CPanelDlg* pPanel = GetPanel(false);
  if (pPanel && pPanel->IsCreated())
    if (auto* pList = pPanel->GetSettingsList()) pList->UpdateDestination(0, m_pSettingRoot);
}
