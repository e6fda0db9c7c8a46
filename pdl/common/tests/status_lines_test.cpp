// The status-notification, colour, image-quality, device-option, feed-edge,
// application-comment and collate-destination writers, driven through the
// test print job.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "status_lines_fixture.h"

namespace {

constexpr DWORD kColorDevice = 1u << 0;

std::string Dword(DWORD v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

}  // namespace

class StatusLinesTest : public sltest::TicketLinesTest {
 protected:
  void Notify(const std::string& address) {
    Main().wStatusNotify = 1;
    PutText(Main().szNotifyAddress, address);
  }
  void Level(DWORD level, DWORD h190 = kColorDevice) {
    SetModel(sltest::Model{.h190 = h190, .h194 = sltest::ColorLevel(level)});
  }
  static void FeedEdge(PDMAIN& m, WORD kind, WORD smallPortrait, WORD smallLandscape) {
    m.wFeedingEdge = static_cast<WORD>((1u << 9) | kind | (smallPortrait << 12) | (smallLandscape << 14));
  }
};

TEST_F(StatusLinesTest, LinesByCase) {
  using W = void (CPDLInit::*)(CApiPrintJob*);
  struct Case {
    const char* what;
    W writer;
    std::function<void()> arrange;
    std::string expected;
    DWORD pdl = CPDLInit::kPdlIdPclXl;
  };
  const Case cases[] = {
      // Status notification.
      {"address", &CPDLInit::SendPJL_KSENDADDR, [&] { Notify("192168001010"); },
       "@PJL SET KSENDADDR=\"192.168.001.010\"\r\n"},
      {"address with a group above 255", &CPDLInit::SendPJL_KSENDADDR, [&] { Notify("192168001300"); }, ""},
      {"address with a letter", &CPDLInit::SendPJL_KSENDADDR, [&] { Notify("19216800101a"); }, ""},
      {"port 0 is 9100", &CPDLInit::SendPJL_KSENDPORT, [] {}, "@PJL SET KSENDPORT=9100\r\n"},
      {"port", &CPDLInit::SendPJL_KSENDPORT, [&] { Main().dwNotifyPort = 515; }, "@PJL SET KSENDPORT=515\r\n"},
      {"lock key", &CPDLInit::SendPJL_KLOCKKEY, [&] { Main().wLockKey = 1; }, "@PJL SET KLOCKKEY=5902417 \r\n"},
      {"lock key off", &CPDLInit::SendPJL_KLOCKKEY, [] {}, ""},
      {"status requests", &CPDLInit::SendPJL_USTATUSON, [] {},
       "@PJL USTATUS DEVICE=KSENDON \r\n@PJL USTATUS KPAGESTAT=KSENDON \r\n@PJL USTATUS JOB=KSENDON \r\n"},
      {"status requests ended", &CPDLInit::SendPJL_USTATUSOFF, [&] { Main().wStatusNotify = 1; },
       "@PJL USTATUS JOB=KSENDOFF \r\n@PJL USTATUS KPAGESTAT=KSENDOFF \r\n"},
      {"no notification, nothing to end", &CPDLInit::SendPJL_USTATUSOFF, [] {}, ""},
      {"notification job name", &CPDLInit::SendPJL_NOTIFYJOBNAME,
       [&] { PutText(Main().szCustomBoxJobName, "Quarterly report"); },
       "@PJL SET JOBNAME=\"Quarterly report\"\r\n"},
      {"custom job name", &CPDLInit::SendPJL_NOTIFYJOBNAME,
       [&] {
         Main().JobName.bCustomJobName = 1;
         PutText(Main().JobName.szCustomJobName, "Custom");
       },
       "@PJL SET JOBNAME=\"Custom\"\r\n"},
      {"long custom job name", &CPDLInit::SendPJL_NOTIFYJOBNAME,
       [&] {
         Main().JobName.bCustomJobName = 1;
         PutText(Main().JobNameEx.szCustomJobNameEx, "Gr\xC3\xBC\xC3\x9F" "e");
       },
       "@PJL SET JOBNAME=\"Gr\xC3\xBC\xC3\x9F" "e\"\r\n"},
      {"document name cut to 79 bytes", &CPDLInit::SendPJL_NOTIFYJOBNAME,
       [&] { Document(std::u16string(100, u'd')); }, "@PJL SET JOBNAME=\"" + std::string(79, 'd') + "\"\r\n"},
      {"document name with a quote dropped", &CPDLInit::SendPJL_NOTIFYJOBNAME,
       [&] { Document(u"say \"hi\""); }, "@PJL SET JOBNAME=\"\"\r\n"},
      {"notification name with CR LF dropped", &CPDLInit::SendPJL_NOTIFYJOBNAME,
       [&] { PutText(Main().szCustomBoxJobName, "a\r\n@PJL SET COPIES=9"); }, "@PJL SET JOBNAME=\"\"\r\n"},
      {"notification name ending in a backslash", &CPDLInit::SendPJL_NOTIFYJOBNAME,
       [&] { PutText(Main().szCustomBoxJobName, "dir\\"); }, "@PJL SET JOBNAME=\"dir\"\r\n"},
      {"panel message", &CPDLInit::SendPJL_OPMSG, [&] { PutText(Main().szPanelMessage, "Collect at desk 4"); },
       "@PJL OPMSG DISPLAY=\"Collect at desk 4\"\r\n"},
      {"panel message cut to 32 bytes", &CPDLInit::SendPJL_OPMSG,
       [&] { PutText(Main().szPanelMessage, std::string(40, 'M')); },
       "@PJL OPMSG DISPLAY=\"" + std::string(32, 'M') + "\"\r\n"},
      {"half-width katakana", &CPDLInit::SendPJL_OPMSG, [&] { PutText(Main().szPanelMessage, "\xB1\xB2\xDF"); },
       "@PJL OPMSG DISPLAY=\"\xB1\xB2\xDF\"\r\n"},
      {"byte 0x80", &CPDLInit::SendPJL_OPMSG, [&] { PutText(Main().szPanelMessage, "a\x80" "b"); }, ""},
      {"panel message with a quote", &CPDLInit::SendPJL_OPMSG,
       [&] { PutText(Main().szPanelMessage, "a\"\r\n@PJL"); }, ""},
      {"panel message ending in a backslash", &CPDLInit::SendPJL_OPMSG,
       [&] { PutText(Main().szPanelMessage, "path\\"); }, ""},
      {"empty panel message", &CPDLInit::SendPJL_OPMSG, [] {}, ""},
      // Colour mode.
      {"colour", &CPDLInit::SendPJL_KCOLORMODE, [&] { Level(4); },
       "@PJL SET KCOLORMODE=COLOR \r\n@PJL SET KDUALCOLORMODE=OFF \r\n"},
      {"mode 3 with the monochrome bit", &CPDLInit::SendPJL_KCOLORMODE,
       [&] {
         Level(4);
         SetColorMode(Main(), 3);
         Main().Color.wFlags = 1u << 6;
       },
       "@PJL SET KCOLORMODE=MONO \r\n@PJL SET KDUALCOLORMODE=OFF \r\n", CPDLInit::kPdlIdPcl5c},
      {"no colour-mode lines in PCL5e", &CPDLInit::SendPJL_KCOLORMODE, [&] { Level(4); }, "",
       CPDLInit::kPdlIdPcl5e},
      {"dual colour", &CPDLInit::SendPJL_KCOLORMODE,
       [&] {
         Level(4);
         SetColorMode(Main(), 5);
         Main().dwDualColor = 3;
       },
       "@PJL SET KCOLORMODE=COLOR \r\n@PJL SET KDUALCOLORMODE=ON \r\n@PJL SET KDUALCOLORPLANE=3 \r\n"},
      {"monochrome device setting on a low level", &CPDLInit::SendPJL_KCOLORMODE,
       [&] {
         Level(2);
         SetupRecord().dwOptionFlags = 1u << 10;
       },
       "@PJL SET KCOLORMODE=MONO \r\n@PJL SET KDUALCOLORMODE=OFF \r\n"},
      {"mode 6", &CPDLInit::SendPJL_KCOLORMODE,
       [&] {
         Level(4);
         SetColorMode(Main(), 6);
       },
       ""},
      {"gloss high", &CPDLInit::SendPJL_KGLOSS, [&] { Main().Color.wFlags = 1u << 5; }, "@PJL SET KGLOSS=HIGH \r\n"},
      {"gloss low", &CPDLInit::SendPJL_KGLOSS, [] {}, "@PJL SET KGLOSS=LOW \r\n"},
      // Colour adjustment.
      {"hue shift", &CPDLInit::SendPJL_KHUE, [&] { Main().ColorAdj.nHue = -15; }, "@PJL SET KHUE=-15 \r\n"},
      {"hue shift 0", &CPDLInit::SendPJL_KHUE, [] {}, ""},
      {"hue mode 3, cyan only", &CPDLInit::SendPJL_KHUE,
       [&] {
         Main().ColorAdj.dwMode = 3u << 2;
         Main().ColorAdj.fHueCyan = 2.5f;
       },
       "@PJL SET KHUEC=2.500000 \r\n"},
      {"hue corrections in their order", &CPDLInit::SendPJL_KHUE,
       [&] {
         Main().ColorAdj.dwMode = 1u << 2;
         Main().ColorAdj.fHueYellow = -1.0f;
         Main().ColorAdj.fHueRed = 1.0f;
         Main().ColorAdj.fHueBlue = 0.5f;
       },
       "@PJL SET KHUER=1.000000 \r\n@PJL SET KHUEB=0.500000 \r\n@PJL SET KHUEY=-1.000000 \r\n"},
      {"hue mode 7", &CPDLInit::SendPJL_KHUE,
       [&] {
         Main().ColorAdj.dwMode = 7u << 2;
         Main().ColorAdj.fHueCyan = 2.5f;
       },
       ""},
      {"contrast 0.0", &CPDLInit::SendPJL_KCONTRAST, [] {}, ""},
      {"saturation", &CPDLInit::SendPJL_KSATURATION, [&] { Main().ColorAdj.fSaturation = 1.25f; },
       "@PJL SET KSATURATION=1.250000 \r\n"},
      {"lightness", &CPDLInit::SendPJL_KLIGHTNESS, [&] { Main().ColorAdj.fLightness = -3.0f; },
       "@PJL SET KLIGHTNESS=-3.000000 \r\n"},
      {"RGB levels of 0.0", &CPDLInit::SendPJL_KRGBLEVEL, [] {},
       "@PJL SET KRGBLEVELR=0.000000 \r\n@PJL SET KRGBLEVELG=0.000000 \r\n@PJL SET KRGBLEVELB=0.000000 \r\n"},
      {"adjustment group, full set", &CPDLInit::SendPJL_COLORADJUST,
       [&] {
         Main().ColorAdj.nCustomId = 2;
         Main().ColorAdj.dwMode = 3;
         Main().ColorAdj.nHue = 5;
         Main().ColorAdj.fContrast = 1.0f;
       },
       "@PJL SET KHUE=5 \r\n@PJL SET KCONTRAST=1.000000 \r\n"},
      {"adjustment group, RGB levels", &CPDLInit::SendPJL_COLORADJUST,
       [&] {
         Main().ColorAdj.nCustomId = 1;
         Main().ColorAdj.dwMode = 1;
         Main().ColorAdj.fGreen = 2.0f;
       },
       "@PJL SET KRGBLEVELR=0.000000 \r\n@PJL SET KRGBLEVELG=2.000000 \r\n@PJL SET KRGBLEVELB=0.000000 \r\n"},
      {"adjustment off", &CPDLInit::SendPJL_COLORADJUST,
       [&] {
         Main().ColorAdj.dwMode = 1;
       },
       ""},
      {"adjustment of a setup-forced monochrome job", &CPDLInit::SendPJL_COLORADJUST,
       [&] {
         Main().ColorAdj.nCustomId = 1;
         Main().ColorAdj.dwMode = 1;
         SetupRecord().sAdminFlags.dwFlags = 1u << 7;
       },
       ""},
      {"adjustment left to the overprint route", &CPDLInit::SendPJL_COLORADJUST,
       [&] {
         SetModel(sltest::Model{.h190 = kColorDevice, .h214 = 1u << 21});
         Main().ColorAdj.nCustomId = 1;
         Main().ColorAdj.dwMode = 1;
         Main().wOverPrint = 1;
         SetupRecord().bPdlId = 3;
         SetupRecord().wTpdlOptions = 1u << 2;
       },
       ""},
      // On/off and number lines.
      {"greys with black toner", &CPDLInit::SendPJL_KPRINTGRAYS,
       [&] {
         SetModel(sltest::Model{.h190 = kColorDevice, .h214 = 1u << 12});
         Main().dwFlags = 1u << 30;
       },
       "@PJL SET KPRINTGRAYS=ON \r\n"},
      {"greys with colour table 14", &CPDLInit::SendPJL_KPRINTGRAYS,
       [&] {
         SetModel(sltest::Model{.h190 = kColorDevice, .h214 = 1u << 12});
         Main().dwFlags = 1u << 30;
         Main().wColorTableId = 14;
       },
       ""},
      {"manual duplex", &CPDLInit::SendPJL_KMANUALDUPLEX,
       [&] {
         SetModel(sltest::Model{.h206 = 1u << 17});
         Main().Duplex.wFlags = 1u << 1;
       },
       "@PJL SET KMANUALDUPLEX=ON \r\n"},
      {"manual duplex the model lacks", &CPDLInit::SendPJL_KMANUALDUPLEX, [&] { Main().Duplex.wFlags = 1u << 1; },
       ""},
      {"job spool print on a RAM disk", &CPDLInit::SendPJL_KJOBSPOOLPRINT,
       [&] {
         SetupRecord().dwOptionFlags = 1u << 2;
         Main().wPdlOptions = 1u << 1;
       },
       "@PJL SET KJOBSPOOLPRINT=ON \r\n"},
      {"job spool print off", &CPDLInit::SendPJL_KJOBSPOOLPRINT, [&] { SetupRecord().dwOptionFlags = 1u << 1; },
       "@PJL SET KJOBSPOOLPRINT=OFF \r\n"},
      {"no storage, no job spool line", &CPDLInit::SendPJL_KJOBSPOOLPRINT, [] {}, ""},
      {"trapping", &CPDLInit::SendPJL_KTRAPPING,
       [&] {
         SetModel(sltest::Model{.h210 = 1u << 22});
         Main().Trapping.wLevel = 2;
       },
       "@PJL SET KTRAPPING=2 \r\n"},
      {"pages per sheet", &CPDLInit::SendPJL_KPAGESPERSHEET,
       [&] {
         SetModel(sltest::Model{.h210 = 1u << 24});
         Main().Nup.wPagesPerSheet = 4;
       },
       "@PJL SET KPAGESPERSHEET=4 \r\n"},
      {"pages per sheet of a booklet", &CPDLInit::SendPJL_KPAGESPERSHEET,
       [&] {
         SetModel(sltest::Model{.h210 = 1u << 24});
         Main().Nup.wPagesPerSheet = 4;
         Main().Booklet.wFlags = 1u | (1u << 14);
       },
       "@PJL SET KPAGESPERSHEET=1 \r\n"},
      {"security watermark", &CPDLInit::SendPJL_KSECURITYWATERMARK,
       [&] {
         job->pd.securityBlock.assign(204, 0);
         const DWORD dwSize = 204;
         std::memcpy(job->pd.securityBlock.data() + 12, &dwSize, 4);
         job->pd.securityBlock[20] = 1;
       },
       "@PJL SET KSECURITYWATERMARK=ON \r\n"},
      {"security watermark switched off", &CPDLInit::SendPJL_KSECURITYWATERMARK,
       [&] {
         job->pd.securityBlock.assign(204, 0);
         const DWORD dwSize = 204;
         std::memcpy(job->pd.securityBlock.data() + 12, &dwSize, 4);
       },
       ""},
      {"security watermark of a short block", &CPDLInit::SendPJL_KSECURITYWATERMARK,
       [&] {
         job->pd.securityBlock.assign(204, 0);
         job->pd.securityBlock[20] = 1;
         const DWORD dwSize = 20;
         std::memcpy(job->pd.securityBlock.data() + 12, &dwSize, 4);
       },
       ""},
      {"half speed", &CPDLInit::SendPJL_KHALFSPEEDMODE, [&] { Main().bHalfSpeed = 1; },
       "@PJL SET KHALFSPEEDMODE=ON \r\n"},
      {"barcode width", &CPDLInit::SendPJL_KBARCODEWIDTHADJMODE, [&] { Main().bBarcodeWidthAdjust = 1; },
       "@PJL SET KBARCODEWIDTHADJMODE=ON \r\n"},
      {"screen mode 3", &CPDLInit::SendPJL_KSCREENMODE, [&] { Main().wScreenMode = 3; },
       "@PJL SET KSCREENMODE=HIGHDEFINITION \r\n"},
      {"screen mode 5", &CPDLInit::SendPJL_KSCREENMODE, [&] { Main().wScreenMode = 5; }, ""},
      {"moire prevention", &CPDLInit::SendPJL_KMOIREPREVENTION, [&] { Main().wMoirePrevention = 1; },
       "@PJL SET KMOIREPREVENTION=ON \r\n"},
      {"moire prevention 2", &CPDLInit::SendPJL_KMOIREPREVENTION, [&] { Main().wMoirePrevention = 2; }, ""},
      {"super resolution off", &CPDLInit::SendPJL_KSUPERRESOLUTION, [] {}, "@PJL SET KSUPERRESOLUTION=OFF \r\n"},
      // Feed edge and mixed binding.
      {"short edge", &CPDLInit::SendPJL_KFEEDEDGE, [&] { FeedEdge(Main(), 2, 0, 0); },
       "@PJL SET KFEEDEDGE=SHORTEDGE \r\n"},
      {"kind 4 without mixed binding, one long edge", &CPDLInit::SendPJL_KFEEDEDGE,
       [&] { FeedEdge(Main(), 4, 2, 1); }, "@PJL SET KFEEDEDGE=LONGEDGE \r\n"},
      {"kind 4, both small sizes short", &CPDLInit::SendPJL_KFEEDEDGE, [&] { FeedEdge(Main(), 4, 2, 3); },
       "@PJL SET KFEEDEDGE=SHORTEDGE \r\n"},
      {"mixed", &CPDLInit::SendPJL_KFEEDEDGE,
       [&] {
         FeedEdge(Main(), 4, 2, 1);
         Main().dwFold2 = 1u << 2;
       },
       "@PJL SET KFEEDEDGE=MIXED \r\n"},
      {"feed edge off", &CPDLInit::SendPJL_KFEEDEDGE,
       [&] {
         FeedEdge(Main(), 2, 0, 0);
         Main().wFeedingEdge &= ~(1u << 9);
       },
       ""},
      {"stapling the model cannot feed by edge", &CPDLInit::SendPJL_KFEEDEDGE,
       [&] {
         FeedEdge(Main(), 2, 0, 0);
         Main().Staple.wStaple = 1u << 9;
         job->pd.bCapability = true;
       },
       ""},
      {"mixed binding", &CPDLInit::SendPJL_KMIXEDBIND,
       [&] {
         FeedEdge(Main(), 4, 2, 1);
         Main().wFeedingEdge2 = 3 | (0u << 2);
         Main().dwFold2 = 1u << 2;
       },
       "@PJL SET KMIXEDBINDSMALLPORTRAIT=SHORTEDGE \r\n@PJL SET KMIXEDBINDSMALLLANDSCAPE=LONGEDGE \r\n"
       "@PJL SET KMIXEDBINDLARGEPORTRAIT=SHORTEDGE \r\n@PJL SET KMIXEDBINDLARGELANDSCAPE=LONGEDGE \r\n"},
      {"no mixed binding", &CPDLInit::SendPJL_KMIXEDBIND, [&] { FeedEdge(Main(), 4, 2, 1); }, ""},
      // Application comment.
      {"application", &CPDLInit::SendPJL_APPCOMMENT, [&] { Process("C:\\Apps\\editor.exe"); },
       "@PJL COMMENT=\"APP:C:\\Apps\\editor.exe;\"\r\n"},
      {"application path with a quote", &CPDLInit::SendPJL_APPCOMMENT,
       [&] { Process("C:\\Apps\\\"x\r\n@PJL\\e.exe"); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    c.arrange();
    CPDLInit fresh;
    fresh.m_dwPdlId = c.pdl;
    EXPECT_EQ(Run(c.writer, fresh), c.expected);
  }
}

// An unusable address removes the whole notification group from that job
// and every later job of the same writer; the panel message stays.
TEST_F(StatusLinesTest, UnusableAddressEndsTheGroup) {
  CPDLInit writer;
  Notify("192168001010");
  Main().wLockKey = 1;
  PutText(Main().szPanelMessage, "Hello");
  EXPECT_NE(Run(&CPDLInit::SendPJL_KSENDADDR, writer), "");
  Notify("192168001300");
  EXPECT_EQ(Run(&CPDLInit::SendPJL_KSENDADDR, writer), "");
  Notify("010000000001");  // usable again, but too late for this writer
  for (auto pfn : {&CPDLInit::SendPJL_KSENDADDR, &CPDLInit::SendPJL_KSENDPORT, &CPDLInit::SendPJL_KLOCKKEY,
                   &CPDLInit::SendPJL_USTATUSON, &CPDLInit::SendPJL_USTATUSOFF, &CPDLInit::SendPJL_NOTIFYJOBNAME})
    EXPECT_EQ(Run(pfn, writer), "");
  EXPECT_EQ(Run(&CPDLInit::SendPJL_OPMSG, writer), "@PJL OPMSG DISPLAY=\"Hello\"\r\n");
}

// The lock-key number is a setting of seven digits; anything else gives the
// built-in default.
TEST_F(StatusLinesTest, LockKeyNumberSetting) {
  Main().wLockKey = 1;
  const struct {
    const char* setting;
    const char* number;
  } cases[] = {{"1234567", "1234567"}, {"123456", "5902417"}, {"12345678", "5902417"}, {"12a4567", "5902417"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    zv::settings::ScopedSetting key(CPDLInit::kLockKeySetting, c.setting);
    CPDLInit writer;
    const std::string line = Run(&CPDLInit::SendPJL_KLOCKKEY, writer);
    EXPECT_EQ(line, std::string("@PJL SET KLOCKKEY=") + c.number + " \r\n");
    EXPECT_EQ(line.size(), 28u);
  }
}

// Monochrome forced by the setup turns the job's colour mode to
// monochrome, so the later writers see it; released colour keeps it.
TEST_F(StatusLinesTest, ForcedMonochromeChangesTheJob) {
  for (BYTE bReleased : {BYTE{0}, BYTE{1}}) {
    SCOPED_TRACE(bReleased);
    Reset();
    Level(4);
    SetupRecord().sAdminFlags.dwFlags = 1u << 7;
    Main().bColorLockReleased = bReleased;
    Main().ColorAdj.nCustomId = 1;
    Main().ColorAdj.dwMode = 1;
    CPDLInit writer;
    EXPECT_EQ(Run(&CPDLInit::SendPJL_KCOLORMODE, writer),
              bReleased ? "@PJL SET KCOLORMODE=COLOR \r\n@PJL SET KDUALCOLORMODE=OFF \r\n"
                        : "@PJL SET KCOLORMODE=MONO \r\n@PJL SET KDUALCOLORMODE=OFF \r\n");
    EXPECT_EQ(GetColorMode(Main()), bReleased ? 0 : 2);
    EXPECT_EQ(Run(&CPDLInit::SendPJL_COLORADJUST, writer).empty(), bReleased == 0);
  }
}

// The collate destinations list the bins of the selected virtual mailboxes,
// 32 to a line.
TEST_F(StatusLinesTest, CollateDestinations) {
  auto record = [](const char* list) {
    std::string r(CPDLInit::kVmbRecordSize, '\0');
    r[0] = 'B';
    std::memcpy(&r[64], list, std::strlen(list));
    return r;
  };
  const struct {
    const char* what;
    bool bNumeric;
    DWORD dwPlatform;
    DWORD dwSelection;  // of entries 0..2
    DWORD dwPromptFlag;
    std::string lines;
  } cases[] = {
      {"numeric", true, 2, 0b011, 0, "      1 3 \r\n      40 \r\n    ] put\r\n"},
      {"named", false, 2, 0b001, 0, "      (User 1)(User 3)\r\n    ] put\r\n"},
      {"nothing selected", true, 2, 0, 0, "      1 ] put\r\n"},
      {"ANSI platform prompt selects the first", true, 3, 0, 1u << 26, "      1 3 \r\n    ] put\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    SetModel(sltest::Model{.h210 = c.bNumeric ? 1u << 13 : 0u});
    job->dwPlatform = c.dwPlatform;
    job->pd.printer["JtVMBCount"] = Dword(3);
    job->pd.printer["JtVMBData"] = record("1,3") + record("40") + record("200-201");
    Main().Vmb.dwBoxBits[0] = c.dwSelection;
    Main().dwFlags = c.dwPromptFlag;
    CPDLInit writer;
    EXPECT_EQ(Run(&CPDLInit::SendUICollateDetails, writer),
              "    userdict /UICollateDetails g @ /Mode 8 put /Destination [\n" + c.lines);
    if (c.dwPromptFlag) {
      EXPECT_EQ(Main().dwFlags & (1u << 26), 0u);
      EXPECT_EQ(Main().Vmb.dwBoxBits[0], 1u);
    }
  }
}

// Outside texts in the panel message, the notification job name and the
// application path: each line keeps its quotes and follows its own rule.
TEST_F(StatusLinesTest, OutsideTextsFollowTheirRules) {
  const struct {
    const char* what;
    std::string text;
    const char* panel;  // the OPMSG value; null: no line
    std::string name;   // the JOBNAME value
    bool bApp;          // the APP comment is written
    bool bCheckApp = true;  // the host image name is UTF-8: only ASCII here
  } cases[] = {
      {"plain", "Desk 4", "Desk 4", "Desk 4", true},
      {"quote", "a\"b", nullptr, "", false},
      {"CR LF and a command", "x\r\n@PJL RESET", nullptr, "", false},
      {"semicolon", "a;b", "a;b", "a;b", true},
      {"backslash inside", "a\\b", "a\\b", "a\\b", true},
      {"trailing backslash", "ab\\", nullptr, "ab", true},
      {"escape byte", "\x1b%-12345X", nullptr, "", false},
      {"code-page letter", "caf\xE9", nullptr, "caf\xE9", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    PutText(Main().szPanelMessage, c.text);
    PutText(Main().szCustomBoxJobName, c.text);
    Process("C:\\Apps\\" + c.text + ".exe");
    CPDLInit writer;
    EXPECT_EQ(Run(&CPDLInit::SendPJL_OPMSG, writer),
              c.panel ? "@PJL OPMSG DISPLAY=\"" + std::string(c.panel) + "\"\r\n" : std::string());
    EXPECT_EQ(Run(&CPDLInit::SendPJL_NOTIFYJOBNAME, writer), "@PJL SET JOBNAME=\"" + c.name + "\"\r\n");
    if (c.bCheckApp) {
      EXPECT_EQ(Run(&CPDLInit::SendPJL_APPCOMMENT, writer),
                c.bApp ? "@PJL COMMENT=\"APP:C:\\Apps\\" + c.text + ".exe;\"\r\n" : std::string());
    }
  }
}
