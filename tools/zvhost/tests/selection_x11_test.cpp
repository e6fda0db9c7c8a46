// `zvhost properties` of a universal-driver printer bound to no device, in X
// windows on a virtual X server: the printer selection shows first, its
// Search Printer page lists the two SNMP agents of the scan list (snmpd on
// loopback), xdotool clicks the first row and the selection's OK, and the
// printer then has the port of that device; the sheet follows and its
// Cancel ends the command.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host_run.h"
#include "host_x11.h"
#include "platform/commctrl_listview.h"
#include "platform/prsht.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "snmpd_server.h"

namespace {

using hosttest::Host;
using hosttest::Result;
using namespace hostx;
using zvtest::SnmpdServer;
using Answers = std::vector<SnmpdServer::Answer>;

constexpr char kUnbound[] = "Morvade Select Test";
constexpr char kCommunity[] = "zv-select-x-ro";
constexpr char kDeviceDescr[] = ".1.3.6.1.2.1.25.3.2.1.3.1";
constexpr int kPageList = 1083;
constexpr int kResultList = 1019;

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

std::string RowName(HWND list, int row) {
  WCHAR text[260] = {};
  LVITEMW item{};
  item.iSubItem = 1;
  item.pszText = text;
  item.cchTextMax = 260;
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return zv::Utf16ToUtf8(text);
}

class ZvHostSelectionOnX : public PropertiesOnX {};

TEST_F(ZvHostSelectionOnX, TheFirstFoundDeviceClickedAndOkGiveThePrinterItsPort) {
  SnmpdServer mono, colour;
  ZV_START_SNMPD(mono, kCommunity, (Answers{{kDeviceDescr, "octet_str", "ZV M4125"}}));
  ZV_START_SNMPD(colour, kCommunity, (Answers{{kDeviceDescr, "octet_str", "ZV C4535"}}));
  zv::settings::ScopedSetting scan("SnmpScan", mono.Address() + ";" + colour.Address());
  ASSERT_EQ(Host({"demo"}).code, 0);
  ASSERT_EQ(Host({"add-printer", kUnbound, "--unbound"}).code, 0);
  ASSERT_EQ(Host({"settings", kUnbound, "set", "snmp", "v1", "save"}, std::string(kCommunity) + "\nzv-rw\n").code, 0);

  HostOnThread command({"properties", kUnbound, "--document"});
  HWND selection = nullptr, list = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    if (command.ended) return true;
    selection = FindXWindowHolding(kPageList);
    list = selection ? zv::ui::FindById(selection, kResultList) : nullptr;
    return list && IsWindowVisible(list) && SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 2;
  })) << "the selection never listed both devices";
  ASSERT_FALSE(command.ended) << command.result.out << command.result.err;
  ASSERT_EQ(PropSheet_GetTabControl(selection), nullptr) << "the selection comes before the sheet";

  const std::string chosen = RowName(list, 0);
  ASSERT_TRUE(chosen == mono.Address() || chosen == colour.Address()) << chosen;
  RECT row{};
  row.left = LVIR_LABEL;
  ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)));
  POINT at{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
  ASSERT_TRUE(ClientToScreen(list, &at));
  ASSERT_TRUE(ClickAt(at));
  ASSERT_TRUE(WaitFor([&] { return SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) == 0; }))
      << "the click chose no row";
  HWND ok = GetDlgItem(selection, IDOK);
  ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(ok) != FALSE; }));
  ASSERT_TRUE(ClickAt(CentreOf(ok)));

  // The printer's port changes, and the silent configuration that follows
  // the choice warns: each message box is answered with its OK; then the
  // sheet follows, and its Cancel ends the command.
  struct Found {
    HWND selection, sheet = nullptr, box = nullptr;
  } found{selection};
  std::vector<HWND> answered;
  std::string dumps;
  ASSERT_TRUE(WaitFor([&] {
    if (command.ended) return true;
    found.sheet = found.box = nullptr;
    EnumWindows(
        [](HWND h, LPARAM l) -> BOOL {
          auto* f = reinterpret_cast<Found*>(l);
          if (zv::ui::X11WindowOf(h) == 0 || !IsWindowVisible(h)) return TRUE;
          if (PropSheet_GetTabControl(h))
            f->sheet = h;
          else if (h != f->selection && GetDlgItem(h, IDOK))
            f->box = h;
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    if (found.sheet) return true;
    if (found.box && std::find(answered.begin(), answered.end(), found.box) == answered.end()) {
      answered.push_back(found.box);
      dumps += "[" + zv::ui::Dump(found.box) + "]";
      ClickAt(CentreOf(GetDlgItem(found.box, IDOK)));
    }
    return false;
  })) << "no sheet after the selection's OK";
  HWND sheet = found.sheet;
  // The port message, then the silent configuration's warning: the agents
  // answer none of the option objects.
  EXPECT_EQ(answered.size(), 2u) << dumps;
  ASSERT_FALSE(command.ended) << command.result.out << command.result.err;
  EXPECT_EQ(PortOf(kUnbound), chosen) << "the port is given as the selection closes";
  ASSERT_TRUE(ClickAt(CentreOf(GetDlgItem(sheet, IDCANCEL))));
  ASSERT_TRUE(WaitFor([&] { return command.ended.load(); })) << "Cancel did not end the sheet";
  EXPECT_EQ(command.result.code, 3) << command.result.out << command.result.err;
  EXPECT_EQ(PortOf(kUnbound), chosen);
}

}  // namespace
