// The cluster library of the system folder and the spooler's names of this
// machine: a cluster node only where the registry holds a cluster.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/cluster.h"
#include "platform/errors.h"
#include "platform/identity.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"

namespace {

using HCluster = HCLUSTER;
using PFN_OpenCluster = HCLUSTER (*)(LPCWSTR);
using PFN_CloseCluster = BOOL (*)(HCLUSTER);
using PFN_OpenResource = HRESOURCE (*)(HCLUSTER, LPCWSTR);
using PFN_CloseResource = BOOL (*)(HRESOURCE);
using PFN_Control = DWORD (*)(HRESOURCE, HNODE, DWORD, LPVOID, DWORD, LPVOID, DWORD, LPDWORD);
using PFN_OpenEnum = HCLUSENUM (*)(HCLUSTER, DWORD);
using PFN_Enum = DWORD (*)(HCLUSENUM, DWORD, LPDWORD, LPWSTR, LPDWORD);
using PFN_CloseEnum = DWORD (*)(HCLUSENUM);

// The object type passed when opening an enumeration. ClusterEnum must report the same value for
// each item, so ResourceNames checks against it too.
constexpr DWORD kEnumResource = 4;
constexpr DWORD kGetResourceType = 0x0100002D;
constexpr DWORD kGetId = 0x01000039;
constexpr DWORD kRpcServerUnavailable = 1722;
constexpr DWORD kResourceNotFound = 5007;
// Serves as the resource's subkey name in JoinCluster and, unchanged, as the answer expected for
// kGetId. It has 36 characters, a length the buffer checks below depend on.
constexpr char16_t kSpoolerId[] = u"7c1e92a4-5d0b-4e61-9a43-0f2d8c6b1e55";

// Creates the key if it is absent and stores one string value. A failed ASSERT_EQ returns from
// this helper only, so the calling test goes on with the failure recorded.
void WriteText(const std::u16string& path, const char16_t* name, const std::u16string& text) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The size is in bytes and includes the terminator: u"ZVCLUSTER" has 9 characters, so (9 + 1) *
  // 2 = 20 bytes are stored.
  EXPECT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>((text.size() + 1) * 2)),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// Makes this machine a node of cluster ZVCLUSTER with a print spooler
// resource and a disk; removes it again afterwards.
class ClusterTest : public ::testing::Test {
 protected:
  // Binds the entry points by name at run time instead of linking to them. A fatal failure here
  // skips the test body but TearDown still runs, which is why TearDown checks lib_ before freeing
  // it.
  void SetUp() override {
    lib_ = LoadLibraryW(u"ClusApi.dll");
    ASSERT_NE(lib_, nullptr) << zv::loader::LastLoadError();
    auto bind = [&](const char* name) { return GetProcAddress(lib_, name); };
    open_ = reinterpret_cast<PFN_OpenCluster>(bind("OpenCluster"));
    close_ = reinterpret_cast<PFN_CloseCluster>(bind("CloseCluster"));
    openResource_ = reinterpret_cast<PFN_OpenResource>(bind("OpenClusterResource"));
    closeResource_ = reinterpret_cast<PFN_CloseResource>(bind("CloseClusterResource"));
    control_ = reinterpret_cast<PFN_Control>(bind("ClusterResourceControl"));
    openEnum_ = reinterpret_cast<PFN_OpenEnum>(bind("ClusterOpenEnum"));
    enum_ = reinterpret_cast<PFN_Enum>(bind("ClusterEnum"));
    closeEnum_ = reinterpret_cast<PFN_CloseEnum>(bind("ClusterCloseEnum"));
    // The tests call through these pointers without checking them, so a single missing export has
    // to end the set-up here.
    ASSERT_TRUE(open_ && close_ && openResource_ && closeResource_ && control_ && openEnum_ && enum_ && closeEnum_);
  }
  void TearDown() override {
    // A denial of the cluster key would keep it: lift them first.
    zv::registry::ClearDenials();
    // Leaves no cluster key behind, so the next test starts off a cluster unless it calls
    // JoinCluster itself.
    LeaveCluster();
    if (lib_) FreeLibrary(lib_);
  }
  // Being a node is purely a matter of registry values here. Calling this again rewrites the same
  // values, so the table in the last test can join on several rows in a row.
  void JoinCluster() {
    WriteText(zv::cluster::kClusterKey, zv::cluster::kClusterNameValue, u"ZVCLUSTER");
    const std::u16string resources = zv::cluster::kResourcesKey;
    WriteText(resources + u"\\" + kSpoolerId, u"Name", u"Cluster Print Spooler");
    WriteText(resources + u"\\" + kSpoolerId, u"Type", zv::cluster::kPrintSpoolerType);
    WriteText(resources + u"\\disk-0001", u"Name", u"Cluster Disk 1");
    WriteText(resources + u"\\disk-0001", u"Type", u"Physical Disk");
  }
  // The result is dropped because the key may not exist: the first table row of the last test
  // leaves a cluster that was never joined.
  static void LeaveCluster() { RegDeleteTreeW(HKEY_LOCAL_MACHINE, zv::cluster::kClusterKey); }

  // Asks for index 0, 1, 2 and so on until ERROR_NO_MORE_ITEMS. With the two resources of
  // JoinCluster, indexes 0 and 1 give names and index 2 ends the loop. The names keep the
  // enumerator's order.
  std::vector<std::u16string> ResourceNames(HCluster h) {
    std::vector<std::u16string> names;
    HCLUSENUM e = openEnum_(h, kEnumResource);
    EXPECT_NE(e, nullptr);
    if (!e) return names;
    for (DWORD i = 0;; ++i) {
      char16_t name[260] = {};
      // cch is room in characters going in and the name's length without terminator coming out, so
      // it has to be set again for each item.
      DWORD cch = 260, type = 0;
      const DWORD rc = enum_(e, i, &type, name, &cch);
      if (rc == ERROR_NO_MORE_ITEMS) break;
      EXPECT_EQ(rc, static_cast<DWORD>(ERROR_SUCCESS));
      // EXPECT_EQ does not leave the loop. Without this break an error that repeats at each index
      // would keep it running forever.
      if (rc != ERROR_SUCCESS) break;
      EXPECT_EQ(type, kEnumResource);
      names.emplace_back(name, cch);
    }
    EXPECT_EQ(closeEnum_(e), static_cast<DWORD>(ERROR_SUCCESS));
    return names;
  }
  // Sends a control code without input and returns the text answer. The reported size is in bytes
  // and counts the terminator, so the 36 characters of kSpoolerId give (36 + 1) * 2 = 74.
  std::u16string ControlText(HRESOURCE resource, DWORD code) {
    char16_t text[260] = {};
    DWORD cb = 0;
    EXPECT_EQ(control_(resource, nullptr, code, nullptr, 0, text, sizeof text, &cb), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(cb, (zv::StrLen(text) + 1) * 2);
    return text;
  }

  HMODULE lib_ = nullptr;
  PFN_OpenCluster open_ = nullptr;
  PFN_CloseCluster close_ = nullptr;
  PFN_OpenResource openResource_ = nullptr;
  PFN_CloseResource closeResource_ = nullptr;
  PFN_Control control_ = nullptr;
  PFN_OpenEnum openEnum_ = nullptr;
  PFN_Enum enum_ = nullptr;
  PFN_CloseEnum closeEnum_ = nullptr;
};

TEST_F(ClusterTest, AMachineWithoutClusterSettingsIsNoNode) {
  // Clears the thread's last error so that the code read below must have been set by the failed
  // open.
  SetLastError(0);
  EXPECT_EQ(open_(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), kRpcServerUnavailable);
  // A cluster key without a name is no cluster either.
  WriteText(zv::cluster::kClusterKey, u"Other", u"x");
  EXPECT_EQ(open_(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), kRpcServerUnavailable);
}

TEST_F(ClusterTest, ANodeAnswersWithItsResources) {
  JoinCluster();
  // Null and the empty string mean the local cluster. The name itself matches in either case, and
  // with two leading backslashes.
  for (const char16_t* name : {static_cast<const char16_t*>(nullptr), u"", u"ZVCLUSTER", u"zvcluster", u"\\\\ZVCLUSTER"}) {
    HCluster h = open_(name);
    EXPECT_NE(h, nullptr) << (name ? zv::Utf16ToUtf8(name) : "null");
    if (h) {
      EXPECT_TRUE(close_(h));
    }
  }
  EXPECT_EQ(open_(u"OTHERCLUSTER"), nullptr);
  EXPECT_EQ(GetLastError(), kRpcServerUnavailable);

  HCluster h = open_(nullptr);
  ASSERT_NE(h, nullptr);
  const std::vector<std::u16string> listed = ResourceNames(h);
  // Has to be fatal: listed[0] is read near the end of this test.
  ASSERT_EQ(listed.size(), 2u);
  // Sorts a copy, since the enumeration order is not promised. The unsorted list is kept because
  // its first entry must belong to index 0 in the check for a short buffer.
  std::vector<std::u16string> names = listed;
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Cluster Disk 1", u"Cluster Print Spooler"}));
  // Only resources are enumerated.
  HCLUSENUM none = openEnum_(h, 1);
  ASSERT_NE(none, nullptr);
  char16_t name[8] = {};
  DWORD cch = 8, type = 0;
  EXPECT_EQ(enum_(none, 0, &type, name, &cch), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
  closeEnum_(none);

  // Stored as "Cluster Print Spooler", so this lookup also shows that the case of a resource name
  // does not matter.
  HRESOURCE spooler = openResource_(h, u"cluster print spooler");
  ASSERT_NE(spooler, nullptr);
  EXPECT_EQ(ControlText(spooler, kGetResourceType), zv::cluster::kPrintSpoolerType);
  EXPECT_EQ(ControlText(spooler, kGetId), kSpoolerId);
  // Too small a buffer asks for more and says how much; no buffer is the size query.
  char16_t small[4] = {};
  DWORD cb = 0;
  // The buffer holds 4 characters, or 8 bytes, while the id needs 74. The call fails, yet cb still
  // receives the full size.
  EXPECT_EQ(control_(spooler, nullptr, kGetId, nullptr, 0, small, sizeof small, &cb), static_cast<DWORD>(ERROR_MORE_DATA));
  EXPECT_EQ(cb, (std::u16string_view(kSpoolerId).size() + 1) * 2);
  // Expects an untouched or emptied buffer, not the first characters of an id that did not fit.
  EXPECT_EQ(small[0], u'\0');
  EXPECT_EQ(control_(spooler, nullptr, kGetId, nullptr, 0, nullptr, 0, &cb), static_cast<DWORD>(ERROR_SUCCESS));
  // A control code the library does not know is an error of its own, distinct from a short buffer.
  EXPECT_EQ(control_(spooler, nullptr, 0x12345, nullptr, 0, small, sizeof small, &cb),
            static_cast<DWORD>(ERROR_INVALID_FUNCTION));
  EXPECT_TRUE(closeResource_(spooler));
  EXPECT_EQ(openResource_(h, u"No Such Resource"), nullptr);
  EXPECT_EQ(GetLastError(), kResourceNotFound);
  // A name longer than the caller's buffer is not cut.
  HCLUSENUM e = openEnum_(h, kEnumResource);
  // Too small for both names, which have 14 and 21 characters. Here the length comes back in
  // characters without the terminator, unlike the byte count of the control call.
  cch = 4;
  EXPECT_EQ(enum_(e, 0, &type, name, &cch), static_cast<DWORD>(ERROR_MORE_DATA));
  EXPECT_EQ(cch, listed[0].size());
  closeEnum_(e);
  EXPECT_TRUE(close_(h));
}

TEST_F(ClusterTest, AUserWhoMayNotReadTheClusterIsDeniedAccess) {
  JoinCluster();
  // The key must exist before it is denied. The expected error differs from the one for a machine
  // off a cluster, so a caller can tell "not allowed to look" from "no cluster".
  zv::registry::DenyAccess(HKEY_LOCAL_MACHINE, std::u16string_view(zv::cluster::kClusterKey), false);
  EXPECT_EQ(open_(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// The spooler's own names: the computer's always, the cluster's on a node.
TEST_F(ClusterTest, TheSpoolerAnswersToTheNamesOfThisMachine) {
  constexpr char16_t kDriver[] = u"ZV Cluster Test Driver";
  constexpr char16_t kPrinter[] = u"ZvCluster Printer";
  // The driver comes first because the printer is added by that driver's name. Both calls are
  // fatal on failure, as each check below depends on this printer.
  ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"D.DLL", u"D.XML", u"U.DLL", {}));
  ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"FILE:"));
  char16_t computer[32] = {};
  DWORD cchComputer = 32;
  ASSERT_TRUE(GetComputerNameW(computer, &cchComputer));
  const std::u16string self = u"\\\\" + std::u16string(computer, cchComputer);

  auto opens = [&](const std::u16string& name) {
    HANDLE h = nullptr;
    if (!OpenPrinterW(name.c_str(), &h, nullptr)) return false;
    ClosePrinter(h);
    return true;
  };
  // Calls GetPrinterW twice: without a buffer to learn the size, then with one. pServerName points
  // into info, so the text is copied out before that vector is destroyed. A null name becomes
  // "<null>" to be comparable.
  auto serverOf = [&](const std::u16string& name) {
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterW(name.c_str(), &h, nullptr));
    DWORD cb = 0;
    GetPrinterW(h, 2, nullptr, 0, &cb);
    std::vector<BYTE> info(cb);
    EXPECT_TRUE(GetPrinterW(h, 2, info.data(), cb, &cb));
    ClosePrinter(h);
    const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    return std::u16string(p2->pServerName ? p2->pServerName : u"<null>");
  };
  // The first call only fetches the needed size. The vector has at least one byte, so the second
  // call gets a real pointer even if no bytes are needed.
  auto portsOf = [&](const char16_t* server) {
    DWORD needed = 0, count = 0;
    EnumPortsW(server, 2, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed ? needed : 1);
    return EnumPortsW(server, 2, buffer.data(), needed, &needed, &count) != FALSE;
  };
  // The caller passes the server with a trailing backslash, giving for example
  // "\\ZVCLUSTER\,XcvMonitor Standard TCP/IP Port". Administer access is requested, as for
  // changing ports.
  auto monitorOpens = [&](const std::u16string& server) {
    const std::u16string name = server + u",XcvMonitor Standard TCP/IP Port";
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    HANDLE h = nullptr;
    if (!OpenPrinterW(name.c_str(), &h, &defaults)) return false;
    ClosePrinter(h);
    return true;
  };
  // PRINTER_INFO_2W takes writable pointers, so the texts are copied to local strings that outlive
  // the AddPrinterW call.
  auto adds = [&](const char16_t* server, const std::u16string& name) {
    std::u16string printer = name, port = u"FILE:", driver = kDriver;
    PRINTER_INFO_2W info{};
    info.pPrinterName = printer.data();
    info.pPortName = port.data();
    info.pDriverName = driver.data();
    std::u16string serverText = server ? server : u"";
    HANDLE h = AddPrinterW(server ? serverText.data() : nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    if (!h) return false;
    ClosePrinter(h);
    return true;
  };

  // One server name tried in one cluster state. local is the single answer expected from opening a
  // printer, listing ports, opening the monitor and adding a printer alike.
  struct Row {
    bool cluster;
    std::u16string server;
    bool local;
  };
  const Row rows[] = {
      {false, self, true},          {false, u"\\\\ZVCLUSTER", false}, {false, u"\\\\ELSEWHERE", false},
      {true, self, true},           {true, u"\\\\ZVCLUSTER", true},   {true, u"\\\\zvcluster", true},
      {true, u"\\\\ELSEWHERE", false},
  };
  // Gives each row a printer name of its own, so a printer left by a failed row cannot affect a
  // later one.
  int added = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(zv::Utf16ToUtf8(row.server) + (row.cluster ? " on a node" : " off a cluster"));
    // Switches the state while the spooler is in use: the same name \\ZVCLUSTER is foreign in the
    // second row and local in the fifth, without any restart.
    if (row.cluster)
      JoinCluster();
    else
      LeaveCluster();
    EXPECT_EQ(opens(row.server + u"\\" + kPrinter), row.local);
    EXPECT_EQ(portsOf(row.server.c_str()), row.local);
    EXPECT_EQ(monitorOpens(row.server + u"\\"), row.local);
    const std::u16string name = u"ZvCluster Added " + zv::Utf8ToUtf16(std::to_string(++added));
    EXPECT_EQ(adds(row.server.c_str(), name), row.local);
    if (row.local) {
      EXPECT_TRUE(opens(name));  // added to this machine
      EXPECT_TRUE(zv::spooler::DeletePrinter(name));
    } else {
      // Reads the error left by adds, the last spooler call before it. Another call placed in
      // between could overwrite the code.
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
    }
    // Depends on the cluster state alone, not on row.server: the printer is opened by its plain
    // name, yet reports \\ZVCLUSTER on a node even in the \\ELSEWHERE row.
    EXPECT_EQ(serverOf(kPrinter), row.cluster ? u"\\\\ZVCLUSTER" : u"<null>");
  }
  LeaveCluster();
  // Takes things down in reverse order, the printer before the driver it uses.
  EXPECT_TRUE(zv::spooler::DeletePrinter(kPrinter));
  zv::spooler::DeletePrinterDriver(kDriver);
}

}  // namespace
