// Arbitrary texts through the custom paper-size dialog's value rules: the
// typed-number test, the size parser in both units, the value texts with
// and without a decimal comma, the size label of arbitrary records, the
// record-to-display conversion and the blank trimming. Input: one byte of
// switches (bit 0 inches, bit 1 comma, bit 2 the record unit 0), then the
// text (also read as a UTF-16 name and as two 32-bit record values).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "basic/custom_paper_dlg.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t switches = data[0];
  const INT unit = (switches & 1) ? 0 : 2;
  const bool bComma = (switches & 2) != 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  (void)CAdvancedPaperDlg::IsNumberText(text.c_str(), text.size());
  INT v = 0;
  double x = 0;
  if (CAdvancedPaperDlg::ParseDisplayValue(text.c_str(), unit == 2 ? 10 : 100, &v, &x)) {
    Check(std::isfinite(x));
    const std::string shown = CAdvancedPaperDlg::FormatValue(v, unit, bComma);
    Check(!shown.empty() && shown.size() < 32);
  }

  int32_t w = 0, l = 0;
  if (size >= 9) {
    std::memcpy(&w, data + 1, 4);
    std::memcpy(&l, data + 5, 4);
  }
  const std::u16string label = CAdvancedPaperDlg::FormatSizeLabel(w, l, (switches & 4) ? 0 : 2, bComma, u"mm");
  Check(label.size() < 96);
  (void)CAdvancedPaperDlg::RecordToDisplay(w, (switches & 4) ? 0 : 2, unit);

  std::vector<char16_t> name((size - 1) / 2 + 1, 0);
  std::memcpy(name.data(), data + 1, ((size - 1) / 2) * 2);
  name.back() = 0;
  const size_t before = std::char_traits<char16_t>::length(name.data());
  char16_t* p = CAdvancedPaperDlg::TrimBlanks(name.data());
  const size_t after = std::char_traits<char16_t>::length(p);
  Check(p == name.data() && after <= before);
  if (after) {
    Check(p[0] != u' ' && p[0] != u'\t' && p[0] != u'\x3000');
    Check(p[after - 1] != u' ' && p[after - 1] != u'\t' && p[after - 1] != u'\x3000');
  }
  return 0;
}
