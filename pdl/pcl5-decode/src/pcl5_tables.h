// The command tables of the reader: the escapes and HP-GL/2 mnemonics this
// driver writes, with a short name each.
#pragma once

#include <string>

namespace pcl5dec {

struct EscapeDef {
  const char* group;  // "&l", "(" ...
  char terminator;    // upper case; '?' for every letter (the symbol sets of "(")
  const char* name;
  bool data;          // the value counts data bytes that follow
};

// The row of a group and terminator, or null.
const EscapeDef* FindEscape(const std::string& group, char terminator);

// Whether a terminator of a group carries data in any writer's stream (the
// lenient rule: every W, and ESC&p#X).
bool CarriesData(const std::string& group, char terminator);

struct MnemonicDef {
  const char* mnemonic;
  const char* name;
  int maxParams;  // -1 unbounded
};

const MnemonicDef* FindMnemonic(const std::string& mnemonic);

// Two-character escapes: ESC E, ESC 9, ESC Y, ESC Z, ESC =.
const char* TwoCharName(char c);

}  // namespace pcl5dec
