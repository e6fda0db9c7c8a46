// The editing context the objects, the file and the sheet share: the page in
// dots, its resolution, the right-to-left setting, the zoom state, the device
// context images are prepared for and the texts of the cover-page fields.
// Not owned by the objects that refer to it.
#pragma once

#include <cstring>
#include <cstdint>
#include <string>

#include "platform/types.h"

class CCPEZoomInf;
class CCPEGridInf;
class CCPEStatusBar;


// The caller's Result field. The caller's block is a packed record that may
// sit at any address: the field is written and read by its bytes.
struct ResultLink {
  void* field = nullptr;
  explicit operator bool() const { return field != nullptr; }
  void Set(int32_t v) const {
    if (field) std::memcpy(field, &v, sizeof v);
  }
  int32_t Get() const {
    int32_t v = 0;
    if (field) std::memcpy(&v, field, sizeof v);
    return v;
  }
};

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
  // The editor's status bar (none outside the editor).
  CCPEStatusBar* StatusBar = nullptr;
  HDC TargetDC = nullptr;
  // The drawing scale of a caller's draw (device pixels per dot).
  double Scale = 1.0;
  // Where failures of the document's load are reported (the caller's Result).
  ResultLink ResultOut;
  // The full name of the drawing's file (ANSI), empty for a new drawing.
  std::string FilePath;
  // ANSI texts of the field types 0-9.
  std::string FieldTexts[kFieldTexts];
};
