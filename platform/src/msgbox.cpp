/*
 * Answers Win32 message boxes from a queue of scripted answers, from the person at the screen or
 * with the default button, and records each box. The MessageBox entry points turn their texts into
 * UTF-16 and end in Show, which picks the answer, runs the dialog, stores the record and tells the
 * observer. One mutex guards the shared state, and Show lets go of it while the dialog or the
 * observer runs.
 */
#include "platform/msgbox.h"

#include <deque>
#include <mutex>

#include "platform/strings.h"
#include "ui/dialog/msgbox_dialog.h"
#include "ui/present/present_port.h"

namespace zv::msgbox {
namespace {

struct State {
  std::mutex mutex;
  std::deque<int> answers;
  std::vector<Record> shown;
  std::function<void(const Record&)> observer;
};

State& TheState() {
  static State* state = new State;  // never destroyed: boxes may come during exit
  return *state;
}

int Show(HWND owner, std::u16string text, std::u16string caption, UINT type) {
  State& s = TheState();
  int answer;
  {
    // The lock covers just the choice of the answer: the dialog may stay up for long, and other
    // threads can still script answers or read records meanwhile. A scripted answer goes before
    // the person's.
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.answers.empty()) {
      answer = s.answers.front();
      s.answers.pop_front();
    } else if (zv::wm::PersonAnswers()) {
      answer = kStayOpen;  // the person's button ends it
    } else {
      answer = DefaultAnswer(type);
    }
  }
  // The box is a dialog window that hooks see and may change; its texts are
  // recorded as it finally showed them.
  std::u16string shownText = text, shownCaption = caption;
  if (!zv::dlg::RunMessageBox(owner, text, caption, type, &answer, &shownText, &shownCaption)) {
    shownText = std::move(text);
    shownCaption = std::move(caption);
    // No box to wait on: the default button, as without a person.
    if (answer == kStayOpen) answer = DefaultAnswer(type);
  }
  Record record{owner, std::move(shownText), std::move(shownCaption), type, answer};
  std::function<void(const Record&)> observer;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    // Stored before the observer runs, so an observer that calls Shown() finds this box there. The
    // observer is copied here and called without the lock, as the mutex is not recursive and a
    // call back into this module would deadlock.
    s.shown.push_back(record);
    observer = s.observer;
  }
  if (observer) observer(record);
  return record.answer;
}

// A null caption becomes "Error" while an empty one stays empty; `given` carries that difference,
// which the converted string has lost.
std::u16string CaptionOrDefault(std::u16string caption, bool given) {
  return given ? caption : std::u16string(u"Error");
}

}  // namespace

int DefaultAnswer(UINT type) {
  static const std::vector<int> kButtons[] = {
      {IDOK},                              // MB_OK
      {IDOK, IDCANCEL},                    // MB_OKCANCEL
      {IDABORT, IDRETRY, IDIGNORE},        // MB_ABORTRETRYIGNORE
      {IDYES, IDNO, IDCANCEL},             // MB_YESNOCANCEL
      {IDYES, IDNO},                       // MB_YESNO
      {IDRETRY, IDCANCEL},                 // MB_RETRYCANCEL
      {IDCANCEL, IDTRYAGAIN, IDCONTINUE},  // MB_CANCELTRYCONTINUE
  };
  UINT group = type & MB_TYPEMASK;
  if (group >= sizeof(kButtons) / sizeof(kButtons[0])) return IDOK;
  const std::vector<int>& buttons = kButtons[group];
  // The default button is a number in steps of 0x100. MB_YESNO | MB_DEFBUTTON2 gives index 1, so
  // IDNO; MB_YESNO | MB_DEFBUTTON3 gives index 2, past the two buttons, so the first one, IDYES.
  size_t index = (type & MB_DEFMASK) >> 8;
  return index < buttons.size() ? buttons[index] : buttons.front();
}

void ScriptAnswers(std::initializer_list<int> answers) { ScriptAnswers(std::vector<int>(answers)); }

void ScriptAnswers(const std::vector<int>& answers) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Appended, so answers of earlier calls that are still waiting are used first.
  s.answers.insert(s.answers.end(), answers.begin(), answers.end());
}

size_t PendingAnswers() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.answers.size();
}

std::vector<Record> Shown() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.shown;
}

void Clear() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  // The observer stays set; SetObserver with an empty function removes it.
  s.answers.clear();
  s.shown.clear();
}

void SetObserver(std::function<void(const Record&)> observer) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.observer = std::move(observer);
}

}  // namespace zv::msgbox

int MessageBoxExW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType, WORD /*wLanguageId*/) {
  using namespace zv::msgbox;
  return Show(hWnd, zv::U16(lpText), CaptionOrDefault(zv::U16(lpCaption), lpCaption != nullptr), uType);
}

int MessageBoxExA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType, WORD /*wLanguageId*/) {
  using namespace zv::msgbox;
  std::u16string text = lpText ? zv::MultiByteToU16(CP_ACP, lpText) : std::u16string();
  std::u16string caption = lpCaption ? zv::MultiByteToU16(CP_ACP, lpCaption) : std::u16string();
  return Show(hWnd, std::move(text), CaptionOrDefault(std::move(caption), lpCaption != nullptr), uType);
}

int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
  return MessageBoxExW(hWnd, lpText, lpCaption, uType, 0);
}

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  return MessageBoxExA(hWnd, lpText, lpCaption, uType, 0);
}
