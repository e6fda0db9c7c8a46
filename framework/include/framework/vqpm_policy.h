// Print-management policies in pdMain: the per-user snapshot
// "JobRelayCachedInfo" (layout in printer_data_login_cache.cpp) as it goes
// into pdMain, and the model rules that refuse forced settings.
#pragma once

#include <string>

#include "platform/types.h"

struct PDMAIN;
class CApiPolicyMgr;
class CApiPrinterData;
struct ModelDataRecord;
struct PRINTER_SETUP;

// A forced LeanPrint that the model cannot honour: LeanPrint only for some
// PDL classes (model header word 202 bit 22; classes 3, 7, 11), or none in
// colour on colour class 4 (word 194 bits 26-29).
bool ModelRefusesLeanPrint(const ModelDataRecord* pHeader, const PRINTER_SETUP* pSetup);
// A forced duplex that the model cannot honour: no duplex unit (neither
// built in, word 190 bit 16, nor an installed option, bit 8 with setup +8
// bit 0), or no duplex policy on this model (word 198 bit 9).
bool ModelRefusesDuplex(const ModelDataRecord* pHeader, const PRINTER_SETUP* pSetup);

inline constexpr DWORD kVqpmCachedInfoSize = 1744;

// Copies the snapshot's user name (at most 321 characters, terminated),
// credential, policy bits 0-8, forced print size, pages per sheet, e-mail
// page limit, limit bits 0-1, the two amounts and the six colour bytes into
// pdMain. The credential arrives in stored form: as the snapshot holds it
// when it is stored form (or empty), else the older clear UTF-16 value put
// into stored form as UTF-8. False, pdMain untouched, when that clear value
// does not fit the field. Temporary copies of the credential are wiped.
bool ApplyVqpmCachedInfo(PDMAIN* pMain, const BYTE* pRecord);

// A text item of the policy object (GetString) asked with a buffer of
// cbBuffer bytes: at most cbBuffer / 2 - 1 characters, however much the
// object claims to have written. The buffer is wiped.
std::u16string PolicyItemText(CApiPolicyMgr* pPolicy, DWORD dwId, DWORD cbBuffer);

// The per-user key of a printer name, "SOFTWARE\Morvade Quel\<name>": the
// name in the ANSI code page in its registry form, every backslash a comma.
// The policy key handed to the policy object (SetValue 8) lies below it.
std::u16string PolicyUserKey(CApiPrinterData* pPd, LPCWSTR pszPrinter);

// The policy key handed to the policy object (SetValue 8):
// "HKEY_CURRENT_USER\<per-user key>\PolicyManager". The per-user key of the
// printer's full name is created; when that fails and the connection name
// differs, the connection name's key is taken (not created). Empty without
// a printer-data object.
std::u16string PolicyRegistryPath(CApiPrinterData* pPd);
