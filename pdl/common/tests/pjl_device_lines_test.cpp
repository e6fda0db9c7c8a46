#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "device_lines_fixture.h"
#include "platform/settings.h"

using dltest::DeviceLinesTest;
using dltest::ModelWords;

namespace {

using Writer = void (CPDLInit::*)(CApiPrintJob*);

constexpr char kWinlogon[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon|DefaultUserName";

void SetText(char* field, size_t cb, const std::string& text) {
  std::memset(field, 0, cb);
  std::memcpy(field, text.data(), std::min(cb, text.size()));
}

}  // namespace

class DeviceLineCases : public DeviceLinesTest {
 public:
  struct Case {
    const char* what;
    Writer writer;
    std::function<void(DeviceLineCases&)> arrange;
    std::string expected;
  };

  void Run(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      // Every case starts from the fixture's printer.
      Model(ModelWords{});
      std::memset(reinterpret_cast<BYTE*>(&Main()) + sizeof(PrivateBlockHeader), 0,
                  sizeof(PDMAIN) - sizeof(PrivateBlockHeader));
      Main().Nup.wPagesPerSheet = 1;
      Main().wCopies = 1;
      std::memset(reinterpret_cast<BYTE*>(&SetupRecord()) + 8, 0, sizeof(PRINTER_SETUP) - 8);
      DevMode().dmPrintQuality = 600;
      DevMode().dmCopies = 1;
      DevMode().dmCollate = 0;
      base.m_dwPdlId = CPDLInit::kPdlIdPclXl;
      job->registry.clear();
      job->pd.bGeneric = false;
      job->pd.nPlatform = 2;
      job->wSpareWord = 0;
      if (c.arrange) c.arrange(*this);
      (base.*(c.writer))(job.get());
      EXPECT_EQ(job->Take(), c.expected);
    }
  }
};

TEST_F(DeviceLineCases, FixedAndResolutionLines) {
  auto quality = [](short q) { return [q](DeviceLineCases& t) { t.DevMode().dmPrintQuality = q; }; };
  auto pdl = [](DWORD id, short q) {
    return [id, q](DeviceLineCases& t) {
      t.base.m_dwPdlId = id;
      t.DevMode().dmPrintQuality = q;
    };
  };
  auto model = [](ModelWords m) { return [m](DeviceLineCases& t) { t.Model(m); }; };
  auto at1200 = [](ModelWords m) {
    return [m](DeviceLineCases& t) {
      t.Model(m);
      t.DevMode().dmPrintQuality = 1200;
    };
  };
  auto mainSet = [](std::function<void(PDMAIN&)> f) { return [f](DeviceLineCases& t) { f(t.Main()); }; };
  const DWORD fast = 1;  // pdMain +528 bit 0
  Run({
      {"universal exit", &CPDLInit::SendUEL, nullptr, "\x1B%-12345X"},
      {"semaphore 6", &CPDLInit::SendQuillcode_SEM6, nullptr, "!R!SEM6;EXIT;"},
      {"semaphore 9", &CPDLInit::SendQuillcode_SEM9, nullptr, "!R!SEM9;EXIT;"},
      {"semaphore refused by the model", &CPDLInit::SendQuillcode_SEM6, model({.h214 = 1u << 6}), ""},
      {"time-out", &CPDLInit::SendPJL_TIMEOUT, nullptr, "@PJL SET TIMEOUT=300 \r\n"},
      {"time-out, model code 21", &CPDLInit::SendPJL_TIMEOUT, model({.h202 = dltest::ModelCode(21)}), ""},
      {"time-out, +190 bit 24", &CPDLInit::SendPJL_TIMEOUT, model({.h190 = 1u << 24}), ""},
      {"1200 dpi PCL XL", &CPDLInit::SendPJL_RESOLUTION, quality(1200), "@PJL SET RESOLUTION=1200\r\n"},
      {"1200 dpi PCL5c", &CPDLInit::SendPJL_RESOLUTION, pdl(1, 1200), "@PJL SET RESOLUTION=600\r\n"},
      {"1200 dpi PCL5e", &CPDLInit::SendPJL_RESOLUTION, pdl(2, 1200), "@PJL SET RESOLUTION=600\r\n"},
      {"600 dpi", &CPDLInit::SendPJL_RESOLUTION, quality(600), "@PJL SET RESOLUTION=600\r\n"},
      {"300 dpi", &CPDLInit::SendPJL_RESOLUTION, quality(300), "@PJL SET RESOLUTION=300\r\n"},
      {"150 dpi", &CPDLInit::SendPJL_RESOLUTION, quality(150), "@PJL SET RESOLUTION=150\r\n"},
      {"quality not offered", &CPDLInit::SendPJL_RESOLUTION, quality(720), "@PJL SET RESOLUTION=600\r\n"},
      {"negative quality", &CPDLInit::SendPJL_RESOLUTION, quality(-4), "@PJL SET RESOLUTION=600\r\n"},
      // Bit depth: conversion kind k at 1200 dpi and below, colour and mono.
      {"k1 1200", &CPDLInit::SendPJL_BITSPERPIXEL,
       at1200({.wResolutionGroup = 1}),
       "@PJL SET BITSPERPIXEL=2 \r\n"},
      {"k5 1200", &CPDLInit::SendPJL_BITSPERPIXEL,
       at1200({.wResolutionGroup = 5}),
       "@PJL SET BITSPERPIXEL=8 \r\n"},
      {"k6 1200", &CPDLInit::SendPJL_BITSPERPIXEL,
       at1200({.wResolutionGroup = 6}),
       "@PJL SET BITSPERPIXEL=1 \r\n"},
      {"k3 1200", &CPDLInit::SendPJL_BITSPERPIXEL,
       at1200({.wResolutionGroup = 3}),
       "@PJL SET BITSPERPIXEL=2 \r\n"},
      {"k1 600", &CPDLInit::SendPJL_BITSPERPIXEL, model({.wResolutionGroup = 1}), "@PJL SET BITSPERPIXEL=4 \r\n"},
      {"k3 600", &CPDLInit::SendPJL_BITSPERPIXEL, model({.wResolutionGroup = 3}), "@PJL SET BITSPERPIXEL=8 \r\n"},
      {"k6 600 fast", &CPDLInit::SendPJL_BITSPERPIXEL,
       [&](DeviceLineCases& t) {
         t.Model({.wResolutionGroup = 6});
         t.Main().dwResolutionFlags = fast;
       },
       "@PJL SET BITSPERPIXEL=2 \r\n"},
      {"k6 600", &CPDLInit::SendPJL_BITSPERPIXEL, model({.wResolutionGroup = 6}), "@PJL SET BITSPERPIXEL=1 \r\n"},
      {"k9 600", &CPDLInit::SendPJL_BITSPERPIXEL, model({.wResolutionGroup = 9}), "@PJL SET BITSPERPIXEL=2 \r\n"},
      {"colour, +428 bit 4", &CPDLInit::SendPJL_BITSPERPIXEL,
       [](DeviceLineCases& t) {
         t.Model({.h190 = dltest::kColorDevice});
         t.Main().Color.wFlags = 1u << 4;
       },
       "@PJL SET BITSPERPIXEL=4 \r\n"},
      {"colour, top byte 4", &CPDLInit::SendPJL_BITSPERPIXEL, model({.h190 = dltest::kColorDevice, .h202 = 4u << 24}),
       "@PJL SET BITSPERPIXEL=4 \r\n"},
      {"colour level 6", &CPDLInit::SendPJL_BITSPERPIXEL,
       model({.h190 = dltest::kColorDevice, .h194 = dltest::ColorLevel(6)}), "@PJL SET BITSPERPIXEL=2 \r\n"},
      {"colour level 5", &CPDLInit::SendPJL_BITSPERPIXEL,
       model({.h190 = dltest::kColorDevice, .h194 = dltest::ColorLevel(5)}), "@PJL SET BITSPERPIXEL=1 \r\n"},
      {"mono fast", &CPDLInit::SendPJL_BITSPERPIXEL, mainSet([&](PDMAIN& m) { m.dwResolutionFlags = fast; }),
       "@PJL SET BITSPERPIXEL=2 \r\n"},
      {"mono fast PCL5e", &CPDLInit::SendPJL_BITSPERPIXEL,
       [&](DeviceLineCases& t) {
         t.Main().dwResolutionFlags = fast;
         t.base.m_dwPdlId = 2;
       },
       "@PJL SET BITSPERPIXEL=1 \r\n"},
      {"mono, top byte 4", &CPDLInit::SendPJL_BITSPERPIXEL, model({.h202 = 4u << 24}), "@PJL SET BITSPERPIXEL=4 \r\n"},
      // Resolution conversion.
      {"conversion k4 1200", &CPDLInit::SendPJL_KRESOLUTIONCONVERSION,
       at1200({.wResolutionGroup = 4}),
       "@PJL SET KRESOLUTIONCONVERSION=ON \r\n"},
      {"conversion k2 1200", &CPDLInit::SendPJL_KRESOLUTIONCONVERSION,
       at1200({.wResolutionGroup = 2}),
       "@PJL SET KRESOLUTIONCONVERSION=OFF \r\n"},
      {"conversion k2 600", &CPDLInit::SendPJL_KRESOLUTIONCONVERSION, model({.wResolutionGroup = 2}),
       "@PJL SET KRESOLUTIONCONVERSION=ON \r\n"},
      {"conversion k3 600 not fast", &CPDLInit::SendPJL_KRESOLUTIONCONVERSION, model({.wResolutionGroup = 3}),
       "@PJL SET KRESOLUTIONCONVERSION=OFF \r\n"},
      {"conversion k3 fast, class 2 model 82 preset", &CPDLInit::SendPJL_KRESOLUTIONCONVERSION,
       [&](DeviceLineCases& t) {
         t.Model({.h194 = dltest::DeviceClass(2), .wModelNumber = 82, .wResolutionGroup = 3});
         t.Main().dwResolutionFlags = fast;
       },
       "@PJL SET KRESOLUTIONCONVERSION=OFF \r\n"},
      {"conversion k3 fast, class 2 model 82 custom quality", &CPDLInit::SendPJL_KRESOLUTIONCONVERSION,
       [&](DeviceLineCases& t) {
         t.Model({.h194 = dltest::DeviceClass(2), .wModelNumber = 82, .wResolutionGroup = 3});
         t.Main().dwResolutionFlags = fast;
         t.Main().dwQualityMode = 3;
       },
       "@PJL SET KRESOLUTIONCONVERSION=ON \r\n"},
      {"conversion k3 fast, model 84", &CPDLInit::SendPJL_KRESOLUTIONCONVERSION,
       [&](DeviceLineCases& t) {
         t.Model({.h194 = dltest::DeviceClass(2), .wModelNumber = 84, .wResolutionGroup = 3});
         t.Main().dwResolutionFlags = fast;
       },
       "@PJL SET KRESOLUTIONCONVERSION=ON \r\n"},
      // Economy printing.
      {"economy off", &CPDLInit::SendPJL_ECONOMODE, nullptr, "@PJL SET ECONOMODE=OFF \r\n"},
      {"economy on", &CPDLInit::SendPJL_ECONOMODE, mainSet([](PDMAIN& m) { m.dwFlags = 3u << 20; }),
       "@PJL SET ECONOMODE=ON \r\n"},
      {"economy level 0", &CPDLInit::SendPJL_ECONOMODE_LEVEL, nullptr, "@PJL SET ECONOMODE=OFF \r\n"},
      {"economy level 15", &CPDLInit::SendPJL_ECONOMODE_LEVEL, mainSet([](PDMAIN& m) { m.dwFlags = 15u << 20; }),
       "@PJL SET ECONOMODE=ON \r\n@PJL SET KECOPRNLEVEL=15 \r\n"},
      {"percent level 0", &CPDLInit::SendPJL_KECOPLEVEL, nullptr, ""},
      {"percent level 1", &CPDLInit::SendPJL_KECOPLEVEL, mainSet([](PDMAIN& m) { m.dwFlags = 1u << 20; }),
       "@PJL SET KECOPLEVEL=0 \r\n"},
      {"percent level 2", &CPDLInit::SendPJL_KECOPLEVEL, mainSet([](PDMAIN& m) { m.dwFlags = 2u << 20; }),
       "@PJL SET KECOPLEVEL=75 \r\n"},
      {"percent level 3", &CPDLInit::SendPJL_KECOPLEVEL, mainSet([](PDMAIN& m) { m.dwFlags = 3u << 20; }),
       "@PJL SET KECOPLEVEL=50 \r\n"},
      // Language.
      {"PCL XL", &CPDLInit::SendPJL_ENTERLANGUAGE, nullptr, "@PJL ENTER LANGUAGE=PCLXL \r\n"},
      {"PCL5c", &CPDLInit::SendPJL_ENTERLANGUAGE, [](DeviceLineCases& t) { t.base.m_dwPdlId = 1; },
       "@PJL ENTER LANGUAGE=PCL \r\n"},
      {"PCL5e", &CPDLInit::SendPJL_ENTERLANGUAGE, [](DeviceLineCases& t) { t.base.m_dwPdlId = 2; },
       "@PJL ENTER LANGUAGE=PCL \r\n"},
      {"PostScript-compatible", &CPDLInit::SendPJL_ENTERLANGUAGE, [](DeviceLineCases& t) { t.base.m_dwPdlId = 3; },
       "@PJL ENTER LANGUAGE=TPDL \r\n"},
      {"PDF", &CPDLInit::SendPJL_ENTERLANGUAGE, [](DeviceLineCases& t) { t.base.m_dwPdlId = 7; },
       "@PJL ENTER LANGUAGE=PDF \r\n"},
      {"id 9", &CPDLInit::SendPJL_ENTERLANGUAGE, [](DeviceLineCases& t) { t.base.m_dwPdlId = 9; },
       "@PJL ENTER LANGUAGE=OAKT \r\n"},
      {"id 13", &CPDLInit::SendPJL_ENTERLANGUAGE, [](DeviceLineCases& t) { t.base.m_dwPdlId = 13; },
       "@PJL ENTER LANGUAGE=PCLOL \r\n"},
      {"id without a word", &CPDLInit::SendPJL_ENTERLANGUAGE, [](DeviceLineCases& t) { t.base.m_dwPdlId = 5; },
       "@PJL ENTER LANGUAGE=PCLXL \r\n"},
  });
}

TEST_F(DeviceLineCases, BookletAndFold) {
  auto booklet = [](WORD wBooklet, DWORD fold, DWORD fold2, ModelWords m = {}) {
    return [=](DeviceLineCases& t) {
      t.Model(m);
      t.Main().Booklet.wFlags = wBooklet;
      t.Main().Fold.dwFold = fold;
      t.Main().dwFold2 = fold2;
    };
  };
  const ModelWords newest{.h194 = dltest::DeviceClass(3) | dltest::Family(0), .h198 = 1u << 30, .wModelNumber = 62};
  const WORD mode2 = (2u << 12) | 1u;
  Run({
      {"nothing", &CPDLInit::SendPJL_BOOKLET, booklet(0, 0, 0), ""},
      {"mode 2, count 0 gives 5", &CPDLInit::SendPJL_BOOKLET, booklet(mode2, 0, 0),
       "@PJL SET KBOOKLETFOLD =TWO \r\n@PJL SET KBOOKLETCOUNT=5\r\n"},
      {"mode 2, count 12, newest model", &CPDLInit::SendPJL_BOOKLET, booklet(mode2 | (12u << 4), 0, 1, newest),
       "@PJL SET KBOOKLETFOLD =TWO \r\n@PJL SET KBOOKLETCOUNT=12\r\n@PJL SET KBOOKLETTWOSIDES=OUTSIDE \r\n"},
      {"booklet in mode 1 uses the fold word", &CPDLInit::SendPJL_BOOKLET,
       booklet((1u << 12) | 1u, 1u | (3u << 2), 0, newest),
       "@PJL SET KBOOKLETFOLD =TWO \r\n@PJL SET KBOOKLETCOUNT=3\r\n@PJL SET KBOOKLETTWOSIDES=INSIDE \r\n"},
      {"two-fold with count 0 falls through to three-fold", &CPDLInit::SendPJL_BOOKLET,
       booklet(0, 1u | 2u | (4u << 8) | (1u << 15), 0),
       "@PJL SET KBOOKLETFOLD =THREE-SCROLL \r\n@PJL SET KBOOKLETCOUNT=4\r\n@PJL SET KBOOKLETTWOSIDES=OUTSIDE \r\n"
       "@PJL SET KBOOKLETRIGHTANDLEFT=RIGHTUP \r\n"},
      {"three-fold Z", &CPDLInit::SendPJL_BOOKLET, booklet(0, (2u << 8) | (1u << 14), 2),
       "@PJL SET KBOOKLETFOLD =THREE-SCROLL-Z \r\n@PJL SET KBOOKLETCOUNT=2\r\n@PJL SET KBOOKLETRIGHTANDLEFT=LEFTUP \r\n"},
      {"Z-fold", &CPDLInit::SendPJL_BOOKLET, booklet(0, 0, 4),
       "@PJL SET KBOOKLETFOLD =Z-FOLD \r\n@PJL SET KBOOKLETCOUNT=1\r\n"},
  });
}

TEST_F(DeviceLineCases, PanelMessage) {
  zv::settings::ScopedSetting user("User", "anna");
  const DWORD enabled = 1u << 3;  // setup +16 bit 3
  auto panel = [=](WORD source, std::string name, std::string dept, ModelWords m = {}) {
    return [=](DeviceLineCases& t) {
      t.Model(m);
      t.SetupRecord().sAdminFlags.dwFlags = enabled;
      t.SetupRecord().wPanelMessageSource = source;
      SetText(t.SetupRecord().szUserName, sizeof t.SetupRecord().szUserName, name);
      SetText(t.SetupRecord().szDepartment, sizeof t.SetupRecord().szDepartment, dept);
      t.job->registry[kWinlogon] = std::string("winlogon") + '\0';
    };
  };
  const std::string japanese = "\xE5\xB1\xB1\xE7\x94\xB0";  // three-byte characters
  Run({
      {"user name", &CPDLInit::SendPJL_RDYMSG, panel(1, "Operator", "Sales"), "@PJL RDYMSG DISPLAY=\"Operator\"\r\n"},
      {"department", &CPDLInit::SendPJL_RDYMSG, panel(2, "Operator", "Sales"), "@PJL RDYMSG DISPLAY=\"Sales\"\r\n"},
      {"job name", &CPDLInit::SendPJL_RDYMSG, panel(0, "Operator", "Sales"),
       "@PJL RDYMSG DISPLAY=\"Report 031324 113515123\"\r\n"},
      {"switched off", &CPDLInit::SendPJL_RDYMSG,
       [&](DeviceLineCases& t) {
         panel(1, "Operator", "")(t);
         t.SetupRecord().sAdminFlags.dwFlags = 0;
       },
       ""},
      {"refused by +206 bit 23", &CPDLInit::SendPJL_RDYMSG, panel(1, "Operator", "", {.h206 = 1u << 23}), ""},
      {"refused by +210 bit 28", &CPDLInit::SendPJL_RDYMSG, panel(1, "Operator", "", {.h210 = 1u << 28}), ""},
      {"empty, default user name", &CPDLInit::SendPJL_RDYMSG, panel(1, "", "", {.h206 = 1u << 19}),
       "@PJL RDYMSG DISPLAY=\"winlogon\"\r\n"},
      {"empty, logged-on user", &CPDLInit::SendPJL_RDYMSG, panel(1, "", "", {.h206 = 1u << 29}),
       "@PJL RDYMSG DISPLAY=\"anna\"\r\n"},
      {"empty, no source", &CPDLInit::SendPJL_RDYMSG, panel(1, "", ""), "@PJL RDYMSG DISPLAY=\"\"\r\n"},
      {"three-byte UTF-8", &CPDLInit::SendPJL_RDYMSG, panel(1, japanese, ""), ""},
      {"three-byte UTF-8 allowed by +206 bit 5", &CPDLInit::SendPJL_RDYMSG, panel(1, japanese, "", {.h206 = 1u << 5}),
       "@PJL RDYMSG DISPLAY=\"" + japanese + "\"\r\n"},
      {"two-byte UTF-8", &CPDLInit::SendPJL_RDYMSG, panel(1, "Jos\xC3\xA9", ""),
       "@PJL RDYMSG DISPLAY=\"Jos\xC3\xA9\"\r\n"},
      {"a quote", &CPDLInit::SendPJL_RDYMSG, panel(2, "", "a\"b"), ""},
      {"CR LF and a second command", &CPDLInit::SendPJL_RDYMSG, panel(2, "", "x\r\n@PJL RESET"), ""},
      {"backslash and semicolon pass", &CPDLInit::SendPJL_RDYMSG, panel(2, "", "a;b\\c"),
       "@PJL RDYMSG DISPLAY=\"a;b\\c\"\r\n"},
      {"one trailing backslash", &CPDLInit::SendPJL_RDYMSG, panel(1, "ab\\", ""), ""},
      {"three trailing backslashes", &CPDLInit::SendPJL_RDYMSG, panel(2, "", "ab\\\\\\"), ""},
      {"two trailing backslashes pass", &CPDLInit::SendPJL_RDYMSG, panel(2, "", "ab\\\\"),
       "@PJL RDYMSG DISPLAY=\"ab\\\\\"\r\n"},
  });
  // A name that fills its field without a terminator is read within it.
  panel(1, std::string(300, 'n'), "")(*this);
  base.SendPJL_RDYMSG(job.get());
  EXPECT_EQ(job->Take(), "@PJL RDYMSG DISPLAY=\"" + std::string(260, 'n') + "\"\r\n");
}

TEST_F(DeviceLineCases, SummaryComments) {
  const std::string address = " IPADDRESS <192.168.1.10>;";
  auto duplexColour = [](DeviceLineCases& t) {
    t.Model({.h190 = dltest::kColorDevice | (1u << 16)});
    t.job->pd.bGeneric = true;
    t.Main().Duplex.wFlags = 1;
    t.Main().wCopies = 3;
  };
  Run({
      {"duplex colour, 3 uncollated copies", &CPDLInit::SendPJL_INFO, duplexColour,
       "@PJL COMMENT=\"INFO:NUP 1; DUPLEX ON; COPY 3; COLORMODE COLOR;" + address + "\"\r\n"},
      {"no duplex unit: simplex", &CPDLInit::SendPJL_INFO,
       [](DeviceLineCases& t) {
         t.Main().Duplex.wFlags = 1;
         t.Main().Nup.wPagesPerSheet = 4;
       },
       "@PJL COMMENT=\"INFO:NUP 4; DUPLEX OFF; COPY 1; COLORMODE MONO;" + address + "\"\r\n"},
      {"duplex unit installed", &CPDLInit::SendPJL_INFO,
       [](DeviceLineCases& t) {
         t.Model({.h190 = 1u << 8});
         t.SetupRecord().dwOptionFlags = 1;
         t.Main().Duplex.wFlags = 2;  // manual duplex
       },
       "@PJL COMMENT=\"INFO:NUP 1; DUPLEX ON; COPY 1; COLORMODE MONO;" + address + "\"\r\n"},
      {"colour device, not the generic driver", &CPDLInit::SendPJL_INFO,
       [](DeviceLineCases& t) { t.Model({.h190 = dltest::kColorDevice}); },
       "@PJL COMMENT=\"INFO:NUP 1; DUPLEX OFF; COPY 1; COLORMODE MONO;" + address + "\"\r\n"},
      {"level 4, colour mode 3 with +428 bit 6", &CPDLInit::SendPJL_INFO,
       [](DeviceLineCases& t) {
         t.Model({.h190 = dltest::kColorDevice, .h194 = dltest::ColorLevel(4)});
         t.Main().Color.wColorMode = 3;
         t.Main().Color.wFlags = 1u << 6;
       },
       "@PJL COMMENT=\"INFO:NUP 1; DUPLEX OFF; COPY 1; COLORMODE MONO;" + address + "\"\r\n"},
      {"level 4, colour mode 1", &CPDLInit::SendPJL_INFO,
       [](DeviceLineCases& t) {
         t.Model({.h190 = dltest::kColorDevice, .h194 = dltest::ColorLevel(4)});
         t.Main().Color.wColorMode = 1;
       },
       "@PJL COMMENT=\"INFO:NUP 1; DUPLEX OFF; COPY 1; COLORMODE COLOR;" + address + "\"\r\n"},
      {"level 4, monochrome forced by the policy", &CPDLInit::SendPJL_INFO,
       [](DeviceLineCases& t) {
         t.Model({.h190 = dltest::kColorDevice, .h194 = dltest::ColorLevel(4)});
         t.Main().Color.wColorMode = 1;
         t.Main().Vqpm.dwPolicyFlags = 2;
       },
       "@PJL COMMENT=\"INFO:NUP 1; DUPLEX OFF; COPY 1; COLORMODE MONO;" + address + "\"\r\n"},
      {"level 4, forced but colour released", &CPDLInit::SendPJL_INFO,
       [](DeviceLineCases& t) {
         t.Model({.h190 = dltest::kColorDevice, .h194 = dltest::ColorLevel(4)});
         t.Main().Color.wColorMode = 1;
         t.SetupRecord().sAdminFlags.dwFlags = 1u << 7;
         t.Main().bColorLockReleased = 1;
       },
       "@PJL COMMENT=\"INFO:NUP 1; DUPLEX OFF; COPY 1; COLORMODE COLOR;" + address + "\"\r\n"},
      // The copy item.
      {"platform 3: the job's count", &CPDLInit::SendPJL_ISPM,
       [](DeviceLineCases& t) {
         t.job->pd.nPlatform = 3;
         t.job->wSpareWord = 7;
       },
       "@PJL COMMENT=\"ISPM:UP 1; COPY 7;\"\r\n"},
      {"copies from the DEVMODE", &CPDLInit::SendPJL_ISPM,
       [](DeviceLineCases& t) {
         t.SetupRecord().sAdminFlags.dwFlags = 2u << 8;
         t.DevMode().dmCopies = 9;
       },
       "@PJL COMMENT=\"ISPM:UP 1; COPY 9;\"\r\n"},
      {"storage, driver collation", &CPDLInit::SendPJL_ISPM,
       [](DeviceLineCases& t) {
         t.SetupRecord().dwOptionFlags = (1u << 12) | (1u << 1);
         t.Main().dwFlags = 1u << 7;
         t.Main().wCopies = 4;
       },
       "@PJL COMMENT=\"ISPM:UP 1; QTY 4;\"\r\n"},
      {"storage by the model, application collation", &CPDLInit::SendPJL_ISPM,
       [](DeviceLineCases& t) {
         t.Model({.h198 = 1u << 18});
         t.DevMode().dmCollate = 1;
         t.DevMode().dmFields |= DM_COLLATE;
         t.Main().wCopies = 2;
       },
       "@PJL COMMENT=\"ISPM:UP 1; QTY 2;\"\r\n"},
      {"no storage, collated, device makes one copy", &CPDLInit::SendPJL_ISPM,
       [](DeviceLineCases& t) {
         t.SetupRecord().dwOptionFlags = 1u << 12;
         t.Main().dwFlags = 1u << 7;
         t.Main().wCopies = 3;
       },
       "@PJL COMMENT=\"ISPM:UP 1; SQTY 3;\"\r\n"},
      {"no storage, collated, device makes the copies", &CPDLInit::SendPJL_ISPM,
       [](DeviceLineCases& t) {
         t.SetupRecord().dwOptionFlags = 1u << 12;
         t.Main().dwFlags = 1u << 7;
         t.Main().wCopies = 3;
         t.DevMode().dmCopies = 3;
       },
       "@PJL COMMENT=\"ISPM:UP 1; COPY 3;\"\r\n"},
      // Covers, inserts and transparencies.
      {"back cover, inserts and transparencies", &CPDLInit::SendPJL_ISPM,
       [](DeviceLineCases& t) {
         t.Main().Nup.wPagesPerSheet = 2;
         t.Main().Cover.dwFlags = 1u | 4u;
         t.Main().Insert.dwFlags = 1;
         const WORD pages[10] = {2, 5, 0, 1, 2, 3, 255, 256, 300, 7};
         std::memcpy(t.Main().wInsertPages, pages, sizeof pages);
         t.Main().Interleave.dwFlags = 1;
       },
       "@PJL COMMENT=\"ISPM:UP 2; COPY 1; CVR 2; PGIS 2,5,3,255,7; TSIS 1;\"\r\n"},
      {"front cover, insert list of one", &CPDLInit::SendPJL_ISPM,
       [](DeviceLineCases& t) {
         t.Main().dwDeviceCover = 1;
         t.Main().dwDeviceInsert = 1;
         t.Main().wInsertPages[0] = 1;
         t.Main().dwSeparator = 1;
       },
       "@PJL COMMENT=\"ISPM:UP 1; COPY 1; CVR 1; PGIS 1; TSIS 1;\"\r\n"},
  });
}

TEST_F(DeviceLinesTest, SummaryCommentChangesTheJobSettings) {
  // Without a duplex unit the duplex bits 0 and 3 go; with monochrome forced
  // the colour mode becomes 2, for every later line of the job.
  Model({.h190 = dltest::kColorDevice, .h194 = dltest::ColorLevel(4)});
  Main().Nup.wPagesPerSheet = 1;
  Main().wCopies = 1;
  Main().Duplex.wFlags = 0xB;
  Main().Color.wColorMode = 0x11;
  SetupRecord().sAdminFlags.dwFlags = 1u << 7;
  base.SendPJL_INFO(job.get());
  EXPECT_EQ(job->Take(), "@PJL COMMENT=\"INFO:NUP 1; DUPLEX ON; COPY 1; COLORMODE MONO; IPADDRESS <192.168.1.10>;\"\r\n");
  EXPECT_EQ(Main().Duplex.wFlags, 0x2);
  EXPECT_EQ(Main().Color.wColorMode, 0x12);
}

TEST_F(DeviceLinesTest, VirtualMailboxCommands) {
  // Three entries, 98 bytes each: a wide name and the box list at +64.
  std::string records(3 * 98, '\0');
  const char* lists[] = {"1,3-5", "9", "4,8"};
  for (int i = 0; i < 3; ++i) std::memcpy(&records[i * 98 + 64], lists[i], std::strlen(lists[i]));
  const DWORD count = 3;
  job->pd.printer["JtVMBCount"] = std::string(reinterpret_cast<const char*>(&count), 4);
  job->pd.printer["JtVMBData"] = records;
  DevMode().dmCopies = 2;

  const struct {
    const char* what;
    DWORD selection;
    mdtest::FlagList flags;
    std::string expected;
  } cases[] = {
      {"entries 0 and 2", 0x5, {}, "JOBS8,2,1,0,0;JOBP80,1;JOBP80,3;JOBP80,4;JOBP80,5;JOBP80,8;"},
      {"entry 1", 0x2, {}, "JOBS8,2,9,0,0;JOBP80,9;"},
      {"nothing selected", 0, {}, ""},
      {"command language refused", 0x5, {model_header::kNoCommandLanguage}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ModelWords words;
    mdtest::SetFlags(words, c.flags);
    Model(words);
    Main().Vmb.dwBoxBits[0] = c.selection;
    base.SendQuillcode_VMB(job.get());
    EXPECT_EQ(job->Take(), c.expected);
  }
  // A printer without the table: nothing, and no box is left from before.
  job->pd.printer.clear();
  Main().Vmb.dwBoxBits[0] = 0x5;
  base.SendQuillcode_VMB(job.get());
  EXPECT_EQ(job->Take(), "");
}
