// The management-code list of the print-option dialog: loading it from the
// printer's driver data (the wide records, the older narrow chunks and
// single values), saving it, the search by Windows user name; the template
// and code-page choice, the login-text filter and the dialog texts.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "framework/debug.h"
#include "framework/language_code_page.h"
#include "framework/model_header_words.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/ui_language.h"
#include "framework/user_id_list.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/transaction.h"
#include "ui/print_option_dlg.h"

namespace {

constexpr DWORD kPrinterAllAccess = 0xF000C;
constexpr size_t kSetupFlagsOffset = offsetof(PRINTER_SETUP, sAdminFlags.dwFlags);
constexpr size_t kSetupCodeList = offsetof(PRINTER_SETUP, sAdminFlags.bCodeList);

const char* WideValueName(bool bDlg2) { return bDlg2 ? "JtManageList2W" : "JtManageListW"; }
const char* ChunkBaseName(bool bDlg2) { return bDlg2 ? "JtManageList2" : "JtManageList"; }

void CopyWide(WCHAR* pDst, size_t cchDst, LPCWSTR pszSrc) {
  size_t n = 0;
  if (pszSrc)
    while (n + 1 < cchDst && pszSrc[n]) {
      pDst[n] = pszSrc[n];
      ++n;
    }
  pDst[n] = 0;
}

}  // namespace

// ---- The list in memory ----------------------------------------------------------

bool PrintOptionDlgBase::AddManageEntry(const ManageCodeRecordW& entry) {
  std::unique_ptr<ManageCodeRecordW> node(new (std::nothrow) ManageCodeRecordW());
  if (!node) return false;
  CopyWide(node->szCode, std::size(node->szCode), entry.szCode);
  CopyWide(node->szDescription, std::size(node->szDescription), entry.szDescription);
  for (int i = 0; i < kManageCodeUserSlots && entry.szUserNames[i][0]; ++i)
    CopyWide(node->szUserNames[i], std::size(node->szUserNames[i]), entry.szUserNames[i]);
  m_entries.push_back(std::move(node));
  return true;
}

void PrintOptionDlgBase::RemoveAllManageEntries() { m_entries.clear(); }

const ManageCodeRecordW* PrintOptionDlgBase::GetManageEntry(INT nIndex) const {
  if (nIndex < 0 || nIndex >= GetManageEntryCount()) return nullptr;
  return m_entries[static_cast<size_t>(nIndex)].get();
}

bool PrintOptionDlgBase::IsManageCodeListed(LPCWSTR pszCode) const {
  if (!pszCode) return false;
  const std::u16string code(pszCode);
  for (const auto& e : m_entries)
    if (code == e->szCode) return true;
  return false;
}

bool PrintOptionDlgBase::GetLegacyManageCode(LPSTR, INT) const { return false; }
bool PrintOptionDlgBase::GetLegacyManageDescription(LPSTR, INT) const { return false; }

const ManageCodeRecordW* PrintOptionDlgBase::FindManageEntryByUser(LPCWSTR pszUserName) const {
  if (!pszUserName) return nullptr;
  WCHAR wanted[129];
  CopyWide(wanted, std::size(wanted), pszUserName);
  CUserIDList::ToUpper(wanted);
  for (const auto& e : m_entries) {
    for (int i = 0; i < kManageCodeUserSlots && e->szUserNames[i][0]; ++i) {
      WCHAR name[129];
      CopyWide(name, std::size(name), e->szUserNames[i]);
      CUserIDList::ToUpper(name);
      if (std::u16string_view(name) == std::u16string_view(wanted)) return e.get();
    }
  }
  return nullptr;
}

// ---- Loading ---------------------------------------------------------------------

void PrintOptionDlgBase::Widen(LPWSTR pszDst, size_t cchDst, LPCSTR pszSrc, size_t cbSrc) const {
  std::string text(pszSrc, strnlen(pszSrc, cbSrc));
  zv::ui::CopyString(pszDst, cchDst, text.c_str(), m_uCodePage, false);
}

void PrintOptionDlgBase::Narrow(LPSTR pszDst, size_t cbDst, LPCWSTR pszSrc) const {
  zv::ui::CopyString(pszDst, cbDst, pszSrc ? pszSrc : u"", m_uCodePage, false);
}

bool PrintOptionDlgBase::LoadManageList(CPrinterData* pPrinterData) {
  if (!pPrinterData) return false;
  const bool bDlg2 = IsDlg2();
  const ManageCodeValueGetter get = [pPrinterData](const char* pszName, void* pData, DWORD* pcb) {
    return pPrinterData->GetPrinterRegData(pszName, pData, pcb);
  };
  DWORD dwCount = 0;
  if (!ReadManageCodeCount(get, &dwCount)) return false;
  const INT nCount = static_cast<INT>(dwCount);
  if (nCount <= 0) {
    RemoveAllManageEntries();
    return false;
  }
  if (m_nMaxEntries == 0) m_nMaxEntries = ManageCodeCapacityOf(pPrinterData->GetModelHeader());
  // The stored count is outside input: never more codes than the model takes.
  const size_t count = static_cast<size_t>(std::min<INT>(nCount, m_nMaxEntries));
  const size_t cbWideMax = static_cast<size_t>(m_nMaxEntries) * kManageCodeEntrySize;

  // A wide value larger than the model's maximum counts as absent.
  DWORD cbProbe = 0;
  const bool bProbeOk = pPrinterData->GetPrinterRegData(WideValueName(bDlg2), nullptr, &cbProbe);
  const bool bWide = (bProbeOk || cbProbe > 0) && cbProbe <= cbWideMax;
  RemoveAllManageEntries();

  // The chunk records keep the code in 9 bytes, the single values in 8.
  const ManageCodeNarrowForm chunkForm{ManageCodeGeneration::kSecond, m_uCodePage, kManageCodeDescriptionChars};
  const ManageCodeNarrowForm singleForm{ManageCodeGeneration::kFirst, m_uCodePage, kManageCodeDescriptionChars};
  auto take = [&](ManageCodeList& list) {
    for (const auto& e : list)
      if (e) AddManageEntry(*e);
  };
  // Records of a value split by the size read divided by their number; a
  // short stride leaves the missing fields empty.
  auto addRecords = [&](const std::vector<BYTE>& data, size_t records, const ManageCodeNarrowForm* pForm) {
    ManageCodeList list;
    DecodeManageCodeValue(data.data(), data.size(), records, pForm, &list);
    take(list);
  };
  auto readSingle = [&](size_t cbExpected, std::vector<BYTE>* pData) {
    return ReadManageCodeValue(get, "JtManageList", cbExpected, cbWideMax, pData) ||
           ReadManageCodeValue(get, kManageListOldValue, cbExpected, cbWideMax, pData);
  };

  if (bWide) {
    std::vector<BYTE> data;
    if (ReadManageCodeValue(get, WideValueName(bDlg2), count * kManageCodeEntrySize, cbWideMax, &data)) {
      addRecords(data, count, nullptr);
      return true;
    }
    if (!readSingle(count * kLegacyManageCodeSize, &data)) return false;
    // Here the single value is read in whole 56-byte records.
    const size_t records = std::min(count, (data.size() + kLegacyManageCodeSize - 1) / kLegacyManageCodeSize);
    for (size_t i = 0; i < records; ++i) {
      std::unique_ptr<ManageCodeRecordW> e = NewManageCodeRecord();
      if (!e) continue;
      ReadManageCodeRecordA(data.data() + i * kLegacyManageCodeSize,
                            std::min<size_t>(kLegacyManageCodeSize, data.size() - i * kLegacyManageCodeSize),
                            singleForm, e.get());
      AddManageEntry(*e);
    }
    return records > 0;
  }

  const size_t chunks = (count - 1) / kManageCodesPerChunk + 1;
  for (size_t i = 0; i < chunks; ++i) {
    const size_t records = (i + 1 < chunks) ? kManageCodesPerChunk : count - kManageCodesPerChunk * (chunks - 1);
    std::string name = ChunkBaseName(bDlg2);
    name += static_cast<char>('A' + i);
    std::vector<BYTE> data;
    if (ReadManageCodeValue(get, name.c_str(), records * kLegacyManageCodeSize, cbWideMax, &data)) {
      addRecords(data, records, &chunkForm);
      continue;
    }
    if (!bDlg2) {
      if (!readSingle(records * kLegacyManageCodeSize, &data)) return false;
      addRecords(data, records, &chunkForm);
      continue;
    }
    if (ReadManageCodeValue(get, "JtManageList2", records * kLegacyManageCodeSize, cbWideMax, &data)) {
      addRecords(data, records, &chunkForm);
      continue;
    }
    if (!readSingle(records * kLegacyManageCodeSize, &data)) return false;
    addRecords(data, records, &singleForm);
    return true;
  }
  return true;
}

// ---- Saving ----------------------------------------------------------------------

bool PrintOptionDlgBase::OpenOwnPrinter(LPCWSTR pszName) {
  if (m_hOwnPrinter) return true;
  PRINTER_DEFAULTSW defaults{};
  defaults.DesiredAccess = kPrinterAllAccess;
  HANDLE h = nullptr;
  if (!OpenPrinterW(pszName, &h, &defaults)) {
    defaults.DesiredAccess = PRINTER_ACCESS_USE;
    h = nullptr;
    if (!OpenPrinterW(pszName, &h, &defaults)) {
      DebugPrint("PrintOptionDlg2::UL_OpenPrinter(): Error# %d - Could not open the printer\n",
                 static_cast<int>(GetLastError()));
      return false;
    }
  }
  m_hOwnPrinter = h;
  return true;
}

void PrintOptionDlgBase::CloseOwnPrinter() {
  if (m_hOwnPrinter) ClosePrinter(m_hOwnPrinter);
  m_hOwnPrinter = nullptr;
}

bool PrintOptionDlgBase::SaveManageList(CPrinterData* pPrinterData, HANDLE hPrinter) {
  if (!pPrinterData) return false;
  const bool bDlg2 = IsDlg2();
  const std::u16string name = CUserIDList::GetPrinterNameOf(pPrinterData, hPrinter);
  if (!OpenOwnPrinter(name.c_str())) return false;

  // The new list is written first, the record value and then its count; the
  // older names go only once both are stored, so a failed write keeps the
  // list that was there.
  ManageCodeValueSink sink = ManageCodeSinkOf(m_hOwnPrinter);
  std::vector<std::string> older = {"ManageListCount", "ManageList", "JtManageList", "JtManageList2"};
  if (bDlg2) older.push_back("JtManageListW");
  for (char c = 'A'; c <= 'J'; ++c) older.push_back(std::string("JtManageList2") + c);
  if (CUserIDList::IsRemotePrinter(m_hOwnPrinter)) older.clear();
  const ManageCodeGeneration gen = bDlg2 ? ManageCodeGeneration::kSecond : ManageCodeGeneration::kFirst;
  if (!WriteManageCodeListWide(sink, gen, m_entries, &older)) {
    DebugPrint("PrintOptionDlg2::SaveManageList(): Error - Could not write the code list\n");
    return false;
  }
  return true;
}

// ---- Language, template and code page ---------------------------------------------

DWORD PrintOptionDlgBase::SetupFlags() const {
  DWORD dw = 0;
  if (m_pSetup) std::memcpy(&dw, reinterpret_cast<const BYTE*>(m_pSetup) + kSetupFlagsOffset, sizeof(dw));
  return dw;
}

BYTE PrintOptionDlgBase::SetupByte(size_t nOffset) const {
  return m_pSetup ? reinterpret_cast<const BYTE*>(m_pSetup)[nOffset] : 0;
}

ModelHeader PrintOptionDlgBase::Header() const {
  return ModelHeader(m_pPrinterData ? m_pPrinterData->GetModelHeader() : nullptr);
}

WORD PrintOptionDlgBase::LanguageForTemplate() const {
  if (m_pSetup && m_pSetup->bUserSetChange) return static_cast<WORD>(m_pSetup->dwUserLangID & 0xFFFF);
  return m_pPrinterData ? m_pPrinterData->GetLanguageId() : 9;
}

UINT PrintOptionDlgBase::CodePageFor(BYTE bPrimary, bool bX86) const {
  // The shared language table, except that 24 (and, on x86, 2, 3, 27 and
  // 42) take the process ANSI code page.
  if (bPrimary == 24) return GetACP();
  if (bX86 && (bPrimary == 2 || bPrimary == 3 || bPrimary == 27 || bPrimary == 42)) return GetACP();
  return zv::fw::CodePageOfLanguage(bPrimary);
}

bool PrintOptionDlgBase::IsSegoeUILanguage() {
  if (!IsDlg2() && m_pPrinterData) m_wLanguage = m_pPrinterData->GetLanguageId();
  return zv::ui::IsVistaLayoutLanguage(m_wLanguage);
}

bool PrintOptionDlgBase::IsRtlLanguage() const {
  const BYTE b = static_cast<BYTE>(m_wLanguage & 0xFF);
  return b == 1 || b == 13 || b == 41;
}

WORD PrintOptionDlgBase::ChooseTemplateId() { return TemplateFor(false); }

WORD PrintOptionDlgBase::TemplateFor(bool bX86) {
  const WORD wFull = LanguageForTemplate();
  const BYTE bPrimary = static_cast<BYTE>(wFull & 0xFF);
  m_wLanguage = IsDlg2() ? bPrimary : wFull;
  m_uCodePage = CodePageFor(bPrimary, bX86);
  const DWORD dwFlags = SetupFlags();
  bool bTyped = SetupByte(kSetupCodeList) == 0 || (dwFlags & 0x10) != 0;
  if (IsDlg2() && (dwFlags & 0x4) == 0) bTyped = true;
  // The Segoe rule: Windows Vista or later and a language of the newer
  // layouts (Dlg1 takes the printer data's UI language, Dlg2 the one chosen
  // above, all 16 bits).
  bool bSegoe = false;
  if (!bX86) {
    const WORD wRule = IsDlg2() ? wFull : (m_pPrinterData ? m_pPrinterData->GetLanguageId() : wFull);
    bSegoe = zv::ui::IsWinVistaOrLater() && zv::ui::IsVistaLayoutLanguage(wRule);
  }
  switch (bPrimary) {
    case 1: case 13: case 41: return bTyped ? 105 : (IsDlg2() && !bX86 ? 168 : 115);
    case 17: return bTyped ? 106 : 121;
    case 18: return bTyped ? 107 : 122;
    case 192: return bTyped ? 108 : 124;
    case 193: return bTyped ? 109 : 123;
    default:
      if (bTyped) return bX86 ? 149 : (bSegoe ? 153 : 110);
      return bX86 ? 145 : (bSegoe ? 157 : 120);
  }
}

bool PrintOptionDlgBase::IsLoginTextAllowed(LPCSTR pszUtf8) const {
  const ModelHeader header = Header();
  return zv::ui::IsLoginTextAllowed(pszUtf8, header.LoginIdForm(), header.LoginIdMaxLength(),
                                    static_cast<size_t>(m_nMaxIdLength), nullptr);
}

void PrintOptionDlgBase::SetDialogTexts(HWND hDlg, const ControlString* pControls, INT nControls,
                                        const StringBuffer* pBuffers, INT nBuffers) {
  if (!m_pPrinterData) return;
  for (INT i = 0; pControls && i < nControls; ++i) {
    WCHAR text[401] = {};
    m_pPrinterData->GetString(pControls[i].uStringId, text, 400, nullptr, 0);
    if (HWND h = GetDlgItem(hDlg, pControls[i].nCtrlId)) SetWindowTextW(h, text);
  }
  for (INT i = 0; pBuffers && i < nBuffers; ++i)
    if (pBuffers[i].pszBuffer) m_pPrinterData->GetString(pBuffers[i].uStringId, pBuffers[i].pszBuffer, 400, nullptr, 0);
}
