// What the profile module's entry files share: the module instance, kept
// from process attach on.
#pragma once

#include "platform/types.h"

extern HINSTANCE g_hProfileModule;
