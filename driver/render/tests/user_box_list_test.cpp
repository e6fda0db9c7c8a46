// The user-box list read from the printer data, and the text conversions of
// the user driver.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/printer_data.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "framework/user_box_list.h"
#include "render/user_driver.h"

namespace {

constexpr char16_t kPrinter[] = u"ZV Box Printer";

// Builds one zero-filled record. The texts are copied without a terminator, so the zeros left
// behind them end each string, and the caller must pass a user name shorter than its field.
UserBoxRecord Box(int n, const char16_t* user, bool shared) {
  UserBoxRecord e{};
  std::u16string name = u"Box " + zv::Utf8ToUtf16(std::to_string(n));
  std::memcpy(e.szBoxName, name.data(), name.size() * 2);
  std::memcpy(e.szBoxUserName, user, std::char_traits<char16_t>::length(user) * 2);
  // Adding 10000 and dropping the first digit pads to four digits: n = 7 gives "10007", then
  // "0007". The modulo keeps the sum at five digits for larger n.
  const std::string number = std::to_string(10000 + n % 10000).substr(1);
  std::memcpy(e.szBoxNumber, number.data(), 4);
  e.bShared = shared;
  return e;
}

// Each test writes box values through h_ into the printer's data, and LoadUserBoxList reads them
// back through pd_, which is set up on the same handle. The resulting list hangs from head_, which
// the fixture owns and frees.
class UserBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    // Removes a printer left by an earlier run, so its stored values cannot satisfy a load that
    // should fail.
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(u"ZV Box Driver", u"VQUC84RE.DLL", u"A.XML", u"VQUU84RE.DLL", {}));
    ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, u"ZV Box Driver", u"LPT1:"));
    // The tests store printer data through this handle, which takes more than the default access.
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(kPrinter, &h_, &defaults));
    ASSERT_TRUE(pd_.Setup(h_, nullptr, CPrinterData::kPlatformX64, true, true, this, false));
  }
  void TearDown() override {
    FreeUserBoxList(&head_);
    ClosePrinter(h_);
    zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
  }
  // A failed ASSERT here leaves only this helper; the calling test goes on.
  void SetValue(const char* name, const void* data, size_t cb) {
    ASSERT_EQ(SetPrinterDataA(h_, name, REG_BINARY, static_cast<const BYTE*>(data), static_cast<DWORD>(cb)),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  // Stores the records back to back as one binary value. Sharing follows the index within the
  // call, not the box number: even indexes are shared.
  void SetBoxes(const char* name, int first, int count) {
    std::vector<UserBoxRecord> boxes;
    for (int i = 0; i < count; ++i) boxes.push_back(Box(first + i, u"alice", i % 2 == 0));
    SetValue(name, boxes.data(), boxes.size() * sizeof(UserBoxRecord));
  }
  std::vector<std::string> Numbers() {
    std::vector<std::string> out;
    for (UserBoxNode* p = head_; p; p = p->pNext) out.emplace_back(p->entry.szBoxNumber);
    return out;
  }

  HANDLE h_ = nullptr;
  CPrinterData pd_;
  UserBoxNode* head_ = nullptr;
};

// The count of 2500 spans three values of 1000, 1000 and 500 records. Box numbers equal list
// positions, so entries 0, 1000 and 2499 show that the chunks are joined in order.
TEST_F(UserBoxes, ChunkedListOfTwoThousandFiveHundred) {
  DWORD count = 2500;
  SetValue("JtUBOXCount", &count, 4);
  SetBoxes("JtUBOXData2A", 0, 1000);
  SetBoxes("JtUBOXData2B", 1000, 1000);
  SetBoxes("JtUBOXData2C", 2000, 500);
  ASSERT_TRUE(LoadUserBoxList(&pd_, &head_));
  std::vector<std::string> numbers = Numbers();
  ASSERT_EQ(numbers.size(), 2500u);
  EXPECT_EQ(numbers[0], "0000");
  EXPECT_EQ(numbers[1000], "1000");
  EXPECT_EQ(numbers[2499], "2499");
}

TEST_F(UserBoxes, OlderFormAndMissingValues) {
  EXPECT_FALSE(LoadUserBoxList(&pd_, &head_));  // no count
  DWORD count = 3;
  SetValue("UBOXCount", &count, 4);
  EXPECT_FALSE(LoadUserBoxList(&pd_, &head_));  // no entries anywhere
  SetBoxes("JtUBOXData", 7, 3);
  ASSERT_TRUE(LoadUserBoxList(&pd_, &head_));
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"0007", "0008", "0009"}));
  // UBOXCount still says 3, so this shows that a zero in JtUBOXCount wins, and that head_ does not
  // keep the earlier three nodes.
  count = 0;
  SetValue("JtUBOXCount", &count, 4);
  EXPECT_FALSE(LoadUserBoxList(&pd_, &head_));
  EXPECT_EQ(head_, nullptr);
}

TEST_F(UserBoxes, BoxesOfAUserAndUnterminatedTexts) {
  UserBoxRecord shared = Box(1, u"Alice", true);
  UserBoxRecord own = Box(2, u"ALICE", false);
  UserBoxRecord other = Box(3, u"bob", true);
  // Fields filled to the last character: copies stay within them.
  UserBoxRecord full = Box(4, u"x", false);
  for (auto& c : full.szBoxUserName) c = u'Z';
  std::memset(full.szBoxPassword, 'p', sizeof full.szBoxPassword);
  // The unshared box of the same user goes in first, so a search that ignored the shared flag
  // would return head_ instead of the second node.
  for (const UserBoxRecord* e : {&own, &shared, &other, &full}) ASSERT_TRUE(AppendUserBox(e, &head_));
  // The source fields have no terminator at all, so these zeros must come from the append.
  EXPECT_EQ(head_->pNext->pNext->pNext->entry.szBoxUserName[128], 0);
  EXPECT_EQ(head_->pNext->pNext->pNext->entry.szBoxPassword[16], 0);

  EXPECT_EQ(FindUserBoxOfUser(&pd_, head_, u"alice"), head_->pNext);  // only shared boxes count
  EXPECT_EQ(CountUserBoxesOfUser(&pd_, u"aLiCe", head_), 1u);
  EXPECT_EQ(FindUserBoxOfUser(&pd_, head_, u"carol"), nullptr);
  EXPECT_TRUE(HasSharedUserBox(head_));
  EXPECT_FALSE(HasSharedUserBox(head_->pNext->pNext->pNext));
}

TEST(TextConversions, CodePageZeroWidensAndNarrowsByteWise) {
  CUserDriver driver;
  driver.SetConversionCodePage(0);
  WCHAR wide[8];
  // With code page 0 each byte becomes the character of the same value: 0xE9 gives U+00E9.
  driver.CopyString(wide, 8, "\xE9t\xE9", false);
  EXPECT_EQ(std::u16string(wide), u"\u00E9t\u00E9");
  // The room counts the terminator: 3 leaves two characters.
  driver.CopyString(wide, 3, "abcdef", false);  // cut to the room given
  EXPECT_EQ(std::u16string(wide), u"ab");

  // The 'G' bytes past the limit are guards: one overwritten means the copy ran too far.
  std::vector<char> narrow(CUserDriver::kCopyStringBytes + 16, 'G');
  std::u16string longText(20000, u'a');
  driver.CopyString(narrow.data(), longText.c_str(), false);
  EXPECT_EQ(std::strlen(narrow.data()), CUserDriver::kCopyStringBytes - 1);
  EXPECT_EQ(narrow[CUserDriver::kCopyStringBytes], 'G');

  std::vector<char> ticket(kConvertToMultiByteBytes + 8, 'G');
  ConvertToMultiByte(ticket.data(), u"", 1252);
  EXPECT_STREQ(ticket.data(), "");
  ConvertToMultiByte(ticket.data(), u"Caf\u00E9", 1252);
  EXPECT_STREQ(ticket.data(), "Caf\xE9");
  std::u16string huge(10000, u'\u4E00');  // not in 1252: falls back to low bytes, bounded
  std::fill(ticket.begin(), ticket.end(), 'G');
  ConvertToMultiByte(ticket.data(), huge.c_str(), 1252);
  // The low byte of U+4E00 is zero, so the result may read as a very short string. Only an upper
  // bound is checked here, and the guard byte shows where writing stopped.
  EXPECT_LE(std::strlen(ticket.data()), kConvertToMultiByteBytes - 1);
  EXPECT_EQ(ticket[kConvertToMultiByteBytes], 'G');
}

}  // namespace
