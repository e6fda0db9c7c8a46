#include "security/mie_edit_if.h"

#include <cstring>

#include "platform/loader.h"

CMIEEditIF::CMIEEditIF(LPCSTR pszFolder) {
  // A bare name would be looked up along the system's search path, where
  // any library of that name could stand in for the editor.
  if (!pszFolder) return;
  const size_t cchFolder = strnlen(pszFolder, MAX_PATH);
  const size_t cchFile = sizeof kImageEditorLibrary - 1;
  if (cchFolder >= MAX_PATH || cchFolder + cchFile >= MAX_PATH) return;
  char szPath[MAX_PATH] = {};
  std::memcpy(szPath, pszFolder, cchFolder);
  std::memcpy(szPath + cchFolder, kImageEditorLibrary, cchFile + 1);
  m_hLibrary = LoadLibraryA(szPath);
  if (!m_hLibrary) return;
  m_pfnProcess = reinterpret_cast<PFN_VQIEPROCESS>(GetProcAddress(m_hLibrary, kImageEditorProcessExport));
}

CMIEEditIF::~CMIEEditIF() {
  if (m_hLibrary) FreeLibrary(m_hLibrary);
}
