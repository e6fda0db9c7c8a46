// The management-code list dialogs over a real printer: the stored list of
// either generation, Add, Edit and Delete through the edit dialog, what OK
// and Cancel leave in the printer data (the wide form kept where it is
// stored), the capacity, and the list files.
#define ZV_FW_UIRESMODULE_PATH ZV_UIFEAT_RESMODULE_PATH
#include "uifeat/manage_code_list_dlg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "admin/tests/admin_test_support.h"
#include "framework/ui/manage_code_edit_dlg.h"
#include "modal_script.h"
#include "framework/resource_module_api.h"
#include "framework/ui/base_dlg.h"
#include "framework/ui/dialog_helpers.h"
#include "platform/commctrl_listview.h"
#include "platform/commdlg.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/ui_calllog.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "vtable_slots.h"

namespace {

using admintest::Snapshot;
using zvtest::ModalScript;

TEST(ManageCodeListDlgSlots, DestructorAndLoadResString) {
  EXPECT_EQ((ZV_SLOT_OF(ManageCodeListDlg, LoadResString)).entry, 2u);
  EXPECT_EQ((ZV_SLOT_OF(ManageCodeListDlg2, LoadResString)).entry, 2u);
}

std::vector<BYTE> Narrow(const std::vector<std::pair<std::string, std::string>>& codes, bool second) {
  std::vector<BYTE> bytes;
  for (const auto& [code, description] : codes) {
    std::vector<BYTE> r(56, 0);
    std::memcpy(r.data(), code.data(), code.size());
    std::memcpy(r.data() + (second ? 9 : 8), description.data(), description.size());
    bytes.insert(bytes.end(), r.begin(), r.end());
  }
  return bytes;
}

std::vector<std::string> Codes(const ManageCodeList& list) {
  std::vector<std::string> codes;
  for (const auto& e : list) {
    std::string s;
    for (size_t i = 0; i < 9 && e->szCode[i]; ++i) s += static_cast<char>(e->szCode[i]);
    codes.push_back(s);
  }
  return codes;
}

class ManageCodeListDlgTest : public admintest::AdminHostTest {
 protected:
  void Store(const std::vector<std::pair<std::string, std::string>>& codes, bool second) {
    DWORD n = static_cast<DWORD>(codes.size());
    ASSERT_TRUE(pd_->SetPrinterRegData("JtManageListCount", REG_DWORD, &n, sizeof n));
    const std::vector<BYTE> bytes = Narrow(codes, second);
    ASSERT_TRUE(pd_->SetPrinterRegData(second ? "JtManageList2A" : "JtManageListA", REG_BINARY, bytes.data(),
                                       static_cast<DWORD>(bytes.size())));
  }
  ManageCodeList Read(bool second, bool wide) {
    ManageCodeList list;
    const ManageCodeValueGetter get = [this](const char* name, void* p, DWORD* cb) {
      return pd_->GetPrinterRegData(name, p, cb);
    };
    ReadManageCodeList(get, second ? ManageCodeGeneration::kSecond : ManageCodeGeneration::kFirst, 100, wide, 1252,
                       &list);
    return list;
  }
  bool Has(const char* name) {
    DWORD cb = 0;
    return pd_->GetPrinterRegData(name, nullptr, &cb) || cb > 0;
  }
  static void Put(HWND h, int id, const char16_t* text) {
    SetDlgItemTextW(h, id, text);
    zv::ui::PumpUntilIdle();
  }
  static ModalScript::Step EditTo(const char16_t* code, const char16_t* description) {
    return [=](HWND h) {
      Put(h, ManageCodeEditDlg::kCodeEdit, code);
      Put(h, ManageCodeEditDlg::kDescriptionEdit, description);
      zv::ui::Click(GetDlgItem(h, IDOK));
    };
  }
  // Runs the dialog of the generation: the step on its window, then OK or Cancel.
  INT Run(bool second, const std::function<void(HWND, HWND list)>& step, bool ok,
          std::vector<ModalScript::Step> nested = {}, std::string* pCode = nullptr) {
    char code[9] = {};
    ManageCodeListDlg first(code);
    ManageCodeListDlg2 eight(code);
    ManageCodeListDlgBase& dlg = second ? static_cast<ManageCodeListDlgBase&>(eight) : first;
    ModalScript script;
    script.Then([&](HWND h) {
      step(h, GetDlgItem(h, 1192));
      zv::ui::Click(GetDlgItem(h, ok ? IDOK : IDCANCEL));
    });
    for (auto& s : nested) script.Then(s);
    const INT rc = dlg.DoModal(nullptr, nullptr, &collection_);
    EXPECT_EQ(script.Pending(), 0u);
    if (pCode) *pCode = code;
    return rc;
  }
};

TEST_F(ManageCodeListDlgTest, TheStoredCodesAndAddOnOkOnly) {
  for (bool second : {false, true}) {
    SCOPED_TRACE(second ? "second" : "first");
    SetBit(198, 15, second);
    for (const char* v : {"JtManageListW", "JtManageList2W", "JtManageList2A", "JtManageListA"}) pd_->DeletePrinterRegData(v);
    Store({{"1234567", "Sales"}, {"7654321", "Buying"}}, second);
    for (bool ok : {false, true}) {
      SCOPED_TRACE(ok ? "OK" : "Cancel");
      std::vector<std::u16string> rows;
      std::string code;
      EXPECT_EQ(Run(second,
                    [&](HWND h, HWND lv) {
                      rows = {zv::ui::ListViewItemText(lv, 0, 0), zv::ui::ListViewItemText(lv, 0, 1)};
                      zv::ui::Click(GetDlgItem(h, 1778));
                      if (ok && second) Snapshot(h, "manage-code-list-dlg2");
                    },
                    ok, {EditTo(u"1111", u"New")}, &code),
                ok ? IDOK : 0);
      EXPECT_EQ(rows, (std::vector<std::u16string>{u"1234567", u"Sales"}));
      EXPECT_EQ(code, "1111");
      const std::vector<std::string> expected =
          ok ? std::vector<std::string>{"1234567", "7654321", "1111"} : std::vector<std::string>{"1234567", "7654321"};
      EXPECT_EQ(Codes(Read(second, false)), expected);
    }
    // The narrow writer removed the older values and wrote the chunks.
    EXPECT_TRUE(Has(second ? "JtManageList2A" : "JtManageListA"));
  }
}

TEST_F(ManageCodeListDlgTest, DuplicatesAndDeletingTwoRows) {
  SetBit(198, 15, false);
  Store({{"1111111", "one"}, {"2222222", "two"}, {"3333333", "three"}}, false);
  zv::msgbox::ScriptAnswers({IDOK});
  Run(false, [&](HWND h, HWND) { zv::ui::Click(GetDlgItem(h, 1778)); }, true, {EditTo(u"2222222", u"merged")});
  ManageCodeList list = Read(false, false);
  ASSERT_EQ(Codes(list), (std::vector<std::string>{"1111111", "2222222", "3333333"}));
  EXPECT_EQ(std::u16string(list[1]->szDescription), u"merged");

  // Editing the first code into the second's, confirmed: one entry, in the
  // edited entry's place.
  zv::msgbox::Clear();
  zv::msgbox::ScriptAnswers({IDOK});
  Run(false,
      [&](HWND h, HWND lv) {
        zv::ui::ClickListViewItem(lv, 0);
        zv::ui::Click(GetDlgItem(h, 1775));
      },
      true, {EditTo(u"2222222", u"edited")});
  list = Read(false, false);
  ASSERT_EQ(Codes(list), (std::vector<std::string>{"2222222", "3333333"}));
  EXPECT_EQ(std::u16string(list[0]->szDescription), u"edited");

  Run(false, [&](HWND h, HWND lv) {
    for (int i : {0, 1}) {
      LVITEMW state{};
      state.stateMask = LVIS_SELECTED;
      state.state = LVIS_SELECTED;
      SendMessageW(lv, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&state));
    }
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(1776, BN_CLICKED), 0);
  }, true);
  EXPECT_TRUE(Read(false, false).empty());
}

TEST_F(ManageCodeListDlgTest, AListAtTheCapacityDisablesAdd) {
  SetBit(198, 15, false);
  SetWord(248, 2);
  Store({{"1111111", "one"}, {"2222222", "two"}}, false);
  bool addAtStart = true, addAfterDelete = false;
  Run(false, [&](HWND h, HWND lv) {
    addAtStart = IsWindowEnabled(GetDlgItem(h, 1778)) != FALSE;
    zv::ui::ClickListViewItem(lv, 0);
    zv::ui::Click(GetDlgItem(h, 1776));
    addAfterDelete = IsWindowEnabled(GetDlgItem(h, 1778)) != FALSE;
  }, false);
  SetWord(248, 0);
  EXPECT_FALSE(addAtStart);
  EXPECT_TRUE(addAfterDelete);
}

// The readers take a stored wide value first: the dialog's edits go there,
// with the user names of the codes it keeps.
TEST_F(ManageCodeListDlgTest, AStoredWideValueTakesTheEdits) {
  SetBit(198, 15, true);
  ManageCodeList wide;
  for (const char16_t* c : {u"11", u"22"}) {
    auto e = NewManageCodeRecord();
    std::copy_n(c, 2, e->szCode);
    std::copy_n(u"ann", 3, e->szUserNames[0]);
    wide.push_back(std::move(e));
  }
  ASSERT_TRUE(WriteManageCodeListWide(
      {[this](const char* n, DWORD t, const BYTE* p, DWORD cb) -> DWORD {
         return pd_->SetPrinterRegData(n, t, p, cb) ? 0 : 1;
       },
       [this](const char* n) -> DWORD {
         pd_->DeletePrinterRegData(n);
         return 0;
       }},
      ManageCodeGeneration::kSecond, wide));
  Run(true,
      [&](HWND h, HWND lv) {
        zv::ui::ClickListViewItem(lv, 1);
        zv::ui::Click(GetDlgItem(h, 1776));
        zv::ui::Click(GetDlgItem(h, 1778));
      },
      true, {EditTo(u"33", u"new")});
  const ManageCodeList got = Read(true, true);
  ASSERT_EQ(Codes(got), (std::vector<std::string>{"11", "33"}));
  EXPECT_EQ(std::u16string(got[0]->szUserNames[0]), u"ann");
  EXPECT_EQ(std::u16string(got[1]->szUserNames[0]), u"");
}

TEST_F(ManageCodeListDlgTest, ListFiles) {
  SetBit(198, 15, false);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zvcodelistdlg." + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto path = [&](const char* name) {
    const std::string p = (dir / name).string();
    return std::u16string(p.begin(), p.end());
  };
  Store({{"1234567", "Sales"}}, false);
  char code[9] = {};
  ManageCodeListDlg dlg(code);
  dlg.Init(nullptr, nullptr, &collection_);
  ASSERT_TRUE(dlg.LoadList());
  ASSERT_TRUE(dlg.ExportFile(path("codes.csv").c_str()));
  ASSERT_TRUE(dlg.ExportFile(path("codes.zvc").c_str()));
  EXPECT_NE(GetFileAttributesW(path("codes.zvc").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(dlg.ImportFile(path("codes.csv").c_str()), 0);
  EXPECT_EQ(dlg.ImportFile(path("codes.zvc").c_str()), 0);
  EXPECT_EQ(Codes(dlg.GetList()), (std::vector<std::string>{"1234567"}));
  // "CSV" in capitals is a binary file, and not one.
  std::filesystem::copy_file(dir / "codes.csv", dir / "upper.CSV");
  EXPECT_EQ(dlg.ImportFile(path("upper.CSV").c_str()), 1);
  EXPECT_EQ(Codes(dlg.GetList()), (std::vector<std::string>{"1234567"}));
  std::error_code ec;
  for (auto& f : std::filesystem::directory_iterator(dir, ec))
    std::filesystem::permissions(f.path(), std::filesystem::perms::owner_write, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(dir, ec);
}

// The layout by UI language against the English one: Russian widens the
// Edit button for its text (Add, Delete, Edit and the window grow, OK and
// Cancel move right; the second dialog's Import and Export grow too), the
// second dialog does the same for Bulgarian, and moves its buttons for
// Korean (five pixels wider on the left; OK eight pixels left, three on
// the right).
TEST_F(ManageCodeListDlgTest, TheLayoutByUiLanguage) {
  constexpr int kIds[] = {1778, 1775, 1776, 1779, 1780, IDOK, IDCANCEL};
  struct Layout {
    std::vector<RECT> rects;
    LONG width = 0;
    int okWidth = 0;
    std::string editText;
  };
  // The stand-in module has English texts only: the tests give the other
  // languages the English ones, with a long Edit text.
  const UINT ids[] = {921, 922, 927, 928, 1752, 956, 1780, 1781, 915, 916};
  std::map<UINT, std::u16string> english;
  const auto measure = [&](bool second, const char* language, const char* snapshot) {
    pd_ = Bind(language);
    if (english.empty())
      for (UINT id : ids) english[id] = Text(id);
    if (std::string(language) != "0x0409") {
      pd_->strings = english;
      pd_->strings[1754] = u"&Redaktirovat...";
    }
    SetBit(198, 15, second);
    Layout out;
    Run(second,
        [&](HWND h, HWND) {
          RECT w{};
          GetWindowRect(h, &w);
          out.width = w.right - w.left;
          for (int id : kIds) {
            RECT rc{};
            GetWindowRect(GetDlgItem(h, id), &rc);
            zv::ui::ScreenRectToClient(h, &rc);
            out.rects.push_back(rc);
          }
          char text[60] = {};
          GetDlgItemTextA(h, 1775, text, 60);
          out.editText = text;
          if (snapshot) Snapshot(h, snapshot);
        },
        false);
    return out;
  };
  for (bool second : {false, true}) {
    SCOPED_TRACE(second ? "second" : "first");
    const Layout base = measure(second, "0x0409", nullptr);
    const int okWidth = base.rects[5].right - base.rects[5].left;
    const char* longEdit = "&Redaktirovat...";
    const int delta = static_cast<int>(BaseDlg::EstimateTextWidth(longEdit, static_cast<INT>(std::strlen(longEdit))) *
                                           static_cast<double>(okWidth) / 75.0 + 18.5) - okWidth;
    struct Case {
      const char* language;
      bool widened;
      bool korean;
      const char* snapshot;
    };
    const Case cases[] = {
        {"0x0419", true, false, second ? "manage-code-list-dlg2-russian" : "manage-code-list-dlg-russian"},
        {"0x0402", second, false, nullptr},
        {"0x0412", false, second, second ? "manage-code-list-dlg2-korean" : nullptr},
        {"0x040C", false, false, nullptr},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.language);
      const Layout got = measure(second, c.language, c.snapshot);
      ASSERT_EQ(got.rects.size(), base.rects.size());
      EXPECT_EQ(got.width, base.width + (c.widened ? delta : 0));
      for (size_t i = 0; i < std::size(kIds); ++i) {
        SCOPED_TRACE(kIds[i]);
        RECT want = base.rects[i];
        const int id = kIds[i];
        if (c.widened) {
          const bool grows = id == 1778 || id == 1775 || id == 1776 || (second && (id == 1779 || id == 1780));
          if (grows) want.right += delta;
          if (id == IDOK || id == IDCANCEL) want.left += delta, want.right += delta;
        }
        if (c.korean) {
          if (id == IDOK)
            want.left -= 8, want.right -= 3;
          else
            want.left -= 5;
        }
        EXPECT_EQ(got.rects[i].left, want.left);
        EXPECT_EQ(got.rects[i].right, want.right);
        EXPECT_EQ(got.rects[i].top, want.top);
      }
    }
  }
}

// A French UI adds ten spaces to the import failure's text; F1 is ignored by
// the second dialog while its file dialog is open, answered by the first.
TEST_F(ManageCodeListDlgTest, TheImportMessageInFrenchAndF1DuringTheFileDialog) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zvcodelistlang." + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string bad = (dir / "codes.zvc").string();
  {
    FILE* f = std::fopen(bad.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a list", f);
    std::fclose(f);
  }
  const std::u16string badPath(bad.begin(), bad.end());
  for (const char* language : {"0x040C", "0x0409"}) {
    SCOPED_TRACE(language);
    pd_ = Bind(language);
    zv::msgbox::Clear();
    zv::ui::ScriptFileDialogs({{true, badPath}});
    Run(false, [&](HWND h, HWND) { zv::ui::Click(GetDlgItem(h, 1779)); }, false);
    ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
    const std::u16string spaces = std::string(language) == "0x040C" ? u"          " : u"";
    EXPECT_EQ(zv::msgbox::Shown()[0].text, Text(1789) + spaces);
    EXPECT_EQ(zv::msgbox::Shown()[0].caption, Text(1783));
  }
  zv::ui::ClearCommonDialogScripts();
  std::filesystem::remove_all(dir);

  pd_ = Bind("0x0409");
  for (bool second : {false, true}) {
    SCOPED_TRACE(second ? "second" : "first");
    SetBit(198, 15, second);
    zv::ui::ClearCallLog();
    zv::ui::PretendPersonAnswers(true);
    HWND list = nullptr;
    const auto f1 = [&] {
      HELPINFO info{};
      info.cbSize = sizeof(info);
      info.iCtrlId = 1192;
      info.hItemHandle = GetDlgItem(list, 1192);
      SendMessageW(list, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    };
    Run(second,
        [&](HWND h, HWND) {
          list = h;
          zv::ui::Click(GetDlgItem(h, 1779));
          f1();
        },
        false,
        {[&](HWND fileDialog) {
          f1();
          zv::ui::Click(GetDlgItem(fileDialog, IDCANCEL));
        }});
    zv::ui::PretendPersonAnswers(false);
    size_t helps = 0;
    for (const zv::ui::LoggedCall& call : zv::ui::ReadCallLog())
      if (call.name == kCallBigHelpExport) ++helps;
    EXPECT_EQ(helps, second ? 1u : 2u);
  }
}

}  // namespace
