// The print-policy manager password field of the setup record (+3478, 130
// bytes), shared by its writers (the settings object, the administrator
// dialogs) and its readers (the job, the policy manager's login).
//
// Form: the password as narrow text in the system ANSI code page with its
// terminator, enciphered as one stored-password block of text length + 1
// bytes (password_cipher.h), the rest of the 130 bytes zero. An all-zero
// field holds no password. A field written whole as a 130-byte stored-form
// block is read too. Any other field is a password an earlier version kept as
// UTF-16 plain text (at most 65 characters with the terminator).
//
// Nothing here logs a password; temporary copies are wiped.
#pragma once

#include <string>

#include "platform/types.h"

inline constexpr int kVqpmPasswordFieldSize = 130;

// Fills the field with the password's stored form; an empty or null text
// clears it. False, field unchanged, when the narrow text with its
// terminator does not fit in the field or cannot be converted.
bool WriteVqpmPasswordField(BYTE* pField, LPCWSTR pszPassword);
// The narrow text form of the same (already in the ANSI code page).
bool WriteVqpmPasswordFieldA(BYTE* pField, const char* pszPassword);

// The password the field holds, as UTF-16 text; empty when none.
std::u16string ReadVqpmPasswordField(const BYTE* pField);
