// Reader of the stored user-box list.
#include "framework/user_box_list.h"

#include <cstring>

#include "framework/printer_data_api.h"

namespace zv {

void TerminateUserBoxTexts(BYTE* pBox) {
  if (!pBox) return;
  const char16_t zero = 0;
  std::memcpy(pBox + kUserBoxNameAt + 2 * (kUserBoxNameChars - 1), &zero, sizeof zero);
  std::memcpy(pBox + kUserBoxUserAt + 2 * (kUserBoxUserChars - 1), &zero, sizeof zero);
  pBox[kUserBoxNumberAt + kUserBoxNumberSize - 1] = 0;
}

size_t TakeUserBoxes(const BYTE* pData, size_t cbData, DWORD dwCount, std::vector<BYTE>* pBoxes) {
  if (!pData || !pBoxes) return 0;
  size_t n = cbData / kUserBoxSize;
  if (n > dwCount) n = dwCount;
  const size_t at = pBoxes->size();
  pBoxes->insert(pBoxes->end(), pData, pData + n * kUserBoxSize);
  for (size_t i = 0; i < n; ++i) TerminateUserBoxTexts(pBoxes->data() + at + i * kUserBoxSize);
  return n;
}

DWORD LoadUserBoxes(CApiPrinterData* pd, DWORD dwMaxCount, std::vector<BYTE>* pBoxes) {
  if (!pBoxes) return 0;
  pBoxes->clear();
  if (!pd) return 0;
  DWORD count = 0;
  DWORD cb = sizeof count;
  if (!pd->GetPrinterRegData(kUserBoxCountValue, &count, &cb) || cb != sizeof count || count == 0) return 0;
  if (count > dwMaxCount) count = dwMaxCount;
  DWORD cbData = 0;
  pd->GetPrinterRegData(kUserBoxDataValue, nullptr, &cbData);
  if (cbData == 0) return 0;
  std::vector<BYTE> data(cbData, 0);
  DWORD cbRead = cbData;
  if (!pd->GetPrinterRegData(kUserBoxDataValue, data.data(), &cbRead)) return 0;
  if (cbRead > cbData) cbRead = cbData;
  const size_t n = TakeUserBoxes(data.data(), cbRead, count, pBoxes);
  // The stored passwords go no further than this reader's caller asks.
  std::memset(data.data(), 0, data.size());
  return static_cast<DWORD>(n);
}

}  // namespace zv
