// The printer's user boxes as the printer data stores them: "JtUBOXCount"
// (REG_DWORD) and "JtUBOXData" (REG_BINARY, 414-byte entries: +0 box name,
// UTF-16, 65 characters; +130 user name, UTF-16, 129 characters; +388 box
// number, 5 bytes; +393 password in stored form, 17 bytes; +410 verify
// flag; +411 listed flag).
//
// One reading of the stored form for the settings object and the
// capabilities: only whole entries, at most the stored count of them, the
// texts terminated inside their fields.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/types.h"

class CApiPrinterData;

namespace zv {

inline constexpr size_t kUserBoxSize = 414;
inline constexpr size_t kUserBoxNameAt = 0, kUserBoxNameChars = 65;
inline constexpr size_t kUserBoxUserAt = 130, kUserBoxUserChars = 129;
inline constexpr size_t kUserBoxNumberAt = 388, kUserBoxNumberSize = 5;
inline constexpr size_t kUserBoxPasswordAt = 393, kUserBoxPasswordSize = 17;
inline constexpr size_t kUserBoxVerifyAt = 410;
inline constexpr size_t kUserBoxListedAt = 411;

inline constexpr char kUserBoxCountValue[] = "JtUBOXCount";
inline constexpr char kUserBoxDataValue[] = "JtUBOXData";

// Ends the entry's texts inside their fields.
void TerminateUserBoxTexts(BYTE* pBox);

// The whole entries of a stored value (cbData bytes), at most dwCount of
// them, terminated, appended to *pBoxes; the number taken.
size_t TakeUserBoxes(const BYTE* pData, size_t cbData, DWORD dwCount, std::vector<BYTE>* pBoxes);

// Reads the list through the printer data; the number of entries in
// *pBoxes, 0 when there is none. A count above dwMaxCount is cut to it.
DWORD LoadUserBoxes(CApiPrinterData* pPrinterData, DWORD dwMaxCount, std::vector<BYTE>* pBoxes);

}  // namespace zv
