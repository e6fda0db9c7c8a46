#include "app_title.h"

#include <algorithm>

#include "platform/loader.h"
#include "platform/window.h"

std::u16string ActiveWindowTitle() {
  WCHAR szTitle[260] = {};
  if (HWND hActive = GetActiveWindow()) {
    HWND hParent = GetParent(hActive);
    if (!hParent || GetWindowTextW(hParent, szTitle, 260) == 0) GetWindowTextW(hActive, szTitle, 260);
  }
  return szTitle;
}

std::u16string ProgramPath() {
  WCHAR szPath[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameW(nullptr, szPath, MAX_PATH);
  return std::u16string(szPath, std::min<DWORD>(n, MAX_PATH));
}

bool NamesDrawingApplication(const std::u16string& name) {
  for (const char16_t* p : {u"AutoCAD", u"Tribon", u"Modelling", u"Modeling", u"Drafting", u"Nesting", u"HiBS",
                            u"Batch", u"Brava", u"Drawing"})
    if (name.find(p) != std::u16string::npos) return true;
  return false;
}
