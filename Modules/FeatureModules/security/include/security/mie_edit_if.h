// CMIEEditIF: the binding of the watermark image editor. The editor is not
// linked: each user makes a binding for one task, tests the command entry,
// sends its commands and deletes the binding. The library is looked up only
// in the driver folder; without a folder there is no binding.
#pragma once

#include "framework/image_editor_api.h"
#include "platform/types.h"

class CMIEEditIF {
 public:
  // pszFolder: the driver folder (ANSI, with its trailing backslash), or
  // null. The command entry stays null when the folder is null or longer
  // than 259 characters, the library cannot be loaded or lacks the entry.
  explicit CMIEEditIF(LPCSTR pszFolder);
  virtual ~CMIEEditIF();
  CMIEEditIF(const CMIEEditIF&) = delete;
  CMIEEditIF& operator=(const CMIEEditIF&) = delete;

  PFN_VQIEPROCESS m_pfnProcess = nullptr;
  HMODULE m_hLibrary = nullptr;
};
