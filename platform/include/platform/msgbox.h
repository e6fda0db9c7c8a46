// Message boxes. Every call is recorded with its text, caption and style,
// and answered from a queue of scripted answers. With an empty queue a box
// shown to a person (a presenter runs) waits for their button; else it
// answers with its default button (the first button unless MB_DEFBUTTON2..4
// picks another one), as a user pressing Enter would. Esc or closing a box
// answers Cancel, or OK for a box without Cancel that has OK; other boxes
// stay until a button answers them.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/types.h"

// Buttons
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_CANCELTRYCONTINUE 0x00000006u
#define MB_TYPEMASK 0x0000000Fu
// Icons
#define MB_ICONHAND 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONASTERISK 0x00000040u
#define MB_USERICON 0x00000080u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONMASK 0x000000F0u
// Default button
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_DEFBUTTON4 0x00000300u
#define MB_DEFMASK 0x00000F00u
// Modality and other options
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_HELP 0x00004000u
#define MB_NOFOCUS 0x00008000u
#define MB_SETFOREGROUND 0x00010000u
#define MB_DEFAULT_DESKTOP_ONLY 0x00020000u
#define MB_TOPMOST 0x00040000u
#define MB_RIGHT 0x00080000u
#define MB_RTLREADING 0x00100000u
#define MB_SERVICE_NOTIFICATION 0x00200000u

// Answers
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9
#define IDTRYAGAIN 10
#define IDCONTINUE 11
#define IDTIMEOUT 32000

// A null text shows as an empty text, a null caption as "Error".
int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);
int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
int MessageBoxExW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType, WORD wLanguageId);
int MessageBoxExA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType, WORD wLanguageId);

namespace zv::msgbox {

struct Record {
  HWND owner = nullptr;
  std::u16string text;
  std::u16string caption;
  UINT type = 0;
  int answer = 0;  // what the call returned
};

// A scripted answer that leaves the box open until one of its buttons is
// pressed (a WM_COMMAND of the button, sent by the program or a test): the
// box then answers with that button.
inline constexpr int kStayOpen = -0x5A5A;

// Appends answers to the queue; each message box takes the first one.
void ScriptAnswers(std::initializer_list<int> answers);
void ScriptAnswers(const std::vector<int>& answers);

// Scripted answers not used yet.
size_t PendingAnswers();

// Every message box shown since the last Clear, oldest first.
std::vector<Record> Shown();

// Forgets the records and the scripted answers (not the observer).
void Clear();

// Called with each message box's record as it is shown, on the showing
// thread and after it was recorded; an empty function removes it. Lets a
// test place a box among the other things a call did.
void SetObserver(std::function<void(const Record&)> observer);

// The answer of the default button of a style (MB_DEFBUTTONn of its buttons).
int DefaultAnswer(UINT type);

}  // namespace zv::msgbox
