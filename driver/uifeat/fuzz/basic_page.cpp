// The Basic page over arbitrary settings of the demo printer: its model
// compiled once, a setup record whose option, lock and PDL words and a
// DEVMODE whose public fields, pdMain block and poster block (of any size)
// come from the input. The page is built, entered, an eighth of its commands
// given (chosen by the input), its lists chosen and copies typed, the
// defaults compared and restored, painted, and left; it is also painted
// after it is entered, after the commands and after the lists where the
// input's second byte asks (bits 0 to 2). Nothing may misbehave, and the
// block headers and the copies stay sound.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/wingdi.h"
#include "platform/wingdi_text.h"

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
#include "basic/basic_tab.h"
#include "uifeat/main_control_sets.h"

namespace {

using uifeatfuzz::DemoModel;
using uifeatfuzz::PutBlock;
using uifeatfuzz::Take;

class FuzzPrinterData : public uifeatfuzz::PageFuzzPrinterData {
 public:
  std::vector<BYTE> defaults;
  DEVMODEW* GetDefaultSettingFromRegW() override {
    return defaults.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(defaults.data());
  }
};

// The page's commands.
constexpr INT kCommands[] = {
    basic::kDuplexCheck,      basic::kDuplexOffRadio,    basic::kBindingNoneRadio,   basic::kBindingLongRadio,
    basic::kShortEdgeRadio,   basic::kPicLongEdge,       basic::kInstructionSheetCheck, basic::kUncollatedRadio,
    basic::kCollatedRadio,    basic::kCollatedReverseRadio, basic::kUncollatedReverseRadio, basic::kCollateCheck,
    basic::kReverseCheck,     basic::kPortraitRadio,     basic::kPortraitRotatedRadio, basic::kLandscapeRadio,
    basic::kLandscapeRotatedRadio, basic::kRotateCheck,  basic::kColorRadio,         basic::kMonoRadio,
    basic::kColorMode4Radio,  basic::kColorCombinationRadio, basic::kLeanPrintCheck, basic::kLeanPrintOnRadio,
    basic::kLeanPrintOffRadio, basic::kListEnhancementCheck, basic::kLockPicture,
};
constexpr INT kLists[] = {basic::kDestinationList, basic::kPaperSourceList, basic::kMediaTypeList,
                          basic::kPaperSizeList, basic::kPrintSizeList};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// The font system and the demo model are loaded before the inputs.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SIZE units{};
  zv::gdi::DialogBaseUnits(u"MS Shell Dlg", 8, &units);
  (void)DemoModel();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzPrinterData* pd = [] {
    auto* p = new FuzzPrinterData;
    const std::vector<BYTE>& m = DemoModel();
    if (!p->SetModelDataForTest(m.data(), static_cast<DWORD>(m.size()))) std::abort();
    return p;
  }();
  const uint8_t* p = data;
  size_t n = size;
  const BYTE bChoices = Take<BYTE>(p, n);
  const BYTE bPaints = Take<BYTE>(p, n);
  pd->bWrite = (bChoices & 1u) != 0;
  static const WORD kLanguages[] = {0x0409, 0x040D, 0x0401, 0x042A, 0x04C0, 0x0411};
  pd->wLanguage = kLanguages[(bChoices >> 1) % 6];
  std::memset(&pd->setup, 0, sizeof(pd->setup));
  pd->setup.dwSize = kPrinterSetupSize;
  pd->setup.dwVersion = kPrinterSetupVersion;
  pd->setup.dwOptionFlags = Take<DWORD>(p, n);
  pd->setup.sAdminFlags.dwFlags = Take<DWORD>(p, n);
  pd->setup.bPdlId = Take<BYTE>(p, n);
  pd->setup.dwInstalledOptions = Take<DWORD>(p, n);
  const SHORT sOrientation = Take<SHORT>(p, n);
  const SHORT sCopies = Take<SHORT>(p, n);
  const SHORT sPaper = Take<SHORT>(p, n);
  const DWORD dwMedia = Take<DWORD>(p, n);
  const WORD cbPoster = Take<WORD>(p, n) % 400;

  std::vector<BYTE> devmode(kDevModeWSize, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = kPrivateAreaSize;
  pDevMode->dmOrientation = sOrientation;
  pDevMode->dmCopies = sCopies;
  pDevMode->dmPaperSize = sPaper;
  pDevMode->dmMediaType = dwMedia;
  std::vector<BYTE> area(kPrivateAreaSize, 0);
  size_t used = 0;
  PutBlock(area, used, kBlockIdMain, kMainBlockSize, p, n);
  PutBlock(area, used, kBlockIdPoster, cbPoster, p, n);
  std::memcpy(devmode.data() + kDevModeWPublicSize, area.data(), area.size());
  if (!pd->SetCurrentDevModeWForTest(devmode.data(), devmode.size())) return 0;
  // The defaults: the same DEVMODE, or none.
  if (bChoices & 0x80u)
    pd->defaults = devmode;
  else
    pd->defaults.clear();

  static uifeatfuzz::FuzzSheet* sheet = new uifeatfuzz::FuzzSheet(760, 470, 420);
  const HWND hPage = sheet->Host();
  tabtest::RecordingUIManager manager;
  manager.hActivePage = hPage;
  {
    CMainControlSets sets(nullptr);
    CControlSetBasic2* tab = uifeatfuzz::MakeDocumentTabs<CControlSetBasic2>(sets, pd, &manager, basic::kTabId);
    if (tab && tab->Show(hPage)) {
      tab->Activate(0);
      HWND h = tab->GetPageWindow();
      sheet->PaintIf(bPaints, 0);
      // An eighth of the commands an input, chosen by it.
      for (size_t i = 0; i < sizeof(kCommands) / sizeof(kCommands[0]); ++i)
        if ((i + bChoices) % 8 == 0) SendMessageW(h, WM_COMMAND, MAKEWPARAM(kCommands[i], BN_CLICKED), 0);
      sheet->PaintIf(bPaints, 1);
      for (INT id : kLists) {
        const auto items = SendDlgItemMessageW(h, id, CB_GETCOUNT, 0, 0);
        if (items > 0) {
          SendDlgItemMessageW(h, id, CB_SETCURSEL, static_cast<WPARAM>((bChoices >> 4) % items), 0);
          SendMessageW(h, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), 0);
        }
      }
      SetDlgItemInt(h, basic::kCopiesEdit, static_cast<UINT>(static_cast<WORD>(sCopies)), FALSE);
      SendMessageW(h, WM_COMMAND, MAKEWPARAM(basic::kCopiesEdit, EN_KILLFOCUS), 0);
      sheet->PaintIf(bPaints, 2);
      tab->IsDefaultSettings();
      tab->RestoreDefaults();
      for (DWORD code : {1010u, 1011u, 1518u, 1337u, 1339u, 1340u, 1923u, 1925u, 1938u, 1939u, 1940u, 5124u})
        tab->UpdatePanelItem(code, 1);
      sheet->Paint();
      tab->DeActivate(0);
      tab->DevModeChanged(pd);
      tab->Activate(0);
      tab->DeActivate(0);
      auto* pMain = reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData());
      if (!pMain || pMain->header.dwSignature != kPrivateBlockSignature || pMain->header.wMainID != kBlockIdMain)
        std::abort();
      const DEVMODEW* pDev = pd->GetDevModeW();
      if (pDev && (pDev->dmCopies < 1 || pDev->dmCopies > 999)) std::abort();
    }
  }
  sheet->EndInput();
  return 0;
}
