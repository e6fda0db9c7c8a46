// The Quick Print page's tile rules over arbitrary settings: a small model
// whose header words, paper-size, source, media-type, output-tray and
// finisher records come from the input, a setup record's option words, lock
// flags and PDL class, and a pdMain block of arbitrary bytes (indexes
// included). The trays are loaded and chosen, every tile's look is worked
// out, every click runs and the plug-ins' tray query is asked. Nothing may
// read out of bounds; the block keeps its header, the dots are pictures of
// the cycles' tables and the query answers a tray index, -1 or -2.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "fuzz_input.h"
#include "uifeat/main_control_sets.h"
#include "quickprint/quick_print_tab.h"

namespace {

using uifeatfuzz::Take;

class FuzzPrinterData : public CPrinterData {
 public:
  alignas(8) PRINTER_SETUP setup{};
  bool bWrite = true;
  PRINTER_SETUP* GetPrinterSetup() override { return &setup; }
  bool HasWritePermission() override { return bWrite; }
};

void AddRecord(std::vector<BYTE>& image, WORD section, WORD index, DWORD length, const uint8_t*& p, size_t& n) {
  const size_t at = image.size();
  image.resize(at + length, 0);
  const size_t k = n < length - 12 ? n : length - 12;
  if (k) std::memcpy(&image[at + 12], p, k);
  p += k;
  n -= k;
  const ModelDataRecord header{section, index, length, MD_SIGNATURE};
  std::memcpy(&image[at], &header, sizeof(header));
}

bool IsDotsPicture(INT id) {
  if (id == -1) return true;
  const INT base = id >= 2676 ? id - 49 : id;
  return (base >= 2627 && base <= 2632) || base == 2634 || base == 2635 || base == 2636;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzPrinterData* pd = new FuzzPrinterData;
  const uint8_t* p = data;
  size_t n = size;

  const BYTE bCounts = Take<BYTE>(p, n);
  std::vector<BYTE> image;
  AddRecord(image, MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE, p, n);
  const WORD wSizes = 1 + (bCounts & 1u), wBins = 1 + ((bCounts >> 1) & 3u), wUnits = (bCounts >> 3) & 3u;
  for (WORD i = 0; i < wSizes; ++i) AddRecord(image, MD_SECTION_MEDIA_SIZE, i, MD_MEDIA_SIZE_SIZE, p, n);
  AddRecord(image, MD_SECTION_MEDIA_TYPE, 0, MD_MEDIA_TYPE_SIZE, p, n);
  AddRecord(image, MD_SECTION_PAPER_SOURCE, 0, MD_PAPER_SOURCE_SIZE, p, n);
  for (WORD i = 0; i < wBins; ++i) AddRecord(image, MD_SECTION_OUTPUT_BIN, i, MD_OUTPUT_BIN_SIZE, p, n);
  for (WORD i = 0; i < wUnits; ++i) AddRecord(image, MD_SECTION_FINISHER, i, MD_FINISHER_SIZE, p, n);
  if (!pd->SetModelDataForTest(image.data(), static_cast<DWORD>(image.size()))) return 0;

  std::memset(&pd->setup, 0, sizeof(pd->setup));
  pd->setup.dwSize = kPrinterSetupSize;
  pd->setup.dwVersion = kPrinterSetupVersion;
  pd->setup.dwOptionFlags = Take<DWORD>(p, n);
  pd->setup.dwInstalledOptions = Take<DWORD>(p, n);
  pd->setup.sAdminFlags.dwFlags = Take<DWORD>(p, n);
  pd->setup.sAdminFlags3.dwFlags = Take<DWORD>(p, n);
  pd->setup.wFinisherType = Take<WORD>(p, n);
  pd->setup.bPdlId = Take<BYTE>(p, n);
  const SHORT sOrientation = Take<SHORT>(p, n);
  const BYTE bFlags = Take<BYTE>(p, n);
  const INT nKind = Take<INT>(p, n);
  pd->bWrite = (bFlags & 1u) == 0;

  std::vector<BYTE> devmode(kDevModeWSize, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = kPrivateAreaSize;
  pDevMode->dmOrientation = sOrientation;
  BYTE* pArea = devmode.data() + kDevModeWPublicSize;
  if (n) std::memcpy(pArea, p, n < kMainBlockSize ? n : kMainBlockSize);
  const PrivateBlockHeader main{kPrivateBlockSignature, kBlockIdMain, 0, kPrivateBlockVersion, 0, kMainBlockSize};
  std::memcpy(pArea, &main, sizeof(main));
  if (!pd->SetCurrentDevModeWForTest(devmode.data(), devmode.size())) return 0;
  auto* pMain = reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData());
  if (!pMain) return 0;

  CMainControlSets sets(nullptr);
  sets.SetPrinterData(pd);
  CControlSetQuickPrint* tab = nullptr;
  for (INT i = 0; i < sets.GetCount(kSheetDocument); ++i) {
    CApiControlSet* s = sets.GetControlSet(i, kSheetDocument);
    if (s && s->GetTabId() == kTabIdQuickPrint) tab = static_cast<CControlSetQuickPrint*>(s);
  }
  if (!tab) return 0;
  tab->DevModeChanged(pd);
  tab->LoadOutputTrayTable();
  tab->LoadFinisherTable();
  tab->ChooseFinishingTrays((bFlags >> 1) & 1u);
  for (int i = 0; i < 8; ++i)
    if (!IsDotsPicture(tab->TileLookOf(i).nDots)) std::abort();
  tab->OnOrientationClick();
  tab->OnQualityClick();
  tab->OnLeanPrintClick();
  tab->OnCollateClick();
  tab->OnDuplexClick((bFlags >> 2) & 1u);
  tab->OnNupClick();
  tab->OnStapleClick();
  tab->OnPunchClick();
  tab->UpdateFitScale();
  tab->StoreScale(tab->ComputeFitScale(pMain->Paper.wDestPaperSizeIdx, nullptr, nullptr, false));
  for (int i = 0; i < 8; ++i)
    if (!IsDotsPicture(tab->TileLookOf(i).nDots)) std::abort();
  INT value = nKind;
  const INT nTray = tab->GetPluginData(5, &value, 1001);
  if (nTray < -2 || (nTray >= 0 && (value != nTray || !tab->IsTrayInstalled(nTray)))) std::abort();
  if (pMain->header.dwSignature != kPrivateBlockSignature || pMain->header.wMainID != kBlockIdMain ||
      pMain->header.dwSize != kMainBlockSize)
    std::abort();
  return 0;
}
