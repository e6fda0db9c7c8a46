// A rig for the PrintTicket readers: a small model built record by record,
// a setup record, a DEVMODE with pdMain and a converter bound to them; a
// ticket text is loaded and one of its top-level elements handed to a
// reader directly.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "pt2dm.h"
#include "pt_test_support.h"
#include "pt_xml_handler.h"

namespace ptrig {

using pttest::Bstr;
using pttest::ComPtr;

// A ticket of the driver's prefixes around the given children.
inline std::string Ticket(const std::string& body) {
  return "<psf:PrintTicket xmlns:psf='http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework' "
         "xmlns:psk='http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords' "
         "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xmlns:xsd='http://www.w3.org/2001/XMLSchema' "
         "xmlns:ns0000='http://schemas.morvadequel.example/printers/ZvDriver/v_1_0_' version='1'>" +
         body + "</psf:PrintTicket>";
}
// A Feature with one option, optionally with more inside the option or the
// Feature (nested Features follow the option).
inline std::string Feature(const std::string& name, const std::string& option, const std::string& inOption = "",
                           const std::string& nested = "") {
  return "<psf:Feature name='" + name + "'><psf:Option name='" + option + "'>" + inOption + "</psf:Option>" + nested +
         "</psf:Feature>";
}
inline std::string Scored(const std::string& name, const std::string& value,
                          const std::string& type = "xsd:integer") {
  return "<psf:ScoredProperty name='" + name + "'><psf:Value xsi:type='" + type + "'>" + value +
         "</psf:Value></psf:ScoredProperty>";
}
inline std::string Param(const std::string& name, const std::string& value, const std::string& type = "xsd:string") {
  return "<psf:ParameterInit name='" + name + "'><psf:Value xsi:type='" + type + "'>" + value +
         "</psf:Value></psf:ParameterInit>";
}

// The printer data of the rig: a bin reassignment and the model capability
// answer a test may choose.
class RigPrinterData : public mdtest::CTestPrinterData {
 public:
  std::map<WORD, INT> reassign;
  int capability = -1;  // -1: the printer data's own answer
  INT GetReassignedSource(WORD w) override {
    const auto it = reassign.find(w);
    return it == reassign.end() ? CPrinterData::GetReassignedSource(w) : it->second;
  }
  bool CheckModelCapability() override { return capability < 0 ? CPrinterData::CheckModelCapability() : capability != 0; }
};

class ReaderRig : public ::testing::Test {
 protected:
  RigPrinterData pd;
  mdtest::ModelImage image;
  size_t header = 0;
  std::vector<BYTE> devmode = mdtest::MakeDevMode(9);
  std::unique_ptr<IZvPT2DM> conv;
  ComPtr<IXMLDOMDocument2> doc;
  ZvPTXMLHandler xml;
  bool built = false;

  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    header = image.AddHeader();
    pd.UseSetup();
  }
  void TearDown() override {
    conv.reset();
    Detach();
    CoUninitialize();
  }
  // The helper keeps a reference on the document it was given: the one who
  // attached gives it back.
  void Detach() {
    xml.ReleaseRootElement();
    if (doc && attached) doc->Release();
    attached = false;
    doc.Reset();
  }
  bool attached = false;

  // Starts over with an empty model, a fresh setup record and DEVMODE (for
  // tables of cases that each need their own model).
  void Reset() {
    conv.reset();
    Detach();
    image = mdtest::ModelImage();
    nSources = nMedia = nBins = nEntries = nOptions = nUnits = nQuality = 0;
    header = image.AddHeader();
    pd.setup = PRINTER_SETUP{};
    pd.UseSetup();
    pd.reassign.clear();
    pd.capability = -1;
    devmode = mdtest::MakeDevMode(9);
    built = false;
  }

  // ---- The model (before Build).
  template <typename T>
  void Head(size_t offset, T value) {
    image.Put<T>(header + offset, value);
  }
  void HeadBit(size_t offset, unsigned bit) {
    DWORD v = 0;
    std::memcpy(&v, image.Bytes().data() + header + offset, 4);
    image.Put<DWORD>(header + offset, v | (1u << bit));
  }
  // Device class and model family in the word at 194 (family below 16).
  void ClassFamily(DWORD cls, DWORD family) {
    DWORD v = 0;
    std::memcpy(&v, image.Bytes().data() + header + 194, 4);
    v = (v & ~0x1FE0u) | (cls << 5) | (family << 9);
    image.Put<DWORD>(header + 194, v);
  }
  // A model family of any size, through the word at 250.
  void ClassWideFamily(DWORD cls, WORD family) {
    ClassFamily(cls, 0);
    HeadBit(198, 30);
    Head<WORD>(250, family);
  }
  WORD nSources = 0, nMedia = 0, nBins = 0, nEntries = 0, nOptions = 0, nUnits = 0, nQuality = 0;
  void AddSource(WORD id) { image.Put<WORD>(image.Add(MD_SECTION_PAPER_SOURCE, nSources++, MD_PAPER_SOURCE_SIZE) + 14, id); }
  void AddMedia(WORD id) { image.Put<WORD>(image.Add(MD_SECTION_MEDIA_TYPE, nMedia++, MD_MEDIA_TYPE_SIZE) + 14, id); }
  void AddBin(WORD id, WORD finisher = 0, BYTE sorter = 0, WORD mailbox = 0) {
    const size_t at = image.Add(MD_SECTION_OUTPUT_BIN, nBins++, MD_OUTPUT_BIN_SIZE);
    image.Put<WORD>(at + 14, id);
    image.Put<WORD>(at + 16, finisher);
    image.Put<BYTE>(at + 20, sorter);
    image.Put<WORD>(at + 22, mailbox);
  }
  void AddEntry(DWORD code, DWORD sourceMask, DWORD binMask) {
    const size_t at = image.Add(MD_SECTION_ENTRY_CODE, nEntries++, MD_ENTRY_CODE_SIZE);
    image.Put<DWORD>(at + 12, code);
    image.Put<DWORD>(at + 16, sourceMask);
    image.Put<DWORD>(at + 20, binMask);
  }
  void AddOption(WORD code) { image.Put<WORD>(image.Add(MD_SECTION_DEVICE_OPTION, nOptions++, MD_DEVICE_OPTION_SIZE) + 12, code); }
  // An output unit: the staple byte (13) and the staple-count byte (30).
  void AddUnit(BYTE staple = 0, BYTE stapleCount = 0) {
    const size_t at = image.Add(MD_SECTION_FINISHER, nUnits++, MD_FINISHER_SIZE);
    image.Put<BYTE>(at + 13, staple);
    image.Put<BYTE>(at + 30, stapleCount);
  }
  // A quality record: PDL, slot count, the ids of the modes 0 to 3.
  void AddQuality(WORD pdl, WORD slots, WORD id0, WORD id1, WORD id2, WORD id3) {
    const size_t at = image.Add(MD_SECTION_PDL_QUALITY, nQuality++, MD_PDL_QUALITY_SIZE);
    image.Put<WORD>(at + 12, pdl);
    image.Put<WORD>(at + 14, slots);
    image.Put<WORD>(at + 38, id0);
    image.Put<WORD>(at + 40, id1);
    image.Put<WORD>(at + 42, id2);
    image.Put<WORD>(at + 44, id3);
  }

  // ---- Binding the converter (once per test, after the model).
  void Build() {
    ASSERT_NO_FATAL_FAILURE(pd.UseImage(image));
    ASSERT_NO_FATAL_FAILURE(pd.UseDevMode(devmode));
    conv = std::make_unique<IZvPT2DM>(&pd);
    ASSERT_NE(conv->CacheMain(Dm()), nullptr);
    built = true;
  }
  DEVMODEW* Dm() { return reinterpret_cast<DEVMODEW*>(devmode.data()); }
  PDMAIN* Main() { return reinterpret_cast<PDMAIN*>(conv->Main()); }

  // Loads the ticket (a fresh document each call).
  void Load(const std::string& text) {
    if (!built) {
      ASSERT_NO_FATAL_FAILURE(Build());
    }
    Detach();
    doc = pttest::Load(text);
    ASSERT_EQ(xml.SetDocument(doc.Get()), S_OK) << text;
    attached = true;
  }
  // A top-level Feature or ParameterInit by its qualified name.
  ComPtr<IXMLDOMElement> Top(const std::string& qname) {
    ComPtr<IXMLDOMNodeList> list;
    EXPECT_EQ(doc->setProperty(Bstr(u"SelectionLanguage"), zv::com::Variant::String(u"XPath")), S_OK);
    EXPECT_EQ(doc->setProperty(Bstr(u"SelectionNamespaces"),
                               zv::com::Variant::String(zv::Utf8ToUtf16(pttest::kSelection))),
              S_OK);
    ComPtr<IXMLDOMNode> node;
    const std::string xpath = "/psf:PrintTicket/*[@name='" + qname + "']";
    EXPECT_EQ(doc->selectSingleNode(Bstr(zv::Utf8ToUtf16(xpath)), &node), S_OK) << xpath;
    ComPtr<IXMLDOMElement> element;
    if (node) node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element));
    return element;
  }
  // Runs a reader on the named top-level element of the loaded ticket.
  HRESULT Run(HRESULT (IZvPT2DM::*reader)(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*), const std::string& qname) {
    ComPtr<IXMLDOMElement> e = Top(qname);
    EXPECT_TRUE(e) << qname;
    return e ? (conv.get()->*reader)(&xml, e.Get(), Dm()) : E_FAIL;
  }
  // Loads a ticket and runs the reader on its element.
  HRESULT LoadRun(HRESULT (IZvPT2DM::*reader)(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*), const std::string& qname,
                  const std::string& body) {
    Load(Ticket(body));
    return Run(reader, qname);
  }
};

}  // namespace ptrig
