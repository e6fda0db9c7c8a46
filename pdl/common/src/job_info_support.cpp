#include "job_info_support.h"

#include "framework/modeldata/record.h"
#include "framework/pjl_text.h"
#include "platform/registry.h"
#include "platform/strings.h"

namespace pdljob {

namespace {

alignas(8) const BYTE kZeroMain[sizeof(PDMAIN)] = {};
alignas(8) const BYTE kZeroSetup[sizeof(PRINTER_SETUP)] = {};

}  // namespace

bool IsValidPjlText(std::string_view text) {
  return CPTPCSupport::IsValidPJLString(text.data(), text.size()) != 0;
}

JobView::JobView(CApiPrintJob* pJob) : JobSettings(pJob) {
  bHasMain = pMain != nullptr;
  bHasSetup = pSetup != nullptr;
  if (!pMain) pMain = reinterpret_cast<const PDMAIN*>(kZeroMain);
  if (!pSetup) pSetup = reinterpret_cast<const PRINTER_SETUP*>(kZeroSetup);
  wJobNameSize = ReadMDField<WORD>(pData ? pData->GetModelHeader() : nullptr, 288);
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
