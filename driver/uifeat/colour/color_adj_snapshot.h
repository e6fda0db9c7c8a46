// pdMain's colour-adjustment fields (+552 to +615: mode word, sample,
// values and the selected entry's id) kept when a colour dialog opens and
// put back when it ends without OK, so that a job never carries one entry's
// values under another entry's id.
#pragma once

#include <cstring>

#include "framework/pdmain.h"

class ColorAdjSnapshot {
 public:
  void Take(const PDMAIN* pMain) {
    m_pMain = pMain;
    if (pMain) std::memcpy(m_abFields, &pMain->ColorAdj, sizeof(m_abFields));
  }
  void PutBack(PDMAIN* pMain) const {
    if (pMain && pMain == m_pMain) std::memcpy(&pMain->ColorAdj, m_abFields, sizeof(m_abFields));
  }

 private:
  const PDMAIN* m_pMain = nullptr;
  BYTE m_abFields[sizeof(PDMAIN::ColorAdj)] = {};
};
