// The Publishing page through the test driver: templates and texts, the
// shortcut letters, the summary, the sections and their toggles, the page
// lists, activation and the write-back, and the snapshots.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/modeldata/xml_model_header.h"
#include "framework/tab_print.h"
#include "platform/settings.h"
#include "publishing/page_lists.h"
#include "publishing/tests/pub_fixture.h"
#include "framework/ui/tree_list.h"
#include "platform/winuser_combobox.h"
#include "modal_script.h"
#include "platform/msgbox.h"
#include "platform/ui_test.h"
#include "tests/sheet_loop.h"
#include "uifeat/index_tab_dialogs.h"
#include "debug_switch_support.h"

namespace {

using namespace publishing;
using pubtest::World;

// The tests build a World, edit its DEVMODE, model header or manager, and then bring the page up
// with Make or Open. Make is enough where the page's methods are called directly, while Open is
// used where controls are clicked, typed into or drawn. Results are read back from the DEVMODE,
// the controls, the recorded message boxes or the page's accessors. DeActivate stores typed lists
// and may refuse to leave, so many tests end with it. Message boxes are cleared just before the
// call under test, so that the expected count covers that call alone.
constexpr WORD kPosterId = 50000;

// Adds the poster block that the toggle tests watch; they call it before Open, so the page finds
// the block on opening. A failed ASSERT in here returns from this helper only, and the calling
// test goes on.
void AddPoster(World& w, DWORD dwTiling) {
  PosterBlock block{};
  block.header = {kPrivateBlockSignature, kPosterId, 0, kPrivateBlockVersion, 0, sizeof(PosterBlock)};
  block.dwTiling = dwTiling;
  block.dwTileCount = 4;
  block.bCropMarks = 1;
  ASSERT_TRUE(w.pd.PutPrivateBlock(&block.header, w.Dev()));
}

// Searches the private data anew on each call, so no pointer is kept across clicks that may change
// the data. The search yields null for an id that is not there, so AddPoster has to come first.
PosterBlock* Poster(World& w) {
  return reinterpret_cast<PosterBlock*>(w.pd.FindPrivateBlock(kPosterId, 0));
}

// ---- Templates, texts, shortcut -------------------------------------------------------------

TEST(PublishingPage, TemplateByLanguage) {
  struct Case {
    WORD lang;
    UINT tmpl;
  };
  // Arabic, Hebrew and Persian (0x0401, 0x040D, 0x0429) share the right-to-left template 11756.
  // For 0x0412 and 0x00C1 the expected id depends on the running system: 11739 for both from
  // Windows 10 on, otherwise 11745 and 11742.
  const Case cases[] = {{0x0409, 11740}, {0x0401, 11756}, {0x040D, 11756}, {0x0429, 11756}, {0x0411, 11744},
                        {0x00C0, 11743},
                        {0x0412, CAPIMainControlSet::IsWin10OrLater() ? 11739u : 11745u},
                        {0x00C1, CAPIMainControlSet::IsWin10OrLater() ? 11739u : 11742u}};
  for (const Case& c : cases) {
    World w;
    // The language goes in before Make, so that the page is created with it; each case gets a
    // fresh World for the same reason.
    w.pd.wLanguage = c.lang;
    ASSERT_TRUE(w.Make());
    EXPECT_EQ(w.tab->GetTemplateId(), c.tmpl) << c.lang;
  }
}

// The override counts only while bUserSetChange is 1. A language the page keeps for itself resets
// that flag and ignores dwUserLangID; another language takes its template from dwUserLangID and
// leaves the flag set.
TEST(PublishingPage, OwnLanguagesClearTheOverrideOthersTakeIt) {
  {
    World w;
    w.pd.wLanguage = 0x0411;  // 17 keeps its own language
    w.pd.setup.bUserSetChange = 1;
    w.pd.setup.dwUserLangID = 0x0401;
    ASSERT_TRUE(w.Make());
    // 11744 is the template of 0x0411 itself; had the Arabic override won, this would be 11756.
    EXPECT_EQ(w.tab->GetTemplateId(), 11744u);
    EXPECT_EQ(w.pd.setup.bUserSetChange, 0);
  }
  {
    World w;
    w.pd.wLanguage = 0x0409;
    w.pd.setup.bUserSetChange = 1;
    w.pd.setup.dwUserLangID = 0x0401;  // Arabic: the right-to-left twin
    ASSERT_TRUE(w.Make());
    EXPECT_EQ(w.tab->GetTemplateId(), 11756u);
    EXPECT_EQ(w.pd.setup.bUserSetChange, 1);
  }
}

// The letters live in one object for the whole process, so a case can see what the case before it
// left there.
TEST(PublishingPage, HotKeyLettersAndLanguage39KeepsTheLast) {
  struct Case {
    WORD lang;
    char letter;
    INT id;
  };
  // The order matters: 0x0427 is language 39 (0x0427 & 0x3FF = 0x27) and expects the B and 0xC066
  // that 0x0405 has just set. Another language placed between the two would change what it finds.
  const Case cases[] = {{0x0405, 'B', 0xC066}, {0x0427, 'B', 0xC066}, {0x0408, 'P', 0xC080},
                        {0x0409, 'R', 0xC082}, {0x0419, 'D', 0xC068}};
  for (const Case& c : cases) {
    World w;
    w.pd.wLanguage = c.lang;
    ASSERT_TRUE(w.Make());
    w.tab->SetHotKeyLetters();
    EXPECT_EQ(ProcessHotKeyLetters().chUpper, c.letter) << c.lang;
    EXPECT_EQ(ProcessHotKeyLetters().nHotKeyId, c.id) << c.lang;
    // The virtual-key code of a letter is its upper-case ASCII code, so B gives 0x42 in both
    // fields.
    EXPECT_EQ(ProcessHotKeyLetters().nVirtualKey, static_cast<UINT>(c.letter));
  }
}

// Open leaves the page active, which is why the shortcut is already registered here. The page also
// counts as changed from the start, before any control is touched.
TEST(PublishingPage, OpensWithTextsAndRegistersItsShortcutWhileShown) {
  World w;
  ASSERT_TRUE(w.Open());
  EXPECT_EQ(w.Text(kCoverCheck), "Co&ver Mode");
  EXPECT_EQ(w.Text(kCoverGroup), "Cover Mode:");
  EXPECT_EQ(w.Text(kInsertGroup), "Page Insert:");
  EXPECT_EQ(w.Text(kDefaultButton), "Default");
  EXPECT_TRUE(w.tab->IsChanged());
  EXPECT_TRUE(w.tab->HotKeyRegistered());
  // Leaving has to give the shortcut up, or it would stay taken while another page is shown.
  EXPECT_TRUE(w.tab->DeActivate(0));
  EXPECT_FALSE(w.tab->HotKeyRegistered());
}

// Only the difference between the two heights is compared, so the check does not depend on the
// absolute size of the layout: Greek adds 10 to the cover rectangle and 100 to the other.
TEST(PublishingPage, GreekRectanglesAreTaller) {
  World en, el;
  el.pd.wLanguage = 0x0408;
  ASSERT_TRUE(en.Open());
  ASSERT_TRUE(el.Open());
  EXPECT_EQ((el.tab->CoverRect().bottom - el.tab->CoverRect().top) - (en.tab->CoverRect().bottom - en.tab->CoverRect().top),
            10);
  EXPECT_EQ((el.tab->OhpRect().bottom - el.tab->OhpRect().top) - (en.tab->OhpRect().bottom - en.tab->OhpRect().top),
            100);
}

TEST(PublishingPage, SummaryRows) {
  World w;
  ASSERT_TRUE(w.Open());
  // The flags are set after Open, so the summary has to be built from the DEVMODE at the time of
  // the call. Bit 0 switches the cover on and bit 1 selects the front cover alone, which gives the
  // text of the first row.
  w.Main()->Cover.dwFlags = 1 | 2;
  w.Main()->Insert.dwFlags = 1;
  CTreeList* tree = w.tab->GetSettingNodes();
  ASSERT_NE(tree, nullptr);
  TreeListNode* root = tree->GetHead();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(std::u16string(root->szName), u"Publishing");
  std::vector<std::pair<std::u16string, std::u16string>> rows;
  // The rows are the root's children, chained through pNext; their order is part of what is
  // checked.
  for (TreeListNode* n = root->pChild; n; n = n->pNext) rows.emplace_back(n->szName, n->szValue);
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[0], (std::pair<std::u16string, std::u16string>{u"Co&ver Mode", u"Front Cover Only"}));
  EXPECT_EQ(rows[1].second, u"Off");
  EXPECT_EQ(rows[2].second, u"On");
}

// ---- Toggles -----------------------------------------------------------------------------------

TEST(PublishingToggles, CoverResetsPagesPerSheetAndPosterAndRestoresThem) {
  // Switching cover mode on has to remember the values it overrides, as the second click must
  // bring them back: pages per sheet goes 4, 1, 4 and the tiling 0x00020002, none, 0x00020002. Bit
  // 28 of dwFlags is cleared and set again along with them.
  World w;
  w.Main()->Nup.wPagesPerSheet = 4;
  AddPoster(w, 0x00020002);
  w.Main()->dwFlags |= 1u << 28;
  ASSERT_TRUE(w.Open());
  w.Click(kCoverButton);
  EXPECT_TRUE(w.Checked(kCoverCheck));
  EXPECT_EQ(w.Main()->Nup.wPagesPerSheet, 1);
  EXPECT_EQ(Poster(w)->dwTiling, kPosterNoTiling);
  EXPECT_EQ(w.Main()->dwFlags & (1u << 28), 0u);
  w.Click(kCoverButton);
  EXPECT_FALSE(w.Checked(kCoverCheck));
  EXPECT_EQ(w.Main()->Nup.wPagesPerSheet, 4);
  EXPECT_EQ(Poster(w)->dwTiling, 0x00020002u);
  // The crop marks show that the rest of the block comes through the round trip as well as the
  // tiling.
  EXPECT_EQ(Poster(w)->bCropMarks, 1u);
  EXPECT_NE(w.Main()->dwFlags & (1u << 28), 0u);
}

// Unlike the cover toggle, this one leaves 2 pages per sheet as they are, yet it stops the poster
// tiling just the same.
TEST(PublishingToggles, ChapterLeavesPagesPerSheetButStopsThePoster) {
  World w;
  w.Main()->Nup.wPagesPerSheet = 2;
  AddPoster(w, 0x00020002);
  ASSERT_TRUE(w.Open());
  w.Click(kChapterButton);
  EXPECT_NE(w.Main()->ChapterInsert.dwFlags & 1u, 0u);
  EXPECT_EQ(w.Main()->Nup.wPagesPerSheet, 2);
  EXPECT_EQ(Poster(w)->dwTiling, kPosterNoTiling);
}

// In these cases the click is answered by showing the section as off, while the option in the
// DEVMODE keeps its value.
TEST(PublishingToggles, RulesThatOnlyShowASectionDisabled) {
  struct Case {
    const char* name;
    void (*setup)(World&);  // after the page opened
    INT click;
    Section off;
    bool (*unchanged)(World&);
  };
  // The lambdas capture nothing, so they convert to the plain function pointers of Case; one with
  // a capture would not compile here.
  const Case cases[] = {
      {"staple blocks the tab insert", [](World& w) { w.Main()->Staple.wStaple |= 1u << 9; }, kTabButton, Section::kTab,
       [](World& w) { return w.Main()->TabPrintSettings.bTabInsert == 0; }},
      {"backing sheets without a transparency job", [](World&) {}, kOhpButton, Section::kOhp,
       [](World& w) { return (w.Main()->Interleave.dwFlags & 1u) == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    ASSERT_TRUE(w.Open());
    // The setup changes the DEVMODE behind the open page, so the rule has to be tested when the
    // click arrives and not just on opening.
    c.setup(w);
    w.Click(c.click);
    EXPECT_TRUE(w.tab->SectionOff(c.off));
    EXPECT_TRUE(c.unchanged(w));
  }
}

TEST(PublishingToggles, PdlClassesOneAndTwoBlockOnlyTheChapterToggle) {
  // The page is unavailable for classes 1 and 2 unless the model offers
  // publishing on every class.
  World w;
  w.pd.setup.bPdlId = 2;
  // This header bit is what keeps the page available for class 2; without it neither click below
  // could tell the chapter rule from a page that is wholly off.
  w.pd.SetHeaderBit(198, 11, true);
  ASSERT_TRUE(w.Open());
  w.Click(kChapterButton);
  EXPECT_EQ(w.Main()->ChapterInsert.dwFlags & 1u, 0u);
  // The insert toggle working on the same page shows that the block holds for the chapter toggle
  // alone.
  w.Click(kInsertButton);
  EXPECT_NE(w.Main()->Insert.dwFlags & 1u, 0u);
}

// ---- Page lists ------------------------------------------------------------------------------

TEST(PublishingPageLists, TypedPagesAreStoredWhenLeftAndALetterIsRefused) {
  World w;
  ASSERT_TRUE(w.Open());
  w.Click(kInsertCheck);
  ASSERT_TRUE(w.Checked(kInsertCheck));
  // Typing replaces what the field held: after the second call it contains one list, not two
  // joined together.
  w.Type(kInsertPages, "3, 7-9");
  EXPECT_STREQ(w.tab->InsertPagesText(), "3, 7-9");
  w.Type(kInsertPages, "3, 7-9x");
  // The x is dropped as it is typed and the characters before it stay, so the field still holds a
  // valid list.
  EXPECT_EQ(w.EditText(kInsertPages), "3, 7-9");
  // Leaving is what turns the text into numbers: the range 7-9 is spread out, giving 3, 7, 8, 9,
  // and a zero ends the list.
  ASSERT_TRUE(w.tab->DeActivate(0));
  const WORD expected[5] = {3, 7, 8, 9, 0};
  for (INT i = 0; i < 5; ++i) EXPECT_EQ(static_cast<DWORD>(w.Main()->wInsertPages[i]), expected[i]) << i;
  EXPECT_NE(w.Main()->Insert.dwFlags & 1u, 0u);
  // Bit 15 is set here with only the insert on; the cover write-back test finds the same bit
  // within 0x8080.
  EXPECT_NE(w.Main()->dwFlags & (1u << 15), 0u);
}

TEST(PublishingPageLists, ABadListRefusesToLeaveWithItsMessage) {
  struct Case {
    const char* text;
    bool bothFaces;
    std::u16string message;
  };
  // The third case passes the ordinary lower limit of 2 and fails for another reason: with both
  // faces of the front cover printed, pages 1 and 2 belong to the cover, so 3 is the first page
  // left.
  const Case cases[] = {
      {"1", false, u"An insert page must lie between 2 and 65535."},
      {"", false, u"Enter at least one page number."},
      {"2", true, u"With both front-cover faces printed, insert pages start at page 3."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    World w;
    ASSERT_TRUE(w.Open());
    w.Click(kInsertCheck);
    if (c.bothFaces) {
      // The duplex bit is set and cover mode switched on before the two faces are chosen, since an
      // inside face needs printing on both sides.
      w.Main()->Duplex.wFlags |= 1;
      w.Click(kCoverCheck);
      w.Click(kFrontOutside);
      w.Click(kFrontInside);
    }
    w.Type(kInsertPages, c.text);
    zv::msgbox::Clear();
    EXPECT_FALSE(w.tab->DeActivate(0));
    EXPECT_TRUE(w.manager.bRefused);
    const auto shown = zv::msgbox::Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, c.message);
    EXPECT_EQ(shown[0].caption, u"Publishing");
    // A refused list must not reach the DEVMODE, so the first entry is still the zero that marks
    // an empty list.
    EXPECT_EQ(w.Main()->wInsertPages[0], 0);
  }
}

// ---- DevModeChanged, Activate, DeActivate ----------------------------------------------------

TEST(PublishingActivation, DevModeChangedAddsTheTabBlockOnce) {
  // The block has to be missing before the call, otherwise the test could not tell an added block
  // from one that was there already.
  World w;
  ASSERT_TRUE(w.Make());
  // A DEVMODE without the block: the one there is given another id.
  for (int i = 0; i < 4; ++i)
    if (PrivateBlockHeader* b = w.pd.FindPrivateBlock(60004, 0)) b->wMainID = 60099;
  // A search gives one match at a time, so the loop above renames up to four blocks; this makes
  // sure none with the id is left.
  ASSERT_EQ(w.pd.FindPrivateBlock(60004, 0), nullptr);
  w.tab->DevModeChanged(&w.pd);
  PrivateBlockHeader* b = w.pd.FindPrivateBlock(60004, 0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(static_cast<DWORD>(b->dwSize), 16u);
  EXPECT_EQ(static_cast<DWORD>(b->wVersion), 346u);
  // The size is taken after the first call has added the block. A second call that added another
  // would make the private data grow with every change of DEVMODE.
  const DWORD used = w.pd.GetPrivateDataUsedSize(w.Dev());
  w.tab->DevModeChanged(&w.pd);
  EXPECT_EQ(w.pd.GetPrivateDataUsedSize(w.Dev()), used);
}

// All five options start switched on, so each check below can fail on its own if one of them is
// missed.
TEST(PublishingActivation, PdlClassSevenSwitchesEveryOptionOff) {
  World w;
  w.Main()->Cover.dwFlags = 1;
  w.Main()->Insert.dwFlags = 1;
  w.Main()->Interleave.dwFlags = 1;
  w.Main()->ChapterInsert.dwFlags = 1;
  w.Main()->TabPrintSettings.bTabInsert = 1;
  w.pd.setup.bPdlId = 7;
  ASSERT_TRUE(w.Make());
  w.tab->DevModeChanged(&w.pd);
  EXPECT_EQ(w.Main()->Cover.dwFlags & 1u, 0u);
  EXPECT_EQ(w.Main()->Insert.dwFlags & 1u, 0u);
  EXPECT_EQ(w.Main()->Interleave.dwFlags & 1u, 0u);
  EXPECT_EQ(w.Main()->ChapterInsert.dwFlags & 1u, 0u);
  EXPECT_EQ(w.Main()->TabPrintSettings.bTabInsert, 0);
}

// A source the installed options leave out takes the model's default source;
// a default past the source table (the test model names the automatic
// source by its DEVMODE code 7 among six entries) gives the first installed
// entry instead, so that +368 still names a source record. A cover source
// that is not installed takes the same source.
TEST(PublishingActivation, ASourceThatIsNotInstalledTakesAnEntryOfTheTable) {
  // For a default of 1 the index becomes 1 and the code 14, so the cover source is (14 << 1) | 1 =
  // 29. The other defaults end at index 0 with code 4, so the cover source is 9. 6 is the first
  // value past the six entries, and -1 covers a negative default.
  const struct {
    SHORT sDefault;  // the model header's default source
    WORD wIndex;     // +368 afterwards
    SHORT sCode;     // dmDefaultSource afterwards
  } cases[] = {{1, 1, 14}, {0, 0, 4}, {7, 0, 4}, {6, 0, 4}, {-1, 0, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sDefault);
    World w;
    ASSERT_TRUE(w.Make());
    ModelDataRecord* h = w.pd.GetModelHeader();
    ASSERT_NE(h, nullptr);
    // The default is written straight into the header record, and before DevModeChanged, which
    // reads it. memcpy is used because the target is a raw byte offset.
    std::memcpy(reinterpret_cast<BYTE*>(h) + offsetof(MDModelHeaderRecord, sDefMediaSource), &c.sDefault, 2);
    w.Main()->Paper.wSourceIdx = 5;  // Auto Select: in no input entry code of the model
    w.Dev()->dmDefaultSource = 7;
    w.Main()->Cover.dwFlags = 1;
    // The cover source holds a DEVMODE source code shifted left by one, with bit 0 set: code 7 is
    // stored as 15.
    w.Main()->Cover.wSource = static_cast<WORD>((7u << 1) | 1u);
    w.tab->DevModeChanged(&w.pd);
    EXPECT_EQ(w.Main()->Paper.wSourceIdx, c.wIndex);
    EXPECT_EQ(w.Dev()->dmDefaultSource, c.sCode);
    EXPECT_EQ(w.Main()->Cover.wSource, static_cast<WORD>((c.sCode << 1) | 1));
  }
}

// The argument of DeActivate decides: with 0 the missing tabs stop the page from being left, with
// 5126 the same state passes.
TEST(PublishingActivation, TabInsertWithoutTabsRefusesButNotThroughTheCommands) {
  World w;
  ASSERT_TRUE(w.Open());
  w.Click(kTabButton);
  ASSERT_EQ(w.Main()->TabPrintSettings.bTabInsert, 1);
  zv::msgbox::Clear();
  EXPECT_FALSE(w.tab->DeActivate(0));
  ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
  EXPECT_EQ(zv::msgbox::Shown()[0].text,
            u"Index tab printing is on, but no tab is set. Set the tabs with Tab Settings.");
  EXPECT_TRUE(w.manager.bRefused);
  EXPECT_TRUE(w.tab->DeActivate(5126));
  // The second call also takes back the refusal flag that the first one had set.
  EXPECT_FALSE(w.manager.bRefused);
}

// The collision is tested even with 5126, the argument that lets missing tabs pass. The call
// returns false and shows its message, but no refusal is counted with the manager.
TEST(PublishingActivation, ATabOnACoverPageIsRefusedWithoutTheRefusalFlag) {
  World w;
  w.Main()->Duplex.wFlags |= 1;
  ASSERT_TRUE(w.Open());
  w.Click(kCoverCheck);
  w.Click(kFrontOutside);
  w.Click(kFrontInside);
  w.Click(kTabButton);
  TabEntry e{};
  e.bPrint = 1;
  // Outside and inside of the front cover take pages 1 and 2, so a tab on page 2 falls on the
  // cover.
  e.wPage = 2;
  e.sInsertMode = 1;
  ASSERT_TRUE(w.tab->TabPrint()->AddTab(&e));
  // The counter is reset after the clicks and the added tab, so that it covers the DeActivate call
  // alone.
  w.manager.nRefusals = 0;
  zv::msgbox::Clear();
  EXPECT_FALSE(w.tab->DeActivate(5126));
  ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
  EXPECT_EQ(zv::msgbox::Shown()[0].text,
            u"An index tab collides with the cover mode pages. Change the tab or those pages.");
  EXPECT_EQ(w.manager.nRefusals, 0);
}

// The choices made by clicks are checked in the DEVMODE only after DeActivate has returned true.
TEST(PublishingActivation, WriteBackOfCoverAndDerivedBit) {
  World w;
  w.Main()->Duplex.wFlags |= 1;
  ASSERT_TRUE(w.Open());
  w.Click(kCoverCheck);
  w.Click(kFrontBack);
  w.Click(kBackOutside);
  ASSERT_TRUE(w.tab->DeActivate(0));
  const PDMAIN& m = *w.Main();
  // The mask takes in bit 1 too: with front and back chosen, the bit for a front cover alone must
  // not be left set.
  EXPECT_EQ(m.Cover.dwFlags & 7u, 1u | 4u);
  EXPECT_NE(m.Cover.dwPrintSides & (1u << 4), 0u);
  EXPECT_NE(m.Cover.dwPrintSides & (1u << 6), 0u);
  // 0x8080 is bits 7 and 15. No insert is on in this test, so cover mode is enough to set both.
  EXPECT_EQ(m.dwFlags & 0x8080u, 0x8080u);
}

// ---- Index tabs --------------------------------------------------------------------------------

TEST(PublishingTabs, LanguageDefaultsOfTheReset) {
  // Both settings are in place before the World is built and end with the test, so later tests do
  // not see them.
  zv::settings::ScopedSetting sys("SystemLanguage", "0x0409");
  zv::settings::ScopedSetting user("UserLanguage", "0x0411");
  World w;
  ASSERT_TRUE(w.Open());
  w.tab->ResetTabData();
  const auto* s = reinterpret_cast<const TabSettings*>(w.tab->TabPrint()->Settings());
  ASSERT_NE(s, nullptr);
  // Stock 2 is the kind listed as Letter, 5 tabs, and TabKind reports the same number. The face is
  // a Japanese one although the system language is English, so it goes by the user language.
  EXPECT_EQ(static_cast<LONG>(s->nStock), 2);
  EXPECT_EQ(static_cast<INT>(s->sBase), 1);
  EXPECT_STREQ(s->szFaceName, "MS PGothic");
  EXPECT_EQ(w.tab->TabKind(), 2);
}

TEST(PublishingTabs, NumberingPastThePerSetCountAndPageZeroLast) {
  World w;
  ASSERT_TRUE(w.Open());
  CTabPrint* tp = w.tab->TabPrint();
  // The pages are added out of order on purpose, and with automatic position, so that NumberTabs
  // has both to sort and to number them.
  const WORD pages[] = {9, 0, 3, 5, 7, 11, 13};
  for (WORD p : pages) {
    TabEntry e{};
    e.bPrint = 1;
    e.bAutoPosition = 1;
    e.wPage = p;
    ASSERT_TRUE(tp->AddTab(&e));
  }
  // Settings hands out read-only bytes of the live settings; the cast lets the test change the
  // stock in place, which must happen before NumberTabs.
  auto* s = reinterpret_cast<TabSettings*>(const_cast<BYTE*>(tp->Settings()));
  s->nStock = 2;  // 5 tabs per set
  w.tab->NumberTabs();
  // Sorted 3, 5, 7, 9, 11, 13, then the page-0 tab.
  std::map<WORD, SHORT> numbers;
  // Keying by page makes the checks independent of the stored order; the pages are all different,
  // so no number overwrites another.
  for (INT i = 0; i < tp->GetTabCount(); ++i) numbers[tp->GetTab(i)->wPage] = tp->GetTab(i)->sPosition;
  // The position starts again at 1 after five tabs: pages 3 to 11 take 1 to 5, page 13 is the
  // sixth and gets 1, and the page-0 tab is the seventh and gets 2.
  EXPECT_EQ(numbers[3], 1);
  EXPECT_EQ(numbers[11], 5);
  EXPECT_EQ(numbers[13], 1);
  EXPECT_EQ(numbers[0], 2);
}

// Entering the page fills the tab-kind list with the five kinds once each,
// whatever the list held before, and selects the page's kind.
TEST(PublishingTabs, KindListHoldsTheFiveKindsAfterEveryEntering) {
  // The number beside each text is the kind that TabKind returns, not the place in the list: the
  // first entry is kind 2, and Custom, at index 4, is kind 1.
  const std::vector<std::pair<std::string, LRESULT>> kinds = {
      {"Letter, 5 tabs", 2}, {"Letter, 8 tabs", 3}, {"A4, 5 tabs", 6}, {"A4, 10 tabs", 11}, {"Custom", 1}};
  World w;
  ASSERT_TRUE(w.Open());
  HWND hList = w.Item(kTabKind);
  EXPECT_EQ(tabtest::ComboEntries(hList), kinds);
  EXPECT_EQ(SendMessageW(hList, CB_GETCURSEL, 0, 0), 0);
  struct Step {
    const char* what;
    UINT message;  // sent to the list while the page is left (0: none)
    WPARAM wParam;
  };
  // The steps run on one and the same page, so each starts from the list the step before it left.
  // Entering again without a change would show ten entries if the list were filled without being
  // emptied first.
  const Step steps[] = {
      {"entered again", 0, 0},
      {"the list emptied", CB_RESETCONTENT, 0},
      {"an entry taken away", CB_DELETESTRING, 2},
      {"entered again after that", 0, 0},
  };
  for (const Step& s : steps) {
    ASSERT_TRUE(w.tab->DeActivate(0)) << s.what;
    // The list is damaged while the page is left, so only the Activate that follows can put it
    // right.
    if (s.message) SendMessageW(hList, s.message, s.wParam, 0);
    ASSERT_TRUE(w.tab->Activate(0)) << s.what;
    EXPECT_EQ(tabtest::ComboEntries(hList), kinds) << s.what;
    EXPECT_EQ(SendMessageW(hList, CB_GETCURSEL, 0, 0), 0) << s.what;
    EXPECT_EQ(w.tab->TabKind(), 2) << s.what;
  }
}

TEST(PublishingTabs, CustomKindCancelledSelectsThePreviousKindAndAcceptedCopiesItsBytes) {
  World w;
  ASSERT_TRUE(w.Open());
  w.Click(kTabButton);
  HWND hList = w.Item(kTabKind);
  const LRESULT n = SendMessageW(hList, CB_GETCOUNT, 0, 0);
  // With five entries Custom is at index 4, the index used below.
  ASSERT_EQ(n, 5);
  // The custom media dialog: cancelled first (a script of its own: the
  // second dialog may get the first one's window handle again).
  {
    zvtest::ModalScript cancel;
    cancel.Then([](HWND h) { zv::ui::Click(GetDlgItem(h, IDCANCEL)); });
    SendMessageW(hList, CB_SETCURSEL, 4, 0);  // custom
    // CB_SETCURSEL does not send CBN_SELCHANGE, so the notification a user's choice would cause is
    // sent to the page by hand.
    SendMessageW(w.Page(), WM_COMMAND, MAKEWPARAM(kTabKind, CBN_SELCHANGE), reinterpret_cast<LPARAM>(hList));
    EXPECT_EQ(cancel.Pending(), 0u);
  }
  // Cancelling has to undo both the stored kind and the selection already moved to Custom in the
  // list.
  EXPECT_NE(w.tab->TabKind(), 1);
  EXPECT_NE(SendMessageW(hList, CB_GETCURSEL, 0, 0), 4);
  // Then a top margin typed and OK: 0.5 in the fixture's unit, inches of
  // 25 mm.
  zvtest::ModalScript script;
  script.Then([](HWND h) {
    HWND edit = GetDlgItem(h, CCustomMediaTabSettingsDlg::kTopEdit);
    zv::ui::Click(edit);
    // Selecting the whole text and deleting it first makes sure the typed value stands alone and
    // is not joined to the old one.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    zv::ui::Press(VK_DELETE);
    zv::ui::Type(u"0.5");
    zv::ui::Click(GetDlgItem(h, IDOK));
  });
  SendMessageW(hList, CB_SETCURSEL, 4, 0);
  SendMessageW(w.Page(), WM_COMMAND, MAKEWPARAM(kTabKind, CBN_SELCHANGE), reinterpret_cast<LPARAM>(hList));
  EXPECT_EQ(script.Pending(), 0u);
  EXPECT_EQ(w.tab->TabKind(), 1);
  // 0.5 times 25 is 12.5, which a float holds exactly, so a plain comparison is enough.
  EXPECT_EQ(w.Main()->TabPrintSettings.fFirstOffset, 12.5f);
}

// ---- Pictures --------------------------------------------------------------------------------

TEST(PublishingPictures, StatesByEditableAndLock) {
  // The lock clears the cover option only where the user may edit. A read-only user keeps it, so
  // the button stays checked and the picture is 50450 and not 50451.
  struct Case {
    const char* name;
    bool write;
    BYTE pageMode;
    UINT picture;
  };
  // Cover mode on, then the page is locked as the availability test locks
  // it; a locked page that may edit clears its options.
  const Case cases[] = {{"read-only user, cover on", false, 0, 50450}, {"editable, locked", true, 1, 50451}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    w.pd.bWrite = c.write;
    w.manager.bPageMode = c.pageMode;
    w.Main()->Cover.dwFlags = 1 | 2;
    ASSERT_TRUE(w.Open());
    w.tab->DisablePublishing();
    EXPECT_EQ((w.Main()->Cover.dwFlags & 1u) != 0, !c.write);
    // The repaint is forced before the picture is read, so that PictureShown reflects the state
    // after the lock.
    RedrawWindow(w.Page(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    zv::ui::PumpUntilIdle();
    EXPECT_EQ(w.tab->PictureShown(Section::kCover), c.picture);
    EXPECT_EQ(w.Checked(kCoverButton), c.picture == 50450);
  }
}

TEST(PublishingPictures, HoverAndNormal) {
  World w;
  ASSERT_TRUE(w.Open());
  w.Click(kInsertCheck);
  RECT r{};
  GetClientRect(w.Item(kInsertPicture), &r);
  // The middle of the picture is used, so the test does not depend on its size. Moving the pointer
  // to a corner of the page then brings back the normal picture.
  zv::ui::Hover(w.Item(kInsertPicture), POINT{r.right / 2, r.bottom / 2});
  RedrawWindow(w.Page(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(w.tab->PictureShown(Section::kInsert), 50440u);
  zv::ui::Hover(w.Page(), POINT{2, 2});
  RedrawWindow(w.Page(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(w.tab->PictureShown(Section::kInsert), 50441u);
}

// ---- Snapshots -------------------------------------------------------------------------------

TEST(PublishingSnapshots, Sections) {
  {
    World w;
    ASSERT_TRUE(w.Open());
    w.Snapshot("default");
  }
  {
    World w;
    w.Main()->Duplex.wFlags |= 1;
    ASSERT_TRUE(w.Open());
    w.Click(kCoverCheck);
    w.Click(kInsertCheck);
    w.Type(kInsertPages, "3, 7-9");
    w.Click(kChapterButton);
    w.Type(kChapterPages, "5, 20");
    w.Snapshot("sections-on");
  }
  {
    World w;
    w.pd.setup.bPdlId = 4;
    ASSERT_TRUE(w.Open());
    EXPECT_FALSE(w.Enabled(kTabKindLabel));
    w.Snapshot("disabled");
    // The label is checked again because taking the snapshot must not enable it.
    EXPECT_FALSE(w.Enabled(kTabKindLabel));
  }
  {
    World w;
    w.pd.wLanguage = 0x040D;
    ASSERT_TRUE(w.Open());
    w.Snapshot("right-to-left");
  }
  {
    // A newer model family (device class 3, family 62): the back-cover
    // tray list shows.
    World w;
    ModelDataRecord* h = w.pd.GetModelHeader();
    ASSERT_NE(h, nullptr);
    // Device class 3 in bits 5-8 of +194.
    for (int bit = 5; bit <= 8; ++bit) w.pd.SetHeaderBit(194, bit, bit <= 6);
    // The loop above sets bits 5 and 6 and clears 7 and 8, so the four-bit field reads 1 + 2 = 3
    // whatever the model had there.
    w.pd.SetHeaderBit(198, 30, true);
    const WORD family = 62;
    std::memcpy(reinterpret_cast<BYTE*>(h) + 250, &family, 2);
    // Front and back covers are both on, so that there is a back cover for which a tray can be
    // chosen. The header and these flags are changed before Open, which lays the page out by them.
    w.Main()->Cover.dwFlags = 1 | 4;
    ASSERT_TRUE(w.Open());
    EXPECT_TRUE(w.Visible(kBackSource));
    EXPECT_EQ(w.Text(kCoverSourceLabel), "Front tray:");
    w.Snapshot("newer-family");
  }
}

}  // namespace

namespace {

// The controls come from different sections, so a section left out when the page is switched off
// shows up by its id.
TEST(PublishingAvailability, AnUnavailablePageDisablesEverySection) {
  pubtest::World w;
  w.pd.setup.bPdlId = 4;
  ASSERT_TRUE(w.Open());
  for (INT id : {publishing::kCoverCheck, publishing::kInsertCheck, publishing::kTabKind, publishing::kTabSettings,
                 publishing::kChapterPages, publishing::kTabKindLabel})
    EXPECT_FALSE(w.Enabled(id)) << id;
  EXPECT_TRUE(w.tab->SectionOff(publishing::Section::kTab));
}

}  // namespace

// ---- Windows 2000 and the sheet procedure's nesting bound ------------------------------------

TEST(PublishingPage, WindowsTwoThousandMakesThePageEditable) {
  struct Case {
    const char* os;
    bool write;
    BYTE pageMode;
    bool editable;
  };
  // On 5.0 the page is editable even without write access. On the later systems it takes write
  // access or page mode 1, and either is enough.
  const Case cases[] = {{"5.0.2195", false, 0, true},    {"5.1.2600", false, 0, false},
                        {"10.0.19045", false, 0, false}, {"10.0.19045", true, 0, true},
                        {"10.0.19045", false, 1, true},  {"5.0.2195", true, 0, true}};
  for (const Case& c : cases) {
    // The page mode is a BYTE and would be printed as a character without the cast to int.
    SCOPED_TRACE(testing::Message() << c.os << " write " << c.write << " page mode " << int(c.pageMode));
    // The version is set before the World is built, so that the page sees it from its creation on.
    zv::settings::Set("OsVersion", c.os);
    World w;
    w.pd.bWrite = c.write;
    w.manager.bPageMode = c.pageMode;
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(w.tab->IsEditable(), c.editable);
  }
  zv::settings::Clear("OsVersion");
}

namespace {

// The variable marks the child process: the parent names it when starting the child, and the sheet
// test passes its presence on to the loop.
constexpr char kSheetDebugChildEnv[] = "ZV_PUBLISHING_SHEET_DEBUG_CHILD";

}  // namespace

TEST(PublishingSheet, AChainLeadingBackToTheSheetEndsAtTheNestingBound) {
  World w;
  ASSERT_TRUE(w.Make());
  // The loop is installed on the sheet between Make and Open, so it is in place before the page is
  // opened.
  ASSERT_TRUE(tabtest::SheetLoop::Install(w.hSheet));
  ASSERT_TRUE(w.Open());
  tabtest::SheetLoop::Run(w.hSheet,
                          "MyPropSheetProc(_Publishing): Stack overflow!!!\n",
                          std::getenv(kSheetDebugChildEnv) != nullptr);
  w.tab->DeActivate(0);
}

TEST(PublishingSheet, TheNestingBoundWritesItsDebugLine) {
  // In a child the variable is set and the test skips itself, so a child never starts another one.
  if (std::getenv(kSheetDebugChildEnv)) GTEST_SKIP() << "parent process only";
  EXPECT_EQ(zvtest::RunDebugChild(kSheetDebugChildEnv, "PublishingSheet.AChainLeadingBack*"), 0);
}

// A model without chapter pages (its section hidden): a page whose chapter
// command switched the insert on left with the typed list; given a DEVMODE
// with the chapter insert off and no list, entering and leaving writes no
// list, as a new page over that DEVMODE does.
TEST(PublishingActivation, AChapterListOfAnEarlierDevModeIsNotWrittenIntoTheNext) {
  World w;
  w.pd.SetHeaderBit(214, 27, false);
  ASSERT_TRUE(w.Open());
  ASSERT_FALSE(w.Visible(kChapterPages));
  w.Click(kChapterButton);
  // The section is hidden and cannot be typed into, so the text is put into the edit control
  // directly.
  SetDlgItemTextA(w.Page(), kChapterPages, "444");
  ASSERT_TRUE(w.tab->DeActivate(0));
  ASSERT_EQ(w.Main()->ChapterInsert.wPages[0], 444) << "the page did not take the typed list";
  // The same memory stands in for a new DEVMODE: the option and the list are cleared behind the
  // page, and DevModeChanged then tells it of the change.
  w.Main()->ChapterInsert.dwFlags = 0;
  std::memset(w.Main()->ChapterInsert.wPages, 0, sizeof(w.Main()->ChapterInsert.wPages));
  w.tab->DevModeChanged(&w.pd);
  ASSERT_TRUE(w.tab->Activate(0));
  ASSERT_TRUE(w.tab->DeActivate(0));
  // The edit control held 444 when the page was left; if that text outlived the change, this
  // second leaving would write 444 back.
  EXPECT_EQ(w.Main()->ChapterInsert.wPages[0], 0);
}
