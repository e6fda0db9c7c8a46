// The finishing, duplex, paper, tray, copies and device-unit mapping over
// arbitrary model-header, pdMain, setup-record and DEVMODE bytes, with
// media-size and output-bin records and a poster tiling from the input.
// Every value must stay within its range, and the mapping may change no
// pdMain byte but the duplex bits it owns.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fake_print_job.h"
#include "fixed_poster.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "pdl/pdl_init.h"

namespace {

// Takes bytes from the input; zeros once it is used up.
class CReader {
 public:
  // Borrows the buffer without copying it, so the input must outlive the reader.
  CReader(const uint8_t* p, size_t cb) : m_p(p), m_cb(cb) {}
  // Copies what is left and zeroes the rest: a 4-byte request with 2 bytes left yields those 2 and
  // then two zeros. A request never fails, so short inputs still run the whole mapping.
  void Fill(void* pOut, size_t cb) {
    const size_t n = std::min(cb, m_cb);
    if (n) std::memcpy(pOut, m_p, n);
    std::memset(static_cast<BYTE*>(pOut) + n, 0, cb - n);
    m_p += n;
    m_cb -= n;
  }
  // Writes raw bytes over the value, so T must be trivially copyable.
  template <typename T>
  T Take() {
    T value{};
    Fill(&value, sizeof(value));
    return value;
  }

 private:
  const uint8_t* m_p;
  size_t m_cb;
};

class CFuzzPrinterData : public CPrinterData {
 public:
  alignas(8) PRINTER_SETUP setup{};
  // When false, the mapping sees a null setup record.
  bool bSetup = true;
  PRINTER_SETUP* GetPrinterSetup() override { return bSetup ? &setup : nullptr; }
};

class CFuzzJob : public CFakePrintJob {
 public:
  CFuzzPrinterData printerData;
  // Only the first word is taken from the input; the second stays 0.
  DWORD pageState[2] = {};
  CApiPrinterData* GetPrinterData() override { return &printerData; }
  DWORD* GetPageState() override { return pageState; }
};

// Appends one zeroed record of cb bytes, header included, and fills at most cbFromInput bytes
// after the header. cb must be at least MD_RECORD_HEADER_SIZE, because the unsigned subtraction
// below would wrap otherwise.
void AddRecord(std::vector<BYTE>& image, WORD wSection, WORD wIndex, DWORD cb, CReader& in, DWORD cbFromInput) {
  // An offset is kept instead of a pointer because resize may move the buffer.
  const size_t at = image.size();
  image.resize(at + cb, 0);
  const ModelDataRecord header{wSection, wIndex, cb, MD_SIGNATURE};
  std::memcpy(&image[at], &header, sizeof(header));
  in.Fill(&image[at + MD_RECORD_HEADER_SIZE], std::min(cb - MD_RECORD_HEADER_SIZE, cbFromInput));
}

void CheckAt(bool b, int nLine) {
  if (b) return;
  std::fprintf(stderr, "finishing_map: check of line %d failed\n", nLine);
  std::abort();
}
// A macro, so that __LINE__ names the failing check and not a line inside CheckAt.
#define Check(b) CheckAt((b), __LINE__)

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The order of the reads decides which input byte feeds which field; adding or moving one
  // changes what saved inputs mean.
  CReader in(data, size);
  const BYTE bShape = in.Take<BYTE>();  // which records exist
  // Bits 0 to 3 pick the model header, the full main block size, the poster and a missing setup
  // record; bit 4 and bits 6 to 7 set members of the mapping object further down.
  const BYTE cSizes = in.Take<BYTE>() % 40;
  const BYTE cBins = in.Take<BYTE>() % 4;

  std::vector<BYTE> image;
  if (bShape & 1) AddRecord(image, MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE, in, MD_MODEL_HEADER_SIZE);
  for (WORD i = 0; i < cSizes; ++i) AddRecord(image, MD_SECTION_MEDIA_SIZE, i, MD_MEDIA_SIZE_SIZE, in, 24);
  for (WORD i = 0; i < cBins; ++i) AddRecord(image, MD_SECTION_OUTPUT_BIN, i, MD_OUTPUT_BIN_SIZE, in, 12);
  AddRecord(image, MD_SECTION_RESOLUTION, 0, MD_RESOLUTION_SIZE, in, 8);

  std::vector<BYTE> devmode(kDevModeWSize, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = kPrivateAreaSize;
  pDevMode->dmFields = in.Take<DWORD>();
  pDevMode->dmOrientation = in.Take<SHORT>();
  pDevMode->dmPaperSize = in.Take<SHORT>();
  pDevMode->dmCopies = in.Take<SHORT>();
  pDevMode->dmDefaultSource = in.Take<SHORT>();
  pDevMode->dmPrintQuality = in.Take<SHORT>();
  pDevMode->dmDuplex = in.Take<SHORT>();
  pDevMode->dmYResolution = in.Take<SHORT>();
  pDevMode->dmCollate = in.Take<SHORT>();
  // With bit 1 clear the block claims only 16 bytes, yet the same number of input bytes is read
  // after it, so later fields keep their place in the input.
  const PrivateBlockHeader main{kPrivateBlockSignature, kBlockIdMain, 0, kPrivateBlockVersion, 0,
                                (bShape & 2) ? kMainBlockSize : 16u};
  BYTE* pMainBytes = devmode.data() + kDevModeWPublicSize;
  std::memcpy(pMainBytes, &main, sizeof(main));
  in.Fill(pMainBytes + sizeof(main), kMainBlockSize - sizeof(main));

  CFuzzJob job;
  job.pageState[0] = in.Take<DWORD>();
  CFixedPoster poster;
  // Read even when no poster is attached, for the same reason.
  poster.dwTiling = in.Take<DWORD>();
  if (bShape & 4) job.pPoster = &poster;
  job.printerData.bSetup = (bShape & 8) == 0;
  in.Fill(&job.printerData.setup, sizeof(job.printerData.setup));
  if (!image.empty()) job.printerData.SetModelDataForTest(image.data(), static_cast<DWORD>(image.size()));
  if (!job.printerData.SetCurrentDevModeWForTest(devmode.data(), devmode.size())) return 0;

  // The printer data brings indices into range and refreshes the page
  // geometry in pdMain when sizes are first asked for; let it settle before
  // the block is compared.
  job.printerData.SyncResolutionFields();
  SIZEL printable{};
  // Bits 4 to 7 of the page state serve as an index: 0x30 gives 3.
  job.printerData.GetPrintableSizeDevUnits(&printable, static_cast<INT>((job.pageState[0] >> 4) & 0xF), nullptr);
  job.printerData.GetEffectiveOrientation(static_cast<INT>((job.pageState[0] >> 4) & 0xF));
  job.printerData.GetCurrentOutputBinRecord();

  PrivateBlockHeader* pMain = job.printerData.GetMainPrivateData();
  std::vector<BYTE> before;
  // Must come after the settling calls and before the first mapping call, or their changes would
  // be mixed up.
  if (pMain) before.assign(reinterpret_cast<BYTE*>(pMain), reinterpret_cast<BYTE*>(pMain) + pMain->dwSize);

  CPDLInit base;
  // Gives 0 to 3: a shape of 0x90 yields 2 here and true for the flag below.
  base.m_wStapleOrientation = static_cast<SHORT>(bShape >> 6);
  base.m_bFirstPageSourceUsed = (bShape >> 4) & 1;
  Check(base.GetStapleRotation(&job) <= 3);
  Check(base.GetStapleRotationEx(&job) <= 3);
  // Calls whose result is dropped have no range checked; they run for crashes and for stray writes
  // to the block.
  base.NeedsFinishingRotation(&job);
  base.IsRotateCollateSize(&job);
  const INT nPjl = base.GetDuplexMode(&job);
  Check(nPjl >= 0 && nPjl <= 2);
  const SHORT sXl = base.GetXLDuplexBinding(&job);
  Check(sXl >= -1 && sXl <= 1);
  base.GetEffectiveDuplexMode(&job);
  const WORD wXl11 = base.GetDmPaperSizeXL11(&job);
  const WORD wXl20 = base.GetDmPaperSizeXL20(&job);
  // The two limits differ at the low end: a code below 101 passes for the first but not for the
  // second.
  Check(wXl11 <= 266 && wXl20 >= 101 && wXl20 <= 266);
  base.GetDmPaperSize(&job);
  Check(base.GetMediaSource(&job) <= 255);
  Check(base.GetSpecialSheetSource(&job, false) <= 255);
  Check(base.GetSpecialSheetSource(&job, true) <= 255);
  Check(base.GetDeviceCopies(&job) >= 1);
  base.DeviceUnitsX(&job, static_cast<WORD>(pDevMode->dmPrintQuality));
  base.DeviceUnitsY(&job, 0);

  // Only the duplex bits 0 and 3 at +64 may have changed.
  PrivateBlockHeader* pAfter = job.printerData.GetMainPrivateData();
  // The snapshot is comparable only if the block kept its address and size; one shorter than
  // kPdMainSize is not compared.
  if (pMain && pAfter == pMain && before.size() == pMain->dwSize && pMain->dwSize >= kPdMainSize) {
    std::vector<BYTE> after(reinterpret_cast<BYTE*>(pMain), reinterpret_cast<BYTE*>(pMain) + pMain->dwSize);
    // Puts the old bits 0 and 3 back before comparing. With 0x01 before, 0x08 after becomes 0x01
    // and passes, while 0x0A becomes 0x03 and fails on bit 1.
    after[64] = static_cast<BYTE>((after[64] & ~0x09) | (before[64] & 0x09));
    // The quality index (+406) is the printer data's to bring into range.
    before[406] = after[406];
    before[407] = after[407];
    Check(after == before);
  }
  return 0;
}
