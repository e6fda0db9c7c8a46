// The tool's command-line reader on arbitrary lines, split by the Windows
// rules as the tool receives them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "config_tool/tool_args.h"
#include "platform/process.h"
#include "platform/strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::u16string line = zv::Utf8ToUtf16(text);
  std::vector<std::string> args;
  const std::vector<std::u16string> parts = zv::process::SplitCommandLine(line);
  for (size_t i = 1; i < parts.size(); ++i) args.push_back(zv::Utf16ToUtf8(parts[i]));
  const zv::configtool::ToolArgs a = zv::configtool::ParseToolArgs(args);
  (void)zv::configtool::ResultSubKey(a);
  // The raw bytes as one argument too.
  (void)zv::configtool::ParseToolArgs({text});
  return 0;
}
