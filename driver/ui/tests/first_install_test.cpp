// The first-install setup of a printer's data on a printer of the spooler
// stand-in: the marker check, the values written, the variant switches, the
// preference lists, and the marker written last.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../../../framework/tests/model_flag_words_support.h"
#include "framework/page_size_preferences.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/sync.h"
#include "printer_data_model_test_support.h"
#include "printer_data_test_printers.h"
#include "ui/first_install.h"
#include "ui/process_state.h"

namespace {

using mdtest::ModelImage;

// The model header fields the setup reads.
struct ModelFields {
  // Levels 4 and 5 are expected to write the monitor values, and levels 0 and 3 to leave them out.
  // MakeModel puts the word 282 bytes into the header record.
  WORD wStatusMonitor = 0;   // status-monitor level
  DWORD h190 = 0;  // bit 27: the variant code counts
  DWORD h194 = 0;  // low 5 bits: the variant code
  // The order is deliberately not ascending: the preference-list test expects the papers back in
  // model order, so a list sorted on the way would show.
  std::vector<WORD> papers = {9, 1, 11};
};

// Builds the smallest model the tests need: one header record, then one media-size record per
// paper, numbered from 0. AddHeader and Add return positions rather than pointers, so h can still
// be used after further records are added.
ModelImage MakeModel(const ModelFields& fields) {
  ModelImage m;
  const size_t h = m.AddHeader();
  m.Put<WORD>(h + 282, fields.wStatusMonitor);
  mdtest::PutFlagWords(m, h, fields);
  for (size_t i = 0; i < fields.papers.size(); ++i) {
    const size_t at = m.Add(MD_SECTION_MEDIA_SIZE, static_cast<WORD>(i), MD_MEDIA_SIZE_SIZE);
    m.Put<WORD>(at + 16, fields.papers[i]);
  }
  return m;
}

// A printer-data object bound to the stand-in printer, with a model of the
// test's own; the steps of the standard install only note that they ran.
class InstallPd : public mdtest::CTestPrinterData {
 public:
  std::u16string driverName = u"Morvade AB-1234 DN";
  // Makes GetModuleMgr return null. The test sets it after Bind, so binding still runs with the
  // real module manager.
  bool bNoModuleMgr = false;
  bool bThrowInModules = false;
  std::vector<std::string> log;  // value names written and steps run, in order

  LPCWSTR GetDriverName() override { return driverName.c_str(); }
  CModuleMgr* GetModuleMgr() override { return bNoModuleMgr ? nullptr : CPrinterData::GetModuleMgr(); }
  // Notes the name and then does the real write, so a test can check the order in the log and the
  // stored value through Read. The name is logged before the outcome is known.
  bool SetPrinterRegData(LPCSTR name, DWORD type, LPCVOID data, DWORD cb) override {
    log.push_back(name);
    return CPrinterData::SetPrinterRegData(name, type, data, cb);
  }
  // The step is logged before the throw, so it appears in the log even when the install is cut
  // short here. InstallDriver has not reached the marker at that point.
  bool InstallStdModules() override {
    log.push_back("step:InstallStdModules");
    if (bThrowInModules) throw std::runtime_error("modules");
    return true;
  }
  bool UpgradeDefaultDevMode() override { return Step("UpgradeDefaultDevMode"); }
  bool VerifyPrinterSetup() override { return Step("VerifyPrinterSetup"); }
  bool SavePrinterSetup() override { return Step("SavePrinterSetup"); }
  bool ProfileSaveDefaultDevMode(INT) override { return Step("ProfileSaveDefaultDevMode"); }

 private:
  // The prefix keeps steps apart from value names, since both go into the same log. Returning true
  // lets the install go on to its next step.
  bool Step(const char* name) {
    log.push_back(std::string("step:") + name);
    return true;
  }
};

// Every test gets an attached library and a printer without the marker. Tests write straight to
// the printer with Store, run the setup on an object prepared by Bind, and look at the result with
// Read, which opens the printer afresh and does not rely on the object under test.
class FirstInstallTest : public pdtest::PrinterFixture {
 protected:
  void SetUp() override {
    PrinterFixture::SetUp();
    ASSERT_TRUE(zv::ui::LibraryMain(nullptr, DLL_PROCESS_ATTACH, nullptr));
    // Adding the printer ran its first install (the printer event); the
    // tests start from a printer that has not had it.
    HANDLE h = nullptr;
    // Deleting or setting printer data needs administer rights, so handles that change values ask
    // for full access. Read passes no defaults because it changes nothing.
    PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(pdtest::kLocalPrinter, &h, &full));
    DeletePrinterDataW(h, u"UMDriverInstalled");
    ClosePrinter(h);
  }
  // Undoes SetUp in reverse order: the library detaches while the printer fixture still stands.
  void TearDown() override {
    zv::ui::LibraryMain(nullptr, DLL_PROCESS_DETACH, nullptr);
    PrinterFixture::TearDown();
  }
  // Call this before the setup functions. The object is first bound to the printer and then given
  // the test's own model, so the model used is the one built from the fields. A failed ASSERT here
  // leaves Bind, not the test that called it.
  void Bind(InstallPd& pd, const ModelFields& fields = {}) {
    ASSERT_TRUE(pd.JtSetup(nullptr, pdtest::kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    ModelImage image = MakeModel(fields);
    pd.UseImage(image);
  }
  struct Value {
    DWORD type = 0;
    std::vector<BYTE> data;
  };
  // The stored value, or nothing (type 0).
  static Value Read(const char16_t* name) {
    Value v;
    HANDLE h = nullptr;
    if (!OpenPrinterW(pdtest::kLocalPrinter, &h, nullptr)) return v;
    // Two calls: the first, without a buffer, yields the size in cb (4 for a DWORD), and its
    // result is ignored because a too-small buffer is expected. If the second does not succeed, v
    // keeps type 0.
    DWORD cb = 0, type = 0;
    GetPrinterDataW(h, name, &type, nullptr, 0, &cb);
    std::vector<BYTE> data(cb);
    if (GetPrinterDataW(h, name, &type, data.data(), cb, &cb) == ERROR_SUCCESS) {
      v.type = type;
      v.data = data;
    }
    ClosePrinter(h);
    return v;
  }
  // A missing value, another type or another size gives false, just as a different number does. A
  // test that expects false therefore does not tell these apart; where absence matters, the tests
  // check for type 0 instead.
  static bool IsDword(const Value& v, DWORD expected) {
    DWORD d = 0;
    if (v.type != REG_DWORD || v.data.size() != sizeof d) return false;
    std::memcpy(&d, v.data.data(), sizeof d);
    return d == expected;
  }
  // Expects the terminator to be stored with the text: "XNRSTM.exe" is 11 units or 22 bytes, and
  // 10 characters remain after pop_back. The bracketed texts stand for failures, so a comparison
  // with the wanted string fails and prints the reason.
  static std::u16string Text(const Value& v) {
    if (v.type != REG_SZ || v.data.size() < 2 || v.data.size() % 2) return u"<not text>";
    std::u16string s(v.data.size() / 2, u'\0');
    std::memcpy(s.data(), v.data.data(), v.data.size());
    if (s.back() != u'\0') return u"<no terminator>";
    s.pop_back();
    return s;
  }
  static void Store(const char16_t* name, DWORD type, const void* data, DWORD cb) {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(pdtest::kLocalPrinter, &h, &full));
    ASSERT_EQ(SetPrinterDataW(h, name, type, static_cast<const BYTE*>(data), cb), static_cast<DWORD>(ERROR_SUCCESS));
    ClosePrinter(h);
  }
};

TEST_F(FirstInstallTest, TheMarkerCountsWhateverItsTypeAndContentButNotEmpty) {
  const DWORD zero = 0, one = 1;
  const std::u16string text = u"yes";
  const std::vector<BYTE> longValue(600, 7);  // longer than the check's buffer
  struct Case {
    const char* what;
    DWORD type;
    const void* data;
    DWORD cb;
    bool expected;
  } cases[] = {
      {"DWORD 1", REG_DWORD, &one, sizeof one, true},
      {"DWORD 0", REG_DWORD, &zero, sizeof zero, true},
      {"text", REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * 2), true},
      {"600 bytes", REG_BINARY, longValue.data(), static_cast<DWORD>(longValue.size()), true},
      {"empty", REG_BINARY, nullptr, 0, false},
  };
  {
    InstallPd pd;
    Bind(pd);
    EXPECT_FALSE(zv::ui::VerifyDriverInstalled(&pd)) << "no value";
  }
  // Each case stores over the value left by the one before, and a new object is bound so that
  // nothing read earlier is carried along. The empty value thus replaces the 600 bytes.
  for (const Case& c : cases) {
    Store(u"UMDriverInstalled", c.type, c.data, c.cb);
    InstallPd pd;
    Bind(pd);
    EXPECT_EQ(zv::ui::VerifyDriverInstalled(&pd), c.expected) << c.what;
  }
  // The printer-data object's own marker is another value.
  const DWORD installed = 1;
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(pdtest::kLocalPrinter, &h, &full));
  // The loop left an empty marker behind. It is deleted so that "Installed" is the one value that
  // could be mistaken for it.
  DeletePrinterDataW(h, u"UMDriverInstalled");
  SetPrinterDataW(h, u"Installed", REG_DWORD, reinterpret_cast<const BYTE*>(&installed), sizeof installed);
  ClosePrinter(h);
  InstallPd pd;
  Bind(pd);
  EXPECT_FALSE(zv::ui::VerifyDriverInstalled(&pd)) << "\"Installed\" is not the library's marker";
}

TEST_F(FirstInstallTest, InstallWritesTheValuesAndTheMarkerLast) {
  InstallPd pd;
  ModelFields fields;
  fields.wStatusMonitor = 4;
  Bind(pd, fields);
  ASSERT_TRUE(zv::ui::InstallDriver(&pd));

  EXPECT_TRUE(IsDword(Read(u"UMDriverInstalled"), 1));
  EXPECT_EQ(Read(u"SPLUserModePrinterDriver").type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(Text(Read(u"XNRStatusMonitor")), u"XNRSTM.exe");
  EXPECT_TRUE(IsDword(Read(u"StatusMonitor"), 0));
  EXPECT_TRUE(IsDword(Read(u"ZvTelemetry"), 0));
  // Type 0 means the value was never written: the default driver name is not the universal one,
  // and the model has no variant code.
  EXPECT_EQ(Read(u"UniversalMorvadeDevice").type, 0u);
  EXPECT_EQ(Read(u"RedStampEnabled").type, 0u);
  EXPECT_TRUE(zv::ui::VerifyDriverInstalled(&pd));

  // Every other write and every step of the standard install come first.
  ASSERT_FALSE(pd.log.empty());
  EXPECT_EQ(pd.log.back(), "UMDriverInstalled");
  // The last entry is the marker, so the range from end - 6 up to but not including end - 1 holds
  // the five entries just before it, which must be the steps in exactly this order.
  const std::vector<std::string> steps(pd.log.end() - 6, pd.log.end() - 1);
  EXPECT_EQ(steps, (std::vector<std::string>{"step:InstallStdModules", "step:UpgradeDefaultDevMode",
                                             "step:VerifyPrinterSetup", "step:SavePrinterSetup",
                                             "step:ProfileSaveDefaultDevMode"}));
  EXPECT_EQ(std::count(pd.log.begin(), pd.log.end(), "UMDriverInstalled"), 1);
}

TEST_F(FirstInstallTest, AnInstallCutShortLeavesNoMarkerAndRunsAgain) {
  {
    InstallPd pd;
    Bind(pd);
    pd.bThrowInModules = true;
    EXPECT_THROW(zv::ui::InstallDriver(&pd), std::runtime_error);
  }
  EXPECT_EQ(Read(u"UMDriverInstalled").type, 0u);
  // The install lock was given back: another thread takes it.
  bool bTaken = false;
  // A critical section lets its owner enter again, so a try on this thread would succeed even with
  // the lock still held. Another thread is needed to see that it is free, and join makes bTaken
  // ready to read.
  std::thread([&] {
    bTaken = TryEnterCriticalSection(&zv::ui::State().installLock) != FALSE;
    if (bTaken) LeaveCriticalSection(&zv::ui::State().installLock);
  }).join();
  EXPECT_TRUE(bTaken);

  InstallPd pd;
  Bind(pd);
  // With the marker missing, this runs the whole install again. The earlier failure must not have
  // left anything that stops it.
  zv::ui::EnsureDriverInstalled(&pd);
  EXPECT_TRUE(IsDword(Read(u"UMDriverInstalled"), 1));
  EXPECT_NE(std::find(pd.log.begin(), pd.log.end(), "step:InstallStdModules"), pd.log.end());

  // Once marked, the check does not install again.
  InstallPd again;
  Bind(again);
  zv::ui::EnsureDriverInstalled(&again);
  EXPECT_TRUE(again.log.empty());
}

TEST_F(FirstInstallTest, VariantCodesMonitorLevelAndConsent) {
  constexpr DWORD kBit27 = 1u << 27;
  struct Case {
    const char* what;
    ModelFields fields;
    // A pointer tells "nothing stored before" (null) from a stored 0, which a plain number could
    // not.
    const DWORD* consentBefore;  // stored "ZvTelemetry" or none
    int telemetry;               // -1: no value afterwards
    bool redStamp;
    bool monitor;
  };
  const DWORD one = 1, zero = 0;
  // The code is h194 & 0x1F, counted when bit 27 of h190 is set. 26 | 0x20 is 58, and 58 & 0x1F is
  // 26 again, so the extra bit changes nothing. Code 26 without bit 27 gets no red stamp but still
  // the consent value.
  const Case cases[] = {
      {"variant 1 gets no consent value", {0, kBit27, 1}, nullptr, -1, false, false},
      {"variant 26 gets the red stamp", {0, kBit27, 26}, nullptr, 0, true, false},
      {"code 26 without bit 27 is no variant", {0, 0, 26}, nullptr, 0, false, false},
      {"code 26 in the low bits only", {0, kBit27, 26 | 0x20}, nullptr, 0, true, false},
      {"a given consent stays", {0, 0, 0}, &one, 1, false, false},
      {"a consent of 0 is written again", {0, 0, 0}, &zero, 0, false, false},
      {"monitor level 3", {3, 0, 0}, nullptr, 0, false, false},
      {"monitor level 5", {5, 0, 0}, nullptr, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(pdtest::kLocalPrinter, &h, &full));
    // The cases share one printer, so values from the case before are removed first; otherwise a
    // stamp written for variant 26 would still be found in the next case. The marker stays, and
    // the test relies on InstallDriver writing its values regardless of it.
    for (const char16_t* v : {u"ZvTelemetry", u"RedStampEnabled", u"XNRStatusMonitor", u"StatusMonitor"})
      DeletePrinterDataW(h, v);
    ClosePrinter(h);
    if (c.consentBefore) Store(u"ZvTelemetry", REG_DWORD, c.consentBefore, sizeof(DWORD));
    InstallPd pd;
    Bind(pd, c.fields);
    ASSERT_TRUE(zv::ui::InstallDriver(&pd));
    if (c.telemetry < 0)
      EXPECT_EQ(Read(u"ZvTelemetry").type, 0u);
    else
      EXPECT_TRUE(IsDword(Read(u"ZvTelemetry"), static_cast<DWORD>(c.telemetry)));
    EXPECT_EQ(IsDword(Read(u"RedStampEnabled"), 1), c.redStamp);
    EXPECT_EQ(Text(Read(u"XNRStatusMonitor")) == u"XNRSTM.exe", c.monitor);
    EXPECT_EQ(IsDword(Read(u"StatusMonitor"), 0), c.monitor);
  }
}

TEST_F(FirstInstallTest, UniversalDriverNameIsCaseSensitive) {
  const struct {
    const char16_t* name;
    bool universal;
  } cases[] = {{u"Morvade Universal Driver", true}, {u"Morvade universal driver", false}, {u"Morvade AB", false}};
  for (const auto& c : cases) {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(pdtest::kLocalPrinter, &h, &full));
    DeletePrinterDataW(h, u"UniversalMorvadeDevice");
    ClosePrinter(h);
    InstallPd pd;
    // The name is set before Bind, so it is in place for binding as well as for the install.
    pd.driverName = c.name;
    Bind(pd);
    EXPECT_EQ(zv::ui::IsUniversalDriverName(&pd), c.universal);
    ASSERT_TRUE(zv::ui::InstallDriver(&pd));
    EXPECT_EQ(IsDword(Read(u"UniversalMorvadeDevice"), 1), c.universal) << zv::Utf16ToUtf8(c.name);
  }
}

TEST_F(FirstInstallTest, WebHelpAddressesArePlainHttpsOnTheirPaths) {
  InstallPd pd;
  Bind(pd);
  ASSERT_TRUE(zv::ui::InstallDriver(&pd));
  const struct {
    const char16_t* value;
    std::u16string path;
  } cases[] = {{u"ZvWebHelpServerVQ", u"/support/zvdriver_webhelp/"},
               {u"ZvWebHelpServerRJ", u"/support_rj_zemo/zvdriver_webhelp/"}};
  for (const auto& c : cases) {
    const std::u16string s = Text(Read(c.value));
    EXPECT_EQ(s.rfind(u"https://", 0), 0u) << zv::Utf16ToUtf8(s);
    EXPECT_LE(s.size(), 149u);
    EXPECT_EQ(s.find_first_of(u" \t\"'"), std::u16string::npos);
    // Guards the subtractions below: with a text shorter than the path, the unsigned difference
    // would wrap around and substr would throw.
    ASSERT_GE(s.size(), c.path.size());
    EXPECT_EQ(s.substr(s.size() - c.path.size()), c.path);
    // The scheme with its slashes takes 8 characters, so the search starts at the host. With a
    // one-letter host and the 26-character first path, the text has 35 characters and the slash
    // must be at 35 - 26 = 9.
    EXPECT_EQ(s.find(u'/', 8), s.size() - c.path.size()) << "a host, then the path";
  }
}

TEST_F(FirstInstallTest, PreferenceListsStartAnewWithEveryPaperAtZero) {
  InstallPd pd;
  Bind(pd);
  const PaperSizeUseEntry old[] = {{11, 7}, {9, 3}};
  ASSERT_TRUE(pd.SetUserReg("PageSizePreference", old, REG_BINARY, sizeof old));
  // Half the array is one entry, so the two lists start with different lengths, and both must end
  // up with the model's three papers.
  ASSERT_TRUE(pd.SetUserReg("PrintSizePreference", old, REG_BINARY, sizeof old / 2));
  ASSERT_TRUE(zv::ui::InstallDriver(&pd));
  for (const char* value : {"PageSizePreference", "PrintSizePreference"}) {
    BYTE data[64] = {};
    // Holds the buffer size going in and the stored size coming out. Old entries left in place or
    // added to would give another size than three entries.
    DWORD cb = sizeof data;
    ASSERT_TRUE(pd.GetUserReg(value, data, &cb)) << value;
    ASSERT_EQ(cb, 3 * sizeof(PaperSizeUseEntry)) << value;
    const WORD papers[] = {9, 1, 11};
    for (size_t i = 0; i < 3; ++i) {
      PaperSizeUseEntry e;
      std::memcpy(&e, data + i * sizeof e, sizeof e);
      // EXPECT_EQ takes its arguments by reference, which a member of a packed structure does not
      // allow, so plain copies are compared.
      const WORD paper = e.wPaperSize;
      const DWORD count = e.dwCount;
      EXPECT_EQ(paper, papers[i]) << value << " " << i;
      EXPECT_EQ(count, 0u) << value << " " << i;
    }
  }
}

TEST_F(FirstInstallTest, WithoutModuleManagerNothingIsWritten) {
  InstallPd pd;
  Bind(pd);
  pd.bNoModuleMgr = true;
  EXPECT_FALSE(zv::ui::InstallDriver(&pd));
  // An empty log shows that InstallDriver gave up before its first write and its first step, not
  // merely before the marker.
  EXPECT_TRUE(pd.log.empty());
  EXPECT_EQ(Read(u"UMDriverInstalled").type, 0u);
}

}  // namespace
