// The popup manager's command line and the names built from it.
#include <climits>

#include "framework/popup_record.h"
#include "popup_manager/popup_manager.h"

namespace vqpopup {
namespace {

constexpr std::u16string_view kMutexPrefix = u"morvadequel_vqpop_10_";
constexpr size_t kLargestName = kNameUnits - 1;

// The text after the first occurrence of the lower-case form of a switch,
// else of its upper-case form.
bool AfterSwitch(std::u16string_view line, std::u16string_view lower, std::u16string_view upper,
                 std::u16string_view* rest) {
  size_t at = line.find(lower);
  if (at == std::u16string_view::npos) at = line.find(upper);
  if (at == std::u16string_view::npos) return false;
  *rest = line.substr(at + lower.size());
  return true;
}

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f'; }

}  // namespace

int ParseTimeOut(std::u16string_view commandLine) {
  std::u16string_view rest;
  if (!AfterSwitch(commandLine, u"/t:", u"/T:", &rest)) return -1;
  size_t i = 0;
  while (i < rest.size() && IsSpace(rest[i])) ++i;
  bool negative = false;
  if (i < rest.size() && (rest[i] == u'-' || rest[i] == u'+')) negative = rest[i++] == u'-';
  long long v = 0;
  for (; i < rest.size() && rest[i] >= u'0' && rest[i] <= u'9'; ++i) {
    v = v * 10 + (rest[i] - u'0');
    if (v > INT_MAX) v = static_cast<long long>(INT_MAX) + 1;  // saturates below
  }
  if (negative) v = -v;
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

bool ParsePrinterName(std::u16string_view commandLine, std::u16string* name) {
  std::u16string_view rest;
  if (!AfterSwitch(commandLine, u"/p:", u"/P:", &rest)) return false;
  while (!rest.empty() && rest.back() == u' ') rest.remove_suffix(1);
  if (rest.empty()) return false;
  name->assign(rest);
  return true;
}

bool MutexName(std::u16string_view name, std::u16string* out) {
  if (kMutexPrefix.size() + name.size() > kLargestName) return false;
  std::u16string s(kMutexPrefix);
  s += name;
  for (char16_t& c : s)
    if (c == u'\\') c = u'_';
  *out = std::move(s);
  return true;
}

bool MailslotName(std::u16string_view name, std::u16string* out) {
  if (zv::popup::kPopupManagerPrefix.size() + name.size() > kLargestName) return false;
  std::u16string s(zv::popup::kPopupManagerPrefix);
  s += name;
  *out = std::move(s);
  return true;
}

UINT TimerPeriod(int timeOutSeconds) {
  if (timeOutSeconds <= 0) return 0;
  const long long ms = static_cast<long long>(timeOutSeconds) * 1000;
  return static_cast<UINT>(ms > INT_MAX ? INT_MAX : ms);
}

}  // namespace vqpopup
