// The Publishing page over arbitrary settings: the demo model with header
// flag words from the input, a setup record's option, lock and PDL words,
// and a DEVMODE whose pdMain, poster block (of any size) and index-tab block
// 60004 (of any size and content) are arbitrary bytes. The page is built,
// entered (and painted where bit 0 of the input's second byte asks), its
// toggles used and a page list typed, painted, left (with a reason of the
// input), told of the DEVMODE again, entered and left once more;
// nothing may misbehave, the block headers stay sound, and what a
// successful leave wrote is in range: the insert and chapter lists hold
// distinct pages within their bounds up to their first 0.
//
// The page is kept for the process: one for each of the last few set-ups
// (the write permission, the language, the page mode, the header's flag
// words and the setup record's words and user language, all a page sets
// itself up from), built when an input of a new set-up comes. Before a kept
// page takes the next input its setup record and the picture page its panel
// shows are put back as its set-up left them (the lock rules write to the
// record; a DEVMODE of several pages a sheet turns the panel to the layout
// picture, whose drawing writes into the DEVMODE); then it is given the
// input's DEVMODE as a sheet gives one that changed under it (the
// collection and every tab told), and its windows paint whole at the next
// paint, as a new page's. With ZV_PAGE_FUZZ_CHECK_KEPT=1 (the kept-page
// test) every input runs on a new page and on a kept page that ran the
// input before it first, and both must end showing the same windows and
// DEVMODE (where the new page's set-up wrote into the DEVMODE before its
// first entry, the kept page and one that ran the input itself before; a
// kept page that cannot serve is then replaced by a new page that runs the
// input once before it takes it as a kept page);
// every input of the corpus passes that check after any other. A failure found while fuzzing is
// first run alone, and with the switch on when it does not fail alone
// (ZV_PAGE_FUZZ_PREVIOUS names a file for the input run before it, which
// shows the failure again before it).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "framework/model_header.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "fuzz_input.h"
#include "fuzz_page.h"
#include "platform/msgbox.h"
#include "platform/ui_calllog.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"
#include "publishing/publishing_tab.h"
#include "tests/recording_ui_manager.h"
#include "uifeat/main_control_sets.h"

namespace {

using uifeatfuzz::CheckMainHeader;
using uifeatfuzz::DemoModel;
using uifeatfuzz::PutBlock;
using uifeatfuzz::Take;

template <size_t N>
bool DistinctWithin(const WORD (&pages)[N], WORD wLow, WORD wHigh) {
  std::set<WORD> seen;
  for (size_t i = 0; i < N && pages[i]; ++i)
    if (pages[i] < wLow || pages[i] > wHigh || !seen.insert(pages[i]).second) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  uifeatfuzz::UsePageFuzzerDefaults(argc, argv);
  uifeatfuzz::MeasureDialogUnits();
  return 0;
}

namespace {

// What a page sets itself up from.
struct SetUp {
  bool bWrite = false;
  WORD wLanguage = 0x0409;
  BYTE bPageMode = 0;
  // The header's flag words 190 to 218.
  DWORD adwHeader[8] = {};
  DWORD dwOptionFlags = 0, dwAdminFlags = 0, dwInstalledOptions = 0;
  BYTE bPdlId = 0, bUserSetChange = 0;
  WORD wUserLangId = 0;
  std::string Key() const {
    std::string k;
    k += static_cast<char>((bWrite ? 1 : 0) | (bPageMode ? 2 : 0) | (bUserSetChange ? 4 : 0));
    k.append(reinterpret_cast<const char*>(&wLanguage), sizeof(wLanguage));
    k.append(reinterpret_cast<const char*>(&wUserLangId), sizeof(wUserLangId));
    k.append(reinterpret_cast<const char*>(adwHeader), sizeof(adwHeader));
    for (DWORD v : {dwOptionFlags, dwAdminFlags, dwInstalledOptions, static_cast<DWORD>(bPdlId)})
      k.append(reinterpret_cast<const char*>(&v), 4);
    return k;
  }
  // The model and the setup record into a new page's printer data; false
  // when the model cannot be read.
  bool ApplyTo(uifeatfuzz::SetUpKeepingPrinterData* pd) const {
    pd->bWrite = bWrite;
    pd->wLanguage = wLanguage;
    std::vector<BYTE> image = DemoModel();
    auto* h = reinterpret_cast<ModelDataRecord*>(image.data());
    if (image.size() < MD_MODEL_HEADER_SIZE || h->wSection != MD_SECTION_HEADER) return false;
    std::memcpy(image.data() + 190, adwHeader, sizeof(adwHeader));
    if (!pd->SetModelDataForTest(image.data(), static_cast<DWORD>(image.size()))) return false;
    uifeatfuzz::ResetSetup(pd);
    pd->setup.dwOptionFlags = dwOptionFlags;
    pd->setup.sAdminFlags.dwFlags = dwAdminFlags;
    pd->setup.bPdlId = bPdlId;
    pd->setup.dwInstalledOptions = dwInstalledOptions;
    pd->setup.bUserSetChange = bUserSetChange;
    pd->setup.dwUserLangID = wUserLangId;
    return true;
  }
};

// The rest of an input: its DEVMODE and steps.
struct Steps {
  BYTE bChoices = 0, bPaints = 0, bReason = 0;
  std::string typed;
  std::vector<BYTE> devmode;
};

void Parse(const uint8_t* data, size_t size, SetUp* s, Steps* r) {
  const uint8_t* p = data;
  size_t n = size;
  const BYTE bChoices = r->bChoices = Take<BYTE>(p, n);
  r->bPaints = Take<BYTE>(p, n);
  s->bWrite = (bChoices & 1u) != 0;
  s->wLanguage = (bChoices & 2u) ? 0x0408 : 0x0409;
  s->bPageMode = (bChoices & 8u) ? 1 : 0;
  for (DWORD& v : s->adwHeader) v = Take<DWORD>(p, n);
  s->dwOptionFlags = Take<DWORD>(p, n);
  s->dwAdminFlags = Take<DWORD>(p, n);
  s->bPdlId = Take<BYTE>(p, n);
  s->dwInstalledOptions = Take<DWORD>(p, n);
  s->bUserSetChange = Take<BYTE>(p, n) & 1u;
  s->wUserLangId = Take<WORD>(p, n);
  const SHORT sMedia = Take<SHORT>(p, n);
  const WORD cbPoster = Take<WORD>(p, n) % 400;
  const WORD cbTabs = Take<WORD>(p, n) % 1200;
  r->bReason = Take<BYTE>(p, n);
  for (BYTE k = Take<BYTE>(p, n) % 24; k > 0 && n; --k) r->typed.push_back(static_cast<char>(Take<BYTE>(p, n)));
  r->typed = r->typed.substr(0, r->typed.find('\0'));
  r->devmode.assign(kDevModeWSize, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(r->devmode.data());
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = kPrivateAreaSize;
  pDevMode->dmMediaType = sMedia;
  std::vector<BYTE> area(kPrivateAreaSize, 0);
  size_t used = 0;
  PutBlock(area, used, kBlockIdMain, kMainBlockSize, p, n);
  PutBlock(area, used, kBlockIdPoster, cbPoster, p, n);
  if (bChoices & 4u) PutBlock(area, used, static_cast<WORD>(kPublishingPrivateDataId), cbTabs, p, n);
  std::memcpy(r->devmode.data() + kDevModeWPublicSize, area.data(), area.size());
}

// Whether the cover, insert and backing-sheet check boxes and control 1941
// are enabled. Switching the page off (a DEVMODE that blocks publishing)
// disables them, and entering the page again over another DEVMODE enables
// none of them: the sections' refresh enables their groups, not these
// boxes, and only the commands that switch a section back on enable them.
// A page with write permission that ends an input with any of them off is
// therefore not kept for the next (a new page has them on until a DEVMODE
// switches the page off); one without it ends every input with them off,
// as a new page does.
std::string Switches(const CControlSetPublishing2& tab) {
  std::string k;
  HWND h = tab.GetPageWindow();
  using namespace publishing;
  for (INT id : {kCoverCheck, kInsertCheck, kOhpCheck, kPage1941}) k += IsWindowEnabled(GetDlgItem(h, id)) ? '1' : '0';
  return k;
}

using Pages = uifeatfuzz::KeptPages<uifeatfuzz::SetUpKeepingPrinterData, CControlSetPublishing2>;

Pages& KeptPages() {
  static Pages* pages = new Pages(4, 560, 440, 400, kTabIdPublishing);
  return *pages;
}

// A new page is told of the input's DEVMODE and then set up over it, and
// its set-up may write into it before the input's first click: a page
// without write permission, or one over a DEVMODE that blocks publishing,
// switches every publishing option off in pdMain (cover mode, page insert,
// backing sheets, tab and chapter insert). Its first entry then reads the
// options as switched off, the source choices of the sections with them. A
// kept page reads the DEVMODE it is given once, on entering, before the
// entry switches the options off again: it keeps what it read of them (the
// choices, the print options' saved copies) where the new page read them
// off. Where the new page's set-up wrote into the DEVMODE, the check
// compares the kept page's end with that of a kept page that ran the input
// before it (uifeatfuzz::KeptMatchesOnlyItself).

// The current DEVMODE's bytes.
std::vector<BYTE> DevModeBytes(CPrinterData* pd) {
  const DEVMODEW* p = pd->GetDevModeW();
  if (!p) return {};
  const auto* b = reinterpret_cast<const BYTE*>(p);
  return std::vector<BYTE>(b, b + p->dmSize + p->dmDriverExtra);
}

// The input's steps on a page given its DEVMODE: entered (and painted),
// its toggles used and a page list typed, painted, left, told of the
// DEVMODE again, entered and left once more.
void RunSteps(Pages::Page* page, const Steps& r) {
  uifeatfuzz::SetUpKeepingPrinterData* pd = &page->pd;
  uifeatfuzz::FuzzSheet* sheet = page->sheet;
  CControlSetPublishing2* tab = page->tab;
  const BYTE bChoices = r.bChoices, bPaints = r.bPaints;
  tab->Activate(0);
  HWND h = tab->GetPageWindow();
  sheet->PaintIf(bPaints, 0);
  auto command = [&](INT id, WORD code) {
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(h, id)));
  };
  using namespace publishing;
  if (bChoices & 0x10u) command(kCoverButton, BN_CLICKED);
  if (bChoices & 0x20u) {
    command(kInsertButton, BN_CLICKED);
    SetDlgItemTextA(h, kInsertPages, r.typed.c_str());
    command(kInsertPages, EN_CHANGE);
  }
  if (bChoices & 0x40u) command(kTabButton, BN_CLICKED);
  if (bChoices & 0x80u) {
    command(kChapterButton, BN_CLICKED);
    SetDlgItemTextA(h, kChapterPages, r.typed.c_str());
    command(kChapterPages, EN_CHANGE);
    command(kOhpButton, BN_CLICKED);
  }
  sheet->Paint();
  const UINT reasons[] = {0, 1009, 5126, 0};
  const bool bLeft = tab->DeActivate(reasons[r.bReason % 4]);
  CheckMainHeader(pd);
  if (bLeft) {
    const auto* pMain = reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData());
    if ((pMain->Insert.dwFlags & 1u) && reasons[r.bReason % 4] == 0 && !DistinctWithin(pMain->wInsertPages, 2, 65535))
      std::abort();
    if ((pMain->ChapterInsert.dwFlags & 1u) && reasons[r.bReason % 4] == 0 &&
        !DistinctWithin(pMain->ChapterInsert.wPages, 2, 999))
      std::abort();
  }
  tab->DevModeChanged(pd);
  tab->Activate(5126);
  tab->DeActivate(5126);
  CheckMainHeader(pd);
}

// Runs the steps on the set-up's kept page, or on a new one (bNew or none
// kept); what the windows show and the DEVMODE at the end into pState when
// asked. Where an input whose end is described should run on a kept page
// and none serves, and the new page made in its place wrote into the
// DEVMODE in its set-up, the new page runs the input once first and then
// takes it as a kept page: such an input ends on a kept page as one that ran
// it before (a new page over it ends otherwise, and the check compares the
// kept page's end with that).
void Run(const SetUp& s, const Steps& r, bool bNew, std::string* pState) {
  Pages& pages = KeptPages();
  if (Pages::Page* kept = pages.Kept(s.Key(), bNew); kept && Switches(*kept->tab) != (s.bWrite ? "1111" : "0000"))
    pages.Drop(kept);
  bool bMade = false;
  auto made = [&bMade](Pages::Page&) { bMade = true; };
  Pages::Page* page = uifeatfuzz::KeptOrNewSetUpPage(pages, s, r.devmode, bNew, uifeatfuzz::AnyKeptPage{}, made);
  if (!page) return;
  const bool bSetUpWrote = bMade && DevModeBytes(&page->pd) != page->told;
  if (pState && bNew && bSetUpWrote) uifeatfuzz::KeptMatchesOnlyItself() = true;
  if (pState && !bNew && bSetUpWrote) {
    RunSteps(page, r);
    pages.EndInput(page);
    page = uifeatfuzz::KeptOrNewSetUpPage(pages, s, r.devmode, false);
    if (!page) return;
  }
  RunSteps(page, r);
  if (pState) *pState = uifeatfuzz::DescribeState(page->sheet->Sheet(), &page->pd);
  pages.EndInput(page);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUp s;
  Steps r;
  Parse(data, size, &s, &r);
  uifeatfuzz::RunKeptInput(s, r, Run, [&s] { KeptPages().DropKey(s.Key()); }, data, size);
  return 0;
}
