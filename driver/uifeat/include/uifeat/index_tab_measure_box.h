// A measurement box of the index-tab dialogs: a text box with a spin
// control (its buddy) that edits one length in tenths of the display unit
// (or a font size in whole points). Lengths are stored in millimetres; the
// inch of these dialogs is taken as 25 mm both ways.
//
// Typing is checked as it happens (digits and one point, a comma read as a
// point, a leading minus where the box allows one; six digits are cut back
// to five); a number outside the range stays in the box without being
// taken. Leaving the box, and OK, limit the value to the range and write it
// back with one decimal. The spin steps by one tenth.
#pragma once

#include <string>

#include "platform/types.h"

struct NMUPDOWN;

namespace zv::indextab {

struct MeasureBoxSpec {
  INT nEdit = 0;
  INT nSpin = 0;
  INT nTextLimit = 8;  // EM_LIMITTEXT
  INT nReadChars = 7;  // characters read by the checks
  // Range in tenths of millimetres and of inches (points for a font size).
  INT nMinMm = 0, nMaxMm = 0, nMinIn = 0, nMaxIn = 0;
  bool bPoints = false;          // a font size: whole points, no unit
  bool bMinus = false;           // a leading minus is accepted
  bool bMinusIsLast = false;     // leaving: "-" alone takes the last accepted text (else it reads 0)
  bool bCutSkipsCheck = false;   // a text cut by the digit limit is not checked until it is left
  bool bLimitInchSpin = false;   // in inches iPos + iDelta is limited to the range too
};

class MeasureBox {
 public:
  // Fills the box from the stored millimetres (points for a font size):
  // limit, buddy, range, position and text, which becomes the last accepted
  // text. The text goes through the change check as typed text does.
  void Open(HWND hDlg, const MeasureBoxSpec& spec, bool bInches, float fStored);

  // EN_CHANGE or EN_KILLFOCUS of the text box: the digit limit, the change
  // or the leave check. False when the notification was ended early (the
  // re-entry guard or the set-by-program flag), so no redraw follows;
  // *pbChanged tells that OK is to be enabled.
  bool OnEditNotify(UINT uCode, bool* pbChanged);
  // UDN_DELTAPOS of the spin; the spin takes the step (result 0).
  void OnDeltaPos(const NMUPDOWN& nm, bool* pbChanged);
  // The leave check (EN_KILLFOCUS, and OK).
  void Leave();

  // The value in tenths of the display unit (points for a font size), and
  // in millimetres.
  float Value() const { return m_fValue; }
  float Millimetres() const;
  HWND Edit() const { return m_hEdit; }
  bool IsOpen() const { return m_hEdit != nullptr; }

  // Shared with the dialogs' own boxes.
  static bool IsValidNumberText(const std::string& text, bool bMinus);
  static bool IsBelowDigitLimit(const std::u16string& text);
  // "%#.1f" of a value in tenths.
  static std::string TenthsText(float fTenths);

 private:
  INT Min() const { return m_bInches ? m_spec.nMinIn : m_spec.nMinMm; }
  INT Max() const { return m_bInches ? m_spec.nMaxIn : m_spec.nMaxMm; }
  std::string ReadText() const;
  void WriteText(const std::string& text, bool bFlag, bool bCaretAtEnd);
  void SetSpinPos(float fValue);
  void ChangeCheck(bool* pbChanged);
  bool DigitLimit();

  MeasureBoxSpec m_spec;
  HWND m_hDlg = nullptr;
  HWND m_hEdit = nullptr;
  bool m_bInches = false;
  float m_fValue = 0;
  std::string m_last;
  bool m_bSetByProgram = false;
  bool m_bGuard = false;
};

}  // namespace zv::indextab
