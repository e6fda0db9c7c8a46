// ROP3 and ROP4 evaluation a byte at a time through the process-wide table
// of two-operand Boolean functions (16 x 256 x 256 bytes, built once).
#pragma once

#include "platform/types.h"

class RopTable {
 public:
  RopTable() = default;
  // Loads a ROP4 code: low byte the foreground ROP3 (mask bit 1), high byte
  // the background ROP3 (mask bit 0).
  void SetRop(WORD wCode);
  WORD Code() const { return m_wCode; }
  // The foreground ROP3 on destination, source and pattern bytes.
  BYTE ApplyRop3(BYTE d, BYTE s, BYTE p) const {
    const BYTE hi = m_pTable[m_dwFgHigh + s * 256u + d];
    const BYTE lo = m_pTable[m_dwFgLow + s * 256u + d];
    return static_cast<BYTE>((p & hi) | (~p & lo));
  }
  BYTE ApplyRop4(BYTE d, BYTE s, BYTE p, BYTE m) const {
    const BYTE fg = ApplyRop3(d, s, p);
    const BYTE hi = m_pTable[m_dwBgHigh + s * 256u + d];
    const BYTE lo = m_pTable[m_dwBgLow + s * 256u + d];
    const BYTE bg = static_cast<BYTE>((p & hi) | (~p & lo));
    return static_cast<BYTE>((m & fg) | (~m & bg));
  }

 private:
  WORD m_wCode = 0;
  DWORD m_dwFgHigh = 0;
  DWORD m_dwFgLow = 0;
  DWORD m_dwBgHigh = 0;
  DWORD m_dwBgLow = 0;
  const BYTE* m_pTable = nullptr;
};
