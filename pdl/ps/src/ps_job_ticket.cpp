// The job-ticket additions of a PostScript-compatible job: the finishing PJL
// lines and the command-language comment block of the job header, the
// print-management comments of the document trailer and the plug-ins' job
// control lines.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/pdmain.h"
#include "framework/print_job_api.h"
#include "framework/printer_setup.h"
#include "pdl/ps/pdl_tpdl.h"
#include "ps_settings.h"

namespace mh = model_header;

using ps_detail::PsSettings;

namespace {

// A print-management line is formatted into a buffer of this size.
constexpr size_t kManagementLineSize = 260;

// A wide setup text (a fixed field of cchField characters) as the low byte
// of every character, up to its terminator; bytes that would end the
// command or open a line of their own (';' and control bytes) are left out.
std::string CommandText(const WCHAR* pField, size_t cchField) {
  std::string text;
  for (size_t i = 0; i < cchField && pField[i]; ++i) {
    const auto c = static_cast<unsigned char>(pField[i] & 0xFF);
    if (c < 0x20 || c == 0x7F || c == ';') continue;
    text.push_back(static_cast<char>(c));
  }
  return text;
}

const char* StapleName(WORD wStaple) {
  if (!(wStaple & (1u << 9))) return "OFF";
  switch (wStaple & 0xFFu) {
    case 2: return "UPPER_LEFT";
    case 4: return "UPPER_RIGHT";
    case 8: return "LOWER_LEFT";
    case 9: return "LOWER_RIGHT";
    case 1: case 3: case 5: case 6: case 7: return "BOOKLET";
    default: return "OFF";
  }
}

const char* PunchName(WORD wPunch) {
  if (!(wPunch & (1u << 15))) return "OFF";
  switch (wPunch & 0x3FFFu) {
    case 2: return "TWO";
    case 3: return "THREE";
    case 4: return "FOUR";
    default: return "OFF";
  }
}

}  // namespace

void CPdlTpdl::SendFinishingPjl() {
  CApiPrintJob* pJob = m_pJob;
  const PsSettings s(pJob);
  if (!pJob || !s.pData) return;
  if (s.MainBit(offsetof(PDMAIN, Booklet.wFlags), 1)) SendPJL_MBOOKLET(pJob);
  if (s.header.ModelClass() == 1 && s.MainBit(offsetof(PDMAIN, Staple.wStaple), 8)) SendPJL_MSTAPLER(pJob);
  if (s.MainBit(offsetof(PDMAIN, Punch.wPunch), 14)) SendPJL_MHOLEPUNCH(pJob);
  if (s.MainBit(offsetof(PDMAIN, dwDeviceCover), 0)) SendPJL_MCOVER(pJob);
  if (s.MainBit(offsetof(PDMAIN, dwSeparator), 0)) SendPJL_MINPUT(pJob);
  if (s.MainBit(offsetof(PDMAIN, dwDeviceInsert), 0)) SendPJL_MINSERTTRAY(pJob);
  if (s.MainBit(offsetof(PDMAIN, dwJobProcess), 30)) SendPJL_MJOBPROCESS(pJob);
  if (s.SetupBit(offsetof(PRINTER_SETUP, dwOptionFlags), 7)) {
    SendPJL_MTANDEM(pJob);
    SendPJL_MJOBRESERVE(pJob);
  }
  if (s.header.Has(mh::kJobAccounting) && s.SetupBit(offsetof(PRINTER_SETUP, sAdminFlags.dwFlags), 2) && s.pSetup &&
      s.pSetup->sAdminFlags.szManageCode[0] != '\0')
    SendPJL_MJOBMANAGERCODE(pJob);
  SendPJL_MSORT(pJob);
  SendPJL_MOUTBIN(pJob);
}

void CPdlTpdl::SendQuillcodeComments() {
  CApiPrintJob* pJob = m_pJob;
  if (!pJob || !IsQuillcodeEnabled(pJob)) return;
  const PsSettings s(pJob);
  const DWORD dwColorClass = s.header.ColourUiType();
  if (s.header.Has(mh::kColorDevice) && (dwColorClass == 2 || dwColorClass == 3)) {
    SendQuillcode_Begin(pJob);
    SendQuillcode_ColorAdjust(pJob);
    SendQuillcode_End(pJob);
    Text("\n");
  }
  SendQuillcodeCommentPaper(pJob);
  Text("\n");
  SendQuillcodeCommentMediaType(pJob);
  Text("\n");
}

void CPdlTpdl::SendPrintManagementComments() {
  const PsSettings s(m_pJob);
  if (!s.pSetup || !IsQuillcodeEnabled(m_pJob)) return;
  char szLine[kManagementLineSize];
  auto write = [this, &szLine](int n) {
    if (n > 0) Bytes(szLine, std::min(static_cast<size_t>(n), sizeof szLine - 1));
  };

  // 1: the server and its port. The server name is cut so that the line
  // keeps its end within the buffer.
  const std::string port = CommandText(s.pSetup->wPort, sizeof s.pSetup->wPort / sizeof(WCHAR));
  std::string server = CommandText(s.pSetup->wServername, sizeof s.pSetup->wServername / sizeof(WCHAR));
  const size_t cbFixed = std::strlen("%%!R! CMNT Qnpm=:; EXIT;\n") + port.size();
  if (cbFixed + server.size() > sizeof szLine - 1)
    server.resize(cbFixed < sizeof szLine - 1 ? sizeof szLine - 1 - cbFixed : 0);
  write(std::snprintf(szLine, sizeof szLine, "%%%%!R! CMNT Qnpm=%s:%s; EXIT;\n", server.c_str(), port.c_str()));

  // 2: the colour mode.
  const DWORD dwColorClass = s.header.ColourUiType();
  const char* pszColor = "FULL_COLOR";
  if (dwColorClass < 4) {
    pszColor = "BLACK_AND_WHITE";
  } else {
    const DWORD dwMode = s.Main<WORD>(offsetof(PDMAIN, Color.wColorMode)) & 7u;
    if (dwMode == 2 || (dwMode == 3 && s.MainBit(offsetof(PDMAIN, Color.wFlags), 6))) pszColor = "BLACK_AND_WHITE";
  }
  write(std::snprintf(szLine, sizeof szLine, "%%%%!R! CMNT Colormode=%s; EXIT;\n", pszColor));

  // 3-4: duplex and its binding.
  const bool bDuplex = s.MainBit(offsetof(PDMAIN, Duplex.wFlags), 0) || s.MainBit(offsetof(PDMAIN, Duplex.wFlags), 1);
  write(std::snprintf(szLine, sizeof szLine, "%%%%!R! CMNT Duplex=%s; EXIT;\n", bDuplex ? "DUPLEX" : "SIMPLEX"));
  if (bDuplex) {
    const bool bLongEdge = (s.Main<WORD>(offsetof(PDMAIN, Duplex.wDuplex)) & 0x3FFFu) == 2;
    write(std::snprintf(szLine, sizeof szLine, "%%%%!R! CMNT Binding=%s; EXIT;\n", bLongEdge ? "LEFT_RIGHT" : "TOP"));
  }

  // 5-7: staple, punch and booklet.
  write(std::snprintf(szLine, sizeof szLine, "%%%%!R! CMNT Staple=%s; EXIT;\n",
                      StapleName(s.Main<WORD>(offsetof(PDMAIN, Staple.wStaple)))));
  write(std::snprintf(szLine, sizeof szLine, "%%%%!R! CMNT Punch=%s; EXIT;\n",
                      PunchName(s.Main<WORD>(offsetof(PDMAIN, Punch.wPunch)))));
  const WORD wBooklet = s.Main<WORD>(offsetof(PDMAIN, Booklet.wFlags));
  const char* pszBooklet = "OFF";
  const bool bOff = !(wBooklet & 1u) || ((wBooklet & (1u << 14)) && !(wBooklet & (1u << 15)));
  if (!bOff) pszBooklet = ((wBooklet >> 2) & 3u) == 0 ? "LEFT_EDGE" : "RIGHT_EDGE";
  write(std::snprintf(szLine, sizeof szLine, "%%%%!R! CMNT Booklet=%s; EXIT;\n", pszBooklet));
}

void CPdlTpdl::SendPlugInJobControl(INT nPhase, INT nPage) {
  if (m_pJob) SendPlugInPJL(m_pJob, nPhase, nPage);
}
