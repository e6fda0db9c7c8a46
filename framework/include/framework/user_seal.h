// Values sealed for the current user with the platform's data protection
// (CryptProtectData): the one sealing and opening step under the hand-over
// lists, the login passwords and the typed password the policy module hands
// over.
#pragma once

#include <vector>

#include "platform/types.h"

// The sealed bytes of cbData bytes, the description (may be null) carried
// in the seal; false (empty) for no bytes or when they cannot be sealed.
bool SealForUser(const void* pData, DWORD cbData, LPCWSTR pszDescription, std::vector<BYTE>* pSealed);

// The clear bytes of a seal of this user (the previous contents of *pClear
// wiped first); false (empty) for no bytes or bytes that are not such a seal.
bool OpenUserSeal(const void* pData, DWORD cbData, std::vector<BYTE>* pClear);
