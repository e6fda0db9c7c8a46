// The printer-data object of the capability writer tests: stored values
// that the test sets, and texts that name their string id ("T<id>").
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/strings.h"
#include "print_capabilities.h"
#include "pt_judge.h"
#include "pt_test_support.h"
#include "pt_xml_handler.h"

namespace pttest {

// A printer-data object whose stored values the test sets and whose texts
// name their string id ("T<id>"). Bytes holds a value: std::string or
// std::vector<BYTE>.
template <typename Bytes>
class BasicCapsPrinterData : public mdtest::CTestPrinterData {
 public:
  std::map<std::string, Bytes> values;

  void SetDword(const std::string& name, DWORD v) {
    const char* p = reinterpret_cast<const char*>(&v);
    values[name] = Bytes(p, p + 4);
  }

  bool GetPrinterRegData(LPCSTR pszName, LPVOID pData, LPDWORD pcb) override {
    auto it = values.find(pszName ? pszName : "");
    if (it == values.end()) {
      if (pcb && !pData) *pcb = 0;
      return false;
    }
    const DWORD size = static_cast<DWORD>(it->second.size());
    if (!pData) {
      *pcb = size;
      return true;
    }
    if (*pcb < size) {
      *pcb = size;
      return false;
    }
    if (size) std::memcpy(pData, it->second.data(), size);
    *pcb = size;
    return true;
  }
  // Texts of their own for some ids (the others are "T<id>").
  std::map<UINT, std::u16string> texts;

  INT GetOptionText(UINT id, LPWSTR buf, DWORD cch) override { return Text(id, buf, cch); }
  INT GetString(UINT id, LPWSTR buf, UINT cch, INT*, BYTE) override { return Text(id, buf, cch); }

 private:
  INT Text(UINT id, LPWSTR buf, DWORD cch) const {
    auto own = texts.find(id);
    const std::u16string t = own != texts.end() ? own->second : zv::Utf8ToUtf16("T" + std::to_string(id));
    if (!buf || cch == 0) return 0;
    const size_t n = t.size() < cch - 1 ? t.size() : cch - 1;
    std::memcpy(buf, t.data(), n * 2);
    buf[n] = 0;
    return static_cast<INT>(n);
  }
};

using CapsPrinterData = BasicCapsPrinterData<std::string>;

// A request's copy of the capabilities: the first build (or the held
// document) plus the per-request pass, judged.
inline ComPtr<IXMLDOMDocument2> RequestCapabilities(IZvPrintCapabilities& caps, HANDLE hPrinter,
                                                    mdtest::CTestPrinterData& pd) {
  ComPtr<IXMLDOMDocument2> doc;
  EXPECT_EQ(caps.BuildPrintCapabilities(hPrinter, &pd, &doc, nullptr), S_OK);
  if (!doc) return doc;
  ZvPTXMLHandler xml;
  EXPECT_EQ(xml.SetDocument(doc.Get()), S_OK);
  doc->Release();  // the attach reference
  EXPECT_EQ(caps.UpdateOptionStates(&xml, &pd, nullptr), 0);
  xml.ReleaseRootElement();
  EXPECT_EQ(ptjudge::Judge(Xml(doc.Get())), "");
  return doc;
}

}  // namespace pttest
