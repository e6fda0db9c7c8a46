// Shared pieces of the PrintTicket tests: a printer-data object over a small
// model built record by record, the driver's base file installed in the
// driver folder with a printer of that driver, and document helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../../../framework/tests/printer_data_model_test_support.h"
#include "framework/modeldata/record.h"
#include "framework/private_block.h"
#include "platform/com.h"
#include "platform/oleauto.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/xml.h"
#include "pt_judge.h"

namespace pttest {

using zv::com::Bstr;
using zv::com::ComPtr;

// The namespaces as the Print Schema publishes them (test data).
inline constexpr char16_t kPsf[] = u"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework";
inline constexpr char16_t kPsk[] = u"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords";
inline constexpr char16_t kPriv[] = u"http://schemas.morvadequel.example/printers/ZvDriver/v_1_0_";
inline constexpr char kSelection[] =
    "xmlns:psf='http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework' "
    "xmlns:psk='http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords' "
    "xmlns:ns0000='http://schemas.morvadequel.example/printers/ZvDriver/v_1_0_'";

inline std::filesystem::path DataFolder() {
#ifdef ZV_PT_DATA
  return std::filesystem::path(ZV_PT_DATA);
#else
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "data";
#endif
}

inline std::string ReadFile(const std::filesystem::path& p) { return mdtest::ReadHostFile(p); }

// A small model: header, one media size (A4), one paper source, two output
// bins (the second behind finisher unit 1), finisher units 0 and 1, one
// quality record for PDL class 0, and a DEVMODE with pdMain.
struct Model {
  bool bQuality = true;
  bool bStapler = true;
  DWORD h190 = 0;
  DWORD h210 = 0x20000;

  mdtest::ModelImage image;
  size_t header = 0;
  std::vector<BYTE> devmode = mdtest::MakeDevMode(9);

  void Build(mdtest::CTestPrinterData& pd) {
    image = mdtest::ModelImage();
    header = image.AddHeader();
    image.Put<DWORD>(header + 190, h190);
    image.Put<DWORD>(header + 210, h210);
    const size_t size = image.Add(MD_SECTION_MEDIA_SIZE, 0, MD_MEDIA_SIZE_SIZE);
    image.Put<WORD>(size + 12, 380);
    image.Put<WORD>(size + 16, 9);
    image.Put<WORD>(size + 24, 2100);
    image.Put<WORD>(size + 26, 2970);
    image.Add(MD_SECTION_PAPER_SOURCE, 0, MD_PAPER_SOURCE_SIZE);
    image.Add(MD_SECTION_OUTPUT_BIN, 0, MD_OUTPUT_BIN_SIZE);
    const size_t bin = image.Add(MD_SECTION_OUTPUT_BIN, 1, MD_OUTPUT_BIN_SIZE);
    image.Put<WORD>(bin + 16, 1);
    // Installed-option combination 0 enables both bins and the source.
    const size_t entry = image.Add(MD_SECTION_ENTRY_CODE, 0, MD_ENTRY_CODE_SIZE);
    image.Put<DWORD>(entry + 16, 0x1);
    image.Put<DWORD>(entry + 20, 0x3);
    image.Add(MD_SECTION_FINISHER, 0, MD_FINISHER_SIZE);
    const size_t unit = image.Add(MD_SECTION_FINISHER, 1, MD_FINISHER_SIZE);
    image.Put<BYTE>(unit + 13, bStapler ? 1 : 0);
    if (bQuality) {
      const size_t q = image.Add(MD_SECTION_PDL_QUALITY, 0, MD_PDL_QUALITY_SIZE);
      image.Put<WORD>(q + 12, 0);
      image.Put<WORD>(q + 14, 600);
    }
    pd.UseSetup();
    pd.UseImage(image);
    pd.UseDevMode(devmode);
  }
};

// The driver's files and one printer of it, for the tests of one suite.
inline constexpr char16_t kDriver[] = u"ZV PrintTicket Test";
inline constexpr char16_t kPrinter[] = u"ZV PrintTicket Printer";

inline std::u16string DriverFolder() { return mdtest::DriverFolder(); }

inline void WriteDriverFile(const std::u16string& name, const std::string& bytes) {
  mdtest::WriteFile(DriverFolder() + name, bytes);
}
inline void RemoveDriverFile(const std::u16string& name) {
  std::filesystem::path host = mdtest::HostOf(DriverFolder() + name);
  if (!host.empty()) std::filesystem::remove(host);
}

// Installs the driver with the given configuration file and both base
// files; opens a printer of it.
inline HANDLE InstallPrinter(const std::u16string& configFile = u"VQUU84RE.DLL") {
  EXPECT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"PTMODEL.XML", configFile, {}));
  const std::string base = ReadFile(DataFolder() / "VQBASE2.xml");
  EXPECT_FALSE(base.empty());
  WriteDriverFile(u"PTMODEL.XML", "<model/>");
  WriteDriverFile(u"VQBASE2.xml", base);
  WriteDriverFile(u"ZVBASE2.xml", base);
  zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
  EXPECT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE h = nullptr;
  EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &h, &defaults));
  return h;
}
inline void RemovePrinter(HANDLE h) {
  if (h) ClosePrinter(h);
  zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
}

// A test with COM started and the test printer installed for its length.
class InstalledPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    hPrinter = InstallPrinter();
  }
  void TearDown() override {
    RemovePrinter(hPrinter);
    CoUninitialize();
  }

  HANDLE hPrinter = nullptr;
};

inline std::string Xml(IXMLDOMNode* n) {
  Bstr b;
  EXPECT_EQ(n->get_xml(b.Out()), S_OK);
  return zv::Utf16ToUtf8(b.View());
}

// The number of nodes an XPath (prefixes psf, psk, ns0000) selects.
inline LONG Count(IXMLDOMDocument2* doc, const char* xpath) {
  EXPECT_EQ(doc->setProperty(Bstr(u"SelectionLanguage"), zv::com::Variant::String(u"XPath")), S_OK);
  EXPECT_EQ(doc->setProperty(Bstr(u"SelectionNamespaces"), zv::com::Variant::String(zv::Utf8ToUtf16(kSelection))),
            S_OK);
  ComPtr<IXMLDOMNodeList> list;
  if (doc->selectNodes(Bstr(zv::Utf8ToUtf16(xpath)), &list) != S_OK || !list) return -1;
  LONG n = -1;
  list->get_length(&n);
  return n;
}

// The text of the first node an XPath (prefixes psf, psk, ns0000) selects;
// "<none>" when it selects none.
inline std::string TextAt(IXMLDOMDocument2* doc, const std::string& xpath) {
  Count(doc, "/");  // sets the selection language and namespaces
  ComPtr<IXMLDOMNode> node;
  if (doc->selectSingleNode(Bstr(zv::Utf8ToUtf16(xpath)), &node) != S_OK || !node) return "<none>";
  Bstr text;
  node->get_text(text.Out());
  return zv::Utf16ToUtf8(text.View());
}

inline ComPtr<IXMLDOMDocument2> NewDocument() {
  ComPtr<IXMLDOMDocument2> d;
  EXPECT_EQ(CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                             reinterpret_cast<void**>(&d)),
            S_OK);
  return d;
}
inline ComPtr<IXMLDOMDocument2> Load(const std::string& text) {
  ComPtr<IXMLDOMDocument2> d = NewDocument();
  VARIANT_BOOL ok = VARIANT_FALSE;
  EXPECT_EQ(d->loadXML(Bstr(zv::Utf8ToUtf16(text)), &ok), S_OK) << text;
  return d;
}

}  // namespace pttest
