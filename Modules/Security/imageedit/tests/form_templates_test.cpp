// The form-template builder through the loaded library's
// CPE_CreateDefaultTemplate: one drawing per form of the list, the fields
// placed and mirrored as the list says, the paths recorded in the list and
// in the editor's settings file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "framework/image_editor_api.h"
#include "imageedit/form_templates.h"
#include "imageedit/mie_file.h"
#include "imageedit/objects.h"
#include "imageedit/sheet.h"
#include "imageedit/zoom.h"
#include "platform/fs.h"
#include "platform/screen.h"
#include "platform/msgbox.h"
#include "platform/profile_ansi.h"
#include "platform/strings.h"

namespace {

namespace stdfs = std::filesystem;

constexpr char kFolder[] = "C:\\forms";
constexpr char kList[] = "C:\\forms\\list.ini";
constexpr char kOut[] = "C:\\forms\\out";
constexpr char kSettings[] = "C:\\forms\\editor.ini";

stdfs::path Host(const std::string& path) { return zv::fs::ToHostPath(zv::Utf8ToUtf16(path)); }

// A 24-bit bitmap file of the size, white.
void WriteBitmap(const std::string& path, int width, int height) {
  const int stride = (width * 3 + 3) & ~3;
  const uint32_t image = static_cast<uint32_t>(stride * height);
  std::vector<uint8_t> b(54 + image, 0xFF);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  auto put16 = [&](size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, 54 + image);
  put32(6, 0);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  put16(26, 1);
  put16(28, 24);
  put32(30, 0);
  put32(34, image);
  for (size_t at = 38; at < 54; ++at) b[at] = 0;
  std::ofstream(Host(path), std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                     static_cast<std::streamsize>(b.size()));
}

std::string Profile(const char* section, const char* key, const char* file) {
  char text[512] = {};
  GetPrivateProfileStringA(section, key, "<none>", text, sizeof text, file);
  return text;
}

class FormTemplatesTest : public imageedit_test::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    stdfs::remove_all(Host(kFolder));
    stdfs::create_directories(Host(kOut));
    template_ = reinterpret_cast<PFN_CPE_CREATEDEFAULTTEMPLATE>(GetProcAddress(editor_, kImageEditorTemplateExport));
    ASSERT_NE(template_, nullptr);
    zv::msgbox::Clear();
  }
  void TearDown() override {
    stdfs::remove_all(Host(kFolder));
    zv::msgbox::Clear();
    EditorTest::TearDown();
  }
  void WriteList(const std::string& text) { std::ofstream(Host(kList), std::ios::binary) << text; }
  // Builds the list on a page of the width; the builder's answer.
  int Build(int pageWidth = 1728, bool rightToLeft = false) {
    MieEditParams p{};
    p.Width = pageWidth;
    p.Height = 2200;
    p.Resolution = 200;
    p.RightToLeft = rightToLeft ? 1 : 0;
    p.SettingsFile = const_cast<char*>(kSettings);
    const int answer = template_(&p, kList, kOut);
    EXPECT_EQ(p.Result, kMieResultOk);
    return answer;
  }
  // The objects of a built drawing.
  struct Loaded {
    MieEditContext doc;
    CCPESheetWnd sheet{&doc};
  };
  static std::unique_ptr<Loaded> Load(const std::string& path) {
    auto l = std::make_unique<Loaded>();
    EXPECT_TRUE(MieFile(&l->sheet).Load(path.c_str())) << path;
    return l;
  }
  static RECT Frame(CCPEObject& o) { return o.Props.Frame.GetFrameRect(); }

  PFN_CPE_CREATEDEFAULTTEMPLATE template_ = nullptr;
};

constexpr char kTwoForms[] =
    "[BASE_INFO]\r\nFORM_NUM=2\r\n"
    "[FORM_000]\r\nFORM_NAME=Cover A\r\nFORM_FILE=a.bmp\r\n"
    "C_NAME_FONT=Arial\r\nC_NAME_FP=100\r\nC_NAME_LEFT=100\r\nC_NAME_TOP=200\r\nC_NAME_WIDTH=300\r\n"
    "C_NAME_HEIGHT=50\r\n"
    "COMMENT_FONT=Courier New\r\nCOMMENT_LEFT=500\r\nCOMMENT_TOP=900\r\nCOMMENT_RIGHT=300\r\nCOMMENT_BOTTOM=1000\r\n"
    "[FORM_001]\r\nFORM_FILE=missing.bmp\r\n";

TEST_F(FormTemplatesTest, EachFormBecomesADrawingRecordedInTheLists) {
  WriteBitmap("C:\\forms\\a.bmp", 300, 200);
  WriteList(kTwoForms);
  EXPECT_EQ(Build(), 1);
  const std::string first = "C:\\forms\\out\\Cover A.mie", second = "C:\\forms\\out\\_____ 002 _____.mie";
  EXPECT_TRUE(stdfs::exists(Host(first)));
  EXPECT_TRUE(stdfs::exists(Host(second)));
  EXPECT_EQ(Profile("FORM_000", "CPF_PATH", kList), first);
  EXPECT_EQ(Profile("FORM_001", "CPF_PATH", kList), second);
  EXPECT_EQ(Profile("CPFLIST", "File0", kSettings), first);
  EXPECT_EQ(Profile("CPFLIST", "File1", kSettings), second);
  EXPECT_EQ(Profile("CPFLIST", "File2", kSettings), "<none>");

  // The first: the picture at the page's corner, then the ten fields in the
  // stem order with their types, fills, faces and frames.
  std::unique_ptr<Loaded> a = Load(first);
  ASSERT_EQ(a->sheet.Objects.size(), 11u);
  CCPEObject& picture = *a->sheet.Objects[0];
  EXPECT_EQ(picture.Kind(), kObjImage);
  const RECT p = Frame(picture);
  EXPECT_EQ(p.left, 0);
  EXPECT_EQ(p.top, 0);
  EXPECT_GT(p.right, 0);
  EXPECT_GT(p.bottom, 0);
  const int types[10] = {3, 0, 1, 2, 8, 5, 6, 7, 9, 4};
  for (int i = 0; i < 10; ++i) {
    CCPEObject& f = *a->sheet.Objects[static_cast<size_t>(i) + 1];
    SCOPED_TRACE(mie::kFormFieldStems[i].Stem);
    EXPECT_EQ(f.Kind(), kObjField);
    EXPECT_EQ(f.FieldType(), types[i]);
    EXPECT_EQ(f.Props.FillPattern, i == 0 ? 0 : kFillNone);
  }
  CCPEObject& name = *a->sheet.Objects[1];
  EXPECT_STREQ(name.Props.FaceName, "Arial");
  const RECT n = Frame(name);
  EXPECT_EQ((std::vector<LONG>{n.left, n.top, n.right, n.bottom}), (std::vector<LONG>{100, 200, 400, 250}));
  // Points of the screen, then the zoom state's base factor.
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  CCPEZoomInf zoom;
  CCPEZoomInf::SetBase(&zoom, 200);
  ASSERT_GT(dpi, 0);
  EXPECT_EQ(name.Props.FontSize, static_cast<int>((100 * 72 / dpi) * zoom.BaseFactor));
  // The comment's right stays below its left.
  CCPEObject& comment = *a->sheet.Objects[10];
  EXPECT_STREQ(comment.Props.FaceName, "Courier New");
  const RECT c = Frame(comment);
  EXPECT_EQ((std::vector<LONG>{c.left, c.top, c.right, c.bottom}), (std::vector<LONG>{500, 900, 300, 1000}));
  // A field without keys: no face, size 0, an empty frame at the corner.
  CCPEObject& company = *a->sheet.Objects[2];
  EXPECT_STREQ(company.Props.FaceName, "");
  EXPECT_EQ(company.Props.FontSize, 0);
  const RECT e = Frame(company);
  EXPECT_EQ((std::vector<LONG>{e.left, e.top, e.right, e.bottom}), (std::vector<LONG>{0, 0, 0, 0}));

  // The second's bitmap is missing: no picture, the fields all the same,
  // and the user is told.
  std::unique_ptr<Loaded> b = Load(second);
  ASSERT_EQ(b->sheet.Objects.size(), 10u);
  EXPECT_EQ(b->sheet.Objects[0]->Kind(), kObjField);
  EXPECT_EQ(zv::msgbox::Shown().size(), 1u);
}

// The builder on a sheet of its own: the last form's objects as it left
// them, mirrored on the page in a right-to-left document.
TEST_F(FormTemplatesTest, RightToLeftMirrorsEachFieldOnThePage) {
  WriteList(kTwoForms);
  for (bool rtl : {false, true}) {
    SCOPED_TRACE(rtl);
    CCPEZoomInf zoom;
    CCPEZoomInf::SetBase(&zoom, 200);
    MieEditContext doc;
    doc.PageWidth = 1728;
    doc.PageHeight = 2200;
    doc.Resolution = 200;
    doc.RightToLeft = rtl;
    doc.Zoom = &zoom;
    CCPESheetWnd sheet(&doc);
    mie::BuildTemplates(&sheet, kList, kOut, kSettings);
    // The first form's drawing holds the unmirrored geometry; a
    // right-to-left editor shows it mirrored again.
    MieEditContext shown;
    shown.RightToLeft = rtl;
    CCPESheetWnd loaded(&shown);
    ASSERT_TRUE(MieFile(&loaded).Load("C:\\forms\\out\\Cover A.mie"));
    ASSERT_EQ(loaded.Objects.size(), 10u) << "the bitmap is missing: no picture";
    CCPEObject& name = *loaded.Objects[0];
    ASSERT_EQ(name.FieldType(), 3);
    const RECT n = Frame(name);
    EXPECT_EQ((std::vector<LONG>{n.left, n.top, n.right, n.bottom}),
              rtl ? (std::vector<LONG>{1328, 200, 1628, 250}) : (std::vector<LONG>{100, 200, 400, 250}));
    const RECT c = Frame(*loaded.Objects[9]);
    // Left 500, right 300 on 1728: left 1428, right 1428 - 200.
    EXPECT_EQ((std::vector<LONG>{c.left, c.right}),
              rtl ? (std::vector<LONG>{1428, 1228}) : (std::vector<LONG>{500, 300}));
    // The sheet keeps the last form's fields: fill off, the name field's
    // pattern 0, every alignment left once mirrored.
    ASSERT_EQ(sheet.Objects.size(), 10u);
    for (size_t i = 0; i < sheet.Objects.size(); ++i) {
      const CPEObjProps& props = sheet.Objects[i]->Props;
      EXPECT_EQ(props.FillOn, 0);
      EXPECT_EQ(props.FillPattern, i == 0 ? 0 : kFillNone);
      if (rtl) {
        EXPECT_EQ(props.Alignment, 0);
      }
    }
  }
}

TEST_F(FormTemplatesTest, NamesThatLeaveTheFolderTakeTheNumberedName) {
  struct Case {
    const char* name;
    const char* file;
  } cases[] = {
      {"..\\..\\escape", "_____ 001 _____.mie"},
      {"sub/name", "_____ 001 _____.mie"},
      {"C:name", "_____ 001 _____.mie"},
      {"a..b", "_____ 001 _____.mie"},
      {"what?", "what_.mie"},
      {"plain name", "plain name.mie"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    stdfs::remove_all(Host(kOut));
    stdfs::create_directories(Host(kOut));
    WriteList(std::string("[BASE_INFO]\r\nFORM_NUM=1\r\n[FORM_000]\r\nFORM_NAME=") + k.name + "\r\n");
    EXPECT_EQ(Build(), 1);
    const std::string expected = std::string(kOut) + "\\" + k.file;
    EXPECT_EQ(Profile("FORM_000", "CPF_PATH", kList), expected);
    EXPECT_TRUE(stdfs::exists(Host(expected)));
    size_t files = 0;
    for (const auto& entry : stdfs::recursive_directory_iterator(Host(kFolder))) files += entry.is_regular_file();
    EXPECT_EQ(files, 3u) << "the list, the settings file and the one drawing";
  }
  EXPECT_EQ(mie::FormDrawingPath(kOut, std::string(250, 'n'), 4), std::string(kOut) + "\\_____ 005 _____.mie")
      << "a path of 260 characters or more";
}

TEST_F(FormTemplatesTest, AMissingListOrNoFormsBuildsNothing) {
  EXPECT_EQ(Build(), 1);
  WriteList("[BASE_INFO]\r\nFORM_NUM=0\r\n");
  EXPECT_EQ(Build(), 1);
  EXPECT_TRUE(stdfs::is_empty(Host(kOut)));
  EXPECT_FALSE(stdfs::exists(Host(kSettings)));
}

}  // namespace
