// The Imaging page's test world: the fixture models compiled from their XML,
// a printer-data object with printer values of the test's own, the UI
// manager with its page mode and the page shown on a test sheet.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/modeldata/record.h"
#include "framework/module_mgr.h"
#include "framework/module_record.h"
#include "framework/modeldata/xml_parser.h"
#include "imaging/imaging_tab.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "settings_test_support.h"
#include "tests/tab_test_support.h"
#include "tests/tab_world.h"

namespace imgtest {

using namespace imaging;

// Loads the XML, builds the sections and takes the compiled bytes, in that order. The EXPECT
// checks record a failure but don't stop, so a failed step still reaches the end, and a null
// buffer gives an empty vector. The parser's buffer is copied and then released here with
// std::free.
inline std::vector<BYTE> CompiledModel(const char* pszFile) {
  CXMLParser parser;
  const std::string path = (mdtest::TestDataFolder() / "models" / pszFile).string();
  EXPECT_EQ(parser.LoadXML(zv::Utf8ToUtf16(path).c_str()), S_OK);
  EXPECT_TRUE(parser.BuildSections());
  BYTE* p = nullptr;
  DWORD cb = 0;
  EXPECT_TRUE(parser.GetModelData(&p, &cb, nullptr));
  std::vector<BYTE> bytes;
  if (p) bytes.assign(p, p + cb);
  std::free(p);
  return bytes;
}

// Printer and user values live in two in-memory maps, so a test seeds them, runs the page and
// reads back what it stored. The public flags are answered as they stand at each call and may be
// changed in mid-test.
class ImgPrinterData : public tabtest::TabPrinterData {
 public:
  bool bWrite = true;
  explicit ImgPrinterData(const char* pszModel) {
    model = CompiledModel(pszModel);
    // An empty result is not handed on, so the object then stays without model data.
    if (!model.empty()) {
      EXPECT_TRUE(SetModelDataForTest(model.data(), static_cast<DWORD>(model.size())));
    }
    wLanguage = 0x0409;
    LoadStandinTexts(ZV_STANDIN_STRINGS);
  }
  LPCWSTR GetPrinterName() override { return u"Imaging Test Printer"; }
  bool HasWritePermission() override { return bWrite; }
  std::map<std::string, std::vector<BYTE>> printerValues;
  // Values in printerValues hide those of the base class, which answers for the other names. A
  // null or too small buffer gets the needed size and false: for a 4-byte value and *pcb of 2,
  // *pcb becomes 4 and nothing is copied.
  bool GetPrinterRegData(LPCSTR pszName, LPVOID pData, LPDWORD pcb) override {
    auto it = printerValues.find(pszName);
    if (it == printerValues.end()) return tabtest::TabPrinterData::GetPrinterRegData(pszName, pData, pcb);
    const DWORD cb = static_cast<DWORD>(it->second.size());
    if (!pcb) return false;
    if (!pData || *pcb < cb) {
      *pcb = cb;
      return false;
    }
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (cb) std::memcpy(pData, it->second.data(), cb);
    *pcb = cb;
    return true;
  }
  // The value type is ignored. Zero bytes store an empty value, which still counts as present and
  // hides the base class's value.
  bool SetPrinterRegData(LPCSTR pszName, DWORD, LPCVOID pData, DWORD cb) override {
    if (!pszName || (!pData && cb)) return false;
    const BYTE* b = static_cast<const BYTE*>(pData);
    printerValues[pszName].assign(b, b + cb);
    ++writes[pszName];
    return true;
  }
  // Stores the raw bytes of the object without counting a write, so seeding doesn't disturb
  // writes. T must be plain data: a DWORD gives 4 bytes, the literal "abc" also 4 with its
  // terminator, but a pointer variable would store the address.
  template <typename T>
  void PutValue(const char* pszName, const T& value) {
    const BYTE* b = reinterpret_cast<const BYTE*>(&value);
    printerValues[pszName].assign(b, b + sizeof(T));
  }
  // Successful SetPrinterRegData calls by value name; deletions are not counted.
  std::map<std::string, int> writes;
  bool bClient = false;
  bool IsThisClient() override { return bClient; }
  // True only when a value was there to remove. Later reads of the name go to the base class
  // again.
  bool DeletePrinterRegData(LPCSTR pszName) override { return pszName && printerValues.erase(pszName) > 0; }
  // The installed modules: "FeatureSet1", 2, ... name these files of the
  // module folder.
  std::vector<std::string> moduleFiles;
  std::u16string moduleFolder = zv::Utf8ToUtf16(std::string(ZV_MODULE_DIR) + "/");
  CModuleMgr moduleMgr{u"Imaging Test Printer"};
  CModuleMgr* GetModuleMgr() override { return &moduleMgr; }
  // The number in the name counts from 1: with two files, "FeatureSet2" gives moduleFiles[1],
  // while 0 and 3 are refused. Refusing 0 also keeps n - 1 from wrapping round.
  bool GetModuleRegistryEntry(LPCSTR pszValueName, ModuleRecord* pRecord) override {
    unsigned n = 0;
    if (!pRecord || std::sscanf(pszValueName, "FeatureSet%u", &n) != 1 || n == 0 || n > moduleFiles.size())
      return false;
    *pRecord = ModuleRecord{};
    pRecord->dwSize = sizeof(ModuleRecord);
    const std::string& f = moduleFiles[n - 1];
    // The record was cleared above, so copying at most one byte less than the field leaves the
    // name terminated; a longer name is cut.
    std::memcpy(pRecord->szModuleFile, f.data(), std::min(f.size(), sizeof pRecord->szModuleFile - 1));
    pRecord->dwFlags = kModuleFlagActive;
    return true;
  }
  LPCWSTR GetDriverDirectory() override { return moduleFolder.c_str(); }
  // The per-user store of the printer.
  std::map<std::string, std::vector<BYTE>> userValues;
  // Sizes are reported as in GetPrinterRegData, but a missing name simply fails, without asking
  // the base class.
  bool GetUserReg(LPCSTR pszName, LPVOID pData, LPDWORD pcb) override {
    auto it = pszName ? userValues.find(pszName) : userValues.end();
    if (it == userValues.end() || !pcb) return false;
    const DWORD cb = static_cast<DWORD>(it->second.size());
    if (!pData || *pcb < cb) {
      *pcb = cb;
      return false;
    }
    if (cb) std::memcpy(pData, it->second.data(), cb);
    *pcb = cb;
    return true;
  }
  // Keeps a copy of the bytes; the first DWORD is ignored and the write is not counted in writes.
  bool SetUserReg(LPCSTR pszName, LPCVOID pData, DWORD, DWORD cb) override {
    if (!pszName || (!pData && cb)) return false;
    const BYTE* b = static_cast<const BYTE*>(pData);
    userValues[pszName].assign(b, b + cb);
    return true;
  }
  // A driver named "Generic".
  bool bGeneric = false;
  bool IsGenericDriver() override { return bGeneric; }
  bool bMediumDpi = false;
  bool IsHighDpiScreen() override { return false; }
  bool IsMediumDpiScreen() override { return bMediumDpi; }
  // The universal driver's flag and whether the device is the maker's own.
  BYTE bUniversal = 0;
  bool bOwnDevice = false;
  BYTE GetUniversalDriverFlag() override { return bUniversal; }
  bool GetUniversalOwnDevice() override { return bOwnDevice; }
  // Patches the loaded model header at a byte offset, which the caller must keep inside the
  // header. memcpy allows an odd offset. On a null header the assertion leaves only this function,
  // and the test goes on.
  void SetHeaderWord(DWORD offset, WORD value) {
    BYTE* h = reinterpret_cast<BYTE*>(GetModelHeader());
    ASSERT_NE(h, nullptr);
    std::memcpy(h + offset, &value, sizeof(value));
  }
  // The model's quality record of a PDL class (the last one naming it).
  MDPdlQualityRecord* QualityRecordOf(WORD wPdl) {
    MDPdlQualityRecord* found = nullptr;
    const INT n = GetMDRecordCount(19);
    for (INT i = 0; i < n; ++i) {
      auto* r = reinterpret_cast<MDPdlQualityRecord*>(GetMDRecord(19, static_cast<WORD>(i)));
      // The length is tested before wPdlId, so a record too short for the structure is passed
      // over. The loop doesn't stop at a match, and no match gives null.
      if (r && r->hdr.dwLength >= sizeof(MDPdlQualityRecord) && r->wPdlId == wPdl) found = r;
    }
    return found;
  }
  // Changes one bit of the 32-bit value at the byte offset and keeps the rest; bit must be 0 to
  // 31. With bit 3 the mask is 0x8: 0x11 becomes 0x19 when set, and 0x19 becomes 0x11 when
  // cleared.
  void SetHeaderBit(DWORD offset, int bit, bool on) {
    BYTE* h = reinterpret_cast<BYTE*>(GetModelHeader());
    ASSERT_NE(h, nullptr);
    DWORD v = 0;
    std::memcpy(&v, h + offset, 4);
    v = on ? (v | (1u << bit)) : (v & ~(1u << bit));
    std::memcpy(h + offset, &v, 4);
  }

 private:
  // Holds the bytes whose address the constructor passes to SetModelDataForTest; a local vector
  // there would be gone once the constructor returned.
  std::vector<BYTE> model;
};

class ImgUIManager : public tabtest::RecordingUIManager {
 public:
  BYTE bPageMode = 1;
  BYTE GetPageMode() override { return bPageMode; }
  bool bAboutRunning = false;
  bool IsAboutRunning() override { return bAboutRunning; }
  // The sheet's one collection, for the panel's settings list.
  CApiCtrlSetCollection* pCollection = nullptr;
  // The array is rebuilt on each call and points at the pCollection member itself, so it has one
  // element and belongs to this manager. Without a collection the answer is null, not an empty
  // array.
  const CtrlSetCollectionArray* GetCollections() override {
    m_array = {&pCollection, pCollection ? 1 : 0};
    return pCollection ? &m_array : nullptr;
  }

 private:
  CtrlSetCollectionArray m_array{};
};

struct World : tabtest::TabWorld<ImgPrinterData, ImgUIManager, CControlSetImagingv2> {
  // bPanel: the UI manager answers the sheet's collection, so the panel's
  // settings list shows the branches of the tabs.
  explicit World(const char* pszModel = "ZV-C4535.xml", bool bPanel = false)
      : TabWorld({u"ZvImgTestSheet", u"ZvImgTestPage", 560, 440, 400, 404, bPanel}, kTabId, pszModel) {}
  // Sends the page the notification a button click would cause, without touching the button, so a
  // check box doesn't change its own state. SendMessageW returns after the page has handled it;
  // the pump then runs what was posted meanwhile.
  void Click(INT id) {
    SendMessageW(Page(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id)));
    zv::ui::PumpUntilIdle();
  }
  void Snapshot(const std::string& name) {
    zv::ui::SnapshotPaths paths = zv::ui::DefaultSnapshotPaths();
    paths.outputDir = ZV_IMAGING_SNAPSHOT_DIR;
    WriteSnapshot("imaging", name, paths);
  }
};

// The low three bits of the colour mode word, 0 to 7; higher bits are dropped, so 0x0A gives 2.
inline WORD Mode(World& w) { return static_cast<WORD>(w.Main()->Color.wColorMode & 7u); }

}  // namespace imgtest
