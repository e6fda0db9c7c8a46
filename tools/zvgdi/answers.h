// `zvgdi print --answers FILE`: the job-time prompts of the start of a
// document answered from a file instead of a person.
//
// One step a line; blank lines and lines starting with "#" are skipped:
//   dialog ID        the next prompt must be the dialog of template ID
//   type ID TEXT     types TEXT into control ID key by key (its filters
//                    run); TEXT "-" reads one line from standard input
//   check ID 0|1     sets check box ID
//   select ID N      selects item N (from 0) of list or combo box ID
//                    (the item alone)
//   add ID N         adds item N to the selection of multi-select list
//                    box ID (Ctrl+click), keeping the items chosen before
//   click ID         presses button ID (1 OK, 2 Cancel); ends the dialog's
//                    steps
//   escape           presses Esc in the dialog (it cancels, as its Cancel
//                    button does); ends the dialog's steps
//   png FILE         writes the dialog as it shows to FILE (a PNG picture
//                    of its window)
//   message ok|cancel|yes|no   answers the next message box
//   save FILE|cancel           answers the next Save dialog
//
// Every prompt answered gives an INFO line (a message box's with its
// text); a typed secret (a password edit, or text from standard input)
// shows by its length only, and its text is wiped once typed.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zvgdi {

struct AnswerStep {
  enum class Kind { kDialog, kType, kCheck, kSelect, kAdd, kClick, kEscape, kMessage, kSave, kPng };
  Kind kind = Kind::kClick;
  int line = 0;  // from 1
  int id = 0;    // template or control id
  int value = 0; // check 0|1, select and add N; message: the IDOK/IDCANCEL/IDYES/IDNO answer
  bool fromStdin = false;
  std::string text;  // type TEXT (UTF-8), save FILE (empty: cancel), png FILE
};

// The longest file and line the reader takes.
inline constexpr size_t kMaxAnswersBytes = size_t{1} << 20;
inline constexpr size_t kMaxAnswerLine = 4096;

// Reads the steps; false with "line N: <reason>" in *pError for the first
// line it cannot read.
bool ParseAnswers(std::string_view text, std::vector<AnswerStep>* pSteps, std::string* pError);

// Answers the prompts of the calling thread while it lives: dialogs through
// a window hook (each dialog's steps run once it is shown), message boxes
// and Save dialogs through the platform's answer queues. A dialog no step
// answers is shown in an X window when bDisplay is set (DISPLAY names a
// display; the presenter starts then), else cancelled.
class AnswerSession {
 public:
  AnswerSession(std::vector<AnswerStep> steps, std::istream& in, std::ostream& err, bool bDisplay);
  ~AnswerSession();
  AnswerSession(const AnswerSession&) = delete;
  AnswerSession& operator=(const AnswerSession&) = delete;

  // The template id of the first prompt that was cancelled (by a step or
  // unanswered), 0 when none was.
  int CancelledPrompt() const;
  // True when a step did not match its prompt (the ERROR line was written).
  bool Mismatched() const;
  // Steps not used by any prompt.
  size_t UnusedSteps() const;

  struct State;

 private:
  std::unique_ptr<State> m_state;
};

}  // namespace zvgdi
