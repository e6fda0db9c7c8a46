// The auto-configuration tool: asks the device of its command line over
// SNMP (through the SNMP library beside it, vqDiscover.dll) and leaves its
// findings under the result key: "Status" 0xFF while it works, then
// "ModelName", "ReturnVal", "IntrayVal", "OuttrayVal" and "Status" 0.
//
// Test switches in the environment:
//   ZV_JACT_DELAY_MS=N     waits N ms before the first write
//   ZV_JACT_KEEP_RUNNING=1 writes "Status" 0xFF and ends (never clears it)
//   ZV_JACT_NO_WRITE=1     ends without writing anything
//   ZV_JACT_EXIT=N         ends at once with exit code N, writing nothing (a
//                          tool that fails to start its work)
//   ZV_JACT_OMIT=NAME,...  leaves out the named findings ("ModelName",
//                          "ReturnVal", "IntrayVal", "OuttrayVal")
//   ZV_JACT_RETURNVAL_BYTES=N  stores "ReturnVal" with N bytes: cut short, or
//                          the record followed by 0xA5 filler bytes
//   ZV_JACT_RECORD=PATH    appends what it read from its command line to PATH
//                          (the password only by its length)
//   ZV_JACT_SNMP_LIBRARY=PATH  the SNMP library to use instead of the one
//                          beside the program
//   ZV_JACT_USERS=PATH     the device's logins for the credential runs (below)
//
// A credential run (the driver's device login: /a:WC with /u:, /w: and /L
// for authentication, or /a:SF with /u: the account ID) checks the login
// against the users file and leaves "ModelName", "Status" ("1" accepted, a
// text starting with "0" refused) and, when accepted, "AccountID" and
// "AccountName" (tab-separated UTF-8). The file's lines, fields separated
// by tabs:
//   model NAME                 the model the device reports (else the one
//                              SNMP gives)
//   user NAME PASSWORD AUTH    a user-name login; AUTH 1 asks for /L, 0 for
//                              none
//   account ID                 an account-ID login
//   ids ID...                  the device's account IDs
//   names NAME...              their names
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "config_tool/tool_args.h"
#include "framework/autoconfig.h"
#include "framework/snmp_library.h"
#include "framework/snmp_objects.h"
#include "platform/registry.h"

namespace {

using zv::configtool::ToolArgs;

constexpr int kMaxTrays = 32;

bool EnvOn(const char* name) {
  const char* v = std::getenv(name);
  return v && *v && std::strcmp(v, "0") != 0;
}

void Record(const ToolArgs& a, const std::vector<std::string>& args) {
  const char* path = std::getenv("ZV_JACT_RECORD");
  if (!path || !*path) return;
  std::ofstream out(path, std::ios::app);
  const char* kinds[] = {"none", "ip", "host", "local"};
  out << "argc=" << args.size() << "\n"
      << "device=" << kinds[static_cast<int>(a.device)] << "\n"
      << "device-switch=" << (a.bDeviceSwitch ? 1 : 0) << "\n"
      << "address=" << a.address << "\n"
      << "community=" << a.community << "\n"
      << "local-port=" << a.localPort << "\n"
      << "printer=" << a.printer << "\n"
      << "result-key=" << a.resultKey << "\n"
      << "form=" << a.form << "\n"
      << "printer-p=" << a.printerP << "\n"
      << "access=" << a.access << "\n"
      << "user=" << a.user << "\n"
      << "password-bytes=" << a.password.size() << "\n"
      << "password-given=" << (a.password.empty() ? 0 : 1) << "\n"
      << "L=" << (a.bL ? 1 : 0) << "\n"
      << "end\n";
}

class Snmp {
 public:
  Snmp(const std::string& host, const std::string& community) : host_(host), community_(community) {
    std::string lib;
    if (const char* p = std::getenv("ZV_JACT_SNMP_LIBRARY"); p && *p) {
      lib = p;
    } else {
      std::error_code ec;
      const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
      if (!ec) lib = (self.parent_path() / "vqDiscover.dll").string();
    }
    if (!lib.empty()) handle_ = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_) get_ = reinterpret_cast<PFN_GetSnmpRequest>(dlsym(handle_, zv::snmp::kGetSnmpRequestExport));
  }
  ~Snmp() {
    if (handle_) dlclose(handle_);
  }
  std::string Text(const std::string& oid) {
    if (!get_ || host_.empty()) return {};
    char answer[zv::snmp::kAnswerSize] = {};
    get_(host_.c_str(), oid.c_str(), answer, sizeof(answer), 4, 5, 1, community_.c_str(), "");
    answer[sizeof(answer) - 1] = '\0';
    return answer;
  }
  long Number(const std::string& oid, long fallback = -1) {
    const std::string t = Text(oid);
    if (t.empty()) return fallback;
    char* end = nullptr;
    const long v = std::strtol(t.c_str(), &end, 10);
    return end && *end == '\0' ? v : fallback;
  }

 private:
  std::string host_, community_;
  void* handle_ = nullptr;
  PFN_GetSnmpRequest get_ = nullptr;
};

bool SetBinary(HKEY h, const char* name, const void* data, size_t cb) {
  return RegSetValueExA(h, name, 0, REG_BINARY, static_cast<const BYTE*>(data), static_cast<DWORD>(cb)) ==
         ERROR_SUCCESS;
}

bool SetStatus(HKEY h, BYTE b) { return SetBinary(h, "Status", &b, 1); }

// Whether ZV_JACT_OMIT names the value.
bool Omitted(const char* name) {
  const char* v = std::getenv("ZV_JACT_OMIT");
  if (!v) return false;
  const std::string list = std::string(",") + v + ",";
  return list.find(std::string(",") + name + ",") != std::string::npos;
}

// Writes a finding unless it is to be left out.
bool SetFinding(HKEY h, const char* name, DWORD type, const void* data, size_t cb) {
  if (Omitted(name)) return true;
  return RegSetValueExA(h, name, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(cb)) == ERROR_SUCCESS;
}

// "ReturnVal" as stored: the record, cut or padded to ZV_JACT_RETURNVAL_BYTES.
std::vector<BYTE> ReturnValBytes(const ReturnValRecord& ret) {
  const BYTE* p = reinterpret_cast<const BYTE*>(&ret);
  std::vector<BYTE> bytes(p, p + sizeof(ret));
  if (const char* n = std::getenv("ZV_JACT_RETURNVAL_BYTES"); n && *n)
    bytes.resize(static_cast<size_t>(std::strtoul(n, nullptr, 10)), 0xA5);
  return bytes;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return out;
    start = tab + 1;
  }
}

struct DeviceLogins {
  std::string model, ids, names;
  bool bIds = false, bNames = false;
  std::vector<std::vector<std::string>> users, accounts;
};

DeviceLogins ReadLogins() {
  DeviceLogins d;
  const char* path = std::getenv("ZV_JACT_USERS");
  if (!path || !*path) return d;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t tab = line.find('\t');
    const std::string kind = line.substr(0, tab);
    const std::string rest = tab == std::string::npos ? std::string() : line.substr(tab + 1);
    if (kind == "model") d.model = rest;
    else if (kind == "ids") d.ids = rest, d.bIds = true;
    else if (kind == "names") d.names = rest, d.bNames = true;
    else if (kind == "user") d.users.push_back(Fields(rest));
    else if (kind == "account") d.accounts.push_back(Fields(rest));
  }
  return d;
}

bool Accepted(const ToolArgs& a, const DeviceLogins& d) {
  if (a.access == "SF") {
    for (const auto& f : d.accounts)
      if (!f.empty() && f[0] == a.user) return true;
    return false;
  }
  for (const auto& f : d.users)
    if (f.size() >= 2 && f[0] == a.user && f[1] == a.password && (f.size() < 3 || f[2] == (a.bL ? "1" : "0")))
      return true;
  return false;
}

bool SetText(HKEY h, const char* name, const std::string& text) {
  return SetFinding(h, name, REG_SZ, text.c_str(), text.size() + 1);
}

// The device login: the login checked, the model, the accounts, "Status".
bool CredentialRun(HKEY h, const ToolArgs& a, const std::string& snmpModel) {
  const DeviceLogins d = ReadLogins();
  const std::string model = d.model.empty() ? snmpModel : d.model;
  bool ok = SetText(h, "ModelName", model);
  if (!Accepted(a, d)) return SetText(h, "Status", "0 login refused") && ok;
  if (d.bIds) ok = SetText(h, "AccountID", d.ids) && ok;
  if (d.bNames) ok = SetText(h, "AccountName", d.names) && ok;
  return SetText(h, "Status", "1") && ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const ToolArgs a = zv::configtool::ParseToolArgs(args);
  Record(a, args);
  if (const char* d = std::getenv("ZV_JACT_DELAY_MS"); d && *d)
    std::this_thread::sleep_for(std::chrono::milliseconds(std::strtol(d, nullptr, 10)));
  if (const char* code = std::getenv("ZV_JACT_EXIT"); code && *code)
    return static_cast<int>(std::strtol(code, nullptr, 10));
  if (EnvOn("ZV_JACT_NO_WRITE")) return 0;
  const std::string subKey = zv::configtool::ResultSubKey(a);
  if (subKey.empty()) return 2;
  HKEY h = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, subKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) !=
      ERROR_SUCCESS)
    return 3;
  if (!SetStatus(h, 0xFF)) return 3;
  if (EnvOn("ZV_JACT_KEEP_RUNNING")) {
    RegCloseKey(h);
    return 0;
  }

  const bool bDevice = a.device == ToolArgs::Device::Ip || a.device == ToolArgs::Device::Host;
  Snmp snmp(bDevice ? a.address : std::string(), a.community);
  const std::string model = snmp.Text(zv::snmp::kModelName);
  if (a.access == "WC" || a.access == "SF") {
    const bool ok = CredentialRun(h, a, model);
    RegCloseKey(h);
    return ok ? 0 : 3;
  }
  ReturnValRecord ret{};
  std::vector<IntrayEntry> intrays;
  std::vector<OuttrayEntry> outtrays;
  if (!model.empty()) {
    ret.bDuplex = snmp.Number(zv::snmp::kMediaPath2Type) == zv::snmp::kLongEdgeDuplex &&
                  snmp.Number(zv::snmp::kMediaPath3Type) == zv::snmp::kShortEdgeDuplex;
    const long kind = snmp.Number(zv::snmp::kStorageKind);
    const long medium = snmp.Number(zv::snmp::kStorageMedium);
    const long state = snmp.Number(zv::snmp::kStorageState);
    ret.bHardDisk = (kind == 7 || kind == 5) && medium == 4 && (state == 0 || state == 1);
    if (kind == 7 && medium == 3 && state == 0) ret.bRamDiskMode = 3;
    if (ret.bHardDisk) ret.dwHardDiskSize = static_cast<DWORD>(std::max(0L, snmp.Number(zv::snmp::kStorageSize, 0)));
    ret.dwMemorySize = static_cast<DWORD>(std::max(0L, snmp.Number(zv::snmp::kMemorySize, 0)) / 1024);
    const long supply = snmp.Number(zv::snmp::kThirdSupplyType);
    ret.nColor = supply == 3 || supply == 21 ? 2 : 1;
    ret.dwPunchUnits = static_cast<DWORD>(std::max(0L, snmp.Number(zv::snmp::kPunchUnits, 0)));
    ret.dwPunchHoles1 = static_cast<DWORD>(std::max(0L, snmp.Number(zv::snmp::kPunchHoles1, 0)));
    ret.dwPunchHoles2 = static_cast<DWORD>(std::max(0L, snmp.Number(zv::snmp::kPunchHoles2, 0)));
    ret.bBookletFolder = snmp.Number(zv::snmp::kBookletFolder, 0) == 1;
    ret.bKind43 = snmp.Number(zv::snmp::kOptionKind43, 0) == 1;
    ret.bKind46 = snmp.Number(zv::snmp::kOptionKind46, 0) == 1;
    for (int i = 1; i <= kMaxTrays; ++i) {
      const std::string name = snmp.Text(zv::snmp::kInputNamePrefix + std::to_string(i));
      if (name.empty()) break;
      IntrayEntry e{};
      std::strncpy(e.szName, name.c_str(), sizeof(e.szName) - 1);
      intrays.push_back(e);
    }
    for (int i = 1; i <= kMaxTrays; ++i) {
      const std::string name = snmp.Text(zv::snmp::kOutputNamePrefix + std::to_string(i));
      if (name.empty()) break;
      OuttrayEntry e{};
      std::strncpy(e.szName, name.c_str(), sizeof(e.szName) - 1);
      outtrays.push_back(e);
    }
    ret.wIntrayCount = static_cast<WORD>(intrays.size());
    ret.wOuttrayCount = static_cast<WORD>(outtrays.size());
  }
  const std::vector<BYTE> retBytes = ReturnValBytes(ret);
  bool ok = SetFinding(h, "ModelName", REG_SZ, model.c_str(), model.size() + 1);
  ok = SetFinding(h, "ReturnVal", REG_BINARY, retBytes.data(), retBytes.size()) && ok;
  ok = SetFinding(h, "IntrayVal", REG_BINARY, intrays.data(), intrays.size() * sizeof(IntrayEntry)) && ok;
  ok = SetFinding(h, "OuttrayVal", REG_BINARY, outtrays.data(), outtrays.size() * sizeof(OuttrayEntry)) && ok;
  ok = SetStatus(h, 0) && ok;
  RegCloseKey(h);
  return ok ? 0 : 3;
}
