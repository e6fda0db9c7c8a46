// The GUI description loader: DOM classes, the load-once rule, files beside
// the configuration file, the resources by language and the typed readers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/loader.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/xml.h"
#include "uifeat/xml_gui.h"

using zv::com::Bstr;
using zv::com::ComPtr;

namespace {

constexpr char16_t kDriver[] = u"Morvade Description Test Driver";
constexpr char16_t kPrinter[] = u"Description Test Printer";

HMODULE ResourceModule() {
  static HMODULE h = LoadLibraryW(zv::Utf8ToUtf16(ZV_UIFEAT_RESMODULE_PATH).c_str());
  return h;
}

bool WriteFile(const std::u16string& path, const std::string& bytes) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(h);
  return ok && written == bytes.size();
}

std::string Description(const char* itemName) {
  return std::string("<Window xmlns='") + zv::Utf16ToUtf8(kZvGuiNamespace) + "'><GroupBox name='" + itemName +
         "'><ShowUI>True</ShowUI><ID>9</ID></GroupBox></Window>";
}

// Names of the top-level items the loaded description gives.
std::vector<std::string> TopLevelNames(CXMLGUIHandler& loader) {
  CXMLGUIParser parser;
  DynamicGUIItemList items;
  parser.LoadTree(&loader, &items, nullptr, nullptr, 0);
  std::vector<std::string> names;
  for (const auto& item : items) names.push_back(zv::Utf16ToUtf8(item->szName));
  return names;
}

class XmlGuiLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(ResourceModule(), nullptr);
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"AB1234.XML", u"VQUU84RE.DLL", {}));
    ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
    ASSERT_TRUE(OpenPrinterW(kPrinter, &printer_, nullptr));
  }
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
    for (const char16_t* suffix : {u"VQDG84RE.xml", u"VQDG84RE_K.xml", u"VQDG84RE_RTL.xml"})
      DeleteFileW((zv::spooler::DriverDirectory() + u"\\" + suffix).c_str());
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
  }
  static std::u16string Beside(const char16_t* name) { return zv::spooler::DriverDirectory() + u"\\" + name; }

  HANDLE printer_ = nullptr;
};

TEST_F(XmlGuiLoader, ResourcesByLanguageLowByte) {
  struct Row {
    WORD lang;
    WORD id;
    const char* first;  // the first item of that description
  };
  const Row rows[] = {
      {0x0409, 2528, "Orientation"}, {0x0411, 2528, "Orientation"}, {0x0012, 2529, "Duplex"},
      {0x0412, 2529, "Duplex"},      {0x0001, 2530, "Punch"},       {0x0401, 2530, "Punch"},
      {0x040D, 2530, "Punch"},       {0x0429, 2530, "Punch"},       {0x1229, 2530, "Punch"},
      {0x1200, 2528, "Orientation"},  // only the low byte counts
  };
  for (const Row& r : rows) {
    EXPECT_EQ(CXMLGUIHandler::ResourceIdForLanguage(r.lang), r.id) << std::hex << r.lang;
    CXMLGUIHandler loader;
    XmlGuiSource source;
    source.hResourceModule = ResourceModule();
    source.wLangId = r.lang;
    ASSERT_EQ(LoadGuiDescription(loader, source), S_OK) << std::hex << r.lang;
    std::vector<std::string> names = TopLevelNames(loader);
    // Every stand-in description is in the one GUI namespace and has the
    // eight items.
    ASSERT_EQ(names.size(), 8u) << std::hex << r.lang;
    EXPECT_EQ(names[0], r.first) << std::hex << r.lang;
  }
}

TEST_F(XmlGuiLoader, DomClassesAreTriedInTurn) {
  struct Row {
    std::vector<const CLSID*> failing;
    HRESULT hr;
  };
  const Row rows[] = {
      {{}, S_OK},
      {{&CLSID_DOMDocument60}, S_OK},
      {{&CLSID_DOMDocument60, &CLSID_DOMDocument30}, S_OK},
      {{&CLSID_DOMDocument60, &CLSID_DOMDocument30, &CLSID_DOMDocument}, REGDB_E_CLASSNOTREG},
  };
  for (const Row& r : rows) {
    for (const CLSID* c : r.failing) zv::xml::FailClass(*c, true);
    CXMLGUIHandler fromResource;
    const HRESULT hrResource = fromResource.LoadXMLFromResource(ResourceModule(), 2528);
    ASSERT_TRUE(WriteFile(Beside(u"VQDG84RE.xml"), Description("FromFile")));
    CXMLGUIHandler fromFile;
    const HRESULT hrFile = fromFile.LoadXML(Beside(u"VQDG84RE.xml").c_str());
    for (const CLSID* c : r.failing) zv::xml::FailClass(*c, false);
    EXPECT_EQ(hrResource, r.hr) << r.failing.size();
    EXPECT_EQ(hrFile, r.hr) << r.failing.size();
    EXPECT_EQ(fromResource.GetDocument() != nullptr, r.hr == S_OK) << r.failing.size();
    EXPECT_EQ(fromFile.GetDocument() != nullptr, r.hr == S_OK) << r.failing.size();
  }
}

TEST_F(XmlGuiLoader, SecondLoadKeepsTheFirstDocument) {
  ASSERT_TRUE(WriteFile(Beside(u"VQDG84RE.xml"), Description("FromFile")));
  CXMLGUIHandler loader;
  ASSERT_EQ(loader.LoadXMLFromResource(ResourceModule(), 2528), S_OK);
  IXMLDOMDocument2* first = loader.GetDocument();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(loader.LoadXMLFromResource(ResourceModule(), 2530), S_OK);
  EXPECT_EQ(loader.LoadXML(Beside(u"VQDG84RE.xml").c_str()), S_OK);
  EXPECT_EQ(loader.LoadXMLFromResource(nullptr, 1), S_OK);
  EXPECT_EQ(loader.GetDocument(), first);
  EXPECT_EQ(TopLevelNames(loader).front(), "Orientation");
}

TEST_F(XmlGuiLoader, RefusedInputsLeaveTheLoaderEmpty) {
  const std::string big = Description("Big") + "<!--" + std::string(CXMLGUIHandler::kMaxDescriptionBytes, 'x') + "-->";
  struct Row {
    const char* what;
    std::string bytes;  // empty: no file at all
  };
  const Row rows[] = {
      {"malformed", "<Window><GroupBox name='x'></Window>"},
      {"over 1 MiB", big},
      {"missing", ""},
  };
  for (const Row& r : rows) {
    DeleteFileW(Beside(u"VQDG84RE.xml").c_str());
    if (!r.bytes.empty()) {
      ASSERT_TRUE(WriteFile(Beside(u"VQDG84RE.xml"), r.bytes)) << r.what;
    }
    CXMLGUIHandler loader;
    EXPECT_EQ(loader.LoadXML(Beside(u"VQDG84RE.xml").c_str()), S_FALSE) << r.what;
    EXPECT_EQ(loader.GetDocument(), nullptr) << r.what;
    // Nothing of the failed load stays: the resource loads afterwards.
    EXPECT_EQ(loader.LoadXMLFromResource(ResourceModule(), 2528), S_OK) << r.what;
    EXPECT_NE(loader.GetDocument(), nullptr) << r.what;
  }
  // Exactly 1 MiB is still read.
  std::string exact = Description("Exact");
  exact += "<!--" + std::string(CXMLGUIHandler::kMaxDescriptionBytes - exact.size() - 7, 'x') + "-->";
  ASSERT_EQ(exact.size(), CXMLGUIHandler::kMaxDescriptionBytes);
  ASSERT_TRUE(WriteFile(Beside(u"VQDG84RE.xml"), exact));
  CXMLGUIHandler loader;
  EXPECT_EQ(loader.LoadXML(Beside(u"VQDG84RE.xml").c_str()), S_OK);

  CXMLGUIHandler resources;
  EXPECT_EQ(resources.LoadXMLFromResource(nullptr, 2528), S_FALSE);
  EXPECT_EQ(resources.LoadXMLFromResource(ResourceModule(), 2527), S_FALSE);
  EXPECT_EQ(resources.GetDocument(), nullptr);
}

TEST_F(XmlGuiLoader, ResourceDataIsFoundAndSized) {
  const void* data = nullptr;
  DWORD cb = 0;
  ASSERT_TRUE(ZvXMLHandler::LoadResourceData(ResourceModule(), 2528, u"XML", &data, &cb));
  ASSERT_NE(data, nullptr);
  const std::string text(static_cast<const char*>(data), cb);
  EXPECT_EQ(text.rfind("<?xml", 0), 0u);
  EXPECT_NE(text.find("</Window>"), std::string::npos);
  EXPECT_FALSE(ZvXMLHandler::LoadResourceData(ResourceModule(), 2528, u"PNGS", &data, &cb));
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(cb, 0u);
}

TEST_F(XmlGuiLoader, DescriptionFileNameBesideTheConfigurationFile) {
  struct Row {
    WORD lang;
    const char16_t* name;
  };
  const Row rows[] = {
      {0x0409, u"VQDG84RE.xml"}, {0x0012, u"VQDG84RE_K.xml"},   {0x0412, u"VQDG84RE_K.xml"},
      {0x0001, u"VQDG84RE_RTL.xml"}, {0x040D, u"VQDG84RE_RTL.xml"}, {0x0029, u"VQDG84RE_RTL.xml"},
  };
  for (const Row& r : rows) {
    WCHAR path[260];
    EXPECT_EQ(CXMLGUIHandler::GetPrintCapabilitiesFileName(printer_, path, 260, r.lang), S_FALSE);
    EXPECT_EQ(std::u16string(path), Beside(r.name)) << std::hex << r.lang;
    ASSERT_TRUE(WriteFile(Beside(r.name), Description("X")));
    EXPECT_EQ(CXMLGUIHandler::GetPrintCapabilitiesFileName(printer_, path, 260, r.lang), S_OK);
    DeleteFileW(Beside(r.name).c_str());
  }
}

TEST_F(XmlGuiLoader, ConfigurationFileNamesThatGiveNoDescriptionName) {
  for (const char16_t* config : {u"VQU", u"VQUU84RE", u"A.B"}) {
    const std::u16string driver = std::u16string(u"Odd Config Driver ") + config;
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(driver, u"VQUC84RE.DLL", u"AB1234.XML", config, {}));
    ASSERT_TRUE(zv::spooler::AddPrinter(u"Odd Config Printer", driver, u"LPT1:"));
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(u"Odd Config Printer", &h, nullptr));
    WCHAR path[260] = {u'#', 0};
    EXPECT_EQ(CXMLGUIHandler::GetPrintCapabilitiesFileName(h, path, 260, 0x0409), S_FALSE) << zv::Utf16ToUtf8(config);
    EXPECT_EQ(path[0], 0) << zv::Utf16ToUtf8(config);
    ClosePrinter(h);
    zv::spooler::DeletePrinter(std::u16string_view(u"Odd Config Printer"));
  }
  WCHAR path[260] = {u'#', 0};
  EXPECT_EQ(CXMLGUIHandler::GetPrintCapabilitiesFileName(nullptr, path, 260, 0x0409), S_FALSE);
  EXPECT_EQ(path[0], 0);
}

TEST_F(XmlGuiLoader, ExternalFlagChoosesTheFileAndNeverTheResource) {
  struct Row {
    bool hasFlag;
    DWORD flag;
    bool file;
    HRESULT hr;
    const char* first;  // null: nothing loaded
  };
  const Row rows[] = {
      {true, 1, false, S_FALSE, nullptr},  // no file: nothing at all
      {true, 1, true, S_OK, "FromFile"},
      {true, 0, true, S_OK, "Orientation"},
      {false, 0, true, S_OK, "Orientation"},
      {true, 2, true, S_OK, "Orientation"},
  };
  for (const Row& r : rows) {
    DeleteFileW(Beside(u"VQDG84RE.xml").c_str());
    if (r.file) {
      ASSERT_TRUE(WriteFile(Beside(u"VQDG84RE.xml"), Description("FromFile")));
    }
    CXMLGUIHandler loader;
    XmlGuiSource source{r.hasFlag, r.flag, printer_, ResourceModule(), 0x0409};
    EXPECT_EQ(LoadGuiDescription(loader, source), r.hr) << r.flag << r.file;
    if (!r.first) {
      EXPECT_EQ(loader.GetDocument(), nullptr);
      continue;
    }
    std::vector<std::string> names = TopLevelNames(loader);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names[0], r.first);
  }
  // A malformed file beside the configuration file: no document, no items.
  ASSERT_TRUE(WriteFile(Beside(u"VQDG84RE.xml"), "<Window"));
  CXMLGUIHandler loader;
  XmlGuiSource source{true, 1, printer_, ResourceModule(), 0x0409};
  EXPECT_EQ(LoadGuiDescription(loader, source), S_FALSE);
  EXPECT_TRUE(TopLevelNames(loader).empty());
}

class XmlGuiReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    ComPtr<IXMLDOMDocument2> doc;
    ASSERT_EQ(CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                               reinterpret_cast<void**>(&doc)),
              S_OK);
    const std::u16string text = std::u16string(u"<r xmlns='") + kZvGuiNamespace +
                                u"' xmlns:o='urn:other'><v>12ab</v><w>abc</w><n>-7</n><b1>True</b1><b2>true</b2>"
                                u"<b3>TRUE</b3><b4>Truex</b4><t>abcdefghij</t><o:v>5</o:v><empty/></r>";
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(doc->loadXML(Bstr(text), &ok), S_OK);
    ASSERT_EQ(loader_.AttachDocument(doc.Get()), S_OK);
  }
  IXMLDOMElement* Root() { return loader_.RootElement(); }
  CXMLGUIHandler loader_;
};

TEST_F(XmlGuiReaders, IntegersAsTheCLibraryReadsThem) {
  struct Row {
    const char16_t* uri;
    const char16_t* local;
    HRESULT hr;
    INT value;
  };
  const Row rows[] = {
      {kZvGuiNamespace, u"v", S_OK, 12},    {kZvGuiNamespace, u"w", S_OK, 0},
      {kZvGuiNamespace, u"n", S_OK, -7},    {kZvGuiNamespace, u"missing", S_FALSE, 0},
      {u"urn:other", u"v", S_OK, 5},        {kZvGuiNamespace, u"empty", S_OK, 0},
  };
  for (const Row& r : rows) {
    INT value = 99;
    EXPECT_EQ(loader_.GetChildInt(Root(), r.uri, r.local, &value), r.hr) << zv::Utf16ToUtf8(r.local);
    EXPECT_EQ(value, r.value) << zv::Utf16ToUtf8(r.local);
  }
  EXPECT_EQ(loader_.GetChildInt(Root(), kZvGuiNamespace, u"v", nullptr), S_FALSE);
  // An element without children: 0 and the output 0.
  ComPtr<IXMLDOMElement> empty;
  ASSERT_EQ(loader_.GetChildElement(Root(), kZvGuiNamespace, u"empty", &empty, 0), S_OK);
  INT value = 99;
  EXPECT_EQ(loader_.GetChildInt(empty.Get(), kZvGuiNamespace, u"v", &value), S_OK);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(CXMLGUIHandler::GetChildCount(Root()), 10);
  EXPECT_EQ(CXMLGUIHandler::GetChildCount(nullptr), 0);
}

TEST_F(XmlGuiReaders, OnlyTrueExactlyIsTrue) {
  const std::pair<const char16_t*, INT> rows[] = {{u"b1", 1}, {u"b2", 0}, {u"b3", 0}, {u"b4", 0}, {u"missing", 0}};
  for (const auto& [local, want] : rows) {
    INT value = 7;
    loader_.GetChildBool(Root(), kZvGuiNamespace, local, &value);
    EXPECT_EQ(value, want) << zv::Utf16ToUtf8(local);
  }
  EXPECT_EQ(loader_.GetChildBool(Root(), kZvGuiNamespace, u"b1", nullptr), S_FALSE);
}

TEST_F(XmlGuiReaders, TextIsCutToTheBuffer) {
  struct Row {
    size_t cch;
    const char16_t* want;
  };
  for (const Row& r : {Row{8, u"abcdefg"}, Row{11, u"abcdefghij"}, Row{32, u"abcdefghij"}, Row{1, u""}}) {
    WCHAR buffer[40];
    for (auto& c : buffer) c = u'#';
    EXPECT_EQ(loader_.GetChildText(Root(), kZvGuiNamespace, u"t", buffer, r.cch), S_OK);
    EXPECT_EQ(std::u16string(buffer), r.want) << r.cch;
    EXPECT_EQ(buffer[r.cch], u'#') << r.cch;
  }
  WCHAR buffer[8] = {u'x', 0};
  EXPECT_EQ(loader_.GetChildText(Root(), kZvGuiNamespace, u"missing", buffer, 8), S_FALSE);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(loader_.GetChildText(Root(), kZvGuiNamespace, u"t", nullptr, 8), S_FALSE);
}

}  // namespace
