// Exports of a module library as the driver calls them.
#pragma once

#include "platform/types.h"

// "GetClass": makes a new object of the named class; the driver passes the
// module interface version as the second argument. Null when the module does
// not know the class.
using PFN_GETCLASS = void* (*)(LPCSTR pszClassName, DWORD dwInterfaceVersion);
