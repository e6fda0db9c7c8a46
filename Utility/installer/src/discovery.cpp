#include "discovery.h"

#include "file_transfer.h"
#include "log.h"
#include "platform/clock.h"
#include "platform/memory.h"
#include "platform/shellapi.h"
#include "platform/strings.h"
#include "platform/testpoint.h"
#include "zvapi.h"

namespace {

// A "Server" value: at most 129 characters (a buffer of 260 bytes).
bool ReadServer(HKEY key, std::u16string* server) {
  char16_t text[131] = {};
  DWORD cb = 260, type = 0;
  if (RegQueryValueExW(key, u"Server", nullptr, &type, reinterpret_cast<BYTE*>(text), &cb) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return false;
  text[130] = 0;
  const size_t n = zv::StrLenN(text, 131);
  if (n > 129) return false;
  *server = std::u16string(text, n);
  return true;
}

// The host of a new connection's server: "\\name" loses its two
// backslashes; a value without them is taken whole.
std::u16string HostOfServer(const std::u16string& server) {
  if (server.size() >= 2 && server[0] == u'\\' && server[1] == u'\\') return server.substr(2);
  return server;
}

}  // namespace

std::vector<std::u16string> GetSubKeys(HKEY key) {
  std::vector<std::u16string> names;
  DWORD count = 0;
  if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr) != ERROR_SUCCESS)
    return names;
  if (count) LogInfo(u"GetSubKeys Number of subkeys: %d", static_cast<int>(count));
  for (DWORD i = 0; i < count; ++i) {
    char16_t name[256] = {};
    DWORD cch = 256;
    if (RegEnumKeyExW(key, i, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) continue;
    names.emplace_back(name, cch);
  }
  return names;
}

void GetRemoteHostFromRegistry(LPWSTR host) {
  std::map<std::u16string, std::u16string> known;
  bool bSnapshotDone = false;
  for (int pass = 0; pass < kDiscoveryPasses;) {
    HKEY users = nullptr;
    if (RegOpenKeyExW(HKEY_USERS, nullptr, 0, KEY_READ, &users) == ERROR_SUCCESS) {
      for (const std::u16string& user : GetSubKeys(users)) {
        const std::u16string connections = user + u"\\Printers\\Connections";
        HKEY hConnections = nullptr;
        if (RegOpenKeyExW(users, connections.c_str(), 0, KEY_READ, &hConnections) != ERROR_SUCCESS) continue;
        for (const std::u16string& connection : GetSubKeys(hConnections)) {
          const std::u16string path = connections + u"\\" + connection;
          HKEY hConnection = nullptr;
          if (RegOpenKeyExW(users, path.c_str(), 0, KEY_READ, &hConnection) != ERROR_SUCCESS) continue;
          std::u16string server;
          const bool bServer = ReadServer(hConnection, &server);
          RegCloseKey(hConnection);
          if (!bServer) continue;  // no usable value
          if (!bSnapshotDone) {
            LogInfo(u"GetRemoteHostFromRegistry Added into hosts %ls", path.c_str());
            known.emplace(path, server);
            continue;
          }
          LogInfo(u"GetRemoteHostFromRegistry Searching %ls", path.c_str());
          if (known.find(path) == known.end()) {
            LogInfo(u"GetRemoteHostFromRegistry New key %ls is found not in hosts, value %ls", path.c_str(),
                    server.c_str());
            zv::StrCopy(host, kInstallerPathChars, HostOfServer(server));
            RegCloseKey(hConnections);
            RegCloseKey(users);
            return;
          }
        }
        RegCloseKey(hConnections);
      }
      RegCloseKey(users);
    }
    bSnapshotDone = true;
    if (pass >= kProbeFromPass) {
      for (const auto& [path, server] : known) {
        // The stored value names the server as "\\name": the probe and the
        // result take the name, which a connection can resolve.
        LogInfo(u"CreateConnection %s", server.c_str());
        const SOCKET s = CreateConnection(HostOfServer(server));
        if (s != kInvalidSocket) {
          CloseConnection(s);
          zv::StrCopy(host, kInstallerPathChars, HostOfServer(server));
          return;
        }
      }
    }
    ++pass;
    Sleep(1000);
    zv::testpoint::Reach(kDiscoveryPassPoint);
    LogInfo(u"unable to find host name try count %d", pass);
  }
  host[0] = 0;
}

void GetRemoteHostName(LPCWSTR commandLine, LPWSTR host) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(commandLine, &argc);
  if (!argv) {
    LogError(u"GetRemoteHostName Unable to parse command line");
    return;
  }
  LogInfo(u"XNRInst.exe Version: 2.0.07.01");
  if (argc >= 3 && std::u16string(argv[1]) == u"-r") {
    // A host of 260 characters or more is cut to 259.
    std::u16string name = argv[2];
    if (name.size() >= kInstallerPathChars) name.resize(kInstallerPathChars - 1);
    zv::StrCopy(host, kInstallerPathChars, name);
    LocalFree(argv);
    return;
  }
  LocalFree(argv);
  GetRemoteHostFromRegistry(host);
}
