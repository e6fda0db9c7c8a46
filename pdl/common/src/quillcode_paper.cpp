// Paper source, size, custom size, media type and register offset commands
// of the command language.
#include <cstddef>

#include "framework/poster_api.h"
#include "framework/printer_setup.h"
#include "pdl/pdl_init.h"
#include "quillcode_job.h"

namespace mh = model_header;

using quillcode::JobView;
using quillcode::kPaperCustom;
using quillcode::kPaperUser;
using quillcode::WriteCommand;
using quillcode::WriteFormatted;

namespace {

// PDL ids and the command type of the model's source commands (section 13).
constexpr WORD kSourceCommandPdl = 2;      // a command of its own: no source command here
constexpr WORD kSourceNumberPdl = 4;       // the device number of a source
constexpr WORD kSourceCommandType = 1;

// N is deduced from the array, so a code can be added to a table without a count to keep in step.
template <size_t N>
bool OneOf(DWORD v, const DWORD (&list)[N]) {
  for (DWORD x : list)
    if (x == v) return true;
  return false;
}

// Sources 261 and 267 are tray 5 on these models, else tray 6.
bool IsTrayFiveModel(const JobView& v) {
  static constexpr DWORD kClass2[] = {39, 42, 43, 44, 53, 54, 55, 56, 92, 93, 94, 95};
  static constexpr DWORD kClass3[] = {34, 51, 52, 58, 59, 61, 62, 63, 64, 65};
  // Model numbers count only together with their device class: 46 qualifies in class 1 but not in
  // class 2 or 3.
  const DWORD dwClass = v.words.DeviceClass();
  const DWORD dwModel = v.ModelNumber();
  return (dwClass == 1 && dwModel == 46) || (dwClass == 2 && OneOf(dwModel, kClass2)) ||
         (dwClass == 3 && OneOf(dwModel, kClass3));
}

// The device value of a paper source; 100 for a source not listed.
INT SourceValue(const JobView& v, INT nSource) {
  // Several source codes share one device value. 99 and 100 are also results here, and
  // SendQuillcode_PSRC replaces both when it writes the CASS form.
  switch (nSource) {
    case 1: case 14: return 1;
    case 2: return 3;
    case 3: return 2;
    case 4: return 0;
    case 5: return 99;
    case 11: return 5;
    case 257: return 4;
    case 258: return v.words.DeviceCode() == 12 ? 4 : 5;
    case 259: return v.words.DeviceCode() == 12 ? 4 : 6;
    case 260: return 99;
    case 261: case 267: return IsTrayFiveModel(v) ? 5 : 6;
    case 262: return 0;
    case 263: case 264: case 269: case 273: return 3;
    case 265: case 270: case 274: return 4;
    case 266: case 271: return 5;
    case 268: return 2;
    case 272: case 276: return 7;
    case 275: return 6;
    case 279: return 12;
    case 280: return 13;
    default: return 100;
  }
}

// A3 and B4 keep their own device sizes: the model takes A3 and policy
// bit 2 (pdMain +1816) does not force size 8.
bool LargeSizesOwn(const JobView& v) {
  // Both conditions matter: with the policy bit set, A3 and B4 (codes 8 and 12) go out as size 8
  // even on a model that has the flag.
  return v.words.Has(mh::kKeepsLargePaper) && !(v.pMain->Vqpm.dwPolicyFlags & (1u << 2));
}

// The one or two numbers of an SPSZ command. A w of 0 means that there is no second number, so 0
// can't be used as a real second value.
struct DeviceSize {
  INT v;
  INT w;
};

// Maps a paper code to its SPSZ numbers. Code 270 gives 10 and 7, written as "SPSZ10,7;". Codes
// 71, 73, 74 and 540 have values of their own only when bNewer is set; otherwise they give 19, the
// value of the custom size.
DeviceSize DeviceSizeOf(const JobView& view, WORD p, bool bNewer) {
  switch (p) {
    case 1: return {6, 0};
    case 3: case 4: return {12, 0};
    case 5: return {7, 0};
    case 6: return {50, 0};
    case 7: return {5, 0};
    case 8: return {LargeSizesOwn(view) ? 10 : 8, 0};
    case 9: return {8, 0};
    case 11: return {13, 0};
    case 12: return {LargeSizesOwn(view) ? 11 : 8, 0};
    case 13: return {9, 0};
    case 14: return {51, 0};
    case 19: return {16, 0};
    case 20: return {2, 0};
    case 27: return {3, 0};
    case 28: return {4, 0};
    case 30: return {30, 0};
    case 31: return {52, 0};
    case 37: return {1, 0};
    case 38: return {17, 0};
    case 43: return {31, 0};
    case 71: return {bNewer ? 45 : 19, 0};
    case 73: return {bNewer ? 46 : 19, 0};
    case 74: return {bNewer ? 48 : 19, 0};
    case 82: return {32, 0};
    case 91: return {53, 0};
    case 256: return {19, 0};
    case 257: return {14, 0};
    case 258: return {15, 0};
    case 259: return {18, 0};
    case 260: return {17, 0};
    case 267: return {31, 0};
    case 268: return {32, 0};
    case 269: return {21, 0};
    case 270: return {10, 7};
    case 271: return {20, 0};
    case 272: return {22, 0};
    case 273: return {23, 0};
    case 274: return {24, 0};
    case 275: return {11, 5};
    case 276: return {8, 5};
    case 277: return {9, 6};
    case 278: return {8, 7};
    case 279: return {52, 0};
    case 280: return {53, 0};
    case 281: return {33, 0};
    case 283: return {36, 0};
    case 284: return {37, 0};
    case 285: return {38, 0};
    case 286: return {39, 0};
    case 287: return {40, 0};
    case 288: case 289: case 290: return {19, 0};
    case 291: return {view.pData && view.pData->IsGenericDriver() ? 33 : 19, 0};
    case 292: return {42, 0};
    case 299: return {44, 0};
    case 300: return {54, 0};
    case 301: return {55, 0};
    case 540: return {bNewer ? 47 : 19, 0};
    case kPaperCustom: return {19, 0};
    // Unlisted codes split at 541: code 2 becomes size 8, while code 600 becomes 19 like a custom
    // size.
    default: return {p < kPaperCustom ? 8 : 19, 0};
  }
}

// Paper codes whose size the custom-size command gives (L), and those of
// them a newer-generation model knows by code (E).
constexpr DWORD kCustomSizeCodes[] = {288, 289, 290, 291, 73, 74, 71, 540};
// These are the same four codes for which DeviceSizeOf looks at bNewer. Keep the two in step, or a
// size could be sent by code and by dimensions, or only as custom without dimensions.
constexpr DWORD kNewerKnownCodes[] = {73, 74, 71, 540};

WORD CustomSizeCode(WORD c, bool bNewer) {
  // Code 73 becomes 541 on an older model and stays 73 on a newer one; 288 becomes 541 on both.
  // Codes outside the list pass through unchanged.
  if (OneOf(c, kCustomSizeCodes) && !(bNewer && OneOf(c, kNewerKnownCodes))) return kPaperCustom;
  return c;
}

// The device value of a media type.
INT MediaTypeValue(const JobView& v, DWORD t) {
  if (t == 1) return 1;
  if (t == 2) return 2;
  if (t == 257) return 5;
  // The ranges map by offset: 258 to 265 become 6 to 13, 266 to 273 become 21 to 28, and 286 to
  // 289 further down become 14 to 17.
  if (t >= 258 && t <= 265) return static_cast<INT>(t - 258 + 6);
  if (t >= 266 && t <= 273) return static_cast<INT>(t - 266 + 21);
  if (t == 274) return 18;
  if (t == 276) return 4;
  if (t == 277) return 3;
  if (t == 284 || t == 285) return 0;
  if (t >= 286 && t <= 289) return static_cast<INT>(t - 286 + 14);
  if (t == 290) return 99;
  // A type not listed gives 99 or 0 depending on the model. The difference shows in
  // SendQuillcode_MTYP, which can suppress a 0 but not a 99.
  return v.words.Has(mh::kUnspecifiedMediaType) ? 99 : 0;
}

}  // namespace

// Returns FALSE without writing when the gate is closed, printer data is lacking or the model has
// its own source command; otherwise returns the result of the write.
BOOL CPDLInit::SendQuillcode_PSRC(CApiPrintJob* pJob) {
  if (!IsQuillcodeEnabled(pJob)) return FALSE;
  const JobView v(pJob);
  if (!v.pData) return FALSE;
  const INT nDevModeSource = v.pDevMode->dmDefaultSource;
  // The model's tables are looked up with the unsigned 16-bit form, while SourceValue gets the
  // signed number or its replacement.
  const WORD wDevModeSource = static_cast<WORD>(nDevModeSource);
  DWORD dwNumber = 0;
  if (v.pData->GetPdlCommand(kSourceCommandPdl, kSourceCommandType, wDevModeSource, &dwNumber, nullptr) != 0)
    return FALSE;

  INT nSource = nDevModeSource;
  if (v.SetupBit(v.kSourceReassignBit)) {
    // Without a reassignment table the source stays as it is.
    const INT nReassigned = v.pData->GetReassignedSource(wDevModeSource);
    // A negative result means no replacement. The new source reaches only the SourceValue
    // fallback, as the lookup below still uses the DEVMODE's source.
    if (nReassigned >= 0) nSource = nReassigned;
  }
  INT nValue;
  dwNumber = 0;
  const INT nKind = v.pData->GetPdlCommand(kSourceNumberPdl, kSourceCommandType, wDevModeSource, &dwNumber, nullptr);
  // Kind 1 supplies the number itself in the low byte, so 0x0105 gives 5. Kind 2 stands for 0, and
  // any other result falls back on the fixed table.
  if (nKind == 1)
    nValue = static_cast<INT>(dwNumber & 0xFFu);
  else if (nKind == 2)
    nValue = 0;
  else
    nValue = SourceValue(v, nSource);
  if (v.words.Has(model_header::kCassetteNumbering)) {
    // The CASS form doesn't carry 99 or 100: they become 4 and 1. The replacement also applies to
    // a number that came from the model's data.
    if (nValue == 99) nValue = 4;
    else if (nValue == 100) nValue = 1;
    return WriteFormatted(pJob, "CASS%d;", nValue);
  }
  return WriteFormatted(pJob, "PSRC%d;", nValue);
}

BOOL CPDLInit::SendQuillcode_PSRC_Special(CApiPrintJob* pJob, bool bInsert) {
  if (!IsQuillcodeEnabled(pJob)) return FALSE;
  const JobView v(pJob);
  const PDMAIN& m = *v.pMain;
  INT nSource = 0;
  // Later lines win: an insert overrides interleave, which overrides the cover. The source sits
  // above bit 0, so a wSource of 9 means source 4. If none applies, source 0 ends as 100.
  if (m.Cover.dwFlags & 1u) nSource = m.Cover.wSource >> 1;
  if (m.Interleave.dwFlags & 1u) nSource = m.Interleave.wSource >> 1;
  if (bInsert) nSource = m.Insert.wSource >> 1;
  // Source 1 is caught before the table, which would give 1 for it instead of 100.
  const INT nValue = nSource == 1 ? 100 : SourceValue(v, nSource);
  return WriteFormatted(pJob, "PSRC%d;", nValue);
}

BOOL CPDLInit::SendQuillcode_SPSZ(CApiPrintJob* pJob) {
  if (!IsQuillcodeEnabled(pJob)) return FALSE;
  const JobView v(pJob);
  WORD p = v.JobPaperCode();
  if (CApiPoster* pPoster = pJob->GetPosterFeatureSet(); pPoster && pPoster->IsPoster()) {
    const DWORD dwTiling = pPoster->GetTiling();
    // The halves of the tiling word are compared: 0x00020001 has 1 and 2, so the poster goes out
    // with paper code 8, while equal halves keep the job's paper. DeviceSizeOf still decides
    // whether code 8 means size 10 or 8.
    if ((dwTiling & 0xFFFFu) != (dwTiling >> 16)) p = 8;
  }
  // Keep this call ahead of the read of m_bNewPaperCodes below; SendQuillcode_SCSZ follows the
  // same order.
  SetDeviceGenerationFlags(pJob);
  const DeviceSize size = DeviceSizeOf(v, p, m_bNewPaperCodes != 0);
  if (size.w != 0) return WriteFormatted(pJob, "SPSZ%d,%d;", size.v, size.w);
  return WriteFormatted(pJob, "SPSZ%d;", size.v);
}

// First settles a paper code, then writes dimensions only if that code is 541 or 256. Other papers
// are fully described by SPSZ and get no SCSZ.
void CPDLInit::SendQuillcode_SCSZ(CApiPrintJob* pJob) {
  if (!IsQuillcodeEnabled(pJob)) return;
  const JobView v(pJob);
  SetDeviceGenerationFlags(pJob);
  const bool bNewer = m_bNewPaperCodes != 0;
  const ModelDataRecord* pPaper = v.OutputPaperRecord();
  const WORD wRecordCode = ReadMDField<WORD>(pPaper, 16);

  const bool bApplication = v.ApplicationPaper();
  WORD c;
  if (bApplication) {
    c = static_cast<WORD>(v.pDevMode->dmPaperSize);
    // Codes above 541 count as custom. Code 256 passes through unchanged and is let in by the test
    // below.
    c = c > kPaperCustom ? kPaperCustom : CustomSizeCode(c, bNewer);
  } else {
    c = pPaper ? CustomSizeCode(wRecordCode, bNewer) : kPaperCustom;
  }
  if (c != kPaperCustom && c != kPaperUser) return;

  const PDMAIN& m = *v.pMain;
  // A zero in the low four bits of the unit means inches and any other value millimetres. The unit
  // is read from the same block as the dimensions, the application's or the output paper's.
  const bool bMillimetres = ((bApplication ? m.CustomPaper.dwUnit : m.DestCustomPaper.dwUnit) & 0xFu) != 0;
  double dWidth, dLength;
  if (pPaper && OneOf(wRecordCode, kCustomSizeCodes)) {
    // Record dimensions are in tenths of a millimetre: 2100 gives 210.00 millimetres, or 2100 /
    // 254 = 8.27 inches.
    const double dDivisor = bMillimetres ? 10.0 : 254.0;
    dWidth = ReadMDField<WORD>(pPaper, 24) / dDivisor;
    dLength = ReadMDField<WORD>(pPaper, 26) / dDivisor;
    // These three codes get 60 millimetres more length than the record holds; 2.36 is the same
    // length in inches.
    if (wRecordCode == 73 || wRecordCode == 74 || wRecordCode == 71) dLength += bMillimetres ? 60.0 : 2.36;
  } else {
    // Here the stored numbers already follow the unit: tenths of a millimetre, or thousandths of
    // an inch, so 8500 gives 8.50 inches.
    const double dDivisor = bMillimetres ? 10.0 : 1000.0;
    const DWORD dwWidth = bApplication ? m.CustomPaper.dwWidth : static_cast<DWORD>(m.DestCustomPaper.dwWidth);
    const DWORD dwLength = bApplication ? m.CustomPaper.dwLength : static_cast<DWORD>(m.DestCustomPaper.dwLength);
    dWidth = dwWidth / dDivisor;
    dLength = dwLength / dDivisor;
  }
  WriteFormatted(pJob, bMillimetres ? "SCSZ %.2f,%.2f,m;" : "SCSZ %.2f,%.2f,i;", dWidth, dLength);
}

void CPDLInit::SendQuillcode_MTYP(CApiPrintJob* pJob) {
  if (!IsQuillcodeEnabled(pJob)) return;
  const JobView v(pJob);
  // Only the presence of a first media-type record is tested; a model without one gets no MTYP
  // command.
  if (!v.pData || !v.pData->GetMDRecord(MD_SECTION_MEDIA_TYPE, 0)) return;
  INT nValue = MediaTypeValue(v, v.pDevMode->dmMediaType);
  const PDMAIN& m = *v.pMain;
  // With a cover, insert or interleave sheet on, the DEVMODE's media type is dropped for 0. This
  // must precede the next test, which can then suppress the command altogether.
  if ((m.Cover.dwFlags & 1u) || (m.Insert.dwFlags & 1u) || (m.Interleave.dwFlags & 1u)) nValue = 0;
  if (nValue == 0 && (v.pSetup->dwPclXlOptionsEx & (1u << 2))) return;
  WriteFormatted(pJob, "MTYP%d;", nValue);
}

void CPDLInit::SendQuillcode_RGST(CApiPrintJob* pJob, FLOAT fX, FLOAT fY) {
  if (!IsQuillcodeEnabled(pJob)) return;
  // The offsets come in as millimetres and go out as inches: 25.4 and 12.7 give "RGST 1.00,0.50;".
  WriteFormatted(pJob, "RGST %.2f,%.2f;", static_cast<double>(MillimetresToInches(fX)),
                 static_cast<double>(MillimetresToInches(fY)));
}

FLOAT CPDLInit::MillimetresToInches(FLOAT fLength) { return fLength / 25.4f; }
