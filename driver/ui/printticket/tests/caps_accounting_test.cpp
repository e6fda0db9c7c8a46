// Job accounting and user login in the capabilities: the features of the
// first build and the stored account and login lists of every request,
// judged per model; stored codes and passwords never reach the document.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../../../../framework/tests/model_flag_words_support.h"
#include "framework/user_id_list.h"
#include "caps_test_rig.h"
#include "print_capabilities.h"
#include "pt_test_support.h"
#include "pt_xml_handler.h"

using namespace pttest;

namespace {

// Bytes of one wide entry as Account lays it out: code at 0, description at 18, then 100 user-name
// slots of 256 bytes from 84. The slots end at 84 + 25600 = 25684, so 12 bytes follow the last
// one.
constexpr size_t kAccount = 25696;

using ListPrinterData = BasicCapsPrinterData<std::vector<BYTE>>;

// Copies the UTF-16 units without a terminator, two bytes each. The text ends properly only
// because the target bytes are already zero, and the caller must keep it inside its field, since
// nothing is checked here.
void PutWide(std::vector<BYTE>& v, size_t at, const std::u16string& s) { std::memcpy(&v[at], s.data(), s.size() * 2); }

// One stored account in the wide form: code, description, user names.
std::vector<BYTE> Account(const std::u16string& code, const std::u16string& description,
                          const std::vector<std::u16string>& users) {
  // Zero fill is what terminates each text and leaves unused user-name slots empty, so an account
  // with no users needs no further marking.
  std::vector<BYTE> e(kAccount, 0);
  PutWide(e, 0, code);
  PutWide(e, 18, description);
  // Names fill the slots from the front without gaps: the second name starts at byte 84 + 256 =
  // 340. A slot holds 128 UTF-16 units including the terminator, and the entry has room for 100
  // names.
  for (size_t i = 0; i < users.size(); ++i) PutWide(e, 84 + 256 * i, users[i]);
  return e;
}

// The model words these tests vary; whatever isn't set stays 0, meaning the bit or length is
// absent. The tests initialise it by position, so the order of the fields matters: AccountModel{0,
// 0x8000, 0x1, 0} sets h198 and h202.
struct AccountModel {
  DWORD h190 = 0, h198 = 0, h202 = 0, h206 = 0;
  WORD wExtUserLogin = 0, wMaxUserName = 0;
};

// Googletest makes a new fixture for each test, so pd and caps never carry over between tests.
// Cases looped inside one test do share pd, which is why such loops store or clear the values
// again and use a capabilities object of their own.
class CapsAccountingTest : public InstalledPrinterTest {
 protected:
  // Builds the small model first, then overwrites single words in its image, and hands the image
  // to pd last so that it already holds every change. Calling it again replaces the model but
  // leaves the stored values and the setup alone.
  void UseModel(const AccountModel& a) {
    Model m;
    m.Build(pd);
    mdtest::PutFlagWords(m.image, m.header, a);  // the account model's flag words over the small model's
    m.image.Put<WORD>(m.header + 258, a.wExtUserLogin);
    m.image.Put<WORD>(m.header + 298, a.wMaxUserName);
    pd.UseImage(m.image);
  }
  // Writes the second form's two values: the count and the entries laid end to end. The count is
  // passed separately and not taken from the vector, so a test can store one that disagrees with
  // the data.
  void StoreAccounts(const std::vector<std::vector<BYTE>>& accounts, DWORD count) {
    pd.SetDword("JtManageListCount", count);
    std::vector<BYTE>& v = pd.values["JtManageList2W"];
    v.clear();
    for (const auto& a : accounts) v.insert(v.end(), a.begin(), a.end());
  }
  // A request's copy, judged.
  ComPtr<IXMLDOMDocument2> Request() { return RequestCapabilities(caps, hPrinter, pd); }
  std::string Text(IXMLDOMDocument2* doc, const std::string& xpath) { return TextAt(doc, xpath); }

  ListPrinterData pd;
  IZvPrintCapabilities caps;
};

const std::string kRoot = "/psf:PrintCapabilities";
// Finds direct children of the root only; the nested list features need a further "/psf:Feature"
// step. The name is compared as plain text, so the document must use exactly the prefix ns0000 for
// it.
std::string Feature(const std::string& name) { return kRoot + "/psf:Feature[@name='ns0000:" + name + "']"; }
// The option name comes with its prefix, because one feature mixes psk: and ns0000: options.
std::string Opt(const std::string& feature, const std::string& option) {
  return feature + "/psf:Option[@name='" + option + "']";
}
// Path to the value of one property of a parameter definition, for example the MaxLength of
// JobAccountID. Both names are given without their prefixes.
std::string Def(const std::string& name, const std::string& prop) {
  return kRoot + "/psf:ParameterDef[@name='ns0000:" + name + "']/psf:Property[@name='psf:" + prop + "']/psf:Value";
}

// Expects the same document from either gate, with no list stored: the three modes that work
// without a list stay open and the three that rely on one do not.
TEST_F(CapsAccountingTest, AnEmptyAccountListLeavesTheListModesAtDeviceSettings) {
  // Either gate gives the feature: +202 mask 0x1 or +190 mask 0x1000.
  for (const AccountModel a : {AccountModel{0, 0, 0x1, 0}, AccountModel{0x1000, 0, 0, 0}}) {
    // A new object for each gate, so nothing kept from the first model can answer for the second.
    IZvPrintCapabilities fresh;
    UseModel(a);
    pd.values.clear();
    ComPtr<IXMLDOMDocument2> doc;
    {
      ASSERT_EQ(fresh.BuildPrintCapabilities(hPrinter, &pd, &doc, nullptr), S_OK);
      ZvPTXMLHandler xml;
      ASSERT_EQ(xml.SetDocument(doc.Get()), S_OK);
      doc->Release();
      EXPECT_EQ(fresh.UpdateOptionStates(&xml, &pd, nullptr), 0);
      xml.ReleaseRootElement();
      // The judge answers with its complaint, so an empty string is the pass.
      EXPECT_EQ(ptjudge::Judge(Xml(doc.Get())), "");
    }
    const std::string f = Feature("JobAccounting");
    // Six modes in this order, with their texts.
    const char* kOptions[] = {"psk:Off", "ns0000:UseSpecificID", "ns0000:PromptOnly", "ns0000:PromptAndValidate",
                              "ns0000:DisplayList", "ns0000:VerifyUsername"};
    const char* kTexts[] = {"T294", "T930", "T938", "T939", "T940", "T1785"};
    // Runs parallel to kOptions and kTexts by index; a mode added or moved must change in all
    // three.
    const char* kLevels[] = {"psk:None", "psk:None", "psk:None", "psk:DeviceSettings", "psk:DeviceSettings",
                             "psk:DeviceSettings"};
    // Must stop the test on a mismatch, since the loop below addresses the options by position.
    ASSERT_EQ(Count(doc.Get(), (f + "/psf:Option").c_str()), 6);
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(kOptions[i]);
      // XPath positions start at 1, hence i + 1.
      EXPECT_EQ(Text(doc.Get(), f + "/psf:Option[" + std::to_string(i + 1) + "]/@name"), kOptions[i]);
      EXPECT_EQ(Text(doc.Get(), Opt(f, kOptions[i]) + "/psf:Property[@name='psk:DisplayName']/psf:Value"), kTexts[i]);
      EXPECT_EQ(Text(doc.Get(), Opt(f, kOptions[i]) + "/@constrained"), kLevels[i]);
      // Off takes no account, so it has no reference; each of the other five refers once to the
      // same JobAccountID parameter.
      EXPECT_EQ(Count(doc.Get(), (Opt(f, kOptions[i]) +
                                  "/psf:ScoredProperty[@name='ns0000:AccountID']/psf:ParameterRef[@name='ns0000:JobAccountID']")
                                     .c_str()),
                i == 0 ? 0 : 1);
    }
    EXPECT_EQ(Text(doc.Get(), f + "/psf:Property[@name='psk:DisplayName']/psf:Value"), "T969");
    // With nothing stored the nested list feature is left out altogether, not written empty.
    EXPECT_EQ(Count(doc.Get(), (f + "/psf:Feature").c_str()), 0);
    // Seven digits, because this model lacks the 0x8000 bit in h198; the tests with that bit and a
    // stored list expect 8.
    EXPECT_EQ(Text(doc.Get(), Def("JobAccountID", "MaxLength")), "7");
    EXPECT_EQ(Text(doc.Get(), Def("JobAccountID", "DefaultValue")), "0");
    EXPECT_EQ(Text(doc.Get(), Def("JobAccountID", "MinLength")), "0");
    EXPECT_EQ(Text(doc.Get(), Def("JobAccountID", "Mandatory")), "psk:Conditional");
  }
}

TEST_F(CapsAccountingTest, TheSetupsModeIsKeptAfterTheListWasWritten) {
  // Accounting on, checked against the list (+21) without prompting: the
  // setup's mode is DisplayList, every other mode goes to DeviceSettings.
  // The list writer runs first: with no stored account it has already
  // raised DisplayList, and the later step does not lower it.
  struct Case {
    bool bList;
    const char* displayList;
  };
  for (const Case c : {Case{true, "psk:None"}, Case{false, "psk:DeviceSettings"}}) {
    SCOPED_TRACE(c.bList);
    IZvPrintCapabilities fresh;
    // The 0x8000 bit makes the reader take the second form, the one StoreAccounts writes. Without
    // it the stored list would not be seen and both cases would look alike.
    UseModel(AccountModel{0x1000, 0x8000, 0, 0});
    // Takes away the accounts stored by the first case; otherwise the case without a list would
    // still find them.
    pd.values.clear();
    if (c.bList) StoreAccounts({Account(u"1", u"a", {}), Account(u"2", u"b", {})}, 2);
    pd.setup.sAdminFlags.dwFlags = 0x4;
    pd.setup.sAdminFlags.bCodeList = 1;
    ComPtr<IXMLDOMDocument2> doc;
    ASSERT_EQ(fresh.BuildPrintCapabilities(hPrinter, &pd, &doc, nullptr), S_OK);
    ZvPTXMLHandler xml;
    ASSERT_EQ(xml.SetDocument(doc.Get()), S_OK);
    doc->Release();
    EXPECT_EQ(fresh.UpdateOptionStates(&xml, &pd, nullptr), 0);
    xml.ReleaseRootElement();
    EXPECT_EQ(ptjudge::Judge(Xml(doc.Get())), "");
    const std::string f = Feature("JobAccounting");
    EXPECT_EQ(Text(doc.Get(), Opt(f, "ns0000:DisplayList") + "/@constrained"), c.displayList);
    // These five are shut in both cases: a stored list does not reopen a mode that the setup has
    // not chosen.
    for (const char* o : {"psk:Off", "ns0000:UseSpecificID", "ns0000:PromptOnly", "ns0000:PromptAndValidate",
                          "ns0000:VerifyUsername"})
      EXPECT_EQ(Text(doc.Get(), Opt(f, o) + "/@constrained"), "psk:DeviceSettings") << o;
    // The stored accounts themselves stay open.
    if (c.bList) {
      // Two accounts are stored, so 0001 is the last one listed.
      EXPECT_EQ(Text(doc.Get(), f + "/psf:Feature/psf:Option[@name='ns0000:AccountID0001']/@constrained"), "psk:None");
    }
  }
}

TEST_F(CapsAccountingTest, NoAccountingOrLoginWithoutTheModelBits) {
  UseModel(AccountModel{});
  ComPtr<IXMLDOMDocument2> doc = Request();
  // Without a document the zero counts below would prove nothing.
  ASSERT_TRUE(doc);
  EXPECT_EQ(Count(doc.Get(), Feature("JobAccounting").c_str()), 0);
  EXPECT_EQ(Count(doc.Get(), Feature("JobUserLogin").c_str()), 0);
  EXPECT_EQ(Count(doc.Get(), (Feature("JobAccounting") + "/psf:Feature").c_str()), 0);
}

TEST_F(CapsAccountingTest, StoredAccountsBecomeTheListInStoredOrderWithoutTheirCodes) {
  UseModel(AccountModel{0, 0x8000, 0x1, 0});
  // The codes are eight digits long, which with the terminator fills the 18-byte code field
  // exactly. They are also distinctive enough to be searched for in the whole document at the end.
  StoreAccounts({Account(u"31415926", u"Sales", {u"alice", u"bob"}), Account(u"27182818", u"Lab", {})}, 2);
  ComPtr<IXMLDOMDocument2> doc = Request();
  ASSERT_TRUE(doc);
  const std::string list = Feature("JobAccounting") + "/psf:Feature[@name='ns0000:JobAccountIDList']";
  EXPECT_EQ(Text(doc.Get(), list + "/psf:Property[@name='psf:SelectionType']/psf:Value"), "psk:PickMany");
  EXPECT_EQ(Text(doc.Get(), list + "/psf:Property[@name='psk:DisplayName']/psf:Value"), "T921");
  ASSERT_EQ(Count(doc.Get(), (list + "/psf:Option").c_str()), 2);
  EXPECT_EQ(Text(doc.Get(), list + "/psf:Option[1]/@name"), "ns0000:AccountID0000");
  EXPECT_EQ(Text(doc.Get(), list + "/psf:Option[2]/@name"), "ns0000:AccountID0001");
  const std::string first = Opt(list, "ns0000:AccountID0000");
  EXPECT_EQ(Text(doc.Get(), first + "/@constrained"), "psk:None");
  EXPECT_EQ(Text(doc.Get(), first + "/psf:Property[@name='psk:DisplayName']/psf:Value"), "Sales");
  EXPECT_EQ(Text(doc.Get(), first + "/psf:ScoredProperty[@name='ns0000:Description']/psf:Value"), "Sales");
  // The AccountID property must not give the stored code as its value, even though the description
  // beside it is shown in clear.
  EXPECT_EQ(Text(doc.Get(), first + "/psf:ScoredProperty[@name='ns0000:AccountID']/psf:Value"), "");
  const std::string users = first + "/psf:ScoredProperty[@name='ns0000:UserName']";
  EXPECT_EQ(Text(doc.Get(), users + "/psf:ScoredProperty[@name='ns0000:UserName000']/psf:Value"), "alice");
  EXPECT_EQ(Text(doc.Get(), users + "/psf:ScoredProperty[@name='ns0000:UserName001']/psf:Value"), "bob");
  EXPECT_EQ(Count(doc.Get(), (users + "/psf:ScoredProperty").c_str()), 2);
  // The second account has no user name: an empty UserName.
  const std::string second = Opt(list, "ns0000:AccountID0001");
  EXPECT_EQ(Count(doc.Get(), (second + "/psf:ScoredProperty[@name='ns0000:UserName']").c_str()), 1);
  // Needed together with the count above: zero children alone would also hold if UserName were
  // missing.
  EXPECT_EQ(Count(doc.Get(), (second + "/psf:ScoredProperty[@name='ns0000:UserName']/*").c_str()), 0);
  // With a list every mode stays open, and the longer code form is allowed.
  EXPECT_EQ(Text(doc.Get(), Opt(Feature("JobAccounting"), "ns0000:DisplayList") + "/@constrained"), "psk:None");
  EXPECT_EQ(Text(doc.Get(), Def("JobAccountID", "MaxLength")), "8");
  // No stored code anywhere in the document.
  const std::string text = Xml(doc.Get());
  // Searches the serialised text rather than chosen nodes, so a code in any attribute or element
  // would be found.
  EXPECT_EQ(text.find("31415926"), std::string::npos);
  EXPECT_EQ(text.find("27182818"), std::string::npos);
}

// Goes past ten entries in both lists, where the hexadecimal numbering of the option and user
// names first differs from decimal.
TEST_F(CapsAccountingTest, TwentyAccountsAndAllHundredUserNames) {
  UseModel(AccountModel{0, 0x8000, 0x1, 0});
  std::vector<std::vector<BYTE>> accounts;
  std::vector<std::u16string> hundred;
  // One hundred names use every slot of an entry; the last, user99, starts at byte 84 + 256 * 99 =
  // 25428.
  for (int i = 0; i < 100; ++i) hundred.push_back(zv::Utf8ToUtf16("user" + std::to_string(i)));
  for (int i = 0; i < 20; ++i)
    accounts.push_back(Account(u"1", zv::Utf8ToUtf16("d" + std::to_string(i)), i == 0 ? hundred : std::vector<std::u16string>{}));
  StoreAccounts(accounts, 20);
  ComPtr<IXMLDOMDocument2> doc = Request();
  ASSERT_TRUE(doc);
  const std::string list = Feature("JobAccounting") + "/psf:Feature[@name='ns0000:JobAccountIDList']";
  EXPECT_EQ(Count(doc.Get(), (list + "/psf:Option").c_str()), 20);
  // The number is hexadecimal: 0x13 is 19, the twentieth account, so its description is d19 and
  // not d13.
  EXPECT_EQ(Text(doc.Get(), Opt(list, "ns0000:AccountID0013") + "/psf:Property[@name='psk:DisplayName']/psf:Value"),
            "d19");
  const std::string users = Opt(list, "ns0000:AccountID0000") + "/psf:ScoredProperty[@name='ns0000:UserName']";
  EXPECT_EQ(Count(doc.Get(), (users + "/psf:ScoredProperty").c_str()), 100);
  // 0x63 is 99, the last user name; below, 0x00A is 10. User names have three digits where
  // accounts have four.
  EXPECT_EQ(Text(doc.Get(), users + "/psf:ScoredProperty[@name='ns0000:UserName063']/psf:Value"), "user99");
  EXPECT_EQ(Text(doc.Get(), users + "/psf:ScoredProperty[@name='ns0000:UserName00A']/psf:Value"), "user10");
}

TEST_F(CapsAccountingTest, OnlyWholeStoredEntriesWithinTheCountAreListed) {
  struct Case {
    DWORD count;
    size_t bytes;  // of the stored value
    LONG listed;
  };
  // The number listed is the smaller of the count and the whole entries in the value. 51492 bytes
  // hold two whole entries though 5 are claimed; three whole entries with a count of 1 give one;
  // 25695 bytes are one short of an entry and give none.
  for (const Case c : {Case{5, 2 * kAccount + 100, 2}, Case{1, 3 * kAccount, 1}, Case{3, kAccount - 1, 0}}) {
    SCOPED_TRACE(c.count);
    IZvPrintCapabilities fresh;
    UseModel(AccountModel{0, 0x8000, 0x1, 0});
    StoreAccounts({Account(u"1", u"a", {}), Account(u"2", u"b", {}), Account(u"3", u"c", {})}, c.count);
    // Has to follow StoreAccounts, which always writes three whole entries here; this cuts the
    // value to the case's length.
    pd.values["JtManageList2W"].resize(c.bytes);
    ComPtr<IXMLDOMDocument2> doc;
    ASSERT_EQ(fresh.BuildPrintCapabilities(hPrinter, &pd, &doc, nullptr), S_OK);
    ZvPTXMLHandler xml;
    ASSERT_EQ(xml.SetDocument(doc.Get()), S_OK);
    doc->Release();
    fresh.UpdateOptionStates(&xml, &pd, nullptr);
    xml.ReleaseRootElement();
    EXPECT_EQ(ptjudge::Judge(Xml(doc.Get())), "");
    EXPECT_EQ(Count(doc.Get(), (Feature("JobAccounting") + "/psf:Feature/psf:Option").c_str()), c.listed);
  }
}

TEST_F(CapsAccountingTest, TheAccountReaderCountsTheWholeEntriesStored) {
  UseModel(AccountModel{0, 0x8000, 0x1, 0});
  StoreAccounts({Account(u"1", u"a", {}), Account(u"2", u"b", {})}, 5);
  pd.values["JtManageList2W"].resize(2 * kAccount + 7);
  DWORD count = 0;
  // A null buffer asks for the count only. The stored count says 5, but 51399 bytes hold just two
  // whole entries, and the 7 bytes left over don't count.
  ASSERT_EQ(caps.ReadManageList2(&pd, &count, nullptr, nullptr), 0);
  EXPECT_EQ(count, 2u);
  // The first form's reader refuses a model of the second form.
  EXPECT_EQ(caps.ReadManageList(&pd, &count, nullptr, nullptr), 1);
  // A room of one gets one entry, and nothing past it.
  std::vector<BYTE> out(kAccount + 16, 0xEE);
  // The count works both ways when a buffer is given: the entries there is room for on the way in,
  // the entries written on the way out.
  count = 1;
  DWORD needed = 0;
  ASSERT_EQ(caps.ReadManageList2(&pd, &count, out.data(), &needed), 0);
  EXPECT_EQ(count, 1u);
  // The size is in bytes, for the one entry handed out and not for the two stored.
  EXPECT_EQ(needed, kAccount);
  // Byte 18 starts the description, and the low byte of a UTF-16 'a' comes first.
  EXPECT_EQ(out[18], 'a');
  EXPECT_EQ(out[kAccount], 0xEE);
  // 1200 stored codes count as 1000 (here: as many as the value holds).
  pd.SetDword("JtManageListCount", 1200);
  // The count still holds 1 from the call before, yet 2 comes back: without a buffer the incoming
  // count sets no limit.
  ASSERT_EQ(caps.ReadManageList2(&pd, &count, nullptr, nullptr), 0);
  EXPECT_EQ(count, 2u);
}

TEST_F(CapsAccountingTest, TheNarrowFirstFormIsReadAsWideEntries) {
  // Without the 0x8000 bit in h198 the list is read from JtManageListA, so the value is put
  // together here and not by StoreAccounts.
  UseModel(AccountModel{0, 0, 0x1, 0});
  pd.SetDword("JtManageListCount", 1);
  // One narrow entry takes 56 bytes, with the code at 0 and the description at 9, half the wide
  // form's offset of 18. The zero fill ends both texts.
  std::vector<BYTE> narrow(56, 0);
  std::memcpy(&narrow[0], "97531", 5);
  std::memcpy(&narrow[9], "Office", 6);
  pd.values["JtManageListA"] = narrow;
  ComPtr<IXMLDOMDocument2> doc = Request();
  ASSERT_TRUE(doc);
  const std::string option =
      Feature("JobAccounting") + "/psf:Feature[@name='ns0000:JobAccountIDList']/psf:Option[@name='ns0000:AccountID0000']";
  EXPECT_EQ(Text(doc.Get(), option + "/psf:ScoredProperty[@name='ns0000:Description']/psf:Value"), "Office");
  EXPECT_EQ(Xml(doc.Get()).find("97531"), std::string::npos);
}

TEST_F(CapsAccountingTest, LoginIdLengthsFollowTheModel) {
  struct Case {
    WORD wMaxUserName, wExtUserLogin;
    const char* id;
    const char* password;
  };
  // The ID length is wMaxUserName when that isn't 0, otherwise 64 with wExtUserLogin and 16
  // without. The password length depends on wExtUserLogin alone, so 32/0 gives 32 and 16 while
  // 32/1 gives 32 and 64.
  for (const Case c : {Case{0, 0, "16", "16"}, Case{0, 1, "64", "64"}, Case{32, 0, "32", "16"}, Case{32, 1, "32", "64"}}) {
    SCOPED_TRACE(std::to_string(c.wMaxUserName) + "/" + std::to_string(c.wExtUserLogin));
    IZvPrintCapabilities fresh;
    // The 0x800000 bit in h206 is what gives the model the login feature; the two lengths are set
    // by name below.
    AccountModel a{0, 0, 0, 0x800000};
    a.wExtUserLogin = c.wExtUserLogin;
    a.wMaxUserName = c.wMaxUserName;
    UseModel(a);
    ComPtr<IXMLDOMDocument2> doc;
    ASSERT_EQ(fresh.BuildPrintCapabilities(hPrinter, &pd, &doc, nullptr), S_OK);
    EXPECT_EQ(Text(doc.Get(), Def("JobUserLoginID", "MaxLength")), c.id);
    EXPECT_EQ(Text(doc.Get(), Def("JobUserLoginPassword", "MaxLength")), c.password);
    EXPECT_EQ(Text(doc.Get(), Def("JobUserLoginPassword", "DefaultValue")), "0");
  }
}

TEST_F(CapsAccountingTest, AnEmptyLoginListLeavesTheListModesAtDeviceSettings) {
  UseModel(AccountModel{0, 0, 0, 0x800000});
  ComPtr<IXMLDOMDocument2> doc = Request();
  ASSERT_TRUE(doc);
  const std::string f = Feature("JobUserLogin");
  const char* kOptions[] = {"psk:Off", "ns0000:UseSpecificUserID", "ns0000:PromptOnly", "ns0000:PromptAndValidate",
                            "ns0000:VerifyUsername"};
  // Parallel to kOptions. There are five modes here, one fewer than in accounting, which also has
  // DisplayList.
  const char* kLevels[] = {"psk:None", "psk:None", "psk:None", "psk:DeviceSettings", "psk:DeviceSettings"};
  ASSERT_EQ(Count(doc.Get(), (f + "/psf:Option").c_str()), 5);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(kOptions[i]);
    EXPECT_EQ(Text(doc.Get(), f + "/psf:Option[" + std::to_string(i + 1) + "]/@name"), kOptions[i]);
    EXPECT_EQ(Text(doc.Get(), Opt(f, kOptions[i]) + "/@constrained"), kLevels[i]);
    // Two references for each mode but Off, where an accounting mode has one: a login takes both
    // an ID and a password.
    EXPECT_EQ(Count(doc.Get(), (Opt(f, kOptions[i]) + "/psf:ScoredProperty/psf:ParameterRef").c_str()), i == 0 ? 0 : 2);
  }
  EXPECT_EQ(Text(doc.Get(), f + "/psf:Property[@name='psk:DisplayName']/psf:Value"), "T3412");
  EXPECT_EQ(Count(doc.Get(), (f + "/psf:Feature").c_str()), 0);
}

TEST_F(CapsAccountingTest, StoredLoginsAreListedWithoutTheirPasswords) {
  UseModel(AccountModel{0, 0, 0, 0x800000});
  CUserIDList list;
  UserIDEntry e{};
  std::strcpy(e.szUserID, "jdoe");
  std::strcpy(reinterpret_cast<char*>(e.szPassword), "Secr3tPw");
  std::strcpy(e.szUserName, "John");
  ASSERT_TRUE(list.AddEntry(&e));
  // The same struct is filled again for the second login. The first must still read jdoe below, so
  // the list may not go on pointing at the caller's entry.
  std::strcpy(e.szUserID, "zed");
  std::strcpy(reinterpret_cast<char*>(e.szPassword), "0therPw");
  // Quotes and angle brackets must be escaped in the XML and come back unchanged when read through
  // the DOM.
  std::strcpy(e.szUserName, "Zed \"Z\" <Q>");
  ASSERT_TRUE(list.AddEntry(&e));
  std::vector<CUserIDList::StoredValue> stored;
  // The list class produces its own stored form, possibly in several named values, so this test
  // depends on no byte layout, unlike the accounts laid out by hand above.
  ASSERT_TRUE(list.BuildStoredValues(&stored));
  for (const auto& v : stored) pd.values[v.name] = v.data;
  ComPtr<IXMLDOMDocument2> doc = Request();
  ASSERT_TRUE(doc);
  const std::string ids = Feature("JobUserLogin") + "/psf:Feature[@name='ns0000:JobUserIDList']";
  EXPECT_EQ(Text(doc.Get(), ids + "/psf:Property[@name='psk:DisplayName']/psf:Value"), "T3401");
  ASSERT_EQ(Count(doc.Get(), (ids + "/psf:Option").c_str()), 2);
  const std::string first = Opt(ids, "ns0000:UserID0000");
  EXPECT_EQ(Text(doc.Get(), first + "/psf:Property[@name='psk:DisplayName']/psf:Value"), "jdoe");
  EXPECT_EQ(Text(doc.Get(), first + "/psf:ScoredProperty[@name='ns0000:UserID']/psf:Value"), "jdoe");
  EXPECT_EQ(Text(doc.Get(), first + "/psf:ScoredProperty[@name='ns0000:UserName']/psf:Value"), "John");
  EXPECT_EQ(Text(doc.Get(), Opt(ids, "ns0000:UserID0001") + "/psf:ScoredProperty[@name='ns0000:UserName']/psf:Value"),
            "Zed \"Z\" <Q>");
  // With a list the list modes stay open.
  EXPECT_EQ(Text(doc.Get(), Opt(Feature("JobUserLogin"), "ns0000:VerifyUsername") + "/@constrained"), "psk:None");
  const std::string text = Xml(doc.Get());
  EXPECT_EQ(text.find("Secr3tPw"), std::string::npos);
  EXPECT_EQ(text.find("0therPw"), std::string::npos);
}

TEST_F(CapsAccountingTest, TheLoginReaderHandsOutNoPassword) {
  UseModel(AccountModel{0, 0, 0, 0x800000});
  CUserIDList list;
  UserIDEntry e{};
  std::strcpy(e.szUserID, "u1");
  std::strcpy(reinterpret_cast<char*>(e.szPassword), "pw");
  std::strcpy(e.szUserName, "User One");
  ASSERT_TRUE(list.AddEntry(&e));
  std::vector<CUserIDList::StoredValue> stored;
  ASSERT_TRUE(list.BuildStoredValues(&stored));
  for (const auto& v : stored) pd.values[v.name] = v.data;
  DWORD count = 0;
  ASSERT_EQ(caps.ReadManageUserIDList(&pd, &count, nullptr), 0);
  ASSERT_EQ(count, 1u);
  // Room for two entries while the count offers only one; the second half shows whether the reader
  // keeps to the count.
  std::vector<BYTE> out(2 * IZvPrintCapabilities::kLoginEntrySize, 0xEE);
  count = 1;
  ASSERT_EQ(caps.ReadManageUserIDList(&pd, &count, out.data()), 0);
  EXPECT_EQ(count, 1u);
  EXPECT_STREQ(reinterpret_cast<const char*>(&out[0]), "u1");
  // The user name starts at byte 387, directly after the 65 bytes checked below.
  EXPECT_STREQ(reinterpret_cast<const char*>(&out[387]), "User One");
  // The buffer was filled with 0xEE, so zeros here mean the reader cleared the password field
  // itself and didn't merely skip it.
  for (size_t i = 322; i < 387; ++i) EXPECT_EQ(out[i], 0) << i;
  // Nothing past the room given.
  EXPECT_EQ(out[IZvPrintCapabilities::kLoginEntrySize], 0xEE);
  pd.values.clear();
  // With no login stored the reader answers 1 and not 0 with an empty count, so a caller has to
  // look at the result before using the count.
  EXPECT_EQ(caps.ReadManageUserIDList(&pd, &count, nullptr), 1);
}

}  // namespace
