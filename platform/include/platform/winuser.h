// Windows, window classes, messages and input of the headless window manager.
//
// Every window belongs to the thread that made it and to that thread's
// message queue. A window procedure is ANSI or Unicode by how it was
// installed (RegisterClassExA/W, SetWindowLongPtrA/W); text messages are
// converted between the two forms through the ANSI code page on the way.
// No window procedure or hook is ever called while the window manager holds
// one of its locks, so procedures may call any function here.
//
// Handles are 32-bit values that are not handed out again until about a
// billion other windows have been made. The desktop (GetDesktopWindow) is
// the screen of platform/screen.h. The stand-in windows of platform/window.h
// ("foreign" windows of other programs) are listed by EnumWindows and answer
// GetWindowText, GetWindowThreadProcessId and GetActiveWindow; messages to
// them are dropped.
#pragma once

#include <cstddef>

#include "platform/errors.h"
#include "platform/resources.h"
#include "platform/types.h"

// Supplies the constants, record layouts and function declarations through which code registers
// window classes, creates windows and runs their message loops. A class names a window procedure;
// creation ties a window to that class, and GetMessage or PeekMessage then hands queued messages
// to DispatchMessage, which calls the procedure. Messages a procedure does not handle go on to
// DefWindowProc. Text-carrying calls come in an A form for ANSI text and a W form for UTF-16, and
// the macros near the end bind the plain names to W. The records keep the x64 layouts, and
// compile-time assertions hold their sizes and key offsets.
ZV_DECLARE_HANDLE(HACCEL);
ZV_DECLARE_HANDLE(HDWP);
using HCURSOR = HICON;

using WNDPROC = LRESULT (*)(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
using TIMERPROC = void (*)(HWND hWnd, UINT uMsg, UINT_PTR idEvent, DWORD dwTime);
using WNDENUMPROC = BOOL (*)(HWND hWnd, LPARAM lParam);
using PROPENUMPROCW = BOOL (*)(HWND hWnd, LPCWSTR lpszString, HANDLE hData);
using PROPENUMPROCA = BOOL (*)(HWND hWnd, LPCSTR lpszString, HANDLE hData);
using PROPENUMPROCEXW = BOOL (*)(HWND hWnd, LPWSTR lpszString, HANDLE hData, ULONG_PTR dwData);
using SENDASYNCPROC = void (*)(HWND hWnd, UINT uMsg, ULONG_PTR dwData, LRESULT lResult);

// ---------------------------------------------------------------------------
// Last errors of the window functions

#ifndef ERROR_INVALID_WINDOW_HANDLE
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#endif
// These definitions have no #ifndef guard, unlike the one for 1400. Another header may define the
// same name only with the identical replacement text; a different spelling of even the same number
// is an incompatible macro redefinition.
#define ERROR_INVALID_MENU_HANDLE 1401L
#define ERROR_TLW_WITH_WSCHILD 1406L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_WINDOW_OF_OTHER_THREAD 1408L
#define ERROR_HOTKEY_ALREADY_REGISTERED 1409L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_CLASS_HAS_WINDOWS 1412L
#define ERROR_INVALID_INDEX 1413L
#define ERROR_HOTKEY_NOT_REGISTERED 1419L
#define ERROR_CONTROL_ID_NOT_FOUND 1421L
// For messages that may only be sent, not posted: their parameters point at memory of the caller,
// which may be gone once a queued message is read.
#define ERROR_MESSAGE_SYNC_ONLY 1159L
#define ERROR_NO_TIMER_RESOURCES 1450L
#define ERROR_INVALID_THREAD_ID 1444L
#define ERROR_NOT_ENOUGH_MEMORY 8L

// ---------------------------------------------------------------------------
// Window messages

#define WM_NULL 0x0000u
// WM_NCCREATE (0x0081) reaches a new window before this message although its number is higher, so
// the numbers give no order of arrival. Both carry a CREATESTRUCT in lParam. A procedure refuses
// creation with 0 for WM_NCCREATE but with -1 for WM_CREATE.
#define WM_CREATE 0x0001u
#define WM_DESTROY 0x0002u
#define WM_MOVE 0x0003u
// wParam holds one of the SIZE_ values below, and lParam packs the new client width in its low
// word and the height in its high word.
#define WM_SIZE 0x0005u
#define WM_ACTIVATE 0x0006u
#define WM_SETFOCUS 0x0007u
#define WM_KILLFOCUS 0x0008u
#define WM_ENABLE 0x000Au
#define WM_SETREDRAW 0x000Bu
#define WM_SETTEXT 0x000Cu
#define WM_GETTEXT 0x000Du
// The answer counts characters without the terminator, so a buffer for WM_GETTEXT needs one more.
#define WM_GETTEXTLENGTH 0x000Eu
#define WM_PAINT 0x000Fu
#define WM_CLOSE 0x0010u
#define WM_QUERYENDSESSION 0x0011u
// Ends a message loop instead of going to a window: GetMessage answers 0 for it, with the exit
// code in wParam.
#define WM_QUIT 0x0012u
// A non-zero answer says the background has been erased. After 0 the erase is still owed, and
// BeginPaint reports that in PAINTSTRUCT.fErase.
#define WM_ERASEBKGND 0x0014u
#define WM_SYSCOLORCHANGE 0x0015u
#define WM_SHOWWINDOW 0x0018u
#define WM_SETTINGCHANGE 0x001Au
#define WM_ACTIVATEAPP 0x001Cu
#define WM_CANCELMODE 0x001Fu
#define WM_SETCURSOR 0x0020u
#define WM_MOUSEACTIVATE 0x0021u
#define WM_CHILDACTIVATE 0x0022u
#define WM_GETMINMAXINFO 0x0024u
#define WM_NEXTDLGCTL 0x0028u
#define WM_DRAWITEM 0x002Bu
#define WM_MEASUREITEM 0x002Cu
#define WM_DELETEITEM 0x002Du
#define WM_VKEYTOITEM 0x002Eu
#define WM_CHARTOITEM 0x002Fu
#define WM_SETFONT 0x0030u
#define WM_GETFONT 0x0031u
#define WM_QUERYDRAGICON 0x0037u
#define WM_COMPAREITEM 0x0039u
// lParam points to a WINDOWPOS that the receiver may edit before the change is carried out.
// WM_WINDOWPOSCHANGED, next, reports the settled result.
#define WM_WINDOWPOSCHANGING 0x0046u
#define WM_WINDOWPOSCHANGED 0x0047u
#define WM_COPYDATA 0x004Au
// lParam points to an NMHDR, often the first member of a larger record; read hwndFrom and code
// before casting to the larger type.
#define WM_NOTIFY 0x004Eu
#define WM_HELP 0x0053u
#define WM_NOTIFYFORMAT 0x0055u
#define WM_CONTEXTMENU 0x007Bu
#define WM_STYLECHANGING 0x007Cu
#define WM_STYLECHANGED 0x007Du
#define WM_DISPLAYCHANGE 0x007Eu
#define WM_GETICON 0x007Fu
#define WM_SETICON 0x0080u
#define ICON_SMALL 0
#define ICON_BIG 1
#define WM_NCCREATE 0x0081u
#define WM_NCDESTROY 0x0082u
// With a non-zero wParam, lParam points to NCCALCSIZE_PARAMS and the answer is built from the WVR_
// bits; with 0 it points to a single RECT.
#define WM_NCCALCSIZE 0x0083u
#define WM_NCHITTEST 0x0084u
#define WM_NCPAINT 0x0085u
#define WM_NCACTIVATE 0x0086u
#define WM_GETDLGCODE 0x0087u
// The non-client mouse numbers lie 0x160 below their client partners: WM_MOUSEMOVE 0x0200 gives
// 0x00A0 and WM_RBUTTONUP 0x0205 gives 0x00A5. Here wParam is a hit-test code and the point is in
// screen coordinates, so a handler cannot be shared without converting.
#define WM_NCMOUSEMOVE 0x00A0u
#define WM_NCLBUTTONDOWN 0x00A1u
#define WM_NCLBUTTONUP 0x00A2u
#define WM_NCLBUTTONDBLCLK 0x00A3u
#define WM_NCRBUTTONDOWN 0x00A4u
#define WM_NCRBUTTONUP 0x00A5u
// Lower bound for a message filter, equal to WM_KEYDOWN. It must not appear beside WM_KEYDOWN as a
// second case label in one switch.
#define WM_KEYFIRST 0x0100u
#define WM_KEYDOWN 0x0100u
#define WM_KEYUP 0x0101u
#define WM_CHAR 0x0102u
#define WM_DEADCHAR 0x0103u
// The system forms sit 4 above the plain ones: WM_KEYDOWN 0x0100 becomes 0x0104 and WM_DEADCHAR
// 0x0103 becomes 0x0107.
#define WM_SYSKEYDOWN 0x0104u
#define WM_SYSKEYUP 0x0105u
#define WM_SYSCHAR 0x0106u
#define WM_SYSDEADCHAR 0x0107u
#define WM_KEYLAST 0x0109u
#define WM_INITDIALOG 0x0110u
#define WM_COMMAND 0x0111u
#define WM_SYSCOMMAND 0x0112u
#define WM_TIMER 0x0113u
#define WM_HSCROLL 0x0114u
#define WM_VSCROLL 0x0115u
#define WM_INITMENU 0x0116u
#define WM_INITMENUPOPUP 0x0117u
#define WM_MENUSELECT 0x011Fu
#define WM_ENTERIDLE 0x0121u
// The WM_CTLCOLOR numbers run without a gap from 0x0132 to 0x0138, so one range test covers them.
// wParam is the control's DC, lParam its window, and the answer is the brush for the background.
#define WM_CTLCOLORMSGBOX 0x0132u
#define WM_CTLCOLOREDIT 0x0133u
#define WM_CTLCOLORLISTBOX 0x0134u
#define WM_CTLCOLORBTN 0x0135u
#define WM_CTLCOLORDLG 0x0136u
#define WM_CTLCOLORSCROLLBAR 0x0137u
#define WM_CTLCOLORSTATIC 0x0138u
// Lower bound of the mouse filter range, equal to WM_MOUSEMOVE. Each of the left, right and middle
// buttons takes three numbers in the order down, up, double click: 0x0201 to 0x0203, 0x0204 to
// 0x0206 and 0x0207 to 0x0209.
#define WM_MOUSEFIRST 0x0200u
#define WM_MOUSEMOVE 0x0200u
#define WM_LBUTTONDOWN 0x0201u
#define WM_LBUTTONUP 0x0202u
#define WM_LBUTTONDBLCLK 0x0203u
#define WM_RBUTTONDOWN 0x0204u
#define WM_RBUTTONUP 0x0205u
#define WM_RBUTTONDBLCLK 0x0206u
#define WM_MBUTTONDOWN 0x0207u
#define WM_MBUTTONUP 0x0208u
#define WM_MBUTTONDBLCLK 0x0209u
// The signed turn is in the high word of wParam (GET_WHEEL_DELTA_WPARAM) and the key states are in
// the low word. The point in lParam is in screen coordinates, unlike that of the client button
// messages.
#define WM_MOUSEWHEEL 0x020Au
#define WM_MOUSEHWHEEL 0x020Eu
// Must stay equal to the highest mouse message above. A filter from WM_MOUSEFIRST to here takes in
// both wheels and stops short of WM_PARENTNOTIFY at 0x0210.
#define WM_MOUSELAST 0x020Eu
#define WM_PARENTNOTIFY 0x0210u
#define WM_ENTERMENULOOP 0x0211u
#define WM_EXITMENULOOP 0x0212u
#define WM_CAPTURECHANGED 0x0215u
#define WM_SIZING 0x0214u
#define WM_MOVING 0x0216u
#define WM_POWERBROADCAST 0x0218u
#define WM_ENTERSIZEMOVE 0x0231u
#define WM_EXITSIZEMOVE 0x0232u
#define WM_MOUSEHOVER 0x02A1u
#define WM_MOUSELEAVE 0x02A3u
#define WM_CUT 0x0300u
#define WM_COPY 0x0301u
#define WM_PASTE 0x0302u
#define WM_CLEAR 0x0303u
#define WM_UNDO 0x0304u
#define WM_HOTKEY 0x0312u
#define WM_PRINT 0x0317u
#define WM_PRINTCLIENT 0x0318u
#define WM_THEMECHANGED 0x031Au
// From here to 0x7FFF the numbers belong to the window class that defines them, so the same number
// can mean different things to two classes. Messages shared across an application's own classes
// start at WM_APP.
#define WM_USER 0x0400u
#define WM_APP 0x8000u

// ---------------------------------------------------------------------------
// Window styles

#define WS_OVERLAPPED 0x00000000u
// The top bit of the style. In a signed LONG, such as CREATESTRUCT.style, a popup's style is
// negative, so test the bit with & rather than comparing sizes.
#define WS_POPUP 0x80000000u
#define WS_CHILD 0x40000000u
#define WS_MINIMIZE 0x20000000u
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
#define WS_CLIPSIBLINGS 0x04000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_MAXIMIZE 0x01000000u
// Equal to WS_BORDER | WS_DLGFRAME (0x00800000 + 0x00400000). Test for a title bar with (style &
// WS_CAPTION) == WS_CAPTION; a plain non-zero test is also true for a window that has only a
// border.
#define WS_CAPTION 0x00C00000u
#define WS_BORDER 0x00800000u
#define WS_DLGFRAME 0x00400000u
#define WS_VSCROLL 0x00200000u
#define WS_HSCROLL 0x00100000u
#define WS_SYSMENU 0x00080000u
#define WS_THICKFRAME 0x00040000u
// WS_GROUP and WS_TABSTOP use the same bits as WS_MINIMIZEBOX and WS_MAXIMIZEBOX below. The bits
// mean grouping and tab stops on a control, and title bar buttons on a window with a caption and
// system menu, so look at the kind of window before reading them.
#define WS_GROUP 0x00020000u
#define WS_TABSTOP 0x00010000u
#define WS_MINIMIZEBOX 0x00020000u
#define WS_MAXIMIZEBOX 0x00010000u
#define WS_TILED WS_OVERLAPPED
#define WS_ICONIC WS_MINIMIZE
#define WS_SIZEBOX WS_THICKFRAME
#define WS_CHILDWINDOW WS_CHILD
// Comes to 0x00CF0000. WS_OVERLAPPED adds nothing because it is 0, so no bit test can detect it; a
// window is overlapped when neither WS_POPUP nor WS_CHILD is set.
#define WS_OVERLAPPEDWINDOW \
  (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)

#define WS_EX_DLGMODALFRAME 0x00000001u
#define WS_EX_NOPARENTNOTIFY 0x00000004u
#define WS_EX_TOPMOST 0x00000008u
#define WS_EX_ACCEPTFILES 0x00000010u
#define WS_EX_TRANSPARENT 0x00000020u
#define WS_EX_MDICHILD 0x00000040u
#define WS_EX_TOOLWINDOW 0x00000080u
#define WS_EX_WINDOWEDGE 0x00000100u
#define WS_EX_CLIENTEDGE 0x00000200u
#define WS_EX_CONTEXTHELP 0x00000400u
#define WS_EX_RIGHT 0x00001000u
// WS_EX_LEFT, WS_EX_LTRREADING and WS_EX_RIGHTSCROLLBAR are 0: they name the default and cannot be
// tested with &. Test for the opposite bit instead, for example WS_EX_RIGHT.
#define WS_EX_LEFT 0x00000000u
#define WS_EX_RTLREADING 0x00002000u
#define WS_EX_LTRREADING 0x00000000u
#define WS_EX_LEFTSCROLLBAR 0x00004000u
#define WS_EX_RIGHTSCROLLBAR 0x00000000u
#define WS_EX_CONTROLPARENT 0x00010000u
#define WS_EX_STATICEDGE 0x00020000u
#define WS_EX_APPWINDOW 0x00040000u
#define WS_EX_LAYERED 0x00080000u
#define WS_EX_NOINHERITLAYOUT 0x00100000u
#define WS_EX_LAYOUTRTL 0x00400000u
#define WS_EX_COMPOSITED 0x02000000u
#define WS_EX_NOACTIVATE 0x08000000u
#define WS_EX_OVERLAPPEDWINDOW (WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE)
// Comes to 0x00000188, that is 0x100 + 0x080 + 0x008.
#define WS_EX_PALETTEWINDOW (WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST)

// Class styles
#define CS_VREDRAW 0x0001u
#define CS_HREDRAW 0x0002u
#define CS_DBLCLKS 0x0008u
#define CS_OWNDC 0x0020u
#define CS_CLASSDC 0x0040u
#define CS_PARENTDC 0x0080u
#define CS_NOCLOSE 0x0200u
#define CS_SAVEBITS 0x0800u
#define CS_BYTEALIGNCLIENT 0x1000u
#define CS_BYTEALIGNWINDOW 0x2000u
#define CS_GLOBALCLASS 0x4000u
#define CS_DROPSHADOW 0x00020000u

// The most negative int, -2147483648, which marks a position or size as left to the window
// manager. Check for it before doing arithmetic on a coordinate, as subtracting from it overflows.
#define CW_USEDEFAULT (static_cast<int>(0x80000000u))

// ShowWindow commands
#define SW_HIDE 0
// SW_SHOWNORMAL and SW_NORMAL are both 1, and SW_SHOWMAXIMIZED and SW_MAXIMIZE are both 3, so a
// switch can list only one name of each pair. These are plain numbers, not flags to combine.
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10
#define SW_FORCEMINIMIZE 11

// WM_SHOWWINDOW lParam
#define SW_PARENTCLOSING 1
#define SW_OTHERZOOM 2
#define SW_PARENTOPENING 3
#define SW_OTHERUNZOOM 4

// SetWindowPos flags
#define SWP_NOSIZE 0x0001u
// The SWP_NO flags are negative: a clear bit means the matching arguments count. Passing 0 as the
// flags therefore moves, resizes, reorders and activates, and a call that only resizes needs
// SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE, 0x0016.
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u
#define SWP_NOREDRAW 0x0008u
#define SWP_NOACTIVATE 0x0010u
#define SWP_FRAMECHANGED 0x0020u
#define SWP_SHOWWINDOW 0x0040u
#define SWP_HIDEWINDOW 0x0080u
#define SWP_NOCOPYBITS 0x0100u
#define SWP_NOOWNERZORDER 0x0200u
#define SWP_NOSENDCHANGING 0x0400u
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_NOREPOSITION SWP_NOOWNERZORDER
#define SWP_DEFERERASE 0x2000u
#define SWP_ASYNCWINDOWPOS 0x4000u

// The null handle, so a null hWndInsertAfter asks for the top of the order and does not mean
// "leave as it is"; SWP_NOZORDER does that.
#define HWND_TOP (reinterpret_cast<HWND>(static_cast<intptr_t>(0)))
#define HWND_BOTTOM (reinterpret_cast<HWND>(static_cast<intptr_t>(1)))
// -1 is widened through intptr_t, so all 64 bits are set. A handle built from the 32-bit value
// 0xFFFFFFFF would not compare equal.
#define HWND_TOPMOST (reinterpret_cast<HWND>(static_cast<intptr_t>(-1)))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(static_cast<intptr_t>(-2)))
// A value for the parent argument when a window is created, not a place in the z-order.
#define HWND_MESSAGE (reinterpret_cast<HWND>(static_cast<intptr_t>(-3)))
// Positive 0xFFFF, unlike the negative special handles above. It stands for a set of receivers, so
// it is no window that can be queried.
#define HWND_BROADCAST (reinterpret_cast<HWND>(static_cast<intptr_t>(0xFFFF)))

// Get/SetWindowLongPtr indexes
#define GWL_WNDPROC (-4)
// Negative indexes name fixed fields of the window; indexes from 0 up are byte offsets into the
// cbWndExtra bytes of its class. Pointer-sized fields need the Ptr functions, since the plain ones
// carry a 32-bit LONG.
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWL_ID (-12)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define GWLP_USERDATA (-21)

// Dialog window extra bytes (x64 layout)
#define DWLP_MSGRESULT 0
// Each slot is 8 bytes wide on x64, so the offsets go 0, 8, 16. The last slot ends at 24, within
// the 30 bytes of DLGWINDOWEXTRA. A dialog class that wants extra bytes of its own must start them
// at DLGWINDOWEXTRA, or it overwrites these.
#define DWLP_DLGPROC 8
#define DWLP_USER 16
#define DLGWINDOWEXTRA 30

// GetClassLongPtr indexes
#define GCLP_MENUNAME (-8)
#define GCLP_HBRBACKGROUND (-10)
#define GCLP_HCURSOR (-12)
#define GCLP_HICON (-14)
#define GCLP_HMODULE (-16)
#define GCL_CBWNDEXTRA (-18)
#define GCL_CBCLSEXTRA (-20)
// Changes the procedure that the class gives to windows made later; existing windows keep theirs,
// which GWLP_WNDPROC changes one by one.
#define GCLP_WNDPROC (-24)
#define GCL_STYLE (-26)
#define GCW_ATOM (-32)
#define GCLP_HICONSM (-34)

// GetWindow and GetAncestor
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
#define GW_ENABLEDPOPUP 6
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3

// WM_ACTIVATE
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// WM_SIZE
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2
#define SIZE_MAXSHOW 3
#define SIZE_MAXHIDE 4

// WM_NCCALCSIZE answers
#define WVR_ALIGNTOP 0x0010
#define WVR_ALIGNLEFT 0x0020
#define WVR_ALIGNBOTTOM 0x0040
#define WVR_ALIGNRIGHT 0x0080
#define WVR_HREDRAW 0x0100
#define WVR_VREDRAW 0x0200
// Comes to 0x0300. It asks for a full redraw after a change of either width or height.
#define WVR_REDRAW (WVR_HREDRAW | WVR_VREDRAW)
#define WVR_VALIDRECTS 0x0400

// WM_NOTIFYFORMAT
#define NFR_ANSI 1
#define NFR_UNICODE 2
#define NF_QUERY 3
#define NF_REQUERY 4

// WM_SYSCOMMAND
#define SC_SIZE 0xF000u
// WM_SIZING's edges (also SC_SIZE's low bits).
#define WMSZ_LEFT 1
// The corners are sums of their edges: top 3 + left 1 = 4, top 3 + right 2 = 5, bottom 6 + left 1
// = 7, bottom 6 + right 2 = 8. SC_SIZE + WMSZ_BOTTOMRIGHT is thus 0xF008.
#define WMSZ_RIGHT 2
#define WMSZ_TOP 3
#define WMSZ_TOPLEFT 4
#define WMSZ_TOPRIGHT 5
#define WMSZ_BOTTOM 6
#define WMSZ_BOTTOMLEFT 7
#define WMSZ_BOTTOMRIGHT 8
// The low four bits of a WM_SYSCOMMAND wParam carry extra detail, so compare only after & 0xFFF0:
// 0xF008 & 0xFFF0 gives SC_SIZE, while a direct comparison misses it.
#define SC_MOVE 0xF010u
#define SC_MINIMIZE 0xF020u
#define SC_MAXIMIZE 0xF030u
#define SC_NEXTWINDOW 0xF040u
#define SC_CLOSE 0xF060u
#define SC_KEYMENU 0xF100u
#define SC_RESTORE 0xF120u
#define SC_CONTEXTHELP 0xF180u

// PeekMessage
#define PM_NOREMOVE 0x0000u
// Without this bit PeekMessage leaves the message queued, and a loop that peeks again with the
// same filter sees it again.
#define PM_REMOVE 0x0001u
#define PM_NOYIELD 0x0002u

// Hit tests (WM_NCHITTEST)
#define HTERROR (-2)
// Signed and below 0, so keep a hit-test result in a signed type; as an unsigned value a test such
// as code < 0 never holds.
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTGROWBOX 4
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
#define HTMAXBUTTON 9
// From here to HTBOTTOMRIGHT the codes follow the order of the WMSZ_ edges, 9 higher: HTLEFT 10 -
// 9 is WMSZ_LEFT 1, and HTBOTTOMRIGHT 17 - 9 is WMSZ_BOTTOMRIGHT 8. Keep both lists in the same
// order.
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18
#define HTCLOSE 20
#define HTHELP 21

// WM_MOUSEACTIVATE answers
#define MA_ACTIVATE 1
// The "EAT" answers throw away the click that caused the question; the others let it through as a
// button message.
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
#define MA_NOACTIVATEANDEAT 4

// Mouse message key states
#define MK_LBUTTON 0x0001u
#define MK_RBUTTON 0x0002u
#define MK_SHIFT 0x0004u
#define MK_CONTROL 0x0008u
#define MK_MBUTTON 0x0010u
// One notch of the wheel. A turn of -240 is two notches towards the user. Finer wheels can send
// smaller amounts, so add them up and act when the total reaches 120; dividing each one by 120
// would lose them.
#define WHEEL_DELTA 120

// The cast to short restores the sign that LOWORD drops: 0xFFF6 gives -10, where LOWORD alone
// gives 65526. Points left of or above the origin, such as those seen during mouse capture, depend
// on this.
#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<short>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<short>(HIWORD(lp))))
#define GET_WHEEL_DELTA_WPARAM(wp) (static_cast<short>(HIWORD(wp)))
#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
// The step through DWORD stops the sign from spreading into the upper 32 bits. MAKELPARAM(0xFFF6,
// 0xFFFF) is 0x00000000FFFFFFF6, not -10 as a whole, yet GET_X_LPARAM and GET_Y_LPARAM still read
// -10 and -1 from it.
#define MAKELPARAM(l, h) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(l, h))))

// Virtual keys
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
// The key whichever side is pressed; VK_LSHIFT and VK_RSHIFT tell the sides apart. VK_CONTROL and
// VK_MENU (the Alt key) pair with their left and right codes in the same way.
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
// The keypad digits are consecutive, so digit n is VK_NUMPAD0 + n, up to 0x69 for 9. They differ
// from the codes of the main digit row, which are the characters '0' to '9'.
#define VK_NUMPAD0 0x60
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
// The function keys are consecutive, so Fn is VK_F1 + n - 1: F24 is 0x70 + 23 = 0x87, although F13
// to F23 have no names here.
#define VK_F24 0x87
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
// The VK_OEM_ codes name keys, not characters: the character depends on the keyboard layout. Use
// WM_CHAR when the text matters.
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE

// keybd_event flags, hot-key modifiers
#define KEYEVENTF_EXTENDEDKEY 0x0001u
// Without this flag keybd_event reports a press, so a full keystroke takes two calls; leaving out
// the second leaves the key down.
#define KEYEVENTF_KEYUP 0x0002u
#define MOD_ALT 0x0001u
#define MOD_CONTROL 0x0002u
#define MOD_SHIFT 0x0004u
#define MOD_WIN 0x0008u
#define MOD_NOREPEAT 0x4000u

// TrackMouseEvent
#define TME_HOVER 0x00000001u
#define TME_LEAVE 0x00000002u
#define TME_NONCLIENT 0x00000010u
#define TME_QUERY 0x40000000u
// Combined with the kind of tracking to stop: TME_CANCEL | TME_LEAVE ends leave tracking. It is
// the top bit, so keep the flags in an unsigned DWORD.
#define TME_CANCEL 0x80000000u
#define HOVER_DEFAULT 0xFFFFFFFFu

// Standard cursors (LoadCursor with a null instance)
#define IDC_ARROW MAKEINTRESOURCEW(32512)
// These are small integers carried in a pointer, not text, so they must not be dereferenced. They
// have the wide pointer type and go with LoadCursorW; LoadCursorA needs a cast or the ANSI form of
// the macro.
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_CROSS MAKEINTRESOURCEW(32515)
#define IDC_UPARROW MAKEINTRESOURCEW(32516)
#define IDC_SIZENWSE MAKEINTRESOURCEW(32642)
#define IDC_SIZENESW MAKEINTRESOURCEW(32643)
#define IDC_SIZEWE MAKEINTRESOURCEW(32644)
#define IDC_SIZENS MAKEINTRESOURCEW(32645)
#define IDC_SIZEALL MAKEINTRESOURCEW(32646)
#define IDC_NO MAKEINTRESOURCEW(32648)
#define IDC_HAND MAKEINTRESOURCEW(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEW(32650)
#define IDC_HELP MAKEINTRESOURCEW(32651)

// RedrawWindow
#define RDW_INVALIDATE 0x0001u
// The flags come as pairs of request and opposite: RDW_INVALIDATE with RDW_VALIDATE,
// RDW_INTERNALPAINT with RDW_NOINTERNALPAINT, RDW_ERASE with RDW_NOERASE, RDW_FRAME with
// RDW_NOFRAME. Pass at most one of a pair.
#define RDW_INTERNALPAINT 0x0002u
#define RDW_ERASE 0x0004u
#define RDW_VALIDATE 0x0008u
#define RDW_NOINTERNALPAINT 0x0010u
#define RDW_NOERASE 0x0020u
#define RDW_NOCHILDREN 0x0040u
#define RDW_ALLCHILDREN 0x0080u
#define RDW_UPDATENOW 0x0100u
#define RDW_ERASENOW 0x0200u
#define RDW_FRAME 0x0400u
#define RDW_NOFRAME 0x0800u

// Timers
#define USER_TIMER_MINIMUM 0x0000000Au
// The largest value that still fits a signed 32-bit integer, in milliseconds a little under 25
// days.
#define USER_TIMER_MAXIMUM 0x7FFFFFFFu

// Window hooks
#define WH_MSGFILTER (-1)
#define WH_KEYBOARD 2
#define WH_GETMESSAGE 3
#define WH_CALLWNDPROC 4
#define WH_CBT 5
#define WH_MOUSE 7
#define WH_CALLWNDPROCRET 12
#define HC_ACTION 0
#define HCBT_MOVESIZE 0
#define HCBT_MINMAX 1
#define HCBT_QS 2
// The number 3 is only meaningful for a WH_CBT hook. lParam then points to a CBT_CREATEWND record,
// whereas HCBT_ACTIVATE brings a CBTACTIVATESTRUCT, so pick the cast by this code.
#define HCBT_CREATEWND 3
#define HCBT_DESTROYWND 4
#define HCBT_ACTIVATE 5
#define HCBT_CLICKSKIPPED 6
#define HCBT_KEYSKIPPED 7
#define HCBT_SYSCOMMAND 8
#define HCBT_SETFOCUS 9

// InSendMessageEx
#define ISMEX_NOSEND 0x00000000u
#define ISMEX_SEND 0x00000001u
#define ISMEX_NOTIFY 0x00000002u
#define ISMEX_CALLBACK 0x00000004u
// A flag on top of the kind of send: a result of 9 is ISMEX_SEND | ISMEX_REPLIED, a sender that
// already has its answer. The sender still waits only when (result & (ISMEX_REPLIED | ISMEX_SEND))
// == ISMEX_SEND.
#define ISMEX_REPLIED 0x00000008u

// ---------------------------------------------------------------------------
// Structures (x64 layouts)

struct MSG {
  // Null for a message posted to a thread rather than a window. DispatchMessage has no procedure
  // to call for such a message, so the loop must handle it itself.
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  // The cursor position in screen coordinates, unlike the client coordinates that most mouse
  // messages carry in lParam.
  POINT pt;
  // Fills bytes 44 to 47, which alignment to 8 would otherwise leave as padding; the size is 48
  // either way.
  DWORD lPrivate;
};
using PMSG = MSG*;
using LPMSG = MSG*;

// Four bytes of padding follow code, so in a larger notification record that starts with an NMHDR
// the next member begins at offset 24.
struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};
using LPNMHDR = NMHDR*;

// The fields are the arguments of CreateWindowEx in reverse order, from lpParam back to dwExStyle.
// Height therefore comes before width and y before x, so positional initialisation in the usual x,
// y, width, height order mixes them up.
struct CREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  // May hold a class atom, a small integer in the low word, instead of text; check that before
  // reading it as a string.
  LPCWSTR lpszClass;
  DWORD dwExStyle;
};
// Differs from the W form only in the type of the two text pointers. Pointer sizes are equal, so
// every offset matches, and a wrong cast compiles and then misreads the text.
struct CREATESTRUCTA {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};
using LPCREATESTRUCTW = CREATESTRUCTW*;
using LPCREATESTRUCTA = CREATESTRUCTA*;

struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  // SWP_ bits. While one of the NO bits is set the matching fields are ignored, so a handler of
  // WM_WINDOWPOSCHANGING that edits cx or cy must also clear SWP_NOSIZE.
  UINT flags;
};
using PWINDOWPOS = WINDOWPOS*;
using LPWINDOWPOS = WINDOWPOS*;

struct NCCALCSIZE_PARAMS {
  // The meaning changes during the call. On entry the entries are the new window rectangle, the
  // old window rectangle and the old client rectangle. On return entry 0 is the new client
  // rectangle, and with WVR_VALIDRECTS entries 1 and 2 are the destination and source of the
  // pixels to keep.
  RECT rgrc[3];
  PWINDOWPOS lppos;
};

// Arrives filled with defaults, so a handler changes just the limits it cares about. ptMaxSize and
// ptMaxPosition describe the maximised window, while the track sizes bound what a user can drag
// to.
struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};
// Five POINTs of 8 bytes each make 40, with no padding between them.
static_assert(sizeof(MINMAXINFO) == 40 && offsetof(MINMAXINFO, ptMaxSize) == 8 &&
              offsetof(MINMAXINFO, ptMaxPosition) == 16 && offsetof(MINMAXINFO, ptMinTrackSize) == 24 &&
              offsetof(MINMAXINFO, ptMaxTrackSize) == 32);

struct STYLESTRUCT {
  DWORD styleOld;
  // In WM_STYLECHANGING the receiver may edit this value before it takes effect; in
  // WM_STYLECHANGED the change has been made.
  DWORD styleNew;
};

struct WNDCLASSEXW {
  // Set to sizeof the structure before use, for lookups as well as registration; it tells the
  // callee which layout it was given.
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  // Extra bytes for each window of the class, reached through non-negative indexes of
  // GetWindowLongPtr. An 8-byte pointer at index 0 needs at least 8 here.
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  HICON hIconSm;
};
struct WNDCLASSEXA {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  HICON hIconSm;
};
// Lacks cbSize and hIconSm. Four bytes of padding after style take up the room, so lpfnWndProc
// stays at offset 8 and the fields up to lpszClassName match WNDCLASSEXW, but style itself is at 0
// instead of 4. The two types cannot stand in for each other.
struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
};
struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

struct CBT_CREATEWNDW {
  // A pointer to the creation record and not a copy, so use it only during the hook call.
  CREATESTRUCTW* lpcs;
  HWND hwndInsertAfter;
};
struct CBT_CREATEWNDA {
  CREATESTRUCTA* lpcs;
  HWND hwndInsertAfter;
};
struct CBTACTIVATESTRUCT {
  BOOL fMouse;
  HWND hWndActive;
};

// Filled by BeginPaint and handed back to EndPaint. Keep the same record for both calls, because
// hdc must be returned with it.
struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  // The part that needs painting, in client coordinates.
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

struct TRACKMOUSEEVENT {
  // Must hold sizeof(TRACKMOUSEEVENT), 24: the fields end at 20 and alignment to 8 adds four
  // bytes.
  DWORD cbSize;
  DWORD dwFlags;
  HWND hwndTrack;
  DWORD dwHoverTime;
};
using LPTRACKMOUSEEVENT = TRACKMOUSEEVENT*;

struct GUITHREADINFO {
  DWORD cbSize;
  DWORD flags;
  HWND hwndActive;
  HWND hwndFocus;
  HWND hwndCapture;
  HWND hwndMenuOwner;
  HWND hwndMoveSize;
  HWND hwndCaret;
  RECT rcCaret;
};
using PGUITHREADINFO = GUITHREADINFO*;

// The 4-byte message field ends at 12, so four bytes of padding bring wParam to 16. time ends at
// 36, where pt follows directly, as POINT needs only 4-byte alignment.
static_assert(sizeof(MSG) == 48 && offsetof(MSG, message) == 8 && offsetof(MSG, wParam) == 16 &&
              offsetof(MSG, lParam) == 24 && offsetof(MSG, time) == 32 && offsetof(MSG, pt) == 36);
static_assert(sizeof(NMHDR) == 24 && offsetof(NMHDR, idFrom) == 8 && offsetof(NMHDR, code) == 16);
// The four ints fill 32 to 47, which puts x, the last of them, at 44. style ends at 52 and the
// name pointer moves up to 56. The final 4-byte field at 72 is padded to a total of 80.
static_assert(sizeof(CREATESTRUCTW) == 80 && offsetof(CREATESTRUCTW, cy) == 32 && offsetof(CREATESTRUCTW, x) == 44 &&
              offsetof(CREATESTRUCTW, style) == 48 && offsetof(CREATESTRUCTW, lpszName) == 56 &&
              offsetof(CREATESTRUCTW, dwExStyle) == 72);
static_assert(sizeof(WINDOWPOS) == 40 && offsetof(WINDOWPOS, x) == 16 && offsetof(WINDOWPOS, flags) == 32);
static_assert(sizeof(WNDCLASSEXW) == 80 && offsetof(WNDCLASSEXW, lpfnWndProc) == 8 &&
              offsetof(WNDCLASSEXW, hInstance) == 24 && offsetof(WNDCLASSEXW, lpszClassName) == 64 &&
              offsetof(WNDCLASSEXW, hIconSm) == 72);
// The reserved bytes run from 36 to 67; alignment for the 8-byte hdc rounds 68 up to 72.
static_assert(sizeof(PAINTSTRUCT) == 72 && offsetof(PAINTSTRUCT, rcPaint) == 12);
static_assert(sizeof(TRACKMOUSEEVENT) == 24);
// Two DWORDs, six 8-byte handles and a 16-byte RECT: 8 + 48 = 56 for rcCaret, and 72 in all with
// no padding.
static_assert(sizeof(GUITHREADINFO) == 72 && offsetof(GUITHREADINFO, hwndFocus) == 16 &&
              offsetof(GUITHREADINFO, rcCaret) == 56);
static_assert(sizeof(NCCALCSIZE_PARAMS) == 56);

// ---------------------------------------------------------------------------
// Classes

ATOM RegisterClassExW(const WNDCLASSEXW* lpwcx);
// The form used here decides whether the procedure receives ANSI or UTF-16 text, whichever form
// later sends the message.
ATOM RegisterClassExA(const WNDCLASSEXA* lpwcx);
ATOM RegisterClassW(const WNDCLASSW* lpWndClass);
ATOM RegisterClassA(const WNDCLASSA* lpWndClass);
// Fails with ERROR_CLASS_HAS_WINDOWS while windows of the class exist.
BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance);
BOOL UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance);
BOOL GetClassInfoExW(HINSTANCE hInstance, LPCWSTR lpszClass, WNDCLASSEXW* lpwcx);
BOOL GetClassInfoExA(HINSTANCE hInstance, LPCSTR lpszClass, WNDCLASSEXA* lpwcx);
int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount);
int GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount);
ULONG_PTR GetClassLongPtrW(HWND hWnd, int nIndex);
ULONG_PTR GetClassLongPtrA(HWND hWnd, int nIndex);
ULONG_PTR SetClassLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
// Returns the former value, so 0 can be a valid old value as well as a failure. Clear the last
// error before the call and check it afterwards to tell them apart; SetWindowLongPtr needs the
// same care.
ULONG_PTR SetClassLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong);

// ---------------------------------------------------------------------------
// Creation and destruction

HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam);
// The window's procedure can run before this returns, with WM_NCCREATE and WM_CREATE among its
// messages. State it needs must travel in lpParam, since the caller has not yet stored the
// returned handle.
HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam);
// Destroys owned windows, then the window and its children: WM_DESTROY
// parent first, WM_NCDESTROY children first. Only the window's own thread
// may destroy it (ERROR_ACCESS_DENIED otherwise).
BOOL DestroyWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);
BOOL IsWindowUnicode(HWND hWnd);
// The desktop window: the screen.
HWND GetDesktopWindow();

// ---------------------------------------------------------------------------
// Window data

LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex);
LONG_PTR GetWindowLongPtrA(HWND hWnd, int nIndex);
LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
LONG_PTR SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
// The result is 32 bits wide, so a 64-bit pointer read this way loses its upper half. Use it for
// styles and ids, and GetWindowLongPtr for procedures and user pointers.
LONG GetWindowLongW(HWND hWnd, int nIndex);
LONG GetWindowLongA(HWND hWnd, int nIndex);
LONG SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong);
LONG SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong);
// Calls a procedure that GetWindowLongPtr(GWLP_WNDPROC) gave, converting the
// message when the procedure is of the other form.
LRESULT CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

BOOL SetPropW(HWND hWnd, LPCWSTR lpString, HANDLE hData);
BOOL SetPropA(HWND hWnd, LPCSTR lpString, HANDLE hData);
HANDLE GetPropW(HWND hWnd, LPCWSTR lpString);
HANDLE GetPropA(HWND hWnd, LPCSTR lpString);
// Hands back the stored handle and drops only the entry; whatever the handle refers to remains the
// caller's to release.
HANDLE RemovePropW(HWND hWnd, LPCWSTR lpString);
HANDLE RemovePropA(HWND hWnd, LPCSTR lpString);
// -1 when the window has no properties, else the callback's last answer.
int EnumPropsW(HWND hWnd, PROPENUMPROCW lpEnumFunc);
int EnumPropsA(HWND hWnd, PROPENUMPROCA lpEnumFunc);
int EnumPropsExW(HWND hWnd, PROPENUMPROCEXW lpEnumFunc, LPARAM lParam);

// Texts over 1 MiB characters are refused (ERROR_INVALID_PARAMETER). Getting
// copies at most nMaxCount - 1 characters and terminates; counts of 0 or
// below copy nothing.
BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString);
BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString);
int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount);
int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount);
// To size a buffer add 1 for the terminator: a length of 5 needs nMaxCount 6, as the getter copies
// nMaxCount - 1 characters.
int GetWindowTextLengthW(HWND hWnd);
int GetWindowTextLengthA(HWND hWnd);

// ---------------------------------------------------------------------------
// Geometry and the window tree

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
// Returns the horizontal offset in the low word and the vertical in the high
// word; a rectangle (two points) between a mirrored and a plain window keeps
// left below right.
int MapWindowPoints(HWND hWndFrom, HWND hWndTo, POINT* lpPoints, UINT cPoints);
BOOL ScreenToClient(HWND hWnd, POINT* lpPoint);
BOOL ClientToScreen(HWND hWnd, POINT* lpPoint);
BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL BringWindowToTop(HWND hWnd);
// Positions gathered and applied together (each as SetWindowPos, in order).
HDWP BeginDeferWindowPos(int nNumWindows);
// Continue with the handle this returns, not the one passed in, because the batch may have moved.
// After a null result the batch is lost and must not go to EndDeferWindowPos.
HDWP DeferWindowPos(HDWP hWinPosInfo, HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags);
BOOL EndDeferWindowPos(HDWP hWinPosInfo);
BOOL IsWindowVisible(HWND hWnd);
BOOL IsIconic(HWND hWnd);
BOOL IsZoomed(HWND hWnd);
// Turns a wanted client rectangle into the window rectangle around it, in place. With a frame the
// left and top can become negative, so take the size as right - left and bottom - top.
BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle);
HWND WindowFromPoint(POINT Point);
HWND ChildWindowFromPoint(HWND hWndParent, POINT Point);

// A child's parent; a top-level WS_POPUP window's owner; else null.
HWND GetParent(HWND hWnd);
HWND SetParent(HWND hWndChild, HWND hWndNewParent);
HWND GetWindow(HWND hWnd, UINT uCmd);
HWND GetAncestor(HWND hwnd, UINT gaFlags);
HWND GetTopWindow(HWND hWnd);
#define GetNextWindow GetWindow
BOOL IsChild(HWND hWndParent, HWND hWnd);
BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam);
BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);
BOOL EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam);
HWND FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName);
HWND FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName);
// Searches after hWndChildAfter, so passing the last result back in walks through all matches. A
// null class or title matches anything.
HWND FindWindowExW(HWND hWndParent, HWND hWndChildAfter, LPCWSTR lpszClass, LPCWSTR lpszWindow);
HWND FindWindowExA(HWND hWndParent, HWND hWndChildAfter, LPCSTR lpszClass, LPCSTR lpszWindow);
DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);
int GetDlgCtrlID(HWND hWnd);
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);

BOOL EnableWindow(HWND hWnd, BOOL bEnable);
BOOL IsWindowEnabled(HWND hWnd);

// The calling thread's active window, else the stand-in active window of
// platform/window.h, else null.
HWND GetActiveWindow();
HWND SetActiveWindow(HWND hWnd);
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hWnd);
HWND GetFocus();
HWND SetFocus(HWND hWnd);
HWND GetCapture();
HWND SetCapture(HWND hWnd);
BOOL ReleaseCapture();
// The active, focus and capture windows of a thread (0: the foreground
// window's thread; with no window of this process in the foreground, the
// stand-in active window of platform/window.h is active and focused).
// cbSize must be sizeof(GUITHREADINFO) (ERROR_INVALID_PARAMETER otherwise).
BOOL GetGUIThreadInfo(DWORD idThread, PGUITHREADINFO pgui);
// Whether the calling thread has a message queue; bConvert makes one.
BOOL IsGUIThread(BOOL bConvert);

// ---------------------------------------------------------------------------
// Messages

LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// Calls at once on the window's thread; queued without waiting otherwise.
BOOL SendNotifyMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL SendNotifyMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// The message has no window and only a loop that inspects MSG itself can see it.
BOOL PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int nExitCode);
// 0 for WM_QUIT, -1 for a bad window, else non-zero.
BOOL GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
BOOL GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
// Does not wait: zero means nothing matched. WM_QUIT gives a non-zero answer like any other
// message, so the loop must compare message with WM_QUIT, where a GetMessage loop can rely on the
// 0.
BOOL PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
BOOL WaitMessage();
// Produces character messages from key messages and leaves lpMsg as it is. Call it before
// DispatchMessage, or windows get key presses without WM_CHAR.
BOOL TranslateMessage(const MSG* lpMsg);
LRESULT DispatchMessageW(const MSG* lpMsg);
LRESULT DispatchMessageA(const MSG* lpMsg);
BOOL InSendMessage();
DWORD InSendMessageEx(LPVOID lpReserved);
// Releases a sender on another thread while the procedure goes on. Data that the sender passed by
// pointer must not be used after this call.
BOOL ReplyMessage(LRESULT lResult);
DWORD GetMessageTime();
// Packs signed 16-bit screen coordinates, so read it with GET_X_LPARAM and GET_Y_LPARAM; LOWORD
// and HIWORD turn negative positions into large ones.
DWORD GetMessagePos();

// On the platform clock (with the manual clock timers fall due as it is
// advanced). The shortest period is USER_TIMER_MINIMUM.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);

// ---------------------------------------------------------------------------
// Input

BOOL GetCursorPos(POINT* lpPoint);
BOOL SetCursorPos(int X, int Y);
// Keeps the cursor inside a screen rectangle (right and bottom excluded);
// null frees it.
BOOL ClipCursor(const RECT* lpRect);
BOOL GetClipCursor(LPRECT lpRect);
HCURSOR SetCursor(HCURSOR hCursor);
HCURSOR GetCursor();
// The cursor's display count (0 at start): the cursor shows while it is 0 or
// more. Answers the count after the change.
int ShowCursor(BOOL bShow);
#define CURSOR_SHOWING 0x00000001
typedef struct tagCURSORINFO {
  // Set it to sizeof(CURSORINFO) before calling GetCursorInfo.
  DWORD cbSize;
  DWORD flags;  // CURSOR_SHOWING
  HCURSOR hCursor;
  POINT ptScreenPos;
} CURSORINFO, *PCURSORINFO, *LPCURSORINFO;
BOOL GetCursorInfo(PCURSORINFO pci);
HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName);
HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName);
// The top bit means "down", which makes the SHORT negative, and the lowest bit is the toggle state
// of keys such as Caps Lock. Test with < 0, as a plain non-zero test also fires for a toggled key
// that is up. GetKeyState follows the messages the thread has read, while GetAsyncKeyState gives
// the state at the moment of the call.
SHORT GetKeyState(int nVirtKey);
SHORT GetAsyncKeyState(int vKey);
// Writes one byte for each virtual key, so the buffer must hold 256 bytes.
BOOL GetKeyboardState(BYTE* lpKeyState);
void keybd_event(BYTE bVk, BYTE bScan, DWORD dwFlags, ULONG_PTR dwExtraInfo);
UINT MapVirtualKeyW(UINT uCode, UINT uMapType);
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack);
BOOL RegisterHotKey(HWND hWnd, int id, UINT fsModifiers, UINT vk);
BOOL UnregisterHotKey(HWND hWnd, int id);
UINT GetDoubleClickTime();

// ---------------------------------------------------------------------------
// Painting

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
BOOL ValidateRect(HWND hWnd, const RECT* lpRect);
BOOL InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase);
BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase);
BOOL UpdateWindow(HWND hWnd);
BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags);
// Validates the update region as it hands out the DC. A WM_PAINT handler that skips both this and
// ValidateRect leaves the region pending, and WM_PAINT keeps coming. Each call needs its EndPaint.
HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
// GetDC(NULL) and GetDC of the desktop are screen DCs (platform/screen.h).
HDC GetWindowDC(HWND hWnd);
// The window whose DC (GetDC, GetWindowDC, BeginPaint) hdc is; null for any
// other DC.
HWND WindowFromDC(HDC hdc);

// ---------------------------------------------------------------------------
// Forms of the names

#define RegisterClassEx RegisterClassExW
// These plain macros choose the W form whether or not UNICODE is defined. They replace the bare
// word wherever it appears after this header, so a class method named SendMessage or GetMessage is
// renamed too, and its declaration and callers must see the same macros.
#define CreateWindowEx CreateWindowExW
#define SendMessage SendMessageW
#define PostMessage PostMessageW
#define GetMessage GetMessageW
#define PeekMessage PeekMessageW
#define DispatchMessage DispatchMessageW
#define DefWindowProc DefWindowProcW
#define CallWindowProc CallWindowProcW
#define GetWindowLongPtr GetWindowLongPtrW
#define SetWindowLongPtr SetWindowLongPtrW
#define SetWindowText SetWindowTextW
#define GetWindowText GetWindowTextW
#define FindWindow FindWindowW
#define FindWindowEx FindWindowExW
#define LoadCursor LoadCursorW
#define SetProp SetPropW
#define GetProp GetPropW
#define RemoveProp RemovePropW

// Menus and accelerators.
#include "platform/winuser_menu.h"
// Carets and the clipboard.
#include "platform/winuser_caret.h"
#include "platform/winuser_clipboard.h"

// The dialog manager.
#include "platform/winuser_dialog.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_scrollbar.h"
#include "platform/winuser_listbox.h"
#include "platform/winuser_combobox.h"
