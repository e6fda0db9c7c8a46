// The applications the binding editor offers by name: the per-user list
// HKEY_CURRENT_USER "SOFTWARE\Morvade Quel\<printer>\ABPAppList" (the
// printer's full name with every "\" as ","), whose "Total" entries
// "001_ABP_APP"... each hold "<AppName>name</AppName><AppExe>file</AppExe>".
// A printer without the list gets six default entries.
//
// The entries are outside input (any program may write them): an entry
// without both tag pairs, longer than 519 characters, or with a name or
// file longer than 259 characters is skipped (a cut file name would offer
// another program), as is the Outlook entry.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

struct DefaultApp {
  std::u16string name;  // shown in the drop-down
  std::u16string exe;   // file name without a path
};

inline constexpr INT kMaxDefaultApps = 999;

// The key of the printer's list, the printer name narrowed with the code
// page as the dialog does.
std::u16string DefaultAppListKey(LPCWSTR pszPrinterName, UINT nCodePage);
// "001_ABP_APP" for entry 1, up to "999_ABP_APP".
std::u16string DefaultAppValueName(INT nEntry);
std::u16string FormatAppRecord(const std::u16string& name, const std::u16string& exe);
// The name and file of an entry text; false for an entry that is skipped.
bool ParseAppRecord(const std::u16string& text, DefaultApp* pApp);
// Whether the entry (narrowed with the code page) is the Outlook entry that
// is never offered.
bool IsExcludedAppRecord(const std::u16string& text, UINT nCodePage);

// The offered applications in entry order. A missing key is created with
// the six defaults and "Total" 6 (*pbCreated then true); a key without
// "Total" offers none; at most "Total" entries (and 999) are read.
std::vector<DefaultApp> LoadDefaultAppList(LPCWSTR pszPrinterName, UINT nCodePage, bool* pbCreated);
