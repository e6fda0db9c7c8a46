// The universal-driver run over a real printer's data: when the printer
// selection is offered, when the silent configuration runs (with its status
// window in a thread of its own), the driver-off values, and Cancel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/autoconfig_network.h"
#include "framework/printer_setup.h"
#include "modal_script.h"
#include "platform/clock.h"
#include "platform/icmp.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/threads.h"
#include "platform/ui_test.h"
#include "selection_fixture.h"
#include "ui/selection_dlg.h"
#include "ui/upd_run.h"

namespace {

using namespace zv::selection;
using zv::settings::ScopedSetting;

class UpdRunTest : public seltest::SelectionFixture {
 protected:
  void SetUp() override {
    seltest::SelectionFixture::SetUp();
    zv::spooler::SetAdministrator(true);
    zv::msgbox::Clear();
  }
  void TearDown() override {
    zv::msgbox::Clear();
    EXPECT_TRUE(zv::threads::WaitForRunningCount(0, 10000)) << "the status thread ended";
    seltest::SelectionFixture::TearDown();
  }
  struct Outcome {
    int result = -1;
    bool selection = false;
    int silent = 0;
  };
  // One run; a selection dialog shown is answered by `answer`.
  Outcome RunOnce(int kind, int answer = IDCANCEL) {
    Bind();
    zvtest::ModalScript modal;
    modal.Then([&](HWND h) {
      zv::ui::PumpUntilIdle();
      PostMessageW(h, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
    });
    CUPD upd(pd_.get());
    upd.SetModule(GetModuleHandleW(nullptr));
    upd.Init();
    Outcome o;
    o.result = upd.Run(kind);
    o.selection = upd.SelectionShown();
    o.silent = upd.SilentRuns();
    return o;
  }
  DWORD Dword(const char* name) {
    Bind();
    std::vector<BYTE> b = Value(name);
    DWORD v = 0xFFFFFFFF;
    if (b.size() == 4) std::memcpy(&v, b.data(), 4);
    return v;
  }
  void LastKnown(const char16_t* port) {
    PutText("UniversalLastKnownPrinterName", u"ZV M4125");
    PutText("UniversalLastKnownPrinterPort", port);
  }
};

// The driver off ("UniversalDriverOFF" not 0): never a selection. Configured
// once: nothing more. Not configured: a device that answers the echo is
// configured silently; a printer the Save dialog made (1) then gets 2.
TEST_F(UpdRunTest, TheDriverOffNeverOffersTheSelection) {
  zv::clock::ScopedManualClock clock;
  ScopedSetting echo(zv::icmp::kAnswersSetting, "192.0.2.97");
  PutDword("UniversalDriverOFF", 2);
  PutDword("UniversalDeviceConfigOnce", 1);
  LastKnown(u"192.0.2.97");
  Outcome o = RunOnce(2);
  EXPECT_EQ(o.result, 0);
  EXPECT_FALSE(o.selection);
  EXPECT_EQ(o.silent, 0);

  PutDword("UniversalDriverOFF", 1);
  PutDword("UniversalDeviceConfigOnce", 0);
  LastKnown(u"192.0.2.96");  // silent
  o = RunOnce(1);
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(o.silent, 0);
  EXPECT_EQ(Dword("UniversalDriverOFF"), 1u);

  LastKnown(u"192.0.2.97");
  o = RunOnce(1);
  EXPECT_EQ(o.result, 0);
  EXPECT_FALSE(o.selection);
  EXPECT_EQ(o.silent, 1);
  EXPECT_EQ(Dword("UniversalDriverOFF"), 2u) << "the first run of a saved printer";
  Bind();
  EXPECT_TRUE(pd_->GetDeviceConfigOnce()) << "configured once, even after a failed configuration";
  // The device gives no options here: the failure is told once.
  for (const auto& r : zv::msgbox::Shown()) {
    EXPECT_EQ(r.caption, seltest::kDriver);
    EXPECT_EQ(r.type & MB_ICONMASK, MB_ICONWARNING);
    EXPECT_TRUE(r.text == String(8416) || r.text == String(1956));
  }
}

// The driver active: with no prompt value the selection is due; Cancel
// answers 1; OK goes on with 0. Every run sets the silent-configuration bit.
TEST_F(UpdRunTest, TheSelectionIsOfferedAndCancelStopsTheSheet) {
  zv::clock::ScopedManualClock clock;
  ScopedSetting scan("SnmpScan", "");
  Outcome o = RunOnce(2, IDCANCEL);
  EXPECT_TRUE(o.selection);
  EXPECT_EQ(o.result, 1);
  // (in the printer data's own setup record, which the sheet then uses)
  EXPECT_NE(pd_->GetPrinterSetup()->dwOptionFlags & kSilentAutoConfigBit, 0u);
  // Cancel with printer properties waits 500 ms before it answers.
  const uint64_t slept = zv::clock::SleptMilliseconds();
  o = RunOnce(1, IDCANCEL);
  EXPECT_EQ(o.result, 1);
  EXPECT_GE(zv::clock::SleptMilliseconds() - slept, 500u);
  // OK on the Search page with no row: the address mode is not on, so OK
  // passes; the run goes on (a local printer: no silent configuration).
  o = RunOnce(2, IDOK);
  EXPECT_TRUE(o.selection);
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(o.silent, 0);
}

// The selection bit of the setup record clear: no selection, a silent
// configuration instead.
TEST_F(UpdRunTest, WithoutTheSelectionBitTheRunConfiguresSilently) {
  zv::clock::ScopedManualClock clock;
  PRINTER_SETUP* pSetup = pd_->GetPrinterSetup();
  ASSERT_NE(pSetup, nullptr);
  pSetup->dwOptions1316 &= ~kPrinterSelectionBit;
  ASSERT_TRUE(pd_->SetPrinterRegData("Setup", REG_BINARY, pSetup, sizeof *pSetup));
  Bind();
  ASSERT_EQ(pd_->GetPrinterSetup()->dwOptions1316 & kPrinterSelectionBit, 0u);
  CUPD upd(pd_.get());
  upd.SetModule(GetModuleHandleW(nullptr));
  upd.Init();
  EXPECT_EQ(upd.Run(2), 0);
  EXPECT_FALSE(upd.SelectionShown());
  EXPECT_EQ(upd.SilentRuns(), 1);
}

// Prompt 1 ("only when the last printer used is not available"), printing
// preferences, configured once, a network printer whose last device answers:
// no selection.
TEST_F(UpdRunTest, AnAnsweringLastDeviceNeedsNoSelection) {
  zv::clock::ScopedManualClock clock;
  ScopedSetting echo(zv::icmp::kAnswersSetting, "192.0.2.98");
  {
    zv::autoconfig::CNetworkHelpers net(zv::autoconfig::kSaveDialogNetwork, pd_.get());
    ASSERT_TRUE(net.AddTcpIpPort(u"192.0.2.98", u"192.0.2.98"));
  }
  DWORD cb = 0;
  pd_->GetPrinterInfo(2, nullptr, 0, &cb);
  std::vector<BYTE> info(cb);
  ASSERT_TRUE(pd_->GetPrinterInfo(2, info.data(), cb, &cb));
  std::u16string port = u"192.0.2.98";
  reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pPortName = port.data();
  ASSERT_TRUE(pd_->SetPrinterInfoOwnHandle(2, info.data(), 0));
  PutDword("ZvUpdOptionsPrompt", 1);
  PutDword("UniversalDeviceConfigOnce", 1);
  LastKnown(u"192.0.2.98");
  Bind();
  pd_->SetUniversalFlagA(1);
  CUPD upd(pd_.get());
  upd.SetModule(GetModuleHandleW(nullptr));
  upd.Init();
  EXPECT_EQ(upd.Run(2), 0);
  EXPECT_FALSE(upd.SelectionShown());
  EXPECT_EQ(upd.SilentRuns(), 0) << "not opened from the shell";
}

}  // namespace
