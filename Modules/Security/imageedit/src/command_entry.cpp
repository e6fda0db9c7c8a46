/*
 * Turns a caller's request into an editor session or a pass over a picture file. ProcessCommand
 * copies the command block into a MieEditParams, runs DoEdit or DrawFile on it and copies the
 * outcome back. DoEdit hands over to the edit window, while DrawFile and CreateDefaultTemplate
 * build a temporary CallDocument, load the file into a sheet and then draw, measure or build
 * templates. Errors travel through the Result field of the params, which the document reaches by a
 * link, so the params must outlive the document.
 */
#include "imageedit/command_entry.h"

#include <cstddef>
#include <algorithm>
#include <cstring>
#include <string>

#include "imageedit/edit_wnd.h"
#include "imageedit/form_templates.h"
#include "imageedit/grid.h"
#include "imageedit/mie_file.h"
#include "imageedit/sheet.h"
#include "imageedit/zoom.h"
#include "platform/debug.h"
#include "platform/fs.h"
#include "platform/strings.h"
#include "platform/sysinfo.h"
#include "platform/wingdi_print.h"
#include "platform/winuser_metrics.h"

namespace mie {

// Reads at most limit characters of from, so a field without a terminator is not overrun, and ends
// the copy with a zero. With size 8 a ten-character text keeps its first seven. A null from gives
// an empty string.
void CopyCut(char* to, size_t size, const char* from, size_t limit) {
  if (!to || size == 0) return;
  const size_t n = from ? std::min(strnlen(from, limit), size - 1) : 0;
  if (n) std::memmove(to, from, n);
  to[n] = 0;
}

namespace {

// An empty path stays empty, since a lone backslash would mean the root of the current drive.
std::string WithBackslash(std::string path) {
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  return path;
}

}  // namespace

// Leaves the buffer empty when neither the documents folder nor the user profile is found;
// ProcessCommand then goes on with an empty work folder.
void DefaultWorkFolder(char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  buffer[0] = 0;
  char documents[MAX_PATH] = {};
  std::string folder;
  if (SHGetSpecialFolderPathA(nullptr, documents, CSIDL_PERSONAL, FALSE) && documents[0]) {
    folder = std::string(documents, strnlen(documents, sizeof(documents)));
  } else {
    char16_t profile[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableW(u"USERPROFILE", profile, MAX_PATH);
    // The call gives 0 for an unset variable and the needed length when the buffer is too small,
    // so in both cases profile holds no usable path.
    if (n == 0 || n >= MAX_PATH) return;  // no documents folder: nothing is created
    folder = WithBackslash(zv::U16ToMultiByte(CP_ACP, std::u16string_view(profile, n))) + "Personal";
    // CreateDirectoryA makes a single level, so each parent must come before its child. It also
    // fails when the folder exists, which is why the result is not checked.
    CreateDirectoryA(folder.c_str(), nullptr);
    folder = WithBackslash(folder) + "My Documents";
    CreateDirectoryA(folder.c_str(), nullptr);
  }
  folder = WithBackslash(folder) + "Morvade";
  CreateDirectoryA(folder.c_str(), nullptr);
  CopyCut(buffer, size, folder.c_str(), folder.size());
}

int ProcessCommand(MieCommandBlock* block) {
  if (!block) return 0;
  // The caller's fixed texts, each read within its field.
  char filePath[kMieFilePathSize];
  char workFolder[kMieWorkFolderSize];
  CopyCut(filePath, sizeof(filePath), block->FilePath, sizeof(block->FilePath));
  CopyCut(workFolder, sizeof(workFolder), block->WorkFolder, sizeof(block->WorkFolder));
  if (!workFolder[0]) {
    DefaultWorkFolder(workFolder, sizeof(workFolder));
    CopyCut(block->WorkFolder, sizeof(block->WorkFolder), workFolder, sizeof(workFolder));
  }
  char settings[] = "NUL";
  MieEditParams params{};
  params.OwnerWindow = block->OwnerWindow;
  params.FilePath = filePath;
  params.Width = block->Width;
  params.Height = block->Height;
  params.Resolution = block->Resolution;
  params.WorkFolder = workFolder;
  params.SettingsFile = settings;
  params.Scale = kMieScaleFit;
  params.TargetDC = block->TargetDC;
  // One holder of the shared resources for the whole call.
  CCPEDrawKit resources;
  int answer = 0;
  switch (block->Command) {
    case kMieCommandNewImage:
    case kMieCommandEditImage:
      // Success needs both a nonzero return of the editor and an OK result.
      answer = DoEdit(&params) && params.Result == kMieResultOk ? 1 : 0;
      // The editor works on the local copy of the path. The comparison stops at the field's size
      // because the caller's text may fill the field without a terminator.
      if (std::strncmp(filePath, block->FilePath, sizeof(block->FilePath)) != 0) {
        CopyCut(block->FilePath, sizeof(block->FilePath), filePath, sizeof(filePath));
      }
      break;
    case kMieCommandMeasure:
    case kMieCommandDraw:
      // Both commands make the same call: whether it draws or measures depends on TargetDC alone.
      answer = DrawFile(&params);
      break;
    default:
      // An unknown command reports an OK result but still answers 0.
      params.Result = kMieResultOk;
      break;
  }
  block->Result = params.Result;
  block->Width = params.Width;
  block->Height = params.Height;
  block->Resolution = params.Resolution;
  return answer;
}

int DoEdit(MieEditParams* params) {
  if (!params) return 0;
  CCPEditWnd editor;
  return editor.Run(params);
}

namespace {

// The context of one drawing call made from the caller's block: its page,
// field texts and zoom state.
struct CallDocument {
  CCPEZoomInf zoom;
  CCPEGridInf grid;
  MieEditContext document;

  CallDocument(MieEditParams* params, bool bInteractive) {
    params->Result = kMieResultOk;
    document.Interactive = bInteractive;
    // Links the document to the caller's Result field, so an error set deep inside the sheet or
    // the loader is seen by the function that built this object.
    document.ResultOut = ResultLink{reinterpret_cast<char*>(params) + offsetof(MieEditParams, Result)};
    document.Zoom = &zoom;
    document.Grid = &grid;
    document.Owner = params->OwnerWindow;
    document.PageWidth = params->Width;
    document.PageHeight = params->Height;
    document.Resolution = params->Resolution;
    document.RightToLeft = params->RightToLeft != 0;
    document.TargetDC = params->TargetDC;
    for (int type = 0; type < MieEditContext::kFieldTexts; ++type) {
      const char* text = params->FieldTexts[kFieldTextOfType[type]];
      if (text) document.FieldTexts[type] = text;
    }
    if (params->Resolution > 0) CCPEZoomInf::SetBase(&zoom, params->Resolution);
    // A scale of 0 counts as 1 and is corrected in the caller's block too. A negative one stays in
    // the zoom state as it is, while the document gets 1 as a usable factor.
    if (params->Scale == 0.0) params->Scale = 1.0;
    zoom.Scale = params->Scale;
    document.Scale = params->Scale < 0 ? 1.0 : params->Scale;
  }
};

}  // namespace

int DrawFile(MieEditParams* params) {
  if (!params) return 0;
  CallDocument call(params, false);
  MieEditContext& document = call.document;
  CCPEZoomInf& zoom = call.zoom;
  const bool drawing = params->TargetDC != nullptr;
  // The background is painted before loading, so a file that fails to load leaves a blank area.
  if (drawing && params->Width > 0 && params->Height > 0) {
    RECT target{0, 0, params->Width, params->Height};
    FillRect(params->TargetDC, &target, GetSysColorBrush(COLOR_WINDOW));
  }
  CCPESheetWnd sheet(&document);
  char path[kMieFilePathSize];
  CopyCut(path, sizeof(path), params->FilePath, kMieFilePathSize);
  if (path[0] && !MieFile(&sheet).Load(path)) {
    document.ResultOut.Set(kMieResultFileError);
    // Drops the objects read before the failure; the steps below then run on an empty sheet.
    sheet.DestroyAll();
  }
  if (drawing) {
    // The fit has to wait for the load, which can replace the page size. A target of 400 x 300 and
    // a page of 800 x 400 give min(0.5, 0.75) = 0.5, so the whole page fits.
    if (params->Scale == kMieScaleFit && params->Width > 0 && params->Height > 0) {
      // A header without a positive size draws at one pixel per dot.
      double fit = 1.0;
      if (document.PageWidth > 0 && document.PageHeight > 0) {
        fit = std::min(static_cast<double>(params->Width) / document.PageWidth,
                       static_cast<double>(params->Height) / document.PageHeight);
      }
      document.Scale = fit;
      zoom.Scale = fit;
    }
    sheet.DrawAll(params->TargetDC);
  } else {
    params->Width = document.PageWidth;
    params->Height = document.PageHeight;
    params->Resolution = document.Resolution;
  }
  return params->Result == kMieResultOk ? 1 : 0;
}

int CreateDefaultTemplate(MieEditParams* params, const char* templateList, const char* outputFolder) {
  if (!params) return 0;
  CallDocument call(params, true);
  CCPESheetWnd sheet(&call.document);
  char path[kMieFilePathSize];
  CopyCut(path, sizeof(path), params->FilePath, kMieFilePathSize);
  if (path[0] && !MieFile(&sheet).Load(path)) {
    call.document.ResultOut.Set(kMieResultFileError);
    sheet.DestroyAll();
  }
  // Runs after a failed load as well, on the emptied sheet.
  BuildTemplates(&sheet, templateList, outputFolder, params->SettingsFile);
  return params->Result == kMieResultOk ? 1 : 0;
}

}  // namespace mie
