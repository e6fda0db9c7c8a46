// The Basic page of the demo printer compared with and restored from
// printer defaults that come from outside: the setup record's option, lock
// and PDL words, a current DEVMODE and a default DEVMODE whose pdMain and
// poster blocks (of any size) are arbitrary bytes. The page is built and
// entered (and painted where bit 0 of the input's second byte asks); the
// colour, long-paper and forced-media rules run; the page is compared with
// the defaults and restored from them (through its button too) and
// painted (unless bit 1 of that byte leaves the paint out). Nothing may
// misbehave, the block headers stay, the restored copies stay within the
// model's limit, the restored paper size is one of the page's, and neither
// the stored defaults nor the copy the page keeps of them are ever
// written.
//
// Each input has a page of its own, unlike the Basic page target's kept
// pages: what this target tries is the page's set-up over defaults from
// outside, and a page entered again over another input's DEVMODE and
// defaults still ends otherwise than a new one (the long-paper rules' saved
// values and the defaults button as the previous input left them).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/recording_ui_manager.h"
#include "framework/modeldata/xml_parser.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "fuzz_input.h"
#include "fuzz_page.h"
#include "platform/loader.h"
#include "platform/strings.h"
#include "platform/ui_calllog.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"
#include "basic/basic_tab.h"
#include "uifeat/main_control_sets.h"

namespace {

using uifeatfuzz::DemoModel;
using uifeatfuzz::PutBlock;
using uifeatfuzz::Take;

class FuzzPrinterData : public uifeatfuzz::PageFuzzPrinterData {
 public:
  bool bClient = false;
  std::vector<BYTE> defaults;
  bool IsThisClient() override { return bClient; }
  DEVMODEW* GetDefaultSettingFromRegW() override {
    return defaults.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(defaults.data());
  }
};

// A DEVMODE with an arbitrary pdMain and poster block.
std::vector<BYTE> MakeDevMode(const uint8_t*& p, size_t& n) {
  const SHORT sOrientation = Take<SHORT>(p, n);
  const SHORT sCopies = Take<SHORT>(p, n);
  const SHORT sPaper = Take<SHORT>(p, n);
  const WORD cbPoster = Take<WORD>(p, n) % 400;
  std::vector<BYTE> devmode(kDevModeWSize, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = kPrivateAreaSize;
  pDevMode->dmOrientation = sOrientation;
  pDevMode->dmCopies = sCopies;
  pDevMode->dmPaperSize = sPaper;
  std::vector<BYTE> area(kPrivateAreaSize, 0);
  size_t used = 0;
  PutBlock(area, used, kBlockIdMain, kMainBlockSize, p, n);
  PutBlock(area, used, kBlockIdPoster, cbPoster, p, n);
  std::memcpy(devmode.data() + kDevModeWPublicSize, area.data(), area.size());
  return devmode;
}

// The bit of the input's second byte that leaves out the paint before the
// page is left (bit 0 asks for one once the page is entered).
constexpr BYTE kSkipLastPaint = 1u << 1;

bool HeaderIntact(const PDMAIN* pMain) {
  return pMain && pMain->header.dwSignature == kPrivateBlockSignature && pMain->header.wMainID == kBlockIdMain;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// The font system and the demo model are loaded before the inputs.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  uifeatfuzz::UsePageFuzzerDefaults(argc, argv);
  SIZE units{};
  zv::gdi::DialogBaseUnits(u"MS Shell Dlg", 8, &units);
  (void)DemoModel();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzPrinterData* pd = new FuzzPrinterData;
  const std::vector<BYTE>& model = DemoModel();
  if (model.empty()) return 0;
  if (!pd->SetModelDataForTest(model.data(), static_cast<DWORD>(model.size()))) return 0;
  const uint8_t* p = data;
  size_t n = size;

  const BYTE bChoices = Take<BYTE>(p, n);
  const BYTE bPaints = Take<BYTE>(p, n);
  pd->bWrite = (bChoices & 1u) != 0;
  pd->bClient = (bChoices & 2u) != 0;
  const BYTE bPageMode = (bChoices & 4u) ? 1 : 0;
  const bool bDefaults = (bChoices & 8u) != 0;
  std::memset(&pd->setup, 0, sizeof(pd->setup));
  pd->setup.dwSize = kPrinterSetupSize;
  pd->setup.dwVersion = kPrinterSetupVersion;
  pd->setup.dwOptionFlags = Take<DWORD>(p, n);
  pd->setup.sAdminFlags.dwFlags = Take<DWORD>(p, n);
  pd->setup.sAdminFlags3.dwFlags = Take<DWORD>(p, n);
  pd->setup.bPdlId = Take<BYTE>(p, n);
  pd->setup.bVqpm = Take<BYTE>(p, n);
  const DWORD dwPaperCode = Take<WORD>(p, n);
  const WORD wPaperIndex = Take<WORD>(p, n);

  std::vector<BYTE> devmode = MakeDevMode(p, n);
  pd->defaults.clear();
  if (bDefaults) pd->defaults = MakeDevMode(p, n);
  const std::vector<BYTE> defaultsBefore = pd->defaults;
  if (!pd->SetCurrentDevModeWForTest(devmode.data(), devmode.size())) return 0;
  if (!pd->GetMainPrivateData()) return 0;

  tabtest::RecordingUIManager manager;
  static uifeatfuzz::FuzzSheet* sheet = new uifeatfuzz::FuzzSheet(760, 470, 420);
  const HWND hPage = sheet->Host();
  manager.hActivePage = hPage;
  {
    CMainControlSets sets(nullptr);
    CControlSetBasic2* tab = uifeatfuzz::MakeDocumentTabs<CControlSetBasic2>(sets, pd, &manager, basic::kTabId);
    if (tab) tab->SetState(bPageMode);
    if (tab && tab->Show(hPage)) {
      tab->Activate(0);
      sheet->PaintIf(bPaints, 0);
      (void)tab->IsDefaultSettings();
      tab->ApplyLongPaperRules();
      tab->ApplyMediaTypeForPaperSize(dwPaperCode, wPaperIndex);
      (void)tab->HasDeviceOption45();
      tab->UpdateColorModeAvailability();
      tab->UpdateColorModePictures();
      tab->ApplyLeanPrintLevel();
      tab->UpdateLeanPrintCheck();
      tab->UpdateLeanPrintPictures();
      tab->UpdateColorCombinationControls();
      tab->ResetColorAdjustment();
      const DEVMODEW* pKept = tab->GetDefaultDevMode();
      const std::vector<BYTE> kept =
          pKept ? std::vector<BYTE>(reinterpret_cast<const BYTE*>(pKept),
                                    reinterpret_cast<const BYTE*>(pKept) + pKept->dmSize + pKept->dmDriverExtra)
                : std::vector<BYTE>();
      if (tab->RestoreDefaults()) {
        const DEVMODEW* pDev = pd->GetDevModeW();
        if (!pDev || pDev->dmCopies < 1 || pDev->dmCopies > tab->MaxCopies()) std::abort();
        const auto* pMain = reinterpret_cast<const PDMAIN*>(pd->GetMainPrivateData());
        const INT nSizes = pd->GetMDRecordCount(MD_SECTION_MEDIA_SIZE);
        if (!pMain || pMain->Paper.wDestPaperSizeIdx >= nSizes + 64) std::abort();
        if (!pKept || std::memcmp(pKept, kept.data(), kept.size()) != 0) std::abort();
      }
      tab->OnRestoreDefaults();
      if (!(bPaints & kSkipLastPaint)) sheet->Paint();
      tab->DeActivate(0);
      if (!HeaderIntact(reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData()))) std::abort();
      if (pd->defaults != defaultsBefore) std::abort();
    }
  }
  sheet->EndInput();
  return 0;
}
