// Print-policy flags of pdMain: built from the per-policy settings and the
// model, checked again before a job against the model and the application
// that prints, the browser colour rule, and the group-policy key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "printer_data_model_test_support.h"

namespace {

// Model header bits a case sets: {word offset, bit}.
struct HeaderBit {
  // The byte offset of the flag word within the model header, not a count of words. The
  // constructor below writes six fixed offsets into the image, so a bit at another offset would be
  // dropped without notice.
  DWORD offset;
  unsigned bit;
};

constexpr HeaderBit kColor{190, 0};
constexpr HeaderBit kDuplexUnit{190, 16};
// This bit offers duplex as an add-on: the policy is honoured once bit 0 of the setup's option
// flags is set too, while kDuplexUnit needs no option.
constexpr HeaderBit kDuplexOption{190, 8};
constexpr HeaderBit kNoDuplexPolicy{198, 9};
// With this bit set, the selected PDL decides whether LeanPrint is possible: the cases here refuse
// PDL 5 and accept 7 and 11.
constexpr HeaderBit kLeanPrintByPdl{202, 22};
// This bit has an effect together with option flag bit 10, as the end of the browser test shows.
constexpr HeaderBit kMonoByOption{198, 22};
constexpr HeaderBit kColorCombination{214, 29};

// Bits of Vqpm.dwPolicyFlags. Bit 0 has no name here; the second table case starts with it set and
// expects it to survive.
constexpr DWORD kMono = 1u << 1, kPrintSize = 1u << 2, kNup = 1u << 3, kQuickPrint = 1u << 4,
                kLeanPrint = 1u << 5, kDuplex = 1u << 6, kOutlook = 1u << 7;

// A printer-data object whose policy steps only record that they ran.
class CPolicyPrinterData : public mdtest::CTestPrinterData {
 public:
  // The steps in the order they ran, so a test can compare the sequence as well as the set.
  std::vector<std::string> calls;
  // Whatever GetDriverName returns points into this string, so a test assigns the name before it
  // calls the code that asks for it.
  std::u16string driverName = u"Morvade AB-1234 DN";

  // Builds a one-header model from the listed bits. Bits that share a word are ORed together:
  // kColor with kDuplexUnit gives 0x10001 at offset 190.
  explicit CPolicyPrinterData(const std::vector<HeaderBit>& bits, DWORD dwColorClass = 0) {
    mdtest::ModelImage image;
    const size_t at = image.AddHeader();
    DWORD words[512] = {};
    for (const HeaderBit& b : bits) words[b.offset] |= 1u << b.bit;
    // The colour class starts at bit 26 of word 194, so class 4 is stored as 0x10000000.
    words[194] |= dwColorClass << 26;
    for (DWORD offset : {190u, 194u, 198u, 202u, 210u, 214u}) image.Put<DWORD>(at + offset, words[offset]);
    UseImage(image);
    UseSetup();
    UseDevMode(mdtest::MakeDevMode());
  }
  PDMAIN* Main() { return reinterpret_cast<PDMAIN*>(GetMainPrivateData()); }

  LPCWSTR GetDriverName() override { return driverName.c_str(); }
  // The overrides ignore their DEVMODE, so what a test reads back afterwards was written by the
  // code that builds or checks the flags and not by a policy being applied.
  void ApplyForceMonoPolicy(DEVMODEW*) override { calls.push_back("mono"); }
  void SetPrintSizePolicy(DEVMODEW*) override { calls.push_back("size"); }
  void ApplyForceNupPolicy(DEVMODEW*) override { calls.push_back("nup"); }
  void ApplyForceLeanPrintPolicy(DEVMODEW*) override { calls.push_back("lean"); }
  void ApplyDuplexPolicy(DEVMODEW*) override { calls.push_back("duplex"); }
  void ApplyRestrictCarbonCopyPolicy(DEVMODEW*) override { calls.push_back("carbon"); }
  void ApplyPrintMgmtPolicy(DEVMODEW*) override { calls.push_back("mgmt"); }
};

// The values index Vqpm.bPolicyMarkers, and their order is not that of the flag bits: duplex is
// marker 0 but flag bit 6. Reordering the names would make the tests set the wrong markers.
enum Marker { kMarkDuplex, kMarkLeanPrint, kMarkMono, kMarkNup, kMarkPrintSize, kMarkQuickPrint, kMarkOutlook };

}  // namespace

// Settings become flags where the model can honour them; flags that are set
// stay set, except a LeanPrint or duplex the model refuses.
TEST(PolicyFlags, BuiltFromTheSettingsAndTheModel) {
  struct Case {
    const char* name;
    std::vector<HeaderBit> bits;
    DWORD dwColorClass;
    BYTE bPdl;
    DWORD dwOptions;
    std::vector<Marker> marks;
    // Flags present before the build. Where this differs from dwWant without a marker, or shrinks,
    // the case shows a flag being taken away, as for LeanPrint with PDL 5.
    DWORD dwBefore;
    DWORD dwWant;
  };
  // The duplex cases come in steps: a built-in unit is enough, an option counts when option bit 0
  // is set, option bit 0 without a matching header bit gives nothing, and kNoDuplexPolicy
  // overrules even a built-in unit.
  const Case cases[] = {
      {"mono model, nothing set", {}, 0, 0, 0, {}, 0, kMono},
      {"colour model, nothing set", {kColor}, 0, 0, 0, {}, 1, 1},
      {"mono setting", {kColor}, 0, 0, 0, {kMarkMono}, 0, kMono},
      {"LeanPrint, any PDL", {kColor}, 0, 5, 0, {kMarkLeanPrint}, 0, kLeanPrint},
      {"LeanPrint for some PDLs, PDL 5", {kColor, kLeanPrintByPdl}, 0, 5, 0, {kMarkLeanPrint}, kLeanPrint, 0},
      {"LeanPrint for some PDLs, PDL 7", {kColor, kLeanPrintByPdl}, 0, 7, 0, {kMarkLeanPrint}, 0, kLeanPrint},
      {"LeanPrint on colour class 4", {kColor}, 4, 3, 0, {kMarkLeanPrint}, 0, 0},
      {"duplex with a built-in unit", {kColor, kDuplexUnit}, 0, 0, 0, {kMarkDuplex}, 0, kDuplex},
      {"duplex option not installed", {kColor, kDuplexOption}, 0, 0, 0, {kMarkDuplex}, kDuplex, 0},
      {"duplex option installed", {kColor, kDuplexOption}, 0, 0, 1, {kMarkDuplex}, 0, kDuplex},
      {"no duplex unit at all", {kColor}, 0, 0, 1, {kMarkDuplex}, 0, 0},
      {"model without duplex policy", {kColor, kDuplexUnit, kNoDuplexPolicy}, 0, 0, 0, {kMarkDuplex}, 0, 0},
      {"quick print", {kColor}, 0, 0, 0, {kMarkQuickPrint}, 0, kQuickPrint},
      {"e-mail rule forces mono", {kColor}, 0, 0, 0, {kMarkOutlook}, 0, kOutlook | kMono},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPolicyPrinterData pd(c.bits, c.dwColorClass);
    pd.setup.bPdlId = c.bPdl;
    pd.setup.dwOptionFlags = c.dwOptions;
    PDMAIN* pMain = pd.Main();
    ASSERT_NE(pMain, nullptr);
    // The old flags and the markers have to be in place before the build, which starts from the
    // former and reads the latter.
    pMain->Vqpm.dwPolicyFlags = c.dwBefore;
    for (Marker m : c.marks) pMain->Vqpm.bPolicyMarkers[m] = 1;
    pd.BuildPolicyFlags(pd.GetDevModeW());
    EXPECT_EQ(pMain->Vqpm.dwPolicyFlags, c.dwWant);
    // This asks merely that some step ran; the exact sequence is compared in the e-mail test.
    EXPECT_FALSE(pd.calls.empty()) << "the policies are applied";
  }

  // The values come with their settings.
  CPolicyPrinterData pd({kColor});
  PDMAIN* pMain = pd.Main();
  // Values without their markers must have no effect: the first build leaves the flags at 0 and
  // wPrintSize at 0 although 9, 4 and 25 are waiting in the settings.
  pMain->Vqpm.wPolicyPrintSize = 9;
  pMain->Vqpm.bPolicyNup = 4;
  pMain->Vqpm.wPolicyOutlookCount = 25;
  pd.BuildPolicyFlags(pd.GetDevModeW());
  EXPECT_EQ(pMain->Vqpm.dwPolicyFlags, 0u);
  EXPECT_EQ(pMain->Vqpm.wPrintSize, 0);
  for (Marker m : {kMarkPrintSize, kMarkNup, kMarkOutlook}) pMain->Vqpm.bPolicyMarkers[m] = 1;
  pd.BuildPolicyFlags(pd.GetDevModeW());
  // No mono marker is set here, so kMono comes from the e-mail rule. The sum is 0x04 + 0x08 + 0x80
  // + 0x02 = 0x8E.
  EXPECT_EQ(pMain->Vqpm.dwPolicyFlags, kPrintSize | kNup | kOutlook | kMono);
  EXPECT_EQ(pMain->Vqpm.wPrintSize, 9);
  EXPECT_EQ(pMain->Vqpm.bNup, 4);
  EXPECT_EQ(pMain->Vqpm.wOutlookPageLimit, 25);
}

// The e-mail rule holds only in the mail programs, where interleaving and
// the manual-duplex instruction page raise the page limit.
TEST(PolicyFlags, TheEmailRuleFollowsTheProcess) {
  struct Case {
    const char* process;
    bool bInterleave;
    WORD wDuplexFlags;
    DWORD dwWantFlags;
    WORD wWantLimit;
    DWORD dwWantJobFlags;
  };
  // The limit starts at 3. Interleaving alone takes it to 6, interleaving with duplex flags 0x6 to
  // 7, and flags 0x2 without interleaving leave it at 3. In Word the rule and its limit go, but
  // the mono flag stays.
  const Case cases[] = {
      {"C:\\Apps\\winword.exe", true, 0x6, kMono, 0, 0},
      {"C:\\Office\\OUTLOOK.EXE", true, 0x6, kOutlook | kMono, 7, 0x11},
      {"C:\\Office\\OUTLOOK.EXE", false, 0x2, kOutlook | kMono, 3, 0x11},
      {"C:\\Mail\\msimn.exe", true, 0x0, kOutlook | kMono, 6, 0x11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.process);
    // The process name is set before the object is created and falls back at the end of the
    // iteration, so no case sees the host of the one before.
    zv::settings::ScopedSetting host(zv::loader::kHostImageSetting, c.process);
    CPolicyPrinterData pd({kColor});
    PDMAIN* pMain = pd.Main();
    pMain->Vqpm.dwPolicyFlags = kOutlook | kMono;
    pMain->Vqpm.wOutlookPageLimit = 3;
    pMain->Interleave.dwFlags = c.bInterleave ? 1 : 0;
    pMain->Duplex.wFlags = c.wDuplexFlags;
    pd.CheckConstraints_QPV();
    EXPECT_EQ(pMain->Vqpm.dwPolicyFlags, c.dwWantFlags);
    EXPECT_EQ(pMain->Vqpm.wOutlookPageLimit, c.wWantLimit);
    // The policy steps are stubs here, so 0x11 is written by the check itself.
    EXPECT_EQ(pMain->Vqpm.dwPolicyRestrictions, c.dwWantJobFlags);
    // An exact comparison: a step that is missing, repeated or out of order fails it.
    EXPECT_EQ(pd.calls, (std::vector<std::string>{"mono", "size", "nup", "lean", "duplex", "carbon", "mgmt"}));
  }
}

// Before a job: a monochrome model forces mono, a duplex the model cannot do
// is dropped, and a generic driver keeps a forced LeanPrint on a colour
// model only for a monochrome document.
TEST(PolicyFlags, CheckedAgainstTheModelBeforeAJob) {
  struct Case {
    const char* name;
    std::vector<HeaderBit> bits;
    const char16_t* driver;
    WORD wColorMode;
    DWORD dwBefore;
    DWORD dwWant;
  };
  // Colour mode 2 is the monochrome document and 0 the colour one. The last case repeats the
  // colour document under a driver name without "Generic", so the name alone makes the difference.
  const Case cases[] = {
      {"mono model", {}, u"Morvade AB", 0, 0, kMono},
      {"duplex without unit", {kColor}, u"Morvade AB", 0, kDuplex, 0},
      {"duplex with unit", {kColor, kDuplexUnit}, u"Morvade AB", 0, kDuplex, kDuplex},
      {"generic, colour document", {kColor}, u"Morvade Generic PCL", 0, kLeanPrint, 0},
      {"generic, mono document", {kColor}, u"Morvade Generic PCL", 2, kLeanPrint, kLeanPrint},
      {"own driver, colour document", {kColor}, u"Morvade AB", 0, kLeanPrint, kLeanPrint},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPolicyPrinterData pd(c.bits);
    pd.driverName = c.driver;
    PDMAIN* pMain = pd.Main();
    SetColorMode(*pMain, c.wColorMode);
    pMain->Vqpm.dwPolicyFlags = c.dwBefore;
    pd.CheckConstraints_QPV();
    // With the policy steps stubbed out, the flags left over are the result of the model check
    // alone.
    EXPECT_EQ(pMain->Vqpm.dwPolicyFlags, c.dwWant);
  }
}

// The refusals for PDL 5 and colour class 4 use mode 2, which would otherwise be accepted, so the
// model causes them and not the document. Conversely an allowed PDL passes with mode 0, which a
// colour model without the per-PDL bit refuses.
TEST(PolicyFlags, ValidateAgainstSetupDecidesWhetherLeanPrintMayStay) {
  struct Case {
    const char* name;
    std::vector<HeaderBit> bits;
    DWORD dwColorClass;
    BYTE bPdl;
    bool bIdMarker;
    WORD wColorMode;
    WORD wColorFlags;
    bool bWant;
  };
  const Case cases[] = {
      {"mono model", {}, 0, 0, false, 0, 0, true},
      {"setup marker", {}, 0, 0, true, 0, 0, false},
      {"PDL not allowed", {kColor, kLeanPrintByPdl}, 0, 5, false, 2, 0, false},
      {"PDL allowed", {kColor, kLeanPrintByPdl}, 0, 11, false, 0, 0, true},
      {"colour class 4", {kColor}, 4, 0, false, 2, 0, false},
      {"colour document", {kColor}, 0, 0, false, 0, 0, false},
      {"mono document", {kColor}, 0, 0, false, 2, 0, true},
      {"mode 3 with the mono bit", {kColor}, 0, 0, false, 3, 1u << 6, true},
      {"mode 3 without it", {kColor}, 0, 0, false, 3, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPolicyPrinterData pd(c.bits, c.dwColorClass);
    pd.setup.bPdlId = c.bPdl;
    // Bit 6 here refuses LeanPrint even on the mono model, which accepts it without the bit.
    pd.setup.sAdminFlags3.dwFlags = c.bIdMarker ? 1u << 6 : 0;
    SetColorMode(*pd.Main(), c.wColorMode);
    // Bit 6 of these flags matters with mode 3, which counts as monochrome when it is set and as
    // colour when it is clear.
    pd.Main()->Color.wFlags = c.wColorFlags;
    EXPECT_EQ(pd.ValidateAgainstSetup(pd.GetDevModeW()), c.bWant);
  }
}

// In a browser the colour mode follows the DEVMODE's colour field.
TEST(PolicyFlags, BrowserColourRule) {
  struct Case {
    const char* name;
    const char* process;
    std::vector<HeaderBit> bits;
    SHORT dmColor;
    WORD wMode;
    DWORD dwPolicy;
    DWORD dwDocFlags;
    WORD wWant;
  };
  // In dmColor, 1 is DMCOLOR_MONOCHROME and 2 is DMCOLOR_COLOR; in the mode, 0 is colour and 2 is
  // mono. A value that is neither, such as 0, leaves mode 3 as it was. Mode 4 survives only with
  // document flag bit 30, and mode 5 is kept on a model with the combination bit.
  const Case cases[] = {
      {"not a browser", "C:\\Apps\\winword.exe", {kColor}, 2, 3, 0, 0, 3},
      {"colour asked", "C:\\Chrome\\chrome.exe", {kColor}, 2, 3, 0, 0, 0},
      {"mono asked", "C:\\Edge\\msedge.exe", {kColor}, 1, 0, 0, 0, 2},
      {"mono policy", "C:\\Chrome\\chrome.exe", {kColor}, 2, 0, kMono, 0, 2},
      {"colour combination kept", "C:\\Chrome\\chrome.exe", {kColor, kColorCombination}, 2, 5, 0, 0, 5},
      {"auto colour kept", "C:\\Chrome\\chrome.exe", {kColor}, 2, 4, 0, 1u << 30, 4},
      {"auto colour without its flag", "C:\\Chrome\\chrome.exe", {kColor}, 2, 4, 0, 0, 0},
      {"other colour field", "C:\\Chrome\\chrome.exe", {kColor}, 0, 3, 0, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zv::settings::ScopedSetting host(zv::loader::kHostImageSetting, c.process);
    CPolicyPrinterData pd(c.bits);
    PDMAIN* pMain = pd.Main();
    SetColorMode(*pMain, c.wMode);
    pMain->Color.wColorMode |= 0x80;  // bits above the mode are kept
    pMain->Vqpm.dwPolicyFlags = c.dwPolicy;
    pMain->dwFlags = c.dwDocFlags;
    DEVMODEW* pDevMode = pd.GetDevModeW();
    pDevMode->dmColor = c.dmColor;
    EXPECT_EQ(pd.ApplyBrowserColorRule(pDevMode, pd.GetMainPrivateData(), pd.GetModelHeader(), &pd.setup), c.wWant);
    // The rule returns the bare mode but stores it beside the upper bits: for "colour asked" it
    // returns 0 while the word becomes 0x80.
    EXPECT_EQ(pMain->Color.wColorMode, c.wWant | 0x80);
  }

  // Under the black-and-white lock colour stays off until it is released.
  zv::settings::ScopedSetting host(zv::loader::kHostImageSetting, "C:\\Chrome\\chrome.exe");
  CPolicyPrinterData pd({kColor});
  // Bit 7 is the black-and-white lock. It outweighs the DEVMODE's request for colour until
  // bColorLockReleased is set; the same object then gives 0 instead of 2.
  pd.setup.sAdminFlags.dwFlags = 1u << 7;
  pd.GetDevModeW()->dmColor = 2;
  EXPECT_EQ(pd.ApplyBrowserColorRule(pd.GetDevModeW(), pd.GetMainPrivateData(), pd.GetModelHeader(), &pd.setup), 2);
  pd.Main()->bColorLockReleased = 1;
  EXPECT_EQ(pd.ApplyBrowserColorRule(pd.GetDevModeW(), pd.GetMainPrivateData(), pd.GetModelHeader(), &pd.setup), 0);
  // Mono by an installed option on models that have it.
  CPolicyPrinterData optioned({kColor, kMonoByOption});
  // The browser host set above is still in force, so this too runs under the browser rule; option
  // bit 10 turns the requested colour into mode 2.
  optioned.setup.dwOptionFlags = 1u << 10;
  optioned.GetDevModeW()->dmColor = 2;
  EXPECT_EQ(optioned.ApplyBrowserColorRule(optioned.GetDevModeW(), optioned.GetMainPrivateData(),
                                           optioned.GetModelHeader(), &optioned.setup),
            2);
}

TEST(PolicyFlags, GenericDriverByName) {
  CPolicyPrinterData pd({kColor});
  // The match is sensitive to case, since the lower-case "generic" is refused. The temporary
  // vector lives until the loop ends, so the bound references stay valid.
  for (const auto& [name, bWant] : std::vector<std::pair<std::u16string, bool>>{
           {u"Morvade Generic PCL6", true}, {u"Morvade generic", false}, {u"Morvade AB-1234", false}}) {
    pd.driverName = name;
    EXPECT_EQ(pd.IsGenericDriver(), bWant) << zv::Utf16ToUtf8(name);
  }
}

TEST(PolicyFlags, GroupPolicyKeyPath) {
  CPolicyPrinterData pd({kColor});
  WCHAR szPath[MAX_PATH];
  ASSERT_TRUE(pd.GetPolicyKeyPath(szPath, MAX_PATH));
  EXPECT_EQ(std::u16string(szPath), u"SOFTWARE\\Policies\\Morvade Quel\\Print Settings");

  const DWORD value = 1;
  HKEY h = nullptr;
  // RegOpenKeyExW does not create keys, so this succeeds only if the key exists once
  // GetPolicyKeyPath has returned.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, szPath, 0, KEY_ALL_ACCESS, &h), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(h, u"Policy Color", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4),
            ERROR_SUCCESS);
  RegCloseKey(h);
  DWORD read = 0, cb = sizeof(read);
  EXPECT_TRUE(pd.ReadRegistryValue(HKEY_CURRENT_USER, szPath, u"Policy Color", &read, &cb));
  EXPECT_EQ(read, 1u);
  // A value that was not written must be reported as missing, not as zero.
  EXPECT_FALSE(pd.ReadRegistryValue(HKEY_CURRENT_USER, szPath, u"Policy Nup", &read, &cb));
  RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Policies\\Morvade Quel");

  zv::registry::DenyAccess(HKEY_CURRENT_USER, std::u16string_view(u"SOFTWARE\\Policies"), false);
  // The buffer still holds the earlier path; a marker in its first character shows that the
  // failing call itself empties the string.
  szPath[0] = u'x';
  EXPECT_FALSE(pd.GetPolicyKeyPath(szPath, MAX_PATH));
  EXPECT_EQ(szPath[0], u'\0');
  // The denial belongs to the registry and not to this test's object, so it is lifted here. The
  // two checks above do not leave the function when they fail, so this line is still reached.
  zv::registry::ClearDenials();
}
