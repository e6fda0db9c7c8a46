// Help: WinHelp and HTML Help. No viewer runs; each call is recorded in the
// call log of platform/ui_calllog.h ("WinHelpW", "HtmlHelpW" ... with the
// file, the command in hex and the topic, id or id pairs). HtmlHelp answers
// a help window only when a test says one opens (zv::ui below); else null,
// as when no viewer can be started.
#pragma once

#include <cstddef>

#include "platform/types.h"

// WinHelp commands
#define HELP_CONTEXT 0x0001u
#define HELP_QUIT 0x0002u
#define HELP_INDEX 0x0003u
#define HELP_CONTENTS 0x0003u
#define HELP_HELPONHELP 0x0004u
#define HELP_SETINDEX 0x0005u
#define HELP_SETCONTENTS 0x0005u
#define HELP_CONTEXTPOPUP 0x0008u
#define HELP_FORCEFILE 0x0009u
#define HELP_CONTEXTMENU 0x000Au
#define HELP_FINDER 0x000Bu
#define HELP_WM_HELP 0x000Cu
#define HELP_SETPOPUP_POS 0x000Du
#define HELP_KEY 0x0101u
#define HELP_COMMAND 0x0102u
#define HELP_PARTIALKEY 0x0105u
#define HELP_MULTIKEY 0x0201u
#define HELP_SETWINPOS 0x0203u

// HTML Help commands
#define HH_DISPLAY_TOPIC 0x0000u
#define HH_HELP_FINDER 0x0000u
#define HH_DISPLAY_TOC 0x0001u
#define HH_DISPLAY_INDEX 0x0002u
#define HH_DISPLAY_SEARCH 0x0003u
#define HH_GET_WIN_HANDLE 0x0006u
#define HH_KEYWORD_LOOKUP 0x000Du
#define HH_DISPLAY_TEXT_POPUP 0x000Eu
#define HH_HELP_CONTEXT 0x000Fu
#define HH_TP_HELP_CONTEXTMENU 0x0010u
#define HH_TP_HELP_WM_HELP 0x0011u
#define HH_CLOSE_ALL 0x0012u
#define HH_ALINK_LOOKUP 0x0013u
#define HH_INITIALIZE 0x001Cu
#define HH_UNINITIALIZE 0x001Du

struct HH_POPUPW {
  int cbStruct;
  HINSTANCE hinst;
  UINT idString;
  LPCWSTR pszText;
  POINT pt;
  COLORREF clrForeground;
  COLORREF clrBackground;
  RECT rcMargins;
  LPCWSTR pszFont;
};
struct HH_POPUPA {
  int cbStruct;
  HINSTANCE hinst;
  UINT idString;
  LPCSTR pszText;
  POINT pt;
  COLORREF clrForeground;
  COLORREF clrBackground;
  RECT rcMargins;
  LPCSTR pszFont;
};
static_assert(sizeof(HH_POPUPW) == 72 && offsetof(HH_POPUPW, pszText) == 24 && offsetof(HH_POPUPW, pt) == 32 &&
              offsetof(HH_POPUPW, pszFont) == 64);

// dwData: HELP_CONTEXT and HELP_CONTEXTPOPUP an id; HELP_KEY and
// HELP_PARTIALKEY a text; HELP_WM_HELP and HELP_CONTEXTMENU pairs of
// control and help ids ending with 0, 0 (hWndMain the control).
BOOL WinHelpW(HWND hWndMain, LPCWSTR lpszHelp, UINT uCommand, ULONG_PTR dwData);
BOOL WinHelpA(HWND hWndMain, LPCSTR lpszHelp, UINT uCommand, ULONG_PTR dwData);
// dwData: HH_DISPLAY_TOPIC a topic (or null); HH_HELP_CONTEXT an id;
// HH_TP_HELP_* id pairs; HH_DISPLAY_TEXT_POPUP an HH_POPUP.
HWND HtmlHelpW(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData);
HWND HtmlHelpA(HWND hwndCaller, LPCSTR pszFile, UINT uCommand, DWORD_PTR dwData);

#define WinHelp WinHelpW
#define HtmlHelp HtmlHelpW
#define HH_POPUP HH_POPUPW

namespace zv::ui {
// Whether HTML Help calls that show help answer a window (a hidden stand-in
// window of the calling thread); false at first.
void SetHtmlHelpOpensWindows(bool opens);
}  // namespace zv::ui
