// The call log that the test feature-set and PDL modules keep for the
// rendering core's tests. The test loads a module itself, hands it a log
// with the module's "ZvTestSetLog" export and keeps the library loaded while
// jobs use it.
#pragma once

#include <string>
#include <vector>

using ZvTestLog = std::vector<std::string>;
using PFN_ZV_TEST_SET_LOG = void (*)(ZvTestLog* pLog);
inline constexpr char kZvTestSetLogExport[] = "ZvTestSetLog";

// The tiling the feature-set module's stand-in poster answers with.
struct ZvTestPosterScript {
  unsigned int dwTiling;    // low 16 bits across, high 16 bits down
  unsigned int dwFormat;    // 0 poster pages, 1 proof sheet, 2 both
  unsigned int dwSelected;  // tiles printed of a page
  bool bPoster;
};
using PFN_ZV_TEST_SET_POSTER = void (*)(const ZvTestPosterScript* pScript);
// The tab list the main feature set hands over (GetTabData): cb bytes of
// stored tab records, copied into a locked global block for each call and
// logged as "Main.GetTabData(<bytes>)". Null or 0 bytes: no list.
using PFN_ZV_TEST_SET_TAB_DATA = void (*)(const void* pRecords, unsigned int cb);
inline constexpr char kZvTestSetTabDataExport[] = "ZvTestSetTabData";
inline constexpr char kZvTestSetPosterExport[] = "ZvTestSetPoster";
using PFN_ZV_TEST_SET_PREVIEW_ANSWER = void (*)(int bPrint);
inline constexpr char kZvTestSetPreviewAnswerExport[] = "ZvTestSetPreviewAnswer";
// The cancel latch the feature-set module's stand-in security package
// answers (IsActive).
using PFN_ZV_TEST_SET_SECURITY_CANCEL = void (*)(int bCancelled);
inline constexpr char kZvTestSetSecurityCancelExport[] = "ZvTestSetSecurityCancel";
// The main feature set logs the job's booklet switch, pages per sheet and
// duplex word at each start of a page it writes (off by default).
using PFN_ZV_TEST_SET_LOG_PAGE_SETTINGS = void (*)(int bOn);
inline constexpr char kZvTestSetLogPageSettingsExport[] = "ZvTestSetLogPageSettings";
// The main feature set reads the per-user values named (separated by ","),
// as a job ticket does, at the first page of each job document: each one
// present is written to the job as "<ticket NAME=HEX>" before the page and
// deleted. Null or empty: none.
using PFN_ZV_TEST_SET_TICKET_VALUES = void (*)(const char* pszNames);
inline constexpr char kZvTestSetTicketValuesExport[] = "ZvTestSetTicketValues";
// What the PDL module received through each EmitBitBlt while a sink is set
// (export "ZvTestSetBitBltSink"; null stops the recording): the destination
// rectangle and source point, the source bitmap's format and a copy of the
// source rows the call covers, taken at the time of the call (a feature set
// reuses one bitmap for every band).
struct ZvTestBitBlt {
  int phase = 0;
  long logLine = -1;  // index of the call's line in the log, -1 without a log
  long left = 0, top = 0, width = 0, height = 0;  // destination
  long srcX = 0, srcY = 0;
  unsigned rop = 0;
  bool sourceIsTarget = false;  // the source is the record's destination surface
  bool hasSource = false;
  long bitmapWidth = 0;
  long bitmapHeight = 0;  // as stored: negative for a top-down bitmap
  int bitCount = 0;
  std::vector<unsigned> colors;  // colour table entries, 0x00RRGGBB
  size_t stride = 0;             // bytes per copied row
  long firstRow = 0;             // source row of the first copied row
  std::vector<unsigned char> rows;  // the source rows [srcY, srcY + height) inside the bitmap, top row first
};
using ZvTestBitBltSink = std::vector<ZvTestBitBlt>;
using PFN_ZV_TEST_SET_BITBLT_SINK = void (*)(ZvTestBitBltSink* pSink);
inline constexpr char kZvTestSetBitBltSinkExport[] = "ZvTestSetBitBltSink";
// The PDL module's line at each settings change ("<Pdl settings at page N>")
// also names the job's paper source, media type and copies while this is on
// (" source=S media=M copies=C" before the ">"; off by default).
using PFN_ZV_TEST_SET_SETTINGS_DETAIL = void (*)(int bOn);
inline constexpr char kZvTestSetSettingsDetailExport[] = "ZvTestSetSettingsDetail";
