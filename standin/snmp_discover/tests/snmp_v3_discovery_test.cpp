// The SNMP library's v3 request and its discovery passes against real
// agents (snmpd on loopback, each with its own users and answers), the
// devices told to a window of the platform.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/snmp_library.h"
#include "platform/loader.h"
#include "platform/settings.h"
#include "platform/winuser.h"
#include "snmpd_server.h"

namespace {

using zvtest::SnmpdServer;

// Used where requests go out as v3. The discovery test starts its agents with "public" instead,
// because DiscoverSnmp takes no community and sends the library's default.
constexpr char kCommunity[] = "zv-ro-3Vd";
constexpr char kModelOid[] = ".1.3.6.1.4.1.32473.1.1.1.0";
// Must be the same object that DiscoverSnmp and DiscoverSnmpV3 ask for inside the library;
// otherwise the agents have no answer for those passes.
constexpr char kDescrOid[] = ".1.3.6.1.2.1.25.3.2.1.3.1";
// Lies in the range Windows leaves to applications. The library sends whatever message number it
// is given.
constexpr UINT kFoundMessage = WM_APP + 7;

// Looks up an export as the given function type. A null handle gives null, so a module that failed
// to load is reported by the check in SetUp.
template <typename F>
F Bind(void* handle, const char* name) {
  return handle ? reinterpret_cast<F>(dlsym(handle, name)) : nullptr;
}

// Binds the exports and offers a window whose procedure records each device in the fixture. A pass
// sends its messages synchronously on the calling thread, so the records are complete when the
// pass returns and the tests need no message loop.
class SnmpV3Discovery : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { handle_ = dlopen(ZV_VQDISCOVER_PATH, RTLD_NOW | RTLD_LOCAL); }
  // googletest builds a new fixture object for each test, so the pointers are bound again each
  // time; only the module handle is shared.
  void SetUp() override {
    getV3_ = Bind<PFN_GetSnmpRequestV3>(handle_, zv::snmp::kGetSnmpRequestV3Export);
    discover_ = Bind<PFN_DiscoverSnmp>(handle_, zv::snmp::kDiscoverSnmpExport);
    byOid_ = Bind<PFN_DiscoverDevicesByOID>(handle_, zv::snmp::kDiscoverDevicesByOIDExport);
    discoverV3_ = Bind<PFN_DiscoverSnmpV3>(handle_, zv::snmp::kDiscoverSnmpV3Export);
    stop_ = Bind<PFN_StopDiscoverSnmp>(handle_, zv::snmp::kStopDiscoverSnmpExport);
    ipv6_ = Bind<PFN_IsIPv6Supported>(handle_, zv::snmp::kIsIPv6SupportedExport);
    ASSERT_TRUE(getV3_ && discover_ && byOid_ && discoverV3_ && stop_ && ipv6_) << dlerror();
  }
  // The window holds a pointer to this fixture, so it must be gone before the fixture is
  // destroyed.
  void TearDown() override {
    if (hwnd_) DestroyWindow(hwnd_);
  }

  // The agent and the library spell the algorithms differently: "SHA-256" here is "SHA-2(256)" in
  // a request, and "SHA" is "SHA1". The third user has no privacy, which allows a request with
  // authentication alone.
  static std::vector<SnmpdServer::V3User> Users() {
    return {{"zv-sha256", "SHA-256", "auth-pass-256", "AES", "priv-pass-aes"},
            {"zv-md5", "MD5", "auth-pass-md5", "DES", "priv-pass-des"},
            {"zv-sha1", "SHA", "auth-pass-sha1", "", ""},
            {"zv-sha512", "SHA-512", "auth-pass-512", "AES", "priv-pass-512"}};
  }
  // The two objects differ by the suffix " device", so an answer shows which of them was asked
  // for.
  static std::vector<SnmpdServer::Answer> Answers(const std::string& model) {
    return {{kModelOid, "octet_str", model}, {kDescrOid, "octet_str", model + " device"}};
  }

  std::string AskV3(const std::string& host, const char16_t* user, bool auth, const char16_t* authPass, bool priv,
                    const char16_t* privPass, const char16_t* authMode, const char16_t* privMode) {
    // Zeroed, so the result is a valid empty string when the request is refused.
    char buffer[260] = {};
    getV3_(host.c_str(), kModelOid, buffer, sizeof(buffer), 2, 5, 1, user, auth, authPass, priv, privPass, authMode,
           privMode);
    return buffer;
  }

  // A window that notes each device it is told of.
  HWND Window() {
    // A window class can be registered only once under its name in a process, while this may run
    // for several fixtures.
    static bool registered = false;
    if (!registered) {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof(wc);
      // Called from within SendMessageW while the pass is still running. Both parameters point to
      // locals of the library's loop, so the strings are copied here and the pointers are not
      // kept.
      wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == kFoundMessage) {
          auto* self = reinterpret_cast<SnmpV3Discovery*>(GetWindowLongPtrW(h, GWLP_USERDATA));
          self->found_.push_back({reinterpret_cast<const char*>(w), reinterpret_cast<const char*>(l)});
          // Calling back into the library during a pass is fine for this export, which only sets
          // an atomic flag.
          if (self->stopAtFirst_) self->stop_();
          return 0;
        }
        return DefWindowProcW(h, m, w, l);
      };
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = u"ZvSnmpFound";
      registered = RegisterClassExW(&wc) != 0;
    }
    hwnd_ = CreateWindowExW(0, u"ZvSnmpFound", u"found", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    // Set only after creation. Messages sent while the window is being created go to
    // DefWindowProcW and do not need the pointer.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return hwnd_;
  }

  static void* handle_;
  PFN_GetSnmpRequestV3 getV3_ = nullptr;
  PFN_DiscoverSnmp discover_ = nullptr;
  PFN_DiscoverDevicesByOID byOid_ = nullptr;
  PFN_DiscoverSnmpV3 discoverV3_ = nullptr;
  PFN_StopDiscoverSnmp stop_ = nullptr;
  PFN_IsIPv6Supported ipv6_ = nullptr;
  HWND hwnd_ = nullptr;
  std::vector<std::pair<std::string, std::string>> found_;
  bool stopAtFirst_ = false;
};

void* SnmpV3Discovery::handle_ = nullptr;

TEST_F(SnmpV3Discovery, VersionThreeRequestsByModeAndPassPhrase) {
  zv::settings::ScopedSetting wait("SnmpWaitMs", "300");
  SnmpdServer agent;
  ZV_START_SNMPD(agent, kCommunity, Answers("ZV-M4125"), Users());
  const std::string a = agent.Address();
  // The mode text selects the protocol and the pass phrases are turned into keys with it. This
  // user is asked for again below with a wrong pass phrase, which must fail although the right
  // keys were in use a moment before.
  EXPECT_EQ(AskV3(a, u"zv-sha256", true, u"auth-pass-256", true, u"priv-pass-aes", u"SHA-2(256)", u"AES"), "ZV-M4125");
  EXPECT_EQ(AskV3(a, u"zv-md5", true, u"auth-pass-md5", true, u"priv-pass-des", u"MD5", u"DES"), "ZV-M4125");
  EXPECT_EQ(AskV3(a, u"zv-sha1", true, u"auth-pass-sha1", false, u"", u"SHA1", u""), "ZV-M4125");
  EXPECT_EQ(AskV3(a, u"zv-sha512", true, u"auth-pass-512", true, u"priv-pass-512", u"SHA-2(512)", u"AES"), "ZV-M4125");
  // Refused by the device, or by the library before it asks.
  EXPECT_EQ(AskV3(a, u"zv-sha256", true, u"wrong-pass-256", true, u"priv-pass-aes", u"SHA-2(256)", u"AES"), "");
  EXPECT_EQ(AskV3(a, u"zv-nobody", true, u"auth-pass-256", true, u"priv-pass-aes", u"SHA-2(256)", u"AES"), "");
  // No entry of the library's mode table matches this name, so the call returns before anything is
  // sent. The short pass phrase and the empty user name below end the same way.
  EXPECT_EQ(AskV3(a, u"zv-sha256", true, u"auth-pass-256", true, u"priv-pass-aes", u"SHA-3", u"AES"), "");
  EXPECT_EQ(AskV3(a, u"zv-sha256", true, u"short", false, u"", u"SHA-2(256)", u""), "") << "under 8 characters";
  EXPECT_EQ(AskV3(a, u"", false, u"", false, u"", u"", u""), "");
}

TEST_F(SnmpV3Discovery, PassesTellTheWindowOfEachAnsweringAddressInOrder) {
  SnmpdServer first, second, silent;
  ZV_START_SNMPD(first, "public", Answers("ZV-A100"));
  ZV_START_SNMPD(second, "public", Answers("ZV-B200"), Users());
  // Started only to obtain an address and then stopped, so that the list holds an entry that does
  // not answer between two that do.
  ZV_START_SNMPD(silent, "public", Answers("gone"));
  const std::string gone = silent.Address();
  silent.Stop();
  // The scan list also splits at blanks, so "bad address" becomes two entries, "bad" and
  // "address". Neither may produce a message or end the pass before the last entry.
  zv::settings::ScopedSetting scan("SnmpScan", first.Address() + ";" + gone + ";bad address;" + second.Address());
  HWND hwnd = Window();
  ASSERT_NE(hwnd, nullptr);

  // The result says that the pass ran, not that it found anything. Discovery asks without a retry,
  // so the silent entry costs a single wait of 300 ms.
  EXPECT_TRUE(discover_(hwnd, kFoundMessage, 300, 0));
  ASSERT_EQ(found_.size(), 2u);
  // The window is given the entry as written in the list, in list order, together with the answer.
  EXPECT_EQ(found_[0], std::make_pair(first.Address(), std::string("ZV-A100 device")));
  EXPECT_EQ(found_[1], std::make_pair(second.Address(), std::string("ZV-B200 device")));

  // The IPv6 pass asks only bracketed addresses: none listed.
  found_.clear();
  // The listed entries parse as not IPv6 and are skipped without a request, yet the pass still
  // returns TRUE.
  EXPECT_TRUE(discover_(hwnd, kFoundMessage, 300, 1));
  EXPECT_TRUE(found_.empty());

  // By object, with the communities given; and as SNMP v3 (only the second
  // agent knows the user).
  found_.clear();
  // The export takes this buffer but does not use it; the devices arrive through the window alone.
  // The write community is ignored as well.
  std::vector<char> buffer(zv::snmp::kDiscoverBufferSize);
  EXPECT_TRUE(byOid_(hwnd, kFoundMessage, 300, 0, u".1.3.6.1.4.1.32473.1.1.1.0", buffer.data(), u"public", u"x"));
  ASSERT_EQ(found_.size(), 2u);
  // The model without " device" shows that the object passed in was asked, not the built-in one.
  EXPECT_EQ(found_[1].second, "ZV-B200");
  found_.clear();
  EXPECT_TRUE(byOid_(hwnd, kFoundMessage, 300, 0, u".1.3.6.1.4.1.32473.1.1.1.0", buffer.data(), u"other", u"x"));
  EXPECT_TRUE(found_.empty()) << "a community no agent has";
  found_.clear();
  EXPECT_TRUE(discoverV3_(hwnd, kFoundMessage, 300, 0, u"zv-sha1", 1, u"auth-pass-sha1", 0, u"", u"SHA1", u""));
  ASSERT_EQ(found_.size(), 1u);
  EXPECT_EQ(found_[0].first, second.Address());

  // Stopped from the window at the first device: the pass ends there.
  found_.clear();
  // The window procedure now calls stop_ while the first device is being reported. The loop tests
  // the flag before its next entry and leaves. A pass clears the flag when it starts, so a stop
  // takes effect only during a pass.
  stopAtFirst_ = true;
  EXPECT_TRUE(discover_(hwnd, kFoundMessage, 300, 0));
  EXPECT_EQ(found_.size(), 1u);
  // The result depends on whether the machine can bind a socket to the IPv6 loopback, so just the
  // two permitted values are checked.
  EXPECT_TRUE(ipv6_() == 0 || ipv6_() == 1);
}

}  // namespace
