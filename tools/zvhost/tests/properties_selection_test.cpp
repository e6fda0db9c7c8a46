// `zvhost properties` on a universal-driver printer bound to no device: the
// printer selection comes before the sheet, and --actions act on it first
// (its pages by their page-list item, the rows of its lists) up to its ok or
// cancel; the sheet that follows takes the rest. Two SNMP agents (snmpd on
// loopback) listed in the discovery's scan list answer the Search page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands.h"
#include "headless_state_folder.h"
#include "host_run.h"
#include "framework/snmp_objects.h"
#include "platform/msgbox.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "snmpd_server.h"

using hosttest::Host;
using hosttest::Result;
using zvtest::SnmpdServer;

namespace {

constexpr char kUnbound[] = "Morvade Select Test";
constexpr char kCopy[] = "Morvade Select Copy";
constexpr char kCommunity[] = "zv-select-ro";
// The device description the discovery reports as the model.
constexpr char kDeviceDescr[] = ".1.3.6.1.2.1.25.3.2.1.3.1";
using zv::snmp::kHostName;

using Answers = std::vector<SnmpdServer::Answer>;

// The printer's port, empty without the printer.
std::string PortOf(const std::string& printer) {
  const std::u16string name = zv::Utf8ToUtf16(printer);
  HANDLE h = nullptr;
  if (!OpenPrinterW(name.c_str(), &h, nullptr)) return {};
  DWORD cb = 0;
  GetPrinterW(h, 2, nullptr, 0, &cb);
  std::vector<BYTE> info(cb ? cb : 1);
  std::string port;
  if (cb && GetPrinterW(h, 2, info.data(), cb, &cb)) {
    const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    if (p2->pPortName) port = zv::Utf16ToUtf8(p2->pPortName);
  }
  ClosePrinter(h);
  return port;
}

// A printer-data value; empty when there is none.
std::vector<BYTE> Value(const std::string& printer, const char16_t* pszValue) {
  const std::u16string name = zv::Utf8ToUtf16(printer);
  HANDLE h = nullptr;
  if (!OpenPrinterW(name.c_str(), &h, nullptr)) return {};
  DWORD type = 0, cb = 0;
  std::vector<BYTE> data;
  if (GetPrinterDataW(h, pszValue, &type, nullptr, 0, &cb) == ERROR_MORE_DATA && cb) {
    data.assign(cb, 0);
    if (GetPrinterDataW(h, pszValue, &type, data.data(), cb, &cb) != ERROR_SUCCESS) data.clear();
  }
  ClosePrinter(h);
  return data;
}

DWORD DwordValue(const std::string& printer, const char16_t* pszValue) {
  const std::vector<BYTE> v = Value(printer, pszValue);
  DWORD d = 0xFFFFFFFFu;
  if (v.size() == 4) std::memcpy(&d, v.data(), 4);
  return d;
}

// The first text of the recent list's head record (the device's address),
// a terminated UTF-16 field at the record's start.
std::string RecentHeadAddress(const std::string& printer) {
  const std::vector<BYTE> v = Value(printer, u"ZvUpdRecentData");
  std::u16string text;
  for (size_t i = 0; i + 1 < v.size() && i < 520; i += 2) {
    const char16_t c = static_cast<char16_t>(v[i] | (v[i + 1] << 8));
    if (c == 0) break;
    text.push_back(c);
  }
  return zv::Utf16ToUtf8(text);
}

std::vector<std::string> FilesIn(const std::filesystem::path& dir) {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  return files;
}

class ZvHostSelection : public zvtest::HeadlessStateFolder {
 protected:
  // An earlier command of this process may have left a scripted answer
  // (zvhost autoconfig scripts one for a box that need not come); the
  // selection's message boxes take the default answers.
  void SetUp() override {
    zvtest::HeadlessStateFolder::SetUp();
    zv::msgbox::Clear();
  }
  std::string Actions(const std::string& name, const std::string& text) {
    const std::filesystem::path file = folder_ / ("actions-" + name + ".txt");
    std::ofstream(file) << text;
    return file.string();
  }
  void AddUnbound() {
    ASSERT_EQ(Host({"demo"}).code, 0);
    const Result r = Host({"add-printer", kUnbound, "--unbound"});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    ASSERT_EQ(Host({"settings", kUnbound, "set", "snmp", "v1", "save"}, std::string(kCommunity) + "\nzv-select-rw\n")
                  .code,
              0);
  }
};

// The Search page finds both agents; its first row and the selection's OK
// give the printer the device's port and put the device at the head of the
// recent list; the sheet that follows takes the next action. The next
// opening (the prompt value 0: always) offers Recently Used with that
// device first, whose Save adds a second printer on the same port, whose
// sheet then opens without a selection.
TEST_F(ZvHostSelection, ADeviceChosenOnTheSearchPageBindsThePrinterAndSaveAddsASecondOne) {
  SnmpdServer mono, colour;
  ZV_START_SNMPD(mono, kCommunity,
                 (Answers{{kDeviceDescr, "octet_str", "ZV M4125"}, {kHostName, "octet_str", "zv-mono"}}));
  ZV_START_SNMPD(colour, kCommunity, (Answers{{kDeviceDescr, "octet_str", "ZV C4535"}}));
  zv::settings::ScopedSetting scan("SnmpScan", mono.Address() + ";" + colour.Address());
  AddUnbound();

  const std::filesystem::path first = folder_ / "first";
  Result r = Host({"properties", kUnbound, "--document", "--png", first.string(), "--actions",
                   Actions("search", "select 1083 1\nprint 1019\nselect 1019 0\nok\ncancel\n")});
  ASSERT_EQ(r.code, zvhost::kExitCancelled) << r.out << r.err;
  const std::vector<std::string> files = FilesIn(first);
  ASSERT_FALSE(files.empty());
  EXPECT_NE(std::find(files.begin(), files.end(), "select-01-Search.png"), files.end()) << "the page it opens on";
  EXPECT_EQ(std::count_if(files.begin(), files.end(), [](const std::string& f) { return f.rfind("select-", 0) == 0; }),
            1);
  EXPECT_NE(std::find_if(files.begin(), files.end(), [](const std::string& f) { return f.rfind("page-", 0) == 0; }),
            files.end())
      << "the sheet followed the selection's OK";
  EXPECT_NE(r.out.find("were cancelled: nothing was saved"), std::string::npos) << r.out;
  const std::string port = PortOf(kUnbound);
  EXPECT_TRUE(port == mono.Address() || port == colour.Address()) << port;
  EXPECT_EQ(RecentHeadAddress(kUnbound), port);
  r = Host({"printers"});
  EXPECT_NE(r.out.find(port), std::string::npos) << r.out;

  // Recently Used, its device first; Save with a name, then Cancel of the
  // selection: no sheet.
  ASSERT_EQ(Host({"set-data", kUnbound, "ZvUpdOptionsPrompt", "--dword", "0"}).code, 0);
  const std::filesystem::path second = folder_ / "second";
  r = Host({"properties", kUnbound, "--png", second.string(), "--actions",
            Actions("recent", std::string("click 1042\ncheck 1069 1\ntype 1065 ") + kCopy + "\nok\ncancel\n")});
  EXPECT_EQ(r.code, zvhost::kExitCancelled) << r.out << r.err;
  EXPECT_NE(r.out.find("printer selection of \"Morvade Select Test\" was cancelled"), std::string::npos) << r.out;
  EXPECT_EQ(FilesIn(second), std::vector<std::string>{"select-01-Recent.png"});
  EXPECT_EQ(PortOf(kUnbound), port) << "a cancelled selection changes no port";
  EXPECT_EQ(PortOf(kCopy), port) << r.out << r.err;
  EXPECT_EQ(DwordValue(kCopy, u"UniversalDriverOFF"), 1u);

  // The saved printer's sheet opens at once, without a selection. Its value
  // 1 becomes 2 only after the printer information is refreshed, which
  // waits for an echo from the last known device: a port text with the
  // agent's port (every loopback snmpd) is no address an echo answers, so
  // here it stays 1.
  r = Host({"properties", kCopy, "--png", (folder_ / "copy").string()});
  EXPECT_EQ(r.code, zvhost::kExitOk) << r.out << r.err;
  EXPECT_NE(r.out.find("The sheet was closed after its pictures"), std::string::npos) << r.out;
  EXPECT_EQ(DwordValue(kCopy, u"UniversalDriverOFF"), 1u);
  for (const std::string& f : FilesIn(folder_ / "copy")) EXPECT_EQ(f.rfind("select-", 0), std::string::npos) << f;
}

// Actions that end before the selection's ok or cancel cancel it, as a
// selection without actions is; a wrong action names its line.
TEST_F(ZvHostSelection, ASelectionTheActionsLeaveOpenIsCancelled) {
  zv::settings::ScopedSetting scan("SnmpScan", "");
  AddUnbound();
  struct Case {
    const char* what;
    const char* actions;
    int code;
    const char* said;
    std::vector<std::string> files;
  } cases[] = {
      {"pages switched, no answer", "select 1083 3\nselect 1083 2\n", zvhost::kExitFailed, "answered by no action",
       {"select-01-Search.png", "select-02-Options.png", "select-03-Favorites.png"}},
      {"cancel", "cancel\n", zvhost::kExitCancelled, "was cancelled: no sheet was shown", {"select-01-Search.png"}},
      {"no such control", "click 4242\n", zvhost::kExitUsage, "line 1: the active window has no control 4242",
       {"select-01-Search.png"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path dir = folder_ / ("case-" + std::to_string(n));
    const Result r = Host({"properties", kUnbound, "--png", dir.string(), "--actions",
                           Actions(std::to_string(n++), c.actions)});
    EXPECT_EQ(r.code, c.code) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(c.said), std::string::npos) << r.out << r.err;
    EXPECT_EQ(FilesIn(dir), c.files);
    EXPECT_EQ(DwordValue(kUnbound, u"UniversalDriverOFF"), 0u) << "still bound to no device";
  }
}

}  // namespace
