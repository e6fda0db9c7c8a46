/*
 * Drives the TCP port monitor through its MONITOR2 table, with real loopback sockets in the
 * printer's place. A test registers a port name with a listener's address, opens it, accepts the
 * connection and then compares what crosses the socket with what the table's calls report. Device
 * queries take a second path, a control connection served by a thread that answers from a table.
 * The fixture runs the platform clock at 20 times its speed, so time-outs given to the monitor
 * pass in a twentieth of their length, while poll and sleep_for here use real time.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/printmonitor.h"
#include "platform/strings.h"
#include "loopback_listener.h"

namespace {

using zv::printmonitor::TcpPortMonitor;

using Listener = zvtest::LoopbackListener;

// Collects at least the wanted bytes unless the peer closes, an error occurs or five real seconds
// pass in silence. It may return more, because recv takes whatever is there up to the buffer's
// size, and it returns a short string instead of reporting a failure.
std::string ReadSome(int fd, size_t want) {
  std::string out;
  char b[65536];
  while (out.size() < want) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) != 1) break;
    ssize_t n = ::recv(fd, b, sizeof b, 0);
    if (n <= 0) break;
    out.append(b, static_cast<size_t>(n));
  }
  return out;
}

class TcpPortTest : public testing::Test {
 protected:
  // Registers the name and then opens it, in that order, since an unregistered name is refused.
  // Several tests register USB001 again with a new listener, so the later address must replace the
  // earlier one. A failed open is recorded but still returns, with a null handle.
  HANDLE Open(const char16_t* name, const std::u16string& address, const std::u16string& control = u"") {
    EXPECT_TRUE(zv::printmonitor::AddTcpPort(name, address, control));
    HANDLE h = nullptr;
    EXPECT_TRUE(m->pfnOpenPort(m, const_cast<LPWSTR>(name), &h));
    return h;
  }
  // The other fields stay zero, so the call also replaces any write time-outs set before.
  void SetReadTimeout(HANDLE h, DWORD ms) {
    COMMTIMEOUTS t{};
    t.ReadTotalTimeoutConstant = ms;
    EXPECT_TRUE(m->pfnSetPortTimeOuts(h, &t, 0));
  }
  LPMONITOR2 m = TcpPortMonitor();
  zv::clock::ScopedSpeed speed{20};
};

TEST_F(TcpPortTest, TableOffersTheCallsOfARawPort) {
  EXPECT_EQ(m->cbSize, sizeof(MONITOR2));
  EXPECT_NE(m->pfnOpenPort, nullptr);
  EXPECT_NE(m->pfnGetPrinterDataFromPort, nullptr);
  EXPECT_NE(m->pfnSetPortTimeOuts, nullptr);
  // pfnOpenPortEx is how a language monitor is opened on top of a port monitor; a raw port leaves
  // it null.
  EXPECT_EQ(m->pfnOpenPortEx, nullptr);
  HANDLE h = nullptr;
  EXPECT_FALSE(m->pfnOpenPort(m, const_cast<LPWSTR>(u"NoSuchPort"), &h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PORT));
}

TEST_F(TcpPortTest, FreePortNamesCarryJobsBothWays) {
  // Names in the style of USB, parallel, serial and IP ports all lead to the socket: the
  // registered address decides, not the name.
  for (const char16_t* name : {u"USB001", u"LPT1:", u"COM2:", u"IP_127.0.0.1"}) {
    Listener printer;
    HANDLE h = Open(name, printer.Address());
    ASSERT_NE(h, nullptr);
    int peer = printer.Accept();  // connected at OpenPort
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(m->pfnStartDocPort(h, const_cast<LPWSTR>(u"P"), 1, 1, nullptr));
    // The escape byte and the line ends must arrive unchanged. The hex escape stops before '%',
    // which is no hex digit.
    std::string job = "\x1b%-12345X@PJL JOB\r\nDATA";
    DWORD written = 0;
    ASSERT_TRUE(m->pfnWritePort(h, reinterpret_cast<LPBYTE>(job.data()), static_cast<DWORD>(job.size()), &written));
    EXPECT_EQ(written, job.size());
    EXPECT_EQ(ReadSome(peer, job.size()), job);
    EXPECT_TRUE(m->pfnEndDocPort(h));

    SetReadTimeout(h, 2000);  // 100 ms at this speed
    BYTE buffer[64];
    // Starts at nonzero, so the 0 expected below must have been written by the call.
    DWORD read = 9;
    EXPECT_TRUE(m->pfnReadPort(h, buffer, sizeof buffer, &read));  // silence: TRUE, nothing
    EXPECT_EQ(read, 0u);
    ::send(peer, "@PJL USTATUS DEVICE\r\n", 21, 0);
    // Returns the 21 bytes that have arrived instead of waiting for the buffer's 64 to fill.
    ASSERT_TRUE(m->pfnReadPort(h, buffer, sizeof buffer, &read));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), read), "@PJL USTATUS DEVICE\r\n");
    EXPECT_TRUE(m->pfnClosePort(h));
    // A closed handle is recognised and refused with an error code.
    EXPECT_FALSE(m->pfnWritePort(h, buffer, 1, &written));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    ::close(peer);
  }
}

TEST_F(TcpPortTest, ALostLineFailsOnceAndIsConnectedAgainAtTheNextUse) {
  struct Case {
    bool reset;  // reset instead of an orderly close
  } cases[] = {{false}, {true}};
  for (const Case& c : cases) {
    // The address exists from the start, so the port can be registered before anything listens on
    // it.
    Listener printer(false);  // refuses connections for now
    HANDLE h = Open(u"USB001", printer.Address());
    ASSERT_NE(h, nullptr);  // a printer that is off does not fail the open
    BYTE b[16] = {'x'};
    DWORD n = 0;
    // The write tries to connect, is refused and reports the failure. Nothing is latched: the same
    // call succeeds once the listener is up.
    EXPECT_FALSE(m->pfnWritePort(h, b, 1, &n));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));
    printer.Listen();
    ASSERT_TRUE(m->pfnWritePort(h, b, 1, &n));  // first use after the loss connects
    int peer = printer.Accept();
    ASSERT_GE(peer, 0);
    EXPECT_EQ(ReadSome(peer, 1), "x");
    if (c.reset) {
      // Lingering for zero seconds makes close send a reset, so the monitor sees a connection
      // error instead of the end of the stream.
      linger l{1, 0};
      ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    ::close(peer);
    // One real second at this speed. A time-out would return TRUE with no bytes, so the FALSE
    // below can come only from the lost line.
    SetReadTimeout(h, 20000);
    EXPECT_FALSE(m->pfnReadPort(h, b, sizeof b, &n)) << c.reset;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));
    // The failed read gave up the old connection, so this write makes a new one, which the second
    // Accept picks up.
    ASSERT_TRUE(m->pfnWritePort(h, b, 1, &n));
    peer = printer.Accept();
    ASSERT_GE(peer, 0);
    EXPECT_EQ(ReadSome(peer, 1), "x");
    ::close(peer);
    m->pfnClosePort(h);
  }
}

TEST_F(TcpPortTest, ClosePortEndsAWaitingRead) {
  Listener printer;
  HANDLE h = Open(u"USB001", printer.Address());
  int peer = printer.Accept();
  // 30 real seconds at this speed, far longer than the test should take, so it is the close that
  // ends the read.
  SetReadTimeout(h, 600000);
  std::atomic<BOOL> result{TRUE};
  std::atomic<DWORD> error{0};
  // The last error belongs to the thread, so it has to be fetched inside the reader. Both results
  // start at values the test does not expect.
  std::thread reader([&] {
    BYTE b[16];
    DWORD n;
    result = m->pfnReadPort(h, b, sizeof b, &n);
    error = GetLastError();
  });
  // Real time for the reader to get into its wait before the port is closed.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(m->pfnClosePort(h));
  reader.join();
  EXPECT_FALSE(result.load());
  EXPECT_EQ(error.load(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
  ::close(peer);
}

TEST_F(TcpPortTest, WriteSendsWhatTheSocketTakesWithinItsTimeOut) {
  Listener printer;
  HANDLE h = Open(u"USB001", printer.Address());
  int peer = printer.Accept();  // never reads
  COMMTIMEOUTS t{};
  t.WriteTotalTimeoutConstant = 4000;  // 200 ms
  ASSERT_TRUE(m->pfnSetPortTimeOuts(h, &t, 0));
  // 64 MiB, more than the socket buffers hold while the peer reads nothing.
  std::vector<BYTE> big(64 << 20, 'j');
  DWORD written = 0;
  // A partial write counts as success, so a caller must look at the count and send the rest
  // itself.
  ASSERT_TRUE(m->pfnWritePort(h, big.data(), static_cast<DWORD>(big.size()), &written));
  EXPECT_GT(written, 0u);
  EXPECT_LT(written, big.size());
  // The buffers are full now and no byte goes out, which turns the time-out into a failure with a
  // count of 0.
  EXPECT_FALSE(m->pfnWritePort(h, big.data(), 1 << 20, &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_EQ(written, 0u);
  m->pfnClosePort(h);
  ::close(peer);
}

// The control channel: one request per connection, answered from a table.
struct ControlPeer {
  Listener listener;
  // Filled in before Start, because the thread looks codes up here.
  std::map<uint32_t, std::pair<uint32_t, std::string>> answers;  // code -> result, data
  // A request is added before its reply is sent, so a query that got its answer is already listed.
  std::vector<std::pair<uint32_t, std::string>> requests;
  std::thread thread;
  std::atomic<bool> stop{false};

  // Serves one connection at a time until stop is set. A request is a 32-bit code, a 32-bit length
  // and the input; the reply is a 32-bit result, a 32-bit size and the data, with numbers in the
  // machine's byte order.
  void Start() {
    thread = std::thread([this] {
      while (!stop) {
        pollfd p{listener.fd, POLLIN, 0};
        // Waking every 20 ms lets the thread notice stop when nobody connects.
        if (::poll(&p, 1, 20) != 1) continue;
        int fd = ::accept(listener.fd, nullptr, nullptr);
        std::string head = ReadSome(fd, 8);
        if (head.size() < 8) {
          ::close(fd);
          continue;
        }
        uint32_t code, len;
        std::memcpy(&code, head.data(), 4);
        std::memcpy(&len, head.data() + 4, 4);
        // The first read may already hold some of the input. For a 4-byte input, a head of 12
        // bytes is complete, while one of 8 leaves 4 to read.
        std::string input = head.substr(8);
        if (input.size() < len) input += ReadSome(fd, len - input.size());
        requests.emplace_back(code, input);
        auto it = answers.find(code);
        uint32_t result = it == answers.end() ? ERROR_INVALID_FUNCTION : it->second.first;
        std::string data = it == answers.end() ? "" : it->second.second;
        uint32_t size = static_cast<uint32_t>(data.size());
        std::string reply(8, '\0');
        std::memcpy(reply.data(), &result, 4);
        std::memcpy(reply.data() + 4, &size, 4);
        reply += data;
        ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
        ::close(fd);
      }
    });
  }
  // The thread uses the other members, so it must end before they are destroyed. It is not
  // joinable if Start was never called.
  ~ControlPeer() {
    stop = true;
    if (thread.joinable()) thread.join();
  }
};

TEST_F(TcpPortTest, DeviceQueriesGoOverTheControlChannel) {
  const std::string id = "MFG:Zv;CMD:PJL,PCLXL,POSTSCRIPT;MDL:Test 1;";
  ControlPeer control;
  control.answers[IOCTL_PAR_QUERY_DEVICE_ID] = {0, id};
  // The length is given because the data holds zero bytes, at which a plain C string would end.
  control.answers[ZV_IOCTL_VENDOR_LEVEL] = {0, std::string("\x02\x00\x00\x00", 4)};
  control.answers[0x00220001] = {ERROR_DEVICE_NOT_CONNECTED, ""};
  control.Start();
  Listener printer;
  HANDLE h = Open(u"IP_127.0.0.1", printer.Address(), control.listener.Address());
  ASSERT_NE(h, nullptr);
  struct Case {
    DWORD code;
    std::string input;
    DWORD outSize;
    BOOL ok;
    DWORD error;
    std::string reply;
  } cases[] = {
      {IOCTL_PAR_QUERY_DEVICE_ID, "", 1024, TRUE, 0, id},
      {ZV_IOCTL_VENDOR_LEVEL, std::string("\x01\x00\x00\x00", 4), 4, TRUE, 0, std::string("\x02\x00\x00\x00", 4)},
      {IOCTL_PAR_QUERY_DEVICE_ID, "", 8, FALSE, ERROR_INSUFFICIENT_BUFFER, ""},
      {0x00220001, "", 16, FALSE, ERROR_DEVICE_NOT_CONNECTED, ""},
      {0, "", 16, FALSE, ERROR_INVALID_PARAMETER, ""},
  };
  for (const Case& c : cases) {
    // One byte more than the monitor is told about, filled with 0xEE to reveal a write past the
    // reply.
    std::vector<BYTE> out(c.outSize + 1, 0xEE);
    std::string input = c.input;
    DWORD returned = 77;
    SetLastError(0);
    BOOL ok = m->pfnGetPrinterDataFromPort(h, c.code, nullptr, reinterpret_cast<LPWSTR>(input.data()),
                                           static_cast<DWORD>(input.size()), reinterpret_cast<LPWSTR>(out.data()),
                                           c.outSize, &returned);
    EXPECT_EQ(ok, c.ok) << std::hex << c.code;
    if (!c.ok) {
      // Code 0 is refused by the monitor itself: the peer would have answered
      // ERROR_INVALID_FUNCTION for a code not in its table.
      EXPECT_EQ(GetLastError(), c.error) << std::hex << c.code;
      continue;
    }
    EXPECT_EQ(returned, c.reply.size());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data()), returned), c.reply);
    EXPECT_EQ(out[returned], 0xEE);  // nothing past the reply
  }
  // Queries arrive in the order of the cases, so entry 1 is the one that carried an input.
  ASSERT_GE(control.requests.size(), 2u);
  EXPECT_EQ(control.requests[1].second, std::string("\x01\x00\x00\x00", 4));  // the input went along
  m->pfnClosePort(h);

  // Without a control address, and with one nobody answers.
  Listener closedControl(false);
  for (const std::u16string& address : {std::u16string(), closedControl.Address()}) {
    HANDLE p = Open(u"USB001", printer.Address(), address);
    BYTE out[16];
    DWORD returned;
    EXPECT_FALSE(m->pfnGetPrinterDataFromPort(p, IOCTL_PAR_QUERY_DEVICE_ID, nullptr, nullptr, 0,
                                              reinterpret_cast<LPWSTR>(out), 16, &returned));
    // No control address means the query is not supported, while an address that refuses the
    // connection is a device failure.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(address.empty() ? ERROR_NOT_SUPPORTED : ERROR_GEN_FAILURE));
    m->pfnClosePort(p);
  }
}

}  // namespace
