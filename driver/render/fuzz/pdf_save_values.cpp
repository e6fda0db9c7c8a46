// Arbitrary per-user answers and port names through the save-to-PDF step of
// start of document. The answers are served from buffers of exactly their
// size, each at most once; the setup copy's file path must end terminated
// within its 260 characters, and nothing but the PDF fields may change.
//
// Input: a flags byte (bits 0-1 which answers exist, bit 2 the setup's
// save-to-file bit, bit 3 its fixed-name bit, bit 4 a folder "C:\"), a byte
// giving the port's length in characters, the port (UTF-16), a byte giving
// the state answer's length, the state answer, and the file answer (the rest).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/printer_setup.h"
#include "platform/strings.h"
#include "render/pdf_save.h"

namespace {

class FuzzAnswers : public PdfSaveAnswers {
 public:
  std::vector<BYTE> state, file;
  bool bState = false, bFile = false;
  bool TakeValue(LPCWSTR pszValueName, void* pData, DWORD cbData, DWORD* pcbRead) override {
    const bool bIsState = std::u16string(pszValueName) == u"ZvPDFFileState";
    bool& present = bIsState ? bState : bFile;
    std::vector<BYTE>& bytes = bIsState ? state : file;
    if (!present) return false;
    present = false;  // read once and deleted
    if (bytes.size() > cbData) return false;
    std::unique_ptr<BYTE[]> exact(new BYTE[bytes.size() ? bytes.size() : 1]);
    if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
    if (!bytes.empty()) std::memcpy(pData, exact.get(), bytes.size());
    *pcbRead = static_cast<DWORD>(bytes.size());
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const BYTE flags = data[0];
  size_t at = 1;
  const size_t cchPort = data[at++];
  if (at + 2 * cchPort + 1 > size) return 0;
  std::u16string port(cchPort, u'\0');
  std::memcpy(port.data(), data + at, 2 * cchPort);
  at += 2 * cchPort;
  const size_t cbState = data[at++];
  if (at + cbState > size) return 0;
  FuzzAnswers answers;
  answers.state.assign(data + at, data + at + cbState);
  at += cbState;
  answers.file.assign(data + at, data + size);
  answers.bState = flags & 1;
  answers.bFile = flags & 2;

  auto setup = std::make_unique<PRINTER_SETUP>();
  std::memset(setup.get(), 0, sizeof(PRINTER_SETUP));
  setup->bPdlId = 7;
  setup->wPdfSaveToFile = (flags & 4) ? 1 : 0;
  setup->dwPdfSaveOptions = (flags & 8) ? (1u << 16) : 0;
  zv::StrCopy(setup->wszPdfFolder, 260, std::u16string_view((flags & 16) ? u"C:\\" : u"C:\\Users\\Me\\PDF\\"));
  std::fill(std::begin(setup->wszPdfFilePath), std::end(setup->wszPdfFilePath), u'x');
  auto before = std::make_unique<PRINTER_SETUP>(*setup);
  ApplyPdfSaveAnswers(setup.get(), port, answers);

  // Only +416, +1396 and +1916 may change.
  before->wPdfSaveToFile = setup->wPdfSaveToFile;
  before->wPdfFileState = setup->wPdfFileState;
  std::memcpy(before->wszPdfFilePath, setup->wszPdfFilePath, sizeof(setup->wszPdfFilePath));
  if (std::memcmp(before.get(), setup.get(), sizeof(PRINTER_SETUP)) != 0) std::abort();
  if (setup->wPdfSaveToFile > 1 || setup->wPdfFileState > 1) std::abort();
  const bool bChanged = setup->wszPdfFilePath[0] != u'x';
  if (bChanged && zv::StrLenN(setup->wszPdfFilePath, 260) >= 260) std::abort();
  return 0;
}
