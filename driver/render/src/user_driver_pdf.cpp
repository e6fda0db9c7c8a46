// CUserDriver: save to a PDF file. When the printer's language is the PDF
// output, the printer-interface library leaves the user's answer to its file
// prompt in two per-user values; start of document moves them into the
// job's copy of the setup record, where the PDF output module finds them.
#define ZV_DEBUG_PREFIX "Jt User  : "
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "framework/debug.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "pdev_internal.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "render/pdf_save.h"
#include "render/print_job.h"
#include "render/user_driver.h"

namespace {

constexpr BYTE kPdlClassPdf = 7;
constexpr WORD kPdfSaveToFile = 1u << 0;     // setup +416
constexpr DWORD kPdfNameFixed = 1u << 16;    // setup +492: the file name is not the user's
constexpr WORD kPdfStateBit = 1u << 0;       // setup +1916
constexpr size_t kPathChars = 260;
constexpr char16_t kDefaultPdfFile[] = u"\\zvpdf.pdf";
constexpr char16_t kEmptyAnswerPath[] = u"C:\\tmp.pdf";
constexpr char16_t kStateValue[] = u"ZvPDFFileState";
constexpr char16_t kFileValue[] = u"ZvPDFFile";

// The printer's port name (at most 260 characters), empty when the printer
// information cannot be had.
std::u16string PortName(CApiPrinterData* pPd) {
  DWORD cbNeeded = 0;
  pPd->GetPrinterInfo(2, nullptr, 0, &cbNeeded);
  if (cbNeeded < sizeof(PRINTER_INFO_2W)) return {};
  std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[cbNeeded]);
  if (!buffer || !pPd->GetPrinterInfo(2, buffer.get(), cbNeeded, &cbNeeded)) return {};
  const auto* pInfo = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.get());
  if (!pInfo->pPortName) return {};
  std::u16string port(pInfo->pPortName, zv::StrLenN(pInfo->pPortName, kPathChars));
  return port;
}

// A drive-relative path (C:out.pdf) gets its backslash after the colon; the
// result is lower-cased.
std::u16string NormalisedPort(std::u16string port) {
  if (port.size() >= 2 && port[1] == u':' && (port.size() < 3 || port[2] != u'\\')) port.insert(2, 1, u'\\');
  for (char16_t& c : port) c = zv::ToLower(c);
  return port;
}

// The answers under the printer's full name first, then under its
// connection name, read and deleted through the job.
class JobPdfAnswers : public PdfSaveAnswers {
 public:
  JobPdfAnswers(CPrintJob* pJob, CApiPrinterData* pPd) : pJob_(pJob), pPd_(pPd) {}
  bool TakeValue(LPCWSTR pszValue, void* pData, DWORD cbData, DWORD* pcbRead) override {
    for (LPCWSTR pszName : {pPd_->GetFullPrinterName(), pPd_->GetConnectionName()}) {
      if (!pszName || !*pszName) continue;
      const std::u16string key = render_detail::UserPrinterKey(pszName);
      DWORD cb = cbData;
      if (pJob_->GetDeleteRegistryData(key.c_str(), pszValue, pData, &cb)) {
        *pcbRead = std::min(cb, cbData);
        return true;
      }
    }
    return false;
  }

 private:
  CPrintJob* pJob_;
  CApiPrinterData* pPd_;
};

}  // namespace

void ApplyPdfSaveAnswers(PRINTER_SETUP* pSetup, const std::u16string& portName, PdfSaveAnswers& answers) {
  if (!pSetup || pSetup->bPdlId != kPdlClassPdf) return;

  // 2-4. The port: a file port, or the default PDF file the port itself
  // already writes.
  const std::u16string port = portName.substr(0, kPathChars);
  const bool bFilePort = port.find(u"FILE") != std::u16string::npos;
  const std::u16string normalised = NormalisedPort(port);
  std::u16string folder(pSetup->wszPdfFolder, zv::StrLenN(pSetup->wszPdfFolder, kPathChars));
  if (!folder.empty()) folder.pop_back();
  for (char16_t& c : folder) c = zv::ToLower(c);
  if (normalised == folder + kDefaultPdfFile) pSetup->wPdfSaveToFile &= static_cast<WORD>(~kPdfSaveToFile);

  // 5. The user's state answer.
  BYTE bState = 0;
  DWORD cbRead = 0;
  if (answers.TakeValue(kStateValue, &bState, sizeof(bState), &cbRead) && cbRead == sizeof(bState)) {
    pSetup->wPdfFileState = static_cast<WORD>((pSetup->wPdfFileState & ~kPdfStateBit) | (bState & kPdfStateBit));
  } else {
    pSetup->wPdfFileState &= static_cast<WORD>(~kPdfStateBit);
  }

  // 6. The user's file.
  if (!bFilePort && !(pSetup->wPdfFileState & kPdfStateBit) && (pSetup->wPdfSaveToFile & kPdfSaveToFile) &&
      !(pSetup->dwPdfSaveOptions & kPdfNameFixed)) {
    WCHAR wszPath[kPathChars] = {};
    std::memset(pSetup->wszPdfFilePath, 0, sizeof(pSetup->wszPdfFilePath));
    cbRead = 0;
    if (!answers.TakeValue(kFileValue, wszPath, sizeof(wszPath), &cbRead)) {
      pSetup->wPdfSaveToFile &= static_cast<WORD>(~kPdfSaveToFile);
    } else {
      // Any bytes: the path ends at its first terminator, within the field.
      const size_t cch = zv::StrLenN(wszPath, std::min<size_t>(cbRead / sizeof(WCHAR), kPathChars - 1));
      if (cch == 0)
        zv::StrCopy(pSetup->wszPdfFilePath, kPathChars, std::u16string_view(kEmptyAnswerPath));
      else
        std::memcpy(pSetup->wszPdfFilePath, wszPath, cch * sizeof(WCHAR));
    }
  }
}

DWORD CUserDriver::OnPDFSaveToFile(CPrintJob* pJob) {
  CApiPrinterData* pPd = pJob ? pJob->GetPrinterData() : nullptr;
  PRINTER_SETUP* pSetup = pPd ? pPd->GetPrinterSetup() : nullptr;
  if (!pSetup || pSetup->bPdlId != kPdlClassPdf) return 1;
  JobPdfAnswers answers(pJob, pPd);
  ApplyPdfSaveAnswers(pSetup, PortName(pPd), answers);
  return 1;
}
