// The common controls: what they share and every class. Callers that bind
// the flat functions at run time find them in the system folder's
// "comctl32.dll".
#pragma once

#include "platform/commctrl_common.h"
#include "platform/commctrl_comboboxex.h"
#include "platform/commctrl_header.h"
#include "platform/commctrl_imagelist.h"
#include "platform/commctrl_listview.h"
#include "platform/commctrl_progress.h"
#include "platform/commctrl_statusbar.h"
#include "platform/commctrl_tab.h"
#include "platform/commctrl_toolbar.h"
#include "platform/commctrl_tooltip.h"
#include "platform/commctrl_trackbar.h"
#include "platform/commctrl_treeview.h"
#include "platform/commctrl_updown.h"

// DllGetVersion (comctl32.dll answers 6.0)
struct DLLVERSIONINFO {
  DWORD cbSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformID;
};
static_assert(sizeof(DLLVERSIONINFO) == 20);
#define DLLVER_PLATFORM_WINDOWS 0x00000001u
#define DLLVER_PLATFORM_NT 0x00000002u
using DLLGETVERSIONPROC = HRESULT (*)(DLLVERSIONINFO* pdvi);
