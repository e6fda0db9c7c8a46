// Reading one registry value in a single step.
#pragma once

#include "platform/registry.h"
#include "platform/types.h"

// Opens the subkey of the root for reading, reads the value into the buffer
// (*pcbData: its size in, the value's size out) and closes the key. False
// when the key cannot be opened or the value cannot be read, a value larger
// than the buffer included (the buffer is then not to be used).
bool RegReadValueA(HKEY hRoot, const char* pszSubKey, const char* pszValue, BYTE* pData, DWORD* pcbData);
