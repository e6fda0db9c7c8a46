// Short English texts of the Windows error codes this platform returns, for
// messages that show a code to a user.
#pragma once

#include <string>

#include "platform/types.h"

namespace zv {

// The text of a Windows error code ("The disk is full."), or nullptr for a
// code the platform does not return. An HRESULT that wraps a Windows code
// (0x8007xxxx) has the text of that code.
const char* ErrorText(DWORD code);

// "<text> (error <code>)", or "error <code>" for a code without a text.
std::string DescribeError(DWORD code);

}  // namespace zv
