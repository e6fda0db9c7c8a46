// Tests and edits of the byte texts that the job ticket quotes or takes from
// the user: the PJL quoted-string test (shared by the PDL modules' job
// information and the PrintTicket code) and the two small text helpers of
// the box dialogs.
#pragma once

#include <cstddef>

class CPTPCSupport {
 public:
  // 1 when the terminated text may stand between the double quotes of a PJL
  // value: it holds no byte from 1 to 31 and no double quote (bytes from
  // 0x80 on are accepted); else 0. A null text holds nothing and passes.
  static int IsValidPJLString(const char* psz);
  // The same test over at most cb bytes: the text ends at its first zero
  // byte or after cb bytes, whichever comes first (for fixed-size fields
  // that may lack a terminator).
  static int IsValidPJLString(const char* p, std::size_t cb);
};

class CHDDUBOXDlg {
 public:
  // Ends the text at its first blank (0x20), if any; returns the text
  // (null for null).
  static char* CutAtBlank(char* psz);
  // 1 when every byte of the terminated text is a digit 0 to 9 (an empty
  // text included), else 0. A null text counts as empty.
  static int IsAllDigits(const char* psz);
};
