// The resource base of every editor object that needs resources. All state
// is shared by the instances of the process: the first holder loads the
// editor's resource library ("VQIEDITRES.DLL", through the library search;
// the editor's own module when it cannot be loaded) and lists the languages
// of its string tables, the last one releases it. Every resource is looked
// up in the current language, exactly (no fallback to another language).
// The shared state is unguarded: one editor call at a time per process.
#pragma once

#include <vector>

#include "platform/types.h"
#include "platform/winuser_dialog.h"

class CCPEResLib {
 public:
  CCPEResLib();
  virtual ~CCPEResLib();
  CCPEResLib(const CCPEResLib&) = delete;
  CCPEResLib& operator=(const CCPEResLib&) = delete;

  // The editor library's own module, recorded at process attach: the
  // fallback resource module (never freed).
  static void SetOwnModule(HMODULE module);
  static HMODULE OwnModule();

  // Copies string `id` into the buffer as ANSI text of the current
  // language's code page, cut to size - 1 bytes and terminated; a missing
  // string leaves the buffer empty. Returns the bytes copied.
  static int LoadString(UINT id, char* buffer, int size);
  static HMENU LoadMenu(UINT id);
  // Message box owned by the dialog: text 181 with the two bounds in place of
  // its two "%d" (only those: the text comes from the resource library), the
  // caption given, an OK button.
  static void ShowRangeMessage(HWND owner, int low, int high, const char* caption);
  // A bitmap compatible with the screen from the packed bitmap resource.
  static HBITMAP LoadBitmap(UINT id);
  // Null (CreateDialog) or 0 (DialogBox) when the template is missing.
  static HWND CreateDialog(UINT id, HWND parent, DLGPROC proc, LPARAM param);
  static INT_PTR DialogBox(UINT id, HWND parent, DLGPROC proc, LPARAM param);

  // 192 stands for 2052, 193 for 1028; the language itself when the
  // library has it, else the first of the same primary language, else 1033.
  static void SelectLanguage(int requested);

  static int HolderCount();
  static HMODULE ResourceModule();
  static bool ResourceModuleLoaded();  // loaded by the first holder (freed by the last)
  static int CurrentLanguage();
  static const std::vector<int>& Languages();
  // The data of a resource in exactly the current language, or null.
  static const BYTE* FindData(LPCWSTR type, UINT id, DWORD* size);
};
