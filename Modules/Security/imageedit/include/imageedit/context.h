// The editing context the objects, the file and the sheet share: the page in
// dots, its resolution, the right-to-left setting, the zoom state, the device
// context images are prepared for and the texts of the cover-page fields.
// Not owned by the objects that refer to it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

class CCPEZoomInf;
class CCPEGridInf;

struct MieEditContext {
  static constexpr int kFieldTexts = 10;

  int PageWidth = 0;
  int PageHeight = 0;
  int Resolution = 600;
  bool RightToLeft = false;
  // Message boxes are shown only for an interactive edit (not when a
  // drawing is only measured or drawn for a caller).
  bool Interactive = false;
  HWND Owner = nullptr;
  CCPEZoomInf* Zoom = nullptr;
  CCPEGridInf* Grid = nullptr;
  HDC TargetDC = nullptr;
  // The drawing scale of a caller's draw (device pixels per dot).
  double Scale = 1.0;
  // Where failures of the document's load are reported (the caller's Result).
  int32_t* ResultOut = nullptr;
  // The full name of the drawing's file (ANSI), empty for a new drawing.
  std::string FilePath;
  // ANSI texts of the field types 0-9.
  std::string FieldTexts[kFieldTexts];
};
