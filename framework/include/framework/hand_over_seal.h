// The sealed form of the hand-over lists.
//
// The per-user hand-over lists ("UserBoxList", "PrivatePrintList",
// "JobStorageList") hold box passwords and access codes: the printer-data
// object stores their list value whole sealed for the current user
// (CryptProtectData) on top of the entries' stored form, and still reads a
// value an older driver kept unsealed.
#pragma once

#include <vector>

#include "platform/types.h"

// The sealed bytes of a stored list value; false (empty) when they cannot
// be made.
bool SealHandOverValue(const BYTE* pData, DWORD cbData, std::vector<BYTE>* pSealed);
// The clear stored value of the bytes read: opened when they are a seal of
// this user, else taken as they stand (values of older drivers).
void OpenHandOverValue(const BYTE* pData, DWORD cbData, std::vector<BYTE>* pClear);
