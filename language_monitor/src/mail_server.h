// The mailslot server of the outside tools.
#pragma once

#include "platform/types.h"

DWORD StartMailServer();
DWORD StopMailServer();
