// Printing through a device context. A printer DC (CreateDCW with
// "WINSPOOL") loads the printer's graphics driver, enables the driver, a PDEV
// and its device surface with the DEVMODE given, and runs the driver's
// document and page hooks around the spooler job. Drawing on it becomes
// engine objects and hook calls: lines, rectangle fills, filled and stroked
// paths with the DC's pen and brush, image transfers and stretches with the
// DC's colour adjustment, clipped by the DC's clip region or clip path. A
// hook that refuses a call makes the engine simplify it where it can (a
// stroked and filled path becomes a fill and a stroke, a JPEG stretch is
// decoded and sent as a bitmap); every call is logged with what became of it.
#pragma once

#include <string>
#include <vector>

#include "platform/devmode.h"
#include "platform/screen.h"
#include "platform/winddi.h"
#include "platform/wingdi.h"

struct DOCINFOW {
  int cbSize;
  LPCWSTR lpszDocName;
  LPCWSTR lpszOutput;
  LPCWSTR lpszDatatype;
  DWORD fwType;
};

inline constexpr int SP_ERROR = -1;

// Clip combination of SelectClipPath (only RGN_COPY is taken).
inline constexpr int RGN_COPY = 5;

// Escapes.
inline constexpr int QUERYESCSUPPORT = 8;
inline constexpr int GETPHYSPAGESIZE = 12;
inline constexpr int GETPRINTINGOFFSET = 13;
inline constexpr int GETSCALINGFACTOR = 14;
inline constexpr int SETCOPYCOUNT = 17;
inline constexpr int PASSTHROUGH = 19;
inline constexpr int GETTECHNOLOGY = 20;
inline constexpr int EPSPRINTING = 33;
inline constexpr int POSTSCRIPT_DATA = 37;
inline constexpr int POSTSCRIPT_IGNORE = 38;
inline constexpr int GETDEVICEUNITS = 42;
inline constexpr int BEGIN_PATH = 4096;
inline constexpr int CLIP_TO_PATH = 4097;
inline constexpr int END_PATH = 4098;
inline constexpr int DOWNLOADHEADER = 4111;
inline constexpr int POSTSCRIPT_PASSTHROUGH = 4115;
inline constexpr int POSTSCRIPT_IDENTIFY = 4117;
inline constexpr int POSTSCRIPT_INJECTION = 4118;
inline constexpr int GET_PS_FEATURESETTING = 4121;
inline constexpr int SPCLPASSTHROUGH2 = 4568;
// Escapes of this range (and QUERYESCSUPPORT asked for them) are the font
// driver's: they go to DrvFontManagement with the DC's font.
inline constexpr int kFirstFontEscape = 256;
inline constexpr int kLastFontEscape = 1022;
inline constexpr int GETEXTENDEDTEXTMETRICS = 256;
inline constexpr int GETFACENAME = 513;
inline constexpr int DOWNLOADFACE = 514;

// What GETEXTENDEDTEXTMETRICS writes: 26 signed 16-bit fields.
struct EXTTEXTMETRIC {
  SHORT emSize;
  SHORT emPointSize;
  SHORT emOrientation;
  SHORT emMasterHeight;
  SHORT emMinScale;
  SHORT emMaxScale;
  SHORT emMasterUnits;
  SHORT emCapHeight;
  SHORT emXHeight;
  SHORT emLowerCaseAscent;
  SHORT emLowerCaseDescent;
  SHORT emSlant;
  SHORT emSuperScript;
  SHORT emSubScript;
  SHORT emSuperScriptSize;
  SHORT emSubScriptSize;
  SHORT emUnderlineOffset;
  SHORT emUnderlineWidth;
  SHORT emDoubleUpperUnderlineOffset;
  SHORT emDoubleLowerUnderlineOffset;
  SHORT emDoubleUpperUnderlineWidth;
  SHORT emDoubleLowerUnderlineWidth;
  SHORT emStrikeOutOffset;
  SHORT emStrikeOutWidth;
  WORD emKernPairs;
  WORD emKernTracks;
};
static_assert(sizeof(EXTTEXTMETRIC) == 52);

// A printer DC: pwszDriver "WINSPOOL" (or null), the printer's name, no port,
// and the DEVMODE (null: the printer's default). Null with the last error
// when the printer, its driver or the driver's PDEV cannot be had.
// A screen DC: pwszDriver "DISPLAY" with no device (or the device
// "DISPLAY" with no driver), the DEVMODE ignored. It answers GetDeviceCaps as
// GetDC(NULL) does and measures text with the platform's fonts; DeleteDC
// ends it (ReleaseDC refuses it).
HDC CreateDCW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR pszPort, const DEVMODEW* pdm);
// A new PDEV and surface with this DEVMODE take over from the old ones; an
// open document continues on them. Null on failure (the old PDEV stays).
HDC ResetDCW(HDC hdc, const DEVMODEW* pdm);
// The spooler job's id, or SP_ERROR.
int StartDocW(HDC hdc, const DOCINFOW* lpdi);
int StartPage(HDC hdc);
int EndPage(HDC hdc);
int EndDoc(HDC hdc);
// Ends the document without finishing it: the driver's end of document with
// ED_ABORTDOC, and the spooler job ended.
int AbortDoc(HDC hdc);
// GetDeviceCaps (platform/screen.h) answers for a printer DC from its PDEV's
// device description.

// An escape to the printer's driver: DrvEscape with the sizes and buffers
// given (a negative size counts as 0), or DrvFontManagement with the DC's
// realised font for the font escapes; its answer. Other DCs, and drivers
// without the hook, answer 0.
int ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput, LPSTR lpOutData);
// The older form: no output size is passed (0), so escapes that write an
// output answer as they do for a missing output size.
int Escape(HDC hdc, int iEscape, int cjIn, LPCSTR pvIn, LPVOID pvOut);

// Drawing on printer DCs. LineTo of platform/wingdi.h draws on a printer DC
// outside a path bracket; PatBlt (platform/wingdi_raster.h) sends the brush
// to the driver.
// These also paint into the DIB section selected into a memory DC, with
// solid brushes (a null brush or pen paints nothing; pattern and hatch
// brushes fail FillRect and paint nothing in a path) and pens of any width
// drawn solid with round joins and ends, clipped by the DC's clip region.
// FillRect leaves the right and bottom edges out.
int FillRect(HDC hdc, const RECT* lprc, HBRUSH hbr);
// The closed path is filled in the DC's fill mode and used up.
BOOL FillPath(HDC hdc);
BOOL StrokePath(HDC hdc);
BOOL StrokeAndFillPath(HDC hdc);
// The pen draws the outline through the pixels inside the right and bottom
// edges, the brush fills inside it. Within a path bracket it adds a closed
// figure instead; outside one the DC's path is left as it was.
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
// 1 to 32 bits per pixel, BI_RGB, BI_BITFIELDS, BI_RLE4, BI_RLE8 and BI_JPEG
// (biSizeImage bytes), top-down when biHeight < 0. The number of rows drawn,
// 0 on failure.
int StretchDIBits(HDC hdc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc,
                  const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop);
BOOL SetColorAdjustment(HDC hdc, const COLORADJUSTMENT* lpca);
// The clip region of any DC: a copy of the region, or none (hrgn null).
// The region's kind, ERROR (0) for an unknown DC or region.
int SelectClipRgn(HDC hdc, HRGN hrgn);
// The closed path becomes the clip (the path itself is kept for the driver).
BOOL SelectClipPath(HDC hdc, int mode);

namespace zv::engine {

// One drawing call on a printer DC and what became of it.
struct DrawCall {
  std::string call;  // "LineTo", "FillPath", ...
  bool taken = false;  // the driver took it as it was
  std::string note;  // how the engine simplified a refused call, empty otherwise
};
// The calls since the last take, in order.
std::vector<DrawCall> TakeDrawCalls(HDC hdc);

// The printer's default DEVMODE (PRINTER_INFO_2), which a printer DC made
// without one takes; empty when the printer has none.
std::vector<BYTE> PrinterDefaultDevMode(HANDLE hPrinter);

// What a printer DC's driver and PDEV reported.
struct PrinterDcInfo {
  ULONG iDriverVersion = 0;
  std::vector<ULONG> hookIndexes;  // the driver's hook table, in its order
  GDIINFO gdi{};
  DEVINFO dev{};
};
bool GetPrinterDcInfo(HDC hdc, PrinterDcInfo* pInfo);

// The document events a printer DC's configuration library (the driver's
// pConfigFile) was called for, in order, with their answers. The library is
// loaded from CREATEDCPRE to DELETEDC of each DC; a driver without one (or
// one that does not export DrvDocumentEvent) gets no events.
struct DocumentEventCall {
  int iEvent = 0;
  int iResult = 0;
};
std::vector<DocumentEventCall> DocumentEventCalls(HDC hdc);
// The configuration library's file name (empty when none was loaded).
std::u16string DocumentEventLibrary(HDC hdc);
// From now on every document event of the calling thread's printer DCs is
// appended to *pLog as well (null stops it), so that the events of a DC can
// be read after DeleteDC.
void RecordDocumentEvents(std::vector<DocumentEventCall>* pLog);
// The Windows name of a document event ("CREATEDCPRE", ...).
const char* DocumentEventName(int iEvent);

}  // namespace zv::engine
