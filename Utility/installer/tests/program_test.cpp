// XnrInst.exe as the printer-interface library starts it: a program of its
// own, against zvxnfiled on 127.0.0.1:9444 and the platform's stand-ins.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "installer_support.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "platform/state.h"
#include "platform/loader.h"
#include "platform/strings.h"
#include "platform/tlhelp32.h"
#include "platform/winddiui.h"
#include "platform/winsvc.h"
#include "platform/wintrust.h"

extern char** environ;

namespace {

using installer_test::ReadHost;
using installer_test::WriteHost;

constexpr char16_t kServiceKey[] = u"SYSTEM\\CurrentControlSet\\Services\\XNService";
constexpr char16_t kPortsKey[] =
    u"SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\FirewallPolicy\\StandardProfile\\"
    u"GloballyOpenPorts\\List";

constexpr char16_t kConnectionUser[] = u"S-1-5-21-1000-2000-3000-1001";

// Installers running on this state folder.
size_t RunningInstallers() {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return 0;
  size_t n = 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snap, &entry); more; more = Process32NextW(snap, &entry))
    if (zv::StrCmpI(entry.szExeFile, u"XnrInst.exe") == 0) ++n;
  CloseHandle(snap);
  return n;
}

DWORD ServicePid() {
  HKEY h = nullptr;
  DWORD pid = 0, cb = sizeof pid;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kServiceKey, 0, KEY_READ, &h) != ERROR_SUCCESS) return 0;
  if (RegQueryValueExW(h, u"ZvPid", nullptr, nullptr, reinterpret_cast<BYTE*>(&pid), &cb) != ERROR_SUCCESS) pid = 0;
  RegCloseKey(h);
  return pid;
}

std::u16string Text(HKEY root, const char16_t* key, const char16_t* name) {
  HKEY h = nullptr;
  if (RegOpenKeyExW(root, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return u"<none>";
  char16_t text[512] = {};
  DWORD cb = sizeof text - 2;
  const LONG rc = RegQueryValueExW(h, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &cb);
  RegCloseKey(h);
  return rc == ERROR_SUCCESS ? std::u16string(text) : u"<none>";
}

// A started program, ended (by its id) with the object unless waited for.
class Program {
 public:
  Program(const std::string& path, const std::vector<std::string>& args, const std::vector<std::string>& env,
          const std::string& cwd) {
    std::vector<std::string> argvText = {path};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envText = env;
    for (char** e = environ; *e; ++e) envText.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
    if (posix_spawn(&pid_, path.c_str(), &fa, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
  }
  ~Program() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The exit code, or -1.
  int Wait() {
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
};

class ProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    StopService();
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kServiceKey);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kPortsKey);
    std::filesystem::remove_all(zv::fs::ToHostPath(u"C:\\Program Files\\XNService"));
    // The folders a Windows installation has: Program Files and the
    // printer-driver folders (the installer itself runs from x64\3).
    for (const char16_t* folder : {u"C:\\Program Files", u"C:\\Windows\\System32\\spool\\drivers\\x64\\3",
                                   u"C:\\Windows\\System32\\spool\\drivers\\w32x86\\3"})
      std::filesystem::create_directories(zv::fs::ToHostPath(folder));
    std::filesystem::remove(zv::fs::ToHostPath(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\StatusMonitor.dll"));
    std::filesystem::remove(zv::state::Folder() / "XNService.log");
    dir_ = testing::TempDir() + "xnrinst-" + std::to_string(getpid());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ + "/files/xnr");
    std::filesystem::create_directories(dir_ + "/files/sm");
    std::filesystem::create_directories(dir_ + "/run");
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\NET Framework Setup\\NDP\\v4\\Full", 0,
                              nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    const DWORD release = 528040;
    ASSERT_EQ(RegSetValueExW(h, u"Release", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&release), sizeof release),
              ERROR_SUCCESS);
    RegCloseKey(h);
  }
  void TearDown() override {
    StopService();
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kServiceKey);
    std::filesystem::remove_all(dir_);
  }
  static void StopService() {
    if (const DWORD pid = ServicePid()) {
      kill(static_cast<pid_t>(pid), SIGKILL);
      for (int i = 0; i < 500 && kill(static_cast<pid_t>(pid), 0) == 0; ++i) usleep(2000);
    }
  }
  // The installer's settings as a child sees them.
  std::vector<std::string> Env() const {
    return {"ZV_TRUSTEDPUBLISHERS=" + key_.cert, "ZV_WOW64=1", "ZV_CLOCKSPEED=50", "ZV_XNRINSTTIMEOUT=3000",
            "ZV_DEBUG_OUT=" + dir_ + "/debug.txt"};
  }
  int RunInstaller(const std::vector<std::string>& args, const std::string& program = ZV_XNRINST_PATH) {
    Program p(program, args, Env(), dir_ + "/run");
    return p.Wait();
  }
  std::string InstallLog() const { return ReadHost(dir_ + "/run/XNRInstLogs.txt"); }
  static std::string ServiceRecords() {
    std::string out;
    std::ifstream in(zv::state::Folder() / "XNService.log");
    for (std::string what, pid; in >> what >> pid;) out += what + " ";
    return out;
  }
  void Signed(const std::string& set, const std::string& name, const std::string& source) {
    const std::string p = dir_ + "/files/" + set + "/" + name;
    std::filesystem::copy_file(source, p, std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(zv::trust::SignFile(zv::Utf8ToUtf16(p), key_.cert, key_.key));
  }

  // The two sets the file service serves, signed: the service's program and
  // library, and the status monitor.
  void ServeBothSets() {
    ASSERT_TRUE(key_.ok);
    Signed("xnr", "XNService.exe", ZV_XNSERVICE_PATH);
    ASSERT_TRUE(WriteHost(dir_ + "/lib", "library"));
    Signed("xnr", "Log4net.dll", dir_ + "/lib");
    Signed("sm", "StatusMonitor.dll", dir_ + "/lib");
  }

  std::string dir_;
  installer_test::SigningKey key_{testing::TempDir(), "zv-installer-publisher"};
};

TEST_F(ProgramTest, AddServiceSetsUpThePrintService) {
  ASSERT_NO_FATAL_FAILURE(ServeBothSets());
  installer_test::FileServer server(dir_ + "/files");
  ASSERT_TRUE(server.Running());
  EXPECT_EQ(RunInstaller({"-r", "127.0.0.1", "ADDXNSERVICE"}), 0);
  EXPECT_EQ(InstallLog(), "Checking Instances.\r\nXnrinst.exe passed parameter: -r 127.0.0.1 ADDXNSERVICE\r\n")
      << ReadHost(dir_ + "/debug.txt");
  for (const char16_t* file : {u"C:\\Program Files\\XNService\\bin\\XNService.exe",
                               u"C:\\Program Files\\XNService\\bin\\Log4net.dll",
                               u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\StatusMonitor.dll"})
    EXPECT_TRUE(std::filesystem::exists(zv::fs::ToHostPath(file))) << zv::Utf16ToUtf8(file) << server.Log() << ReadHost(dir_ + "/debug.txt");
  EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kServiceKey, u"ImagePath"),
            u"\"C:\\Program Files\\XNService\\bin\\XNService.exe\"");
  for (int i = 0; i < 1000 && ServiceRecords() != "start "; ++i) usleep(5000);
  EXPECT_EQ(ServiceRecords(), "start ");
  for (const char16_t* port : {u"9422:TCP", u"9245:TCP", u"9246:TCP", u"9247:TCP"})
    EXPECT_NE(Text(HKEY_LOCAL_MACHINE, kPortsKey, port), u"<none>") << zv::Utf16ToUtf8(port);
  EXPECT_EQ(server.Count("sent"), 3u);
  // A second run fetches nothing; it stops the service before the (absent)
  // new files and starts it again.
  std::filesystem::remove(dir_ + "/run/XNRInstLogs.txt");
  EXPECT_EQ(RunInstaller({"-r", "127.0.0.1", "ADDXNSERVICE"}), 0);
  EXPECT_EQ(server.Count("sent"), 3u);
  EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kServiceKey, u"ImagePath"),
            u"\"C:\\Program Files\\XNService\\bin\\XNService.exe\"");
  for (int i = 0; i < 1000 && ServiceRecords() != "start stop start "; ++i) usleep(5000);
  EXPECT_EQ(ServiceRecords(), "start stop start ");
  // The removal the library sends is logged and ends.
  std::filesystem::remove(dir_ + "/run/XNRInstLogs.txt");
  EXPECT_EQ(RunInstaller({"REMOVEXNSERVICE"}), 0);
  EXPECT_EQ(InstallLog(),
            "Checking Instances.\r\nXnrinst.exe passed parameter: REMOVEXNSERVICE\r\n"
            "Paremeters are not for install, exiting...\r\n");
  EXPECT_NE(Text(HKEY_LOCAL_MACHINE, kServiceKey, u"ImagePath"), u"<none>") << "nothing is removed";
}

// The printer-interface library starts the installed program on its driver
// events, as the spooler calls them: the program finds the print server
// through the user's printer connection (probed from its thirtieth pass),
// sets the print service up, and a removal is logged and ends.
TEST_F(ProgramTest, TheDriverEventsRunTheInstalledProgram) {
  ASSERT_NO_FATAL_FAILURE(ServeBothSets());
  installer_test::FileServer server(dir_ + "/files");
  ASSERT_TRUE(server.Running());
  WCHAR system[260] = {};
  ASSERT_GT(GetSystemDirectoryW(system, 260), 0u);
  const std::filesystem::path installed =
      zv::fs::ToHostPath(std::u16string(system) + u"\\spool\\drivers\\x64\\3\\XnrInst.exe");
  std::filesystem::copy_file(ZV_XNRINST_PATH, installed, std::filesystem::copy_options::overwrite_existing);
  const std::u16string connections = std::u16string(kConnectionUser) + u"\\Printers\\Connections";
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_USERS, (connections + u"\\,,127.0.0.1,Printer1").c_str(), 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  const std::u16string serverName = u"\\\\127.0.0.1";
  ASSERT_EQ(RegSetValueExW(h, u"Server", 0, REG_SZ, reinterpret_cast<const BYTE*>(serverName.c_str()),
                           static_cast<DWORD>((serverName.size() + 1) * 2)),
            ERROR_SUCCESS);
  RegCloseKey(h);
  // The library's children take this process's environment and folder.
  std::vector<std::string> names;
  for (const std::string& e : Env()) {
    const size_t eq = e.find('=');
    names.push_back(e.substr(0, eq));
    setenv(names.back().c_str(), e.substr(eq + 1).c_str(), 1);
  }
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir_ + "/run");
  HMODULE library = LoadLibraryA(ZV_VQUU84RE_PATH);
  ASSERT_NE(library, nullptr);
  using PFN_DrvDriverEvent = BOOL (*)(DWORD, DWORD, LPBYTE, LPARAM);
  const auto driverEvent = reinterpret_cast<PFN_DrvDriverEvent>(GetProcAddress(library, "DrvDriverEvent"));
  ASSERT_NE(driverEvent, nullptr);
  // One event's run: its log's last line written and the program ended.
  auto runEvent = [&](DWORD event, const std::string& lastLine) {
    std::filesystem::remove(dir_ + "/run/XNRInstLogs.txt");
    EXPECT_TRUE(driverEvent(event, 3, nullptr, 0));
    for (int i = 0; i < 4000 && InstallLog().find(lastLine) == std::string::npos; ++i) usleep(5000);
    for (int i = 0; i < 4000 && RunningInstallers() > 0; ++i) usleep(5000);
    EXPECT_EQ(RunningInstallers(), 0u);
  };
  runEvent(DRIVER_EVENT_INITIALIZE, "Xnrinst.exe passed parameter: ADDXNSERVICE\r\n");
  EXPECT_EQ(InstallLog(), "Checking Instances.\r\nXnrinst.exe passed parameter: ADDXNSERVICE\r\n")
      << ReadHost(dir_ + "/debug.txt");
  EXPECT_EQ(server.Count("sent"), 3u) << server.Log();
  EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kServiceKey, u"ImagePath"),
            u"\"C:\\Program Files\\XNService\\bin\\XNService.exe\"");
  for (int i = 0; i < 1000 && ServiceRecords() != "start "; ++i) usleep(5000);
  EXPECT_EQ(ServiceRecords(), "start ");
  for (const char16_t* port : {u"9422:TCP", u"9245:TCP", u"9246:TCP", u"9247:TCP"})
    EXPECT_NE(Text(HKEY_LOCAL_MACHINE, kPortsKey, port), u"<none>") << zv::Utf16ToUtf8(port);
  runEvent(DRIVER_EVENT_DELETE, "Paremeters are not for install, exiting...\r\n");
  EXPECT_EQ(InstallLog(),
            "Checking Instances.\r\nXnrinst.exe passed parameter: REMOVEXNSERVICE\r\n"
            "Paremeters are not for install, exiting...\r\n");
  EXPECT_NE(Text(HKEY_LOCAL_MACHINE, kServiceKey, u"ImagePath"), u"<none>") << "nothing is removed";
  // A second install fetches nothing new; the service is restarted.
  runEvent(DRIVER_EVENT_INITIALIZE, "Xnrinst.exe passed parameter: ADDXNSERVICE\r\n");
  EXPECT_EQ(server.Count("sent"), 3u);
  for (int i = 0; i < 1000 && ServiceRecords() != "start stop start "; ++i) usleep(5000);
  EXPECT_EQ(ServiceRecords(), "start stop start ");
  FreeLibrary(library);
  std::filesystem::current_path(previous);
  for (const std::string& n : names) unsetenv(n.c_str());
  RegDeleteTreeW(HKEY_USERS, kConnectionUser);
  std::filesystem::remove(installed);
}

// A copy that waits in its server search holds the gate: a second copy,
// under the program's name or under another shared one, ends at once.
TEST_F(ProgramTest, ASecondCopyEndsAtTheGate) {
  struct Case {
    const char* name;
    const char* closing;
  } cases[] = {{"XnrInst.exe", "XNRInst instance already exist in client, exiting..."},
               {"setup-copy.exe", "IsCurrentProcessRunning returns true, exiting..."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string program = dir_ + "/" + c.name;
    std::filesystem::copy_file(ZV_XNRINST_PATH, program, std::filesystem::copy_options::overwrite_existing);
    const std::string pause = dir_ + "/pause";
    std::vector<std::string> env = Env();
    env.push_back("ZV_TESTPOINT=xnrinst-discovery-pass=pause:" + pause);
    Program first(program, {"ADDXNSERVICE"}, env, dir_ + "/run");
    bool reached = false;
    for (int i = 0; i < 2000 && !reached; ++i) {
      reached = std::filesystem::exists(pause + ".reached");
      if (!reached) usleep(5000);
    }
    ASSERT_TRUE(reached);
    std::filesystem::remove(dir_ + "/run/XNRInstLogs.txt");
    EXPECT_EQ(RunInstaller({"ADDXNSERVICE"}, program), 0);
    EXPECT_EQ(InstallLog(), std::string("Checking Instances.\r\n") + c.closing + "\r\n");
    std::filesystem::remove(pause + ".reached");
  }
}

}  // namespace
