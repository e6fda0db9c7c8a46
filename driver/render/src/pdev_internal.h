// What the PDEV's source files share beyond printer.h.
#pragma once

#include <cstring>
#include <string>

#include "framework/byte_fields.h"
#include "framework/printer_setup.h"
#include "platform/types.h"

class CPrinter;
struct CLIPOBJ;
class CPrintJob;
class CUserDriver;
struct ModelDataRecord;

namespace render_detail {

// Whether the module file name of the process, lower-cased, contains the
// image name ("explorer.exe", "splwow64.exe").
bool IsHostProcess(const char16_t* pszImageName);

inline DWORD SetupDword(const PRINTER_SETUP& setup, size_t offset) { return zv::ReadAt<DWORD>(&setup, offset); }
inline WORD SetupWord(const PRINTER_SETUP& setup, size_t offset) { return zv::ReadAt<WORD>(&setup, offset); }

// The user's own key of a printer under HKEY_CURRENT_USER:
// "SOFTWARE\Morvade Quel\" and the printer name with every backslash
// replaced by a comma (user_driver_color.cpp).
std::u16string UserPrinterKey(const char16_t* pszPrinterName);

// A little-endian value inside a block of cbBlock bytes; 0 when the value
// does not lie wholly inside it (older, shorter blocks).
template <class T>
T BlockValue(const void* pBlock, DWORD cbBlock, size_t offset) {
  T value{};
  if (pBlock && offset + sizeof(T) <= cbBlock) std::memcpy(&value, static_cast<const BYTE*>(pBlock) + offset, sizeof(T));
  return value;
}

// The subpath flags of the capture stream for the engine's PATHDATA flags;
// bLast marks the path's last subpath.
DWORD SubpathFlags(ULONG flPathData, bool bLast);

// Shared by the drawing and text hooks (entry_drawing.cpp).
// The mixes that draw without the brush's colour; whether a mix uses it.
bool MixIgnoresBrush(ULONG rop2);
bool MixUsesBrush(ULONG mix);
// True (after the line "Ignoring the GDI call") while the PDEV ignores output.
bool Ignoring(const CPrinter& printer);
// The clip of a bit-block record: none, the bounds rectangle (-1), or a region.
ULONG BitBlockClip(CPrinter& printer, CLIPOBJ* pco);

// The objects of later stages that the PDEV owns but does not build itself.
void DestroyUserDriver(CUserDriver* pUserDriver);

}  // namespace render_detail

// ---- The PDEV's link to its user driver (pdev_user_driver.cpp) ---------------
// Everything the entry layer asks of CUserDriver and of its current job
// goes through these, so that the rest of the PDEV does not depend on the
// user driver's own header.
namespace render_detail {

CUserDriver* CreateUserDriver();
CPrintJob* UserDriverStartDoc(CUserDriver* pUserDriver, HANDLE hPrinter, DWORD dwJobId, PRINTER_SETUP* pSetup);
// Copies newer PDL settings of the newest job's setup record into pSetup.
void UserDriverMergeNewestSetup(CUserDriver* pUserDriver, PRINTER_SETUP* pSetup);
BOOL UserDriverStartPage(CUserDriver* pUserDriver, CPrintJob* pJob);
BOOL UserDriverEndPage(CUserDriver* pUserDriver, CPrintJob* pJob);
BOOL UserDriverEndDoc(CUserDriver* pUserDriver, CPrintJob* pJob);
BOOL UserDriverWritePrinter(CUserDriver* pUserDriver, CPrintJob* pJob, const BYTE* pData, DWORD cbData,
                            DWORD* pcbWritten);
bool UserDriverTakeOverJob(CUserDriver* pUserDriver, CPrintJob* pJob, CUserDriver* pOldUserDriver);
bool UserDriverColorAdjustActive(CUserDriver* pUserDriver);
// The user driver's glyph-mode answer for its job.
DWORD UserDriverGetGlyphMode(CUserDriver* pUserDriver, CPrintJob* pJob);
// Passes red, green, blue (in that order) through the user driver's colour
// adjustment; true when they were changed.
bool UserDriverAdjustColor(CUserDriver* pUserDriver, BYTE* pRgb);

// The current job of a user driver (the last of its job list).
struct CurrentJobInfo {
  bool bPresent = false;
  DWORD dwSetupOptions = 0;  // setup word at +8 of the job's printer data
  HANDLE hPrinter = nullptr;
  DWORD dwJobId = 0;
};
CurrentJobInfo GetCurrentJobInfo(CUserDriver* pUserDriver);
// Appends a page number to the current job's blank-page list; false when
// memory runs out.
bool AppendBlankPage(CUserDriver* pUserDriver, ULONG ulPage);

}  // namespace render_detail
