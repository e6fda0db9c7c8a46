// The Profile tab's sheet answers, its data set-up on a local printer and
// on connections of the spooler stand-in (the factory-default profile of a
// printer without profiles, the ports that make a connection's profiles
// its own), and the label and language queries of its texts.
#include "profile/profile_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "flat_test_printer.h"
#include "printer_data_model_test_support.h"
#include "printer_data_test_printers.h"
#include "framework/ui/ui_language.h"
#include "profile/app_profile_dlg.h"
#include "profile/control_set_profil.h"
#include "profile/profile_devmode.h"
#include "profiles/jtprofzvp.h"
#include "tab_ui_manager.h"
#include "profile_test_printer.h"
#include "vtable_slots.h"

namespace {
using profiletest::CPagePrinterData;
using profiletest::ProfilePageTest;
using profiletest::kModelPrinter;
using profiletest::kModelDriver;

TEST_F(ProfilePageTest, AFirstSetUpMakesTheFactoryDefaultProfile) {
  ASSERT_TRUE(Bind(kModelPrinter));
  // The set-up needs both the DEVMODE and the main private block, so their absence stops the test
  // here and does not show up later as a failed set-up.
  ASSERT_NE(pd.GetDevModeW(), nullptr);
  ASSERT_NE(pd.GetMainPrivateData(), nullptr);
  EXPECT_EQ(Page().InitProfileData(nullptr, true), 1);
  EXPECT_TRUE(Page().IsInitialized());
  EXPECT_EQ(Page().GetProfileCount(), 1u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Factory Default"}));
  ProfileListNode* pNode = Page().GetStore()->FindProfile("Factory Default");
  ASSERT_NE(pNode, nullptr);
  EXPECT_STREQ(pNode->strProfileInfo, "The settings the printer came with");
  EXPECT_EQ(pNode->nProfileIcon, 0);
  EXPECT_EQ(pNode->rgbIconColor, 0u);
  // Number 0 belongs to the default profile. The hidden-profile check at the end of this test
  // relies on it, because there a profile counts as unregistered by this number.
  EXPECT_EQ(pNode->nProfRegNum, 0);
  EXPECT_FALSE(Page().IsClient());
  EXPECT_TRUE(Page().IsServerStore());
  EXPECT_TRUE(Page().IsOutsideExplorer());
  EXPECT_NE(Page().GetTemplate(), 0) << "chosen by the UI language";
  EXPECT_EQ(Page().GetCodePage(), 1252u);
  EXPECT_EQ(Page().GetPrinter(), INVALID_HANDLE_VALUE) << "outside Explorer the page has no printer handle";
  // The set-up answers 1 again although there is nothing left to do. The count after it is the
  // real check: a repeated call must not add a second default profile.
  EXPECT_EQ(Page().InitProfileData(nullptr, true), 1) << "a second set-up changes nothing";
  EXPECT_EQ(Page().GetProfileCount(), 1u);

  // The stored list: one record, written for the next page.
  CPagePrinterData otherData;
  // This page has its own printer data and shares only the printer with the first one. A count of
  // 1 shows that its set-up does not add another default beside the stored one.
  CControlSetProfil other{nullptr};
  ASSERT_TRUE(BindData(otherData, other, kModelPrinter));
  ASSERT_EQ(other.GetPage()->InitProfileData(nullptr, true), 1);
  EXPECT_EQ(other.GetPage()->GetProfileCount(), 1u);
  EXPECT_TRUE(other.GetPage()->IsProfileAvailable("Factory Default"));
  EXPECT_FALSE(other.GetPage()->IsProfileAvailable("Landscape"));
  EXPECT_FALSE(other.GetPage()->IsProfileAvailable(nullptr));

  // While the setup record hides unregistered profiles, the default one
  // (registration number 0) is not offered.
  otherData.GetPrinterSetup()->dwProfileFlags |= 1;
  // No set-up runs between setting the flag and this call, so the answer must come from the setup
  // record as it is now and not from a state kept since the list was read.
  EXPECT_FALSE(other.GetPage()->IsProfileAvailable("Factory Default"));
  otherData.GetPrinterSetup()->dwProfileFlags &= ~1u;
}

// A user's first open makes the user's profile values and saves the
// printer's default DEVMODE, which the printer data makes its current one
// while saving it: the settings the page was opened with are put back, and
// the page works on the printer data's DEVMODE.
TEST_F(ProfilePageTest, AUsersFirstOpenKeepsTheSettingsThePageWasOpenedWith) {
  // The printer data is set up by hand here because the sheet's DEVMODE has to be in place before
  // the collection, and through it the page, gets to see the printer data.
  ASSERT_TRUE(pd.Setup(nullptr, kModelPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  // This is a precondition: with the user's values already made, the set-up would not go through
  // the first-open save that this test is about.
  ASSERT_FALSE(pd.UserKeyExists(true)) << "the user's first open";
  std::vector<BYTE> opened = zvtest::MainDevMode();
  auto* dm = reinterpret_cast<DEVMODEW*>(opened.data());
  // Landscape and 7 copies mark the sheet's settings, so that they can be told from the driver's
  // default both in the current DEVMODE and in the stored one.
  dm->dmOrientation = DMORIENT_LANDSCAPE;
  dm->dmCopies = 7;
  ASSERT_TRUE(pd.SetCurrentDevModeWForTest(opened.data(), opened.size()));
  coln.SetPrinterData(&pd);
  ASSERT_EQ(Page().InitProfileData(nullptr, true), 1);
  EXPECT_TRUE(pd.UserKeyExists(true)) << "the user's values were made";
  // The pointer is fetched after the set-up, because the printer data makes another DEVMODE
  // current while it saves and an earlier pointer could refer to a replaced buffer.
  const DEVMODEW* now = pd.GetDevModeW();
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(now->dmCopies, 7);
  // dmSize plus dmDriverExtra is the length of the whole DEVMODE, so this shows that the private
  // part came back at its full length along with the public fields.
  EXPECT_EQ(static_cast<size_t>(now->dmSize) + now->dmDriverExtra, opened.size());
  EXPECT_EQ(Page().GetProfileCount(), 1u) << "the factory default profile";
  // The factory default the user's first open stored is the driver's own
  // default, not the settings of this sheet.
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
  ASSERT_TRUE(OpenPrinterW(kModelPrinter, &h, &defaults));
  // The extra 4096 bytes leave room for a stored DEVMODE longer than the opened one; with too
  // small a buffer the read would end in ERROR_MORE_DATA and the copies would not be compared.
  std::vector<BYTE> stored(opened.size() + 4096);
  DWORD type = 0, cb = 0;
  const DWORD rc = GetPrinterDataA(h, "ZVP_0000_Default DevMode", &type, stored.data(),
                                   static_cast<DWORD>(stored.size()), &cb);
  ClosePrinter(h);
  // The copies are compared only when the value was read and holds at least a full DEVMODEW, so
  // the cast does not look at bytes that were not returned.
  if (rc == ERROR_SUCCESS && cb >= sizeof(DEVMODEW)) {
    EXPECT_NE(reinterpret_cast<const DEVMODEW*>(stored.data())->dmCopies, 7);
  }
}

// Two stages of missing data give the same answer: no printer data at all, and printer data that
// was never set up and so has no DEVMODE. In both the page stays uninitialized, and asking it for
// a profile is answered with false.
TEST_F(ProfilePageTest, APageWithoutSettingsIsNotSetUp) {
  CControlSetProfil lone{nullptr};
  EXPECT_EQ(lone.GetPage()->InitProfileData(nullptr, true), 0) << "no printer data";
  CPagePrinterData unbound;
  lone.SetPrinterData(&unbound);
  EXPECT_EQ(lone.GetPage()->InitProfileData(nullptr, true), 0) << "no DEVMODE";
  EXPECT_FALSE(lone.GetPage()->IsInitialized());
  EXPECT_FALSE(lone.GetPage()->IsProfileAvailable("Factory Default"));
}

// In these rows client and share port exclude each other: a connection either keeps its own store
// or is treated as a share port. The port's text alone decides, since server, printer and driver
// are the same in each round.
TEST_F(ProfilePageTest, ConnectionPortsDecideWhoseProfilesTheyAre) {
  struct Case {
    const char* name;
    const char16_t* port;
    bool client;
    bool sharePort;
  } cases[] = {
      {"a printer port: the client's own store", u"LPT1:", true, false},
      {"an http port", u"http://printer.example/ipp", false, true},
      {"an ipp port", u"ipp://printer.example/", false, true},
      {"a share port", u"\\\\other\\queue", false, true},
      {"HTTP in capitals is not an http port", u"HTTP://printer.example/", true, false},
  };
  const std::u16string server = u"srv2";
  const std::u16string printer = u"Web Laser";
  const std::u16string connection = u"\\\\srv2\\Web Laser";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round uses the same connection name with another port, so the connection of the round
    // before has to go first.
    zv::spooler::DeletePrinter(std::u16string_view(connection));
    ASSERT_TRUE(zv::spooler::AddConnection(server, printer, kModelDriver, c.port));
    CPagePrinterData data;
    CControlSetProfil owner{nullptr};
    ASSERT_TRUE(BindData(data, owner, connection.c_str()));
    ASSERT_EQ(owner.GetPage()->InitProfileData(nullptr, false), 1);
    EXPECT_EQ(owner.GetPage()->IsClient(), c.client);
    EXPECT_EQ(owner.GetPage()->IsSharePort(), c.sharePort);
    // A share port's key name is the connection name with each backslash turned into a comma, as a
    // registry key name cannot hold a backslash: "\\srv2\Web Laser" becomes ",,srv2,Web Laser". A
    // client keeps the connection name as it is.
    EXPECT_EQ(std::u16string(owner.GetPage()->GetKeyName()),
              c.sharePort ? u",,srv2,Web Laser" : connection);
  }
  // The loop deletes only at the start of a round, so the connection of the last round is removed
  // here.
  zv::spooler::DeletePrinter(std::u16string_view(connection));
}

TEST_F(ProfilePageTest, AClientSwitchesToItsOwnStore) {
  const std::u16string connection = u"\\\\srv3\\Own Laser";
  // The port "LPT1:" is what makes this connection a client, as in the port test above. With an
  // http or share port the page would not have a store of its own to switch to.
  ASSERT_TRUE(zv::spooler::AddConnection(u"srv3", u"Own Laser", kModelDriver, u"LPT1:"));
  CPagePrinterData data;
  CControlSetProfil owner{nullptr};
  ASSERT_TRUE(BindData(data, owner, connection.c_str()));
  ApiControlSetProfil& page = *owner.GetPage();
  ASSERT_EQ(page.InitProfileData(nullptr, true), 1);
  ASSERT_TRUE(page.IsClient());
  ASSERT_TRUE(page.IsServerStore());
  EXPECT_EQ(page.GetProfileCount(), 0u) << "a client does not write the server's list";
  EXPECT_FALSE(page.MayDragProfiles()) << "the server's shared profiles are not reordered";

  // To the user's store, empty: the default profile is made there.
  page.SetServerStoreMark(false);
  EXPECT_FALSE(page.SwitchProfileStore());
  EXPECT_EQ(page.GetProfileCount(), 1u);
  EXPECT_TRUE(page.MayDragProfiles()) << "the user's own profiles are";
  DWORD count = 0;
  // cb is both input and output: it gives the buffer's size and comes back with the value's size.
  // It is therefore set again before the second read further down.
  DWORD cb = sizeof(count);
  ASSERT_TRUE(data.GetUserReg(kProfileCountValue, &count, &cb));
  EXPECT_EQ(count, 1u);
  // The list head is an entry without a profile, so the first profile is the one behind it. With
  // one profile stored, the node after that must be null.
  ProfileListNode* pHead = page.GetStore()->GetListHead();
  ASSERT_TRUE(pHead && pHead->pNext);
  EXPECT_STREQ(pHead->pNext->strProfileName, "Factory Default");
  EXPECT_EQ(pHead->pNext->pNext, nullptr);

  // A second profile, then back and forth: the stored list is read again
  // in order and nothing is written.
  const ProfileTableRecord r = [] {
    // The record starts as all zeros, so the fields not set here, such as the icon and its color,
    // have defined values when the profile is saved.
    ProfileTableRecord x{};
    std::strcpy(x.szName, "Mine");
    x.nRegNum = 1;
    return x;
  }();
  ASSERT_NE(page.GetStore()->AddProfile(&r, 1), nullptr);
  // The new profile has to be saved before the stores are switched, because the switch reads the
  // stored list again and a profile that exists only in memory would be lost.
  ASSERT_TRUE(page.GetStore()->SaveProfiles());
  page.SetServerStoreMark(true);
  EXPECT_TRUE(page.SwitchProfileStore());
  page.SetServerStoreMark(false);
  EXPECT_FALSE(page.SwitchProfileStore());
  EXPECT_EQ(page.GetProfileCount(), 2u);
  // Indexes count from 0 without the list head, so "Factory Default" is 0 and "Mine", added after
  // it, is 1. This shows that the order survived the way through storage.
  EXPECT_EQ(page.GetStore()->GetProfileIndex("Mine"), 1);
  cb = sizeof(count);
  ASSERT_TRUE(data.GetUserReg(kProfileCountValue, &count, &cb));
  EXPECT_EQ(count, 2u);
  zv::spooler::DeletePrinter(std::u16string_view(connection));
}

TEST_F(ProfilePageTest, ProfilesOfAnotherModel) {
  ASSERT_TRUE(Bind(kModelPrinter));
  ASSERT_EQ(Page().InitProfileData(nullptr, false), 1);
  // The version is taken from the bound printer's own DEVMODE, so the first check differs from the
  // second only in the version and from the third only in the name.
  const WORD version = pd.GetDevModeW()->dmDriverVersion;
  EXPECT_FALSE(Page().IsOtherModelProfile("Morvade ZV-C4535 Profile", version));
  // The sum is an int and has to be cut back to the 16 bits of dmDriverVersion.
  EXPECT_TRUE(Page().IsOtherModelProfile("Morvade ZV-C4535 Profile", static_cast<WORD>(version + 1)))
      << "another driver version, whatever the name";
  EXPECT_TRUE(Page().IsOtherModelProfile("Morvade ZV-M2130", version));
  EXPECT_TRUE(Page().IsOtherModelProfile("morvade zv-c4535 profile", version)) << "names compare with case";
  CControlSetProfil lone{nullptr};
  // The same name gave true on the page that was set up. Without a set-up there is no model to
  // compare with, and the page then treats no profile as foreign.
  EXPECT_FALSE(lone.GetPage()->IsOtherModelProfile("Morvade ZV-M2130", version)) << "a page not set up";
  EXPECT_FALSE(ApiControlSetProfil::IsWinNT4());
}

// These answers need neither a printer nor a collection, so the page is used on its own. They are
// fixed values that the tab's host relies on, for example to place the page among the others.
TEST(ProfilePage, SheetAnswersAndSlotOrder) {
  ApiControlSetProfil page;
  EXPECT_EQ(page.GetVersion(), 2);
  EXPECT_EQ(page.GetPageOrder(), 2500);
  EXPECT_EQ(page.GetTabId(), 11u);
  EXPECT_EQ(page.GetPrivateDataId(), 0u);
  EXPECT_EQ(std::u16string(page.GetTabName()), u"Profile");
  SIZE extent{};
  page.GetDefaultExtent(&extent);
  EXPECT_EQ(extent.cx, 155);
  EXPECT_EQ(extent.cy, 150);
  page.SetPosition(3, 4);
  page.SetPageIndex(7, 8);
  EXPECT_EQ(page.GetPageIndex(), 7);
  EXPECT_EQ(page.GetSubIndex(), 8);
  // The byte starts at 9 so that the 0 afterwards proves that GetPageData wrote it.
  BYTE bHandle = 9;
  EXPECT_EQ(page.GetPageData(&bHandle), 103u);
  EXPECT_EQ(bHandle, 0);
  EXPECT_TRUE(page.IsEnabled());
  EXPECT_TRUE(page.IsChanged());
  EXPECT_TRUE(page.CanApply());
  EXPECT_TRUE(page.IsStackable());
  page.SetState(5);
  EXPECT_EQ(page.GetState(), 5);
  BYTE buf[4] = {};
  EXPECT_EQ(page.GetPluginData(5, buf, 4), -1);
  EXPECT_EQ(page.SetPluginData(5, buf, 4), -1);
  EXPECT_TRUE(page.OnApply());
  EXPECT_TRUE(page.CheckControlAccess(nullptr));
  EXPECT_EQ(page.GetSettingNodes(), nullptr);
  WCHAR wide[260];
  char narrow[260];
  // The wide buffer is required: without it the call fails even though a narrow buffer is given.
  // With both buffers present the same string loads.
  EXPECT_FALSE(page.LoadResString(1940, nullptr, narrow));
  EXPECT_TRUE(page.LoadResString(1940, wide, narrow));

  using S = CApiModuleControlSet;
  // A caller that holds only the interface reaches these methods by their place in the vtable.
  // Inserting, removing or reordering a virtual method in CApiModuleControlSet would make such a
  // caller run the wrong one, so new methods must not go between these.
  zv::test::ExpectConsecutiveSlots(
      {ZV_SLOT_OF(S, GetVersion),      ZV_SLOT_OF(S, GetPageOrder),      ZV_SLOT_OF(S, GetTabId),
       ZV_SLOT_OF(S, GetPrivateDataId), ZV_SLOT_OF(S, GetTabName),       ZV_SLOT_OF(S, GetSize),
       ZV_SLOT_OF(S, GetDefaultExtent), ZV_SLOT_OF(S, SetPosition),      ZV_SLOT_OF(S, SetPageIndex),
       ZV_SLOT_OF(S, GetPageIndex),     ZV_SLOT_OF(S, GetSubIndex),      ZV_SLOT_OF(S, GetPageData),
       ZV_SLOT_OF(S, SetExpanded),      ZV_SLOT_OF(S, IsEnabled),        ZV_SLOT_OF(S, Show),
       ZV_SLOT_OF(S, Activate),         ZV_SLOT_OF(S, DeActivate),       ZV_SLOT_OF(S, IsChanged),
       ZV_SLOT_OF(S, CanApply),         ZV_SLOT_OF(S, SetUIManager),     ZV_SLOT_OF(S, GetUIManager),
       ZV_SLOT_OF(S, DevModeChanged),   ZV_SLOT_OF(S, OnCollectionNotify), ZV_SLOT_OF(S, IsStackable),
       ZV_SLOT_OF(S, SetState),         ZV_SLOT_OF(S, GetState),         ZV_SLOT_OF(S, GetPluginData),
       ZV_SLOT_OF(S, SetPluginData),    ZV_SLOT_OF(S, OnApply),          ZV_SLOT_OF(S, CheckControlAccess),
       ZV_SLOT_OF(S, Lock),             ZV_SLOT_OF(S, Unlock),           ZV_SLOT_OF(S, GetSettingNodes),
       ZV_SLOT_OF(S, LoadResString)},
      2);
  // An override has to sit in the slot of the method it replaces. If its signature drifted from
  // the interface's, it would become a new virtual method in another slot and the host would go on
  // calling the base version.
  EXPECT_EQ(zv::test::SlotOf(&ApiControlSetProfil::LoadResString), zv::test::SlotOf(&S::LoadResString));
  EXPECT_EQ(zv::test::SlotOf(&ApiControlSetProfil::GetTabId), zv::test::SlotOf(&S::GetTabId));
}

// Languages that write the mnemonic as "(&P)" lose four characters from the "(&" on, so
// "Pro(&P)file" becomes "Pro" plus "file". The others lose the first "&" only, whatever follows
// it: "Save && &Close" turns into "Save & &Close". The language is judged by its primary part,
// which for 0x0411 is 17.
TEST(ProfilePage, MnemonicsLeaveTheirLabels) {
  struct Case {
    WORD lang;
    const char* label;
    const char* stripped;
  } cases[] = {
      {0x0411, "Profile(&P)", "Profile"},
      {0x0411, "Pro(&P)file", "Profile"},
      {0x0411, "&Profile", "&Profile"},  // no "(&": left as it is
      {0x0411, "Tail(&", "Tail"},       // what is left of the four characters
      {0x0804, "A(&B)", "A(B)"},        // primary 4: the first "&" goes
      {0x00C0, "A(&B)", "A"},           // Simplified Chinese (192)
      {0x0409, "&Save && Close", "Save && Close"},
      {0x0409, "Save && &Close", "Save & &Close"},
      {0x0407, "No mnemonic", "No mnemonic"},
      {0x0401, "(&A)rabic", "rabic"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " " + std::to_string(c.lang));
    ApiControlSetProfil page;
    page.SetLanguageForTest(c.lang);
    char label[260] = {};
    std::strcpy(label, c.label);
    page.StripMnemonic(label);
    EXPECT_STREQ(label, c.stripped);
  }
  ApiControlSetProfil page;
  // A null label must simply be ignored; there is nothing to check but that the call returns.
  page.StripMnemonic(nullptr);
  // The buffer is filled to its last byte and has no terminator, so a method that looked for the
  // end of the string would run past it. Of the 259 bytes taken one "&" is removed as the
  // mnemonic, which leaves 258.
  char full[260];
  std::memset(full, '&', sizeof(full));
  page.StripMnemonic(full);  // 259 bytes are taken, then terminated
  EXPECT_EQ(std::strlen(full), 258u);
}

// The application list's tip and column labels: the mnemonic mark by the
// language, then the ellipsis; the lock icon's shift by language.
TEST(AppProfileList, LabelStrippersAndIconOffsets) {
  // Where the page's own StripMnemonic drops the first "&" in any place, this one leaves an "&"
  // before a space alone and then looks no further. TrimEllipsis cuts the end of the text,
  // including a lone "?", while for right-to-left languages it takes out the "..." wherever it
  // stands, as in "ersian...?", which becomes "ersian?".
  struct Case {
    WORD lang;
    std::u16string label;
    std::u16string stripped;  // the mark removed
    std::u16string trimmed;   // and the ellipsis
  } cases[] = {
      {0x0411, u"Name(&N)", u"Name", u"Name"},
      {0x0411, u"Unlock(&U)...", u"Unlock...", u"Unlock"},
      {0x0411, u"&Name", u"&Name", u"&Name"},  // no "(&": unchanged
      {0x0412, u"Tail(&", u"Tail", u"Tail"},  // what is left of the four characters
      {0x0401, u"Open(&O)...", u"Open...", u"Open"},  // right to left: the "..." goes
      {0x0429, u"(&P)ersian...?", u"ersian...?", u"ersian?"},
      {0x0409, u"&Unlock...", u"Unlock...", u"Unlock"},
      {0x0409, u"A&&B&C", u"A&B&C", u"A&B&C"},  // the first "&&" only
      {0x0409, u"Save & Close", u"Save & Close", u"Save & Close"},  // "&" before a space stays
      {0x0409, u"Save & &Close", u"Save & &Close", u"Save & &Close"},  // only the first "&" is looked at
      {0x0407, u"Kein Zeichen?", u"Kein Zeichen?", u"Kein Zeichen"},
      {0x0409, u"Plain", u"Plain", u"Plain"},
      {0x0409, u"End&", u"End", u"End"},
  };
  for (const Case& c : cases) {
    // Narrowing the label character by character is enough for the trace because the labels are
    // plain ASCII.
    SCOPED_TRACE(std::string(c.label.begin(), c.label.end()) + " " + std::to_string(c.lang));
    // The zeroed buffer supplies the terminator, since std::copy writes only the characters of the
    // label.
    WCHAR text[261] = {};
    std::copy(c.label.begin(), c.label.end(), text);
    CAppProfileDlg::StripMnemonic(text, c.lang);
    EXPECT_EQ(std::u16string(text), c.stripped);
    // This works on the text already stripped above, so the third column is the result of both
    // steps in the order mark, then ellipsis.
    zv::ui::TrimEllipsis(text, c.lang);
    EXPECT_EQ(std::u16string(text), c.trimmed);
  }
  CAppProfileDlg::StripMnemonic(nullptr, 0x0409);
  // Only Arabic (0x0401) and Hebrew (0x040d) get a vertical shift. Persian (0x0429) is trimmed
  // like a right-to-left language above, yet its icon is not moved.
  struct Offset {
    WORD lang;
    LONG dx, dy;
  } offsets[] = {{0x0401, -100, 1}, {0x040d, -100, 1}, {0x0408, -20, 0}, {0x0412, -20, 0}, {0x0413, -15, 0},
                 {0x0416, -10, 0},  {0x0419, -30, 0},  {0x0409, 0, 0},   {0x0429, 0, 0}};
  for (const Offset& o : offsets) {
    const POINT p = CAppProfileDlg::LockIconOffset(o.lang);
    EXPECT_EQ(p.x, o.dx) << o.lang;
    EXPECT_EQ(p.y, o.dy) << o.lang;
  }
}

// Letter case does not matter, a bare file name is enough, and a null path counts as an unknown
// program (0). The path with "explorer.exe" as a folder gives 1, so the name is looked for in the
// whole path and is tried before the others.
TEST(ProfilePage, HostProgramsByTheirFile) {
  struct Case {
    const char16_t* path;
    INT kind;
  } cases[] = {
      {u"C:\\Windows\\explorer.exe", 1},  {u"C:\\Windows\\EXPLORER.EXE", 1},
      {u"C:\\Office\\Excel.exe", 2},       {u"C:\\Browser\\chrome.exe", 3},
      {u"C:\\Windows\\notepad.exe", 0},    {u"C:\\explorer.exe\\excel.exe", 1},
      {u"C:\\OFFICE\\EXCEL.EXE", 2},
      {u"explorer.exe", 1},                 {nullptr, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(HostProcessKindOf(c.path), c.kind);
}

}  // namespace

namespace {

// The override language counts only while its flag is set and neither the UI language nor the
// page's language rules it out. If one does, the flag is cleared and the UI language is returned,
// not the page's: UI 0x0409 with the page in 0x042A gives 0x0409.
TEST(ProfilePage, SettingsLanguageAndWesternLanguages) {
  struct Case {
    WORD ui;         // the printer data's UI language
    WORD page;       // the page's language
    BYTE override;   // the setup record's override flag
    WORD expected;
    BYTE overrideAfter;
  } cases[] = {
      {0x0409, 0x0409, 1, 0x0412, 1},  // the override language
      {0x0409, 0x0409, 0, 0x0409, 0},
      {0x0407, 0x0407, 1, 0x0412, 1},
      {0x0411, 0x0409, 1, 0x0411, 0},  // Japanese UI: flag cleared, UI language
      {0x040D, 0x0409, 1, 0x040D, 0},  // Hebrew
      {0x0409, 0x042A, 1, 0x0409, 0},  // the page in Vietnamese (42)
      {0x0409, 0x0408, 1, 0x0409, 0},  // the page in Greek (8)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ui) + " " + std::to_string(c.page));
    // Each row needs fresh printer data, because the call under test may change the flag in the
    // setup record.
    mdtest::CTestPrinterData data;
    data.UseSetup();
    data.wLanguage = c.ui;
    data.setup.bUserSetChange = c.override;
    data.setup.dwUserLangID = 0x0412;
    CControlSetProfil owner{nullptr};
    owner.SetPrinterData(&data);
    owner.GetPage()->SetLanguageForTest(c.page);
    EXPECT_EQ(owner.GetPage()->GetSettingsLanguage(), c.expected);
    // Asking for the language is not a plain read: it can clear the override flag in the shared
    // setup record, and then later callers see no override either.
    EXPECT_EQ(data.setup.bUserSetChange, c.overrideAfter);
  }
  ApiControlSetProfil lone;
  // 3081 is 0x0C09, a fixed fallback for a page that has no printer data to ask; its primary
  // language is 9, the same as that of 0x0409.
  EXPECT_EQ(lone.GetSettingsLanguage(), 3081) << "without a collection";

  // The whole language identifier counts, not just its primary part: 0x040C is in the set but
  // 0x0C0C is not, and 0x0416 is but 0x0816 is not, though each pair shares a primary language.
  const std::pair<WORD, bool> western[] = {{0x0407, true},  {0x0409, true},  {0x040A, true},  {0x0410, true},
                                           {0x0413, true},  {0x040C, true},  {0x0C0C, false}, {0x0416, true},
                                           {0x0816, false}, {0x0411, false}, {0x0419, false}};
  for (const auto& [lang, expected] : western) {
    mdtest::CTestPrinterData data;
    data.wLanguage = lang;
    CControlSetProfil owner{nullptr};
    owner.SetPrinterData(&data);
    EXPECT_EQ(owner.GetPage()->IsWesternLanguage(), expected) << std::hex << lang;
  }
}

}  // namespace

namespace {

// The first half checks what the selection leaves in the page and in the setup record; the second
// half checks the choice itself through ChooseProfileTemplate.
TEST(ProfilePage, TemplateAndCodePageByLanguage) {
  struct Case {
    const char* name;
    WORD ui;
    BYTE override;
    WORD overrideLang;
    WORD lang;      // the page's language after
    BYTE overrideAfter;
  } cases[] = {
      {"Japanese: the override is cleared", 0x0411, 1, 0x0409, 0x0411, 0},
      {"German with the Korean override", 0x0407, 1, 0x0412, 0x0412, 1},
      {"Hebrew", 0x040D, 0, 0, 0x040D, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mdtest::CTestPrinterData data;
    data.UseSetup();
    data.wLanguage = c.ui;
    data.setup.bUserSetChange = c.override;
    data.setup.dwUserLangID = c.overrideLang;
    CControlSetProfil owner{nullptr};
    owner.SetPrinterData(&data);
    // The selection settles the page's language by the override rule. With German as UI language,
    // the flag set and 0x0412 as override, the page ends on 0x0412 and the flag stays; a Japanese
    // UI clears the flag and keeps 0x0411.
    owner.GetPage()->SelectTemplateAndCodePage();
    EXPECT_EQ(owner.GetPage()->GetLanguage(), c.lang);
    EXPECT_EQ(data.setup.bUserSetChange, c.overrideAfter);
  }
  // Major versions: 5 (before Vista), 6, 10.
  struct Row {
    // The template depends on all four inputs. Language 9 gets 11904 on version 6 and 11124 on
    // version 5, or 11912 there when narrow, and language 7 falls back to 11124 when it is not
    // western. Languages 18 and 193 share 11909 on version 10 but keep code pages 949 and 950, so
    // a template does not tell the code page.
    BYTE primary;
    bool narrow;
    DWORD major;
    bool western;
    ProfileTemplateChoice expected;
  } rows[] = {
      {17, false, 10, false, {11911, 932, false}},  {18, false, 10, false, {11909, 949, false}},
      {18, false, 6, false, {11910, 949, false}},   {13, false, 10, false, {11908, 1255, true}},
      {1, false, 10, false, {11908, 1256, true}},   {41, true, 10, false, {11908, 1256, true}},
      {9, false, 6, true, {11904, 1252, false}},    {9, false, 5, true, {11124, 1252, false}},
      {9, true, 5, true, {11912, 1252, false}},     {7, false, 10, true, {11904, 1252, false}},
      {7, false, 10, false, {11124, 1252, false}},  {25, false, 10, false, {11124, 1251, false}},
      {192, false, 10, false, {11907, 936, false}}, {193, false, 10, false, {11909, 950, false}},
      {193, false, 6, false, {11906, 950, false}},  {42, true, 10, false, {11912, 1258, false}},
      {27, false, 10, false, {11124, 852, false}},  {30, false, 10, false, {11124, 874, false}},
  };
  // The version and the flags are passed in as arguments, so the rows for older systems can be
  // checked on whatever system runs the test.
  for (const Row& r : rows) {
    const ProfileTemplateChoice c = ChooseProfileTemplate(r.primary, r.narrow, r.major, r.western);
    // The primary language is converted to int for the message, because a BYTE would be printed as
    // a character.
    EXPECT_EQ(c.wTemplate, r.expected.wTemplate) << int(r.primary) << " " << r.major;
    EXPECT_EQ(c.nCodePage, r.expected.nCodePage) << int(r.primary);
    EXPECT_EQ(c.bRightToLeft, r.expected.bRightToLeft) << int(r.primary);
  }
}

TEST(ProfilePage, BitmapOffsetsAndModelGeneration) {
  // The offset centers a bitmap: half of the spare room, rounded down and never less than 1. 50
  // and 40 give 10 / 2 = 5, 50 and 47 give 3 / 2 = 1, and both 50 and 49 (half of 1) and a bitmap
  // larger than its field end at 1.
  EXPECT_EQ(BitmapOffset(50, 48), 1);
  EXPECT_EQ(BitmapOffset(50, 40), 5);
  EXPECT_EQ(BitmapOffset(50, 60), 1);
  EXPECT_EQ(BitmapOffset(50, 49), 1);
  EXPECT_EQ(BitmapOffset(50, 47), 1);

  // The generation is not one simple threshold: in class 3, 62 and 71 count as new while 61 and 70
  // do not. The class matters as well, since 71 is not new in class 2.
  struct Case {
    DWORD modelClass;  // header +194 bits 5-8
    WORD generation;   // header +250, read with +198 bit 30
    bool expected;
  } cases[] = {{3, 70, false}, {3, 71, true}, {3, 62, true}, {3, 61, false}, {2, 71, false}, {5, 90, true}};
  for (const Case& c : cases) {
    mdtest::ModelImage image;
    const size_t h = image.AddHeader();
    // The class sits in bits 5 to 8 of its field, so class 3 is written as 3 << 5 = 96.
    image.Put<DWORD>(h + 194, c.modelClass << 5);
    // This bit has to be set for the generation to be read from the header; it is set in all the
    // rows, so they differ only in class and generation.
    image.Put<DWORD>(h + 198, 1u << 30);
    image.Put<WORD>(h + 250, c.generation);
    mdtest::CTestPrinterData data;
    data.UseImage(image);
    CControlSetProfil owner{nullptr};
    owner.SetPrinterData(&data);
    EXPECT_EQ(owner.GetPage()->IsNewGenerationModel(), c.expected) << c.modelClass << " " << c.generation;
  }
  // Without printer data there is no model header to read, and the answer is false.
  CControlSetProfil lone{nullptr};
  EXPECT_FALSE(lone.GetPage()->IsNewGenerationModel());
}

}  // namespace

namespace {

// A stored profile made as the page's save makes it: its DEVMODE in the
// stored form, its printer values, and its record in the page's list.
class ProfileRestoreTest : public ProfilePageTest {
 protected:
  // The fixture's own set-up has to run first. The profile store and the list used by the helpers
  // below belong to the page, so it is bound and initialized before any test body runs; a failed
  // ASSERT here keeps the body from running.
  void SetUp() override {
    ProfilePageTest::SetUp();
    ASSERT_TRUE(Bind(kModelPrinter));
    ASSERT_EQ(Page().InitProfileData(nullptr, true), 1);
  }
  // The current DEVMODE with the changes, converted to the stored form.
  std::vector<BYTE> StoredDevMode(SHORT orientation, WORD wSizeIdx, WORD wBinIdx) {
    const DEVMODEW* cur = pd.GetDevModeW();
    // The changes go into a copy of the full length, dmSize plus dmDriverExtra, so the printer's
    // current DEVMODE stays as it was and can be compared with the profile later.
    std::vector<BYTE> dm(reinterpret_cast<const BYTE*>(cur),
                         reinterpret_cast<const BYTE*>(cur) + cur->dmSize + cur->dmDriverExtra);
    auto* p = reinterpret_cast<DEVMODEW*>(dm.data());
    p->dmOrientation = orientation;
    PDMAIN* m = ProfileMain(p, static_cast<DWORD>(dm.size()));
    EXPECT_NE(m, nullptr);
    // ASSERT cannot be used in a function that returns a value, so the failure is recorded above
    // and the null block is kept from being used here.
    if (!m) return dm;
    m->Paper.wDestPaperSizeIdx = wSizeIdx;
    m->wOutputBin = wBinIdx;
    // 77 and 0 are values the profile brings along. The apply test sets 5 and 1 on the printer's
    // side, so the result shows whose value was kept.
    m->QuickPrintControlIds[0] = 77;
    m->bIdTrackingUnlocked = 0;
    // The conversion comes last because it rewrites the fields set above in place: the model's own
    // size index turns into 1000 plus the paper code, which another model can understand.
    CProfileDevModeConverter(&pd, pd.GetModelHeader(), nullptr).ConvertDevMode(p, static_cast<DWORD>(dm.size()));
    return dm;
  }
  // A profile consists of values filed under its name and number and of a record in the list. Both
  // must carry the same number, or the page would find the record but not the values that belong
  // to it.
  void AddProfile(const char* name, INT nRegNum, const std::vector<BYTE>& devMode) {
    JTPROFZVP* pStore = Page().GetProfileStore();
    ASSERT_NE(pStore, nullptr);
    pStore->SetProfileValue(name, nRegNum, "Default DevMode", devMode.data(), static_cast<DWORD>(devMode.size()),
                            REG_BINARY);
    ProfileTableRecord record{};
    // Copying one byte less than the field holds keeps the terminator that the zeroed record
    // provides, even for a name that is too long.
    std::strncpy(record.szName, name, sizeof(record.szName) - 1);
    record.nRegNum = nRegNum;
    ASSERT_NE(Page().GetStore()->AddProfile(&record, 0), nullptr);
    ASSERT_TRUE(Page().GetStore()->SaveProfiles());
  }
  bool ReadValue(const char* name, std::vector<BYTE>* pData) {
    DWORD cb = 0;
    // The first call has no buffer and only asks for the size. A size of 0 means that there is no
    // such value, and pData is then left untouched, which lets the caller compare two absent
    // values as two empty vectors.
    pd.GetPrinterRegData(name, nullptr, &cb);
    if (cb == 0) return false;
    pData->assign(cb, 0);
    return pd.GetPrinterRegData(name, pData->data(), &cb);
  }
};

TEST_F(ProfileRestoreTest, AppliedProfileBecomesTheCurrentDevModeOnThisModelsIndexes) {
  const INT nSizes = pd.GetMDRecordCount(MD_SECTION_MEDIA_SIZE);
  const INT nBins = pd.GetMDRecordCount(MD_SECTION_OUTPUT_BIN);
  // The profile below uses size index 2, so the model needs at least three paper sizes.
  ASSERT_GT(nSizes, 2);
  // Bin 1 is preferred because a result of 0 could also come from a field that was never restored;
  // a model with a single bin leaves only 0.
  const WORD wBin = nBins > 1 ? 1 : 0;
  const std::vector<BYTE> stored = StoredDevMode(DMORIENT_LANDSCAPE, 2, wBin);
  const PDMAIN* sm = ProfileMain(reinterpret_cast<DEVMODEW*>(const_cast<BYTE*>(stored.data())),
                                 static_cast<DWORD>(stored.size()));
  ASSERT_NE(sm, nullptr);
  // The stored form must no longer hold the plain index 2. If it did, the check after applying
  // would pass without any conversion back.
  ASSERT_GT(sm->Paper.wDestPaperSizeIdx, 1000) << "stored as 1000 + paper code";
  AddProfile("Landscape", 1, stored);

  // This is the printer's live block, not a copy, so the two values written here are what the page
  // finds as current when it applies the profile.
  PDMAIN* cur = reinterpret_cast<PDMAIN*>(pd.GetMainPrivateData());
  cur->QuickPrintControlIds[0] = 5;
  cur->bIdTrackingUnlocked = 1;
  ASSERT_EQ(pd.GetDevModeW()->dmOrientation, DMORIENT_PORTRAIT);
  EXPECT_TRUE(Page().ApplyProfileDevMode(HKEY_LOCAL_MACHINE, "Landscape", 0, 1, true));
  // Both pointers are fetched again, because applying a profile replaces the current DEVMODE and
  // cur may no longer point into it.
  const DEVMODEW* dm = pd.GetDevModeW();
  const PDMAIN* m = reinterpret_cast<const PDMAIN*>(pd.GetMainPrivateData());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(m->Paper.wDestPaperSizeIdx, 2) << "the paper code back to this model's index";
  EXPECT_EQ(m->wOutputBin, wBin);
  EXPECT_EQ(m->QuickPrintControlIds[0], 5) << "the tile order stays the printer's";
  EXPECT_EQ(m->bIdTrackingUnlocked, 1) << "from the caller";

  // An unknown name is reported as false by both steps, the DEVMODE and the printer values,
  // because there is no record to take a number from.
  EXPECT_FALSE(Page().ApplyProfileDevMode(HKEY_LOCAL_MACHINE, "Nobody", 0, 0, true));
  EXPECT_FALSE(Page().RestoreProfilePrinterRegData(HKEY_LOCAL_MACHINE, "Nobody", 0, true));
}

TEST_F(ProfileRestoreTest, AStoredDevModeLargerThanItsBytesChangesNothing) {
  std::vector<BYTE> stored = StoredDevMode(DMORIENT_LANDSCAPE, 0, 0);
  // The header still states the old length, so dmSize plus dmDriverExtra is now 100 more than the
  // bytes stored.
  stored.resize(stored.size() - 100);  // dmDriverExtra now runs past the value
  AddProfile("Cut", 2, stored);
  const DEVMODEW* before = pd.GetDevModeW();
  // The bytes are copied because before points into the printer data's own buffer; comparing
  // through that pointer later could mean comparing the buffer with itself.
  const std::vector<BYTE> kept(reinterpret_cast<const BYTE*>(before),
                               reinterpret_cast<const BYTE*>(before) + before->dmSize + before->dmDriverExtra);
  // The result says only that the profile was found. The DEVMODE that does not fit its stored
  // bytes is skipped, and the comparison below shows that the current one is unchanged.
  EXPECT_TRUE(Page().ApplyProfileDevMode(HKEY_LOCAL_MACHINE, "Cut", 0, 0, true));
  const DEVMODEW* after = pd.GetDevModeW();
  ASSERT_EQ(static_cast<size_t>(after->dmSize + after->dmDriverExtra), kept.size());
  EXPECT_EQ(std::memcmp(after, kept.data(), kept.size()), 0);
}

// A profile's printer values go back only by the allow-list: a stored
// "FeatureSet1" or "Password" never becomes a printer value.
TEST_F(ProfileRestoreTest, OnlyTheProfileValuesOfTheListAreWrittenBack) {
  AddProfile("Values", 3, StoredDevMode(DMORIENT_PORTRAIT, 0, 0));
  JTPROFZVP* pStore = Page().GetProfileStore();
  // All bits set stands for a count that was never made. It must not reach the printer as a huge
  // number, so it is written back as 0.
  const DWORD unset = 0xFFFFFFFFu;
  pStore->SetProfileValue("Values", 3, "JtCPSCount", &unset, sizeof(unset), REG_BINARY);
  const char crafted[] = "crafted";
  pStore->SetProfileValue("Values", 3, "FeatureSet1", crafted, sizeof(crafted), REG_BINARY);
  pStore->SetProfileValue("Values", 3, "Password", crafted, sizeof(crafted), REG_BINARY);
  PRINTER_SETUP setup = *pd.GetPrinterSetup();
  setup.dwProfileFlags = 0x5A;
  pStore->SetProfileValue("Values", 3, "_Setup", &setup, sizeof(setup), REG_BINARY);
  const BYTE shortSetup[16] = {};
  pStore->SetProfileValue("Values", 3, "_Setup2", shortSetup, sizeof(shortSetup), REG_BINARY);
  std::vector<BYTE> before;
  // The printer may or may not have this value already. Its presence and its bytes are both kept,
  // so the check holds in either case.
  const bool bHadFeatureSet = ReadValue("FeatureSet1", &before);

  EXPECT_TRUE(Page().RestoreProfilePrinterRegData(HKEY_LOCAL_MACHINE, "Values", 0, true));
  std::vector<BYTE> v;
  ASSERT_TRUE(ReadValue("JtCPSCount", &v));
  ASSERT_EQ(v.size(), sizeof(DWORD));
  // The count starts at 1 so that the expected 0 can only come from the value that was read.
  DWORD count = 1;
  std::memcpy(&count, v.data(), sizeof(count));
  EXPECT_EQ(count, 0u) << "an unset count comes back as 0";
  ASSERT_TRUE(ReadValue("Setup", &v)) << "\"_Setup\" goes back as \"Setup\"";
  ASSERT_EQ(v.size(), sizeof(PRINTER_SETUP));
  PRINTER_SETUP back{};
  std::memcpy(&back, v.data(), sizeof(back));
  EXPECT_EQ(back.dwProfileFlags, 0x5Au);
  EXPECT_FALSE(ReadValue("Password", &v));
  std::vector<BYTE> after;
  EXPECT_EQ(ReadValue("FeatureSet1", &after), bHadFeatureSet);
  EXPECT_EQ(after, before) << "a module record is never a profile value";
  // The DEVMODE is filed among the profile's values too, but it goes back through
  // ApplyProfileDevMode and must not appear as a printer value.
  EXPECT_FALSE(ReadValue("Default DevMode", &v));
}

// Saving a local printer's profile walks its values: the "Jt" ones,
// "ZVColorData2" and "Setup" (as "_Setup") go into the profile, any other
// value does not; deleting the profile removes them again.
TEST_F(ProfileRestoreTest, ALocalPrintersValuesAreCopiedIntoTheProfileAndDeletedWithIt) {
  AddProfile("Snapshot", 4, StoredDevMode(DMORIENT_PORTRAIT, 0, 0));
  // The values get the lengths 8, 4, 2 and 3 from the same bytes, so the size alone tells which
  // one arrived in the profile.
  const BYTE data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_TRUE(pd.SetPrinterRegData("JtCPSData", REG_BINARY, data, sizeof(data)));
  ASSERT_TRUE(pd.SetPrinterRegData("ZVColorData2", REG_BINARY, data, 4));
  ASSERT_TRUE(pd.SetPrinterRegData("JtNotInTheTable", REG_BINARY, data, 2));
  ASSERT_TRUE(pd.SetPrinterRegData("OtherValue", REG_BINARY, data, 3));
  EXPECT_TRUE(Page().SaveProfilePrinterRegData(HKEY_LOCAL_MACHINE, "Snapshot"));
  JTPROFZVP* pStore = Page().GetProfileStore();
  // Without buffers the store returns just the size of the value, and 0 when the profile does not
  // have it. The number 4 has to match the one given to AddProfile above.
  auto size = [&](const char* name) { return pStore->GetProfileValue("Snapshot", 4, name, nullptr, nullptr, nullptr); };
  EXPECT_EQ(size("JtCPSData"), 8u);
  EXPECT_EQ(size("ZVColorData2"), 4u);
  // Saving goes by the "Jt" prefix while writing back goes by a table, so a profile may hold
  // values that never return to the printer.
  EXPECT_EQ(size("JtNotInTheTable"), 2u) << "kept, though never written back";
  // The setup record is kept under "_Setup" only, so the plain name must be missing from the
  // profile.
  EXPECT_EQ(size("_Setup"), sizeof(PRINTER_SETUP));
  EXPECT_EQ(size("Setup"), 0u);
  EXPECT_EQ(size("OtherValue"), 0u);
  EXPECT_FALSE(Page().WriteProfileValue(HKEY_LOCAL_MACHINE, "Nobody", "JtCPSData", REG_BINARY, data, 8));
  EXPECT_FALSE(Page().DeleteProfilePrinterRegData("Nobody"));

  EXPECT_TRUE(Page().DeleteProfilePrinterRegData("Snapshot"));
  EXPECT_EQ(size("JtCPSData"), 0u);
  EXPECT_EQ(size("_Setup"), 0u);
  // Deleting also takes the DEVMODE, which AddProfile stored and the copying of the printer's
  // values did not.
  EXPECT_EQ(size("Default DevMode"), 0u);
}

// A profile without a block the current DEVMODE carries takes it from the
// tab that owns it; the default profile (number 0) is stored again with it,
// any other profile is not.
TEST_F(ProfileRestoreTest, TheDefaultProfileIsStoredAgainWithTheBlocksTheTabsGave) {
  profiletest::TabUIManager ui;
  coln.SetUIManager(&ui);
  const PrivateBlockHeader* pMain = pd.GetMainPrivateData();
  // The block states its own length in dwSize, and exactly that many bytes are copied as the
  // answer the tab will give.
  std::vector<BYTE> given(reinterpret_cast<const BYTE*>(pMain), reinterpret_cast<const BYTE*>(pMain) + pMain->dwSize);
  // The width 4321 marks the tab's block, so it can be recognized in the stored result.
  reinterpret_cast<PDMAIN*>(given.data())->nWatermarkTextWidth = 4321;
  ui.blocks[kBlockIdMain] = given;
  // Number 3 has to come first: number 0 stores the default DEVMODE on the printer, and the value
  // would still be there in a later round that expects none.
  for (INT nRegNum : {3, 0}) {
    SCOPED_TRACE(nRegNum);
    // The profile is built anew in each round because RestoreDevMode changes the buffer it is
    // given.
    std::vector<BYTE> profile = StoredDevMode(DMORIENT_LANDSCAPE, 0, 0);
    auto* p = reinterpret_cast<DEVMODEW*>(profile.data());
    // The profile's main block under another id: the current one is not in it.
    PrivateBlockHeader* pBlock = GetPlugInAddr(p, static_cast<DWORD>(profile.size()), kBlockIdMain);
    ASSERT_NE(pBlock, nullptr);
    // With another id the block no longer counts as the main one. The profile now lacks a block
    // that the current DEVMODE has, which is what makes the page ask the tab for it.
    pBlock->wMainID = 7777;
    Page().RestoreDevMode(p, static_cast<DWORD>(profile.size()), nRegNum, false);
    const PDMAIN* m = ProfileMain(p, static_cast<DWORD>(profile.size()));
    ASSERT_NE(m, nullptr) << "the tab's block is in the result";
    EXPECT_EQ(GetPlugInAddr(p, static_cast<DWORD>(profile.size()), 7777), nullptr) << "the profile's own is dropped";
    EXPECT_EQ(p->dmOrientation, DMORIENT_LANDSCAPE);
    std::vector<BYTE> v;
    const bool bStored = ReadValue("ZVP_0000_Default DevMode", &v);
    EXPECT_EQ(bStored, nRegNum == 0);
    // The tab's block came with 4321, and the watermark step that runs after the rebuild sets it
    // to 0. The stored copy checked below still has 4321, which shows the order: rebuild, store,
    // then watermark.
    EXPECT_EQ(m->nWatermarkTextWidth, 0) << "no watermark in the profile: no text size";
    if (bStored) {
      // Stored as the blocks were rebuilt, before the watermark step.
      ASSERT_EQ(v.size(), profile.size());
      const PDMAIN* sm = ProfileMain(reinterpret_cast<DEVMODEW*>(v.data()), static_cast<DWORD>(v.size()));
      ASSERT_NE(sm, nullptr);
      EXPECT_EQ(sm->nWatermarkTextWidth, 4321) << "the tab's block";
      EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(v.data())->dmOrientation, DMORIENT_LANDSCAPE);
    }
  }
  // The manager is a local object, so the collection must let go of it before it is destroyed.
  coln.SetUIManager(nullptr);
}

// The watermark's text size comes from the printer's list: a predefined
// watermark by its number, any other by its name; none when it is off or
// the list has no such watermark.
TEST_F(ProfileRestoreTest, TheWatermarksTextIsMeasuredFromThePrintersList) {
  struct Case {
    const char* what;
    DWORD enabled;
    DWORD index;
    const char16_t* name;
    bool measured;
  } cases[] = {
      {"the first predefined watermark", 1, 0, u"", true},
      {"a watermark the list lacks", 1, 7, u"No Such Mark", false},
      {"a watermark that is off", 0, 0, u"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<BYTE> profile = StoredDevMode(DMORIENT_PORTRAIT, 0, 0);
    WatermarkBlock mark{};
    // The page finds blocks by walking their headers, so signature, id, version and size must all
    // be right for the watermark to be found.
    mark.header.dwSignature = kPrivateBlockSignature;
    mark.header.wMainID = kBlockIdWatermark;
    mark.header.wVersion = kPrivateBlockVersion;
    mark.header.dwSize = sizeof(mark);
    mark.Enabled = c.enabled;
    mark.ListIndex = c.index;
    // At most 39 characters are copied; the rest of the zeroed block ends the name.
    for (size_t i = 0; c.name[i] && i < 39; ++i) mark.Name[i] = c.name[i];
    // Behind the last block (the area may hold room after it).
    size_t end = reinterpret_cast<DEVMODEW*>(profile.data())->dmSize;
    // The walk starts behind the public part and steps from header to header by dwSize. It ends at
    // a foreign signature, at the end of the buffer, or at a size of 0, which would otherwise keep
    // it in place forever. The header is copied out because a block need not be aligned.
    for (;;) {
      PrivateBlockHeader h;
      if (end + sizeof(h) > profile.size()) break;
      std::memcpy(&h, profile.data() + end, sizeof(h));
      if (h.dwSignature != kPrivateBlockSignature || h.dwSize == 0) break;
      end += h.dwSize;
    }
    const BYTE* pMark = reinterpret_cast<const BYTE*>(&mark);
    // The insert may move the vector's memory, so the DEVMODE pointer is taken only after it.
    profile.insert(profile.begin() + static_cast<std::ptrdiff_t>(end), pMark, pMark + sizeof(mark));
    auto* p = reinterpret_cast<DEVMODEW*>(profile.data());
    // dmDriverExtra grows by the same amount as the buffer; otherwise the DEVMODE would state a
    // length that leaves out its last bytes.
    p->dmDriverExtra = static_cast<WORD>(p->dmDriverExtra + sizeof(mark));
    PDMAIN* m = ProfileMain(p, static_cast<DWORD>(profile.size()));
    ASSERT_NE(m, nullptr);
    // 99 is neither of the expected outcomes, so it shows whether the call wrote the sizes: a
    // measured mark gives some other positive width, any other case gives 0.
    m->nWatermarkTextWidth = 99;
    m->nWatermarkTextHeight = 99;
    Page().RestoreWatermark(p, static_cast<DWORD>(profile.size()));
    // The main block is looked up again in case the restore moved the blocks within the buffer.
    m = ProfileMain(p, static_cast<DWORD>(profile.size()));
    if (c.measured) {
      EXPECT_GT(m->nWatermarkTextWidth, 0);
      EXPECT_GT(m->nWatermarkTextHeight, 0);
      EXPECT_NE(m->nWatermarkTextWidth, 99);
    } else {
      EXPECT_EQ(m->nWatermarkTextWidth, 0);
      EXPECT_EQ(m->nWatermarkTextHeight, 0);
    }
  }
}

}  // namespace

// The page font by UI language: Japanese "Ms UI Gothic" at 9 points,
// Russian the default face at 8 with the Cyrillic set, Arabic 9 points with
// the Arabic set, English the default face and set.
TEST(ProfilePage, PageFontByLanguage) {
  const struct {
    WORD language;
    const char16_t* face;  // null: a default face
    INT points;
    BYTE charset;
  } cases[] = {{0x0411, u"Ms UI Gothic", 9, 128},
               {0x0419, nullptr, 8, 204},
               {0x0401, nullptr, 9, 178},
               {0x0804, nullptr, 8, 1},
               {0x0409, nullptr, 8, 1}};
  // Only the page's language is set and there is no printer data, so the font has to follow from
  // the language alone. 0x0804 gets the same 8 points and character set 1 as 0x0409.
  for (const auto& c : cases) {
    ApiControlSetProfil page;
    page.SetLanguageForTest(c.language);
    const ProfilePageFont font = page.GetPageFont();
    EXPECT_EQ(font.nPoints, c.points) << std::hex << c.language;
    EXPECT_EQ(font.bCharSet, c.charset) << std::hex << c.language;
    // For a null face either of the two default faces will do, so the test does not depend on
    // which one the page picks on the system it runs on.
    if (c.face)
      EXPECT_EQ(font.face, c.face) << std::hex << c.language;
    else
      EXPECT_TRUE(font.face == u"Segoe UI" || font.face == u"Microsoft Sans Serif") << std::hex << c.language;
  }
}
