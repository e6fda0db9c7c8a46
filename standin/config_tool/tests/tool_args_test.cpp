// The tool's reading of command lines as the driver writes them, split by
// the Windows rules first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config_tool/tool_args.h"
#include "platform/process.h"
#include "platform/strings.h"

namespace {

using zv::configtool::ToolArgs;

ToolArgs Parse(const std::u16string& line) {
  const std::vector<std::u16string> parts = zv::process::SplitCommandLine(line);
  std::vector<std::string> args;
  for (size_t i = 1; i < parts.size(); ++i) args.push_back(zv::Utf16ToUtf8(parts[i]));
  return zv::configtool::ParseToolArgs(args);
}

TEST(ToolArgs, LinesOfBothToolsAndEachDeviceKind) {
  struct Case {
    std::u16string line;
    ToolArgs::Device device;
    std::string address, community, localPort, printer, resultKey, form, printerP, subKey;
  };
  const Case cases[] = {
      // Newer tool, Standard TCP/IP port with a UDP port for SNMP.
      {uR"(C:\drv\jact2.exe "/C:IP=127.0.0.1:1161:site-ro" "/O:HKEY_CURRENT_USER\Software\Morvade Quel\BIDI Support\Net Laser" "/F:JACT2")",
       ToolArgs::Device::Ip, "127.0.0.1:1161", "site-ro", "", "", "HKEY_CURRENT_USER\\Software\\Morvade Quel\\BIDI Support\\Net Laser",
       "JACT2", "", "Software\\Morvade Quel\\BIDI Support\\Net Laser"},
      // Bracketed IPv6 with a port.
      {uR"(C:\drv\jact2.exe "/C:IP=[::1]:1161:public" "/O:HKEY_CURRENT_USER\Software\Morvade Quel\BIDI Support\P" "/F:JACT2")",
       ToolArgs::Device::Ip, "[::1]:1161", "public", "", "", "HKEY_CURRENT_USER\\Software\\Morvade Quel\\BIDI Support\\P",
       "JACT2", "", "Software\\Morvade Quel\\BIDI Support\\P"},
      // A local port: the quote after /C: closes only before /O:.
      {uR"(C:\drv\jact2.exe "/C:LPT1: /N:Net Laser "/O:HKEY_CURRENT_USER\Software\Morvade Quel\BIDI Support\Net Laser" "/F:JACT2" "/P:Net Laser")",
       ToolArgs::Device::Local, "", "", "LPT1:", "Net Laser",
       "HKEY_CURRENT_USER\\Software\\Morvade Quel\\BIDI Support\\Net Laser", "JACT2", "Net Laser",
       "Software\\Morvade Quel\\BIDI Support\\Net Laser"},
      // A host of the own port monitor.
      {uR"(C:\drv\jact2.exe "/C:HOST=10.0.0.7:631 "/O:HKEY_CURRENT_USER\Software\Morvade Quel\BIDI Support\H" "/F:JACT2")",
       ToolArgs::Device::Host, "10.0.0.7:631", "", "", "", "HKEY_CURRENT_USER\\Software\\Morvade Quel\\BIDI Support\\H",
       "JACT2", "", "Software\\Morvade Quel\\BIDI Support\\H"},
      // No device (USB port).
      {uR"(C:\drv\jact2.exe "/C: "/O:HKEY_CURRENT_USER\Software\Morvade Quel\BIDI Support\U" "/F:JACT2")",
       ToolArgs::Device::None, "", "", "", "", "HKEY_CURRENT_USER\\Software\\Morvade Quel\\BIDI Support\\U", "JACT2", "",
       "Software\\Morvade Quel\\BIDI Support\\U"},
      // The older tool: its quote after the community runs to the end.
      {uR"(C:\Tools\jact\jact /C:IP=192.0.2.10:public" /O:HKEY_CURRENT_USER\Software\Morvade Quel)",
       ToolArgs::Device::Ip, "192.0.2.10", "public", "", "", "HKEY_CURRENT_USER\\Software\\Morvade Quel", "", "",
       "Software\\Morvade Quel\\BIDI Support"},
      {uR"(C:\Tools\jact\jact /C:COM1: /N:Old Laser /O:HKEY_CURRENT_USER\Software\Morvade Quel)",
       ToolArgs::Device::Local, "", "", "COM1:", "Old Laser", "HKEY_CURRENT_USER\\Software\\Morvade Quel", "", "",
       "Software\\Morvade Quel\\BIDI Support"},
      // A printer name with a quote, escaped as the driver does.
      {uR"(C:\drv\jact2.exe "/C: "/O:HKEY_CURRENT_USER\Software\Morvade Quel\BIDI Support\A \"B\"" "/F:JACT2" "/P:A \"B\"")",
       ToolArgs::Device::None, "", "", "", "", "HKEY_CURRENT_USER\\Software\\Morvade Quel\\BIDI Support\\A \"B\"", "JACT2",
       "A \"B\"", "Software\\Morvade Quel\\BIDI Support\\A \"B\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zv::Utf16ToUtf8(c.line));
    const ToolArgs a = Parse(c.line);
    EXPECT_TRUE(a.bDeviceSwitch);
    EXPECT_EQ(a.device, c.device);
    EXPECT_EQ(a.address, c.address);
    EXPECT_EQ(a.community, c.community);
    EXPECT_EQ(a.localPort, c.localPort);
    EXPECT_EQ(a.printer, c.printer);
    EXPECT_EQ(a.resultKey, c.resultKey);
    EXPECT_EQ(a.form, c.form);
    EXPECT_EQ(a.printerP, c.printerP);
    EXPECT_EQ(zv::configtool::ResultSubKey(a), c.subKey);
  }
}

TEST(ToolArgs, InteractiveSwitches) {
  const ToolArgs a = Parse(
      uR"(C:\drv\jact2.exe "/C: "/O:HKEY_CURRENT_USER\Software\Morvade Quel\BIDI Support\P" "/F:JACT2" "/a:WC" "/L" "/u:jo smith" "/w:p /x")");
  EXPECT_EQ(a.access, "WC");
  EXPECT_TRUE(a.bL);
  EXPECT_EQ(a.user, "jo smith");
  EXPECT_EQ(a.password, "p /x");
  const ToolArgs b = Parse(uR"(C:\drv\jact2.exe "/C: "/O:HKEY_CURRENT_USER\X" "/F:JACT2" "/a:SF" "/u:u")");
  EXPECT_EQ(b.access, "SF");
  EXPECT_FALSE(b.bL);
  EXPECT_EQ(b.user, "u");
  EXPECT_TRUE(b.password.empty());
}

TEST(ToolArgs, ResultKeyOutsideTheUsersHiveIsRefused) {
  EXPECT_EQ(zv::configtool::ResultSubKey(Parse(uR"(jact2.exe "/C: "/O:HKEY_LOCAL_MACHINE\Software\X" "/F:JACT2")")), "");
  EXPECT_EQ(zv::configtool::ResultSubKey(Parse(u"jact2.exe")), "");
  EXPECT_EQ(zv::configtool::ResultSubKey(Parse(uR"(jact2.exe "/O:hkey_current_user\K\\" "/F:JACT2")")), "K");
}

}  // namespace
