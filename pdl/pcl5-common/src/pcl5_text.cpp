// Text strings in the selected font: raw bytes in the current PCL font, or
// HP-GL/2 labels for rotated text in a resident font.
//
// The label terminator in force is the writer's (IN and ESC E make it ETX
// again): a label whose bytes hold it gets another one first (DT), and a
// label after such a DT gets the one it ends with. A terminator is never
// NUL, LF, ESC or ';', which HP-GL/2 does not take as terminators; a run
// that holds every other byte goes as several labels.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "framework/device_fonts.h"
#include "pdl/pcl5/pcl5_writer.h"
#include "platform/strings.h"

using namespace pcl5;

namespace {

constexpr BYTE kShiftJis = 0x80;
constexpr DWORD kNoLabelFace = 81;

bool Holds(const BYTE* p, size_t n, BYTE b) {
  for (size_t i = 0; i < n; ++i)
    if (p[i] == b) return true;
  return false;
}

bool CanTerminate(BYTE b) { return b != 0 && b != '\n' && b != 0x1B && b != ';'; }

// The terminator of a label of the bytes: the one in force when the bytes do
// not hold it, else the first of 3, 4, ..., 255, 1, 2 they do not hold (3
// when they hold every one).
BYTE ChooseTerminator(const BYTE* p, size_t n, BYTE bInForce) {
  if (CanTerminate(bInForce) && !Holds(p, n, bInForce)) return bInForce;
  for (int i = 0; i < 255; ++i) {
    const BYTE b = static_cast<BYTE>((3 + i - 1) % 255 + 1);
    if (CanTerminate(b) && !Holds(p, n, b)) return b;
  }
  return CPcl5Writer::kDefaultLabelTerminator;
}

// A label has no count: an ESC among its bytes would reach the printer as
// the start of a command (a universal exit and PJL lines among them). Text
// bytes of ESC print as spaces in a label.
void BlankEscapes(BYTE* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i] == 0x1B) p[i] = ' ';
}

// The bytes of a label being gathered, and how many bytes that can end a
// label they leave free.
class LabelBytes {
 public:
  LabelBytes() {
    for (int b = 1; b < 256; ++b) m_nFree += CanTerminate(static_cast<BYTE>(b)) ? 1 : 0;
  }
  // Takes the bytes when a terminator stays free with them, else nothing.
  bool Take(const BYTE* p, size_t n) {
    int nFree = m_nFree;
    BYTE added[4] = {};
    size_t nAdded = 0;
    for (size_t i = 0; i < n && i < 4; ++i) {
      const BYTE b = p[i];
      if (m_held[b] || std::find(added, added + nAdded, b) != added + nAdded) continue;
      added[nAdded++] = b;
      if (CanTerminate(b)) --nFree;
    }
    if (nFree <= 0) return false;
    for (size_t i = 0; i < nAdded; ++i) m_held[added[i]] = true;
    m_nFree = nFree;
    return true;
  }

 private:
  bool m_held[256] = {};
  int m_nFree = 0;
};

}  // namespace

void CPcl5Writer::WriteTextBytes(const BYTE* p, size_t n) {
  // A character whose bytes hold ESC goes as transparent print data, so
  // that the printer prints it and never reads it as a command.
  if (!Holds(p, n, 0x1B)) {
    WriteDirect(p, static_cast<DWORD>(n));
    return;
  }
  Escape(kGroupAmpP, static_cast<INT>(n), 'X');
  FlushTerminator();
  FlushBuffer();
  WriteDirect(p, static_cast<DWORD>(n));
}

bool CPcl5Writer::UsesLabels(bool bPerChar) {
  const CDownloadFont* pFont = m_pCurrentFont;
  if (!pFont || !pFont->IsDeviceFont() || pFont->dwDeviceFont == 0 || pFont->dwDeviceFont == kNoLabelFace ||
      pFont->lEscapement == 0)
    return false;
  if (bPerChar && pFont->dwCharSet == kShiftJis) {
    const LONG lEsc = std::labs(pFont->lEscapement);
    if (lEsc == 900 || lEsc == 1800) return false;
    CApiDeviceFonts* pFonts = DeviceFonts();
    LPCWSTR pszFace = pFonts ? pFonts->GetFaceName(pFont->dwDeviceFont - 1) : nullptr;
    if (pszFace && pszFace[0] == u'@') return false;
  }
  return true;
}

INT CPcl5Writer::SendTextString(WORD wCount, const WORD* pCodes) {
  if (!pCodes) wCount = 0;
  std::vector<BYTE> text;
  std::vector<size_t> ends;  // where each character's bytes end
  text.reserve(2u * wCount);
  for (WORD i = 0; i < wCount; ++i) {
    BYTE ab[4] = {};
    const INT n = GetDownloadCharCode(m_pCurrentFont, pCodes[i], ab);
    if (n <= 0) {
      text.push_back(static_cast<BYTE>(pCodes[i] >> 8));
      text.push_back(static_cast<BYTE>(pCodes[i] & 0xFF));
    } else {
      text.insert(text.end(), ab, ab + (n > 2 ? 2 : n));
    }
    ends.push_back(text.size());
  }
  if (UsesLabels(false)) {
    // One label a stretch of whole characters that leaves a terminator free:
    // a label holding its own terminator would end early and the rest of the
    // text would be read as commands. Each label continues where the
    // previous one left the pen.
    BlankEscapes(text.data(), text.size());
    size_t from = 0, next = 0;
    do {
      size_t to = from;
      LabelBytes label;
      for (; next < ends.size(); ++next) {
        if (!label.Take(text.data() + to, ends[next] - to)) break;
        to = ends[next];
      }
      const BYTE bTerm = ChooseTerminator(text.data() + from, to - from, LabelTerminator());
      SetLabelTerminator(bTerm);
      BeginHpglCommand(Mnemonic('L', 'B'));
      FlushBuffer();
      WriteToJob(text.data() + from, static_cast<DWORD>(to - from));
      Put(&bTerm, 1);
      EndHpglCommand();
      from = to;
    } while (next < ends.size());
  } else if (!text.empty()) {
    // Text bytes are PCL: a font selection may have left HP-GL/2 open.
    LeaveHpglMode();
    if (!Holds(text.data(), text.size(), 0x1B)) {
      WriteDirect(text.data(), static_cast<DWORD>(text.size()));
    } else {
      size_t from = 0;
      for (size_t end : ends) {
        WriteTextBytes(text.data() + from, end - from);
        from = end;
      }
    }
  }
  m_ptCurrent = {kUnset, kUnset};
  return 1;
}

INT CPcl5Writer::SendTextChars(WORD wCount, const WORD* pCodes, const Point* pPositions) {
  if (!pCodes || !pPositions) wCount = 0;
  const CDownloadFont* pFont = m_pCurrentFont;
  if (wCount && UsesLabels(true)) {
    ResetInputWindow();
    BeforeCharLabels();
    for (WORD i = 0; i < wCount; ++i) {
      BYTE ab[4] = {};
      INT n = GetDownloadCharCode(pFont, pCodes[i], ab);
      if (n < 0) n = 0;
      if (n > 2) n = 2;
      BlankEscapes(ab, static_cast<size_t>(n));
      const BYTE bTerm = ChooseTerminator(ab, static_cast<size_t>(n), LabelTerminator());
      SetLabelTerminator(bTerm);
      BeginHpglCommand(Mnemonic('L', 'B'));
      Put(ab, static_cast<size_t>(n));
      Put(&bTerm, 1);
      if (i + 1 < wCount) SendHpgl2(Mnemonic('P', 'A'), pPositions[i + 1].x, pPositions[i + 1].y);
      EndHpglCommand();
    }
    m_ptCurrent = {kUnset, kUnset};
    return 1;
  }

  const bool bResidentJis = pFont && pFont->IsDeviceFont() && pFont->dwCharSet == kShiftJis;
  bool bVertical = false;
  if (bResidentJis && pFont->dwDeviceFont) {
    CApiDeviceFonts* pFonts = DeviceFonts();
    LPCWSTR pszFace = pFonts ? pFonts->GetFaceName(pFont->dwDeviceFont - 1) : nullptr;
    bVertical = pszFace && pszFace[0] == u'@';
  }
  const LONG lEsc = pFont ? pFont->lEscapement : 0;
  const bool bSpaceFormFeed = SpacesFormFeeds() && !(pFont && pFont->IsDoubleByte());
  for (WORD i = 0; i < wCount; ++i) {
    if (bVertical) SetTextPath(-1);
    if (bResidentJis && (lEsc == 900 || lEsc == -900)) {
      SetPrintDirection(lEsc < 0 ? 270 : 90);
      FlushTerminator();
    } else if (bResidentJis && (lEsc == 1800 || lEsc == -1800)) {
      SetPrintDirection(180);
      FlushTerminator();
    }
    BYTE ab[4] = {};
    const INT n = GetDownloadCharCode(pFont, pCodes[i], ab);
    if (bSpaceFormFeed && n > 0 && ab[0] == '\f') ab[0] = ' ';
    LeaveHpglMode();
    if (n > 0) WriteTextBytes(ab, n > 2 ? 2 : static_cast<size_t>(n));
    if (bResidentJis && lEsc != 0) SetPrintDirection(0);
    if (i + 1 < wCount) SetCursorPosition(pPositions[i + 1].x, pPositions[i + 1].y);
  }
  FlushTerminator();
  FlushBuffer();
  m_ptCurrent = {kUnset, kUnset};
  return 1;
}

INT CPcl5Writer::SendOemText(WORD wCount, LPCWSTR pszText) {
  if (!pszText || !wCount) return 1;
  std::vector<char> bytes(2u * wCount);
  const int n = WideCharToMultiByte(CP_OEMCP, 0, pszText, wCount, bytes.data(), static_cast<int>(bytes.size()),
                                    nullptr, nullptr);
  LeaveHpglMode();
  if (n > 0) WriteDirect(bytes.data(), static_cast<DWORD>(n));
  m_ptCurrent = {kUnset, kUnset};
  return 1;
}
