// VQUU84RE.DLL as the spooler and the graphics engine load it: from the
// driver folder through LoadLibraryW, every entry point found by name.
#include <gtest/gtest.h>

#include <vector>

#include "module_library_test_support.h"
#include "platform/compstui.h"
#include "platform/errors.h"
#include "platform/loader.h"
#include "platform/spooler.h"
#include "platform/threads.h"
#include "platform/wingdi.h"
#include "platform/winddiui.h"
#include "test_state_dir.h"

namespace {

constexpr char16_t kModule[] = u"VQUU84RE.DLL";

using PFN_SHEETS = LONG (*)(PPROPSHEETUI_INFO, LPARAM);
using PFN_CONVERT = BOOL (*)(LPWSTR, DEVMODEW*, DEVMODEW*, LONG*, DWORD);
using PFN_CAPS = DWORD (*)(HANDLE, LPWSTR, WORD, void*, DEVMODEW*);
using PFN_QUERY = BOOL (*)(PDEVQUERYPRINT_INFO);
using PFN_DOCEVENT = INT (*)(HANDLE, HDC, INT, ULONG, void*, ULONG, void*);
using PFN_PRINTEREVENT = BOOL (*)(LPWSTR, INT, DWORD, LPARAM);
using PFN_DRIVEREVENT = BOOL (*)(DWORD, DWORD, LPBYTE, LPARAM);
using PFN_UPGRADE = BOOL (*)(DWORD, LPBYTE);

// Each test loads the module from the driver folder itself and calls it only through
// GetProcAddress, so nothing here links to the entry points.
class ExportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The driver is registered under the same file name that is then copied and loaded. A failed
    // assertion here keeps the test body from running.
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(u"Morvade UI Test", u"VQUC84RE.DLL", u"LIB.XML", kModule, {}));
    ASSERT_TRUE(zvtest::CopyBuiltModule(ZV_MODULE_DIR, kModule));
  }
  static std::u16string Path() { return zvtest::DriverFolderFile(kModule); }
  // The cast checks nothing: F has to match the export's real signature. A missing name gives
  // null, so the tests assert the pointers before calling through them.
  template <typename F>
  static F Find(HMODULE m, const char* name) {
    return reinterpret_cast<F>(GetProcAddress(m, name));
  }
};

TEST_F(ExportsTest, EveryEntryPointIsFoundByName) {
  HMODULE m = LoadLibraryW(Path().c_str());
  ASSERT_NE(m, nullptr) << zv::loader::LastLoadError();
  for (const char* name : {"DllMain", "DrvDocumentPropertySheets", "DrvDevicePropertySheets", "DrvConvertDevMode",
                           "DrvDeviceCapabilities", "DevQueryPrintEx", "DrvDocumentEvent", "DrvPrinterEvent",
                           "DrvDriverEvent", "DrvUpgradePrinter", "DllGetClassObject", "DllCanUnloadNow",
                           "MxdcGetPDEVAdjustment"}) {
    // EXPECT rather than ASSERT, so one run names every missing export.
    EXPECT_NE(GetProcAddress(m, name), nullptr) << name;
  }
  // The library's own code stays private to it.
  EXPECT_EQ(GetProcAddress(m, "LibraryMain"), nullptr);
  // Gives back the reference LoadLibraryW took. A module still loaded would only be counted up by
  // the next load, without running its initialisation again.
  EXPECT_TRUE(FreeLibrary(m));
}

TEST_F(ExportsTest, TheSheetsCapabilitiesEventsAndUpgradeAnswerWithoutAPrinter) {
  HMODULE m = LoadLibraryW(Path().c_str());
  ASSERT_NE(m, nullptr) << zv::loader::LastLoadError();
  PROPSHEETUI_INFO info{};
  info.cbSize = sizeof info;
  auto doc = Find<PFN_SHEETS>(m, "DrvDocumentPropertySheets");
  auto dev = Find<PFN_SHEETS>(m, "DrvDevicePropertySheets");
  auto caps = Find<PFN_CAPS>(m, "DrvDeviceCapabilities");
  auto docEvent = Find<PFN_DOCEVENT>(m, "DrvDocumentEvent");
  auto upgrade = Find<PFN_UPGRADE>(m, "DrvUpgradePrinter");
  ASSERT_TRUE(doc && dev && caps && docEvent && upgrade);
  // The sheets are built: without a header there is no sheet.
  EXPECT_EQ(doc(&info, 0), 0);
  EXPECT_EQ(dev(&info, 0), 0);
  // A null info record is an error (-1), unlike the zero parameter above, which just yields no
  // sheet (0).
  EXPECT_EQ(dev(nullptr, 0), -1);
  // Device capabilities are answered from printer data: none without a printer.
  EXPECT_EQ(caps(nullptr, nullptr, 1, nullptr, nullptr), GDI_ERROR);
  // The document events are built: an event without a device context fails.
  SetLastError(ERROR_SUCCESS);
  // The last error was cleared just before, so the code read next must come from this call.
  EXPECT_EQ(docEvent(nullptr, nullptr, DOCUMENTEVENT_STARTPAGE, 0, nullptr, 0, nullptr), DOCUMENTEVENT_FAILURE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // An upgrade without its information fails with ERROR_INVALID_HANDLE.
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(upgrade(1, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(FreeLibrary(m));
}

TEST_F(ExportsTest, ConversionAndJobQueryAnswerAsTheSpoolerExpects) {
  HMODULE m = LoadLibraryW(Path().c_str());
  ASSERT_NE(m, nullptr) << zv::loader::LastLoadError();
  auto convert = Find<PFN_CONVERT>(m, "DrvConvertDevMode");
  auto query = Find<PFN_QUERY>(m, "DevQueryPrintEx");
  ASSERT_TRUE(convert && query);
  WCHAR name[] = u"Nobody's Printer";
  SetLastError(ERROR_SUCCESS);
  // Without a place for the size the call is refused as a bad parameter. With one holding 0, the
  // next call reports a short buffer and stores the size needed, even though no printer has this
  // name.
  EXPECT_FALSE(convert(name, nullptr, nullptr, nullptr, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  LONG cb = 0;
  EXPECT_FALSE(convert(name, nullptr, nullptr, &cb, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // Exact on purpose: callers allocate by this number, so a change in the DEVMODE's total size
  // shows up here.
  EXPECT_EQ(cb, 10392);
  DEVQUERYPRINT_INFO dq{};
  dq.cbSize = sizeof dq;
  // A record with nothing but its size filled in is enough for TRUE; no job or printer is set.
  EXPECT_TRUE(query(&dq));
  EXPECT_TRUE(FreeLibrary(m));
}

// The same unknown name goes to both groups of printer events, so the differing answers come from
// the event number alone.
TEST_F(ExportsTest, PrinterEventsOnAnUnknownPrinterFailWhereTheyBindItAndDriverEventsAnswerTrue) {
  HMODULE m = LoadLibraryW(Path().c_str());
  ASSERT_NE(m, nullptr) << zv::loader::LastLoadError();
  auto printerEvent = Find<PFN_PRINTEREVENT>(m, "DrvPrinterEvent");
  auto driverEvent = Find<PFN_DRIVEREVENT>(m, "DrvDriverEvent");
  ASSERT_TRUE(printerEvent && driverEvent);
  WCHAR name[] = u"Nobody's Printer";
  for (INT event : {PRINTER_EVENT_INITIALIZE, PRINTER_EVENT_DELETE, PRINTER_EVENT_CACHE_REFRESH, 8})
    EXPECT_FALSE(printerEvent(name, event, 0, 0)) << event;
  for (INT event : {PRINTER_EVENT_CONFIGURATION_CHANGE, PRINTER_EVENT_ATTRIBUTES_CHANGED, 9})
    EXPECT_TRUE(printerEvent(name, event, 0, 0)) << event;
  EXPECT_TRUE(driverEvent(DRIVER_EVENT_INITIALIZE, 3, nullptr, 0));
  EXPECT_TRUE(driverEvent(DRIVER_EVENT_DELETE, 3, nullptr, 0));
  EXPECT_TRUE(FreeLibrary(m));
}

// Uses up the process's thread slots so that the module's own initialisation fails, then frees
// them and loads again.
TEST_F(ExportsTest, TheLoadFailsWhenNoThreadSlotIsFree) {
  std::vector<DWORD> taken;
  // Runs until TlsAlloc has nothing left, keeping each index so that exactly these are freed
  // later.
  for (DWORD s = TlsAlloc(); s != TLS_OUT_OF_INDEXES; s = TlsAlloc()) taken.push_back(s);
  HMODULE m = LoadLibraryW(Path().c_str());
  // Read at once, since the TlsFree calls that follow may replace the last error.
  const DWORD error = GetLastError();
  // Freed before the first check, so that a failing check can't leave the process without slots
  // for later tests.
  for (DWORD s : taken) TlsFree(s);
  EXPECT_EQ(m, nullptr);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  // Needed only if the load succeeded against expectation: the module must be gone for the second
  // load to start from scratch.
  if (m) FreeLibrary(m);
  // Same path and file, now with slots free: this ties the failure to the slots and shows that a
  // failed load doesn't block a later one.
  m = LoadLibraryW(Path().c_str());
  EXPECT_NE(m, nullptr) << "loads once a slot is free";
  if (m) FreeLibrary(m);
}

}  // namespace
