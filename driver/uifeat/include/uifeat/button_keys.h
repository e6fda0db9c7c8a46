// The keys of a page's push buttons that act on Enter: the part the pages'
// button procedures share.
//
// A subclassed button keeps a focus flag of its own: WM_SETFOCUS sets it.
// Enter on the focused button runs the button's action (the caller runs it
// when ButtonKeyMessage says so); Tab presses Tab once more (a synthetic
// press and release, so that the dialog manager moves the focus on) and
// clears the flag. What WM_GETDLGCODE for Enter does while the flag is set
// is the button's rule: run the action there and let the button answer, or
// answer DLGC_WANTALLKEYS itself.
#pragma once

#include "platform/types.h"
#include "platform/winuser.h"

namespace uifeat {

struct ButtonKeyRule {
  enum DlgCode : BYTE {
    kDlgCodePassOn,       // the button's own answer
    kDlgCodeRunAction,    // run the action, then the button's own answer
    kDlgCodeWantAllKeys,  // DLGC_WANTALLKEYS, without the button
  };
  DlgCode eDlgCode = kDlgCodeWantAllKeys;
  bool bEnterAction = true;  // key-down Enter runs the action
  bool bKeysPassOn = true;   // key-down Enter and Tab reach the button after their action
};

// Handles one message of a subclassed button. Returns true when the message
// is answered (*pResult) and must not reach the previous procedure; *pbRun
// tells the caller to run the button's action (before answering or passing
// the message on). Messages other than WM_SETFOCUS, WM_GETDLGCODE and the
// Enter and Tab key-downs are left to the caller (false, *pbRun false).
bool ButtonKeyMessage(const ButtonKeyRule& rule, UINT uMsg, WPARAM wParam, BYTE* pbFocus, LRESULT* pResult,
                      bool* pbRun);

// The rule of a page's push button that opens a dialog (it acts when the
// dialog manager asks for Enter) or of its Default button (Enter is its
// own).
ButtonKeyRule PageButtonRule(bool bDefault);

// ButtonKeyMessage for a page's push button whose action is its click: the
// click command goes to the button's page while the button is enabled.
bool PageButtonKeyMessage(const ButtonKeyRule& rule, HWND hButton, UINT uMsg, WPARAM wParam, BYTE* pbFocus,
                          LRESULT* pResult);

// The synthetic Tab press and release.
void PressTabKey();

}  // namespace uifeat
