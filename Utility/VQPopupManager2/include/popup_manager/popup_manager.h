// The popup manager: shows the popups of a print job in the user's session
// and answers the sender.
//
// One instance serves one name (a printer name, or a printer name with
// "Modeless"): it owns the mailslot of that name, reads each popup record on
// a reader thread and hands it to the user-interface thread by a synchronous
// window message. A record is shown as a message box, whose result goes back
// to the sender's reply mailslot, or as lines added to one non-blocking list
// dialog, acknowledged at once with 1.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/types.h"
#include "platform/winuser.h"

namespace vqpopup {

inline constexpr UINT kRequestMessage = WM_USER + 103;  // 1127
inline constexpr UINT_PTR kTimeOutTimer = 101;
inline constexpr int kListDialogTemplate = 8;
inline constexpr int kListBox = 1002;
inline constexpr size_t kNameUnits = 260;  // name, mutex and mailslot buffers
inline constexpr const char16_t* kWindowClass = u"VQPOPUPMGR";

// --- Command line -------------------------------------------------------------

// The seconds after "/t:" (or, when the line has none, "/T:"), read as a
// signed decimal (leading white space skipped, up to the first non-digit);
// -1 without the switch.
int ParseTimeOut(std::u16string_view commandLine);
// The text after "/p:" (or "/P:") to the end of the line, less trailing
// blanks; false without the switch or with an empty name.
bool ParsePrinterName(std::u16string_view commandLine, std::u16string* name);
// The single-instance mutex "morvadequel_vqpop_10_" + name with every
// backslash as "_"; false when it does not fit 259 characters.
bool MutexName(std::u16string_view name, std::u16string* out);
// The popup mailslot: the popup manager prefix + name; false when it does
// not fit 259 characters.
bool MailslotName(std::u16string_view name, std::u16string* out);
// The period of the time-out timer (ms): seconds x 1000, at most the
// largest signed 32-bit value; 0 for no timer.
UINT TimerPeriod(int timeOutSeconds);

// --- The OK button of the list dialog ----------------------------------------

// The text by the primary language (low 8 bits) of a locale.
std::u16string ButtonTextFor(LCID locale);
struct ButtonFont {
  int charset = 1;
  int points = 8;
  std::u16string face;
};
// Character set, size and face by the same key (English faces by the
// system's version).
ButtonFont ButtonFontFor(LCID locale);

// --- The listener --------------------------------------------------------------

// What the reader thread shares with its listener.
struct ReaderState;

class CListener {
 public:
  CListener(std::u16string_view name, int timeOut);
  // Destroys the list dialog if it is open; the hidden window no longer
  // reaches the listener.
  virtual ~CListener();
  CListener(const CListener&) = delete;
  CListener& operator=(const CListener&) = delete;

  // The hidden window, the stop event, the reader thread and, with a
  // time-out above 0, timer 101. False when the window is not created.
  bool Create(HINSTANCE instance);
  virtual LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  // The reader's argument is its own share of the listener's state (the
  // name, the stop event, the hidden window), so a listener that is gone
  // before its reader has ended is never touched by it.
  static DWORD ReaderThread(LPVOID reader);
  // Shows one request (message 1127) and writes its reply.
  void ShowPopup(const BYTE* bytes, DWORD count);
  // Sets the stop event and waits up to 5 s for the reader; false when it
  // did not end in time.
  bool StopReader();
  void SetButtonText(HWND dialog);
  void SetButtonFont(HWND dialog);

  HWND Window() const { return window_; }
  HANDLE ReaderThreadHandle() const { return readerThread_; }
  bool Busy() const { return busy_ != 0; }
  int TimeOut() const { return timeOut_; }
  const std::u16string& Name() const { return name_; }
  const char16_t* ButtonText() const { return buttonText_; }
  HFONT Font() const { return buttonFont_; }
  const char16_t* FontFace() const { return fontFace_; }
  int FontCharset() const { return fontCharset_; }
  int FontSize() const { return fontSize_; }
  LCID Locale() const { return locale_; }

 private:
  HINSTANCE instance_ = nullptr;
  HANDLE readerThread_ = nullptr;
  HWND window_ = nullptr;
  std::u16string name_;
  std::shared_ptr<ReaderState> reader_;
  int busy_ = 0;
  int timeOut_ = -1;
  UINT_PTR timer_ = 0;
  LCID locale_ = 0;
  char16_t buttonText_[64] = {};
  int fontSize_ = 0;
  int fontCharset_ = 0;
  char16_t fontFace_[64] = {};
  HFONT buttonFont_ = nullptr;
};

// Registers the hidden window's class (the result is not looked at).
void RegisterListenerClass(HINSTANCE instance);
// The list dialog's procedure.
INT_PTR PopupDialogProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
// The open list dialog and its list box (null when none is open).
HWND PopupDialog();
HWND PopupListBox();
// The widest line shown since the dialog opened (pixels).
int WidestLine();
// Destroys the list dialog if it is open.
void DestroyPopupDialog();

// The program: start-up, message loop and ending; the exit code (always 0).
int RunPopupManager(std::u16string_view commandLine, HINSTANCE instance);

}  // namespace vqpopup
