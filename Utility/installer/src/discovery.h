// Finding the print server: "-r host" on the command line, else a printer
// connection that appears while the installer waits, else the first known
// connection's server that accepts the file service.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/types.h"

inline constexpr int kDiscoveryPasses = 60;
inline constexpr int kProbeFromPass = 30;
// Reached after each pass's one-second wait (tests add connections there).
inline constexpr char kDiscoveryPassPoint[] = "xnrinst-discovery-pass";

// `commandLine` is the process's whole command line; `host` 260 characters.
void GetRemoteHostName(LPCWSTR commandLine, LPWSTR host);
void GetRemoteHostFromRegistry(LPWSTR host);
std::vector<std::u16string> GetSubKeys(HKEY key);
