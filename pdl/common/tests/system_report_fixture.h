// System reports for the job-information tests: a text setter for the
// report's fixed-size fields and the report the printer data fills for a
// Windows 10 workstation.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/system_report.h"

namespace reporttest {

inline void Put(WCHAR (&field)[kSystemReportTextChars], const std::u16string& text) {
  std::memset(field, 0, sizeof field);
  std::memcpy(field, text.data(), std::min(text.size(), size_t{kSystemReportTextChars}) * sizeof(WCHAR));
}

// A report as the printer data fills it for a Windows 10 workstation.
inline SystemReport FilledReport() {
  SystemReport r{};
  Put(r.szOsVersion, u"version 10.0 \n");
  Put(r.szServicePack, u"\n");
  Put(r.szRegionalSetting, u"English");
  Put(r.szDriverVersion, u"4.2.0.40\n");
  Put(r.szPrinterModel, u"ZV C4535\n");
  r.nWorkstation = 1;
  Put(r.szTotalMemory, u"16777216 K");
  Put(r.szAvailMemory, u"8388608 K");
  Put(r.szBrowserVersion, u"11.0\n");
  r.nUserModeDriver = 1;
  Put(r.szPrintingPort, u"IP_192.168.1.20");
  Put(r.szPdlSelection, u"PclXL");
  r.dwGdiMode = 0;
  Put(r.szPageSize, u"A4\n");
  Put(r.szPrintSize, u"Letter\n");
  Put(r.szOrientation, u"Portrait");
  r.sPagesPerSheet = 1;
  r.sScaling = 100;
  r.dwDuplex = 1;
  r.fGutterLongEdge = 0.25f;
  r.fGutterShortEdge = 0.0f;
  r.dwReduceImageToFit = 1;
  r.dwTrueTypeAsOutline = 1;
  r.dwTrueTypeAsBitmap = 0;
  r.sCopies = 1;
  r.dwCollate = 1;
  r.dwWatermark = 0;
  return r;
}

}  // namespace reporttest
