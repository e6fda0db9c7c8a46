// The job setup helpers: device-configuration sync between two setup
// records, and the custom job record (reading its file and applying it to
// pdMain). Offsets are those of the stored PRINTER_SETUP and pdMain formats.
#define ZV_DEBUG_PREFIX "Jt User  : "
#include "job_setup.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "framework/byte_fields.h"
#include "framework/debug.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "pdev_internal.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "render/user_driver.h"

namespace {

using render_detail::BlockValue;

// Printer-setup record: the device option bits of the option flag word and
// the blocks copied whole ({offset, length}).
constexpr DWORD kSetupFlagsDeviceBits =
    (1u << 18) | (1u << 19) | (1u << 20) | (1u << 22) | (1u << 23) | (1u << 24) | (3u << 25);
constexpr std::pair<size_t, size_t> kSetupDeviceBlocks[] = {
    {offsetof(PRINTER_SETUP, dwRasterFlags), 44}, {offsetof(PRINTER_SETUP, dwPdlOptionFlags), 4},
    {offsetof(PRINTER_SETUP, bPdlModuleNo), 8},   {offsetof(PRINTER_SETUP, wPclXlOptions), 24},
    {offsetof(PRINTER_SETUP, wTpdlOptions), 2},   {offsetof(PRINTER_SETUP, wPdfFlags), 80},
    {offsetof(PRINTER_SETUP, dwPdfSaveOptions), 528}, {offsetof(PRINTER_SETUP, wXpsSaveFlags), 528},
    {offsetof(PRINTER_SETUP, dwSaveDate), 8}};

// The custom job record.
constexpr size_t kRecFirstPresent = 0;
constexpr size_t kRecFirstWidth = 4;
constexpr size_t kRecFirstHeight = 8;
constexpr size_t kRecSecondPresent = 12;
constexpr size_t kRecSecondWidth = 16;
constexpr size_t kRecSecondHeight = 20;
constexpr size_t kRecTray = 24;
constexpr size_t kRecPaper = 26;
constexpr size_t kRecPaper2 = 28;
constexpr size_t kRecPagesPerSheet = 30;
constexpr size_t kRecColourPresent = 32;
constexpr size_t kRecColour = 34;
constexpr size_t kRecOptions = 36;
constexpr size_t kRecNoFlag17 = 216;
constexpr size_t kRecPercent = 218;
constexpr size_t kRecGroup = 220;
constexpr size_t kRecGroupValue = 224;
constexpr size_t kRecGroupFlag = 358;
// The group's texts: {record offset, pdMain offset, field bytes}.
constexpr size_t kRecGroupTexts[][3] = {{277, 737, 81}, {228, 688, 16}, {244, 704, 33}};

constexpr char kCustomPaperName[] = "PellanCustom";

bool IsKnownPdlClass(BYTE b) { return b <= 3 || b == 7 || b == 11 || b == 13; }

// Whether the path names a plain file directly inside the printing user's
// temporary folder: no device or network path, no link, no other folder.
bool IsUserTempFile(const std::u16string& path) {
  if (path.size() < 3 || path.rfind(u"\\\\", 0) == 0 || path.rfind(u"//", 0) == 0) return false;
  WCHAR szTemp[MAX_PATH + 1] = {};
  if (!GetTempPathW(MAX_PATH + 1, szTemp)) return false;
  std::error_code ec;
  const std::filesystem::path host = zv::fs::ToHostPath(path);
  const auto status = std::filesystem::symlink_status(host, ec);
  if (ec || !std::filesystem::is_regular_file(status)) return false;
  const std::filesystem::path file = std::filesystem::canonical(host, ec);
  if (ec) return false;
  const std::filesystem::path temp = std::filesystem::canonical(zv::fs::ToHostPath(std::u16string(szTemp)), ec);
  if (ec) return false;
  return file.parent_path() == temp;
}

class CMainWriter {
 public:
  explicit CMainWriter(PrivateBlockHeader* pMain) : m_p(reinterpret_cast<BYTE*>(pMain)), m_cb(pMain->dwSize) {}
  template <class T>
  T Get(size_t offset) const {
    return BlockValue<T>(m_p, m_cb, offset);
  }
  template <class T>
  void Put(size_t offset, T value) {
    if (offset + sizeof(T) <= m_cb) std::memcpy(m_p + offset, &value, sizeof(T));
  }
  template <class T>
  void SetBits(size_t offset, T mask, bool bOn) {
    Put<T>(offset, static_cast<T>(bOn ? (Get<T>(offset) | mask) : (Get<T>(offset) & ~mask)));
  }
  // A zero-terminated text of at most cbField - 1 bytes into a field of
  // cbField bytes, the rest of the field cleared.
  void PutText(size_t offset, const BYTE* pText, size_t cbField) {
    if (offset + cbField > m_cb) return;
    size_t n = 0;
    while (n + 1 < cbField && pText[n]) ++n;
    std::memset(m_p + offset, 0, cbField);
    std::memcpy(m_p + offset, pText, n);
  }

 private:
  BYTE* m_p;
  DWORD m_cb;
};

}  // namespace

bool SyncDeviceConfiguration(PRINTER_SETUP* pSource, PRINTER_SETUP* pDest) {
  if (!pSource || !pDest) return false;
  auto* pFrom = reinterpret_cast<BYTE*>(pSource);
  auto* pTo = reinterpret_cast<BYTE*>(pDest);
  if (pSource->bPdlModuleNo == 0 || !IsKnownPdlClass(pSource->bPdlId)) return false;
  const DWORD dwDateFrom = pSource->dwSaveDate, dwDateTo = pDest->dwSaveDate;
  const DWORD dwTimeFrom = pSource->dwSaveTime, dwTimeTo = pDest->dwSaveTime;
  if (!(dwDateFrom > dwDateTo || (dwDateFrom == dwDateTo && dwTimeFrom > dwTimeTo))) return false;

  if (!render_detail::IsHostProcess(u"explorer.exe") && pDest->bPdlId != 3 && (pDest->wTpdlOptions & kTpdlOptionBit) &&
      pSource->bPdlId == 3)
    pSource->wTpdlOptions = static_cast<WORD>(pSource->wTpdlOptions & ~kTpdlOptionBit);

  for (const auto& [offset, length] : kSetupDeviceBlocks) std::memmove(pTo + offset, pFrom + offset, length);
  pDest->dwOptionFlags =
      (pDest->dwOptionFlags & ~kSetupFlagsDeviceBits) | (pSource->dwOptionFlags & kSetupFlagsDeviceBits);
  return true;
}

bool ReadCustomJobRecord(BYTE* pRecord, const std::u16string& path, DWORD cbCount) {
  if (!pRecord) return false;
  if (!IsUserTempFile(path)) {
    DebugPrint("ReadCustomJobRecord(): the custom job record file is not taken\n");
    return false;
  }
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD cbRead = 0;
  const BOOL bRead = ReadFile(h, pRecord, std::min(cbCount, kCustomBlockSize), &cbRead, nullptr);
  CloseHandle(h);
  return bRead != FALSE;
}

bool ApplyCustomJobRecord(PrivateBlockHeader* pMain, const BYTE* pRecord) {
  if (!pMain || !pRecord) return false;
  CMainWriter m(pMain);
  auto rec16 = [pRecord](size_t offset) { return zv::ReadAt<WORD>(pRecord, offset); };
  auto rec32 = [pRecord](size_t offset) { return zv::ReadAt<DWORD>(pRecord, offset); };

  m.SetBits<DWORD>(16, 1u << 17, rec16(kRecNoFlag17) == 0);
  if (rec16(kRecOptions) & 1u) m.SetBits<WORD>(428, 1u << 4, true);
  if (rec16(kRecOptions) & 2u) m.SetBits<WORD>(428, 1u << 5, true);
  if (rec16(kRecGroup) & 1u) {
    m.SetBits<DWORD>(680, 1u, true);
    m.Put<DWORD>(684, rec32(kRecGroupValue));
    m.SetBits<DWORD>(820, 1u, (rec16(kRecGroupFlag) & 1u) != 0);
    for (const auto& t : kRecGroupTexts) m.PutText(t[1], pRecord + t[0], t[2]);
  }
  const BYTE bFirst = pRecord[kRecFirstPresent];
  const BYTE bSecond = pRecord[kRecSecondPresent];
  if (bSecond) {
    m.Put<DWORD>(320, rec32(kRecSecondWidth) * 10u);
    m.Put<DWORD>(324, rec32(kRecSecondHeight) * 10u);
    m.Put<DWORD>(332, (m.Get<DWORD>(332) & ~0xFu) | 2u);
    m.PutText(336, reinterpret_cast<const BYTE*>(kCustomPaperName), sizeof(kCustomPaperName));
  }
  if (bFirst) {
    m.Put<DWORD>(272, rec32(kRecFirstWidth) * 10u);
    m.Put<DWORD>(276, rec32(kRecFirstHeight) * 10u);
    m.Put<DWORD>(284, (m.Get<DWORD>(284) & ~0xFu) | 2u);
    m.PutText(288, reinterpret_cast<const BYTE*>(kCustomPaperName), sizeof(kCustomPaperName));
  }
  if (bFirst != bSecond) {
    m.SetBits<DWORD>(380, 0x80000000u, false);
  } else if (bFirst) {
    if (rec32(kRecFirstWidth) != rec32(kRecSecondWidth) || rec32(kRecFirstHeight) != rec32(kRecSecondHeight))
      m.SetBits<DWORD>(380, 0x80000000u, false);
  } else if (rec16(kRecPaper) != 0) {
    m.SetBits<DWORD>(380, 0x80000000u, rec16(kRecPaper) == rec16(kRecPaper2));
  }
  if (const WORD wPercent = rec16(kRecPercent)) m.Put<float>(512, static_cast<float>(wPercent) / 100.0f);
  if (const WORD wTray = rec16(kRecTray)) m.Put<WORD>(404, wTray);
  if (const WORD wPages = rec16(kRecPagesPerSheet)) {
    m.Put<WORD>(500, wPages);
    if (wPages == 2) m.SetBits<DWORD>(504, 1u << 3, true);
  }
  if (pRecord[kRecColourPresent])
    m.Put<WORD>(408, static_cast<WORD>((m.Get<WORD>(408) & ~7u) | (rec16(kRecColour) & 7u)));
  return true;
}
