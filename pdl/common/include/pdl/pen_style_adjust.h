// The thin-pen rule for user-styled pens that the PCL XL and PCL5 emitters
// share: on a printer whose current quality record has a horizontal
// resolution above 299 times the pen width, a pen not yet realised as a GDI
// pen has its dashes lengthened (a geometric pen with a dash of 1 to 5 by
// 2.4; a cosmetic pen its width and dashes by 2.4, then its dashes by 4.0).
//
// The rule changes the pen object the job owns, so it is applied once per
// pen object: a pen stroked again (a replayed page, a poster tile) keeps
// the lengths it was given the first time instead of growing again. The
// adjuster remembers the pens it lengthened with the values it left them;
// a pen whose values have changed since counts as a new pen.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/types.h"

class CApiObjPen;
class CApiPrinterData;

class CPenStyleAdjuster {
 public:
  // Applies the rule to the pen when it holds and the pen was not already
  // lengthened; true when the pen was changed now.
  bool Apply(CApiPrinterData* pData, CApiObjPen* pPen);
  void Forget() { m_seen.clear(); }

  // Pens remembered at most; the oldest is forgotten first.
  static constexpr size_t kMaxPens = 64;

 private:
  struct Seen {
    const CApiObjPen* pPen;
    DWORD dwWidth;
    DWORD dwStyle;
    std::vector<DWORD> entries;
  };
  static Seen Snapshot(CApiObjPen* pPen);
  static bool Same(const Seen& a, const Seen& b);

  std::vector<Seen> m_seen;
};
