// A job for the emitter's document and page tests: a test printer whose
// paper, printable area and model records the test sets (A4 at 600 dots per
// inch with a printable area from (100, 100) to (4861, 6916) unless changed),
// the start record with the driver's name, the job's page transform and
// pass-through mode, and the PostScript part of the output for Ghostscript.
#pragma once

#include <atomic>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../../../framework/tests/model_flag_words_support.h"
#include "framework/job_faults.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "ghostscript_test_support.h"
#include "module_library_test_support.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "framework/print_job_start.h"
#include "pdl/ps/pdl_tpdl.h"
#include "ps_job_reader.h"
#include "ps_test_support.h"
#include "test_print_job.h"

namespace pstest {

class CPsPrinterData : public mdtest::CTestPrinterData {
 public:
  SIZEL paper{4961, 7016};      // portrait, device pixels at 600 dpi
  SIZEL printable{4761, 6816};
  POINTL offset{100, 100};
  bool GetPaperSizeDevUnits(SIZEL* p, INT o) override {
    *p = o == 2 ? SIZEL{paper.cy, paper.cx} : paper;
    return true;
  }
  bool GetPrintableSizeDevUnits(SIZEL* p, INT o, CApiPrintJob*) override {
    *p = o == 2 ? SIZEL{printable.cy, printable.cx} : printable;
    return true;
  }
  bool GetPrintableOffsetDevUnits(POINTL* p, INT) override {
    *p = offset;
    return true;
  }
  INT GetEffectiveOrientation(INT o) override { return o == 2 ? 2 : 1; }
  ModelDataRecord* GetDestMediaSize() override { return GetMDRecord(MD_SECTION_MEDIA_SIZE, wMedia); }
  ModelDataRecord* GetSourceMediaSize() override { return GetMDRecord(MD_SECTION_MEDIA_SIZE, wMedia); }
  ModelDataRecord* GetCurrentQualityRecord() override { return GetMDRecord(MD_SECTION_RESOLUTION, 0); }
  ModelDataRecord* GetCurrentOutputBinRecord() override { return GetMDRecord(MD_SECTION_OUTPUT_BIN, 0); }
  // The setting names the test gives (by string id, in every language).
  INT GetString(UINT uId, LPWSTR pszBuffer, UINT cchBuffer, INT*, BYTE) override {
    const auto it = strings.find(uId);
    if (it == strings.end() || !pszBuffer || cchBuffer == 0) return 0;
    const size_t n = std::min<size_t>(it->second.size(), cchBuffer - 1);
    std::copy_n(it->second.begin(), n, pszBuffer);
    pszBuffer[n] = 0;
    return static_cast<INT>(n);
  }
  WORD wMedia = 0;
  std::map<UINT, std::u16string> strings;
  // The printer's name for its per-user values (none unless set), its
  // printer-data values and the local-connection, client and custom-box
  // answers.
  std::u16string name;
  std::map<std::string, std::string> printerValues;
  bool bLocalConnection = true, bThisClient = false, bCustomBoxInfo = false;
  LPCWSTR GetFullPrinterName() override { return name.empty() ? CPrinterData::GetFullPrinterName() : name.c_str(); }
  LPCWSTR GetConnectionName() override { return name.empty() ? CPrinterData::GetConnectionName() : name.c_str(); }
  bool GetPrinterRegData(LPCSTR pszName, LPVOID p, LPDWORD pcb) override {
    if (name.empty()) return CPrinterData::GetPrinterRegData(pszName, p, pcb);
    const auto it = printerValues.find(pszName ? pszName : "");
    if (it == printerValues.end() || !pcb) return false;
    const DWORD cb = static_cast<DWORD>(it->second.size()), given = *pcb;
    *pcb = cb;
    if (!p) return true;
    if (given < cb) return false;
    std::memcpy(p, it->second.data(), cb);
    return true;
  }
  bool IsLocalConnection() override { return name.empty() ? CPrinterData::IsLocalConnection() : bLocalConnection; }
  bool IsThisClient() override { return name.empty() ? CPrinterData::IsThisClient() : bThisClient; }
  // The printer data's own deletion, from the per-user key of the name.
  bool DeleteUserReg(LPCSTR pszValue) override {
    if (name.empty() || !pszValue) return CPrinterData::DeleteUserReg(pszValue);
    const std::u16string path = u"SOFTWARE\\Morvade Quel\\" + name;
    const std::u16string value(pszValue, pszValue + std::strlen(pszValue));
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS) return false;
    const bool bDeleted = RegDeleteValueW(hKey, value.c_str()) == ERROR_SUCCESS;
    RegCloseKey(hKey);
    return bDeleted;
  }
  bool HasCustomBoxInfo() override { return name.empty() ? CPrinterData::HasCustomBoxInfo() : bCustomBoxInfo; }
};

class CPsJob : public CTestPrintJob, public CApiJobFaults {
 public:
  CPsPrinterData data;
  PrintJobStartRecord start{};
  DWORD dwPassThroughMode = 0;
  int nQueuedSent = 0, nEncodeFiles = 0, nEncodedSent = 0;
  // What sending the queued pass-through data answers (0: all of it went
  // out), and the first cause of a failed page.
  DWORD dwQueuedError = 0;
  std::atomic<DWORD> dwPageFault{0};  // set by the job's thread or a worker, read by both
  void FailPage(DWORD dwError) override {
    DWORD dwNone = 0;
    dwPageFault.compare_exchange_strong(dwNone, dwError);
  }
  DWORD JobFault() override { return dwPageFault.load(); }
  DWORD dwMonoTotal = 0, dwColorTotal = 0;
  std::vector<DWORD> pageList;  // pairs of (page, flags), the positions only

  CApiPrinterData* GetPrinterData() override { return &data; }
  // The page surface and the work bitmaps the job hands out (none unless set).
  CApiObjBitmap* pPageSurface = nullptr;
  std::function<CApiObjBitmap*()> makeBitmap;
  CApiObjBitmap* GetPageSurface() override { return pPageSurface; }
  CApiObjBitmap* CreateBitmapObject(DWORD) override { return makeBitmap ? makeBitmap() : nullptr; }
  // The DEVMODE turned to portrait and back, as the print job does.
  SHORT ForcePortrait() override {
    DEVMODEW* p = data.GetDevModeW();
    if (!p) return 0;
    const SHORT s = p->dmOrientation;
    if (s == 2) p->dmOrientation = 1;
    return s;
  }
  DEVMODEW* RestoreOrientation(SHORT s) override {
    DEVMODEW* p = data.GetDevModeW();
    if (p && s != 0) p->dmOrientation = s;
    return p;
  }
  PrinterHandleRef* GetPrinterHandleRef() override { return &start.handleRef; }
  DWORD GetPassThroughMode() override { return dwPassThroughMode; }
  bool IsPageTransformed() override { return pPageTransform != nullptr; }
  DWORD SendQueuedPassThrough() override {
    ++nQueuedSent;
    return dwQueuedError;
  }
  void CreateEncodeTempFile() override { ++nEncodeFiles; }
  INT SendEncodedFile() override { return ++nEncodedSent; }
  // The list as a job hands it out: the positions, then the end entry, in a
  // block of exactly that size (a read past the end entry is an overflow).
  PageOrderEntry* GetPageList() override {
    if (pageList.empty()) return nullptr;
    std::vector<DWORD> list(pageList);
    list.push_back(kPageListEndPage);
    list.push_back(kPageListEndFlags);
    if (m_list != list) m_list = std::move(list);
    return reinterpret_cast<PageOrderEntry*>(m_list.data());
  }
  CApiPrintJob* SetMonoPageCount(DWORD n) override {
    dwMonoTotal = n;
    return this;
  }
  CApiPrintJob* SetColorPageCount(DWORD n) override {
    dwColorTotal = n;
    return this;
  }

 private:
  std::vector<DWORD> m_list;
};

// The model a document is printed on.
struct Model {
  DWORD h190 = 0, h194 = 0, h198 = 0, h202 = 3u << 16, h206 = 0, h210 = 0, h214 = 0;
  WORD wModelNumber = 0;
  WORD wPaper = 9, wWidth = 2100, wLength = 2970;  // tenths of a millimetre
  WORD wMarginLeft = 42, wMarginTop = 42;          // tenths of a millimetre
  WORD wResolution = 600;
  WORD wBinId = 0;      // output bin: id (+14) and flag (+20)
  BYTE byBinFlag = 1;
  // Further header fields and records: called with the image and the
  // header's offset before the model is used.
  std::function<void(mdtest::ModelImage&, size_t)> addRecords;
};

// The built module, loaded for its resources (the prolog texts).
inline HMODULE ResourceModule() {
  static HMODULE hModule = [] {
    if (!zvtest::CopyBuiltModule(ZV_MODULE_DIR, u"VQPS84RE.DLL")) return HMODULE{};
    return LoadLibraryExW(zvtest::DriverFolderFile(u"VQPS84RE.DLL").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  }();
  return hModule;
}

class PsDocTest : public testing::Test {
 protected:
  CPsJob job;
  std::unique_ptr<CPdlTpdl> pdl;

  void Load(const Model& m = Model()) {
    mdtest::ModelImage image;
    const size_t h = image.AddHeader();
    mdtest::PutFlagWords(image, h, m);
    image.Put<WORD>(h + 250, m.wModelNumber);
    const size_t media = image.Add(MD_SECTION_MEDIA_SIZE, 0, MD_MEDIA_SIZE_SIZE);
    image.Put<WORD>(media + 16, m.wPaper);
    image.Put<WORD>(media + 24, m.wWidth);
    image.Put<WORD>(media + 26, m.wLength);
    image.Put<WORD>(media + 28, m.wMarginLeft);
    image.Put<WORD>(media + 30, m.wMarginTop);
    image.Put<WORD>(media + 32, 4761);
    image.Put<WORD>(media + 34, 6816);
    image.Put<WORD>(media + 36, m.wMarginTop);
    image.Put<WORD>(media + 38, m.wMarginLeft);
    image.Put<WORD>(media + 40, 6816);
    image.Put<WORD>(media + 42, 4761);
    // A second paper (Letter) for paper changes.
    const size_t letter = image.Add(MD_SECTION_MEDIA_SIZE, 1, MD_MEDIA_SIZE_SIZE);
    image.Put<WORD>(letter + 16, 1);
    image.Put<WORD>(letter + 24, 2159);
    image.Put<WORD>(letter + 26, 2794);
    const size_t quality = image.Add(MD_SECTION_RESOLUTION, 0, MD_RESOLUTION_SIZE);
    image.Put<WORD>(quality + 14, m.wResolution);
    image.Put<WORD>(quality + 16, m.wResolution);
    const size_t bin = image.Add(MD_SECTION_OUTPUT_BIN, 0, MD_OUTPUT_BIN_SIZE);
    image.Put<WORD>(bin + 14, m.wBinId);
    image.Put<WORD>(bin + 16, 7);
    image.Put<BYTE>(bin + 20, m.byBinFlag);
    const size_t mailbox = image.Add(MD_SECTION_MAILBOX, 0, MD_MAILBOX_SIZE);
    image.Put<WORD>(mailbox + 14, 10);
    if (m.addRecords) m.addRecords(image, h);
    job.data.UseImage(image);
    job.data.UseSetup();
    std::vector<BYTE> devmode = mdtest::MakeDevMode(9);
    auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
    pDevMode->dmPrintQuality = static_cast<SHORT>(m.wResolution);
    pDevMode->dmYResolution = static_cast<SHORT>(m.wResolution);
    pDevMode->dmCopies = 1;
    job.data.UseDevMode(devmode);
    const char16_t kDriver[] = u"Morvade PS Driver";
    std::copy(std::begin(kDriver), std::end(kDriver), job.start.szDriverName);
    Main<WORD>(offsetof(PDMAIN, wCopies), 1);
    // ASCII85 data: no binary-mode switch, so the stream goes to Ghostscript as it is.
    Main<WORD>(offsetof(PDMAIN, Graphics.wFlags), 1u << 6);
    pdl = std::make_unique<CPdlTpdl>(ResourceModule());
    pdl->SetPrintJob(&job);
  }

  template <typename T>
  void Main(DWORD offset, T value) {
    mdtest::PutMain(job.data, offset, value);
  }
  DEVMODEW& DevMode() { return *job.data.GetDevModeW(); }
  PRINTER_SETUP& PrinterSetup() { return job.data.setup; }

  // The page-state word: orientation in bits 4-7, bit 0 the sheet ends.
  void PageState(INT nOrientation, bool bSheetEnds = true) {
    job.pageState[0] = (static_cast<DWORD>(nOrientation) << 4) | (bSheetEnds ? 1u : 0u);
  }

  // A document of n pages, each sheet holding pagesPerSheet pages.
  void PrintDocument(int nPages, int nPagesPerSheet = 1, INT nOrientation = 1) {
    pdl->EmitStartDoc(1);
    for (int i = 1; i <= nPages; ++i) {
      PageState(nOrientation, i % nPagesPerSheet == 0);
      const ULONGLONG flags = i == nPages ? (1ull << 8) | (1ull << 9) : 0;
      pdl->EmitStartPage(1, (flags << 32) | static_cast<ULONGLONG>(i));
      pdl->EmitEndPage(1, 1);
    }
    pdl->EmitEndDoc(1);
  }
};

// The PostScript part of a job stream with the binary-mode quoting undone.
inline std::string PostScriptPart(const std::string& stream) {
  return UnquoteBinary(ExtractPostScript(stream)).value_or(std::string());
}

// Ghostscript on PostScript text: its exit code, everything it printed in
// *pOutput.
inline int RunGhostscript(const std::string& ps, std::string* pOutput, const std::string& extra = "") {
  const pstesting::GsResult r = pstesting::RunGhostscript(ps, extra.empty() ? "" : "-sDEVICE=nullpage " + extra);
  *pOutput = r.output;
  return r.status;
}

}  // namespace pstest
