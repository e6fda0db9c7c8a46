// The context help of the printer selection dialogs: topics by kind and
// control, the help file by series and language, and how the page opens
// (HTML Help, else the viewer of the Windows folder).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "framework/context_help.h"
#include "platform/strings.h"
#include "platform/fs.h"
#include "platform/htmlhelp.h"
#include "platform/msgbox.h"
#include "platform/ui_calllog.h"
#include "printer_data_model_test_support.h"
#include "printer_data_test_printers.h"

namespace {

TEST(ContextHelpTopics, ByKindAndControl) {
  struct Case {
    INT id, kind;
    const char* topic;  // null: nothing opens
  };
  const Case cases[] = {
      {1020, 0, "74073.html"}, {1083, 0, "74323.html"}, {1017, 0, "74424.html"}, {1500, 0, "74424.html"},
      {1030, 1, "74073.html"}, {1083, 1, "74485.html"}, {1061, 1, "74499.html"}, {1025, 1, "74499.html"},
      {1024, 2, "74073.html"}, {1083, 2, "74461.html"}, {1017, 2, "74496.html"}, {1023, 2, "74496.html"},
      {1026, 3, "74083.html"}, {1083, 3, "74078.html"}, {1061, 3, "74293.html"}, {1400, 3, "74083.html"},
      {1083, 5, "66627.html"}, {1022, 5, "66627.html"}, {1, 0, nullptr},         {2, 5, nullptr},
      {1, 3, nullptr},         {1083, 4, nullptr},       {1083, 6, nullptr},     {1083, -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " kind " + std::to_string(c.kind));
    const char* topic = CContextHelp::TopicFor(c.id, c.kind);
    if (!c.topic) {
      EXPECT_EQ(topic, nullptr);
    } else {
      ASSERT_NE(topic, nullptr);
      EXPECT_STREQ(topic, c.topic);
    }
  }
}

class ContextHelp : public pdtest::PrinterFixture {
 protected:
  void SetUp() override {
    pdtest::PrinterFixture::SetUp();
    pd_ = std::make_unique<mdtest::CTestPrinterData>();
    ASSERT_TRUE(pd_->Setup(nullptr, pdtest::kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    zv::ui::ClearCallLog();
  }
  void TearDown() override {
    zv::ui::SetHtmlHelpOpensWindows(false);
    for (const auto& f : made_) std::filesystem::remove(f);
    pd_.reset();
    pdtest::PrinterFixture::TearDown();
  }
  // An empty help file in the driver folder.
  void MakeHelpFile(const char* name) {
    made_.push_back(zv::fs::ToHostPath(std::u16string(pd_->GetDriverDirectory()) + zv::Utf8ToUtf16(name)));
    std::ofstream(made_.back()).put('\0');
  }
  // The file HTML Help was asked to open, from the call log.
  std::string HtmlHelpCall() {
    for (const auto& c : zv::ui::ReadCallLog())
      if (c.name.rfind("HtmlHelp", 0) == 0) return c.args;
    return {};
  }
  std::unique_ptr<mdtest::CTestPrinterData> pd_;
  std::vector<std::filesystem::path> made_;
};

TEST_F(ContextHelp, TheLanguagesFileOrTheEnglishFileOfTheSameSeries) {
  MakeHelpFile("ZVHDEU.CHM");
  MakeHelpFile("ZVOJPN.CHM");
  struct Case {
    bool bOem;
    DWORD language;
    const char* file;
  };
  const Case cases[] = {
      {false, 0x0407, "ZVHDEU.CHM"},  // German, its own file
      {false, 0x0409, "ZVHENU.CHM"},  // English
      {false, 0x0436, "ZVHENU.CHM"},  // a language without a file of its own
      {false, 0x0411, "ZVHENU.CHM"},  // Japanese of the standard series is missing
      {true, 0x0411, "ZVOJPN.CHM"},
      {true, 0x0407, "ZVOENU.CHM"},   // not the standard series' German file
  };
  zv::ui::SetHtmlHelpOpensWindows(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    zv::ui::ClearCallLog();
    CContextHelp help(pd_.get(), c.bOem, c.language);
    EXPECT_TRUE(help.OpenHelpTopic("74073.html"));
    const std::string call = HtmlHelpCall();
    EXPECT_NE(call.find(c.file), std::string::npos) << call;
    EXPECT_NE(call.find("74073.html"), std::string::npos) << call;
  }
}

TEST_F(ContextHelp, OkAndCancelOpenNothing) {
  zv::ui::SetHtmlHelpOpensWindows(true);
  CContextHelp help(pd_.get(), false, 0x0409);
  help.ShowHelp(nullptr, IDOK, HelpKindOptions);
  help.ShowHelp(nullptr, IDCANCEL, HelpKindAbout);
  EXPECT_EQ(HtmlHelpCall(), "");
  help.ShowHelp(nullptr, 1083, HelpKindOptions);
  EXPECT_NE(HtmlHelpCall().find("74078.html"), std::string::npos);
}

TEST_F(ContextHelp, WithoutAHelpWindowTheViewerOfTheWindowsFolderIsStarted) {
  CContextHelp help(pd_.get(), false, 0x0409);
  // No viewer installed: nothing opens.
  EXPECT_FALSE(help.OpenHelpTopic("74083.html"));
  EXPECT_NE(HtmlHelpCall(), "") << "HTML Help was asked first";
  // A viewer that writes down its arguments.
  WCHAR windows[MAX_PATH] = {};
  ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
  const std::filesystem::path viewer = zv::fs::ToHostPath(std::u16string(windows) + u"\\hh.exe");
  const std::filesystem::path record = viewer.parent_path() / "hh-args.txt";
  std::filesystem::remove(record);
  {
    std::ofstream out(viewer);
    out << "#!/bin/sh\nprintf '%s|' \"$@\" > '" << record.string() << ".tmp' && mv '" << record.string() << ".tmp' '"
        << record.string() << "'\n";
  }
  std::filesystem::permissions(viewer, std::filesystem::perms::owner_all);
  made_.push_back(viewer);
  made_.push_back(record);
  EXPECT_TRUE(help.OpenHelpTopic("74083.html"));
  for (int i = 0; i < 6000 && !std::filesystem::exists(record); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(record);
  std::string args;
  std::getline(in, args);
  // One argument: the help file path, "::" and the page.
  EXPECT_NE(args.find("ZVHENU.CHM::74083.html|"), std::string::npos) << args;
  EXPECT_EQ(args.find('|'), args.size() - 1) << args;
  EXPECT_FALSE(help.OpenHelpTopic("")) << "no page, nothing opens";
}

}  // namespace
