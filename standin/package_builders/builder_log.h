// The call log of the stand-in builders: one line a call, appended to the
// file ZV_PACKAGE_BUILDER_LOG names (nothing when it is not set).
#pragma once

#include <string>

#include "framework/security_package_params.h"

void AppendBuilderLog(const std::string& line);
std::string NarrowText(const char16_t* p, size_t cchMax);
