/*
 * Checks the COM layer from thread initialisation through class creation to the value types: GUID
 * text, BSTR, VARIANT and the memory stream. Counted objects report births and deaths to a counter
 * owned by the test, so a leaked or doubly released reference shows up as a wrong count. They are
 * made by CreateCounted, reached either through a registered function or through Factory.
 * Initialisation belongs to a thread, so tests about it run their body on a new thread, while
 * tests that merely need COM hold a ComScope. Tests that register a class remove it again before
 * their counter goes out of scope.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/com.h"
#include "platform/oleauto.h"
#include "platform/xml.h"

using zv::com::Bstr;
using zv::com::ComPtr;

namespace {

// {6E3C57A2-1D0B-4C8E-9A43-5B2F0C7D9E11}
constexpr CLSID kTestClass = {0x6E3C57A2, 0x1D0B, 0x4C8E, {0x9A, 0x43, 0x5B, 0x2F, 0x0C, 0x7D, 0x9E, 0x11}};
// Differs from kTestClass in the last byte only and is never registered, so a lookup that compared
// just part of the id would be caught.
constexpr CLSID kUnknownClass = {0x6E3C57A2, 0x1D0B, 0x4C8E, {0x9A, 0x43, 0x5B, 0x2F, 0x0C, 0x7D, 0x9E, 0x12}};

// A counted object answering IUnknown only.
class Counted final : public IUnknown {
 public:
  // The object starts with one reference, which belongs to whoever called new.
  explicit Counted(std::atomic<int>* alive) : alive_(alive) { ++*alive_; }
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!IsEqualIID(riid, IID_IUnknown)) {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    *ppv = this;
    // The pointer handed out carries its own reference, which the receiver must release.
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    // The new count is kept in a local because refs_ is gone after delete this. The atomic
    // decrement lets exactly one caller see zero.
    ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }
  ULONG refs() const { return refs_; }

 private:
  // Private, so the object cannot live on the stack or be deleted from outside; Release is the way
  // to end it.
  ~Counted() { --*alive_; }
  std::atomic<int>* alive_;
  std::atomic<ULONG> refs_{1};
};

// The count goes 1 on creation, 2 after QueryInterface and 1 after Release, leaving the caller as
// sole owner. If the interface is refused, the same Release takes it from 1 to 0 and destroys the
// object, so failure leaks nothing. An outer object is refused before anything is created.
HRESULT CreateCounted(std::atomic<int>* alive, IUnknown* outer, REFIID riid, void** ppv) {
  if (outer) return CLASS_E_NOAGGREGATION;
  auto* c = new Counted(alive);
  HRESULT hr = c->QueryInterface(riid, ppv);
  c->Release();
  return hr;
}

// Hands out Counted objects through the class factory interface. The counter tracks those objects
// and not the factory, and they point to the test's counter directly, so they may outlive the
// factory.
class Factory final : public IClassFactory {
 public:
  explicit Factory(std::atomic<int>* alive) : alive_(alive) {}
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory)) {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    *ppv = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    return CreateCounted(alive_, outer, riid, ppv);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }

 private:
  ~Factory() = default;
  std::atomic<int>* alive_;
  std::atomic<ULONG> refs_{1};
};

// Runs fn on a thread of its own (fresh COM state).
template <class Fn>
void OnNewThread(Fn fn) {
  // Joining before the return lets fn refer to the caller's locals, and has the thread's checks
  // finished when the test goes on.
  std::thread t(fn);
  t.join();
}

// Expects S_OK, not S_FALSE, so the thread must not be initialised yet and scopes cannot be
// nested. Declare it first in a test: locals are destroyed in reverse order, so COM pointers are
// released before CoUninitialize.
struct ComScope {
  ComScope() { EXPECT_EQ(CoInitialize(nullptr), S_OK); }
  ~ComScope() { CoUninitialize(); }
};

}  // namespace

TEST(ComInit, CountsPerThreadAndRefusesAnotherModel) {
  OnNewThread([] {
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    // S_FALSE still counts as a success and needs its own CoUninitialize. The count is now 2; the
    // two calls below bring it to 0, and only then can the thread choose the other model.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    CoUninitialize();
    // Still initialised once: the refused call did not count.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    CoUninitialize();
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    CoUninitialize();
    CoUninitialize();  // unbalanced: ignored
  });
  // Another thread starts from nothing.
  OnNewThread([] {
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    CoUninitialize();
  });
}

TEST(ComInit, CreationNeedsInitialisationOrTheSharedApartment) {
  OnNewThread([] {
    // Starts as a non-null value so that the check below proves the failed call cleared it.
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p),
              CO_E_NOTINITIALIZED);
    EXPECT_EQ(p, nullptr);
  });
  // While some thread holds the multithreaded apartment, an uninitialised
  // thread belongs to it.
  std::mutex mu;
  std::condition_variable cv;
  bool mtaUp = false, done = false;
  // Holds the multithreaded apartment open until done is set. mtaUp is raised only after
  // CoInitializeEx has returned, so the main thread cannot run its check too early.
  std::thread holder([&] {
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    std::unique_lock<std::mutex> lock(mu);
    mtaUp = true;
    cv.notify_all();
    // The wait gives up the mutex while sleeping. The predicate covers spurious wake-ups and a
    // done that was set before the wait began.
    cv.wait(lock, [&] { return done; });
    CoUninitialize();
  });
  {
    std::unique_lock<std::mutex> lock(mu);
    cv.wait(lock, [&] { return mtaUp; });
  }
  OnNewThread([] {
    IUnknown* p = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&p)),
              S_OK);
    // Released while the holder thread still keeps the apartment alive.
    if (p) p->Release();
  });
  {
    std::lock_guard<std::mutex> lock(mu);
    // Set under the mutex, so it cannot fall between the holder's test of the predicate and its
    // going to sleep, where the notification would be lost.
    done = true;
  }
  cv.notify_all();
  holder.join();
}

TEST(ComRegistry, CreatesRegisteredClassesOnly) {
  ComScope com;
  std::atomic<int> alive{0};
  // The lambda refers to the local counter, so the registration must not be used after this test;
  // UnregisterClass at the end sees to that.
  zv::com::RegisterClass(kTestClass, [&alive](IUnknown* outer, REFIID riid, void** ppv) {
    return CreateCounted(&alive, outer, riid, ppv);
  });
  IUnknown* obj = nullptr;
  ASSERT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&obj)),
            S_OK);
  EXPECT_EQ(alive, 1);
  obj->Release();
  EXPECT_EQ(alive, 0);

  // An in-process class asked for as a local server counts as not registered, while CLSCTX_ALL
  // works because it includes the in-process bit. In the last case the object is created, refuses
  // the interface and is destroyed, which the zero count after the loop confirms.
  struct Case {
    CLSID clsid;
    DWORD ctx;
    IID iid;
    HRESULT expected;
  } cases[] = {
      {kUnknownClass, CLSCTX_INPROC_SERVER, IID_IUnknown, REGDB_E_CLASSNOTREG},
      {kTestClass, CLSCTX_LOCAL_SERVER, IID_IUnknown, REGDB_E_CLASSNOTREG},
      {kTestClass, CLSCTX_ALL, IID_IUnknown, S_OK},
      {kTestClass, CLSCTX_INPROC_SERVER, IID_IClassFactory, E_NOINTERFACE},
  };
  for (const auto& c : cases) {
    // A non-null start shows that failure clears the pointer.
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(c.clsid, nullptr, c.ctx, c.iid, &p), c.expected);
    EXPECT_EQ(p == nullptr, FAILED(c.expected));
    if (p) static_cast<IUnknown*>(p)->Release();
  }
  EXPECT_EQ(alive, 0);

  // Aggregation is the class's business: ours refuse it.
  Counted* outer = new Counted(&alive);
  void* p = nullptr;
  EXPECT_EQ(CoCreateInstance(kTestClass, outer, CLSCTX_INPROC_SERVER, IID_IUnknown, &p), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(CoCreateInstance(CLSID_DOMDocument60, outer, CLSCTX_INPROC_SERVER, IID_IUnknown, &p),
            CLASS_E_NOAGGREGATION);
  outer->Release();

  zv::com::UnregisterClass(kTestClass);
  EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p), REGDB_E_CLASSNOTREG);
}

TEST(ComRegistry, ClassFactoriesRegisterAndAreHandedOut) {
  ComScope com;
  std::atomic<int> alive{0};
  auto* factory = new Factory(&alive);
  zv::com::RegisterClass(kTestClass, factory);
  // The creation reference is given back, leaving the registry's. The raw pointer stays valid for
  // the comparison below until the class is unregistered.
  factory->Release();  // the registry keeps its own reference

  ComPtr<IUnknown> obj;
  ASSERT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&obj)),
            S_OK);
  EXPECT_EQ(alive, 1);

  ComPtr<IClassFactory> cf;
  ASSERT_EQ(CoGetClassObject(kTestClass, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&cf)),
            S_OK);
  EXPECT_EQ(cf.Get(), static_cast<IClassFactory*>(factory));
  // Function-registered classes get a factory too.
  ComPtr<IClassFactory> docFactory;
  ASSERT_EQ(CoGetClassObject(CLSID_DOMDocument30, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             reinterpret_cast<void**>(&docFactory)),
            S_OK);
  ComPtr<IXMLDOMDocument> doc;
  EXPECT_EQ(docFactory->CreateInstance(nullptr, IID_IXMLDOMDocument, reinterpret_cast<void**>(&doc)), S_OK);
  EXPECT_TRUE(doc);

  // This reference must go first, or unregistering would not be the factory's end. obj is released
  // after it, showing that an object survives its factory.
  cf.Reset();
  zv::com::UnregisterClass(kTestClass);  // drops the factory
  obj.Reset();
  EXPECT_EQ(alive, 0);
}

// Runs without a ComScope: mapping names needs no initialised thread. Names match in any case, and
// those without a version give CLSID_DOMDocument.
TEST(ComRegistry, ProgIdsMapToTheDocumentClasses) {
  struct Case {
    const char16_t* progId;
    CLSID clsid;
  } cases[] = {
      {u"Msxml2.DOMDocument.6.0", CLSID_DOMDocument60},
      {u"msxml2.domdocument.6.0", CLSID_DOMDocument60},
      {u"Msxml2.DOMDocument.3.0", CLSID_DOMDocument30},
      {u"Msxml2.DOMDocument", CLSID_DOMDocument},
      {u"Microsoft.XMLDOM", CLSID_DOMDocument},
      {u"Msxml2.MXNamespaceManager.6.0", CLSID_MXNamespaceManager60},
  };
  for (const auto& c : cases) {
    CLSID got{};
    EXPECT_EQ(CLSIDFromProgID(c.progId, &got), S_OK);
    EXPECT_TRUE(IsEqualCLSID(got, c.clsid));
  }
  CLSID got{};
  EXPECT_EQ(CLSIDFromProgID(u"Msxml2.DOMDocument.5.0", &got), CO_E_CLASSSTRING);
  zv::com::RegisterProgID(u"Zv.Test.1", kTestClass);
  EXPECT_EQ(CLSIDFromProgID(u"ZV.TEST.1", &got), S_OK);
  EXPECT_TRUE(got == kTestClass);
}

TEST(ComGuid, StringsRoundTripAndMalformedOnesFail) {
  // A GUID in braces has 38 characters, so 39 with the terminator. The returned count includes the
  // terminator, and a buffer one short yields 0.
  OLECHAR buf[39];
  ASSERT_EQ(StringFromGUID2(CLSID_DOMDocument60, buf, 39), 39);
  EXPECT_EQ(std::u16string(buf), u"{88D96A05-F192-11D4-A65F-0040963251E5}");
  EXPECT_EQ(StringFromGUID2(CLSID_DOMDocument60, buf, 38), 0);

  CLSID back{};
  ASSERT_EQ(CLSIDFromString(u"{88d96a05-f192-11d4-a65f-0040963251e5}", &back), S_OK);
  EXPECT_TRUE(back == CLSID_DOMDocument60);
  EXPECT_EQ(CLSIDFromString(u"", &back), S_OK);
  EXPECT_TRUE(back == GUID_NULL);
  // Each text breaks one rule: missing braces, a digit too few, a trailing character, a wrong
  // separator, and a digit that is not hexadecimal.
  for (const char16_t* bad : {u"88D96A05-F192-11D4-A65F-0040963251E5", u"{88D96A05-F192-11D4-A65F-0040963251E}",
                              u"{88D96A05-F192-11D4-A65F-0040963251E5}x", u"{88D96A05+F192-11D4-A65F-0040963251E5}",
                              u"{88D96A0G-F192-11D4-A65F-0040963251E5}"})
    EXPECT_EQ(CLSIDFromString(bad, &back), CO_E_CLASSSTRING) << std::string(bad, bad + 3);
}

TEST(Bstr, LengthPrefixLayout) {
  BSTR s = SysAllocString(u"abc");
  ASSERT_NE(s, nullptr);
  uint32_t prefix;
  // The four bytes before the text hold its length in bytes without the terminator: 3 characters
  // give 6. memcpy reads them without relying on pointer casts between types.
  std::memcpy(&prefix, reinterpret_cast<const char*>(s) - 4, 4);
  EXPECT_EQ(prefix, 6u);
  EXPECT_EQ(s[3], 0);
  EXPECT_EQ(SysStringLen(s), 3u);
  EXPECT_EQ(SysStringByteLen(s), 6u);
  // May move the string, so s is passed by address and older copies of the pointer are no longer
  // valid.
  ASSERT_TRUE(SysReAllocString(&s, u"longer text"));
  EXPECT_EQ(SysStringLen(s), 11u);
  SysFreeString(s);

  // Embedded NULs count; a NULL source gives zeroed characters.
  BSTR e = SysAllocStringLen(u"a\0b", 3);
  EXPECT_EQ(SysStringLen(e), 3u);
  EXPECT_EQ(e[2], u'b');
  SysFreeString(e);
  BSTR z = SysAllocStringLen(nullptr, 4);
  EXPECT_EQ(SysStringLen(z), 4u);
  // Runs to index 4 inclusive, so it checks the terminator as well as the four characters.
  for (int i = 0; i <= 4; ++i) EXPECT_EQ(z[i], 0);
  SysFreeString(z);

  // Odd byte lengths are kept and still terminated.
  BSTR b = SysAllocStringByteLen("abc", 3);
  // Three bytes make 3 / 2 = 1 whole character. The terminator's two zero bytes follow the odd
  // byte, at offsets 3 and 4.
  EXPECT_EQ(SysStringByteLen(b), 3u);
  EXPECT_EQ(SysStringLen(b), 1u);
  EXPECT_EQ(reinterpret_cast<const char*>(b)[3], 0);
  EXPECT_EQ(reinterpret_cast<const char*>(b)[4], 0);
  SysFreeString(b);

  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);
}

TEST(Variant, ClearAndCopyOwnWhatTheyHold) {
  static_assert(sizeof(VARIANT) == 24);
  std::atomic<int> alive{0};
  auto* obj = new Counted(&alive);

  VARIANT a;
  VariantInit(&a);
  EXPECT_EQ(a.vt, VT_EMPTY);
  a.vt = VT_UNKNOWN;
  // No AddRef here, so a owns the only reference. The copy raises the count to 2, clearing a
  // lowers it to 1, and clearing b destroys the object; obj must not be used after that.
  a.punkVal = obj;  // takes the creation reference
  VARIANT b;
  VariantInit(&b);
  ASSERT_EQ(VariantCopy(&b, &a), S_OK);
  EXPECT_EQ(obj->refs(), 2u);
  EXPECT_EQ(VariantClear(&a), S_OK);
  EXPECT_EQ(a.vt, VT_EMPTY);
  EXPECT_EQ(alive, 1);
  EXPECT_EQ(VariantClear(&b), S_OK);
  EXPECT_EQ(alive, 0);

  zv::com::Variant s = zv::com::Variant::String(u"text");
  zv::com::Variant t(s);
  ASSERT_EQ(t.vt, VT_BSTR);
  // The copy needs a string of its own, otherwise both destructors would free the same one.
  EXPECT_NE(t.bstrVal, s.bstrVal);
  EXPECT_EQ(t.View(), u"text");
  t = zv::com::Variant::Bool(true);
  EXPECT_EQ(t.boolVal, VARIANT_TRUE);

  VARIANT bad;
  VariantInit(&bad);
  // A type value that VariantClear refuses. A plain VARIANT has no destructor, so nothing tries to
  // clear it again.
  bad.vt = 0x7F;
  EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
}

TEST(MemoryStream, ReadsWritesSeeksAndClonesShareBytes) {
  ComPtr<IStream> s;
  ASSERT_EQ(zv::com::CreateMemoryStream("hello", 5, &s), S_OK);
  char buf[16] = {};
  ULONG got = 0;
  // Asking for 16 bytes where 5 exist still succeeds; the count tells how many arrived.
  ASSERT_EQ(s->Read(buf, sizeof buf, &got), S_OK);
  EXPECT_EQ(std::string(buf, got), "hello");
  // The read left the position at 5, so this appends and makes the stream 11 bytes long.
  ASSERT_EQ(s->Write(" world", 6, nullptr), S_OK);

  LARGE_INTEGER pos{};
  ULARGE_INTEGER now{};
  // Five back from the end at 11 gives position 6, the start of "world".
  pos.QuadPart = -5;
  ASSERT_EQ(s->Seek(pos, STREAM_SEEK_END, &now), S_OK);
  EXPECT_EQ(now.QuadPart, 6u);
  // A position before the start is refused and the old one kept, as the clone below still reads
  // from 6.
  pos.QuadPart = -1;
  EXPECT_EQ(s->Seek(pos, STREAM_SEEK_SET, nullptr), STG_E_INVALIDFUNCTION);

  ComPtr<IStream> clone;
  // A clone starts at the original's position but then moves on its own.
  ASSERT_EQ(s->Clone(&clone), S_OK);
  ASSERT_EQ(clone->Read(buf, 5, &got), S_OK);
  EXPECT_EQ(std::string(buf, got), "world");

  ComPtr<IStream> target;
  ASSERT_EQ(zv::com::CreateMemoryStream(nullptr, 0, &target), S_OK);
  // Without going back to the start, the copy would begin at 6 and yield 5 bytes. With it, a
  // request for 100 stops at the 11 available.
  pos.QuadPart = 0;
  s->Seek(pos, STREAM_SEEK_SET, nullptr);
  ULARGE_INTEGER all{}, read{}, written{};
  all.QuadPart = 100;
  ASSERT_EQ(s->CopyTo(target.Get(), all, &read, &written), S_OK);
  EXPECT_EQ(read.QuadPart, 11u);
  EXPECT_EQ(written.QuadPart, 11u);
  STATSTG st{};
  ASSERT_EQ(target->Stat(&st, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(st.cbSize.QuadPart, 11u);
}
