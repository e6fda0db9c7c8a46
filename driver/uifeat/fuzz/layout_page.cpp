// The Layout page over arbitrary settings: a small model whose header words
// and paper-size records come from the input, a setup record's option,
// lock and PDL words, and a DEVMODE whose pdMain block, poster block (of any
// size), watermark and security blocks are arbitrary bytes. The page is
// entered, its full-bleed and poster controls used, left, and the DEVMODE
// re-read; entered again, its booklet and gutter controls used, painted and
// left; then its settings summary is read and its lock button tried. It is
// also painted after it is entered, after the full-bleed and poster
// controls and after it is entered again where the input's second byte asks
// (bits 0 to 2); that byte also leaves steps out: the final paint (bit 3),
// the re-read (bit 4), the booklet and gutter controls (bit 5), the summary
// (bit 6), the lock button (bit 7). Nothing may misbehave, and every field
// the page writes stays in its range: pages per sheet 1 or a listed count,
// the order a code of the table, scaling 20 to 500, the fit scale 20 to 500
// (or as it was), the block headers unchanged, a poster tiling without a
// zero count.
//
// The page is kept for the process: one for each of the last few set-ups
// (the model, the printer's flags, the setup record's words and whether an
// ID-tracking password is stored, all a page sets itself up from), built
// when an input of a new set-up comes. A kept page is given the next
// input's password bytes and DEVMODE as a sheet gives one that changed
// under it (the collection and every tab told),
// and its windows paint whole at the next paint, as a new page's. With
// ZV_PAGE_FUZZ_CHECK_KEPT=1 (the kept-page test) every input runs on a new
// page and on a kept page that ran the input before it first, and both must
// end showing the same windows and DEVMODE. What the page keeps for its
// life on purpose, and what its set-up does once where entering it again
// does it in another order, would end a kept page otherwise than a new
// one: such a kept page is not used for the input (KeptAsNew,
// LeftAloneAsNew and the gutter check after it is entered), a new page is
// made instead. A failure the check finds while fuzzing writes the input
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
#include "framework/model_header.h"
#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "fuzz_input.h"
#include "fuzz_page.h"
#include "platform/loader.h"
#include "platform/strings.h"
#include "platform/ui_calllog.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_dialog.h"
#include "layout/layout_tab.h"
#include "uifeat/main_control_sets.h"

namespace {

using uifeatfuzz::DemoModel;
using uifeatfuzz::PutBlock;
using uifeatfuzz::Take;

class FuzzPrinterData : public uifeatfuzz::SetUpKeepingPrinterData {
 public:
  bool bPoster = false, bClient = false;
  bool bPainted = false;  // the page was painted since it was made
  bool IsModuleInstalled(LPCSTR) override { return bPoster; }
  bool IsThisClient() override { return bClient; }
  // The stored ID-tracking password: arbitrary bytes of the input.
  std::vector<BYTE> idt;
  bool GetPrinterRegData(LPCSTR pszName, LPVOID pData, LPDWORD pcb) override {
    if (!pszName || std::strcmp(pszName, "IDTPassword") != 0) return CPrinterData::GetPrinterRegData(pszName, pData, pcb);
    if (!pcb || idt.empty()) return false;
    const DWORD cb = static_cast<DWORD>(idt.size());
    if (!pData || *pcb < cb) {
      *pcb = cb;
      return !pData;
    }
    std::memcpy(pData, idt.data(), cb);
    *pcb = cb;
    return true;
  }
};

void AddRecord(std::vector<BYTE>& image, WORD section, WORD index, DWORD length, const uint8_t*& p, size_t& n,
               size_t take) {
  const size_t at = image.size();
  image.resize(at + length, 0);
  size_t k = n < length - 12 ? n : length - 12;
  if (k > take) k = take;
  if (k) std::memcpy(&image[at + 12], p, k);
  p += k;
  n -= k;
  const ModelDataRecord header{section, index, length, MD_SIGNATURE};
  std::memcpy(&image[at], &header, sizeof(header));
}

constexpr WORD kBins = 3, kFinishers = 2;

bool InRange(const PDMAIN& m) {
  static const WORD kCounts[] = {1, 2, 4, 6, 8, 9, 12, 16, 25};
  bool bCount = false;
  for (WORD c : kCounts) bCount = bCount || m.Nup.wPagesPerSheet == c;
  return bCount && m.Nup.wOrder <= 12 && m.Scale.wScalePercent >= 20 && m.Scale.wScalePercent <= 500;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// The font system is loaded before the inputs.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  uifeatfuzz::UsePageFuzzerDefaults(argc, argv);
  SIZE units{};
  zv::gdi::DialogBaseUnits(u"MS Shell Dlg", 8, &units);
  return 0;
}

namespace {

// What a page sets itself up from.
struct SetUp {
  bool bWrite = false, bPoster = false, bClient = false;
  std::vector<BYTE> image;
  DWORD dwOptionFlags = 0, dwAdminFlags = 0;
  BYTE bPdlId = 0, bVqpm = 0;
  WORD wTpdlOptions = 0;
  std::vector<BYTE> idt;
  // The page and its collection set themselves up from whether a password
  // is stored (the page's lock button), read as the pages read it, and
  // whether the value has a byte that is not zero (the printer data's
  // ID-tracking check), never from its bytes: a kept page is given the
  // input's bytes (Run), which the lock button reads when it is pressed.
  std::string Key() const {
    std::string k;
    const bool bStored = !idt.empty() && !ReadStoredPassword(idt.data(), static_cast<int>(idt.size())).empty();
    const bool bNonZero = HasNonZeroByte(idt.data(), static_cast<int>(idt.size()));
    k += static_cast<char>((bWrite ? 1 : 0) | (bPoster ? 2 : 0) | (bClient ? 4 : 0) | (bStored ? 8 : 0) |
                           (bNonZero ? 16 : 0));
    for (DWORD v : {dwOptionFlags, dwAdminFlags, static_cast<DWORD>(wTpdlOptions), static_cast<DWORD>(bPdlId),
                    static_cast<DWORD>(bVqpm), static_cast<DWORD>(image.size())})
      k.append(reinterpret_cast<const char*>(&v), 4);
    k.append(image.begin(), image.end());
    return k;
  }
  bool ApplyTo(FuzzPrinterData* pd) const {
    pd->bWrite = bWrite;
    pd->bPoster = bPoster;
    pd->bClient = bClient;
    if (!pd->SetModelDataForTest(image.data(), static_cast<DWORD>(image.size()))) return false;
    uifeatfuzz::ResetSetup(pd);
    pd->setup.dwOptionFlags = dwOptionFlags;
    pd->setup.sAdminFlags.dwFlags = dwAdminFlags;
    pd->setup.bPdlId = bPdlId;
    pd->setup.wTpdlOptions = wTpdlOptions;
    pd->setup.bVqpm = bVqpm;
    pd->idt = idt;
    return true;
  }
};

// The rest of an input: its DEVMODE and steps.
struct Steps {
  BYTE bChoices = 0, bPaints = 0, bBinding = 0;
  std::vector<BYTE> devmode;
};

void Parse(const uint8_t* data, size_t size, SetUp* s, Steps* r) {
  const uint8_t* p = data;
  size_t n = size;
  const BYTE bChoices = r->bChoices = Take<BYTE>(p, n);
  r->bPaints = Take<BYTE>(p, n);
  s->bWrite = (bChoices & 1u) != 0;
  s->bPoster = (bChoices & 2u) != 0;
  s->bClient = (bChoices & 4u) != 0;
  std::vector<BYTE>& image = s->image;
  // The header's flag words 190 to 218 from the input, the rest zero.
  {
    std::vector<BYTE> header(MD_MODEL_HEADER_SIZE, 0);
    const ModelDataRecord h{MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE, MD_SIGNATURE};
    std::memcpy(header.data(), &h, sizeof(h));
    for (DWORD off = 190; off <= 214; off += 4) {
      const DWORD v = Take<DWORD>(p, n);
      std::memcpy(&header[off], &v, 4);
    }
    // The model class, which picks the booklet tray rule.
    const WORD wClass = static_cast<WORD>(Take<BYTE>(p, n) % 8);
    std::memcpy(&header[184], &wClass, 2);
    image.insert(image.end(), header.begin(), header.end());
  }
  const WORD wSizes = static_cast<WORD>(1 + ((bChoices >> 3) & 3u));
  for (WORD i = 0; i < wSizes; ++i) AddRecord(image, MD_SECTION_MEDIA_SIZE, i, MD_MEDIA_SIZE_SIZE, p, n, 24);
  AddRecord(image, MD_SECTION_MEDIA_TYPE, 0, MD_MEDIA_TYPE_SIZE, p, n, 0);
  AddRecord(image, MD_SECTION_PAPER_SOURCE, 0, MD_PAPER_SOURCE_SIZE, p, n, 0);
  // Output bins (id, kind, finisher index, fold side) and the finishers
  // they lead to (stapler +13, folding unit +19).
  for (WORD i = 0; i < kBins; ++i) AddRecord(image, MD_SECTION_OUTPUT_BIN, i, MD_OUTPUT_BIN_SIZE, p, n, 8);
  for (WORD i = 0; i < kFinishers; ++i) AddRecord(image, MD_SECTION_FINISHER, i, MD_FINISHER_SIZE, p, n, 8);
  for (WORD i = 0; i < wSizes; ++i) AddRecord(image, MD_SECTION_MEDIA_SIZE_PDL, i, MD_MEDIA_SIZE_PDL_SIZE, p, n, 0);

  s->dwOptionFlags = Take<DWORD>(p, n);
  s->dwAdminFlags = Take<DWORD>(p, n);
  s->bPdlId = Take<BYTE>(p, n);
  s->wTpdlOptions = Take<WORD>(p, n);
  s->bVqpm = Take<BYTE>(p, n);
  const SHORT sOrientation = Take<SHORT>(p, n);
  const WORD cbPoster = Take<WORD>(p, n) % 400;
  const WORD cbWatermark = Take<WORD>(p, n) % 64;
  const WORD cbSecurity = Take<WORD>(p, n) % 64;

  r->devmode.assign(kDevModeWSize, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(r->devmode.data());
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = kPrivateAreaSize;
  pDevMode->dmOrientation = sOrientation;
  std::vector<BYTE> area(kPrivateAreaSize, 0);
  size_t used = 0;
  PutBlock(area, used, kBlockIdMain, kMainBlockSize, p, n);
  PutBlock(area, used, kBlockIdPoster, cbPoster, p, n);
  PutBlock(area, used, kBlockIdWatermark, cbWatermark, p, n);
  PutBlock(area, used, kBlockIdSecurityPackage, cbSecurity, p, n);
  std::memcpy(r->devmode.data() + kDevModeWPublicSize, area.data(), area.size());
  s->idt.assign(p, p + (n < 40 ? n : 40));
  // The booklet binding: the first of those bytes.
  r->bBinding = n ? static_cast<BYTE>(p[0] & 1u) : 0;
}

using Pages = uifeatfuzz::KeptPages<FuzzPrinterData, CControlSetLayout2>;

// The check states of the buttons a page sets only in some states and
// otherwise leaves as they were for its life: the full-bleed buttons 5280
// to 5283 (left alone under a full-bleed type other than 0, 1 or 2) and the
// booklet binding radios 1386 and 1387 (shown from the binding only where
// the booklet rules of the model and DEVMODE say, else left alone). A new
// page starts with them all unchecked, as its template has them.
constexpr INT kLeftAloneButtons[] = {layout::kFullBleedOffPartner, 5281, 5282, 5283, 1386, 1387};

struct LeftAlone {
  bool bFullBleedChecked = false, bBindingChecked = false;
};

LeftAlone ReadLeftAlone(HWND h) {
  LeftAlone a;
  for (size_t i = 0; i < 6; ++i) {
    const bool bChecked = IsDlgButtonChecked(h, kLeftAloneButtons[i]) != BST_UNCHECKED;
    (i < 4 ? a.bFullBleedChecked : a.bBindingChecked) |= bChecked;
  }
  return a;
}

// Whether entering the page shows the binding on the radios, by the
// booklet rules of the model (the booklet group's rules: a model whose
// duplex is turned by hand never; one with the booklet picture row when the
// booklet is possible and on; another booklet model with a duplex unit
// when the duplex is installed and possible or the booklet possible,
// without one when the booklet is possible).
bool EnteringShowsBinding(const ModelDataRecord* pHeader, const PDMAIN& m, const PRINTER_SETUP& setup) {
  if (!pHeader) return false;
  const ModelHeader header(pHeader);
  const bool a = (m.Booklet.wFlags & 2u) != 0;
  if (header.Has(model_header::kManualDuplexModel)) return false;
  if (header.Has(model_header::kBookletLinkedDuplex)) return a && (m.Booklet.wFlags & 1u);
  if (!header.Has(model_header::kBookletOffered)) return false;
  const bool bStandard = header.Has(model_header::kDuplexStandard);
  if (!bStandard && !header.Has(model_header::kDuplexUnit)) return a;
  const bool d = (bStandard || (setup.dwOptionFlags & 1u)) && (m.Duplex.wFlags & 8u);
  return d || a;
}

// Whether the input's booklet steps show the binding: switching the
// booklet on does on models without the picture row or the duplex turned
// by hand, and on those where the booklet is possible.
bool BookletStepsShowBinding(const ModelDataRecord* pHeader, const PDMAIN& m) {
  if (!pHeader) return false;
  const ModelHeader header(pHeader);
  if (!header.Has(model_header::kManualDuplexModel) && !header.Has(model_header::kBookletLinkedDuplex)) return true;
  return (m.Booklet.wFlags & 2u) != 0;
}

// Whether a kept page whose left-alone buttons stood as `a` before the
// input ends as a new page would: no checked button may be one the input
// leaves alone where a new page shows it unchecked. Full-bleed buttons
// matter under a DEVMODE of a type they do not show (the radios are judged
// once the page is entered). Entering the page keeps the duplex across a
// duplex lock (lock or print policy, with pdMain's keep switch) before the
// booklet rules, where a new page's set-up has run them first: a DEVMODE
// asking for that goes to a new page.
bool LeftAloneAsNew(const LeftAlone& a, const PDMAIN& m, const PRINTER_SETUP& setup) {
  const WORD w = m.wFullBleed;
  if (a.bFullBleedChecked && (w & 1u) && ((w >> 1) & 0xFu) > 2) return false;
  const DWORD dwLocks = setup.sAdminFlags.dwFlags;
  if (((dwLocks & kAdminFlagDuplexLock) || (m.Vqpm.dwPolicyFlags & (1u << 6))) && m.bKeepDuplex) return false;
  return true;
}

// Whether the poster choice's details are all enabled, as a new page's
// template has them.
bool PosterDetailsEnabled(HWND h) {
  for (INT id : {layout::kPosterSizeLabel, layout::kPosterModeLabel, layout::kPosterSizeList, layout::kPosterModeList,
                 layout::kPosterSettings})
    if (!IsWindowEnabled(GetDlgItem(h, id))) return false;
  return true;
}

// Whether entering the page left the poster choice's details as they
// were: without a poster block (none, or one too short) only showing the
// poster choice sets them, which entering does without the poster module,
// with full bleed, and with one page per sheet without booklet or long
// paper (when the poster comes back or stays refused).
bool EnteringLeftPosterDetails(CApiPrinterData* pd, bool bPosterModule, const PDMAIN& m) {
  if (layout::FindPosterBlock(pd) || !bPosterModule || (m.wFullBleed & 1u)) return false;
  return m.Nup.wPagesPerSheet != 1 || (m.Booklet.wFlags & 1u) || m.bNo1200Dpi;
}

// Whether a kept page can serve an input as a new page would, from what
// it keeps for its life: the Defaults button a change enables, which
// entering the page under the UI manager's page mode 0 leaves as it is
// where a new page's set-up disables it (an input that marks the page
// changed, bMarks, enables it on both); and the picture partners each
// paint enables or disables, which an input that paints nothing leaves as
// the last paint left them where a new page has its template's.
template <class Page>
bool KeptAsNew(Page& page, bool bMarks, bool bPaintsPage) {
  HWND h = page.tab->GetPageWindow();
  if (page.manager.bPageMode == 0 && !bMarks && IsWindowEnabled(GetDlgItem(h, layout::kDefaultButton)))
    return false;
  return bPaintsPage || !page.pd.bPainted;
}

Pages& KeptPages() {
  static Pages* pages = new Pages(4, 500, 430, 390, layout::kTabId);
  return *pages;
}

// Runs the steps on the set-up's kept page, or on a new one (bNew or none
// kept); what the windows show and the DEVMODE at the end into pState when
// asked.
void Run(const SetUp& s, const Steps& r, bool bNew, std::string* pState) {
  Pages& pages = KeptPages();
  Pages::Page* page = pages.Kept(s.Key(), bNew);
  WORD wFitBefore = 0;
  // The fit scale the DEVMODE brings; false without pdMain.
  auto fitBefore = [&](FuzzPrinterData* pd) {
    const auto* pMain = reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData());
    if (pMain) wFitBefore = pMain->wFitScale;
    return pMain != nullptr;
  };
  if (page) page->pd.idt = s.idt;
  // The setup record as the page's set-up left it: the inputs before wrote
  // to it (the panel's PDL picture clears the PDL class, say), where a new
  // page of the set-up starts from it as its set-up leaves it.
  if (page) page->pd.RestoreSetUp(page->sheet->Sheet());
  const BYTE bPaints = r.bPaints;
  const bool bBookletSteps = !(bPaints & 0x20u);
  // Whether the input paints the page at all (PaintIf below).
  const bool bPaintsPage = (bPaints & 0x03u) || ((bPaints & 0x04u) && !(bPaints & 0x10u)) || !(bPaints & 0x08u);
  // Whether the input marks the page changed: the booklet switched on
  // (the booklet steps) or the full-bleed check box clicked do.
  const bool bMarks = bBookletSteps || (r.bChoices & 0x20u);
  if (page && !KeptAsNew(*page, bMarks, bPaintsPage)) {
    pages.Drop(page);
    page = nullptr;
  }
  const LeftAlone leftAlone = page ? ReadLeftAlone(page->tab->GetPageWindow()) : LeftAlone{};
  auto asNew = [&](FuzzPrinterData* pd) {
    const auto* pMain = reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData());
    return pMain && LeftAloneAsNew(leftAlone, *pMain, pd->setup);
  };
  const bool bDetailsEnabled = page && PosterDetailsEnabled(page->tab->GetPageWindow());
  if (page && (!pages.Renew(page, r.devmode) || !fitBefore(&page->pd) || !asNew(&page->pd))) {
    pages.Drop(page);
    page = nullptr;
  }
  // A page's set-up clears the gutters of a DEVMODE with the booklet on or
  // long paper before the booklet rules run (they may switch the booklet
  // off); entering it clears them only after those rules. A kept page whose
  // entering leaves gutters that a new page's set-up would have cleared (or
  // clears gutters a new page's would have kept) gives way to a new page;
  // so does one with a binding radio checked that entering did not show the
  // binding on (by the rules as entering left the booklet and duplex
  // possible) nor will the booklet steps, and one with poster details
  // disabled that entering left alone.
  if (page) {
    const auto* pMain = reinterpret_cast<PDMAIN*>(page->pd.GetMainPrivateData());
    // The widths as stored: clearing writes 0.0 over a -0.0 too.
    auto gutters = [](const PDMAIN& m) {
      const double d[2] = {m.Binding.dGutter, m.Binding.dGutterY};
      static constexpr double kZero[2] = {0.0, 0.0};
      return std::memcmp(d, kZero, sizeof(d)) != 0;
    };
    const bool bSetUpClears = ((pMain->Booklet.wFlags & 1u) || pMain->bNo1200Dpi) && gutters(*pMain);
    const bool bLongBefore = pMain->bNo1200Dpi != 0;
    page->tab->Activate(0);
    pMain = reinterpret_cast<PDMAIN*>(page->pd.GetMainPrivateData());
    // Long paper that entering switched off: a new page's set-up switches it
    // off before it comes to the gutters, which it then keeps.
    if (!pMain || (bSetUpClears && (gutters(*pMain) || (bLongBefore && !pMain->bNo1200Dpi))) ||
        (leftAlone.bBindingChecked && !EnteringShowsBinding(page->pd.GetModelHeader(), *pMain, page->pd.setup) &&
         !(bBookletSteps && BookletStepsShowBinding(page->pd.GetModelHeader(), *pMain))) ||
        (!bDetailsEnabled && EnteringLeftPosterDetails(&page->pd, page->pd.bPoster, *pMain))) {
      pages.Drop(page);
      page = nullptr;
    }
  }
  if (!page) {
    page = pages.Make(s.Key());
    if (!s.ApplyTo(&page->pd) || !page->pd.SetCurrentDevModeWForTest(r.devmode.data(), r.devmode.size()) ||
        !fitBefore(&page->pd)) {
      pages.Drop(page);
      return;
    }
    if (!pages.ShowNew(page, r.devmode)) return;
    page->pd.KeepSetUp(page->sheet->Sheet());
    page->tab->Activate(0);
  }
  if (bPaintsPage) page->pd.bPainted = true;
  FuzzPrinterData* pd = &page->pd;
  uifeatfuzz::FuzzSheet* sheet = page->sheet;
  CControlSetLayout2* tab = page->tab;
  const BYTE bChoices = r.bChoices;
  // The full-bleed and poster controls, as the choice byte's high bits say.
  HWND h = tab->GetPageWindow();
  sheet->PaintIf(bPaints, 0);
  auto command = [&](INT id, WORD code) {
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(h, id)));
  };
  auto choose = [&](INT id, WPARAM index) {
    SendMessageW(GetDlgItem(h, id), CB_SETCURSEL, index, 0);
    command(id, CBN_SELENDOK);
    command(id, CBN_SELCHANGE);
  };
  if (bChoices & 0x20u) {
    command(layout::kFullBleedCheck, BN_CLICKED);
    choose(layout::kFullBleedModeList, 2);
    command(layout::kFullBleed2Partner, BN_CLICKED);
  }
  if (bChoices & 0x40u) {
    command(layout::kPosterCheck, BN_CLICKED);
    choose(layout::kPosterSizeList, 2);
    choose(layout::kPosterModeList, 1);
  }
  if (bChoices & 0x80u) {
    command(layout::kPicPoster, BN_CLICKED);
    command(layout::kFullBleedOffPartner, BN_CLICKED);
  }
  sheet->PaintIf(bPaints, 1);
  if (!(bPaints & 0x10u)) {
    tab->DeActivate(0);
    tab->DevModeChanged(pd);
    tab->Activate(0);
    sheet->PaintIf(bPaints, 2);
  }
  tab->DeActivate(0);
  auto* pMain = reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData());
  if (!pMain || pMain->header.dwSignature != kPrivateBlockSignature || pMain->header.wMainID != kBlockIdMain)
    std::abort();
  if (!InRange(*pMain)) std::abort();
  if (pMain->wFitScale != wFitBefore && (pMain->wFitScale < 20 || pMain->wFitScale > 500)) std::abort();
  tab->Activate(0);
  pMain = reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData());
  if (!pMain) std::abort();
  // The booklet switched on and off, a binding chosen, the tray searched.
  if (!(bPaints & 0x20u)) {
    const WORD wBin = pMain->wOutputBin;
    pMain->Fold.dwFold &= ~1u;
    const WORD wTray = tab->FindBookletTray();
    if (wTray >= kBins || pMain->wOutputBin != wBin) std::abort();  // a probe puts the bin back
    tab->OnBookletChoice(BN_CLICKED, 1);
    if (pMain->wOutputBin != wBin && pMain->wOutputBin >= kBins) std::abort();
    tab->SetBookletBinding(r.bBinding);
    tab->UpdateGutterButton();
    if ((pMain->Booklet.wFlags & 1u) && (pMain->Binding.dGutter != 0.0 || pMain->Binding.dGutterY != 0.0))
      std::abort();
    tab->OnBookletChoice(BN_CLICKED, 0);
    tab->ClearGutterForDuplex();
  }
  if (!(bPaints & 0x08u)) sheet->Paint();
  tab->DeActivate(0);
  if (!InRange(*pMain)) std::abort();
  if (PrivateBlockHeader* poster = pd->FindPrivateBlock(kBlockIdPoster, 0)) {
    if (poster->dwSize >= kPosterBlockSize) {
      const DWORD tiles = reinterpret_cast<PosterBlock*>(poster)->dwTiling;
      if (LOWORD(tiles) == 0 || HIWORD(tiles) == 0) std::abort();
    }
  }
  // The settings summary: the title and at most four rows, each text
  // terminated within its node.
  if (!(bPaints & 0x40u)) {
    pd->SetVerifyingForTest(true);
    CTreeList* tree = tab->GetSettingNodes();
    pd->SetVerifyingForTest(false);
    if (TreeListNode* root = tree ? tree->GetHead() : nullptr) {
      int rows = 0;
      for (TreeListNode* row = root; row; row = row == root ? root->pChild : row->pNext) {
        if (row != root) ++rows;
        if (std::char_traits<char16_t>::length(row->szName) >= TreeListNode::kTextChars ||
            std::char_traits<char16_t>::length(row->szValue) >= TreeListNode::kTextChars || rows > 4)
          std::abort();
      }
    }
  }
  // The lock button with the stored bytes; the dialog answers cancelled,
  // so no lock is lifted.
  if (!(bPaints & 0x80u)) {
    const DWORD locks = pd->setup.sAdminFlags.dwFlags;
    if (tab->CheckControlAccess(tab->LockButton()) || pd->setup.sAdminFlags.dwFlags != locks) std::abort();
  }
  if (pState) *pState = uifeatfuzz::DescribeState(sheet->Sheet(), pd);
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
