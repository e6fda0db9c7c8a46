// Escapes through ExtEscape on a printer DC: what each one answers for the
// printer's permissions, PDL class and GDI mode, the sizes each one needs,
// and the data that reach the job.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/escape_blocks.h"
#include "job_module_test_support.h"
#include "platform/errors.h"
#include "platform/wingdi_print.h"
#include "user_driver_test_support.h"

namespace {

using Bytes = std::vector<BYTE>;

// Permission bits of the setup word at 92.
constexpr DWORD kPass = 0x02, kPsPass = 0x04, kPsData = 0x08, kPsIgnore = 0x10, kDownload = 0x20;
// Used with a bit removed to show that one permission alone decides. All five bits make 0x3E, so
// kAll & ~kPass is 0x3C. The case names count bits from zero: "bit 1" is kPass, 0x02.
constexpr DWORD kAll = kPass | kPsPass | kPsData | kPsIgnore | kDownload;

// Low byte first: Word(0x0123) gives the bytes 23 01.
Bytes Word(WORD w) { return Bytes{static_cast<BYTE>(w), static_cast<BYTE>(w >> 8)}; }
// Copies the value in the machine's own byte order, which agrees with Word on a little-endian
// machine.
Bytes Dword(DWORD d) {
  Bytes b(4);
  std::memcpy(b.data(), &d, 4);
  return b;
}
// The first operand is taken by value and extended, so the caller's buffer stays as it was and can
// be used again.
Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// Leaves out the terminating zero, so the size of the result is the length that goes into a count
// field.
Bytes Text(const char* psz) { return Bytes(psz, psz + std::strlen(psz)); }
// An escape block of cb bytes opening with the header for the code.
Bytes Block(size_t cb, DWORD dwCode, bool bGoodTag = true) {
  // The body after the header is zero. The header takes 12 bytes, so cb must be at least 12 or the
  // copies below run past the end.
  Bytes b(cb, 0);
  std::memcpy(b.data(), bGoodTag ? "JESC" : "JESX", 4);
  // The header's size field always states cb. A test for short input passes a smaller length to
  // ExtEscape and leaves this field alone.
  const DWORD size = static_cast<DWORD>(cb);
  std::memcpy(b.data() + 4, &size, 4);
  std::memcpy(b.data() + 8, &dwCode, 4);
  return b;
}

// Gives the tests a printer whose setup can be changed before a DC is opened. The order in a test
// is Printer(), then the devmode member, then OpenDc(), since OpenDc takes no arguments.
class EscapeTest : public jobtest::JobModuleTest {
 protected:
  void SetUp() override {
    jobtest::JobModuleTest::SetUp();
    mdtest::ModelImage image = jobtest::JobModel();
    image.Put<WORD>(176, 999);  // the largest copy count
    WriteModel(image);
    PutStandardRecords();
    utest::SetDefaultDevMode(hPrinter);
    utest::InstallUiStrings();
    CopyModuleOnce(jobtest::kCoreFile);
  }
  // The printer's setup: PDL class, permissions and GDI mode.
  void Printer(BYTE bPdl, DWORD dwAllow, bool bGdi = false, DWORD dwOption = 0) {
    // All four values are written on every call, so nothing of a previous case's setup remains.
    // StoreSetup then makes them the printer's stored setup.
    setup.bPdlId = bPdl;
    setup.dwPdlOptionFlags = dwAllow;
    setup.dwRasterFlags = bGdi ? 1u : 0u;
    setup.dwOptionFlags = dwOption;
    StoreSetup();
  }
};

// One row describes a whole exchange: the printer and DEVMODE to set up, the call to make, and the
// result, last error and output expected from it.
struct Case {
  const char* name;
  BYTE bPdl;
  DWORD dwAllow;
  bool bGdi;
  std::function<void(Bytes& devmode)> settings;  // pdMain changes, may be empty
  int iEscape;
  Bytes in;
  int cjIn;  // -1: in.size()
  // Minus one passes a null pointer with size 0, while 0 passes a real pointer with size 0.
  int cjOut;
  // For pass-through data this is the number of data bytes without the leading count word: Word(3)
  // followed by "abc" answers 3. Most other escapes answer 1 for success.
  int result;
  // Separates two kinds of refusal. A missing permission, the wrong PDL class or GDI mode answers
  // 0 and leaves the error at 0; a buffer that is given but too short answers 0 with
  // ERROR_INVALID_PARAMETER.
  DWORD dwError;  // the last error afterwards (set to 0 before)
  Bytes out;      // the output's first bytes afterwards (0xEE where nothing was written)
};

// Poster and ManualDuplex each change one field of pdMain. The query cases use them to show that
// pass-through is refused for both, while an injection is refused for a poster but still allowed
// with manual duplex.
void Poster(Bytes& dm) { rtest::PutMain<DWORD>(dm, 16, 1u << 28); }
void ManualDuplex(Bytes& dm) { rtest::PutMain<WORD>(dm, 64, 2); }
// Gives the read-back escapes values they can be recognised by. Several carry extra bits, to show
// that an escape picks out its own bits and does not copy the whole field.
void MainFields(Bytes& dm) {
  rtest::PutMain<DWORD>(dm, 240, (1u << 20) | 0x0A);  // job retention on, mode 10
  rtest::PutMain<WORD>(dm, 850, 3);                   // user-box mode
  rtest::PutMain<BYTE>(dm, 477, 1);
  rtest::PutMain<DWORD>(dm, 16, 1u << 26);
  rtest::PutMain<WORD>(dm, 64, 2 | 4);
  // The duplex case expects the bytes 23 01, that is 0x0123, so the top two bits set here must be
  // masked off.
  rtest::PutMain<WORD>(dm, 66, 0xC123);
  rtest::PutMain<WORD>(dm, 370, 7);
  rtest::PutMain<WORD>(dm, 998, 0x7);
  rtest::PutMain<WORD>(dm, 2020, 0x6);
  rtest::PutMain<WORD>(dm, 2012, 0x3);
  rtest::PutMain<WORD>(dm, 500, 2);
  const char16_t name[] = u"Anna";
  // pdMain begins right after the public DEVMODE, so its offsets count from dmSize. The copy
  // includes the terminator: five units, 10 bytes.
  std::memcpy(dm.data() + reinterpret_cast<DEVMODEW*>(dm.data())->dmSize + 1040, name, sizeof name);
  rtest::PutMain<DWORD>(dm, 1816, 0xFFFFFFFFu);
  rtest::PutMain<DWORD>(dm, 2088, 0x1u);
  rtest::PutMain<DWORD>(dm, 2672, 0x2u);
  // This one is a public DEVMODE field, not part of pdMain. The media type answer combines both
  // sources: the 7 stored at 370 in its first word and 0x101 in the DWORD at offset 4.
  reinterpret_cast<DEVMODEW*>(dm.data())->dmMediaType = 0x101;
}

// The input of QUERYESCSUPPORT is the number of the escape asked about, as a WORD. One byte of it
// is refused as too short.
Bytes Query(int iEscape) { return Word(static_cast<WORD>(iEscape)); }
const Bytes kNone;  // nothing written
// The expected output when an escape must leave the first n bytes of the buffer alone.
Bytes Untouched(size_t n) { return Bytes(n, 0xEE); }

TEST_F(EscapeTest, EveryEscapeThroughExtEscape) {
  // An injection is a DWORD with the number of data bytes, two WORDs, here 101 and 1, and then the
  // data: 12 bytes in all. The "5 bytes" case cuts it off inside this header.
  const Bytes inject = Cat(Cat(Dword(4), Cat(Word(101), Word(1))), Text("abcd"));
  // Rows usually come in groups: one that succeeds and neighbours that change a single condition.
  // Short-buffer rows sit one byte under the limit where the size matters, such as 911 of 912 or
  // 55 of 56. A wrong block code is not treated alike everywhere: the two block reads answer 1 and
  // write nothing, while the policy set answers 0.
  const Case cases[] = {
      // QUERYESCSUPPORT
      {"query copy count, no permissions", 0, 0, false, {}, QUERYESCSUPPORT, Query(SETCOPYCOUNT), -1, 0, 1, 0, kNone},
      {"query technology", 0, 0, false, {}, QUERYESCSUPPORT, Query(GETTECHNOLOGY), -1, 0, 1, 0, kNone},
      {"query the query", 0, 0, false, {}, QUERYESCSUPPORT, Query(QUERYESCSUPPORT), -1, 0, 1, 0, kNone},
      {"query pass-through without bit 1", 0, kAll & ~kPass, false, {}, QUERYESCSUPPORT, Query(PASSTHROUGH), -1, 0,
       0, 0, kNone},
      {"query pass-through", 0, kPass, false, {}, QUERYESCSUPPORT, Query(PASSTHROUGH), -1, 0, 1, 0, kNone},
      {"query pass-through, GDI mode", 0, kPass, true, {}, QUERYESCSUPPORT, Query(PASSTHROUGH), -1, 0, 0, 0, kNone},
      {"query pass-through, poster", 0, kPass, false, Poster, QUERYESCSUPPORT, Query(PASSTHROUGH), -1, 0, 0, 0,
       kNone},
      {"query pass-through, manual duplex", 0, kPass, false, ManualDuplex, QUERYESCSUPPORT, Query(PASSTHROUGH), -1,
       0, 0, 0, kNone},
      {"query EPS on PCL5c", 1, kPass, false, {}, QUERYESCSUPPORT, Query(EPSPRINTING), -1, 0, 0, 0, kNone},
      {"query EPS on PCL XL", 0, kPass, false, {}, QUERYESCSUPPORT, Query(EPSPRINTING), -1, 0, 1, 0, kNone},
      {"query SPCLPASSTHROUGH2 on PCL5e", 2, kPass, false, {}, QUERYESCSUPPORT, Query(SPCLPASSTHROUGH2), -1, 0, 0, 0,
       kNone},
      {"query PostScript data", 3, kPsData, false, {}, QUERYESCSUPPORT, Query(POSTSCRIPT_DATA), -1, 0, 1, 0, kNone},
      {"query PostScript data on PCL XL", 0, kPsData, false, {}, QUERYESCSUPPORT, Query(POSTSCRIPT_DATA), -1, 0, 0,
       0, kNone},
      {"query ignore", 3, kPsIgnore, false, {}, QUERYESCSUPPORT, Query(POSTSCRIPT_IGNORE), -1, 0, 1, 0, kNone},
      {"query ignore without bit 4", 3, kPass, false, {}, QUERYESCSUPPORT, Query(POSTSCRIPT_IGNORE), -1, 0, 0, 0,
       kNone},
      {"query begin path", 3, 0, false, {}, QUERYESCSUPPORT, Query(BEGIN_PATH), -1, 0, 1, 0, kNone},
      {"query clip to path, GDI mode", 3, 0, true, {}, QUERYESCSUPPORT, Query(CLIP_TO_PATH), -1, 0, 0, 0, kNone},
      {"query end path on PCL XL", 0, 0, false, {}, QUERYESCSUPPORT, Query(END_PATH), -1, 0, 0, 0, kNone},
      {"query download header", 3, kDownload, false, {}, QUERYESCSUPPORT, Query(DOWNLOADHEADER), -1, 0, 1, 0,
       kNone},
      {"query PostScript pass-through", 3, kPsPass, false, {}, QUERYESCSUPPORT, Query(POSTSCRIPT_PASSTHROUGH), -1,
       0, 1, 0, kNone},
      {"query PostScript pass-through with bit 1 only", 3, kPass, false, {}, QUERYESCSUPPORT,
       Query(POSTSCRIPT_PASSTHROUGH), -1, 0, 0, 0, kNone},
      {"query injection", 3, kPass, false, {}, QUERYESCSUPPORT, Query(POSTSCRIPT_INJECTION), -1, 0, 1, 0, kNone},
      {"query injection, manual duplex", 3, kPass, false, ManualDuplex, QUERYESCSUPPORT,
       Query(POSTSCRIPT_INJECTION), -1, 0, 1, 0, kNone},
      {"query injection, poster", 3, kPass, false, Poster, QUERYESCSUPPORT, Query(POSTSCRIPT_INJECTION), -1, 0, 0, 0,
       kNone},
      {"query feature setting on PCL XL", 0, kPass, false, {}, QUERYESCSUPPORT, Query(GET_PS_FEATURESETTING), -1, 0,
       0, 0, kNone},
      {"query device units", 3, kAll, false, {}, QUERYESCSUPPORT, Query(GETDEVICEUNITS), -1, 0, 0, 0, kNone},
      {"query a private escape", 3, kAll, false, {}, QUERYESCSUPPORT, Query(0x8000), -1, 0, 0, 0, kNone},
      {"query with one byte", 0, kAll, false, {}, QUERYESCSUPPORT, Query(SETCOPYCOUNT), 1, 0, 0,
       ERROR_INVALID_PARAMETER, kNone},
      // Fixed answers.
      {"physical page size", 0, kAll, false, {}, GETPHYSPAGESIZE, {}, 0, 8, 0, 0, Untouched(8)},
      {"device units", 0, kAll, false, {}, GETDEVICEUNITS, {}, 0, 16, 1, 0, Untouched(16)},
      {"unknown escape", 3, kAll, false, {}, 5000, Dword(1), -1, 4, 0, 0, Untouched(4)},
      {"booklet settings are not answered", 3, kAll, false, {}, ZV_BOOKLET_ESC, {}, 0, 16, 0, 0, Untouched(16)},
      // SETCOPYCOUNT against the model's largest count (999).
      {"copies 500", 0, 0, false, {}, SETCOPYCOUNT, Dword(500), -1, 4, 1, 0, Dword(500)},
      {"copies 40000 become 1", 0, 0, false, {}, SETCOPYCOUNT, Dword(40000), -1, 4, 1, 0, Dword(1)},
      {"copies 1500 become 999", 0, 0, false, {}, SETCOPYCOUNT, Dword(1500), -1, 4, 1, 0, Dword(999)},
      {"copies from 2 bytes", 0, 0, false, {}, SETCOPYCOUNT, Dword(5), 2, 4, 0, ERROR_INVALID_PARAMETER,
       Untouched(4)},
      {"copies into 2 bytes", 0, 0, false, {}, SETCOPYCOUNT, Dword(5), -1, 2, 0, ERROR_INVALID_PARAMETER,
       Untouched(4)},
      // GETTECHNOLOGY
      {"technology", 0, 0, false, {}, GETTECHNOLOGY, {}, 0, 7, 1, 0, Bytes{'R', 'a', 's', 't', 'e', 'r', 0}},
      {"technology into 6 bytes", 0, 0, false, {}, GETTECHNOLOGY, {}, 0, 6, 0, ERROR_INVALID_PARAMETER,
       Untouched(7)},
      // Pass-through.
      {"pass-through without bit 1", 0, kAll & ~kPass, false, {}, PASSTHROUGH, Cat(Word(3), Text("abc")), -1, 0, 0,
       0, kNone},
      {"pass-through in GDI mode", 0, kAll, true, {}, PASSTHROUGH, Cat(Word(3), Text("abc")), -1, 0, 0, 0, kNone},
      {"pass-through", 0, kPass, false, {}, PASSTHROUGH, Cat(Word(3), Text("abc")), -1, 0, 3, 0, kNone},
      {"command language on PCL5c", 1, kPass, false, {}, PASSTHROUGH, Cat(Word(5), Text("!R!XY")), -1, 0, 5, 0,
       kNone},
      {"PJL on PCL5e refused", 2, kPass, false, {}, PASSTHROUGH, Cat(Word(5), Text("@PJL ")), -1, 0, 0, 0, kNone},
      {"4 bytes on PCL5e refused", 2, kPass, false, {}, PASSTHROUGH, Cat(Word(2), Text("!R")), -1, 0, 0, 0, kNone},
      {"PostScript data without bit 3", 3, kAll & ~kPsData, false, {}, POSTSCRIPT_DATA, Cat(Word(2), Text("%!")), -1,
       0, 0, 0, kNone},
      {"ignore without bit 4", 3, kAll & ~kPsIgnore, false, {}, POSTSCRIPT_IGNORE, Word(1), -1, 0, 0, 0, kNone},
      {"ignore", 3, kPsIgnore, false, {}, POSTSCRIPT_IGNORE, Word(1), -1, 0, 1, 0, kNone},
      {"ignore without its word", 3, kPsIgnore, false, {}, POSTSCRIPT_IGNORE, Word(1), 0, 0, 0,
       ERROR_INVALID_PARAMETER, kNone},
      {"begin path on PCL XL", 0, kAll, false, {}, BEGIN_PATH, {}, 0, 0, 0, 0, kNone},
      {"identify", 3, kAll, false, {}, POSTSCRIPT_IDENTIFY, Dword(1), -1, 0, 1, 0, kNone},
      {"identify from 2 bytes", 3, kAll, false, {}, POSTSCRIPT_IDENTIFY, Dword(1), 2, 0, 0, ERROR_INVALID_PARAMETER,
       kNone},
      {"special pass-through from 3 bytes", 3, kPsPass, false, {}, SPCLPASSTHROUGH2, Dword(1), 3, 0, 0,
       ERROR_INVALID_PARAMETER, kNone},
      {"special pass-through without bit 2", 3, kPass, false, {}, SPCLPASSTHROUGH2, Dword(1), -1, 0, 0, 0, kNone},
      {"PostScript pass-through on PCL XL", 0, kAll, false, {}, POSTSCRIPT_PASSTHROUGH, Cat(Word(1), Text("x")), -1,
       0, 0, 0, kNone},
      {"download header into 8 bytes", 3, kAll, false, {}, DOWNLOADHEADER, Cat(Word(1), Text("x")), -1, 8, 0,
       ERROR_INVALID_PARAMETER, Untouched(8)},
      // POSTSCRIPT_INJECTION needs what the query affirms it for.
      {"injection", 3, kPass, false, {}, POSTSCRIPT_INJECTION, inject, -1, 0, 1, 0, kNone},
      {"injection on PCL XL", 0, kPass, false, {}, POSTSCRIPT_INJECTION, inject, -1, 0, 0, 0, kNone},
      {"injection without bit 1", 3, kAll & ~kPass, false, {}, POSTSCRIPT_INJECTION, inject, -1, 0, 0, 0, kNone},
      {"injection in GDI mode", 3, kAll, true, {}, POSTSCRIPT_INJECTION, inject, -1, 0, 0, 0, kNone},
      {"injection of 5 bytes", 3, kPass, false, {}, POSTSCRIPT_INJECTION, inject, 5, 0, 0, ERROR_INVALID_PARAMETER,
       kNone},
      // GET_PS_FEATURESETTING
      {"feature N-up", 3, kAll, false, MainFields, GET_PS_FEATURESETTING, Dword(0), -1, 4, 1, 0, Dword(1)},
      {"feature output", 3, kAll, false, {}, GET_PS_FEATURESETTING, Dword(1), -1, 8, 1, 0, Bytes(8, 0)},
      {"feature level", 3, kAll, false, {}, GET_PS_FEATURESETTING, Dword(2), -1, 4, 1, 0, Dword(3)},
      {"feature custom paper", 3, kAll, false, {}, GET_PS_FEATURESETTING, Dword(3), -1, 20, 1, 0,
       Cat(Dword(1), Bytes(16, 0))},
      {"feature custom paper into 16 bytes", 3, kAll, false, {}, GET_PS_FEATURESETTING, Dword(3), -1, 16, 0,
       ERROR_INVALID_PARAMETER, Untouched(20)},
      {"feature mirror", 3, kAll, false, {}, GET_PS_FEATURESETTING, Dword(4), -1, 4, 1, 0, Dword(0)},
      {"feature 9", 3, kAll, false, {}, GET_PS_FEATURESETTING, Dword(9), -1, 4, 1, 0, Untouched(4)},
      {"feature from 2 bytes", 3, kAll, false, {}, GET_PS_FEATURESETTING, Dword(2), 2, 4, 0,
       ERROR_INVALID_PARAMETER, Untouched(4)},
      // Tagged data.
      {"tagged data", 3, 0, false, {}, ZV_TAGGEDDATA_ESC, Cat(Block(12, 1), Cat(Dword(2), Dword(0))), -1, 0, 1, 0,
       kNone},
      {"tagged data of 15 bytes", 3, 0, false, {}, ZV_TAGGEDDATA_ESC, Cat(Block(12, 1), Dword(2)), 15, 0, 0,
       ERROR_INVALID_PARAMETER, kNone},
      // Read-backs.
      {"custom box", 0, 0, false, MainFields, ZV_CUSTOMBOXINFO_ESC, Block(12, 2), -1, 56, 1, 0,
       Bytes{0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 1, 0xEE, 10, 0, 3, 0}},
      {"custom box, wrong code", 0, 0, false, MainFields, ZV_CUSTOMBOXINFO_ESC, Block(12, 3), -1, 56, 1, 0,
       Untouched(56)},
      {"custom box into 55 bytes", 0, 0, false, MainFields, ZV_CUSTOMBOXINFO_ESC, Block(12, 2), -1, 55, 0,
       ERROR_INVALID_PARAMETER, Untouched(56)},
      {"custom box from 11 bytes", 0, 0, false, MainFields, ZV_CUSTOMBOXINFO_ESC, Block(12, 2), 11, 56, 0,
       ERROR_INVALID_PARAMETER, Untouched(56)},
      {"custom box set", 0, 0, false, {}, ZV_CUSTOMBOXSET_ESC, Block(56, 2), -1, 0, 1, 0, kNone},
      {"custom box set from 55 bytes", 0, 0, false, {}, ZV_CUSTOMBOXSET_ESC, Block(56, 2), 55, 0, 0,
       ERROR_INVALID_PARAMETER, kNone},
      {"job retention", 0, 0, false, MainFields, ZV_JOBRETENTION_ESC, {}, 0, 4, 1, 0, Bytes{1, 1, 0x0A, 0}},
      {"job retention into 3 bytes", 0, 0, false, MainFields, ZV_JOBRETENTION_ESC, {}, 0, 3, 0,
       ERROR_INVALID_PARAMETER, Untouched(4)},
      {"job retention without output", 0, 0, false, MainFields, ZV_JOBRETENTION_ESC, {}, 0, -1, 0, 0, kNone},
      {"duplex", 0, 0, false, MainFields, ZV_DUPLEX_ESC, {}, 0, 4, 1, 0, Bytes{1, 1, 0x23, 0x01}},
      {"media type", 0, 0, false, MainFields, ZV_MEDIATYPE_ESC, {}, 0, 8, 1, 0,
       Bytes{7, 0, 0xEE, 0xEE, 1, 1, 0, 0}},
      {"media type into 7 bytes", 0, 0, false, MainFields, ZV_MEDIATYPE_ESC, {}, 0, 7, 0, ERROR_INVALID_PARAMETER,
       Untouched(8)},
      {"notification modes", 0, 0, false, MainFields, ZV_NOTIFYMODE_ESC, {}, 0, 4, 1, 0, Bytes{3, 0, 2, 0}},
      {"job prompt", 0, 0, false, MainFields, ZV_JOBPROMPT_ESC, {}, 0, 56, 1, 0, Bytes{1, 0, 0xEE}},
      {"job prompt into 2 bytes", 0, 0, false, MainFields, ZV_JOBPROMPT_ESC, {}, 0, 2, 0, ERROR_INVALID_PARAMETER,
       Untouched(2)},
      {"profile flag", 0, 0, false, MainFields, ZV_PROFILEFLAG_ESC, {}, 0, 2, 1, 0, Bytes{1, 0}},
      {"profile flag into 1 byte", 0, 0, false, MainFields, ZV_PROFILEFLAG_ESC, {}, 0, 1, 0,
       ERROR_INVALID_PARAMETER, Untouched(2)},
      // The print-policy block.
      {"policy block", 0, 0, false, MainFields, ZV_VQPM_GET_ESC, Block(12, ZV_VQPM_GET_ESC), -1, 912, 1, 0, {}},
      {"policy block, wrong code", 0, 0, false, MainFields, ZV_VQPM_GET_ESC, Block(12, 0x80008), -1, 912, 1, 0,
       Untouched(912)},
      {"policy block into 911 bytes", 0, 0, false, MainFields, ZV_VQPM_GET_ESC, Block(12, ZV_VQPM_GET_ESC), -1, 911,
       0, ERROR_INVALID_PARAMETER, Untouched(912)},
      {"policy block without input", 0, 0, false, MainFields, ZV_VQPM_GET_ESC, {}, 0, 912, 0, 0, Untouched(912)},
      {"policy set", 0, 0, false, {}, ZV_VQPM_SET_ESC, Block(912, ZV_VQPM_SET_ESC), -1, 0, 1, 0, kNone},
      {"policy set, wrong code", 0, 0, false, {}, ZV_VQPM_SET_ESC, Block(912, ZV_VQPM_GET_ESC), -1, 0, 0, 0, kNone},
      {"policy set from 911 bytes", 0, 0, false, {}, ZV_VQPM_SET_ESC, Block(912, ZV_VQPM_SET_ESC), 911, 0, 0,
       ERROR_INVALID_PARAMETER, kNone},
  };
  for (const Case& c : cases) {
    // Setup and DEVMODE are both renewed for each row and a new DC is opened on them, so rows do
    // not depend on their order.
    Printer(c.bPdl, c.dwAllow, c.bGdi);
    devmode = rtest::BuildDevMode(600, 600, 1, 0);
    // Most rows leave the function empty, and calling an empty std::function would throw.
    if (c.settings) c.settings(devmode);
    HDC hdc = OpenDc();
    ASSERT_NE(hdc, nullptr) << c.name;
    Bytes in = c.in;
    // A shorter length is only claimed to the escape; the bytes behind it still exist in the
    // vector. The check is therefore on the length passed, not on the memory.
    const int cjIn = c.cjIn < 0 ? static_cast<int>(in.size()) : c.cjIn;
    // Larger than the biggest output in the table, 912 bytes, and filled with the marker that
    // Untouched expects.
    Bytes out(1024, 0xEE);
    // Clears the error of earlier calls, so a row expecting 0 really tests that the escape set
    // none.
    SetLastError(0);
    // Rows without input pass a null pointer, not a pointer to an empty buffer.
    const int result = ExtEscape(hdc, c.iEscape, cjIn, in.empty() ? nullptr : reinterpret_cast<LPCSTR>(in.data()),
                                 c.cjOut < 0 ? 0 : c.cjOut,
                                 c.cjOut < 0 ? nullptr : reinterpret_cast<LPSTR>(out.data()));
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(GetLastError(), c.dwError) << c.name;
    // Compares only as many bytes as the row lists, so a row can give just the start of a long
    // answer. An empty list compares nothing.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + c.out.size()), c.out) << c.name;
    // Picks the one row that reads the policy block successfully. The wrong-code row also answers
    // 1, but it lists its expected bytes and so does not come in here.
    if (c.iEscape == ZV_VQPM_GET_ESC && c.result == 1 && c.out.empty()) {
      // The policy block from pdMain: the name, the flag bits 0-8, the
      // accounting bits of +2088 and +2672; the header stays the caller's.
      VqpmEscapeBlock block;
      // Copied into a struct because the byte buffer need not be aligned for its fields.
      std::memcpy(&block, out.data(), sizeof block);
      EXPECT_EQ(std::u16string(block.wszUserName), u"Anna");
      // Bits 0-8 are set over the 0xEE fill. The low 12 bits go from 0xEEE to 0xFFF and the rest
      // keep the fill, which shows that the escape merges its bits into the caller's DWORD.
      EXPECT_EQ(block.dwPolicyFlags, 0xEEEEEFFFu);
      // The fill's low nibble, 1110, becomes 1001 and the 28 bits above it stay as they were.
      EXPECT_EQ(block.dwAccountingFlags, 0xEEEEEEE9u);  // bits 0-1 = 1, bits 2-3 = 2
      EXPECT_EQ(Bytes(out.begin(), out.begin() + 12), Untouched(12));
    }
    EXPECT_TRUE(DeleteDC(hdc));
  }
}

// Font escapes go to the driver's font management with the DC's font, and
// so does the query for them; other DCs answer nothing.
TEST_F(EscapeTest, FontEscapesAndOtherDcs) {
  // Gives every permission, so the zeros below cannot come from a missing one.
  Printer(3, kAll);
  HDC hdc = OpenDc();
  ASSERT_NE(hdc, nullptr);
  // Discards what opening the DC recorded, so that only the three calls below are counted.
  zv::engine::TakeDrawCalls(hdc);
  const Bytes query = Query(300);
  // The answer is 0 here and for the escape itself, so the results alone do not show where the
  // calls went. The recorded notes checked below do.
  EXPECT_EQ(ExtEscape(hdc, QUERYESCSUPPORT, 2, reinterpret_cast<LPCSTR>(query.data()), 0, nullptr), 0);
  EXPECT_EQ(ExtEscape(hdc, 300, 0, nullptr, 0, nullptr), 0);
  // The temporary buffer lives until the end of the full expression, so the pointer stays valid
  // for the whole call.
  EXPECT_EQ(ExtEscape(hdc, QUERYESCSUPPORT, 2, reinterpret_cast<LPCSTR>(Query(SETCOPYCOUNT).data()), 0, nullptr),
            1);
  const std::vector<zv::engine::DrawCall> calls = zv::engine::TakeDrawCalls(hdc);
  // Each of the three calls leaves one entry. The copy-count query has an empty note because it
  // does not go to font management.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].note, "DrvFontManagement");
  EXPECT_EQ(calls[1].note, "DrvFontManagement");
  EXPECT_EQ(calls[2].note, "");
  // Escape passes no output size.
  char tech[8] = {};
  // The buffer has 8 bytes and the answer needs 7, but the escape sees an output size of 0 and
  // refuses. The query on the next line needs no output and so still works.
  EXPECT_EQ(Escape(hdc, GETTECHNOLOGY, 0, nullptr, tech), 0);
  EXPECT_EQ(Escape(hdc, QUERYESCSUPPORT, 2, reinterpret_cast<LPCSTR>(Query(GETTECHNOLOGY).data()), nullptr), 1);
  EXPECT_TRUE(DeleteDC(hdc));
  HDC hMem = CreateCompatibleDC(nullptr);
  ASSERT_NE(hMem, nullptr);
  // The same query answered 1 on the printer DC; a memory DC has no printer behind it and answers
  // 0.
  EXPECT_EQ(ExtEscape(hMem, QUERYESCSUPPORT, 2, reinterpret_cast<LPCSTR>(Query(SETCOPYCOUNT).data()), 0, nullptr),
            0);
  DeleteDC(hMem);
}

// The DEVMODE exchange: read, written back, refused for other sizes and for
// a damaged private area (the PDEV's DEVMODE then stays).
TEST_F(EscapeTest, DevModeExchange) {
  Printer(3, kAll);
  devmode = rtest::BuildDevMode(600, 600, 1, 0);
  HDC hdc = OpenDc();
  ASSERT_NE(hdc, nullptr);
  const auto* pDm = reinterpret_cast<const DEVMODEW*>(devmode.data());
  // The full length of the DEVMODE, public part plus private area. It is the size the escape reads
  // and the least it accepts when writing.
  const size_t cb = pDm->dmSize + pDm->dmDriverExtra;
  // The direction depends on which buffer is given: output without input reads the PDEV's DEVMODE,
  // input without output replaces it. The 64 spare bytes reveal a write beyond the end and are cut
  // off again before the result is returned.
  auto read = [&] {
    Bytes out(cb + 64, 0xEE);
    EXPECT_EQ(ExtEscape(hdc, ZV_DEVMODE_ESC, 0, nullptr, static_cast<int>(out.size()), reinterpret_cast<LPSTR>(out.data())), 1);
    EXPECT_EQ(out[cb], 0xEE);  // never more than the DEVMODE
    out.resize(cb);
    return out;
  };
  Bytes now = read();
  auto copies = [](const Bytes& dm) { return reinterpret_cast<const DEVMODEW*>(dm.data())->dmCopies; };

  // Written back with 3 copies, from a buffer larger than the DEVMODE.
  Bytes changed = now;
  reinterpret_cast<DEVMODEW*>(changed.data())->dmCopies = 3;
  // The 100 extra bytes are ignored, since the DEVMODE's own size fields tell where it ends.
  changed.resize(cb + 100, 0x55);
  EXPECT_EQ(ExtEscape(hdc, ZV_DEVMODE_ESC, static_cast<int>(changed.size()), reinterpret_cast<LPCSTR>(changed.data()),
                      0, nullptr),
            1);
  // Read again after the accepted change. This becomes the reference that the refused writes below
  // must leave intact, with 3 copies.
  now = read();
  EXPECT_EQ(copies(now), 3);

  struct Bad {
    const char* name;
    std::function<void(Bytes&)> edit;
  };
  // Each edit damages one thing only: the private size, the public size, the first bytes of the
  // private area, or a length inside its first block.
  const Bad bad[] = {
      {"other private size", [](Bytes& dm) { reinterpret_cast<DEVMODEW*>(dm.data())->dmDriverExtra += 4; }},
      {"other public size", [](Bytes& dm) { reinterpret_cast<DEVMODEW*>(dm.data())->dmSize -= 2; }},
      {"damaged first block", [](Bytes& dm) { dm[reinterpret_cast<DEVMODEW*>(dm.data())->dmSize] ^= 0xFF; }},
      {"block running past the area",
       [](Bytes& dm) {
         // The first block starts at dmSize and has its length at offset 12. A length of 65536
         // takes the block beyond the end of the private area.
         const DWORD huge = 0x10000;
         std::memcpy(dm.data() + reinterpret_cast<DEVMODEW*>(dm.data())->dmSize + 12, &huge, 4);
       }},
  };
  for (const Bad& b : bad) {
    Bytes in = now;
    // Changes the copy count as well, to 7, so that a block taken over in spite of its damage
    // would show up in the read that follows.
    reinterpret_cast<DEVMODEW*>(in.data())->dmCopies = 7;
    b.edit(in);
    EXPECT_EQ(ExtEscape(hdc, ZV_DEVMODE_ESC, static_cast<int>(in.size()), reinterpret_cast<LPCSTR>(in.data()), 0,
                        nullptr),
              0)
        << b.name;
    // Compares the whole DEVMODE, not just the copy count, so a partly applied write is caught
    // too.
    EXPECT_EQ(read(), now) << b.name;
  }
  // Too short to hold the DEVMODE it describes.
  EXPECT_EQ(ExtEscape(hdc, ZV_DEVMODE_ESC, static_cast<int>(cb - 1), reinterpret_cast<LPCSTR>(now.data()), 0,
                      nullptr),
            0);
  EXPECT_EQ(read(), now);
  EXPECT_TRUE(DeleteDC(hdc));
}

// What the escapes hand the job on a PostScript printer: the pass-through
// data where it was sent, an injection made before the page at the page's
// start, and a text outline in the job's tagged data.
TEST_F(EscapeTest, DataReachTheJob) {
  Printer(3, kAll);
  devmode = rtest::BuildDevMode(600, 600, 1, 0);
  HDC hdc = OpenDc();
  ASSERT_NE(hdc, nullptr);
  // Drops the calls logged while the DC was opened; the checks at the end look only at this
  // document.
  log.clear();
  DOCINFOW doc{sizeof(DOCINFOW), u"Escapes", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(hdc, &doc), 0);
  // Sent after StartDocW but before StartPage, so there is no page to take it yet. It has to be
  // kept until the page starts.
  const Bytes inject = Cat(Cat(Dword(4), Cat(Word(101), Word(1))), Text("INJ1"));
  EXPECT_EQ(ExtEscape(hdc, POSTSCRIPT_INJECTION, static_cast<int>(inject.size()),
                      reinterpret_cast<LPCSTR>(inject.data()), 0, nullptr),
            1);
  ASSERT_GT(StartPage(hdc), 0);
  // The count word says 6 and six bytes follow. The escape returns that count, not the 8 bytes
  // passed in.
  const Bytes pass = Cat(Word(6), Text("SQUARE"));
  EXPECT_EQ(ExtEscape(hdc, POSTSCRIPT_PASSTHROUGH, static_cast<int>(pass.size()),
                      reinterpret_cast<LPCSTR>(pass.data()), 0, nullptr),
            6);
  // A two-point outline: count, points, types.
  Bytes outline = Cat(Block(12, kEscapeCodeTaggedData), Dword(kTaggedDataOutlinePath));
  // A DWORD count of 2, the points (1,2) and (3,4) as DWORDs, then one type byte per point: 4 + 16
  // + 2 = 22 bytes.
  const Bytes body = Cat(Cat(Dword(2), Cat(Cat(Dword(1), Dword(2)), Cat(Dword(3), Dword(4)))), Bytes{6, 2});
  // The full input is the 12-byte header, the DWORD with the kind of data, and the body: 38 bytes.
  outline = Cat(outline, body);
  EXPECT_EQ(ExtEscape(hdc, ZV_TAGGEDDATA_ESC, static_cast<int>(outline.size()),
                      reinterpret_cast<LPCSTR>(outline.data()), 0, nullptr),
            1);
  ASSERT_GT(EndPage(hdc), 0);
  // The outline goes with the next page's start.
  ASSERT_GT(StartPage(hdc), 0);
  // The second page is there only to give the outline a page start to go with; nothing is drawn on
  // it.
  ASSERT_GT(EndPage(hdc), 0);
  ASSERT_GT(EndDoc(hdc), 0);
  EXPECT_TRUE(DeleteDC(hdc));
  const std::vector<std::string> passes = Calls("Main.PassThrough(1");
  // The injection and the pass-through reach the job by the same call, and the injection comes
  // first because it goes out at the page's start.
  ASSERT_EQ(passes.size(), 2u);
  // The injection hands on the page word and its bytes.
  EXPECT_NE(passes[0].find("len=6 data="), std::string::npos) << passes[0];
  EXPECT_NE(passes[0].find("INJ1"), std::string::npos) << passes[0];
  EXPECT_NE(passes[1].find("SQUARE"), std::string::npos) << passes[1];
  // Builds the body in the form the log uses, two lower-case hex digits per byte. The 22 bytes
  // give 44 digits, beginning 02000000 for the count.
  std::string hex;
  for (BYTE b : body) {
    char sz[3];
    std::snprintf(sz, sizeof sz, "%02x", static_cast<unsigned>(b));
    hex += sz;
  }
  // Comparing with a list of one entry also proves that the outline was handed on exactly once,
  // without its header and kind.
  EXPECT_EQ(Calls("Main.TaggedData(2"), (std::vector<std::string>{"Main.TaggedData(2," + hex + ")"}));
}

// POSTSCRIPT_IGNORE 1 makes drawing answer without a record until 0; two
// injections made before the page reach it in the order they came.
TEST_F(EscapeTest, IgnoreAndQueuedInjectionsInOrder) {
  Printer(3, kAll);
  devmode = rtest::BuildDevMode(600, 600, 1, 0);
  HDC hdc = OpenDc();
  ASSERT_NE(hdc, nullptr);
  log.clear();
  DOCINFOW doc{sizeof(DOCINFOW), u"Ignore", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(hdc, &doc), 0);
  // The two texts differ in length, 5 and 6 bytes, so each injection needs its own count.
  for (const char* text : {"FIRST", "SECOND"}) {
    const Bytes inject = Cat(Cat(Dword(static_cast<DWORD>(std::strlen(text))), Cat(Word(101), Word(1))), Text(text));
    EXPECT_EQ(ExtEscape(hdc, POSTSCRIPT_INJECTION, static_cast<int>(inject.size()),
                        reinterpret_cast<LPCSTR>(inject.data()), 0, nullptr),
              1);
  }
  ASSERT_GT(StartPage(hdc), 0);
  // Passes the WORD that switches ignoring on with 1 and off with 0. The escape answers 1 both
  // ways.
  auto ignore = [&](WORD wOn) {
    const Bytes in = Word(wOn);
    return ExtEscape(hdc, POSTSCRIPT_IGNORE, 2, reinterpret_cast<LPCSTR>(in.data()), 0, nullptr);
  };
  // Counts a fill under either name, since a PatBlt may reach the job as a pattern or a bit blit.
  // Only lines that begin with the call on page 1 count.
  auto blts = [&] {
    size_t n = 0;
    for (const std::string& line : Calls("Main."))
      if (line.rfind("Main.PatBlt(1", 0) == 0 || line.rfind("Main.BitBlt(1", 0) == 0) ++n;
    return n;
  };
  // The three fills are 100 wide and start at 10, 200 and 400, so they do not touch and cannot
  // pass for one another.
  EXPECT_TRUE(PatBlt(hdc, 10, 10, 100, 100, PATCOPY));
  EXPECT_EQ(ignore(1), 1);
  EXPECT_TRUE(PatBlt(hdc, 200, 10, 100, 100, PATCOPY));  // answered, not recorded
  EXPECT_EQ(ignore(0), 1);
  EXPECT_TRUE(PatBlt(hdc, 400, 10, 100, 100, PATCOPY));
  ASSERT_GT(EndPage(hdc), 0);
  ASSERT_GT(EndDoc(hdc), 0);
  EXPECT_TRUE(DeleteDC(hdc));
  // Counted after EndDoc, when the whole document has reached the job: three fills drawn, one
  // ignored, two left.
  EXPECT_EQ(blts(), 2u);
  const std::vector<std::string> passes = Calls("Main.PassThrough(1");
  ASSERT_EQ(passes.size(), 2u);
  EXPECT_NE(passes[0].find("FIRST"), std::string::npos) << passes[0];
  EXPECT_NE(passes[1].find("SECOND"), std::string::npos) << passes[1];
}

// The policy block written with ZV_VQPM_SET_ESC reads back with
// ZV_VQPM_GET_ESC; a block with the wrong code changes nothing. The copy
// count goes into the PDEV's DEVMODE.
TEST_F(EscapeTest, PolicyBlockAndCopiesStayInThePdev) {
  // No permission bits are set, which shows that the policy and copy-count escapes do not depend
  // on them.
  Printer(0, 0);
  devmode = rtest::BuildDevMode(600, 600, 1, 0);
  HDC hdc = OpenDc();
  ASSERT_NE(hdc, nullptr);
  // Builds a complete block, so a call changes the name and the flags together. The code is a
  // parameter so that a test can send a block with the wrong one.
  auto set = [&](DWORD dwCode, const char16_t* name, DWORD dwFlags) {
    Bytes block = Block(sizeof(VqpmEscapeBlock), dwCode);
    // Copies the terminator too: "Bob" takes 4 units, 8 bytes.
    std::memcpy(block.data() + offsetof(VqpmEscapeBlock, wszUserName), name,
                (std::char_traits<char16_t>::length(name) + 1) * 2);
    std::memcpy(block.data() + offsetof(VqpmEscapeBlock, dwPolicyFlags), &dwFlags, 4);
    return ExtEscape(hdc, ZV_VQPM_SET_ESC, static_cast<int>(block.size()), reinterpret_cast<LPCSTR>(block.data()), 0,
                     nullptr);
  };
  auto get = [&] {
    const Bytes in = Block(12, ZV_VQPM_GET_ESC);
    // The request is only the 12-byte header, and the answer goes to a separate zeroed block.
    // Callers compare just bits 0-8 of the flags, the ones the escape supplies.
    VqpmEscapeBlock out{};
    EXPECT_EQ(ExtEscape(hdc, ZV_VQPM_GET_ESC, 12, reinterpret_cast<LPCSTR>(in.data()), sizeof out,
                        reinterpret_cast<LPSTR>(&out)),
              1);
    return out;
  };
  EXPECT_EQ(set(ZV_VQPM_SET_ESC, u"Bob", 0x1FFu), 1);
  VqpmEscapeBlock got = get();
  EXPECT_EQ(std::u16string(got.wszUserName), u"Bob");
  EXPECT_EQ(got.dwPolicyFlags & 0x1FFu, 0x1FFu);
  // Uses the read code in a write. The name "Eve" and the zero flags differ from what is stored,
  // so any part taken over would show in the next read.
  EXPECT_EQ(set(ZV_VQPM_GET_ESC, u"Eve", 0), 0);  // the wrong code
  got = get();
  EXPECT_EQ(std::u16string(got.wszUserName), u"Bob");
  EXPECT_EQ(got.dwPolicyFlags & 0x1FFu, 0x1FFu);
  // A name of 322 units is cut to 321 and terminated.
  const std::u16string longName(322, u'x');
  EXPECT_EQ(set(ZV_VQPM_SET_ESC, longName.c_str(), 0), 1);
  // The name is read back as a zero-terminated string, so the comparison depends on the terminator
  // as well as on the cut.
  EXPECT_EQ(std::u16string(get().wszUserName), std::u16string(321, u'x'));

  // 500 lies below the model's limit of 999 set in SetUp, so it is taken unchanged.
  const Bytes copies = Dword(500);
  Bytes out(4, 0);
  EXPECT_EQ(ExtEscape(hdc, SETCOPYCOUNT, 4, reinterpret_cast<LPCSTR>(copies.data()), 4,
                      reinterpret_cast<LPSTR>(out.data())),
            1);
  Bytes dm(8192, 0);
  ASSERT_EQ(ExtEscape(hdc, ZV_DEVMODE_ESC, 0, nullptr, static_cast<int>(dm.size()), reinterpret_cast<LPSTR>(dm.data())),
            1);
  // Reading the count through the DEVMODE escape proves that it was stored. The output of
  // SETCOPYCOUNT alone would only show that it was echoed.
  EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(dm.data())->dmCopies, 500);
  EXPECT_TRUE(DeleteDC(hdc));
}

}  // namespace
