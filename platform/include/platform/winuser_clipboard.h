// The clipboard of this process: formats with their data, text given in one
// form answered in the other (CF_TEXT through the ANSI code page), bitmaps,
// named formats, and the chain of clipboard viewers.
//
// Data handed to SetClipboardData (a GlobalAlloc block, or an HBITMAP for
// CF_BITMAP) belongs to the clipboard from then on and is freed when the
// clipboard is emptied. Every call that reads or writes the data needs the
// clipboard opened by the calling thread (ERROR_CLIPBOARD_NOT_OPEN).
#pragma once

#include "platform/types.h"

#define ERROR_CLIPBOARD_NOT_OPEN 1418L

#define CF_TEXT 1u
#define CF_BITMAP 2u
#define CF_METAFILEPICT 3u
#define CF_OEMTEXT 7u
#define CF_DIB 8u
#define CF_UNICODETEXT 13u
#define CF_ENHMETAFILE 14u
#define CF_HDROP 15u
#define CF_LOCALE 16u
#define CF_DIBV5 17u

#define WM_RENDERFORMAT 0x0305u
#define WM_RENDERALLFORMATS 0x0306u
#define WM_DESTROYCLIPBOARD 0x0307u
#define WM_DRAWCLIPBOARD 0x0308u
#define WM_CHANGECBCHAIN 0x030Du

// Fails (ERROR_ACCESS_DENIED) while another thread has it open.
BOOL OpenClipboard(HWND hWndNewOwner);
// Tells the first viewer (WM_DRAWCLIPBOARD) when the contents changed.
BOOL CloseClipboard();
// Frees the data; the opening window becomes the owner (the previous owner
// is sent WM_DESTROYCLIPBOARD).
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT uFormat, HANDLE hMem);
HANDLE GetClipboardData(UINT uFormat);
BOOL IsClipboardFormatAvailable(UINT format);
int CountClipboardFormats();
// The format after `format` (0: the first); 0 after the last.
UINT EnumClipboardFormats(UINT format);
// Names are compared without case; ids from 0xC000.
UINT RegisterClipboardFormatW(LPCWSTR lpszFormat);
UINT RegisterClipboardFormatA(LPCSTR lpszFormat);
int GetClipboardFormatNameW(UINT format, LPWSTR lpszFormatName, int cchMaxCount);
int GetClipboardFormatNameA(UINT format, LPSTR lpszFormatName, int cchMaxCount);
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();
DWORD GetClipboardSequenceNumber();

// The viewer chain: a new viewer becomes the first and is sent
// WM_DRAWCLIPBOARD; it answers the previous first viewer, which it passes
// WM_DRAWCLIPBOARD and WM_CHANGECBCHAIN on to.
HWND SetClipboardViewer(HWND hWndNewViewer);
HWND GetClipboardViewer();
// Sends WM_CHANGECBCHAIN (the window leaving, the one after it) to the first
// viewer; a first viewer leaving is replaced by the one after it.
BOOL ChangeClipboardChain(HWND hWndRemove, HWND hWndNewNext);

#define RegisterClipboardFormat RegisterClipboardFormatW
#define GetClipboardFormatName GetClipboardFormatNameW
