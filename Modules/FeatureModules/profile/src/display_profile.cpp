// The profile settings viewer (display_profile.h): its set-up, its rows and
// their texts, and the profile DEVMODE it reads.
#include "profile/display_profile.h"

#include <algorithm>
#include <limits>
#include <cstdio>
#include <cstring>
#include <new>
#include <type_traits>

#include "framework/ctrlset_collection_api.h"
#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/module_mgr_impl.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "framework/ui_manager_api.h"
#include "platform/commctrl_listview.h"
#include "platform/loader.h"
#include "platform/locale.h"
#include "platform/strings.h"
#include "platform/winuser.h"
#include "profile/profile_devmode.h"
#include "profile/profile_page.h"
#include "profiles/jtprofzvp.h"

namespace {

constexpr char kDefaultDevModeValue[] = "Default DevMode";
// Size in characters, terminator included, of a loaded text; longer ones are cut to 259. Narrow
// copies of such texts get twice the room, as a character may take two bytes in a double-byte code
// page.
constexpr size_t kLoadChars = 260;
// On this platform the columns are inserted with the ANSI message, and row 41 of the comparison is
// left out.
constexpr INT kPlatformAnsi = 3;

// Resolution texts and the private-block rows' labels.
constexpr UINT kStringPaperSize = 4031;
constexpr UINT kStringListEnhancement = 9152;
constexpr UINT kStringResolution = 39;

// In these languages the mnemonic stands in brackets behind the word, as in "Name(&N)", so
// StripMnemonicA and StripMnemonicW remove the whole group and not just the ampersand.
bool IsBracketMnemonicLanguage(BYTE b) {
  return b == 1 || b == 13 || b == 17 || b == 18 || b == 41 || b == 192 || b == 193;
}

// Never reads past cchMax characters, so it also serves fixed fields that may lack a terminator.
size_t WideLength(LPCWSTR p, size_t cchMax) {
  size_t n = 0;
  while (n < cchMax && p[n]) ++n;
  return n;
}

// Copies at most cchDest - 1 characters, never ending inside a surrogate
// pair, and terminates.
void CopyWideCut(LPWSTR pszDest, size_t cchDest, LPCWSTR pszSource) {
  if (!pszDest || cchDest == 0) return;
  size_t n = pszSource ? WideLength(pszSource, cchDest - 1) : 0;
  // The cut matters only if the source goes on. With room for 4, two letters and a surrogate pair
  // give n = 3; the third unit is the first half of the pair and the fourth is not the terminator,
  // so n drops to 2.
  if (n == cchDest - 1 && n > 0 && pszSource[n] && pszSource[n - 1] >= 0xD800 && pszSource[n - 1] <= 0xDBFF) --n;
  if (n) std::memcpy(pszDest, pszSource, n * sizeof(WCHAR));
  pszDest[n] = 0;
}

// Copies at most cbDest - 1 bytes, never ending inside a double-byte
// character of the code page, and terminates.
void CopyNarrowCut(LPSTR pszDest, size_t cbDest, LPCSTR pszSource, UINT nCodePage) {
  if (!pszDest || cbDest == 0) return;
  size_t n = 0;
  if (pszSource) {
    // Advances by whole characters: with cbDest 4 and two double-byte characters, n goes to 2, the
    // next step would reach 4 and exceed the 3 usable bytes, so the copy ends at 2. A lead byte
    // directly before the terminator counts as one byte, which keeps the loop from stepping over
    // the end.
    while (n < cbDest - 1 && pszSource[n]) {
      const bool bLead = IsDBCSLeadByteEx(nCodePage, static_cast<BYTE>(pszSource[n])) != FALSE;
      const size_t step = bLead && pszSource[n + 1] ? 2 : 1;
      if (n + step > cbDest - 1) break;
      n += step;
    }
  }
  if (n) std::memcpy(pszDest, pszSource, n);
  pszDest[n] = 0;
}

// A number formatted in the narrow buffer, as wide text (a float is passed
// as the single-precision value it is).
template <typename T>
std::u16string FormatWide(const char* pszFormat, T value) {
  // Integers are passed as int and floating values as double, so the format must use a matching
  // conversion. snprintf returns the length it would have needed, which is why the copy loop also
  // stops at the buffer's end and at the terminator.
  char sz[64];
  int n;
  if constexpr (std::is_floating_point_v<T>) n = std::snprintf(sz, sizeof(sz), pszFormat, static_cast<double>(value));
  else n = std::snprintf(sz, sizeof(sz), pszFormat, static_cast<int>(value));
  std::u16string out;
  for (int i = 0; i < n && i < static_cast<int>(sizeof(sz)) && sz[i]; ++i) out.push_back(static_cast<char16_t>(sz[i]));
  return out;
}

// The text id a setting's value has in a row's table, 0 when the table
// does not list the value.
struct ValueText {
  DWORD value;
  UINT uId;
};
// The first match wins. 0 can stand for "not listed" because none of the tables passed here holds
// text id 0; callers then show the bare number, another text, or nothing.
template <size_t N>
UINT FindValueText(const ValueText (&table)[N], DWORD value) {
  for (const ValueText& e : table)
    if (e.value == value) return e.uId;
  return 0;
}

// Compares one field of two flag words. For 0x00300000 and 0x00100000 with shift 20 and mask 0xF
// the difference is 2, so the fields differ; bits outside the mask have no effect.
bool BitsDiffer(DWORD a, DWORD b, DWORD shift, DWORD mask) { return (((a ^ b) >> shift) & mask) != 0; }

// The value column of a row is asked for by call-back too, as its label is.
void AskValueByCallBack(HWND hList, int nItem) {
  // The text itself stays in the row array and not in the control, so AnswerDispInfo has to answer
  // for column 1 as well as for column 0.
  LVITEMW sub{};
  sub.iSubItem = 1;
  sub.pszText = LPSTR_TEXTCALLBACKW;
  SendMessageW(hList, LVM_SETITEMTEXTW, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&sub));
}

}  // namespace

CDisplayProfile::CDisplayProfile() = default;

CDisplayProfile::~CDisplayProfile() = default;

// Asked anew at each use and not kept, so a change of the collection's printer data is seen at
// once. The result is null before Initialize has set a collection.
CApiPrinterData* CDisplayProfile::PrinterData() const {
  return m_pCollection ? m_pCollection->GetPrinterData() : nullptr;
}

bool CDisplayProfile::IsRightToLeftLanguage() const {
  const BYTE b = LanguageByte();
  return b == 1 || b == 13 || b == 41;
}

// Has to run before rows are added: it sets the collection that every text is loaded through, the
// model header, the code page and the writing direction. The language id is stored ahead of the
// last two, which are chosen by the language byte.
void CDisplayProfile::Initialize(CApiCtrlSetCollection* pCollection, HWND hList) {
  m_pCollection = pCollection;
  m_hList = hList;
  CApiPrinterData* pd = PrinterData();
  m_pModelHeader = pd ? pd->GetModelHeader() : nullptr;
  m_bRightToLeft = false;
  if (pd) m_wLangID = pd->GetLanguageId();
  SetCodePage();
  m_bRightToLeft = IsRightToLeftLanguage();
}

// Gives false as soon as the control refuses a column, so the first column may already be there
// when the second fails. The texts come through LoadText and the ANSI form converts them with
// m_nCodePage, so Initialize must have run.
bool CDisplayProfile::InsertColumns(HWND hList) {
  CApiUIManager* pUI = m_pCollection ? m_pCollection->GetUIManager() : nullptr;
  const bool bAnsi = pUI && pUI->GetPlatform() == kPlatformAnsi;
  const UINT ids[2] = {kViewerStringSettingColumn, kViewerStringValueColumn};
  const INT widths[2] = {110, 180};
  for (INT i = 0; i < 2; ++i) {
    std::u16string text = LoadText(ids[i]);
    LRESULT r;
    if (bAnsi) {
      char sz[kLoadChars * 2];
      // A loaded text has at most 259 characters, or 518 bytes when each takes two, so the buffer
      // holds it with its terminator.
      CopyString(sz, sizeof(sz), text.c_str());
      LVCOLUMNA c{};
      c.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
      c.fmt = LVCFMT_LEFT;
      c.cx = widths[i];
      c.pszText = sz;
      c.iSubItem = i;
      r = SendMessageW(hList, LVM_INSERTCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&c));
    } else {
      LVCOLUMNW c{};
      c.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
      c.fmt = LVCFMT_LEFT;
      c.cx = widths[i];
      c.pszText = text.data();
      c.iSubItem = i;
      r = SendMessageW(hList, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&c));
    }
    if (r == -1) return false;
  }
  return true;
}

// ---- Texts ----

void CDisplayProfile::SetCodePage() {
  // Every conversion between narrow and wide text in this class uses the code page chosen here,
  // and AddRowA and AddRowW store it in the row so that later answers convert the same way. A
  // language not listed gets 1252.
  switch (LanguageByte()) {
    case 1: case 41: m_nCodePage = 1256; break;
    case 2: case 25: m_nCodePage = 1251; break;
    case 5: case 14: case 21: case 24: m_nCodePage = 1250; break;
    case 8: m_nCodePage = 1253; break;
    case 13: m_nCodePage = 1255; break;
    case 17: m_nCodePage = 932; break;
    case 18: m_nCodePage = 949; break;
    case 27: m_nCodePage = 852; break;
    case 30: m_nCodePage = 874; break;
    case 31: m_nCodePage = 1254; break;
    case 39: m_nCodePage = 1257; break;
    case 42: m_nCodePage = 1258; break;
    case 192: m_nCodePage = 936; break;
    case 193: m_nCodePage = 950; break;
    default: m_nCodePage = 1252; break;
  }
}

LPWSTR CDisplayProfile::CopyString(LPWSTR pszDest, size_t cchDest, LPCSTR pszSource) const {
  if (!pszDest || cchDest == 0) return pszDest;
  pszDest[0] = 0;
  if (!pszSource || !pszSource[0]) return pszDest;
  // One character is kept back for the terminator. The source length is explicit and does not
  // count its own terminator, so the conversion writes none.
  const int cchLimit = static_cast<int>(std::min<size_t>(cchDest - 1, 16384));
  const int cbSource = static_cast<int>(std::strlen(pszSource));
  const int n = MultiByteToWideChar(m_nCodePage, 0, pszSource, cbSource, pszDest, cchLimit);
  // A destination that is too small makes the conversion fail as a whole and not cut the text, so
  // this case needs a second way.
  if (n <= 0) {
    // Too long for the destination: convert whole, keep what fits.
    const int need = MultiByteToWideChar(m_nCodePage, 0, pszSource, cbSource, nullptr, 0);
    if (need <= 0) return pszDest;
    std::u16string whole(static_cast<size_t>(need), u'\0');
    MultiByteToWideChar(m_nCodePage, 0, pszSource, cbSource, whole.data(), need);
    CopyWideCut(pszDest, cchDest, whole.c_str());
    return pszDest;
  }
  pszDest[n] = 0;
  return pszDest;
}

// Converts the whole text first and cuts afterwards, because only the finished bytes show where a
// double-byte character begins. Any failure leaves an empty, terminated destination, which is why
// the first byte is cleared at the start.
LPSTR CDisplayProfile::CopyString(LPSTR pszDest, size_t cbDest, LPCWSTR pszSource) const {
  if (!pszDest || cbDest == 0) return pszDest;
  pszDest[0] = 0;
  if (!pszSource || !pszSource[0]) return pszDest;
  const int need = WideCharToMultiByte(m_nCodePage, 0, pszSource, -1, nullptr, 0, nullptr, nullptr);
  if (need <= 0) return pszDest;
  std::string whole(static_cast<size_t>(need), '\0');
  if (WideCharToMultiByte(m_nCodePage, 0, pszSource, -1, whole.data(), need, nullptr, nullptr) <= 0) return pszDest;
  CopyNarrowCut(pszDest, std::min<size_t>(cbDest, 16384), whole.c_str(), m_nCodePage);
  return pszDest;
}

std::u16string CDisplayProfile::NarrowToWide(const char* psz, size_t cbMax) const {
  // cbMax bounds the read, since the names stored in a DEVMODE are fixed fields that may be filled
  // to the last byte. The result is cut to the local buffer by CopyString.
  std::string s(psz, strnlen(psz, cbMax));
  WCHAR wsz[kRowTextChars * 4];
  CopyString(wsz, std::size(wsz), s.c_str());
  return std::u16string(wsz);
}

// Without printer data the text is empty and not an error, so callers can build labels from it
// unchecked. The last character is cleared after the call, which bounds the text whatever was
// written.
std::u16string CDisplayProfile::LoadText(UINT uId) const {
  CApiPrinterData* pd = PrinterData();
  WCHAR sz[kLoadChars] = {};
  if (pd) pd->GetString(uId, sz, kLoadChars, nullptr, 0);
  sz[kLoadChars - 1] = 0;
  return std::u16string(sz);
}

std::u16string CDisplayProfile::Separator() const { return LoadText(kViewerStringSeparator); }

void CDisplayProfile::TrimLabelSeparator(LPSTR pszLabel, size_t cbLabel) {
  if (!pszLabel || cbLabel == 0) return;
  const size_t n = strnlen(pszLabel, cbLabel);
  // n equal to cbLabel means that no terminator was found in the buffer; such a label is left
  // alone, as is an empty one.
  if (n == 0 || n == cbLabel) return;
  if (pszLabel[n - 1] == ':') {
    pszLabel[n - 1] = 0;
    return;
  }
  const std::u16string sep = Separator();
  // The language's own separator may take more than one byte in the code page, so this comparison
  // is made on wide text, where it is a single character to drop.
  std::u16string wide = NarrowToWide(pszLabel, cbLabel);
  if (sep.empty() || wide.empty() || wide.back() != sep.front()) return;
  wide.pop_back();
  CopyString(pszLabel, cbLabel, wide.c_str());
}

// Adds the language's separator unless the label already ends in a colon or in that separator, so
// calling it twice does no harm. With ":" as separator "Name" becomes "Name:", and under language
// byte 12 a space goes in between, "Name :".
void CDisplayProfile::AppendLabelSeparator(std::u16string* pLabel) {
  if (!pLabel) return;
  char sz[kLoadChars * 2];
  CopyString(sz, sizeof(sz), pLabel->c_str());
  const size_t n = std::strlen(sz);
  if (n && sz[n - 1] == ':') return;
  const std::u16string sep = Separator();
  if (!sep.empty() && !pLabel->empty() && pLabel->back() == sep.front()) return;
  if (LanguageByte() == 12) pLabel->push_back(u' ');
  pLabel->append(sep);
}

// Moves the separator from the end to the front for the narrow rows of right-to-left languages:
// "abc:" is first trimmed to "abc" and then becomes ":abc".
void CDisplayProfile::PrefixLabelSeparatorA(LPSTR pszLabel, size_t cbLabel) {
  if (!pszLabel || cbLabel == 0) return;
  TrimLabelSeparator(pszLabel, cbLabel);
  const std::u16string wide = u":" + NarrowToWide(pszLabel, cbLabel);
  CopyString(pszLabel, cbLabel, wide.c_str());
}

void CDisplayProfile::RemoveLineBreaksA(LPSTR pszText) {
  if (!pszText) return;
  char* w = pszText;
  // Works in place: the writing pointer never gets ahead of the reading one, because characters
  // are only left out. Just the pair \r\n is dropped, with no space in its stead, so "ab\r\ncd"
  // becomes "abcd" while a lone \r or \n stays.
  for (const char* r = pszText; *r; ++r) {
    if (r[0] == '\r' && r[1] == '\n') {
      ++r;
      continue;
    }
    *w++ = *r;
  }
  *w = 0;
}

void CDisplayProfile::RemoveLineBreaksW(LPWSTR pszText) {
  if (!pszText) return;
  WCHAR* w = pszText;
  // The wide counterpart of RemoveLineBreaksA, with the same rule that a single \r or \n is kept.
  for (const WCHAR* r = pszText; *r; ++r) {
    if (r[0] == u'\r' && r[1] == u'\n') {
      ++r;
      continue;
    }
    *w++ = *r;
  }
  *w = 0;
}

// Removes one mnemonic in place: "Name(&N)" loses four characters in the bracket languages, and
// "&Name" loses its first ampersand elsewhere. The result is never longer than the text, so it
// fits back. A text without a mnemonic returns before the copy and is not touched.
void CDisplayProfile::StripMnemonicA(LPSTR pszText) const {
  if (!pszText) return;
  const size_t n = strnlen(pszText, kLoadChars - 1);
  std::string s(pszText, n);
  if (IsBracketMnemonicLanguage(LanguageByte())) {
    const size_t at = s.find("(&");
    if (at == std::string::npos) return;
    // The count is held to what is left of the text, for a mnemonic cut off at the end, as in
    // "Name(&".
    s.erase(at, std::min<size_t>(4, s.size() - at));
  } else {
    const size_t at = s.find('&');
    if (at == std::string::npos) return;
    s.erase(at, 1);
  }
  std::memcpy(pszText, s.c_str(), s.size() + 1);
}

void CDisplayProfile::StripMnemonicW(LPWSTR pszText) const {
  if (!pszText) return;
  const size_t n = WideLength(pszText, kLoadChars - 1);
  std::u16string s(pszText, n);
  if (IsBracketMnemonicLanguage(LanguageByte())) {
    const size_t at = s.find(u"(&");
    if (at == std::u16string::npos) return;
    s.erase(at, std::min<size_t>(4, s.size() - at));
  } else {
    if (s.find(u'&') == std::u16string::npos) return;
    std::u16string out;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] != u'&') {
        // A doubled ampersand stands for a literal one and is kept as it is, while single ones are
        // dropped: "A&&B &C" becomes "A&&B C". Skipping the second of the pair keeps it from being
        // taken for a mnemonic.
        out.push_back(s[i]);
      } else if (i + 1 < s.size() && s[i + 1] == u'&') {
        out.append(u"&&");
        ++i;
      }
    }
    s = out;
  }
  std::memcpy(pszText, s.c_str(), (s.size() + 1) * sizeof(WCHAR));
}

// Decides which of the two row arrays a fill uses. The answer has to stay the same from the first
// row to the last, because GetRow reads back from one array, the one m_bWideRows names.
// UpdateListView therefore settles bCustomMediaNames before it adds its first heading.
bool CDisplayProfile::IsWideTextMode() {
  if (LanguageByte() == 42) return true;
  CApiPrinterData* pd = PrinterData();
  const PRINTER_SETUP* pSetup = pd ? pd->GetPrinterSetup() : nullptr;
  return pSetup && pSetup->bCustomMediaNames != 0;
}

// ---- Rows ----

void CDisplayProfile::FreeRows() {
  // List items carry raw pointers into these arrays in lParam, so the rows may be freed only when
  // the items go too, as in ClearList.
  m_pRowsA.reset();
  m_pRowsW.reset();
  m_nRows = 0;
}

// Stores the texts in the row array and gives the list an item that points at them. False means
// that the list is full, that memory ran out or that the control refused the item; the callers
// here go on with the next row in that case.
bool CDisplayProfile::AddRowA(HWND hList, LPCSTR pszLabel, LPCSTR pszValue, BYTE bKeepValueMarks) {
  char szLabel[kLoadChars] = {};
  char szValue[kLoadChars] = {};
  CopyNarrowCut(szLabel, sizeof(szLabel), pszLabel, m_nCodePage);
  CopyNarrowCut(szValue, sizeof(szValue), pszValue, m_nCodePage);
  StripMnemonicA(szLabel);
  if (!bKeepValueMarks) StripMnemonicA(szValue);
  // The number of items already in the list is the index of the new row, so array and list stay in
  // step as long as rows enter through AddRowA and AddRowW and leave through ClearList.
  const LRESULT k = SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0);
  if (k < 0 || k >= kMaxRows) return false;
  if (!m_pRowsA) {
    // The array is made at full size once and never grows, because growing would move the rows and
    // leave the items' lParam pointing at the old ones.
    m_pRowsA.reset(new (std::nothrow) RowA[kMaxRows]);
    if (!m_pRowsA) return false;
    std::memset(m_pRowsA.get(), 0, sizeof(RowA) * kMaxRows);
  }
  RowA& row = m_pRowsA[static_cast<size_t>(k)];
  // The kind comes first because AnswerDispInfo has nothing but the address in lParam and reads
  // this value to learn which of the two row types it points to.
  row.dwKind = kRowKindA;
  row.nCodePage = m_nCodePage;
  CopyNarrowCut(row.szLabel, sizeof(row.szLabel), szLabel, m_nCodePage);
  CopyNarrowCut(row.szValue, sizeof(row.szValue), szValue, m_nCodePage);
  m_nRows = std::max(m_nRows, static_cast<INT>(k) + 1);
  m_bWideRows = false;
  LVITEMA item{};
  item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_DI_SETITEM;
  item.iItem = static_cast<int>(k);
  item.iSubItem = 0;
  // The control asks for the text each time it needs it and keeps no copy of its own.
  item.pszText = LPSTR_TEXTCALLBACKA;
  item.lParam = reinterpret_cast<LPARAM>(&row);
  const LRESULT at = SendMessageW(hList, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  if (at == -1) return false;
  // Uses the index the control returned for the item, which need not be the one asked for.
  AskValueByCallBack(hList, static_cast<int>(at));
  return true;
}

bool CDisplayProfile::AddRowW(HWND hList, LPCWSTR pszLabel, LPCWSTR pszValue, BYTE bKeepValueMarks) {
  WCHAR szLabel[kLoadChars] = {};
  WCHAR szValue[kLoadChars] = {};
  CopyWideCut(szLabel, kLoadChars, pszLabel);
  CopyWideCut(szValue, kLoadChars, pszValue);
  StripMnemonicW(szLabel);
  if (!bKeepValueMarks) StripMnemonicW(szValue);
  // As in AddRowA, the item count gives the row's index, and the limit of kMaxRows protects the
  // fixed array.
  const LRESULT k = SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0);
  if (k < 0 || k >= kMaxRows) return false;
  if (!m_pRowsW) {
    m_pRowsW.reset(new (std::nothrow) RowW[kMaxRows]);
    if (!m_pRowsW) return false;
    std::memset(m_pRowsW.get(), 0, sizeof(RowW) * kMaxRows);
  }
  RowW& row = m_pRowsW[static_cast<size_t>(k)];
  row.dwKind = kRowKindW;
  row.nCodePage = m_nCodePage;
  CopyWideCut(row.szLabel, kRowTextChars, szLabel);
  CopyWideCut(row.szValue, kRowTextChars, szValue);
  m_nRows = std::max(m_nRows, static_cast<INT>(k) + 1);
  // Tells GetRow which array belongs to the list; the value left by the last row added is the one
  // that counts.
  m_bWideRows = true;
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_DI_SETITEM;
  item.iItem = static_cast<int>(k);
  item.iSubItem = 0;
  item.pszText = LPSTR_TEXTCALLBACKW;
  item.lParam = reinterpret_cast<LPARAM>(&row);
  const LRESULT at = SendMessageW(hList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  if (at == -1) return false;
  AskValueByCallBack(hList, static_cast<int>(at));
  return true;
}

void CDisplayProfile::ClearList(HWND hList) {
  FreeRows();
  if (hList) SendMessageW(hList, LVM_DELETEALLITEMS, 0, 0);
}

bool CDisplayProfile::GetRow(INT i, std::u16string* pLabel, std::u16string* pValue) const {
  // Indexes outside the rows stored since the last ClearList give false and leave both outputs
  // untouched. Either output may be null when the caller wants just one of the texts.
  if (i < 0 || i >= m_nRows) return false;
  if (m_bWideRows && m_pRowsW) {
    const RowW& r = m_pRowsW[static_cast<size_t>(i)];
    if (pLabel) *pLabel = std::u16string(r.szLabel, WideLength(r.szLabel, kRowTextChars));
    if (pValue) *pValue = std::u16string(r.szValue, WideLength(r.szValue, kRowTextChars));
    return true;
  }
  if (!m_pRowsA) return false;
  const RowA& r = m_pRowsA[static_cast<size_t>(i)];
  if (pLabel) *pLabel = NarrowToWide(r.szLabel, kRowTextChars);
  if (pValue) *pValue = NarrowToWide(r.szValue, kRowTextChars);
  return true;
}

// Answers the list's request for a label or value straight from the row that lParam points to,
// without using any member of this object. The request may be narrow or wide whatever the row's
// kind, so all four pairings are handled, and conversions use the row's own code page. False means
// the notification was not for a text of these rows.
bool CDisplayProfile::AnswerDispInfo(NMHDR* pHeader) {
  if (!pHeader || (pHeader->code != LVN_GETDISPINFOW && pHeader->code != LVN_GETDISPINFOA)) return false;
  // Both forms share the layout up to the text pointer and its size.
  auto* pInfo = reinterpret_cast<NMLVDISPINFOW*>(pHeader);
  LVITEMW& item = pInfo->item;
  // An item without lParam was not added by AddRowA or AddRowW, and there would be no row to read
  // from.
  if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0 || item.lParam == 0) return false;
  const bool bNarrowAsked = pHeader->code == LVN_GETDISPINFOA;
  DWORD dwKind = 0;
  std::memcpy(&dwKind, reinterpret_cast<const void*>(item.lParam), sizeof(dwKind));
  const size_t cch = static_cast<size_t>(item.cchTextMax);
  if (dwKind == kRowKindW) {
    const auto* r = reinterpret_cast<const RowW*>(item.lParam);
    LPCWSTR psz = item.iSubItem == 0 ? r->szLabel : r->szValue;
    // cchTextMax then counts bytes of a narrow buffer, so the pointer is cast and the text cut by
    // CopyNarrowCut at a character boundary.
    if (bNarrowAsked) {
      auto* pszOut = reinterpret_cast<LPSTR>(item.pszText);
      pszOut[0] = 0;
      // The size includes the terminator because the length was passed as -1; a failed conversion
      // counts as 0 and answers with an empty text.
      std::string s(static_cast<size_t>(std::max(0, WideCharToMultiByte(r->nCodePage, 0, psz, -1, nullptr, 0, nullptr,
                                                                         nullptr))),
                    '\0');
      if (!s.empty()) WideCharToMultiByte(r->nCodePage, 0, psz, -1, s.data(), static_cast<int>(s.size()), nullptr,
                                          nullptr);
      CopyNarrowCut(pszOut, cch, s.c_str(), r->nCodePage);
    } else {
      CopyWideCut(item.pszText, cch, psz);
    }
    return true;
  }
  if (dwKind == kRowKindA) {
    const auto* r = reinterpret_cast<const RowA*>(item.lParam);
    LPCSTR psz = item.iSubItem == 0 ? r->szLabel : r->szValue;
    if (bNarrowAsked) {
      CopyNarrowCut(reinterpret_cast<LPSTR>(item.pszText), cch, psz, r->nCodePage);
    } else {
      item.pszText[0] = 0;
      // Bounded by the field size, as the narrow text is converted by length and not up to its
      // terminator.
      const int cb = static_cast<int>(strnlen(psz, kRowTextChars));
      std::u16string w(static_cast<size_t>(std::max(0, MultiByteToWideChar(r->nCodePage, 0, psz, cb, nullptr, 0))),
                       u'\0');
      if (!w.empty()) MultiByteToWideChar(r->nCodePage, 0, psz, cb, w.data(), static_cast<int>(w.size()));
      CopyWideCut(item.pszText, cch, w.c_str());
    }
    return true;
  }
  return false;
}

// The one place that picks between narrow and wide rows for a label and its value. bPrefixNarrow
// moves the label's separator to the front and has an effect in narrow mode alone; wide rows take
// the label as it comes.
void CDisplayProfile::AddRow(const std::u16string& label, const std::u16string& value, bool bPrefixNarrow) {
  if (!m_hList) return;
  if (IsWideTextMode()) {
    AddRowW(m_hList, label.c_str(), value.c_str(), 0);
    return;
  }
  char szLabel[kLoadChars * 4];
  char szValue[kLoadChars * 4];
  CopyString(szLabel, sizeof(szLabel), label.c_str());
  CopyString(szValue, sizeof(szValue), value.c_str());
  if (bPrefixNarrow) PrefixLabelSeparatorA(szLabel, sizeof(szLabel));
  AddRowA(m_hList, szLabel, szValue, 0);
}

// Label with the separator of the language: a colon in front for right-to-left languages,
// otherwise whatever AppendLabelSeparator adds. Neither way doubles a separator that is already
// there.
std::u16string CDisplayProfile::LabelS(UINT uId) {
  std::u16string label = LoadText(uId);
  if (m_bRightToLeft) {
    if (label.empty() || label.front() != u':') label.insert(label.begin(), u':');
  } else {
    AppendLabelSeparator(&label);
  }
  return label;
}

void CDisplayProfile::AddHeading(UINT uId) {
  const std::u16string text = LoadText(uId);
  if (IsWideTextMode()) {
    AddRowW(m_hList, (u"[" + text + u"]").c_str(), u"", 0);
    return;
  }
  char sz[kLoadChars * 2];
  CopyString(sz, sizeof(sz), text.c_str());
  // Removes a separator at the end of the text so that it does not end up inside the brackets:
  // "Name:" is shown as "[Name]".
  TrimLabelSeparator(sz, sizeof(sz));
  const std::string heading = std::string("[") + sz + "]";
  AddRowA(m_hList, heading.c_str(), "", 0);
}

// ---- Paper and poster ----

float CDisplayProfile::PaperDimension(INT nFactor, bool bWidth) {
  CApiPrinterData* pd = PrinterData();
  if (!pd) return 0.0f;
  DEVMODEW* pDevMode = pd->GetDevModeW();
  const PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  const PrivateBlockHeader* pBlock = pd->GetMainPrivateData();
  if (!pDevMode || !pSetup || !pBlock || pBlock->dwSize < sizeof(PDMAIN)) return 0.0f;
  const auto* pMain = reinterpret_cast<const PDMAIN*>(pBlock);
  // Records hold their sizes for portrait. In landscape the two sides change places, so the width
  // asked for is read from the length field and the other way round.
  const bool bPortrait = pDevMode->dmOrientation == DMORIENT_PORTRAIT;
  const bool bAcross = bWidth == bPortrait;  // the record's width, or the custom width
  const INT nSizes = pd->GetMDRecordCount(MD_SECTION_MEDIA_SIZE);
  const WORD wUnit = static_cast<WORD>(pSetup->sUnits);
  double value = 0.0;
  const ModelDataRecord* pRecord =
      pMain->Paper.wPaperSizeIdx < nSizes ? pd->GetMDRecord(MD_SECTION_MEDIA_SIZE, pMain->Paper.wPaperSizeIdx) : nullptr;
  if (pMain->Paper.wPaperSizeIdx < nSizes) {
    // A record the count promises but the model lacks reads as 0.
    const SHORT s = ReadMDField<SHORT>(pRecord, bAcross ? offsetof(MDMediaSizeRecord, sWidth)
                                                        : offsetof(MDMediaSizeRecord, sLength));
    value = static_cast<double>(s) / (wUnit != 0 ? 10.0 : 254.0);
  } else {
    const DWORD stored = bAcross ? pMain->CustomPaper.dwWidth : pMain->CustomPaper.dwLength;
    // The low four bits name the unit the custom size was stored in. The factors show what they
    // mean: 0 is thousandths of an inch and 2 is tenths of a millimetre.
    const DWORD customUnit = pMain->CustomPaper.dwUnit & 0xFu;
    value = static_cast<double>(stored);
    // The four branches cover the pairs of display unit and stored unit made of 0 and 2; for
    // another pair the stored number stays as it is. 8500 stored in unit 0 becomes 8.5 inches
    // here, or 8500 / 100 * 2.54 = 215.9 mm in the last branch.
    if (wUnit == 0 && customUnit == 0) value /= 1000.0;
    else if (wUnit == 2 && customUnit == 2) value /= 10.0;
    else if (wUnit == 0 && customUnit == 2) value /= 254.0;
    else if (wUnit == 2 && customUnit == 0) value = value / 100.0 * 2.54;
  }
  return static_cast<float>(value * nFactor);
}

float CDisplayProfile::GetPaperWidth(INT nFactor) { return PaperDimension(nFactor, true); }
float CDisplayProfile::GetPaperLength(INT nFactor) { return PaperDimension(nFactor, false); }

// Writes the number of sheets and the size of the assembled poster. For a portrait sheet of 210 x
// 297 mm, two columns, two rows and scales of 1 the numbers read "4 - 420 x 594", followed by the
// unit's text. The scale factors change the size but not the number of sheets.
bool CDisplayProfile::FormatPoster(LPSTR pszOut, size_t cbOut, LPWSTR pszWide, size_t cchWide, WORD wColumns,
                                   WORD wRows, float fWidthScale, float fLengthScale) {
  CApiPrinterData* pd = PrinterData();
  const PRINTER_SETUP* pSetup = pd ? pd->GetPrinterSetup() : nullptr;
  if (!pSetup || !pszOut || cbOut == 0) return false;
  char szMm[kLoadChars * 2];
  char szInch[kLoadChars * 2];
  CopyString(szMm, sizeof(szMm), LoadText(1376).c_str());
  CopyString(szInch, sizeof(szInch), LoadText(8511).c_str());
  const float fWidth = GetPaperWidth(wColumns) * fWidthScale;
  const float fLength = GetPaperLength(wRows) * fLengthScale;
  // Fractions are cut off and not rounded, so 8.5 inches in one column shows as 8.
  const int nWidth = static_cast<int>(fWidth);
  const int nLength = static_cast<int>(fLength);
  // 64 bytes hold three int values and the characters between them; the lengths of both unit texts
  // are added although just one is used.
  std::string text(64 + std::strlen(szMm) + std::strlen(szInch), '\0');
  const int n = std::snprintf(text.data(), text.size(), "%d - %d x %d %s", static_cast<int>(wColumns) * wRows, nWidth,
                              nLength, pSetup->sUnits != 0 ? szMm : szInch);
  text.resize(n > 0 ? std::min<size_t>(static_cast<size_t>(n), text.size() - 1) : 0);
  CopyNarrowCut(pszOut, cbOut, text.c_str(), m_nCodePage);
  // The wide text is written in wide mode alone; in narrow mode pszWide keeps what the caller put
  // there.
  if (pszWide && cchWide && IsWideTextMode()) CopyString(pszWide, cchWide, pszOut);
  return true;
}

bool CDisplayProfile::FormatPosterSize(LPSTR pszOut, size_t cbOut, LPWSTR pszWide, size_t cchWide, WORD wColumns,
                                       WORD wRows) {
  return FormatPoster(pszOut, cbOut, pszWide, cchWide, wColumns, wRows, 1.0f, 1.0f);
}
bool CDisplayProfile::FormatPosterSizeDoubleWidth(LPSTR pszOut, size_t cbOut, LPWSTR pszWide, size_t cchWide,
                                                  WORD wColumns, WORD wRows) {
  return FormatPoster(pszOut, cbOut, pszWide, cchWide, wColumns, wRows, 2.0f, 1.0f);
}
bool CDisplayProfile::FormatPosterSizeDoubleLength(LPSTR pszOut, size_t cbOut, LPWSTR pszWide, size_t cchWide,
                                                   WORD wColumns, WORD wRows) {
  return FormatPoster(pszOut, cbOut, pszWide, cchWide, wColumns, wRows, 1.0f, 2.0f);
}

// Reduces the kind of the running program to 1, 2 or 0 for anything else. Kind 1 makes
// UpdateListView use the real printer handle, and makes the colour adjustment row read the entry
// meant for Explorer.
INT CDisplayProfile::GetHostProcessKind() {
  WCHAR szPath[260] = {};
  GetModuleFileNameW(nullptr, szPath, 260);
  szPath[259] = 0;
  const INT k = HostProcessKindOf(szPath);
  return k == 1 || k == 2 ? k : 0;
}

JTPROFZVP* CDisplayProfile::GetProfileStore() {
  // Made at first use and then kept for later reads. If the allocation fails, null is returned and
  // the next call tries again.
  if (!m_pStore) {
    CApiPrinterData* pd = PrinterData();
    if (!pd) return nullptr;
    CApiUIManager* pUI = m_pCollection ? m_pCollection->GetUIManager() : nullptr;
    m_pStore.reset(new (std::nothrow) JTPROFZVP(nullptr, pd->GetFullPrinterName(), INVALID_HANDLE_VALUE, pUI));
  }
  return m_pStore.get();
}

// ---- The profile's DEVMODE ----

std::vector<BYTE> CDisplayProfile::GetProfileDevModeFromRegW(LPCSTR pszProfile, INT nRegNum, LPCSTR pszValueName) {
  // An empty result stands for any failure, and UpdateListView then stops after the settings
  // heading.
  CApiPrinterData* pd = PrinterData();
  if (!pd) return {};
  return ReadProfileDevMode(GetProfileStore(), pszProfile, nRegNum, pszValueName, pd->GetDevModeW());
}

void CDisplayProfile::RestoreDevMode(DEVMODEW* pDevMode, DWORD cbDevMode, INT /*nRegNum*/) {
  CApiPrinterData* pd = PrinterData();
  if (!pd || !pDevMode) return;
  const DEVMODEW* pTemplate = pd->GetDevModeW();
  if (!pTemplate) return;
  CApiUIManager* pUI = m_pCollection ? m_pCollection->GetUIManager() : nullptr;
  // The page's current DEVMODE serves as the template, and its full length is the public part plus
  // the driver's extra bytes. Without printer data or a template the profile's DEVMODE stays as it
  // was read.
  CProfileDevModeConverter converter(pd, m_pModelHeader, pUI);
  // The colour lock is the profile's own; the covers, which would read the
  // page's current block, are not restored here.
  converter.SetPageSettings(pd->GetPrinterSetup(), ProfileMain(pDevMode, cbDevMode));
  converter.RestoreDevMode(pDevMode, cbDevMode, pTemplate,
                           static_cast<DWORD>(pTemplate->dmSize) + pTemplate->dmDriverExtra, false);
}

// ---- Filling the list ----

std::u16string CDisplayProfile::ResolutionText(const PDMAIN* pMain) const {
  // Works from the stored resolution index, since the same index has different names on different
  // models. Index 0 depends on the resolution group alone, and index 1 depends in group 3 also on
  // quality mode, device class and model number. A missing model header counts as group 0.
  const ModelHeader header(m_pModelHeader);
  const WORD wClass = header.Present() ? header.ResolutionGroup() : WORD{0};
  UINT uId = 0;
  switch (pMain->dwResolutionIdx) {
    case 0: uId = (wClass == 1 || wClass == 2 || wClass == 5) ? 36 : 41; break;
    case 1:
      if (wClass == 3) {
        const WORD wModel = header.ModelNumber();
        // For group 3 with quality mode 0, device class 2 and model 82 the text is 43; a change in
        // any one of these, such as model 84, gives 36.
        uId = pMain->dwQualityMode == 0 && header.DeviceClassNibble() == 2 && wModel >= 81 && wModel <= 83 ? 43 : 36;
      } else {
        uId = 42;
      }
      break;
    case 2: uId = 43; break;
    case 3: uId = 44; break;
    case 4: uId = 45; break;
    // An index without a name shows the number itself, so a stored resolution of 1200 reads "1200
    // dpi".
    default: return FormatWide("%-i dpi", static_cast<int>(pMain->dwResolution));
  }
  return LoadText(uId);
}

std::u16string CDisplayProfile::BlockText(const BYTE* pBlock, DWORD cbBlock, DWORD offset) const {
  std::u16string out;
  // Stops at the terminator, at the end of the block or at the length of a row, whichever comes
  // first, so a text without a terminator cannot lead into the next block. Characters are copied
  // out one by one because the offset need not be aligned.
  for (DWORD at = offset; at + sizeof(WCHAR) <= cbBlock && out.size() < kRowTextChars - 1; at += sizeof(WCHAR)) {
    WCHAR c;
    std::memcpy(&c, pBlock + at, sizeof(c));
    if (!c) break;
    out.push_back(c);
  }
  return out;
}

// Walks the private blocks that follow the main block and adds a row for each known feature that
// is in use. The caller must have found pMain inside pShown, because its offset in the private
// area is worked out from the two addresses.
void CDisplayProfile::AddBlockRows(const DEVMODEW* pShown, DWORD cbShown, const PDMAIN* pMain) {
  const bool bJapanese = LanguageByte() == 17;
  const BYTE* pArea = reinterpret_cast<const BYTE*>(pShown) + pShown->dmSize;
  // The smaller of what the DEVMODE claims and what the buffer holds behind the public part, so a
  // dmDriverExtra that is too large does not extend the walk.
  const DWORD cbArea = std::min<DWORD>(pShown->dmDriverExtra, cbShown - pShown->dmSize);
  const DWORD mainOffset = static_cast<DWORD>(reinterpret_cast<const BYTE*>(pMain) - pArea);
  // Starts right behind the main block: with the main block at offset 0 and 2000 bytes long, the
  // first header is read at 2000, and a block of 40 bytes there puts the next one at 2040.
  DWORD count = mainOffset + pMain->header.dwSize;
  // A field that does not fit into its block reads as 0. For the features tested below that means
  // "not in use", so a short block adds no row.
  auto field = [](const BYTE* p, DWORD cb, DWORD offset) -> DWORD {
    DWORD v = 0;
    if (offset + sizeof(v) <= cb) std::memcpy(&v, p + offset, sizeof(v));
    return v;
  };
  while (count < cbArea) {
    if (cbArea - count < kPrivateBlockHeaderSize) break;
    PrivateBlockHeader h;
    std::memcpy(&h, pArea + count, sizeof(h));
    // A size of 0 would keep the walk on the same block for ever, so it ends the list just as a
    // wrong signature does.
    if (h.dwSignature != kPrivateBlockSignature || h.dwSize == 0) break;
    // A block that claims more than the private area holds ends the walk.
    if (h.dwSize > cbArea - count) break;
    const BYTE* p = pArea + count;
    const DWORD cb = h.dwSize;
    switch (h.wMainID) {
      case kBlockIdPrologEpilog:
        DebugPrint("Found - PRIVATE_DATA_ID_PROLOGEPILOG\n");
        if (field(p, cb, 16)) AddRow(LabelS(8), LoadText(kViewerStringOn));
        break;
      case kBlockIdWatermark:
        DebugPrint("Found - PRIVATE_DATA_ID_WATERMARK\n");
        // Offset 20 says whether the watermark is in use and its text begins at 24; the two
        // security blocks below are laid out the same way as far as they are read here.
        if (field(p, cb, 20)) AddRow(LabelS(bJapanese ? 1957 : 9), BlockText(p, cb, 24));
        break;
      case kBlockIdOverlay:
        DebugPrint("Found - PRIVATE_DATA_ID_OVERLAY\n");
        break;
      case kBlockIdProfile:
        DebugPrint("Found - PRIVATE_DATA_ID_PROFIL\n");
        break;
      case kBlockIdPoster: {
        DebugPrint("Found - PRIVATE_DATA_ID_POSTER\n");
        const DWORD layout = field(p, cb, 28);
        // One column by one row is no poster, so there is no row for it.
        if (layout == 0x00010001u) break;
        struct PosterForm {
          DWORD layout;
          int kind;  // 0 plain, 1 width doubled, 2 length doubled
          WORD columns, rows;
        };
        // The low word of a layout is its columns and the high word its rows: 0x00040002 is 2
        // columns by 4 rows. Twice as many rows as columns doubles the width, twice as many
        // columns as rows doubles the length, and equal numbers leave the size plain.
        static constexpr PosterForm kForms[] = {
            {0x00020002u, 0, 2, 2}, {0x00030003u, 0, 3, 3}, {0x00040004u, 0, 4, 4}, {0x00050005u, 0, 5, 5},
            {0x00020001u, 1, 1, 2}, {0x00040002u, 1, 2, 4}, {0x00010002u, 2, 2, 1}, {0x00020004u, 2, 4, 2},
        };
        char sz[kLoadChars] = {};
        WCHAR wsz[kLoadChars] = {};
        for (const PosterForm& f : kForms) {
          if (f.layout != layout) continue;
          if (f.kind == 0) FormatPosterSize(sz, sizeof(sz), wsz, kLoadChars, f.columns, f.rows);
          else if (f.kind == 1) FormatPosterSizeDoubleWidth(sz, sizeof(sz), wsz, kLoadChars, f.columns, f.rows);
          else FormatPosterSizeDoubleLength(sz, sizeof(sz), wsz, kLoadChars, f.columns, f.rows);
        }
        // A layout the table does not list shows an empty size.
        AddRow(LabelS(bJapanese ? 1958 : 12), NarrowToWide(sz, sizeof(sz)));
        break;
      }
      case kBlockIdSecurityWatermark:
        DebugPrint("Found - PRIVATE_DATA_ID_SECURITYWMARK\n");
        if (field(p, cb, 20)) AddRow(LabelS(bJapanese ? 1956 : 8000), BlockText(p, cb, 24));
        break;
      case kBlockIdSecurityPackage: {
        DebugPrint("Found - PRIVATE_DATA_ID_SECURITYPKG\n");
        // In colour mode 5 the package has no row even when its block is in use.
        if (!field(p, cb, 20) || (pMain->Color.wColorMode & 7u) == 5) break;
        CApiPrinterData* pd = PrinterData();
        CModuleMgr* pMgr = pd ? pd->GetModuleMgr() : nullptr;
        // The row also depends on the feature's module being installed, so a profile brought from
        // a printer that has it shows no row where it is missing.
        LPCSTR pszModule = pMgr ? pMgr->GetModNameA("VQSW60_%s.dll") : nullptr;
        if (pszModule && pd->IsModuleInstalled(pszModule))
          AddRow(LabelS(bJapanese ? 1966 : 8200), BlockText(p, cb, 24));
        break;
      }
      default: break;
    }
    // Ends for certain: the size was found above 0 and within the rest of the area, so the offset
    // grows each time and never passes cbArea.
    count += h.dwSize;
  }
}

// ---- The comparison rows ----

std::u16string CDisplayProfile::LabelB(UINT uId) {
  // Like LabelS, but with a plain colon in every language and without the space that language byte
  // 12 gets there.
  std::u16string label = LoadText(uId);
  if (m_bRightToLeft) {
    if (label.empty() || label.front() != u':') label.insert(label.begin(), u':');
  } else if (label.empty() || label.back() != u':') {
    label.push_back(u':');
  }
  return label;
}

std::u16string CDisplayProfile::WithoutMnemonic(const std::u16string& text) const {
  std::vector<WCHAR> buffer(text.begin(), text.end());
  // StripMnemonicW works on a terminated buffer of up to kLoadChars characters, so a shorter text
  // is padded to that size and a longer one is cut at 259.
  buffer.resize(std::max<size_t>(buffer.size() + 1, kLoadChars), 0);
  buffer[kLoadChars - 1] = 0;
  StripMnemonicW(buffer.data());
  return std::u16string(buffer.data());
}

std::u16string CDisplayProfile::LabelStrippedB(UINT uId) {
  // The mnemonic has to go first: "Name(&N)" becomes "Name" and then "Name:".
  std::u16string label = WithoutMnemonic(LoadText(uId));
  if (m_bRightToLeft) {
    if (label.empty() || label.front() != u':') label.insert(label.begin(), u':');
  } else if (label.empty() || label.back() != u':') {
    label.push_back(u':');
  }
  return label;
}

// True means that the restriction does not apply and the colour rows may be shown. It is false
// when overprint is in force: PDL 3, overprint set, and the setup and flag bits tested here as
// required. Colour reproduction, correction, adjustment and fine-line boost need true, while the
// overprint row needs false. Without a printer setup the result is true.
bool CDisplayProfile::RestrictionHolds(const PDMAIN* pMain) const {
  CApiPrinterData* pd = PrinterData();
  const PRINTER_SETUP* pSetup = pd ? pd->GetPrinterSetup() : nullptr;
  const bool bRestricted = pMain->wPdlId == 3 && pMain->wOverPrint != 0 && pSetup && !(pSetup->dwRasterFlags & 1u) &&
                           (pSetup->wTpdlOptions & kTpdlOptionBit) && !(pMain->dwFlags & (1u << 30));
  return !bRestricted;
}

void CDisplayProfile::SetMode5TextId(const PDMAIN* pMain) {
  static constexpr ValueText kTexts[] = {{1, 9132}, {2, 9131}, {3, 9133}, {5, 9134}, {6, 9135}};
  const UINT uId = pMain ? FindValueText(kTexts, pMain->dwDualColor) : 0;
  // A value the table does not list, such as 4, falls back to 9130, so the row always has a text
  // to load. A null main block does the same.
  m_uMode5TextId = uId ? uId : 9130;
}

// Comparison rows go through here so that m_bRowFlag is set; if it is still false at the end,
// AddDevModeRows writes the "no changes" text. Some settings set the flag without a row, where the
// model or mode does not list them.
void CDisplayProfile::AddComparedRow(const std::u16string& label, const std::u16string& value, bool bFormP) {
  m_bRowFlag = true;
  const BYTE b = LanguageByte();
  AddRow(label, value, bFormP && (b == 1 || b == 13 || b == 41));
}

std::u16string CDisplayProfile::OnOff(bool bSet) const { return LoadText(bSet ? kViewerStringOn : kViewerStringOff); }

// Adds the rows in their fixed order, one setting at a time, mostly where the shown DEVMODE
// differs from the default. The order also carries state: AddPrintingRows sets m_bColourPrinting
// for the switches after it, and the colour mode sets m_bColourFlag for AddColourDetailRows.
// pDefMain is changed on the way and must be a private copy. The caller makes sure that printer
// data is present.
void CDisplayProfile::AddComparisonRows(const DEVMODEW* pShown, const PDMAIN* pMain, const DEVMODEW* pDefault,
                                        PDMAIN* pDefMain, const ModelDataRecord* pPaper) {
  CApiPrinterData* pd = PrinterData();
  const ModelHeader header(m_pModelHeader);
  const PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  // A negative count is treated as an empty list, so indexes below it are safe to compare and
  // everything counts as custom.
  const INT nSizes = std::max(0, pd->GetMDRecordCount(MD_SECTION_MEDIA_SIZE));
  auto bitDiffers = [](DWORD a, DWORD b, DWORD bit) { return ((a ^ b) >> bit) & 1u; };
  auto mediaSize = [&](INT i) -> const ModelDataRecord* {
    return i >= 0 && i < nSizes ? pd->GetMDRecord(MD_SECTION_MEDIA_SIZE, static_cast<WORD>(i)) : nullptr;
  };
  // Thousandths of an inch to tenths of a millimetre, as the rows count them.
  auto tenthMm = [](DWORD value, DWORD unit) -> LONG {
    // 8500 thousandths of an inch become 8500 / 100 * 25.4 = 2159 tenths of a millimetre; the
    // added 0.5 rounds to the nearest. A unit other than 0 is taken as tenths of a millimetre
    // already.
    if ((unit & 0xFu) != 0) return static_cast<LONG>(value);
    return static_cast<LONG>(static_cast<double>(value) / 100.0 * 25.4 + 0.5);
  };

  // 1. The print size and its scale.
  if (!(pMain->dwPrintSize & 0x80000000u)) {
    // Both sizes are brought to tenths of a millimetre before they are divided. The 1 by 1 print
    // size stays in place when the model has no record for the stored index, which leaves the
    // scale near 0.
    LONG paperW = 0, paperL = 0, printW = 1, printL = 1;
    if (pPaper) {
      paperW = ReadMDField<SHORT>(pPaper, offsetof(MDMediaSizeRecord, sWidth));
      paperL = ReadMDField<SHORT>(pPaper, offsetof(MDMediaSizeRecord, sLength));
    } else {
      paperW = tenthMm(pMain->CustomPaper.dwWidth, pMain->CustomPaper.dwUnit);
      paperL = tenthMm(pMain->CustomPaper.dwLength, pMain->CustomPaper.dwUnit);
    }
    // An index beyond the model's list marks a custom print size, whose name comes from the
    // DEVMODE itself and not from a string.
    const bool bCustomPrint = pMain->Paper.wDestPaperSizeIdx >= nSizes;
    const ModelDataRecord* pPrint = bCustomPrint ? nullptr : mediaSize(pMain->Paper.wDestPaperSizeIdx);
    std::u16string value;
    if (bCustomPrint) {
      printW = tenthMm(pMain->DestCustomPaper.dwWidth, pMain->DestCustomPaper.dwUnit);
      printL = tenthMm(pMain->DestCustomPaper.dwLength, pMain->DestCustomPaper.dwUnit);
      value = NarrowToWide(pMain->DestCustomPaper.szName, sizeof(pMain->DestCustomPaper.szName));
    } else if (pPrint) {
      printW = ReadMDField<SHORT>(pPrint, offsetof(MDMediaSizeRecord, sWidth));
      printL = ReadMDField<SHORT>(pPrint, offsetof(MDMediaSizeRecord, sLength));
      value = LoadText(ReadMDField<WORD>(pPrint, offsetof(MDMediaSizeRecord, wStringId)));
    }
    // A paper of no size has no scale (0); sizes from a stored DEVMODE can be anything, so the
    // percentage is held to what an int carries.
    auto scale = [](LONG print, LONG paper) {
      if (paper == 0) return 0;
      const double percent = static_cast<double>(static_cast<float>(print) / static_cast<float>(paper)) * 100.0;
      if (!(percent < static_cast<double>(std::numeric_limits<int>::max()))) return std::numeric_limits<int>::max();
      if (!(percent > static_cast<double>(std::numeric_limits<int>::min()))) return std::numeric_limits<int>::min();
      return static_cast<int>(percent);
    };
    // Both sides are worked out and the smaller percentage is shown, as it is the one at which the
    // page fits. Paper of 2100 x 2970 printed on 2159 x 2794 gives 102 and 94, so the row ends in
    // " [94%]".
    const int scaleW = scale(printW, paperW);
    const int scaleL = scale(printL, paperL);
    if (header.Has(model_header::kFullBleedRestriction) && !(pMain->wFullBleed & 1u) && !m_bRightToLeft)
      value += FormatWide(" [%d%%]", std::min(scaleW, scaleL));
    if (pPaper && !bCustomPrint)
      DebugPrint("(%d, %d), %d %d %d %d\n", scaleW, scaleL, static_cast<int>(paperW), static_cast<int>(paperL),
                 static_cast<int>(printW), static_cast<int>(printL));
    AddComparedRow(LoadText(6101), value, false);
  }
  // 2. The paper source.
  if (pShown->dmDefaultSource != pDefault->dmDefaultSource) {
    // 2124 is the text for a value the model does not list; the media type and output tray rows
    // use the same one.
    std::u16string value = LoadText(2124);
    const INT nSources = std::max(0, pd->GetMDRecordCount(MD_SECTION_PAPER_SOURCE));
    for (INT i = 0; i < nSources; ++i) {
      const ModelDataRecord* r = pd->GetMDRecord(MD_SECTION_PAPER_SOURCE, static_cast<WORD>(i));
      // The record's value is unsigned and dmDefaultSource is signed, so the cast is needed for
      // values from 0x8000 upwards to match.
      if (r && static_cast<SHORT>(ReadMDField<WORD>(r, offsetof(MDPaperSourceRecord, wValueId))) ==
                   pShown->dmDefaultSource) {
        value = LoadText(ReadMDField<WORD>(r, offsetof(MDPaperSourceRecord, wStringId)));
        break;
      }
    }
    AddComparedRow(LoadText(114), value, false);
  }
  // 3. The media type, by its option text.
  if (pShown->dmMediaType != pDefault->dmMediaType) {
    std::u16string value = LoadText(2124);
    const INT nTypes = std::max(0, pd->GetMDRecordCount(MD_SECTION_MEDIA_TYPE));
    for (INT i = 0; i < nTypes; ++i) {
      const ModelDataRecord* r = pd->GetMDRecord(MD_SECTION_MEDIA_TYPE, static_cast<WORD>(i));
      if (r && ReadMDField<WORD>(r, offsetof(MDMediaTypeRecord, wValueId)) == pShown->dmMediaType) {
        WCHAR sz[kLoadChars] = {};
        pd->GetOptionText(ReadMDField<WORD>(r, offsetof(MDMediaTypeRecord, wStringId)), sz, sizeof(sz));
        sz[kLoadChars - 1] = 0;
        value = sz;
        break;
      }
    }
    AddComparedRow(LoadText(115), value, true);
  }
  // 4 to 7.
  if (pShown->dmOrientation != pDefault->dmOrientation)
    AddComparedRow(LoadText(487), LoadText(pShown->dmOrientation == DMORIENT_PORTRAIT ? 116 : 117), true);
  if (bitDiffers(pMain->dwFlags, pDefMain->dwFlags, 2)) AddComparedRow(LabelS(118), OnOff(pMain->dwFlags & 4u), false);
  if (pMain->Nup.wPagesPerSheet != pDefMain->Nup.wPagesPerSheet)
    AddComparedRow(LoadText(6211), FormatWide("%i", pMain->Nup.wPagesPerSheet), true);
  if (pMain->Scale.wScalePercent != pDefMain->Scale.wScalePercent)
    AddComparedRow(LoadText(207), FormatWide("%d%%", pMain->Scale.wScalePercent), true);
  // 8. Duplex, against the printer's default duplex.
  {
    DWORD dwDuplexDefault = 0;
    DWORD cb = sizeof(dwDuplexDefault);
    if (!pd->GetPrinterRegData("ZVDuplexDefault", &dwDuplexDefault, &cb)) dwDuplexDefault = 0;
    // The default's bit 0 is replaced by the printer's own duplex default, which counts as 0 when
    // it cannot be read; flags of 2 with a default of 1 become 3. Bit 1 is left alone because row
    // 9 compares it next.
    pDefMain->Duplex.wFlags = static_cast<WORD>((pDefMain->Duplex.wFlags & ~1u) | (dwDuplexDefault & 1u));
    const bool bShownDuplex = (pMain->Duplex.wFlags & 3u) != 0;
    // The caller can suppress this row by passing a value other than 0 as bDuplexRow to
    // UpdateListView. The shown side counts as duplex when either of its two low bits is set.
    if (m_bDuplexRow == 0) {
      if ((pDefMain->Duplex.wFlags & 1u) && !bShownDuplex) AddComparedRow(LoadText(6137), LoadText(918), false);
      else if (!(pDefMain->Duplex.wFlags & 1u) && bShownDuplex) AddComparedRow(LoadText(6137), LoadText(917), false);
    }
  }
  // 9.
  if (bitDiffers(pMain->Duplex.wFlags, pDefMain->Duplex.wFlags, 1))
    AddComparedRow(LoadText(208), OnOff(pMain->Duplex.wFlags & 2u), false);
  AddPrintingRows(pShown, pMain, pDefault, pDefMain);
  // 24 to 29: the graphics switches, and the black-toner greys, which only
  // colour printing lists.
  enum class Word { kGraphics, kFlags };
  struct SwitchRow {
    UINT uLabel;
    Word word;
    DWORD bit;
    bool bFormB;
    bool bColourPrintingOnly;
  };
  static constexpr SwitchRow kSwitches[] = {
      {4243, Word::kGraphics, 0, true, false}, {8585, Word::kGraphics, 10, true, false},
      {6405, Word::kFlags, 30, true, true},    {121, Word::kGraphics, 2, true, false},
      {123, Word::kGraphics, 3, false, false}, {120, Word::kGraphics, 1, true, false},
  };
  // One loop serves both flag words: Word says where the bit lives, and bFormB whether the label
  // gets a colon of its own or is shown as loaded.
  for (const SwitchRow& g : kSwitches) {
    const DWORD shown = g.word == Word::kGraphics ? pMain->Graphics.wFlags : pMain->dwFlags;
    const DWORD def = g.word == Word::kGraphics ? pDefMain->Graphics.wFlags : pDefMain->dwFlags;
    if (!bitDiffers(shown, def, g.bit)) continue;
    if (g.bColourPrintingOnly && !m_bColourPrinting) {
      // The setting did change, so the "no changes" text must not appear even though the row is
      // left out.
      m_bRowFlag = true;
      continue;
    }
    AddComparedRow(g.bFormB ? LabelB(g.uLabel) : LoadText(g.uLabel), OnOff((shown >> g.bit) & 1u), false);
  }
  // 30. The colour mode; it also decides the colour flag that the colour
  // details read.
  const WORD wMode = pMain->Color.wColorMode & 7u;
  const bool bColorDevice = header.IsColorDevice();
  const bool bMonoOnly = pSetup && (pSetup->sAdminFlags.dwFlags & (1u << 7));
  const bool bMode3Colour = !(pMain->Color.wFlags & (1u << 6));
  // Assumed true and taken back by the modes below that print without colour. The switch runs for
  // a changed mode, or for a setup limited to monochrome, which shows the row even when both modes
  // agree.
  m_bColourFlag = true;
  if (wMode != (pDefMain->Color.wColorMode & 7u) || bMonoOnly) {
    UINT uValue = 0;
    bool bAdd = true;
    switch (wMode) {
      case 0: uValue = 148; break;
      case 1: uValue = 141; break;
      case 2: uValue = 563; bAdd = bColorDevice; m_bColourFlag = false; break;
      case 3: uValue = 398; m_bColourFlag = bMode3Colour; break;
      // What mode 4 reads as depends on the model: 563 on a monochrome device, otherwise 9049
      // where the model has automatic colour with greys, and 148 on the remaining colour models.
      // It keeps the colour flag on colour devices alone.
      case 4:
        uValue = !bColorDevice ? 563 : header.Has(model_header::kAutoColorAndGrays) ? 9049 : 148;
        m_bColourFlag = bColorDevice;
        break;
      case 5: uValue = 9137; bAdd = header.Has(model_header::kDualColor); break;
      default: uValue = 148; break;  // modes 6 and 7 are shown as colour
    }
    // The row counts as a change even where the model does not list it.
    m_bRowFlag = true;
    if (bAdd) AddComparedRow(LoadText(1855), LoadText(uValue), false);
  } else {
    // With equal modes no row is added, but the colour flag still has to be worked out: mode 3
    // counts as colour while bit 6 of the colour flags is clear, and modes 2 and 5 do not.
    m_bColourFlag = wMode == 0 || wMode == 1 || wMode == 4 || (wMode == 3 && bMode3Colour);
  }
  // Has to follow the colour mode, because it reads the flag that was set just above.
  AddColourDetailRows(pMain, pDefMain);
  AddOutputRows(pShown, pMain, pDefault, pDefMain);
}

// Covers rows 10 to 23. Besides adding rows it sets m_bColourPrinting, which the black-and-white
// rows here and the switch table in AddComparisonRows depend on, and m_uMode5TextId on models with
// dual colour.
void CDisplayProfile::AddPrintingRows(const DEVMODEW* pShown, const PDMAIN* pMain, const DEVMODEW* pDefault,
                                      const PDMAIN* pDefMain) {
  CApiPrinterData* pd = PrinterData();
  const ModelHeader header(m_pModelHeader);
  const PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  const bool bBooklet = (pMain->Booklet.wFlags & 1u) != 0;
  auto labelT = [&](std::u16string label) {
    AppendLabelSeparator(&label);
    return label;
  };
  // 10. The booklet.
  if (BitsDiffer(pMain->Booklet.wFlags, pDefMain->Booklet.wFlags, 0, 1)) {
    // Bits 2 and 3 of the flags matter only while the booklet is on: a value of 1 there gives text
    // 204 and any other 203.
    const UINT uValue = !bBooklet ? kViewerStringOff : ((pMain->Booklet.wFlags >> 2) & 3u) == 1 ? 204 : 203;
    AddComparedRow(LoadText(8583), LoadText(uValue), true);
  }
  // 11. Full bleed, when it is newly on.
  if (BitsDiffer(pMain->wFullBleed, pDefMain->wFullBleed, 0, 1) && (pMain->wFullBleed & 1u))
    AddComparedRow(LabelStrippedB(8516), LoadText(kViewerStringOn), false);
  // 12, 13. The image shift (stored in inches), in the display unit; a
  // value that is no number counts as changed.
  const bool bInches = !pSetup || pSetup->sUnits == 0;
  const std::u16string shift = LoadText(273);
  const struct {
    double shown, def;
    const char16_t* axis;
  } shifts[] = {{pMain->Binding.dGutter, pDefMain->Binding.dGutter, u" X"},
                {pMain->Binding.dGutterY, pDefMain->Binding.dGutterY, u" Y"}};
  for (const auto& a : shifts) {
    // With a booklet the shift rows are left out even when the values differ.
    if (a.shown == a.def || bBooklet) continue;
    // A fixed amount is added to the stored value, so a shift of 0.3 reads "0.50 in", or 0.3 *
    // 25.4 + 5 = "12.6 mm". The unit follows the printer setup, and inches are used when there is
    // none.
    const std::u16string value = bInches ? FormatWide("%.2f in", static_cast<float>(0.2 + a.shown))
                                         : FormatWide("%.1f mm", static_cast<float>(a.shown * 25.4 + 5.0));
    AddComparedRow(labelT(shift + a.axis), value, false);
  }
  // 14. Mirrored printing: the bit set means off.
  if (BitsDiffer(pMain->dwFlags, pDefMain->dwFlags, 17, 1) && !bBooklet)
    AddComparedRow(LabelS(277), LoadText(pMain->dwFlags & (1u << 17) ? kViewerStringOff : kViewerStringOn), false);
  // 15. The LeanPrint level, by the model's levels.
  if (BitsDiffer(pMain->dwFlags, pDefMain->dwFlags, 20, 0xFu)) {
    // The level takes bits 20 to 23, so flags of 0x00300000 give level 3.
    const DWORD level = (pMain->dwFlags >> 20) & 0xFu;
    std::u16string value;
    // Models with levels name them one by one, with a text of its own for level 3 under language
    // byte 17, and show an unlisted level as a number. The other models know three named values,
    // and everything else, 0 included, reads as off.
    if (header.LeanPrintLevels() != 0) {
      static constexpr ValueText kLevels[] = {{0, 4126}, {1, 6488}, {2, 6489}, {3, 6457}, {4, 6495}, {5, 6496}};
      const UINT uId = level == 3 && LanguageByte() == 17 ? 6497 : FindValueText(kLevels, level);
      value = uId ? LoadText(uId) : FormatWide("%d", static_cast<int>(level));
    } else {
      static constexpr ValueText kOnOff[] = {{1, 917}, {2, 1502}, {3, 1503}};
      const UINT uId = FindValueText(kOnOff, level);
      value = LoadText(uId ? uId : kViewerStringOff);
    }
    AddComparedRow(LabelS(21), WithoutMnemonic(value), false);
  }
  // 16. Edge smoothing, where the model and the PDL have it.
  if (!header.Has(model_header::kQualityRecordResolution) && !(pSetup && pSetup->bPdlId == 11) &&
      BitsDiffer(pMain->dwFlags, pDefMain->dwFlags, 4, 1))
    AddComparedRow(LabelS(22), OnOff(pMain->dwFlags & (1u << 4)), false);
  // 17. Colour reproduction.
  const WORD wMode = pMain->Color.wColorMode & 7u;
  DebugPrint("Color Repro - %d, %d\n", static_cast<int>(pDefMain->wColorTableId), static_cast<int>(pMain->wColorTableId));
  // Table 15 is shown only together with bRedStamp, and colour modes 2 and 5 have no such row.
  if (RestrictionHolds(pMain) && pMain->wColorTableId != pDefMain->wColorTableId &&
      (pMain->bRedStamp != 0 || pMain->wColorTableId != 15) && wMode != 2 && wMode != 5) {
    struct Repro {
      DWORD value;
      UINT uFirst, uSecond;
    };
    // Each value has two texts, and the model decides which column is used. From value 12 on both
    // columns agree. A value the table lacks adds no row but has already counted as a change.
    static constexpr Repro kRepro[] = {{0, 1180, 1160},  {1, 1181, 1161},  {2, 1182, 1162},  {3, 1183, 1163},
                                       {10, 1184, 1164}, {11, 1185, 1165}, {12, 1166, 1166}, {13, 6471, 6471},
                                       {14, 6472, 6472}, {15, 1192, 1192}, {20, 1167, 1167}, {21, 1168, 1168}};
    const bool bFirst = header.Has(model_header::kColourReproductionModes);
    m_bRowFlag = true;
    for (const Repro& r : kRepro)
      if (r.value == pMain->wColorTableId) AddComparedRow(LabelS(6422), LoadText(bFirst ? r.uFirst : r.uSecond), false);
  }
  // Colour printing: a colour model in one of the colour modes.
  m_bColourPrinting = header.IsColorDevice() && (wMode == 0 || wMode == 1 || wMode == 4 || wMode == 5 ||
                                                 (wMode == 3 && !(pMain->Color.wFlags & (1u << 6))));
  // 18 to 20. Brightness and contrast of black-and-white printing.
  if ((pMain->sMonoBrightness != pDefMain->sMonoBrightness || pMain->sMonoContrast != pDefMain->sMonoContrast) &&
      !m_bColourPrinting) {
    // Both values are listed under one heading line even when just one of them changed, and the
    // two spaces in front of their labels indent them beneath it.
    AddComparedRow(labelT(LoadText(28)), u"", false);
    AddComparedRow(u"  " + LabelS(29), FormatWide("%d", pMain->sMonoBrightness), false);
    AddComparedRow(u"  " + LabelS(30), FormatWide("%d", pMain->sMonoContrast), false);
  }
  // 21. TrueType fonts.
  if (pShown->dmTTOption != pDefault->dmTTOption) {
    static constexpr ValueText kFonts[] = {{1, 101}, {2, 102}, {3, 103}, {257, 1550}};
    // The stored option is read as an unsigned word to match the table; one that is not listed is
    // shown as a number.
    const UINT uId = FindValueText(kFonts, static_cast<WORD>(pShown->dmTTOption));
    AddComparedRow(LoadText(8584), uId ? LoadText(uId) : FormatWide("%d", pShown->dmTTOption), false);
  }
  // 22. Output optimisation of the PostScript PDL.
  if (pSetup && pSetup->bPdlId == 3 && BitsDiffer(pMain->Graphics.wFlags, pDefMain->Graphics.wFlags, 6, 0xFu)) {
    // Set ahead of the model test, so a difference counts as a change even on a model that does
    // not show this setting.
    m_bRowFlag = true;
    if (!header.Has(model_header::kNoQuillcode)) {
      static constexpr ValueText kOptimise[] = {{0, 131}, {1, 132}};
      const DWORD n = (pMain->Graphics.wFlags >> 6) & 0xFu;
      const UINT uId = FindValueText(kOptimise, n);
      std::u16string label = LoadText(130);
      if (label.empty() || label.back() != u':') label.push_back(u':');
      AddComparedRow(label, uId ? LoadText(uId) : FormatWide("%d", static_cast<int>(n)), false);
    }
  }
  // 23. The colour combination of colour mode 5.
  if (header.Has(model_header::kDualColor)) {
    // The text id is refreshed whenever the model has dual colour, while the row itself needs a
    // mode that has just become 5.
    SetMode5TextId(pMain);
    if (wMode != (pDefMain->Color.wColorMode & 7u) && wMode == 5)
      AddComparedRow(LabelB(9136), LoadText(m_uMode5TextId), false);
  }
}

void CDisplayProfile::AddColourDetailRows(const PDMAIN* pMain, const PDMAIN* pDefMain) {
  CApiPrinterData* pd = PrinterData();
  // One answer for both rows below: where overprint takes over the colour settings, neither of
  // them is shown.
  const bool bRestriction = RestrictionHolds(pMain);
  // 31. Colour correction, whenever colour is printed.
  if (bRestriction && m_bColourFlag && !(pMain->Color.dwColorCorrection & 1u)) {
    // Loads a text and drops its last character, for two texts that are used here as values. An
    // empty text is left as it is, since pop_back needs at least one character.
    auto withoutLast = [&](UINT uId) {
      std::u16string text = LoadText(uId);
      if (!text.empty()) text.pop_back();
      return text;
    };
    // No correction mode at all reads as off.
    std::u16string value = LoadText(kViewerStringOff);
    // Later tests overrule earlier ones, so the order ranks the modes: bit 2 first, then monitor
    // simulation, then bit 1, then bit 3. A correction word of 6 has bits 1 and 2 set and shows
    // the text for bit 2.
    if (pMain->Color.dwColorCorrection & (1u << 3)) value = LoadText(149);
    if (pMain->Color.dwColorCorrection & (1u << 1)) value = LoadText(703);
    if (pMain->Color.dwMonitorSimulation & 1u) value = withoutLast(705);
    if (pMain->Color.dwColorCorrection & (1u << 2)) value = withoutLast(704);
    AddComparedRow(LoadText(8586), value, false);
  }
  // 32. The colour adjustment: the profile's own colour data, or the
  // printer's when no profile description was given.
  char szValue[32];
  if (m_bHasDescription)
    std::snprintf(szValue, sizeof(szValue), "ZVP_%04u_ZVColorData2", static_cast<unsigned>(m_dwProfileNumber));
  else
    std::snprintf(szValue, sizeof(szValue), "%s", "ZVColorData2");
  // Filled with zeros, so a value that is missing or shorter than the buffer reads as "no
  // adjustment" in the fields taken from it.
  std::vector<BYTE> data(1728, 0);
  DWORD cb = static_cast<DWORD>(data.size());
  // A client whose profiles are kept per user reads from the user's registry; otherwise the
  // printer's data is read. The value name is the same in both places, for example
  // "ZVP_0007_ZVColorData2" for profile 7.
  const bool bPresent = pd->IsThisClient() && pMain->bProfilesPerUser ? pd->GetUserReg(szValue, data.data(), &cb)
                                                                       : pd->GetPrinterRegData(szValue, data.data(), &cb);
  DWORD dwForApplications = 0, dwForExplorer = 0;
  std::memcpy(&dwForApplications, data.data(), sizeof(DWORD));
  std::memcpy(&dwForExplorer, data.data() + 4, sizeof(DWORD));
  // The data starts with two numbers, one for applications and one for Explorer, and the kind of
  // the running program picks the one that decides.
  bool bColourValue = bPresent && (GetHostProcessKind() == 1 ? dwForExplorer : dwForApplications) != 0;
  if (const PrivateBlockHeader* pPackage = pd->FindPrivateBlock(kBlockIdSecurityPackage, 0)) {
    DWORD dwInUse = 0;
    // The size is checked because the field occupies bytes 20 to 23 of the block. A package in use
    // turns the registry's colour value off, and so does PDL 7 just below.
    if (pPackage->dwSize >= 24) std::memcpy(&dwInUse, reinterpret_cast<const BYTE*>(pPackage) + 20, sizeof(dwInUse));
    if (dwInUse) bColourValue = false;
  }
  if (pMain->wPdlId == 7) bColourValue = false;
  // Either reason is enough for the row: a custom id that differs from the default, or an active
  // colour value, which is shown even when the ids agree.
  if (bRestriction && m_bColourFlag && (pMain->ColorAdj.nCustomId != pDefMain->ColorAdj.nCustomId || bColourValue)) {
    std::u16string label = LoadText(8587);
    if (bColourValue) {
      const std::u16string sep = Separator();
      // The separator is taken off first so that the addition in brackets comes before the closing
      // colon and not after it.
      if (!sep.empty() && !label.empty() && label.back() == sep.front()) label.pop_back();
      label += u" (" + LoadText(8940) + u"):";
    }
    DebugPrint("pdMain->ColoAdjCustomID = %d\n", static_cast<int>(pMain->ColorAdj.nCustomId));
    const DWORD id = bColourValue ? dwForApplications : static_cast<DWORD>(pMain->ColorAdj.nCustomId);
    static constexpr ValueText kAdjustments[] = {{1, 6460}, {2, 6461}, {3, 6462}};
    const UINT uId = FindValueText(kAdjustments, id);
    // No adjustment (0) reads as off.
    const std::u16string value = uId ? LoadText(uId) : id == 0 ? LoadText(kViewerStringOff)
                                                                : FormatWide("%d", static_cast<int>(id));
    AddComparedRow(label, value, false);
  }
}

// Covers rows 33 to 54 and then hands over to AddImagingRows. The tray is settled early because
// bMissingTray decides about later rows: collation and output order in part, feed edge, staple and
// punch describe a tray this model may not have.
void CDisplayProfile::AddOutputRows(const DEVMODEW* pShown, const PDMAIN* pMain, const DEVMODEW* pDefault,
                                    const PDMAIN* pDefMain) {
  CApiPrinterData* pd = PrinterData();
  auto bitDiffers = [](DWORD a, DWORD b, DWORD bit) { return ((a ^ b) >> bit) & 1u; };
  // 33. Copies.
  if (pShown->dmCopies != pDefault->dmCopies) AddComparedRow(LoadText(451), FormatWide("%-i", pShown->dmCopies), false);
  // 34. Carbon copy.
  const PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  // PDL 11 has no carbon copy row; the label gets its colon at the end whatever the writing
  // direction.
  if (pMain->bCarbonCopy != pDefMain->bCarbonCopy && !(pSetup && pSetup->bPdlId == 11)) {
    std::u16string label = LoadText(8980);
    label.push_back(u':');
    AddComparedRow(label, LoadText(pMain->bCarbonCopy ? 561 : 562), false);
  }
  // 35. The output tray, by its bin code (a stored profile keeps 1000 +
  // the code, the default DEVMODE this model's index).
  bool bMissingTray = false;
  {
    const WORD n = pMain->wOutputBin;
    const WORD d = pDefMain->wOutputBin;
    // Turns a tray index into the form in which profiles are stored. If record 3 has the value
    // 260, index 3 becomes 1260 and equals a stored 1260. An index without a record gives 0.
    auto binCode = [&](WORD index) -> WORD {
      const ModelDataRecord* r = pd->GetMDRecord(MD_SECTION_OUTPUT_BIN, index);
      return r ? static_cast<WORD>(ReadMDField<WORD>(r, offsetof(MDOutputBinRecord, wValueId)) + 1000) : WORD{0};
    };
    const WORD k = n >= 1000 ? n : binCode(n);
    // The default's tray in the same key form: a stored code as it is, an
    // index of this model by its record's code.
    const WORD kd = d >= 1000 ? d : binCode(d);
    // Compared as codes and not as raw numbers, since the same tray may be an index on one side
    // and a code on the other.
    if (kd != k) {
      const INT nBins = std::max(0, pd->GetMDRecordCount(MD_SECTION_OUTPUT_BIN));
      const ModelDataRecord* pMatch = nullptr;
      for (INT i = 0; i < nBins && !pMatch; ++i) {
        const ModelDataRecord* r = pd->GetMDRecord(MD_SECTION_OUTPUT_BIN, static_cast<WORD>(i));
        // Searches for the code and not the index, because a profile may come from a model whose
        // trays are listed in another order.
        if (r && static_cast<WORD>(ReadMDField<WORD>(r, offsetof(MDOutputBinRecord, wValueId)) + 1000) == k)
          pMatch = r;
      }
      std::u16string value;
      if (!pMatch) {
        value = LoadText(2124);
        // The row still appears, with the text for an unlisted value, but rows that rely on the
        // tray's abilities are dropped from here on.
        bMissingTray = true;
      } else {
        // An index names its own record. A stored code has none and uses the record that the
        // search found.
        const ModelDataRecord* pNamed = n < 1000 ? pd->GetMDRecord(MD_SECTION_OUTPUT_BIN, n) : pMatch;
        value = LoadText(ReadMDField<WORD>(pNamed, offsetof(MDOutputBinRecord, wStringId)));
      }
      AddComparedRow(LoadText(6103), value, true);
    }
  }
  // 36 to 40: the publishing rows (covers, inserts, tab inserts, chapters,
  // transparencies), unless the PDL class or the model leaves them out.
  const ModelHeader model(m_pModelHeader);
  if (!(pSetup && pSetup->bPdlId == 11) && !model.Has(model_header::kNoPublishing)) {
    auto labelA = [&](UINT uId) {
      std::u16string label = LoadText(uId);
      if (m_bRightToLeft) {
        if (label.empty() || label.front() != u':') label.insert(label.begin(), u':');
      } else if (label.empty() || label.back() != u':') {
        if (LanguageByte() == 12) label.push_back(u' ');
        label.push_back(u':');
      }
      return label;
    };
    // For a setting kept in bit 0 of two words, such as a device flag and a feature flag. A change
    // in either one gives the row, and it reads on when either bit is set: 1 and 0 against a
    // default of 0 and 0 shows on.
    auto pair = [&](DWORD a, DWORD b, DWORD da, DWORD db, UINT uLabel) {
      if (!bitDiffers(a, da, 0) && !bitDiffers(b, db, 0)) return;
      AddComparedRow(labelA(uLabel), OnOff(((a | b) & 1u) != 0), false);
    };
    pair(pMain->dwDeviceCover, pMain->Cover.dwFlags, pDefMain->dwDeviceCover, pDefMain->Cover.dwFlags, 500);
    pair(pMain->dwDeviceInsert, pMain->Insert.dwFlags, pDefMain->dwDeviceInsert, pDefMain->Insert.dwFlags, 505);
    if (pMain->TabPrintSettings.bTabInsert != pDefMain->TabPrintSettings.bTabInsert)
      AddComparedRow(labelA(61000), OnOff(pMain->TabPrintSettings.bTabInsert != 0), false);
    if (bitDiffers(pMain->ChapterInsert.dwFlags, pDefMain->ChapterInsert.dwFlags, 0))
      AddComparedRow(labelA(61334), OnOff(pMain->ChapterInsert.dwFlags & 1u), false);
    pair(pMain->dwSeparator, pMain->Interleave.dwFlags, pDefMain->dwSeparator, pDefMain->Interleave.dwFlags, 509);
  }
  // 41.
  if (pd->GetPlatform() != kPlatformAnsi && model.Has(model_header::kEmfSpoolingRow) &&
      bitDiffers(pMain->dwFlags, pDefMain->dwFlags, 27))
    AddComparedRow(LabelB(1773), LoadText(pMain->dwFlags & (1u << 27) ? 561 : 562), false);
  // 42 to 45: collation and output order.
  if (bitDiffers(pMain->dwFlags, pDefMain->dwFlags, 7)) AddComparedRow(LabelB(6122), OnOff(pMain->dwFlags & (1u << 7)), false);
  if (bitDiffers(pMain->dwFlags, pDefMain->dwFlags, 6)) AddComparedRow(LabelB(8588), OnOff(pMain->dwFlags & (1u << 6)), false);
  if (!bMissingTray && bitDiffers(pMain->dwFlags, pDefMain->dwFlags, 3))
    AddComparedRow(LabelB(6141), OnOff(pMain->dwFlags & (1u << 3)), false);
  if (!bMissingTray && bitDiffers(pMain->dwFlags, pDefMain->dwFlags, 10))
    AddComparedRow(LabelB(449), OnOff(pMain->dwFlags & (1u << 10)), false);
  // 46 to 51: the page separator, folding and the feed edge.
  if (pMain->dwFlags & (1u << 29)) AddComparedRow(LoadText(6161), LoadText(6162), false);
  // Rows that use this appear when a setting was switched on, not when it was switched off against
  // the default.
  auto newlySet = [&](DWORD shown, DWORD def, DWORD bit) { return bitDiffers(shown, def, bit) && ((shown >> bit) & 1u); };
  if (newlySet(pMain->Fold.dwFold, pDefMain->Fold.dwFold, 0)) AddComparedRow(LabelStrippedB(6359), LoadText(917), false);
  if (newlySet(pMain->Fold.dwFold, pDefMain->Fold.dwFold, 1)) AddComparedRow(LabelStrippedB(6360), LoadText(917), false);
  // The second fold word is looked at only for models that have one of these two folding units, so
  // bits left by another model do not show.
  if (model.Has(model_header::kZFoldUnit) || model.Has(model_header::kFold9162Unit)) {
    if (newlySet(pMain->dwFold2, pDefMain->dwFold2, 1)) AddComparedRow(LabelStrippedB(9161), LoadText(917), false);
    if (newlySet(pMain->dwFold2, pDefMain->dwFold2, 2)) AddComparedRow(LabelStrippedB(9162), LoadText(917), false);
  }
  if (!bMissingTray && bitDiffers(pMain->wFeedingEdge, pDefMain->wFeedingEdge, 9))
    AddComparedRow(LabelB(6340), OnOff(pMain->wFeedingEdge & (1u << 9)), false);
  // 52, 53: staple and punch.
  if (!bMissingTray && bitDiffers(pMain->Staple.wStaple, pDefMain->Staple.wStaple, 9))
    AddComparedRow(LabelB(LanguageByte() == 17 ? 1959 : 455), OnOff(pMain->Staple.wStaple & (1u << 9)), false);
  if (!bMissingTray && bitDiffers(pMain->Punch.wPunch, pDefMain->Punch.wPunch, 15))
    AddComparedRow(LabelB(456), OnOff(pMain->Punch.wPunch & (1u << 15)), false);
  // 54. Job storage, whenever it is on.
  if (pMain->dwJobRetention & (1u << 20)) {
    UINT uLabel = 0;
    // The low 20 bits hold the storage mode, and bit 20, tested above, says whether it is on. A
    // mode that is not listed, such as 4, leaves uLabel at 0 and adds no row.
    switch (pMain->dwJobRetention & 0xFFFFFu) {
      case 0: uLabel = LanguageByte() == 17 ? 1960 : 464; break;
      case 1: uLabel = 465; break;
      case 2: uLabel = 467; break;
      case 3: uLabel = 466; break;
      case 5: uLabel = 470; break;
      case 6: uLabel = 471; break;
      case 7: uLabel = 1104; break;
      case 8: uLabel = 499; break;
      case 9: uLabel = 477; break;
      case 10: uLabel = 7001; break;
      default: break;
    }
    if (uLabel) AddComparedRow(LabelB(uLabel), LoadText(kViewerStringOn), false);
  }
  AddImagingRows(pMain, pDefMain);
}

// Covers rows 55 to 71, the last part of the comparison. Some rows show a set value whatever the
// default is, others need a difference, so the condition of each row has to be read on its own.
void CDisplayProfile::AddImagingRows(const PDMAIN* pMain, const PDMAIN* pDefMain) {
  CApiPrinterData* pd = PrinterData();
  const PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  const ModelHeader model(m_pModelHeader);
  // Unlike the helper of the same name in AddOutputRows, this compares whole values: any new value
  // other than 0 counts, while a return to 0 adds no row.
  auto newlySet = [](DWORD shown, DWORD def) { return shown != def && shown != 0; };
  // Shows a value whenever the table lists it, without looking at the default. Values left out, 0
  // among them, add nothing.
  auto byValue = [&](UINT uLabel, DWORD value, std::initializer_list<std::pair<DWORD, UINT>> table) {
    for (const auto& e : table)
      if (e.first == value) AddComparedRow(LoadText(uLabel), LoadText(e.second), false);
  };
  // 55. Pattern scaling, whenever it is set.
  byValue(4256, (pMain->Graphics.wFlags >> 11) & 7u, {{1, 4257}, {2, 4258}, {3, 4259}});
  // 56.
  if (pMain->bImageCompression != pDefMain->bImageCompression && !(pSetup && pSetup->bPdlId == 11))
    AddComparedRow(LabelB(6452), LoadText(pMain->bImageCompression ? 6453 : 6454), false);
  // 57. Fine-line boost, whenever it is set and overprint does not apply.
  const WORD wMode = pMain->Color.wColorMode & 7u;
  // Needs PDL 3 and a colour mode other than 2, besides a colour restriction that does not apply.
  if (RestrictionHolds(pMain) && pMain->wPdlId == 3 && wMode != 2)
    byValue(6483, (pMain->Graphics.wFlags >> 14) & 3u, {{1, 6484}, {2, 6485}, {3, 1180}});
  // 58. Trapping.
  if (pMain->Trapping.wLevel != pDefMain->Trapping.wLevel && pMain->Trapping.wLevel <= 4)
    AddComparedRow(LoadText(6424), LoadText(6455u + pMain->Trapping.wLevel), false);
  // 59 to 63.
  if (newlySet(pMain->bHalfSpeed, pDefMain->bHalfSpeed)) AddComparedRow(LabelB(6429), LoadText(917), false);
  // Each pair is a bit of the colour flags and its label. The pairs run from bit 5 down to bit 3,
  // which is the order of the rows.
  for (const auto& g : {std::pair<DWORD, UINT>{5, 6417}, {4, 6418}, {3, 6419}}) {
    const DWORD shown = (pMain->Color.wFlags >> g.first) & 1u, def = (pDefMain->Color.wFlags >> g.first) & 1u;
    if (newlySet(shown, def)) AddComparedRow(LabelB(g.second), LoadText(917), false);
  }
  if (newlySet(pMain->bPreview, pDefMain->bPreview)) AddComparedRow(LabelB(8350), LoadText(917), false);
  // 64, 65: the regional rows, by the user's home region.
  if (pSetup && pSetup->bPdlId == 0 && !(pSetup->dwRasterFlags & 1u)) {
    // Asks the system for the user's home region, so the same profile can give different rows for
    // different users.
    const bool bChina = GetUserGeoID(GEOCLASS_NATION) == 45;
    const DWORD thin = pMain->wThinLine & 0xFu;
    // Values 1 and 2 are shown everywhere, 0 only in the region tested above and 3 only outside
    // it. The texts follow each other, so value 2 loads 6493.
    if ((thin == 0 && bChina) || thin == 1 || thin == 2 || (thin == 3 && !bChina))
      AddComparedRow(LoadText(6490), LoadText(6491 + thin), false);
    // Switching this on is shown everywhere, switching it off in that region alone.
    if (pMain->bBarcodeWidthAdjust != pDefMain->bBarcodeWidthAdjust && (pMain->bBarcodeWidthAdjust || bChina))
      AddComparedRow(LabelB(6498), OnOff(pMain->bBarcodeWidthAdjust != 0), false);
  }
  // 66, 67.
  byValue(4261, pMain->wScreenMode & 0xFu, {{1, 4263}, {2, 4264}, {3, 4265}});
  if (model.Has(model_header::kMoirePrevention) && pMain->wMoirePrevention != pDefMain->wMoirePrevention)
    AddComparedRow(LoadText(9156), LoadText(pMain->wMoirePrevention ? 9092 : 4126), false);
  // Puts the colon in front for language bytes 13 and 1 alone, which is a narrower test than
  // m_bRightToLeft, where byte 41 is included.
  auto labelC = [&](UINT uId) {
    std::u16string label = LoadText(uId);
    const BYTE b = LanguageByte();
    if (b == 13 || b == 1) label.insert(label.begin(), u':');
    else label.push_back(u':');
    return label;
  };
  // 68. Overprint, exactly where the colour restriction applies.
  if (pMain->wOverPrint != pDefMain->wOverPrint && !RestrictionHolds(pMain) && wMode != 2)
    AddComparedRow(labelC(8985), LoadText(917), false);
  // 69 to 71.
  if (newlySet(pMain->wSuperResolution, pDefMain->wSuperResolution)) AddComparedRow(labelC(9157), LoadText(917), false);
  if (newlySet(pMain->bQuietMode, pDefMain->bQuietMode)) {
    std::u16string label = LoadText(9010);
    if (m_bRightToLeft) label.insert(label.begin(), u':');
    else label.push_back(u':');
    AddComparedRow(label, LoadText(561), false);
  }
  // Shown for a change in either direction, unlike the two rows before it.
  if (pMain->bBatchCopy != pDefMain->bBatchCopy) {
    std::u16string label = LoadText(9100);
    label.push_back(u':');
    AddComparedRow(label, OnOff(pMain->bBatchCopy != 0), false);
  }
}

// Refills the whole list: clears it, reads the default DEVMODE, writes the description and
// headings, fetches the DEVMODE to show and passes both to AddDevModeRows. With a profile name the
// DEVMODE comes from the profile store, without one from the page. Initialize must have run, as
// texts, code page and direction come from there.
void CDisplayProfile::UpdateListView(HWND hList, LPCSTR pszProfile, DWORD dwProfileNumber, LPCSTR pszDescription,
                                     BYTE bDuplexRow) {
  CApiPrinterData* pd = PrinterData();
  // 1.
  if (pd) m_wLangID = pd->GetLanguageId();
  PRINTER_SETUP* pSetup = pd ? pd->GetPrinterSetup() : nullptr;
  m_hList = hList;
  m_bDuplexRow = bDuplexRow;
  m_dwProfileNumber = dwProfileNumber;
  // Tested for null and not for empty: an empty description adds no heading, but still makes
  // AddColourDetailRows read the profile's own colour data.
  m_bHasDescription = pszDescription != nullptr;
  // 2.
  ClearList(hList);
  m_bRowFlag = false;
  // The list has been emptied by now, so without printer data it stays empty and does not keep the
  // rows of the previous profile.
  if (!pd) return;
  // 4, 5. The store's default DEVMODE.
  HANDLE hPrinter = GetHostProcessKind() == 1 ? pd->GetPrinterHandle() : INVALID_HANDLE_VALUE;
  WCHAR szPrinter[260] = {};
  CopyWideCut(szPrinter, 260, pd->GetFullPrinterName());
  {
    char szShown[520];
    CopyString(szShown, sizeof(szShown), szPrinter);
    DebugPrint("*** tszPrinterName = %s\n", szShown);
  }
  std::vector<BYTE> defaults;
  {
    CApiUIManager* pUI = m_pCollection ? m_pCollection->GetUIManager() : nullptr;
    // A store of its own for this call, opened with the handle chosen above; the one kept by
    // GetProfileStore is always opened without a printer handle.
    JTPROFZVP store(nullptr, szPrinter, hPrinter, pUI);
    const INT cb = store.GetDefaultDevModeSize();
    if (cb > 0) {
      defaults.assign(static_cast<size_t>(cb), 0);
      // A failed read must not leave a half-filled buffer, so it is dropped, and the comparison
      // then runs against zeros.
      if (store.GetDefaultDevMode(defaults.data()) <= 0) defaults.clear();
    }
  }
  // 6. Custom media names need the printer's list of them.
  {
    // This comes before the first heading because clearing bCustomMediaNames can change the answer
    // of IsWideTextMode, and rows of both kinds must not be mixed in one list.
    std::vector<BYTE> names(1024, 0);
    DWORD cb = static_cast<DWORD>(names.size());
    if ((!pd->GetPrinterRegData("CustomMediaName", names.data(), &cb) || cb == 0) && pSetup)
      pSetup->bCustomMediaNames = 0;
  }
  // 7. H1 to H4.
  if (pszDescription && pszDescription[0]) {
    AddHeading(kViewerStringDescriptionHeading);
    char sz[kLoadChars * 4];
    CopyNarrowCut(sz, sizeof(sz), pszDescription, m_nCodePage);
    std::u16string text;
    // Line breaks are removed in the form that will be shown, as a row is a single line. The text
    // is held to 1039 bytes here and cut to a row's length when the row is added.
    if (IsWideTextMode()) {
      WCHAR wsz[kLoadChars * 4];
      CopyString(wsz, std::size(wsz), sz);
      RemoveLineBreaksW(wsz);
      text = wsz;
    } else {
      RemoveLineBreaksA(sz);
      text = NarrowToWide(sz, sizeof(sz));
    }
    if (!text.empty()) AddRow(text, u"");
    AddRow(u"", u"");
  }
  AddHeading(kViewerStringSettingsHeading);
  // 8. The shown DEVMODE.
  std::vector<BYTE> shown;
  if (pszProfile && pszProfile[0]) {
    // Holds 32 bytes of the name and a terminator; a longer name is cut before the store is asked,
    // without splitting a double-byte character.
    char szName[33] = {};
    CopyNarrowCut(szName, sizeof(szName), pszProfile, m_nCodePage);
    shown = GetProfileDevModeFromRegW(szName, static_cast<INT>(dwProfileNumber), kDefaultDevModeValue);
    if (shown.empty()) return;
    const auto* p = reinterpret_cast<const DEVMODEW*>(shown.data());
    // The rows read fixed structures from this buffer, so a DEVMODE of another size is refused
    // before it is restored or shown. The headings already added stay in the list.
    if (static_cast<DWORD>(p->dmSize) + p->dmDriverExtra != kShownDevModeSize) {
      DebugPrint("CDisplayProfile::UpdateListView() - incorrect DEVMODE retrieved from profile reg!\n");
      return;
    }
    // Done on the local copy before any row is built, so the rows describe the profile as it
    // applies to this printer.
    RestoreDevMode(reinterpret_cast<DEVMODEW*>(shown.data()), static_cast<DWORD>(shown.size()),
                   static_cast<INT>(dwProfileNumber));
  } else {
    const DEVMODEW* pCurrent = pd->GetDevModeW();
    if (!pCurrent) return;
    const DWORD cb = static_cast<DWORD>(pCurrent->dmSize) + pCurrent->dmDriverExtra;
    // A copy, so the page's own DEVMODE is not handed on.
    shown.assign(reinterpret_cast<const BYTE*>(pCurrent), reinterpret_cast<const BYTE*>(pCurrent) + cb);
  }
  AddDevModeRows(hList, reinterpret_cast<const DEVMODEW*>(shown.data()), static_cast<DWORD>(shown.size()),
                 defaults.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(defaults.data()),
                 static_cast<DWORD>(defaults.size()));
}

// Builds the rows for a DEVMODE that is already complete. pDefault may be null, which compares
// against zeros. The rows of the current paper, resolution and feature blocks come first, then the
// heading for changes and the comparison rows.
void CDisplayProfile::AddDevModeRows(HWND hList, const DEVMODEW* pShown, DWORD cbShown, const DEVMODEW* pDefault,
                                     DWORD cbDefault) {
  CApiPrinterData* pd = PrinterData();
  m_hList = hList;
  // dmSize and dmDriverExtra have to lie inside the buffer before anything works out an offset
  // from them.
  if (!pd || !pShown || cbShown < offsetof(DEVMODEW, dmDriverExtra) + sizeof(WORD)) return;
  // 9. Without a main block there is nothing to describe.
  const PDMAIN* pMain = ProfileMain(const_cast<DEVMODEW*>(pShown), cbShown);
  if (!pMain) return;
  // Paper: custom when no media size has the document's paper.
  const INT nSizes = std::max(0, pd->GetMDRecordCount(MD_SECTION_MEDIA_SIZE));
  DebugPrint("pdMain->Scale.wScaleSizeIdx = %d, nCount = %d\n", static_cast<int>(pMain->Paper.wDestPaperSizeIdx),
             nSizes);
  const ModelDataRecord* pPaper = nullptr;
  // Looks for the first record with the document's paper number. The result is used twice: for the
  // name in the paper row and as the paper's size in the scale of the print size.
  for (INT i = 0; i < nSizes && !pPaper; ++i) {
    const ModelDataRecord* r = pd->GetMDRecord(MD_SECTION_MEDIA_SIZE, static_cast<WORD>(i));
    if (r && static_cast<SHORT>(ReadMDField<WORD>(r, offsetof(MDMediaSizeRecord, wValueId))) == pShown->dmPaperSize)
      pPaper = r;
  }
  // H5 to H7.
  const std::u16string paper = pPaper ? LoadText(ReadMDField<WORD>(pPaper, offsetof(MDMediaSizeRecord, wStringId)))
                                      : NarrowToWide(pMain->CustomPaper.szName, sizeof(pMain->CustomPaper.szName));
  AddRow(LoadText(kStringPaperSize), paper);
  if (pMain->bListEnhancement) AddRow(LabelS(kStringListEnhancement), LoadText(kViewerStringOn));
  AddRow(LabelS(kStringResolution), ResolutionText(pMain));
  // H8 to H12, H13, H14.
  AddBlockRows(pShown, cbShown, pMain);
  AddRow(u"", u"");
  AddHeading(kViewerStringChangesHeading);
  // The comparison rows, against the default DEVMODE (all zero where it
  // holds none).
  DEVMODEW defaultPublic{};
  // A zeroed copy of the main block, because AddComparisonRows writes the printer's duplex default
  // into it and the caller's default must not change.
  std::vector<BYTE> defaultMain(sizeof(PDMAIN), 0);
  if (pDefault && cbDefault >= sizeof(DEVMODEW)) std::memcpy(&defaultPublic, pDefault, sizeof(DEVMODEW));
  if (const PDMAIN* p = pDefault ? ProfileMain(const_cast<DEVMODEW*>(pDefault), cbDefault) : nullptr)
    std::memcpy(defaultMain.data(), p, sizeof(PDMAIN));
  // Rows are judged against these copies, so a missing or short default makes each setting other
  // than 0 look changed.
  AddComparisonRows(pShown, pMain, &defaultPublic, reinterpret_cast<PDMAIN*>(defaultMain.data()), pPaper);
  // 11. The end of the list.
  if (!m_bRowFlag) AddRow(LoadText(kViewerStringNoChanges), u"");
  LVITEMW state{};
  state.stateMask = LVIS_FOCUSED;
  state.state = LVIS_FOCUSED;
  // The wParam of 0 gives the focus to the first row, so the keyboard starts at the top of the new
  // list.
  SendMessageW(hList, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
  UpdateWindow(hList);
}
