// The finishing, job-storage and paper command writers over arbitrary
// settings: model header, output-bin and paper-size records, DEVMODE
// fields, pdMain, the setup record, the page state and the document name.
// Input: the bytes fill, in this order, the control byte, the page state,
// the DEVMODE fields, the model header, the output-bin record, the
// media-size record, pdMain (behind its block header), the setup record and
// the document name; whatever the input does not reach stays zero.
//
// Checked: every write is a non-empty run without control bytes, and a quoted
// text of the job-storage command never holds a semicolon (the command
// closes on the first one outside its quotes), so each command ends where
// the writer meant it to.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fake_print_job.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "pdl/pdl_init.h"
#include "platform/devmode.h"

namespace {

class CFuzzPrinterData : public CPrinterData {
 public:
  alignas(8) PRINTER_SETUP setup{};
  PRINTER_SETUP* GetPrinterSetup() override { return &setup; }
};

class CFuzzJob : public CFakePrintJob {
 public:
  CFuzzPrinterData* pData = nullptr;
  DWORD pageState[2] = {};
  std::u16string document;

  BOOL WritePrinterData(const void* p, DWORD cb) override {
    const auto* s = static_cast<const unsigned char*>(p);
    if (cb == 0) std::abort();
    bool bQuoted = false;
    for (DWORD i = 0; i < cb; ++i) {
      if (s[i] < 0x20) std::abort();
      if (s[i] == '"') bQuoted = !bQuoted;
      if (bQuoted && s[i] == ';') std::abort();
    }
    if (bQuoted || s[cb - 1] != ';') std::abort();
    return TRUE;
  }
  CApiPrinterData* GetPrinterData() override { return pData; }
  DWORD* GetPageState() override { return pageState; }
  LPWSTR GetDocumentName() override { return document.data(); }
};

// Copies the next bytes of the input into a field; zeros once it runs out.
class Reader {
 public:
  Reader(const uint8_t* p, size_t cb) : m_p(p), m_cb(cb) {}
  void Fill(void* pDest, size_t cb) {
    const size_t n = m_at < m_cb ? std::min(cb, m_cb - m_at) : 0;
    if (n) std::memcpy(pDest, m_p + m_at, n);
    m_at += n;
  }
  template <typename T>
  T Next() {
    T v{};
    Fill(&v, sizeof(v));
    return v;
  }

 private:
  const uint8_t* m_p;
  size_t m_cb;
  size_t m_at = 0;
};

void AddRecord(std::vector<BYTE>& image, WORD section, WORD index, DWORD length, Reader& in) {
  const size_t at = image.size();
  image.resize(at + length, 0);
  const ModelDataRecord header{section, index, length, MD_SIGNATURE};
  std::memcpy(&image[at], &header, sizeof(header));
  in.Fill(&image[at + sizeof(header)], length - sizeof(header));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  Reader in(data, size);
  const BYTE bControl = in.Next<BYTE>();

  CFuzzJob job;
  in.Fill(job.pageState, sizeof(job.pageState));

  std::vector<BYTE> devmode(kDevModeWSize, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = kPrivateAreaSize;
  pDevMode->dmOrientation = (bControl & 1u) ? 2 : 1;
  pDevMode->dmPaperSize = in.Next<SHORT>();
  pDevMode->dmDefaultSource = in.Next<SHORT>();
  pDevMode->dmCopies = in.Next<SHORT>();
  pDevMode->dmCollate = in.Next<SHORT>();
  pDevMode->dmFields = in.Next<DWORD>();
  pDevMode->dmMediaType = in.Next<DWORD>();

  std::vector<BYTE> image;
  AddRecord(image, MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE, in);
  AddRecord(image, MD_SECTION_OUTPUT_BIN, 0, MD_OUTPUT_BIN_SIZE, in);
  AddRecord(image, MD_SECTION_MEDIA_SIZE, 0, MD_MEDIA_SIZE_SIZE, in);
  if (bControl & 2u) AddRecord(image, MD_SECTION_MEDIA_TYPE, 0, MD_MEDIA_TYPE_SIZE, in);

  const PrivateBlockHeader main{kPrivateBlockSignature, kBlockIdMain, 0, kPrivateBlockVersion, 0, kMainBlockSize};
  std::memcpy(devmode.data() + kDevModeWPublicSize, &main, sizeof(main));
  in.Fill(devmode.data() + kDevModeWPublicSize + sizeof(main), kPdMainSize - sizeof(main));

  auto data_ = std::make_unique<CFuzzPrinterData>();
  in.Fill(&data_->setup, sizeof(data_->setup));
  for (WCHAR c = in.Next<WCHAR>(); c != 0 && job.document.size() < 64; c = in.Next<WCHAR>()) job.document += c;

  data_->SetModelDataForTest(image.data(), static_cast<DWORD>(image.size()));
  data_->SetCurrentDevModeWForTest(devmode.data(), devmode.size());
  job.pData = data_.get();

  CPDLInit init;
  init.SendQuillcodeJobStart(&job);
  init.SendQuillcode_Stacking(&job);
  init.SendQuillcode_STPL(&job);
  init.SendQuillcode_PNCH(&job);
  init.SendQuillcode_STPC(&job);
  init.SendQuillcode_BKLT(&job);
  init.SendQuillcode_JOBS(&job);
  init.SendQuillcode_PSRC(&job);
  init.SendQuillcode_PSRC_Special(&job, (bControl & 4u) != 0);
  init.SendQuillcode_SPSZ(&job);
  init.SendQuillcode_SCSZ(&job);
  init.SendQuillcode_MTYP(&job);
  init.SendQuillcode_RGST(&job, static_cast<FLOAT>(job.pageState[0] & 0xFFFF), -60.0f);
  return 0;
}
