// The answers file of `zvgdi print --answers`: its reader and the session
// that answers the prompts of one job with it.
#include "answers.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

#include "platform/commdlg.h"
#include "platform/hooks.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/threads.h"
#include "platform/ui_present.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"

namespace zvgdi {
namespace {

using Kind = AnswerStep::Kind;

// A whole number from 0 to 65535.
bool ReadId(std::string_view word, int* pValue) {
  if (word.empty() || word.size() > 5) return false;
  int v = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > 0xFFFF) return false;
  *pValue = v;
  return true;
}

// The next word of a line (blanks skipped); the rest stays in *pRest.
std::string_view NextWord(std::string_view* pRest) {
  std::string_view& r = *pRest;
  while (!r.empty() && (r.front() == ' ' || r.front() == '\t')) r.remove_prefix(1);
  size_t n = 0;
  while (n < r.size() && r[n] != ' ' && r[n] != '\t') ++n;
  std::string_view word = r.substr(0, n);
  r.remove_prefix(n);
  return word;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string Quoted(const std::u16string& s) { return "\"" + zv::Utf16ToUtf8(s) + "\""; }

// A message box's text on one line: its line breaks as blanks.
std::string OneLine(const std::u16string& s) {
  std::u16string line = s;
  std::replace_if(line.begin(), line.end(), [](char16_t c) { return c == u'\r' || c == u'\n'; }, u' ');
  return Quoted(line);
}

}  // namespace

bool ParseAnswers(std::string_view text, std::vector<AnswerStep>* pSteps, std::string* pError) {
  pSteps->clear();
  pError->clear();
  if (text.size() > kMaxAnswersBytes) {
    *pError = "the answers file is longer than " + std::to_string(kMaxAnswersBytes) + " bytes";
    return false;
  }
  int lineNo = 0;
  while (!text.empty()) {
    const size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    ++lineNo;
    auto fail = [&](const std::string& reason) {
      *pError = "line " + std::to_string(lineNo) + ": " + reason;
      pSteps->clear();
      return false;
    };
    if (line.size() > kMaxAnswerLine) return fail("the line is longer than " + std::to_string(kMaxAnswerLine) + " bytes");
    if (line.find('\0') != std::string_view::npos) return fail("the line holds a NUL byte");
    std::string_view rest = line;
    if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
    const std::string_view trimmed = Trimmed(rest);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    const std::string_view word = NextWord(&rest);
    AnswerStep step;
    step.line = lineNo;
    auto idWord = [&](const char* what) {
      const std::string_view w = NextWord(&rest);
      if (!ReadId(w, &step.id)) return fail(std::string(what) + " needs a number from 0 to 65535");
      return true;
    };
    if (word == "dialog") {
      step.kind = Kind::kDialog;
      if (!idWord("dialog")) return false;
    } else if (word == "type") {
      step.kind = Kind::kType;
      if (!idWord("type")) return false;
      // The text is the rest of the line after one blank.
      if (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
      step.text = std::string(rest);
      if (step.text == "-") {
        step.fromStdin = true;
        step.text.clear();
      }
      if (!step.text.empty() && MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, step.text.data(),
                                                    static_cast<int>(step.text.size()), nullptr, 0) == 0)
        return fail("type needs UTF-8 text");
      rest = {};
    } else if (word == "check") {
      step.kind = Kind::kCheck;
      if (!idWord("check")) return false;
      const std::string_view v = NextWord(&rest);
      if (v != "0" && v != "1") return fail("check needs 0 or 1");
      step.value = v == "1";
    } else if (word == "select") {
      step.kind = Kind::kSelect;
      if (!idWord("select")) return false;
      if (!ReadId(NextWord(&rest), &step.value)) return fail("select needs an item number from 0");
    } else if (word == "add") {
      step.kind = Kind::kAdd;
      if (!idWord("add")) return false;
      if (!ReadId(NextWord(&rest), &step.value)) return fail("add needs an item number from 0");
    } else if (word == "escape") {
      step.kind = Kind::kEscape;
    } else if (word == "click") {
      step.kind = Kind::kClick;
      if (!idWord("click")) return false;
    } else if (word == "message") {
      step.kind = Kind::kMessage;
      const std::string_view v = NextWord(&rest);
      if (v == "ok") step.value = IDOK;
      else if (v == "cancel") step.value = IDCANCEL;
      else if (v == "yes") step.value = IDYES;
      else if (v == "no") step.value = IDNO;
      else return fail("message needs ok, cancel, yes or no");
    } else if (word == "png") {
      step.kind = Kind::kPng;
      step.text = std::string(Trimmed(rest));
      if (step.text.empty()) return fail("png needs a file");
      rest = {};
    } else if (word == "save") {
      step.kind = Kind::kSave;
      const std::string_view v = Trimmed(rest);
      if (v.empty()) return fail("save needs a file or cancel");
      step.text = v == "cancel" ? std::string() : std::string(v);
      rest = {};
    } else {
      return fail("unknown step \"" + std::string(word.substr(0, 40)) + "\"");
    }
    if (!Trimmed(rest).empty()) return fail("unexpected text after the step");
    pSteps->push_back(std::move(step));
  }
  return true;
}

// ---- The session --------------------------------------------------------------

struct AnswerSession::State {
  std::vector<AnswerStep> steps;
  size_t next = 0;  // the first step no prompt has used
  std::istream* in = nullptr;
  std::ostream* err = nullptr;
  bool bDisplay = false;
  int cancelled = 0;
  bool mismatched = false;
  HHOOK hook = nullptr;
  HWND hRunner = nullptr;
  std::map<HWND, int> templates;  // dialogs seen, with their template ids
  std::set<HWND> answered;
  std::vector<int> messageLines;  // the lines of the queued message answers, in order
  size_t messagesSeen = 0;
  bool bQueuedMessages = false, bQueuedSaves = false;
  bool bPresenter = false;  // the X presenter was started for a prompt
  std::map<HWND, WNDPROC> shown;  // the prompts left to a person, with their own procedures

  void Wipe(AnswerStep& step) {
    std::fill(step.text.begin(), step.text.end(), '\0');
    step.text.clear();
  }
  void Mismatch(const AnswerStep& step, const std::string& prompt) {
    if (!mismatched)
      *err << "ERROR: line " << step.line << " of the answers does not match the prompt shown (" << prompt << ")\n";
    mismatched = true;
  }
  // Runs the steps of one dialog up to its click.
  void Answer(HWND hDlg);
};

namespace {

AnswerSession::State* g_state = nullptr;  // the session of this process (one at a time)
constexpr UINT kAnswerMessage = WM_APP + 0x41;
constexpr WCHAR kRunnerClass[] = u"ZvgdiAnswerRunner";

std::u16string ClassOf(HWND h) {
  WCHAR sz[64] = {};
  GetClassNameW(h, sz, 64);
  return sz;
}

LRESULT CbtHook(int nCode, WPARAM wParam, LPARAM lParam) {
  if (g_state && (nCode == HCBT_CREATEWND || nCode == HCBT_ACTIVATE)) {
    HWND h = reinterpret_cast<HWND>(wParam);
    if (ClassOf(h) == u"#32770") {
      if (nCode == HCBT_CREATEWND) {
        g_state->templates[h] = zv::ui::DialogTemplateBeingMade();
      } else if (!g_state->answered.count(h)) {
        g_state->answered.insert(h);
        PostMessageW(g_state->hRunner, kAnswerMessage, reinterpret_cast<WPARAM>(h), 0);
      }
    }
  }
  return CallNextHookEx(nullptr, nCode, wParam, lParam);
}

// A prompt left to a person in an X window: Cancel (its button, Escape or
// the close box all come as IDCANCEL) cancels the job as a Cancel step does.
LRESULT ShownPromptProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  AnswerSession::State* s = g_state;
  if (!s || !s->shown.count(hWnd)) return DefWindowProcW(hWnd, uMsg, wParam, lParam);
  const WNDPROC own = s->shown[hWnd];
  if (uMsg == WM_COMMAND && LOWORD(wParam) == IDCANCEL && !s->cancelled) {
    const auto t = s->templates.find(hWnd);
    s->cancelled = t != s->templates.end() && t->second ? t->second : -1;
  }
  if (uMsg == WM_NCDESTROY) {
    SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own));
    s->shown.erase(hWnd);
  }
  return CallWindowProcW(own, hWnd, uMsg, wParam, lParam);
}

LRESULT RunnerProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == kAnswerMessage && g_state) {
    HWND hDlg = reinterpret_cast<HWND>(wParam);
    if (IsWindow(hDlg)) g_state->Answer(hDlg);
    return 0;
  }
  return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

void OnMessageBox(const zv::msgbox::Record& record) {
  AnswerSession::State* s = g_state;
  if (!s) return;
  const size_t index = s->messagesSeen++;
  const char* answer = record.answer == IDOK       ? "OK"
                       : record.answer == IDCANCEL ? "Cancel"
                       : record.answer == IDYES    ? "Yes"
                       : record.answer == IDNO     ? "No"
                                                   : "another button";
  if (index < s->messageLines.size()) {
    // Its step is the next one unless a dialog's steps come first.
    const int line = s->messageLines[index];
    if (s->next < s->steps.size() && s->steps[s->next].line != line)
      s->Mismatch(s->steps[s->next], "a message box " + Quoted(record.caption));
    while (s->next < s->steps.size() && s->steps[s->next].line <= line) ++s->next;
    *s->err << "INFO: prompt message " << Quoted(record.caption) << ": " << answer << "; it says "
            << OneLine(record.text) << "\n";
  } else {
    *s->err << "INFO: prompt message " << Quoted(record.caption) << ": no step answers it, " << answer
            << "; it says " << OneLine(record.text) << "\n";
  }
}

}  // namespace

void AnswerSession::State::Answer(HWND hDlg) {
  const int templateId = templates.count(hDlg) ? templates[hDlg] : 0;
  WCHAR szCaption[260] = {};
  GetWindowTextW(hDlg, szCaption, 260);
  const std::string prompt = "prompt " + std::to_string(templateId) + " " + Quoted(szCaption);
  std::vector<std::string> done;
  auto finish = [&](const std::string& what) { done.push_back(what); };
  auto cancel = [&](const char* why) {
    if (!cancelled) cancelled = templateId ? templateId : -1;
    finish(why);
    SendMessageW(hDlg, WM_COMMAND, IDCANCEL, 0);
  };
  // Skip the steps that belong to message boxes and Save dialogs: they are
  // answered from the platform's queues.
  bool bAny = false;
  while (next < steps.size()) {
    AnswerStep& step = steps[next];
    if (step.kind == Kind::kMessage || step.kind == Kind::kSave) {
      if (!bAny) break;  // not this dialog's
      Mismatch(step, prompt);
      cancel("cancelled");
      break;
    }
    ++next;
    if (step.kind == Kind::kDialog) {
      if (bAny || step.id != templateId) {
        Mismatch(step, prompt);
        cancel("cancelled");
        break;
      }
      bAny = true;
      continue;
    }
    bAny = true;
    if (step.kind == Kind::kEscape) {
      // The key goes to the dialog's own message loop, whose keyboard
      // handling turns Esc into its Cancel.
      finish("pressed Esc");
      if (!cancelled) cancelled = templateId ? templateId : -1;
      if (GetFocus() != hDlg && !IsChild(hDlg, GetFocus())) SetFocus(hDlg);
      zv::ui::KeyDown(VK_ESCAPE);
      zv::ui::KeyUp(VK_ESCAPE);
      break;
    }
    if (step.kind == Kind::kPng) {
      // The dialog as it shows now, its child windows painted.
      RedrawWindow(hDlg, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      std::vector<uint32_t> pixels;
      int w = 0, h = 0;
      std::string why;
      const bool bShot = zv::ui::SnapshotPixels(hDlg, false, &pixels, &w, &h);
      const zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(pixels.data())};
      if (!bShot || !zv::ui::WriteSnapshotPng(step.text, view, &why)) {
        Mismatch(step, prompt + " could not be written to " + step.text + (why.empty() ? "" : ": " + why));
        cancel("cancelled");
        break;
      }
      finish("pictured in " + step.text);
      continue;
    }
    HWND hControl = zv::ui::FindById(hDlg, step.id);
    if (!hControl) {
      Mismatch(step, prompt + " has no control " + std::to_string(step.id));
      Wipe(step);
      cancel("cancelled");
      break;
    }
    if (step.kind == Kind::kType) {
      std::string text = step.text;
      if (step.fromStdin && in) {
        std::getline(*in, text);
        if (!text.empty() && text.back() == '\r') text.pop_back();
      }
      std::u16string wide = zv::Utf8ToUtf16(text);
      const bool bSecret = step.fromStdin || (GetWindowLongW(hControl, GWL_STYLE) & ES_PASSWORD);
      zv::ui::Click(hControl);
      SetFocus(hControl);
      SendMessageW(hControl, EM_SETSEL, 0, -1);
      zv::ui::Type(wide);
      finish(bSecret ? "typed " + std::to_string(wide.size()) + " characters into " + std::to_string(step.id)
                     : "typed " + Quoted(wide) + " into " + std::to_string(step.id));
      std::fill(wide.begin(), wide.end(), u'\0');
      std::fill(text.begin(), text.end(), '\0');
      Wipe(step);
    } else if (step.kind == Kind::kCheck) {
      const bool bChecked = SendMessageW(hControl, BM_GETCHECK, 0, 0) == BST_CHECKED;
      if (bChecked != (step.value != 0)) zv::ui::Click(hControl);
      finish((step.value ? "checked " : "cleared ") + std::to_string(step.id));
    } else if (step.kind == Kind::kSelect) {
      if (!zv::ui::SelectListItem(hControl, step.value)) {
        Mismatch(step, prompt + " has no item " + std::to_string(step.value) + " in " + std::to_string(step.id));
        cancel("cancelled");
        break;
      }
      finish("selected item " + std::to_string(step.value) + " of " + std::to_string(step.id));
    } else if (step.kind == Kind::kAdd) {
      if (!zv::ui::AddListItem(hControl, step.value)) {
        Mismatch(step, prompt + " has no multi-select list " + std::to_string(step.id) + " with an item " +
                           std::to_string(step.value));
        cancel("cancelled");
        break;
      }
      finish("added item " + std::to_string(step.value) + " of " + std::to_string(step.id));
    } else if (step.kind == Kind::kClick) {
      // A hidden or disabled button takes no click: the prompt would wait
      // for ever.
      const LONG style = GetWindowLongW(hControl, GWL_STYLE);
      if (!(style & WS_VISIBLE) || (style & WS_DISABLED)) {
        Mismatch(step, prompt + " shows no button " + std::to_string(step.id) + " that can be clicked");
        cancel("cancelled");
        break;
      }
      finish("clicked " + std::to_string(step.id));
      if (step.id == IDCANCEL && !cancelled) cancelled = templateId ? templateId : -1;
      zv::ui::Click(hControl);
      break;
    }
  }
  if (!bAny && done.empty()) {
    if (bDisplay && !bPresenter) {
      std::string why;
      bPresenter = zv::ui::StartX11Presenter(nullptr, &why);
      if (!bPresenter) *err << "INFO: no X window can be shown (" << why << ")\n";
    }
    if (bPresenter) {
      *err << "INFO: " << prompt << ": no step answers it; it is shown in an X window\n";
      if (!shown.count(hDlg)) {
        const auto own = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hDlg, GWLP_WNDPROC));
        if (own) {
          shown[hDlg] = own;
          SetWindowLongPtrW(hDlg, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ShownPromptProc));
        }
      }
      return;
    }
    cancel("no step answers it, cancelled");
  }
  std::string line;
  for (const std::string& d : done) line += (line.empty() ? "" : ", ") + d;
  *err << "INFO: " << prompt << ": " << line << "\n";
  // A dialog whose steps ended without a click is left for a person, or
  // cancelled without a display.
  if (IsWindow(hDlg) && !bPresenter && !cancelled && (done.empty() || done.back().rfind("clicked", 0) != 0))
    SendMessageW(hDlg, WM_COMMAND, IDCANCEL, 0), cancelled = templateId ? templateId : -1;
}

AnswerSession::AnswerSession(std::vector<AnswerStep> steps, std::istream& in, std::ostream& err, bool bDisplay)
    : m_state(std::make_unique<State>()) {
  State& s = *m_state;
  s.steps = std::move(steps);
  s.in = &in;
  s.err = &err;
  s.bDisplay = bDisplay;
  std::vector<int> answers;
  std::vector<zv::ui::FileAnswer> saves;
  for (const AnswerStep& step : s.steps) {
    if (step.kind == Kind::kMessage) {
      answers.push_back(step.value);
      s.messageLines.push_back(step.line);
    } else if (step.kind == Kind::kSave) {
      zv::ui::FileAnswer a;
      a.ok = !step.text.empty();
      a.path = zv::Utf8ToUtf16(step.text);
      saves.push_back(a);
    }
  }
  // Only what the answers queue is forgotten again at the end.
  s.bQueuedMessages = !answers.empty();
  s.bQueuedSaves = !saves.empty();
  if (s.bQueuedMessages) zv::msgbox::ScriptAnswers(answers);
  if (s.bQueuedSaves) zv::ui::ScriptFileDialogs(saves);
  zv::msgbox::SetObserver(&OnMessageBox);
  g_state = &s;
  WNDCLASSW wc{};
  wc.lpfnWndProc = &RunnerProc;
  wc.lpszClassName = kRunnerClass;
  RegisterClassW(&wc);
  s.hRunner = CreateWindowExW(0, kRunnerClass, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  s.hook = SetWindowsHookExW(WH_CBT, &CbtHook, nullptr, GetCurrentThreadId());
}

AnswerSession::~AnswerSession() {
  State& s = *m_state;
  if (s.hook) UnhookWindowsHookEx(s.hook);
  for (const auto& [hDlg, own] : s.shown)
    if (IsWindow(hDlg)) SetWindowLongPtrW(hDlg, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own));
  s.shown.clear();
  if (s.bPresenter) zv::ui::StopX11Presenter();
  if (s.hRunner) DestroyWindow(s.hRunner);
  zv::msgbox::SetObserver({});
  if (s.bQueuedMessages && zv::msgbox::PendingAnswers()) zv::msgbox::Clear();
  if (s.bQueuedSaves) zv::ui::ClearCommonDialogScripts();
  for (AnswerStep& step : s.steps) s.Wipe(step);
  g_state = nullptr;
}

int AnswerSession::CancelledPrompt() const { return m_state->cancelled; }
bool AnswerSession::Mismatched() const { return m_state->mismatched; }
size_t AnswerSession::UnusedSteps() const {
  size_t n = 0;
  for (size_t i = m_state->next; i < m_state->steps.size(); ++i)
    if (m_state->steps[i].kind != Kind::kMessage && m_state->steps[i].kind != Kind::kSave) ++n;
  return n;
}

}  // namespace zvgdi
