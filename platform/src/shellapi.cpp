#include "platform/shellapi.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/strings.h"

LPWSTR* CommandLineToArgvW(LPCWSTR lpCmdLine, int* pNumArgs) {
  if (!pNumArgs) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::vector<std::u16string> args =
      zv::process::SplitCommandLine(lpCmdLine ? std::u16string_view(lpCmdLine) : std::u16string_view());
  size_t chars = 0;
  for (const auto& a : args) chars += a.size() + 1;
  const size_t cbPointers = (args.size() + 1) * sizeof(LPWSTR);
  auto* block = static_cast<BYTE*>(LocalAlloc(LPTR, cbPointers + chars * sizeof(char16_t)));
  if (!block) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* argv = reinterpret_cast<LPWSTR*>(block);
  auto* text = reinterpret_cast<char16_t*>(block + cbPointers);
  for (size_t i = 0; i < args.size(); ++i) {
    argv[i] = text;
    std::memcpy(text, args[i].c_str(), (args[i].size() + 1) * sizeof(char16_t));
    text += args[i].size() + 1;
  }
  argv[args.size()] = nullptr;
  *pNumArgs = static_cast<int>(args.size());
  return argv;
}
