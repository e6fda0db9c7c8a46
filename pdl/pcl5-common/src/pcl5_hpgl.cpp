// The HP-GL/2 side of the PCL5 command writers: command syntax and the ";"
// rule, argument formats, polyline encoding with pen tracking, and the
// cached state commands.
#include <algorithm>

#include "pdl/pcl5/pcl5_writer.h"

using namespace pcl5;

namespace {

// These four mnemonics are compared or used by name in the pen tracking below. PE needs its own
// constant above all, since BeginHpglCommand treats it differently from the other commands.
constexpr WORD kPE = Mnemonic('P', 'E');
constexpr WORD kPA = Mnemonic('P', 'A');
constexpr WORD kPR = Mnemonic('P', 'R');
constexpr WORD kPD = Mnemonic('P', 'D');

// A position counts only when both axes are known, because one missing axis already rules out
// taking a difference from it.
bool Known(const Point& p) { return p.x != kUnset && p.y != kUnset; }

}  // namespace

// Each axis is limited on its own, so an out-of-range point slides to the border of the range and
// not along its line. The callers store the clamped point as the pen position, which keeps the
// tracking equal to what was written.
pcl5::Point CPcl5Writer::ClampPe(Point p) {
  p.x = std::clamp(p.x, -kMaxPeCoordinate, kMaxPeCoordinate);
  p.y = std::clamp(p.y, -kMaxPeCoordinate, kMaxPeCoordinate);
  return p;
}

// The sum is formed in 64 bits, so two large INTs cannot overflow before the limit applies:
// 2147483640 + 100 gives 2147483647. The lower limit is one above the smallest INT.
INT CPcl5Writer::SaturatingAdd(INT a, INT b) {
  const long long sum = static_cast<long long>(a) + b;
  // Never the unset marker.
  return static_cast<INT>(std::clamp<long long>(sum, -2147483647LL, 2147483647LL));
}

// Opens a command and settles how the one before it ends. State 1 means a mnemonic without
// arguments, state 2 means arguments were written. After state 2 the letters of the next mnemonic
// end an ordinary command, so no ";" is spent on it.
void CPcl5Writer::BeginHpglCommand(WORD wMnemonic) {
  EnterHpglMode();
  if (Buffered() > kFlushThreshold) FlushBuffer();
  if (m_nHpglState == 1) EndHpglCommand();
  // A PE that follows a pending PE goes on in the same command, so a run of polylines shares one
  // mnemonic. Any other command has to close the PE first, since encoded PE data does not end at a
  // letter.
  if (!(wMnemonic == kPE && m_bPendingPE)) {
    if (m_bPendingPE) EndHpglCommand();
    WriteHpglMnemonic(wMnemonic);
  }
  m_nHpglState = 1;
  m_bPendingPE = wMnemonic == kPE ? 1 : 0;
}

void CPcl5Writer::WriteHpglMnemonic(WORD wMnemonic) {
  // The first letter sits in the low byte and the second in the high byte, so 'P' goes out before
  // 'E'.
  const char sz[2] = {static_cast<char>(wMnemonic & 0xFF), static_cast<char>(wMnemonic >> 8)};
  Put(sz, 2);
}

// Call it before each argument. The first call after BeginHpglCommand finds state 1 and writes
// nothing but moves to state 2; later calls write the comma.
void CPcl5Writer::ArgSeparator() {
  if (m_nHpglState == 2) Put(",", 1);
  m_nHpglState = 2;
}

void CPcl5Writer::WriteHpglByteArg(BYTE b) { PutUnsigned(b); }
void CPcl5Writer::WriteHpglUShortArg(WORD w) { PutUnsigned(w); }
void CPcl5Writer::WriteHpglIntArg(INT n) { PutInt(n); }
void CPcl5Writer::WriteHpglReal(FLOAT f) { PutRealText(f); }

void CPcl5Writer::SendHpglByte(WORD wMn, BYTE a) {
  BeginHpglCommand(wMn);
  ArgSeparator();
  WriteHpglByteArg(a);
}

// The longer senders build on the shorter ones: only the innermost call begins the command, and
// each outer one appends its arguments. Calling BeginHpglCommand again on the way would split the
// command in two.
void CPcl5Writer::SendHpglByteRealByte(WORD wMn, BYTE a, FLOAT b, BYTE c) {
  SendHpglByte(wMn, a);
  ArgSeparator();
  WriteHpglReal(b);
  ArgSeparator();
  WriteHpglByteArg(c);
}

void CPcl5Writer::SendHpglS(WORD wMn, SHORT a) { SendHpglInt(wMn, a); }

void CPcl5Writer::SendHpgl2S(WORD wMn, SHORT a, SHORT b) { SendHpgl2(wMn, a, b); }

void CPcl5Writer::SendHpglU(WORD wMn, WORD a) {
  BeginHpglCommand(wMn);
  ArgSeparator();
  WriteHpglUShortArg(a);
}

void CPcl5Writer::SendHpgl2U(WORD wMn, WORD a, WORD b) {
  SendHpglU(wMn, a);
  ArgSeparator();
  WriteHpglUShortArg(b);
}

void CPcl5Writer::SendHpgl3U(WORD wMn, WORD a, WORD b, WORD c) {
  SendHpgl2U(wMn, a, b);
  ArgSeparator();
  WriteHpglUShortArg(c);
}

void CPcl5Writer::SendHpgl4U(WORD wMn, WORD a, WORD b, WORD c, WORD d) {
  SendHpgl3U(wMn, a, b, c);
  ArgSeparator();
  WriteHpglUShortArg(d);
}

void CPcl5Writer::SendHpgl5U(WORD wMn, WORD a, WORD b, WORD c, WORD d, WORD e) {
  SendHpgl4U(wMn, a, b, c, d);
  ArgSeparator();
  WriteHpglUShortArg(e);
}

void CPcl5Writer::SendHpglURealReal(WORD wMn, WORD a, FLOAT b, FLOAT c) {
  SendHpglU(wMn, a);
  ArgSeparator();
  WriteHpglReal(b);
  ArgSeparator();
  WriteHpglReal(c);
}

void CPcl5Writer::SendHpglInt(WORD wMn, INT a) {
  BeginHpglCommand(wMn);
  ArgSeparator();
  WriteHpglIntArg(a);
}

void CPcl5Writer::SendHpgl2(WORD wMn, INT a, INT b) {
  SendHpglInt(wMn, a);
  ArgSeparator();
  WriteHpglIntArg(b);
}

void CPcl5Writer::SendHpgl3(WORD wMn, INT a, INT b, INT c) {
  SendHpgl2(wMn, a, b);
  ArgSeparator();
  WriteHpglIntArg(c);
}

void CPcl5Writer::SendHpgl4(WORD wMn, INT a, INT b, INT c, INT d) {
  SendHpgl3(wMn, a, b, c);
  ArgSeparator();
  WriteHpglIntArg(d);
}

void CPcl5Writer::SendHpglIntRealReal(WORD wMn, INT a, FLOAT b, FLOAT c) {
  SendHpglInt(wMn, a);
  ArgSeparator();
  WriteHpglReal(b);
  ArgSeparator();
  WriteHpglReal(c);
}

void CPcl5Writer::SendHpglRealByte(WORD wMn, FLOAT a, BYTE b) {
  BeginHpglCommand(wMn);
  ArgSeparator();
  WriteHpglReal(a);
  ArgSeparator();
  WriteHpglByteArg(b);
}

void CPcl5Writer::SendHpgl3Real(WORD wMn, FLOAT a, FLOAT b, FLOAT c) {
  BeginHpglCommand(wMn);
  for (FLOAT f : {a, b, c}) {
    ArgSeparator();
    WriteHpglReal(f);
  }
}

// pf must point to six values; a null pointer sends six zeros, so the argument count stays the
// same.
void CPcl5Writer::SendHpgl6Real(WORD wMn, const FLOAT* pf) {
  BeginHpglCommand(wMn);
  for (int i = 0; i < 6; ++i) {
    ArgSeparator();
    WriteHpglReal(pf ? pf[i] : 0.0f);
  }
}

// The list places commas only between its own values. When arguments come before it, the caller
// writes the joining comma, as SetUserLineType does. A null pointer counts as an empty list.
void CPcl5Writer::WriteHpglIntList(WORD wCount, const INT* pValues) {
  if (!pValues) wCount = 0;
  for (WORD i = 0; i < wCount; ++i) {
    if (i) Put(",", 1);
    WriteHpglIntArg(pValues[i]);
    // Checked after each value, so a long list is drained as it grows and not gathered whole in
    // the buffer.
    if (Buffered() > kFlushThreshold) FlushBuffer();
  }
  m_nHpglState = 2;
}

void CPcl5Writer::WriteHpglRealList(WORD wCount, const FLOAT* pValues) {
  if (!pValues) wCount = 0;
  for (WORD i = 0; i < wCount; ++i) {
    if (i) Put(",", 1);
    WriteHpglReal(pValues[i]);
    if (Buffered() > kFlushThreshold) FlushBuffer();
  }
  m_nHpglState = 2;
}

void CPcl5Writer::WriteHpglPointList(WORD wCount, const Point* pPoints) {
  if (!pPoints) wCount = 0;
  for (WORD i = 0; i < wCount; ++i) {
    if (i) Put(",", 1);
    WriteHpglIntArg(pPoints[i].x);
    Put(",", 1);
    WriteHpglIntArg(pPoints[i].y);
    if (Buffered() > kFlushThreshold) FlushBuffer();
  }
  m_nHpglState = 2;
}

// ---------------------------------------------------------------------------
// Polyline encoding

void CPcl5Writer::WritePeNumber(INT nValue) {
  // Limiting the value first also makes the negation below safe, as the smallest INT has no
  // positive counterpart.
  const INT v = std::clamp(nValue, -kMaxPeNumber, kMaxPeNumber);
  // The sign moves into the lowest bit: 50 becomes 100 and -50 becomes 101.
  unsigned long long u = v >= 0 ? 2ull * static_cast<unsigned>(v) : 2ull * static_cast<unsigned>(-v) + 1ull;
  BYTE digits[8];
  size_t n = 0;
  // Base 64 digits go out lowest first. Digits with more to follow take offset 63 and the last
  // takes 191, which is how the reader finds the end of a number without a separator. For -50, 101
  // splits into 37 and 1 and is written as bytes 100 and 192.
  while (u >= 64) {
    digits[n++] = static_cast<BYTE>(u % 64 + 63);
    u >>= 6;
  }
  digits[n++] = static_cast<BYTE>(u + 191);
  Put(digits, n);
}

// Takes absolute points and writes them as differences from the tracked pen position. The caller
// must have begun a PE command, and must update m_ptCurrent only afterwards, since the first
// difference is taken from it.
void CPcl5Writer::EncodePolylineRelative(WORD wCount, const Point* pPoints, bool bPenUp) {
  if (!pPoints) wCount = 0;
  WORD i = 0;
  Point prev{};
  // Differences count from where the pen really is: a position the PE
  // numbers cannot hold (PA takes any) starts with an absolute point too.
  const Point held = ClampPe(m_ptCurrent);
  // An unknown position is rejected by the first test, so the clamped copy of the unset marker is
  // never used. A negative position also leads to an absolute start.
  if (!Known(m_ptCurrent) || m_ptCurrent.x < 0 || m_ptCurrent.y < 0 || held.x != m_ptCurrent.x ||
      held.y != m_ptCurrent.y) {
    if (wCount) {
      const Point p = ClampPe(pPoints[0]);
      // In PE, "=" makes just the next coordinate pair absolute and "<" lifts the pen for just the
      // next pair, which is why the loop below repeats "<" for each point but never "=".
      Put(bPenUp ? "<=" : "=", bPenUp ? 2 : 1);
      WritePeNumber(p.x);
      WritePeNumber(p.y);
      prev = p;
      i = 1;
    }
  } else {
    prev = held;
  }
  for (; i < wCount; ++i) {
    const Point p = ClampPe(pPoints[i]);
    if (bPenUp) Put("<", 1);
    // With the pen at (100, 200), a point (110, 190) is written as 10 and -10. Since prev is the
    // clamped point, clamping one point does not shift those after it.
    WritePeNumber(p.x - prev.x);
    WritePeNumber(p.y - prev.y);
    prev = p;
    if (Buffered() > kFlushThreshold) FlushBuffer();
  }
  m_nHpglState = 2;
}

// Writes the values as they stand, so they must already be relative moves. Unlike
// EncodePolylineRelative it does not consult the pen position and works while that is unknown.
void CPcl5Writer::EncodePolylinePoints(WORD wCount, const Point* pPoints, bool bPenUp) {
  if (!pPoints) wCount = 0;
  for (WORD i = 0; i < wCount; ++i) {
    if (bPenUp) Put("<", 1);
    WritePeNumber(pPoints[i].x);
    WritePeNumber(pPoints[i].y);
    if (Buffered() > kFlushThreshold) FlushBuffer();
  }
  m_nHpglState = 2;
}

void CPcl5Writer::RecordPolygonStart(INT x, INT y) {
  // Only the first known point after the start was cleared is kept. Recording an unset position
  // leaves the start open for a later call.
  if (m_bPolygonMode && m_ptPolygonStart.x == kUnset && m_ptPolygonStart.y == kUnset) m_ptPolygonStart = {x, y};
}

INT CPcl5Writer::PolylineTo(WORD wCount, const Point* pPoints) {
  if (!pPoints) wCount = 0;
  // An empty list draws nothing and only selects absolute input, writing PA just when the relative
  // flag is set.
  if (wCount == 0) {
    if (m_bRelativeInput) {
      BeginHpglCommand(kPA);
      m_bRelativeInput = 0;
    }
    return 1;
  }
  RecordPolygonStart(pPoints[0].x, pPoints[0].y);
  m_bRelativeInput = 0;
  BeginHpglCommand(kPE);
  EncodePolylineRelative(wCount, pPoints, !m_bPenDown);
  // Holds the point as encoded, not as requested; otherwise the next difference would start from a
  // place the pen never reached.
  m_ptCurrent = ClampPe(pPoints[wCount - 1]);
  return 1;
}

INT CPcl5Writer::PolylineRelative(WORD wCount, const Point* pPoints) {
  if (!pPoints) wCount = 0;
  if (wCount == 0) {
    if (!m_bRelativeInput) {
      BeginHpglCommand(kPR);
      m_bRelativeInput = 1;
    }
    return 1;
  }
  // The polygon start must be worked out before the loop below advances m_ptCurrent, as it is the
  // old position plus the first move.
  if (Known(m_ptCurrent))
    RecordPolygonStart(SaturatingAdd(m_ptCurrent.x, pPoints[0].x), SaturatingAdd(m_ptCurrent.y, pPoints[0].y));
  m_bRelativeInput = 1;
  BeginHpglCommand(kPE);
  EncodePolylinePoints(wCount, pPoints, !m_bPenDown);
  for (WORD i = 0; i < wCount; ++i) {
    // Each axis is tracked separately, and an unknown one stays unknown: adding to the marker
    // would turn it into a position that looks valid.
    if (m_ptCurrent.x != kUnset) m_ptCurrent.x = SaturatingAdd(m_ptCurrent.x, pPoints[i].x);
    if (m_ptCurrent.y != kUnset) m_ptCurrent.y = SaturatingAdd(m_ptCurrent.y, pPoints[i].y);
  }
  return 1;
}

// Moves the pen through the points (wCount > 0) with the pen up or down,
// as one PE command, and keeps the polygon start and current point.
void CPcl5Writer::PenMoveThrough(WORD wCount, const Point* pPoints, bool bPenUp) {
  // The points are moves or positions depending on the current input mode, so the polygon start,
  // the encoding and the tracking all have to follow the same flag.
  if (m_bRelativeInput) {
    if (Known(m_ptCurrent))
      RecordPolygonStart(SaturatingAdd(m_ptCurrent.x, pPoints[0].x), SaturatingAdd(m_ptCurrent.y, pPoints[0].y));
  } else {
    RecordPolygonStart(pPoints[0].x, pPoints[0].y);
  }
  BeginHpglCommand(kPE);
  if (m_bRelativeInput) {
    EncodePolylinePoints(wCount, pPoints, bPenUp);
    for (WORD i = 0; i < wCount; ++i) {
      if (m_ptCurrent.x != kUnset) m_ptCurrent.x = SaturatingAdd(m_ptCurrent.x, pPoints[i].x);
      if (m_ptCurrent.y != kUnset) m_ptCurrent.y = SaturatingAdd(m_ptCurrent.y, pPoints[i].y);
    }
  } else {
    EncodePolylineRelative(wCount, pPoints, bPenUp);
    m_ptCurrent = ClampPe(pPoints[wCount - 1]);
  }
  m_bPenDown = bPenUp ? 0 : 1;
}

INT CPcl5Writer::PenDownTo(WORD wCount, const Point* pPoints) {
  if (!pPoints) wCount = 0;
  if (wCount == 0) {
    // Lowering the pen in place makes the current position the start of the polygon, even if the
    // pen is already down and nothing is written.
    RecordPolygonStart(m_ptCurrent.x, m_ptCurrent.y);
    if (!m_bPenDown) {
      BeginHpglCommand(kPD);
      m_bPenDown = 1;
    }
    return 1;
  }
  PenMoveThrough(wCount, pPoints, false);
  return 1;
}

INT CPcl5Writer::PenUpTo(WORD wCount, const Point* pPoints) {
  if (!pPoints) wCount = 0;
  if (wCount == 0) {
    if (m_bPenDown) {
      BeginHpglCommand(kPE);
      // The pen is lifted by a pen-up move of zero length, bytes "<", 191, 191. It can join a
      // pending PE, and the position stays valid because nothing moves.
      const Point zero{0, 0};
      EncodePolylinePoints(1, &zero, true);
      m_bPenDown = 0;
    }
    return 1;
  }
  PenMoveThrough(wCount, pPoints, true);
  return 1;
}

// ---------------------------------------------------------------------------
// State and drawing commands

INT CPcl5Writer::SetPenWidthUnit(BYTE bUnit) {
  if (Update(m_nPenWidthUnit, bUnit)) SendHpglByte(Mnemonic('W', 'U'), bUnit);
  return 1;
}

INT CPcl5Writer::SelectPen(BYTE bPen) {
  if (Update(m_nPen, bPen)) SendHpglByte(Mnemonic('S', 'P'), bPen);
  return 1;
}

INT CPcl5Writer::SetUserLineType(BYTE bIndex, WORD wCount, const FLOAT* pGaps) {
  SendHpglByte(Mnemonic('U', 'L'), bIndex);
  // Only the low byte of the count is used: 258 sends two gaps, and 256 sends the index alone.
  if (pGaps && (wCount & 0xFF)) {
    Put(",", 1);
    WriteHpglRealList(static_cast<WORD>(wCount & 0xFF), pGaps);
  }
  return 1;
}

INT CPcl5Writer::SetFillType(BYTE bType, WORD wOption1, WORD wOption2) {
  constexpr WORD kFT = Mnemonic('F', 'T');
  // The pattern number is translated before it is compared, so the cache holds the value that is
  // sent.
  if (bType == 22) wOption1 = GetPatternId(wOption1);
  bool bWrite = Update(m_nFillType, bType);
  // Update stands left of the || so that it runs for every value. The other way round, a first
  // change would skip the remaining calls and leave old values in the cache.
  bWrite = Update(m_nFillOption1, wOption1) || bWrite;
  // Only these two types carry a second option. For others it is neither sent nor cached; coming
  // back to type 3 or 4 changes the type, so all three arguments are written again.
  if (bType == 3 || bType == 4) {
    bWrite = Update(m_nFillOption2, wOption2) || bWrite;
    if (bWrite) SendHpgl3U(kFT, bType, wOption1, wOption2);
  } else if (bWrite) {
    SendHpgl2U(kFT, bType, wOption1);
  }
  return 1;
}

INT CPcl5Writer::SetScreenedVectors(BYTE bType, DWORD dwOption) {
  constexpr WORD kSV = Mnemonic('S', 'V');
  // Type 0 goes out without an option and leaves the cached option alone; a later change of type
  // sends the option anyway.
  if (bType == 0) {
    if (Update(m_nScreenType, 0)) SendHpglByte(kSV, 0);
    return 1;
  }
  WORD wOption = static_cast<WORD>(dwOption);
  if (bType == 22) wOption = GetPatternId(wOption);
  bool bWrite = Update(m_nScreenType, bType);
  bWrite = Update(m_nScreenOption, wOption) || bWrite;
  if (bWrite) SendHpgl2U(kSV, bType, wOption);
  return 1;
}

INT CPcl5Writer::SetInputWindow(INT x1, INT y1, INT x2, INT y2) {
  bool bWrite = false;
  const INT values[4] = {x1, y1, x2, y2};
  for (int i = 0; i < 4; ++i) bWrite = Update(m_anInputWindow[i], values[i]) || bWrite;
  if (bWrite) SendHpgl4(Mnemonic('I', 'W'), x1, y1, x2, y2);
  // The position is dropped even if no IW was written, so the next absolute polyline starts with
  // an absolute point.
  m_ptCurrent = {kUnset, kUnset};
  return 1;
}

INT CPcl5Writer::ResetInputWindow() {
  // The first element doubles as the "no window" marker, so a repeated reset writes nothing. IW
  // without arguments is what removes the window.
  if (m_anInputWindow[0] != 0x8000) {
    BeginHpglCommand(Mnemonic('I', 'W'));
    m_anInputWindow[0] = 0x8000;
  }
  m_ptCurrent = {kUnset, kUnset};
  return 1;
}

INT CPcl5Writer::SetAnchorCorner(INT x, INT y) {
  bool bWrite = Update(m_anAnchorCorner[0], x);
  bWrite = Update(m_anAnchorCorner[1], y) || bWrite;
  if (bWrite) SendHpgl2(Mnemonic('A', 'C'), x, y);
  return 1;
}

INT CPcl5Writer::BezierRelative(WORD wCount, const Point* pPoints) {
  if (!pPoints) wCount = 0;
  RecordPolygonStart(m_ptCurrent.x, m_ptCurrent.y);
  BeginHpglCommand(Mnemonic('B', 'R'));
  WriteHpglPointList(wCount, pPoints);
  // All three points of a curve are relative to its start, so only the third moves the pen. Two
  // curves ending in (3, 0) each advance it by (6, 0).
  for (WORD i = 2; i < wCount; i += 3) {
    if (m_ptCurrent.x != kUnset) m_ptCurrent.x = SaturatingAdd(m_ptCurrent.x, pPoints[i].x);
    if (m_ptCurrent.y != kUnset) m_ptCurrent.y = SaturatingAdd(m_ptCurrent.y, pPoints[i].y);
  }
  return 1;
}

INT CPcl5Writer::BezierAbsolute(WORD wCount, const Point* pPoints) {
  if (!pPoints) wCount = 0;
  RecordPolygonStart(m_ptCurrent.x, m_ptCurrent.y);
  BeginHpglCommand(Mnemonic('B', 'Z'));
  WriteHpglPointList(wCount, pPoints);
  // Not clamped, because BZ takes plain integers. The position can therefore lie beyond what PE
  // holds, which EncodePolylineRelative checks for.
  if (wCount) m_ptCurrent = pPoints[wCount - 1];
  return 1;
}

INT CPcl5Writer::FillRectAbsolute(INT x, INT y) {
  SendHpgl2(Mnemonic('R', 'A'), x, y);
  return 1;
}

INT CPcl5Writer::FillRectRelative(INT dx, INT dy) {
  SendHpgl2(Mnemonic('R', 'R'), dx, dy);
  return 1;
}

INT CPcl5Writer::InitializeHpgl() {
  BeginHpglCommand(Mnemonic('I', 'N'));
  // IN puts the printer back to its defaults, so cached values no longer describe it and would
  // suppress commands that are needed.
  ResetStateCaches();
  return 1;
}

INT CPcl5Writer::SetInputP1P2(INT x1, INT y1) {
  bool bWrite = Update(m_anInputP1P2[0], x1);
  bWrite = Update(m_anInputP1P2[1], y1) || bWrite;
  if (bWrite) {
    // P2 moves with P1.
    m_anInputP1P2[2] = m_anInputP1P2[3] = kUnset;
    SendHpgl2(Mnemonic('I', 'P'), x1, y1);
  }
  return 1;
}

INT CPcl5Writer::SetInputP1P2(INT x1, INT y1, INT x2, INT y2) {
  bool bWrite = false;
  const INT values[4] = {x1, y1, x2, y2};
  for (int i = 0; i < 4; ++i) bWrite = Update(m_anInputP1P2[i], values[i]) || bWrite;
  if (bWrite) SendHpgl4(Mnemonic('I', 'P'), x1, y1, x2, y2);
  return 1;
}

INT CPcl5Writer::SetInputRelativeP1P2(INT a, INT b) {
  SendHpgl2(Mnemonic('I', 'R'), a, b);
  // IR sets the points as percentages, so their absolute places are unknown here. Clearing the
  // cache makes the next IP go out.
  for (INT& n : m_anInputP1P2) n = kUnset;
  return 1;
}

INT CPcl5Writer::SetInputRelativeP1P2(INT a, INT b, INT c, INT d) {
  SendHpgl4(Mnemonic('I', 'R'), a, b, c, d);
  for (INT& n : m_anInputP1P2) n = kUnset;
  return 1;
}

// Not cached: SC is written on every call, so callers can switch the scale and restore it without
// regard to earlier values.
INT CPcl5Writer::SetScale(FLOAT a, FLOAT b, FLOAT c, FLOAT d, BYTE bType) {
  BeginHpglCommand(Mnemonic('S', 'C'));
  for (FLOAT f : {a, b, c, d}) {
    ArgSeparator();
    WriteHpglReal(f);
  }
  ArgSeparator();
  WriteHpglByteArg(bType);
  return 1;
}

INT CPcl5Writer::SetMergeControl(SHORT nRop) {
  if (Update(m_nLogicalOperation, nRop)) SendHpgl2(Mnemonic('M', 'C'), 1, nRop);
  return 1;
}

INT CPcl5Writer::SetTransparencyMode(SHORT nMode) {
  if (Update(m_nTransparencyMode, nMode)) SendHpglInt(Mnemonic('T', 'R'), nMode);
  return 1;
}

INT CPcl5Writer::SetLabelTerminator(BYTE bTerm) {
  if (bTerm == m_bLabelTerm) return 1;
  // ArgSeparator is not called, which leaves the state at 1; that state is what makes the next
  // BeginHpglCommand close this command.
  BeginHpglCommand(Mnemonic('D', 'T'));
  // The byte itself; the ";" follows when the next command begins.
  Put(&bTerm, 1);
  m_bLabelTerm = bTerm;
  return 1;
}
