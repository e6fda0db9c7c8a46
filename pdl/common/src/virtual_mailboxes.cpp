// The device's virtual mailboxes: their records in the printer data and
// the parser of their mailbox-number lists ("1,3,5-8").
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/debug.h"
#include "framework/pjl_text.h"
#include "framework/virtual_mailbox_list.h"
#include "job_info_support.h"
#include "pdl/pdl_init.h"

namespace {

constexpr DWORD kMailboxes = 256;

// The text up to its first blank.
std::string CutAtBlank(std::string text) {
  return CHDDUBOXDlg::CutAtBlank(text.data());
}

// A trimmed number field: leading blanks gone, cut at the next blank, digits
// only (empty counts as 0). Values beyond the mailbox range stay beyond it.
bool ParseNumber(const std::string& field, DWORD* pValue) {
  const size_t start = field.find_first_not_of(' ');
  const std::string text = CutAtBlank(start == std::string::npos ? std::string() : field.substr(start));
  if (!CHDDUBOXDlg::IsAllDigits(text.c_str())) return false;
  DWORD value = 0;
  for (char c : text) {
    value = value * 10 + static_cast<DWORD>(c - '0');
    if (value > 100000) value = 100000;  // far outside the mask, no overflow
  }
  *pValue = value;
  return true;
}

}  // namespace

BOOL CPDLInit::LoadVirtualMailboxes(CApiPrintJob* pJob) {
  // Whatever happens below, a failed load leaves no list behind.
  std::free(m_pVmbRecords);
  m_pVmbRecords = nullptr;
  m_dwVmbCount = 0;
  CApiPrinterData* pd = pJob ? pJob->GetPrinterData() : nullptr;
  if (!pd) return FALSE;
  std::vector<BYTE> list;
  const DWORD count = zv::LoadVirtualMailboxRecords(pd, kVmbMaxCount, &list);
  if (count == 0) return FALSE;
  BYTE* records = static_cast<BYTE*>(std::calloc(count, kVmbRecordSize));
  if (!records) return FALSE;
  std::memcpy(records, list.data(), static_cast<size_t>(count) * kVmbRecordSize);
  m_pVmbRecords = records;
  m_dwVmbCount = count;
  return TRUE;
}

BOOL CPDLInit::IsVirtualMailboxSelected(DWORD dwIndex, const void* pdMain) {
  if (!pdMain || dwIndex >= kMailboxes) return FALSE;
  DWORD word = 0;
  std::memcpy(&word, static_cast<const BYTE*>(pdMain) + offsetof(PDMAIN, Vmb.dwBoxBits) + 4 * (dwIndex / 32),
              sizeof word);
  return (word >> (dwIndex % 32)) & 1u;
}

void CPDLInit::ParseMailboxList(const char* pszList) {
  if (!pszList || !*pszList) return;
  // Items separated by commas; one refused item sets nothing at all.
  std::vector<std::pair<DWORD, DWORD>> ranges;
  const std::string list(pszList, strnlen(pszList, 4096));
  size_t start = 0;
  while (true) {
    const size_t comma = list.find(',', start);
    const std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (item.size() > kVmbMaxItem) return;
    DWORD range[2] = {};
    if (comma == std::string::npos && ranges.empty()) {
      // A list of one item: nothing left after trimming sets nothing.
      const size_t first = item.find_first_not_of(' ');
      if (first == std::string::npos || CutAtBlank(item.substr(first)).empty()) return;
    }
    if (!ParseMailboxRange(item.c_str(), range)) return;
    ranges.emplace_back(range[0], range[1]);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  for (const auto& [first, last] : ranges) {
    if (first == 0) continue;
    for (DWORD n = first; n <= last && n <= kMailboxes; ++n) m_dwMailboxMask[(n - 1) / 32] |= 1u << ((n - 1) % 32);
  }
}

BOOL CPDLInit::ParseMailboxRange(const char* pszItem, DWORD* pdwRange) {
  if (!pszItem || !pdwRange) return FALSE;
  const std::string item(pszItem, strnlen(pszItem, 4096));
  if (!item.empty() && item[0] == '-') return FALSE;
  const size_t dash = item.find('-');
  if (dash == std::string::npos) {
    DWORD value = 0;
    if (!ParseNumber(item, &value)) return FALSE;
    pdwRange[0] = pdwRange[1] = value;
    return TRUE;
  }
  if (item.find('-', dash + 1) != std::string::npos) return FALSE;
  DWORD first = 0;
  if (!ParseNumber(item.substr(0, dash), &first)) return FALSE;
  const std::string rest = item.substr(dash + 1);
  const size_t restStart = rest.find_first_not_of(' ');
  DWORD last = 255;
  if (restStart != std::string::npos && !CutAtBlank(rest.substr(restStart)).empty()) {
    if (!ParseNumber(rest, &last)) return FALSE;
  }
  pdwRange[0] = first;
  pdwRange[1] = last;
  return TRUE;
}

char* CPDLInit::TrimLeadingSpace(char* pszText) {
  if (!pszText) return pszText;
  size_t skip = 0;
  while (pszText[skip] == ' ') ++skip;
  if (skip) std::memmove(pszText, pszText + skip, std::strlen(pszText + skip) + 1);
  return pszText;
}
