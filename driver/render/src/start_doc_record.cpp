// CUserDriver: the start-of-document record. It carries the document name
// and the DEVMODE the application started the document with; handling it
// makes that DEVMODE the job's, keeps the layout the driver already decided
// for the document, decides how the document is produced and starts the
// job.
#define ZV_DEBUG_PREFIX "Jt User  : "
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app_title.h"
#include "framework/debug.h"
#include "framework/devmode_check.h"
#include "framework/modeldata/record.h"
#include "framework/poster_api.h"
#include "framework/printer_data.h"
#include "framework/pdmain.h"
#include "framework/private_block.h"
#include "job_setup.h"
#include "pdev_internal.h"
#include "platform/devmode.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/window.h"
#include "platform/loader.h"
#include "render/jthd_record.h"
#include "render/print_job.h"
#include "render/user_driver.h"

namespace {

using render_detail::BlockValue;

// These are byte offsets into the main private block, used through BlockValue and PutMain.
constexpr size_t kPaperSizeIndexOffset = 376;
constexpr size_t kMediaTypeIndexOffset = 370;
constexpr size_t kStorageModeOffset = 240;   // bit 20, mode in the low 20 bits
constexpr size_t kUserBoxModeOffset = 850;
constexpr size_t kOptionWordOffset = 648;    // bit 10: a drawing application prints
constexpr size_t kCarbonCopyOffset = 2460;
constexpr size_t kModelQualityPlace = 302;   // 0: the quality value is in the word at 430
constexpr WORD kIndexTabBlockId = 60004;
constexpr DWORD kStorageModeBoxes = 10;

// The quality value of pdMain: bits 10 to 15 of the word at 430, or the low
// byte of the word at 1036 on models that say so.
WORD QualityValue(const BYTE* pMain, DWORD cbMain, bool bLowByte) {
  // With the low-byte form 0x1207 gives 7; with the other form 0x1C00 gives 7.
  return bLowByte ? BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, wStapleCount)) & 0xFF : (BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Staple.wStaple)) >> 10) & 0x3F;
}

void PutQualityValue(BYTE* pMain, DWORD cbMain, bool bLowByte, WORD wValue);

// The printing application's name: its window title, else the file name of
// the process's program.
std::u16string ApplicationName() {
  // Without a title, a path such as C:\App\draw.exe gives draw.exe; a path without a separator is
  // returned whole.
  std::u16string title = ActiveWindowTitle();
  if (!title.empty()) return title;
  const std::u16string path = ProgramPath();
  const size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

template <class T>
void PutMain(BYTE* pMain, DWORD cbMain, size_t offset, T value) {
  // A value that would reach past the end of the block is not written, so a shorter block simply
  // lacks the setting. The copy by bytes also allows offsets that are not aligned.
  if (offset + sizeof(T) <= cbMain) std::memcpy(pMain + offset, &value, sizeof(T));
}

void PutQualityValue(BYTE* pMain, DWORD cbMain, bool bLowByte, WORD wValue) {
  // Only the bits of the quality value change. Storing 7 in 0x1234 gives 0x1207 in the low-byte
  // form and 0x1E34 in the other, where the low ten bits stay.
  if (bLowByte)
    PutMain<WORD>(pMain, cbMain, offsetof(PDMAIN, wStapleCount), static_cast<WORD>((BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, wStapleCount)) & 0xFF00) | (wValue & 0xFF)));
  else
    PutMain<WORD>(pMain, cbMain, offsetof(PDMAIN, Staple.wStaple),
                  static_cast<WORD>((BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Staple.wStaple)) & 0x03FF) | ((wValue & 0x3F) << 10)));
}

}  // namespace

// Works in a fixed order: read the record, note the layout of the current DEVMODE, make the
// record's DEVMODE current, put back what must survive, then start the job and decide on
// buffering. The result is the number of bytes used as ManageBuffer reports it, also for a record
// that cannot be applied; only a false answer from DecideBuffering returns 0.
DWORD CUserDriver::DataStartDoc(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail) {
  DWORD cbUsed = 0;
  const BYTE* pRecord = ManageBuffer(pJob, pData, cbAvail, &cbUsed, kJtHdStartDoc);
  if (!pRecord) return cbUsed;
  DWORD cbRecord = 0;
  std::memcpy(&cbRecord, pRecord + offsetof(JtHdRecord, dwLength), sizeof(cbRecord));
  // Has to come before the fixed part is read, and it keeps the subtraction for the DEVMODE size
  // below from wrapping.
  if (cbRecord < sizeof(JtHdStartDoc)) return cbUsed;
  auto* pPd = dynamic_cast<CPrinterData*>(pJob->GetPrinterData());
  if (!pPd || !pPd->GetModelHeader()) return cbUsed;

  // The document name, bounded by its field.
  WCHAR szName[kJtHdDocNameChars + 1] = {};
  // The array has one character more than the field and starts as zeros, so a name that fills the
  // whole field is still terminated.
  std::memcpy(szName, pRecord + offsetof(JtHdStartDoc, szDocName), kJtHdDocNameChars * sizeof(WCHAR));
  std::u16string name(szName);

  UserJobData* pUser = FindJobData(pJob);
  // The record as it is stored in the buffering file, should this record
  // decide to buffer the document.
  std::vector<BYTE> startRecord;
  if (pUser && !pUser->bBufferingDecided) startRecord.assign(pRecord, pRecord + cbRecord);
  // Custom settings named in the document name.
  const bool bMarker = name.find(u"#JavaPellan#") != std::u16string::npos ||
                       (!name.empty() && name[0] >= u'0' && name[0] <= u'9' && name.find(u"#VQJ#") != std::u16string::npos);
  // An empty block means that no custom settings were read yet; once filled, later start records
  // leave it alone.
  if (bMarker && pUser && pUser->customBlock.empty()) {
    size_t pos = 0;
    DWORD dwCount = 0;
    while (pos < name.size() && name[pos] >= u'0' && name[pos] <= u'9') {
      dwCount = std::min<DWORD>(dwCount * 10 + static_cast<DWORD>(name[pos] - u'0'), 0x7FFFFFFF);
      ++pos;
    }
    if (dwCount != 0) {
      // The name is count, path, '#', title, '#', rest. From 12C:\set.dat#Report#JavaPellan# come
      // the count 12, the path C:\set.dat and the document name Report.
      const size_t first = name.find(u'#', pos);
      if (first != std::u16string::npos) {
        const size_t second = name.find(u'#', first + 1);
        const std::u16string path = name.substr(pos, first - pos);
        pUser->customBlock.assign(kCustomBlockSize, 0);
        if (!ReadCustomJobRecord(pUser->customBlock.data(), path, dwCount))
          pUser->customBlock.clear();
        // The name is shortened even when the settings could not be read, so the count and path do
        // not stay in the document's name.
        name = name.substr(first + 1, second == std::u16string::npos ? std::u16string::npos : second - first - 1);
      }
    }
  }

  const DWORD cbDevModeAvail = cbRecord - static_cast<DWORD>(sizeof(JtHdStartDoc));
  const BYTE* pRecordDevMode = pRecord + sizeof(JtHdStartDoc);
  DWORD cbDevMode = 0;
  if (!pUser) return cbUsed;
  if (!IsDevModeWithinBuffer(pRecordDevMode, cbDevModeAvail, DevModeCharSet::kWide, &cbDevMode)) return cbUsed;
  std::vector<BYTE> devmodeBytes(pRecordDevMode, pRecordDevMode + cbDevMode);
  // A DEVMODE shorter than the structure is filled up with zeros, so every field can be read
  // through pDevMode. That pointer leads into this vector, which must not change its size from
  // here on.
  devmodeBytes.resize(std::max<size_t>(devmodeBytes.size(), sizeof(DEVMODEW)), 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmodeBytes.data());
  pPd->GetDevModeW();  // loads the job's DEVMODE on first use
  PrivateBlockHeader* pMainHeader = pPd->GetMainPrivateData();
  if (!pMainHeader) {
    // The job's stored DEVMODE has no driver block: the document's own
    // DEVMODE, which becomes current below anyway, supplies it.
    pPd->SetCurrentDevMode(pDevMode);
    pMainHeader = pPd->GetMainPrivateData();
    if (!pMainHeader) return cbUsed;
  }

  // What this document decided about its layout before.
  auto* pMain = reinterpret_cast<BYTE*>(pMainHeader);
  DWORD cbMain = pMainHeader->dwSize;
  // These values have to be taken now: SetCurrentDevMode below replaces the block that pMain
  // points to.
  const WORD wBooklet = BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Booklet.wFlags));
  const DWORD dwFlags = BlockValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, dwFlags));
  const WORD wPagesPerSheet = BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Nup.wPagesPerSheet));
  const DWORD dw504 = BlockValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, Nup.dwFlags));
  const WORD w508 = BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Nup.wOrder));
  const double dMargin824 = BlockValue<double>(pMain, cbMain, offsetof(PDMAIN, Binding.dGutter));
  const double dMargin832 = BlockValue<double>(pMain, cbMain, offsetof(PDMAIN, Binding.dGutterY));
  // The old layout is kept for a document chosen for buffering, or after an earlier start record
  // with two or more pages per sheet. The second case leaves out a booklet whose bits 14 and 15
  // hold 1: a flag word of 0x4001 is not kept, 0x8001 is.
  const bool bKeep = (pUser->bBufferingDecided && pUser->bBufferingChosen) ||
                     (pUser->bStartDocHandled && wPagesPerSheet >= 2 && !((wBooklet & 1) && ((wBooklet >> 14) & 3) == 1));
  const DWORD dwKeep72 = BlockValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, dwBookletKeep));
  const DWORD dwKeep76 = BlockValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, dwDeviceCover));
  const WORD wKeep64 = BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Duplex.wFlags));
  std::vector<BYTE> keep2296;
  // Taken only when the old block reaches that far; the new block is tested in the same way before
  // the bytes go back.
  if (bKeep && cbMain >= 2296 + 164) keep2296.assign(pMain + 2296, pMain + 2296 + 164);
  const ModelDataRecord* pModel = pPd->GetModelHeader();
  const bool bQualityLowByte = ReadMDField<WORD>(pModel, kModelQualityPlace) != 0;
  const WORD wKeepQuality = QualityValue(pMain, cbMain, bQualityLowByte);
  // The whole DEVMODE, for the private blocks the layout keeps.
  std::vector<BYTE> keepDevMode;
  // A copy of the bytes is needed, because the current DEVMODE is replaced before its index-tab
  // block is carried over.
  if (bKeep) {
    if (const DEVMODEW* pOld = pPd->GetDevModeW())
      keepDevMode.assign(reinterpret_cast<const BYTE*>(pOld),
                         reinterpret_cast<const BYTE*>(pOld) + pOld->dmSize + pOld->dmDriverExtra);
  }
  // Once a document chose the user-box mode, the user-box word survives
  // every later DEVMODE of this printer-data object.
  const bool bStorageMark = pPd->IsStorageMark();
  const WORD wUserBoxMode = BlockValue<WORD>(pMain, cbMain, kUserBoxModeOffset);

  if (!name.empty()) zv::StrCopy(pJob->GetDocumentName(), kJobTextChars, name);

  // The paper source of the page being replayed.
  if (pUser->pSourceChangeMarks && pUser->nCurrentPage > 0 && !pUser->pageRecords.empty()) {
    // Pages count from 1. A page past the recorded ones uses the last record: page 5 with three
    // records reads index 2.
    const size_t n = std::min<size_t>(static_cast<size_t>(pUser->nCurrentPage), pUser->pageRecords.size());
    pDevMode->dmDefaultSource = static_cast<SHORT>(pUser->pageRecords[n - 1]->wPaperSource);
  }
  if (pUser->bBookletDropped) pDevMode->dmDuplex = 1;
  // Still reads the old block, and runs before the DEVMODE becomes current so that its changes are
  // taken along.
  if (BlockValue<BYTE>(pMain, cbMain, kCarbonCopyOffset) != 0) SetupCarbonCopyPass(pJob, pDevMode, name.c_str());

  pPd->SetCurrentDevMode(pDevMode);
  // The old pointer belonged to the previous DEVMODE, so block, address and size are fetched
  // again.
  pMainHeader = pPd->GetMainPrivateData();
  if (!pMainHeader) return cbUsed;
  pMain = reinterpret_cast<BYTE*>(pMainHeader);
  cbMain = pMainHeader->dwSize;
  // Turns off the booklet and bit 0 of the duplex word. Pages per sheet goes back to 1 unless bit
  // 3 of the policy flags is set. It captures by reference and so works on the block pMain points
  // to at the time of the call.
  auto dropBooklet = [&] {
    PutMain<WORD>(pMain, cbMain, offsetof(PDMAIN, Booklet.wFlags), BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Booklet.wFlags)) & ~1u);
    if (!(BlockValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, Vqpm.dwPolicyFlags)) & 8)) {
      PutMain<WORD>(pMain, cbMain, offsetof(PDMAIN, Nup.wPagesPerSheet), 1);
      PutMain<DWORD>(pMain, cbMain, offsetof(PDMAIN, Nup.dwFlags), BlockValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, Nup.dwFlags)) & ~8u);
    }
    PutMain<WORD>(pMain, cbMain, offsetof(PDMAIN, Duplex.wFlags), BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Duplex.wFlags)) & ~1u);
  };
  if (pUser->bBookletDropped) dropBooklet();
  DEVMODEW* pCurrent = pPd->GetDevModeW();
  if (pCurrent) pPd->BuildPolicyFlags(pCurrent);
  // With the mark set, the old user-box word replaces the one from the new DEVMODE. Otherwise the
  // mark is set when bit 20 is on and the low 20 bits hold 10, as in 0x10000A.
  if (bStorageMark) {
    PutMain<WORD>(pMain, cbMain, kUserBoxModeOffset, wUserBoxMode);
  } else {
    const DWORD dwStorage = BlockValue<DWORD>(pMain, cbMain, kStorageModeOffset);
    if ((dwStorage & (1u << 20)) && (dwStorage & 0xFFFFF) == kStorageModeBoxes) pPd->SetStorageMark();
  }

  // Custom settings.
  if (!pUser->customBlock.empty() && pCurrent) {
    const BYTE* pBlock = pUser->customBlock.data();
    const SHORT sPaperId = BlockValue<SHORT>(pBlock, kCustomBlockSize, 26);
    if (sPaperId != 0) {
      // Stays 0, the first entry, when no paper size has the wanted id.
      WORD wIndex = 0;
      const INT nSizes = pPd->GetMDRecordCount(3);
      for (INT i = 0; i < nSizes; ++i) {
        const ModelDataRecord* pSize = pPd->GetMDRecord(3, static_cast<WORD>(i));
        if (pSize && BlockValue<WORD>(pSize, pSize->dwLength, offsetof(MDMediaSizeRecord, wValueId)) ==
                         static_cast<WORD>(sPaperId)) {
          wIndex = static_cast<WORD>(i);
          break;
        }
      }
      PutMain<WORD>(pMain, cbMain, kPaperSizeIndexOffset, wIndex);
    }
    const DWORD dwMediaType = BlockValue<DWORD>(pBlock, kCustomBlockSize, 40);
    // Must come before the search through the media types below, which looks for this value.
    if (dwMediaType != 0) pCurrent->dmMediaType = dwMediaType;
    // Comes after the search by paper id, so this index wins when both are given.
    if (pBlock[12]) PutMain<WORD>(pMain, cbMain, kPaperSizeIndexOffset, 100);
    if (pBlock[0]) pCurrent->dmPaperSize = 641;
    ApplyCustomJobRecord(pMainHeader, pBlock);
    const double dMargin = BlockValue<double>(pBlock, kCustomBlockSize, 208);
    if (dMargin > 0.2 && (pCurrent->dmFields & DM_DUPLEX)) {
      // The margin goes to dGutter for portrait with duplex 2 or landscape with duplex 3, and to
      // dGutterY for the two crossed pairs. With duplex 1 neither is written.
      const SHORT o = pCurrent->dmOrientation, d = pCurrent->dmDuplex;
      if ((o == 1 && d == 2) || (o == 2 && d == 3)) PutMain<double>(pMain, cbMain, offsetof(PDMAIN, Binding.dGutter), dMargin);
      if ((o == 1 && d == 3) || (o == 2 && d == 2)) PutMain<double>(pMain, cbMain, offsetof(PDMAIN, Binding.dGutterY), dMargin);
    }
    const INT nTypes = pPd->GetMDRecordCount(4);
    for (INT i = 0; i < nTypes; ++i) {
      const ModelDataRecord* pType = pPd->GetMDRecord(4, static_cast<WORD>(i));
      if (pType && BlockValue<WORD>(pType, pType->dwLength, offsetof(MDMediaTypeRecord, wValueId)) == pCurrent->dmMediaType) {
        PutMain<WORD>(pMain, cbMain, kMediaTypeIndexOffset, static_cast<WORD>(i));
        break;
      }
    }
  }

  // Keep the layout decided for this document.
  if (bKeep) {
    // Bits 0 and 4 to 11 come from the old word, the others from the new one: new 0xC002 and old
    // 0x0121 give 0xC123.
    PutMain<WORD>(pMain, cbMain, offsetof(PDMAIN, Booklet.wFlags), static_cast<WORD>((BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Booklet.wFlags)) & ~0x0FF1u) | (wBooklet & 0x0FF1u)));
    PutMain<DWORD>(pMain, cbMain, offsetof(PDMAIN, dwBookletKeep), dwKeep72);
    PutMain<DWORD>(pMain, cbMain, offsetof(PDMAIN, dwDeviceCover), (BlockValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, dwDeviceCover)) & ~1u) | (dwKeep76 & 1u));
    if (!keep2296.empty() && cbMain >= 2296 + 164) std::memcpy(pMain + 2296, keep2296.data(), keep2296.size());
    // The pages-per-sheet settings go back only for a booklet, with bit 28 of the old flags, or
    // when the job has a poster feature set. In other cases the new DEVMODE decides them.
    if ((wBooklet & 1) || (dwFlags & (1u << 28)) || pJob->GetPosterFeatureSet()) {
      PutMain<WORD>(pMain, cbMain, offsetof(PDMAIN, Nup.wPagesPerSheet), wPagesPerSheet);
      PutMain<DWORD>(pMain, cbMain, offsetof(PDMAIN, Nup.dwFlags), (BlockValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, Nup.dwFlags)) & ~9u) | (dw504 & 9u));
      PutMain<WORD>(pMain, cbMain, offsetof(PDMAIN, Nup.wOrder), w508);
    }
    PutMain<WORD>(pMain, cbMain, offsetof(PDMAIN, Duplex.wFlags), static_cast<WORD>((BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Duplex.wFlags)) & ~4u) | (wKeep64 & 4u)));
    PutQualityValue(pMain, cbMain, bQualityLowByte, wKeepQuality);
    // The merge above may have brought back the booklet bit from the old word, so it is dropped
    // again.
    if (pUser->bBookletDropped) dropBooklet();
    // The index-tab block of the document; copying it may move pdMain.
    if (!keepDevMode.empty() && pCurrent) {
      pPd->CopyPrivateBlockBetween(reinterpret_cast<DEVMODEW*>(keepDevMode.data()), pCurrent, kIndexTabBlockId);
      pCurrent = pPd->GetDevModeW();
      pMainHeader = pPd->GetMainPrivateData();
      if (!pMainHeader || !pCurrent) return cbUsed;
      pMain = reinterpret_cast<BYTE*>(pMainHeader);
      cbMain = pMainHeader->dwSize;
    }
  }

  // A layout change inside a started document: the partly filled sheet is
  // printed first.
  if (pUser->bStartDocHandled && !(wBooklet & 1) && pCurrent &&
      (BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Nup.wPagesPerSheet)) != wPagesPerSheet || (BlockValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, Nup.dwFlags)) & 9u) != (dw504 & 9u) ||
       BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Nup.wOrder)) != w508 || BlockValue<double>(pMain, cbMain, offsetof(PDMAIN, Binding.dGutter)) != dMargin824 ||
       BlockValue<double>(pMain, cbMain, offsetof(PDMAIN, Binding.dGutterY)) != dMargin832 ||
       (BlockValue<DWORD>(pMain, cbMain, offsetof(PDMAIN, dwFlags)) & (1u << 17)) != (dwFlags & (1u << 17)))) {
    // The comparison runs after the layout was put back, so restored values do not count as a
    // change. While capturing or buffering, the pending sheet is flushed with one copy, and the
    // real count returns right after.
    const SHORT sCopies = pCurrent->dmCopies;
    if (pUser->bCapturing || (pUser->bBufferingDecided && pUser->bBufferingChosen)) pCurrent->dmCopies = 1;
    // Tells whether the old layout, under which the waiting pages were collected, had more than
    // one page per sheet.
    pJob->FlushPendingPage(wPagesPerSheet > 1);
    pCurrent->dmCopies = sCopies;
    if (pUser->dwSingleSheetLimit != 0) pUser->dwSingleSheetLimit = 1;
  }

  // Both notices come after the edits to the layout and custom settings, so the printer data and
  // the job see the final values before the job starts.
  pPd->DocumentDevModeChanged();
  pJob->DevModeChanged();
  if (pUser->bBuffering) AddPageMedia(pUser, pPd->GetDevModeW());

  // Start the job (once).
  const PRINTER_SETUP* pSetup = pPd->GetPrinterSetup();
  const bool bManualDuplex = (BlockValue<WORD>(pMain, cbMain, offsetof(PDMAIN, Duplex.wFlags)) & 2) != 0;
  // The flag is 1 only while buffering is undecided, for language ids 3 and 9, and without bit 1
  // of the duplex word.
  const DWORD dwStartFlag =
      (!pUser->bBufferingDecided && pSetup && (pSetup->bPdlId == 3 || pSetup->bPdlId == 9) && !bManualDuplex) ? 1 : 0;
  pJob->JobStartDoc(dwStartFlag);

  // Drawing applications on the devices that treat them apart.
  {
    // The class is in bits 7 to 14 of the field: 0x500 gives 10 and 0x6400 gives 200.
    const DWORD dwDeviceClass = (ReadMDField<DWORD>(pPd->GetModelHeader(), 202) >> 7) & 0xFF;
    if (dwDeviceClass == 200 || dwDeviceClass == 10) {
      const std::u16string app = ApplicationName();
      if (dwDeviceClass == 200) MessageBoxW(nullptr, app.c_str(), u"Application name", MB_OK);
      if (dwDeviceClass == 10 && NamesDrawingApplication(app)) {
        // Fetched again because the job was started since the last fetch.
        pMainHeader = pPd->GetMainPrivateData();
        if (!pMainHeader) return cbUsed;
        pMain = reinterpret_cast<BYTE*>(pMainHeader);
        cbMain = pMainHeader->dwSize;
        PutMain<WORD>(pMain, cbMain, kOptionWordOffset, BlockValue<WORD>(pMain, cbMain, kOptionWordOffset) | (1u << 10));
      }
    }
  }

  pCurrent = pPd->GetDevModeW();
  if (!pCurrent) return cbUsed;
  // Noted before the copy count may change. With 5 copies asked for and nDeviceCopies at 3, and no
  // buffering chosen, dmCopies becomes 3 while nPasses still gets 5.
  const SHORT sCopies = pCurrent->dmCopies;
  if (pUser->bBufferingDecided && pUser->bBufferingChosen)
    ApplyBufferedCopies(pJob, pUser, sCopies);
  else if (pUser->nDeviceCopies > 1)
    pCurrent->dmCopies = static_cast<SHORT>(pUser->nDeviceCopies);

  // Asked only while undecided, with the record bytes saved at the top. On a false answer the
  // document is not marked as started.
  if (!pUser->bBufferingDecided && !DecideBuffering(pJob, pUser, sCopies, startRecord)) return 0;
  pUser->nPasses = sCopies;
  // Set last, so the tests above see the state left by an earlier record, and the first start
  // record cannot flush a pending sheet.
  pUser->bStartDocHandled = 1;
  return cbUsed;
}
