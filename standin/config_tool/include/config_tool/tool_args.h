// The command line of the auto-configuration tool ("jact2.exe", and the
// older "jact"), as the driver writes it: the switches /C: (the device),
// /N: (the printer on a local port), /O: (the result key), /F:, /P:, /a:,
// /u:, /w: and /L.
//
// The driver's quoting joins several switches into one argument now and
// then (a quote opened after "/C:" is closed only before "/O:"), so the
// arguments after the program are joined again with single blanks and a
// switch starts at the beginning or after a blank. A value runs to the next
// switch; texts that hold " /X:" themselves are cut there.
#pragma once

#include <string>
#include <vector>

namespace zv::configtool {

struct ToolArgs {
  enum class Device { None, Ip, Host, Local };
  Device device = Device::None;
  std::string address;    // Ip, Host: host, IPv4 or [IPv6], optional :port
  std::string community;  // Ip: the text after the last ':'
  std::string localPort;  // Local: the port name ("LPT1:")
  std::string printer;    // /N:
  std::string resultKey;  // /O: as written ("HKEY_CURRENT_USER\...")
  std::string form;       // /F:
  std::string printerP;   // /P:
  std::string access;     // /a:
  std::string user;       // /u:
  std::string password;   // /w:
  bool bL = false;        // /L
  bool bDeviceSwitch = false;  // /C: was given
};

// The arguments after the program's name (UTF-8).
ToolArgs ParseToolArgs(const std::vector<std::string>& args);

// The result key below HKEY_CURRENT_USER: the /O: text without its hive,
// for the older tool followed by "\BIDI Support"; empty when /O: does not
// name HKEY_CURRENT_USER.
std::string ResultSubKey(const ToolArgs& a);

}  // namespace zv::configtool
