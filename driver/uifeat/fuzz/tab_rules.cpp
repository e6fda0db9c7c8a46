// The tab rules over arbitrary settings: a small model whose header words,
// paper-size, source, media-type, bin, finisher and PDL-quality records come
// from the input, a setup record's option words and PDL class, and a pdMain
// block of arbitrary bytes (indexes included). Every rule must answer without
// undefined behaviour and keep the block's header; the availability tests
// must leave their bit equal to their answer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/pdmain.h"
#include "framework/printer_common_data.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "fuzz_input.h"
#include "uifeat/tab_rules.h"

namespace {

using uifeatfuzz::Take;

// Hands the rules a setup record that the fuzz body refills for each input, in place of whatever
// the base class would answer.
class FuzzPrinterData : public CPrinterData {
 public:
  alignas(8) PRINTER_SETUP setup{};
  PRINTER_SETUP* GetPrinterSetup() override { return &setup; }
};

// Appends one model record of exactly `length` bytes and moves the input cursor past what it used.
// Short input is no error: with 5 bytes left and a length of 40, offsets 12 to 16 get input and 17
// to 39 stay zero. `length` must be at least 12, because `length - 12` is unsigned and would wrap.
void AddRecord(std::vector<BYTE>& image, WORD section, WORD index, DWORD length, const uint8_t*& p, size_t& n) {
  // Kept as an offset, since the resize may move the buffer.
  const size_t at = image.size();
  image.resize(at + length, 0);
  const size_t k = n < length - 12 ? n : length - 12;
  if (k) std::memcpy(&image[at + 12], p, k);
  p += k;
  n -= k;
  // The header comes from the arguments, not from the input, so the records stay well-formed and
  // only their bodies vary.
  const ModelDataRecord header{section, index, length, MD_SIGNATURE};
  std::memcpy(&image[at], &header, sizeof(header));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One object serves all runs of the process, so state left by one input would reach the next
  // unless it is set again below.
  static FuzzPrinterData* pd = new FuzzPrinterData;
  const uint8_t* p = data;
  size_t n = size;

  const BYTE bCounts = Take<BYTE>(p, n);
  std::vector<BYTE> image;
  AddRecord(image, MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE, p, n);
  // Two bits per count, zero included. For 0x5B this gives 3 paper sizes, 2 bins and 1 finisher,
  // and bit 0x40 adds the PDL-quality record.
  const WORD wSizes = bCounts & 3u, wBins = (bCounts >> 2) & 3u, wUnits = (bCounts >> 4) & 3u;
  for (WORD i = 0; i < wSizes; ++i) AddRecord(image, MD_SECTION_MEDIA_SIZE, i, MD_MEDIA_SIZE_SIZE, p, n);
  AddRecord(image, MD_SECTION_MEDIA_TYPE, 0, MD_MEDIA_TYPE_SIZE, p, n);
  AddRecord(image, MD_SECTION_PAPER_SOURCE, 0, MD_PAPER_SOURCE_SIZE, p, n);
  for (WORD i = 0; i < wBins; ++i) AddRecord(image, MD_SECTION_OUTPUT_BIN, i, MD_OUTPUT_BIN_SIZE, p, n);
  for (WORD i = 0; i < wUnits; ++i) AddRecord(image, MD_SECTION_FINISHER, i, MD_FINISHER_SIZE, p, n);
  if (bCounts & 0x40u) AddRecord(image, MD_SECTION_PDL_QUALITY, 0, MD_PDL_QUALITY_SIZE, p, n);
  if (!pd->SetModelDataForTest(image.data(), static_cast<DWORD>(image.size()))) return 0;

  std::memset(&pd->setup, 0, sizeof(pd->setup));
  pd->setup.dwSize = kPrinterSetupSize;
  pd->setup.dwVersion = kPrinterSetupVersion;
  pd->setup.dwOptionFlags = Take<DWORD>(p, n);
  pd->setup.dwInstalledOptions = Take<DWORD>(p, n);
  pd->setup.dwInstalledMemory = Take<DWORD>(p, n);
  pd->setup.wFinisherType = Take<WORD>(p, n);
  pd->setup.bPdlId = Take<BYTE>(p, n);
  const SHORT sOrientation = Take<SHORT>(p, n);
  const BYTE bFlag = Take<BYTE>(p, n);

  std::vector<BYTE> devmode(kDevModeWSize, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = kPrivateAreaSize;
  pDevMode->dmOrientation = sOrientation;
  BYTE* pArea = devmode.data() + kDevModeWPublicSize;
  // Input beyond the main block is ignored, and the private area behind that block stays zero.
  if (n) std::memcpy(pArea, p, n < kMainBlockSize ? n : kMainBlockSize);
  const PrivateBlockHeader main{kPrivateBlockSignature, kBlockIdMain, 0, kPrivateBlockVersion, 0, kMainBlockSize};
  // Written after the input copy, so it replaces the first input bytes: the block is always
  // recognisable while the fields behind its header are arbitrary.
  std::memcpy(pArea, &main, sizeof(main));
  if (!pd->SetCurrentDevModeWForTest(devmode.data(), devmode.size())) return 0;
  auto* pMain = reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData());
  if (!pMain) return 0;

  CPrinterCommonData common(pd);
  // Bit 0 of the flag byte decides whether the rules get the common data or a null pointer, so
  // both paths are exercised.
  const tabrules::TabRuleData rule{pd, (bFlag & 1u) ? &common : nullptr, pd->GetDevModeW(), pMain};
  // The right side is 0 or 1, so the rule must answer exactly that; a "true" of 2 would abort.
  if (tabrules::IsDuplexAvailable(rule) != ((pMain->Duplex.wFlags >> 3) & 1u)) std::abort();
  if (tabrules::IsBookletAvailable(rule) != ((pMain->Booklet.wFlags >> 1) & 1u)) std::abort();
  // Answers dropped from here on are not judged; the calls run for their memory accesses.
  tabrules::IsStapleAvailable(rule);
  tabrules::IsStapleAllowedForPaperSize(rule);
  tabrules::IsPunchAvailable(rule);
  tabrules::IsFeedEdgeAvailable(rule);
  tabrules::IsBiFoldAvailable(rule);
  tabrules::IsTriFoldAvailable(rule);
  tabrules::IsRotatablePaperSize(rule);
  if (tabrules::IsLongPaper(rule) != (pMain->bNo1200Dpi == 1)) std::abort();
  tabrules::IsSaddleItemAllowed(rule);
  tabrules::HasFoldingOutputTray(rule);
  tabrules::IsCarbonCopyAvailable(rule);
  tabrules::IsHostBufferingAvailable(rule);
  tabrules::IsColorModeOptionAvailable(rule);
  const INT nReverse = tabrules::IsReverseOrderAvailable(rule);
  if (nReverse < 0 || nReverse > 2) std::abort();
  tabrules::IsRotateCollateAvailable(rule);
  // These calls share one block, so each starts from the state its predecessors left.
  tabrules::ApplyConstraints(rule);
  tabrules::UpdateFeedEdgeOrientation(rule);
  tabrules::ResolveNupPublishingConflict(&pd->setup, pMain, bFlag & 2u ? 1 : 0);
  tabrules::CheckPosterConflicts(&pd->setup, pMain);
  tabrules::ResolveLeanPrintConflicts(pd, pMain);
  tabrules::AdjustQualityForPdl(rule);
  tabrules::ApplyPdlQualityDefaults(rule);
  tabrules::AdjustStorageMode(rule);
  tabrules::UpdateBasicDefaultFlag(rule);
  tabrules::UpdateImagingDefaultFlag(rule);
  tabrules::ApplyImagingDefaults(rule);
  tabrules::CheckBufferingReq(pd->GetModelHeader(), pMain, &pd->setup);
  tabrules::IsBufferingReq(pd->GetModelHeader(), pMain, &pd->setup, pd);
  tabrules::InstalledOptions options;
  // Takes the common data whatever bit 0 said.
  tabrules::ScanInstalledOptions(&common, &options);
  tabrules::HasJobStorage(pd->GetModelHeader(), &pd->setup);
  // A stray write through an arbitrary index could hit the header and still lie inside the buffer,
  // where bounds checking sees nothing; this comparison catches it.
  if (pMain->header.dwSignature != kPrivateBlockSignature || pMain->header.wMainID != kBlockIdMain ||
      pMain->header.dwSize != kMainBlockSize)
    std::abort();
  return 0;
}
