#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "job_info_fixture.h"
#include "platform/lsa.h"

using jitest::JobInfoTest;
using jitest::ModelFields;
namespace mh = model_header;

namespace {

constexpr const char* kWinlogon = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon|DefaultUserName";
constexpr const char* kUnicodeSwitch = "SOFTWARE\\Morvade Quel\\Shared Files|IsUnicodeModel";

void PutWide(WCHAR* field, size_t cch, const std::u16string& text) {
  std::memset(field, 0, cch * sizeof(WCHAR));
  std::memcpy(field, text.data(), std::min(cch, text.size()) * sizeof(WCHAR));
}

std::string Dword(DWORD v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

}  // namespace

class PjlJobInfoTest : public JobInfoTest {
 protected:
  CPDLInit base;
};

TEST_F(PjlJobInfoTest, JobNameLine) {
  base.SendPJL_SETJOBNAME(job.get());
  EXPECT_EQ(job->Take(), "@PJL SET JOBNAME=\"Report 031324 113515123\"\r\n");

  // A Unicode model sends the Latin-1 document name in UTF-8 once.
  CPDLInit second;
  Document(u"Caf\u00E9");
  Main().bJobNameOverwrite = 1;
  Model(ModelFields{.h206 = jitest::kUnicodeOutput});
  second.SendPJL_SETJOBNAME(job.get());
  EXPECT_EQ(job->Take(), "@PJL SET JOBNAME=\"Caf\xC3\xA9\"\r\n");

  // The switch off: the name goes as built.
  job->registry[kUnicodeSwitch] = Dword(0);
  CPDLInit third;
  third.SendPJL_SETJOBNAME(job.get());
  EXPECT_EQ(job->Take(), "@PJL SET JOBNAME=\"Caf\xC3\xA9\"\r\n");
}

TEST_F(PjlJobInfoTest, UserNameLineSources) {
  zv::settings::ScopedSetting user("User", "anna");
  const struct {
    const char* what;
    std::string configured;
    mdtest::FlagList flags;
    const char* winlogon;  // null: not readable
    std::string expected;
  } cases[] = {
      {"configured", "Operator", {mh::kCustomFrontMessage, mh::kJobLog}, "winlogon", "Operator"},
      {"neither model bit", "", {}, "winlogon", "No UserName"},
      {"default user name", "", {mh::kCustomFrontMessage}, "winlogon", "winlogon"},
      {"unreadable default, job log", "", {mh::kCustomFrontMessage, mh::kJobLog}, nullptr, "anna"},
      {"unreadable default, no job log", "", {mh::kCustomFrontMessage}, nullptr, "No UserName"},
      {"job log", "", {mh::kJobLog}, nullptr, "anna"},
      {"quote refused", "ev\"il", {}, nullptr, ""},
      {"CR LF refused", "a\r\n@PJL RESET", {}, nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(SetupRecord().szUserName, 0, sizeof SetupRecord().szUserName);
    std::memcpy(SetupRecord().szUserName, c.configured.data(), c.configured.size());
    job->registry.clear();
    if (c.winlogon) job->registry[kWinlogon] = std::string(c.winlogon) + '\0';
    ModelFields fields;
    mdtest::SetFlags(fields, c.flags);
    Model(fields);
    base.SendPJL_SETUSERNAME(job.get());
    EXPECT_EQ(job->Take(), "@PJL SET USERNAME=\"" + c.expected + "\"\r\n");
  }

  // An unterminated configured name is read within its field.
  std::memset(SetupRecord().szUserName, 'n', sizeof SetupRecord().szUserName);
  SetupRecord().szDepartment[0] = 'X';
  base.SendPJL_SETUSERNAME(job.get());
  EXPECT_EQ(job->Take(), "@PJL SET USERNAME=\"" + std::string(259, 'n') + "\"\r\n");
}

TEST_F(PjlJobInfoTest, UserNameFailingLookupOnCustomUi7) {
  zv::settings::ScopedSetting user("User", std::string(300, 'x'));  // too long for the 260-unit buffer
  Model(ModelFields{.h202 = jitest::CustomUi(7), .h206 = jitest::kSupportJobLog});
  base.SendPJL_SETUSERNAME(job.get());
  EXPECT_EQ(job->Take(), "@PJL SET USERNAME=\"Unknown\"\r\n");
  Model(ModelFields{.h206 = jitest::kSupportJobLog});
  base.SendPJL_SETUSERNAME(job.get());
  EXPECT_EQ(job->Take(), "@PJL SET USERNAME=\"No UserName\"\r\n");
}

TEST_F(PjlJobInfoTest, PrintManagementUserNameIsCheckedToo) {
  SetupRecord().bPolicyOverride = 1;
  PutWide(SetupRecord().wszPrintOptionJobRelay, 322, u"J\u00F6rg");
  base.SendPJL_SETUSERNAME(job.get());
  EXPECT_EQ(job->Take(), "@PJL SET USERNAME=\"J\xC3\xB6rg\"\r\n");
  PutWide(SetupRecord().wszPrintOptionJobRelay, 322, u"x\"\r\n@PJL");
  base.SendPJL_SETUSERNAME(job.get());
  EXPECT_EQ(job->Take(), "@PJL SET USERNAME=\"\"\r\n");
  SetupRecord().bVqpm = 1;  // print management on: the usual sources
  base.SendPJL_SETUSERNAME(job.get());
  EXPECT_EQ(job->Take(), "@PJL SET USERNAME=\"No UserName\"\r\n");
}

TEST_F(PjlJobInfoTest, DomainComment) {
  zv::settings::ScopedSetting user("User", "anna");
  const struct {
    const char* domain;
    std::string expected;
  } cases[] = {
      {"corp.example.test", "@PJL COMMENT=\"USERDOMAIN:corp.example.test;\"\r\n"},
      {"", ""},  // a local account
      {"a;b", ""},
      {"a\"b", ""},
      {"a\r\n@PJL RESET", ""},
  };
  for (const auto& c : cases) {
    zv::settings::ScopedSetting domain(zv::lsa::kDomainNameSetting, c.domain);
    base.SendPJL_DOMAINNAME(job.get());
    EXPECT_EQ(job->Take(), c.expected) << c.domain;
  }
  base.SendPJL_DOMAINNAME(nullptr);
}

TEST_F(PjlJobInfoTest, EmailNoticeAddress) {
  const std::u16string shortAddr = u"ops@example.test";
  const std::u16string longAddr = u"long.address@example.test";
  const struct {
    const char* what;
    ModelFields model;
    BYTE bPerUser, bFixed;
    const char* stored;  // null: no per-user value
    std::string expected;
    bool bStoredAfter;
  } cases[] = {
      {"per-user value", {}, 1, 0, "me@example.test", "me@example.test", true},
      {"per-user without value", {}, 1, 0, nullptr, "ops@example.test", false},
      {"fixed deletes the value", {}, 0, 1, "me@example.test", "ops@example.test", false},
      {"neither", {}, 0, 0, "me@example.test", "", true},
      {"long-address model", {.h194 = jitest::Generation(3), .h198 = 1u << 30, .wModelNumber = 54}, 0, 1, nullptr,
       "long.address@example.test", false},
      {"model 20 of generation 3", {.h194 = jitest::Generation(3), .h198 = 1u << 30, .wModelNumber = 20}, 0, 1, nullptr,
       "ops@example.test", false},
      {"quoted value", {}, 1, 0, "a\"@x.test", "", true},
      {"CR LF value", {}, 1, 0, "a@x\r\n@PJL RESET", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Model(c.model);
    SetupRecord().bJobEmail = 1;
    SetupRecord().bJobEmailOption = c.bPerUser;
    SetupRecord().bJobEmailPrompt = c.bFixed;
    PutWide(SetupRecord().wszJobEmail, 129, shortAddr);
    PutWide(SetupRecord().wszJobEmailExt, 257, longAddr);
    jitest::EraseUserValue(u"ZvJobEmailClient");
    if (c.stored) jitest::PutUserValue(u"ZvJobEmailClient", std::string(c.stored) + '\0');
    base.SendPJL_KJOBFINISHNOTICE(job.get());
    EXPECT_EQ(job->Take(), "@PJL SET KJOBFINISHNOTICE=\"" + c.expected + "\"\r\n");
    EXPECT_EQ(jitest::HasUserValue(u"ZvJobEmailClient"), c.bStoredAfter);
  }
  SetupRecord().bJobEmail = 0;
  base.SendPJL_KJOBFINISHNOTICE(job.get());
  EXPECT_EQ(job->Take(), "");
}

TEST_F(PjlJobInfoTest, EmailNoticeTooLongForItsLineGoesEmpty) {
  SetupRecord().bJobEmail = 1;
  SetupRecord().bJobEmailOption = 1;
  // The short line holds 143 bytes: 30 of frame, so 113 of address.
  for (const auto& [length, sent] : {std::pair{113u, true}, std::pair{114u, false}, std::pair{400u, false}}) {
    const std::string address = std::string(length - 10, 'a') + "@x.example";
    jitest::PutUserValue(u"ZvJobEmailClient", address + '\0');
    base.SendPJL_KJOBFINISHNOTICE(job.get());
    EXPECT_EQ(job->Take(), "@PJL SET KJOBFINISHNOTICE=\"" + (sent ? address : "") + "\"\r\n") << length;
  }
  Model(ModelFields{.h194 = jitest::Generation(3), .h198 = 1u << 30, .wModelNumber = 36});
  for (const auto& [length, sent] : {std::pair{241u, true}, std::pair{242u, false}}) {
    const std::string address = std::string(length - 10, 'b') + "@x.example";
    jitest::PutUserValue(u"ZvJobEmailClient", address + '\0');
    base.SendPJL_KJOBFINISHNOTICE(job.get());
    EXPECT_EQ(job->Take(), "@PJL SET KJOBFINISHNOTICE=\"" + (sent ? address : "") + "\"\r\n") << length;
  }
  // A stored value without its terminator is read within its size.
  jitest::PutUserValue(u"ZvJobEmailClient", "x@y");
  base.SendPJL_KJOBFINISHNOTICE(job.get());
  EXPECT_EQ(job->Take(), "@PJL SET KJOBFINISHNOTICE=\"x@y\"\r\n");
}

TEST_F(PjlJobInfoTest, SuspendLine) {
  base.SendPJL_KJOBSUSPENDMODE(job.get());
  SetupRecord().bJobEmail = 1;
  base.SendPJL_KJOBSUSPENDMODE(job.get());
  EXPECT_EQ(job->Take(), "");
  SetupRecord().bJobHold = 1;
  base.SendPJL_KJOBSUSPENDMODE(job.get());
  EXPECT_EQ(job->Take(), "@PJL SET KJOBSUSPENDMODE=ON \r\n");
  base.SendPJL_KJOBSUSPENDMODE(nullptr);
}

TEST_F(PjlJobInfoTest, PaperAndMediaTypeNames) {
  const struct {
    WORD code;
    SHORT units;
    const char* expected;
  } papers[] = {{1, 0, "LETTER"},         {9, 0, "A4"},         {4, 0, "CUSTOM"},       {31, 0, "YOUKEI_2"},
                {279, 0, "YOUKEI_2"},     {82, 0, "OUFUKU_HAGAKI"}, {91, 0, "YOUKEI_4"}, {37, 0, "ENVELOPE_MONARCH"},
                {292, 1, "_216_X_340"},   {292, 0, "_8_5_X_13_5"}, {540, 0, "YOUNAGA_3"}, {287, 0, "_16K"},
                {0xFFFF, 0, "CUSTOM"}};
  char name[CPDLInit::kEnumNameSize];
  for (const auto& p : papers) {
    SetupRecord().sUnits = p.units;
    ASSERT_TRUE(base.GetPaperEnumName(job.get(), p.code, name));
    EXPECT_STREQ(name, p.expected) << p.code;
  }
  EXPECT_FALSE(base.GetPaperEnumName(job.get(), 9, nullptr));

  const struct {
    WORD code;
    bool bUnspecifiedListed;
    const char* expected;
  } media[] = {{1, false, "PLAIN"},       {2, false, "TRANSPARENCY"}, {257, false, "BOND"},
               {265, false, "CARDSTOCK"}, {266, false, "CUSTOM1"},    {273, false, "CUSTOM8"},
               {274, false, "INDEXTABS"}, {275, true, "UNSPECIFIED"}, {275, false, "AUTO"},
               {285, false, "AUTO"},      {289, false, "HIGH_QUALITY"}, {290, false, "UNSPECIFIED"}};
  for (const auto& m : media) {
    Model(ModelFields{.h210 = m.bUnspecifiedListed ? 1u << 27 : 0u});
    ASSERT_TRUE(base.GetMediaTypeEnumName(job.get(), m.code, name));
    EXPECT_STREQ(name, m.expected) << m.code;
  }
  EXPECT_FALSE(base.GetMediaTypeEnumName(job.get(), 1, nullptr));
}

TEST_F(PjlJobInfoTest, ClientSwitchesAndVersion) {
  EXPECT_FALSE(base.IsJobAccountClient(job.get()));
  jitest::PutUserValue(u"ZvUseJobAccountClient", std::string("\0", 1));
  jitest::PutUserValue(u"ZvUseUserLoginClient", std::string("\0", 1));
  EXPECT_FALSE(base.IsJobAccountClient(job.get()));
  SetupRecord().sAdminFlags.dwFlags = 1u << 2;
  EXPECT_TRUE(base.IsJobAccountClient(job.get()));
  SetupRecord().sAdminFlags2.bUserLogin = 1;
  EXPECT_FALSE(base.IsUserLoginClient(job.get()));  // job accounting wins
  SetupRecord().sAdminFlags.dwFlags = 0;
  EXPECT_TRUE(base.IsUserLoginClient(job.get()));
  jitest::EraseUserValue(u"ZvUseUserLoginClient");
  EXPECT_FALSE(base.IsUserLoginClient(job.get()));

  for (const auto& [version, expected] : {std::pair{"6.1.7601", false}, std::pair{"6.2.9200", true},
                                          std::pair{"10.0.19045", true}, std::pair{"5.1.2600", false}}) {
    zv::settings::ScopedSetting os("OsVersion", version);
    EXPECT_EQ(CPDLInit::IsWin8OrLater() != 0, expected) << version;
  }
}
