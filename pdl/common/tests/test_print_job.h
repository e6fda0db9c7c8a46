// A print job for the PDL writers' tests: a real printer-data object of a
// test printer (model image, DEVMODE, setup record and printer values set by
// the test), the bytes the writers send collected in order, and per-user
// registry reads answered from a table the test fills. Everything else
// answers as the drawing objects' fake job does.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fake_print_job.h"
#include "framework/modeldata/pointer_array.h"
#include "printer_data_model_test_support.h"
#include "value_table.h"

// The test printer's data; the printer values a test puts in its table are
// answered from there, every other value as the printer gives it.
class CTicketPrinterData : public mdtest::CTestPrinterData {
 public:
  valuetable::Table values;
  std::vector<BYTE> securityBlock;  // private block 60003 (header included), when set
  bool GetPrinterRegData(LPCSTR pszName, LPVOID pData, LPDWORD pcbData) override {
    if (pszName && values.count(pszName)) return valuetable::Answer(values, pszName, pData, pcbData);
    return mdtest::CTestPrinterData::GetPrinterRegData(pszName, pData, pcbData);
  }
  PrivateBlockHeader* FindPrivateBlock(WORD wMainID, WORD wSubID) override {
    if (wMainID == 60003 && wSubID == 0 && !securityBlock.empty())
      return reinterpret_cast<PrivateBlockHeader*>(securityBlock.data());
    return mdtest::CTestPrinterData::FindPrivateBlock(wMainID, wSubID);
  }
};

class CTestPrintJob : public CFakePrintJob {
 public:
  CTicketPrinterData printerData;
  std::string output;  // every byte written, in order
  INT nPage = 0;
  // The page-state record: bits 4-7 of the first word the page's application
  // orientation (1 portrait).
  DWORD pageState[2] = {1u << 4, 0};
  JOB_INFO_1W* pJobInfo1 = nullptr;
  JOB_INFO_2W* pJobInfo2 = nullptr;
  LPWSTR pszDocumentName = nullptr;
  // GetRegistryData answers: key path + "|" + value name -> bytes.
  std::map<std::string, std::string> registry;
  int nWrites = 0;  // calls of WritePrinterData
  WORD wSpareWord = 0;  // GetSpareWord: the copy count the job reports
  CPointerArray<CApiCommonFeatureSet*>* pFeatureSets = nullptr;
  PageTransform* pPageTransform = nullptr;
  // FindGlyphObject answers: (font id, glyph code) -> glyph object.
  std::map<std::pair<DWORD, DWORD>, CApiObjGlyph*> glyphs;

  BOOL WritePrinterData(const void* p, DWORD cb) override {
    output.append(static_cast<const char*>(p), cb);
    ++nWrites;
    return TRUE;
  }
  CApiPrinterData* GetPrinterData() override { return &printerData; }
  INT GetPageNumber() override { return nPage; }
  WORD GetSpareWord() override { return wSpareWord; }
  DWORD* GetPageState() override { return pageState; }
  JOB_INFO_1W* GetJobInfo1() override { return pJobInfo1; }
  JOB_INFO_2W* GetJobInfo2() override { return pJobInfo2; }
  LPWSTR GetDocumentName() override { return pszDocumentName; }
  CPointerArray<CApiCommonFeatureSet*>* GetFeatureSets() override { return pFeatureSets; }
  PageTransform* GetPageTransform() override { return pPageTransform; }
  CApiObjGlyph* FindGlyphObject(DWORD dwFontId, DWORD hGlyph) override {
    const auto it = glyphs.find({dwFontId, hGlyph});
    return it == glyphs.end() ? nullptr : it->second;
  }
  bool GetRegistryData(HKEY, LPCSTR pszKey, LPCSTR pszValue, LPVOID pData, LPDWORD pcbData) override {
    const auto it = registry.find(std::string(pszKey ? pszKey : "") + "|" + (pszValue ? pszValue : ""));
    if (it == registry.end() || !pcbData) return false;
    const DWORD cb = static_cast<DWORD>(it->second.size());
    if (pData) {
      if (*pcbData < cb) return false;
      std::memcpy(pData, it->second.data(), cb);
    }
    *pcbData = cb;
    return true;
  }

  // The written bytes since the last call.
  std::string Take() { return std::exchange(output, std::string()); }
};

// A job that takes the first nTaken writes and refuses every later one (a
// cut connection or a full disk), counting every write it was offered.
class CRefusingPrintJob : public CTestPrintJob {
 public:
  int nTaken = 0;
  int nOffered = 0;
  BOOL WritePrinterData(const void* p, DWORD cb) override {
    if (++nOffered > nTaken) return FALSE;
    return CTestPrintJob::WritePrinterData(p, cb);
  }
};
