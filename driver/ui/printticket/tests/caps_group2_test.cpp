// The capability writers of the second group (output colour, the job
// features and properties) and of finishing and page layout (staple, punch,
// manual duplex, fold, scaling, watermark), and the option-state steps they
// share with the per-request and constraint passes, judged per model.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "caps_test_rig.h"
#include "dm2pt.h"
#include "pt2dm.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "model_flag_words_support.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "print_capabilities.h"
#include "pt_schema.h"
#include "pt_test_support.h"
#include "pt_xml_handler.h"

using namespace pttest;
using mdtest::FlagList;
namespace mh = model_header;

namespace {

// A model of the fields these writers read: the header words, output bins
// behind finishers of given punch kinds, one paper size, source and quality.
struct Group2Model {
  // The number in each of these names is the byte offset within the header section at which Build
  // stores the word, so h190 lands at +190 and h218 at +218. The tests do not set the words
  // directly: mdtest::SetFlags, SetFlag and SetDeviceCode take the model instead, and they must
  // run before Build, which copies the words into the image.
  DWORD h190 = 0, h194 = 0, h198 = 0, h202 = 0, h206 = 0, h210 = 0x20000, h214 = 0, h218 = 0;
  WORD wModelClass = 0, w280 = 0, wJobNameSize = 0;
  std::vector<WORD> binFinishers = {0, 1};  // the finisher index of each output bin
  std::vector<WORD> punchKinds = {0, 0};    // the punch kind of each finisher
  bool bHeader = true;

  // Turns the fields into a binary model image and hands it to pd together with the setup and a
  // DEVMODE. Field changes made after this call do not reach the image. Tests that need special
  // setup values write to pd.setup after it, because UseSetup runs in here.
  void Build(CapsPrinterData& pd) {
    mdtest::ModelImage image;
    // With bHeader false the paper size, source, bins, finishers and quality are still written and
    // just the header section is left out, so a test can see what a writer does when there are no
    // flag words to read.
    if (bHeader) {
      const size_t h = image.AddHeader();
      image.Put<DWORD>(h + 190, h190);
      image.Put<DWORD>(h + 194, h194);
      image.Put<DWORD>(h + 198, h198);
      image.Put<DWORD>(h + 202, h202);
      image.Put<DWORD>(h + 206, h206);
      image.Put<DWORD>(h + 210, h210);
      image.Put<DWORD>(h + 214, h214);
      image.Put<DWORD>(h + 218, h218);
      image.Put<WORD>(h + 184, wModelClass);
      image.Put<WORD>(h + 280, w280);
      image.Put<WORD>(h + 288, wJobNameSize);
    }
    // One paper size: code 9 is A4 in the Windows paper list, and 2100 by 2970 is its size in
    // tenths of a millimetre. The code has to agree with the MakeDevMode(9) call below, so that
    // the DEVMODE selects a paper the model has.
    const size_t size = image.Add(MD_SECTION_MEDIA_SIZE, 0, MD_MEDIA_SIZE_SIZE);
    image.Put<WORD>(size + 12, 380);
    image.Put<WORD>(size + 16, 9);
    image.Put<WORD>(size + 24, 2100);
    image.Put<WORD>(size + 26, 2970);
    image.Add(MD_SECTION_PAPER_SOURCE, 0, MD_PAPER_SOURCE_SIZE);
    // The bin's id is its index in the vector, while the word at +16 links it to a finisher by
    // that finisher's index. A bin may name an index with no finisher behind it: binFinishers {5}
    // with a single punch kind gives a bin whose finisher does not exist, and the hole-punch test
    // relies on that.
    for (size_t i = 0; i < binFinishers.size(); ++i) {
      const size_t bin = image.Add(MD_SECTION_OUTPUT_BIN, static_cast<WORD>(i), MD_OUTPUT_BIN_SIZE);
      image.Put<WORD>(bin + 16, binFinishers[i]);
    }
    const size_t entry = image.Add(MD_SECTION_ENTRY_CODE, 0, MD_ENTRY_CODE_SIZE);
    image.Put<DWORD>(entry + 16, 0x1);
    image.Put<DWORD>(entry + 20, 0xFFFFFFFFu);
    // The finisher's id is its index in punchKinds, the number a bin's +16 word refers to. With
    // binFinishers {0, 1, 2} and punchKinds {1, 3, 4}, bin 2 leads to finisher 2 and so to punch
    // kind 4.
    for (size_t i = 0; i < punchKinds.size(); ++i) {
      const size_t unit = image.Add(MD_SECTION_FINISHER, static_cast<WORD>(i), MD_FINISHER_SIZE);
      image.Put<BYTE>(unit + 13, 1);  // staples
      image.Put<WORD>(unit + 16, punchKinds[i]);
    }
    const size_t q = image.Add(MD_SECTION_PDL_QUALITY, 0, MD_PDL_QUALITY_SIZE);
    image.Put<WORD>(q + 12, 0);
    image.Put<WORD>(q + 14, 600);
    pd.UseSetup();
    pd.UseImage(image);
    pd.UseDevMode(mdtest::MakeDevMode(9));
  }
};

// Root of the XPath strings built below. Feat, DefOf and PropOf look directly under this root, so
// a nested feature such as HoleCount or JobFoldFace is not found by Feat and its path has to be
// extended by hand.
const std::string kRoot = "/psf:PrintCapabilities";
std::string Feat(const std::string& f) { return kRoot + "/psf:Feature[@name='" + f + "']"; }
// Names are given with their prefix. Opt("psk:PageScaling", "psk:CustomSquare") yields
// /psf:PrintCapabilities/psf:Feature[@name='psk:PageScaling']/psf:Option[@name='psk:CustomSquare'].
std::string Opt(const std::string& f, const std::string& o) { return Feat(f) + "/psf:Option[@name='" + o + "']"; }
// Takes a finished path, not a name, so it serves features, options and nested features alike.
std::string NameOf(const std::string& path) { return path + "/psf:Property[@name='psk:DisplayName']/psf:Value"; }
// For scored properties that hold a literal value. One that points to a parameter has no Value
// child of its own and is read with RefOf.
std::string ScoredOf(const std::string& path, const std::string& p) {
  return path + "/psf:ScoredProperty[@name='" + p + "']/psf:Value";
}
// Ends at the attribute, so the text compared is the name of the referenced parameter. Tests pair
// it with DefOf on that name, since a reference is useful just when the definition stands at the
// root.
std::string RefOf(const std::string& path, const std::string& p) {
  return path + "/psf:ScoredProperty[@name='" + p + "']/psf:ParameterRef/@name";
}
// The psf: prefix of the property is added here, so callers pass "MaxValue" and not
// "psf:MaxValue", whereas the definition's own name needs its prefix.
std::string DefOf(const std::string& name, const std::string& prop) {
  return kRoot + "/psf:ParameterDef[@name='" + name + "']/psf:Property[@name='psf:" + prop + "']/psf:Value";
}
std::string PropOf(const std::string& name) { return kRoot + "/psf:Property[@name='" + name + "']/psf:Value"; }

std::string ValueAt(IXMLDOMDocument2* doc, const std::string& xpath) { return TextAt(doc, xpath); }

// The option names of a feature in document order ("" for a nameless one).
std::vector<std::string> OptionNames(IXMLDOMDocument2* doc, const std::string& feature) {
  // The result is dropped. The query below uses the psf: prefix, which an MSXML document resolves
  // through its SelectionNamespaces property, and nothing in this function sets that property
  // itself, so keep this call ahead of selectNodes.
  Count(doc, "/");
  std::vector<std::string> out;
  ComPtr<IXMLDOMNodeList> list;
  // A failed query, a missing feature and a feature without options all give an empty list. Where
  // the difference matters the feature is counted separately, as the output colour test does for
  // the model without a header.
  if (doc->selectNodes(Bstr(zv::Utf8ToUtf16(feature + "/psf:Option")), &list) != S_OK) return out;
  LONG n = 0;
  list->get_length(&n);
  for (LONG i = 0; i < n; ++i) {
    ComPtr<IXMLDOMNode> node;
    list->get_item(i, &node);
    ComPtr<IXMLDOMElement> e;
    node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&e));
    zv::com::Variant v;
    std::string name;
    // For a missing attribute getAttribute returns S_FALSE with a null variant, so both the result
    // and the variant type are tested before the string is read. The name then stays empty but is
    // still pushed, which keeps the list the same length as the options and lets the fold test
    // expect "" entries.
    if (e && e->getAttribute(Bstr(u"name"), &v) == S_OK && v.vt == VT_BSTR && v.bstrVal)
      name = zv::Utf16ToUtf8(std::u16string(v.bstrVal, SysStringLen(v.bstrVal)));
    out.push_back(name);
  }
  return out;
}

using Names = std::vector<std::string>;

// Offers two ways to run the code under test: Build produces the complete capabilities document
// for a model, and RunOn calls a chosen writer on a small hand-written document. Full builds show
// how the writers combine with the base file, single runs show a writer's return value and its
// handling of input the base file does not contain.
class CapsGroup2Test : public InstalledPrinterTest {
 protected:
  // A request's copy of the completed document, judged.
  ComPtr<IXMLDOMDocument2> Build(Group2Model& m, CapsPrinterData& pd, IZvPrintCapabilities& caps) {
    // The model must be complete by now. A test that has to change pd.setup between the image and
    // the capabilities cannot use this helper and calls m.Build and BuildPrintCapabilities itself.
    m.Build(pd);
    return RequestCapabilities(caps, hPrinter, pd);
  }
  // One writer run on a document of the test's own making.
  template <typename Fn>
  ComPtr<IXMLDOMDocument2> RunOn(const std::string& body, Fn fn) {
    // The body is placed directly under the root element, so it may hold features, parameter
    // definitions or nothing, and may use the prefixes that kCapsOpen declares.
    ComPtr<IXMLDOMDocument2> doc = Load(std::string(kCapsOpen) + body + "</psf:PrintCapabilities>");
    ZvPTXMLHandler xml;
    EXPECT_EQ(xml.SetDocument(doc.Get()), S_OK);
    // The ComPtr goes on using the document below and gives up its own reference when it is
    // destroyed. This release therefore settles one reference beyond the ComPtr's own. The ticket
    // handler in the imageable-size test is set up with the same pair of calls.
    doc->Release();
    fn(xml);
    // The handler lets go of its root element once the writer has finished and before the document
    // is serialised and judged.
    xml.ReleaseRootElement();
    // An empty string means the judge has no complaint. Since it sees the whole document, the
    // snippet passed as body has to be acceptable too, and each single-writer test checks the form
    // of its result without further code.
    EXPECT_EQ(ptjudge::Judge(Xml(doc.Get())), "");
    return doc;
  }

  // Declares the five prefixes psf, psk, xsi, xsd and ns0000, so bodies can use them without
  // declarations. The closing tag is added by RunOn.
  static constexpr const char* kCapsOpen =
      "<psf:PrintCapabilities version='1' "
      "xmlns:psf='http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework' "
      "xmlns:psk='http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords' "
      "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xmlns:xsd='http://www.w3.org/2001/XMLSchema' "
      "xmlns:ns0000='http://schemas.morvadequel.example/printers/ZvDriver/v_1_0_'>";

  // The machine's default logon name (HKLM): a test sets it or removes it;
  // TearDown puts back what was there before the first change, however the
  // test ended. The store behind HKLM belongs to this program's own state
  // folder, so programs running side by side do not see each other's value.
  static constexpr char kWinlogon[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
  static constexpr char kLogonValue[] = "DefaultUserName";
  // nullptr removes the value; else it is stored as a string with its
  // terminating zero, as the system stores it.
  void SetLogonName(const char* name) {
    // Holds an ASSERT, which leaves just this function when it fails. Callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE so that the test stops as well instead of running with the wrong
    // logon name.
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kWinlogon, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              &disposition),
              ERROR_SUCCESS);
    // The state is saved on the first call alone. The user-name test calls this once per case, and
    // a second save would record the value of the previous case as the one to restore. The
    // disposition is kept for the same reason: later calls find the key already there.
    if (!logonSaved_) {
      logonSaved_ = true;
      logonKeyMade_ = disposition == REG_CREATED_NEW_KEY;
      DWORD type = 0, cb = 0;
      // The first query passes no buffer and learns the size, the second reads the data, and cb
      // then holds the bytes really delivered. If either query fails logonBefore_ stays unset,
      // which TearDown takes to mean that there was no value.
      if (RegQueryValueExA(key, kLogonValue, nullptr, &type, nullptr, &cb) == ERROR_SUCCESS) {
        std::vector<BYTE> bytes(cb);
        if (RegQueryValueExA(key, kLogonValue, nullptr, &type, bytes.data(), &cb) == ERROR_SUCCESS) {
          bytes.resize(cb);
          logonBefore_ = bytes;
          logonTypeBefore_ = type;
        }
      }
    }
    // Just the write is checked. Deleting a value that is not there returns an error, and that is
    // the normal state for cases without a logon name. The stored length counts the terminator, so
    // a name of 30 characters is stored as 31 bytes.
    if (name)
      EXPECT_EQ(RegSetValueExA(key, kLogonValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(name),
                               static_cast<DWORD>(std::strlen(name) + 1)),
                ERROR_SUCCESS);
    else
      RegDeleteValueA(key, kLogonValue);
    RegCloseKey(key);
  }
  // Undoes SetLogonName in reverse order: first the value, then the key, then the base fixture.
  // Tests that did not call SetLogonName skip the registry part altogether.
  void TearDown() override {
    if (logonSaved_) {
      HKEY key = nullptr;
      if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kWinlogon, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        // A saved value is written back with its original type and bytes, even if it was empty. An
        // unset optional means the value did not exist, so whatever the test left behind is
        // deleted.
        if (logonBefore_)
          RegSetValueExA(key, kLogonValue, 0, logonTypeBefore_, logonBefore_->data(),
                         static_cast<DWORD>(logonBefore_->size()));
        else
          RegDeleteValueA(key, kLogonValue);
        RegCloseKey(key);
      }
      // The key goes just when the first SetLogonName call created it, and after its handle has
      // been closed. A key that was there before stays, with its other values untouched.
      if (logonKeyMade_) RegDeleteKeyA(HKEY_LOCAL_MACHINE, kWinlogon);
    }
    InstalledPrinterTest::TearDown();
  }

 private:
  // gtest constructs a new fixture object for each test, so these begin as false in each one and
  // the saved state does not carry over between tests.
  bool logonSaved_ = false, logonKeyMade_ = false;
  // Unset and empty differ: unset means there was no value to restore, an empty vector means a
  // value of zero bytes.
  std::optional<std::vector<BYTE>> logonBefore_;
  DWORD logonTypeBefore_ = REG_SZ;
};

// ---- Output colour and the gated job features.

TEST_F(CapsGroup2Test, OutputColourFollowsTheColourBit) {
  struct Case {
    const char* name;
    FlagList flags;
    WORD wModelClass;
    Names options;
  };
  // The two colour cases differ in wModelClass alone and expect the same option list, which pins
  // down that the class has no influence here. Dropping one of them would lose that check.
  const Case cases[] = {
      {"monochrome", {}, 0, {"psk:Monochrome"}},
      {"colour, finisher type 3", {mh::kColorDevice}, 3, {"psk:Monochrome", "psk:Color"}},
      {"colour, finisher type 5", {mh::kColorDevice}, 5, {"psk:Monochrome", "psk:Color"}},
  };
  for (const Case& c : cases) {
    CapsPrinterData pd;
    Group2Model m;
    mdtest::SetFlags(m, c.flags);
    m.wModelClass = c.wModelClass;
    IZvPrintCapabilities caps;
    auto doc = Build(m, pd, caps);
    ASSERT_TRUE(doc) << c.name;
    EXPECT_EQ(OptionNames(doc.Get(), Feat("psk:PageOutputColor")), c.options) << c.name;
    EXPECT_EQ(ValueAt(doc.Get(), NameOf(Feat("psk:PageOutputColor"))), "T6411");
    EXPECT_EQ(ValueAt(doc.Get(), NameOf(Opt("psk:PageOutputColor", "psk:Monochrome"))), "T6427");
    EXPECT_EQ(ValueAt(doc.Get(), Opt("psk:PageOutputColor", "psk:Monochrome") + "/@constrained"), "psk:None");
    // Grey with black toner is a colour device's.
    EXPECT_EQ(Count(doc.Get(), Feat("ns0000:JobPrintGraysWithBlackToner").c_str()),
              mdtest::Lists(c.flags, mh::kColorDevice) ? 1 : 0)
        << c.name;
    // The colour option does not hold the mode itself but refers to PageOutputColorMode, so the
    // checks follow the reference to the definition at the root and make sure it stands there
    // once. For the monochrome case these paths would find nothing.
    if (mdtest::Lists(c.flags, mh::kColorDevice)) {
      const std::string color = Opt("psk:PageOutputColor", "psk:Color");
      EXPECT_EQ(ValueAt(doc.Get(), NameOf(color)), "T6410");
      EXPECT_EQ(ValueAt(doc.Get(), RefOf(color, "ns0000:ColorMode")), "ns0000:PageOutputColorMode");
      EXPECT_EQ(ValueAt(doc.Get(), DefOf("ns0000:PageOutputColorMode", "DefaultValue")), "CMYK");
      EXPECT_EQ(ValueAt(doc.Get(), DefOf("ns0000:PageOutputColorMode", "MaxLength")), "32");
      EXPECT_EQ(Count(doc.Get(), (kRoot + "/psf:ParameterDef[@name='ns0000:PageOutputColorMode']").c_str()), 1);
      EXPECT_EQ(OptionNames(doc.Get(), Feat("ns0000:JobPrintGraysWithBlackToner")), (Names{"psk:Off", "psk:On"}));
      EXPECT_EQ(ValueAt(doc.Get(), NameOf(Feat("ns0000:JobPrintGraysWithBlackToner"))), "T6405");
    }
  }
  // Without a model header: the feature with no options and no colour mode.
  CapsPrinterData pd;
  Group2Model m;
  // Has to be cleared before m.Build. The writer is then run alone on an empty document, so what
  // is counted afterwards is its own work and not the base file's. It still returns S_OK.
  m.bHeader = false;
  m.Build(pd);
  IZvPrintCapabilities caps;
  auto doc = RunOn("", [&](ZvPTXMLHandler& xml) { EXPECT_EQ(caps.BuildPageOutputColor(&xml, &pd), S_OK); });
  EXPECT_EQ(Count(doc.Get(), Feat("psk:PageOutputColor").c_str()), 1);
  EXPECT_EQ(Count(doc.Get(), (Feat("psk:PageOutputColor") + "/psf:Option").c_str()), 0);
  EXPECT_EQ(Count(doc.Get(), (kRoot + "/psf:ParameterDef").c_str()), 0);
}

TEST_F(CapsGroup2Test, GatedJobFeaturesFollowTheirMasks) {
  struct Case {
    const char* name;
    FlagList flags;
    DWORD adminFlags;
    bool trapping, email, suspend, screen, overprint, pageCount;
  };
  // The cases show which features depend on two conditions. kSuspendMode alone gives no suspend
  // feature, together with kEmailNotification it gives both. kScreenMode on a monochrome device
  // gives nothing, with kColorDevice it gives JobScreenMode. Each row lists all six expectations,
  // so a feature that appears where it should not fails as well.
  const Case cases[] = {
      {"none", {mh::kColorDevice}, 0, false, false, false, false, false, false},
      {"e-mail without suspend", {mh::kEmailNotification}, 0, false, true, false, false, false, false},
      {"suspend without e-mail", {mh::kSuspendMode}, 0, false, false, false, false, false, false},
      {"e-mail and suspend", {mh::kEmailNotification, mh::kSuspendMode}, 0, false, true, true, false, false, false},
      {"screen modes on a colour device", {mh::kColorDevice, mh::kScreenMode}, 0, false, false, false, true, false,
       false},
      {"screen modes on a monochrome device", {mh::kScreenMode}, 0, false, false, false, false, false, false},
      {"overprint", {mh::kOverprint}, 0, false, false, false, false, true, false},
      {"trapping and colour page count", {mh::kColorDevice, mh::kColorTrapping}, 0x20, true, false, false, false, false,
       true},
  };
  for (const Case& c : cases) {
    CapsPrinterData pd;
    Group2Model m;
    mdtest::SetFlags(m, c.flags);
    // Set for all cases, though just the trapping case reads a result: the DefaultValue of
    // PageColorTrappingLevel is expected to be the same 3, within the defined range of 1 to 4.
    m.w280 = 3;
    m.Build(pd);
    // Written between the image and the capabilities, which is why this test does not go through
    // the fixture's Build and judges the document itself.
    pd.setup.sAdminFlags.dwFlags = c.adminFlags;
    IZvPrintCapabilities caps;
    ComPtr<IXMLDOMDocument2> doc;
    ASSERT_EQ(caps.BuildPrintCapabilities(hPrinter, &pd, &doc, nullptr), S_OK) << c.name;
    EXPECT_EQ(ptjudge::Judge(Xml(doc.Get())), "") << c.name;
    // Asks for exactly one, so a feature that was written twice counts as missing and fails the
    // case.
    auto has = [&](const char* f) { return Count(doc.Get(), Feat(f).c_str()) == 1; };
    EXPECT_EQ(has("ns0000:PageColorTrapping"), c.trapping) << c.name;
    EXPECT_EQ(has("ns0000:JobEmailNotification"), c.email) << c.name;
    EXPECT_EQ(has("ns0000:JobSuspendMode"), c.suspend) << c.name;
    EXPECT_EQ(has("ns0000:JobScreenMode"), c.screen) << c.name;
    EXPECT_EQ(has("ns0000:JobOverPrintMode"), c.overprint) << c.name;
    EXPECT_EQ(has("ns0000:JobColorPageCount"), c.pageCount) << c.name;
    if (c.trapping) {
      const std::string on = Opt("ns0000:PageColorTrapping", "psk:On");
      EXPECT_EQ(OptionNames(doc.Get(), Feat("ns0000:PageColorTrapping")), (Names{"psk:Off", "psk:On"}));
      EXPECT_EQ(ValueAt(doc.Get(), NameOf(on)), "T561");
      EXPECT_EQ(ValueAt(doc.Get(), RefOf(on, "ns0000:ColorTrappingLevel")), "ns0000:PageColorTrappingLevel");
      EXPECT_EQ(ValueAt(doc.Get(), DefOf("ns0000:PageColorTrappingLevel", "DefaultValue")), "3");
      EXPECT_EQ(ValueAt(doc.Get(), DefOf("ns0000:PageColorTrappingLevel", "MaxValue")), "4");
      EXPECT_EQ(ValueAt(doc.Get(), DefOf("ns0000:PageColorTrappingLevel", "MinValue")), "1");
      EXPECT_EQ(ValueAt(doc.Get(), DefOf("ns0000:PageColorTrappingLevel", "UnitType")), "level");
      // Checked in the trapping branch because the one case with trapping is also the one that
      // expects JobColorPageCount. If a case with just one of the two is added, this line needs a
      // branch of its own.
      EXPECT_EQ(ValueAt(doc.Get(), NameOf(Feat("ns0000:JobColorPageCount"))), "T3451");
    }
    if (c.email) {
      EXPECT_EQ(OptionNames(doc.Get(), Feat("ns0000:JobEmailNotification")),
                (Names{"psk:Off", "ns0000:UseSpecificEmailAddress", "ns0000:PromptOnly"}));
      EXPECT_EQ(ValueAt(doc.Get(), NameOf(Opt("ns0000:JobEmailNotification", "psk:Off"))), "T2702");
      EXPECT_EQ(Count(doc.Get(), (Opt("ns0000:JobEmailNotification", "psk:Off") + "/psf:ScoredProperty").c_str()), 0);
      // Both options that use an address share a single parameter, so there is one definition to
      // check for the two. Off must carry no scored property, since it has no address to refer to.
      for (const char* o : {"ns0000:UseSpecificEmailAddress", "ns0000:PromptOnly"})
        EXPECT_EQ(ValueAt(doc.Get(), RefOf(Opt("ns0000:JobEmailNotification", o), "ns0000:EmailAddress")),
                  "ns0000:JobEmailNotificationAddress");
      EXPECT_EQ(ValueAt(doc.Get(), DefOf("ns0000:JobEmailNotificationAddress", "MaxLength")), "321");
      EXPECT_EQ(ValueAt(doc.Get(), NameOf(Feat("ns0000:JobEmailNotification"))), "T8599");
    }
    if (c.screen) {
      EXPECT_EQ(OptionNames(doc.Get(), Feat("ns0000:JobScreenMode")),
                (Names{"ns0000:Normal", "ns0000:Gradation", "ns0000:Resolution", "ns0000:HighDefinition"}));
      EXPECT_EQ(ValueAt(doc.Get(), NameOf(Feat("ns0000:JobScreenMode"))), "T4256");
      EXPECT_EQ(ValueAt(doc.Get(), NameOf(Opt("ns0000:JobScreenMode", "ns0000:HighDefinition"))), "T4265");
    }
    if (c.suspend) {
      EXPECT_EQ(ValueAt(doc.Get(), NameOf(Feat("ns0000:JobSuspendMode"))), "T9051");
    }
    if (c.overprint) {
      EXPECT_EQ(ValueAt(doc.Get(), NameOf(Feat("ns0000:JobOverPrintMode"))), "T8985");
    }
  }
}

TEST_F(CapsGroup2Test, OptimisationAndSaveAndPrint) {
  CapsPrinterData pd;
  Group2Model m;
  IZvPrintCapabilities caps;
  auto doc = Build(m, pd, caps);
  ASSERT_TRUE(doc);
  EXPECT_EQ(OptionNames(doc.Get(), Feat("psk:JobOutputOptimization")),
            (Names{"psk:OptimizeForSpeed", "psk:OptimizeForPortability"}));
  EXPECT_EQ(ValueAt(doc.Get(), NameOf(Feat("psk:JobOutputOptimization"))), "T130");
  EXPECT_EQ(ValueAt(doc.Get(), NameOf(Opt("psk:JobOutputOptimization", "psk:OptimizeForPortability"))), "T132");
  const std::string save = Feat("ns0000:JobSaveAndPrint");
  EXPECT_EQ(OptionNames(doc.Get(), save), (Names{"ns0000:Print", "ns0000:Save", "ns0000:SaveAndPrint"}));
  // Neither selection type nor display name, no constrained attribute.
  EXPECT_EQ(Count(doc.Get(), (save + "/psf:Property").c_str()), 0);
  EXPECT_EQ(Count(doc.Get(), (save + "/psf:Option/@constrained").c_str()), 0);
  EXPECT_EQ(Count(doc.Get(), (save + "/psf:Option/psf:Property").c_str()), 0);
  EXPECT_EQ(Count(doc.Get(), (Opt("ns0000:JobSaveAndPrint", "ns0000:Print") + "/psf:ScoredProperty").c_str()), 0);
  // Save and SaveAndPrint point to the same three parameter definitions, while Print has none. The
  // count of 3 rules out any further scored property on them, and the later count of JobSavePath
  // shows that the second option does not define the parameter again.
  for (const char* o : {"ns0000:Save", "ns0000:SaveAndPrint"}) {
    const std::string opt = Opt("ns0000:JobSaveAndPrint", o);
    EXPECT_EQ(ValueAt(doc.Get(), RefOf(opt, "ns0000:SavePathType")), "ns0000:JobSavePathType");
    EXPECT_EQ(ValueAt(doc.Get(), RefOf(opt, "ns0000:SavePath")), "ns0000:JobSavePath");
    EXPECT_EQ(ValueAt(doc.Get(), RefOf(opt, "ns0000:NamingMode")), "ns0000:JobSaveNamingMode");
    EXPECT_EQ(Count(doc.Get(), (opt + "/psf:ScoredProperty").c_str()), 3);
  }
  EXPECT_EQ(ValueAt(doc.Get(), DefOf("ns0000:JobSavePathType", "DefaultValue")), "File");
  EXPECT_EQ(ValueAt(doc.Get(), DefOf("ns0000:JobSavePath", "MaxLength")), "260");
  EXPECT_EQ(ValueAt(doc.Get(), DefOf("ns0000:JobSaveNamingMode", "DefaultValue")), "None");
  EXPECT_EQ(Count(doc.Get(), (kRoot + "/psf:ParameterDef[@name='ns0000:JobSavePath']").c_str()), 1);
}

// ---- Job properties.

TEST_F(CapsGroup2Test, JobPropertiesFollowModelAndSetup) {
  struct Case {
    const char* name;
    FlagList flags;
    DWORD s8;
    WORD wJobNameSize;
    const char *disk, *ram, *faceup;
  };
  // Disk and memory support can come from the model flags or from the setup's option bits. The
  // installed case sets 0x2 and 0x4 together with no model flag and expects both properties On.
  // The name sizes 0, 64, 80 and 255 are expected back unchanged as decimal text, so 0 gives "0"
  // and not a missing property.
  const Case cases[] = {
      {"none", {}, 0, 80, "Off", "Off", "Off"},
      {"model disk", {mh::kDeviceStorage}, 0, 64, "On", "Off", "Off"},
      {"model ram", {mh::kDeviceStorage2}, 0, 0, "Off", "On", "Off"},
      {"installed disk and memory", {}, 0x2 | 0x4, 255, "On", "On", "Off"},
      {"face-up reverse disabled", {}, 0x200, 80, "Off", "Off", "On"},
  };
  for (const Case& c : cases) {
    CapsPrinterData pd;
    Group2Model m;
    mdtest::SetFlags(m, c.flags);
    m.wJobNameSize = c.wJobNameSize;
    m.Build(pd);
    // Has to follow m.Build, which installs the setup, and precede BuildPrintCapabilities, which
    // is given pd.
    pd.setup.dwOptionFlags = c.s8;
    IZvPrintCapabilities caps;
    ComPtr<IXMLDOMDocument2> doc;
    ASSERT_EQ(caps.BuildPrintCapabilities(hPrinter, &pd, &doc, nullptr), S_OK);
    EXPECT_EQ(ptjudge::Judge(Xml(doc.Get())), "") << c.name;
    EXPECT_EQ(ValueAt(doc.Get(), PropOf("ns0000:JobHardDiskSupport")), c.disk) << c.name;
    EXPECT_EQ(ValueAt(doc.Get(), PropOf("ns0000:JobRamSupport")), c.ram) << c.name;
    EXPECT_EQ(ValueAt(doc.Get(), PropOf("ns0000:JobDisableFaceupReverse")), c.faceup) << c.name;
    EXPECT_EQ(ValueAt(doc.Get(), PropOf("ns0000:JobNameSize")), std::to_string(c.wJobNameSize)) << c.name;
    EXPECT_EQ(ValueAt(doc.Get(), PropOf("ns0000:JobPagesPerSheet")), "1") << c.name;
    // Each property once: the base file's gives way.
    for (const char* p : {"JobHardDiskSupport", "JobRamSupport", "JobNameSize", "JobUserName", "JobPagesPerSheet",
                          "JobDisableFaceupReverse"})
      EXPECT_EQ(Count(doc.Get(), (kRoot + "/psf:Property[@name='ns0000:" + p + "']").c_str()), 1) << p;
  }
}

TEST_F(CapsGroup2Test, UserNameSourcesAndTheTicketAgree) {
  const std::string tooLong(300, 'u');  // more than the 260-byte buffer: unreadable
  // The registry's logon name is read into 31 bytes, its terminating zero
  // included: 30 characters fit, 31 do not.
  const std::string logon30(30, 'r'), logon31(31, 'r'), logon40(40, 'r');
  // The user-name sources: the registry's logon name and the logon session's.
  const ModelHeaderFlag kRegistryUserName = mh::kCustomFrontMessage, kLogonUserName = mh::kJobLog;
  struct Case {
    const char* name;
    const char* setupName;
    DWORD deviceCode;
    FlagList flags;
    std::string user;  // the thread's user ("" leaves it)
    const char* expected;
    const char* logon = nullptr;  // the machine's default logon name (nullptr: none)
  };
  // The rows fix the order of the sources. A setup name wins over both others. Without one, the
  // registry is asked if its flag is set, and its answer is final: with 31 characters the result
  // is empty although "zed" is available. The thread's user counts just when the registry flag is
  // absent. A quote or a control character makes the name empty. With no usable source the text is
  // "No UserName", or "Unknown" for an unreadable user with device code 7.
  const Case cases[] = {
      {"registry name of 30 characters", "", 0, {kRegistryUserName, kLogonUserName}, "zed", logon30.c_str(),
       logon30.c_str()},
      {"registry name of 31 characters: empty, no other source", "", 0, {kRegistryUserName, kLogonUserName}, "zed", "",
       logon31.c_str()},
      {"registry name of 40 characters", "", 0, {kRegistryUserName}, "", "", logon40.c_str()},
      {"no registry name", "", 0, {kRegistryUserName, kLogonUserName}, "zed", "", nullptr},
      {"registry name with a quote", "", 0, {kRegistryUserName}, "", "", "r\"q"},
      {"setup name before the registry's", "ABC", 0, {kRegistryUserName}, "", "ABC", logon30.c_str()},
      {"registry name without its mask", "", 0, {kLogonUserName}, "zed", "zed", logon30.c_str()},
      {"setup name wins", "ABC", 0, {kLogonUserName}, "zed", "ABC"},
      {"setup name with a quote", "A\"BC", 0, {}, "", ""},
      {"setup name with a control character", "A\x01" "B", 0, {}, "", ""},
      {"thread user", "", 0, {kLogonUserName}, "zed", "zed"},
      {"thread user unreadable", "", 0, {kLogonUserName}, tooLong, "No UserName"},
      {"thread user unreadable, code 7", "", 7, {kLogonUserName}, tooLong, "Unknown"},
      {"no source", "", 0, {}, "zed", "No UserName"},
  };
  for (const Case& c : cases) {
    // Held by a pointer declared outside the if, because a ScopedSetting created inside it would
    // end with that statement, before the writers run. It now lasts to the end of the iteration
    // and is gone before the next case.
    std::unique_ptr<zv::settings::ScopedSetting> user;
    if (!c.user.empty()) user = std::make_unique<zv::settings::ScopedSetting>("User", c.user);
    ASSERT_NO_FATAL_FAILURE(SetLogonName(c.logon));
    CapsPrinterData pd;
    Group2Model m;
    mdtest::SetDeviceCode(m, c.deviceCode);
    mdtest::SetFlags(m, c.flags);
    m.Build(pd);
    // strncpy fills the rest of its count with zeros, so an empty setupName leaves an empty field
    // and the next source is consulted.
    std::strncpy(pd.setup.szUserName, c.setupName, sizeof(pd.setup.szUserName) - 1);
    IZvPrintCapabilities caps;
    auto doc = RunOn("", [&](ZvPTXMLHandler& xml) { EXPECT_EQ(caps.BuildJobUserName(&xml, &pd), S_OK); });
    EXPECT_EQ(ValueAt(doc.Get(), PropOf("ns0000:JobUserName")), c.expected) << c.name;
    // The ticket's property says the same.
    auto ticket = RunOn("", [&](ZvPTXMLHandler& xml) {
      // The ticket writer runs on the same pd and, through RunOn, under a capabilities root as
      // well, so PropOf finds its property by the same path. A change to the name rules in one of
      // the two writers alone fails here.
      IZvDM2PT dm(&pd);
      EXPECT_EQ(dm.WriteJobUserName(&xml), S_OK);
    });
    EXPECT_EQ(ValueAt(ticket.Get(), PropOf("ns0000:JobUserName")), c.expected) << c.name;
  }
}

// ---- Option-state steps.

TEST_F(CapsGroup2Test, ConstrainOtherOptionsRaisesAllButTheNamedOne) {
  CapsPrinterData pd;
  IZvPrintCapabilities caps;
  // One option for each situation: the one to keep, one already at psk:DeviceSettings, one without
  // a name, two that have to be raised, one of them sharing the kept local name under another
  // prefix, and one that has no constrained attribute yet.
  const std::string body =
      "<psf:Feature name='psk:DocumentDuplex'>"
      "<psf:Property name='psf:SelectionType'><psf:Value xsi:type='xsd:QName'>psk:PickOne</psf:Value></psf:Property>"
      "<psf:Option name='psk:OneSided' constrained='psk:None'/>"
      "<psf:Option name='psk:TwoSidedLongEdge' constrained='psk:DeviceSettings'/>"
      "<psf:Option constrained='psk:None'/>"
      "<psf:Option name='psk:TwoSidedShortEdge' constrained='psk:None'/>"
      "<psf:Option name='ns0000:OneSided' constrained='psk:None'/>"
      "<psf:Option name='psk:OneSidedToo'/>"
      "</psf:Feature>";
  auto doc = RunOn(body, [&](ZvPTXMLHandler& xml) {
    ComPtr<IXMLDOMElement> feature;
    // The ASSERT leaves the lambda and not the test, so the checks behind RunOn still run after a
    // failure here.
    ASSERT_EQ(xml.FindFeature(nullptr, pt::kPsk, u"DocumentDuplex", &feature), S_OK);
    // The 1 shows up in the document as psk:PrintTicketSettings. It raises psk:None but does not
    // replace psk:DeviceSettings, so a stronger constraint set earlier survives a later pass.
    EXPECT_EQ(caps.ConstrainOtherOptions(&xml, feature.Get(), 1, pt::kPsk, u"OneSided"), S_OK);
    EXPECT_EQ(caps.ConstrainOtherOptions(&xml, nullptr, 1, pt::kPsk, u"OneSided"), E_INVALIDARG);
  });
  const std::string f = Feat("psk:DocumentDuplex");
  EXPECT_EQ(ValueAt(doc.Get(), Opt("psk:DocumentDuplex", "psk:OneSided") + "/@constrained"), "psk:None");
  EXPECT_EQ(ValueAt(doc.Get(), Opt("psk:DocumentDuplex", "psk:TwoSidedLongEdge") + "/@constrained"),
            "psk:DeviceSettings");
  EXPECT_EQ(ValueAt(doc.Get(), f + "/psf:Option[not(@name)]/@constrained"), "psk:None");
  EXPECT_EQ(ValueAt(doc.Get(), Opt("psk:DocumentDuplex", "psk:TwoSidedShortEdge") + "/@constrained"),
            "psk:PrintTicketSettings");
  // The same local name in another namespace is another option.
  EXPECT_EQ(ValueAt(doc.Get(), Opt("psk:DocumentDuplex", "ns0000:OneSided") + "/@constrained"),
            "psk:PrintTicketSettings");
  // The name merely begins like the kept one, so this fails if the comparison stops at a prefix.
  // The option also had no constrained attribute, which the step has to create.
  EXPECT_EQ(ValueAt(doc.Get(), Opt("psk:DocumentDuplex", "psk:OneSidedToo") + "/@constrained"),
            "psk:PrintTicketSettings");
  // The selection type is no option.
  EXPECT_EQ(Count(doc.Get(), (f + "/psf:Property/@constrained").c_str()), 0);
}

TEST_F(CapsGroup2Test, CollateFeaturesGetDeviceSupport) {
  // Neither of the first two runs builds a model into pd, so their result comes from the features
  // in the document. pd is filled later, by the full build at the end.
  CapsPrinterData pd;
  IZvPrintCapabilities caps;
  auto both = RunOn("<psf:Feature name='psk:JobCollateAllDocuments'><psf:Option name='psk:Collated'/></psf:Feature>"
                    "<psf:Feature name='psk:DocumentCollate'><psf:Option name='psk:Collated'/></psf:Feature>",
                    [&](ZvPTXMLHandler& xml) { EXPECT_EQ(caps.MarkCollateDeviceSupport(&xml, &pd), S_OK); });
  for (const char* f : {"psk:JobCollateAllDocuments", "psk:DocumentCollate"}) {
    EXPECT_EQ(ValueAt(both.Get(), Feat(f) + "/psf:Property[@name='ns0000:DeviceSupport']/psf:Value"), "True") << f;
  }
  // Without DocumentCollate the last step's answer is the search's.
  auto job = RunOn("<psf:Feature name='psk:JobCollateAllDocuments'><psf:Option name='psk:Collated'/></psf:Feature>",
                   [&](ZvPTXMLHandler& xml) { EXPECT_EQ(caps.MarkCollateDeviceSupport(&xml, &pd), S_FALSE); });
  // S_FALSE does not mean that nothing was done: the job's feature has been marked before the
  // search for DocumentCollate comes back without a hit.
  EXPECT_EQ(ValueAt(job.Get(), Feat("psk:JobCollateAllDocuments") +
                                   "/psf:Property[@name='ns0000:DeviceSupport']/psf:Value"),
            "True");
  // The base file carries the job's collate feature.
  Group2Model m;
  auto doc = Build(m, pd, caps);
  ASSERT_TRUE(doc);
  EXPECT_EQ(OptionNames(doc.Get(), Feat("psk:JobCollateAllDocuments")), (Names{"psk:Collated", "psk:Uncollated"}));
}

TEST_F(CapsGroup2Test, ImageableSizeIsRefreshedOnlyForATicketWithOrientation) {
  CapsPrinterData pd;
  Group2Model m;
  m.Build(pd);
  IZvPrintCapabilities caps;
  // Created after m.Build because it is given pd. It serves both cases, so the difference between
  // them comes from the ticket alone.
  IZvDM2PT dm(&pd);
  DEVMODEW* pDevMode = pd.GetDevModeW();
  ASSERT_TRUE(pDevMode);
  struct Case {
    const char* name;
    std::string ticket;
    HRESULT expected;
    bool written;
  };
  const std::string open =
      "<psf:PrintTicket version='1' "
      "xmlns:psf='http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework' "
      "xmlns:psk='http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords'>";
  const Case cases[] = {
      {"orientation", open + "<psf:Feature name='psk:PageOrientation'><psf:Option name='psk:Portrait'/></psf:Feature>"
                      "</psf:PrintTicket>", S_OK, true},
      {"no orientation", open + "<psf:Feature name='psk:PageMediaSize'><psf:Option name='psk:ISOA4'/></psf:Feature>"
                         "</psf:PrintTicket>", S_FALSE, false},
  };
  for (const Case& c : cases) {
    ComPtr<IXMLDOMDocument2> ticketDoc = Load(c.ticket);
    // Two handlers are at work: this one holds the ticket, which is searched for an orientation,
    // while the one supplied by RunOn holds the capabilities, which receive the imageable size.
    ZvPTXMLHandler ticket;
    ASSERT_EQ(ticket.SetDocument(ticketDoc.Get()), S_OK);
    ticketDoc->Release();
    auto doc = RunOn("", [&](ZvPTXMLHandler& xml) {
      EXPECT_EQ(caps.RefreshPageImageableSize(&xml, &ticket, &dm, pDevMode), c.expected) << c.name;
      // The arguments are rejected in both cases, so a missing converter or DEVMODE is an error
      // even for a ticket that would lead to S_FALSE.
      EXPECT_EQ(caps.RefreshPageImageableSize(&xml, &ticket, nullptr, pDevMode), E_INVALIDARG);
      EXPECT_EQ(caps.RefreshPageImageableSize(&xml, &ticket, &dm, nullptr), E_INVALIDARG);
    });
    ticket.ReleaseRootElement();
    // In the orientation case one successful call and two rejected ones have run, and a count of 1
    // shows that the rejected calls added no second property.
    EXPECT_EQ(Count(doc.Get(), (kRoot + "/psf:Property[@name='psk:PageImageableSize']").c_str()), c.written ? 1 : 0)
        << c.name;
  }
}

// ---- Finishing and page layout.

TEST_F(CapsGroup2Test, StaplePositionsJoinTheJobOrTheDocumentFeature) {
  CapsPrinterData pd;
  Group2Model m;
  IZvPrintCapabilities caps;
  auto doc = Build(m, pd, caps);
  ASSERT_TRUE(doc);
  const Names appended = {"psk:StapleBottomLeft", "psk:StapleBottomRight", "ns0000:StapleDual", "psk:StapleDualTop",
                          "psk:StapleDualBottom"};
  // Runs parallel to appended, index by index. T6308 is there twice because StapleDual and
  // StapleDualBottom share one display text, so the entries cannot be told apart by text and are
  // looked up by name.
  const char* texts[] = {"T442", "T443", "T6308", "T6311", "T6308"};
  Names names = OptionNames(doc.Get(), Feat("psk:JobStapleAllDocuments"));
  // Guards the end() - 5 below, which would point before the beginning of a shorter list. The base
  // file may bring any number of options of its own, hence the comparison from the back.
  ASSERT_GE(names.size(), 5u);
  // Behind the base file's own options, in the table's order.
  EXPECT_EQ(Names(names.end() - 5, names.end()), appended);
  for (size_t i = 0; i < 5; ++i) {
    const std::string o = Opt("psk:JobStapleAllDocuments", appended[i]);
    EXPECT_EQ(Count(doc.Get(), o.c_str()), 1) << appended[i];
    EXPECT_EQ(ValueAt(doc.Get(), NameOf(o)), texts[i]) << appended[i];
    EXPECT_EQ(ValueAt(doc.Get(), ScoredOf(o, "psk:Angle")), "0");
    EXPECT_EQ(ValueAt(doc.Get(), ScoredOf(o, "psk:SheetCapacity")), "20");
    EXPECT_EQ(ValueAt(doc.Get(), RefOf(o, "ns0000:Count")), "ns0000:JobStapleCount");
  }
  // The writer offers each position unconstrained (the first build's staple
  // rule marks some of them afterwards).
  auto written = RunOn("<psf:Feature name='psk:JobStapleAllDocuments'><psf:Option name='psk:None'/></psf:Feature>",
                       [&](ZvPTXMLHandler& xml) { EXPECT_EQ(caps.BuildStapleOptions(&xml, &pd), S_OK); });
  for (const std::string& name : appended)
    EXPECT_EQ(ValueAt(written.Get(), Opt("psk:JobStapleAllDocuments", name) + "/@constrained"), "psk:None") << name;
  // Only DocumentStaple: the positions go there; neither: nothing, no error.
  auto document = RunOn("<psf:Feature name='psk:DocumentStaple'><psf:Option name='psk:None'/></psf:Feature>",
                        [&](ZvPTXMLHandler& xml) { EXPECT_EQ(caps.BuildStapleOptions(&xml, &pd), S_OK); });
  // The option that was already there stays in front and the five positions follow in the same
  // order as in the job feature.
  Names expected = {"psk:None"};
  expected.insert(expected.end(), appended.begin(), appended.end());
  EXPECT_EQ(OptionNames(document.Get(), Feat("psk:DocumentStaple")), expected);
  auto none = RunOn("<psf:Feature name='psk:JobHolePunch'/>",
                    [&](ZvPTXMLHandler& xml) { EXPECT_EQ(caps.BuildStapleOptions(&xml, &pd), S_OK); });
  EXPECT_EQ(Count(none.Get(), (kRoot + "//psf:Option").c_str()), 0);
}

TEST_F(CapsGroup2Test, PunchEdgesAndHoleCountsFollowTheFinishers) {
  struct Case {
    const char* name;
    FlagList flags;
    std::vector<WORD> binFinishers, punchKinds;
    std::string holeCount;  // the punch feature's HoleCount before ("": none)
    Names edges, counts;    // counts: "-" for no HoleCount
  };
  // The edges in the order they are appended. psk:LeftEdge is not among them, so it is listed just
  // when the document already has it.
  const Names edges = {"psk:None", "psk:RightEdge", "psk:TopEdge", "psk:BottomEdge", "ns0000:On"};
  // The counts follow the path from bin to finisher to punch kind. For bins {0, 1} and kinds {2,
  // 4}, bin 0 leads to kind 2 and adds ThreeHole, bin 1 leads to kind 4 and adds FourHole. A bin
  // that names finisher 5 reaches no kind, so no count is listed although the edges still appear.
  const Case cases[] = {
      // Two bins behind one finisher of kind 2: each count once.
      {"kind 2 from two bins", {mh::kPunchUnit}, {0, 0}, {2}, "", edges, {"ns0000:TwoHole", "ns0000:ThreeHole"}},
      {"kinds 1, 3 and 4", {mh::kPunchUnit}, {0, 1, 2}, {1, 3, 4}, "", edges, {"ns0000:TwoHole", "ns0000:FourHole"}},
      // A HoleCount of the base file gets no TwoHole.
      {"existing HoleCount", {mh::kPunchUnit}, {0, 1}, {2, 4},
       "<psf:Feature name='ns0000:HoleCount'><psf:Option name='psk:None'/></psf:Feature>", edges,
       {"psk:None", "ns0000:ThreeHole", "ns0000:FourHole"}},
      {"bin behind no finisher", {mh::kPunchUnit}, {5}, {2}, "", edges, {}},
      {"no punch unit", {}, {0}, {2}, "", {}, {"-"}},
  };
  for (const Case& c : cases) {
    CapsPrinterData pd;
    Group2Model m;
    mdtest::SetFlags(m, c.flags);
    m.binFinishers = c.binFinishers;
    m.punchKinds = c.punchKinds;
    m.Build(pd);
    IZvPrintCapabilities caps;
    // The punch writer takes its hole counts from the table loaded here. The last part of this
    // test leaves the call out and gets the edges without any HoleCount feature.
    ASSERT_EQ(caps.LoadOutputBins(&pd), 0);
    auto doc = RunOn("<psf:Feature name='psk:JobHolePunch'>" + c.holeCount + "</psf:Feature>",
                     [&](ZvPTXMLHandler& xml) { EXPECT_EQ(caps.BuildHolePunchOptions(&xml, &pd), S_OK); });
    EXPECT_EQ(OptionNames(doc.Get(), Feat("psk:JobHolePunch")), c.edges) << c.name;
    const std::string count = Feat("psk:JobHolePunch") + "/psf:Feature[@name='ns0000:HoleCount']";
    // "-" demands that the HoleCount feature is absent, while an empty list just demands that no
    // count is listed. The case without a punch unit has no edges either, so the remaining checks
    // are skipped.
    if (c.counts == Names{"-"}) {
      EXPECT_EQ(Count(doc.Get(), count.c_str()), 0) << c.name;
      continue;
    }
    EXPECT_EQ(OptionNames(doc.Get(), count), c.counts) << c.name;
    // Edges constrained psk:None without names; counts with neither.
    EXPECT_EQ(Count(doc.Get(), (Feat("psk:JobHolePunch") + "/psf:Option[@constrained='psk:None']").c_str()),
              static_cast<LONG>(c.edges.size()));
    EXPECT_EQ(Count(doc.Get(), (Feat("psk:JobHolePunch") + "//psf:Option/psf:Property").c_str()), 0);
  }
  // DocumentHolePunch when the job's feature is missing; the base file's
  // edges are not listed twice.
  CapsPrinterData pd;
  Group2Model m;
  mdtest::SetFlag(m, mh::kPunchUnit);
  m.Build(pd);
  IZvPrintCapabilities caps;
  auto doc = RunOn("<psf:Feature name='psk:DocumentHolePunch'><psf:Option name='psk:LeftEdge'/>"
                   "<psf:Option name='psk:TopEdge'/></psf:Feature>",
                   [&](ZvPTXMLHandler& xml) { EXPECT_EQ(caps.BuildHolePunchOptions(&xml, &pd), S_OK); });
  // LeftEdge and TopEdge keep their places at the front, and the missing edges follow in the order
  // of the edges list with TopEdge left out.
  EXPECT_EQ(OptionNames(doc.Get(), Feat("psk:DocumentHolePunch")),
            (Names{"psk:LeftEdge", "psk:TopEdge", "psk:None", "psk:RightEdge", "psk:BottomEdge", "ns0000:On"}));
  // Without the output-bin table no HoleCount is made.
  EXPECT_EQ(Count(doc.Get(), (Feat("psk:DocumentHolePunch") + "/psf:Feature").c_str()), 0);
}

TEST_F(CapsGroup2Test, ManualDuplexInstructionOnEveryDuplexOption) {
  CapsPrinterData pd;
  Group2Model m;
  IZvPrintCapabilities caps;
  auto doc = Build(m, pd, caps);
  ASSERT_TRUE(doc);
  for (const char* o : {"psk:OneSided", "psk:TwoSidedShortEdge", "psk:TwoSidedLongEdge"})
    EXPECT_EQ(ValueAt(doc.Get(), ScoredOf(Opt("psk:JobDuplexAllDocumentsContiguously", o),
                                          "ns0000:ManualDuplexInstruction")),
              "Print")
        << o;
  // DocumentDuplex comes first; options it lacks are skipped.
  auto both = RunOn("<psf:Feature name='psk:DocumentDuplex'><psf:Option name='psk:OneSided'/>"
                    "<psf:Option name='psk:Other'/></psf:Feature>"
                    "<psf:Feature name='psk:JobDuplexAllDocumentsContiguously'><psf:Option name='psk:OneSided'/>"
                    "</psf:Feature>",
                    [&](ZvPTXMLHandler& xml) { EXPECT_EQ(caps.BuildManualDuplexInstruction(&xml, &pd), S_OK); });
  // Counts over the whole document. One hit means that psk:Other received no instruction and that
  // the job feature was left alone although it has a OneSided option too.
  EXPECT_EQ(Count(both.Get(), (kRoot + "//psf:ScoredProperty[@name='ns0000:ManualDuplexInstruction']").c_str()), 1);
  EXPECT_EQ(ValueAt(both.Get(), ScoredOf(Opt("psk:DocumentDuplex", "psk:OneSided"), "ns0000:ManualDuplexInstruction")),
            "Print");
}

TEST_F(CapsGroup2Test, FoldOptionsFollowTheFoldMasks) {
  struct Case {
    const char* name;
    FlagList flags;
    Names options;
    std::vector<std::string> counts;  // FoldCount per option ("" none)
    const char* text;
  };
  // The feature appears when the model has a bi-fold or tri-fold unit, and the other two kinds
  // merely add options to it. Each of them adds one without a name, with a fold count of 3. The
  // feature's text is T6359 for bi-fold alone and T6360 as soon as tri-fold is present, even if
  // bi-fold is there as well.
  const Case cases[] = {
      {"tri-fold only", {mh::kTriFoldUnit}, {"psk:Off", "ns0000:TriFold"}, {"", "3"}, "T6360"},
      {"tri-fold and a further kind", {mh::kTriFoldUnit, mh::kZFoldUnit}, {"psk:Off", "ns0000:TriFold", ""},
       {"", "3", "3"}, "T6360"},
      {"bi-fold only", {mh::kBiFoldUnit}, {"psk:Off", "ns0000:BiFold"}, {"", "2"}, "T6359"},
      {"every kind", {mh::kBiFoldUnit, mh::kTriFoldUnit, mh::kZFoldUnit, mh::kFold9162Unit},
       {"psk:Off", "ns0000:BiFold", "ns0000:TriFold", "", ""}, {"", "2", "3", "3", "3"}, "T6360"},
      {"further kinds without bi- or tri-fold", {mh::kZFoldUnit, mh::kFold9162Unit}, {}, {}, nullptr},
  };
  for (const Case& c : cases) {
    CapsPrinterData pd;
    Group2Model m;
    mdtest::SetFlags(m, c.flags);
    IZvPrintCapabilities caps;
    auto doc = Build(m, pd, caps);
    ASSERT_TRUE(doc) << c.name;
    const std::string fold = Feat("ns0000:JobFold");
    if (!c.text) {
      EXPECT_EQ(Count(doc.Get(), fold.c_str()), 0) << c.name;
      continue;
    }
    EXPECT_EQ(OptionNames(doc.Get(), fold), c.options) << c.name;
    EXPECT_EQ(ValueAt(doc.Get(), NameOf(fold)), c.text) << c.name;
    for (size_t i = 0; i < c.counts.size(); ++i) {
      // Options are addressed by position because those of the further kinds have no name. XPath
      // counts from 1, hence i + 1.
      const std::string o = fold + "/psf:Option[" + std::to_string(i + 1) + "]";
      EXPECT_EQ(ValueAt(doc.Get(), ScoredOf(o, "ns0000:FoldCount")), c.counts[i].empty() ? "<none>" : c.counts[i])
          << c.name << " " << i;
      EXPECT_EQ(ValueAt(doc.Get(), RefOf(o, "ns0000:FoldSheetCount")),
                c.counts[i].empty() ? "<none>" : "ns0000:JobFoldSheetCount");
    }
    if (mdtest::Lists(c.flags, mh::kZFoldUnit)) {
      EXPECT_EQ(ValueAt(doc.Get(), NameOf(fold + "/psf:Option[not(@name)]")), "T9161");
    }
    // Face and order are features nested inside JobFold, so their paths continue the fold path.
    // They are expected in full for each kind of fold unit.
    EXPECT_EQ(OptionNames(doc.Get(), fold + "/psf:Feature[@name='ns0000:JobFoldFace']"),
              (Names{"psk:Off", "ns0000:FaceOutside", "ns0000:FaceInside"}));
    EXPECT_EQ(OptionNames(doc.Get(), fold + "/psf:Feature[@name='ns0000:JobFoldOrder']"),
              (Names{"psk:Off", "ns0000:RightUp", "ns0000:LeftUp"}));
    EXPECT_EQ(ValueAt(doc.Get(), NameOf(fold + "/psf:Feature[@name='ns0000:JobFoldFace']")), "T8589");
    EXPECT_EQ(ValueAt(doc.Get(), NameOf(fold + "/psf:Feature[@name='ns0000:JobFoldOrder']/psf:Option[@name='psk:Off']")),
              "T1891");
    EXPECT_EQ(ValueAt(doc.Get(), DefOf("ns0000:JobFoldSheetCount", "MinValue")), "-1");
    EXPECT_EQ(ValueAt(doc.Get(), DefOf("ns0000:JobFoldSheetCount", "MaxValue")), "50");
    EXPECT_EQ(ValueAt(doc.Get(), DefOf("ns0000:JobFoldSheetCount", "UnitType")), "number");
    EXPECT_EQ(Count(doc.Get(), (kRoot + "/psf:ParameterDef[@name='ns0000:JobFoldSheetCount']").c_str()), 1);
  }
}

TEST_F(CapsGroup2Test, SquareScalingNamedByLanguage) {
  struct Case {
    const char* lang;
    const char* text;
  };
  // Language ids as Windows defines them: 0x0411 is Japanese, 0x0409 US English and 0x0407 German.
  // Japanese has a text of its own, the other two share one.
  const Case cases[] = {{"0x0411", "T410"}, {"0x0409", "T4316"}, {"0x0407", "T4316"}};
  for (const Case& c : cases) {
    // Set before the build, since the display name is chosen while the document is being written,
    // and ended with the iteration so that the next language starts afresh.
    zv::settings::ScopedSetting language("UserLanguage", c.lang);
    CapsPrinterData pd;
    Group2Model m;
    IZvPrintCapabilities caps;
    auto doc = Build(m, pd, caps);
    ASSERT_TRUE(doc) << c.lang;
    const std::string square = Opt("psk:PageScaling", "psk:CustomSquare");
    EXPECT_EQ(ValueAt(doc.Get(), NameOf(square)), c.text) << c.lang;
    EXPECT_EQ(ValueAt(doc.Get(), square + "/@constrained"), "psk:None");
    EXPECT_EQ(ValueAt(doc.Get(), RefOf(square, "psk:OffsetWidth")), "psk:PageScalingOffsetWidth");
    EXPECT_EQ(ValueAt(doc.Get(), RefOf(square, "psk:OffsetHeight")), "psk:PageScalingOffsetHeight");
    EXPECT_EQ(ValueAt(doc.Get(), RefOf(square, "psk:Scale")), "psk:PageScalingScale");
    EXPECT_EQ(Count(doc.Get(), (kRoot + "/psf:ParameterDef[@name='psk:PageScalingScale']").c_str()), 1);
    EXPECT_EQ(Count(doc.Get(), (kRoot + "/psf:ParameterDef[@name='ns0000:PageScalingValue']").c_str()), 1);
    EXPECT_EQ(ValueAt(doc.Get(), DefOf("ns0000:PageScalingValue", "MaxValue")), "500");
    EXPECT_EQ(ValueAt(doc.Get(), DefOf("ns0000:PageScalingValue", "MinValue")), "20");
    EXPECT_EQ(ValueAt(doc.Get(), DefOf("ns0000:PageScalingValue", "UnitType")), "percent");
  }
  // A scale definition already there stays as it is; PageScalingValue is
  // made anew; no PageScaling: nothing.
  CapsPrinterData pd;
  Group2Model m;
  m.Build(pd);
  IZvPrintCapabilities caps;
  auto doc = RunOn("<psf:Feature name='psk:PageScaling'><psf:Option name='psk:None'/></psf:Feature>"
                   "<psf:ParameterDef name='psk:PageScalingScale'><psf:Property name='psf:MaxValue'>"
                   "<psf:Value xsi:type='xsd:integer'>400</psf:Value></psf:Property></psf:ParameterDef>"
                   "<psf:ParameterDef name='ns0000:PageScalingValue'><psf:Property name='psf:MaxValue'>"
                   "<psf:Value xsi:type='xsd:integer'>400</psf:Value></psf:Property></psf:ParameterDef>",
                   [&](ZvPTXMLHandler& xml) { EXPECT_EQ(caps.BuildPageScaling(&xml, &pd), S_OK); });
  // Both definitions came in with a maximum of 400. The scale keeps it, while PageScalingValue
  // shows 500 because it was replaced. The total of 2 below shows that the old definition was
  // removed and not left beside the new one.
  EXPECT_EQ(ValueAt(doc.Get(), DefOf("psk:PageScalingScale", "MaxValue")), "400");
  EXPECT_EQ(ValueAt(doc.Get(), DefOf("ns0000:PageScalingValue", "MaxValue")), "500");
  EXPECT_EQ(Count(doc.Get(), (kRoot + "/psf:ParameterDef").c_str()), 2);
  // Without the scaling feature the writer stops with S_FALSE before it adds a definition, so no
  // parameter is left that nothing refers to.
  auto none = RunOn("", [&](ZvPTXMLHandler& xml) { EXPECT_EQ(caps.BuildPageScaling(&xml, &pd), S_FALSE); });
  EXPECT_EQ(Count(none.Get(), (kRoot + "/psf:ParameterDef").c_str()), 0);
}

TEST_F(CapsGroup2Test, BitmapWatermarkAndItsParameters) {
  CapsPrinterData pd;
  Group2Model m;
  IZvPrintCapabilities caps;
  auto doc = Build(m, pd, caps);
  ASSERT_TRUE(doc);
  const std::string bitmap = Opt("psk:PageWatermark", "ns0000:BitmapGraphic");
  EXPECT_EQ(Count(doc.Get(), bitmap.c_str()), 1);
  EXPECT_EQ(Count(doc.Get(), (bitmap + "/@constrained").c_str()), 0);
  EXPECT_EQ(Count(doc.Get(), (bitmap + "/psf:Property").c_str()), 0);
  // The order counts, because the loop below compares by position. Angle refers to
  // PageWatermarkTextAngle, so the bitmap has no angle parameter of its own.
  const char* refs[][2] = {{"psk:OriginWidth", "psk:PageWatermarkOriginWidth"},
                           {"psk:OriginHeight", "psk:PageWatermarkOriginHeight"},
                           {"psk:Transparency", "psk:PageWatermarkTransparency"},
                           {"psk:Angle", "psk:PageWatermarkTextAngle"},
                           {"ns0000:BitmapFilePath", "ns0000:PageWatermarkBitmapFilePath"},
                           {"ns0000:BitmapColor", "ns0000:PageWatermarkBitmapColor"},
                           {"ns0000:ScaleOption", "ns0000:PageWatermarkScaleOption"},
                           {"ns0000:BitmapScaleValue", "ns0000:PageWatermarkBitmapScaleValue"}};
  // The bound is the number of rows in refs and has to grow with the table.
  for (size_t i = 0; i < 8; ++i) {
    const std::string sp = bitmap + "/psf:ScoredProperty[" + std::to_string(i + 1) + "]";
    EXPECT_EQ(ValueAt(doc.Get(), sp + "/@name"), refs[i][0]);
    EXPECT_EQ(ValueAt(doc.Get(), sp + "/psf:ParameterRef/@name"), refs[i][1]);
  }
  EXPECT_EQ(ValueAt(doc.Get(), DefOf("ns0000:PageWatermarkBitmapFilePath", "MaxLength")), "260");
  EXPECT_EQ(ValueAt(doc.Get(), DefOf("ns0000:PageWatermarkBitmapColor", "DefaultValue")), "Color");
  EXPECT_EQ(ValueAt(doc.Get(), DefOf("ns0000:PageWatermarkScaleOption", "DefaultValue")), "Manual");
  EXPECT_EQ(ValueAt(doc.Get(), DefOf("ns0000:PageWatermarkBitmapScaleValue", "MaxValue")), "1000");
  EXPECT_EQ(ValueAt(doc.Get(), DefOf("ns0000:PageWatermarkBitmapScaleValue", "UnitType")), "percent");
  EXPECT_EQ(Count(doc.Get(), (kRoot + "/psf:ParameterDef[@name='ns0000:PageWatermarkBitmapScaleValue']").c_str()), 1);
  // The base file's text watermark stays first.
  EXPECT_EQ(OptionNames(doc.Get(), Feat("psk:PageWatermark")),
            (Names{"psk:None", "psk:Text", "ns0000:BitmapGraphic"}));
}

// ---- Through a ticket and back, without the snapshot.

TEST_F(CapsGroup2Test, FoldAndSquareScaleSurviveTheTicket) {
  struct Case {
    const char* name;
    FlagList flags;
    // Bit 0x1 selects bi-fold and 0x2 tri-fold. 0x8000 and 0x4000 are set in the case with the
    // face inside and left up. With both clear the fold is face outside, right up.
    DWORD fold;   // pdMain +1032
    SHORT scale;  // dmScale (with DM_SCALE)
    const char* foldOption;
    const char* scalingOption;
  };
  const Case cases[] = {
      {"tri-fold, face inside, left up", {mh::kTriFoldUnit}, 0x2 | 0x8000 | 0x4000, 100, "ns0000:TriFold", "<none>"},
      {"tri-fold, face outside, right up", {mh::kTriFoldUnit}, 0x2, 100, "ns0000:TriFold", "<none>"},
      {"bi-fold", {mh::kBiFoldUnit}, 0x1, 100, "ns0000:BiFold", "<none>"},
      {"square scale 150", {}, 0, 150, "<none>", "psk:CustomSquare"},
  };
  // Each case goes from DEVMODE to capabilities, on to a ticket, and back into a DEVMODE from
  // which the tested values have been removed. What is found at the end must therefore have
  // travelled in the ticket.
  for (const Case& c : cases) {
    CapsPrinterData pd;
    Group2Model m;
    mdtest::SetFlags(m, c.flags);
    m.Build(pd);
    mdtest::PutMain<DWORD>(pd, 1032, c.fold);
    // 100 stands for no scaling here, and such a case leaves the scale fields alone. Otherwise
    // DM_SCALE has to be set along with dmScale, because that bit declares the member valid.
    if (c.scale != 100) {
      pd.GetDevModeW()->dmFields |= DM_SCALE;
      pd.GetDevModeW()->dmScale = c.scale;
      mdtest::PutMain<WORD>(pd, 386, 100);  // no zoom of its own: the square scale
    }
    IZvPrintCapabilities caps;
    ComPtr<IXMLDOMDocument2> capsDoc;
    ASSERT_EQ(caps.BuildPrintCapabilities(hPrinter, &pd, &capsDoc, nullptr), S_OK) << c.name;
    ComPtr<IXMLDOMDocument2> ticket = Load("<psf:PrintTicket xmlns:psf='" + zv::Utf16ToUtf8(kPsf) + "' version='1'/>");
    {
      // Kept in a block of its own so that the converter is destroyed before the ticket is
      // inspected and edited.
      IZvDM2PT dm(&pd);
      ASSERT_EQ(dm.DevModeToPrintTicket(pd.GetDevModeSizeW(), pd.GetDevModeW(), ticket.Get(), capsDoc.Get()), S_OK)
          << c.name;
    }
    EXPECT_EQ(ptjudge::Judge(Xml(ticket.Get())), "") << c.name;
    EXPECT_EQ(ValueAt(ticket.Get(), "//psf:Feature[@name='ns0000:JobFold']/psf:Option/@name"), c.foldOption) << c.name;
    EXPECT_EQ(ValueAt(ticket.Get(), "//psf:Feature[@name='psk:PageScaling']/psf:Option/@name"), c.scalingOption)
        << c.name;
    ComPtr<IXMLDOMNode> snapshot, parent, removed;
    // The snapshot has to be there, otherwise the test stops. Once it is removed, the fold and the
    // scale have to be rebuilt from the ticket's own features and parameters.
    ASSERT_EQ(ticket->selectSingleNode(Bstr(u"//psf:ParameterInit[@name='ns0000:PageDevmodeSnapshot']"), &snapshot),
              S_OK);
    ASSERT_EQ(snapshot->get_parentNode(&parent), S_OK);
    ASSERT_EQ(parent->removeChild(snapshot.Get(), &removed), S_OK);
    // Onto a DEVMODE without the fold and the scale.
    std::vector<BYTE> in(reinterpret_cast<const BYTE*>(pd.GetDevModeW()),
                         reinterpret_cast<const BYTE*>(pd.GetDevModeW()) + pd.GetDevModeSizeW());
    auto* pIn = reinterpret_cast<DEVMODEW*>(in.data());
    pIn->dmScale = 100;
    // FindPrivateData returns a pointer to const. The cast is allowed because the block lies
    // inside the vector in, which this test owns and may change.
    auto* pInMain = const_cast<PrivateBlockHeader*>(CPTPCSupport::FindPrivateData(pIn, kBlockIdMain, 0));
    ASSERT_NE(pInMain, nullptr);
    // Clears the four bytes at the offset where the case stored its fold word. Together with the
    // scale of 100 this makes sure that the input cannot supply the expected result.
    std::memset(reinterpret_cast<BYTE*>(pInMain) + 1032, 0, 4);
    // Copied after the clearing, so the output buffer starts with the same size and the same
    // neutral values as the input.
    std::vector<BYTE> out = in;
    auto* pOut = reinterpret_cast<DEVMODEW*>(out.data());
    ULONG cb = 0;
    {
      IZvPT2DM pt(&pd);
      ASSERT_TRUE(SUCCEEDED(pt.PrintTicketToDevMode(ticket.Get(), static_cast<ULONG>(in.size()), pIn, &cb, &pOut)))
          << c.name;
    }
    // Searched through pOut and not through the vector, because the conversion received the
    // address of pOut.
    const PrivateBlockHeader* pOutMain = CPTPCSupport::FindPrivateData(pOut, kBlockIdMain, 0);
    ASSERT_NE(pOutMain, nullptr);
    // Compares just the two kind bits and the two direction bits, a mask of 0xC003, and ignores
    // the rest of the word. The first case expects 0xC002, the second 0x2, the bi-fold case 0x1
    // and the scale case 0.
    EXPECT_EQ(mdtest::Field<DWORD>(pOutMain, 1032) & (0x3u | 0x8000u | 0x4000u), c.fold) << c.name;
    EXPECT_EQ(pOut->dmScale, c.scale) << c.name;
  }
}

}  // namespace
