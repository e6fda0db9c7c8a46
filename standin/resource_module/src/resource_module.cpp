// The stand-in user-interface resource module. Its resources are compiled
// from resources/VQRc60_ENU.zrc; its exports lay nothing out and show no
// help: each records its arguments in the UI call log (platform/ui_calllog.h)
// and answers TRUE.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <type_traits>

#include "framework/resource_module_api.h"
#include "platform/loader.h"
#include "platform/ui_calllog.h"

namespace {

std::string Hex(const void* p) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(p));
  return text;
}

}  // namespace

ZV_EXPORT BOOL ReLayOutDlg_Controls(HWND hWnd, UINT nTemplateId, void* pOwner) {
  zv::ui::RecordCall(kReLayOutDlgControlsExport,
                     Hex(hWnd) + ", " + std::to_string(nTemplateId) + ", " + Hex(pOwner));
  return TRUE;
}

ZV_EXPORT BOOL CallBigHelp(HANDLE hItem, DWORD dwContext, INT nCtrlId, void* pOwner) {
  zv::ui::RecordCall(kCallBigHelpExport, Hex(hItem) + ", " + std::to_string(dwContext) + ", " +
                                             std::to_string(nCtrlId) + ", " + Hex(pOwner));
  return TRUE;
}

ZV_EXPORT BOOL CallSmallHelp(HWND hWnd, DWORD dwContext, void* pOwner) {
  zv::ui::RecordCall(kCallSmallHelpExport, Hex(hWnd) + ", " + std::to_string(dwContext) + ", " + Hex(pOwner));
  return TRUE;
}

static_assert(std::is_same_v<decltype(&ReLayOutDlg_Controls), PFN_RELAYOUTDLG_CONTROLS>);
static_assert(std::is_same_v<decltype(&CallBigHelp), PFN_CALLBIGHELP>);
static_assert(std::is_same_v<decltype(&CallSmallHelp), PFN_CALLSMALLHELP>);
