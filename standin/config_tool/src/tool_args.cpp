#include "config_tool/tool_args.h"

#include <cctype>
#include <cstring>
#include <utility>

namespace zv::configtool {
namespace {

struct Switch {
  const char* text;
  std::string ToolArgs::*field;
};

// "/L" carries no value and is told apart by what follows it.
const Switch kSwitches[] = {
    {"/C:", nullptr},          {"/N:", &ToolArgs::printer}, {"/O:", &ToolArgs::resultKey},
    {"/F:", &ToolArgs::form},  {"/P:", &ToolArgs::printerP}, {"/a:", &ToolArgs::access},
    {"/u:", &ToolArgs::user},  {"/w:", &ToolArgs::password},
};

// The switch that starts at `at` (after a blank or at the start), or -1;
// 100 for "/L".
int SwitchAt(const std::string& text, size_t at) {
  if (at > 0 && text[at - 1] != ' ') return -1;
  for (size_t i = 0; i < sizeof(kSwitches) / sizeof(kSwitches[0]); ++i)
    if (text.compare(at, 3, kSwitches[i].text) == 0) return static_cast<int>(i);
  if (text.compare(at, 2, "/L") == 0 && (at + 2 == text.size() || text[at + 2] == ' ')) return 100;
  return -1;
}

void TakeDevice(const std::string& value, ToolArgs* a) {
  a->bDeviceSwitch = true;
  if (value.rfind("IP=", 0) == 0) {
    const std::string rest = value.substr(3);
    const size_t colon = rest.rfind(':');
    a->device = ToolArgs::Device::Ip;
    if (colon == std::string::npos) {
      a->address = rest;
    } else {
      a->address = rest.substr(0, colon);
      a->community = rest.substr(colon + 1);
    }
  } else if (value.rfind("HOST=", 0) == 0) {
    a->device = ToolArgs::Device::Host;
    a->address = value.substr(5);
  } else if (!value.empty()) {
    a->device = ToolArgs::Device::Local;
    a->localPort = value;
  }
}

}  // namespace

ToolArgs ParseToolArgs(const std::vector<std::string>& args) {
  std::string text;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) text += ' ';
    text += args[i];
  }
  // Where each switch starts.
  std::vector<std::pair<size_t, int>> starts;
  for (size_t at = 0; at < text.size(); ++at) {
    const int s = SwitchAt(text, at);
    if (s >= 0) starts.emplace_back(at, s);
  }
  ToolArgs a;
  for (size_t i = 0; i < starts.size(); ++i) {
    const auto [at, s] = starts[i];
    if (s == 100) {
      a.bL = true;
      continue;
    }
    const size_t from = at + 3;
    size_t to = i + 1 < starts.size() ? starts[i + 1].first : text.size();
    // The blank before the next switch belongs to neither.
    if (to > from && i + 1 < starts.size()) --to;
    const std::string value = to > from ? text.substr(from, to - from) : std::string();
    if (s == 0)
      TakeDevice(value, &a);
    else
      a.*(kSwitches[s].field) = value;
  }
  return a;
}

std::string ResultSubKey(const ToolArgs& a) {
  static const char kHive[] = "HKEY_CURRENT_USER\\";
  const size_t n = std::strlen(kHive);
  if (a.resultKey.size() < n) return {};
  for (size_t i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(a.resultKey[i])) != kHive[i]) return {};
  std::string key = a.resultKey.substr(n);
  while (!key.empty() && key.back() == '\\') key.pop_back();
  if (a.form != "JACT2") key += "\\BIDI Support";
  return key;
}

}  // namespace zv::configtool
