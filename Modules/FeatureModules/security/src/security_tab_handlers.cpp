// The security tab's handlers: choosing, creating, saving, replacing and
// deleting definitions, the properties-dialog paths, the calibration sample,
// the enabling of the controls, and the page's commands and notifications
// (security_tab.h).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "framework/ctrlset_collection_api.h"
#include "framework/debug.h"
#include "framework/modeldata/record.h"
#include "framework/page_list.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/resource_handler.h"
#include "framework/ui/dialog_helpers.h"
#include "platform/commctrl.h"
#include "platform/commctrl_listview.h"
#include "platform/commctrl_toolbar.h"
#include "platform/commctrl_updown.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/window.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/screen.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_dialog.h"
#include "security/security_definition_store.h"
#include "security/security_dialogs.h"
#include "security/security_pkg.h"
#include "security/security_tab.h"
#include "security_dialog_support.h"

using namespace sectab;
using namespace zv::ui;

namespace {

// String resource numbers. The caption depends on the kind of definition: watermark messages go
// out under kStrCaption, ID-tracking messages under kStrTitle or kStrIdtCaption.
constexpr UINT kStrCaption = 8000;
constexpr UINT kStrTitle = 8200;
constexpr UINT kStrIdtCaption = 8202;
constexpr UINT kStrNone = 8015;
constexpr UINT kStrDefaultName = 8026;
constexpr UINT kStrReplace = 8027;
constexpr UINT kStrDelete = 8028;
constexpr UINT kStrNoLineSource = 8033;
constexpr UINT kStrSampleSent = 8031;
constexpr UINT kStrSampleCaption = 8135;
constexpr UINT kStrIdtDefault = 8226;
constexpr UINT kStrIdtReplace = 8227;
constexpr UINT kStrIdtDelete = 8228;
constexpr UINT kStrIdtSample1 = 8219;
constexpr UINT kStrIdtSample2 = 8220;
constexpr UINT kStrItemColumn = 8254;
constexpr UINT kStrValueColumn = 8255;
constexpr UINT kStrItemUser = 8279;
constexpr UINT kStrItemJob = 8274;
constexpr UINT kStrItemAddress = 8276;
// Only the first two ID-tracking names are rewritten from the resources when the list is filled.
// The checks that protect presets from being replaced or dropped go by kIDTrackingBuiltIns
// instead, so the two constants serve different rules.
constexpr size_t kIdtBuiltIns = 2;
// The item list shows at most this many characters of a text.
constexpr size_t kItemTextChars = 40;

// Copies at most N - 1 characters and zeroes all the rest, so the result is terminated and nothing
// of a longer earlier name stays behind it. With N = 4, "abcdef" becomes "abc" and a terminator. A
// null source gives an empty text.
template <size_t N>
void CopyWide(WCHAR (&dst)[N], LPCWSTR src) {
  size_t i = 0;
  for (; i + 1 < N && src && src[i]; ++i) dst[i] = src[i];
  for (; i < N; ++i) dst[i] = 0;
}

// Folds A to Z only. Letters outside ASCII are returned unchanged, so names that differ only in
// the case of an accented letter count as different.
WCHAR Lower(WCHAR c) { return (c >= u'A' && c <= u'Z') ? static_cast<WCHAR>(c - u'A' + u'a') : c; }

// Both texts must be non-null and terminated. The end is tested after the comparison, so a text
// that is a prefix of the other fails on the terminator and the loop never runs past the shorter
// one.
bool SameNoCase(LPCWSTR a, LPCWSTR b) {
  for (size_t i = 0;; ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
    if (!a[i]) return true;
  }
}

// The exact, case-sensitive comparison, used to pick the remembered name when a list is filled.
// Looking up a definition by name goes through SameNoCase instead.
bool Same(LPCWSTR a, LPCWSTR b) { return std::u16string(a) == std::u16string(b); }

// The two definition types are told apart only by the flag, so it must match what the pointer
// really refers to. Null gives an empty name, which lets callers compare without a test of their
// own.
LPCWSTR NameOf(const void* pDefinition, bool bIDTracking) {
  if (!pDefinition) return u"";
  return bIDTracking ? static_cast<const IDTrackingDefinition*>(pDefinition)->wszName
                     : static_cast<const SecurityWmarkDefinition*>(pDefinition)->wszName;
}

}  // namespace

// ---------------------------------------------------------------------------
// Names.

void ApiCtrlSetSecurityPkg::BuiltInName(INT nIndex, LPWSTR pszName) {
  // pszName must have room for kSPKGTextChars characters, because that many are copied whatever
  // the length of the name. An index outside 0 to 5 gives an empty name, which FillWatermarkCombo
  // takes as a sign to leave the stored name alone.
  WCHAR wide[260] = {};
  CHAR narrow[260] = {};
  const bool bJapanese = LanguageByte() == 17;
  switch (nIndex) {
    case 0:
    case 1:
      if (bJapanese && nIndex == 1) {
        LoadResString(8020, wide, narrow);
      } else {
        LoadResString(8016, wide, narrow);
        // Outside Japanese, definitions 0 and 1 share string 8016 and differ only by the number
        // added here: index 0 gets " 1" and index 1 gets " 2". In Japanese index 1 has its own
        // string, 8020, and no number is added.
        if (!bJapanese) {
          std::u16string s = wide;
          s += nIndex == 0 ? u" 1" : u" 2";
          CopyWide(reinterpret_cast<WCHAR(&)[260]>(wide), s.c_str());
        }
      }
      break;
    case 2:
      LoadResString(8017, wide, narrow);
      break;
    case 3:
      LoadResString(8019, wide, narrow);
      break;
    case 4:
      LoadResString(8180, wide, narrow);
      break;
    case 5:
      LoadResString(8181, wide, narrow);
      break;
    default:
      break;
  }
  // The resource buffer is longer than the part copied out, so the terminator is forced at the
  // last copied character; a long string is cut instead of being left open.
  wide[kSPKGTextChars - 1] = 0;
  std::memcpy(pszName, wide, kSPKGTextChars * sizeof(WCHAR));
}

// Fails with an empty text when the page or control is missing, the position is negative, or the
// text does not fit. Callers that ignore the result can therefore still read pszText.
bool ApiCtrlSetSecurityPkg::GetComboText(INT nCtrlId, INT nPosition, LPWSTR pszText, INT cch) {
  pszText[0] = 0;
  HWND h = m_hWnd ? GetDlgItem(m_hWnd, nCtrlId) : nullptr;
  if (!h || nPosition < 0) return false;
  const LRESULT n = SendMessageW(h, CB_GETLBTEXTLEN, static_cast<WPARAM>(nPosition), 0);
  // The length excludes the terminator, so a 260-character buffer takes at most 259 characters.
  // The check comes before CB_GETLBTEXT because that message is given no buffer size. A bad
  // position answers with a negative length.
  if (n < 0 || n >= cch) return false;
  SendMessageW(h, CB_GETLBTEXT, static_cast<WPARAM>(nPosition), reinterpret_cast<LPARAM>(pszText));
  return true;
}

// Relies on FindDefinitionIndex, so m_nSecurityType must already name the kind being created; with
// type 0 every candidate would look free. When all twenty names are taken, pszName keeps the base
// unchanged.
void ApiCtrlSetSecurityPkg::NewDefinitionName(LPWSTR pszName) {
  // pszName holds the base; the first free "%s_%02d" of 1 to 20 replaces it.
  WCHAR base[kSPKGTextChars] = {};
  CopyWide(base, pszName);
  for (int n = 1; n <= 20; ++n) {
    std::u16string name = base;
    // Three characters are reserved for the suffix, so the finished name still fits in kNameChars
    // and the name field can show all of it.
    if (name.size() > static_cast<size_t>(kNameChars) - 3) name.resize(static_cast<size_t>(kNameChars) - 3);
    // "_01" to "_20": two digits.
    name.push_back(u'_');
    name.push_back(static_cast<char16_t>(u'0' + n / 10));
    name.push_back(static_cast<char16_t>(u'0' + n % 10));
    if (FindDefinitionIndex(name.c_str()) < 0) {
      WCHAR out[kSPKGTextChars] = {};
      CopyWide(out, name.c_str());
      std::memcpy(pszName, out, sizeof(out));
      return;
    }
  }
}

// Looks only at the kind given by m_nSecurityType and ignores the case of ASCII letters. Returns
// the index in the name list, not a combo position, and -1 for a null name, an unknown name or
// type 0.
INT ApiCtrlSetSecurityPkg::FindDefinitionIndex(LPCWSTR pszName) {
  if (!pszName) return -1;
  if (m_nSecurityType == 1) {
    // Watermark names are fetched afresh from the store on each lookup, while the ID-tracking
    // branch trusts the list as it stands. After a change to the ID-tracking store,
    // RebuildNameLists has to run before the next lookup.
    m_swmNames.clear();
    if (m_pSWMStore) m_pSWMStore->CopyEntriesTo(&m_swmNames, 1);
    for (size_t i = 0; i < m_swmNames.size(); ++i)
      if (SameNoCase(NameOf(m_swmNames[i], false), pszName)) return static_cast<INT>(i);
  } else if (m_nSecurityType == 2) {
    for (size_t i = 0; i < m_idtNames.size(); ++i)
      if (SameNoCase(static_cast<LPCWSTR>(m_idtNames[i]), pszName)) return static_cast<INT>(i);
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Choosing and filling.

void ApiCtrlSetSecurityPkg::SelectDefinition(INT nPosition) {
  // The old pointer is dropped before anything else, so every early return leaves no current
  // definition instead of a stale one. Position 0 is the "none" entry, and a negative position is
  // treated in the same way.
  m_pCurrent = nullptr;
  if (nPosition <= 0) {
    m_bSecurityOn = false;
    return;
  }
  m_bSecurityOn = true;
  WCHAR text[260] = {};
  // An ID-tracking definition is chosen in the older layouts' own list.
  const INT nCombo = m_nSecurityType == 2 && GetDlgItem(m_hWnd, kIdtList) ? kIdtList : kDefinitions;
  if (IsNarrow()) {
    char narrow[260] = {};
    SendDlgItemMessageA(m_hWnd, nCombo, CB_GETLBTEXT, static_cast<WPARAM>(nPosition),
                        reinterpret_cast<LPARAM>(narrow));
    CopyStringToWide(narrow, text);
  } else {
    GetComboText(nCombo, nPosition, text, 260);
  }
  // The kind has to be known before a position means anything. FillWatermarkCombo and
  // OnDefinitionListChange set the type to 1 ahead of this call; without it the list falls back to
  // "none".
  if (m_nSecurityType == 0) {
    SendDlgItemMessageW(m_hWnd, kDefinitions, CB_SETCURSEL, 0, 0);
    return;
  }
  // Index 0 is the fallback: when no name in the list equals the chosen text, the first definition
  // is used.
  m_nCurrentIndex = 0;
  if (!m_pWorking) return;
  if (m_nSecurityType == 1) {
    // Maps the shown text back to a store index by name, because the combo is filled in reverse
    // order and begins with "none", so its positions are not store indexes. The loop does not stop
    // at a hit, so among equal names the highest index wins.
    for (size_t i = 0; i < m_swmNames.size(); ++i)
      if (SameNoCase(NameOf(m_swmNames[i], false), text)) m_nCurrentIndex = static_cast<INT>(i);
    CopyWide(m_pWorking->wszDefinitionName, m_nCurrentIndex < static_cast<INT>(m_swmNames.size())
                                                ? NameOf(m_swmNames[static_cast<size_t>(m_nCurrentIndex)], false)
                                                : text);
    m_pWorking->nSWMIndex = static_cast<DWORD>(m_nCurrentIndex);
    m_pWorking->nSecurityType = 1;
    if (m_pSWMStore) m_pCurrent = m_pSWMStore->GetEntry(m_nCurrentIndex);
  } else {
    for (size_t i = 0; i < m_idtNames.size(); ++i)
      if (SameNoCase(static_cast<LPCWSTR>(m_idtNames[i]), text)) m_nCurrentIndex = static_cast<INT>(i);
    CopyWide(m_pWorking->wszDefinitionName, text);
    m_pWorking->nIDTIndex = static_cast<DWORD>(m_nCurrentIndex);
    m_pWorking->nSecurityType = 2;
    if (m_pIDTStore) m_pCurrent = m_pIDTStore->GetEntry(m_nCurrentIndex);
  }
  if (!m_pCurrent) return;
  // The overprint bit of the printer setup overrides the definitions. When it is set, a chosen
  // watermark is switched to overprint; when it is clear, an ID-tracking definition in mode 3 goes
  // back to mode 0. Both changes are made in the current definition itself.
  const bool bSetupOverprint = SetupOverprintBit();
  if (m_nSecurityType == 1) {
    if (bSetupOverprint) m_pCurrent->Watermark()->bOverprint = 1;
    for (int k = 0; k < 3; ++k) {
      // These source kinds have a text that the page supplies, so it is renewed each time a
      // definition is chosen. Source 1 is left out because its text is typed by the user, and 0
      // because the line has no source. The helpers count lines from 1, hence k + 1.
      const DWORD s = m_pCurrent->Watermark()->nLineSource[k];
      if (s == 2 || s == 3 || s == 4 || s == 5 || s == 7 || s == 8 || s == 10) SetLineSourceText(k + 1, s);
    }
  } else {
    IDTrackingDefinition* d = m_pCurrent->IDTracking();
    if (!bSetupOverprint && d->wMode == 3) d->wMode = 0;
    for (int k = 0; k < 7; ++k) {
      const DWORD s = d->nItemKind[k];
      if (s == 2 || s == 3 || s == 4 || s == 5 || s == 7 || s == 8 || s == 10) SetItemSourceText(k + 1, s);
    }
    RefreshIDTrackingItems();
  }
}

void ApiCtrlSetSecurityPkg::FillWatermarkCombo() {
  HWND h = m_hWnd ? GetDlgItem(m_hWnd, kDefinitions) : nullptr;
  if (!h || !m_pWorking) return;
  // The name to select; a remembered image definition in English is found
  // in any language.
  WCHAR wanted[kSPKGTextChars] = {};
  CopyWide(wanted, m_pWorking->wszDefinitionName);
  if (m_pStrings) {
    for (WORD id : {WORD{8180}, WORD{8181}}) {
      WCHAR english[260] = {};
      m_pStrings->GetString(id, english, 260, nullptr, 1);
      if (english[0] && Same(english, wanted)) {
        WCHAR local[260] = {};
        CHAR narrow[260] = {};
        LoadResString(id, local, narrow);
        CopyWide(wanted, local);
        break;
      }
    }
  }
  if (!ResetDefinitionCombo(h)) return;
  INT nSelect = -1;
  INT nBuiltIn = -1;
  const INT nCount = static_cast<INT>(m_swmNames.size());
  // Runs from the last store index to the first, so built-in definitions, which have the lowest
  // indexes, end up at the bottom of the list. DeleteWatermark and UpdateControls recognise them
  // by that position, so the order here and those tests must change together.
  for (INT i = nCount - 1; i >= 0; --i) {
    auto* d = const_cast<SecurityWmarkDefinition*>(static_cast<const SecurityWmarkDefinition*>(m_swmNames[static_cast<size_t>(i)]));
    WCHAR name[kSPKGTextChars] = {};
    if (i < kWatermarkBuiltIns) {
      BuiltInName(i, name);
      // Built-in names are written back into the definition in the current language, so that later
      // lookups by the shown text find it. An empty name means that no resource text was loaded,
      // and the stored name is kept.
      if (name[0]) std::memcpy(d->wszName, name, sizeof(name));
    }
    CopyWide(name, d->wszName);
    const LRESULT pos = SendMessageW(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    if (pos < 0) return;
    // The store index travels with the item, since the position runs the other way round.
    SendMessageW(h, CB_SETITEMDATA, static_cast<WPARAM>(pos), static_cast<LPARAM>(i));
    if (Same(name, wanted)) nSelect = static_cast<INT>(pos);
    if (i < kWatermarkBuiltIns && static_cast<DWORD>(i) == m_pWorking->nSWMIndex) nBuiltIn = static_cast<INT>(pos);
  }
  // The remembered name wins. If it is not in the list, a built-in definition with the remembered
  // index is taken. If that fails too, or security is off, the choice is "none" at position 0.
  // Callers that want a definition selected must therefore set m_bSecurityOn and the name in
  // m_pWorking first.
  if (nSelect < 0) nSelect = nBuiltIn;
  if (nSelect < 0 || !m_bSecurityOn) nSelect = 0;
  SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(nSelect), 0);
  // SelectDefinition turns away type 0, so a remembered definition needs its type set before the
  // call.
  if (nSelect > 0 && m_nSecurityType == 0) m_nSecurityType = 1;
  SelectDefinition(nSelect);
  m_nLastSelected = nSelect;
}

// Common start for both lists. "None" goes in first, which is what makes position 0 mean no
// definition, and the name lists are rebuilt so that the caller fills the combo from the current
// store. False means the "none" entry could not be added.
bool ApiCtrlSetSecurityPkg::ResetDefinitionCombo(HWND h) {
  SendMessageW(h, CB_RESETCONTENT, 0, 0);
  WCHAR none[260] = {};
  CHAR noneA[260] = {};
  LoadResString(kStrNone, none, noneA);
  if (SendMessageW(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(none)) < 0) return false;
  RebuildNameLists();
  return true;
}

void ApiCtrlSetSecurityPkg::FillIDTrackingCombo() {
  // Only the older layouts carry the ID-tracking list.
  HWND h = m_hWnd ? GetDlgItem(m_hWnd, kIdtList) : nullptr;
  if (!h || !m_pWorking) return;
  WCHAR wanted[kSPKGTextChars] = {};
  CopyWide(wanted, m_pWorking->wszDefinitionName);
  if (!ResetDefinitionCombo(h)) return;
  INT nSelect = -1;
  INT nBuiltIn = -1;
  for (size_t i = 0; i < m_idtNames.size(); ++i) {
    // The name list points at each definition's name.
    auto* pName = const_cast<WCHAR*>(static_cast<const WCHAR*>(m_idtNames[i]));
    if (i < kIdtBuiltIns) {
      WCHAR local[260] = {};
      CHAR narrow[260] = {};
      LoadResString(i == 0 ? kStrIdtSample1 : kStrIdtSample2, local, narrow);
      // The preset's name is replaced only when the resource gave a text. The remainder of the
      // name is zeroed, as CopyWide would do, but through a plain pointer that carries no array
      // size.
      if (local[0]) {
        size_t k = 0;
        for (; k + 1 < kSPKGTextChars && local[k]; ++k) pName[k] = local[k];
        for (; k < kSPKGTextChars; ++k) pName[k] = 0;
      }
    }
    WCHAR name[kSPKGTextChars] = {};
    CopyWide(name, pName);
    const LRESULT pos = SendMessageW(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    if (pos < 0) return;
    SendMessageW(h, CB_SETITEMDATA, static_cast<WPARAM>(pos), static_cast<LPARAM>(i));
    // The first equal name is kept here, whereas FillWatermarkCombo keeps the last one it meets.
    if (nSelect < 0 && Same(name, wanted)) nSelect = static_cast<INT>(pos);
    if (i < kIdtBuiltIns && static_cast<DWORD>(i) == m_pWorking->nIDTIndex) nBuiltIn = static_cast<INT>(pos);
  }
  if (nSelect < 0) nSelect = nBuiltIn;
  if (nSelect < 0 || !m_bSecurityOn) nSelect = 0;
  SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(nSelect), 0);
  SelectDefinition(nSelect);
}

void ApiCtrlSetSecurityPkg::FillSecurityOptionCombo() {
  HWND h = m_hWnd ? GetDlgItem(m_hWnd, kSecurityOption) : nullptr;
  if (!h) return;
  SendMessageW(h, CB_RESETCONTENT, 0, 0);
  // The order of the string numbers fixes the positions: 8215 is item 0, 8216 item 1 and 8217 item
  // 2.
  for (UINT id : {8215u, 8216u, 8217u}) {
    WCHAR wide[260] = {};
    CHAR narrow[260] = {};
    LoadResString(id, wide, narrow);
    SendMessageW(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide));
  }
}

void ApiCtrlSetSecurityPkg::SelectComboItem(HWND hPage, INT nCtrlId, INT nPosition) {
  HWND h = hPage ? GetDlgItem(hPage, nCtrlId) : nullptr;
  if (!h) return;
  // A position past the end is ignored and the present selection stays. With three items, position
  // 3 does nothing. A position of -1 passes the test for a filled list and clears the selection.
  if (SendMessageW(h, CB_GETCOUNT, 0, 0) > nPosition) SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(nPosition), 0);
}

void ApiCtrlSetSecurityPkg::SetPageListText(LPCSTR pszText) {
  // The field's own change notice is not a user's typing.
  m_bPageListGuard = true;
  SetDlgItemTextA(m_hWnd, kPageList, pszText);
  m_bPageListGuard = false;
}

void ApiCtrlSetSecurityPkg::UpdatePageSelection() {
  if (!m_hWnd) return;
  // Without a working block the mode counts as 0.
  INT nMode = m_pWorking ? m_pWorking->nPageMode : 0;
  EnableDlgItem(m_hWnd, kPrintOntoLabel);
  EnableDlgItem(m_hWnd, kPrintOnto);
  HWND h = GetDlgItem(m_hWnd, kPrintOnto);
  const LRESULT n = h ? SendMessageW(h, CB_GETCOUNT, 0, 0) : 0;
  LRESULT found = -1;
  // The items carry the page mode as their data, so the mode is searched for and not used as a
  // position; the list may then hold fewer modes or another order.
  for (LRESULT i = 0; i < n; ++i)
    if (static_cast<INT>(SendMessageW(h, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == nMode) found = i;
  // The wanted mode is not offered, so the first item takes over. Its mode is written back to
  // m_pWorking, which keeps the stored choice equal to the one shown.
  if (found < 0 && n > 0) {
    found = 0;
    nMode = static_cast<INT>(SendMessageW(h, CB_GETITEMDATA, 0, 0));
    if (m_pWorking) m_pWorking->nPageMode = nMode;
  }
  if (h && found >= 0) SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
  if (nMode == 3 && m_pWorking) {
    char list[kPageListChars + 1] = {};
    // The stored list may fill its field without a terminator, so its length is taken with a
    // bound. The local buffer is one character longer and zeroed, which ends the text.
    std::memcpy(list, m_pWorking->szPageList,
                std::min<size_t>(strnlen(m_pWorking->szPageList, sizeof(m_pWorking->szPageList)), kPageListChars));
    SetPageListText(list);
    EnableDlgItem(m_hWnd, kPageList);
    EnableDlgItem(m_hWnd, kHint);
    SetFocus(GetDlgItem(m_hWnd, kPageList));
  } else {
    DisableDlgItem(m_hWnd, kPageList);
    DisableDlgItem(m_hWnd, kHint);
    SetPageListText("");
    // Clearing the field does not clear the stored list, because the guard in SetPageListText
    // makes the change notice return early. The list is therefore wiped here, so a mode other than
    // 3 carries no old pages.
    if (m_pWorking) std::memset(m_pWorking->szPageList, 0, sizeof(m_pWorking->szPageList));
  }
}

// ---------------------------------------------------------------------------
// New, save, replace, delete.

void ApiCtrlSetSecurityPkg::NewWatermark() {
  // Needs the watermark store, the page with its definition list, and the working block.
  // m_nSecurityType must be 1 on entry, or the search for a free name finds no clashes; OnCommand
  // sets it before calling.
  if (!m_pSWMStore || !m_hWnd || !GetDlgItem(m_hWnd, kDefinitions) || !m_pWorking) return;
  if (m_pSWMStore->GetCount() >= kWatermarksMax) return;
  // Only one unsaved definition can exist at a time, so an earlier one is settled first. Yes saves
  // it and starts again, No discards it without creating another, and Cancel leaves it pending.
  if (m_bNewPending) {
    const INT nAnswer = AskSavePending(MB_YESNOCANCEL);
    if (nAnswer == IDYES) {
      if (ValidateWatermark() && SaveWatermark() == 1) {
        m_bCorrectName = false;
        // Storing or replacing clears m_bNewPending, so this second pass goes past the question
        // and creates the new definition.
        NewWatermark();
      }
    } else if (nAnswer == IDNO) {
      DeleteWatermark(true);
    }
    return;
  }
  CSPKGSettings settings(PrinterData(), kSPKGKindWatermark);
  settings.SetWatermarkDefaults(PrinterData());
  SecurityWmarkDefinition* d = settings.GetWatermark();
  // The default name serves as the base for the numbering, so a second new definition with the
  // same base gets "_02" when "_01" is taken.
  NewDefinitionName(d->wszName);
  SecurityDefinitionNode* pHead = m_pSWMStore->GetHead();
  if (!pHead) return;
  std::memcpy(pHead->abDefinition, d, sizeof(SecurityWmarkDefinition));
  m_pCurrent = pHead;
  // These flags and the name in the working block must be set before FillWatermarkCombo: with
  // security off it would select "none", and without the name it would not find the new entry.
  m_bSecurityOn = true;
  m_pWorking->bSecurityOn = 1;
  m_nSecurityType = 1;
  if (!m_pSWMStore->AddSWMEntry(d, m_bClient ? 1 : 0)) return;
  RebuildNameLists();
  CopyWide(m_pWorking->wszDefinitionName, d->wszName);
  FillWatermarkCombo();
  // The pending definition is edited in the list entry the combo shows.
  SetFocus(GetDlgItem(m_hWnd, kDefinitions));
  RefreshFromDefinition();
  RepaintPreview(m_hWnd);
  // Set only after the lists have been filled and the entry chosen. From here on the unsaved
  // definition is taken to be at combo position 1, whatever the user selects next.
  m_bNewPending = true;
  m_nCurrentIndex = 1;
}

// Returns 1 when the definition may be saved and 0 after telling the user what is missing. Callers
// run it before SaveWatermark, which does not check for an empty name itself.
INT ApiCtrlSetSecurityPkg::ValidateWatermark() {
  if (!m_hWnd) return 1;
  WCHAR name[kNameChars + 1] = {};
  GetDlgItemTextW(m_hWnd, kName, name, kNameChars + 1);
  if (IsBlankText(name)) {
    MessageBoxW(m_hWnd, m_wszNoName, m_wszCheckCaption, MB_ICONWARNING);
    SetFocus(GetDlgItem(m_hWnd, kName));
    // Asks the name field's next EN_SETFOCUS notice in OnCommand to send a Tab key; the flag is
    // used up there.
    m_bTabOnFocus = true;
    return 0;
  }
  // Only definitions with nType 1 need text. They must have at least one line that is not blank
  // and at least one line whose source is not 0.
  if (m_pCurrent && m_nSecurityType == 1 && m_pCurrent->Watermark()->nType == 1) {
    const SecurityWmarkDefinition* d = m_pCurrent->Watermark();
    bool bEmpty = true, bNoSource = true;
    for (int k = 0; k < 3; ++k) {
      WCHAR line[kSPKGTextChars] = {};
      CopyWide(line, d->wszLine[k]);
      if (!IsBlankText(line)) bEmpty = false;
      if (d->nLineSource[k] != 0) bNoSource = false;
    }
    // The messages tell the two cases apart. With sources 1, 0, 0 and an empty first line, the
    // user is told that text is missing; with sources 0, 0, 0 the message is about the missing
    // line source.
    if (bEmpty || bNoSource) {
      if (!bNoSource) {
        MessageBoxW(m_hWnd, m_wszNoText, m_wszCheckCaption, MB_ICONWARNING);
      } else {
        ShowMessage(kStrNoLineSource, kStrCaption, MB_ICONWARNING);
      }
      const INT kEdits[3] = {kLine1, kLine2, kLine3};
      // Puts the user in the first line that takes typed text. When no line has source 1, the
      // focus stays where it is.
      for (int k = 0; k < 3; ++k)
        if (d->nLineSource[k] == 1) {
          SetFocus(GetDlgItem(m_hWnd, kEdits[k]));
          break;
        }
      return 0;
    }
  }
  return 1;
}

// Reads the name under which the entry is stored and the name now typed. pszListed must hold 260
// characters and pszTyped at least kNameChars + 1. Returns the combo's real position, even where
// the listed name comes from position 1.
INT ApiCtrlSetSecurityPkg::ReadDefinitionNames(LPWSTR pszListed, LPWSTR pszTyped) {
  const INT nPos = static_cast<INT>(SendDlgItemMessageW(m_hWnd, kDefinitions, CB_GETCURSEL, 0, 0));
  // By the time the user is asked to save a pending definition, the selection may already have
  // moved to another item. Its stored name is therefore read from position 1 and not from the
  // selection.
  GetComboText(kDefinitions, m_bNewPending ? 1 : nPos, pszListed, 260);
  GetDlgItemTextW(m_hWnd, kName, pszTyped, kNameChars + 1);
  pszTyped[kNameChars] = 0;
  return nPos;
}

// Writes the page's current definition over its own entry. The entry is found by the old, listed
// name and receives the typed one, so a rename happens in place and the number of definitions
// stays the same.
INT ApiCtrlSetSecurityPkg::StoreWatermark() {
  if (!m_pCurrent || !m_pSWMStore || !m_pWorking) return 0;
  WCHAR listed[260] = {}, typed[260] = {};
  const INT nPos = ReadDefinitionNames(listed, typed);
  SecurityWmarkDefinition copy{};
  std::memcpy(&copy, m_pCurrent->abDefinition, sizeof(copy));
  std::memset(copy.wszName, 0, sizeof(copy.wszName));
  CopyWide(copy.wszName, typed);
  SecurityDefinitionNode* pEntry = m_pSWMStore->FindEntry(listed);
  if (pEntry) {
    std::memcpy(pEntry->abDefinition, &copy, sizeof(copy));
    // On a client a stored definition becomes the user's own. Elsewhere the entry keeps the mark
    // it had.
    pEntry->bUser = m_bClient ? 1 : pEntry->bUser;
  }
  CopyWide(m_pWorking->wszDefinitionName, copy.wszName);
  m_bSecurityOn = true;
  m_pWorking->bSecurityOn = 1;
  FillWatermarkCombo();
  // FillWatermarkCombo has just selected the definition that was saved. The position the user was
  // on is restored, which may be another definition when saving was triggered by moving through
  // the list.
  if (nPos > 0) {
    SendDlgItemMessageW(m_hWnd, kDefinitions, CB_SETCURSEL, static_cast<WPARAM>(nPos), 0);
    SelectDefinition(nPos);
  }
  if (m_pSWMStore->GetCount() >= kWatermarksMax) DisableDlgItem(m_hWnd, kNew);
  m_bNewPending = false;
  m_bEdited = false;
  return 1;
}

// Returns 0 when there is nothing to save to or the user cancels, and 1 in all other cases,
// including a refused name. A caller that must know of a refusal looks at m_bCorrectName.
INT ApiCtrlSetSecurityPkg::SaveWatermark() {
  if (!m_pCurrent || !m_hWnd || !m_pSWMStore) return 0;
  WCHAR listed[260] = {}, typed[260] = {};
  const INT nPos = ReadDefinitionNames(listed, typed);
  const INT nIndex = FindDefinitionIndex(typed);
  // A clash exists only when the typed name belongs to another entry. If it equals the listed name
  // apart from ASCII case, the definition is simply being saved under its own name.
  if (nIndex >= 0 && !SameNoCase(typed, listed) && !IsBlankText(listed)) {
    SecurityDefinitionNode* pCurrentEntry = m_pSWMStore->FindEntry(listed);
    // A name may not be taken over when it belongs to a built-in, or, on a client, to a definition
    // that is not the user's. A client also may not do it from an entry that is not the user's
    // own, unless that entry is the pending one.
    const bool bProtected = nIndex < kWatermarkBuiltIns || (m_bClient && !m_pSWMStore->IsUserEntry(typed)) ||
                            (m_bClient && pCurrentEntry && !pCurrentEntry->bUser && !m_bNewPending);
    if (bProtected) {
      ShowMessage(kStrDefaultName, kStrCaption, MB_ICONWARNING);
      if (m_bNewPending) {
        CSPKGSettings settings(PrinterData(), kSPKGKindWatermark);
        settings.SetWatermarkDefaults(PrinterData());
        SecurityWmarkDefinition* d = settings.GetWatermark();
        // The entry keeps its listed name while the user corrects it.
        CopyWide(d->wszName, listed);
        if (SecurityDefinitionNode* pEntry = m_pSWMStore->FindEntry(listed))
          std::memcpy(pEntry->abDefinition, d, sizeof(SecurityWmarkDefinition));
        m_pCurrent = m_pSWMStore->FindEntry(listed);
      } else {
        // Chooses the stored entry again, and RefreshFromDefinition below then puts its name back
        // in place of the refused one.
        SelectDefinition(nPos);
      }
      RefreshFromDefinition();
      m_bCorrectName = true;
      return 1;
    }
    const INT nAnswer = ShowMessage(kStrReplace, kStrCaption, MB_ICONWARNING | MB_YESNOCANCEL);
    if (nAnswer == IDYES) {
      // nIndex is the entry whose name was typed and which will disappear, not the one being
      // edited.
      ReplaceWatermark(nIndex);
      DisableDlgItem(m_hWnd, kSave);
      m_bReplaced = true;
      return 1;
    }
    if (nAnswer == IDCANCEL) {
      // Cancel keeps the typed name and selects it, so that the next keystroke replaces it.
      SendDlgItemMessageW(m_hWnd, kName, EM_SETSEL, 0, -1);
      SetFocus(GetDlgItem(m_hWnd, kName));
      return 0;
    }
    WCHAR name[kSPKGTextChars] = {};
    CopyWide(name, m_pCurrent->Watermark()->wszName);
    // No means keep both definitions. The field must get the old name before StoreWatermark runs,
    // because that method reads the field again. For example, a pending "A_01" typed as "B" is
    // stored as "A_01", and "B" stays as it was.
    SetDlgItemTextW(m_hWnd, kName, listed[0] ? listed : name);
    if (m_bNewPending) StoreWatermark();
    return 1;
  }
  if (nIndex >= 0 || m_bNewPending || m_bEdited) StoreWatermark();
  DisableDlgItem(m_hWnd, kSave);
  m_bNewPending = false;
  m_bEdited = false;
  return 1;
}

// Gives the edited definition the name of another and removes that other one. If entry "A" is
// being edited and "B" is typed, the old "B" at nIndex goes and the entry of "A" takes over the
// name "B", so the store is one definition shorter.
void ApiCtrlSetSecurityPkg::ReplaceWatermark(INT nIndex) {
  if (!m_pCurrent || !m_pSWMStore || !m_pWorking) return;
  WCHAR listed[260] = {}, typed[260] = {};
  ReadDefinitionNames(listed, typed);
  SecurityWmarkDefinition copy{};
  std::memcpy(&copy, m_pCurrent->abDefinition, sizeof(copy));
  std::memset(copy.wszName, 0, sizeof(copy.wszName));
  CopyWide(copy.wszName, typed);
  // The contents were copied above, since the pointer must not be used once entries are being
  // removed.
  m_pCurrent = nullptr;
  m_pSWMStore->RemoveEntry(nIndex);
  // The edited entry is looked up by name after the removal, because removing an entry can shift
  // the indexes behind it.
  SecurityDefinitionNode* pEntry = m_pSWMStore->FindEntry(listed);
  if (pEntry) {
    std::memcpy(pEntry->abDefinition, &copy, sizeof(copy));
    if (m_bClient) pEntry->bUser = 1;
  }
  RebuildNameLists();
  CopyWide(m_pWorking->wszDefinitionName, copy.wszName);
  m_pSWMStore->SaveSWMList();
  FillWatermarkCombo();
  RefreshFromDefinition();
  RepaintPreview(m_hWnd);
  UpdateControls(m_hWnd, true);
  // The list is shorter now, so the remembered position is read back from the combo.
  m_nLastSelected = static_cast<INT>(SendDlgItemMessageW(m_hWnd, kDefinitions, CB_GETCURSEL, 0, 0));
  m_bNewPending = false;
  m_bEdited = false;
}

void ApiCtrlSetSecurityPkg::ResetWorkingBlock() {
  if (!m_pWorking) return;
  // Both texts are cleared whole, so nothing of an old page list or name remains in the working
  // block. The indexes become 0, which is also a valid definition index; callers set bSecurityOn
  // to say whether it counts.
  std::memset(m_pWorking->szPageList, 0, sizeof(m_pWorking->szPageList));
  std::memset(m_pWorking->wszDefinitionName, 0, sizeof(m_pWorking->wszDefinitionName));
  m_pWorking->nSecurityType = m_pWorking->nPageMode = m_pWorking->bSecurityOn = m_pWorking->bPrintOnCover = 0;
  m_pWorking->dwReserved = m_pWorking->nSWMIndex = m_pWorking->nIDTIndex = 0;
}

// With bSilent it discards the unsaved definition without asking; otherwise it deletes the
// selected one after a question. Built-in definitions and those with an image in the driver folder
// are not removed.
void ApiCtrlSetSecurityPkg::DeleteWatermark(bool bSilent) {
  if (!m_pSWMStore || !m_hWnd) return;
  if (m_pSWMStore->GetCount() == 0) {
    UpdateControls(m_hWnd, true);
    return;
  }
  const INT nCount = static_cast<INT>(SendDlgItemMessageW(m_hWnd, kDefinitions, CB_GETCOUNT, 0, 0));
  // The pending definition is taken from position 1, since the selection may have moved by now.
  // The name to delete comes from m_pCurrent, which still refers to it.
  const INT nPos = bSilent ? 1 : static_cast<INT>(SendDlgItemMessageW(m_hWnd, kDefinitions, CB_GETCURSEL, 0, 0));
  // The last kWatermarkBuiltIns positions are the built-ins. If that constant were 6, a combo of
  // nine items would have "none" at 0, deletable definitions at 1 and 2, and built-ins from 9 - 6
  // = 3 on.
  if (!m_pCurrent || m_pCurrent->Watermark()->bImageInDriverFolder || nPos <= 0 ||
      nPos >= nCount - kWatermarkBuiltIns)
    return;
  if (!bSilent && ShowMessage(kStrDelete, kStrCaption, MB_ICONWARNING | MB_YESNO) != IDYES) {
    UpdateControls(m_hWnd, true);
    return;
  }
  WCHAR name[kSPKGTextChars] = {};
  CopyWide(name, m_pCurrent->Watermark()->wszName);
  m_pCurrent = nullptr;
  m_pSWMStore->RemoveEntryByName(name);
  RebuildNameLists();
  // Decides where the refill lands. After a confirmed deletion security is off, so the choice is
  // "none". After a silent one it stays on, and with the name cleared and nSWMIndex at 0 the
  // fallback is the built-in of index 0.
  m_bSecurityOn = bSilent;
  ResetWorkingBlock();
  // ResetWorkingBlock has just set this to 0, so the silent case has to turn it on again
  // afterwards.
  if (m_pWorking) m_pWorking->bSecurityOn = bSilent ? 1 : 0;
  m_nCurrentIndex = 0;
  m_nSecurityType = 0;
  if (!bSilent) m_nLastSelected = 0;
  FillWatermarkCombo();
  // FillWatermarkCombo has set m_nLastSelected anew, so this is a position in the shortened list
  // and not the one remembered before the deletion.
  if (bSilent && m_nLastSelected > 0) {
    m_nSecurityType = 1;
    SendDlgItemMessageW(m_hWnd, kDefinitions, CB_SETCURSEL, static_cast<WPARAM>(m_nLastSelected), 0);
    SelectDefinition(m_nLastSelected);
  }
  RepaintPreview(m_hWnd);
  m_bNewPending = false;
  m_bEdited = false;
  SetFocus(GetDlgItem(m_hWnd, kDefinitions));
  RefreshFromDefinition();
  UpdateControls(m_hWnd, true);
}

void ApiCtrlSetSecurityPkg::PrintSample() {
  if (!m_pCurrent || m_nSecurityType != 1 || !PrinterData()) return;
  // The sample is the engine's calibration job, run by a feature set made
  // for the call.
  INT nDone = 0;
  {
    CSecurityPkg pkg;
    nDone = pkg.PrintCalibrationSample(PrinterData(), m_pCurrent->Watermark(), static_cast<INT>(m_dwContrast),
                                       static_cast<INT>(m_dwShading));
  }
  // The message that the sample was sent appears only when the print call reports success.
  if (!nDone) return;
  WCHAR text[260] = {}, caption[260] = {};
  CHAR textA[260] = {}, captionA[260] = {};
  LoadResString(kStrSampleSent, text, textA);
  LoadResString(kStrSampleCaption, caption, captionA);
  MessageBoxW(m_hWnd, text, caption, MB_OK);
}

// ---------------------------------------------------------------------------
// The properties-dialog paths (the Edit button of the older layouts; the
// dialogs themselves are placeholders that answer Cancel).

INT ApiCtrlSetSecurityPkg::EditWatermark(const CSPKGSettings* pSettings, LPCWSTR pszOldName) {
  // pSettings is given when the dialog is opened again on what the user typed; without it the
  // current definition is edited. pszOldName carries the name from before the first edit through
  // all repeats. Returns 0 when the dialog is cancelled.
  if (!pSettings && !m_pCurrent) {
    UpdateControls(m_hWnd, true);
    return 1;
  }
  // The dialog receives the address of this pointer and can change it. Everything after DoModal
  // therefore reads and deletes whatever pEdit then holds.
  auto* pEdit = new CSPKGSettings(PrinterData(), kSPKGKindWatermark);
  if (pSettings)
    *pEdit = *pSettings;
  else
    std::memcpy(pEdit->GetWatermark(), m_pCurrent->abDefinition, sizeof(SecurityWmarkDefinition));
  WCHAR oldName[kSPKGTextChars] = {};
  CopyWide(oldName, pszOldName ? pszOldName : pEdit->GetWatermark()->wszName);
  secpreview::g_bRedrawWatermarkPreview = true;
  CSecurityWmarkPropertiesDlg dlg(PrinterData(), m_pHost, m_hWnd, m_hModule, 1, UIManager(), m_pDevMode, m_pMain,
                                  &pEdit);
  if (!dlg.DoModal()) {
    delete pEdit;
    UpdateControls(m_hWnd, true);
    return 0;
  }
  // Old and new name decide the outcome. An unknown new name adds a definition, the same entry is
  // updated in place, a protected name is refused, and any other entry is replaced only if the
  // user agrees. Both lookups need m_nSecurityType to be 1.
  const INT nOld = FindDefinitionIndex(oldName);
  const INT nNew = FindDefinitionIndex(pEdit->GetWatermark()->wszName);
  if (nNew == -1) {
    // Renaming a custom definition drops the old entry, while the first six stay beside the new
    // one. An entry at index 7 is replaced by its renamed form; one at index 3 remains.
    if (nOld > 5) DropWatermark(nOld);
    m_pSWMStore->AddSWMEntry(pEdit->GetWatermark(), m_bClient ? 1 : 0);
    RebuildNameLists();
    CopyWide(m_pWorking->wszDefinitionName, pEdit->GetWatermark()->wszName);
    FillWatermarkCombo();
    RepaintPreview(m_hWnd);
    m_pSWMStore->SaveSWMList();
  } else if (nNew == nOld) {
    if (m_pCurrent) std::memcpy(m_pCurrent->abDefinition, pEdit->GetWatermark(), sizeof(SecurityWmarkDefinition));
    RepaintPreview(m_hWnd);
    m_pSWMStore->SaveSWMList();
  } else if (nNew < kWatermarkBuiltIns || (m_bClient && !m_pSWMStore->IsUserEntry(pEdit->GetWatermark()->wszName))) {
    ShowMessage(kStrDefaultName, kStrCaption, MB_ICONWARNING);
    // Opens the dialog again with the refused input so that nothing typed is lost. The nested call
    // works on a copy of its own, so pEdit is still this call's to delete.
    const INT r = EditWatermark(pEdit, oldName);
    delete pEdit;
    return r;
  } else if (ShowMessage(kStrReplace, kStrCaption, MB_ICONWARNING | MB_OKCANCEL) == IDOK) {
    DropWatermark(nNew);
    m_pSWMStore->AddSWMEntry(pEdit->GetWatermark(), m_bClient ? 1 : 0);
    RebuildNameLists();
    CopyWide(m_pWorking->wszDefinitionName, pEdit->GetWatermark()->wszName);
    FillWatermarkCombo();
    RepaintPreview(m_hWnd);
    m_pSWMStore->SaveSWMList();
  } else {
    const INT r = EditWatermark(pEdit, oldName);
    delete pEdit;
    return r;
  }
  delete pEdit;
  UpdateControls(m_hWnd, true);
  return 1;
}

INT ApiCtrlSetSecurityPkg::RetryWatermark(const CSPKGSettings* pSettings, LPCWSTR pszOldName) {
  return EditWatermark(pSettings, pszOldName);
}

void ApiCtrlSetSecurityPkg::AddIDTracking() {
  if (!m_pIDTStore) return;
  auto* pEdit = new CSPKGSettings(PrinterData(), kSPKGKindIDTracking);
  // The new definition starts as a copy of the current one, or of the store's first entry when
  // none is current. With neither, the constructor's values remain.
  SecurityDefinitionNode* pSource = m_pCurrent ? m_pCurrent : m_pIDTStore->GetEntry(0);
  if (pSource) std::memcpy(pEdit->GetIDTracking(), pSource->abDefinition, sizeof(IDTrackingDefinition));
  secpreview::g_bIDTrackingPreviewChanged = true;
  // On OK the dialog hands back a new definition; the copy given to it
  // stays ours as well.
  std::unique_ptr<CSPKGSettings> pGiven(pEdit);
  CSecurityIDTrackPropertiesDlg dlg(PrinterData(), m_pHost, m_hWnd, m_hModule, 0, UIManager(), m_pDevMode, m_pMain,
                                    &pEdit);
  const bool bAccepted = dlg.DoModal();
  // If the dialog left the pointer alone, both variables refer to one object, and releasing it
  // here leaves the delete below as the only one. If the dialog put in another object, pGiven
  // frees the first and the delete frees the second.
  if (pEdit == pGiven.get()) pGiven.release();
  if (bAccepted) FileNewIDTracking(pEdit, nullptr);
  delete pEdit;
  UpdateControls(m_hWnd, true);
}

// Files a definition made in the dialog under a name of its own: a new
// name is appended, a custom one replaced when the user agrees; a refused
// name opens the dialog again on what was typed.
void ApiCtrlSetSecurityPkg::FileNewIDTracking(CSPKGSettings* pEdit, LPCWSTR pszOldName) {
  // Expects m_nSecurityType to be 2, since the lookup goes by it. A refused name leads to
  // RetryIDTracking, which calls back here after OK; the two alternate until the name is accepted
  // or the dialog is cancelled.
  const INT n = FindDefinitionIndex(pEdit->GetIDTracking()->wszName);
  if (n < 0) {
    m_pIDTStore->AddIDTEntry(pEdit->GetIDTracking(), m_bClient ? 1 : 0);
    RebuildNameLists();
    // The name and the security flags come before the refill, because FillIDTrackingCombo selects
    // by that name and goes to "none" while security is off.
    CopyWide(m_pWorking->wszDefinitionName, pEdit->GetIDTracking()->wszName);
    m_bSecurityOn = true;
    m_pWorking->bSecurityOn = 1;
    FillIDTrackingCombo();
    RefreshIDTrackingItems();
    RepaintPreview(m_hWnd);
    m_pIDTStore->SaveIDTList();
  } else if (n < kIDTrackingBuiltIns || (m_bClient && !m_pIDTStore->IsUserEntry(pEdit->GetIDTracking()->wszName))) {
    ShowMessage(kStrIdtDefault, kStrTitle, MB_ICONWARNING);
    RetryIDTracking(pEdit, pszOldName);
  } else if (ShowMessage(kStrIdtReplace, kStrTitle, MB_ICONWARNING | MB_OKCANCEL) == IDOK) {
    DropIDTracking(n);
    m_pIDTStore->AddIDTEntry(pEdit->GetIDTracking(), m_bClient ? 1 : 0);
    RebuildNameLists();
    m_pIDTStore->SaveIDTList();
  } else {
    std::memset(m_pWorking->wszDefinitionName, 0, sizeof(m_pWorking->wszDefinitionName));
    RetryIDTracking(pEdit, pszOldName);
  }
}

// Removes a definition from the store; the page lets go of it first when
// it is the one shown.
// Removes a stored watermark; the page lets go of it first when it is the
// one shown.
void ApiCtrlSetSecurityPkg::DropWatermark(INT nIndex) {
  if (m_pCurrent && m_pCurrent == m_pSWMStore->GetEntry(nIndex)) m_pCurrent = nullptr;
  m_pSWMStore->RemoveEntry(nIndex);
}

void ApiCtrlSetSecurityPkg::DropIDTracking(INT nIndex) {
  if (m_pCurrent && m_pCurrent == m_pIDTStore->GetEntry(nIndex)) m_pCurrent = nullptr;
  m_pIDTStore->RemoveEntry(nIndex);
}

// Runs the dialog in edit mode on a copy, which holds the edited definition
// after OK; a cancelled dialog leaves the page's controls refreshed.
bool ApiCtrlSetSecurityPkg::EditIDTrackingCopy(CSPKGSettings* pEdit) {
  // The argument 1 selects edit mode. Callers pass the address of an object of their own and read
  // that object after OK, unlike AddIDTracking, which passes 0 and takes the result from the
  // pointer.
  CSecurityIDTrackPropertiesDlg dlg(PrinterData(), m_pHost, m_hWnd, m_hModule, 1, UIManager(), m_pDevMode, m_pMain,
                                    &pEdit);
  if (dlg.DoModal()) return true;
  UpdateControls(m_hWnd, true);
  return false;
}

INT ApiCtrlSetSecurityPkg::RetryIDTracking(const CSPKGSettings* pSettings, LPCWSTR pszOldName) {
  // Returns 0 when there is no store or the dialog is cancelled, and 1 once the edited copy has
  // gone through FileNewIDTracking, whatever came of it there.
  if (!m_pIDTStore) return 0;
  CSPKGSettings edit(PrinterData(), kSPKGKindIDTracking);
  if (pSettings)
    edit = *pSettings;
  else if (m_pCurrent)
    std::memcpy(edit.GetIDTracking(), m_pCurrent->abDefinition, sizeof(IDTrackingDefinition));
  WCHAR oldName[kSPKGTextChars] = {};
  // The old name is copied before the dialog runs, since the name in the edited object can change
  // there.
  CopyWide(oldName, pszOldName ? pszOldName : edit.GetIDTracking()->wszName);
  // The accepted copy is filed as a new definition would be.
  if (!EditIDTrackingCopy(&edit)) return 0;
  FileNewIDTracking(&edit, oldName);
  UpdateControls(m_hWnd, true);
  return 1;
}

INT ApiCtrlSetSecurityPkg::EditIDTracking(const CSPKGSettings* pSettings, LPCWSTR pszOldName) {
  // With nothing to edit, the controls are refreshed and the call counts as done. Only a cancelled
  // dialog returns 0.
  if (!m_pIDTStore || (!pSettings && !m_pCurrent)) {
    UpdateControls(m_hWnd, true);
    return 1;
  }
  CSPKGSettings edit(PrinterData(), kSPKGKindIDTracking);
  if (pSettings)
    edit = *pSettings;
  else
    std::memcpy(edit.GetIDTracking(), m_pCurrent->abDefinition, sizeof(IDTrackingDefinition));
  WCHAR oldName[kSPKGTextChars] = {};
  CopyWide(oldName, pszOldName ? pszOldName : edit.GetIDTracking()->wszName);
  secpreview::g_bIDTrackingPreviewChanged = true;
  if (!EditIDTrackingCopy(&edit)) return 0;
  const IDTrackingDefinition* d = edit.GetIDTracking();
  // The same four outcomes as for watermarks: a new name, the same entry, a protected name, or
  // another entry to be replaced.
  const INT nOld = FindDefinitionIndex(oldName);
  const INT nNew = FindDefinitionIndex(d->wszName);
  if (nNew == -1) {
    // Renamed: a custom definition gives way to the renamed one, a preset
    // stays beside it.
    if (nOld >= kIDTrackingBuiltIns) DropIDTracking(nOld);
    m_pIDTStore->AddIDTEntry(d, m_bClient ? 1 : 0);
    RebuildNameLists();
    CopyWide(m_pWorking->wszDefinitionName, d->wszName);
    // DropIDTracking may have cleared the pointer, and FillIDTrackingCombo returns early on a page
    // without the ID-tracking list. Setting it here gives RefreshIDTrackingItems the renamed
    // definition in that case too.
    m_pCurrent = m_pIDTStore->FindEntry(d->wszName);
    FillIDTrackingCombo();
    RefreshIDTrackingItems();
    RepaintPreview(m_hWnd);
    m_pIDTStore->SaveIDTList();
  } else if (nNew == nOld) {
    if (SecurityDefinitionNode* pNode = m_pIDTStore->GetEntry(nOld))
      std::memcpy(pNode->abDefinition, d, sizeof(IDTrackingDefinition));
    RefreshIDTrackingItems();
    RepaintPreview(m_hWnd);
    m_pIDTStore->SaveIDTList();
  } else if (nNew < kIDTrackingBuiltIns || (m_bClient && !m_pIDTStore->IsUserEntry(d->wszName))) {
    ShowMessage(kStrIdtDefault, kStrIdtCaption, MB_ICONWARNING);
    // The nested call copies its settings before the dialog opens, so handing it this call's local
    // object is fine. The old name is passed on, so a rename is still measured against the
    // original entry.
    return EditIDTracking(&edit, oldName);
  } else if (ShowMessage(kStrIdtReplace, kStrIdtCaption, MB_ICONWARNING | MB_OKCANCEL) == IDOK) {
    DropIDTracking(nNew);
    m_pIDTStore->AddIDTEntry(d, m_bClient ? 1 : 0);
    RebuildNameLists();
    CopyWide(m_pWorking->wszDefinitionName, d->wszName);
    FillIDTrackingCombo();
    RefreshIDTrackingItems();
    RepaintPreview(m_hWnd);
    m_pIDTStore->SaveIDTList();
  } else {
    return EditIDTracking(&edit, oldName);
  }
  UpdateControls(m_hWnd, true);
  return 1;
}

void ApiCtrlSetSecurityPkg::RemoveIDTracking() {
  if (!m_pIDTStore || !m_hWnd) return;
  if (m_pIDTStore->GetCount() == 0) {
    UpdateControls(m_hWnd, true);
    return;
  }
  SecurityDefinitionNode* pEntry = m_pIDTStore->GetEntry(m_nCurrentIndex);
  // ID-tracking presets are recognised by a flag in the definition, not by their place in the list
  // as watermarks are.
  if (!pEntry || pEntry->IDTracking()->bBuiltIn) return;
  if (ShowMessage(kStrIdtDelete, kStrIdtCaption, MB_ICONWARNING | MB_YESNOCANCEL) == IDYES) {
    m_pCurrent = nullptr;
    m_pIDTStore->RemoveEntry(m_nCurrentIndex);
    RebuildNameLists();
    m_bSecurityOn = true;
    if (m_pWorking) {
      m_pWorking->bSecurityOn = 1;
      std::memset(m_pWorking->wszDefinitionName, 0, sizeof(m_pWorking->wszDefinitionName));
    }
    m_nCurrentIndex = 0;
    FillIDTrackingCombo();
    RefreshIDTrackingItems();
    RepaintPreview(m_hWnd);
    m_pIDTStore->SaveIDTList();
  }
  UpdateControls(m_hWnd, true);
}

void ApiCtrlSetSecurityPkg::ShowIDTrackingGroup() {
  for (INT id : {kIdtGroupLabel, kIdtGroupLine, kIdtItems}) ShowDlgItem(m_hWnd, id);
}

void ApiCtrlSetSecurityPkg::HideIDTrackingGroup() {
  for (INT id : {kIdtGroupLabel, kIdtGroupLine, kIdtItems}) HideDlgItem(m_hWnd, id);
}

// Returns false when the page has no item list or the pictures cannot be made; in both cases the
// members stay as they were.
bool ApiCtrlSetSecurityPkg::CreateItemImageList() {
  HWND hList = m_hWnd ? GetDlgItem(m_hWnd, kIdtItems) : nullptr;
  if (!hList) return false;
  HIMAGELIST hImages = secui::CreateItemStateImages(m_hModule, 3);
  if (!hImages) return false;
  // State pictures are numbered from 1 in a list view, because 0 means no picture. Picture 0 of
  // the image list is therefore state 1, and picture 3 is state 4.
  for (INT i = 0; i < 4; ++i) m_anItemStates[i] = i + 1;
  // The list view owns its state pictures from here on.
  auto hOld = reinterpret_cast<HIMAGELIST>(
      SendMessageW(hList, LVM_SETIMAGELIST, LVSIL_STATE, reinterpret_cast<LPARAM>(hImages)));
  // The message returns the list that was set before. It is destroyed here because the view no
  // longer uses it; the comparison keeps the new one from being destroyed if both are the same.
  if (hOld && hOld != hImages) ImageList_Destroy(hOld);
  m_hItemImages = hImages;
  return true;
}

void ApiCtrlSetSecurityPkg::InsertItemColumns() {
  HWND hList = m_hWnd ? GetDlgItem(m_hWnd, kIdtItems) : nullptr;
  if (!hList) return;
  const UINT ids[2] = {kStrItemColumn, kStrValueColumn};
  for (INT i = 0; i < 2; ++i) {
    WCHAR text[260] = {};
    CHAR narrow[260] = {};
    LoadResString(ids[i], text, narrow);
    secui::InsertItemListColumn(hList, i, text);
  }
}

void ApiCtrlSetSecurityPkg::FillIDTrackingItems() {
  HWND hList = m_hWnd ? GetDlgItem(m_hWnd, kIdtItems) : nullptr;
  if (!hList) return;
  // Without a current ID-tracking definition the three rows still appear, with their labels and
  // the picture for an item that is not embedded.
  IDTrackingDefinition* d = m_pCurrent && m_nSecurityType == 2 ? m_pCurrent->IDTracking() : nullptr;
  // Row: its label, the item slot it shows and the kind that embeds it.
  struct Row {
    UINT uLabel;
    INT nSlot;
    DWORD dwKind;
  };
  constexpr Row kRows[3] = {{kStrItemUser, 5, kSPKGSourceText},
                            {kStrItemJob, 6, kSPKGSourceJobName},
                            {kStrItemAddress, 7, kSPKGSourceIPAddress}};
  for (INT r = 0; r < 3; ++r) {
    auto pRecord = std::make_unique<SecurityItemRecord>();
    *pRecord = SecurityItemRecord{};
    pRecord->bFlag1 = 1;
    pRecord->bFlag2 = 1;
    CHAR narrow[260] = {};
    LoadResString(kRows[r].uLabel, pRecord->wszName, narrow);
    // Slots are counted from 1 in the table and from 0 in the arrays, so the three rows use
    // elements 4, 5 and 6. A row counts as embedded only when its slot holds exactly the kind
    // named in the table.
    const size_t slot = static_cast<size_t>(kRows[r].nSlot - 1);
    const bool bEmbedded = d && d->nItemKind[slot] == kRows[r].dwKind;
    if (bEmbedded && kRows[r].dwKind == kSPKGSourceIPAddress) {
      // The printer's address of now goes into the definition's item.
      CSPKGSettings settings(kSPKGKindIDTracking);
      std::memcpy(settings.GetIDTracking(), d, sizeof(IDTrackingDefinition));
      settings.SetPrinterData(PrinterData());
      WCHAR address[kSPKGIPAddressChars] = {};
      settings.GetIPAddress(address);
      CopyWide(d->wszItem[slot], address);
    }
    if (bEmbedded) {
      for (size_t k = 0; k < kItemTextChars && d->wszItem[slot][k]; ++k) pRecord->wszValue[k] = d->wszItem[slot][k];
    }
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
    item.iItem = r;
    // The view stores no text and asks for it with LVN_GETDISPINFOW, which OnNotify passes to
    // GetIDTrackingItemText. The record behind lParam supplies the texts, so it must live as long
    // as the row.
    item.pszText = LPSTR_TEXTCALLBACKW;
    item.lParam = reinterpret_cast<LPARAM>(pRecord.get());
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(static_cast<UINT>(ItemStateImage(bEmbedded)));
    // A failed insertion ends the fill. The record is freed with its pointer, and no row refers to
    // it.
    if (SendMessageW(hList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)) < 0) return;
    LVITEMW value{};
    value.iSubItem = 1;
    value.pszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(hList, LVM_SETITEMTEXTW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&value));
    // Moving the pointer hands over ownership without moving the record, so the address already
    // given to the row stays valid.
    m_itemRecords.push_back(std::move(pRecord));
  }
}

void ApiCtrlSetSecurityPkg::FreeIDTrackingItems() { m_itemRecords.clear(); }

void ApiCtrlSetSecurityPkg::GetIDTrackingItemText(NMLVDISPINFOW* pInfo) {
  // The notice may ask for other things than text. Anything without a text request or a usable
  // buffer is left untouched.
  if (!pInfo || !(pInfo->item.mask & LVIF_TEXT) || !pInfo->item.pszText || pInfo->item.cchTextMax <= 0) return;
  const auto* pRecord = reinterpret_cast<const SecurityItemRecord*>(pInfo->item.lParam);
  if (!pRecord) return;
  const WCHAR* pText = pInfo->item.iSubItem == 0 ? pRecord->wszName : pRecord->wszValue;
  // One character is kept for the terminator. A buffer of 16 takes 15 characters of text, while
  // one of 260 is held to the 40 of kItemTextChars.
  const size_t cchMax = std::min<size_t>(kItemTextChars, static_cast<size_t>(pInfo->item.cchTextMax - 1));
  size_t k = 0;
  for (; k < cchMax && pText[k]; ++k) pInfo->item.pszText[k] = pText[k];
  pInfo->item.pszText[k] = 0;
}

void ApiCtrlSetSecurityPkg::RefreshIDTrackingItems() {
  // The item list view of the older layouts; these templates have none.
  HWND hList = m_hWnd ? GetDlgItem(m_hWnd, kIdtItems) : nullptr;
  if (!hList) return;
  // A list made anew (the page made again) gets its pictures and columns.
  if (hList != m_hItemList) {
    m_hItemList = hList;
    m_hItemImages = nullptr;  // the old list's went with it
    CreateItemImageList();
    InsertItemColumns();
  }
  // The rows go before their records. In the other order the view could ask for the text of a row
  // whose record had already been freed.
  SendMessageW(hList, LVM_DELETEALLITEMS, 0, 0);
  FreeIDTrackingItems();
  FillIDTrackingItems();
  SendMessageW(hList, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE_USEHEADER);
  SendMessageW(hList, LVM_SETCOLUMNWIDTH, 1, LVSCW_AUTOSIZE_USEHEADER);
}

// ---------------------------------------------------------------------------
// Enabling.

void ApiCtrlSetSecurityPkg::UpdateControls(HWND hPage, bool bEnable) {
  // Works out the state of the whole page from the current members, so it can be called after any
  // change. It also corrects some stored values: the page mode and the cover choice are reset
  // where their controls cannot be used.
  if (!hPage) return;
  // The layouts do not all have the same controls. For a missing one GetDlgItem gives null and
  // EnableWindow does nothing, so the lists below need no tests.
  auto Set = [&](INT id, bool b) { EnableWindow(GetDlgItem(hPage, id), b ? TRUE : FALSE); };
  CApiPrinterData* pd = PrinterData();
  Set(kDefinitionLabel, bEnable && m_bMayEdit);
  Set(kWatermarkListView, bEnable && m_bMayEdit);
  const bool bClientPlatform1 = m_bClient && pd && pd->GetPlatform() == 1;
  const INT nCount = m_pSWMStore ? m_pSWMStore->GetCount() : 0;
  // On a client whose printer data reports platform 1, definitions can be neither made, deleted
  // nor edited, whichever one is selected.
  if (bClientPlatform1) {
    Set(kNew, false);
    Set(kDelete, false);
    Set(kEdit, false);
  } else {
    // The same limit as in NewWatermark, which returns without a word at kWatermarksMax; disabling
    // the button keeps the user from reaching that point.
    Set(kNew, bEnable && nCount <= kWatermarksMax - 1);
    if (m_pCurrent && m_nSecurityType == 1) {
      const bool bUser = m_pCurrent->bUser != 0;
      const INT nPos = static_cast<INT>(SendDlgItemMessageW(hPage, kDefinitions, CB_GETCURSEL, 0, 0));
      const INT nItems = static_cast<INT>(SendDlgItemMessageW(hPage, kDefinitions, CB_GETCOUNT, 0, 0));
      // The built-ins fill the end of the list, so the position alone tells them apart, as in
      // DeleteWatermark.
      const bool bBuiltInPos = nPos >= nItems - kWatermarkBuiltIns;
      // On a client only the user's own definitions can be deleted. The pending one is excepted,
      // so it can be thrown away before it is saved.
      Set(kDelete, bEnable && !m_pCurrent->Watermark()->bImageInDriverFolder && !bBuiltInPos &&
                       !(m_bClient && !m_bNewPending && !bUser));
      Set(kEdit, bEnable && !(m_bClient && !bUser));
    } else if (m_pCurrent && m_nSecurityType == 2) {
      const bool bUser = m_pCurrent->bUser != 0;
      Set(kDelete, bEnable && !m_pCurrent->IDTracking()->bBuiltIn && !(m_bClient && !m_bNewPending && !bUser));
      Set(kEdit, bEnable && !(m_bClient && !bUser));
    } else {
      Set(kDelete, false);
      Set(kEdit, false);
    }
  }
  const bool bActive = bEnable && m_bSecurityOn;
  Set(kPrintOntoLabel, bActive);
  if (m_nSecurityType == 0) {
    Set(kPrintOnto, false);
    Set(kPrintOntoLabel, false);
  } else if (!m_pMain || m_pMain->Nup.wPagesPerSheet < 2) {
    Set(kPrintOnto, bActive);
    Set(kPrintOntoLabel, bActive);
  } else {
    if (m_pWorking) m_pWorking->nPageMode = 0;
    SendDlgItemMessageW(hPage, kPrintOnto, CB_SETCURSEL, 0, 0);
    Set(kPrintOnto, false);
    Set(kPrintOntoLabel, false);
  }
  if (m_nSecurityType == 2) ShowIDTrackingGroup();
  if (!m_bSecurityOn && m_pWorking) m_pWorking->nPageMode = 0;
  // Read after the resets above, so the page list is open only if mode 3 has survived them.
  const bool bList = m_pWorking && m_pWorking->nPageMode == 3;
  Set(kPageList, bEnable && bList);
  Set(kHint, bEnable && bList);
  // The lowest bit of the cover flags decides whether there is a cover to print on. Without it the
  // box is cleared together with m_bCover and the working block, so that all three agree.
  if (m_pMain && (m_pMain->Cover.dwFlags & 1u)) {
    UpdateCoverCheckbox(bActive);
  } else {
    CheckDlgButton(hPage, kCover, BST_UNCHECKED);
    Set(kCover, false);
    if (m_pWorking) m_pWorking->bPrintOnCover = 0;
    m_bCover = false;
  }
  // On a client a named definition that is not the user's own is shown but cannot be changed,
  // unless it is the pending one.
  const bool bEditable = !(m_bClient && !m_bNewPending && m_pCurrent && m_pCurrent->Watermark()->wszName[0] &&
                           !m_pCurrent->bUser);
  const INT kDefinitionControls[] = {kNameLabel, kName,    kSave,      kLinesLabel, kLineSource1, kLineSource2,
                                     kLineSource3, kLine1, kLine2,     kLine3,      kFooter,      kFont,
                                     kSize,        kAngle, kAngleUpDown, kAngleLabel, kFontLabel,  kGuard,
                                     kPatternLabel, kPattern, kColorLabel, kColor,   kDensityLabel, kContrastLabel,
                                     kDensity,     kContrast, kPrintSample, kOverprint};
  if (bActive && bEditable && m_pCurrent && m_nSecurityType == 1) {
    const SecurityWmarkDefinition* d = m_pCurrent->Watermark();
    if (d->nType == 1) {
      Set(kNameLabel, bEnable);
      Set(kName, bEnable);
      // Save is open only when there is something to save, either an edit or a new definition.
      Set(kSave, m_bEdited || m_bNewPending);
      const INT kLines[3] = {kLine1, kLine2, kLine3};
      // A definition with its image in the driver folder keeps its name and lines locked, while
      // the font and angle controls below stay available.
      if (d->bImageInDriverFolder) {
        for (INT id : {kName, kLinesLabel, kLineSource1, kLineSource2, kLineSource3, kLine1, kLine2, kLine3})
          Set(id, false);
      } else {
        for (INT id : {kLinesLabel, kLineSource1, kLineSource2, kLineSource3}) Set(id, bEnable);
        // A line can be typed only when its source is 1. For other sources the field just shows
        // the text that goes with them.
        for (int k = 0; k < 3; ++k) Set(kLines[k], bEnable && d->nLineSource[k] == 1);
      }
      for (INT id : {kFont, kSize, kAngle, kAngleUpDown, kAngleLabel, kFontLabel, kAnglePicture}) Set(id, bEnable);
      ShowFontStyle();
      Set(kFooter, true);
      if (IsDlgButtonChecked(hPage, kFooter) == BST_CHECKED) {
        ShowFooterAlignment();
      } else {
        for (INT id : {kAlignLeft, kAlignCenter, kAlignRight}) SetToolbarButtonState(m_hAlignToolbar, id, false, false);
      }
    } else {
      for (INT id : {kNameLabel, kName, kSave, kLinesLabel, kLineSource1, kLineSource2, kLineSource3, kLine1, kLine2,
                     kLine3, kFooter, kFont, kSize, kAngle, kAngleUpDown, kAngleLabel, kFontLabel})
        Set(id, false);
      for (INT id : {kAlignLeft, kAlignCenter, kAlignRight}) SetToolbarButtonState(m_hAlignToolbar, id, false, false);
      for (INT id : {kBold, kItalic}) SetToolbarButtonState(m_hStyleToolbar, id, false, false);
    }
    // With the guard on, the pattern is fixed by OnDocumentGuard, so the pattern list is closed.
    const bool bGuard = IsDlgButtonChecked(hPage, kGuard) == BST_CHECKED;
    Set(kGuard, bEnable);
    Set(kPatternLabel, bEnable);
    Set(kPattern, bEnable && !bGuard);
    Set(kColorLabel, bEnable && m_bColorAllowed);
    Set(kColor, bEnable && m_bColorAllowed);
    for (INT id : {kDensityLabel, kContrastLabel, kDensity, kContrast, kPrintSample}) Set(id, bEnable);
    // The overprint box belongs to the user only when neither the mandatory rule nor the printer
    // setup decides it. Even then pattern 22, type 2 and the guard lock it, as the handlers for
    // the pattern and the guard do.
    if (!OverprintMandatory() && !SetupOverprintBit()) {
      CheckDlgButton(hPage, kOverprint, m_bOverprint ? BST_CHECKED : BST_UNCHECKED);
      Set(kOverprint, !(d->nPattern == 22 || d->nType == 2 || bGuard));
    }
  } else {
    // With security off, no watermark selected or a definition that may not be edited, everything
    // that describes the definition is closed.
    for (INT id : kDefinitionControls) Set(id, false);
    for (INT id : {kAlignLeft, kAlignCenter, kAlignRight}) SetToolbarButtonState(m_hAlignToolbar, id, false, false);
    for (INT id : {kBold, kItalic}) SetToolbarButtonState(m_hStyleToolbar, id, false, false);
  }
  // The pattern, density and contrast samples are areas of the page and not controls, so a change
  // of state has to be followed by repainting them.
  for (const RECT* pr : {&m_rcPattern, &m_rcDensity, &m_rcContrast}) InvalidateRect(hPage, pr, TRUE);
}

void ApiCtrlSetSecurityPkg::LockControls(HWND hPage) {
  // Closes the whole page whatever is selected. The cover choice is settled first, and its box is
  // then disabled with the rest.
  if (!hPage) return;
  if (m_pMain && (m_pMain->Cover.dwFlags & 1u)) {
    UpdateCoverCheckbox(m_bSecurityOn);
  } else {
    CheckDlgButton(hPage, kCover, BST_UNCHECKED);
    if (m_pWorking) m_pWorking->bPrintOnCover = 0;
  }
  for (INT id : {kIdtList, kListLabel, kPreview, kNew, kEdit, kDelete, kPrintOntoLabel, 2642, kPrintOnto,
                 kDefinitionLabel, kWatermarkListView, kLinesLabel, kLineSource1, kLineSource2, kLineSource3, kLine1,
                 kLine2, kLine3, kFont, kSize, kAngle, kAngleUpDown, kAngleLabel, kFontLabel, kGuard, kOverprint,
                 kPatternLabel, kPattern, kColorLabel, kColor, kDensityLabel, kDensity, kContrastLabel, kContrast,
                 kPrintSample, kNameLabel, kName, kSave, kPageList, kHint, kCover, kFooter})
    DisableDlgItem(hPage, id);
  for (INT id : {kBold, kItalic}) SetToolbarButtonState(m_hStyleToolbar, id, false, false);
  for (INT id : {kAlignLeft, kAlignCenter, kAlignRight}) SetToolbarButtonState(m_hAlignToolbar, id, false, false);
}

// ---------------------------------------------------------------------------
// Commands and notifications.

void ApiCtrlSetSecurityPkg::MarkModified() {
  // Marks the definition as differing from its stored form, which opens Save. MarkChanged is a
  // separate matter: it records that the page's settings have changed, so most handlers call both.
  m_bEdited = true;
  EnableDlgItem(m_hWnd, kSave);
}

void ApiCtrlSetSecurityPkg::MarkChanged() {
  // Filling the controls sends the same notices as a user's choice, so nothing counts as a change
  // while the page is being set up.
  if (!m_bOnInit) m_bPluginChanged = true;
}

void ApiCtrlSetSecurityPkg::RefreshPreview() {
  // The flag has to be set before the repaint, so that this paint already finds it.
  secpreview::g_bRedrawWatermarkPreview = true;
  RepaintPreview(m_hWnd);
}

void ApiCtrlSetSecurityPkg::OnDefinitionListChange() {
  // The combo has already moved when this runs. nSel is where the user wants to go, while
  // m_pCurrent is still the definition that was shown before.
  const INT nSel = static_cast<INT>(SendDlgItemMessageW(m_hWnd, kDefinitions, CB_GETCURSEL, 0, 0));
  if (m_bNewPending) {
    const INT nAnswer = AskSavePending(MB_YESNOCANCEL);
    // Cancel returns to the unsaved definition at position 1. m_pCurrent has not been touched, so
    // only the selection and the flags are put back.
    if (nAnswer == IDCANCEL) {
      SendDlgItemMessageW(m_hWnd, kDefinitions, CB_SETCURSEL, 1, 0);
      m_bSecurityOn = true;
      m_nSecurityType = 1;
      if (m_pWorking) m_pWorking->bSecurityOn = 1;
      return;
    }
    if (nAnswer == IDYES) {
      if (ValidateWatermark()) {
        INT nChosen = nSel;
        const INT nSaved = SaveWatermark();
        // Falls back to position 1 when saving was called off or a new selection was asked for;
        // otherwise the user's own choice is followed. The flag is used up here.
        if (m_bReselect || !nSaved) {
          nChosen = 1;
          m_bReselect = false;
        }
        if (nSaved) {
          // SaveWatermark also returns 1 for a refused name, so the flag is what tells this case
          // from a completed save.
          if (m_bCorrectName) {
            SelectDefinition(m_nLastSelected);
            m_bSecurityOn = m_nLastSelected > 0;
            m_nSecurityType = m_bSecurityOn ? 1 : 0;
            if (m_pWorking) m_pWorking->bSecurityOn = m_bSecurityOn;
            SetFocus(GetDlgItem(m_hWnd, kName));
            m_bCorrectName = false;
          } else {
            SendDlgItemMessageW(m_hWnd, kDefinitions, CB_SETCURSEL, static_cast<WPARAM>(nChosen), 0);
            m_bSecurityOn = nChosen > 0;
            m_nSecurityType = m_bSecurityOn ? 1 : 0;
            if (m_pWorking) m_pWorking->bSecurityOn = m_bSecurityOn;
            SelectDefinition(nChosen);
            RefreshFromDefinition();
            RepaintPreview(m_hWnd);
            UpdateControls(m_hWnd, true);
            m_nLastSelected = nChosen;
          }
          SetFocus(GetDlgItem(m_hWnd, kDefinitions));
        }
      } else {
        // The definition is incomplete, so it stays pending and selected and the user can finish
        // it.
        SendDlgItemMessageW(m_hWnd, kDefinitions, CB_SETCURSEL, 1, 0);
        m_nLastSelected = 1;
        m_bSecurityOn = true;
        m_nSecurityType = 1;
        if (m_pWorking) m_pWorking->bSecurityOn = 1;
      }
      return;
    }
    // The answer was No: the unsaved definition is discarded, and DeleteWatermark chooses what is
    // shown next.
    DeleteWatermark(true);
    m_bEdited = false;
    m_bNewPending = false;
    return;
  }
  if (nSel < 1) {
    m_pCurrent = nullptr;
    m_bSecurityOn = false;
    m_nSecurityType = 0;
    ResetWorkingBlock();
  } else {
    // The type is set before SelectDefinition, which would otherwise go back to "none".
    m_bSecurityOn = true;
    m_nSecurityType = 1;
    if (m_pWorking) m_pWorking->bSecurityOn = 1;
    SelectDefinition(nSel);
  }
  // An empty selection of -1 is remembered as position 0.
  m_nLastSelected = std::max(nSel, 0);
  if (m_bSecurityOn) UpdatePageSelection();
  RefreshFromDefinition();
  RepaintPreview(m_hWnd);
  UpdateControls(m_hWnd, true);
  MarkChanged();
  if (m_bSecurityOn && !m_swmNames.empty()) secpreview::g_bRedrawWatermarkPreview = true;
}

void ApiCtrlSetSecurityPkg::OnDocumentGuard() {
  // The state is toggled and not read from the box, so m_bGuardOn must agree with the box before
  // the click.
  m_bGuardOn = !m_bGuardOn;
  MarkModified();
  if (m_bGuardOn) {
    // Property numbers as the handlers use them: 17 is the pattern, 18 the density, 19 the
    // contrast, 20 the overprint in force, 21 the user's own overprint choice and 23 the
    // definition's type.
    SetPropertyValue(17, 21);
    FillPatternList(m_hWnd);
    m_bOverprint = 1;
    // Only the value in force is changed. Property 21 keeps what the user chose, and the other
    // branch restores it when the guard is turned off.
    SetPropertyValue(20, 1);
    CheckDlgButton(m_hWnd, kOverprint, BST_CHECKED);
    DisableDlgItem(m_hWnd, kOverprint);
    if (PropertyValue(18, 1) != 1) SetPropertyValue(18, 1);
    SendDlgItemMessageW(m_hWnd, kPattern, CB_SETCURSEL, 0, 0);
    DisableDlgItem(m_hWnd, kPattern);
  } else {
    SetPropertyValue(17, 14);
    FillPatternList(m_hWnd);
    // Searched after the refill, because positions in m_patterns are only right for the list as it
    // now stands.
    for (size_t i = 0; i < m_patterns.size(); ++i)
      if (m_patterns[i].dwValue == 14) SendDlgItemMessageW(m_hWnd, kPattern, CB_SETCURSEL, i, 0);
    if (SetupOverprintBit() && !m_bOverprint) {
      m_bOverprint = 1;
      SetPropertyValue(20, 1);
    }
    if (OverprintMandatory()) {
      m_bOverprint = 1;
      SetPropertyValue(20, 1);
    } else if (!SetupOverprintBit()) {
      // Without an outside rule the user's own choice comes back. Type 2 is the exception: it
      // keeps overprint on and the box locked. If the user had chosen 0 and the guard had set 1, a
      // type 1 definition returns to 0.
      const BYTE bUser = static_cast<BYTE>(PropertyValue(21, 0));
      const DWORD dwType = PropertyValue(23, 0);
      if (m_bOverprint != bUser) {
        m_bOverprint = dwType == 2 ? 1 : bUser;
        SetPropertyValue(20, m_bOverprint);
      }
      CheckDlgButton(m_hWnd, kOverprint, m_bOverprint ? BST_CHECKED : BST_UNCHECKED);
      EnableWindow(GetDlgItem(m_hWnd, kOverprint), dwType == 2 ? FALSE : TRUE);
    }
    EnableDlgItem(m_hWnd, kPattern);
  }
  RefreshPreview();
  MarkChanged();
}

void ApiCtrlSetSecurityPkg::OnPatternChange() {
  MarkModified();
  const INT nSel = static_cast<INT>(SendDlgItemMessageW(m_hWnd, kPattern, CB_GETCURSEL, 0, 0));
  // The position indexes m_patterns directly, so an empty selection or a position past the end is
  // turned away.
  if (nSel < 0 || static_cast<size_t>(nSel) >= m_patterns.size()) return;
  const DWORD v = m_patterns[static_cast<size_t>(nSel)].dwValue;
  if (v == PropertyValue(17, 0)) return;
  // Pattern 22 requires overprint, so the flag is set before the box is checked from it and then
  // locked.
  if (v == 22) m_bOverprint = 1;
  if (!OverprintMandatory() && !SetupOverprintBit()) {
    CheckDlgButton(m_hWnd, kOverprint, m_bOverprint ? BST_CHECKED : BST_UNCHECKED);
    EnableWindow(GetDlgItem(m_hWnd, kOverprint), (v == 22 || PropertyValue(23, 0) == 2) ? FALSE : TRUE);
  }
  SetPropertyValue(17, v);
  RefreshPreview();
  MarkChanged();
}

void ApiCtrlSetSecurityPkg::OnFontStyle(INT /*nId*/) {
  // The guard is raised while the style is being changed from elsewhere, so that such a change is
  // not taken for a click.
  if (!m_hStyleToolbar || m_bStyleGuard) return;
  MarkModified();
  bool bBold = (SendMessageW(m_hStyleToolbar, TB_GETSTATE, kBold, 0) & TBSTATE_CHECKED) != 0;
  bool bItalic = (SendMessageW(m_hStyleToolbar, TB_GETSTATE, kItalic, 0) & TBSTATE_CHECKED) != 0;
  // For a key press, the stored style is added to the toolbar's state and the button noted by
  // OnNotify is then flipped. With a stored style of 4 (bold) and a key on the italic button, bold
  // stays, italic turns on, and the result is 6.
  if (m_bStyleKey) {
    const DWORD s = PropertyValue(12, 0);
    bBold = bBold || s == 4 || s == 6;
    bItalic = bItalic || s == 2 || s == 6;
    if (m_nStyleKeyButton == kBold) bBold = !bBold;
    if (m_nStyleKeyButton == kItalic) bItalic = !bItalic;
    m_bStyleKey = false;
  }
  // The style is kept as one number: 2 for italic, 4 for bold, 6 for both and 0 for neither.
  SetPropertyValue(12, bBold && bItalic ? 6 : bBold ? 4 : bItalic ? 2 : 0);
  ShowFontStyle();
  RepaintPreview(m_hWnd);
  MarkChanged();
}

void ApiCtrlSetSecurityPkg::OnAlignment(INT nId) {
  if (!m_hAlignToolbar) return;
  MarkModified();
  const bool bChecked = (SendMessageW(m_hAlignToolbar, TB_GETSTATE, static_cast<WPARAM>(nId), 0) & TBSTATE_CHECKED) != 0;
  // A button that is not checked after the command is ignored, unless the command came from the
  // keyboard, where the toolbar need not have checked it.
  if (!bChecked && !m_bAlignKey) return;
  // The alignment is the distance from the left button's id: 0 for left, then 1 and 2. The three
  // ids must therefore stay consecutive and in this order.
  SetPropertyValue(16, static_cast<DWORD>(nId - kAlignLeft));
  ShowFooterAlignment();
  RefreshPreview();
  MarkChanged();
  m_bAlignKey = false;
}

// Returns true for commands the page knows, even where nothing had to be done, and false for all
// others. Many controls send several notices, so most cases also test wCode.
bool ApiCtrlSetSecurityPkg::OnCommand(WPARAM wParam, LPARAM /*lParam*/) {
  const INT nId = LOWORD(wParam);
  const WORD wCode = HIWORD(wParam);
  if (!m_hWnd) return false;
  switch (nId) {
    case IDOK:
      m_nSheetButton = 1;
      return true;
    case IDCANCEL:
      m_nSheetButton = 0;
      return true;
    case kOverprint:
      m_bOverprint = OverprintMandatory() ? 1 : static_cast<BYTE>(!m_bOverprint);
      MarkModified();
      // A click sets both the overprint in force and the user's own choice, so the guard can later
      // restore what was chosen here.
      SetPropertyValue(20, m_bOverprint);
      SetPropertyValue(21, m_bOverprint);
      return true;
    case kNew:
      // The type must be set before NewWatermark, since its search for a free name looks only
      // among definitions of that type.
      if (m_nSecurityType == 0) m_nSecurityType = 1;
      if (m_nSecurityType == 1)
        NewWatermark();
      else
        AddIDTracking();
      UpdateControls(m_hWnd, true);
      // Comes after UpdateControls, which sets the state of Save by its own rule and would undo
      // this one.
      EnableWindow(GetDlgItem(m_hWnd, kSave),
                   SendDlgItemMessageW(m_hWnd, kDefinitions, CB_GETCURSEL, 0, 0) != 0 ? TRUE : FALSE);
      return true;
    case kDelete:
      if (m_nSecurityType == 1) {
        DeleteWatermark(false);
        m_bEdited = false;
        m_bNewPending = false;
      } else if (m_nSecurityType == 2) {
        RemoveIDTracking();
      }
      UpdateControls(m_hWnd, true);
      EnableWindow(GetDlgItem(m_hWnd, kSave), m_bNewPending ? TRUE : FALSE);
      return true;
    case kPageList:
      // Texts put in by the page itself end here, so restoring a list below does not start a
      // second check.
      if (m_bPageListGuard) return true;
      if (wCode == EN_CHANGE && m_pWorking) {
        char text[kPageListChars + 1] = {};
        GetDlgItemTextA(m_hWnd, kPageList, text, kPageListChars + 1);
        text[kPageListChars] = 0;
        // An accepted text goes straight into the working block, so that block holds the last good
        // list to return to.
        if (CheckPageListChars(text)) {
          std::memset(m_pWorking->szPageList, 0, sizeof(m_pWorking->szPageList));
          std::memcpy(m_pWorking->szPageList, text, std::strlen(text));
          MarkChanged();
        } else {
          DWORD dwStart = 0;
          SendDlgItemMessageW(m_hWnd, kPageList, EM_GETSEL, reinterpret_cast<WPARAM>(&dwStart), 0);
          char list[kPageListChars + 1] = {};
          std::memcpy(list, m_pWorking->szPageList,
                      std::min<size_t>(strnlen(m_pWorking->szPageList, sizeof(m_pWorking->szPageList)),
                                       kPageListChars));
          SetPageListText(list);
          // The rejected character stood just before the caret, so the caret goes back by one.
          // Typing "x" after "1-3" puts it at 4; the list becomes "1-3" again and the caret stands
          // at 3.
          const DWORD dwCaret = dwStart > 0 ? dwStart - 1 : 0;
          SendDlgItemMessageW(m_hWnd, kPageList, EM_SETSEL, dwCaret, static_cast<LPARAM>(dwCaret));
        }
      } else if (wCode == EN_KILLFOCUS) {
        UpdateCoverCheckbox(true);
      }
      return true;
    case kCover:
      m_bCover = !m_bCover;
      if (m_pWorking) m_pWorking->bPrintOnCover = m_bCover ? 1 : 0;
      RepaintPreview(m_hWnd);
      CheckDlgButton(m_hWnd, kCover, m_bCover ? BST_CHECKED : BST_UNCHECKED);
      MarkChanged();
      return true;
    case kSave:
      if (ValidateWatermark()) SaveWatermark();
      SetFocus(GetDlgItem(m_hWnd, kDefinitions));
      // Pressing Save can make it the dialog's default button, so the sheet's OK button is given
      // that style again.
      if (HWND hParent = ::GetParent(m_hWnd))
        if (HWND hOk = GetDlgItem(hParent, IDOK)) SendMessageW(hOk, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
      if (m_bCorrectName) {
        // This message moves the focus through the dialog, which also keeps the default button in
        // order. It comes after the SetFocus above, so a refused name leaves the user in the name
        // field.
        SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(m_hWnd, kName)), TRUE);
        m_bCorrectName = false;
      }
      MarkChanged();
      return true;
    case kLineSource1:
    case kLineSource2:
    case kLineSource3:
      if (wCode == CBN_SELCHANGE) {
        m_bEdited = true;
        const INT k = nId - kLineSource1;
        const INT nSel = static_cast<INT>(SendDlgItemMessageW(m_hWnd, nId, CB_GETCURSEL, 0, 0));
        if (nSel >= 0 && static_cast<size_t>(nSel) < m_lineSources.size()) {
          const DWORD v = m_lineSources[static_cast<size_t>(nSel)].dwValue;
          if (PropertyValue(4 + k, 0) != v) {
            SetPropertyValue(4 + k, v);
            const INT kEdits[3] = {kLine1, kLine2, kLine3};
            ShowLineSourceText(kEdits[k], v);
            // Sources 0 and 1 have no text to supply: one leaves the line unused, the other leaves
            // it to the user.
            if (m_pCurrent && v != 1 && v != 0) SetLineSourceText(k + 1, v);
          }
        }
        secpreview::g_bRedrawWatermarkPreview = true;
        UpdateControls(m_hWnd, true);
        EnableDlgItem(m_hWnd, kSave);
        RepaintPreview(m_hWnd);
        MarkChanged();
      }
      return true;
    case kGuard:
      OnDocumentGuard();
      return true;
    case kColor:
      if (wCode == CBN_SELCHANGE && m_pCurrent && m_nSecurityType == 1) {
        MarkModified();
        const LRESULT nSel = SendDlgItemMessageW(m_hWnd, kColor, CB_GETCURSEL, 0, 0);
        // The item data is an index into m_colors, so the lookup does not depend on the order of
        // the combo. An empty selection ends as -1 and is ignored.
        const LRESULT nItem = nSel >= 0 ? SendDlgItemMessageW(m_hWnd, kColor, CB_GETITEMDATA, nSel, 0) : -1;
        if (nItem >= 0 && static_cast<size_t>(nItem) < m_colors.size()) {
          const SecurityColorItem& c = m_colors[static_cast<size_t>(nItem)];
          SecurityWmarkDefinition* d = m_pCurrent->Watermark();
          if (c.dwNameId != d->dwColorNameId) {
            CopyWide(d->wszColorName, c.wszName);
            d->crColor = c.crColor;
            d->dwColorNameId = c.dwNameId;
            RepaintPreview(m_hWnd);
            // The samples are repainted at once in the new colour and not with the next paint.
            for (const RECT* pr : {&m_rcPattern, &m_rcContrast, &m_rcDensity}) InvalidateRect(m_hWnd, pr, TRUE);
            UpdateWindow(m_hWnd);
            MarkChanged();
          }
        }
      }
      return true;
    case kDensity:
    case kContrast:
      if (wCode == CBN_SELCHANGE) {
        MarkModified();
        const LRESULT nSel = SendDlgItemMessageW(m_hWnd, nId, CB_GETCURSEL, 0, 0);
        // The value comes from the item's data; an empty selection counts as 0. The members set
        // below are also what PrintSample passes to the print call.
        const DWORD v = nSel >= 0 ? static_cast<DWORD>(SendDlgItemMessageW(m_hWnd, nId, CB_GETITEMDATA, nSel, 0)) : 0;
        if (nId == kDensity) {
          m_dwShading = v;
          SetPropertyValue(18, v);
          InvalidateRect(m_hWnd, &m_rcContrast, TRUE);
        } else {
          m_dwContrast = v;
          SetPropertyValue(19, v);
        }
        MarkChanged();
      }
      return true;
    case kPrintSample:
      PrintSample();
      return true;
    case kFooter:
      MarkModified();
      m_bFooterOn = !m_bFooterOn;
      SetPropertyValue(15, m_bFooterOn ? 1 : 0);
      for (INT id : {kAlignLeft, kAlignCenter, kAlignRight}) SetToolbarButtonState(m_hAlignToolbar, id, false, m_bFooterOn);
      if (m_bFooterOn) ShowFooterAlignment();
      MarkChanged();
      return true;
    case kDefinitions:
      if (wCode == CBN_SELCHANGE) {
        OnDefinitionListChange();
      } else if (wCode == CBN_DROPDOWN) {
        SetDefinitionDropWidth();
      }
      return true;
    case kName:
      if (wCode == EN_CHANGE) {
        const INT r = CheckTextProperty(m_hWnd, wCode, 0, kName, 0, kNameChars);
        if (r) m_bEdited = true;
        // Save is opened for a changed name, and also when earlier edits or a pending definition
        // are waiting to be saved.
        if (r || m_bEdited || m_bNewPending) EnableDlgItem(m_hWnd, kSave);
        MarkChanged();
      } else if (wCode == EN_SETFOCUS && m_bTabOnFocus) {
        // Cleared before the key is sent, so that a later focus on this field does not send
        // another one.
        m_bTabOnFocus = false;
        keybd_event(VK_TAB, 0x45, KEYEVENTF_EXTENDEDKEY, 0);
        keybd_event(VK_TAB, 0x45, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
      }
      return true;
    case kFont:
      if (wCode == CBN_SELCHANGE && m_pCurrent && m_nSecurityType == 1) {
        MarkModified();
        const LRESULT nSel = SendDlgItemMessageW(m_hWnd, kFont, CB_GETCURSEL, 0, 0);
        const LRESULT nItem = nSel >= 0 ? SendDlgItemMessageW(m_hWnd, kFont, CB_GETITEMDATA, nSel, 0) : -1;
        if (nItem >= 0 && static_cast<size_t>(nItem) < m_fonts.size()) {
          SecurityWmarkDefinition* d = m_pCurrent->Watermark();
          std::memset(d->szFontName, 0, sizeof(d->szFontName));
          // Copies at most one byte less than the field holds. As the field has just been zeroed,
          // a longer name is cut and still terminated.
          std::memcpy(d->szFontName, m_fonts[static_cast<size_t>(nItem)].c_str(),
                      std::min(m_fonts[static_cast<size_t>(nItem)].size(), sizeof(d->szFontName) - 1));
        }
        RefreshPreview();
        MarkChanged();
      }
      return true;
    case kPrintOnto:
      if (wCode == CBN_SELCHANGE && m_pWorking) {
        m_bEdited = m_bEdited || m_bNewPending;
        const LRESULT nSel = SendDlgItemMessageW(m_hWnd, kPrintOnto, CB_GETCURSEL, 0, 0);
        const INT nMode = nSel >= 0 ? static_cast<INT>(SendDlgItemMessageW(m_hWnd, kPrintOnto, CB_GETITEMDATA, nSel, 0)) : 0;
        // Modes 0 to 2 need no page list, so the field is closed and the stored pages are cleared.
        // Anything else means a list typed by the user and is stored as mode 3.
        if (nMode >= 0 && nMode <= 2) {
          m_pWorking->nPageMode = nMode;
          DisableDlgItem(m_hWnd, kPageList);
          DisableDlgItem(m_hWnd, kHint);
          SetPageListText("");
          std::memset(m_pWorking->szPageList, 0, sizeof(m_pWorking->szPageList));
          UpdateCoverCheckbox(true);
        } else {
          m_pWorking->nPageMode = 3;
          EnableDlgItem(m_hWnd, kPageList);
          EnableDlgItem(m_hWnd, kHint);
          UpdateCoverCheckbox(true);
          SetFocus(GetDlgItem(m_hWnd, kPageList));
        }
        MarkChanged();
      }
      return true;
    case kSize:
      if (wCode == CBN_SELCHANGE) {
        MarkModified();
        const LRESULT nSel = SendDlgItemMessageW(m_hWnd, kSize, CB_GETCURSEL, 0, 0);
        if (nSel >= 0) SetPropertyValue(11, static_cast<DWORD>(SendDlgItemMessageW(m_hWnd, kSize, CB_GETITEMDATA, nSel, 0)));
        RefreshPreview();
        MarkChanged();
      }
      return true;
    case kAngle:
      if ((wCode == EN_CHANGE || wCode == EN_KILLFOCUS) && m_pCurrent) {
        // Only the result 1 marks the definition as edited and repaints the preview. The angle is
        // checked against the range 0 to 360 there.
        if (CheckNumberProperty(m_hWnd, wCode, 14, kAngle, 0, 360) == 1) {
          EnableDlgItem(m_hWnd, kSave);
          m_bEdited = true;
          RefreshPreview();
          MarkChanged();
        }
      }
      return true;
    case kLine1:
    case kLine2:
    case kLine3:
      // Texts the page puts into the lines itself must not count as typing.
      if (m_bTextGuard || m_bStyleGuard) return true;
      if (wCode == EN_CHANGE) {
        MarkModified();
        // Properties 1 to 3 are the texts of the three lines, each up to 80 characters. The
        // matching sources are properties 4 to 6.
        CheckTextProperty(m_hWnd, wCode, nId == kLine1 ? 1 : nId == kLine2 ? 2 : 3, nId, 0, 80);
      }
      RefreshPreview();
      MarkChanged();
      return true;
    case kAlignLeft:
    case kAlignCenter:
    case kAlignRight:
      OnAlignment(nId);
      return true;
    case kBold:
    case kItalic:
      OnFontStyle(nId);
      return true;
    default:
      return false;
  }
}

LRESULT ApiCtrlSetSecurityPkg::OnNotify(WPARAM /*wParam*/, LPARAM lParam) {
  const auto* pHdr = reinterpret_cast<const NMHDR*>(lParam);
  if (!pHdr) return 0;
  // The code and the sender are tested before lParam is read as a larger structure, because each
  // notice passes a different one behind the common header.
  if (pHdr->code == LVN_GETDISPINFOW && pHdr->idFrom == static_cast<UINT_PTR>(kIdtItems)) {
    GetIDTrackingItemText(reinterpret_cast<NMLVDISPINFOW*>(lParam));
    return 0;
  }
  if (pHdr->code == UDN_DELTAPOS && pHdr->idFrom == static_cast<UINT_PTR>(kAngleUpDown)) {
    const auto* pUd = reinterpret_cast<const NMUPDOWN*>(lParam);
    // The step is subtracted because the up-down control's step runs against the angle here: at
    // 45, a step of -1 gives 46.
    INT nAngle = static_cast<INT>(PropertyValue(14, 0)) - pUd->iDelta;
    const INT d = pUd->iDelta;
    if (d != 1 && d != -1) {
      const bool bSnap = (d == 5 || d == -5) ? (nAngle % 5 != 0) : (nAngle % 10 != 0);
      // Larger steps land on round values. From 42, a step of -10 gives 52, which is not a
      // multiple of 10; MulDiv rounds 5.2 to 5, and the angle becomes 50. Single steps are never
      // rounded.
      if (bSnap) nAngle = MulDiv(nAngle, 1, 10) * 10;
    }
    if (m_pCurrent) {
      char text[16];
      std::snprintf(text, sizeof(text), "%d", nAngle);
      // The angle is not stored here. Setting the text makes the field send EN_CHANGE, and the
      // kAngle case of OnCommand then checks and stores it, so a value such as -1 meets the same
      // range check as typing.
      SetDlgItemTextA(m_hWnd, kAngle, text);
    }
    return 0;
  }
  if (pHdr->code == static_cast<UINT>(NM_KEYDOWN)) {
    HWND hFrom = pHdr->hwndFrom;
    if (hFrom && (hFrom == m_hStyleToolbar || hFrom == m_hAlignToolbar)) {
      // The hot item is a button's index, and -1 when there is none. TB_GETBUTTON turns the index
      // into the command id that OnFontStyle compares with its buttons.
      const LRESULT nHot = SendMessageW(hFrom, TB_GETHOTITEM, 0, 0);
      TBBUTTON b{};
      if (nHot >= 0 && SendMessageW(hFrom, TB_GETBUTTON, static_cast<WPARAM>(nHot), reinterpret_cast<LPARAM>(&b))) {
        if (hFrom == m_hStyleToolbar) {
          m_bStyleKey = true;
          m_nStyleKeyButton = b.idCommand;
        } else {
          // The alignment needs only the fact that a key was used, because OnAlignment gets the
          // button's id with the command.
          m_bAlignKey = true;
        }
      }
    }
  }
  return 0;
}
