// The Basic tab's mailbox, carbon-copy and batch-copy dialogs: their fields,
// their limits, what OK writes and what Cancel keeps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/byte_fields.h"
#include "job/tests/job_test_support.h"
#include "platform/hooks.h"
#include "platform/msgbox.h"
#include "platform/threads.h"
#include "basic/basic_dialogs.h"

namespace {

using jobtest::JobHost;
using jobtest::TypeInto;

class BasicDialogsTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(jobtest::InstallDriver()); }

 protected:
  void SetUp() override { host_ = std::make_unique<JobHost>(); }
  PDMAIN& Main() { return *host_->pd.Main(); }
  static void Ok(HWND hDlg) { zv::ui::Click(GetDlgItem(hDlg, IDOK)); }
  static void Cancel(HWND hDlg) { zv::ui::Click(GetDlgItem(hDlg, IDCANCEL)); }

  std::unique_ptr<JobHost> host_;
};

TEST_F(BasicDialogsTest, MailboxEditsOnlyTheNumberWithinItsLimit) {
  struct Row {
    INT nParam;
    WORD wBefore;
    const char16_t* shown;
    const char16_t* typed;
    bool bAccepted;
    WORD wAfter;
  } rows[] = {
      {0, 0xF005, u"5", u"4095", true, 0xF000 | 4095},  // parameter 0: up to 4095
      {0, 0x2003, u"3", u"4096", false, 0x2003},
      {10, 0x1000, u"1", u"10", true, 0x100A},
      {10, 0x1FFF, u"10", u"11", false, 0x1FFF},
      {10, 0x1000, u"1", u"0", false, 0x1000},
      {10, 0x1000, u"1", u"", false, 0x1000},
      {4095, 0x3000, u"1", u"17", true, 0x3011},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.nParam) + " " + std::to_string(r.wBefore));
    Main().wMailbox = r.wBefore;
    CMailboxDlg dlg(3, r.nParam);
    HWND hDlg = dlg.Create(nullptr, &Main(), &host_->sets, nullptr);
    ASSERT_NE(hDlg, nullptr);
    EXPECT_EQ(dlg.MaxNumber(), r.nParam == 0 ? 4095 : r.nParam);
    EXPECT_EQ(zv::ui::Text(GetDlgItem(hDlg, kMailboxNumber)), r.shown);
    TypeInto(GetDlgItem(hDlg, kMailboxNumber), r.typed);
    Ok(hDlg);
    EXPECT_EQ(dlg.Result(), r.bAccepted ? IDOK : 0);
    EXPECT_EQ(IsWindow(hDlg) != FALSE, !r.bAccepted);
    if (!r.bAccepted) {
      Cancel(hDlg);
      EXPECT_EQ(dlg.Result(), IDCANCEL);
    }
    EXPECT_EQ(Main().wMailbox, r.wAfter);
  }
}

// The mailbox number against the settings object's SetMailBox, both ways:
// OK gives the word the setter gives for the same number on the job's
// mailbox bin, and a number the setter wrote is the one the dialog shows.
TEST_F(BasicDialogsTest, TheMailboxNumberIsWhatSetMailBoxWrites) {
  // The fixture model's mailbox bin.
  INT mailboxBin = -1;
  {
    std::unique_ptr<CDriverControl> dc = host_->Settings();
    ASSERT_NE(dc, nullptr);
    for (WORD bin = 0; bin < 16 && mailboxBin < 0; ++bin) {
      Main().wOutputBin = bin;
      if (dc->SetMailBox(TRUE, 1)) mailboxBin = bin;
    }
  }
  ASSERT_GE(mailboxBin, 0) << "the model has a mailbox bin";
  struct Row {
    INT nParam;
    WORD wBefore;  // on (bit 12), with or without bit 13
    const char16_t* typed;
    INT nNumber;
  } rows[] = {
      {0, 0x1005, u"17", 17},
      {0, 0x3001, u"4095", 4095},
      {10, 0x1002, u"10", 10},
      {4095, 0x3FFF, u"1", 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.nParam) + " " + std::to_string(r.wBefore));
    Main().wOutputBin = static_cast<WORD>(mailboxBin);
    Main().wMailbox = r.wBefore;
    const JobHost::State before = host_->Save();
    CMailboxDlg dlg(3, r.nParam);
    HWND hDlg = dlg.Create(nullptr, &Main(), &host_->sets, nullptr);
    ASSERT_NE(hDlg, nullptr);
    TypeInto(GetDlgItem(hDlg, kMailboxNumber), r.typed);
    Ok(hDlg);
    ASSERT_EQ(dlg.Result(), IDOK);
    const JobHost::State byDialog = host_->Save();
    EXPECT_FALSE(byDialog.devMode == before.devMode) << "each row's number changes the word";

    host_->Restore(before);
    {
      std::unique_ptr<CDriverControl> dc = host_->Settings();
      ASSERT_NE(dc, nullptr);
      ASSERT_TRUE(dc->SetMailBox(TRUE, r.nNumber));
    }
    EXPECT_TRUE(host_->Save().devMode == byDialog.devMode) << "the word " << Main().wMailbox;

    // The setter's number is shown by the dialog.
    CMailboxDlg again(3, r.nParam);
    hDlg = again.Create(nullptr, &Main(), &host_->sets, nullptr);
    ASSERT_NE(hDlg, nullptr);
    EXPECT_EQ(zv::ui::Text(GetDlgItem(hDlg, kMailboxNumber)), std::u16string(r.typed));
    Cancel(hDlg);
  }
}

// Answers every dialog that comes up with a posted command.
class Answerer {
 public:
  explicit Answerer(WPARAM command) {
    s_command = command;
    m_hook = SetWindowsHookExW(WH_CBT, &Hook, nullptr, GetCurrentThreadId());
  }
  ~Answerer() { UnhookWindowsHookEx(m_hook); }

 private:
  static LRESULT Hook(int nCode, WPARAM wParam, LPARAM lParam) {
    if (nCode == HCBT_ACTIVATE) PostMessageW(reinterpret_cast<HWND>(wParam), WM_COMMAND, s_command, 0);
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
  }
  static inline WPARAM s_command = IDOK;
  HHOOK m_hook = nullptr;
};

TEST_F(BasicDialogsTest, ModalRunsAnswerOkAndCancel) {
  for (WPARAM command : {WPARAM{IDOK}, WPARAM{IDCANCEL}}) {
    Main().wMailbox = 0x2000;
    Answerer answer(command);
    CMailboxDlg mailbox(3, 0);
    EXPECT_EQ(mailbox.DoModal(nullptr, &Main(), &host_->sets, nullptr), static_cast<INT_PTR>(command));
    // OK keeps the number shown, the lowest when none was chosen.
    EXPECT_EQ(Main().wMailbox, command == IDOK ? 0x2001 : 0x2000);
    CCarbonCopyDlg carbon;
    EXPECT_EQ(carbon.DoModal(nullptr, &Main(), &host_->sets), static_cast<INT_PTR>(command));
    CBatchCopyDlg batch;
    EXPECT_EQ(batch.DoModal(nullptr, &Main(), &host_->sets), static_cast<INT_PTR>(command));
  }
}

TEST_F(BasicDialogsTest, CarbonCopiesAfterOkAreWhatTheAccessorWrites) {
  for (INT i = 0; i < kCarbonEntryCount; ++i) Main().CarbonCopies[i] = {static_cast<DWORD>(i), 1, 2};
  Main().bCarbonCopy = 1;
  const JobHost::State before = host_->Save();
  CCarbonCopyDlg dlg;
  HWND hDlg = dlg.Create(nullptr, &Main(), &host_->sets);
  ASSERT_NE(hDlg, nullptr);
  EXPECT_EQ(zv::ui::ListItems(GetDlgItem(hDlg, kCarbonEntry)).size(), 16u);
  EXPECT_EQ(zv::ui::Text(GetDlgItem(hDlg, kCarbonCopies)), u"0");
  TypeInto(GetDlgItem(hDlg, kCarbonCopies), u"3");
  TypeInto(GetDlgItem(hDlg, kCarbonSource), u"2");
  TypeInto(GetDlgItem(hDlg, kCarbonMedia), u"7");
  ASSERT_TRUE(zv::ui::SelectListItem(GetDlgItem(hDlg, kCarbonEntry), u"16"));
  EXPECT_EQ(zv::ui::Text(GetDlgItem(hDlg, kCarbonCopies)), u"15");
  // A field that is no number keeps the entry shown and the dialog open.
  TypeInto(GetDlgItem(hDlg, kCarbonSource), u"");
  ASSERT_TRUE(zv::ui::SelectListItem(GetDlgItem(hDlg, kCarbonEntry), u"2"));
  EXPECT_EQ(zv::ui::ListSelection(GetDlgItem(hDlg, kCarbonEntry)), std::vector<int>{15});
  Ok(hDlg);
  EXPECT_EQ(dlg.Result(), 0);
  TypeInto(GetDlgItem(hDlg, kCarbonSource), u"4294967295");
  jobtest::Snapshot(hDlg, "carbon-copy-dialog");
  Ok(hDlg);
  ASSERT_EQ(dlg.Result(), IDOK);
  const JobHost::State byDialog = host_->Save();

  host_->Restore(before);
  BYTE record[8 + 16 * 12] = {};
  zv::WriteAt<DWORD>(record, 0, 1);
  zv::WriteAt<DWORD>(record, 4, 16);
  PDMAIN_CARBON_COPY entries[16];
  std::memcpy(entries, Main().CarbonCopies, sizeof(entries));
  entries[0] = {3, 2, 7};
  entries[15] = {15, 0xFFFFFFFFu, 2};
  std::memcpy(record + 8, entries, sizeof(entries));
  {
    std::unique_ptr<CDriverControl> dc = host_->Settings();
    ASSERT_NE(dc, nullptr);
    ASSERT_TRUE(dc->SetCarbonCopies(record));
  }
  EXPECT_TRUE(host_->Save().devMode == byDialog.devMode);
  EXPECT_EQ(Main().CarbonCopies[15].dwSource, 0xFFFFFFFFu);

  // Cancel keeps them.
  host_->Restore(before);
  CCarbonCopyDlg cancelled;
  hDlg = cancelled.Create(nullptr, &Main(), &host_->sets);
  TypeInto(GetDlgItem(hDlg, kCarbonCopies), u"9");
  Cancel(hDlg);
  EXPECT_EQ(cancelled.Result(), IDCANCEL);
  EXPECT_TRUE(host_->Save().devMode == before.devMode);
}

// The other way: entries the settings object's SetCarbonCopies wrote are
// the ones the dialog shows, entry by entry.
TEST_F(BasicDialogsTest, CarbonCopiesSetThroughTheAccessorShowInTheDialog) {
  BYTE record[8 + 16 * 12] = {};
  zv::WriteAt<DWORD>(record, 0, 1);
  zv::WriteAt<DWORD>(record, 4, 16);
  PDMAIN_CARBON_COPY entries[16];
  for (INT i = 0; i < 16; ++i)
    entries[i] = {static_cast<DWORD>(i + 1), static_cast<DWORD>(16 - i), static_cast<DWORD>(100 + i)};
  std::memcpy(record + 8, entries, sizeof(entries));
  {
    std::unique_ptr<CDriverControl> dc = host_->Settings();
    ASSERT_NE(dc, nullptr);
    ASSERT_TRUE(dc->SetCarbonCopies(record));
  }
  CCarbonCopyDlg dlg;
  HWND hDlg = dlg.Create(nullptr, &Main(), &host_->sets);
  ASSERT_NE(hDlg, nullptr);
  for (INT i : {0, 1, 7, 15}) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(zv::ui::SelectListItem(GetDlgItem(hDlg, kCarbonEntry), zv::Utf8ToUtf16(std::to_string(i + 1))));
    EXPECT_EQ(zv::ui::Text(GetDlgItem(hDlg, kCarbonCopies)), zv::Utf8ToUtf16(std::to_string(entries[i].dwCopies)));
    EXPECT_EQ(zv::ui::Text(GetDlgItem(hDlg, kCarbonSource)), zv::Utf8ToUtf16(std::to_string(entries[i].dwSource)));
    EXPECT_EQ(zv::ui::Text(GetDlgItem(hDlg, kCarbonMedia)), zv::Utf8ToUtf16(std::to_string(entries[i].dwMediaType)));
  }
  Cancel(hDlg);
}

TEST_F(BasicDialogsTest, BatchCopiesWriteTheirFieldsAndEntries) {
  // A stored entry name without terminator is shown cut to its 40 characters.
  for (INT k = 0; k < 41; ++k) zv::WriteAt<char16_t>(Main().BatchCopySet[0], 2 * k, u'A');
  zv::WriteAt<WORD>(Main().BatchCopySet[0], 82, 65535);
  Main().dwBatchSetCount = 99;  // outside its range: shown as 0
  CBatchCopyDlg dlg;
  HWND hDlg = dlg.Create(nullptr, &Main(), &host_->sets);
  ASSERT_NE(hDlg, nullptr);
  EXPECT_EQ(zv::ui::Text(GetDlgItem(hDlg, kBatchEntryName)), std::u16string(40, u'A'));
  EXPECT_EQ(zv::ui::Text(GetDlgItem(hDlg, kBatchValueFirst)), u"65535");
  EXPECT_EQ(zv::ui::Text(GetDlgItem(hDlg, kBatchSetCount)), u"0");
  EXPECT_EQ(zv::ui::ListItems(GetDlgItem(hDlg, kBatchEntry)).size(), 10u);

  zv::ui::Click(GetDlgItem(hDlg, kBatchCovers));
  TypeInto(GetDlgItem(hDlg, kBatchJobName), u"Monthly run");
  ASSERT_TRUE(zv::ui::SelectListItem(GetDlgItem(hDlg, kBatchEntry), u"2"));
  // The name takes 40 characters at most.
  TypeInto(GetDlgItem(hDlg, kBatchEntryName), std::u16string(41, u'b'));
  const char16_t* values[] = {u"1", u"20", u"300", u"4000", u"50000"};
  for (INT k = 0; k < kBatchValueCount; ++k) TypeInto(GetDlgItem(hDlg, kBatchValueFirst + k), values[k]);

  // Limits: eleven sets and a value above 65535 keep the dialog open.
  struct Limit {
    INT nCtrlId;
    const char16_t* bad;
    const char16_t* good;
  } limits[] = {{kBatchSetCount, u"11", u"3"}, {kBatchValueFirst + 4, u"65536", u"50000"}};
  for (const Limit& l : limits) {
    TypeInto(GetDlgItem(hDlg, l.nCtrlId), l.bad);
    Ok(hDlg);
    EXPECT_EQ(dlg.Result(), 0) << l.nCtrlId;
    EXPECT_EQ(Main().bBatchCopyCovers, 0);
    TypeInto(GetDlgItem(hDlg, l.nCtrlId), l.good);
  }
  jobtest::Snapshot(hDlg, "batch-copy-dialog");
  Ok(hDlg);
  ASSERT_EQ(dlg.Result(), IDOK);

  const BYTE* pd = reinterpret_cast<const BYTE*>(&Main());
  EXPECT_EQ(zv::ReadAt<BYTE>(pd, 2909), 1);
  EXPECT_EQ(zv::ReadAt<DWORD>(pd, 2912), 3u);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(pd + 2916)), u"Monthly run");
  const BYTE* second = pd + 3436 + 92;
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(second)), std::u16string(40, u'b'));
  const WORD expected[] = {1, 20, 300, 4000, 50000};
  for (INT k = 0; k < kBatchValueCount; ++k) EXPECT_EQ(zv::ReadAt<WORD>(second, 82 + 2 * k), expected[k]) << k;
  // The first entry as shown: its name ended within its field.
  EXPECT_EQ(zv::ReadAt<char16_t>(pd + 3436, 80), 0);
  EXPECT_EQ(zv::ReadAt<WORD>(pd + 3436, 82), 65535);
}

TEST_F(BasicDialogsTest, MailboxSnapshot) {
  Main().wMailbox = 12;
  CMailboxDlg dlg(3, 0);
  HWND hDlg = dlg.Create(nullptr, &Main(), &host_->sets, nullptr);
  ASSERT_NE(hDlg, nullptr);
  EXPECT_EQ(zv::ui::Text(hDlg), u"Mailbox");
  jobtest::Snapshot(hDlg, "mailbox-dialog");
  Cancel(hDlg);
}

}  // namespace
