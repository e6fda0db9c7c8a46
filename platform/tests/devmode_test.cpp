/*
 * Pins the binary layout of the wide and ANSI DEVMODE records, which are exchanged as raw bytes.
 * Two tests compare member offsets and total size with fixed numbers; the third fills a record and
 * looks at its bytes. A change in member order, type or packing fails here.
 */
#include "platform/devmode.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// One row of a layout table; the name is there to tell which member moved when a check fails.
struct FieldAt {
  const char* name;
  size_t offset;  // actual
  size_t expected;
};

// A macro because offsetof needs the member's name itself, which no function argument can carry;
// the same name becomes the text for the failure message.
#define FIELD(T, f, off) FieldAt{#f, offsetof(T, f), off}

TEST(DevMode, WideLayoutMatchesTheStoredRecord) {
  const FieldAt fields[] = {
      FIELD(DEVMODEW, dmDeviceName, 0),      FIELD(DEVMODEW, dmSpecVersion, 64),
      FIELD(DEVMODEW, dmDriverVersion, 66),  FIELD(DEVMODEW, dmSize, 68),
      FIELD(DEVMODEW, dmDriverExtra, 70),    FIELD(DEVMODEW, dmFields, 72),
      FIELD(DEVMODEW, dmOrientation, 76),    FIELD(DEVMODEW, dmPaperSize, 78),
      FIELD(DEVMODEW, dmPaperLength, 80),    FIELD(DEVMODEW, dmPaperWidth, 82),
      FIELD(DEVMODEW, dmScale, 84),          FIELD(DEVMODEW, dmCopies, 86),
      FIELD(DEVMODEW, dmDefaultSource, 88),  FIELD(DEVMODEW, dmPrintQuality, 90),
      FIELD(DEVMODEW, dmColor, 92),          FIELD(DEVMODEW, dmDuplex, 94),
      FIELD(DEVMODEW, dmYResolution, 96),    FIELD(DEVMODEW, dmTTOption, 98),
      FIELD(DEVMODEW, dmCollate, 100),       FIELD(DEVMODEW, dmFormName, 102),
      FIELD(DEVMODEW, dmLogPixels, 166),     FIELD(DEVMODEW, dmBitsPerPel, 168),
      FIELD(DEVMODEW, dmPelsWidth, 172),     FIELD(DEVMODEW, dmPelsHeight, 176),
      FIELD(DEVMODEW, dmNup, 180),           FIELD(DEVMODEW, dmDisplayFrequency, 184),
      FIELD(DEVMODEW, dmICMMethod, 188),     FIELD(DEVMODEW, dmICMIntent, 192),
      FIELD(DEVMODEW, dmMediaType, 196),     FIELD(DEVMODEW, dmDitherType, 200),
      FIELD(DEVMODEW, dmReserved1, 204),     FIELD(DEVMODEW, dmReserved2, 208),
      FIELD(DEVMODEW, dmPanningWidth, 212),  FIELD(DEVMODEW, dmPanningHeight, 216),
  };
  for (const FieldAt& f : fields) EXPECT_EQ(f.offset, f.expected) << f.name;
  // The last member starts at 216 and takes 4 bytes, so 220 leaves no room for padding at the end.
  EXPECT_EQ(sizeof(DEVMODEW), 220u);
}

// The two name arrays take 32 bytes each here instead of 64, so dmSpecVersion moves from 64 to 32,
// and the record is 220 - 64 = 156 bytes long.
TEST(DevMode, AnsiLayoutMatchesTheStoredRecord) {
  const FieldAt fields[] = {
      FIELD(DEVMODEA, dmDeviceName, 0),      FIELD(DEVMODEA, dmSpecVersion, 32),
      FIELD(DEVMODEA, dmSize, 36),           FIELD(DEVMODEA, dmDriverExtra, 38),
      FIELD(DEVMODEA, dmFields, 40),         FIELD(DEVMODEA, dmOrientation, 44),
      FIELD(DEVMODEA, dmPrintQuality, 58),   FIELD(DEVMODEA, dmColor, 60),
      FIELD(DEVMODEA, dmCollate, 68),        FIELD(DEVMODEA, dmFormName, 70),
      FIELD(DEVMODEA, dmLogPixels, 102),     FIELD(DEVMODEA, dmBitsPerPel, 104),
      FIELD(DEVMODEA, dmNup, 116),           FIELD(DEVMODEA, dmICMMethod, 124),
      FIELD(DEVMODEA, dmMediaType, 132),     FIELD(DEVMODEA, dmDitherType, 136),
      FIELD(DEVMODEA, dmPanningHeight, 152),
  };
  for (const FieldAt& f : fields) EXPECT_EQ(f.offset, f.expected) << f.name;
  EXPECT_EQ(sizeof(DEVMODEA), 156u);
}

// The record is exchanged as bytes: values must sit little-endian at their
// offsets, and the display alternatives must share the printer fields' bytes.
TEST(DevMode, FieldsAreStoredLittleEndianAtTheirOffsets) {
  // Zeroed first: the checks below count on dmPaperSize being 0 although its flag is set.
  DEVMODEW dm{};
  dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_NUP;
  dm.dmOrientation = DMORIENT_LANDSCAPE;
  dm.dmPrintQuality = DMRES_HIGH;
  dm.dmNup = DMNUP_ONEUP;
  dm.dmFormName[0] = u'A';
  dm.dmPanningHeight = 0x11223344;
  unsigned char raw[sizeof dm];
  std::memcpy(raw, &dm, sizeof dm);
  // The flags are 0x01, 0x02 and 0x40, together 0x43, in the lowest byte of dmFields.
  EXPECT_EQ(raw[72], 0x43);  // DM_ORIENTATION | DM_PAPERSIZE | DM_NUP
  EXPECT_EQ(raw[76], 2);
  // As a 16-bit value -4 is 0xFFFC, stored low byte first.
  EXPECT_EQ(raw[90], 0xFC);  // -4
  EXPECT_EQ(raw[91], 0xFF);
  EXPECT_EQ(raw[102], 'A');
  EXPECT_EQ(raw[180], 2);
  EXPECT_EQ(dm.dmDisplayFlags, static_cast<DWORD>(DMNUP_ONEUP));
  EXPECT_EQ(raw[216], 0x44);
  EXPECT_EQ(raw[219], 0x11);
  // x covers the four bytes at 76: orientation 2 in the low half and paper size 0 in the high
  // half, so it reads 2.
  EXPECT_EQ(dm.dmPosition.x, MAKELONG(DMORIENT_LANDSCAPE, 0));
}

}  // namespace
