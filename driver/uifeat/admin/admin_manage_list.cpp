// The administrator dialog's management-code list: the list operations, the
// readers of the stored list in the dialog's order and the saver at close.
// The records and values are the printer's management-code store's
// (framework/manage_code_list.h); nothing here decodes a record itself.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/model_header.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_text.h"
#include "platform/registry.h"
#include "uifeat/admin_dlg2.h"

namespace {

constexpr DWORD kFlagAccountingSwitchedOn = 1u << 26;
constexpr char kJobAccountClientValue[] = "ZvJobAccountClient";
constexpr char kUseJobAccountClientValue[] = "ZvUseJobAccountClient";

size_t CodeLength(const WCHAR* psz, size_t cchField) {
  return static_cast<size_t>(std::find(psz, psz + cchField, WCHAR{0}) - psz);
}

bool SameCode(const ManageCodeRecordW& entry, LPCWSTR pszCode) {
  const size_t n = CodeLength(entry.szCode, 9);
  const size_t m = pszCode ? std::char_traits<char16_t>::length(pszCode) : 0;
  return n == m && std::equal(entry.szCode, entry.szCode + n, pszCode);
}

void CopyField(WCHAR* pDst, size_t cchDst, LPCWSTR pszSrc) {
  std::fill(pDst, pDst + cchDst, WCHAR{0});
  if (!pszSrc) return;
  const size_t n = std::min(std::char_traits<char16_t>::length(pszSrc), cchDst - 1);
  std::copy(pszSrc, pszSrc + n, pDst);
}

}  // namespace

// ---- List operations ---------------------------------------------------------------

void CAdminDlg2::ClearManageList() {
  m_pManageCodes->clear();
  m_pCurManageCode = nullptr;
  m_nManageCodes = 0;
}

bool CAdminDlg2::AppendManageCode(const ManageCodeRecordW& source) {
  std::unique_ptr<ManageCodeRecordW> entry = CopyManageCodeRecord(source);
  if (!entry) return false;
  // The names end at the first empty one.
  bool bEnded = false;
  for (auto& name : entry->szUserNames) {
    if (!name[0]) bEnded = true;
    if (bEnded) std::fill(std::begin(name), std::end(name), WCHAR{0});
  }
  try {
    m_pManageCodes->push_back(std::move(entry));
  } catch (const std::bad_alloc&) {
    return false;
  }
  m_pCurManageCode = m_pManageCodes->back().get();
  m_nManageCodes = static_cast<INT>(m_pManageCodes->size());
  return true;
}

INT CAdminDlg2::FindManageCode(LPCWSTR pszCode) {
  const ManageCodeList& list = *m_pManageCodes;
  for (size_t i = 0; i < list.size(); ++i) {
    m_pCurManageCode = list[i].get();
    if (SameCode(*list[i], pszCode)) return static_cast<INT>(i);
  }
  return -1;
}

bool CAdminDlg2::DeleteCurrentManageCode() {
  ManageCodeList& list = *m_pManageCodes;
  if (list.empty() || !m_pCurManageCode) return false;
  const auto it = std::find_if(list.begin(), list.end(), [this](const auto& e) { return e.get() == m_pCurManageCode; });
  if (it == list.end()) return false;
  list.erase(it);
  m_nManageCodes = static_cast<INT>(list.size());
  m_pCurManageCode = list.empty() ? nullptr : list.front().get();
  return true;
}

bool CAdminDlg2::SetCurrentDescription(LPCWSTR pszDescription) {
  if (IsManageListEmpty() || !m_pCurManageCode) return false;
  CopyField(m_pCurManageCode->szDescription, 33, pszDescription);
  return true;
}

bool CAdminDlg2::SetCurrentCodeAndDescription(LPCWSTR pszCode, LPCWSTR pszDescription) {
  if (IsManageListEmpty() || !m_pCurManageCode) return false;
  CopyField(m_pCurManageCode->szCode, 9, pszCode);
  CopyField(m_pCurManageCode->szDescription, 33, pszDescription);
  return true;
}

bool CAdminDlg2::SetCurrentUserNames(const LPCWSTR* ppNames) {
  if (IsManageListEmpty() || !m_pCurManageCode || !ppNames) return false;
  for (INT i = 0; i < kManageCodeUserSlots; ++i)
    if (ppNames[i]) CopyField(m_pCurManageCode->szUserNames[i], 128, ppNames[i]);
  return true;
}

// ---- Reading -----------------------------------------------------------------------

ManageCodeGeneration CAdminDlg2::ManageGeneration() const {
  return m_bAcct8Digits ? ManageCodeGeneration::kSecond : ManageCodeGeneration::kFirst;
}

namespace {

constexpr size_t kMostStoredCodes = size_t{kManageCodesPerChunk} * kManageCodeChunks;

// The dialog's reads of one printer's values. A value's records are taken
// at the stride of its size over the stored count (at most the 1000 codes
// the chunks can hold), so that a list cut to the model's capacity is still
// split where its records are.
class ManageListReader {
 public:
  ManageListReader(CApiPrinterData* pd, UINT uCodePage)
      : m_get(ManageCodeGetterOf(pd)), m_capacity(kMostStoredCodes), m_uCodePage(uCodePage) {}
  bool Count(DWORD* pdwCount) const { return ReadManageCodeCount(m_get, pdwCount); }
  // Wide records of a value (count of them expected) appended.
  bool Wide(const std::string& name, size_t count, ManageCodeList* pList) const {
    std::vector<BYTE> data;
    if (!ReadManageCodeValue(m_get, name.c_str(), count * kManageCodeEntrySize, m_capacity * kManageCodeEntrySize,
                             &data))
      return false;
    ManageCodeList got;
    if (!DecodeManageCodeValue(data.data(), data.size(), count, nullptr, &got)) return false;
    for (auto& e : got) {
      e->szDescription[kManageCodeStoredDescriptionChars] = 0;
      pList->push_back(std::move(e));
    }
    return true;
  }
  // Narrow records of a value in a generation's layout appended.
  bool Narrow(const std::string& name, size_t count, ManageCodeGeneration layout, ManageCodeList* pList) const {
    std::vector<BYTE> data;
    if (!ReadManageCodeValue(m_get, name.c_str(), count * kLegacyManageCodeSize, m_capacity * kManageCodeEntrySize,
                             &data))
      return false;
    const ManageCodeNarrowForm form{layout, m_uCodePage, kManageCodeStoredDescriptionChars};
    return DecodeManageCodeValue(data.data(), data.size(), count, &form, pList);
  }

 private:
  ManageCodeValueGetter m_get;
  size_t m_capacity;
  UINT m_uCodePage;
};

}  // namespace

bool CAdminDlg2::ReadManageListSummary() {
  m_nManageCodes = 0;
  std::memset(m_szAcctID[2], 0, sizeof(m_szAcctID[2]));
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return false;
  const ManageListReader reader(pd, GetDialogCodePage());
  DWORD dwCount = 0;
  if (!reader.Count(&dwCount)) return false;
  const size_t count = std::min<size_t>(dwCount, static_cast<size_t>(std::max(m_nMaxManageCodes, 1)));
  const size_t stored = std::min<size_t>(dwCount, kMostStoredCodes);
  if (count == 0) return false;
  const ManageCodeGeneration gen = ManageGeneration(), first = ManageCodeGeneration::kFirst;
  ManageCodeList got;
  bool bRead = reader.Wide(ManageCodeWideValueName(gen), stored, &got);
  if (!bRead) {
    const size_t inChunk = std::min<size_t>(stored, kManageCodesPerChunk);
    bRead = reader.Narrow(ManageCodeChunkValueName(gen, 0), inChunk, gen, &got);
    if (bRead) m_bManageListWide = 0;
  }
  if (!bRead) bRead = reader.Narrow(ManageCodeSingleValueName(gen), stored, gen, &got);
  if (!bRead) bRead = reader.Narrow(kManageListOldValue, stored, first, &got);
  if (!bRead || got.empty()) return false;
  m_nManageCodes = static_cast<INT>(count);
  zv::ui::NarrowText(m_szAcctID[2], sizeof(m_szAcctID[2]), got.front()->szCode, GetDialogCodePage(), true);
  return true;
}

bool CAdminDlg2::ReadManageValues(bool bSecond) {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return false;
  const ManageListReader reader(pd, GetDialogCodePage());
  DWORD dwCount = 0;
  if (!reader.Count(&dwCount)) return false;
  const size_t limit = std::min<size_t>(dwCount, static_cast<size_t>(std::max(m_nMaxManageCodes, 1)));
  const size_t count = std::min<size_t>(dwCount, kMostStoredCodes);
  ClearManageList();
  if (limit == 0) return false;
  const ManageCodeGeneration first = ManageCodeGeneration::kFirst;
  const ManageCodeGeneration gen = bSecond ? ManageCodeGeneration::kSecond : first;
  ManageCodeList& list = *m_pManageCodes;
  // The first generation's single values, in its layout.
  const auto firstSingles = [&]() {
    return reader.Narrow(ManageCodeSingleValueName(first), count, first, &list) ||
           reader.Narrow(kManageListOldValue, count, first, &list);
  };
  bool bRead = false;
  if (m_bManageListWide) {
    if (bSecond) {
      // A single "JtManageList2" in this place is taken as wide records.
      bRead = reader.Wide(ManageCodeWideValueName(gen), count, &list) ||
              reader.Wide(ManageCodeSingleValueName(gen), count, &list);
      if (!bRead) bRead = firstSingles();
    } else {
      bRead = reader.Wide(ManageCodeWideValueName(gen), count, &list) || firstSingles();
    }
  } else {
    bRead = true;
    const size_t chunks = std::min<size_t>((count - 1) / kManageCodesPerChunk + 1, kManageCodeChunks);
    for (size_t c = 0; c < chunks && bRead; ++c) {
      const size_t records = std::min<size_t>(count - c * kManageCodesPerChunk, kManageCodesPerChunk);
      const std::string chunk = ManageCodeChunkValueName(gen, static_cast<DWORD>(c));
      if (reader.Narrow(chunk, records, gen, &list)) continue;
      if (bSecond) {
        if (reader.Narrow(ManageCodeSingleValueName(gen), records, gen, &list)) continue;
        // The chunk and its stand-by are gone: the first generation's list
        // for every code (what was read stays).
        bRead = firstSingles();
        break;
      }
      // Without the chunk the first generation's single values hold the
      // whole list.
      list.clear();
      bRead = firstSingles();
      break;
    }
  }
  // The list keeps the model's capacity.
  if (list.size() > limit) list.resize(limit);
  m_nManageCodes = static_cast<INT>(list.size());
  m_pCurManageCode = list.empty() ? nullptr : list.front().get();
  return bRead;
}

bool CAdminDlg2::LoadManageList2() { return ReadManageValues(true); }
bool CAdminDlg2::LoadManageList() { return ReadManageValues(false); }

// ---- Saving ------------------------------------------------------------------------

INT CAdminDlg2::SaveManageListOnClose() {
  if (m_bOK != 1) return 0;
  if (m_bAcct8Digits)
    SaveManageList2();
  else
    SaveManageList();
  return 1;
}

bool CAdminDlg2::SaveManageList2() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return false;
  // The client's own job-accounting code.
  for (const char* pszName : {kJobAccountClientValue, kUseJobAccountClientValue}) {
    if (pd->IsThisClient() || pd->HasServerName())
      pd->DeleteUserReg(pszName);
    else
      pd->DeletePrinterRegData(pszName);
  }
  if (m_pPrinterSetup && (m_pPrinterSetup->sAdminFlags.dwFlags & kFlagAccountingSwitchedOn) &&
      m_pPrinterSetup->sAdminFlags.bFixedCode) {
    BYTE code[16] = {};
    std::memcpy(code, m_szAcctID[0], std::min(sizeof(code), sizeof(m_szAcctID[0])));
    pd->SetPrinterRegData(kJobAccountClientValue, REG_BINARY, code, sizeof(code));
  }
  return SaveManageList();
}

bool CAdminDlg2::SaveManageList() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return false;
  // The new wide value and its count first; the older values of the
  // generation go once both are written, so a failed write keeps the list
  // that was there.
  return WriteManageCodeListWide(ManageCodeSinkOf(pd), ManageGeneration(), *m_pManageCodes);
}
