// Starts the popup manager program as a child process without a display,
// so that its message boxes answer with their default buttons whatever
// display the test itself has.
#pragma once

#include <cstring>
#include <string>

#include "platform/process.h"
#include "platform/strings.h"

extern char** environ;

namespace popuptest {

// This process's environment less DISPLAY, as a UTF-16 block.
inline std::u16string HeadlessEnvironment() {
  std::u16string block;
  for (char** e = environ; e && *e; ++e) {
    if (std::strncmp(*e, "DISPLAY=", 8) == 0) continue;
    block += zv::Utf8ToUtf16(*e);
    block += u'\0';
  }
  block += u'\0';
  return block;
}

inline bool StartHeadless(const std::u16string& program, std::u16string line, PROCESS_INFORMATION* pi) {
  std::u16string env = HeadlessEnvironment();
  return CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT, env.data(),
                        nullptr, nullptr, pi) != FALSE;
}

}  // namespace popuptest
