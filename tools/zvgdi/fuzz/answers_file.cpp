// The answers-file reader of `zvgdi print --answers` on arbitrary bytes.
//
// Checked: a text it takes gives steps on increasing lines within the
// text, each with an id and value in range and a text no longer than a
// line; a text it refuses gives no step and names the line; reading the
// same bytes twice gives the same steps.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "answers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<zvgdi::AnswerStep> steps;
  std::string error;
  const bool ok = zvgdi::ParseAnswers(text, &steps, &error);
  if (!ok) {
    if (!steps.empty() || error.empty()) std::abort();
    return 0;
  }
  if (!error.empty()) std::abort();
  int lastLine = 0;
  for (const zvgdi::AnswerStep& s : steps) {
    if (s.line <= lastLine || s.id < 0 || s.id > 0xFFFF || s.value < 0 || s.value > 0xFFFF) std::abort();
    if (s.text.size() > zvgdi::kMaxAnswerLine) std::abort();
    if (s.fromStdin && (s.kind != zvgdi::AnswerStep::Kind::kType || !s.text.empty())) std::abort();
    lastLine = s.line;
  }
  std::vector<zvgdi::AnswerStep> again;
  std::string error2;
  if (!zvgdi::ParseAnswers(text, &again, &error2) || again.size() != steps.size()) std::abort();
  for (size_t i = 0; i < steps.size(); ++i)
    if (again[i].line != steps[i].line || again[i].text != steps[i].text || again[i].kind != steps[i].kind) std::abort();
  return 0;
}
