// The management-code list of the print-option dialog: every stored form it
// reads, saving and reading back, a failed save, the search by user name.
#include <gtest/gtest.h>

#include "print_option_dlg_support.h"

namespace {

using podtest::ModelWords;
using podtest::PrintOptionPrinter;
using zv::settings::ScopedSetting;

// Each test writes registry-style values with the base's PutCount and PutValue, then makes a
// dialog ready and lets it load from the same printer data pd. Nothing here opens a window: the
// list functions are called directly on the dialog object.
class ManageList : public PrintOptionPrinter {
 protected:
  template <typename Dlg>
  void Ready(Dlg& dlg) {
    // Only the printer data is passed, since no window is run. Attach has to come first, because
    // the template choice below takes its language from that data.
    dlg.Attach(nullptr, nullptr, pd.get());
    dlg.ChooseTemplateId();  // the code page the narrow texts are read with
  }
  // The first or (bDlg2) the second dialog, ready.
  std::unique_ptr<PrintOptionDlgBase> ReadyDialog(bool bDlg2) {
    // The result is held through the base class so that one loop body can run against both twins.
    std::unique_ptr<PrintOptionDlgBase> dlg;
    if (bDlg2)
      dlg = std::make_unique<PrintOptionDlg2>();
    else
      dlg = std::make_unique<PrintOptionDlg>();
    Ready(*dlg);
    return dlg;
  }
  // Codes have five digits as long as i stays below 90000, so they fit the code field with a
  // terminator. Numbered(100, 50) gives "10100"/"Dept 100" up to "10149"/"Dept 149", which
  // continues Numbered(0, 100) without a gap.
  static std::vector<std::pair<std::string, std::string>> Numbered(int from, int n) {
    std::vector<std::pair<std::string, std::string>> v;
    for (int i = from; i < from + n; ++i) v.push_back({std::to_string(10000 + i), "Dept " + std::to_string(i)});
    return v;
  }
};

TEST_F(ManageList, OneHundredFiftyCodesFromChunksAAndB) {
  struct Case {
    bool bDlg2;
    const char* chunk;
  };
  for (const Case c : {Case{false, "JtManageList"}, Case{true, "JtManageList2"}}) {
    SCOPED_TRACE(c.chunk);
    PutCount("JtManageListCount", 150);
    ModelWords w;
    // The maximum must be above 150, or the bound on the stored count could cut the list before
    // chunk B is read to its end.
    w.wMaxCodes = 200;
    Bind(w);
    const auto a = NarrowRecords(Numbered(0, 100), 9);
    const auto b = NarrowRecords(Numbered(100, 50), 9);
    PutValue(std::string(c.chunk) + "A", REG_BINARY, a.data(), static_cast<DWORD>(a.size()));
    PutValue(std::string(c.chunk) + "B", REG_BINARY, b.data(), static_cast<DWORD>(b.size()));
    const std::unique_ptr<PrintOptionDlgBase> dlg = ReadyDialog(c.bDlg2);
    ASSERT_TRUE(dlg->LoadManageList(pd.get()));
    ASSERT_EQ(dlg->GetManageEntryCount(), 150);
    EXPECT_EQ(std::u16string(dlg->GetManageEntry(0)->szCode), u"10000");
    // Entry 99 is the last record of chunk A and entry 149 the last of chunk B (100 + 49), so the
    // two checks show that the index runs on across the chunk border.
    EXPECT_EQ(std::u16string(dlg->GetManageEntry(99)->szDescription), u"Dept 99");
    EXPECT_EQ(std::u16string(dlg->GetManageEntry(149)->szCode), u"10149");
    EXPECT_EQ(dlg->GetManageEntry(149)->szUserNames[0][0], 0) << "narrow records carry no user names";
    // Both chunks go before the next pass, so the second twin can find its entries only under its
    // own value names.
    HANDLE h = Open();
    DeletePrinterDataW(h, (zv::Utf8ToUtf16(c.chunk) + u"A").c_str());
    DeletePrinterDataW(h, (zv::Utf8ToUtf16(c.chunk) + u"B").c_str());
    ClosePrinter(h);
  }
}

TEST_F(ManageList, TheChunkLayoutKeepsNineCodeBytesTheSingleValueEight) {
  // "123456789" fills the chunk layout's 9-byte code field exactly: read as
  // the single-value layout its ninth byte starts the description.
  std::vector<BYTE> rec(56, 0);
  std::memcpy(rec.data(), "12345678", 8);
  // The zero at byte 8 ends the code inside the 9-byte field, and the description starts at byte
  // 9. With an 8-byte code field the description would start on that zero and come out empty, so
  // "Sales" is found only with the chunk layout.
  std::memcpy(rec.data() + 8, "\0Sales", 6);
  std::memcpy(rec.data() + 9, "Sales", 5);
  PutCount("JtManageListCount", 1);
  PutValue("JtManageList", REG_BINARY, rec.data(), 56);
  // PrintOptionDlg reads "JtManageList" in the chunk layout when chunk 'A' is missing.
  PrintOptionDlg dlg1;
  Ready(dlg1);
  ASSERT_TRUE(dlg1.LoadManageList(pd.get()));
  EXPECT_EQ(std::u16string(dlg1.GetManageEntry(0)->szCode), u"12345678");
  EXPECT_EQ(std::u16string(dlg1.GetManageEntry(0)->szDescription), u"Sales");
  // PrintOptionDlg2 takes the same value in the single-value layout.
  std::vector<BYTE> single(56, 0);
  // The eight code characters have no terminator, and the description follows at once at byte 8.
  // With a 9-byte code field the code would take in the "L" of "Legal", so this record reads
  // correctly only in the single-value layout.
  std::memcpy(single.data(), "87654321", 8);
  std::memcpy(single.data() + 8, "Legal", 5);
  // This replaces the value the first dialog read. The count of 1 stored above still applies.
  PutValue("JtManageList", REG_BINARY, single.data(), 56);
  PrintOptionDlg2 dlg2;
  Ready(dlg2);
  ASSERT_TRUE(dlg2.LoadManageList(pd.get()));
  EXPECT_EQ(std::u16string(dlg2.GetManageEntry(0)->szCode), u"87654321");
  EXPECT_EQ(std::u16string(dlg2.GetManageEntry(0)->szDescription), u"Legal");
}

TEST_F(ManageList, NarrowTextsGoThroughTheDialogsCodePage) {
  // The flag is what makes dwUserLangID count; without it the dialog would take the language of
  // the printer data.
  Rec().bUserSetChange = 1;
  Rec().dwUserLangID = 0x0407;  // German: code page 1252
  PutCount("JtManageListCount", 1);
  // Byte FC is u with diaeresis in code page 1252, U+00FC in the expected text. Another code page
  // could turn the same byte into a different character.
  const auto a = NarrowRecords({{"4711", "B\xFC" "ro"}}, 9);
  PutValue("JtManageList2A", REG_BINARY, a.data(), static_cast<DWORD>(a.size()));
  PrintOptionDlg2 dlg;
  Ready(dlg);
  EXPECT_EQ(dlg.GetDialogCodePage(), 1252u);
  ASSERT_TRUE(dlg.LoadManageList(pd.get()));
  EXPECT_EQ(std::u16string(dlg.GetManageEntry(0)->szDescription), u"B\u00FCro");
}

TEST_F(ManageList, WideRecordsWithUserNamesAndOddStrides) {
  const std::vector<ManageCodeRecordW> recs = {Entry(u"1111", u"First", {u"alice", u"Bob"}), Entry(u"2222", u"Second"),
                                             Entry(u"3333", u"Third", {u"carol"})};
  struct Case {
    size_t stride;
    bool full;  // the stride holds the whole record
  };
  // A full record has its user slots from byte 84 on, 256 bytes each. A stride of 600 therefore
  // holds slots 0 and 1 (84 + 2 * 256 = 596) and only 4 bytes of slot 2, which is why the entries
  // here have at most two users.
  for (const Case c : {Case{kManageCodeEntrySize, true}, Case{kManageCodeEntrySize + 6, true}, Case{600, false}}) {
    SCOPED_TRACE(c.stride);
    PutCount("JtManageListCount", 3);
    // The stride itself is not stored. It has to come from the size of the value and the count:
    // 1800 bytes for 3 records give 600 in the last case.
    const auto data = WideRecords(recs, c.stride);
    PutValue("JtManageListW", REG_BINARY, data.data(), static_cast<DWORD>(data.size()));
    PrintOptionDlg dlg;
    Ready(dlg);
    ASSERT_TRUE(dlg.LoadManageList(pd.get()));
    // All three codes are compared because a wrong stride would still read the first record
    // correctly and go astray only from the second on.
    ASSERT_EQ(Codes(dlg), (std::vector<std::u16string>{u"1111", u"2222", u"3333"}));
    EXPECT_EQ(std::u16string(dlg.GetManageEntry(2)->szDescription), u"Third");
    // A short stride reaches only the first user slots: the rest stay empty.
    EXPECT_EQ(std::u16string(dlg.GetManageEntry(0)->szUserNames[0]), u"alice");
    EXPECT_EQ(std::u16string(dlg.GetManageEntry(0)->szUserNames[1]), u"Bob");
    EXPECT_EQ(dlg.GetManageEntry(0)->szUserNames[2][0], 0);
  }
}

TEST_F(ManageList, AWideValueOverTheMaximumIsIgnored) {
  ModelWords w;
  w.wMaxCodes = 2;
  Bind(w);
  // The count stays within the maximum of 2, so it is the wide value alone, with its three
  // records, that is too large.
  PutCount("JtManageListCount", 2);
  const auto wide = WideRecords({Entry(u"1", u"a"), Entry(u"2", u"b"), Entry(u"3", u"c")});
  PutValue("JtManageListW", REG_BINARY, wide.data(), static_cast<DWORD>(wide.size()));
  // These codes differ from the wide ones, so the result shows which value was read: the dialog
  // falls back to the narrow chunk instead of taking the first two wide records.
  const auto a = NarrowRecords({{"7001", "n1"}, {"7002", "n2"}}, 9);
  PutValue("JtManageListA", REG_BINARY, a.data(), static_cast<DWORD>(a.size()));
  PrintOptionDlg dlg;
  Ready(dlg);
  ASSERT_TRUE(dlg.LoadManageList(pd.get()));
  EXPECT_EQ(Codes(dlg), (std::vector<std::u16string>{u"7001", u"7002"}));
}

TEST_F(ManageList, StoredCountsAreBoundedAndOddNarrowStridesSplitTheValue) {
  // A count far above the model's maximum reads no more than the maximum.
  PutCount("JtManageListCount", 0x7FFFFFFF);
  // The 100 records take 6000 bytes. Dividing by the raw count would give a stride of 0; only a
  // count cut to 100 gives the 60 bytes.
  const auto a = NarrowRecords(Numbered(0, 100), 9, 60);
  PutValue("JtManageList2A", REG_BINARY, a.data(), static_cast<DWORD>(a.size()));
  PrintOptionDlg2 dlg;
  Ready(dlg);
  ASSERT_TRUE(dlg.LoadManageList(pd.get()));
  ASSERT_EQ(dlg.GetManageEntryCount(), 100);
  // Record 57 starts at byte 3420. Steps of 56 bytes, the record size used in the layout test
  // above, would end at byte 3192, inside record 53.
  EXPECT_EQ(std::u16string(dlg.GetManageEntry(57)->szCode), u"10057") << "records 60 bytes apart";
  EXPECT_EQ(std::u16string(dlg.GetManageEntry(57)->szDescription), u"Dept 57");
  // A negative count is no list.
  PutCount("JtManageListCount", 0xFFFFFFFFu);
  EXPECT_FALSE(dlg.LoadManageList(pd.get()));
}

TEST_F(ManageList, MissingAndZeroCounts) {
  PrintOptionDlg2 dlg;
  Ready(dlg);
  EXPECT_FALSE(dlg.LoadManageList(pd.get())) << "nothing stored";
  PutCount("ManageListCount", 1);
  const auto a = NarrowRecords({{"5150", "older count"}}, 9);
  PutValue("JtManageList2A", REG_BINARY, a.data(), static_cast<DWORD>(a.size()));
  ASSERT_TRUE(dlg.LoadManageList(pd.get())) << "the older count name";
  EXPECT_EQ(Codes(dlg), std::vector<std::u16string>{u"5150"});
  // The older count of 1 and the chunk are still there, but a stored newer count of 0 wins and no
  // fallback takes place. The failed load also empties the list read just before.
  PutCount("JtManageListCount", 0);
  EXPECT_FALSE(dlg.LoadManageList(pd.get()));
  EXPECT_TRUE(dlg.IsManageListEmpty());
}

TEST_F(ManageList, SaveAndReadBackInBothTwins) {
  struct Case {
    bool bDlg2;
    const char* wide;
    const char* other;  // the older name this twin deletes after writing
  };
  for (const Case c : {Case{false, "JtManageListW", "JtManageList2A"}, Case{true, "JtManageList2W", "JtManageListW"}}) {
    SCOPED_TRACE(c.wide);
    // A leftover older count and a leftover list value are planted so that their removal by the
    // save can be seen further down.
    PutCount("ManageListCount", 9);
    PutValue(c.other, REG_BINARY, "x", 1);
    const std::unique_ptr<PrintOptionDlgBase> dlg = ReadyDialog(c.bDlg2);
    // The texts fill their fields: 8 and 32 characters plus a terminator each take 18 + 66 = 84
    // bytes, the offset at which the user slots start below.
    ASSERT_TRUE(dlg->AddManageEntry(Entry(u"12345678", u"Thirty-two characters of text!!!", {u"Ann", u"Ben"})));
    ASSERT_TRUE(dlg->AddManageEntry(Entry(u"42", u"")));
    ASSERT_TRUE(dlg->SaveManageList(pd.get(), pd->GetPrinterHandle()));
    std::vector<BYTE> count, wide;
    ASSERT_TRUE(GetValue("JtManageListCount", &count));
    ASSERT_EQ(count.size(), 4u);
    EXPECT_EQ(mdtest::Field<DWORD>(count.data(), 0), 2u);
    ASSERT_TRUE(GetValue(c.wide, &wide));
    ASSERT_EQ(wide.size(), 2 * 25696u);
    EXPECT_EQ(mdtest::Field<char16_t>(wide.data(), 84 + 256), u'B') << "second user slot";
    // The last 8 bytes of a record are its link to another entry. An address means nothing to a
    // later reader, so zero is stored.
    EXPECT_EQ(mdtest::Field<ULONGLONG>(wide.data(), 25688), 0u) << "no link in the stored record";
    // Byte 25696 is the first byte of the second record, so this is the "4" of "42".
    EXPECT_EQ(mdtest::Field<char16_t>(wide.data(), 25696), u'4');
    EXPECT_FALSE(HasValue("ManageListCount"));
    EXPECT_FALSE(HasValue(c.other));
    // A new dialog is needed here, since the first one would still have the entries in memory even
    // if nothing had been stored.
    const std::unique_ptr<PrintOptionDlgBase> again = ReadyDialog(c.bDlg2);
    ASSERT_TRUE(again->LoadManageList(pd.get()));
    EXPECT_EQ(Codes(*again), (std::vector<std::u16string>{u"12345678", u"42"}));
    EXPECT_EQ(std::u16string(again->GetManageEntry(0)->szDescription), u"Thirty-two characters of text!!!");
    EXPECT_EQ(std::u16string(again->GetManageEntry(0)->szUserNames[1]), u"Ben");
  }
}

TEST_F(ManageList, AnEmptyListSavesACountOfZero) {
  PrintOptionDlg2 dlg;
  Ready(dlg);
  ASSERT_TRUE(dlg.SaveManageList(pd.get(), pd->GetPrinterHandle()));
  std::vector<BYTE> count, wide;
  ASSERT_TRUE(GetValue("JtManageListCount", &count));
  EXPECT_EQ(mdtest::Field<DWORD>(count.data(), 0), 0u);
  // The wide value is written even without entries: it exists and has no bytes. The count of 0 is
  // what makes the load below return false.
  ASSERT_TRUE(GetValue("JtManageList2W", &wide));
  EXPECT_TRUE(wide.empty());
  EXPECT_FALSE(dlg.LoadManageList(pd.get()));
  EXPECT_TRUE(dlg.IsManageListEmpty());
}

TEST_F(ManageList, AFailedSaveKeepsTheStoredList) {
  PutCount("JtManageListCount", 2);
  const auto a = NarrowRecords({{"1001", "kept"}, {"1002", "kept too"}}, 9);
  PutValue("JtManageList2A", REG_BINARY, a.data(), static_cast<DWORD>(a.size()));
  PrintOptionDlg2 dlg;
  Ready(dlg);
  // The new code exists only in the memory of this dialog. It must not show up in the stored list
  // after the refused save.
  ASSERT_TRUE(dlg.AddManageEntry(Entry(u"9999", u"new")));
  zv::spooler::DenyPrinterData(std::u16string_view(podtest::kPrinter), true);
  EXPECT_FALSE(dlg.SaveManageList(pd.get(), pd->GetPrinterHandle()));
  // The denial is lifted before the second dialog reads, so that its result depends only on what
  // is stored.
  zv::spooler::ClearDenials();
  // The first dialog has 9999 in its own list, so only a fresh one can tell what the failed save
  // left behind.
  PrintOptionDlg2 reader;
  Ready(reader);
  ASSERT_TRUE(reader.LoadManageList(pd.get()));
  EXPECT_EQ(Codes(reader), (std::vector<std::u16string>{u"1001", u"1002"}));
}

TEST_F(ManageList, FindByUserIgnoresCaseAndStopsAtTheFirstEmptySlot) {
  PrintOptionDlg dlg;
  Ready(dlg);
  ManageCodeRecordW gap = Entry(u"3000", u"gap", {u"dora"});
  std::u16string hidden = u"EVE";
  // Slot 0 holds "dora", slot 1 is empty and slot 2 holds "EVE". The search ends at slot 1, so
  // "eve" is not found below although the record contains it.
  std::copy(hidden.begin(), hidden.end(), gap.szUserNames[2]);  // after the empty slot 1
  ASSERT_TRUE(dlg.AddManageEntry(Entry(u"1000", u"first", {u"Zed", u"AlIcE"})));
  ASSERT_TRUE(dlg.AddManageEntry(Entry(u"2000", u"second", {u"alice"})));
  ASSERT_TRUE(dlg.AddManageEntry(gap));
  const ManageCodeRecordW* p = dlg.FindManageEntryByUser(u"alice");
  ASSERT_NE(p, nullptr);
  // Entry 1000 has the name in its second slot and in other case, entry 2000 has it exactly and in
  // its first. The order of the entries decides, not the closer match.
  EXPECT_EQ(std::u16string(p->szCode), u"1000") << "the first in stored order";
  ASSERT_NE(dlg.FindManageEntryByUser(u"DORA"), nullptr);
  EXPECT_EQ(dlg.FindManageEntryByUser(u"eve"), nullptr);
  EXPECT_EQ(dlg.FindManageEntryByUser(u"nobody"), nullptr);
  EXPECT_TRUE(dlg.IsManageCodeListed(u"2000"));
  // "200" is only the beginning of "2000"; the whole code has to match.
  EXPECT_FALSE(dlg.IsManageCodeListed(u"200"));
  // This dialog has neither printer data nor entries, and the lookup still answers false.
  PrintOptionDlg empty;
  EXPECT_FALSE(empty.IsManageCodeListed(u"1000"));
}

// A stored code or description that does not end within its field is no
// text: the dialog reads it as the settings object does, empty, and never
// as a shorter code.
TEST_F(ManageList, UnterminatedStoredTextsAreEmpty) {
  std::vector<ManageCodeRecordW> recs = {Entry(u"1111", u"First"), Entry(u"2222", u"Second")};
  // Every character of the field is filled, so no terminator is left in it. A read without a bound
  // would run on into the description.
  std::fill(std::begin(recs[0].szCode), std::end(recs[0].szCode), u'7');
  std::fill(std::begin(recs[1].szDescription), std::end(recs[1].szDescription), u'd');
  PutCount("JtManageListCount", 2);
  const auto data = WideRecords(recs);
  PutValue("JtManageListW", REG_BINARY, data.data(), static_cast<DWORD>(data.size()));
  PrintOptionDlg dlg;
  Ready(dlg);
  ASSERT_TRUE(dlg.LoadManageList(pd.get()));
  // The entry with the unreadable code keeps its place with an empty code. Dropping it would move
  // "2222" to index 0 and lose the description "First".
  EXPECT_EQ(Codes(dlg), (std::vector<std::u16string>{u"", u"2222"}));
  EXPECT_EQ(std::u16string(dlg.GetManageEntry(0)->szDescription), u"First");
  EXPECT_EQ(std::u16string(dlg.GetManageEntry(1)->szDescription), u"");
}

}  // namespace
