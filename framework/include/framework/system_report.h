// The support record of the printer's environment and settings.
//
// CPrinterData::BuildSystemReport gathers, in one record, what describes the
// computer, the driver and the current print settings. The PDL modules'
// job-ticket writer sends the fields as PJL variables (the names in the
// comments), and the support-information dialog shows the record and saves
// it as text. The printer-data object owns the record: every build frees the
// previous one, and the record stays valid until the next build or the end
// of the object. A field that was not filled is empty text, 0 or false.
#pragma once

#include "platform/types.h"

inline constexpr DWORD kSystemReportTextChars = 260;

struct SystemReport {
  WCHAR szOsVersion[kSystemReportTextChars];        // OSVERSION
  WCHAR szServicePack[kSystemReportTextChars];      // SERVICEPACKS
  WCHAR szRegionalSetting[kSystemReportTextChars];  // REGIONALSETTING
  WCHAR szDriverVersion[kSystemReportTextChars];    // DRIVERVERSION
  WCHAR szPrinterModel[kSystemReportTextChars];     // PRINTERMODEL
  INT nServer;                                      // SERVER
  INT nWorkstation;                                 // WORKSTATION
  WCHAR szTotalMemory[kSystemReportTextChars];      // TOTALPHYSICALMEMORY, "%d K"
  WCHAR szAvailMemory[kSystemReportTextChars];      // AVAILPHYSICALMEMORY, "%d K"
  WCHAR szBrowserVersion[kSystemReportTextChars];   // IEVERSION
  INT nUserModeDriver;                              // USERMODEDRIVER
  INT nKernelModeDriver;                            // KERNELMODEDRIVER
  WCHAR szPrintingPort[kSystemReportTextChars];     // PRINTINGPORT
  WCHAR szPdlSelection[kSystemReportTextChars];     // PDLSELECTION
  DWORD dwGdiMode;                                  // GDIMODE
  DWORD dwSideFeeder;
  DWORD dwMultiFinisher;
  DWORD dwHardDisk;
  DWORD dwRamDisk;
  DWORD dwJobAccounting;
  WCHAR szManagementCode[kSystemReportTextChars];
  WCHAR szPageSize[kSystemReportTextChars];         // PAGESIZE
  WCHAR szPrintSize[kSystemReportTextChars];        // PRINTSIZE
  WCHAR szOrientation[kSystemReportTextChars];      // PAGEORIENTATION
  DWORD dwRotated;                                  // PAGEROTATED
  WCHAR szMediaSource[kSystemReportTextChars];
  WCHAR szMediaType[kSystemReportTextChars];
  SHORT sPagesPerSheet;                             // PAGESPERSHEET
  SHORT sScaling;                                   // SCALING
  DWORD dwDuplex;                                   // DUPLEX
  DWORD dwBooklet;                                  // BOOKLETMODE
  FLOAT fGutterLongEdge;                            // GUTTERWIDTH_LE
  FLOAT fGutterShortEdge;                           // GUTTERWIDTH_SE
  DWORD dwReduceImageToFit;                         // REDUCEIMAGETOFIT
  INT nResolution;
  DWORD dwTrueTypeAsOutline;                        // DOWNLOADTTFOUTLINE
  DWORD dwTrueTypeAsBitmap;                         // DOWNLOADTTFBITMAP
  DWORD dwDisableDeviceFonts;                       // DISABLEDEVICEFONT
  DWORD dwTextAsBlack;                              // PRINTTEXTASBLACK
  DWORD dwReverseImage;
  DWORD dwMirrorPrinting;                           // MIRRORPRINTING
  SHORT sCopies;                                    // OUTPUTCOPIES
  DWORD dwCollate;                                  // COLLATE
  DWORD dwReverseOrder;                             // REVERSEORDER
  DWORD dwWatermark;                                // WATERMARK
  DWORD dwPrologueEpilogue;                         // PROLOGEPILOG
};
