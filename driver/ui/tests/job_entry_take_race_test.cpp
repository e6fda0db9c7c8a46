// The start of a document in another printing process takes the first entry
// of a per-user list while a job-time prompt in this process appends a new
// one through its own append: the child stops with the list loaded and its
// entry taken, before its save. Afterwards the list must hold the appended
// entry and not the taken one, for every kind of list. A take while another
// process holds the list takes nothing rather than an entry twice.
#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "framework/job_entry_lists.h"
#include "job_dialog_fixture.h"
#include "job_dialog_script.h"
#include "platform/strings.h"
#include "platform/testpoint.h"
#include "test_state_dir.h"
#include "ui/job_list_dialogs.h"
#include "ui/print_option.h"
#include "ui/start_document.h"

namespace {

using jobdlg_test::ClickButton;
using jobdlg_test::DialogScript;
using jobdlg_test::JobPrinterData;
using jobdlg_test::TypeInto;

constexpr char kKindEnv[] = "ZV_JOB_ENTRY_TAKE_CHILD";  // the child's list kind

// The entries of a stored list as texts, first to last; `read` gives the
// text of the entry under the cursor.
template <class List, class Read>
std::vector<std::string> Texts(CPrinterData& pd, bool (CPrinterData::*load)(List*), Read read) {
  List list;
  std::vector<std::string> out;
  if (!(pd.*load)(&list)) return out;
  list.Rewind();
  for (int i = 0; i < list.GetCount(); ++i, list.MoveNext()) out.push_back(read(list));
  return out;
}

std::string Narrow(const WCHAR* psz) { return zv::Utf16ToUtf8(std::u16string(psz)); }

// A code as the retention prompts leave it for the start of the document,
// where the printer data keeps such values.
void PutCode(CPrinterData& pd, LPCSTR pszName, const std::string& code) {
  const bool bUserFirst = !pd.IsLocalConnection() || pd.IsThisClient();
  const DWORD cb = static_cast<DWORD>(code.size());
  const bool bPut = bUserFirst ? pd.SetUserReg(pszName, code.data(), REG_BINARY, cb)
                               : pd.SetPrinterRegData(pszName, REG_BINARY, code.data(), cb);
  ASSERT_TRUE(bPut) << pszName;
}

struct Kind {
  const char* name;
  const char* values[3];  // the two stored entries, the appended one
  // Stores a list of the first two values.
  std::function<void(CPrinterData&, const Kind&)> seed;
  // The document start's take of the first entry.
  std::function<bool(CPrinterData&)> take;
  // The prompt's append of the third value.
  std::function<void(JobPrinterData&, HMODULE, const Kind&)> append;
  std::function<std::vector<std::string>(CPrinterData&)> stored;
};

template <class List>
bool TakeFirst(CPrinterData& pd) {
  List list;
  BYTE entry[List::kEntrySize] = {};
  return ConsumeJobEntry(&pd, &list, true, entry);
}

// The private-print and job-storage lists: the prompt leaves its code in
// pszCodeValue, the document start's hand-over appends it.
template <class List>
Kind CodeKind(Kind k, LPCSTR pszCodeValue, bool (CPrinterData::*load)(List*), bool (CPrinterData::*save)(List*),
              void (*append)(CPrinterData&)) {
  k.seed = [save](CPrinterData& pd, const Kind& kind) {
    List list;
    for (int i : {0, 1}) ASSERT_TRUE(list.AddTail(kind.values[i], 0));
    ASSERT_TRUE((pd.*save)(&list));
  };
  k.take = TakeFirst<List>;
  k.append = [pszCodeValue, append](JobPrinterData& pd, HMODULE, const Kind& kind) {
    PutCode(pd, pszCodeValue, kind.values[2]);
    append(pd);
  };
  k.stored = [load](CPrinterData& pd) {
    return Texts(pd, load, [](const List& l) {
      char sz[CJobCodeList::kLongSize + 1] = {};
      l.GetCurrentEntry(sz, sizeof sz, nullptr);
      return std::string(sz);
    });
  };
  return k;
}

const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds = {
      {"job accounting",
       {"A1", "A2", "A3"},
       [](CPrinterData& pd, const Kind& k) {
         CJobAccountingIDList list;
         for (int i : {0, 1}) ASSERT_TRUE(list.AddTail(zv::Utf8ToUtf16(k.values[i]).c_str()));
         ASSERT_TRUE(pd.SaveJobAccountingIDList(&list));
       },
       TakeFirst<CJobAccountingIDList>,
       [](JobPrinterData& pd, HMODULE, const Kind& k) {
         zv::ui::CPrintOption option;
         EXPECT_TRUE(option.AppendAccount(&pd, zv::Utf8ToUtf16(k.values[2]).c_str()));
       },
       [](CPrinterData& pd) {
         return Texts(pd, &CPrinterData::LoadJobAccountingIDList, [](const CJobAccountingIDList& l) {
           WCHAR sz[CJobAccountingIDList::kIdChars] = {};
           l.GetCurrentText(sz, CJobAccountingIDList::kIdChars);
           return Narrow(sz);
         });
       }},
      {"user login",
       {"ann", "ben", "cid"},
       [](CPrinterData& pd, const Kind& k) {
         CUserLoginList list;
         for (int i : {0, 1}) ASSERT_TRUE(list.AddTail(zv::Utf8ToUtf16(k.values[i]).c_str(), u"pw"));
         ASSERT_TRUE(pd.SaveUserLoginList(&list));
       },
       TakeFirst<CUserLoginList>,
       [](JobPrinterData& pd, HMODULE, const Kind& k) {
         zv::ui::CPrintOption option;
         EXPECT_TRUE(option.AppendLogin(&pd, zv::Utf8ToUtf16(k.values[2]).c_str(), u"pw"));
       },
       [](CPrinterData& pd) {
         return Texts(pd, &CPrinterData::LoadUserLoginList, [](const CUserLoginList& l) {
           WCHAR sz[64] = {};
           l.GetCurrentEntry(sz, 64, nullptr, 0);
           return Narrow(sz);
         });
       }},
      CodeKind<CPrivatePrintList>({"private print", {"1111", "2222", "3333"}, {}, {}, {}, {}}, "JobId",
                                  &CPrinterData::LoadPrivatePrintList, &CPrinterData::SavePrivatePrintList,
                                  zv::ui::SavePrivatePrintCode),
      CodeKind<CJobStorageList>({"job storage", {"4444", "5555", "6666"}, {}, {}, {}, {}}, "JobJSId",
                                &CPrinterData::LoadJobStorageList, &CPrinterData::SaveJobStorageList,
                                zv::ui::SaveJobStorageCode),
      {"e-mail",
       {"a@example.com", "b@example.com", "c@example.com"},
       [](CPrinterData& pd, const Kind& k) {
         CJobEmailList list;
         for (int i : {0, 1}) ASSERT_TRUE(list.AddTail(zv::Utf8ToUtf16(k.values[i]).c_str()));
         ASSERT_TRUE(pd.SaveJobEmailList(&list));
       },
       TakeFirst<CJobEmailList>,
       [](JobPrinterData& pd, HMODULE hCore, const Kind& k) {
         DialogScript script([&](HWND dlg) {
           TypeInto(dlg, 1033, zv::Utf8ToUtf16(k.values[2]));
           ClickButton(dlg, 1);
         });
         zv::ui::JobEmailListDlg dlg;
         EXPECT_EQ(dlg.Run(nullptr, hCore, &pd), 1);
       },
       [](CPrinterData& pd) {
         return Texts(pd, &CPrinterData::LoadJobEmailList, [](const CJobEmailList& l) {
           WCHAR sz[CJobEmailList::kLongChars] = {};
           l.GetCurrentText(sz, CJobEmailList::kLongChars);
           return Narrow(sz);
         });
       }},
      {"user box",
       {"11", "12", "13"},
       [](CPrinterData& pd, const Kind& k) {
         CUserBoxList list;
         for (int i : {0, 1})
           ASSERT_TRUE(list.AddTail(static_cast<WORD>(std::atoi(k.values[i])), "pw", 1));
         ASSERT_TRUE(pd.SaveUserBoxList(&list));
       },
       TakeFirst<CUserBoxList>,
       [](JobPrinterData& pd, HMODULE, const Kind& k) {
         ASSERT_TRUE(pd.SetCustomBoxInfo("CustomBoxNumber", static_cast<WORD>(std::atoi(k.values[2])), nullptr));
         ASSERT_TRUE(pd.SetCustomBoxInfo("CustomBoxPassword", 0, "pw"));
         zv::ui::SaveUserBoxLinkedListToReg(pd);
       },
       [](CPrinterData& pd) {
         return Texts(pd, &CPrinterData::LoadUserBoxList, [](const CUserBoxList& l) {
           WORD w = 0;
           l.GetCurrentEntry(&w, nullptr, 0, nullptr);
           return std::to_string(w);
         });
       }},
  };
  return kinds;
}

const Kind* FindKind(const std::string& name) {
  for (const Kind& k : Kinds())
    if (name == k.name) return &k;
  return nullptr;
}

class JobEntryTakeRace : public jobdlg_test::JobDialogTest {
 protected:
  void SetUp() override {
    JobDialogTest::SetUp();
    // A document start's DEVMODE, without a box of its own.
    pd.UseDevMode(mdtest::MakeDevMode(9));
    pd.jobs = 1;  // a job queued: no queue-empty reset
    point_ = zvtest::StateDir() + "/job-entry-take";
    for (const char* suffix : {".reached", ".go"}) std::filesystem::remove(point_ + suffix);
  }
  void TearDown() override {
    zv::testpoint::SetForTests(zv::testpoint::kStoreBusyWaiting, nullptr);
    Release();
    if (child_ > 0) Exit();
    JobDialogTest::TearDown();
  }

  // Starts the child that takes the first entry of the kind's list and
  // stops before its save; false when it never got there.
  bool StartTake(const Kind& k) {
    child_ = fork();
    if (child_ == 0) {
      setenv("ZV_TEST_STATE_INHERIT", "1", 1);
      setenv("ZV_TESTPOINT", (std::string(kJobEntryTakePoint) + "=pause:" + point_).c_str(), 1);
      setenv(kKindEnv, k.name, 1);
      unsetenv("GTEST_TOTAL_SHARDS");
      unsetenv("GTEST_SHARD_INDEX");
      execl("/proc/self/exe", "child", "--gtest_filter=JobEntryTakeRaceChild.TakesTheFirstEntry",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    if (child_ < 0) return false;
    // False when the child ended first, or after a minute, when it is
    // surely stuck.
    for (int i = 0; i < 6000; ++i) {
      if (std::filesystem::exists(point_ + ".reached")) return true;
      int status = 0;
      if (waitpid(child_, &status, WNOHANG) == child_) {
        child_ = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  void Release() {
    if (released_ || child_ <= 0) return;
    released_ = true;
    std::ofstream(point_ + ".go") << "go";
  }
  int Exit() {
    int status = 0;
    const pid_t pid = child_;
    child_ = -1;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  }

  std::string point_;
  pid_t child_ = -1;
  bool released_ = false;
};

TEST_F(JobEntryTakeRace, AnEntryAppendedWhileAnotherProcessTakesOneIsKept) {
  if (std::getenv(kKindEnv)) GTEST_SKIP();
  for (const Kind& k : Kinds()) {
    SCOPED_TRACE(k.name);
    k.seed(pd, k);
    released_ = false;
    ASSERT_TRUE(StartTake(k)) << "the child never reached its take";
    // Should the append have to wait for the child's transaction, the child
    // goes on; else it goes on after the append.
    zv::testpoint::SetForTests(zv::testpoint::kStoreBusyWaiting, [this] { Release(); });
    k.append(pd, s_core, k);
    zv::testpoint::SetForTests(zv::testpoint::kStoreBusyWaiting, nullptr);
    Release();
    EXPECT_EQ(Exit(), 0) << "the child's take failed";
    EXPECT_EQ(k.stored(pd), (std::vector<std::string>{k.values[1], k.values[2]}));
    for (const char* suffix : {".reached", ".go"}) std::filesystem::remove(point_ + suffix);
  }
}

// While the child holds the list taken, this process's own take cannot
// begin its transaction (no busy wait): it takes nothing and the list keeps
// what the child leaves.
TEST_F(JobEntryTakeRace, ATakeThatCannotHoldTheStoreTakesNothing) {
  if (std::getenv(kKindEnv)) GTEST_SKIP();
  const Kind& k = *FindKind("job accounting");
  k.seed(pd, k);
  ASSERT_TRUE(StartTake(k)) << "the child never reached its take";
  {
    zv::settings::ScopedSetting noWait("StoreBusyWait", "0");
    CJobAccountingIDList list;
    BYTE entry[CJobAccountingIDList::kEntrySize];
    std::memset(entry, 0xA5, sizeof entry);
    EXPECT_FALSE(ConsumeJobEntry(&pd, &list, true, entry));
    EXPECT_EQ(entry[0], 0) << "no entry is handed over";
    EXPECT_TRUE(list.IsEmpty());
  }
  Release();
  EXPECT_EQ(Exit(), 0) << "the child's take failed";
  EXPECT_EQ(k.stored(pd), std::vector<std::string>{k.values[1]}) << "the first entry is taken once";
}

// Runs in the child of the race above: the take of the first entry of the
// kind's list in the shared store.
class JobEntryTakeRaceChild : public ::testing::Test {
 protected:
  void SetUp() override { DLM_Initialize(); }
};

TEST_F(JobEntryTakeRaceChild, TakesTheFirstEntry) {
  const char* pszKind = std::getenv(kKindEnv);
  if (!pszKind) GTEST_SKIP() << "runs in the child of JobEntryTakeRace";
  const Kind* pKind = FindKind(pszKind);
  ASSERT_NE(pKind, nullptr) << pszKind;
  JobPrinterData pd;
  ASSERT_TRUE(pd.Setup(nullptr, jobdlg_test::kPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  pd.UseSetup();
  EXPECT_TRUE(pKind->take(pd));
}

}  // namespace
