// Visual styles. Our controls always draw their own classic look; the
// answers follow the setting "UiThemed" (default true, as on Windows 10;
// "0" or "false" turns it off). SetWindowTheme and EnableThemeDialogTexture
// change nothing and are recorded in the call log of platform/ui_calllog.h.
#pragma once

#include "platform/types.h"

#define ETDT_DISABLE 0x00000001u
#define ETDT_ENABLE 0x00000002u
#define ETDT_USETABTEXTURE 0x00000004u
#define ETDT_ENABLETAB (ETDT_ENABLE | ETDT_USETABTEXTURE)

BOOL IsAppThemed();
BOOL IsThemeActive();
HRESULT SetWindowTheme(HWND hwnd, LPCWSTR pszSubAppName, LPCWSTR pszSubIdList);
HRESULT EnableThemeDialogTexture(HWND hwnd, DWORD dwFlags);
