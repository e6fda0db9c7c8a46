// The usage-statistics sender against the collector stand-in over TLS.
#include "framework/analytics.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "http_collector/collector_process.h"
#include "platform/debug.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/testpoint.h"

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Writes a DWORD below the driver's key, or deletes the value when the pointer is null. The result
// of the delete is ignored, because the value may not be there to begin with.
void SetDriverValue(const char16_t* name, const DWORD* value) {
  HKEY hKey = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Morvade\\ZvDriver", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &hKey, nullptr),
            ERROR_SUCCESS);
  if (value)
    ASSERT_EQ(RegSetValueExW(hKey, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(value), sizeof(DWORD)),
              ERROR_SUCCESS);
  else
    RegDeleteValueW(hKey, name);
  RegCloseKey(hKey);
}

// pdMain with the fields the sender reads, at the block's offsets.
std::vector<BYTE> MainBlock(WORD color, WORD duplex, bool lean, bool collate, WORD nup, WORD copies, WORD pdl) {
  std::vector<BYTE> b(4656, 0);
  auto put16 = [&](size_t at, WORD v) { std::memcpy(&b[at], &v, 2); };
  // Lean print is bit 5 and collate bit 7. Bit 6 between them is set in every block, so a reader
  // that tests the wrong bit or the whole word is caught: lean without collate gives 0x60.
  const DWORD flags = (lean ? 1u << 5 : 0u) | (collate ? 1u << 7 : 0u) | 0x40u /* a neighbour bit */;
  std::memcpy(&b[16], &flags, 4);
  put16(408, static_cast<WORD>(color | 0x40));  // bits above the low three are not the mode
  // Bit 15 is set on top of the mode, so 2 is stored as 0x8002. The tests expect plain 2 or 3
  // back, which holds only if the reader masks the field.
  put16(66, static_cast<WORD>(duplex | 0x8000));
  put16(500, nup);
  put16(436, copies);
  put16(676, pdl);
  return b;
}

struct Hit {
  http_collector::LoggedRequest req;
  Fields fields;
  bool Has(const std::string& name) const {
    for (const auto& [n, v] : fields)
      if (n == name) return true;
    return false;
  }
  std::string Get(const std::string& name) const {
    for (const auto& [n, v] : fields)
      if (n == name) return v;
    return "<none>";
  }
};

// Returns all that the collector has logged since it started, not just what is new. A test with
// several senders on one collector must skip the earlier hits itself.
std::vector<Hit> Hits(const http_collector::CollectorProcess& collector) {
  std::vector<Hit> hits;
  for (const std::string& line : collector.Lines()) {
    Hit h;
    EXPECT_TRUE(http_collector::ParseLogLine(line, &h.req)) << line;
    h.fields = http_collector::DecodeForm(h.req.body);
    hits.push_back(h);
  }
  return hits;
}

class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sender's debug lines are read below: output on before its first.
    const DWORD one = 1;
    SetDriverValue(u"Debug", &one);
    // Removed so that a value left behind by another test cannot change the property id.
    SetDriverValue(u"ZVTELEMETRYTEST", nullptr);
  }
  // Starts the collector and points the sender at it.
  void Start(const char* mode, int closeRequest = 0) {
    // The old settings are destroyed before new ones are made. Plain assignment would build the
    // new object first and destroy the old one after it, so whatever the old one does on
    // destruction would come on top of the new value.
    ca_.reset();
    url_.reset();
    // closeRequest is the number of the request that is closed without an answer, counted from 1;
    // 0 closes none.
    collector_ = std::make_unique<http_collector::CollectorProcess>(ZV_ZVCOLLECT_PATH, folder_, mode, closeRequest);
    ASSERT_TRUE(collector_->Running());
    url_ = std::make_unique<zv::settings::ScopedSetting>("TelemetryUrl", collector_->Url());
    ca_ = std::make_unique<zv::settings::ScopedSetting>("TlsCaFile", collector_->CertFile());
  }
  std::string folder_ = ::testing::TempDir();
  std::unique_ptr<http_collector::CollectorProcess> collector_;
  // Declared after the collector, so these are destroyed first and the settings never outlive the
  // process they point to.
  std::unique_ptr<zv::settings::ScopedSetting> url_, ca_;
};

// The structure only borrows the two strings. They are taken by non-const reference, which keeps
// temporaries out; the caller must keep them alive and unchanged while the structure is in use.
JOB_INFO_1W JobInfo(std::u16string& printer, std::u16string& document, DWORD total, DWORD printed) {
  JOB_INFO_1W info{};
  info.pPrinterName = reinterpret_cast<LPWSTR>(printer.data());
  info.pDocument = reinterpret_cast<LPWSTR>(document.data());
  info.TotalPages = total;
  info.PagesPrinted = printed;
  return info;
}

TEST_F(AnalyticsTest, TwelveHitsInOrderWithTheirFields) {
  Start("answer");
  // Both names hold characters with a meaning in a form body. Sent unescaped, "&" and "=" would
  // split the text into further fields, and the comparisons below would fail.
  std::u16string printer = u"Morvade & Co = 100% Printer";
  std::u16string document = u"Plan = 50% & more+less.pdf";
  std::vector<BYTE> main = MainBlock(2, 2, true, true, 4, 3, 3);
  DEVMODEW dm{};
  dm.dmPaperSize = 19;
  JOB_INFO_1W info = JobInfo(printer, document, 5, 4);
  {
    Analytics sender;
    EXPECT_EQ(sender.Initialize(FALSE, 0), 0u);
    sender.SetJobSettings(main.data(), DWORD(main.size()), &dm);
    sender.SendPrintSettings("Printing", "Print Settings");
    sender.SetJobInfo(&info);
    sender.SendPrintOutput("Printing", "Print Output");
  }
  const std::vector<Hit> hits = Hits(*collector_);
  // Eight hits come from the settings batch and four from the output batch. This must be an
  // ASSERT, because the loop below indexes want by the hit number.
  ASSERT_EQ(hits.size(), 12u);
  struct Want {
    const char* action;
    const char* label;  // nullptr: no el field
    const char* value;  // nullptr: no ev field
  } want[] = {
      {"Print Settings", "Color Mode: Black", "1"},
      {"Print Settings", "Duplex: Long edge", "1"},
      {"Print Settings", "Leanprint: On", "1"},
      {"Print Settings", "N-Up: 4", nullptr},
      {"Print Settings", "PDL: TPDL", "1"},
      {"Print Settings", "Collate: On", "1"},
      {"Print Settings", "Copies: 3", nullptr},
      {"Print Settings", "Paper Size: Envelope #9", nullptr},
      {"Print Output", "Total Pages: 5", nullptr},
      {"Print Output", "Total Pages Printed: 4", nullptr},
      {"Print Output", "Morvade & Co = 100% Printer", nullptr},
      {"Print Output", "File Format: .pdf", nullptr},
  };
  std::string cid;
  for (size_t i = 0; i < hits.size(); ++i) {
    SCOPED_TRACE(i);
    const Hit& h = hits[i];
    EXPECT_EQ(h.req.method, "POST");
    EXPECT_EQ(h.req.path, "/collect");
    EXPECT_EQ(h.req.Header("User-Agent"), "ZV Telemetry/7.0");
    EXPECT_EQ(h.req.Header("Content-Type"), "application/x-www-form-urlencoded");
    ASSERT_GE(h.fields.size(), 7u);
    EXPECT_EQ(h.fields[0], (std::pair<std::string, std::string>{"v", "1"}));
    EXPECT_EQ(h.fields[1], (std::pair<std::string, std::string>{"tid", "UA-00000000-1"}));
    EXPECT_EQ(h.fields[2].first, "cid");
    EXPECT_EQ(h.fields[3], (std::pair<std::string, std::string>{"aip", "1"}));
    EXPECT_EQ(h.fields[4], (std::pair<std::string, std::string>{"t", "event"}));
    EXPECT_EQ(h.fields[5], (std::pair<std::string, std::string>{"ec", "Printing"}));
    EXPECT_EQ(h.fields[6], (std::pair<std::string, std::string>{"ea", want[i].action}));
    EXPECT_EQ(h.Get("el"), want[i].label ? want[i].label : "<none>");
    EXPECT_EQ(h.Get("ev"), want[i].value ? want[i].value : "<none>");
    // The exact count also catches fields nobody asked for: seven fixed ones plus label and value
    // make 9 for the color hit and 8 for the N-Up hit, which has no value.
    EXPECT_EQ(h.fields.size(), 7u + (want[i].label ? 1 : 0) + (want[i].value ? 1 : 0));
    if (i == 0) cid = h.fields[2].second;
    EXPECT_EQ(h.fields[2].second, cid);  // one client id for all
  }
  // The client id is a signed decimal number.
  ASSERT_FALSE(cid.empty());
  EXPECT_EQ(cid.find_first_not_of("-0123456789"), std::string::npos);
  // Blanks as %20; the fixed texts otherwise as they are written.
  EXPECT_NE(hits[0].req.body.find("&el=Color%20Mode:%20Black&ev=1"), std::string::npos);
  EXPECT_NE(hits[7].req.body.find("&el=Paper%20Size:%20Envelope%20#9"), std::string::npos);
  EXPECT_NE(hits[10].req.body.find("&el=Morvade%20%26%20Co%20%3D%20100%25%20Printer"), std::string::npos);
  EXPECT_NE(hits[2].req.body.find("ea=Print%20Settings"), std::string::npos);
}

// Each row picks other codes for color, duplex, PDL and paper. A null label means that the code
// has no text and that the el field must be left out, not sent empty.
TEST_F(AnalyticsTest, LabelsOfTheSettingsTables) {
  Start("answer");
  struct Case {
    WORD color, duplex, pdl;
    SHORT paper;
    const char* colorLabel;  // nullptr: no el
    const char* duplexLabel;
    const char* pdlLabel;
    const char* paperLabel;
  } cases[] = {
      {0, 1, 0, 259, "Color Mode: Full Color", "Duplex: Simplex", "PDL: PCLXL", "Paper Size: B5 (ISO) "},
      {1, 3, 7, 541, nullptr, "Duplex: Short edge", "PDL: PDF", "Paper Size: Custom"},
      {4, 0, 11, 279, "Color Mode: Auto Color", nullptr, "PDL: XPS", "Paper Size: Youkei 2"},
      {2, 1, 5, 2, "Color Mode: Black", "Duplex: Simplex", nullptr, nullptr},
  };
  size_t seen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paper);
    std::vector<BYTE> main = MainBlock(c.color, c.duplex, false, false, 1, 1, c.pdl);
    DEVMODEW dm{};
    dm.dmPaperSize = c.paper;
    Analytics sender;
    sender.Initialize(FALSE, 0);
    sender.SetJobSettings(main.data(), DWORD(main.size()), &dm);
    sender.SendPrintSettings("Printing Preferences", "Save Settings");
    const std::vector<Hit> hits = Hits(*collector_);
    // All four senders share one collector, so the log grows by 8 per row: 8, 16, 24 and 32. seen
    // is the index of the row's first hit.
    ASSERT_EQ(hits.size(), seen + 8);
    const Hit* h = &hits[seen];
    seen += 8;
    EXPECT_EQ(h[0].Get("el"), c.colorLabel ? c.colorLabel : "<none>");
    EXPECT_EQ(h[0].Get("ev"), "1");  // the value goes also without a label
    EXPECT_EQ(h[1].Get("el"), c.duplexLabel ? c.duplexLabel : "<none>");
    EXPECT_EQ(h[2].Get("el"), "Leanprint: Off");
    EXPECT_EQ(h[4].Get("el"), c.pdlLabel ? c.pdlLabel : "<none>");
    EXPECT_EQ(h[5].Get("el"), "Collate: Off");
    EXPECT_EQ(h[7].Get("el"), c.paperLabel ? c.paperLabel : "<none>");
    EXPECT_FALSE(h[7].Has("ev"));
    EXPECT_EQ(h[0].Get("ec"), "Printing Preferences");
  }
}

// No collector is started, as only the id chosen by Initialize is checked. Without the switch,
// universal together with variant 2 gives the id ending in 2; a row that lacks either gets the one
// ending in 1.
TEST_F(AnalyticsTest, PropertyChoice) {
  struct Case {
    bool bTestSwitch;
    DWORD dwSwitch;
    BOOL bUniversal;
    DWORD variant;
    const char* property;
  } cases[] = {
      {true, 1, TRUE, 2, "UA-00000000-9"},   // the switch wins even for a universal driver of variant 2
      {false, 0, TRUE, 2, "UA-00000000-2"},
      {false, 0, TRUE, 1, "UA-00000000-1"},
      {false, 0, FALSE, 2, "UA-00000000-1"},
      {true, 2, TRUE, 2, "UA-00000000-2"},   // only 1 switches
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    SetDriverValue(u"ZVTELEMETRYTEST", c.bTestSwitch ? &c.dwSwitch : nullptr);
    Analytics sender;
    sender.Initialize(c.bUniversal, c.variant);
    EXPECT_EQ(sender.PropertyId(), c.property);
  }
  // The switch is removed first, so that the configured main id is tested against the ordinary
  // choice.
  SetDriverValue(u"ZVTELEMETRYTEST", nullptr);
  // Configured ids replace ours.
  zv::settings::ScopedSetting main("TelemetryPropertyMain", "UA-4711-1");
  Analytics sender;
  sender.Initialize(FALSE, 0);
  EXPECT_EQ(sender.PropertyId(), "UA-4711-1");
}

TEST_F(AnalyticsTest, WithoutAnEndpointNothingIsOpenedAndEveryHitCounts) {
  // Each of these is unusable in its own way: empty, not https, without a host, a port above
  // 65535, and a blank in the host. SendEvent still reports success, so a missing endpoint does
  // not look like a failed send.
  for (const char* url : {"", "http://127.0.0.1:1", "https://", "https://127.0.0.1:99999", "https://a b"}) {
    SCOPED_TRACE(url);
    zv::settings::ScopedSetting setting("TelemetryUrl", url);
    int sessions = 0;
    zv::testpoint::SetForTests("winhttp-session-opened", [&] { ++sessions; });
    Analytics sender;
    sender.Initialize(FALSE, 0);
    EXPECT_FALSE(sender.HasConnection());
    EXPECT_TRUE(sender.SendEvent({"Printing", "Print Output", "Total Pages: 1", ""}));
    // The hook refers to the local counter and must be removed before that goes out of scope. The
    // checks before it are EXPECTs, so a failed one cannot skip this line.
    zv::testpoint::SetForTests("winhttp-session-opened", {});
    EXPECT_EQ(sessions, 0);
  }
}

TEST_F(AnalyticsTest, AFailingSecondSettingsHitEndsThatBatchOnly) {
  // The second request is read and logged, then closed without an answer.
  Start("answer", 2);
  std::vector<BYTE> main = MainBlock(0, 1, false, false, 1, 1, 0);
  std::u16string printer = u"P", document = u"a.txt";
  JOB_INFO_1W info = JobInfo(printer, document, 1, 1);
  zv::debug::ScopedCapture capture;
  Analytics sender;
  sender.Initialize(FALSE, 0);
  sender.SetJobSettings(main.data(), DWORD(main.size()), nullptr);
  sender.SendPrintSettings("Printing", "Print Settings");
  sender.SetJobInfo(&info);
  sender.SendPrintOutput("Printing", "Print Output");
  const std::vector<Hit> hits = Hits(*collector_);
  // Two settings hits, the second of them failed, and all four output hits. The remaining six
  // settings are not sent, but the failure does not carry over to the next batch.
  ASSERT_EQ(hits.size(), 6u);
  EXPECT_EQ(hits[1].Get("el"), "Duplex: Simplex");  // logged, then closed without an answer
  EXPECT_EQ(hits[2].Get("el"), "Total Pages: 1");
  EXPECT_EQ(hits[5].Get("el"), "File Format: .txt");
  size_t errors = 0;
  // The comparison adds 0 or 1, so lines holding the text are counted, not its occurrences.
  for (const std::string& line : capture.Take()) errors += line.find("Analytics !!!!!Error occured!!!!!") != std::string::npos;
  EXPECT_EQ(errors, 1u);
}

TEST_F(AnalyticsTest, AHeldHitTimesOutAndAForeignCertificateFails) {
  // Three sends are made per case: a single event and two batches, each of which stops at its
  // first failed hit. That gives three debug lines. The held collector also logs three requests,
  // while with the foreign certificate the connection fails before any request is sent.
  struct Case {
    const char* mode;
    size_t logged;  // the single hit and the first hit of each batch
    const char* debug;
    const char* timeoutMs;  // short only where the wait is what is tested
  } cases[] = {
      {"hold", 3, "Analytics - Timeout occured. Exit all process.", "50"},
      {"foreign-cert", 0, "Analytics !!!!!Error occured!!!!!", "60000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Start(c.mode);
    zv::settings::ScopedSetting timeout("TelemetryTimeoutMs", c.timeoutMs);
    zv::debug::ScopedCapture capture;
    std::vector<BYTE> main = MainBlock(0, 1, false, false, 1, 1, 0);
    std::u16string printer = u"P", document = u"a.txt";
    JOB_INFO_1W info = JobInfo(printer, document, 1, 1);
    {
      Analytics sender;
      sender.Initialize(FALSE, 0);
      sender.SetJobSettings(main.data(), DWORD(main.size()), nullptr);
      EXPECT_FALSE(sender.SendEvent({"Printing", "Print Settings", "x", ""}));
      sender.SendPrintSettings("Printing", "Print Settings");
      sender.SetJobInfo(&info);
      sender.SendPrintOutput("Printing", "Print Output");
    }
    // A held request is logged before it is held.
    for (int i = 0; i < 6000 && collector_->Lines().size() < c.logged; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The sender may give up before the collector has written its line, hence the wait above. It
    // is bounded at 6000 times 5 ms, about 30 seconds, after which this check fails instead of
    // hanging.
    EXPECT_EQ(Hits(*collector_).size(), c.logged);
    size_t lines = 0;
    for (const std::string& line : capture.Take()) lines += line.find(c.debug) != std::string::npos;
    EXPECT_EQ(lines, 3u);
  }
}

TEST_F(AnalyticsTest, ANotificationAfterTheTimeOutTouchesOnlyItsOwnHit) {
  Start("answer");
  zv::settings::ScopedSetting timeout("TelemetryTimeoutMs", "20");
  // The first hit's HEADERS_AVAILABLE is held on the client's worker: the
  // sender starts its wait only once the worker holds it, so it times out,
  // and the notification is let go once the sender has given up on the hit;
  // it then arrives while the sender closes the request.
  std::mutex m;
  // The lock, the flags and the counter are used by hooks on two threads, so they are declared
  // ahead of the sender and outlive it.
  std::condition_variable cv;
  bool bHeld = false, bTimedOut = false;
  std::atomic<int> reached{0};
  zv::testpoint::SetForTests("winhttp-callback", [&] {
    if (++reached != 2) return;  // 1: SENDREQUEST_COMPLETE, 2: HEADERS_AVAILABLE
    std::unique_lock<std::mutex> lock(m);
    bHeld = true;
    cv.notify_all();
    // Waiting releases the mutex, so the time-out hook can take it and set bTimedOut. The
    // predicate also covers a flag set before the wait begins, when the wake-up itself would be
    // missed.
    cv.wait_for(lock, std::chrono::seconds(60), [&] { return bTimedOut; });
  });
  zv::testpoint::SetForTests("analytics-hit-wait", [&] {
    // Bounded only so that a broken client cannot hang the run.
    std::unique_lock<std::mutex> lock(m);
    cv.wait_for(lock, std::chrono::seconds(60), [&] { return bHeld; });
  });
  zv::testpoint::SetForTests("analytics-hit-timed-out", [&] {
    std::lock_guard<std::mutex> lock(m);
    bTimedOut = true;
    cv.notify_all();
  });
  {
    Analytics sender;
    sender.Initialize(FALSE, 0);
    EXPECT_FALSE(sender.SendEvent({"Printing", "Print Output", "first", ""}));
    // The first two hooks are removed before the second hit, which must run through undisturbed.
    zv::testpoint::SetForTests("winhttp-callback", {});
    zv::testpoint::SetForTests("analytics-hit-wait", {});
    // The late notification has come and gone: the next hit starts clean.
    zv::settings::ScopedSetting longer("TelemetryTimeoutMs", "60000");
    // Given a long limit, so it can fail only if the late notification of the first hit disturbs
    // it.
    EXPECT_TRUE(sender.SendEvent({"Printing", "Print Output", "second", ""}));
  }
  zv::testpoint::SetForTests("analytics-hit-timed-out", {});
  // Shows that the second notification really arrived and was held; without it the test would pass
  // having proved nothing.
  EXPECT_GE(reached.load(), 2);
  const std::vector<Hit> hits = Hits(*collector_);
  // The first hit is logged too: the collector answered it, and only the sender gave up.
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[1].Get("el"), "second");
}

TEST_F(AnalyticsTest, ALabelThatWouldOverflowTheBodyIsCutOnACharacterBoundary) {
  Start("answer");
  // Code page 65001 is UTF-8, so the two bytes of the character count as one unit when the label
  // is cut.
  zv::settings::ScopedSetting codePage("AnsiCodePage", "65001");
  std::string label;
  // Each round adds 3 bytes, 1800 in all. Escaped as %C3%A9%20 a round takes 9 bytes, so the full
  // label would need 5400 and cannot fit the limit of 2047 checked below.
  for (int i = 0; i < 600; ++i) label += "\xC3\xA9 ";  // "é " : a two-byte character and a blank
  Analytics sender;
  sender.Initialize(FALSE, 0);
  EXPECT_TRUE(sender.SendEvent({"Printing", "Print Output", label, "1"}));
  EXPECT_TRUE(sender.SendEvent({"Printing", "Print Output", "x" + label.substr(0, 5), ""}));
  const std::vector<Hit> hits = Hits(*collector_);
  ASSERT_EQ(hits.size(), 2u);
  const std::string& body = hits[0].req.body;
  EXPECT_LE(body.size(), 2047u);
  EXPECT_GT(body.size(), 2047u - 9);  // nothing was left out that would have fitted
  const std::string el = hits[0].Get("el");
  ASSERT_LT(el.size(), label.size());
  // What arrived must be an unchanged beginning of the label, so cutting may only drop text from
  // the end.
  EXPECT_EQ(label.compare(0, el.size(), el), 0);
  EXPECT_NE(static_cast<unsigned char>(el.back()), 0xC3);  // never half a character
  EXPECT_EQ(hits[0].Get("ev"), "1");                       // the value stays
  // The first five bytes are the character, the blank and the character again, so this label
  // itself ends on a whole character.
  EXPECT_EQ(hits[1].Get("el"), "x" + label.substr(0, 5));  // short labels go whole
}

// The two Microsoft titles give the text before their first "-", its blank included. "Plan.v2.pdf"
// shows that the last dot counts. "Notepad - notes.txt" gives "Others" in spite of its extension.
TEST(AnalyticsText, FileFormatOfTheTitle) {
  struct Case {
    const char* title;
    const char* format;
  } cases[] = {
      {"Microsoft Word - report.docx", "Microsoft Word "},
      {"Microsoft Excel - a - b.xlsx", "Microsoft Excel "},
      {"Plan.v2.pdf", ".pdf"},
      {"Notepad - notes.txt", "Others"},
      {"untitled", "Others"},
      {"", "Others"},
  };
  for (const Case& c : cases) EXPECT_EQ(Analytics::FileFormatOf(c.title), c.format) << c.title;
  // Without a title only the printer name and the counts are set.
  std::u16string printer = u"P";
  // Zero-filled, so pDocument is null; the file format then stays empty and does not become
  // "Others".
  JOB_INFO_1W info{};
  info.pPrinterName = reinterpret_cast<LPWSTR>(printer.data());
  info.TotalPages = 2;
  Analytics sender;
  sender.SetJobInfo(&info);
  EXPECT_EQ(sender.Job().printerName, "P");
  EXPECT_EQ(sender.Job().fileFormat, "");
  EXPECT_EQ(sender.Job().dwTotalPages, 2u);
}

// Blanks, tabs, "&", "=", "+", "%" and bytes above ASCII are escaped, the last byte by byte. ":",
// "#" and parentheses stay as they are.
TEST(AnalyticsText, EscapingAndChecksum) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Color Mode: Full Color", "Color%20Mode:%20Full%20Color"},
      {"Paper Size: Envelope #9", "Paper%20Size:%20Envelope%20#9"},
      {"Paper Size: B5 (ISO) ", "Paper%20Size:%20B5%20(ISO)%20"},
      {"a&b=c+d%e", "a%26b%3Dc%2Bd%25e"},
      {"x #y z", "x%20#y%20z"},
      {"\xC3\xA9\t", "%C3%A9%09"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Analytics::EscapeText(c.in), c.out) << c.in;
  // The CRC-32 check value of "123456789".
  EXPECT_EQ(Analytics::Crc32("123456789"), 0xCBF43926u);
}

// Duplex, copies and pages per sheet start at 1, and a null block leaves duplex at that value. The
// second block then replaces the settings even though no DEVMODE comes with it.
TEST(AnalyticsText, DefaultsAndSettingsSummary) {
  Analytics sender;
  EXPECT_EQ(sender.Settings().wDuplex, 1);
  EXPECT_EQ(sender.Settings().wCopies, 1);
  EXPECT_EQ(sender.Settings().wPagesPerSheet, 1);
  sender.SetJobSettings(nullptr, 0, nullptr);  // nothing changes
  EXPECT_EQ(sender.Settings().wDuplex, 1);
  std::vector<BYTE> main = MainBlock(4, 3, true, false, 2, 7, 11);
  sender.SetJobSettings(main.data(), DWORD(main.size()), nullptr);
  EXPECT_EQ(sender.Settings().wColorMode, 4);
  EXPECT_EQ(sender.Settings().wDuplex, 3);
  EXPECT_EQ(sender.Settings().bLeanPrint, 1);
  // Bit 6 is set in this block and bit 7 is not, so zero here shows that the neighbouring bit is
  // not taken for collate.
  EXPECT_EQ(sender.Settings().dwCollate, 0u);
  EXPECT_EQ(sender.Settings().wPagesPerSheet, 2);
  EXPECT_EQ(sender.Settings().wCopies, 7);
  EXPECT_EQ(sender.Settings().wPdl, 11);
}

}  // namespace
