// `zvhost ticket <printer>`: the job ticket a job on the printer starts with,
// written from the printer's settings by the printer's language the way a
// printed job's module writes it (the PJL job header and, where the
// command language is allowed, its block; the PostScript-compatible module
// its own header up to its data), one line per output line with control
// bytes shown escaped and the values of passwords and codes shown as "***".
// The printer data takes the set-up of a print job.
#include "ticket_command.h"

#include <ostream>
#include <string>

#include "commands.h"
#include "host_text.h"
#include "fake_print_job.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/universal_driver.h"
#include "pdl/pdl_init.h"
#include "pdl/ps/pdl_tpdl.h"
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

bool WriteJobTicket(const std::string& printer, std::string* pBytes, unsigned* pPdlId, std::ostream& err) {
  const std::u16string name = zv::Utf8ToUtf16(printer);
  CPrinterData pd;
  if (!pd.Setup(nullptr, name.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false) || !pd.LoadModelData()) {
    err << "zvhost: cannot read the printer data and model of \"" << printer << "\".\n";
    return false;
  }
  const PRINTER_SETUP* pSetup = pd.GetPrinterSetup();
  if (!pSetup || !pd.GetDevModeW()) {
    err << "zvhost: \"" << printer << "\" has no setup record or settings.\n";
    return false;
  }
  TakeUniversalDriverFlagFromName(&pd);
  CTicketJob job(&pd);
  if (pSetup->bPdlId == CPDLInit::kPdlIdPostScript) {
    // The module's job header, as its first page writes it.
    CPdlTpdl module(nullptr);
    module.SetPrintJob(&job);
    module.DevModeChanged();
    module.EmitStartDoc(0);
    module.WriteJobHeader();
  } else {
    CPDLInit writer;
    writer.m_dwPdlId = pSetup->bPdlId;
    writer.SendJobTicket(&job);
  }
  *pBytes = job.output;
  *pPdlId = pSetup->bPdlId;
  return true;
}

int CmdTicket(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2) {
    return UsageError(err, "ticket needs exactly one printer name.");
  }
  if (!IsInstalledPrinter(args[1])) {
    err << "zvhost: " << NotInstalled(args[1]) << ".\n";
    return kExitFailed;
  }
  std::string bytes;
  unsigned nPdlId = 0;
  if (!WriteJobTicket(args[1], &bytes, &nPdlId, err)) return kExitFailed;
  out << "Job ticket of \"" << args[1] << "\" (PDL id " << nPdlId << ", " << bytes.size() << " bytes):\n"
      << EscapeTicketText(zvtools::MaskSecrets(bytes));
  return kExitOk;
}

}  // namespace zvhost
