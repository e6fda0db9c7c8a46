// The library's entries, bound by name from the loaded VQIEDIT.dll as the
// security module binds them: measure and draw, the scale rules, the default
// work folder and the commands the editor windows will serve.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dib_surface.h"
#include "editor_fixture.h"
#include "framework/image_editor_api.h"
#include "imageedit/mie_file.h"
#include "imageedit/sheet.h"
#include "platform/fs.h"
#include "platform/strings.h"
#include "platform/winuser_metrics.h"

namespace {

namespace stdfs = std::filesystem;
using imageedit_test::DibSurface;

// Gives each test the four entry points and an empty-handed start in its own folder. Drawing
// writes a file there, and Block wraps its path in a command for process_.
class CommandEntryTest : public imageedit_test::EditorTest {
 protected:
  void SetUp() override {
    // The base set-up must come first, because editor_ is inherited and the lookups below need it.
    EditorTest::SetUp();
    process_ = reinterpret_cast<PFN_VQIEPROCESS>(GetProcAddress(editor_, kImageEditorProcessExport));
    drawFile_ = reinterpret_cast<PFN_CPE_DRAWFILE>(GetProcAddress(editor_, kImageEditorDrawFileExport));
    doEdit_ = reinterpret_cast<PFN_CPE_DOEDIT>(GetProcAddress(editor_, kImageEditorDoEditExport));
    template_ = reinterpret_cast<PFN_CPE_CREATEDEFAULTTEMPLATE>(GetProcAddress(editor_, kImageEditorTemplateExport));
    // A fatal failure here keeps the test body from running, so no test calls through a null
    // pointer.
    ASSERT_TRUE(process_ && drawFile_ && doEdit_ && template_);
    // The process id keeps test programs running side by side apart. Tests within one process
    // reuse the name, which is why TearDown removes the folder.
    dir_ = stdfs::temp_directory_path() / ("mie_entry_test_" + std::to_string(getpid()));
    stdfs::create_directories(dir_);
  }
  void TearDown() override {
    stdfs::remove_all(dir_);
    EditorTest::TearDown();
  }
  // A drawing of the size with one black rectangle over the whole page.
  std::string Drawing(const char* name, int width, int height, int resolution = 600) {
    MieEditContext doc;
    doc.PageWidth = width;
    doc.PageHeight = height;
    doc.Resolution = resolution;
    CCPESheetWnd sheet(&doc);
    auto rect = CCPEObject::Create(&doc, kObjRect);
    // The rectangle is at least 1200 dots on each side and overhangs a smaller page: a 100 x 80
    // page still gets 1200 x 1200. The scale tests read black pixels beyond the page because of
    // this.
    rect->Props.Frame.SetRect(RECT{0, 0, std::max(width, 1200), std::max(height, 1200)});
    rect->Props.FillPattern = kFillBlack;
    sheet.Objects.push_back(std::move(rect));
    const std::string path = (dir_ / name).string();
    // EXPECT rather than ASSERT, since ASSERT needs a function returning void. A failed save is
    // reported and the path is returned all the same.
    EXPECT_TRUE(MieFile(&sheet).Save(path.c_str()));
    return path;
  }
  MieCommandBlock Block(int command, const std::string& path) {
    // The zeroed block supplies the terminator for the strncpy below, which copies at most one
    // byte less than the field and cuts a longer path.
    MieCommandBlock b{};
    b.Command = command;
    std::strncpy(b.FilePath, path.c_str(), sizeof(b.FilePath) - 1);
    // A work folder that is already set keeps the default folder out of these tests; the test of
    // the default clears this field again.
    std::strcpy(b.WorkFolder, "C:\\Work");
    return b;
  }

  PFN_VQIEPROCESS process_ = nullptr;
  PFN_CPE_DRAWFILE drawFile_ = nullptr;
  PFN_CPE_DOEDIT doEdit_ = nullptr;
  PFN_CPE_CREATEDEFAULTTEMPLATE template_ = nullptr;
  stdfs::path dir_;
};

// The security watermark's drawing of the driver's tests (a framed
// "CONFIDENTIAL", 2400 x 720 dots at 600 dpi) is the one this writer makes
// of it, byte for byte, and the command entry measures it.
TEST_F(CommandEntryTest, TheSecurityWatermarkDrawingOfTheTestsIsTheWritersOwn) {
  MieEditContext doc;
  doc.PageWidth = 2400;
  doc.PageHeight = 720;
  doc.Resolution = 600;
  CCPESheetWnd sheet(&doc);
  auto frame = CCPEObject::Create(&doc, kObjRect);
  // The frame lies 30 dots inside the page on every side: 2400 - 30 = 2370 and 720 - 30 = 690.
  frame->Props.Frame.SetRect(RECT{30, 30, 2370, 690});
  frame->Props.BorderOn = 1;
  frame->Props.LineWidth = 6;
  frame->Props.FillOn = 0;
  sheet.Objects.push_back(std::move(frame));
  auto text = CCPEObject::Create(&doc, kObjText);
  text->Props.Frame.SetRect(RECT{100, 250, 2300, 610});
  std::strcpy(text->Props.FaceName, "Arial");
  text->Props.FontSize = 26;
  text->Props.Bold = 1;
  text->Props.Alignment = 1;
  text->Props.BorderOn = 0;
  text->Props.FillOn = 0;
  const char message[] = "CONFIDENTIAL";
  // sizeof counts the terminating zero, so 13 bytes are stored for the 12 letters. Leaving it out
  // would change the saved bytes compared below.
  text->SetData(std::vector<BYTE>(message, message + sizeof message));
  sheet.Objects.push_back(std::move(text));
  const std::string path = (dir_ / "confidential.mie").string();
  ASSERT_TRUE(MieFile(&sheet).Save(path.c_str()));
  // Binary mode keeps line-end translation from altering the bytes. A file that cannot be opened
  // reads as an empty string, which the check on the fixture catches.
  auto bytes = [](const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string fixture = bytes(ZV_IMAGEEDIT_TEST_DATA "/confidential.mie");
  ASSERT_FALSE(fixture.empty());
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both binary files into the test
  // log.
  EXPECT_TRUE(bytes(path) == fixture);
  MieCommandBlock b = Block(kMieCommandMeasure, ZV_IMAGEEDIT_TEST_DATA "/confidential.mie");
  EXPECT_EQ(process_(&b), 1);
  EXPECT_EQ(b.Width, 2400);
  EXPECT_EQ(b.Height, 720);
  EXPECT_EQ(b.Resolution, 600);
}

TEST_F(CommandEntryTest, MeasureAnswersTheHeaderOrKeepsTheCallersSizes) {
  MieCommandBlock b = Block(kMieCommandMeasure, Drawing("m.mie", 4800, 6600, 600));
  EXPECT_EQ(process_(&b), 1);
  EXPECT_EQ(b.Result, kMieResultOk);
  EXPECT_EQ(b.Width, 4800);
  EXPECT_EQ(b.Height, 6600);
  EXPECT_EQ(b.Resolution, 600);

  MieCommandBlock missing = Block(kMieCommandMeasure, (dir_ / "none.mie").string());
  // Three different values, so that an overwritten or swapped field shows up after the failed
  // measure.
  missing.Width = 11;
  missing.Height = 22;
  missing.Resolution = 33;
  EXPECT_EQ(process_(&missing), 0);
  EXPECT_EQ(missing.Result, kMieResultFileError);
  EXPECT_EQ(missing.Width, 11);
  EXPECT_EQ(missing.Height, 22);
  EXPECT_EQ(missing.Resolution, 33);

  EXPECT_EQ(process_(nullptr), 0);
}

TEST_F(CommandEntryTest, DrawFitsIntoTheTargetFromTheTopLeft) {
  const std::string path = Drawing("d.mie", 1200, 1200);
  DibSurface surface(400, 300);
  RECT all{0, 0, 400, 300};
  // Grey differs from the black rectangle and is the mark of untouched pixels: it must survive
  // outside the 300 x 200 target.
  FillRect(surface.dc(), &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  MieCommandBlock b = Block(kMieCommandDraw, path);
  b.TargetDC = surface.dc();
  b.Width = 300;
  b.Height = 200;
  EXPECT_EQ(process_(&b), 1);
  EXPECT_EQ(b.Result, kMieResultOk);
  const uint32_t window = GetSysColor(COLOR_WINDOW) & 0xffffff;
  // Scale 1/6: the 1200-dot page covers 200 x 200 pixels, not centred.
  EXPECT_EQ(surface.At(0, 0), 0u);
  EXPECT_EQ(surface.At(199, 199), 0u);
  // GetSysColor answers 0x00BBGGRR while At gives 0x00RRGGBB, so red and blue change places:
  // 0x112233 becomes 0x332211.
  EXPECT_EQ(surface.At(200, 100) & 0xffffff, (window >> 16 & 0xff) | (window & 0xff00) | (window & 0xff) << 16);
  EXPECT_EQ(surface.At(299, 199), surface.At(200, 100));  // the rest of 300 x 200 cleared
  EXPECT_EQ(surface.At(350, 250), 0x808080u);            // outside the target untouched
  EXPECT_EQ(surface.At(100, 250), 0x808080u);
  EXPECT_FALSE(surface.Snapshot("entry_draw_fit").empty());
}

TEST_F(CommandEntryTest, DrawScaleRules) {
  const std::string path = Drawing("s.mie", 100, 80);
  struct Case {
    const char* what;
    int width, height;
    double scale;
    // Picks the entry to call. The scale and scaleAfter columns are used only by the rows that
    // call drawFile_ directly; the command block is sent without setting a scale.
    bool viaProcess;
    double scaleAfter;
  } cases[] = {
      {"width 0 draws one pixel per dot", 0, 200, kMieScaleFit, true, kMieScaleFit},
      {"scale 0 is written back as 1", 50, 50, 0.0, false, 1.0},
      {"another negative scale draws at 1", 50, 50, -2.0, false, -2.0},
  };
  for (const Case& c : cases) {
    DibSurface surface(300, 300);
    RECT all{0, 0, 300, 300};
    FillRect(surface.dc(), &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    if (c.viaProcess) {
      MieCommandBlock b = Block(kMieCommandDraw, path);
      b.TargetDC = surface.dc();
      b.Width = c.width;
      b.Height = c.height;
      EXPECT_EQ(process_(&b), 1) << c.what;
    } else {
      // FilePath is a pointer to the caller's text, so this buffer has to live until drawFile_
      // returns. The path must fit in 259 characters plus the terminator.
      char file[260];
      std::strcpy(file, path.c_str());
      MieEditParams p{};
      p.FilePath = file;
      p.TargetDC = surface.dc();
      p.Width = c.width;
      p.Height = c.height;
      p.Scale = c.scale;
      EXPECT_EQ(drawFile_(&p), 1) << c.what;
      // The exact comparison works because 1.0 and -2.0 have exact double forms. Only the 0 is
      // replaced in the caller's block; -2 stays as given although the drawing uses 1.
      EXPECT_EQ(p.Scale, c.scaleAfter) << c.what;
    }
    // The black page rectangle: 1200 x 1200 dots clipped by nothing, drawn
    // at one pixel per dot.
    EXPECT_EQ(surface.At(150, 150), 0u) << c.what;
    // The far corner lies well outside the 50 x 50 target, so black here also shows that the
    // target size does not clip the drawing.
    EXPECT_EQ(surface.At(299, 299), 0u) << c.what;
  }
}

TEST_F(CommandEntryTest, AHeaderWithoutSizeDrawsAtScaleOne) {
  const std::string path = Drawing("zero.mie", 0, 0);
  DibSurface surface(300, 300);
  MieCommandBlock b = Block(kMieCommandDraw, path);
  b.TargetDC = surface.dc();
  b.Width = 30;
  b.Height = 20;
  EXPECT_EQ(process_(&b), 1);
  EXPECT_EQ(surface.At(250, 250), 0u);  // no division: the 1200-dot rectangle at one pixel per dot
}

TEST_F(CommandEntryTest, DefaultWorkFolderIsMadeUnderTheDocumentsFolder) {
  MieCommandBlock b = Block(kMieCommandMeasure, Drawing("w.mie", 10, 10));
  // An empty folder field asks the entry to choose the default and write it back into the block,
  // where it is read below.
  b.WorkFolder[0] = 0;
  EXPECT_EQ(process_(&b), 1);
  const std::string folder(b.WorkFolder);
  char documents[MAX_PATH] = {};
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, documents, CSIDL_PERSONAL, FALSE));
  EXPECT_EQ(folder, std::string(documents) + "\\Morvade");
  // The block holds a Windows path in the ANSI code page, so it is converted to UTF-16 and then to
  // a host path before the file system is asked.
  EXPECT_TRUE(stdfs::is_directory(zv::fs::ToHostPath(zv::MultiByteToU16(CP_ACP, folder))));
  // A folder given is kept; an unknown command still answers 0 with result 0.
  MieCommandBlock other = Block(7, "");
  EXPECT_EQ(process_(&other), 0);
  EXPECT_EQ(other.Result, kMieResultOk);
  EXPECT_STREQ(other.WorkFolder, "C:\\Work");
}

TEST_F(CommandEntryTest, EditCommandsRunTheEditorAndTemplateAnswers) {
  // The editor starts and reports a drawing it cannot read.
  for (int command : {kMieCommandNewImage, kMieCommandEditImage}) {
    // Both commands share the outcome: the return value 0 says that it failed, and Result says
    // why.
    MieCommandBlock b = Block(command, "C:\\nowhere\\missing.mie");
    EXPECT_EQ(process_(&b), 0);
    EXPECT_EQ(b.Result, kMieResultFileError);
  }
  char path[kMieFilePathSize] = "C:\\nowhere\\missing.mie";
  MieEditParams p{};
  p.FilePath = path;
  EXPECT_EQ(doEdit_(&p), 0);
  EXPECT_EQ(p.Result, kMieResultFileError);
  // The template builder loads a drawing it is given first.
  p.Result = 5;
  // p still holds the file error from doEdit_, so Result was set to 5 first. Otherwise the check
  // below would pass even if this entry never wrote to it.
  EXPECT_EQ(template_(&p, "C:\\nowhere\\list.ini", "C:\\out"), 0);
  EXPECT_EQ(p.Result, kMieResultFileError);
}

TEST_F(CommandEntryTest, FixedTextsAreReadWithinTheirFields) {
  // Filled by hand instead of through Block, which would leave a terminator in both fields.
  MieCommandBlock b{};
  b.Command = kMieCommandMeasure;
  std::memset(b.FilePath, 'a', sizeof(b.FilePath));  // no terminator in the field
  std::memset(b.WorkFolder, 'b', sizeof(b.WorkFolder));
  b.Width = 5;
  // The path read from the full field names no existing file, so the measure fails in the ordinary
  // way and the caller's width stays.
  EXPECT_EQ(process_(&b), 0);
  EXPECT_EQ(b.Result, kMieResultFileError);
  EXPECT_EQ(b.Width, 5);
}

}  // namespace
