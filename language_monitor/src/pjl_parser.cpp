// Table-driven scanner of PJL replies.
#include "pjl_parser.h"

#include <cstring>

namespace {

constexpr char kFF = 0x0C;

// Keyword actions.
enum : DWORD {
  kNumberToken = 0,
  kSelectTable = 1,
  kInfoMemory = 2,
  kInfoStatus = 3,
  kSelectTableWithBase = 4,
  kStoreArgumentLineEnd = 5,
  kNumberThenText = 6,
  kStoreArgument = 7,
  kSwitchThenText = 8,
  kStoreTextPosition = 9,
};

// Default actions.
enum : DWORD { kSkipToFormFeed = 0, kSkipEntry = 1 };

ULONG_PTR Arg(const void* p) { return reinterpret_cast<ULONG_PTR>(p); }
ULONG_PTR Arg(const char* p) { return reinterpret_cast<ULONG_PTR>(p); }

extern const PjlCommandTable kInfoTable, kConfigTable, kEchoTable, kInquireTable, kPaperTable,
    kUstatusTable, kJobTable, kDeviceTable;

const PjlKeyword kRootKeywords[] = {
    {"INFO", kSelectTable, Arg(&kInfoTable)},
    {"ECHO", kSelectTable, Arg(&kEchoTable)},
    {"INQUIRE", kSelectTable, Arg(&kInquireTable)},
    {"USTATUS", kSelectTable, Arg(&kUstatusTable)},
    {nullptr, 0, 0},
};
const PjlKeyword kInfoKeywords[] = {
    {"MEMORY\r\n", kInfoMemory, 0},
    {"STATUS\r\n", kInfoStatus, 0},
    {"CONFIG\r\n", kSelectTable, Arg(&kConfigTable)},
    {nullptr, 0, 0},
};
const PjlKeyword kConfigKeywords[] = {
    {"MEMORY=", kNumberThenText, Arg("\r\n")},
    {"MEMORY = ", kNumberThenText, Arg("\r\n")},
    {nullptr, 0, 0},
};
const PjlKeyword kEchoKeywords[] = {
    {"MSSYNC", kNumberToken, TK_SYNC_ECHO},
    {nullptr, 0, 0},
};
const PjlKeyword kInquireKeywords[] = {
    {"INTRAY1SIZE\r\n", kSelectTableWithBase, Arg(&kPaperTable)},
    {"INTRAY2SIZE\r\n", kSelectTableWithBase, Arg(&kPaperTable)},
    {"INTRAY3SIZE\r\n", kSelectTableWithBase, Arg(&kPaperTable)},
    {"INTRAY4SIZE\r\n", kSelectTableWithBase, Arg(&kPaperTable)},
    {nullptr, 0, 0},
};
const PjlKeyword kPaperKeywords[] = {
    {"LETTER", kStoreArgumentLineEnd, 1},     {"LEGAL", kStoreArgumentLineEnd, 5},
    {"A4", kStoreArgumentLineEnd, 9},         {"EXECUTIVE", kStoreArgumentLineEnd, 7},
    {"COM10", kStoreArgumentLineEnd, 20},     {"MONARCH", kStoreArgumentLineEnd, 37},
    {"C5", kStoreArgumentLineEnd, 28},        {"DL", kStoreArgumentLineEnd, 27},
    {"B5", kStoreArgumentLineEnd, 34},        {nullptr, 0, 0},
};
const PjlKeyword kUstatusKeywords[] = {
    {"JOB\r\n", kSelectTableWithBase, Arg(&kJobTable)},
    {"DEVICE\r\n", kSelectTableWithBase, Arg(&kDeviceTable)},
    {"TIMED\r\n", kSelectTableWithBase, Arg(&kDeviceTable)},
    {nullptr, 0, 0},
};
const PjlKeyword kJobKeywords[] = {
    {"END\r\n", kStoreArgument, 0},
    {"NAME=\"MSJOB ", kNumberThenText, Arg("\"\r\n")},
    {nullptr, 0, 0},
};
const PjlKeyword kDeviceKeywords[] = {
    {"CODE=", kNumberThenText, Arg("\r\n")},
    {"DISPLAY=", kStoreTextPosition, 0},
    {"ONLINE=", kSwitchThenText, Arg("\r\n")},
    {nullptr, 0, 0},
};
const PjlKeyword kSwitchKeywords[] = {
    {"FALSE", 0, 0},
    {"TRUE", 0, 0},
    {nullptr, 0, 0},
};

const PjlCommandTable kRootTable = {0, kSkipToFormFeed, 0, kRootKeywords};
const PjlCommandTable kInfoTable = {0, kSkipToFormFeed, 0, kInfoKeywords};
const PjlCommandTable kConfigTable = {1, kSkipEntry, 0x50000, kConfigKeywords};
const PjlCommandTable kEchoTable = {1, kSkipToFormFeed, 0, kEchoKeywords};
const PjlCommandTable kInquireTable = {0, kSkipToFormFeed, 0x10000, kInquireKeywords};
const PjlCommandTable kPaperTable = {0, kSkipToFormFeed, 0, kPaperKeywords};
const PjlCommandTable kUstatusTable = {1, kSkipToFormFeed, 0x60000, kUstatusKeywords};
const PjlCommandTable kJobTable = {1, kSkipToFormFeed, 0x60000, kJobKeywords};
const PjlCommandTable kDeviceTable = {1, kSkipToFormFeed, 0x70000, kDeviceKeywords};

bool Failed(const PjlParseState* s) { return s->result != STATUS_CONTINUE; }

// True when [pos, end) begins with t.
bool BeginsWith(const char* pos, const char* end, const char* t) {
  for (; *t; ++t, ++pos)
    if (pos == end || *pos != *t) return false;
  return true;
}

// Primitive 1: find text.
void FindText(PjlParseState* s, const char* t) {
  size_t n = std::strlen(t);
  for (const char* p = s->pos; p < s->end; ++p) {
    if (*p == kFF) {
      s->pos = p + 1;
      s->result = STATUS_REACHED_FF;
      return;
    }
    if (static_cast<size_t>(s->end - p) >= n && std::memcmp(p, t, n) == 0) {
      s->pos = p + n;
      return;
    }
  }
  s->pos = s->end;
  s->result = STATUS_END_OF_STRING;
}

// Primitive 2: expect text.
void ExpectText(PjlParseState* s, const char* t) {
  const char* p = s->pos;
  for (; *t; ++t, ++p) {
    if (p == s->end) {
      s->pos = p;
      s->result = STATUS_END_OF_STRING;
      return;
    }
    if (*p != *t) {
      s->pos = p;
      s->result = STATUS_SYNTAX_ERROR;
      return;
    }
  }
  s->pos = p;
}

// Primitive 3: match keyword; the index of the match, or -1.
int MatchKeyword(PjlParseState* s, const PjlKeyword* list) {
  for (int i = 0; list[i].text; ++i) {
    if (BeginsWith(s->pos, s->end, list[i].text)) {
      s->pos += std::strlen(list[i].text);
      s->lastIndex = static_cast<DWORD>(i);
      return i;
    }
  }
  return -1;
}

// Primitive 4: read number.
void ReadNumber(PjlParseState* s) {
  while (s->pos < s->end && *s->pos == ' ') ++s->pos;
  if (s->pos == s->end) {
    s->result = STATUS_END_OF_STRING;
    return;
  }
  if (*s->pos == kFF) {
    ++s->pos;
    s->result = STATUS_SYNTAX_ERROR;
    return;
  }
  DWORD v = 0;
  const char* start = s->pos;
  while (s->pos < s->end && *s->pos >= '0' && *s->pos <= '9') v = v * 10u + static_cast<DWORD>(*s->pos++ - '0');
  if (s->pos == start) {
    s->result = STATUS_SYNTAX_ERROR;
    return;
  }
  if (s->pos == s->end) {
    s->result = STATUS_END_OF_STRING;
    return;
  }
  s->number = v;
}

// Primitive 5: store a token.
void Store(PjlParseState* s, ULONG_PTR value) {
  if (s->freeSlots == 0) {
    s->result = STATUS_NOT_ENOUGH_ROOM_FOR_TOKENS;
    return;
  }
  --s->freeSlots;
  ++s->stored;
  s->nextPair->token = s->token;
  s->nextPair->value = value;
  ++s->nextPair;
}

// Primitive 6: check line end.
void CheckLineEnd(PjlParseState* s) {
  if (Failed(s)) return;
  if (s->pos == s->end) {
    s->result = STATUS_END_OF_STRING;
    return;
  }
  FindText(s, "\r\n");
  if (s->result == STATUS_REACHED_FF) {
    s->result = STATUS_SYNTAX_ERROR;
    return;
  }
  if (Failed(s)) return;
  if (s->pos == s->end) {
    s->result = STATUS_END_OF_STRING;
  } else if (*s->pos == kFF) {
    ++s->pos;
    s->result = STATUS_REACHED_END_OF_COMMAND_OK;
  } else {
    s->result = STATUS_SYNTAX_ERROR;
  }
}

// Finds "\r\n" where a form feed first is a syntax error.
void FindLineEnd(PjlParseState* s) {
  FindText(s, "\r\n");
  if (s->result == STATUS_REACHED_FF) s->result = STATUS_SYNTAX_ERROR;
}

void MatchSwitch(PjlParseState* s) {
  if (MatchKeyword(s, kSwitchKeywords) < 0) {
    s->result = (s->pos == s->end) ? STATUS_END_OF_STRING : STATUS_SYNTAX_ERROR;
    return;
  }
  Store(s, s->lastIndex);
}

DWORD BasePlusIndex(const PjlParseState* s) { return s->matchedTable->tokenBase + s->lastIndex; }

void RunKeywordAction(PjlParseState* s, const PjlKeyword& k) {
  switch (k.action) {
    case kNumberToken:
      s->token = static_cast<DWORD>(k.argument);
      ReadNumber(s);
      if (!Failed(s)) Store(s, s->number);
      CheckLineEnd(s);
      break;
    case kSelectTable:
      s->tables[0] = reinterpret_cast<const PjlCommandTable*>(k.argument);
      break;
    case kInfoMemory:
      ExpectText(s, "TOTAL=");
      s->token = TK_MEMORY_TOTAL;
      if (!Failed(s)) ReadNumber(s);
      if (!Failed(s)) Store(s, s->number);
      if (!Failed(s)) ExpectText(s, "\r\nLARGEST=");
      s->token = TK_MEMORY_LARGEST;
      if (!Failed(s)) ReadNumber(s);
      if (!Failed(s)) Store(s, s->number);
      CheckLineEnd(s);
      break;
    case kInfoStatus:
      ExpectText(s, "CODE=");
      s->token = TK_STATUS_CODE;
      if (!Failed(s)) ReadNumber(s);
      if (!Failed(s)) Store(s, s->number);
      if (!Failed(s)) ExpectText(s, "\r\nDISPLAY=");
      if (!Failed(s)) FindLineEnd(s);
      if (!Failed(s)) ExpectText(s, "ONLINE=");
      s->token = TK_STATUS_ONLINE;
      if (!Failed(s)) MatchSwitch(s);
      CheckLineEnd(s);
      break;
    case kSelectTableWithBase:
      s->token = BasePlusIndex(s);
      s->tables[0] = reinterpret_cast<const PjlCommandTable*>(k.argument);
      break;
    case kStoreArgumentLineEnd:
      Store(s, k.argument);
      CheckLineEnd(s);
      break;
    case kNumberThenText:
      s->token = BasePlusIndex(s);
      ReadNumber(s);
      if (!Failed(s)) Store(s, s->number);
      if (!Failed(s)) ExpectText(s, reinterpret_cast<const char*>(k.argument));
      break;
    case kStoreArgument:
      Store(s, k.argument);
      break;
    case kSwitchThenText:
      s->token = BasePlusIndex(s);
      MatchSwitch(s);
      if (!Failed(s)) ExpectText(s, reinterpret_cast<const char*>(k.argument));
      break;
    case kStoreTextPosition:
      s->token = BasePlusIndex(s);
      Store(s, reinterpret_cast<ULONG_PTR>(s->pos));
      if (!Failed(s)) FindLineEnd(s);
      break;
    default:
      s->result = STATUS_SYNTAX_ERROR;
      break;
  }
}

void RunDefaultAction(PjlParseState* s, DWORD action) {
  if (action == kSkipToFormFeed) {
    for (const char* p = s->pos; p < s->end; ++p) {
      if (*p == kFF) {
        s->pos = p + 1;
        s->result = STATUS_REACHED_END_OF_COMMAND_OK;
        return;
      }
    }
    s->pos = s->end;
    s->result = STATUS_END_OF_STRING;
    return;
  }
  // Skip an entry and its tab-indented continuation lines.
  do {
    FindLineEnd(s);
  } while (!Failed(s) && s->pos < s->end && *s->pos == '\t');
}

}  // namespace

const char* PjlResultName(DWORD result) {
  switch (result) {
    case STATUS_REACHED_END_OF_COMMAND_OK: return "STATUS_REACHED_END_OF_COMMAND_OK";
    case STATUS_END_OF_STRING: return "STATUS_END_OF_STRING";
    case STATUS_SYNTAX_ERROR: return "STATUS_SYNTAX_ERROR";
    case STATUS_ATPJL_NOT_FOUND: return "STATUS_ATPJL_NOT_FOUND";
    case STATUS_NOT_ENOUGH_ROOM_FOR_TOKENS: return "STATUS_NOT_ENOUGH_ROOM_FOR_TOKENS";
    case STATUS_REACHED_FF: return "STATUS_REACHED_FF";
    case STATUS_CONTINUE: return "STATUS_CONTINUE";
    default: return "STATUS_UNKNOWN";
  }
}

void InitPjlParseState(PjlParseState* state, const char* text, const char* end, TokenPair* pairs) {
  *state = PjlParseState{};
  state->pos = text;
  state->end = end;
  state->freeSlots = kMaxTokenPairs;
  state->nextPair = pairs;
  state->result = STATUS_CONTINUE;
  state->tables[0] = &kRootTable;
  state->tables[1] = nullptr;
  state->keywordList = kSwitchKeywords;
}

DWORD ScanPjlCommand(PjlParseState* s) {
  const char* start = s->pos;
  FindText(s, "@PJL");
  if (Failed(s)) {
    // A reply cut inside its "@PJL" is kept for the next read rather than
    // dropped with the text before it.
    if (s->result == STATUS_END_OF_STRING) {
      s->result = STATUS_ATPJL_NOT_FOUND;
      const char* from = (s->end - start > 3) ? s->end - 3 : start;
      for (const char* p = from; p < s->end; ++p) {
        if (std::memcmp(p, "@PJL", static_cast<size_t>(s->end - p)) == 0) {
          s->pos = p;
          s->result = STATUS_END_OF_STRING;
          break;
        }
      }
    } else {
      s->result = STATUS_ATPJL_NOT_FOUND;
    }
    return s->result;
  }
  s->tables[0] = &kRootTable;
  while (s->result == STATUS_CONTINUE) {
    while (s->pos < s->end && *s->pos == ' ') ++s->pos;
    const PjlCommandTable* table = s->tables[0];
    if (s->pos == s->end) {
      s->result = STATUS_END_OF_STRING;
      break;
    }
    if (*s->pos == kFF) {
      ++s->pos;
      s->result = table->formFeedEndsCommand == 1 ? STATUS_REACHED_END_OF_COMMAND_OK : STATUS_SYNTAX_ERROR;
      break;
    }
    int i = MatchKeyword(s, table->keywords);
    if (i >= 0) {
      s->matchedTable = table;
      RunKeywordAction(s, table->keywords[i]);
    } else {
      RunDefaultAction(s, table->defaultAction);
    }
  }
  return s->result;
}
