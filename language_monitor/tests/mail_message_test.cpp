// Records of the outside tools' protocol and the device id's command set.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mail_message.h"
#include "monitor.h"

namespace {

// Builds protocol records byte by byte, low byte first, and checks how CMailMessage reads them,
// then checks the records that class builds itself. Two layouts occur: form B has its length at
// byte 4 and payload from byte 8, form A a zero word at byte 4, the length at byte 8 and payload
// from byte 12. The helpers write whatever length they are given, so a test can make a record that
// lies about its size. Received does the parsing, and the tests share no state.
void PutU32(std::vector<BYTE>& v, DWORD x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<BYTE>(x >> (8 * i)));
}
void PutText(std::vector<BYTE>& v, const std::u16string& s) {
  for (char16_t c : s) {
    v.push_back(static_cast<BYTE>(c));
    v.push_back(static_cast<BYTE>(c >> 8));
  }
  v.push_back(0);
  v.push_back(0);
}

std::vector<BYTE> OpenRecord(const std::u16string& port, const std::u16string& reply, const std::u16string& printer) {
  std::vector<BYTE> v;
  PutU32(v, typeOpen);
  PutU32(v, static_cast<DWORD>(port.size() * 2 + 2));
  PutText(v, port);
  PutU32(v, static_cast<DWORD>(reply.size() * 2 + 2));
  PutText(v, reply);
  PutU32(v, static_cast<DWORD>(printer.size() * 2 + 2));
  PutText(v, printer);
  return v;
}

// The length word is separate from the payload so that it can disagree with it.
std::vector<BYTE> FormB(DWORD type, const std::string& payload, DWORD lengthWord) {
  std::vector<BYTE> v;
  PutU32(v, type);
  PutU32(v, lengthWord);
  v.insert(v.end(), payload.begin(), payload.end());
  return v;
}
std::vector<BYTE> FormA(DWORD type, const std::string& payload, DWORD lengthWord) {
  std::vector<BYTE> v;
  PutU32(v, type);
  PutU32(v, 0);
  PutU32(v, lengthWord);
  v.insert(v.end(), payload.begin(), payload.end());
  return v;
}

// A message parsed from the bytes, with room for them.
struct Received {
  CMailMessage msg;
  // The buffer has at least 16 bytes, even for an empty message, but Parse is told the true count.
  // The own flag says whether the sender is this process.
  explicit Received(const std::vector<BYTE>& bytes, bool own = false)
      : msg(static_cast<DWORD>(bytes.size() < 16 ? 16 : bytes.size())) {
    if (!bytes.empty()) std::memcpy(msg.Buffer(), bytes.data(), bytes.size());
    msg.Parse(static_cast<DWORD>(bytes.size()), own);
  }
};

TEST(MailMessage, OpenRecordViewsAndChecks) {
  auto rec = OpenRecord(u"IP_127.0.0.1", u"client\\reply1", u"Demo Printer");
  Received r(rec);
  ASSERT_EQ(r.msg.Type(), typeOpen);
  ASSERT_TRUE(r.msg.OpenValid());
  EXPECT_EQ(std::u16string(r.msg.PortName()), u"IP_127.0.0.1");
  EXPECT_EQ(std::u16string(r.msg.ReplySlot()), u"client\\reply1");
  EXPECT_EQ(std::u16string(r.msg.PrinterName()), u"Demo Printer");
  EXPECT_EQ(r.msg.GetLength(), rec.size());

  struct Bad {
    const char* name;
    std::vector<BYTE> bytes;
  };
  std::vector<Bad> bad;
  auto cut = rec;
  // Drops the printer name's zero: its length word still says 26, but only 24 bytes are left.
  cut.resize(rec.size() - 2);
  bad.push_back({"printer name runs past the bytes", cut});
  auto unterminated = rec;
  // The port text starts at byte 8 and its 12 characters take 24 bytes, so this hits the low byte
  // of the zero.
  unterminated[8 + 24] = 'X';  // the port name's zero
  bad.push_back({"port name without its zero", unterminated});
  auto huge = rec;
  // With a length of 0xFFFFFFFF, 8 plus the length comes to 7 in 32 bits, which would pass a plain
  // end check.
  huge[4] = 0xFF;
  huge[5] = 0xFF;
  huge[6] = 0xFF;
  huge[7] = 0xFF;
  bad.push_back({"port length wraps", huge});
  auto odd = OpenRecord(u"A", u"r", u"p");
  // The true length is 4; 3 would split a two-byte character.
  odd[4] = 3;
  bad.push_back({"odd text length", odd});
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    Received x(b.bytes);
    // A damaged record keeps its type, but its texts are withheld.
    EXPECT_EQ(x.msg.Type(), typeOpen);
    EXPECT_FALSE(x.msg.OpenValid());
    EXPECT_EQ(x.msg.PortName(), nullptr);
  }
}

TEST(MailMessage, ReplySlotNameChecks) {
  struct Case {
    std::u16string name;
    bool ok;
  };
  // The longest name accepted has 233 characters. Empty parts, "..", colons and forward slashes
  // are refused, and so is the server's own folder in either letter case; "langmonitorx" passes
  // because only the whole part counts.
  const std::vector<Case> cases = {
      {u"client\\reply1", true},
      {u"a", true},
      {std::u16string(233, u'a'), true},
      {std::u16string(234, u'a'), false},
      {u"..\\langmonitor\\rx", false},
      {u"client\\..\\x", false},
      {u"client\\\\x", false},
      {u"langmonitor\\rx", false},
      {u"LangMonitor\\00001234", false},
      {u"langmonitorx", true},
      {u"c:\\x", false},
      {u"a/b", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    // The length argument is in bytes with the zero, so 233 characters are passed as 468.
    EXPECT_EQ(IsAcceptableReplySlotName(c.name.c_str(), static_cast<DWORD>(c.name.size() * 2 + 2)), c.ok);
  }
}

TEST(MailMessage, BuiltRecordsAndLengths) {
  CMailMessage m;
  m.Build(typeEndAll, nullptr, nullptr);
  EXPECT_EQ(m.GetLength(), 12u);
  EXPECT_EQ(std::vector<BYTE>(m.Buffer(), m.Buffer() + 12), (std::vector<BYTE>{10, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0}));
  m.Build(typeClose, nullptr, nullptr);
  EXPECT_EQ(m.GetLength(), 12u);
  EXPECT_EQ(m.Buffer()[0], 4);
  m.Build(typeOpenReply, nullptr, u"abc");
  // Twelve bytes of header, then three characters and a zero at two bytes each.
  EXPECT_EQ(m.GetLength(), 20u);
  m.SetStatus(170);
  EXPECT_EQ(m.Status(), 170u);
  m.Build(typeOpenReply, nullptr, nullptr);
  // Without a name the text is just its two-byte zero.
  EXPECT_EQ(m.GetLength(), 14u);
  DWORD n = 5;
  m.Build(typePostHost, &n, "hello");
  // Header 12 plus payload 5; unlike the name above, a payload gets no terminating zero.
  EXPECT_EQ(m.GetLength(), 17u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.Payload()), m.PayloadLength()), "hello");
  m.Build(typePnpId, nullptr, nullptr);
  EXPECT_EQ(m.GetLength(), 12u);
  // An unknown type leaves the message without a buffer, not with the previous record.
  m.Build(99, nullptr, nullptr);
  EXPECT_EQ(m.Buffer(), nullptr);
  EXPECT_EQ(m.GetLength(), 0u);
}

TEST(MailMessage, ParseTypesAndGuards) {
  {
    Received r({});
    EXPECT_EQ(r.msg.Type(), typeIdle);
  }
  {
    // The bytes 10 27 00 00 are 0x2710, or 10000. The explicit size 4 is needed because the
    // literal contains zeros.
    std::vector<BYTE> v = FormA(typeLifeTick, std::string("\x10\x27\x00\x00", 4), 4);
    Received r(v);
    DWORD tick = 0;
    ASSERT_TRUE(r.msg.GetLifeTick(&tick));
    EXPECT_EQ(tick, 10000u);
  }
  // Here the length word matches the payload, yet a tick must be exactly 4 bytes.
  for (DWORD len : {0u, 2u, 8u}) {
    std::string payload(len, '\x01');
    Received r(FormA(typeLifeTick, payload, len));
    DWORD tick = 0;
    EXPECT_FALSE(r.msg.GetLifeTick(&tick)) << len;
  }
  {
    std::vector<BYTE> v;
    PutU32(v, typeActivate);
    PutU32(v, 1);
    // Writes 11, 22 up to 88, so a wrong byte order or offset would show in the handle.
    for (int i = 0; i < 8; ++i) v.push_back(static_cast<BYTE>(0x11 * (i + 1)));
    Received r(v);
    EXPECT_EQ(r.msg.ActivateValue(), 1u);
    EXPECT_EQ(r.msg.SessionHandle(), 0x8877665544332211ull);
  }
  {
    // A posting whose length word claims more than was received.
    Received r(FormB(typePostPrinter, "@PJL USTATUS DEVICE=ON\r\n", 5000));
    // A false length makes the payload empty; it is not cut down to the 24 bytes received.
    EXPECT_EQ(r.msg.PayloadLength(), 0u);
    EXPECT_EQ(r.msg.GetDeviceStatusRequest(), 0);
    EXPECT_EQ(r.msg.GetLength(), 0u);
  }
}

TEST(MailMessage, ShutdownTextCountsOnlyFromOwnProcess) {
  std::vector<BYTE> v;
  PutText(v, u"!shutdown!");
  ASSERT_EQ(v.size(), 22u);
  EXPECT_TRUE(Received(v, true).msg.IsShutdownRequest());
  EXPECT_FALSE(Received(v, false).msg.IsShutdownRequest());
  // One byte short of the full 22 is already too little.
  std::vector<BYTE> shortOne(v.begin(), v.begin() + 21);
  EXPECT_FALSE(Received(shortOne, true).msg.IsShutdownRequest());
}

TEST(MailMessage, DeviceStatusRequest) {
  struct Case {
    DWORD type;
    std::string payload;
    int expected;
  };
  // -1 is device status off, 1 on, 2 another USTATUS command and 0 none. Matching is
  // case-sensitive, and only records bound for the printer count.
  const std::vector<Case> cases = {
      {typePostPrinter, "\x1b%-12345X@PJL USTATUS DEVICE=OFF\r\n", -1},
      {typePostPrinter, "@PJL USTATUS DEVICE=ON\r\n", 1},
      {typePostPrinter, "@PJL USTATUS JOB=ON\r\n", 2},
      {typePostPrinter, "@PJL INFO STATUS\r\n", 0},
      {typePostPrinter, "@PJL ustatus device=on\r\n", 0},
      {typePostHost, "@PJL USTATUS DEVICE=ON\r\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    auto bytes = c.type == typePostPrinter ? FormB(c.type, c.payload, static_cast<DWORD>(c.payload.size()))
                                           : FormA(c.type, c.payload, static_cast<DWORD>(c.payload.size()));
    EXPECT_EQ(Received(bytes).msg.GetDeviceStatusRequest(), c.expected);
  }
  // The search never looks past the payload's own length.
  std::string p = "@PJL USTATUS DEVICE=ON\r\n";
  // Fourteen bytes end after "@PJL USTATUS D", so this reads as some USTATUS command (2), not as
  // DEVICE=ON (1).
  EXPECT_EQ(Received(FormB(typePostPrinter, p, 14)).msg.GetDeviceStatusRequest(), 2);
}

TEST(MailMessage, ScanEchoFlags) {
  struct Case {
    const char* name;
    std::string payload;
    DWORD flags;
  };
  // A begin and an end together give 3, and a command between them adds 4. A repeated or malformed
  // echo gives 0x100 alone, and 8 is a USTATUS outside any echo. A command starting 13 bytes
  // before the end is not reported, but the unfinished BEGIN 18 bytes before it is.
  const std::vector<Case> cases = {
      {"begin and end", "@PJL ECHO BEGIN 12345\r\n@PJL INFO STATUS\r\n@PJL ECHO ENDEND\r\n", 3 | 4},
      {"begin and end only", "@PJL ECHO BEGIN 12345\r\nxxxxxxxxxxxxxxxxxxxx@PJL ECHO ENDEND\r\n", 3},
      {"two begins", "@PJL ECHO BEGIN 12345\r\n@PJL ECHO BEGIN 12346\r\n", 0x100},
      {"two ends", "@PJL ECHO ENDEND\r\nxxxxxxxx@PJL ECHO ENDEND\r\nxxxxxxxxxx", 0x100},
      {"letter in digits", "@PJL ECHO BEGIN 12a45\r\nxxxxxxxxx", 0x100},
      {"lone ustatus", "@PJL USTATUS DEVICE\r\nCODE=10001\r\n", 8},
      {"at near the end", "xxxxxxxxxxxxxxxxxxxxxx@PJL USTATUS ", 0},
      {"digits past the payload", "xxxxx@PJL ECHO BEGIN 12", 0x100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = FormA(typePostHost, c.payload, static_cast<DWORD>(c.payload.size()));
    EXPECT_EQ(Received(bytes).msg.ScanEcho(), c.flags);
  }
}

TEST(DeviceId, CommandSet) {
  struct Case {
    const char* id;
    const char* commandSet;  // null: none
  };
  // Key names must match whole and in capitals, and the last field needs no semicolon. When both
  // keys are present, the value of COMMAND SET is returned.
  const std::vector<Case> cases = {
      {"MFG:Morvade;CMD:PJL,PCLXL;MDL:Q 4000;", "PJL,PCLXL"},
      {"MFG:Morvade;COMMAND SET:PCL;MDL:Q;", "PCL"},
      {"MFG:Morvade;MDL:Q 4000;", nullptr},
      {"MFG:Morvade;CMDX:PJL;", nullptr},
      {"CMD:PCL;COMMAND SET:PJL,PS;", "PJL,PS"},
      {"CMD:PJL", "PJL"},
      {"", nullptr},
      {"no colon at all", nullptr},
      {"cmd:PJL;", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    std::string id = c.id;
    // FindCommandSet gets no length, so the zero ends its search; the copy is there because it
    // takes a writable pointer.
    id.push_back('\0');
    char* found = FindCommandSet(id.data());
    if (!c.commandSet) {
      EXPECT_EQ(found, nullptr);
    } else {
      ASSERT_NE(found, nullptr);
      EXPECT_STREQ(found, c.commandSet);
    }
  }
}

}  // namespace
