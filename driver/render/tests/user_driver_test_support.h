// A user driver on the test printer with an open spooler job, for the
// tests of start of document, pages and end of document.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <memory>
#include <utility>
#include <vector>

#include "framework/job_entry_lists.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "pdev_test_support.h"
#include "platform/msgbox.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "render/jthd_record.h"
#include "render/print_job.h"
#include "render/user_driver.h"

namespace utest {

// Gives the printer a default DEVMODE that carries pdMain.
inline void SetDefaultDevMode(HANDLE hPrinter, std::vector<BYTE> devmode = rtest::BuildDevMode(600, 600, 1, 0)) {
  std::vector<BYTE> info;
  DWORD cb = 0;
  GetPrinterW(hPrinter, 2, nullptr, 0, &cb);
  info.resize(cb);
  ASSERT_TRUE(GetPrinterW(hPrinter, 2, info.data(), cb, &cb));
  reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
  ASSERT_TRUE(SetPrinterW(hPrinter, 2, info.data(), 0));
}

// A start-of-document record with the name and the DEVMODE.
inline std::vector<BYTE> StartDocRecord(const std::u16string& name,
                                 const std::vector<BYTE>& devmode = rtest::BuildDevMode(600, 600, 1, 0)) {
  const auto* pDevMode = reinterpret_cast<const DEVMODEW*>(devmode.data());
  const DWORD cbDevMode = pDevMode->dmSize + pDevMode->dmDriverExtra;
  std::vector<BYTE> record(sizeof(JtHdStartDoc) + cbDevMode, 0);
  JtHdRecord hdr{kJtHdTag, static_cast<DWORD>(record.size()), kJtHdStartDoc, 0};
  std::memcpy(record.data(), &hdr, sizeof(hdr));
  std::memcpy(record.data() + offsetof(JtHdStartDoc, szDocName), name.data(),
              std::min(name.size(), kJtHdDocNameChars - 1) * 2);
  std::memcpy(record.data() + sizeof(JtHdStartDoc), pDevMode, cbDevMode);
  return record;
}

#ifdef ZV_FW_UIRESMODULE_PATH
// Lists the user-interface resource module of the framework's tests among the
// test driver's dependent files and puts it in the driver folder (once per
// process: a loaded library's file is not rewritten), so that the printer's
// UI strings, and the texts of the driver's questions, come from it.
inline void InstallUiStrings() {
  ASSERT_TRUE(zv::spooler::AddPrinterDriver(rtest::kDriver, u"VQUC84RE.DLL", rtest::kModelFile, u"VQUU84RE.DLL",
                                            {u"VQRc60_ENU.dll"}));
  if (!std::filesystem::exists(mdtest::HostOf(mdtest::DriverFolder() + u"VQRc60_ENU.dll"))) {
    ASSERT_TRUE(zv::spooler::InstallDriverFiles(rtest::kDriver, {ZV_FW_UIRESMODULE_PATH}));
  }
}
#endif

// A question or message as the popup manager gets it.
struct Popup {
  DWORD style;
  std::u16string text;  // its lines joined with line feeds
  std::u16string caption;
};

// The questions and messages of the buffered documents, with the texts of
// the test printer's resource module (InstallUiStrings).
inline const Popup kMixedSizes{MB_OKCANCEL | MB_ICONHAND | MB_SETFOREGROUND | MB_TOPMOST,
                        u"The pages of this document use more than one paper size.\n"
                        u"A booklet needs the same paper size on every page.\n"
                        u"Click OK to print without the booklet, or Cancel to stop printing.",
                        u"Mixed Paper Sizes"};
inline const Popup kBufferingError{MB_ICONHAND | MB_SETFOREGROUND | MB_TOPMOST,
                            u"The document could not be stored for printing.\nThe print job has been cancelled.",
                            u"Printing Error"};
inline const Popup kTurnSheets{MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND | MB_TOPMOST,
                        u"Take the printed sheets from the output tray and put them back in the paper tray, printed "
                        u"side up.\nClick OK to print the other sides.",
                        u"Manual Duplex Printing"};
inline const Popup kRemainingCopies{MB_OKCANCEL | MB_ICONHAND | MB_SETFOREGROUND | MB_TOPMOST,
                             u"The first copy of the document has been printed.\n"
                             u"Check its pages before the remaining copies are printed.\n"
                             u"Click OK to print the remaining copies, or Cancel to print no more.",
                             u"Manual Duplex Printing"};

inline void ExpectPopup(const Popup& shown, const Popup& expected, const std::string& where) {
  EXPECT_EQ(shown.style, expected.style) << where;
  EXPECT_EQ(zv::Utf16ToUtf8(shown.text), zv::Utf16ToUtf8(expected.text)) << where;
  EXPECT_EQ(zv::Utf16ToUtf8(shown.caption), zv::Utf16ToUtf8(expected.caption)) << where;
}

class UserDriverTest : public rtest::RenderPrinterTest {
 protected:
  // A batch-copy set's copy count, after its 41-character title.
  static constexpr size_t kBatchSetCopies = 82;
  void SetUp() override {
    RenderPrinterTest::SetUp();
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(rtest::kPrinter, &hJobPrinter, &defaults));
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"doc"), nullptr, nullptr};
    jobId = StartDocPrinterW(hJobPrinter, 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_NE(jobId, 0u);
    SetDefaultDevMode(hPrinter);
    pd = std::make_unique<CPrinterData>();
    ASSERT_TRUE(pd->Setup(hPrinter, rtest::kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  }
  void TearDown() override {
    for (CPrintJob* p : std::vector<CPrintJob*>(driver.GetJobs())) driver.DiscardJob(p);
    pd.reset();
    EndDocPrinter(hJobPrinter);
    ClosePrinter(hJobPrinter);
    RenderPrinterTest::TearDown();
  }
  // A model header with the login and code switches of the test.
  void Model(WORD wMaxUserName, WORD wExtUserLogin, DWORD dw214 = 0) {
    mdtest::ModelImage image = rtest::BuildModel();
    image.Put<DWORD>(214, dw214);
    image.Put<WORD>(226, 0x1234);
    image.Put<WORD>(258, wExtUserLogin);
    image.Put<WORD>(298, wMaxUserName);
    WriteModel(image);
  }
  CPrintJob* Start() { return driver.DrvSplStartDoc(hJobPrinter, jobId, &setup); }
  // A started job whose document is collected for batch copies (PCL XL on
  // a printer with a hard disk whose DEVMODE has batch copy on, one set of
  // the given copies); null when the start failed.
  CPrintJob* StartCollectingJob(WORD wCopies) {
    setup.bPdlId = 0;
    setup.bPdlModuleNo = 1;
    setup.dwOptionFlags |= 0x2;
    StoreSetup();
    std::vector<BYTE> devmode = rtest::BuildDevMode(600, 600, 1, 0);
    rtest::PutMain<BYTE>(devmode, offsetof(PDMAIN, bBatchCopy), 1);
    rtest::PutMain<DWORD>(devmode, offsetof(PDMAIN, dwBatchSetCount), 1);
    rtest::PutMain<WORD>(devmode, offsetof(PDMAIN, BatchCopySet) + kBatchSetCopies, wCopies);
    SetDefaultDevMode(hPrinter, devmode);
    if (::testing::Test::HasFatalFailure()) return nullptr;
    CPrintJob* pJob = Start();
    if (!pJob) return nullptr;
    const std::vector<BYTE> record = StartDocRecord(u"Batch", devmode);
    if (driver.DataStartDoc(pJob, record.data(), static_cast<DWORD>(record.size())) != record.size()) return nullptr;
    return pJob;
  }
  PRINTER_SETUP* JobSetup(CPrintJob* pJob) { return pJob->GetPrinterData()->GetPrinterSetup(); }
  void QueueLogins(std::initializer_list<std::pair<const char16_t*, const char16_t*>> logins) {
    CUserLoginList list;
    for (auto [user, password] : logins) ASSERT_TRUE(list.AddTail(user, password));
    ASSERT_TRUE(pd->SaveUserLoginList(&list));
  }
  bool UserValue(const char* pszName, std::vector<BYTE>* pOut, DWORD cb) {
    pOut->assign(cb, 0);
    return pd->GetUserReg(pszName, pOut->data(), &cb);
  }

  HANDLE hJobPrinter = nullptr;
  DWORD jobId = 0;
  std::unique_ptr<CPrinterData> pd;
  CUserDriver driver;
};

}  // namespace utest
