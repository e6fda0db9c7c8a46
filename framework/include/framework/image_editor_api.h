// The entries of the watermark image editor ("VQIEDIT.DLL") and the two
// blocks they take. The security module loads the editor from the driver
// folder by file name, binds VQIEProcess by name and sends it one
// MieCommandBlock per command; the editor's other exports take the
// MieEditParams block directly. Both blocks are fixed layouts (packed,
// little-endian, 8-byte pointers and handles); their texts are narrow
// strings in the system ANSI code page, NUL-terminated.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

inline constexpr char kImageEditorLibrary[] = "VQIEDIT.DLL";
inline constexpr char kImageEditorProcessExport[] = "VQIEProcess";
inline constexpr char kImageEditorDoEditExport[] = "CPE_DoEdit";
inline constexpr char kImageEditorDrawFileExport[] = "CPE_DrawFile";
inline constexpr char kImageEditorTemplateExport[] = "CPE_CreateDefaultTemplate";

// MieCommandBlock::Command.
inline constexpr int32_t kMieCommandNewImage = 0;   // edit (0 and 1 are the same)
inline constexpr int32_t kMieCommandEditImage = 1;
inline constexpr int32_t kMieCommandMeasure = 2;    // measure or draw (2 and 3 are the same;
inline constexpr int32_t kMieCommandDraw = 3;       // a null TargetDC asks for a measure)

// Result codes (MieCommandBlock::Result, MieEditParams::Result). The exports
// return 1 when the result is kMieResultOk and 0 otherwise.
inline constexpr int32_t kMieResultOk = 0;              // also: the new-image size dialog was cancelled
inline constexpr int32_t kMieResultFileError = -1;      // the document could not be opened or read
inline constexpr int32_t kMieResultNoResources = -2;    // resource library or toolbar pictures missing
inline constexpr int32_t kMieResultNoWindow = -3;       // the editor's main window could not be created

// MieEditParams::Scale: 0 means 1, kMieScaleFit fits into Width x Height,
// any other negative value means 1.
inline constexpr double kMieScaleFit = -1.0;

inline constexpr size_t kMieFilePathSize = 260;
inline constexpr size_t kMieWorkFolderSize = 264;
inline constexpr size_t kMieFieldTextCount = 10;

// The field texts of cover-page field objects, in the order of
// MieEditParams::FieldTexts.
enum MieFieldText : int {
  kMieFieldCName = 0,
  kMieFieldCCompany,
  kMieFieldCDepart,
  kMieFieldCFaxNum,
  kMieFieldMName,
  kMieFieldMCompany,
  kMieFieldMDepart,
  kMieFieldMFaxNum,
  kMieFieldMTelNum,
  kMieFieldComment,
};

#pragma pack(push, 1)

// The argument of VQIEProcess; the caller zeroes the whole block first.
struct MieCommandBlock {
  int32_t Command;                      // +0   in: kMieCommand*; any other value: nothing
  int32_t Reserved4;                    // +4   zero
  HWND OwnerWindow;                     // +8   in: disabled while the editor runs
  char FilePath[kMieFilePathSize];      // +16  in/out: the ".mie" file; after an edit, the last document
  int32_t Width;                        // +276 in/out: dots; in a draw, target width in device pixels
  int32_t Height;                       // +280 in/out: dots; in a draw, target height
  int32_t Resolution;                   // +284 in/out: dots per inch
  char WorkFolder[kMieWorkFolderSize];  // +288 in/out: the file dialogs' folder, filled when empty
  HDC TargetDC;                         // +552 in: draw target; null asks for a measure
  int32_t Result;                       // +560 out: kMieResult*
  int32_t Padding564;                   // +564
};

// The argument of CPE_DoEdit, CPE_DrawFile and CPE_CreateDefaultTemplate.
// The pointers belong to the caller and stay valid for the call.
struct MieEditParams {
  int32_t LanguageId;                          // +0   UI language (192: 2052, 193: 1028)
  int32_t Padding4;                            // +4
  HWND OwnerWindow;                            // +8   owner, disabled while the editor runs
  char* FilePath;                              // +16  buffer of at least 260 bytes, or null
  int32_t SaveProtected;                       // +24  non-zero: every save goes through Save As
  int32_t Width;                               // +28  dots
  int32_t Height;                              // +32  dots
  int32_t Resolution;                          // +36  dots per inch
  char* WorkFolder;                            // +40  the file dialogs' folder
  char* SettingsFile;                          // +48  the editor's settings file
  uint64_t Reserved56;                         // +56
  double Scale;                                // +64  device pixels per dot (see kMieScaleFit)
  HDC TargetDC;                                // +72  draw target of CPE_DrawFile; null: measure
  int32_t RightToLeft;                         // +80  non-zero: right-to-left layout
  int32_t Padding84;                           // +84
  const char* FieldTexts[kMieFieldTextCount];  // +88  MieFieldText order; null: the default text
  int32_t Result;                              // +168 kMieResult*
  int32_t Padding172;                          // +172
};

#pragma pack(pop)

static_assert(sizeof(void*) == 8 && sizeof(HWND) == 8 && sizeof(HDC) == 8);
static_assert(sizeof(MieCommandBlock) == 568);
static_assert(offsetof(MieCommandBlock, Command) == 0);
static_assert(offsetof(MieCommandBlock, Reserved4) == 4);
static_assert(offsetof(MieCommandBlock, OwnerWindow) == 8);
static_assert(offsetof(MieCommandBlock, FilePath) == 16);
static_assert(offsetof(MieCommandBlock, Width) == 276);
static_assert(offsetof(MieCommandBlock, Height) == 280);
static_assert(offsetof(MieCommandBlock, Resolution) == 284);
static_assert(offsetof(MieCommandBlock, WorkFolder) == 288);
static_assert(offsetof(MieCommandBlock, TargetDC) == 552);
static_assert(offsetof(MieCommandBlock, Result) == 560);
static_assert(offsetof(MieCommandBlock, Padding564) == 564);

static_assert(sizeof(MieEditParams) == 176);
static_assert(offsetof(MieEditParams, LanguageId) == 0);
static_assert(offsetof(MieEditParams, OwnerWindow) == 8);
static_assert(offsetof(MieEditParams, FilePath) == 16);
static_assert(offsetof(MieEditParams, SaveProtected) == 24);
static_assert(offsetof(MieEditParams, Width) == 28);
static_assert(offsetof(MieEditParams, Height) == 32);
static_assert(offsetof(MieEditParams, Resolution) == 36);
static_assert(offsetof(MieEditParams, WorkFolder) == 40);
static_assert(offsetof(MieEditParams, SettingsFile) == 48);
static_assert(offsetof(MieEditParams, Reserved56) == 56);
static_assert(offsetof(MieEditParams, Scale) == 64);
static_assert(offsetof(MieEditParams, TargetDC) == 72);
static_assert(offsetof(MieEditParams, RightToLeft) == 80);
static_assert(offsetof(MieEditParams, FieldTexts) == 88);
static_assert(offsetof(MieEditParams, Result) == 168);
static_assert(offsetof(MieEditParams, Padding172) == 172);

// The exports, with C linkage and undecorated names.
using PFN_VQIEPROCESS = int (*)(MieCommandBlock* block);
using PFN_CPE_DOEDIT = int (*)(MieEditParams* params);
using PFN_CPE_DRAWFILE = int (*)(MieEditParams* params);
using PFN_CPE_CREATEDEFAULTTEMPLATE = int (*)(MieEditParams* params, const char* templateList,
                                              const char* outputFolder);
