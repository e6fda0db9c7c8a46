// The Device page's auto setup by the older tool, headless: its Auto
// Configuration button (an action) and OK write the setup bytes that
// `zvhost autoconfig` writes for the same device's answers, each run on a
// printer of its own (the page's on the model without the newer tool).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "host_run.h"
#include "older_tool_support.h"
#include "own_state_folder.h"
#include "platform/state.h"
#include "tool_start_wait.h"

namespace {

using hosttest::Host;
using hosttest::Result;

class ZvHostDeviceAutoSetup : public zvtest::OwnStateFolder {
 protected:
  void SetUp() override {
    OwnStateFolder::SetUp();
    if (const char* d = std::getenv("DISPLAY")) display_ = d;
    unsetenv("DISPLAY");
  }
  void TearDown() override {
    oldtool::Remove();
    if (!display_.empty()) setenv("DISPLAY", display_.c_str(), 1);
    OwnStateFolder::TearDown();
  }
  std::string display_;
};

// The setup record's option words and memory of a printer.
struct SetupWords {
  DWORD dwOptionFlags = 0, dwInstalledOptions = 0, dwInstalledMemory = 0;
};
SetupWords SetupOf(const char* printer) {
  CPrinterData pd;
  const std::u16string name = zv::Utf8ToUtf16(printer);
  SetupWords s;
  EXPECT_TRUE(pd.Setup(nullptr, name.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false)) << printer;
  if (const PRINTER_SETUP* p = pd.GetPrinterSetup())
    s = SetupWords{p->dwOptionFlags, p->dwInstalledOptions, p->dwInstalledMemory};
  return s;
}

TEST_F(ZvHostDeviceAutoSetup, TheOlderToolsRouteWritesWhatAutoconfigWrites) {
  constexpr char kPage[] = "M4125 Page";
  constexpr char kHost[] = "M4125 Host";
  zvtest::SnmpdServer agent;
  // The older tool asks with the standard read community; the host's
  // command with the printer's, here the same.
  ZV_START_SNMPD(agent, "public", oldtool::DeviceAnswers());
  oldtool::AddPort(agent.Address());
  const std::filesystem::path folder = zv::state::Folder();
  Result r = Host({"add-printer", kPage, "--driver", "Morvade ZV-M4125 Older Tool", "--model",
                   oldtool::WriteModel(folder, "ZV-M4125-older.xml").string(), "--port",
                   zv::Utf16ToUtf8(oldtool::kPort)});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  r = Host({"add-printer", kHost, "--driver", "Morvade ZV-M4125", "--model",
            ZV_SOURCE_DIR "/framework/tests/data/models/ZV-M4125.xml"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  ASSERT_EQ(Host({"settings", kHost, "set", "snmp", "v1", "save"}, "public\npublic\n").code, 0);
  oldtool::InstallTool(false);
  const SetupWords before = SetupOf(kPage);
  ASSERT_EQ(before.dwInstalledOptions & ((1u << oldtool::kDuplex) | (1u << oldtool::kDisk)), 0u);

  {
    oldtool::ToolFinishedWait wait;
    const std::filesystem::path actions = folder / "auto-setup.txt";
    std::ofstream(actions) << "click 1324\nok\n";
    r = Host({"properties", kPage, "--tab", "Device", "--actions", actions.string()});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_TRUE(wait.finished) << "the tool never ran";
  }
  {
    zvtest::ShortToolStartWait shortWait;
    r = Host({"autoconfig", kHost, agent.Address()});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
  }
  const SetupWords page = SetupOf(kPage), host = SetupOf(kHost);
  EXPECT_EQ(page.dwInstalledOptions & (1u << oldtool::kDuplex), 1u << oldtool::kDuplex);
  EXPECT_EQ(page.dwInstalledOptions & (1u << oldtool::kDisk), 1u << oldtool::kDisk);
  EXPECT_EQ(page.dwInstalledOptions, host.dwInstalledOptions);
  EXPECT_EQ(page.dwOptionFlags & 0x7u, host.dwOptionFlags & 0x7u) << "duplex, hard-disk and RAM-disk flags";
  EXPECT_EQ(page.dwInstalledMemory, 1024u);
  EXPECT_EQ(page.dwInstalledMemory, host.dwInstalledMemory);
}

}  // namespace
