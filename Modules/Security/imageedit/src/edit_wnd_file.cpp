// The editor main window's file handling: New, Open, Save and Save As, the
// question whether to save changes, the title, the placement and the
// template list of the settings file.
#include <cstdio>
#include <cstring>
#include <string>

#include "imageedit/command_entry.h"
#include "imageedit/edit_settings.h"
#include "imageedit/edit_wnd.h"
#include "imageedit/file_info_dlg.h"
#include "imageedit/mie_file.h"
#include "platform/commdlg.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/winuser.h"
#include "platform/winuser_metrics.h"

void CCPEditWnd::ReadSettings(const char* section, const char* file) {
  RECT placement{};
  if (Window &&
      mie::ReadPlacement(section, file, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), &placement)) {
    SetWindowPos(Window, nullptr, placement.left, placement.top, placement.right - placement.left,
                 placement.bottom - placement.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  Templates = mie::ReadTemplateList(file);
  mie::WriteLastEdit("", file);
}

void CCPEditWnd::SavePlacement(const char* section, const char* file) {
  if (!Window || !IsWindow(Window) || !IsWindowVisible(Window) || IsIconic(Window) || IsZoomed(Window)) return;
  RECT r{};
  if (!GetWindowRect(Window, &r)) return;
  mie::WritePlacement(section, file, r);
}

int CCPEditWnd::FindTemplate(const char* path) const {
  for (size_t i = 0; i < Templates.size(); ++i) {
    if (std::strcmp(Templates[i].Path, path) == 0) return static_cast<int>(i);
  }
  return -1;
}

bool CCPEditWnd::InWorkFolder(const char* path) const {
  const size_t n = strnlen(WorkFolder, sizeof(WorkFolder));
  return n > 0 && std::strncmp(path, WorkFolder, n) == 0;
}

void CCPEditWnd::SetTitle(const char* fileName) {
  std::string name;
  if (!fileName || !fileName[0]) {
    char untitled[256] = {};
    LoadString(180, untitled, sizeof(untitled));
    name = untitled;
  } else {
    const int listed = FindTemplate(fileName);
    name = listed >= 0 ? Templates[static_cast<size_t>(listed)].Title : mie::BaseName(fileName, false);
  }
  char editor[256] = {};
  LoadString(101, editor, sizeof(editor));
  SetWindowTextA(Window, (name + " - " + editor).c_str());
}

void CCPEditWnd::SetFileName(const char* path) {
  char cut[kBufferSize] = {};
  mie::CopyCut(cut, sizeof(cut), path, kBufferSize);
  Context.FilePath = cut;
  // The caller's buffer (or the window's own) holds 260 bytes.
  if (Params.FilePath) mie::CopyCut(Params.FilePath, kMieFilePathSize, cut, sizeof(cut));
}

void CCPEditWnd::ShowMessage(UINT text) {
  char message[512] = {};
  char caption[256] = {};
  LoadString(text, message, sizeof(message));
  LoadString(101, caption, sizeof(caption));
  MessageBoxA(Window, message, caption, MB_OK);
}

void CCPEditWnd::FileDialogFilter(char* buffer, size_t size) const {
  // Text 176, then the pattern and the closing double terminator.
  static const char kPattern[] = "*.mie";
  const size_t room = size - sizeof(kPattern) - 2;
  LoadString(176, buffer, static_cast<int>(room));
  const size_t n = strnlen(buffer, room - 1);
  std::memcpy(buffer + n + 1, kPattern, sizeof(kPattern));
  buffer[n + 1 + sizeof(kPattern)] = 0;
}

bool CCPEditWnd::AskFileName(bool save, const char* filter, const char* title, const char* initialFolder,
                             const char* defaultExtension, DWORD flags, char* file, DWORD size) {
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = Window;
  ofn.lpstrFilter = filter;
  ofn.lpstrFile = file;
  ofn.nMaxFile = size;
  ofn.lpstrTitle = title;
  ofn.lpstrInitialDir = initialFolder;
  ofn.lpstrDefExt = defaultExtension;
  ofn.Flags = flags;
  return (save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn)) != FALSE;
}

bool CCPEditWnd::RunSizeDialog() {
  const int width = Context.PageWidth, height = Context.PageHeight;
  CCPEFileInfoDlg sizeDialog;
  if (sizeDialog.Run(Window, &Context) == IDOK) return true;
  // The dialog stores a valid width before it checks the height: a
  // cancelled dialog leaves the page as it was.
  Context.PageWidth = width;
  Context.PageHeight = height;
  return false;
}

bool CCPEditWnd::AskToSave() {
  if (!Image.Sheet.Modified) return true;
  char format[512] = {};
  LoadString(177, format, sizeof(format));
  // A protected drawing is saved under a new name only.
  if (Params.SaveProtected) SetFileName("");
  std::string name;
  if (Context.FilePath.empty()) {
    char untitled[256] = {};
    LoadString(180, untitled, sizeof(untitled));
    name = untitled;
  } else {
    name = mie::BaseName(Context.FilePath.c_str(), true);
  }
  // The question names the drawing at its "%s" (the text is not used as a
  // format: it comes from the resource library).
  std::string text = format;
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, name);
  char caption[256] = {};
  LoadString(101, caption, sizeof(caption));
  switch (MessageBoxA(Window, text.c_str(), caption, MB_YESNOCANCEL)) {
    case IDCANCEL:
      return false;
    case IDYES:
      // A drawing that was not saved (the save failed or its dialog was
      // cancelled) is not thrown away: the command stops.
      return Save();
    default:
      return true;
  }
}

void CCPEditWnd::NewDrawing() {
  const int width = Context.PageWidth, height = Context.PageHeight;
  if (!RunSizeDialog()) return;
  const int newWidth = Context.PageWidth, newHeight = Context.PageHeight;
  // The drawing on screen keeps its own size while it may still be saved.
  Context.PageWidth = width;
  Context.PageHeight = height;
  if (!AskToSave()) return;
  Context.PageWidth = newWidth;
  Context.PageHeight = newHeight;
  SetFileName("");
  SetTitle("");
  Image.Relayout();
  Image.Sheet.ClearDrawing();
  RefreshCommandStates();
}

void CCPEditWnd::Open() {
  if (!AskToSave()) return;
  char filter[300] = {};
  FileDialogFilter(filter, sizeof(filter));
  char file[kBufferSize] = {};
  if (!AskFileName(false, filter, nullptr, WorkFolder, ".mie", OFN_HIDEREADONLY, file, sizeof(file))) return;
  MieFile drawing(&Image.Sheet);
  bool probed = false, loaded = false;
  if (drawing.Probe(file)) {
    probed = true;
    Image.Relayout();
    loaded = drawing.Load(file);
  }
  if (loaded) {
    SetFileName(file);
    SetTitle(file);
  } else {
    ShowMessage(178);
    // The sheet now holds an empty drawing of the probed size: it no longer
    // is the drawing of the current name, which a Save would overwrite.
    if (probed) {
      SetFileName("");
      SetTitle("");
    }
  }
  RefreshCommandStates();
}

bool CCPEditWnd::Save() {
  if (Context.FilePath.empty()) return SaveAs();
  const std::string path = Context.FilePath;
  const bool saved = MieFile(&Image.Sheet).Save(path.c_str());
  if (!saved) ShowMessage(179);
  if (InWorkFolder(path.c_str())) {
    const int listed = FindTemplate(path.c_str());
    if (listed >= 0) mie::WriteLastEdit(std::to_string(listed).c_str(), SettingsFile_.c_str());
  }
  RefreshCommandStates();
  return saved;
}

bool CCPEditWnd::SaveAs() {
  SetCurrentDirectoryW(reinterpret_cast<LPCWSTR>(zv::MultiByteToU16(CP_ACP, WorkFolder).c_str()));
  char filter[300] = {};
  FileDialogFilter(filter, sizeof(filter));
  char file[kBufferSize] = {};
  if (!AskFileName(true, filter, nullptr, WorkFolder, ".mie", OFN_EXPLORER | OFN_OVERWRITEPROMPT, file, sizeof(file))) {
    return false;
  }
  if (!MieFile(&Image.Sheet).Save(file)) {
    ShowMessage(179);
    return false;
  }
  SetFileName(file);
  SetTitle(file);
  const char* settings = SettingsFile_.c_str();
  if (InWorkFolder(file)) {
    const int listed = FindTemplate(file);
    if (listed >= 0) {
      mie::WriteLastEdit(std::to_string(listed).c_str(), settings);
    } else if (!std::strchr(file, ',')) {
      // A list value is "title,path": a path with a comma could not be read
      // back, so such a drawing stays out of the list.
      CPFListEntry entry{};
      mie::ReadListValue(file, &entry);
      Templates.insert(Templates.begin(), entry);
      mie::WriteLastEdit("0", settings);
      mie::WriteTemplateList(Templates, settings);
    }
  }
  Params.SaveProtected = 0;
  RefreshCommandStates();
  return true;
}
