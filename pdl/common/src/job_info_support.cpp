#include "job_info_support.h"

#include "framework/modeldata/record.h"
#include "platform/registry.h"
#include "platform/strings.h"

namespace pdljob {

namespace {

alignas(8) const BYTE kZeroMain[sizeof(PDMAIN)] = {};
alignas(8) const BYTE kZeroSetup[sizeof(PRINTER_SETUP)] = {};

}  // namespace

bool IsValidPjlText(std::string_view text) {
  for (char c : text) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b == 0) break;
    if (b < 0x20 || b == '"') return false;
  }
  return true;
}

JobView::JobView(CApiPrintJob* pJob) {
  pMain = reinterpret_cast<const PDMAIN*>(kZeroMain);
  pSetup = reinterpret_cast<const PRINTER_SETUP*>(kZeroSetup);
  pPrinterData = pJob ? pJob->GetPrinterData() : nullptr;
  if (!pPrinterData) return;
  if (PrivateBlockHeader* p = pPrinterData->FindPrivateBlock(kPdMainId, kPdMainSubId);
      p && p->dwSize >= sizeof(PDMAIN)) {
    pMain = reinterpret_cast<const PDMAIN*>(p);
    bHasMain = true;
  }
  if (PRINTER_SETUP* s = pPrinterData->GetPrinterSetup()) {
    pSetup = s;
    bHasSetup = true;
  }
  const ModelDataRecord* pHeader = pPrinterData->GetModelHeader();
  header = ModelHeaderWords(pHeader);
  wJobNameSize = ReadMDField<WORD>(pHeader, 288);
}

size_t NextCharEnd(std::string_view text, size_t at, bool bUtf8) {
  if (at >= text.size()) return text.size();
  const unsigned char b = static_cast<unsigned char>(text[at]);
  size_t n = 1;
  if (bUtf8) {
    if (b >= 0xC0) {
      while (at + n < text.size() && (static_cast<unsigned char>(text[at + n]) & 0xC0) == 0x80 && n < 4) ++n;
    }
  } else if (IsDBCSLeadByteEx(CP_ACP, b) && at + 1 < text.size() && text[at + 1] != '\0') {
    n = 2;
  }
  return at + n;
}

size_t BoundaryAtOrBelow(std::string_view text, size_t limit, bool bUtf8) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t next = NextCharEnd(text, at, bUtf8);
    if (next > limit) break;
    at = next;
  }
  return at;
}

void CutAtBoundary(std::string& text, size_t limit, bool bUtf8) {
  if (text.size() > limit) text.resize(BoundaryAtOrBelow(text, limit, bUtf8));
}

void DropDanglingBackslash(std::string& text, bool bUtf8) {
  // Walk the characters, counting the run of single-byte backslashes that
  // ends the text.
  size_t run = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t next = NextCharEnd(text, at, bUtf8);
    run = (next == at + 1 && text[at] == '\\') ? run + 1 : 0;
    at = next;
  }
  if (run % 2) text.pop_back();
}

void StripUnquotable(std::string& text) {
  std::string kept;
  kept.reserve(text.size());
  for (char c : text) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b != '"') kept += c;
  }
  text.swap(kept);
}

bool IsUnicodeModelSwitch(CApiPrintJob* pJob) {
  if (!pJob) return true;
  DWORD value = 0;
  DWORD cb = sizeof value;
  if (pJob->GetRegistryData(HKEY_LOCAL_MACHINE, "SOFTWARE\\Morvade Quel\\Shared Files", "IsUnicodeModel", &value,
                            &cb) &&
      cb == sizeof value)
    return value != 0;
  return true;
}

bool ReadUserValue(CApiPrintJob* pJob, const char* pszName, void* pData, DWORD* pcbData) {
  CApiPrinterData* pd = pJob ? pJob->GetPrinterData() : nullptr;
  return pd && pd->GetUserReg(pszName, pData, pcbData);
}

bool DeleteUserValue(CApiPrintJob* pJob, const char* pszName) {
  CApiPrinterData* pd = pJob ? pJob->GetPrinterData() : nullptr;
  return pd && pd->DeleteUserReg(pszName);
}

void Write(CApiPrintJob* pJob, std::string_view text) {
  if (pJob && !text.empty()) pJob->WritePrinterData(text.data(), static_cast<DWORD>(text.size()));
}

std::u16string AnsiToU16(std::string_view text) {
  std::u16string wide = zv::MultiByteToU16(CP_ACP, text);
  if (wide.empty() && !text.empty()) {
    // Widen byte by byte when the code page cannot convert.
    for (char c : text) wide += static_cast<char16_t>(static_cast<unsigned char>(c));
  }
  return wide;
}

std::string U16ToAnsi(std::u16string_view text) { return zv::U16ToMultiByte(CP_ACP, text); }

}  // namespace pdljob
