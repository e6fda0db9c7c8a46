// With debug output on, the secrets of a PostScript-compatible job header
// and trailer (the job-manager access code, the user login and user box
// passwords, the box number and the job-process box) reach the job stream
// and never the debug output. A source file reads the debug switch once, so
// the job is written in a child process started with the switch on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "debug_switch_support.h"
#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "platform/debug.h"
#include "ps_doc_fixture.h"
#include "test_state_dir.h"

namespace {

constexpr char kChildEnv[] = "ZV_PS_DEBUG_SINK_CHILD";

bool InChild() { return std::getenv(kChildEnv) != nullptr; }

using pstest::Model;
using pstest::PsDocTest;

class PsDebugSinkChild : public PsDocTest {};

}  // namespace

TEST(PsDebugSink, JobSecretsStayOutOfTheDebugOutput) {
  if (InChild()) GTEST_SKIP() << "parent process only";
  zvtest::SetDebugSwitch(true);
  setenv(kChildEnv, "1", 1);
  const int status = zvtest::RunSelfInChild("PsDebugSinkChild.*");
  unsetenv(kChildEnv);
  zvtest::SetDebugSwitch(false);
  EXPECT_EQ(status, 0);
}

TEST_F(PsDebugSinkChild, HeaderAndTrailer) {
  if (!InChild()) GTEST_SKIP() << "runs in a child process";
  Model m;
  m.h190 = 1u << 12;  // job-manager codes
  m.h198 = 1u << 4;   // the finishing lines in the job header
  m.h206 = 1u << 30;  // user box
  Load(m);
  PRINTER_SETUP& setup = PrinterSetup();
  // Job-manager access code.
  setup.sAdminFlags.dwFlags |= 1u << 2;
  std::strcpy(setup.sAdminFlags.szManageCode, "73194");
  // User login with its password in stored form.
  setup.sAdminFlags2.bUserLogin = 1;
  std::strcpy(setup.sAdminFlags2.szUserID, "walrus");
  ASSERT_TRUE(WriteStoredPassword(setup.sAdminFlags2.szPassword, sizeof setup.sAdminFlags2.szPassword,
                                  "Login-Pass-61"));
  // User box 4711 with its password, and the job-process box.
  setup.dwOptionFlags |= 1u << 1;
  Main<DWORD>(offsetof(PDMAIN, dwJobRetention), (1u << 20) | 10);
  Main<WORD>(offsetof(PDMAIN, UserBox.wUserBoxMode), 1);
  Main<WORD>(offsetof(PDMAIN, UserBox.wBoxNumber), 4711);
  auto putBytes = [&](DWORD offset, const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) Main<char>(offset + static_cast<DWORD>(i), p[i]);
  };
  char boxPassword[17] = {};
  ASSERT_TRUE(WriteStoredPassword(boxPassword, sizeof boxPassword, "Box-Pass-29"));
  putBytes(854, boxPassword, sizeof boxPassword);
  Main<DWORD>(offsetof(PDMAIN, dwJobProcess), (1u << 30) | 2);  // private-data job process into a box
  putBytes(260, "Bx3308", 7);
  // Print management in the trailer, with its policy password.
  ASSERT_TRUE(WriteStoredPassword(setup.abVqpmPassword, sizeof setup.abVqpmPassword, "Policy-Pass-44"));
  setup.bInstallVqpm = 1;
  setup.bVqpm = 1;
  std::copy_n(u"pm.example", 11, setup.wServername);
  std::copy_n(u"9094", 5, setup.wPort);

  zv::debug::ScopedCapture capture;
  pdl->WriteJobHeader();
  setup.bVqpm = 0;  // the user login goes out only without print management
  pdl->WriteJobHeader();
  setup.bVqpm = 1;
  pdl->m_nPageNumber = 2;
  pdl->EmitPSTrailer();
  const std::string stream = job.Take();
  const std::vector<std::string> lines = capture.Take();

  EXPECT_FALSE(lines.empty()) << "debug output is on in the child";
  for (const char* secret : {"73194", "Login-Pass-61", "4711", "Box-Pass-29", "Bx3308", "Policy-Pass-44"}) {
    for (const std::string& line : lines) EXPECT_EQ(line.find(secret), std::string::npos) << secret << ": " << line;
  }
  // What the device is told (the policy password needs the policy module,
  // which this printer lacks).
  for (const char* secret : {"73194", "Login-Pass-61", "4711", "Box-Pass-29", "Bx3308"})
    EXPECT_NE(stream.find(secret), std::string::npos) << secret << " is not sent:\n" << stream;
}

namespace {

void PutUserValue(const char16_t* name, const std::string& bytes) {
  HKEY hKey = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel\\Sink Printer", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(hKey, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()),
                           static_cast<DWORD>(bytes.size())),
            ERROR_SUCCESS);
  RegCloseKey(hKey);
}

std::string StoredValue(const char* text, int width) {
  std::string bytes(static_cast<size_t>(width), '\0');
  EXPECT_TRUE(WriteStoredPassword(bytes.data(), width, text));
  return bytes;
}

}  // namespace

// The setup's accounting code, access codes and box password reach the job
// and never the debug output.
TEST_F(PsDebugSinkChild, SetupBlockSecrets) {
  if (!InChild()) GTEST_SKIP() << "runs in a child process";
  RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel");
  Model m;
  m.h214 = 1u << 31;  // access codes of up to 32 characters
  m.h194 = 2u << 5;   // a user-box model: class 2, model number 28
  m.h198 = 1u << 30;
  m.wModelNumber = 28;
  m.byBinFlag = 0;
  Load(m);
  job.data.name = u"Sink Printer";
  PRINTER_SETUP& setup = PrinterSetup();
  setup.sAdminFlags.dwFlags |= 1u << 2;
  PutUserValue(u"ZvUseJobAccountClient", "1");
  PutUserValue(u"ZvJobAccountClient", std::string("Acct-91\0", 8));
  PutUserValue(u"JobPPId", StoredValue("Acc-Code-77", 33));
  PutUserValue(u"ZvJobStorageAccessCode", std::string("Store-Code-35\0", 14));
  PutUserValue(u"ZvBoxNumber", std::string("\x0b\x00", 2));
  PutUserValue(u"ZvBoxPassword", StoredValue("Box-Pw-53", 260));

  zv::debug::ScopedCapture capture;
  std::string stream;
  auto header = [&] {
    pdl->m_nColorMode = 1;
    pdl->m_nPageNumber = 1;
    pdl->EmitPSHeader();
    stream += job.Take();
  };
  setup.dwOptionFlags = (1u << 1) | (1u << 5);
  Main<DWORD>(offsetof(PDMAIN, dwJobRetention), (1u << 20) | 3);  // private print, the remembered code
  header();
  Main<DWORD>(offsetof(PDMAIN, dwJobRetention), (1u << 20) | (1u << 21) | 2);  // job storage, the prompted code
  Main<WORD>(offsetof(PDMAIN, wPrintNotify), 4);
  header();
  setup.dwOptionFlags = (1u << 5) | (1u << 12);  // collate into the user box, prompted values
  Main<DWORD>(offsetof(PDMAIN, dwJobRetention), (1u << 20) | 10);
  Main<DWORD>(offsetof(PDMAIN, dwFlags), 1u << 7);
  Main<WORD>(offsetof(PDMAIN, UserBox.wUserBoxMode), 2);
  header();
  const std::vector<std::string> lines = capture.Take();
  RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel");

  EXPECT_FALSE(lines.empty()) << "debug output is on in the child";
  for (const char* secret : {"Acct-91", "Acc-Code-77", "Store-Code-35", "Box-Pw-53"}) {
    for (const std::string& line : lines) EXPECT_EQ(line.find(secret), std::string::npos) << secret << ": " << line;
    EXPECT_NE(stream.find(secret), std::string::npos) << secret << " is not sent:\n" << stream;
  }
  EXPECT_NE(stream.find("/Destination [0011] put"), std::string::npos) << stream;
  // The prompted box values: the sizes read and the box number (each line
  // after the sink's own prefix).
  const auto logged = [&](const std::string& text) {
    for (const std::string& line : lines)
      if (line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0) return true;
    return false;
  };
  EXPECT_TRUE(logged("CPdlTpdl::EmitPSHeader()USERBOXPROMPT - dwBoxNumberData = 2\n"));
  EXPECT_TRUE(logged("CPdlTpdl::EmitPSHeader()USERBOXPROMPT-wBoxNumber =11"));
}
