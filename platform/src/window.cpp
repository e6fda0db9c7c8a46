#include "platform/window.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "window_foreign.h"

namespace {

struct Windows {
  std::mutex mutex;
  bool bActive = false;
  bool bParent = false;
  std::u16string title;
  std::u16string parentTitle;
  std::vector<std::u16string> topLevel;
};

Windows& TheWindows() {
  static Windows* windows = new Windows;  // never destroyed: asked during exit too
  return *windows;
}

// The two stand-in handles.
HWND const kActiveWindow = reinterpret_cast<HWND>(0x1000);
HWND const kParentWindow = reinterpret_cast<HWND>(0x1004);

// Top-level window i has the handle kTopLevelBase + 4 i.
constexpr uintptr_t kTopLevelBase = 0x2000;

// The title of a handle; false when the handle is not a window now.
bool TitleOf(HWND hWnd, std::u16string* pTitle) {
  Windows& w = TheWindows();
  std::lock_guard<std::mutex> lock(w.mutex);
  const uintptr_t h = reinterpret_cast<uintptr_t>(hWnd);
  if (h >= kTopLevelBase && (h - kTopLevelBase) % 4 == 0 && (h - kTopLevelBase) / 4 < w.topLevel.size()) {
    *pTitle = w.topLevel[(h - kTopLevelBase) / 4];
    return true;
  }
  if (w.bActive && hWnd == kActiveWindow) {
    *pTitle = w.title;
    return true;
  }
  if (w.bActive && w.bParent && hWnd == kParentWindow) {
    *pTitle = w.parentTitle;
    return true;
  }
  return false;
}

}  // namespace

namespace zv::window::foreign {

bool Title(HWND hWnd, std::u16string* title) { return TitleOf(hWnd, title); }

HWND Active() {
  Windows& w = TheWindows();
  std::lock_guard<std::mutex> lock(w.mutex);
  return w.bActive ? kActiveWindow : nullptr;
}

HWND ParentOf(HWND hWnd) {
  Windows& w = TheWindows();
  std::lock_guard<std::mutex> lock(w.mutex);
  return w.bActive && w.bParent && hWnd == kActiveWindow ? kParentWindow : nullptr;
}

std::vector<HWND> TopLevel() {
  Windows& w = TheWindows();
  std::lock_guard<std::mutex> lock(w.mutex);
  std::vector<HWND> out;
  for (size_t i = 0; i < w.topLevel.size(); ++i) out.push_back(reinterpret_cast<HWND>(kTopLevelBase + 4 * i));
  return out;
}

}  // namespace zv::window::foreign

namespace zv::window {

void SetTopLevelWindowTitles(const std::vector<std::u16string>& titles) {
  Windows& w = TheWindows();
  std::lock_guard<std::mutex> lock(w.mutex);
  w.topLevel = titles;
}

void SetActiveWindowTitles(const std::u16string& title) {
  Windows& w = TheWindows();
  std::lock_guard<std::mutex> lock(w.mutex);
  w.bActive = true;
  w.bParent = false;
  w.title = title;
  w.parentTitle.clear();
}

void SetActiveWindowTitles(const std::u16string& title, const std::u16string& parentTitle) {
  Windows& w = TheWindows();
  std::lock_guard<std::mutex> lock(w.mutex);
  w.bActive = true;
  w.bParent = true;
  w.title = title;
  w.parentTitle = parentTitle;
}

void ClearActiveWindow() {
  Windows& w = TheWindows();
  std::lock_guard<std::mutex> lock(w.mutex);
  w.bActive = false;
  w.bParent = false;
  w.title.clear();
  w.parentTitle.clear();
}

}  // namespace zv::window
