#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/popup_record.h"
#include "headless_child.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/loader.h"
#include "platform/mailslot.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/threads.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/wingdi.h"
#include "platform/winuser_listbox.h"
#include "popup_manager/popup_manager.h"

namespace {

namespace stdfs = std::filesystem;
using vqpopup::CListener;

// --- Command line and names -----------------------------------------------------

TEST(PopupManagerCommandLine, SwitchesAndName) {
  const struct {
    std::u16string line;
    int timeOut;
    std::optional<std::u16string> name;
  } rows[] = {
      {u"/T:600 /P:Morvade Printer  ", 600, u"Morvade Printer"},
      {u"/t:600 /p:Morvade Printer", 600, u"Morvade Printer"},
      {u"/T:600 /t:30 /P:X", 30, u"X"},                  // the lower-case switch first
      {u"/p:Lower /P:Upper", -1, u"Lower /P:Upper"},     // the name runs to the end
      {u"/P:Name/T:5", 5, u"Name/T:5"},                  // a switch inside the name counts
      {u"/P:  Leading", -1, u"  Leading"},               // leading blanks stay
      {u"/T:  -7x /P:a", -7, u"a"},
      {u"/T:abc /P:a", 0, u"a"},
      {u"/T:99999999999 /P:a", INT_MAX, u"a"},
      {u"/T:600 /P:   ", 600, std::nullopt},
      {u"/T:600", 600, std::nullopt},
      {u"", -1, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(zv::Utf16ToUtf8(row.line));
    EXPECT_EQ(vqpopup::ParseTimeOut(row.line), row.timeOut);
    std::u16string name;
    EXPECT_EQ(vqpopup::ParsePrinterName(row.line, &name), row.name.has_value());
    if (row.name) {
      EXPECT_EQ(name, *row.name);
    }
  }
  EXPECT_EQ(vqpopup::TimerPeriod(600), 600000u);
  EXPECT_EQ(vqpopup::TimerPeriod(2147483), 2147483000u);
  EXPECT_EQ(vqpopup::TimerPeriod(2147484), static_cast<UINT>(INT_MAX));
  EXPECT_EQ(vqpopup::TimerPeriod(0), 0u);
  EXPECT_EQ(vqpopup::TimerPeriod(-1), 0u);
}

TEST(PopupManagerCommandLine, MutexAndMailslotNames) {
  std::u16string mutex, slot;
  ASSERT_TRUE(vqpopup::MutexName(u"\\\\server\\Printer", &mutex));
  EXPECT_EQ(mutex, u"morvadequel_vqpop_10___server_Printer");
  ASSERT_TRUE(vqpopup::MailslotName(u"\\\\server\\Printer", &slot));
  EXPECT_EQ(slot, u"\\\\.\\mailslot\\morvadequel\\vqpopupmanager\\popup\\\\\\server\\Printer");
  EXPECT_EQ(slot, zv::popup::PopupMailslotName(zv::popup::NamesOfPrinter(u""), u"") + u"\\\\server\\Printer");
  // 259 characters in all: 238 and 213 characters of name.
  EXPECT_TRUE(vqpopup::MutexName(std::u16string(238, u'a'), &mutex));
  EXPECT_FALSE(vqpopup::MutexName(std::u16string(239, u'a'), &mutex));
  EXPECT_TRUE(vqpopup::MailslotName(std::u16string(213, u'a'), &slot));
  EXPECT_FALSE(vqpopup::MailslotName(std::u16string(214, u'a'), &slot));
}

TEST(PopupManagerButton, LocaleRows) {
  const struct {
    LCID locale;
    const char* version;
    std::u16string text, face;
    int charset, points;
  } rows[] = {
      {0x0404, "10.0", u"\u78BA\u5B9A", u"PMingliu", 136, 9},
      {0x0C04, "10.0", u"\u78BA\u5B9A", u"PMingliu", 136, 9},
      {0x0804, "10.0", u"\u786E\u5B9A", u"Simsun", 134, 9},
      {0x0412, "10.0", u"\uD655\uC778", u"Gulim", 129, 9},
      {0x0411, "10.0", u"OK", u"Ms UI Gothic", 128, 9},
      {0x0409, "6.0", u"OK", u"Segoe UI", 1, 8},
      {0x0409, "5.1", u"OK", u"Microsoft Sans Serif", 1, 8},
      {0x0419, "10.0", u"\u041E\u041A", u"Segoe UI", 1, 8},
      {0x040D, "10.0", u"\u05D0\u05D9\u05E9\u05D5\u05E8", u"Segoe UI", 1, 8},
      {0x0401, "10.0", u"\u0645\u0648\u0627\u0641\u0642", u"Segoe UI", 1, 8},
      {0x041E, "10.0", u"\u0E15\u0E01\u0E25\u0E07", u"Segoe UI", 1, 8},
      {0x0C0A, "10.0", u"Aceptar", u"Segoe UI", 1, 8},
      {0x0403, "10.0", u"Accepta", u"Segoe UI", 1, 8},
      {0x0407, "5.0", u"OK", u"Microsoft Sans Serif", 1, 8},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << row.locale << " " << row.version);
    zv::settings::ScopedSetting version("OsVersion", row.version);
    EXPECT_EQ(vqpopup::ButtonTextFor(row.locale), row.text);
    const vqpopup::ButtonFont font = vqpopup::ButtonFontFor(row.locale);
    EXPECT_EQ(font.face, row.face);
    EXPECT_EQ(font.charset, row.charset);
    EXPECT_EQ(font.points, row.points);
  }
}

// --- The listener in this process -----------------------------------------------

std::u16string ReplyName(int n) { return u"\\\\.\\mailslot\\popuptest\\reply\\" + zv::Utf8ToUtf16(std::to_string(n)); }

// The mailslot opened for writing once its reader has made it (tried over
// and over, giving the reader the processor between tries).
HANDLE OpenWhenMade(const std::u16string& slot) {
  HANDLE h = INVALID_HANDLE_VALUE;
  for (int i = 0; i < 10000000 && h == INVALID_HANDLE_VALUE; ++i) {
    h = CreateFileW(slot.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                    nullptr);
    if (h == INVALID_HANDLE_VALUE) std::this_thread::yield();
  }
  return h;
}

PopupMailslotRecord Record(uint32_t style, std::u16string_view caption, std::u16string_view text,
                           std::u16string_view reply, bool list = false) {
  PopupMailslotRecord r = zv::popup::MakeRecord(style, caption, text, reply);
  if (list) r.bFlags = kPopupListMode;
  return r;
}

// Every reply waiting in a reply mailslot.
std::vector<int32_t> Replies(HANDLE slot) {
  std::vector<int32_t> out;
  for (;;) {
    BYTE buffer[64];
    DWORD read = 0;
    if (!ReadFile(slot, buffer, sizeof buffer, &read, nullptr)) break;
    EXPECT_EQ(read, 4u);
    int32_t v = 0;
    std::memcpy(&v, buffer, 4);
    out.push_back(v);
  }
  return out;
}

// A listener of this test's thread. The popup mailslot is held by the test,
// so the reader thread ends at once and the requests come only from the
// test (message 1127, as the reader sends them).
class ListenerTest : public testing::Test {
 protected:
  void SetUp() override {
    zv::msgbox::Clear();
    std::u16string slot;
    ASSERT_TRUE(vqpopup::MailslotName(kName, &slot));
    blocker_ = CreateMailslotW(slot.c_str(), 0, 0, nullptr);
    ASSERT_NE(blocker_, INVALID_HANDLE_VALUE);
    for (int i = 0; i < 3; ++i) {
      reply_[i] = CreateMailslotW(ReplyName(i).c_str(), 0, 0, nullptr);
      ASSERT_NE(reply_[i], INVALID_HANDLE_VALUE);
    }
    vqpopup::RegisterListenerClass(GetModuleHandleW(nullptr));
  }
  void TearDown() override {
    listener_.reset();
    zv::ui::PumpUntilIdle();
    MSG m;
    while (PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    CloseHandle(blocker_);
    for (HANDLE h : reply_) CloseHandle(h);
    zv::msgbox::Clear();
  }

  CListener& Start(int timeOut = -1) {
    listener_ = std::make_unique<CListener>(kName, timeOut);
    EXPECT_TRUE(listener_->Create(GetModuleHandleW(nullptr)));
    // The reader finds its mailslot taken and ends (looked at without a
    // time-out, which would move a manual clock).
    bool ended = false;
    for (int i = 0; i < 10000000 && !ended; ++i) {
      ended = WaitForSingleObject(listener_->ReaderThreadHandle(), 0) == WAIT_OBJECT_0;
      if (!ended) std::this_thread::yield();
    }
    EXPECT_TRUE(ended);
    return *listener_;
  }

  void Send(const void* bytes, DWORD count) {
    SendMessageW(listener_->Window(), vqpopup::kRequestMessage, reinterpret_cast<WPARAM>(bytes),
                 static_cast<LPARAM>(count));
  }
  void Send(const PopupMailslotRecord& r) { Send(&r, sizeof r); }

  static bool QuitPosted() {
    MSG m;
    return PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
  }

  static constexpr const char16_t* kName = u"Popup Test Printer";
  HANDLE blocker_ = INVALID_HANDLE_VALUE;
  HANDLE reply_[3] = {};
  std::unique_ptr<CListener> listener_;
};

TEST_F(ListenerTest, MessageBoxesAnswerTheSenderInTurn) {
  CListener& l = Start();
  zv::msgbox::ScriptAnswers({IDNO, IDRETRY});
  Send(Record(MB_YESNO | MB_ICONQUESTION, u"Paper", u"Load paper?\nTray 2", ReplyName(0)));
  Send(Record(MB_RETRYCANCEL, u"Toner", u"Replace the toner", ReplyName(1)));
  const auto shown = zv::msgbox::Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].owner, nullptr);
  EXPECT_EQ(shown[0].caption, u"Paper");
  EXPECT_EQ(shown[0].text, u"Load paper?\nTray 2");
  EXPECT_EQ(shown[0].type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(shown[1].caption, u"Toner");
  EXPECT_EQ(Replies(reply_[0]), std::vector<int32_t>{IDNO});
  EXPECT_EQ(Replies(reply_[1]), std::vector<int32_t>{IDRETRY});
  EXPECT_FALSE(l.Busy());
}

TEST_F(ListenerTest, MalformedRequestsAreDroppedWithoutReply) {
  Start();
  PopupMailslotRecord r = Record(MB_OK, u"C", u"T", ReplyName(0));
  r.lSize = 1659;
  Send(r);
  PopupMailslotRecord good = Record(MB_OK, u"C", u"T", ReplyName(0));
  Send(&good, 1659);
  Send(nullptr, 1660);
  Send(&good, 0);
  EXPECT_TRUE(zv::msgbox::Shown().empty());
  EXPECT_TRUE(Replies(reply_[0]).empty());
  // A longer message holding a whole record is shown.
  std::vector<BYTE> longer(1700, 0);
  std::memcpy(longer.data(), &good, sizeof good);
  Send(longer.data(), static_cast<DWORD>(longer.size()));
  EXPECT_EQ(zv::msgbox::Shown().size(), 1u);
  EXPECT_EQ(Replies(reply_[0]), std::vector<int32_t>{IDOK});
}

TEST_F(ListenerTest, FullFieldsAreCutToTheirLengths) {
  Start();
  PopupMailslotRecord r = Record(MB_OK, u"", u"", ReplyName(0));
  for (auto& c : r.szCaption) c = u'c';
  for (auto& c : r.szText) c = u't';
  Send(r);
  const auto shown = zv::msgbox::Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, std::u16string(259, u'c'));
  EXPECT_EQ(shown[0].text, std::u16string(299, u't'));
}

TEST_F(ListenerTest, RepliesGoOnlyToLocalMailslots) {
  Start();
  const std::u16string file = zv::spooler::DriverDirectory() + u"\\reply.bin";
  Send(Record(MB_OK, u"C", u"To a file", file));
  EXPECT_EQ(zv::msgbox::Shown().size(), 1u);
  EXPECT_EQ(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
  // The prefix is compared without case.
  std::u16string upper = ReplyName(1);
  upper.replace(4, 8, u"MAILSLOT");
  Send(Record(MB_OK, u"C", u"Upper case", upper));
  EXPECT_EQ(Replies(reply_[1]), std::vector<int32_t>{IDOK});
  // A mailslot nobody reads: shown, nothing reported.
  Send(Record(MB_OK, u"C", u"Gone", u"\\\\.\\mailslot\\popuptest\\nobody"));
  EXPECT_EQ(zv::msgbox::Shown().size(), 3u);
}

TEST_F(ListenerTest, ListRequestsShareOneDialog) {
  zv::settings::ScopedSetting locale("SystemLanguage", "0x0409");
  CListener& l = Start();
  Send(Record(MB_OK, u"Job status", u"alpha\nbeta", ReplyName(0), true));
  Send(Record(MB_OK, u"Second caption", u"a much longer line than the others\n\ngamma\r\n", ReplyName(1), true));
  EXPECT_TRUE(zv::msgbox::Shown().empty());
  HWND dialog = vqpopup::PopupDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_EQ(zv::ui::Text(dialog), u"Job status");
  HWND list = vqpopup::PopupListBox();
  ASSERT_EQ(list, GetDlgItem(dialog, vqpopup::kListBox));
  EXPECT_EQ(zv::ui::ListItems(list),
            (std::vector<std::u16string>{u"alpha", u"beta", u"a much longer line than the others", u"gamma\r"}));
  // The extent is the widest line measured on the list box's DC.
  HDC dc = GetDC(list);
  int widest = 0;
  for (const std::u16string& s : zv::ui::ListItems(list)) {
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, s.c_str(), static_cast<int>(s.size()), &size));
    widest = std::max(widest, static_cast<int>(size.cx));
  }
  ReleaseDC(list, dc);
  EXPECT_GT(widest, 0);
  EXPECT_EQ(vqpopup::WidestLine(), widest);
  EXPECT_EQ(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0), widest);
  EXPECT_EQ(zv::ui::Text(GetDlgItem(dialog, IDOK)), u"OK");
  EXPECT_EQ(Replies(reply_[0]), std::vector<int32_t>{1});
  EXPECT_EQ(Replies(reply_[1]), std::vector<int32_t>{1});
  EXPECT_EQ(l.Locale(), 0x0409u);

  // The picture a user sees, once painted.
  zv::ui::PumpUntilIdle();
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::ui::SnapshotPixels(dialog, false, &pixels, &w, &h));
  zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(pixels.data())};
  ASSERT_TRUE(zv::ui::WriteSnapshotPng(zv::ui::DefaultSnapshotPaths().outputDir / "popupmanager" / "list_dialog.png",
                                       view));

  // OK closes it; the next list request opens a new one with its caption.
  zv::ui::Click(GetDlgItem(dialog, IDOK));
  EXPECT_EQ(vqpopup::PopupDialog(), nullptr);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(vqpopup::WidestLine(), 0);
  Send(Record(MB_OK, u"Third", u"delta", ReplyName(2), true));
  ASSERT_NE(vqpopup::PopupDialog(), nullptr);
  EXPECT_EQ(zv::ui::Text(vqpopup::PopupDialog()), u"Third");
  EXPECT_EQ(zv::ui::ListItems(vqpopup::PopupListBox()), std::vector<std::u16string>{u"delta"});
  EXPECT_EQ(Replies(reply_[2]), std::vector<int32_t>{1});
}

TEST_F(ListenerTest, ButtonTextAndFontFollowTheSystemLocale) {
  zv::settings::ScopedSetting locale("SystemLanguage", "0x0404");
  CListener& l = Start();
  Send(Record(MB_OK, u"C", u"line", ReplyName(0), true));
  HWND button = GetDlgItem(vqpopup::PopupDialog(), IDOK);
  EXPECT_EQ(zv::ui::Text(button), u"\u78BA\u5B9A");
  EXPECT_EQ(std::u16string(l.ButtonText()), u"\u78BA\u5B9A");
  EXPECT_EQ(std::u16string(l.FontFace()), u"PMingliu");
  EXPECT_EQ(l.FontCharset(), 136);
  EXPECT_EQ(l.FontSize(), 9);
  HFONT font = l.Font();
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)), font);
  LOGFONTW lf{};
  ASSERT_EQ(GetObjectW(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
  HDC dc = GetDC(vqpopup::PopupDialog());
  EXPECT_EQ(lf.lfHeight, -MulDiv(9, GetDeviceCaps(dc, LOGPIXELSY), 72));
  ReleaseDC(vqpopup::PopupDialog(), dc);
  EXPECT_EQ(lf.lfCharSet, 136);
  EXPECT_EQ(lf.lfWeight, 400);
  // A later popup with another locale takes its text but keeps the font.
  zv::settings::ScopedSetting korean("SystemLanguage", "0x0412");
  Send(Record(MB_OK, u"C", u"line 2", ReplyName(1), true));
  EXPECT_EQ(zv::ui::Text(button), u"\uD655\uC778");
  EXPECT_EQ(l.Font(), font);
}

#ifdef ZV_NORESMODULE_PATH
// Without the dialog template the list request is shown as a message box
// whose caption ends in "*", and its result is the answer.
TEST_F(ListenerTest, WithoutTheListDialogAStarredMessageBox) {
  const std::u16string folder = zv::spooler::DriverDirectory();
  stdfs::create_directories(zv::fs::ToHostPath(folder));
  stdfs::copy_file(ZV_NORESMODULE_PATH, zv::fs::ToHostPath(folder) / "ZvNoRes.DLL",
                   stdfs::copy_options::overwrite_existing);
  HMODULE noResources = LoadLibraryW((folder + u"\\ZvNoRes.DLL").c_str());
  ASSERT_NE(noResources, nullptr) << zv::loader::LastLoadError();
  vqpopup::RegisterListenerClass(noResources);
  listener_ = std::make_unique<CListener>(kName, -1);
  ASSERT_TRUE(listener_->Create(noResources));
  zv::msgbox::ScriptAnswers({IDRETRY});
  Send(Record(MB_RETRYCANCEL, u"Status", u"line", ReplyName(0), true));
  EXPECT_EQ(vqpopup::PopupDialog(), nullptr);
  const auto shown = zv::msgbox::Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, u"Status*");
  EXPECT_EQ(shown[0].type, MB_RETRYCANCEL);
  EXPECT_EQ(Replies(reply_[0]), std::vector<int32_t>{IDRETRY});
  listener_.reset();
  FreeLibrary(noResources);
}
#endif

// The time-out counts from the start; a tick while a message box is up is
// ignored, the next one after it closed ends the program.
TEST_F(ListenerTest, TimeOutWaitsForTheMessageBox) {
  zv::clock::ScopedManualClock manual;
  CListener& l = Start(5);
  zv::ui::MessageSpy spy(l.Window());
  bool ranInBox = false;
  zv::ui::InLoop inLoop;
  inLoop.Then([&] {
    ranInBox = true;
    EXPECT_TRUE(l.Busy());
    zv::ui::AdvanceClock(5000, 100);
    bool destroyed = false;
    for (UINT m : spy.TakeNumbers()) destroyed |= m == WM_DESTROY;
    EXPECT_FALSE(destroyed);
    EXPECT_FALSE(QuitPosted());
    HWND box = zv::ui::Active();
    ASSERT_NE(box, nullptr);
    // The box as a user sees it.
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(zv::ui::SnapshotPixels(box, false, &pixels, &w, &h));
    zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(pixels.data())};
    EXPECT_TRUE(zv::ui::WriteSnapshotPng(zv::ui::DefaultSnapshotPaths().outputDir / "popupmanager" /
                                             "message_box.png",
                                         view));
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  zv::msgbox::ScriptAnswers({zv::msgbox::kStayOpen});
  Send(Record(MB_OKCANCEL | MB_ICONWARNING, u"Morvade PCL XL Printer", u"The output tray is full.\nEmpty it to go on.",
              ReplyName(0)));
  EXPECT_TRUE(ranInBox);
  EXPECT_EQ(Replies(reply_[0]), std::vector<int32_t>{IDCANCEL});
  EXPECT_FALSE(QuitPosted());
  // The next tick, 10 s after the start.
  zv::ui::AdvanceClock(5000, 100);
  EXPECT_TRUE(QuitPosted());
}

TEST_F(ListenerTest, TimeOutEndsWithOnlyTheListOpen) {
  zv::clock::ScopedManualClock manual;
  Start(10);
  zv::ui::AdvanceClock(6000, 100);
  Send(Record(MB_OK, u"C", u"line", ReplyName(0), true));
  EXPECT_FALSE(QuitPosted());
  // Ten seconds from the start, not from the popup.
  zv::ui::AdvanceClock(4000, 100);
  EXPECT_TRUE(QuitPosted());
}

// --- The program's run in this process ----------------------------------------------

TEST(PopupManagerRun, WithoutANameOrWithTheMutexTakenItEndsAtOnce) {
  zv::clock::ScopedManualClock manual;
  EXPECT_EQ(vqpopup::RunPopupManager(u"/T:600 /P:  ", GetModuleHandleW(nullptr)), 0);
  EXPECT_EQ(vqpopup::RunPopupManager(u"/T:600 /P:" + std::u16string(239, u'n'), GetModuleHandleW(nullptr)), 0);
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, u"morvadequel_vqpop_10_"), nullptr);
  HANDLE held = CreateMutexW(nullptr, TRUE, u"morvadequel_vqpop_10___srv_Held");
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(vqpopup::RunPopupManager(u"/P:\\\\srv\\Held", GetModuleHandleW(nullptr)), 0);
  // No window, no mailslot.
  EXPECT_EQ(zv::ui::FindByClass(vqpopup::kWindowClass), nullptr);
  HANDLE slot = CreateMailslotW(u"\\\\.\\mailslot\\morvadequel\\vqpopupmanager\\popup\\\\\\srv\\Held", 0, 0, nullptr);
  EXPECT_NE(slot, INVALID_HANDLE_VALUE);
  CloseHandle(slot);
  CloseHandle(held);
}

// A run ended by its time-out while the list dialog is open: the dialog is
// destroyed and the mutex given back.
TEST(PopupManagerRun, TheTimeOutEndsTheRunAndDestroysTheDialog) {
  zv::clock::ScopedManualClock manual;
  HANDLE blocker = CreateMailslotW(u"\\\\.\\mailslot\\morvadequel\\vqpopupmanager\\popup\\Run Printer", 0, 0, nullptr);
  ASSERT_NE(blocker, INVALID_HANDLE_VALUE);
  HWND dialog = nullptr;
  zv::ui::InLoop inLoop;
  inLoop.Then([&] {
    HWND hidden = zv::ui::FindByClass(vqpopup::kWindowClass);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(IsWindowVisible(hidden));
    PopupMailslotRecord r = Record(MB_OK, u"Run", u"one\ntwo", u"", true);
    SendMessageW(hidden, vqpopup::kRequestMessage, reinterpret_cast<WPARAM>(&r), sizeof r);
    dialog = vqpopup::PopupDialog();
    zv::ui::AdvanceClock(30000, 1000);
  });
  EXPECT_EQ(vqpopup::RunPopupManager(u"/T:30 /P:Run Printer", GetModuleHandleW(nullptr)), 0);
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(vqpopup::PopupDialog(), nullptr);
  HANDLE again = CreateMutexW(nullptr, TRUE, u"morvadequel_vqpop_10_Run Printer");
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(again);
  CloseHandle(blocker);
  // The hidden window of the run stays (as the program's does until exit).
  if (HWND hidden = zv::ui::FindByClass(vqpopup::kWindowClass)) {
    SetWindowLongPtrW(hidden, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcW));
    DestroyWindow(hidden);
  }
}

// The reader thread takes the records from the mailslot, one per cycle, in
// order; the senders run on another thread and end the run by the destroy
// message once they have their answers.
TEST(PopupManagerRun, TheReaderHandsOverEachRecordInTurn) {
  zv::msgbox::Clear();
  const std::u16string name = u"Reader Printer";
  HANDLE replies[2];
  for (int i = 0; i < 2; ++i) {
    replies[i] = CreateMailslotW(ReplyName(10 + i).c_str(), 0, 120000, nullptr);
    ASSERT_NE(replies[i], INVALID_HANDLE_VALUE);
  }
  zv::msgbox::ScriptAnswers({IDYES, IDNO});
  std::vector<int32_t> got[2];
  std::thread sender([&] {
    std::u16string slot;
    vqpopup::MailslotName(name, &slot);
    HANDLE h = OpenWhenMade(slot);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    PopupMailslotRecord bad = Record(MB_OK, u"Bad", u"short", ReplyName(10));
    EXPECT_TRUE(WriteFile(h, &bad, 100, &written, nullptr));
    const PopupMailslotRecord first = Record(MB_YESNO, u"First", u"one", ReplyName(10));
    const PopupMailslotRecord second = Record(MB_YESNO, u"Second", u"two", ReplyName(11));
    EXPECT_TRUE(WriteFile(h, &first, sizeof first, &written, nullptr));
    EXPECT_TRUE(WriteFile(h, &second, sizeof second, &written, nullptr));
    CloseHandle(h);
    for (int i = 0; i < 2; ++i) {
      BYTE b[8];
      DWORD read = 0;
      if (ReadFile(replies[i], b, sizeof b, &read, nullptr) && read == 4) {
        int32_t v;
        std::memcpy(&v, b, 4);
        got[i].push_back(v);
      }
    }
    PostMessageW(zv::ui::FindByClass(vqpopup::kWindowClass), WM_DESTROY, 0, 0);
  });
  EXPECT_EQ(vqpopup::RunPopupManager(u"/P:" + name, GetModuleHandleW(nullptr)), 0);
  sender.join();
  EXPECT_EQ(got[0], std::vector<int32_t>{IDYES});
  EXPECT_EQ(got[1], std::vector<int32_t>{IDNO});
  // The short message was dropped: nothing more came.
  DWORD count = 1;
  ASSERT_TRUE(GetMailslotInfo(replies[0], nullptr, nullptr, &count, nullptr));
  EXPECT_EQ(count, 0u);
  const auto shown = zv::msgbox::Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].caption, u"First");
  EXPECT_EQ(shown[1].caption, u"Second");
  for (HANDLE h : replies) CloseHandle(h);
  if (HWND hidden = zv::ui::FindByClass(vqpopup::kWindowClass)) {
    SetWindowLongPtrW(hidden, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcW));
    DestroyWindow(hidden);
  }
  zv::msgbox::Clear();
}

// The listener gone while its reader waits on the handler of a request (so
// the listener's stop gives up waiting): the reader ends on its own share of
// the state, touching nothing of the listener, and gives its mailslot back.
TEST(PopupManagerRun, AListenerGoneBeforeItsReaderEndsIsNotTouched) {
  zv::clock::ScopedManualClock manual;
  const std::u16string name = u"Gone Printer";
  std::u16string slot;
  ASSERT_TRUE(vqpopup::MailslotName(name, &slot));
  class GoneInHandler : public CListener {
   public:
    GoneInHandler(std::u16string_view n, std::unique_ptr<CListener>* owner) : CListener(n, -1), owner_(owner) {}
    LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
      if (msg != vqpopup::kRequestMessage) return CListener::WindowProc(hwnd, msg, wParam, lParam);
      std::unique_ptr<CListener>* owner = owner_;
      owner->reset();  // this listener, its window and its stop go here
      PostQuitMessage(0);
      return 0;
    }

   private:
    std::unique_ptr<CListener>* owner_;
  };
  vqpopup::RegisterListenerClass(GetModuleHandleW(nullptr));
  std::unique_ptr<CListener> listener;
  listener = std::make_unique<GoneInHandler>(name, &listener);
  ASSERT_TRUE(listener->Create(GetModuleHandleW(nullptr)));
  HANDLE h = OpenWhenMade(slot);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  const PopupMailslotRecord r = Record(MB_OK, u"Gone", u"text", u"");
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(h, &r, sizeof r, &written, nullptr));
  CloseHandle(h);
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
  EXPECT_EQ(listener, nullptr);
  // The reader has ended once its mailslot can be made again.
  HANDLE again = INVALID_HANDLE_VALUE;
  for (int i = 0; i < 10000000 && again == INVALID_HANDLE_VALUE; ++i) {
    again = CreateMailslotW(slot.c_str(), 0, 0, nullptr);
    if (again == INVALID_HANDLE_VALUE) std::this_thread::yield();
  }
  EXPECT_NE(again, INVALID_HANDLE_VALUE);
  CloseHandle(again);
}

// --- The program as a child process ---------------------------------------------------

class ProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::u16string folder = zv::spooler::DriverDirectory();
    stdfs::create_directories(zv::fs::ToHostPath(folder));
    stdfs::copy_file(ZV_VQPOPUPMGR_PATH, zv::fs::ToHostPath(folder) / "VQPOPUPMGR.exe",
                     stdfs::copy_options::overwrite_existing);
    program_ = folder + u"\\VQPOPUPMGR.exe";
  }

  PROCESS_INFORMATION Launch(const std::u16string& args) {
    std::u16string line = u"VQPOPUPMGR.exe " + args;
    PROCESS_INFORMATION pi{};
    EXPECT_TRUE(popuptest::StartHeadless(program_, line, &pi));
    return pi;
  }

  // Waits until the instance serves its mailslot; the writing end.
  static HANDLE OpenSlot(const std::u16string& name, HANDLE process) {
    std::u16string slot;
    vqpopup::MailslotName(name, &slot);
    for (int round = 0; round < 20000; ++round) {
      HANDLE h = CreateFileW(slot.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
      if (h != INVALID_HANDLE_VALUE) return h;
      if (WaitForSingleObject(process, 5) != WAIT_TIMEOUT) break;
    }
    return INVALID_HANDLE_VALUE;
  }

  static DWORD ExitCode(const PROCESS_INFORMATION& pi) {
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 120000), WAIT_OBJECT_0);
    DWORD code = 0xFFFF;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return code;
  }

  std::u16string program_;
};

// Headless, a box answers with its default button; a second instance of the
// same name ends at once while the first goes on.
TEST_F(ProgramTest, AnswersWithTheDefaultButtonAndGuardsItsName) {
  const std::u16string name = u"\\\\srv\\Child Printer";
  PROCESS_INFORMATION first = Launch(u"/P:" + name);
  HANDLE slot = OpenSlot(name, first.hProcess);
  ASSERT_NE(slot, INVALID_HANDLE_VALUE);
  PROCESS_INFORMATION second = Launch(u"/T:600 /P:" + name);
  EXPECT_EQ(ExitCode(second), 0u);
  EXPECT_EQ(WaitForSingleObject(first.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));

  HANDLE reply = CreateMailslotW(ReplyName(20).c_str(), 0, 120000, nullptr);
  ASSERT_NE(reply, INVALID_HANDLE_VALUE);
  const PopupMailslotRecord r = Record(MB_OKCANCEL | MB_DEFBUTTON2, u"Child", u"Go on?", ReplyName(20));
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(slot, &r, sizeof r, &written, nullptr));
  BYTE b[8];
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(reply, b, sizeof b, &read, nullptr));
  ASSERT_EQ(read, 4u);
  int32_t v;
  std::memcpy(&v, b, 4);
  EXPECT_EQ(v, IDCANCEL);
  CloseHandle(reply);
  CloseHandle(slot);
  TerminateProcess(first.hProcess, 0);
  ExitCode(first);
}

// The name is the line's text to its end as the starter wrote it: blanks
// inside it kept, trailing ones dropped.
TEST_F(ProgramTest, TheNameKeepsItsBlanks) {
  PROCESS_INFORMATION pi = Launch(u"/T:600 /P:Two  Blanks   ");
  HANDLE slot = OpenSlot(u"Two  Blanks", pi.hProcess);
  EXPECT_NE(slot, INVALID_HANDLE_VALUE);
  if (slot != INVALID_HANDLE_VALUE) CloseHandle(slot);
  TerminateProcess(pi.hProcess, 0);
  ExitCode(pi);
}

TEST_F(ProgramTest, EndsByItsTimeOutWithCodeZero) {
  PROCESS_INFORMATION pi = Launch(u"/T:1 /P:Short Lived");
  EXPECT_EQ(ExitCode(pi), 0u);
  PROCESS_INFORMATION none = Launch(u"/T:1");
  EXPECT_EQ(ExitCode(none), 0u);
}

}  // namespace
