// Command-language comments inside the PCL XL stream (each text one Comment
// operator): the page-counting comments of every page and the
// print-management block at the end of the job.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/debug.h"
#include "pclxl_settings.h"
#include "pdl/pclxl/pdl_pclxl.h"
#include "pdl/print_policy_lines.h"

using xl_detail::XlSettings;
namespace field = xl_detail::field;

namespace {

// Text sizes, terminating zero included.
constexpr size_t kPaperNameSize = 32;
constexpr size_t kPageCommentSize = 64;

// Formats into a buffer of cbBuffer bytes; the length of the text kept (cut
// at the buffer's end).
size_t FormatInto(char* pszBuffer, size_t cbBuffer, const char* pszFormat, ...)
    __attribute__((format(printf, 3, 4)));
size_t FormatInto(char* pszBuffer, size_t cbBuffer, const char* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  const int n = std::vsnprintf(pszBuffer, cbBuffer, pszFormat, args);
  va_end(args);
  if (n <= 0) return 0;
  return static_cast<size_t>(n) < cbBuffer ? static_cast<size_t>(n) : cbBuffer - 1;
}

}  // namespace

// The comments carry command-language lines: a device that does not take
// the command language gets none.
void CPdlPclXL::SendComment(const char* pszText, size_t cbText) {
  if (!IsQuillcodeEnabled(m_pJob)) return;
  if (cbText > 0xFFFF) cbText = 0xFFFF;
  m_pWriter->Comment(static_cast<WORD>(cbText), reinterpret_cast<const BYTE*>(pszText));
}

void CPdlPclXL::WritePaperSizeComment() {
  const XlSettings s(m_pJob);
  char szName[kPaperNameSize] = {};
  if (s.pData) {
    const ModelDataRecord* pSize = s.pData->GetDestMediaSize();
    WCHAR wszName[kPaperNameSize] = {};
    if (pSize) s.pData->GetString(xl_detail::RecordField<WORD>(pSize, 12), wszName, kPaperNameSize - 1, nullptr, 0);
    wszName[kPaperNameSize - 1] = 0;
    // Converted to the job's code page; a name too long for its field loses
    // whole characters from its end.
    // (On the heap: a large thread-local block in a loaded library can leave
    // the loader no room for the library's static thread data.)
    std::vector<char> converted(kCopyStringABytes);
    for (size_t cch = std::char_traits<WCHAR>::length(wszName); cch > 0; --cch) {
      wszName[cch] = 0;
      CopyStringA(converted.data(), wszName, FALSE);
      const size_t cb = strnlen(converted.data(), converted.size());
      if (cb < sizeof szName) {
        std::memcpy(szName, converted.data(), cb);
        szName[cb] = 0;
        break;
      }
    }
  }
  char szText[kPageCommentSize];
  SendComment(szText, FormatInto(szText, sizeof szText, "!R! CMNT PaperSize=%s; EXIT;", szName));
}

void CPdlPclXL::WritePageCountComment() {
  INT c = 0;
  if (m_bColorPageSeen) {
    c = 1;
    ++m_nColorPageCount;
    m_bColorPageSeen = 0;
  } else {
    ++m_nMonoPageCount;
  }
  char szText[kPageCommentSize];
  SendComment(szText, FormatInto(szText, sizeof szText, "!R! CMNT Page=%d,%d; EXIT;", c, GetDeviceCopies(m_pJob)));
}

void CPdlPclXL::WriteBackingPageComments() {
  WritePaperSizeComment();
  ++m_nMonoPageCount;
  static constexpr char kText[] = "!R! CMNT Page=0,1; EXIT;";
  SendComment(kText, sizeof kText - 1);
}

void CPdlPclXL::WritePrintManagementComments() {
  ZV_TRACE_SCOPE("CPdlPclXL::WritePrintManagementComments()");
  for (const std::string& line : PrintPolicyCommentLines(m_pJob)) SendComment(line.data(), line.size());
}
