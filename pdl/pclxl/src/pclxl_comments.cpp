// Command-language comments inside the PCL XL stream (each text one Comment
// operator): the page-counting comments of every page and the
// print-management block at the end of the job.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/debug.h"
#include "pclxl_settings.h"
#include "pdl/pclxl/pdl_pclxl.h"

using xl_detail::XlSettings;
namespace field = xl_detail::field;

namespace {

// Text sizes, terminating zero included.
constexpr size_t kPaperNameSize = 32;
constexpr size_t kPageCommentSize = 64;
constexpr size_t kManagementCommentSize = 260;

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

// A wide setup text narrowed by keeping the low byte of each character,
// without ';' and control characters (they would end or break the command).
// At most cchMax characters are read.
std::string CleanSetupText(const WCHAR* pszText, size_t cchMax) {
  std::string out;
  for (size_t i = 0; i < cchMax && pszText[i]; ++i) {
    const unsigned char c = static_cast<unsigned char>(pszText[i] & 0xFF);
    if (c < 0x20 || c == 0x7F || c == ';') continue;
    out.push_back(static_cast<char>(c));
  }
  return out;
}

}  // namespace

void CPdlPclXL::SendComment(const char* pszText, size_t cbText) {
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
    static thread_local char szConverted[kCopyStringABytes];
    for (size_t cch = std::char_traits<WCHAR>::length(wszName); cch > 0; --cch) {
      wszName[cch] = 0;
      CopyStringA(szConverted, wszName, FALSE);
      const size_t cb = strnlen(szConverted, sizeof szConverted);
      if (cb < sizeof szName) {
        std::memcpy(szName, szConverted, cb);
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
  const XlSettings s(m_pJob);
  char szText[kManagementCommentSize];
  // Server and port: the server gives way so that the line always ends with
  // its line feed.
  std::string server, port;
  if (s.pSetup) {
    server = CleanSetupText(s.pSetup->wServername, sizeof s.pSetup->wServername / sizeof(WCHAR));
    port = CleanSetupText(s.pSetup->wPort, sizeof s.pSetup->wPort / sizeof(WCHAR));
  }
  static constexpr char kQnpmFixed[] = "!R! CMNT Qnpm=:; EXIT;\n";
  const size_t cbRoom = sizeof szText - 1 - (sizeof kQnpmFixed - 1);
  if (port.size() > cbRoom) port.resize(cbRoom);
  if (server.size() > cbRoom - port.size()) server.resize(cbRoom - port.size());
  SendComment(szText, FormatInto(szText, sizeof szText, "!R! CMNT Qnpm=%s:%s; EXIT;\n", server.c_str(), port.c_str()));

  const DWORD dwColorClass = (s.header.h194 >> 26) & 0xFu;
  const WORD wColorMode = s.Main<WORD>(field::kColorMode) & 7u;
  const char* pszColor = "FULL_COLOR";
  if (dwColorClass < 4 || wColorMode == 2 || (wColorMode == 3 && ((s.Main<WORD>(field::kColorFlags) >> 6) & 1u)))
    pszColor = "BLACK_AND_WHITE";
  SendComment(szText, FormatInto(szText, sizeof szText, "!R! CMNT Colormode=%s; EXIT;", pszColor));

  const bool bDuplex = (s.DuplexWord() & 3u) != 0;
  SendComment(szText, FormatInto(szText, sizeof szText, "!R! CMNT Duplex=%s; EXIT;", bDuplex ? "DUPLEX" : "SIMPLEX"));
  if (bDuplex) {
    const bool bLongEdge = (s.Main<WORD>(field::kDuplexBinding) & 0x3FFFu) == 2;
    SendComment(szText,
                FormatInto(szText, sizeof szText, "!R! CMNT Binding=%s; EXIT;", bLongEdge ? "LEFT_RIGHT" : "TOP"));
  }

  const WORD wStaple = s.Main<WORD>(field::kStaple);
  const char* pszStaple = "OFF";
  if ((wStaple >> 9) & 1u) {
    switch (wStaple & 0xFFu) {
      case 2: pszStaple = "UPPER_LEFT"; break;
      case 4: pszStaple = "UPPER_RIGHT"; break;
      case 8: pszStaple = "LOWER_LEFT"; break;
      case 9: pszStaple = "LOWER_RIGHT"; break;
      case 1: case 3: case 5: case 6: case 7: pszStaple = "BOOKLET"; break;
      default: break;
    }
  }
  SendComment(szText, FormatInto(szText, sizeof szText, "!R! CMNT Staple=%s; EXIT;", pszStaple));

  const WORD wPunch = s.Main<WORD>(field::kPunch);
  const char* pszPunch = "OFF";
  if (wPunch & 0x8000u) {
    switch (wPunch & 0x3FFFu) {
      case 2: pszPunch = "TWO"; break;
      case 3: pszPunch = "THREE"; break;
      case 4: pszPunch = "FOUR"; break;
      default: break;
    }
  }
  SendComment(szText, FormatInto(szText, sizeof szText, "!R! CMNT Punch=%s; EXIT;", pszPunch));

  const WORD wBooklet = s.Main<WORD>(field::kBooklet);
  const char* pszBooklet = "OFF";
  if ((wBooklet & 1u) && (wBooklet >> 14) != 1u) pszBooklet = ((wBooklet >> 2) & 3u) == 0 ? "LEFT_EDGE" : "RIGHT_EDGE";
  SendComment(szText, FormatInto(szText, sizeof szText, "!R! CMNT Booklet=%s; EXIT;", pszBooklet));
}
