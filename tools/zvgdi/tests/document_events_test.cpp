// The printer-interface library's document events on the demo printers, as
// the engine stand-in calls them around the rendering core: `zvgdi print`
// reports the events answered, an application's DEVMODE reaches the PDEV
// processed with its private settings kept, and the print-policy state of a
// device context travels into the DEVMODE of CREATEDCPRE and RESETDCPRE
// through the rendering core's escapes.
#include <cstddef>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../../../framework/tests/debug_switch_support.h"
#include "commands.h"
#include "dc_devmode_support.h"
#include "framework/escape_blocks.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/private_block.h"
#include "gdi_host.h"
#include "install_step.h"
#include "platform/debug.h"
#include "platform/loader.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/winddiui.h"
#include "platform/wingdi_print.h"
#include "ui/private_escapes.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<BYTE>;
using zvgditest::DcDevMode;
using PFN_DOCEVENT = INT (*)(HANDLE, HDC, INT, ULONG, void*, ULONG, void*);
constexpr char kChildEnv[] = "ZV_DOCEVENTS_DEBUG_CHILD";

class DocumentEvents : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::ostringstream out, err;
    ASSERT_EQ(zvhost::Run({"demo"}, out, err), 0) << err.str();
    // The rendering core goes into the driver folder with the first DC zvgdi makes.
    ASSERT_EQ(zvgdi::Run({"fonts", "--printer", zvhost::kDemoPrinterPclXl}, out, err), 0) << err.str();
  }
  void SetUp() override {
    name_ = zv::Utf8ToUtf16(zvhost::kDemoPrinterPclXl);
    ASSERT_TRUE(OpenPrinterW(name_.c_str(), &hPrinter_, nullptr));
    devmode_ = zv::engine::PrinterDefaultDevMode(hPrinter_);
    ASSERT_GT(devmode_.size(), sizeof(DEVMODEW) + sizeof(PDMAIN));
  }
  void TearDown() override {
    if (hdc_) DeleteDC(hdc_);
    if (module_) FreeLibrary(module_);
    if (hPrinter_) ClosePrinter(hPrinter_);
  }
  HDC Create(const Bytes& devmode) {
    return CreateDCW(u"WINSPOOL", name_.c_str(), nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
  }
  // The library as the engine loads it from the driver folder.
  PFN_DOCEVENT Library() {
    module_ = LoadLibraryW((zv::spooler::DriverDirectory() + u"\\VQUU84RE.DLL").c_str());
    EXPECT_NE(module_, nullptr) << zv::loader::LastLoadError();
    return module_ ? reinterpret_cast<PFN_DOCEVENT>(GetProcAddress(module_, "DrvDocumentEvent")) : nullptr;
  }
  // Sets the DC's policy state with ZV_VQPM_SET_ESC.
  static void SetPolicy(HDC hdc, const std::u16string& user, DWORD dwBits, BYTE bMarker) {
    VqpmEscapeBlock block{};
    std::memcpy(block.header.tag, "JESC", 4);
    block.header.dwCode = ZV_VQPM_SET_ESC;
    std::memcpy(block.wszUserName, user.data(), user.size() * 2);
    block.dwPolicyFlags = dwBits;
    block.bNup = 4;
    std::memset(block.abDirectoryMarkers, bMarker, sizeof block.abDirectoryMarkers);
    block.wDirectoryOutlookPageCount = 33;
    ASSERT_EQ(ExtEscape(hdc, static_cast<int>(ZV_VQPM_SET_ESC), sizeof block, reinterpret_cast<LPCSTR>(&block), 0,
                        nullptr),
              1);
  }
  static const BYTE* MainOf(const DEVMODEW* pdm) { return reinterpret_cast<const BYTE*>(pdm) + pdm->dmSize; }
  static std::u16string UserOf(const BYTE* pMain) {
    return std::u16string(reinterpret_cast<const char16_t*>(pMain + offsetof(PDMAIN, Vqpm.wszUsernameVqpm)));
  }
  template <typename T>
  static T At(const BYTE* p, size_t offset) {
    T v;
    std::memcpy(&v, p + offset, sizeof v);
    return v;
  }

  std::u16string name_;
  HANDLE hPrinter_ = nullptr;
  Bytes devmode_;
  HDC hdc_ = nullptr;
  HMODULE module_ = nullptr;
};

TEST_F(DocumentEvents, PrintReportsTheEventsAnsweredFromCreateDcPreToDeleteDc) {
  const fs::path output = fs::temp_directory_path() / ("zvgdi_events_" + std::to_string(::getpid()) + ".prn");
  std::ostringstream out, err;
  ASSERT_EQ(zvgdi::Run({"print", "-o", "printer-resolution=300dpi", "--output", output.string()}, out, err), 0)
      << err.str();
  fs::remove(output);
  const std::string text = out.str() + err.str();
  const size_t at = text.find("INFO: document events (VQUU84RE.DLL): ");
  ASSERT_NE(at, std::string::npos) << text;
  const std::string line = text.substr(at, text.find('\n', at) - at);
  // Every event, in the order the engine calls them: the print command's
  // escape before each page start and end, and the private escapes the
  // library sends at the start and the end of the document, come to it as
  // ESCAPE.
  // The start of the document asks the rendering core for the job's state
  // and hands the policy block back: seven escapes inside STARTDOC.
  EXPECT_EQ(line, "INFO: document events (VQUU84RE.DLL): CREATEDCPRE, CREATEDCPOST, STARTDOC, ESCAPE, ESCAPE, ESCAPE, "
                  "ESCAPE, ESCAPE, ESCAPE, ESCAPE, STARTDOCPOST, "
                  "ESCAPE, STARTPAGE, ESCAPE, ENDPAGE, ESCAPE, STARTPAGE, ESCAPE, ENDPAGE, ENDDOC, ENDDOCPOST, "
                  "ESCAPE, DELETEDC");
}

TEST_F(DocumentEvents, AnApplicationsDevModeReachesThePdevProcessedWithItsPrivateSettings) {
  // A DEVMODE with only the public part and the orientation changed: the
  // PDEV gets the whole DEVMODE, with the orientation.
  Bytes publicOnly(devmode_.begin(), devmode_.begin() + sizeof(DEVMODEW));
  auto* pdm = reinterpret_cast<DEVMODEW*>(publicOnly.data());
  pdm->dmDriverExtra = 0;
  pdm->dmOrientation = DMORIENT_LANDSCAPE;
  pdm->dmFields |= DM_ORIENTATION;
  hdc_ = Create(publicOnly);
  ASSERT_NE(hdc_, nullptr) << GetLastError();
  Bytes got = DcDevMode(hdc_);
  const auto* pGot = reinterpret_cast<const DEVMODEW*>(got.data());
  EXPECT_EQ(pGot->dmSize, kDevModeWPublicSize);
  EXPECT_EQ(pGot->dmDriverExtra, kDevModeWSize - kDevModeWPublicSize);
  EXPECT_EQ(pGot->dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(At<DWORD>(MainOf(pGot), 0), kPrivateBlockSignature);
  DeleteDC(hdc_);

  // The application's own pdMain setting (pages per sheet) is kept by the
  // merge the library runs for the device context.
  Bytes changed = devmode_;
  auto* pChanged = reinterpret_cast<DEVMODEW*>(changed.data());
  const WORD wPages = 4;
  std::memcpy(changed.data() + pChanged->dmSize + offsetof(PDMAIN, Nup.wPagesPerSheet), &wPages, 2);
  hdc_ = Create(changed);
  ASSERT_NE(hdc_, nullptr) << GetLastError();
  got = DcDevMode(hdc_);
  pGot = reinterpret_cast<const DEVMODEW*>(got.data());
  EXPECT_EQ(At<WORD>(MainOf(pGot), offsetof(PDMAIN, Nup.wPagesPerSheet)), 4);
  std::vector<std::string> names;
  for (const auto& c : zv::engine::DocumentEventCalls(hdc_)) names.push_back(zv::engine::DocumentEventName(c.iEvent));
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[0], "CREATEDCPRE");
  EXPECT_EQ(names[1], "CREATEDCPOST");
}

TEST_F(DocumentEvents, ThePolicyStateOfTheDcTravelsAtCreateDcPreAndResetDcPre) {
  hdc_ = Create(devmode_);
  ASSERT_NE(hdc_, nullptr) << GetLastError();
  PFN_DOCEVENT docEvent = Library();
  ASSERT_NE(docEvent, nullptr);
  SetPolicy(hdc_, u"alice", 0x1 | 0x10, 0x5A);

  // CREATEDCPRE on this DC reads the state back into the DEVMODE it hands out.
  DOCEVENT_CREATEDCPRE pre{const_cast<LPWSTR>(u"WINSPOOL"), name_.data(), reinterpret_cast<DEVMODEW*>(devmode_.data()),
                           FALSE};
  DEVMODEW* pOut = nullptr;
  ASSERT_EQ(docEvent(hPrinter_, hdc_, DOCUMENTEVENT_CREATEDCPRE, sizeof pre, &pre, sizeof pOut, &pOut), 1);
  ASSERT_NE(pOut, nullptr);
  EXPECT_NE(GlobalHandle(pOut), nullptr) << "a movable global block";
  EXPECT_EQ(UserOf(MainOf(pOut)), u"alice");
  EXPECT_EQ(At<DWORD>(MainOf(pOut), offsetof(PDMAIN, Vqpm.dwPolicyFlags)) & 0x1FFu, 0x11u);
  EXPECT_EQ(At<BYTE>(MainOf(pOut), offsetof(PDMAIN, Vqpm.bNup)), 4);
  EXPECT_EQ(At<BYTE>(MainOf(pOut), offsetof(PDMAIN, Vqpm.bPolicyMarkers)), 0x5A);
  EXPECT_EQ(docEvent(hPrinter_, hdc_, DOCUMENTEVENT_CREATEDCPOST, sizeof pOut, &pOut, 0, nullptr), 1);

  // RESETDCPRE with a user name copies everything.
  SetPolicy(hdc_, u"bob", 0x4, 0x21);
  const DEVMODEW* pApplication = reinterpret_cast<const DEVMODEW*>(devmode_.data());
  DEVMODEW* pReset = nullptr;
  ASSERT_EQ(docEvent(hPrinter_, hdc_, DOCUMENTEVENT_RESETDCPRE, sizeof pApplication, &pApplication, sizeof pReset,
                     &pReset),
            1);
  ASSERT_NE(pReset, nullptr);
  EXPECT_EQ(UserOf(MainOf(pReset)), u"bob");
  EXPECT_EQ(At<DWORD>(MainOf(pReset), offsetof(PDMAIN, Vqpm.dwPolicyFlags)) & 0x1FFu, 0x4u);
  EXPECT_EQ(At<WORD>(MainOf(pReset), offsetof(PDMAIN, Vqpm.wPolicyOutlookCount)), 33);
  EXPECT_EQ(docEvent(hPrinter_, hdc_, DOCUMENTEVENT_RESETDCPOST, sizeof pReset, &pReset, 0, nullptr), 1);

  // Without a user name only the directory markers travel.
  SetPolicy(hdc_, u"", 0x4, 0x33);
  pReset = nullptr;
  ASSERT_EQ(docEvent(hPrinter_, hdc_, DOCUMENTEVENT_RESETDCPRE, sizeof pApplication, &pApplication, sizeof pReset,
                     &pReset),
            1);
  ASSERT_NE(pReset, nullptr);
  const BYTE* pMain = MainOf(pReset);
  EXPECT_EQ(At<BYTE>(pMain, offsetof(PDMAIN, Vqpm.bPolicyMarkers)), 0x33);
  EXPECT_EQ(At<WORD>(pMain, offsetof(PDMAIN, Vqpm.wPolicyOutlookCount)), 33);
  EXPECT_EQ(UserOf(pMain), UserOf(MainOf(pApplication))) << "the rest stays as processed";
  EXPECT_EQ(At<DWORD>(pMain, offsetof(PDMAIN, Vqpm.dwPolicyFlags)),
            At<DWORD>(MainOf(pApplication), offsetof(PDMAIN, Vqpm.dwPolicyFlags)));
  EXPECT_EQ(docEvent(hPrinter_, hdc_, DOCUMENTEVENT_RESETDCPOST, sizeof pReset, &pReset, 0, nullptr), 1);

  // ENDDOCPOST clears the DC's policy user name and bits.
  SetPolicy(hdc_, u"carol", 0x2, 0);
  EXPECT_EQ(docEvent(hPrinter_, hdc_, DOCUMENTEVENT_ENDDOCPOST, 0, nullptr, 0, nullptr), 1);
  VqpmEscapeBlock header{};
  std::memcpy(header.header.tag, "JESC", 4);
  header.header.dwCode = ZV_VQPM_GET_ESC;
  VqpmEscapeBlock state{};
  ASSERT_EQ(ExtEscape(hdc_, static_cast<int>(ZV_VQPM_GET_ESC), sizeof(EscapeBlockHeader),
                      reinterpret_cast<LPCSTR>(&header), sizeof state, reinterpret_cast<LPSTR>(&state)),
            1);
  EXPECT_EQ(state.wszUserName[0], 0);
  EXPECT_EQ(state.dwPolicyFlags & 0x1FFu, 0u);
}

TEST_F(DocumentEvents, CheckJpegFormatAnswersZeroOnTheDemoPrinter) {
  hdc_ = Create(devmode_);
  ASSERT_NE(hdc_, nullptr) << GetLastError();
  PFN_DOCEVENT docEvent = Library();
  ASSERT_NE(docEvent, nullptr);
  DOCEVENT_ESCAPE escape{CHECKJPEGFORMAT, 0, nullptr};
  DWORD out = 0xEEEEEEEEu;
  EXPECT_EQ(docEvent(hPrinter_, hdc_, DOCUMENTEVENT_ESCAPE, sizeof escape, &escape, sizeof out, &out), 1);
  EXPECT_EQ(out, 0u);
}

// The getters of the start of a document take the rendering core's answers
// into the printer-data object's pdMain field by field; the DEVMODE
// exchange replaces the object's DEVMODE by the device context's.
TEST_F(DocumentEvents, TheGettersTakeTheRenderingCoresAnswersIntoPdMain) {
  hdc_ = Create(devmode_);
  ASSERT_NE(hdc_, nullptr) << GetLastError();
  Bytes dc = DcDevMode(hdc_);
  auto* pDc = reinterpret_cast<DEVMODEW*>(dc.data());
  BYTE* m = dc.data() + pDc->dmSize;
  auto put = [&](size_t at, auto v) { std::memcpy(m + at, &v, sizeof v); };
  put(16, DWORD{1u << 26});
  put(477, BYTE{0x5C});
  put(240, DWORD{0x00012345u});  // retention mode 0x12345 (the core sends its low 16 bits)
  put(64, WORD{0x0006});
  put(66, WORD{0x2ABC});
  put(370, WORD{0x1234});
  pDc->dmMediaType = 7;
  put(998, WORD{0x0002});
  put(2020, WORD{0x0005});
  put(2012, WORD{0x0001});
  ASSERT_EQ(ExtEscape(hdc_, static_cast<int>(ZV_DEVMODE_ESC), static_cast<int>(dc.size()),
                      reinterpret_cast<LPCSTR>(dc.data()), 0, nullptr),
            1);

  CPrinterData pd;
  ASSERT_TRUE(pd.Setup(hPrinter_, name_.c_str(), CPrinterData::kPlatformX64, true, false, nullptr, false));
  BYTE* pMain = reinterpret_cast<BYTE*>(pd.GetMainPrivateData());
  ASSERT_NE(pMain, nullptr);
  // Known values first, to see each getter change them.
  auto putMain = [&](size_t at, auto v) { std::memcpy(pMain + at, &v, sizeof v); };
  putMain(16, DWORD{0x00000001u});
  putMain(240, DWORD{0x00F00000u});  // retention on, mode 0, bits above kept
  putMain(64, WORD{0x8000});
  putMain(66, WORD{0xC000});
  putMain(998, WORD{0x00F0});
  putMain(2020, WORD{0x00F0});
  putMain(2012, WORD{0x0000});
  EXPECT_EQ(zv::ui::ReadJobRetention(hdc_, pd), 1);
  EXPECT_EQ(At<DWORD>(pMain, offsetof(PDMAIN, dwFlags)), (1u << 26) | 1u);
  EXPECT_EQ(At<BYTE>(pMain, offsetof(PDMAIN, Vmb.bListGiven)), 0x5C);
  EXPECT_EQ(At<DWORD>(pMain, offsetof(PDMAIN, dwJobRetention)), 0x00F02345u) << "the mode from the answer, the other bits kept";
  EXPECT_EQ(zv::ui::ReadDuplexState(hdc_, pd), 1);
  EXPECT_EQ(At<WORD>(pMain, offsetof(PDMAIN, Duplex.wFlags)), 0x8006);
  EXPECT_EQ(At<WORD>(pMain, offsetof(PDMAIN, Duplex.wDuplex)), 0xC000 | 0x2ABC);
  EXPECT_EQ(zv::ui::ReadMediaType(hdc_, pd), 1);
  EXPECT_EQ(At<WORD>(pMain, offsetof(PDMAIN, Paper.wMediaTypeIdx)), 0x1234);
  EXPECT_EQ(pd.GetDevModeW()->dmMediaType, 7u);
  EXPECT_EQ(zv::ui::ReadNotifyModes(hdc_, pd), 1);
  EXPECT_EQ(At<WORD>(pMain, offsetof(PDMAIN, wStatusMonitor)), 0x00F2);
  EXPECT_EQ(At<WORD>(pMain, offsetof(PDMAIN, wPrintNotify)), 0x00F1);
  EXPECT_EQ(zv::ui::ReadJobStoragePromptFlag(hdc_, pd), 1);
  EXPECT_EQ(At<WORD>(pMain, offsetof(PDMAIN, wPrintNotify)), 0x00F5);
  EXPECT_EQ(zv::ui::ReadJobPromptFlag(hdc_, pd), 1);
  EXPECT_EQ(At<WORD>(pMain, offsetof(PDMAIN, wAskJobId)), 0x0001);
  CustomBoxEscapeBlock box{};
  EXPECT_EQ(zv::ui::ReadCustomBoxInfo(hdc_, pd, &box), 1);
  EXPECT_EQ(zv::ui::SendCustomBoxSet(hdc_, &box), 1);

  // The exchange: the object's DEVMODE becomes the device context's.
  EXPECT_EQ(zv::ui::ExchangeDevMode(hdc_, pd, false), 1);
  const Bytes now = DcDevMode(hdc_);
  ASSERT_EQ(pd.GetDevModeSizeW(), now.size());
  EXPECT_EQ(std::memcmp(pd.GetDevModeW(), now.data(), now.size()), 0);
  EXPECT_EQ(At<WORD>(reinterpret_cast<const BYTE*>(pd.GetMainPrivateData()), 370), 0x1234);
}

// With debug output on, the policy events log their progress but never the
// policy user name or password. A source file reads the debug switch once,
// so the check runs in a child started with it on.
TEST_F(DocumentEvents, DebugOutputCarriesNoPolicyCredential) {
  if (std::getenv(kChildEnv)) GTEST_SKIP() << "parent process only";
  zvtest::SetDebugSwitch(true);
  setenv(kChildEnv, "1", 1);
  const int status = zvtest::RunSelfInChild("DocumentEvents.PolicyEventsInTheChild");
  unsetenv(kChildEnv);
  zvtest::SetDebugSwitch(false);
  EXPECT_EQ(status, 0);
}

TEST_F(DocumentEvents, PolicyEventsInTheChild) {
  if (!std::getenv(kChildEnv)) GTEST_SKIP() << "runs in a child process";
  hdc_ = Create(devmode_);
  ASSERT_NE(hdc_, nullptr) << GetLastError();
  PFN_DOCEVENT docEvent = Library();
  ASSERT_NE(docEvent, nullptr);
  VqpmEscapeBlock block{};
  std::memcpy(block.header.tag, "JESC", 4);
  block.header.dwCode = ZV_VQPM_SET_ESC;
  std::memcpy(block.wszUserName, u"UserZyx", 14);
  std::memcpy(block.abSecondName, "PassQwv", 7);
  ASSERT_EQ(ExtEscape(hdc_, static_cast<int>(ZV_VQPM_SET_ESC), sizeof block, reinterpret_cast<LPCSTR>(&block), 0,
                      nullptr),
            1);
  zv::debug::ScopedCapture capture;
  DOCEVENT_CREATEDCPRE pre{const_cast<LPWSTR>(u"WINSPOOL"), name_.data(), reinterpret_cast<DEVMODEW*>(devmode_.data()),
                           FALSE};
  DEVMODEW* pOut = nullptr;
  ASSERT_EQ(docEvent(hPrinter_, hdc_, DOCUMENTEVENT_CREATEDCPRE, sizeof pre, &pre, sizeof pOut, &pOut), 1);
  EXPECT_EQ(docEvent(hPrinter_, hdc_, DOCUMENTEVENT_CREATEDCPOST, sizeof pOut, &pOut, 0, nullptr), 1);
  const DEVMODEW* pApplication = reinterpret_cast<const DEVMODEW*>(devmode_.data());
  DEVMODEW* pReset = nullptr;
  ASSERT_EQ(docEvent(hPrinter_, hdc_, DOCUMENTEVENT_RESETDCPRE, sizeof pApplication, &pApplication, sizeof pReset,
                     &pReset),
            1);
  EXPECT_EQ(UserOf(MainOf(pReset)), u"UserZyx");
  EXPECT_EQ(docEvent(hPrinter_, hdc_, DOCUMENTEVENT_RESETDCPOST, sizeof pReset, &pReset, 0, nullptr), 1);
  int progress = 0;
  for (const std::string& line : capture.Take()) {
    for (const char* secret : {"UserZyx", "PassQwv"}) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    if (line.find("ZV_VQPM_GET_ESC - dwRet 1") != std::string::npos) ++progress;
  }
  EXPECT_GE(progress, 2) << "the events' own lines were written";
}

// The document reader resetting its device context with another print
// quality: the DEVMODE handed out keeps the quality the context was created
// with; the reader's own DEVMODE is not written. Other programs get the
// quality they ask for.
TEST_F(DocumentEvents, TheReaderKeepsTheQualityOfTheCreationAtAReset) {
  PFN_DOCEVENT docEvent = Library();
  ASSERT_NE(docEvent, nullptr);
  auto quality = [](Bytes d, SHORT q) {
    auto* pdm = reinterpret_cast<DEVMODEW*>(d.data());
    pdm->dmPrintQuality = q;
    pdm->dmYResolution = q;
    pdm->dmFields |= DM_PRINTQUALITY | DM_YRESOLUTION;
    return d;
  };
  for (const bool reader : {true, false}) {
    SCOPED_TRACE(reader ? "reader" : "another program");
    zv::settings::ScopedSetting host(zv::loader::kHostImageSetting,
                                     reader ? "C:\\Program Files\\Reader\\AcroRd32.exe" : "C:\\Windows\\notepad.exe");
    Bytes created = quality(devmode_, 600);
    DOCEVENT_CREATEDCPRE pre{const_cast<LPWSTR>(u"WINSPOOL"), name_.data(), reinterpret_cast<DEVMODEW*>(created.data()),
                             FALSE};
    DEVMODEW* pOut = nullptr;
    ASSERT_EQ(docEvent(hPrinter_, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof pre, &pre, sizeof pOut, &pOut), 1);
    ASSERT_NE(pOut, nullptr);
    EXPECT_EQ(pOut->dmPrintQuality, 600);
    hdc_ = Create(created);
    ASSERT_NE(hdc_, nullptr);
    EXPECT_EQ(docEvent(hPrinter_, hdc_, DOCUMENTEVENT_CREATEDCPOST, sizeof pOut, &pOut, 0, nullptr), 1);
    const Bytes reset = quality(devmode_, 300);
    const DEVMODEW* pApplication = reinterpret_cast<const DEVMODEW*>(reset.data());
    DEVMODEW* pReset = nullptr;
    ASSERT_EQ(docEvent(hPrinter_, hdc_, DOCUMENTEVENT_RESETDCPRE, sizeof pApplication, &pApplication, sizeof pReset,
                       &pReset),
              1);
    ASSERT_NE(pReset, nullptr);
    EXPECT_EQ(pReset->dmPrintQuality, reader ? 600 : 300);
    EXPECT_EQ(pApplication->dmPrintQuality, 300) << "the application's DEVMODE stays its own";
    EXPECT_EQ(docEvent(hPrinter_, hdc_, DOCUMENTEVENT_RESETDCPOST, sizeof pReset, &pReset, 0, nullptr), 1);
    DeleteDC(hdc_);
    hdc_ = nullptr;
  }
}

}  // namespace
