// The PJL reply grammar: cuts the text a printer sends back into replies and
// turns each reply into token pairs with constant, table-driven rules.
#pragma once

#include <cstdint>

#include "platform/types.h"

// Parser results.
enum PjlParseResult : DWORD {
  STATUS_REACHED_END_OF_COMMAND_OK = 0,
  STATUS_END_OF_STRING = 1,
  STATUS_SYNTAX_ERROR = 2,
  STATUS_ATPJL_NOT_FOUND = 3,
  STATUS_NOT_ENOUGH_ROOM_FOR_TOKENS = 4,
  STATUS_REACHED_FF = 5,
  STATUS_CONTINUE = 6,
};

// The name of a result as the debug output prints it.
const char* PjlResultName(DWORD result);

// Token ids.
inline constexpr DWORD TK_TRAY_SIZE = 0x10000;  // + tray number - 1
inline constexpr DWORD TK_SYNC_ECHO = 0x20000;
inline constexpr DWORD TK_MEMORY_TOTAL = 0x30000;
inline constexpr DWORD TK_MEMORY_LARGEST = 0x30001;
inline constexpr DWORD TK_STATUS_CODE = 0x40000;
inline constexpr DWORD TK_STATUS_ONLINE = 0x40001;
inline constexpr DWORD TK_CONFIG_MEMORY = 0x50000;
inline constexpr DWORD TK_CONFIG_MEMORY_SPACED = 0x50001;
inline constexpr DWORD TK_JOB_END = 0x60000;
inline constexpr DWORD TK_JOB_ID = 0x60001;
inline constexpr DWORD TK_DEVICE_CODE = 0x70000;
inline constexpr DWORD TK_DEVICE_DISPLAY = 0x70001;
inline constexpr DWORD TK_DEVICE_ONLINE = 0x70002;

// One value found in a reply. For TK_DEVICE_DISPLAY the value is the address
// of the display text inside the parsed text.
struct TokenPair {
  DWORD token;
  ULONG_PTR value;
};

inline constexpr DWORD kMaxTokenPairs = 20;

struct PjlKeyword {
  const char* text;  // null ends a list
  DWORD action;
  ULONG_PTR argument;
};

struct PjlCommandTable {
  DWORD formFeedEndsCommand;
  DWORD defaultAction;
  DWORD tokenBase;
  const PjlKeyword* keywords;
};

// The scan of one reply. `end` bounds every look at the text: the parser
// never reads at or past it, whatever the bytes in between hold.
struct PjlParseState {
  const char* pos;
  DWORD freeSlots;
  DWORD stored;
  TokenPair* nextPair;
  DWORD token;
  DWORD lastIndex;
  DWORD result;
  const PjlCommandTable* matchedTable;
  const PjlKeyword* keywordList;
  const PjlCommandTable* tables[2];
  // Not part of the grammar's own state: the scan's bounds and the number
  // being read.
  const char* end;
  DWORD number;
};

// Starts a scan of [text, end) with `pairs` (kMaxTokenPairs slots).
void InitPjlParseState(PjlParseState* state, const char* text, const char* end, TokenPair* pairs);

// Scans one reply from the state's position; the position tells how far it
// got.
DWORD ScanPjlCommand(PjlParseState* state);
