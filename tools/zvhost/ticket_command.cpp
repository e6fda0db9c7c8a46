// `zvhost ticket <printer>`: the job ticket a job on the printer starts with
// (the full PJL job header and the long command-language block), written by
// the PDL modules' job-ticket writer from the printer's settings, one line
// per output line with control bytes shown escaped and the values of
// passwords and codes shown as "***".
#include "ticket_command.h"

#include <ostream>
#include <string>

#include "commands.h"
#include "fake_print_job.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "pdl/pdl_init.h"
#include "secret_mask.h"
#include "platform/strings.h"

namespace zvhost {

namespace {

// The job the writer writes into: the printer's data, the document name
// "zvhost ticket", every byte collected.
class CTicketJob : public CFakePrintJob {
 public:
  explicit CTicketJob(CPrinterData* pData) : m_pData(pData) {}
  std::string output;
  BOOL WritePrinterData(const void* p, DWORD cb) override {
    output.append(static_cast<const char*>(p), cb);
    return TRUE;
  }
  CApiPrinterData* GetPrinterData() override { return m_pData; }
  LPWSTR GetDocumentName() override { return m_szName; }
  DWORD GetPlatform() override { return static_cast<DWORD>(m_pData->GetPlatform()); }

 private:
  CPrinterData* m_pData;
  char16_t m_szName[16] = u"zvhost ticket";
};

}  // namespace

std::string EscapeTicketText(const std::string& bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n\n";  // a line of the ticket ends here
    } else if (c == 0x1B) {
      out += "\\e";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7F) {
      out += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (!out.empty() && out.back() != '\n') out += '\n';
  return out;
}

int CmdTicket(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2) {
    err << "zvhost: ticket needs exactly one printer name.\n";
    return kExitUsage;
  }
  const std::u16string name = zv::Utf8ToUtf16(args[1]);
  CPrinterData pd;
  if (!pd.Setup(nullptr, name.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false) || !pd.LoadModelData()) {
    err << "zvhost: cannot read the printer data and model of \"" << args[1] << "\".\n";
    return kExitFailed;
  }
  const PRINTER_SETUP* pSetup = pd.GetPrinterSetup();
  if (!pSetup || !pd.GetDevModeW()) {
    err << "zvhost: \"" << args[1] << "\" has no setup record or settings.\n";
    return kExitFailed;
  }
  CTicketJob job(&pd);
  CPDLInit writer;
  writer.m_dwPdlId = pSetup->bPdlId;
  writer.SendPJLJobHeader(&job);
  writer.SendQuillcodeJobHeader(&job);
  out << "Job ticket of \"" << args[1] << "\" (PDL id " << static_cast<unsigned>(pSetup->bPdlId) << ", "
      << job.output.size() << " bytes):\n"
      << EscapeTicketText(zvtools::MaskSecrets(job.output));
  return kExitOk;
}

}  // namespace zvhost
