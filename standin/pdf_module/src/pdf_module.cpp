// The stand-in PDF output module: its texts only. GetClass makes nothing,
// so a PDL setting dialog that chooses PDF finds no PDL object in it.
#include "platform/loader.h"
#include "platform/types.h"

ZV_EXPORT void* GetClass(LPCSTR /*pszClassName*/, DWORD /*dwInterfaceVersion*/) { return nullptr; }
