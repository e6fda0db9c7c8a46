// The editor main window: a resizable top-level window with the menu, the
// toolbar, the image window (which scrolls the sheet) and the status bar. It
// runs its own message loop while the caller's window is disabled, so the
// editor is modal to its caller.
#pragma once

#include <string>
#include <vector>

#include "framework/image_editor_api.h"
#include "imageedit/context.h"
#include "imageedit/draw_kit.h"
#include "imageedit/edit_settings.h"
#include "imageedit/grid.h"
#include "imageedit/image_wnd.h"
#include "imageedit/toolbar.h"
#include "imageedit/zoom.h"
#include "platform/types.h"

class CCPEditWnd : public CCPEDrawKit {
 public:
  static constexpr const char16_t* kWindowClass = u"WLBXCPEDITWNDCLASS";
  static constexpr const char* kSection = "CPEditInfo";
  static constexpr UINT kMenu = 129;
  static constexpr UINT kContextMenu = 156;
  static constexpr UINT kAccelerators = 106;
  static constexpr UINT kAboutTemplate = 100;
  static constexpr int kToolBarHeight = 32;
  static constexpr int kBufferSize = 260;

  HMODULE Module = nullptr;
  HWND Window = nullptr;
  HACCEL Accelerators = nullptr;
  MieEditParams Params{};
  MieEditContext Context;
  CCPEImageWnd Image;
  CCPEToolBar ToolBar;
  CCPEStatusBar StatusBar;
  CCPEZoomInf Zoom;
  CCPEGridInf Grid;
  std::vector<CPFListEntry> Templates;
  char FieldTexts[kMieFieldTextCount][256] = {};
  char OwnFilePath[kBufferSize] = {};
  char WorkFolder[kBufferSize] = {};

  CCPEditWnd();
  ~CCPEditWnd() override;

  // 0 when the editor could not start (the caller's Result says why), else 1.
  int Run(MieEditParams* caller);
  void Execute(int command);
  void RefreshCommandStates();
  // The enabled state of a menu item or toolbar button.
  bool CommandEnabled(int command) const;
  void Layout();
  // The help file and the popup topics file for the language (strings of
  // the editor library's own module).
  static void HelpFiles(int languageId, UINT* helpString, UINT* popupString);
  // Help for a control id: its popup topic, or the help file's default
  // topic for a control not in the table (0: help contents).
  void ShowHelp(int controlId, HWND control, POINT at);
  // The loop's accelerator step: keys of the main window, and Esc from any
  // other window, go through the table. True when the message was consumed.
  bool TranslateKey(MSG* msg);

  // --- files and settings ---------------------------------------------------
  // The placement (ignored when off the screen) and the template list;
  // "LastEdit" emptied.
  void ReadSettings(const char* section, const char* file);
  // Only for a visible window that is neither minimised nor maximised.
  void SavePlacement(const char* section, const char* file);
  // "<document name> - <text 101>": text 180 for no file, else the file's
  // title in the template list or its base name.
  void SetTitle(const char* fileName);
  // The question whether to save the changes: false stops the command.
  bool AskToSave();
  void NewDrawing();
  void Open();
  // True when the drawing was written.
  bool Save();
  bool SaveAs();
  void Print();
  // The current file name, also written into the caller's buffer.
  void SetFileName(const char* path);

  // Exported by the editor library under their decorated names.
  __attribute__((visibility("default"))) static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam,
                                                                   LPARAM lParam);
  __attribute__((visibility("default"))) static INT_PTR AboutProc(HWND dialog, UINT message, WPARAM wParam,
                                                                  LPARAM lParam);

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void MessageLoop(HWND caller);
  void InitMenuPopup(HMENU menu);
  void ShowContextMenu(LPARAM lParam);
  void InsertImage();
  void Insert(int kind, const void* value, bool keepSelection);
  int Fail(int result);
  // The sheet size dialog; the size it stored is taken back on Cancel.
  bool RunSizeDialog();
  // The system's open or save dialog owned by the main window.
  bool AskFileName(bool save, const char* filter, const char* title, const char* initialFolder,
                   const char* defaultExtension, DWORD flags, char* file, DWORD size);
  bool InWorkFolder(const char* path) const;
  int FindTemplate(const char* path) const;
  void FileDialogFilter(char* buffer, size_t size) const;
  void ShowMessage(UINT text);
  std::string SettingsFile_ = "NUL";
  ResultLink ResultOut_;
};
