#include "pdl/print_policy_lines.h"

#include <cstdio>

#include "job_settings.h"

using pdl_detail::JobSettings;

namespace {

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

std::string Line(const char* pszFormat, const char* pszValue) {
  char sz[kPrintPolicyLineSize];
  const int n = std::snprintf(sz, sizeof sz, pszFormat, pszValue);
  if (n <= 0) return std::string();
  return std::string(sz, static_cast<size_t>(n) < sizeof sz ? static_cast<size_t>(n) : sizeof sz - 1);
}

}  // namespace

std::vector<std::string> PrintPolicyCommentLines(CApiPrintJob* pJob) {
  const JobSettings s(pJob);
  std::vector<std::string> lines;
  // Server and port: the server gives way so that the line always ends with
  // its line feed.
  std::string server, port;
  if (s.pSetup) {
    server = CleanSetupText(s.pSetup->wServername, sizeof s.pSetup->wServername / sizeof(WCHAR));
    port = CleanSetupText(s.pSetup->wPort, sizeof s.pSetup->wPort / sizeof(WCHAR));
  }
  static constexpr char kQnpmFixed[] = "!R! CMNT Qnpm=:; EXIT;\n";
  const size_t cbRoom = kPrintPolicyLineSize - 1 - (sizeof kQnpmFixed - 1);
  if (port.size() > cbRoom) port.resize(cbRoom);
  if (server.size() > cbRoom - port.size()) server.resize(cbRoom - port.size());
  lines.push_back("!R! CMNT Qnpm=" + server + ":" + port + "; EXIT;\n");

  const PDMAIN* m = s.pMain;
  const WORD wColorMode = m ? static_cast<WORD>(m->Color.wColorMode & 7u) : 0;
  const bool bAutoMono = m && ((m->Color.wFlags >> 6) & 1u);
  const char* pszColor = "FULL_COLOR";
  if (s.header.CommandLanguageLevel() < 4 || wColorMode == 2 || (wColorMode == 3 && bAutoMono))
    pszColor = "BLACK_AND_WHITE";
  lines.push_back(Line("!R! CMNT Colormode=%s; EXIT;", pszColor));

  const bool bDuplex = m && (m->Duplex.wFlags & 3u) != 0;
  lines.push_back(Line("!R! CMNT Duplex=%s; EXIT;", bDuplex ? "DUPLEX" : "SIMPLEX"));
  if (bDuplex)
    lines.push_back(Line("!R! CMNT Binding=%s; EXIT;", (m->Duplex.wDuplex & 0x3FFFu) == 2 ? "LEFT_RIGHT" : "TOP"));

  const WORD wStaple = m ? m->Staple.wStaple : 0;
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
  lines.push_back(Line("!R! CMNT Staple=%s; EXIT;", pszStaple));

  const WORD wPunch = m ? m->Punch.wPunch : 0;
  const char* pszPunch = "OFF";
  if (wPunch & 0x8000u) {
    switch (wPunch & 0x3FFFu) {
      case 2: pszPunch = "TWO"; break;
      case 3: pszPunch = "THREE"; break;
      case 4: pszPunch = "FOUR"; break;
      default: break;
    }
  }
  lines.push_back(Line("!R! CMNT Punch=%s; EXIT;", pszPunch));

  const WORD wBooklet = m ? m->Booklet.wFlags : 0;
  const char* pszBooklet = "OFF";
  if ((wBooklet & 1u) && (wBooklet >> 14) != 1u) pszBooklet = ((wBooklet >> 2) & 3u) == 0 ? "LEFT_EDGE" : "RIGHT_EDGE";
  lines.push_back(Line("!R! CMNT Booklet=%s; EXIT;", pszBooklet));
  return lines;
}
