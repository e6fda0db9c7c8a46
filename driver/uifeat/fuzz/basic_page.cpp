// The Basic page over arbitrary settings of the demo printer: its model
// compiled once, a setup record whose option, lock and PDL words and a
// DEVMODE whose public fields, pdMain block and poster block (of any size)
// come from the input. The page is entered, an eighth of its commands given
// (chosen by the input), its lists chosen and copies typed, the defaults
// compared and restored, its panel items updated, painted, left, told the
// DEVMODE changed, entered and left again. The input's second byte asks for
// paints after it is entered, after the commands and after the lists (bits 0
// to 2) and leaves steps out: the final paint (bit 3), the lists and copies
// (bit 4), the defaults (bit 5), the panel items (bit 6), the second entry
// (bit 7). Nothing may misbehave, and the block headers and the copies stay
// sound.
//
// The page is kept for the process: one for each of the last thirty-two
// set-ups (the write permission, the language and the setup record's words,
// all a page sets itself up from), built when an input of a new set-up
// comes. A fuzzing run's corpus soon holds inputs of many set-ups (some 250
// in 45 seconds), a few of them in most inputs: with room for four pages
// about one input in seven built its page again (its set-up's page had
// gone) and so kept more than it freed, which libFuzzer answers by running
// the input again to look for a leak; with room for sixteen one in nine
// still did, with thirty-two one in sixteen. A
// kept page is given the next input's DEVMODE as a sheet gives one that
// changed under it (the collection and every tab told), and its windows
// paint whole at the next paint, as a new page's. With
// ZV_PAGE_FUZZ_CHECK_KEPT=1 (the kept-page test) every input runs on a new
// page and on a kept page that ran the input before it first, and both must
// end showing the same windows and DEVMODE. What a page keeps for its life
// and a new page starts without keeps a kept page from serving where it
// would show: the setup record the panel wrote to (SetUpAsShown), whether
// the page was painted (PageKey), the panel's picture page
// (PanelLaysOutAsNew) and the colour-mode-4 radio a lock left
// (ModeFourAsNew). A failure the check finds while fuzzing writes the input
// run before it where ZV_PAGE_FUZZ_PREVIOUS says; that file and then the
// failing input, run with the check on, show it again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/wingdi.h"
#include "platform/wingdi_text.h"

#include "tests/recording_ui_manager.h"
#include "framework/modeldata/xml_parser.h"
#include "framework/pdmain.h"
#include "framework/policy_mgr_api.h"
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
#include "uifeat/layout_picture.h"
#include "uifeat/panel_dlg.h"

namespace {

using uifeatfuzz::DemoModel;
using uifeatfuzz::PutBlock;
using uifeatfuzz::Take;

class FuzzPrinterData : public uifeatfuzz::KeptPagePrinterData {
 public:
  std::vector<BYTE> defaults;
  DEVMODEW* GetDefaultSettingFromRegW() override {
    return defaults.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(defaults.data());
  }
  // The setup record kept for the printer data's life, which the pages
  // write to. The collection's pages read the PDL class as they are made
  // (the Imaging page's quality table is built for it); the panel's PDL
  // picture, settled as the page is shown and at each paint, sets the class
  // to 0 under setup flag 18, so a kept page of a set-up of another class
  // goes on over class 0 where a new page's collection took the set-up's.
  // A kept page serves while its setup record is as when it was shown and
  // the class is the one its collection was made over.
  // The colour-mode-4 radio: a locked colour choice disables it, its
  // picture's painter enables or disables it at each paint and nothing else
  // enables it again, so a page whose colour choice was locked keeps it
  // disabled until its next paint where a new page's stands as its
  // template has it. Noted as a new page is shown: whether its set-up
  // locks the colour choice (the radio disabled though the DEVMODE does not
  // force monochrome) and whether the radio's picture is painted (the
  // radio shown: a model without colour, or without the mode, hides both).
  bool bSetUpLocksColour = false, bModeFourPainted = false;
  void NoteMadeSetUp() { m_bMadePdlId = setup.bPdlId; }
  void NoteShownSetUp() { std::memcpy(&m_shown, &setup, sizeof(setup)); }
  bool SetUpAsShown() const {
    return m_shown.bPdlId == m_bMadePdlId && std::memcmp(&m_shown, &setup, sizeof(setup)) == 0;
  }

 private:
  alignas(8) PRINTER_SETUP m_shown{};
  BYTE m_bMadePdlId = 0;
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
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  uifeatfuzz::UsePageFuzzerDefaults(argc, argv);
  SIZE units{};
  zv::gdi::DialogBaseUnits(u"MS Shell Dlg", 8, &units);
  (void)DemoModel();
  return 0;
}

namespace {

std::vector<BYTE> MakeDevMode(const uint8_t* p, size_t n, SHORT* psCopies);

// What a page sets itself up from.
struct SetUp {
  bool bWrite = true;
  WORD wLanguage = 0x0409;
  DWORD dwOptionFlags = 0, dwAdminFlags = 0, dwInstalledOptions = 0;
  BYTE bPdlId = 0;
  bool bDefaults = false;
  std::string Key() const {
    std::string k(reinterpret_cast<const char*>(&wLanguage), sizeof(wLanguage));
    for (DWORD v : {dwOptionFlags, dwAdminFlags, dwInstalledOptions}) k.append(reinterpret_cast<const char*>(&v), 4);
    k += static_cast<char>(bPdlId);
    k += bWrite ? 'w' : 'r';
    k += bDefaults ? 'd' : '-';
    return k;
  }
  void ApplyTo(FuzzPrinterData* pd) const {
    pd->bWrite = bWrite;
    pd->wLanguage = wLanguage;
    uifeatfuzz::ResetSetup(pd);
    pd->setup.dwOptionFlags = dwOptionFlags;
    pd->setup.sAdminFlags.dwFlags = dwAdminFlags;
    pd->setup.bPdlId = bPdlId;
    pd->setup.dwInstalledOptions = dwInstalledOptions;
    if (bDefaults)
      pd->defaults = MakeDevMode(nullptr, 0, nullptr);
    else
      pd->defaults.clear();
  }
};

// The rest of an input: its DEVMODE and steps.
struct Steps {
  BYTE bChoices = 0, bPaints = 0;
  SHORT sCopies = 0;
  std::vector<BYTE> devmode;
};

// The DEVMODE of an input's bytes after its set-up part.
std::vector<BYTE> MakeDevMode(const uint8_t* p, size_t n, SHORT* psCopies) {
  const SHORT sOrientation = Take<SHORT>(p, n);
  const SHORT sCopies = Take<SHORT>(p, n);
  const SHORT sPaper = Take<SHORT>(p, n);
  const DWORD dwMedia = Take<DWORD>(p, n);
  const WORD cbPoster = Take<WORD>(p, n) % 400;
  if (psCopies) *psCopies = sCopies;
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
  return devmode;
}

void Parse(const uint8_t* data, size_t size, SetUp* s, Steps* r) {
  const uint8_t* p = data;
  size_t n = size;
  r->bChoices = Take<BYTE>(p, n);
  r->bPaints = Take<BYTE>(p, n);
  s->bWrite = (r->bChoices & 1u) != 0;
  static const WORD kLanguages[] = {0x0409, 0x040D, 0x0401, 0x042A, 0x04C0, 0x0411};
  s->wLanguage = kLanguages[(r->bChoices >> 1) % 6];
  s->dwOptionFlags = Take<DWORD>(p, n);
  s->dwAdminFlags = Take<DWORD>(p, n);
  s->bPdlId = Take<BYTE>(p, n);
  s->dwInstalledOptions = Take<DWORD>(p, n);
  // The page reads the defaults as it sets itself up and keeps them: the
  // DEVMODE of no bytes after the set-up part, or none.
  s->bDefaults = (r->bChoices & 0x80u) != 0;
  r->devmode = MakeDevMode(p, n, &r->sCopies);
}
using Pages = uifeatfuzz::KeptPages<FuzzPrinterData, CControlSetBasic2>;

// The key of the page an input runs on: its set-up's, and whether the input
// paints the page at all (a paint between the steps, bits 0 to 2, or the
// final one, bit 3 clear). The painters of the picture rows enable or
// disable each picture's button and set its hover flag at each paint, and
// nothing else gives them back: a page painted once keeps what its last
// paint decided where a page never painted keeps its template's. So the
// pages of inputs that paint and of inputs that never do are kept apart.
std::string PageKey(const SetUp& s, bool bPaints) { return s.Key() + (bPaints ? 'p' : '-'); }
bool Paints(const Steps& r) { return (r.bPaints & 0x07u) != 0 || !(r.bPaints & 0x08u); }

// Whether the layout picture, made from pdMain as it is, would write into
// it (the writes ComputeLayoutPicture hands ApplyLayoutWrites): both
// gutters become 0 under long paper; outside a booklet a count of 0 becomes
// 1, bit 3 of the N-up flags follows whether the sheet is turned, bits 10-11
// of the finishing edge take the sheet orientation when the edge is on and
// the punch code becomes one the punch unit has. (In a booklet an edge that
// is on is taken as written; a poster writes only the gutters, and is taken
// as writing what the plain sheet would. The panel gives the picture no
// device class, so the staple word is never written.)
bool LayoutWouldWrite(const PDMAIN& m, SHORT dmOrientation, WORD wPunchUnitKind) {
  static constexpr double kZero = 0.0;
  if (m.bNo1200Dpi && (std::memcmp(&m.Binding.dGutter, &kZero, sizeof(kZero)) != 0 ||
                       std::memcmp(&m.Binding.dGutterY, &kZero, sizeof(kZero)) != 0))
    return true;
  const bool bEdgeOn = (m.wFeedingEdge & (1u << 9)) != 0;
  if (m.Booklet.wFlags & 1u) return bEdgeOn;
  const WORD n = m.Nup.wPagesPerSheet;
  if (n == 0) return true;
  const bool bTurned = panel::SheetOrientation(n, 1) == 2;
  if (((m.Nup.dwFlags & (1u << 3)) != 0) != bTurned) return true;
  if (bEdgeOn && ((m.wFeedingEdge >> 10) & 3u) != (panel::SheetOrientation(n, dmOrientation) & 3u)) return true;
  if ((m.Punch.wPunch & (1u << 15)) && !m.bNo1200Dpi) {
    const WORD p = m.Punch.wPunch & 0x3FFF, k = wPunchUnitKind;
    if ((k == 1 && (p == 3 || p == 4)) || (k == 2 && p == 4) || (k == 3 && p == 3)) return true;
  }
  return false;
}

// The panel is the sheet's and keeps its picture page while the sheet is
// open: a new panel starts on the device page (the layout page for a
// universal driver), and the page's panel items turn it to the picture of
// what they show. On the layout page the picture is laid out whenever a
// page updates the document view, entering the page among them, and writes
// into pdMain; on another page it is laid out only when the layout page is
// chosen. So a kept page whose panel is on the layout page where a new
// one's is not (or the other way round) ends otherwise than a new page when
// the layout would write into the DEVMODE it is given, and is made again
// then.
bool PanelLaysOutAsNew(FuzzPrinterData& pd, HWND hSheet) {
  const CPanelDlg* pPanel = CPanelDlg::FromWindow(hSheet);
  if (!pPanel) return true;
  const bool bNewOnLayout = pd.GetUniversalDriverFlag() != 0;
  if ((pPanel->GetPicturePage() == CPanelDlg::kLayoutPage) == bNewOnLayout) return true;
  const auto* pMain = reinterpret_cast<const PDMAIN*>(pd.GetMainPrivateData());
  const DEVMODEW* pDev = pd.GetDevModeW();
  const PRINTER_SETUP* pSetup = pd.GetPrinterSetup();
  if (!pMain || !pDev) return false;
  return !LayoutWouldWrite(*pMain, pDev->dmOrientation, pSetup ? pSetup->wFinisherType : 0);
}

bool ForcesMono(FuzzPrinterData& pd) {
  const auto* pMain = reinterpret_cast<const PDMAIN*>(pd.GetMainPrivateData());
  return pMain && (pMain->Vqpm.dwPolicyFlags & kPolicyForceMono);
}
HWND ModeFourRadio(const Pages::Page& page) {
  HWND hPage = page.tab ? page.tab->GetPageWindow() : nullptr;
  return hPage ? GetDlgItem(hPage, basic::kColorMode4Radio) : nullptr;
}
void NoteModeFour(Pages::Page* page) {
  HWND hRadio = ModeFourRadio(*page);
  page->pd.bSetUpLocksColour = hRadio && !IsWindowEnabled(hRadio) && !ForcesMono(page->pd);
  page->pd.bModeFourPainted = hRadio && (GetWindowLongW(hRadio, GWL_STYLE) & WS_VISIBLE);
}
// Whether a kept page's colour-mode-4 radio ends an input as a new page's
// (given the input's DEVMODE): an input that paints the picture decides
// it; else a disabled radio is what a new page has only when the colour
// choice is locked for it.
bool ModeFourAsNew(Pages::Page& page, bool bPaints) {
  if (bPaints && page.pd.bModeFourPainted) return true;
  HWND hRadio = ModeFourRadio(page);
  if (!hRadio || IsWindowEnabled(hRadio)) return true;
  return page.pd.bSetUpLocksColour || ForcesMono(page.pd);
}

Pages& KeptPages() {
  static Pages* pages = new Pages(32, 760, 470, 420, basic::kTabId);
  return *pages;
}

// Runs the steps on the set-up's kept page, or on a new one (bNew or none
// kept); what the windows show and the DEVMODE at the end into pState when
// asked.
void Run(const SetUp& s, const Steps& r, bool bNew, std::string* pState) {
  Pages& pages = KeptPages();
  const std::string key = PageKey(s, Paints(r));
  Pages::Page* page = pages.Kept(key, bNew);
  if (page && (!page->pd.SetUpAsShown() || !pages.Renew(page, r.devmode) ||
               !PanelLaysOutAsNew(page->pd, page->sheet->Sheet()) || !ModeFourAsNew(*page, Paints(r)))) {
    pages.Drop(page);
    page = nullptr;
  }
  if (!page) {
    page = pages.Make(key);
    if (!page->pd.SetModelDataForTest(DemoModel().data(), static_cast<DWORD>(DemoModel().size()))) std::abort();
    s.ApplyTo(&page->pd);
    if (!page->pd.SetCurrentDevModeWForTest(r.devmode.data(), r.devmode.size())) {
      pages.Drop(page);
      return;
    }
    page->pd.NoteMadeSetUp();
    if (!pages.ShowNew(page, r.devmode)) return;
    page->pd.NoteShownSetUp();
    NoteModeFour(page);
  }
  FuzzPrinterData* pd = &page->pd;
  uifeatfuzz::FuzzSheet* sheet = page->sheet;
  CControlSetBasic2* tab = page->tab;
  const BYTE bChoices = r.bChoices, bPaints = r.bPaints;
  tab->Activate(0);
  HWND h = tab->GetPageWindow();
  sheet->PaintIf(bPaints, 0);
  // An eighth of the commands an input, chosen by it.
  // A read-only page is locked by its set-up (its sheet cannot restore the
  // defaults: the target's UI manager has no page mode), every control
  // disabled: its user gives no command, chooses nothing in its lists,
  // types no copies and restores no defaults.
  const bool bUser = s.bWrite;
  for (size_t i = 0; bUser && i < sizeof(kCommands) / sizeof(kCommands[0]); ++i)
    if ((i + bChoices) % 8 == 0) SendMessageW(h, WM_COMMAND, MAKEWPARAM(kCommands[i], BN_CLICKED), 0);
  sheet->PaintIf(bPaints, 1);
  if (bUser && !(bPaints & 0x10u)) {
    for (INT id : kLists) {
      const auto items = SendDlgItemMessageW(h, id, CB_GETCOUNT, 0, 0);
      if (items > 0) {
        SendDlgItemMessageW(h, id, CB_SETCURSEL, static_cast<WPARAM>((bChoices >> 4) % items), 0);
        SendMessageW(h, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), 0);
      }
    }
    SetDlgItemInt(h, basic::kCopiesEdit, static_cast<UINT>(static_cast<WORD>(r.sCopies)), FALSE);
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(basic::kCopiesEdit, EN_KILLFOCUS), 0);
  }
  sheet->PaintIf(bPaints, 2);
  if (!(bPaints & 0x20u)) {
    tab->IsDefaultSettings();
    if (bUser) tab->RestoreDefaults();
  }
  if (!(bPaints & 0x40u))
    for (DWORD code : {1010u, 1011u, 1518u, 1337u, 1339u, 1340u, 1923u, 1925u, 1938u, 1939u, 1940u, 5124u})
      tab->UpdatePanelItem(code, 1);
  if (!(bPaints & 0x08u)) sheet->Paint();
  tab->DeActivate(0);
  if (!(bPaints & 0x80u)) {
    tab->DevModeChanged(pd);
    tab->Activate(0);
    tab->DeActivate(0);
  }
  uifeatfuzz::CheckMainHeader(pd);
  const DEVMODEW* pDev = pd->GetDevModeW();
  if (pDev && (pDev->dmCopies < 1 || pDev->dmCopies > 999)) std::abort();
  if (pState) *pState = uifeatfuzz::DescribeState(sheet->Sheet(), pd);
  pages.EndInput(page);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUp s;
  Steps r;
  Parse(data, size, &s, &r);
  const auto dropKey = [&s] {
    for (bool bPaints : {false, true}) KeptPages().DropKey(PageKey(s, bPaints));
  };
  uifeatfuzz::RunKeptInput(s, r, Run, dropKey, data, size);
  return 0;
}
