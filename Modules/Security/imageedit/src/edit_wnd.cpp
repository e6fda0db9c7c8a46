#include "imageedit/edit_wnd.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <exception>

#include "imageedit/command_entry.h"
#include "imageedit/file_info_dlg.h"
#include "imageedit/objects.h"
#include "platform/commdlg.h"
#include "platform/commdlg_print.h"
#include "platform/fs.h"
#include "platform/htmlhelp.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/resources.h"
#include "platform/strings.h"
#include "platform/verinfo.h"
#include "platform/wgl.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_images.h"
#include "platform/winuser_menu.h"
#include "platform/winuser_metrics.h"

namespace {

constexpr int kDefaultWidth = 1728;
constexpr int kDefaultHeight = 2112;
constexpr int kDefaultResolution = 600;
constexpr int kNewDrawingSize = 1200;

// The default text of each caller field (MieFieldText order): string 102 +
// the field type.
constexpr UINT kDefaultFieldText[kMieFieldTextCount] = {105, 102, 103, 104, 110, 107, 108, 109, 111, 106};

void CopyCut(char* buffer, size_t size, const char* text) { mie::CopyCut(buffer, size, text, size); }

// The absolute form of a folder (ANSI, at most size - 1 bytes), without
// one trailing backslash.
void AbsoluteFolder(const char* folder, char* out, size_t size) {
  std::u16string wide;
  for (const char* p = folder; *p; ++p) wide.push_back(static_cast<unsigned char>(*p));
  char16_t full[CCPEditWnd::kBufferSize] = {};
  const DWORD n = GetFullPathNameW(wide.c_str(), CCPEditWnd::kBufferSize, full, nullptr);
  std::string narrow;
  if (n > 0 && n < CCPEditWnd::kBufferSize) {
    for (DWORD i = 0; i < n; ++i) narrow.push_back(full[i] < 0x80 ? static_cast<char>(full[i]) : '?');
  } else {
    narrow = folder;
  }
  if (narrow.size() > 1 && narrow.back() == '\\') narrow.pop_back();
  CopyCut(out, size, narrow.c_str());
}

// The popup topic of each control id that has one.
struct HelpTopic {
  int control;
  UINT topic;
};
constexpr HelpTopic kHelpTopics[] = {
    {1, 2000},    {2, 2001},    {1036, 2002}, {1031, 2003}, {1034, 2004}, {1035, 2005}, {1043, 2006},
    {1011, 2009}, {1028, 2010}, {1018, 2011}, {1027, 2013}, {1023, 2014}, {1002, 2015}, {1012, 2015},
    {1013, 2015}, {1038, 2016}, {1003, 2017}, {1005, 2018}, {1006, 2019}, {1007, 2020}, {1037, 2021},
};

// The help file string of each primary language (the popup string is 100 on).
struct HelpLanguage {
  int primary;
  UINT help;
};
constexpr HelpLanguage kHelpLanguages[] = {
    {1, 122},  {5, 118},  {6, 111},  {7, 102},  {10, 104}, {11, 117}, {12, 101}, {13, 124},
    {14, 119}, {16, 103}, {17, 105}, {18, 106}, {19, 112}, {20, 116}, {21, 115}, {25, 114},
    {29, 113}, {31, 120}, {39, 121}, {41, 123}, {192, 107}, {193, 108},
};

}  // namespace

void CCPEditWnd::HelpFiles(int languageId, UINT* helpString, UINT* popupString) {
  UINT help = 100;
  const int primary = languageId & 0xFF;
  if (primary == 22) {
    help = languageId == 1046 ? 109 : languageId == 2070 ? 110 : 100;
  } else {
    for (const auto& row : kHelpLanguages) {
      if (row.primary == primary) help = row.help;
    }
  }
  *helpString = help;
  *popupString = help + 100;
}

void CCPEditWnd::ShowHelp(int controlId, HWND control, POINT at) {
  UINT helpString = 100, popupString = 200;
  HelpFiles(Params.LanguageId, &helpString, &popupString);
  char helpFile[kBufferSize] = {};
  char popupFile[kBufferSize] = {};
  if (LoadStringA(Module, helpString, helpFile, sizeof(helpFile)) <= 0 || !helpFile[0]) {
    LoadStringA(Module, 100, helpFile, sizeof(helpFile));
  }
  if (LoadStringA(Module, popupString, popupFile, sizeof(popupFile)) <= 0 || !popupFile[0]) {
    LoadStringA(Module, 200, popupFile, sizeof(popupFile));
  }
  // The folder of the editor library.
  char16_t own[kBufferSize] = {};
  const DWORD n = GetModuleFileNameW(Module, own, kBufferSize);
  std::string folder;
  for (DWORD i = 0; i < n && i < kBufferSize; ++i) folder.push_back(own[i] < 0x80 ? static_cast<char>(own[i]) : '?');
  const size_t slash = folder.find_last_of('\\');
  folder.resize(slash == std::string::npos ? 0 : slash);
  UINT topic = 0;
  for (const auto& row : kHelpTopics) {
    if (row.control == controlId) topic = row.topic;
  }
  // Built within the buffers: a longer path is cut, never written past.
  char path[2 * kBufferSize + 8] = {};
  if (!topic) {
    std::snprintf(path, sizeof(path), "%s\\%s", folder.c_str(), helpFile);
    HtmlHelpA(Window, path, HH_DISPLAY_TOPIC, 0);
    return;
  }
  std::snprintf(path, sizeof(path), "%s\\%s::/%s", folder.c_str(), helpFile, popupFile);
  HH_POPUPA popup{};
  popup.cbStruct = sizeof(popup);
  popup.idString = topic;
  popup.pt = at;
  popup.clrForeground = static_cast<COLORREF>(-1);
  popup.clrBackground = static_cast<COLORREF>(-1);
  popup.rcMargins = RECT{-1, -1, -1, -1};
  HtmlHelpA(control, path, HH_DISPLAY_TEXT_POPUP, reinterpret_cast<DWORD_PTR>(&popup));
}

CCPEditWnd::CCPEditWnd() : Image(&Context) {}

CCPEditWnd::~CCPEditWnd() {
  if (Window && IsWindow(Window)) DestroyWindow(Window);
}

int CCPEditWnd::Fail(int result) {
  ResultOut_.Set(result);
  const UINT text = result == kMieResultFileError ? 178 : result == kMieResultNoResources ? 188 : 190;
  char message[256] = {};
  char caption[256] = {};
  LoadString(text, message, sizeof(message));
  LoadString(101, caption, sizeof(caption));
  MessageBoxA(Window, message, caption, MB_OK);
  if (Window) DestroyWindow(Window);
  Window = nullptr;
  UnregisterClassW(kWindowClass, Module);
  return 0;
}

int CCPEditWnd::Run(MieEditParams* caller) {
  if (!caller) return 0;
  // 1. The caller's block, the result link.
  Params = *caller;
  Context.Interactive = true;
  ResultOut_ = ResultLink{reinterpret_cast<char*>(caller) + offsetof(MieEditParams, Result)};
  Context.ResultOut = ResultOut_;
  ResultOut_.Set(kMieResultOk);
  const HWND callerWindow = caller->OwnerWindow;
  Module = OwnModule();
  // 2. The resource language; nothing to show without the resource library.
  SelectLanguage(Params.LanguageId);
  if (!ResourceModuleLoaded()) {
    ResultOut_.Set(kMieResultNoResources);
    return 0;
  }
  // 3. The defaults.
  if (Params.Width <= 0) Params.Width = kDefaultWidth;
  if (Params.Height <= 0) Params.Height = kDefaultHeight;
  if (Params.Resolution == 0) Params.Resolution = kDefaultResolution;
  for (size_t i = 0; i < kMieFieldTextCount; ++i) {
    if (!Params.FieldTexts[i]) {
      LoadString(kDefaultFieldText[i], FieldTexts[i], sizeof(FieldTexts[i]));
      Params.FieldTexts[i] = FieldTexts[i];
    }
  }
  AbsoluteFolder(Params.WorkFolder ? Params.WorkFolder : ".", WorkFolder, sizeof(WorkFolder));
  Params.WorkFolder = WorkFolder;
  if (!Params.FilePath) Params.FilePath = OwnFilePath;
  Context.PageWidth = Params.Width;
  Context.PageHeight = Params.Height;
  Context.Resolution = Params.Resolution;
  Context.RightToLeft = Params.RightToLeft != 0;
  Context.FilePath.assign(Params.FilePath, strnlen(Params.FilePath, kMieFilePathSize - 1));
  for (int type = 0; type < MieEditContext::kFieldTexts; ++type) {
    Context.FieldTexts[type] = Params.FieldTexts[mie::kFieldTextOfType[type]];
  }
  // 4. The class.
  WNDCLASSW wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = Module;
  wc.hIcon = LoadIconW(Module, MAKEINTRESOURCEW(103));
  wc.lpszClassName = kWindowClass;
  RegisterClassW(&wc);
  // 5. The window with menu 129.
  const HMENU menu = LoadMenu(kMenu);
  Window = CreateWindowExW(static_cast<DWORD>(Params.RightToLeft) << 22, kWindowClass, u"",
                           WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 100, 100, 800, 600, nullptr, menu, Module, nullptr);
  if (!Window) {
    if (menu) DestroyMenu(menu);
    return Fail(kMieResultNoWindow);
  }
  // 6. Attached; the editor's dialogs are owned by the main window.
  SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  Params.OwnerWindow = Window;
  Context.Owner = Window;
  // 7. The settings.
  SettingsFile_ = Params.SettingsFile ? Params.SettingsFile : "NUL";
  const char* settings = SettingsFile_.c_str();
  Zoom.ReadZoom(kSection, settings);
  Grid.Read(kSection, settings);
  ReadSettings(kSection, settings);
  CCPEZoomInf::SetBase(&Zoom, Params.Resolution);
  // 8. The children.
  RECT client{};
  GetClientRect(Window, &client);
  const int h = GetSystemMetrics(SM_CYCAPTION);
  Context.Zoom = &Zoom;
  Context.Grid = &Grid;
  ToolBar.Create(RECT{client.left, client.top, client.right, client.top + kToolBarHeight}, Window, &Context);
  StatusBar.Create(RECT{client.left, client.bottom - h, client.right, client.bottom}, Window);
  Context.StatusBar = StatusBar.Window ? &StatusBar : nullptr;
  Accelerators = LoadAcceleratorsW(Module, MAKEINTRESOURCEW(kAccelerators));
  Image.Create(RECT{client.left, client.top + kToolBarHeight, client.right, client.bottom - h}, Window, &Context);
  // 9.
  if (ResultOut_.Get() != kMieResultOk) return Fail(ResultOut_.Get());
  Image.Sheet.DiscardSnapshots();
  Layout();
  SetTitle(Context.FilePath.c_str());
  ShowWindow(Window, SW_SHOW);
  RefreshCommandStates();
  // 10. A new drawing asks for its size first.
  if (Context.FilePath.empty()) {
    Context.PageWidth = Context.PageHeight = kNewDrawingSize;
    CCPEFileInfoDlg sizeDialog;
    if (sizeDialog.Run(Window, &Context) != IDOK) {
      DestroyWindow(Window);
      Window = nullptr;
      UnregisterClassW(kWindowClass, Module);
      return 1;
    }
    Image.Relayout();
  }
  // 11.
  MessageLoop(callerWindow);
  UnregisterClassW(kWindowClass, Module);
  Image.Sheet.DestroyAll();
  Zoom.WriteZoom(kSection, settings);
  Grid.Write(kSection, settings);
  if (callerWindow) {
    EnableWindow(callerWindow, TRUE);
    SetFocus(callerWindow);
  }
  if (caller->FilePath) {
    caller->Resolution = Context.Resolution;
    caller->Height = Context.PageHeight;
    caller->Width = Context.PageWidth;
    // The caller's buffer holds 260 bytes.
    CopyCut(caller->FilePath, kMieFilePathSize, Context.FilePath.c_str());
  }
  return 1;
}

void CCPEditWnd::MessageLoop(HWND caller) {
  if (caller) EnableWindow(caller, FALSE);
  MSG msg{};
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    const bool consumed = TranslateKey(&msg);
    if (!consumed) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (msg.message == WM_DESTROY || !IsWindow(Window)) break;
  }
  Window = nullptr;
}

bool CCPEditWnd::TranslateKey(MSG* msg) {
  if (!Accelerators || msg->message < WM_KEYFIRST) return false;
  const bool own = msg->hwnd == Window && msg->message <= 0x108;
  // Esc also from a child such as the in-place text editor.
  const bool escape = msg->hwnd != Window && msg->wParam == VK_ESCAPE;
  if (!own && !escape) return false;
  return TranslateAcceleratorW(Window, Accelerators, msg) != 0;
}

void CCPEditWnd::Layout() {
  RECT c{};
  GetClientRect(Window, &c);
  int y = c.top;
  int y2 = c.bottom;
  if (ToolBar.Window) {
    MoveWindow(ToolBar.Window, c.left, c.top, c.right - c.left, kToolBarHeight, TRUE);
    y = c.top + kToolBarHeight;
  }
  const int h = GetSystemMetrics(SM_CYCAPTION);
  if (StatusBar.Window) {
    MoveWindow(StatusBar.Window, c.left, c.bottom - h, c.right - c.left, h, TRUE);
    y2 = c.bottom - h;
  }
  if (Image.Window) MoveWindow(Image.Window, c.left, y + 2, c.right - c.left, y2 - y - 4, TRUE);
}

bool CCPEditWnd::CommandEnabled(int command) const {
  // The file commands are always available (Save unless the drawing is
  // protected).
  if (command == 2786 || command == 2788 || command == 2790) return true;
  if (command == 2787) return Params.SaveProtected == 0;
  return Image.Sheet.CommandEnabled(static_cast<UINT>(command));
}

void CCPEditWnd::RefreshCommandStates() {
  for (auto& button : ToolBar.Buttons) {
    button->Enabled = CommandEnabled(button->CommandId) ? 1 : 0;
    if (!button->Window) continue;
    InvalidateRect(button->Window, nullptr, FALSE);
    UpdateWindow(button->Window);
    EnableWindow(button->Window, button->Enabled);
  }
}

void CCPEditWnd::InitMenuPopup(HMENU menu) {
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    const int id = static_cast<int>(GetMenuItemID(menu, i));
    const bool enabled = CommandEnabled(id);
    EnableMenuItem(menu, static_cast<UINT>(i), MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED | MF_DISABLED));
  }
}

void CCPEditWnd::ShowContextMenu(LPARAM lParam) {
  const HMENU menu = LoadMenu(kContextMenu);
  if (!menu) return;
  const HMENU popup = GetSubMenu(menu, 0);
  if (popup) {
    TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, static_cast<short>(LOWORD(lParam)),
                   static_cast<short>(HIWORD(lParam)), 0, Window, nullptr);
  }
  DestroyMenu(menu);
}

void CCPEditWnd::Insert(int kind, const void* value, bool keepSelection) {
  Image.Sheet.InsertObject(kind, value, keepSelection);
}

void CCPEditWnd::InsertImage() {
  char title[256] = {};
  LoadString(174, title, sizeof(title));
  char file[259] = {};
  static const char kFilter[] = "Bitmap (*.bmp)\0*.bmp\0";
  if (!AskFileName(false, kFilter, title, nullptr, ".bmp", OFN_HIDEREADONLY, file, sizeof(file))) return;
  Insert(kObjImage, file, false);
}

void CCPEditWnd::Execute(int command) {
  CCPESheetWnd& sheet = Image.Sheet;
  const bool rtl = Params.RightToLeft != 0;
  // The cover-page field type of each insert command 2805-2814.
  static const int kFieldOfCommand[10] = {3, 0, 1, 2, 5, 6, 8, 7, 9, 4};
  switch (command) {
    case 101: sheet.EndTextEdit(-1); break;
    case 1556: sheet.DeleteSelected(); break;
    case 1557: sheet.Nudge(kCmdNudgeUp); break;
    case 1558: sheet.Nudge(kCmdNudgeDown); break;
    case 1559: sheet.Nudge(rtl ? kCmdNudgeRight : kCmdNudgeLeft); break;
    case 1560: sheet.Nudge(rtl ? kCmdNudgeLeft : kCmdNudgeRight); break;
    case 1561: sheet.SelectNext(); break;
    case 1562: sheet.SelectPrevious(); break;
    case 2786: Open(); break;
    case 2787: Save(); break;
    case 2788: SaveAs(); break;
    case 2789: Print(); break;
    case 2790: NewDrawing(); break;
    case 2791: SendMessageW(Window, WM_CLOSE, 0, 0); break;
    case 2792: sheet.Cut(); break;
    case 2793: sheet.CopyToClipboard(); break;
    case 2795: sheet.SelectAll(); break;
    case 2796: sheet.UndoCommand(); break;
    case 2797: sheet.RedoCommand(); break;
    case 2799:
      Zoom.RunZoomDialog(Window);
      Image.Relayout();
      break;
    case 2800:
      Grid.Run(Window);
      sheet.Refresh(true);
      break;
    case 2815: Insert(kObjLine, nullptr, false); break;
    case 2816: Insert(kObjRect, nullptr, false); break;
    case 2817: Insert(kObjEllipse, nullptr, false); break;
    case 2818: InsertImage(); break;
    case 2819: Insert(kObjText, "", false); break;
    case 2831: ShowHelp(0, Window, POINT{0, 0}); break;
    // The sheet swaps left and right for a right-to-left drawing itself.
    case 2820:
    case 2822:
    case 2823:
    case 2824:
    case 2827:
    case 2829:
    case 2834:
    case 2835:
    case 2836:
    case 2837:
      sheet.Arrange(static_cast<UINT>(command));
      break;
    case 2832:
      DialogBox(kAboutTemplate, Window, AboutProc, 0);
      break;
    case 2833: sheet.EditProperties(); break;
    case 2838: sheet.Paste(); break;
    case 2839:
      for (size_t i = 0; i < sheet.Objects.size(); ++i) {
        if (sheet.Objects[i]->Selected && sheet.Objects[i]->Kind() == kObjText) {
          sheet.BeginTextEdit(static_cast<int>(i));
          break;
        }
      }
      break;
    case 2840: {
      static const int kFields[] = {0, 1, 2, 3};
      for (size_t i = 0; i < 4; ++i) Insert(kObjField, &kFields[i], i > 0);
      break;
    }
    case 2841: {
      static const int kFields[] = {5, 6, 7, 8, 9};
      for (size_t i = 0; i < 5; ++i) Insert(kObjField, &kFields[i], i > 0);
      break;
    }
    case 2842:
      if (RunSizeDialog()) Image.Relayout();
      break;
    default:
      if (command >= 2805 && command <= 2814) {
        Insert(kObjField, &kFieldOfCommand[command - 2805], false);
        break;
      }
      // Every other id does nothing.
      return;
  }
  RefreshCommandStates();
}

void CCPEditWnd::Print() {
  PRINTDLGW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = Window;
  dialog.Flags = PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION | PD_HIDEPRINTTOFILE;
  dialog.nToPage = dialog.nMinPage = dialog.nMaxPage = 1;
  if (!PrintDlgW(&dialog)) return;
  auto* settings = static_cast<DEVMODEW*>(dialog.hDevMode ? GlobalLock(dialog.hDevMode) : nullptr);
  char untitled[kBufferSize] = "";
  if (Context.FilePath.empty()) LoadString(180, untitled, sizeof(untitled));
  const std::u16string name = zv::MultiByteToU16(CP_ACP, Context.FilePath.empty() ? untitled : Context.FilePath);
  DOCINFOW doc{sizeof(DOCINFOW), name.c_str(), nullptr, nullptr, 0};
  bool printed = false;
  if (settings && dialog.hDC && StartDocW(dialog.hDC, &doc) > 0) {
    printed = StartPage(dialog.hDC) > 0 && Image.Sheet.Print(dialog.hDC, settings);
    GdiFlush();
    printed = printed && EndPage(dialog.hDC) > 0;
    // A page that could not be printed whole is not sent.
    if (printed) {
      printed = EndDoc(dialog.hDC) > 0;
    } else {
      AbortDoc(dialog.hDC);
    }
  }
  if (settings) GlobalUnlock(dialog.hDevMode);
  if (dialog.hDC) DeleteDC(dialog.hDC);
  if (dialog.hDevMode) GlobalFree(dialog.hDevMode);
  if (dialog.hDevNames) GlobalFree(dialog.hDevNames);
  if (!printed) {
    char message[kBufferSize], caption[kBufferSize];
    LoadString(190, message, sizeof(message));
    LoadString(101, caption, sizeof(caption));
    MessageBoxA(Window, message, caption, MB_OK | MB_ICONEXCLAMATION);
  }
}

LRESULT CCPEditWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOVE:
      SavePlacement(kSection, SettingsFile_.c_str());
      return 0;
    case WM_SIZE:
      Layout();
      SavePlacement(kSection, SettingsFile_.c_str());
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      const HDC dc = BeginPaint(Window, &ps);
      RECT c{};
      GetClientRect(Window, &c);
      FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
      EndPaint(Window, &ps);
      return 0;
    }
    case WM_CLOSE:
      // The window stays when the question is cancelled.
      if (!AskToSave()) return 0;
      return DefWindowProcW(Window, message, wParam, lParam);
    case WM_HELP: {
      const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
      if (info) ShowHelp(info->iCtrlId, static_cast<HWND>(info->hItemHandle), info->MousePos);
      return 0;
    }
    case WM_CONTEXTMENU:
      ShowContextMenu(lParam);
      return 0;
    case WM_COMMAND:
      Execute(LOWORD(wParam));
      return 0;
    case WM_INITMENUPOPUP:
      InitMenuPopup(reinterpret_cast<HMENU>(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      if (Image.Window) SendMessageW(Image.Window, WM_MOUSEWHEEL, wParam, lParam);
      return 0;
    case CCPESheetWnd::kNotifyMessage:
      RefreshCommandStates();
      return 0;
    default:
      return DefWindowProcW(Window, message, wParam, lParam);
  }
}

LRESULT CCPEditWnd::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CCPEditWnd*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  try {
    return self->HandleMessage(message, wParam, lParam);
  } catch (const std::exception&) {
    char text[256];
    LoadString(188, text, sizeof(text));
    return 0;
  }
}

INT_PTR CCPEditWnd::AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      const HWND label = GetDlgItem(dialog, 1008);
      if (!label) return TRUE;
      char text[64] = "---";
      char16_t path[kBufferSize] = {};
      const DWORD n = GetModuleFileNameW(OwnModule(), path, kBufferSize);
      DWORD ignored = 0;
      const DWORD size = n ? GetFileVersionInfoSizeW(path, &ignored) : 0;
      if (size) {
        std::string data(size, '\0');
        VS_FIXEDFILEINFO* info = nullptr;
        UINT length = 0;
        if (GetFileVersionInfoW(path, 0, size, data.data()) &&
            VerQueryValueW(data.data(), u"\\", reinterpret_cast<void**>(&info), &length) && info &&
            length >= sizeof(VS_FIXEDFILEINFO)) {
          std::snprintf(text, sizeof(text), "%d.%d (%02d%02d)", static_cast<int>(HIWORD(info->dwProductVersionMS)),
                        static_cast<int>(LOWORD(info->dwProductVersionMS)),
                        static_cast<int>(HIWORD(info->dwProductVersionLS)),
                        static_cast<int>(LOWORD(info->dwProductVersionLS)));
        }
      }
      SetWindowTextA(label, text);
      return TRUE;
    }
    case WM_COMMAND:
      if (wParam == IDOK) EndDialog(dialog, IDOK);
      return TRUE;
    case WM_CLOSE:
      EndDialog(dialog, IDOK);
      return TRUE;
    default:
      return FALSE;
  }
}
