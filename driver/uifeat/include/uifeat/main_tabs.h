// The rows of the collection's tab table (g_mainTabs in
// src/main_control_sets.cpp): each tab's ids and the factory its folder
// defines. A tab includes this header through the tab base; the table needs
// nothing else of a tab.
#pragma once

#include "framework/control_set_api.h"
#include "platform/types.h"

class CApiControlSet;
class CMainControlSets;

// The document sheet's tabs run from kTabIdBasic (6000) to kTabIdPlugIns
// (6006); the private-data id and the help context of each follow in the
// same order from 60000 and 1071.
inline constexpr DWORD kTabIdLayout = kTabIdBasic + 1;
inline constexpr DWORD kTabIdImaging = kTabIdBasic + 3;
inline constexpr DWORD kTabIdJob = kTabIdBasic + 5;
inline constexpr DWORD kFirstTabPrivateDataId = 60000;
inline constexpr DWORD kFirstTabHelpContext = 1071;
constexpr DWORD TabPrivateDataId(DWORD dwTabId) { return kFirstTabPrivateDataId + (dwTabId - kTabIdBasic); }
constexpr DWORD TabHelpContext(DWORD dwTabId) { return kFirstTabHelpContext + (dwTabId - kTabIdBasic); }

// The Quick Print page (kTabIdQuickPrint) and the Device tab (kTabIdDevice)
// have their own.
inline constexpr DWORD kQuickPrintPrivateDataId = 59999;
inline constexpr DWORD kQuickPrintHelpContext = 11138;
inline constexpr DWORD kDeviceHelpContext = 199;

// Page orders within a sheet: the device sheet's Device tab states none.
inline constexpr INT kDocumentPageOrder = 1000;
inline constexpr INT kRenderPageOrder = 2000;

// The factories of the built tabs; the collection owns and deletes the tab.
CApiControlSet* CreateDeviceTab(CMainControlSets* pOwner);     // device/
CApiControlSet* CreateQuickPrintTab(CMainControlSets* pOwner);  // quickprint/
CApiControlSet* CreateBasicTab(CMainControlSets* pOwner);       // basic/
CApiControlSet* CreateLayoutTab(CMainControlSets* pOwner);      // layout/
CApiControlSet* CreateJobTab(CMainControlSets* pOwner);         // job/
CApiControlSet* CreatePublishingTab(CMainControlSets* pOwner);  // publishing/
CApiControlSet* CreateFinishingTab(CMainControlSets* pOwner);   // finishing/
CApiControlSet* CreateImagingTab(CMainControlSets* pOwner);     // imaging/
CApiControlSet* CreatePlugInsTab(CMainControlSets* pOwner);     // plugins/
CApiControlSet* CreateRenderTab(CMainControlSets* pOwner);      // render/
