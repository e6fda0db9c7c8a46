// What the common-dialog tests share: the folder C:\dlg they choose in (a.txt
// and the folder sub), clean scripts and logs, the current directory put
// back, an OPENFILENAMEW over a caller's buffer, and a folder browser's
// callback that logs what it is told.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/commdlg.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/ui_calllog.h"
#include "platform/winuser.h"
#include "test_state_dir.h"

namespace uicommdlg_test {

class CommDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zv::ui::ClearCallLog();
    zv::ui::ClearCommonDialogScripts();
    zv::msgbox::Clear();
    host_ = std::filesystem::path(zvtest::StateDir()) / "dlg";
    std::filesystem::remove_all(host_);
    std::filesystem::create_directories(host_ / "sub");
    std::ofstream(host_ / "a.txt") << "a";
    char16_t cwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cwd);
    cwd_ = cwd;
  }
  void TearDown() override {
    zv::ui::ClearCommonDialogScripts();
    zv::msgbox::Clear();
    SetCurrentDirectoryW(cwd_.c_str());
  }
  static OPENFILENAMEW Ofn(char16_t* file, DWORD size, DWORD flags, LPCWSTR filter = u"Text\0*.txt\0All\0*.*\0") {
    OPENFILENAMEW o{};
    o.lStructSize = sizeof o;
    o.lpstrFile = file;
    o.nMaxFile = size;
    o.Flags = flags;
    o.lpstrFilter = filter;
    o.nFilterIndex = 1;
    return o;
  }

  std::filesystem::path host_;  // C:\dlg
  std::u16string cwd_;
};

// What a folder browser's callback was told. At the start it selects C:\dlg,
// names the OK button "&Use" and sets a status text.
struct BrowseLog {
  std::vector<std::string> seen;
};

inline int Browse(HWND h, UINT msg, LPARAM l, LPARAM data) {
  auto* log = reinterpret_cast<BrowseLog*>(data);
  if (msg == BFFM_INITIALIZED) {
    log->seen.push_back("INITIALIZED");
    SendMessageW(h, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(u"C:\\dlg"));
    SendMessageW(h, BFFM_SETOKTEXT, 0, reinterpret_cast<LPARAM>(u"&Use"));
    SendMessageW(h, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(u"Pick a folder"));
  }
  if (msg == BFFM_SELCHANGED) {
    char16_t path[MAX_PATH];
    SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(l), path);
    log->seen.push_back("SELCHANGED " + zv::Utf16ToUtf8(path));
  }
  return 0;
}

}  // namespace uicommdlg_test
