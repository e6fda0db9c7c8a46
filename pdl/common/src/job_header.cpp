// The PJL job header (full and selective) and the command-language job block
// (long and short) that open every job of the PCL-family emitters. Each is a
// fixed sequence of the line writers; the order of the lines is part of the
// printer-stream format.
#include <cstddef>
#include <cstring>

#include "framework/model_header.h"
#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "job_settings.h"
#include "pdl/pdl_init.h"
#include "platform/version.h"

using pdl_detail::JobSettings;

namespace {

// The inputs the header's own conditions test, read afresh (a writer may
// change pdMain in between). Every value is 0 when its record is missing.
struct HeaderInputs {
  const ModelDataRecord* pHeader = nullptr;
  ModelHeaderWords words{nullptr};
  ModelHeader header{nullptr};
  const BYTE* pMain = nullptr;
  const BYTE* pSetup = nullptr;
  DWORD dwPlatform = 0;

  explicit HeaderInputs(CApiPrintJob* pJob) {
    CApiPrinterData* pData = pdl_detail::PrinterDataOf(pJob);
    if (!pData) return;
    pHeader = pData->GetModelHeader();
    words = ModelHeaderWords(pHeader);
    header = ModelHeader(pHeader);
    pMain = reinterpret_cast<const BYTE*>(pdl_detail::MainOf(pData));
    pSetup = reinterpret_cast<const BYTE*>(pData->GetPrinterSetup());
    dwPlatform = static_cast<DWORD>(pData->GetPlatform());
  }

  template <typename T>
  static T Read(const BYTE* p, size_t off) {
    T v{};
    if (p) std::memcpy(&v, p + off, sizeof v);
    return v;
  }
  // A flag of the model header.
  bool Has(ModelHeaderFlag flag) const { return header.Has(flag); }
  // pdMain flag dN.b, pdMain byte/word/dword N (offsets within the block,
  // its header included; all inside the block's fixed size).
  bool Main(size_t off, int bit) const { return (MainDword(off) >> bit) & 1u; }
  DWORD MainDword(size_t off) const { return Read<DWORD>(pMain, off); }
  WORD MainWord(size_t off) const { return Read<WORD>(pMain, off); }
  BYTE MainByte(size_t off) const { return Read<BYTE>(pMain, off); }
  // Setup flag dN.b and setup byte N.
  bool Setup(size_t off, int bit) const { return (Read<DWORD>(pSetup, off) >> bit) & 1u; }
  BYTE SetupByte(size_t off) const { return Read<BYTE>(pSetup, off); }

  // The setup's device-option word (bit 1 hard disk, bit 2 RAM disk) and
  // driver-option word (bit 6 the INFO comment, bit 7 monochrome forced,
  // bit 21 the APP comment).
  static constexpr size_t kSetupDeviceOptions = offsetof(PRINTER_SETUP, dwOptionFlags);
  static constexpr size_t kSetupDriverOptions = offsetof(PRINTER_SETUP, sAdminFlags.dwFlags);
  static constexpr int kHardDiskBit = 1, kRamDiskBit = 2;
  static constexpr int kInfoCommentBit = 6, kMonochromeForcedBit = 7, kAppCommentBit = 21;
  bool HardDisk() const { return Setup(kSetupDeviceOptions, kHardDiskBit); }
  bool RamDisk() const { return Setup(kSetupDeviceOptions, kRamDiskBit); }
  bool InfoComment() const { return Setup(kSetupDriverOptions, kInfoCommentBit); }
  bool MonochromeForced() const { return Setup(kSetupDriverOptions, kMonochromeForcedBit); }
  bool AppComment() const { return Setup(kSetupDriverOptions, kAppCommentBit); }
  // Bit 0 of the setup's raster word: raster (GDI) mode.
  bool RasterMode() const { return Setup(offsetof(PRINTER_SETUP, dwRasterFlags), 0); }
  BYTE PdlClass() const { return SetupByte(offsetof(PRINTER_SETUP, bPdlId)); }

  // pdMain's flag word: bit 10 offset separation, bit 24 the job-information
  // block, bit 30 greys with black toner.
  static constexpr size_t kMainFlags = offsetof(PDMAIN, dwFlags);
  bool OffsetSeparation() const { return Main(kMainFlags, 10); }
  bool JobInfoBlock() const { return Main(kMainFlags, 24); }
  bool GreysWithBlack() const { return Main(kMainFlags, 30); }
  // The job storage flags: job retention on, the job-storage mode on, the
  // job-process mode on.
  bool StorageFlags() const {
    return Main(offsetof(PDMAIN, dwJobRetention), 20) || Main(offsetof(PDMAIN, JobStorage.dwAltMode), 30) ||
           Main(offsetof(PDMAIN, dwJobProcess), 30);
  }
  // Bit 1 of the duplex word: manual duplex.
  bool ManualDuplex() const { return (MainWord(offsetof(PDMAIN, Duplex.wFlags)) & 2u) != 0; }
  WORD ColorTable() const { return MainWord(offsetof(PDMAIN, wColorTableId)); }
  // The colour adjustment: a custom list chosen, and its kind (the low two
  // bits of its mode: 3 hue, saturation, lightness and contrast; 1 RGB levels).
  DWORD ColorAdjustList() const { return MainDword(offsetof(PDMAIN, ColorAdj.nCustomId)); }
  DWORD ColorAdjustKind() const { return MainDword(offsetof(PDMAIN, ColorAdj.dwMode)) & 3u; }
  BYTE ColorLockReleased() const { return MainByte(offsetof(PDMAIN, bColorLockReleased)); }
  BYTE CarbonCopy() const { return MainByte(offsetof(PDMAIN, bCarbonCopy)); }

  bool StatusNotification() const { return Main(offsetof(PDMAIN, wStatusNotify), 0); }
  bool ColorDevice() const { return words.IsColorDevice(); }
  DWORD ColorLevel() const { return words.CommandLanguageLevel(); }
  bool PjlColorDevice() const { return ColorDevice() && ColorLevel() >= 4; }
  // Colour mode, the low three bits of pdMain word 408 (2: monochrome).
  DWORD ColorMode() const { return MainWord(offsetof(PDMAIN, Color.wColorMode)) & 7u; }
};

// Request word i of the section-14 record: requested when its bit 15 is
// set. Without the record nothing is requested.
bool Requested(const ModelDataRecord* pRequest, DWORD i) {
  return pRequest && (ReadMDField<WORD>(pRequest, 14 + 2 * i) & 0x8000u) != 0;
}

constexpr WORD kOutputBinKindOffset = 14;
constexpr WORD kOutputBinKindJobOffset = 4;

// The status-return address, port and lock key; before "@PJL JOB" also the
// USTATUS lines, after it the notification job name first.
void SendStatusBeforeJob(CPDLInit* p, CApiPrintJob* pJob) {
  p->SendPJL_KSENDADDR(pJob);
  p->SendPJL_KSENDPORT(pJob);
  p->SendPJL_KLOCKKEY(pJob);
  p->SendPJL_USTATUSON(pJob);
}

void SendStatusAfterJob(CPDLInit* p, CApiPrintJob* pJob) {
  p->SendPJL_NOTIFYJOBNAME(pJob);
  p->SendPJL_KSENDADDR(pJob);
  p->SendPJL_KSENDPORT(pJob);
  p->SendPJL_KLOCKKEY(pJob);
}

// Exactly one economy-printing writer, chosen by the model.
void SendEconomy(CPDLInit* p, CApiPrintJob* pJob, const HeaderInputs& in) {
  if (in.header.LeanPrintLevels() != 0)
    p->SendPJL_ECONOMODE_LEVEL(pJob);
  else if (in.Has(model_header::kSeveralLeanPrintLevels))
    p->SendPJL_KECOPLEVEL(pJob);
  else
    p->SendPJL_ECONOMODE(pJob);
}

// The lines from the SEM6 sequence to the bits-per-pixel line that both header
// variants share; the selective header adds the page-protection line when
// it is requested.
void SendJobOpening(CPDLInit* p, CApiPrintJob* pJob, const HeaderInputs& in, const ModelDataRecord* pRequest,
                    bool bSelective) {
  p->SendQuillcode_SEM6(pJob);
  p->SendUEL(pJob);
  p->SendPJL_OPMSG(pJob);
  if (in.StatusNotification()) SendStatusBeforeJob(p, pJob);
  p->SendPJL_JOBNAME(pJob);
  if (in.StatusNotification()) SendStatusAfterJob(p, pJob);
  if (p->m_dwPdlId == CPDLInit::kPdlIdPcl5c || p->m_dwPdlId == CPDLInit::kPdlIdPcl5e) p->SendPJL_DUPLEX(pJob);
  p->SendPJL_TIMEOUT(pJob);
  p->SendPJL_RDYMSG(pJob);
  if (bSelective && Requested(pRequest, 4)) p->SendPJL_PAGEPROTECT(pJob);
  p->SendPJL_RESOLUTION(pJob);
  if (in.header.ResolutionGroup() != 0) p->SendPJL_KRESOLUTIONCONVERSION(pJob);
  p->SendPJL_BITSPERPIXEL(pJob);
}

}  // namespace

void CPDLInit::SendIdentificationPair(CApiPrintJob* pJob) {
  const HeaderInputs in(pJob);
  if (!in.Has(model_header::kIdentificationPair)) return;
  if (!LoadIpHelper(pJob)) return;
  OSVERSIONINFOA osvi{};
  osvi.dwOSVersionInfoSize = sizeof osvi;
  if (in.dwPlatform == 3 && GetVersionExA(&osvi) && osvi.dwMinorVersion == 0) return;
  const bool bNoStorageFlags = !in.StorageFlags();
  const bool bDeviceAllows = !in.HardDisk() && (!in.RamDisk() || !in.Has(model_header::kMemoryStorage));
  if (!bNoStorageFlags && !bDeviceAllows) return;
  SendPJL_KPJRI(pJob);
  SendPJL_ISPM(pJob);
}

bool CPDLInit::SendPJLJobHeader(CApiPrintJob* pJob) {
  if (!pJob) return true;
  HeaderInputs in(pJob);
  if (in.Has(model_header::kOutputApiCommands)) SendQuillcode_F_OF(pJob);
  SendPlugInPJL(pJob, 1, -1);
  SendJobOpening(this, pJob, in, nullptr, false);
  if (in.InfoComment()) {
    SendPJL_INFO(pJob);
    in = HeaderInputs(pJob);  // the INFO writer may have made the job simplex or monochrome
  }
  if (in.AppComment()) SendPJL_APPCOMMENT(pJob);
  SendPJL_DOMAINNAME(pJob);
  if (in.CarbonCopy() != 0) SendPJL_CARBONCOPY(pJob);
  SendIdentificationPair(pJob);
  SendEconomy(this, pJob, in);
  SendPJL_BOOKLET(pJob);
  if (in.Has(model_header::kFeedingEdge)) {
    SendPJL_KFEEDEDGE(pJob);
    SendPJL_KMIXEDBIND(pJob);
  }
  SendPJL_KOUTBIN(pJob);
  SendPJL_KFOLD(pJob);
  CApiPrinterData* pData = pdl_detail::PrinterDataOf(pJob);
  if (pData && pData->CheckModelCapability()) {
    SendPJL_STAPLEOPTIONEX(pJob);
    SendPJL_KPUNCHOPTIONEX(pJob);
  } else {
    SendPJL_STAPLEOPTION(pJob);
    SendPJL_KPUNCHOPTION(pJob);
  }
  SendPJL_KROTATEDCOLLATION(pJob);
  SendPJL_KJOBMANAGERCODE(pJob);
  if (in.Has(model_header::kJobAccounting)) SendPJL_MJOBMANAGERCODE(pJob);
  SendPJL_SETVQPM2(pJob);
  SendPJL_SETUSERLOGIN(pJob);
  SendPJL_SETUSERBOX(pJob);
  // Without the stored access code the header stops here, as the
  // PostScript header does.
  if (!SendPJL_JOBSTORAGE(pJob)) return false;
  if (in.Has(model_header::kSpoolAndPrint)) SendPJL_KJOBSPOOLPRINT(pJob);
  if (in.Has(model_header::kTandemPrinting)) SendPJL_MTANDEM(pJob);
  if (in.PjlColorDevice()) {
    SendPJL_KCOLORMODE(pJob);
    SendPJL_KGLOSS(pJob);
    in = HeaderInputs(pJob);
    const bool bAdjust =
        in.ColorAdjustList() != 0 && in.ColorMode() != 2 && (!in.MonochromeForced() || in.ColorLockReleased() != 0);
    const DWORD dwKind = in.ColorAdjustKind();
    if (bAdjust && dwKind == 3) {
      SendPJL_KHUE(pJob);
      SendPJL_KSATURATION(pJob);
      SendPJL_KLIGHTNESS(pJob);
      SendPJL_KCONTRAST(pJob);
    } else if (bAdjust && dwKind == 1) {
      SendPJL_KRGBLEVEL(pJob);
    }
  }
  if (in.Has(model_header::kColorTrapping)) SendPJL_KTRAPPING(pJob);
  if (in.Has(model_header::kNupCount)) SendPJL_KPAGESPERSHEET(pJob);
  if (in.Has(model_header::kSecurityWatermarkLine)) SendPJL_KSECURITYWATERMARK(pJob);
  if (in.Has(model_header::kHalfSpeedOption)) SendPJL_KHALFSPEEDMODE(pJob);
  if (in.Has(model_header::kBarcodeAdjustment)) SendPJL_KBARCODEWIDTHADJMODE(pJob);
  if (in.PjlColorDevice()) SendPJL_KCOLORPRODUCT(pJob);
  in = HeaderInputs(pJob);
  if (in.JobInfoBlock()) SendPJL_JOBINFO(pJob);
  if (in.ManualDuplex() && m_dwPdlId == kPdlIdPcl5e) {
    // Of consecutive manual-duplex headers only every second one carries
    // the line: the first pass prints the fronts.
    if (m_bManualDuplexPass) {
      SendPJL_KMANUALDUPLEX(pJob);
      m_bManualDuplexPass = 0;
    } else {
      m_bManualDuplexPass = 1;
    }
  }
  if (in.ColorDevice() && in.ColorMode() != 2 && in.ColorTable() != 14 && in.GreysWithBlack() &&
      in.Has(model_header::kAutoColorAndGrays))
    SendPJL_KPRINTGRAYS(pJob);
  if (in.Has(model_header::kEmailNotification)) SendPJL_KJOBFINISHNOTICE(pJob);
  if (in.Has(model_header::kSuspendMode)) SendPJL_KJOBSUSPENDMODE(pJob);
  if (in.Has(model_header::kScreenMode) && in.ColorDevice()) SendPJL_KSCREENMODE(pJob);
  if (in.Has(model_header::kMoirePrevention) && in.ColorDevice()) SendPJL_KMOIREPREVENTION(pJob);
  if (in.Has(model_header::kSuperResolution) && !in.RasterMode()) SendPJL_KSUPERRESOLUTION(pJob);
  if (in.Has(model_header::kQuietModeRow) && in.PdlClass() != 11) SendPJL_KQUIETMODE(pJob);
  SendPJL_ENTERLANGUAGE(pJob);
  return true;
}

void CPDLInit::SendPJLJobHeaderSelective(CApiPrintJob* pJob) {
  if (!pJob) return;
  CApiPrinterData* pData = pdl_detail::PrinterDataOf(pJob);
  const ModelDataRecord* pRequest = pData ? pData->GetSection14Record() : nullptr;
  const HeaderInputs in(pJob);
  SendPlugInPJL(pJob, 1, -1);
  SendJobOpening(this, pJob, in, pRequest, true);
  SendEconomy(this, pJob, in);
  SendPJL_SETVQPM2(pJob);
  using Writer = void (CPDLInit::*)(CApiPrintJob*);
  static constexpr struct {
    DWORD dwWord;
    Writer pfn;
  } kRequested[] = {
      {8, &CPDLInit::SendPJL_MSORT},           {9, &CPDLInit::SendPJL_MBOOKLET},
      {10, &CPDLInit::SendPJL_MSTAPLER},       {11, &CPDLInit::SendPJL_MHOLEPUNCH},
      {12, &CPDLInit::SendPJL_MCOVER},         {13, &CPDLInit::SendPJL_MINSERTTRAY},
      {14, &CPDLInit::SendPJL_MINPUT},         {15, &CPDLInit::SendPJL_MJOBMANAGERCODE},
      {16, &CPDLInit::SendPJL_MOUTBIN},        {17, &CPDLInit::SendPJL_MTANDEM},
      {18, &CPDLInit::SendPJL_MJOBPROCESS},    {19, &CPDLInit::SendPJL_FINISH},
      {20, &CPDLInit::SendPJL_QTY},            {21, &CPDLInit::SendPJL_OUTBIN},
      {22, &CPDLInit::SendPJL_RET},            {34, &CPDLInit::SendPJL_MJOBRESERVE},
  };
  for (const auto& r : kRequested)
    if (Requested(pRequest, r.dwWord)) (this->*r.pfn)(pJob);
  SendPJL_ENTERLANGUAGE(pJob);
}

void CPDLInit::SendJobTicket(CApiPrintJob* pJob) {
  if (!pJob) return;
  const HeaderInputs in(pJob);
  if (in.Has(model_header::kSelectiveJobHeader) && m_dwPdlId != kPdlIdPcl5c) {
    SendPJLJobHeaderSelective(pJob);
    SendQuillcodeJobTrailer(pJob);
  } else {
    if (SendPJLJobHeader(pJob)) SendQuillcodeJobHeader(pJob);
  }
}

void CPDLInit::SendQuillcodeJobHeader(CApiPrintJob* pJob) {
  if (!IsQuillcodeEnabled(pJob)) return;
  const HeaderInputs in(pJob);
  SendQuillcode_Begin(pJob);
  SendQuillcodeJobStart(pJob);  // "JOBT;" when the device collates
  SendQuillcode_Stacking(pJob);
  SendQuillcode_JOG(pJob);
  SendQuillcode_STPC(pJob);
  if (in.Has(model_header::kBookletOffered) && !in.Has(model_header::kBookletLinkedDuplex)) SendQuillcode_BKLT(pJob);
  if (in.Has(model_header::kZeroPaperSize) || in.Has(model_header::kCategoryLs)) SendQuillcode_SPSZ0(pJob);
  if (in.Has(model_header::kCustomSizeCommand) && (m_dwPdlId == kPdlIdPcl5c || m_dwPdlId == kPdlIdPcl5e)) SendQuillcode_SCSZ(pJob);
  if (m_dwPdlId == kPdlIdPclXl && in.header.PclXlVersion() == 11) SendQuillcode_MTYP(pJob);
  SendQuillcode_JOBS(pJob);
  SendQuillcode_SIR(pJob);
  if (in.ColorDevice() && in.ColorLevel() < 4) {
    SendQuillcode_SCG(pJob);
    SendQuillcode_ColorSettings(pJob);
  }
  SendQuillcode_End(pJob);
  SendQuillcodeCommentPaper(pJob);
  SendQuillcodeCommentMediaType(pJob);
}

void CPDLInit::SendQuillcodeJobTrailer(CApiPrintJob* pJob) {
  if (!IsQuillcodeEnabled(pJob)) return;
  const HeaderInputs in(pJob);
  SendQuillcode_Begin(pJob);
  CApiPrinterData* pData = pdl_detail::PrinterDataOf(pJob);
  const ModelDataRecord* pBin = pData ? pData->GetCurrentOutputBinRecord() : nullptr;
  if (pBin && ReadMDField<WORD>(pBin, kOutputBinKindOffset) == kOutputBinKindJobOffset && in.OffsetSeparation())
    pdl_detail::WriteBytes(pJob, "JOG;", 4);
  if (m_dwPdlId == kPdlIdPclXl && in.header.PclXlVersion() == 11) SendQuillcode_MTYP(pJob);
  SendQuillcode_End(pJob);
  SendQuillcodeCommentPaper(pJob);
  SendQuillcodeCommentMediaType(pJob);
}
