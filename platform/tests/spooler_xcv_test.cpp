// The transceive interface and the "Standard TCP/IP Port" monitor.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "loopback_listener.h"
#include "platform/loader.h"
#include "platform/printmonitor.h"
#include "platform/registry.h"
#include "platform/spooler.h"

namespace {

// The part before the comma is empty, as no server is named. "XcvMonitor" opens the monitor
// itself, while ",XcvPort <name>" opens one of its ports.
constexpr char16_t kMonitorXcv[] = u",XcvMonitor Standard TCP/IP Port";
// Ends in a backslash so that a port name can be appended as it is.
constexpr char16_t kPortsKey[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\";

// Copies the terminator too, so u"public" takes 14 bytes. Nothing checks the length: s and its
// terminator must fit in the field.
void Put(WCHAR* field, const std::u16string& s) { std::memcpy(field, s.c_str(), (s.size() + 1) * 2); }

// A record the monitor accepts; tests spoil or change single fields of it.
PORT_DATA_1 Record(const std::u16string& name, const std::u16string& host) {
  PORT_DATA_1 d;
  // Text fields not set below must read as empty strings, not as stack contents.
  std::memset(&d, 0, sizeof d);
  Put(d.sztPortName, name);
  d.dwVersion = 1;
  d.dwProtocol = kProtocolRawTcp;
  d.cbSize = sizeof d;
  Put(d.sztHostAddress, host);
  Put(d.sztSNMPCommunity, u"public");
  d.dwPortNumber = 9100;
  d.dwSNMPEnabled = 1;
  d.dwSNMPDevIndex = 1;
  return d;
}

// The two markers keep a missing key and a missing or non-text value apart from a stored empty
// string, which the tests expect for the unused one of HostName and IPAddress.
std::u16string ReadText(const std::u16string& port, const char16_t* value) {
  HKEY key = nullptr;
  std::u16string path = std::u16string(kPortsKey) + port;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return u"<no key>";
  WCHAR buf[128] = {};
  DWORD cb = sizeof buf, type = 0;
  LONG rc = RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<LPBYTE>(buf), &cb);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS && type == REG_SZ ? std::u16string(buf) : u"<none>";
}

// 0xDEAD means no key and 0xBEEF no DWORD value; neither equals a number the tests expect.
DWORD ReadDword(const std::u16string& port, const char16_t* value) {
  HKEY key = nullptr;
  std::u16string path = std::u16string(kPortsKey) + port;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0xDEAD;
  DWORD v = 0, cb = sizeof v, type = 0;
  LONG rc = RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<LPBYTE>(&v), &cb);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS && type == REG_DWORD ? v : 0xBEEF;
}

class Xcv : public testing::Test {
 protected:
  void TearDown() override {
    // Ports are kept in the registry, so one left behind would make a later Add of the same name
    // answer ERROR_ALREADY_EXISTS.
    for (const auto& p : added_) zv::spooler::DeletePort(p);
    zv::spooler::SetAdministrator(true);
  }
  // Returns the monitor's own verdict. The call has two results: XcvDataW's return value says that
  // the request was carried out, status what became of it. The checks are EXPECT because ASSERT
  // cannot be used in a function that returns a value.
  DWORD Add(const PORT_DATA_1& d) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterW(kMonitorXcv, &h, &defaults)) << GetLastError();
    // Starts at 7 so that a status the call never set is not taken for ERROR_SUCCESS, which is 0.
    DWORD needed = 7, status = 7;
    EXPECT_TRUE(XcvDataW(h, u"AddPort", reinterpret_cast<PBYTE>(const_cast<PORT_DATA_1*>(&d)), sizeof d, nullptr, 0,
                         &needed, &status));
    EXPECT_TRUE(ClosePrinter(h));
    // A refused duplicate is not listed again, so TearDown deletes each added port once.
    if (status == ERROR_SUCCESS) added_.push_back(d.sztPortName);
    return status;
  }
  std::vector<std::u16string> added_;
};

TEST_F(Xcv, AddPortKeepsThePortAsTheMonitorDoes) {
  ASSERT_EQ(Add(Record(u"IP_127.0.0.77", u"127.0.0.1")), static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_EQ(Add(Record(u"xcv-printer.example", u"xcv-printer.example")), static_cast<DWORD>(ERROR_SUCCESS));
  // The form of the host decides where it is stored: a numeric address goes to IPAddress, a name
  // to HostName, and the other value is there but empty.
  EXPECT_EQ(ReadText(u"IP_127.0.0.77", u"IPAddress"), u"127.0.0.1");
  EXPECT_EQ(ReadText(u"IP_127.0.0.77", u"HostName"), u"");
  EXPECT_EQ(ReadText(u"xcv-printer.example", u"HostName"), u"xcv-printer.example");
  EXPECT_EQ(ReadText(u"xcv-printer.example", u"IPAddress"), u"");
  EXPECT_EQ(ReadDword(u"IP_127.0.0.77", u"PortNumber"), 9100u);
  EXPECT_EQ(ReadDword(u"IP_127.0.0.77", u"Protocol"), 1u);
  EXPECT_EQ(ReadDword(u"IP_127.0.0.77", u"SNMP Enabled"), 1u);
  EXPECT_EQ(ReadDword(u"IP_127.0.0.77", u"SNMP Index"), 1u);
  EXPECT_EQ(ReadText(u"IP_127.0.0.77", u"SNMP Community"), u"public");
  // A second port of the same name is refused by the monitor.
  EXPECT_EQ(Add(Record(u"IP_127.0.0.77", u"127.0.0.2")), static_cast<DWORD>(ERROR_ALREADY_EXISTS));

  // EnumPortsW level 2 shows the monitor's description.
  DWORD needed = 0, count = 0;
  // Without a buffer this call only reports the size, so its result is not checked.
  EnumPortsW(nullptr, 2, nullptr, 0, &needed, &count);
  std::vector<BYTE> buf(needed);
  ASSERT_TRUE(EnumPortsW(nullptr, 2, buf.data(), needed, &needed, &count));
  bool seen = false;
  for (DWORD i = 0; i < count; ++i) {
    const auto* p = reinterpret_cast<const PORT_INFO_2W*>(buf.data()) + i;
    // Other ports may be listed as well, so the test looks for its own by name.
    if (std::u16string(p->pPortName) == u"xcv-printer.example") {
      seen = true;
      EXPECT_EQ(std::u16string(p->pDescription), u"Standard TCP/IP Port");
      EXPECT_EQ(std::u16string(p->pMonitorName), u"Standard TCP/IP Port");
    }
  }
  EXPECT_TRUE(seen);

  // The port's transceive name answers its address.
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(u",XcvPort xcv-printer.example", &h, nullptr));
  WCHAR out[64] = {};
  DWORD status = 0;
  // Offers only 4 bytes of the buffer. The call still returns TRUE; the shortage is told in
  // status, and needed gives the full size.
  ASSERT_TRUE(XcvDataW(h, u"HostAddress", nullptr, 0, reinterpret_cast<PBYTE>(out), 4, &needed, &status));
  EXPECT_EQ(status, static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // 19 characters and the terminator, two bytes each: 40 bytes.
  EXPECT_EQ(needed, (19u + 1) * 2);
  // For a port with a host name this answers the name, although the IPAddress value in the
  // registry is empty.
  ASSERT_TRUE(XcvDataW(h, u"IPAddress", nullptr, 0, reinterpret_cast<PBYTE>(out), sizeof out, &needed, &status));
  EXPECT_EQ(status, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(std::u16string(out), u"xcv-printer.example");
  EXPECT_TRUE(ClosePrinter(h));
}

TEST_F(Xcv, RecordsTheMonitorCannotTakeAreRefused) {
  PORT_DATA_1 unterminated = Record(u"x", u"10.0.0.1");
  // Fills the whole array, leaving no terminator in it.
  for (WCHAR& c : unterminated.sztPortName) c = u'A';
  PORT_DATA_1 noHost = Record(u"NoHost", u"");
  PORT_DATA_1 badVersion = Record(u"BadVersion", u"10.0.0.1");
  badVersion.dwVersion = 2;
  // Add also expects XcvDataW to return TRUE here, so the refusal must come through status alone.
  for (const PORT_DATA_1* d : {&unterminated, &noHost, &badVersion})
    EXPECT_EQ(Add(*d), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(Xcv, OpeningTheMonitorNeedsAnAdministrator) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  HANDLE h = nullptr;
  zv::spooler::SetAdministrator(false);
  EXPECT_FALSE(OpenPrinterW(kMonitorXcv, &h, &defaults));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Restored first, so that the next failure is due to the unknown name and not to missing rights.
  zv::spooler::SetAdministrator(true);
  EXPECT_FALSE(OpenPrinterW(u",XcvMonitor No Such Monitor", &h, &defaults));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  // Not a transceive handle.
  ASSERT_TRUE(OpenPrinterW(nullptr, &h, nullptr));
  DWORD needed = 0, status = 0;
  // The handle is valid but stands for the print server, so here the call itself fails and the
  // reason is in GetLastError, not in status.
  EXPECT_FALSE(XcvDataW(h, u"AddPort", nullptr, 0, nullptr, 0, &needed, &status));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(ClosePrinter(h));
}

TEST_F(Xcv, PrintingGoesToTheAddressAndPortNumberOfThePort) {
  zvtest::LoopbackListener printer;
  // The ":161" of the address is the device's SNMP port; data go to PortNumber.
  PORT_DATA_1 d = Record(u"Std_127.0.0.1", u"127.0.0.1:161");
  // Replaces 9100 with the port the listener waits on.
  d.dwPortNumber = printer.port;
  ASSERT_EQ(Add(d), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(ReadText(u"Std_127.0.0.1", u"IPAddress"), u"127.0.0.1:161");
  // Calls the monitor's function table directly, with no printer or spooled job in between.
  LPMONITOR2 m = zv::printmonitor::TcpPortMonitor();
  HANDLE h = nullptr;
  ASSERT_TRUE(m->pfnOpenPort(m, const_cast<LPWSTR>(u"Std_127.0.0.1"), &h));
  // Nothing has been written yet, so the connection must come from opening the port.
  int peer = printer.Accept();
  ASSERT_GE(peer, 0);
  char job[] = "RAW JOB";
  DWORD written = 0;
  // Seven bytes, without the terminator; the zeroed got buffer supplies one for the comparison
  // below.
  ASSERT_TRUE(m->pfnWritePort(h, reinterpret_cast<LPBYTE>(job), 7, &written));
  EXPECT_EQ(written, 7u);
  char got[16] = {};
  pollfd p{peer, POLLIN, 0};
  // Bounds the wait to five seconds; recv alone would block for good if no data came.
  ASSERT_EQ(::poll(&p, 1, 5000), 1);
  EXPECT_EQ(::recv(peer, got, sizeof got, 0), 7);
  EXPECT_STREQ(got, "RAW JOB");
  EXPECT_TRUE(m->pfnClosePort(h));
  ::close(peer);
}

TEST(SpoolerModule, GetModuleHandleFindsTheSpoolersExports) {
  HMODULE spool = GetModuleHandleW(u"Winspool.drv");
  ASSERT_NE(spool, nullptr);
  EXPECT_EQ(GetModuleHandleW(u"WINSPOOL.DRV"), spool);
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(spool, "XcvDataW")), reinterpret_cast<void*>(&XcvDataW));
  // The function exists, as ReadText calls it, but this module answers only for its own exports.
  EXPECT_EQ(GetProcAddress(spool, "RegOpenKeyExW"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_TRUE(FreeLibrary(spool));
  // FreeLibrary reports success, yet the module stays loaded under the same handle.
  EXPECT_EQ(GetModuleHandleW(u"Winspool.drv"), spool);
}

}  // namespace
