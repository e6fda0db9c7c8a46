// The universal driver: its printer-data values, the printer tests, the
// universal model list, producing and loading the model file of a device,
// and the work folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/printer_data.h"
#include "framework/universal_driver.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/version.h"
#include "printer_data_model_test_support.h"
#include "udmj_writer.h"

namespace {

using mdtest::CompiledModelFile;
using mdtest::CTestPrinterData;
using mdtest::DriverFolder;
using mdtest::HostOf;
using mdtest::ModelImage;
using mdtest::WriteFile;

// The text is more than a label. The default model file is chosen by driver name without regard to
// case, and FindModelInListFileA answers this same text for a device name it cannot match, so a
// change here must be made in those expectations too.
constexpr char16_t kUniversalDriver[] = u"ZV DRIVER for Universal Printing";
constexpr char16_t kPrinter[] = u"Universal Printer";

// The universal model list of the tests.
const std::string kList =
    "S,ZV C4535,x,VQ,C4535SRC.udm,ZVC4535.MDX,C4535JA.udm,ZVC4535J.MDX\r\n"
    "S,ZV XML1,x,OEM,X1.udm,ZVX1.XML\r\n"
    "S,ZV 9000,,,x,M,S9.udm,ZV9000.MDX\r\n"
    "S,ZV BAD,x,VQ,B.udm,..\\evil.MDX\r\n"
    "T,ZV TYPE,x,VQ,T.udm,ZVT.MDX\r\n";

// One record serves both producers, so the fields mean different things by kind. For "mdx" the
// source is the section-table file and the key is a bundle key such as "C4535SRC". For "xml" the
// source is the XML list and the key is the model name itself. The second argument of the mdx
// producer is not recorded.
struct ProducerCall {
  std::string kind;  // "mdx" or "xml"
  std::u16string source;
  std::string key;
  std::u16string target;
};

// Gives a test an installed universal driver with one printer, a model list, and producers that
// record their calls instead of converting anything. A test sets producerResult before it selects
// a model and reads calls and the work folder afterwards. The media type counts tell which model
// file was loaded: 10 for the driver's own data file, 7 for a file made by the mdx producer here.
class UniversalTest : public ::testing::Test {
 protected:
  // The driver comes before the printer that names it, and the list and data file go into the
  // driver folder under the names registered here. A failed assertion in SetUp keeps the test body
  // from running, but GoogleTest still calls TearDown.
  void SetUp() override {
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kUniversalDriver, u"ZVDRV.DLL", u"VQUPD10.MDX", u"ZVUI.DLL",
                                              {u"ZVUPD.DAT", u"ZVUPD.MDU", u"ZVUPD.BIN", u"ZVUPD.XMU"}));
    ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kUniversalDriver, u"LPT1:"));
    WriteFile(DriverFolder() + u"ZVUPD.DAT", kList);
    // Ten media types, against seven in the produced file, so a record count shows whether the
    // default or the model's own file is in use.
    WriteFile(DriverFolder() + u"VQUPD10.MDX", CompiledModelFile(ModelWith(10).Bytes()));
    // The lambdas hold this fixture's address, so they must not stay installed after the test. The
    // producers they replace are kept in previous for TearDown to put back.
    previous = SetUniversalModelProducer(UniversalModelProducer{
        [this](const std::u16string& tables, const std::u16string&, const std::string& key,
               const std::u16string& target) -> DWORD {
          calls.push_back({"mdx", tables, key, target});
          // The file is written on success alone. A failing producer leaves the target as it was,
          // absent or old, and FailedProductionAnswersADefaultName depends on that difference.
          if (producerResult == 0) WriteFile(target, CompiledModelFile(ModelWith(7).Bytes()));
          return producerResult;
        },
        [this](const std::u16string& list, const std::string& model, const std::u16string& target) -> DWORD {
          calls.push_back({"xml", list, model, target});
          // The target is cut at its last backslash: the part before it goes through HostOf as a
          // folder, and the part after it, such as "ZVX1.XML", is appended as the host file name.
          // Overwriting is allowed because a target from an earlier selection may still be there.
          if (producerResult == 0)
            std::filesystem::copy_file(
                mdtest::FixtureModel(),
                HostOf(target.substr(0, target.rfind(u'\\'))) / zv::Utf16ToUtf8(target.substr(target.rfind(u'\\') + 1)),
                std::filesystem::copy_options::overwrite_existing);
          return producerResult;
        }});
    // The path ends with a backslash, so tests append a bare file name to it directly.
    ASSERT_TRUE(GetUniversalWorkFolder(&work));
  }
  // Produced files must go, because an existing target changes what a later failed production
  // answers. std::filesystem::remove just returns false for a file that is not there, so tests
  // that produced nothing need no check. The printer is deleted before the driver it uses.
  void TearDown() override {
    SetUniversalModelProducer(std::move(previous));
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
    zv::spooler::DeletePrinterDriver(kUniversalDriver);
    for (const char* name : {"ZVC4535.MDX", "ZVC4535J.MDX", "ZVX1.XML", "ZV9000.MDX"})
      std::filesystem::remove(HostOf(work) / name);
  }
  // Builds a model of a header and mediaTypes media type records. With both words left at 0 it is
  // the plain model; tests that need a model of OEM 1 or 2 pass 1u << 27 for the word at +190 and
  // the OEM number for the word at +194.
  static ModelImage ModelWith(WORD mediaTypes, DWORD oemWord190 = 0, DWORD oemWord194 = 0) {
    ModelImage m;
    const size_t h = m.AddHeader();
    m.Put<DWORD>(h + 190, oemWord190);
    m.Put<DWORD>(h + 194, oemWord194);
    for (WORD i = 0; i < mediaTypes; ++i) m.Add(MD_SECTION_MEDIA_TYPE, i, MD_MEDIA_TYPE_SIZE);
    return m;
  }
  // Returns void because ASSERT_TRUE needs it. A failure here leaves this helper and is recorded,
  // but the calling test goes on unless it checks for itself.
  void SetUpObject(CPrinterData& pd) {
    ASSERT_TRUE(pd.Setup(nullptr, kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  }
  // The size passed is 598 of the 600 bytes, so the last character stays zero and the text is
  // terminated even when the value fills the buffer. "<missing>" keeps an absent value apart from
  // a stored empty one.
  std::u16string Text(CPrinterData& pd, const char* value) {
    WCHAR text[300] = {};
    DWORD cb = sizeof(text) - 2;
    if (!pd.GetPrinterRegData(value, text, &cb)) return u"<missing>";
    return text;
  }
  // The result of the read is ignored on purpose: 0xDEAD remains in n when there is no value, and
  // SupportedDevicesAreRemembered compares with it to show that a value was not written.
  DWORD Number(CPrinterData& pd, const char* value) {
    DWORD n = 0xDEAD;
    DWORD cb = 4;
    pd.GetPrinterRegData(value, &n, &cb);
    return n;
  }

  // Calls in the order they were made. Tests that check for a single call or for none clear it
  // first.
  std::vector<ProducerCall> calls;
  UniversalModelProducer previous;
  // The error code both producers answer; 0 means success and lets them write the target.
  DWORD producerResult = 0;
  std::u16string work;
};

// Runs pairs of setters and getters through one table of member pointers, then checks the two
// values that an object reads once and keeps.
TEST_F(UniversalTest, NumberValuesAndTheirCaches) {
  CPrinterData pd;
  SetUpObject(pd);
  struct Pair {
    bool (CPrinterData::*set)(DWORD);
    bool (CPrinterData::*get)();
    const char* value;
  };
  const Pair pairs[] = {
      {&CPrinterData::SetUniversalColorMode, &CPrinterData::GetUniversalColorMode, "UniversalDriverColorMode"},
      {&CPrinterData::SetUniversalOwnDevice, &CPrinterData::GetUniversalOwnDevice, "UniversalMorvadeDevice"},
      {&CPrinterData::SetDuplexerDetected, &CPrinterData::GetDuplexerDetected, "UniversalDuplexerDetected"},
      {&CPrinterData::SetHardDiskDetected, &CPrinterData::GetHardDiskDetected, "UniversalHardDiskDetected"},
      {&CPrinterData::SetRamDiskDetected, &CPrinterData::GetRamDiskDetected, "UniversalRAMDiskDetected"},
      {&CPrinterData::SetCalledOnceByApp, &CPrinterData::GetCalledOnceByApp, "UniversalCalledOnceByApp"},
      {&CPrinterData::SetCalledOnceByPrintProp, &CPrinterData::GetCalledOnceByPrintProp,
       "UniversalCalledOnceByPrintProp"},
      {&CPrinterData::SetDeviceConfigOnce, &CPrinterData::GetDeviceConfigOnce, "UniversalDeviceConfigOnce"}};
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.value);
    EXPECT_FALSE((pd.*p.get)()) << "missing reads as 0";
    // 3 rather than 1 shows that the number is stored as given, while the getter reduces it to
    // true for anything but 0. Setting 0 afterwards shows that these getters follow a later write
    // by the same object.
    EXPECT_TRUE((pd.*p.set)(3));
    EXPECT_EQ(Number(pd, p.value), 3u);
    EXPECT_TRUE((pd.*p.get)());
    EXPECT_TRUE((pd.*p.set)(0));
    EXPECT_FALSE((pd.*p.get)());
  }

  // Prompting is the default when the value is missing; a stored 1 turns it off, and the same
  // object sees the change at once.
  EXPECT_TRUE(pd.ShouldPromptOptions());
  const DWORD one = 1;
  ASSERT_TRUE(pd.SetPrinterRegData("ZvUpdOptionsPrompt", REG_DWORD, &one, 4));
  EXPECT_FALSE(pd.ShouldPromptOptions());

  // Installed and switched off are read once per object.
  EXPECT_FALSE(pd.IsUniversalDriverInstalled());
  EXPECT_FALSE(pd.IsUniversalDriverOff());
  // The order matters: pd has already read both values as absent, so it goes on answering false
  // after this second object writes them. The second object stores UniversalDriverOFF before its
  // own first question about it.
  CPrinterData other;
  SetUpObject(other);
  EXPECT_TRUE(other.SetUniversalDriverInstalled(true));
  ASSERT_TRUE(other.SetPrinterRegData("UniversalDriverOFF", REG_DWORD, &one, 4));
  EXPECT_TRUE(other.IsUniversalDriverInstalled());
  EXPECT_FALSE(pd.IsUniversalDriverInstalled());
  EXPECT_FALSE(pd.IsUniversalDriverOff());
  // A third object has nothing kept from before, so it shows that both values did reach the
  // printer data.
  CPrinterData third;
  SetUpObject(third);
  EXPECT_TRUE(third.IsUniversalDriverInstalled());
  EXPECT_TRUE(third.IsUniversalDriverOff());
}

TEST_F(UniversalTest, TextValuesRoundTrip) {
  CPrinterData pd;
  SetUpObject(pd);
  // The buffer starts with other text so that the check proves a missing value empties it rather
  // than leaving it alone.
  char buffer[MAX_PATH] = "stale";
  EXPECT_STREQ(pd.GetLastKnownPrinterName(buffer), "");
  EXPECT_TRUE(pd.SetLastKnownPrinterName("ZV C4535 (Floor 2)"));
  EXPECT_TRUE(pd.SetLastKnownPrinterPort("IP_10.0.0.5"));
  EXPECT_EQ(Text(pd, "UniversalLastKnownPrinterName"), u"ZV C4535 (Floor 2)");
  EXPECT_STREQ(pd.GetLastKnownPrinterName(buffer), "ZV C4535 (Floor 2)");
  EXPECT_STREQ(pd.GetLastKnownPrinterPort(buffer), "IP_10.0.0.5");
  // A text longer than the buffer is cut to fit it.
  const std::string longName(400, 'n');
  EXPECT_TRUE(pd.SetLastKnownPrinterName(longName.c_str()));
  // MAX_PATH is 260, so of the 400 characters 259 are returned and the last byte holds the
  // terminating zero.
  EXPECT_EQ(std::string(pd.GetLastKnownPrinterName(buffer)).size(), MAX_PATH - 1u);
  EXPECT_STREQ(pd.GetUniversalModelName(buffer), "");
}

// The boundary lies between 5.1 and 5.2. No printer is bound, since the answer comes from the
// system version; the scoped setting must therefore be in place before the object is made and
// asked.
TEST(UniversalSystemTest, WindowsNtFromServer2003On) {
  struct Case {
    const char* version;
    bool nt;
  };
  for (const Case& c :
       {Case{"5.1.2600", false}, Case{"5.2.3790", true}, Case{"6.1.7601", true}, Case{"10.0.19045", true}}) {
    zv::settings::ScopedSetting version(zv::version::kSetting, c.version);
    CPrinterData pd;
    EXPECT_EQ(pd.IsWinNT(), c.nt) << c.version;
  }
}

// Needs no universal driver, so it brings its own plain driver and removes it at the end.
TEST(UniversalPortTest, LocalPortsByNameOrDescription) {
  ASSERT_TRUE(zv::spooler::AddPrinterDriver(u"Port Driver", u"D.DLL", u"D.MDX", u"U.DLL", {}));
  struct Case {
    const char16_t* port;
    const char16_t* description;  // null: a built-in port
    bool local;
  };
  // A port is local by a known name or a known description. Anything else counts as remote, even
  // "Some other port", which says nothing of a network, and the two questions give opposite
  // answers in every row.
  const Case cases[] = {{u"LPT1:", nullptr, true},
                        {u"FILE:", nullptr, true},
                        {u"USB001", u"Virtual printer port for USB", true},
                        {u"IP_10.0.0.5", u"Standard TCP/IP Port", false},
                        {u"NUL_1", u"Some other port", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(zv::Utf16ToUtf8(c.port));
    // Ports without a description exist already. The others have to be added before a printer can
    // be put on them.
    if (c.description) {
      ASSERT_TRUE(zv::spooler::AddPort(c.port, u"Test Monitor", c.description));
    }
    ASSERT_TRUE(zv::spooler::AddPrinter(u"Port Printer", u"Port Driver", c.port));
    CPrinterData pd;
    ASSERT_TRUE(pd.Setup(nullptr, u"Port Printer", CPrinterData::kPlatformX64, true, true, nullptr, false));
    EXPECT_EQ(pd.IsPrinterLocal(), c.local);
    EXPECT_EQ(pd.IsPrinterRemote(), !c.local);
    // The printer name is used again in the next round, so the printer goes now, and before the
    // port it is attached to.
    zv::spooler::DeletePrinter(std::u16string_view(u"Port Printer"));
    if (c.description) zv::spooler::DeletePort(c.port);
  }
  zv::spooler::DeletePrinterDriver(u"Port Driver");
}

TEST_F(UniversalTest, OemIdComesFromTheDataFileOnce) {
  CPrinterData pd;
  SetUpObject(pd);
  EXPECT_EQ(pd.GetUniversalOemId(), 0u);  // VQUPD10.MDX
  EXPECT_EQ(Number(pd, "UniversalOEMID"), 0u);
  EXPECT_TRUE(pd.SetUniversalOemId(1));
  EXPECT_EQ(pd.GetUniversalOemId(), 1u);

  // Adding the driver again under the same name changes its data file to VQUPD30.MDX, which alone
  // would give OEM 2. The stored 1 is still answered, so the file name is consulted only when no
  // usable id is stored.
  ASSERT_TRUE(zv::spooler::AddPrinterDriver(kUniversalDriver, u"ZVDRV.DLL", u"VQUPD30.MDX", u"ZVUI.DLL", {}));
  CPrinterData fresh;
  SetUpObject(fresh);
  EXPECT_EQ(fresh.GetUniversalOemId(), 1u) << "a stored id stays";
  // An id outside the known ones is treated like a missing one: it is worked out again from
  // VQUPD30.MDX, and the resulting 2 replaces 9999 in the printer data.
  const DWORD unknown = 9999;
  ASSERT_TRUE(fresh.SetPrinterRegData("UniversalOEMID", REG_DWORD, &unknown, 4));
  EXPECT_EQ(fresh.GetUniversalOemId(), 2u);
  EXPECT_EQ(Number(fresh, "UniversalOEMID"), 2u);
}

// The driver name chooses the family of files, then the OEM id and colour mode choose within it.
// Under the OEM name, OEM 1 gives 50 or 60 for colour 0 or 1, while id 0 in colour gives 40, the
// file that a colour model of OEM 2 gets elsewhere in these tests.
TEST_F(UniversalTest, DefaultModelFileByDriverNameColourAndOem) {
  struct Case {
    const char16_t* driver;
    DWORD color;
    DWORD oem;
    const char16_t* file;
  };
  const Case cases[] = {{u"zv driver for universal printing", 0, 0, u"VQUPD10.MDX"},
                        {kUniversalDriver, 1, 0, u"VQUPD20.MDX"},
                        {u"OEM Universal Printing System", 0, 1, u"VQUPD50.MDX"},
                        {u"OEM Universal Printing System", 1, 1, u"VQUPD60.MDX"},
                        {u"OEM Universal Printing System", 1, 0, u"VQUPD40.MDX"},
                        {u"Morvade AB-1234 DN", 1, 0, u""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(zv::Utf16ToUtf8(c.driver));
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(c.driver, u"ZVDRV.DLL", u"VQUPD10.MDX", u"ZVUI.DLL", {}));
    ASSERT_TRUE(zv::spooler::AddPrinter(u"Default Printer", c.driver, u"LPT1:"));
    CPrinterData pd;
    ASSERT_TRUE(pd.Setup(nullptr, u"Default Printer", CPrinterData::kPlatformX64, true, true, nullptr, false));
    pd.SetUniversalColorMode(c.color);
    pd.SetUniversalOemId(c.oem);
    // For a driver name of neither family the file part is empty, so the answer is the driver
    // folder alone, not an empty text.
    EXPECT_EQ(std::u16string(pd.GetUniversalModelDataName()), DriverFolder() + c.file);
    zv::spooler::DeletePrinter(std::u16string_view(u"Default Printer"));
    // This compares addresses, not text. It works because the row holds kUniversalDriver itself,
    // and it leaves the fixture's driver for TearDown to delete.
    if (c.driver != kUniversalDriver) zv::spooler::DeletePrinterDriver(c.driver);
  }
}

TEST_F(UniversalTest, StoredModelFileFitsTheOemOfTheModel) {
  CTestPrinterData pd;
  SetUpObject(pd);
  EXPECT_TRUE(pd.IsUniversalModelFileValid()) << "nothing stored";
  // Stores a path as a REG_SZ value whose size is in bytes and counts the terminating zero, hence
  // (size + 1) * 2.
  auto store = [&](const std::u16string& path) {
    ASSERT_TRUE(
        pd.SetPrinterRegData("UniversalMDXFile", REG_SZ, path.c_str(), static_cast<DWORD>((path.size() + 1) * 2)));
  };
  store(u"");
  ModelImage oem1 = ModelWith(1, 1u << 27, 1);
  pd.UseImage(oem1);
  EXPECT_TRUE(pd.IsUniversalModelFileValid()) << "empty, whatever the OEM";
  // VQUPD60.MDX belongs to OEM 1, which the image in use reports, so it fits. VQUPD10.MDX below
  // belongs to OEM 0 and does not, until the plain image replaces this one.
  store(DriverFolder() + u"VQUPD60.MDX");
  EXPECT_TRUE(pd.IsUniversalModelFileValid());
  store(DriverFolder() + u"VQUPD10.MDX");
  EXPECT_FALSE(pd.IsUniversalModelFileValid());
  ModelImage plain = ModelWith(1);
  pd.UseImage(plain);
  EXPECT_TRUE(pd.IsUniversalModelFileValid());
  // A file produced for one model is not among the default files, so the plain model does not
  // accept it although it accepts VQUPD10.MDX.
  store(work + u"ZVC4535.MDX");
  EXPECT_FALSE(pd.IsUniversalModelFileValid()) << "a model's own file";
}

// Follows a model name through the list to the producer. Fields count from 1 and empty ones are
// skipped: in "S,ZV 9000,,,x,M,S9.udm,ZV9000.MDX" field 5 is S9.udm and field 6 is ZV9000.MDX. The
// bundle key is field 5 without its extension, so S9.
TEST_F(UniversalTest, ModelFilesFromTheList) {
  struct Case {
    const char* model;
    WORD language;
    DWORD color;
    const char* kind;        // the producer called, or "" for none
    const char* key;         // bundle key or model name given to it
    const char16_t* file;    // target file in the work folder
    const char16_t* result;  // a bare name answered, else the target
  };
  // Language 1041 takes fields 7 and 8 where the line has them, which turns C4535SRC into C4535JA.
  // "ZV BAD" names a target with a folder part, so no producer runs and the default name is
  // answered, as it is for a model the list lacks.
  const Case cases[] = {
      {"ZV C4535", 1033, 0, "mdx", "C4535SRC", u"ZVC4535.MDX", nullptr},
      {"ZV C4535", 1041, 0, "mdx", "C4535JA", u"ZVC4535J.MDX", nullptr},
      {"ZV XML1", 1033, 0, "xml", "ZV XML1", u"ZVX1.XML", nullptr},
      {"ZV XML1", 1041, 0, "xml", "ZV XML1", u"ZVX1.XML", nullptr},  // no field 7: fields 5 and 6
      {"ZV 9000", 1033, 0, "mdx", "S9", u"ZV9000.MDX", nullptr},
      {"ZV BAD", 1033, 0, "", "", nullptr, u"VQUPD10.MDX"},
      {"ZV TYPE", 1033, 0, "", "", nullptr, u"VQUPD10.MDX"},  // not a model line
      {"ZV UNKNOWN", 1033, 1, "", "", nullptr, u"VQUPD20.MDX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.language));
    calls.clear();
    CTestPrinterData pd;
    SetUpObject(pd);
    pd.wLanguage = c.language;
    // Colour matters only in the fallback: with it set, "ZV UNKNOWN" gets VQUPD20.MDX rather than
    // VQUPD10.MDX.
    pd.SetUniversalColorMode(c.color);
    const std::string result = pd.GetMDXNameFromData(c.model);
    if (*c.kind) {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].kind, c.kind);
      EXPECT_EQ(calls[0].key, c.key);
      EXPECT_EQ(calls[0].target, work + c.file);
      EXPECT_EQ(calls[0].source, DriverFolder() + (calls[0].kind == "mdx" ? u"ZVUPD.MDU" : u"ZVUPD.XMU"));
      // A successful production answers the full path of the target, while the fallbacks below
      // answer a bare file name. Callers can tell the two apart by the folder part.
      EXPECT_EQ(result, zv::Utf16ToUtf8(work + c.file));
    } else {
      EXPECT_TRUE(calls.empty());
      EXPECT_EQ(result, zv::Utf16ToUtf8(c.result));
    }
  }
}

TEST_F(UniversalTest, FailedProductionAnswersADefaultName) {
  producerResult = 7;
  CTestPrinterData pd;
  SetUpObject(pd);
  // New target: the default of the OEM and colour, whatever the list says.
  EXPECT_STREQ(pd.GetMDXNameFromData("ZV C4535"), "VQUPD10.MDX");
  // The name lookup falls back to a default, but this call reports the failure as an empty text.
  // It does so even when an older target exists, as the second check shows.
  EXPECT_STREQ(pd.GetUniversalClientModelDataFile("ZV C4535"), "");
  // A target made before: the list's name, for the load to find it there.
  WriteFile(work + u"ZVC4535.MDX", "old");
  EXPECT_STREQ(pd.GetMDXNameFromData("ZV C4535"), "ZVC4535.MDX");
  EXPECT_STREQ(pd.GetUniversalClientModelDataFile("ZV C4535"), "");

  // A colour model of OEM 2 that the list does not name.
  ModelImage oem2 = ModelWith(1, 1u << 27, 2);
  pd.UseImage(oem2);
  pd.SetUniversalColorMode(1);
  // The list has no such line, so the failing producer plays no part. OEM 2 comes from the image
  // and colour from the printer data, which together give VQUPD40.MDX.
  EXPECT_STREQ(pd.GetMDXNameFromData("ZV UNKNOWN"), "VQUPD40.MDX");
}

// Lines are read into a 256-byte buffer, which leaves 255 bytes for the text with its CR LF. The
// long line has 10 + 260 + 2 = 272 bytes, so reading stops there and the valid line after it is
// not found.
TEST_F(UniversalTest, ListLinesEndWithTheirLineEnd) {
  std::string list = "S,ZV SHORT,x,VQ,S.udm,ZVS.MDX\r\n";
  list += "S,ZV LONG," + std::string(260, 'x') + "\r\n";
  list += "S,ZV AFTER,x,VQ,A.udm,ZVA.MDX\r\n";
  WriteFile(DriverFolder() + u"ZVUPD.DAT", list);
  CPrinterData pd;
  SetUpObject(pd);
  EXPECT_TRUE(pd.CheckUniversalSupportedModel(u"ZV SHORT"));
  EXPECT_FALSE(pd.CheckUniversalSupportedModel(u"ZV AFTER")) << "a line of more than 255 bytes ends the list";

  WriteFile(DriverFolder() + u"ZVUPD.DAT", "S,ZV SHORT,x,VQ,S.udm,ZVS.MDX\r\nS,ZV LAST,x,VQ,L.udm,ZVL.MDX");
  EXPECT_FALSE(pd.CheckUniversalSupportedModel(u"ZV LAST")) << "a last line without its end is not read";

  HANDLE h = CreateFileW((DriverFolder() + u"ZVUPD.DAT").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  char line[256] = {};
  // 31 is the 29 characters of text plus CR LF; the terminating zero is not counted. The file
  // position moves past the line, so the next call starts at the one after it.
  EXPECT_EQ(CPrinterData::ReadListLine(h, line, sizeof(line)), 31u);
  EXPECT_STREQ(line, "S,ZV SHORT,x,VQ,S.udm,ZVS.MDX\r\n");
  // 0 stands for a line without its end as well as for the end of the file, which is why a reading
  // loop stops at either.
  EXPECT_EQ(CPrinterData::ReadListLine(h, line, sizeof(line)), 0u);
  CloseHandle(h);
}

// The prefix comes from field 4: VQ, M or OEM. It ends with a space so that the model name can be
// appended directly, and a name not in the list gives an empty prefix.
TEST_F(UniversalTest, MakerPrefixesAndBareModelNames) {
  CPrinterData pd;
  SetUpObject(pd);
  EXPECT_STREQ(pd.FindModelInListFile("ZV C4535"), "Morvade Quel ");
  EXPECT_STREQ(pd.FindModelInListFile("ZV 9000"), "Morvade ");
  EXPECT_STREQ(pd.FindModelInListFile("ZV XML1"), "OEM ");
  EXPECT_STREQ(pd.FindModelInListFile("ZV TYPE"), "Morvade Quel ") << "any kind of line";
  EXPECT_STREQ(pd.FindModelInListFile("ZV NONE"), "");

  // The way back: a known prefix is taken off to give the name the list uses. A text with no match
  // gives the universal driver's own name instead of an empty one.
  EXPECT_STREQ(pd.FindModelInListFileA("Morvade Quel ZV C4535"), "ZV C4535");
  EXPECT_STREQ(pd.FindModelInListFileA("Morvade ZV 9000"), "ZV 9000");
  EXPECT_STREQ(pd.FindModelInListFileA("Other Device"), "ZV DRIVER for Universal Printing");
}

TEST_F(UniversalTest, SupportedDevicesAreRemembered) {
  CPrinterData pd;
  SetUpObject(pd);
  // The check stores its answer as it gives it, 1 or 0, and IsUniversalSupportedDevice then reads
  // that value. A failed check thus replaces an earlier success.
  EXPECT_TRUE(pd.CheckUniversalSupportedModel(u"ZV C4535"));
  EXPECT_EQ(Number(pd, "UniversalSupportedDevice"), 1u);
  EXPECT_TRUE(pd.IsUniversalSupportedDevice());
  EXPECT_FALSE(pd.CheckUniversalSupportedModel(u"ZV TYPE")) << "only model lines";
  EXPECT_EQ(Number(pd, "UniversalSupportedDevice"), 0u);
  EXPECT_FALSE(pd.IsUniversalSupportedDevice());
  EXPECT_EQ(Number(pd, "UniversalMorvadeDevice"), 0xDEADu) << "the own-device value is not touched";

  // Without a stored answer the model last selected decides.
  HANDLE hPrinter = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(kPrinter, &hPrinter, &all));
  // The stored 0 has to be deleted, not merely changed, since a stored 0 is an answer in itself
  // and would keep the model name from being looked at. Deleting printer data needs a handle with
  // administer access.
  ASSERT_EQ(DeletePrinterDataW(hPrinter, u"UniversalSupportedDevice"), static_cast<DWORD>(ERROR_SUCCESS));
  ClosePrinter(hPrinter);
  const std::u16string model = u"ZV 9000";
  ASSERT_TRUE(
      pd.SetPrinterRegData("UniversalModelName", REG_SZ, model.c_str(), static_cast<DWORD>((model.size() + 1) * 2)));
  EXPECT_TRUE(pd.IsUniversalSupportedDevice());
  EXPECT_EQ(Number(pd, "UniversalSupportedDevice"), 1u);
}

// Takes a selection through its whole path: list line, producer, the stored file and name, and the
// loaded model. Later objects find the result through printer data alone.
TEST_F(UniversalTest, SelectingAModelProducesStoresAndLoadsItsModelFile) {
  CPrinterData pd;
  SetUpObject(pd);
  EXPECT_TRUE(pd.UpdateUniversalModelDataFile("ZV C4535", 0, 0));
  EXPECT_EQ(std::u16string(pd.GetSelectedUniversalModel()), u"ZV C4535");
  EXPECT_EQ(Text(pd, "UniversalMDXFile"), work + u"ZVC4535.MDX");
  EXPECT_EQ(Text(pd, "UniversalModelName"), u"ZV C4535");
  EXPECT_TRUE(pd.IsUniversalDriverInstalled());
  EXPECT_EQ(pd.GetMDRecordCount(MD_SECTION_MEDIA_TYPE), 7) << "the model's own file is loaded";

  // An XML model file comes through the XML model list and the cache.
  EXPECT_TRUE(pd.UpdateUniversalModelDataFile("ZV XML1", 0, 0));
  EXPECT_EQ(Text(pd, "UniversalMDXFile"), work + u"ZVX1.XML");
  ASSERT_NE(pd.GetModelHeader(), nullptr);
  EXPECT_GT(pd.GetMDRecordCount(MD_SECTION_MEDIA_SIZE), 0);

  // A new object finds the selection in printer data.
  CPrinterData next;
  SetUpObject(next);
  EXPECT_GT(next.GetMDRecordCount(MD_SECTION_MEDIA_SIZE), 0);

  // With the universal driver switched off after the device configuration,
  // nothing changes.
  const DWORD one = 1;
  // Both values are needed for this case. A new object is made afterwards because the switched-off
  // state is read once per object.
  ASSERT_TRUE(pd.SetPrinterRegData("UniversalDriverOFF", REG_DWORD, &one, 4));
  ASSERT_TRUE(pd.SetDeviceConfigOnce(1));
  CPrinterData off;
  SetUpObject(off);
  calls.clear();
  // Doing nothing still answers true, so the empty call list and the unchanged file value are what
  // prove that the selection was skipped.
  EXPECT_TRUE(off.UpdateUniversalModelDataFile("ZV C4535", 0, 0));
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Text(off, "UniversalMDXFile"), work + u"ZVX1.XML");
}

// The driver's own producer: the section-table file and the bundle among the
// driver's files give the model file in the work folder.
TEST_F(UniversalTest, BundleModelIsConvertedIntoTheWorkFolder) {
  // Puts the driver's own producer back in place of the recording one. It is passed as a copy, so
  // TearDown can still restore it from previous.
  SetUniversalModelProducer(previous);
  udmjtest::SectionFile tables;
  const uint32_t header = tables.Add(1, udmjtest::HeaderItem(0, 999, {5}));
  const uint32_t option = tables.Add(2, udmjtest::Sized(16));
  const uint32_t size = tables.Add(3, udmjtest::MediaSizeItem(300, {tables.AddSubItem(udmjtest::Sized(20))}));
  std::vector<uint32_t> types;
  for (int k = 0; k < 3; ++k) types.push_back(tables.Add(4, udmjtest::Sized(10)));
  const uint32_t source = tables.Add(5, udmjtest::Sized(40));
  // The model's key must equal field 5 of the "ZV C4535" list line without ".udm", or the lookup
  // in the bundle finds nothing. The lists refer to section items by the numbers that Add
  // returned.
  udmjtest::Model model{"C4535SRC", {}};
  model.List(1, {header}).List(2, {option}).List(3, {size}).List(4, types).List(5, {source});
  const udmjtest::Bytes tableBytes = tables.Build();
  const udmjtest::Bytes bundleBytes = udmjtest::Bundle({model});
  WriteFile(DriverFolder() + u"ZVUPD.MDU", std::string(tableBytes.begin(), tableBytes.end()));
  WriteFile(DriverFolder() + u"ZVUPD.BIN", std::string(bundleBytes.begin(), bundleBytes.end()));

  CPrinterData pd;
  SetUpObject(pd);
  EXPECT_TRUE(pd.UpdateUniversalModelDataFile("ZV C4535", 0, 0));
  EXPECT_EQ(Text(pd, "UniversalMDXFile"), work + u"ZVC4535.MDX");
  EXPECT_TRUE(std::filesystem::exists(HostOf(work + u"ZVC4535.MDX")));
  EXPECT_EQ(pd.GetMDRecordCount(MD_SECTION_MEDIA_TYPE), 3) << "the converted model is loaded";

  // A model the bundle lacks keeps the driver's default model file.
  CPrinterData other;
  SetUpObject(other);
  // The list sends "ZV 9000" to bundle key S9, which the bundle does not hold. Production fails
  // with no earlier target in the work folder, so the default name is answered.
  EXPECT_STREQ(other.GetMDXNameFromData("ZV 9000"), "VQUPD10.MDX");
}

TEST(UniversalWorkFolderTest, UsersTempFolderOrASystemFolderForServices) {
  WCHAR temp[MAX_PATH] = {};
  ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
  std::u16string folder;
  ASSERT_TRUE(GetUniversalWorkFolder(&folder));
  EXPECT_EQ(folder, temp);
  EXPECT_FALSE(IsServiceProcess());

  // From here to the end of the test the process counts as a service, so the later calls on the
  // printer-data object are about the system folder as well.
  zv::settings::ScopedSetting user("User", "SYSTEM");
  EXPECT_TRUE(IsServiceProcess());
  ASSERT_TRUE(GetUniversalWorkFolder(&folder));
  EXPECT_EQ(folder, zv::fs::SystemDirectory() + u"\\spool\\ZvUniversal\\");
  EXPECT_EQ(zv::FindI(folder, u"Public"), std::u16string::npos);
  // The folder has been created by the call, not just named.
  EXPECT_TRUE(std::filesystem::is_directory(HostOf(folder)));

  CPrinterData pd;
  char narrow[MAX_PATH] = {};
  ASSERT_TRUE(pd.GetUniversalWorkFolder(narrow, MAX_PATH));
  EXPECT_EQ(std::string(narrow), zv::Utf16ToUtf8(folder));
  // Eight bytes cannot hold the path, and the call fails instead of giving a shortened one that
  // would name another folder.
  char small[8] = {};
  EXPECT_FALSE(pd.GetUniversalWorkFolder(small, sizeof(small)));
}

TEST(UniversalWorkFolderTest, PlainFileNames) {
  for (const char16_t* name : {u"VQUPD10.MDX", u"ZV C4535.xml"}) EXPECT_TRUE(IsPlainFileName(name));
  // Such names are refused because a list's file name is appended to the work folder: a separator,
  // a drive colon or a dot name would lead out of it, and a wildcard or an empty text names no
  // single file.
  for (const char16_t* name : {u"", u".", u"..", u"..\\a.MDX", u"a/b.MDX", u"C:a.MDX", u"*.MDX"})
    EXPECT_FALSE(IsPlainFileName(name)) << zv::Utf16ToUtf8(name);
}

}  // namespace
