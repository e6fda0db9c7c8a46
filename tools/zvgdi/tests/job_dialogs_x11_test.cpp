// `zvgdi print` on the PCL XL demo printer (and on a printer whose model
// notifies by e-mail) in an X window on a virtual X server: the prompt the
// document start shows is a real X window, xdotool types a code, a login
// or an address into its fields and clicks OK, the X window shows exactly
// the picture the dialog's surface gives, and the job ticket carries what
// was typed (a print-management login goes to a loopback policy server
// first); Cancel ends the job at its start.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "commands.h"
#include "framework/password_cipher.h"
#include "framework/printer_data.h"
#include "framework/user_id_list.h"
#include "host_x11.h"
#include "platform/commctrl_listview.h"
#include "platform/settings.h"
#include "policy_server/policy_server_process.h"
#include "print_command.h"
#include "zvgdi_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace hostx;

// `zvgdi print ARGS` on a thread of its own. Leaving the scope, after a
// failed step too, cancels every shown X window until the command has
// ended, then joins it.
struct PrintOnThread {
  std::atomic<bool> ended{false};
  int code = -1;
  std::string text;
  std::thread thread;
  explicit PrintOnThread(std::vector<std::string> args)
      : thread([this, args = std::move(args)] {
          std::istringstream in;
          std::ostringstream out, err;
          code = zvgdi::RunPrint(args, in, out, err);
          text = out.str() + err.str();
          ended = true;
        }) {}
  ~PrintOnThread() {
    CancelXWindowsUntil(ended);
    thread.join();
  }
};

std::u16string TextOf(HWND h) {
  WCHAR sz[128] = {};
  GetWindowTextW(h, sz, 128);
  return sz;
}

class ZvgdiJobDialogsOnX : public PropertiesOnX {
 protected:
  void Settings(const std::vector<std::string>& words) {
    std::vector<std::string> args{"settings", printer_};
    args.insert(args.end(), words.begin(), words.end());
    std::ostringstream out, err;
    ASSERT_EQ(zvhost::Run(args, out, err), 0) << err.str();
  }

  // Text typed into a field, or, with a row, a click on that row of a list
  // view. A secret text never shows in zvgdi's output.
  struct Typed {
    INT field;
    std::string text;
    int row = -1;
    bool secret = true;
  };
  struct Outcome {
    int code = -1;
    std::string text;  // what zvgdi wrote
    std::string job;   // the job's output
  };

  static constexpr INT kPressReturn = 0;  // Return in the last field instead of a click

  // Prints a page; the prompt holding the first field shows in an X window,
  // xdotool types each text into its field and clicks the button (or
  // presses Return). The X
  // window matches the dialog's picture (written as `name`.png) before the
  // click; with `recorded`, it shows that recorded picture of the dialog
  // too.
  void TypeIntoPromptAndClick(const char* name, const std::vector<Typed>& typed, INT button, Outcome* pOutcome,
                              const fs::path& recorded = {}) {
    ASSERT_FALSE(typed.empty());
    const fs::path output = folder_ / (std::string(name) + ".prn");
    const fs::path picture = folder_ / (std::string(name) + ".png");
    std::error_code ec;
    fs::remove(output, ec);
    PrintOnThread command({"-d", printer_, "--output", output.string()});
    HWND dlg = nullptr;
    ASSERT_TRUE(WaitFor([&] {
      if (command.ended) return true;
      dlg = FindXWindowHolding(typed.front().field);
      for (const Typed& t : typed) {
        HWND edit = dlg ? zv::ui::FindById(dlg, t.field) : nullptr;
        if (!edit || !IsWindowVisible(edit) || !IsWindowEnabled(edit)) return false;
      }
      return true;
    })) << "the prompt never showed";
    ASSERT_FALSE(command.ended) << command.text;
    const uint32_t xid = zv::ui::X11WindowOf(dlg);
    ASSERT_NE(xid, 0u);
    // The dialog keeps its template's place, which can reach past the test
    // screen's right edge: it goes to the screen's corner, where all of it
    // can be clicked and read back.
    ASSERT_TRUE(SetWindowPos(dlg, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
    ASSERT_TRUE(WaitFor([&] {
      const RECT r = zv::ui::WindowRect(dlg);
      return r.left == 0 && r.top == 0;
    }));
    // The presenter moves the X window after the window itself has moved:
    // the pointer goes there only once the X server has it in the corner.
    ASSERT_TRUE(WaitFor([&] {
      int x = -1, y = -1;
      return XWindowOrigin(xid, &x, &y) && x == 0 && y == 0;
    })) << "the X window never reached the corner";

    // xdotool types into the field the pointer clicked.
    for (const Typed& t : typed) {
      HWND edit = zv::ui::FindById(dlg, t.field);
      if (t.row >= 0) {
        ASSERT_NO_FATAL_FAILURE(ClickRow(edit, t.row));
        continue;
      }
      ASSERT_TRUE(ClickAt(CentreOf(edit)));
      ASSERT_TRUE(Xdo({"type", "--delay", "20", t.text}));
      const std::u16string wide = zv::Utf8ToUtf16(t.text);
      ASSERT_TRUE(WaitFor([&] { return TextOf(edit) == wide; })) << "field " << t.field << " holds something else";
    }

    // The dialog's picture, written as a PNG, is what the X window shows.
    std::vector<uint32_t> surface;
    int w = 0, h = 0;
    ASSERT_TRUE(zv::ui::SnapshotPixels(dlg, false, &surface, &w, &h));
    const zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4,
                                   reinterpret_cast<const uint8_t*>(surface.data())};
    std::string why;
    ASSERT_TRUE(zv::ui::WriteSnapshotPng(picture, view, &why)) << why;
    std::vector<uint32_t> written, shown;
    ASSERT_TRUE(PngPixels(picture, &written, &w, &h));
    ASSERT_EQ(written.size(), surface.size());
    // Not a blank window: frame, face, texts and field have colours of their own.
    std::vector<uint32_t> colours;
    for (uint32_t c : written)
      if (colours.size() < 4 && std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
    EXPECT_GE(colours.size(), 4u) << "the dialog's picture is blank";
    auto same = [&] { return XPixels(xid, w, h, &shown) && shown == written; };
    const bool matched = WaitFor(same, 300);
    if (!matched && shown.size() == written.size()) {
      const zv::ui::SurfaceView a{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(shown.data())};
      zv::ui::WriteSnapshotForReview("x11", std::string("zvgdi-") + name + "-x", a);
    }
    EXPECT_TRUE(matched) << "the X window differs from " << picture.string();
    if (!recorded.empty()) {
      std::vector<uint32_t> golden;
      int gw = 0, gh = 0;
      ASSERT_TRUE(PngPixels(recorded, &golden, &gw, &gh)) << recorded.string();
      const bool same = gw == w && gh == h && golden == shown;
      if (!same && shown.size() == written.size()) {
        const zv::ui::SurfaceView a{w, h, static_cast<ptrdiff_t>(w) * 4,
                                    reinterpret_cast<const uint8_t*>(shown.data())};
        zv::ui::WriteSnapshotForReview("x11", std::string("zvgdi-") + name + "-recorded-x", a);
      }
      EXPECT_TRUE(same) << "the X window differs from " << recorded.string();
    }

    if (button == kPressReturn) {
      ASSERT_TRUE(Xdo({"key", "Return"}));
    } else {
      HWND hButton = GetDlgItem(dlg, button);
      ASSERT_NE(hButton, nullptr);
      ASSERT_TRUE(ClickAt(CentreOf(hButton)));
    }
    ASSERT_TRUE(WaitFor([&] { return command.ended.load(); })) << "the click did not end the prompt";
    pOutcome->code = command.code;
    pOutcome->text = command.text;
    pOutcome->job = zvgditest::ReadFile(output);
    // No output shows what was typed.
    for (const Typed& t : typed) {
      if (t.secret && !t.text.empty()) {
        EXPECT_EQ(command.text.find(t.text), std::string::npos) << command.text;
      }
    }
  }
  // Clicks the middle of a list view's row and waits until it is the
  // selected one.
  static void ClickRow(HWND list, int row) {
    RECT r{};
    r.left = LVIR_BOUNDS;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r)))
        << "no row " << row;
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ASSERT_TRUE(ClientToScreen(list, &p));
    ASSERT_TRUE(ClickAt(p));
    ASSERT_TRUE(WaitFor([&] {
      return SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) == row;
    })) << "row " << row << " is not selected";
  }
  // The list view of the accounting prompt's code-list form.
  static constexpr INT kCodeListId = 1910;
  // The address field of the e-mail notice prompt.
  static constexpr INT kNoticeAddressId = 1033;

  // Stores the demo printer's management-code list as the printer's
  // administrator keeps it: codes with their descriptions in the wide
  // records of both dialogs (25696 bytes each: the code in 9 UTF-16 units,
  // then the description in 33, then the user names).
  void StoreCodeList(const std::vector<std::pair<std::u16string, std::u16string>>& codes) {
    constexpr size_t kRecord = 25696, kDescription = 18;
    std::vector<BYTE> records(codes.size() * kRecord, 0);
    for (size_t i = 0; i < codes.size(); ++i) {
      std::memcpy(&records[i * kRecord], codes[i].first.data(), 2 * codes[i].first.size());
      std::memcpy(&records[i * kRecord + kDescription], codes[i].second.data(), 2 * codes[i].second.size());
    }
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(zv::Utf8ToUtf16(printer_).c_str(), &h, &all));
    const DWORD count = static_cast<DWORD>(codes.size());
    EXPECT_EQ(SetPrinterDataW(h, u"JtManageListCount", REG_DWORD, reinterpret_cast<const BYTE*>(&count), 4),
              static_cast<DWORD>(ERROR_SUCCESS));
    for (const char16_t* name : {u"JtManageListW", u"JtManageList2W"})
      EXPECT_EQ(SetPrinterDataW(h, name, REG_BINARY, records.data(), static_cast<DWORD>(records.size())),
                static_cast<DWORD>(ERROR_SUCCESS));
    ClosePrinter(h);
  }
  // Stores the printer's user-login list: login IDs with their passwords.
  void StoreLoginList(const std::vector<std::pair<std::string, std::string>>& logins) {
    CPrinterData pd;
    ASSERT_TRUE(pd.Setup(nullptr, zv::Utf8ToUtf16(printer_).c_str(), CPrinterData::kPlatformX64, true, true, nullptr,
                         false));
    CUserIDList list;
    for (const auto& [id, password] : logins) {
      UserIDEntry entry{};
      std::snprintf(entry.szUserID, sizeof entry.szUserID, "%s", id.c_str());
      std::snprintf(reinterpret_cast<char*>(entry.szPassword), sizeof entry.szPassword, "%s", password.c_str());
      ASSERT_TRUE(list.AddEntry(&entry));
      WipeSecret(&entry, sizeof entry);
    }
    ASSERT_TRUE(list.SaveList(&pd, nullptr));
  }
  static void ExpectCancelledAtItsStart(const Outcome& o) {
    EXPECT_EQ(o.code, 1) << o.text;
    EXPECT_NE(o.text.find("ERROR: the job was cancelled at its start (prompt "), std::string::npos) << o.text;
    EXPECT_TRUE(o.job.empty()) << "a cancelled job wrote " << o.job.size() << " bytes";
  }

  // The printer the prompts come from.
  std::string printer_ = zvhost::kDemoPrinterPclXl;
};

// The demo model with further elements before its end, written as `file`.
void WriteDemoModelWith(const fs::path& file, const std::string& elements) {
  std::string model = zvgditest::ReadFile(ZV_DEMO_MODEL);
  const size_t end = model.rfind("</Model>");
  ASSERT_NE(end, std::string::npos);
  model.insert(end, elements);
  std::ofstream out(file, std::ios::binary);
  out << model;
  ASSERT_TRUE(out.flush()) << file.string();
}

void MakeDemoPrinters() {
  std::ostringstream out, err;
  ASSERT_EQ(zvhost::Run({"demo"}, out, err), 0) << err.str();
}

TEST_F(ZvgdiJobDialogsOnX, TheAccountingCodeTypedIntoThePromptReachesTheTicket) {
  ASSERT_NO_FATAL_FAILURE(MakeDemoPrinters());
  Settings({"set", "accounting", "2", "save"});
  // Four characters, as the dialog's recorded picture of its typed-code form
  // shows them.
  Outcome o;
  ASSERT_NO_FATAL_FAILURE(TypeIntoPromptAndClick("accounting", {{1003, "7305"}}, IDOK, &o,
                                                 fs::path(ZV_JOB_DIALOG_GOLDEN_DIR) / "typed_code.png"));
  EXPECT_EQ(o.code, 0) << o.text;
  EXPECT_NE(o.job.find("@PJL SET KJOBMANAGERCODE=\"7305\""), std::string::npos) << o.text;
  // Cancel after typing ends the job at its start.
  ASSERT_NO_FATAL_FAILURE(TypeIntoPromptAndClick("accounting-cancel", {{1003, "7305"}}, IDCANCEL, &o));
  ExpectCancelledAtItsStart(o);
}

// With the hard disk installed a private-print job asks for its access code
// at its start.
TEST_F(ZvgdiJobDialogsOnX, ThePrivatePrintCodeTypedIntoThePromptReachesTheTicket) {
  ASSERT_NO_FATAL_FAILURE(MakeDemoPrinters());
  Settings({"set", "installed-options", "9", "set", "job-storage", "3,1", "save"});
  Outcome o;
  ASSERT_NO_FATAL_FAILURE(TypeIntoPromptAndClick("private-print", {{1030, "4711"}}, IDOK, &o));
  EXPECT_EQ(o.code, 0) << o.text;
  EXPECT_NE(o.job.find("@PJL SET HOLDTYPE=PRIVATE"), std::string::npos) << o.text;
  EXPECT_NE(o.job.find("@PJL SET HOLDKEY=\"4711\""), std::string::npos) << o.text;
  ASSERT_NO_FATAL_FAILURE(TypeIntoPromptAndClick("private-print-cancel", {{1030, "4711"}}, IDCANCEL, &o));
  ExpectCancelledAtItsStart(o);
  // Return in the field is OK.
  ASSERT_NO_FATAL_FAILURE(TypeIntoPromptAndClick("private-print-return", {{1030, "8153"}}, kPressReturn, &o));
  EXPECT_EQ(o.code, 0) << o.text;
  EXPECT_NE(o.job.find("@PJL SET HOLDKEY=\"8153\""), std::string::npos) << o.text;
}

// A stored job asks for its code at its start; the job is stored. Without
// a private key it sends no key line, and zvgdi never shows the code typed.
TEST_F(ZvgdiJobDialogsOnX, TheStoredJobCodeTypedIntoThePromptStoresTheJob) {
  ASSERT_NO_FATAL_FAILURE(MakeDemoPrinters());
  Settings({"set", "installed-options", "9", "set", "job-storage", "2,1", "save"});
  Outcome o;
  ASSERT_NO_FATAL_FAILURE(TypeIntoPromptAndClick("stored-job", {{1030, "Qz58"}}, IDOK, &o));
  EXPECT_EQ(o.code, 0) << o.text;
  EXPECT_NE(o.job.find("@PJL SET HOLD=STORE"), std::string::npos) << o.text;
  EXPECT_EQ(o.job.find("HOLDKEY"), std::string::npos) << o.text;
  ASSERT_NO_FATAL_FAILURE(TypeIntoPromptAndClick("stored-job-cancel", {{1030, "Qz58"}}, IDCANCEL, &o));
  ExpectCancelledAtItsStart(o);
}

// The user login: the login ID and password typed reach the ticket. (The
// recorded picture of the login form is of a model that names the field
// "User Login ID"; the demo model names it "User Login Name".)
TEST_F(ZvgdiJobDialogsOnX, TheUserLoginTypedIntoThePromptReachesTheTicket) {
  ASSERT_NO_FATAL_FAILURE(MakeDemoPrinters());
  Settings({"set", "user-login", "2", "save"});
  Outcome o;
  ASSERT_NO_FATAL_FAILURE(TypeIntoPromptAndClick("user-login", {{1008, "4242"}, {1009, "Qx7pw0rd"}}, IDOK, &o));
  EXPECT_EQ(o.code, 0) << o.text;
  EXPECT_NE(o.job.find("@PJL SET KLOGINID=\"4242\""), std::string::npos) << o.text;
  EXPECT_NE(o.job.find("@PJL SET KLOGINPWD=\"Qx7pw0rd\"\r\n"), std::string::npos) << o.text;
  ASSERT_NO_FATAL_FAILURE(TypeIntoPromptAndClick("user-login-cancel", {{1008, "4242"}, {1009, "Qx7pw0rd"}}, IDCANCEL, &o));
  ExpectCancelledAtItsStart(o);
}

// With a stored code list the accounting prompt offers the codes in a list:
// a click on a row and OK give the job that row's code.
TEST_F(ZvgdiJobDialogsOnX, TheAccountingCodeChosenFromTheListReachesTheTicket) {
  ASSERT_NO_FATAL_FAILURE(MakeDemoPrinters());
  Settings({"set", "accounting", "3", "save"});
  ASSERT_NO_FATAL_FAILURE(StoreCodeList({{u"1357", u"Laboratory"}, {u"2468", u"Sales"}}));
  Outcome o;
  ASSERT_NO_FATAL_FAILURE(TypeIntoPromptAndClick("accounting-list", {{kCodeListId, "", 1}}, IDOK, &o));
  EXPECT_EQ(o.code, 0) << o.text;
  EXPECT_NE(o.job.find("@PJL SET KJOBMANAGERCODE=\"2468\""), std::string::npos) << o.text;
  ASSERT_NO_FATAL_FAILURE(TypeIntoPromptAndClick("accounting-list-cancel", {{kCodeListId, "", 0}}, IDCANCEL, &o));
  ExpectCancelledAtItsStart(o);
}

// A job for a user box asks for the box and its password at its start; the
// job goes to that box.
TEST_F(ZvgdiJobDialogsOnX, TheUserBoxTypedIntoThePromptReachesTheTicket) {
  ASSERT_NO_FATAL_FAILURE(MakeDemoPrinters());
  Settings({"set", "installed-options", "9", "set", "job-storage", "10", "save"});
  const std::vector<Typed> typed = {{1015, "12", -1, false}, {1017, "4321"}};
  Outcome o;
  ASSERT_NO_FATAL_FAILURE(TypeIntoPromptAndClick("user-box", typed, IDOK, &o));
  EXPECT_EQ(o.code, 0) << o.text;
  EXPECT_NE(o.job.find("@PJL SET HOLD=KUSERBOX"), std::string::npos) << o.text;
  EXPECT_NE(o.job.find("@PJL SET KUSERBOXID=\"0012\""), std::string::npos) << o.text;
  EXPECT_NE(o.job.find("@PJL SET KUSERBOXPASSWORD=\"4321\""), std::string::npos) << o.text;
  ASSERT_NO_FATAL_FAILURE(TypeIntoPromptAndClick("user-box-cancel", typed, IDCANCEL, &o));
  ExpectCancelledAtItsStart(o);
}

// A model that notifies by e-mail when a job has printed, with the address
// asked at print time: the address typed into the notice prompt is the one
// the job names for its notice. No demo model notifies by e-mail, so the
// printer has a model file of its own: the demo model with the notice.
TEST_F(ZvgdiJobDialogsOnX, TheAddressTypedIntoTheNoticePromptReachesTheTicket) {
  const fs::path model = folder_ / "ZV-C4535N.xml";
  ASSERT_NO_FATAL_FAILURE(WriteDemoModelWith(model, "    <Print_Completed_Email>Yes</Print_Completed_Email>\n"));
  printer_ = "Morvade Notice Printer";
  ASSERT_NO_FATAL_FAILURE(zvgditest::InstallDemoPrinter("Morvade Notice Driver", model.c_str(), printer_.c_str()));
  Settings({"set", "email-notification", "2", "save"});
  const std::vector<Typed> typed = {{kNoticeAddressId, "ann.lee@example.com", -1, false}};
  Outcome o;
  ASSERT_NO_FATAL_FAILURE(TypeIntoPromptAndClick("email-notice", typed, IDOK, &o));
  EXPECT_EQ(o.code, 0) << o.text;
  EXPECT_NE(o.job.find("\r\n@PJL SET KJOBFINISHNOTICE=\"ann.lee@example.com\"\r\n"), std::string::npos) << o.job;
  ASSERT_NO_FATAL_FAILURE(TypeIntoPromptAndClick("email-notice-cancel", typed, IDCANCEL, &o));
  ExpectCancelledAtItsStart(o);
}

// Under print management with the user login asked for and checked against
// the printer's login list, the login typed into the prompt is the one the
// document start logs in with at the policy server; the job carries it.
TEST_F(ZvgdiJobDialogsOnX, ThePrintManagementLoginTypedIntoThePromptLogsInAtTheServer) {
  ASSERT_NO_FATAL_FAILURE(MakeDemoPrinters());
  policy_server::PolicyServerProcess server(ZV_ZVPOLICYD_PATH, folder_.string(), "mia Tq4vault 31=1 32=24\n");
  ASSERT_TRUE(server.Running());
  zv::settings::ScopedSetting cert("TlsCaFile", server.CertFile().c_str());
  ASSERT_NO_FATAL_FAILURE(StoreLoginList({{"mia", "Tq4vault"}}));
  // No login of the settings' own: the server can only hear the typed one.
  Settings({"set", "policy-manager-installed", "1", "set", "policy-manager", "1", "set", "policy-server", "127.0.0.1",
            "set", "policy-port", std::to_string(server.Port()), "set", "user-login", "3", "save"});
  const std::vector<Typed> typed = {{1008, "mia", -1, false}, {1009, "Tq4vault"}};
  Outcome o;
  ASSERT_NO_FATAL_FAILURE(TypeIntoPromptAndClick("policy-login", typed, IDOK, &o));
  EXPECT_EQ(o.code, 0) << o.text;
  EXPECT_NE(o.job.find("@PJL SET KLOGINID=\"mia\""), std::string::npos) << o.text;
  const std::string log = server.Log();
  EXPECT_NE(log.find("mia"), std::string::npos) << log;
  EXPECT_EQ(log.find("Tq4vault"), std::string::npos) << log;
  // Cancel logs nobody in and spools nothing.
  ASSERT_NO_FATAL_FAILURE(TypeIntoPromptAndClick("policy-login-cancel", typed, IDCANCEL, &o));
  ExpectCancelledAtItsStart(o);
  EXPECT_EQ(server.Log(), log) << "the cancelled prompt reached the server";
}

}  // namespace
