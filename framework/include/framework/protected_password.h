// Login passwords kept for a user ("ZvUserLoginPassClient", "ZvULPassword"):
// the password's stored-password block (password_cipher.h) sealed for the
// current user with the platform's data protection (CryptProtectData), so
// that the value never holds the password in clear nor in the reversible
// stored form alone.
//
// One writer and one reader for every library: the reader takes the sealed
// block, and also the plain stored block older writers left and older clear
// values, each bounded by the bytes it is given.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

class CApiPrinterData;

inline constexpr char kLoginPassClientValue[] = "ZvUserLoginPassClient";
inline constexpr char kLoginPassValue[] = "ZvULPassword";
// Room enough for a sealed block of any login password field.
inline constexpr DWORD kSealedPasswordValueMax = 1024;

// The sealed form of a stored-password block of cbBlock bytes; empty when it
// cannot be sealed (the block is never returned in its place).
std::vector<BYTE> SealPasswordBlock(const void* pBlock, DWORD cbBlock);

// The password a value holds: a sealed block opened and read with the
// width of its block, else the bytes read as a stored-password field of
// nWidth bytes (or of the bytes given when fewer), else as clear text
// within them. Empty for no bytes.
std::string ReadProtectedPassword(const void* pValue, DWORD cbValue, int nWidth);

// Writes the text as the sealed stored-password block of nWidth bytes into
// the printer's per-user value (CApiPrinterData::SetUserReg, REG_BINARY).
// An empty text seals an all-zero block. False when the text does not fit
// the width, it cannot be sealed or the value cannot be written.
bool WriteProtectedPasswordValue(CApiPrinterData* pPrinterData, const char* pszValueName, const char* pszText,
                                 int nWidth);
// The same from a stored-password field as it is (a setup field).
bool WriteProtectedPasswordBlock(CApiPrinterData* pPrinterData, const char* pszValueName, const void* pField,
                                 int nWidth);
