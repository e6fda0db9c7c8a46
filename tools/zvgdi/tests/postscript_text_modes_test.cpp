// A text page through the whole path on the PostScript-compatible demo
// printer in each of its text modes, judged by Ghostscript: the page
// renders and its words stand where the bitmap mode puts them (within a
// pixel). No mode keeps the character codes for text extraction: bitmap and
// Type 1 glyphs go into block fonts under codes of their own, Type 42 text
// is shown by glyph index.
//
// The modes and what selects them: TrueType option 1 sends bitmap glyphs
// (Type 3); option 3 sends a TrueType face that no printer font stands in
// for as Type 42; with the machine-wide outline switch set, option 2 sends
// Type 1 fonts built from the outlines and option 257 Type 42. The universal
// driver sends outlines only to one of the maker's own devices (the
// printer's own-device value).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "gdi_host.h"
#include "ghostscript_test_support.h"
#include "install_step.h"
#include "pdl/ps_decode/ps_job_reader.h"
#include "platform/devmode.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"
#include "print_command.h"
#include "zvgdi_test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr char kSharedFiles[] = "SOFTWARE\\Morvade Quel\\Shared Files";
constexpr int kDpi = 300;

const char* const kLines[] = {
    "Quartz judges vow",
    "Pack my box with liquor",
    "Sphinx of black jugs",
};

// Three lines of Liberation Serif, 14 pt, well apart.
class ThreeLines : public zvgdi::PageSource {
 public:
  int Pages(LONG, LONG, LONG, LONG dpiY) override {
    m_em = std::max<LONG>(1, static_cast<LONG>(14 * dpiY / 72));
    return 1;
  }
  void Draw(HDC hdc, int, LONG, LONG) override {
    LOGFONTW lf{};
    lf.lfHeight = -m_em;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_ROMAN;
    const std::u16string face = u"Liberation Serif";
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(hdc, font);
    SetBkMode(hdc, TRANSPARENT);
    LONG y = 2 * m_em;
    for (const char* line : kLines) {
      const std::u16string text = zv::Utf8ToUtf16(line);
      ExtTextOutW(hdc, 2 * m_em, y, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
      y += 3 * m_em;
    }
    SelectObject(hdc, old);
    DeleteObject(font);
  }

 private:
  LONG m_em = 1;
};

// The machine-wide outline switch, put back as it was when the test ends.
class Switches {
 public:
  Switches() {
    HKEY hKey = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedFiles, 0, KEY_READ, &hKey) == ERROR_SUCCESS) {
      DWORD cb = sizeof m_outline;
      m_bHadOutline = RegQueryValueExA(hKey, "DisableOutlineFont", nullptr, nullptr,
                                       reinterpret_cast<LPBYTE>(&m_outline), &cb) == ERROR_SUCCESS;
      RegCloseKey(hKey);
    }
  }
  ~Switches() { SetOutline(m_bHadOutline ? &m_outline : nullptr); }
  static void SetOutline(const DWORD* pValue) {
    HKEY hKey = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSharedFiles, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr) !=
        ERROR_SUCCESS)
      return;
    if (pValue)
      RegSetValueExA(hKey, "DisableOutlineFont", 0, REG_DWORD, reinterpret_cast<const BYTE*>(pValue), 4);
    else
      RegDeleteValueA(hKey, "DisableOutlineFont");
    RegCloseKey(hKey);
  }

 private:
  bool m_bHadOutline = false;
  DWORD m_outline = 0;
};

// Ghostscript on a PostScript text; its exit status, what it printed in
// pOutput, and the output file's bytes.
int Ghostscript(const std::string& ps, const std::vector<std::string>& args, std::string* pOutput,
                std::string* pFile) {
  const fs::path base = fs::temp_directory_path() / ("zvgdi_psmodes_" + std::to_string(::getpid()));
  const fs::path in = base.string() + ".ps", log = base.string() + ".log", out = base.string() + ".out";
  std::ofstream(in, std::ios::binary) << ps;
  std::vector<std::string> argv = {"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sOutputFile=" + out.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back(in.string());
  const int status = zvgdi::RunProgram(argv, log.string());
  std::ifstream l(log, std::ios::binary), o(out, std::ios::binary);
  pOutput->assign(std::istreambuf_iterator<char>(l), std::istreambuf_iterator<char>());
  pFile->assign(std::istreambuf_iterator<char>(o), std::istreambuf_iterator<char>());
  l.close();
  o.close();
  for (const fs::path& p : {in, log, out}) fs::remove(p);
  return status;
}

// A grey page as Ghostscript's pgmraw device writes it.
struct Grey {
  int width = 0, height = 0;
  std::string pixels;
  bool Ink(int x, int y) const {
    return static_cast<unsigned char>(pixels[static_cast<size_t>(y) * width + x]) < 128;
  }
};
bool ParsePgm(const std::string& file, Grey* pPage) {
  std::istringstream in(file);
  // The header's numbers, past white space and comment lines.
  auto number = [&in](int* n) {
    for (int c = in.peek(); c == '#' || std::isspace(c); c = in.peek()) {
      std::string comment;
      if (c == '#') std::getline(in, comment); else in.get();
    }
    return static_cast<bool>(in >> *n);
  };
  std::string magic;
  int maxval = 0;
  if (!(in >> magic) || magic != "P5" || !number(&pPage->width) || !number(&pPage->height) || !number(&maxval) ||
      pPage->width <= 0 || pPage->height <= 0)
    return false;
  in.get();
  pPage->pixels.resize(static_cast<size_t>(pPage->width) * pPage->height);
  return static_cast<bool>(in.read(pPage->pixels.data(), static_cast<std::streamsize>(pPage->pixels.size())));
}

// The inked boxes of the words: rows of ink make the lines, and within a
// line, columns of ink separated by at least a fifth of the line's height
// make the words. Each box is left, top, right, bottom.
struct Box {
  int left, top, right, bottom;
};
std::vector<Box> WordBoxes(const Grey& g) {
  std::vector<Box> boxes;
  auto rowInked = [&g](int y) {
    for (int x = 0; x < g.width; ++x)
      if (g.Ink(x, y)) return true;
    return false;
  };
  for (int y = 0; y < g.height;) {
    if (!rowInked(y)) {
      ++y;
      continue;
    }
    const int top = y;
    while (y < g.height && rowInked(y)) ++y;
    const int bottom = y - 1;
    const int gap = std::max(2, (bottom - top + 1) / 5);
    int blank = gap, left = -1, right = -1;
    for (int x = 0; x <= g.width; ++x) {
      bool inked = false;
      for (int r = top; x < g.width && r <= bottom && !inked; ++r) inked = g.Ink(x, r);
      if (inked) {
        if (left < 0) left = x;
        right = x;
        blank = 0;
      } else if (left >= 0 && ++blank >= gap) {
        boxes.push_back({left, top, right, bottom});
        left = -1;
      }
    }
    if (left >= 0) boxes.push_back({left, top, right, bottom});
  }
  return boxes;
}

// Whether the operator is used from `from` on: the name on its own, not a
// part of a longer name or of hexadecimal data.
bool HasOperator(const std::string& ps, size_t from, const std::string& name) {
  for (size_t at = ps.find(name, from); at != std::string::npos; at = ps.find(name, at + 1)) {
    const char before = at ? ps[at - 1] : ' ';
    const char after = at + name.size() < ps.size() ? ps[at + name.size()] : ' ';
    if ((before == ' ' || before == '\n') && (after == ' ' || after == '\n' || after == '[')) return true;
  }
  return false;
}

struct Mode {
  const char* name;
  short ttOption;
  bool bOutlineSwitch;
  const char* fontMark;  // what the mode's font download writes
};

// The PostScript part of one print of the page in the mode.
std::string PrintPage(const Mode& mode, std::string* pError) {
  std::vector<unsigned char> devmode;
  bool bUsage = false;
  std::ostringstream log;
  if (!zvgdi::MakeJobDevMode(zvhost::kDemoPrinterPostScript, {"printer-resolution=300dpi", "media=Letter"},
                             &devmode, &bUsage, log) ||
      devmode.size() < sizeof(DEVMODEW)) {
    *pError = "no DEVMODE: " + log.str();
    return {};
  }
  reinterpret_cast<DEVMODEW*>(devmode.data())->dmTTOption = mode.ttOption;
  const DWORD on = 1;
  Switches::SetOutline(mode.bOutlineSwitch ? &on : nullptr);
  ThreeLines page;
  zvgdi::SessionOptions options;
  options.printer = zvhost::kDemoPrinterPostScript;
  options.devmode = devmode;
  options.documentName = "text modes";
  options.pageSource = &page;
  zvgdi::SessionReport report;
  std::ostringstream out, err;
  if (!zvgdi::RunSession(options, &report, out, err) || report.jobIds.size() != 1) {
    *pError = "the session failed: " + out.str() + err.str();
    return {};
  }
  const std::vector<BYTE> bytes = zv::spooler::ReadJobBytes(static_cast<DWORD>(report.jobIds[0]));
  return pstest::UnquoteBinary(pstest::ExtractPostScript(std::string(bytes.begin(), bytes.end()))).value_or("");
}

class PostScriptTextModes : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::ostringstream out, err;
    ASSERT_EQ(zvhost::Run({"demo"}, out, err), 0) << err.str();
  }
};

TEST_F(PostScriptTextModes, EachModeRendersItsWordsInPlace) {
  ZV_REQUIRE_GHOSTSCRIPT();
  Switches restore;
  zvgditest::OwnDevice own(zvhost::kDemoPrinterPostScript, true);
  ASSERT_TRUE(own.Set());
  static const Mode kModes[] = {
      {"bitmap glyphs (option 1)", 1, false, "BC3"},
      {"Type 42 (option 3, no printer font)", 3, false, "FD42"},
      {"Type 1 from outlines (option 2, outline switch)", 2, true, "eexec"},
      {"Type 42 (option 257, outline switch)", 257, true, "FD42"},
  };
  std::vector<Box> reference;
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    std::string error;
    const std::string ps = PrintPage(mode, &error);
    ASSERT_FALSE(ps.empty()) << error;
    const size_t page = ps.find("%%Page: 1 1");
    ASSERT_NE(page, std::string::npos);
    EXPECT_TRUE(HasOperator(ps, page, mode.fontMark)) << "not sent as " << mode.fontMark;
    for (const char* other : {"BC3", "eexec", "FD42"}) {
      if (std::string(other) != mode.fontMark) {
        EXPECT_FALSE(HasOperator(ps, page, other)) << other;
      }
    }

    std::string gsOut, pgm;
    ASSERT_EQ(Ghostscript(ps, {"-sDEVICE=pgmraw", "-r" + std::to_string(kDpi)}, &gsOut, &pgm), 0) << gsOut;
    EXPECT_EQ(gsOut, "");
    Grey grey;
    ASSERT_TRUE(ParsePgm(pgm, &grey)) << pgm.size() << " bytes";
    const std::vector<Box> boxes = WordBoxes(grey);
    // Three lines of 3, 5 and 4 words.
    ASSERT_EQ(boxes.size(), 12u);
    if (reference.empty()) {
      reference = boxes;
    } else {
      for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE("word " + std::to_string(i));
        EXPECT_LE(std::abs(boxes[i].left - reference[i].left), 1);
        EXPECT_LE(std::abs(boxes[i].right - reference[i].right), 1);
        EXPECT_LE(std::abs(boxes[i].top - reference[i].top), 1);
        EXPECT_LE(std::abs(boxes[i].bottom - reference[i].bottom), 1);
      }
    }
  }
}

}  // namespace
