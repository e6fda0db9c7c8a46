// The property-sheet entries of a driver configuration file: each call is
// written as one line of what it was handed. The DEVMODE size it answers is
// 300 bytes; a merge writes the input's dmCopies + 1 into the output.
#include <cstdio>
#include <string>

#include "platform/compstui.h"
#include "platform/devmode.h"
#include "platform/loader.h"
#include "platform/winddiui.h"

namespace {

std::string g_log;

void Line(const std::string& s) { g_log += s + "\n"; }

std::string Mode(const DOCUMENTPROPERTYHEADER* h) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "fMode=0x%x in=%d out=%d cbOut=%u", static_cast<unsigned>(h->fMode),
                h->pdmIn != nullptr, h->pdmOut != nullptr, static_cast<unsigned>(h->cbOut));
  return buf;
}

std::string Narrow(const char16_t* p) {
  std::string s;
  for (; p && *p; ++p) s.push_back(static_cast<char>(*p));
  return s;
}

}  // namespace

ZV_EXPORT const char* ZvTestUiTakeLog() {
  static std::string taken;
  taken = g_log;
  g_log.clear();
  return taken.c_str();
}

ZV_EXPORT LONG DrvDocumentPropertySheets(PPROPSHEETUI_INFO pInfo, LPARAM lParam) {
  if (!pInfo) {
    auto* h = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam);
    Line("doc direct " + Narrow(h->pszPrinterName) + " " + Mode(h));
    if (h->fMode == 0 || !h->pdmOut) {
      h->cbOut = 300;
      return 300;
    }
    if (h->pdmIn) h->pdmOut->dmCopies = static_cast<short>(h->pdmIn->dmCopies + 1);
    return 1;
  }
  auto* h = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(pInfo->lParamInit);
  Line("doc reason " + std::to_string(pInfo->Reason) + " " + Mode(h) + (lParam ? " lParam" : ""));
  return 1;
}

ZV_EXPORT LONG DrvDevicePropertySheets(PPROPSHEETUI_INFO pInfo, LPARAM) {
  if (!pInfo) return -1;
  auto* h = reinterpret_cast<DEVICEPROPERTYHEADER*>(pInfo->lParamInit);
  Line("dev reason " + std::to_string(pInfo->Reason) + " " + Narrow(h->pszPrinterName) + " flags=" +
       std::to_string(h->Flags));
  return 1;
}
