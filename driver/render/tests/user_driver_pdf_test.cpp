// Save to a PDF file at start of document: the port test, the default-file
// rule and the user's two answers taken into the job's setup copy.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "render/print_job.h"
#include "render/user_driver.h"
#include "user_driver_test_support.h"

namespace {

// Runs start of document against PDF answers kept in the registry, then checks the job's setup
// copy and what is left of the answers. A case fills the setup record, sets the printer's port
// under the machine key and puts the state and file values under the current user's key for the
// printer. Start() acts on them, so they must be in place before it. Afterwards the job's fields
// are compared and the remaining values looked up.
constexpr char16_t kUserKey[] = u"SOFTWARE\\Morvade Quel\\";

class UserDriverPdfTest : public utest::UserDriverTest {
 protected:
  void SetUp() override {
    UserDriverTest::SetUp();
    Model(0, 0);
  }
  void TearDown() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel");
    UserDriverTest::TearDown();
  }
  void SetPort(const std::u16string& port) {
    const std::u16string key = std::u16string(zv::spooler::kPrintersKey) + u"\\" + rtest::kPrinter;
    HKEY h = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_SET_VALUE, &h), ERROR_SUCCESS);
    // The size is in bytes and counts the terminator: "LPT1:" has 5 characters, so (5 + 1) * 2 =
    // 12 bytes are stored.
    ASSERT_EQ(RegSetValueExW(h, u"Port", 0, REG_SZ, reinterpret_cast<const BYTE*>(port.c_str()),
                             static_cast<DWORD>((port.size() + 1) * 2)),
              ERROR_SUCCESS);
    RegCloseKey(h);
  }
  static std::u16string UserKey(const std::u16string& printer) {
    std::u16string name = printer;
    // A backslash would split the name into nested registry keys, so a printer \\srv\p gets the
    // single key ,,srv,p.
    for (char16_t& c : name)
      if (c == u'\\') c = u',';
    return kUserKey + name;
  }
  static void PutUser(const std::u16string& printer, const char16_t* value, const std::vector<BYTE>& bytes) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, UserKey(printer).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &h, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(h, value, 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(h);
  }
  static bool HasUser(const std::u16string& printer, const char16_t* value) {
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, UserKey(printer).c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
    const bool has = RegQueryValueExW(h, value, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(h);
    return has;
  }
  static std::vector<BYTE> Wide(const std::u16string& s, bool terminated = true) {
    // An empty terminated string still gives two zero bytes, unlike an empty vector, so the cases
    // can store both kinds of empty answer.
    std::vector<BYTE> b((s.size() + (terminated ? 1 : 0)) * 2, 0);
    std::memcpy(b.data(), s.data(), s.size() * 2);
    return b;
  }
  // A setup record of the PDF output with the default folder.
  void PdfSetup(BYTE pdl = 7, WORD flags416 = 1, DWORD dw492 = 0, const char16_t* folder = u"C:\\Users\\Me\\PDF\\") {
    setup.bPdlId = pdl;
    setup.wPdfSaveToFile = flags416;
    setup.dwPdfSaveOptions = dw492;
    zv::StrCopy(setup.wszPdfFolder, 260, std::u16string_view(folder));
    // A recognisable old path lets a case tell a path left alone from one replaced or cleared.
    zv::StrCopy(setup.wszPdfFilePath, 260, std::u16string_view(u"C:\\before.pdf"));
    setup.wPdfFileState = 0x8000;  // a bit the answer does not touch
    StoreSetup();
  }
};

TEST_F(UserDriverPdfTest, TakesTheUsersAnswers) {
  struct Case {
    const char* what;
    BYTE pdl;
    std::u16string port;
    std::optional<std::vector<BYTE>> state;  // "ZvPDFFileState"
    // nullopt stores no value, while an empty vector stores one of zero length. The two differ:
    // with state 0, a missing value clears save-to-file and the path, but an empty one keeps
    // save-to-file on and gives C:\tmp.pdf.
    std::optional<std::vector<BYTE>> file;   // "ZvPDFFile"
    DWORD dw492;
    WORD flags416;                           // expected +416
    WORD state1916;                          // expected +1916
    std::u16string path;                     // expected +1396
    bool fileTaken;                          // "ZvPDFFile" read and deleted
    const char16_t* folder = u"C:\\Users\\Me\\PDF\\";
  } cases[] = {
      {"not the PDF output", 3, u"LPT1:", std::vector<BYTE>{1}, Wide(u"C:\\x.pdf"), 0, 1, 0x8000, u"C:\\before.pdf",
       false},
      {"the user's file", 7, u"LPT1:", std::vector<BYTE>{0}, Wide(u"C:\\out\\a.pdf"), 0, 1, 0x8000,
       u"C:\\out\\a.pdf", true},
      {"state bit set: no file read", 7, u"LPT1:", std::vector<BYTE>{0xFF}, Wide(u"C:\\a.pdf"), 0, 1, 0x8001,
       u"C:\\before.pdf", false},
      {"no state answer clears the state", 7, u"LPT1:", std::nullopt, Wide(u"C:\\a.pdf"), 0, 1, 0x8000,
       u"C:\\a.pdf", true},
      {"no file answer clears save-to-file", 7, u"LPT1:", std::vector<BYTE>{0}, std::nullopt, 0, 0, 0x8000, u"",
       false},
      {"empty answer", 7, u"LPT1:", std::vector<BYTE>{0}, std::vector<BYTE>{}, 0, 1, 0x8000, u"C:\\tmp.pdf", true},
      {"empty text answer", 7, u"LPT1:", std::vector<BYTE>{0}, Wide(u""), 0, 1, 0x8000, u"C:\\tmp.pdf", true},
      {"file name fixed (+492 bit 16)", 7, u"LPT1:", std::vector<BYTE>{0}, Wide(u"C:\\a.pdf"), 1u << 16, 1, 0x8000,
       u"C:\\before.pdf", false},
      {"a file port never reads the file", 7, u"FILE:", std::vector<BYTE>{0}, Wide(u"C:\\a.pdf"), 0, 1, 0x8000,
       u"C:\\before.pdf", false},
      {"the port writes the default file", 7, u"c:\\USERS\\me\\pdf\\ZvPdf.PDF", std::vector<BYTE>{0},
       Wide(u"C:\\a.pdf"), 0, 0, 0x8000, u"C:\\before.pdf", false},
      {"drive-relative port compared with its backslash", 7, u"C:ZVPDF.pdf", std::vector<BYTE>{0},
       Wide(u"C:\\a.pdf"), 0, 0, 0x8000, u"C:\\before.pdf", false, u"C:\\"},
      {"another drive-relative port", 7, u"C:other.pdf", std::vector<BYTE>{0}, Wide(u"C:\\a.pdf"), 0, 1, 0x8000,
       u"C:\\a.pdf", true, u"C:\\"},
      {"an unterminated path of 260 characters", 7, u"LPT1:", std::vector<BYTE>{0},
       Wide(std::u16string(260, u'p'), false), 0, 1, 0x8000, std::u16string(259, u'p'), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PdfSetup(c.pdl, 1, c.dw492, c.folder);
    SetPort(c.port);
    // Values a former case left unread, such as the file in the case with the state bit set, must
    // not pass for answers of this one.
    RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel");
    if (c.state) PutUser(rtest::kPrinter, u"ZvPDFFileState", *c.state);
    if (c.file) PutUser(rtest::kPrinter, u"ZvPDFFile", *c.file);
    CPrintJob* pJob = Start();
    ASSERT_NE(pJob, nullptr);
    const PRINTER_SETUP* s = JobSetup(pJob);
    EXPECT_EQ(s->wPdfSaveToFile, c.flags416);
    // Only bit 0 comes from the answer: 0xFF over the old 0x8000 gives 0x8001, and a missing
    // answer gives 0x8000.
    EXPECT_EQ(s->wPdfFileState, c.pdl == 7 ? c.state1916 : 0x8000);
    // The path field holds 260 characters with its terminator, so the unterminated answer of 260
    // is cut to 259.
    EXPECT_EQ(std::u16string(s->wszPdfFilePath), c.path);
    // For PDF output the state value is used up even where the file is not read, as with a FILE:
    // port or a fixed file name.
    if (c.pdl == 7) {
      EXPECT_FALSE(HasUser(rtest::kPrinter, u"ZvPDFFileState"));
    }
    EXPECT_EQ(HasUser(rtest::kPrinter, u"ZvPDFFile"), c.file && !c.fileTaken);
    driver.DiscardJob(pJob);
  }
}

TEST_F(UserDriverPdfTest, AnswersAreTakenOnce) {
  PdfSetup();
  PutUser(rtest::kPrinter, u"ZvPDFFileState", {1});
  CPrintJob* pJob = Start();
  ASSERT_NE(pJob, nullptr);
  EXPECT_EQ(JobSetup(pJob)->wPdfFileState & 1, 1);
  driver.DiscardJob(pJob);

  // The second document has no answer: the state and save-to-file go.
  pJob = Start();
  ASSERT_NE(pJob, nullptr);
  // Had the first start left the state value in the registry, this bit would be 1 again.
  EXPECT_EQ(JobSetup(pJob)->wPdfFileState & 1, 0);
  EXPECT_EQ(JobSetup(pJob)->wPdfSaveToFile & 1, 0);
  EXPECT_EQ(std::u16string(JobSetup(pJob)->wszPdfFilePath), u"");
  driver.DiscardJob(pJob);
}

}  // namespace
