// The index-tab settings in the forms the hosts give and show them, and the
// records of the settings interface (features 12 to 14) they stand for:
//   index-tabs       MODE[;PAGE,TYPE,POSITION,LINE1[|LINE2[|LINE3]]]...
//   index-tab-text   FACE,STYLE,COLOUR,SIZE,DIRECTION,ALIGNMENT,SHIFT,SPACING
//   index-tab-stock  TABS,STOCK,FIRST,GAP,LAST,EXTENSION
// TYPE is the entry's insertion mode (1 to 4); lengths are centimetres.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace zvhost {

inline constexpr size_t kIndexTabEntries = 50;
inline constexpr size_t kIndexTabRecordSize = 16 + 1700 * kIndexTabEntries;
inline constexpr size_t kIndexTabTextRecordSize = 60;
inline constexpr size_t kIndexTabStockRecordSize = 24;

// A record for reading the list: room for every entry, all asked for.
std::vector<BYTE> IndexTabsReadRecord();
// False (with the reason) for a value not in the form.
bool ParseIndexTabs(const std::string& value, std::vector<BYTE>* pRecord, std::string* pWhy);
std::string ShowIndexTabs(const std::vector<BYTE>& record);
bool ParseIndexTabText(const std::string& value, std::vector<BYTE>* pRecord, std::string* pWhy);
std::string ShowIndexTabText(const std::vector<BYTE>& record);
bool ParseIndexTabStock(const std::string& value, std::vector<BYTE>* pRecord, std::string* pWhy);
std::string ShowIndexTabStock(const std::vector<BYTE>& record);

}  // namespace zvhost
