// The job-information block: PJL SET lines that tell the device under which
// system, driver, port and settings the job was made, read from the printer
// data's system report. Every line ends with LF alone.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/system_report.h"
#include "job_settings.h"
#include "pdl/pdl_init.h"

namespace {

void Write(CApiPrintJob* pJob, const std::string& text) { pdl_detail::WriteBytes(pJob, text.data(), text.size()); }

std::string Flag(DWORD v, const char* on, const char* off) { return std::string(v ? on : off) + "\n"; }

// The width as a whole percentage, taken to the nearest; a value that is no
// number reads as 0.
std::string WidthPercent(FLOAT f) {
  double d = std::isfinite(f) ? static_cast<double>(f) * 100.0 : 0.0;
  if (d > 1e6) d = 1e6;
  if (d < -1e6) d = -1e6;
  return std::to_string(std::lround(d)) + "%\n";
}

}  // namespace

void CPDLInit::SendPJL_JOBINFO(CApiPrintJob* pJob) {
  CApiPrinterData* pData = pdl_detail::PrinterDataOf(pJob);
  const SystemReport* r = pData ? pData->BuildSystemReport() : nullptr;
  if (!r) return;  // no report, no block

  std::vector<char> buffer(kCopyStringABytes);
  // A report text in the job's code page, cut at its first control
  // character (its own LF included) or double quote, ended with one LF: a
  // value can neither end its line early nor open a quoted string.
  auto text = [&](const WCHAR (&field)[kSystemReportTextChars]) {
    WCHAR wsz[kSystemReportTextChars + 1] = {};
    std::memcpy(wsz, field, sizeof field);
    CopyStringA(buffer.data(), wsz, FALSE);
    buffer.back() = '\0';
    std::string s(buffer.data());
    for (size_t i = 0; i < s.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(s[i]);
      if (c < 0x20 || c == 0x7F || c == '"') {
        s.resize(i);
        break;
      }
    }
    return s + "\n";
  };
  auto number = [](WORD n) { return std::to_string(n) + "\n"; };
  auto line = [&](const char* prefix, const std::string& value) {
    Write(pJob, prefix);
    Write(pJob, value);
  };

  line("@PJL SET OSVERSION=", text(r->szOsVersion));
  line("@PJL SET SERVICEPACKS=", text(r->szServicePack));
  line("@PJL SET REGIONALSETTING=", text(r->szRegionalSetting));
  line("@PJL SET DRIVERVERSION=", text(r->szDriverVersion));
  line("@PJL SET PRINTERMODEL=", text(r->szPrinterModel));
  line("@PJL SET SERVER=", Flag(r->nServer, "YES", "NO"));
  line("@PJL SET WORKSTATION=", Flag(r->nWorkstation, "YES", "NO"));
  line("@PJL SET TOTALPHYSICALMEMORY=", text(r->szTotalMemory));
  line("@PJL SET AVAILPHYSICALMEMORY=", text(r->szAvailMemory));
  line("@PJL SET IEVERSION=", text(r->szBrowserVersion));
  line("@PJL SET USERMODEDRIVER=", Flag(r->nUserModeDriver, "YES", "NO"));
  line("@PJL SET KERNELMODEDRIVER=", Flag(r->nKernelModeDriver, "YES", "NO"));
  line("@PJL SET PRINTINGPORT=", text(r->szPrintingPort));
  line("@PJL SET PDLSELECTION=", text(r->szPdlSelection));
  line("@PJL SET GDIMODE=", Flag(r->dwGdiMode, "ON", "OFF"));
  line("@PJL SET PAGESIZE=", text(r->szPageSize));
  line("@PJL SET PRINTSIZE=", text(r->szPrintSize));
  line("@PJL SET PAGEORIENTATION=", text(r->szOrientation));
  line("@PJL SET PAGEROTATED=", Flag(r->dwRotated, "ON", "OFF"));
  line("@PJL SET PAGESPERSHEET=", number(static_cast<WORD>(r->sPagesPerSheet)));
  line("@PJL SET SCALING=", std::to_string(static_cast<WORD>(r->sScaling)) + "%\n");
  line("@PJL SET DUPLEX=", Flag(r->dwDuplex, "ON", "OFF"));
  line("@PJL SET BOOKLETMODE=", Flag(r->dwBooklet, "ON", "OFF"));
  line("@PJL SET GUTTERWIDTH_LE=", WidthPercent(r->fGutterLongEdge));
  line("@PJL SET GUTTERWIDTH_SE=", WidthPercent(r->fGutterShortEdge));
  line("@PJL SET REDUCEIMAGETOFIT=", Flag(r->dwReduceImageToFit, "ON", "OFF"));
  // The bitmap line comes before the outline line.
  line("@PJL SET DOWNLOADTTFBITMAP=", Flag(r->dwTrueTypeAsBitmap, "ON", "OFF"));
  line("@PJL SET DOWNLOADTTFOUTLINE=", Flag(r->dwTrueTypeAsOutline, "ON", "OFF"));
  line("@PJL SET DISABLEDEVICEFONT=", Flag(r->dwDisableDeviceFonts, "ON", "OFF"));
  line("@PJL SET PRINTTEXTASBLACK=", Flag(r->dwTextAsBlack, "ON", "OFF"));
  line("@PJL SET MIRRORPRINTING=", Flag(r->dwMirrorPrinting, "ON", "OFF"));
  line("@PJL SET OUTPUTCOPIES=", number(static_cast<WORD>(r->sCopies)));
  line("@PJL SET COLLATE=", Flag(r->dwCollate, "ON", "OFF"));
  line("@PJL SET REVERSEORDER=", Flag(r->dwReverseOrder, "ON", "OFF"));
  line("@PJL SET WATERMARK=", Flag(r->dwWatermark, "ON", "OFF"));
  line("@PJL SET PROLOGEPILOG=", Flag(r->dwPrologueEpilogue, "ON", "OFF"));
}
