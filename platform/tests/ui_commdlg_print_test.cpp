// The print dialog answered by the test's script: the chosen printer's
// DEVMODE, DEVNAMES and DC, the caller's blocks taken as the start, the
// failures and their codes; and what a printer DC says of its technology,
// raster capabilities and margin.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/commdlg_print.h"
#include "platform/devmode.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/ui_calllog.h"
#include "platform/wingdi.h"
#include "platform/wingdi_devcaps.h"
#include "platform/wingdi_print.h"
#include "recording_driver.h"

namespace {

// Both queues hang off this one driver name, so a printer chosen in the dialog is told apart by
// its device name and not by its driver.
constexpr char16_t kDriver[] = u"Print Dialog Driver";
constexpr char16_t kFirst[] = u"Print Dialog A";
constexpr char16_t kSecond[] = u"Print Dialog B";

class PrintDialogTest : public ::testing::Test {
 protected:
  // Installs the driver with its first printer, then adds a second queue on the same driver. The
  // order matters: AddPrinter names the driver that Install has just registered, and the
  // technology switch is an export looked up in the loaded module.
  void SetUp() override {
    zv::ui::ClearCallLog();
    zv::ui::ClearCommonDialogScripts();
    pd_.lStructSize = sizeof(PRINTDLGW);
    module_ = recording_driver::Install(kDriver, kFirst, u"UI.DLL");
    ASSERT_NE(module_, nullptr);
    ASSERT_TRUE(zv::spooler::AddPrinter(kSecond, kDriver, u"LPT2:"));
    technology_ = reinterpret_cast<void (*)(ULONG, LONG, LONG)>(GetProcAddress(module_, "ZvTestDrvTechnology"));
    ASSERT_NE(technology_, nullptr);
  }
  // gtest runs this even when an ASSERT in SetUp stopped half way, so each handle is tested before
  // it is released. The two global blocks and the DC belong to the caller of PrintDlgW, here the
  // fixture.
  void TearDown() override {
    zv::ui::ClearCommonDialogScripts();
    if (pd_.hDC) DeleteDC(pd_.hDC);
    if (pd_.hDevMode) GlobalFree(pd_.hDevMode);
    if (pd_.hDevNames) GlobalFree(pd_.hDevNames);
    // Has to come before FreeLibrary, since the pointer leads into that module. The zeros put back
    // DT_PLOTTER with no margin, the state the technology test expects to start from.
    if (technology_) technology_(0, 0, 0);
    if (module_) FreeLibrary(module_);
    zv::spooler::DeletePrinter(std::u16string_view(kFirst));
    zv::spooler::DeletePrinter(std::u16string_view(kSecond));
  }
  // The names of the DEVNAMES block answered: driver, device, output.
  std::vector<std::u16string> Names() const {
    // DEVNAMES offsets count characters from the start of the block, not bytes, so they are added
    // to a char16_t pointer. The strings are copied out before the unlock, because the pointers
    // are only good while the block is locked.
    const auto* p = static_cast<const char16_t*>(GlobalLock(pd_.hDevNames));
    if (!p) return {};
    DEVNAMES n;
    std::memcpy(&n, p, sizeof n);
    std::vector<std::u16string> names{p + n.wDriverOffset, p + n.wDeviceOffset, p + n.wOutputOffset};
    GlobalUnlock(pd_.hDevNames);
    return names;
  }
  DEVMODEW DevMode() const {
    // Starts zeroed, so a block that cannot be locked gives an empty DEVMODE and the caller's
    // comparison fails. Only the public part is copied; driver data after it is left out.
    DEVMODEW dm{};
    const void* p = GlobalLock(pd_.hDevMode);
    if (p) std::memcpy(&dm, p, sizeof dm);
    GlobalUnlock(pd_.hDevMode);
    return dm;
  }
  static std::u16string DeviceName(const DEVMODEW& dm) {
    return std::u16string(reinterpret_cast<const char16_t*>(dm.dmDeviceName));
  }

  HMODULE module_ = nullptr;
  void (*technology_)(ULONG, LONG, LONG) = nullptr;
  PRINTDLGW pd_{};
};

TEST_F(PrintDialogTest, TheChosenPrinterComesBackWithItsBlocksAndDc) {
  pd_.Flags = PD_RETURNDC | PD_NOPAGENUMS;
  // A script entry is whether the dialog is accepted and which printer is chosen.
  zv::ui::ScriptPrintDialogs({{true, kSecond}});
  ASSERT_TRUE(PrintDlgW(&pd_));
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"winspool", kSecond, u""}));
  DEVMODEW dm = DevMode();
  EXPECT_EQ(DeviceName(dm), kSecond);
  ASSERT_NE(pd_.hDC, nullptr);
  EXPECT_EQ(GetDeviceCaps(pd_.hDC, LOGPIXELSY), 300);
  const auto log = zv::ui::ReadCallLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].name, "PrintDlgW");
  // It starts with the default printer (the first of all, which may be
  // another test's).
  const std::string initial = "initial \"" + zv::Utf16ToUtf8(zv::spooler::ListPrinters().front()) + "\"";
  EXPECT_NE(log[0].args.find(initial + " -> \"Print Dialog B\""), std::string::npos) << log[0].args;

  // The blocks given back start the next dialog: its printer, and its
  // DEVMODE kept.
  DeleteDC(pd_.hDC);
  // Cleared so that TearDown does not delete the DC twice, and so that the null check after the
  // next call proves that no new one was made.
  pd_.hDC = nullptr;
  auto* p = static_cast<DEVMODEW*>(GlobalLock(pd_.hDevMode));
  ASSERT_NE(p, nullptr);
  // The 3 is a mark: finding it after the second dialog shows that the caller's DEVMODE was
  // carried through, and losing it after the third shows that it was replaced.
  p->dmCopies = 3;
  GlobalUnlock(pd_.hDevMode);
  pd_.Flags = 0;
  // Accepting with no printer named keeps the one the dialog started with, which the blocks still
  // held in pd_ say is the second.
  zv::ui::ScriptPrintDialogs({{true, {}}});
  ASSERT_TRUE(PrintDlgW(&pd_));
  EXPECT_EQ(pd_.hDC, nullptr) << "no DC asked for";
  EXPECT_EQ(Names()[1], kSecond);
  EXPECT_EQ(DevMode().dmCopies, 3);

  // Another printer: its own DEVMODE.
  zv::ui::ScriptPrintDialogs({{true, kFirst}});
  ASSERT_TRUE(PrintDlgW(&pd_));
  dm = DevMode();
  EXPECT_EQ(DeviceName(dm), kFirst);
  EXPECT_NE(dm.dmCopies, 3);
}

TEST_F(PrintDialogTest, CancelAndFailuresAnswerFalseWithTheirCodes) {
  // A cancel and a failure both return FALSE; only CommDlgExtendedError tells them apart, with 0
  // for a cancel.
  zv::ui::ScriptPrintDialogs({{false, {}}});
  EXPECT_FALSE(PrintDlgW(&pd_));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(pd_.hDevMode, nullptr);
  // No script and nobody answering: cancelled.
  EXPECT_FALSE(PrintDlgW(&pd_));
  EXPECT_EQ(CommDlgExtendedError(), 0u);

  zv::ui::ScriptPrintDialogs({{true, u"No Such Printer"}});
  EXPECT_FALSE(PrintDlgW(&pd_));
  EXPECT_EQ(CommDlgExtendedError(), PDERR_PRINTERNOTFOUND);

  PRINTDLGW small = pd_;
  // The size is looked at on a copy, so pd_ keeps its valid size for the calls below. The code
  // must change from the printer error left by the call before.
  small.lStructSize = 66;
  EXPECT_FALSE(PrintDlgW(&small));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);

  // The default printer without a dialog (the first in name order).
  pd_.Flags = PD_RETURNDEFAULT;
  ASSERT_TRUE(PrintDlgW(&pd_));
  const std::vector<std::u16string> printers = zv::spooler::ListPrinters();
  EXPECT_EQ(Names()[1], printers.front());
  // The call above filled hDevMode and hDevNames, and PD_RETURNDEFAULT demands that both be null
  // on entry, so repeating it unchanged has to fail.
  EXPECT_FALSE(PrintDlgW(&pd_)) << "blocks given with PD_RETURNDEFAULT";
  EXPECT_EQ(CommDlgExtendedError(), PDERR_RETDEFFAILURE);
}

TEST_F(PrintDialogTest, PrinterDcsTellTheirTechnologyRasterCapsAndMargin) {
  DEVMODEW dm{};
  dm.dmSize = sizeof dm;
  HDC plotter = CreateDCW(u"WINSPOOL", kFirst, nullptr, &dm);
  ASSERT_NE(plotter, nullptr);
  EXPECT_EQ(GetDeviceCaps(plotter, TECHNOLOGY), DT_PLOTTER);
  // With no technology set, the test driver reports a plotter, and a plotter DC offers no raster
  // operations.
  EXPECT_EQ(GetDeviceCaps(plotter, RASTERCAPS), RC_NONE);
  DeleteDC(plotter);

  // Set before the next DC is created, so that the DC is made from the new answers: a raster
  // printer with a margin of 50 by 60 device units.
  technology_(DT_RASPRINTER, 50, 60);
  HDC raster = CreateDCW(u"WINSPOOL", kFirst, nullptr, &dm);
  ASSERT_NE(raster, nullptr);
  EXPECT_EQ(GetDeviceCaps(raster, TECHNOLOGY), DT_RASPRINTER);
  const int caps = GetDeviceCaps(raster, RASTERCAPS);
  // Only these four bits are compared; the DC may report further capabilities without failing the
  // test.
  EXPECT_EQ(caps & (RC_BITBLT | RC_STRETCHBLT | RC_DIBTODEV | RC_STRETCHDIB),
            RC_BITBLT | RC_STRETCHBLT | RC_DIBTODEV | RC_STRETCHDIB);
  EXPECT_EQ(GetDeviceCaps(raster, PHYSICALOFFSETX), 50);
  EXPECT_EQ(GetDeviceCaps(raster, PHYSICALOFFSETY), 60);
  DeleteDC(raster);

  // The counter-case: the driver still answers 50 and 60 here, yet a memory DC made from the
  // screen must show a raster display and no margin.
  HDC memory = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(memory, TECHNOLOGY), DT_RASDISPLAY);
  EXPECT_NE(GetDeviceCaps(memory, RASTERCAPS) & RC_BITBLT, 0);
  EXPECT_EQ(GetDeviceCaps(memory, PHYSICALOFFSETX), 0);
  DeleteDC(memory);
}

}  // namespace
