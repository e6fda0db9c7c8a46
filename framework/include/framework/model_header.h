// The model header's flag bits, each named once, and a view of a header
// record that answers them by name. The flag words are 32 bits at +190,
// +194, ..., +218 of the header record; a missing header (or one too short
// for a word) answers false.
#pragma once

#include <cstddef>

#include "framework/modeldata/record.h"
#include "framework/modeldata/xml_model_header.h"
#include "platform/types.h"

// One flag: bit `bit` of the flag word at byte `offset` of the header.
struct ModelHeaderFlag {
  DWORD offset;
  unsigned bit;
  // The flag in a copy of its flag word.
  constexpr bool In(DWORD word) const { return ((word >> bit) & 1u) != 0; }
};

// A field of several bits: `mask` wide, `shift` bits up in the flag word at
// byte `offset` of the header.
struct ModelHeaderBits {
  DWORD offset;
  unsigned shift;
  DWORD mask;
  // The field's value in a flag word, and the word with the field set to
  // `value` (its other bits kept).
  constexpr DWORD Of(DWORD word) const { return (word >> shift) & mask; }
  constexpr DWORD In(DWORD word, DWORD value) const { return (word & ~(mask << shift)) | ((value & mask) << shift); }
};

namespace model_header {
// The fields of the flag word at +194: the OEM number of an OEM model
// ("OEM_Res_ID"), the device class (the device-view digit, "ThreeD-Data"),
// the model family (series code B, unless kSeriesFromModelNumber) and the
// colour UI type ("Color_UI_Type": the colour class of the Imaging page and
// of security watermarks, the command-language level; 1 no image preview).
inline constexpr ModelHeaderBits kOemNumberBits{194, 0, 0x1F};
inline constexpr ModelHeaderBits kDeviceClassBits{194, 5, 0xF};
inline constexpr ModelHeaderBits kFamilyBits{194, 9, 0xF};
inline constexpr ModelHeaderBits kColourUiTypeBits{194, 26, 0xF};

inline constexpr ModelHeaderFlag kColorDevice{190, 0};         // a colour device
inline constexpr ModelHeaderFlag kJobAccounting{190, 12};      // job accounting (account id) offered
inline constexpr ModelHeaderFlag kBookletShortEdge{190, 13};   // a booklet prints short-edge duplex
inline constexpr ModelHeaderFlag kKeepsLargePaper{194, 19};    // large papers are not turned into A4
inline constexpr ModelHeaderFlag kPdlDialogHelp{198, 0};        // the PCL5e settings dialog offers context help
inline constexpr ModelHeaderFlag kReversesNupDuplex{198, 10};  // device reverses N-up duplex and face-up output
inline constexpr ModelHeaderFlag kNoGutter{198, 12};           // no binding gutter without a feeding edge
inline constexpr ModelHeaderFlag kManageCodeList2{198, 15};     // the second generation of management-code lists
inline constexpr ModelHeaderFlag kColourLockOption{198, 22};   // the colour lock of the setup's option flags applies
inline constexpr ModelHeaderFlag kJobAccountingPage{202, 0};   // job accounting offered (without the account-ID check)
inline constexpr ModelHeaderFlag kStapleCount{202, 23};        // the staple count is a setting
inline constexpr ModelHeaderFlag kUserLogin{206, 23};          // user login offered
inline constexpr ModelHeaderFlag kUserBox{206, 30};            // user boxes offered
inline constexpr ModelHeaderFlag kBookletMaker{210, 7};        // a booklet maker
inline constexpr ModelHeaderFlag kFeedingEdge{210, 17};        // the feeding edge is a setting
inline constexpr ModelHeaderFlag kShowsIDTrackingResult{210, 19};  // ID-tracking verification result shown
inline constexpr ModelHeaderFlag kAutoConfigTool{210, 20};      // the newer auto-configuration tool (jact2.exe) is offered
inline constexpr ModelHeaderFlag kColorTrapping{210, 22};      // colour trapping offered
inline constexpr ModelHeaderFlag kHuesKeepSign{210, 26};       // hue shifts are stored with the ticket's sign
inline constexpr ModelHeaderFlag kOverprintMandatory{214, 2};  // security watermarks always overprint
inline constexpr ModelHeaderFlag kCategoryLs{194, 20};          // a model of category LS ("Category")
inline constexpr ModelHeaderFlag kOutlineMandatory = kCategoryLs;  // security watermark text always outlined
inline constexpr ModelHeaderFlag kTwoDriverFontFiles = kCategoryLs;  // the driver-font record names a second font file
// The security tab's print constraints: job-storage mode 10 is given up
// while a security package prints (190 bit 9); the help files of the second
// series (190 bit 27); the quality record can lift the fixed 600 dpi (194
// bit 31 with 202 bit 15); DEVMODE print qualities are the codes -4 to -1
// (198 bit 21); colour table 11 while a security package prints (210 bit 21).
inline constexpr ModelHeaderFlag kSecurityDropsStorageTen{190, 9};
inline constexpr ModelHeaderFlag kSecondHelpSeries{190, 27};
inline constexpr ModelHeaderFlag kQualityRecordResolution{194, 31};
inline constexpr ModelHeaderFlag kQualityRecordLift{202, 15};
inline constexpr ModelHeaderFlag kQualityCodes{198, 21};
inline constexpr ModelHeaderFlag kColourReproductionModes{210, 21};  // colour-reproduction modes present
inline constexpr ModelHeaderFlag kSecurityColorTable = kColourReproductionModes;
inline constexpr ModelHeaderFlag kNoJobTimeout{190, 24};        // job headers carry no TIMEOUT line
inline constexpr ModelHeaderFlag kExtendedAccounting{198, 26};  // the accounting code has its K form
inline constexpr ModelHeaderFlag kSeriesFromModelNumber{198, 30};  // series code B is the model number
inline constexpr ModelHeaderFlag kNoReadyMessageReset{206, 23};  // the job end leaves the ready message alone
inline constexpr ModelHeaderFlag kFixedColorProduct = kColourReproductionModes;  // the colour product is always LART
inline constexpr ModelHeaderFlag kEmailNotification{214, 18};  // e-mail notification offered
inline constexpr ModelHeaderFlag kScreenMode{214, 20};         // the screen mode is a setting
inline constexpr ModelHeaderFlag kSuspendMode{214, 24};         // the suspend mode is a setting
// The Publishing tab's flags.
inline constexpr ModelHeaderFlag kMediaTypeSelection{190, 3};   // media types are chosen (also backing sheets)
inline constexpr ModelHeaderFlag kManualDuplexModel{198, 9};    // duplex is turned by hand
inline constexpr ModelHeaderFlag kPublishingAnyPdl{198, 11};    // publishing on every PDL class
inline constexpr ModelHeaderFlag kNoMediaTypeLists{198, 14};    // the source lists offer no media types
inline constexpr ModelHeaderFlag kUnspecifiedMediaType{210, 27};  // a media type named unspecified exists
inline constexpr ModelHeaderFlag kAutoMediaCode290 = kUnspecifiedMediaType;  // automatic media selection is media code 290
inline constexpr ModelHeaderFlag kPublishingLockable{214, 15};  // pdMain's full-bleed bit 0 locks publishing
inline constexpr ModelHeaderFlag kIndexTabPrinting{214, 19};    // index-tab printing
// The toner-saving flags: several LeanPrint levels (202 bit 22); their
// layout and the Imaging page's settings button are not offered while the
// quality record's lift bit is set (kQualityRecordLift, 202 bit 15);
// LeanPrint in every colour mode (210 bit 25).
inline constexpr ModelHeaderFlag kSeveralLeanPrintLevels{202, 22};
inline constexpr ModelHeaderFlag kLeanPrintEveryColourMode{210, 25};
inline constexpr ModelHeaderFlag kChapterInsert{214, 27};       // chapter page insert
// The Finishing and Imaging pages' flags.
inline constexpr ModelHeaderFlag kDiskStorage{190, 6};          // job storage on the device's disk (forced-collation rule)
inline constexpr ModelHeaderFlag kPunchUnit{190, 11};           // a punch unit
inline constexpr ModelHeaderFlag kDeviceStorage{190, 17};       // device storage: the device collates by itself
inline constexpr ModelHeaderFlag kDeviceStorage2{190, 18};      // the second device storage: the device collates by itself
inline constexpr ModelHeaderFlag kMainTrayDelivery{190, 19};    // main-tray delivery rule (no forced collation for transparency inserts)
inline constexpr ModelHeaderFlag kNoForcedCollation{190, 20};   // job storage does not force collation
inline constexpr ModelHeaderFlag kModelClassByTray{198, 1};     // the model class follows the output tray
inline constexpr ModelHeaderFlag kStapler{198, 23};             // a stapler
inline constexpr ModelHeaderFlag kMemoryStorage{198, 25};       // job storage in memory (with the setup's option bit 2)
inline constexpr ModelHeaderFlag kRotateSeparation{198, 29};    // rotate separation
inline constexpr ModelHeaderFlag kAutoColorAndGrays{214, 12};   // auto colour and print grays offered
inline constexpr ModelHeaderFlag kBiFoldUnit{214, 13};          // a bi-fold unit
inline constexpr ModelHeaderFlag kTriFoldUnit{214, 14};         // a tri-fold unit
// Full-bleed printing excludes stapling, punching, folding and the feed
// edge (the bit that locks publishing).
inline constexpr ModelHeaderFlag kFullBleedRestriction = kPublishingLockable;
inline constexpr ModelHeaderFlag kDualColor{214, 29};           // dual colour offered
inline constexpr ModelHeaderFlag kStapleKeepsCollation{218, 1};  // stapling does not force collation
inline constexpr ModelHeaderFlag kZFoldUnit{218, 3};            // a Z-fold unit
inline constexpr ModelHeaderFlag kFold9162Unit{218, 4};         // a fold unit of kind 9162
// The Plug-ins page's flags.
inline constexpr ModelHeaderFlag kPrologEpilogModules{214, 8};  // "CPrologEpilog" modules instead of the fixed Quillcode button
inline constexpr ModelHeaderFlag kQuietModeRow{214, 23};        // the quiet-mode option is offered
inline constexpr ModelHeaderFlag kEmfSpoolingRow{206, 24};      // the EMF-spooling option is offered
inline constexpr ModelHeaderFlag kEmfCheckBox{206, 12};         // "EMFcheckBox" (the same value as kEmfSpoolingRow)
inline constexpr ModelHeaderFlag kNoQuillcode{206, 31};         // no Quillcode module; type 1 monitors need a local port
inline constexpr ModelHeaderFlag kOverprint{214, 21};             // overprinting offered ("Overprint")
inline constexpr ModelHeaderFlag kColorTunerOverprint = kOverprint;  // overprinted jobs of PDL class 3 keep the colour tuner off
// The administrator dialog's lock page and colour rules.
inline constexpr ModelHeaderFlag kDuplexUnit{190, 8};             // a duplex unit (the duplex lock)
inline constexpr ModelHeaderFlag kRamDisk{190, 7};                // a RAM disk ("RAM_Disk")
inline constexpr ModelHeaderFlag kJobTabLockWithMemory = kRamDisk;  // the Job-tab lock with memory storage (198 bit 25)
inline constexpr ModelHeaderFlag kColourDetailBit4{198, 13};      // colour classes 2, 4, 6 keep detail bit 4 in colour
inline constexpr ModelHeaderFlag kFrontPanelMessage{190, 25};     // the front-panel message is offered
// The Imaging page's options: gloss (210 bit 14 none), check box 1713
// (210 bit 30), the CMYK processing mode of the TPDL (214 bit 5) and super
// resolution (218 bit 2).
inline constexpr ModelHeaderFlag kNoGloss{210, 14};
inline constexpr ModelHeaderFlag kHalfSpeedOption{210, 30};
inline constexpr ModelHeaderFlag kCmykProcessing{214, 5};
inline constexpr ModelHeaderFlag kSuperResolution{218, 2};
inline constexpr ModelHeaderFlag kNoOption1711{214, 25};  // check box 1711 is not offered
// The PDL setting dialog's flags.
inline constexpr ModelHeaderFlag kDuplexCapable{190, 8};          // smart duplex is offered (also kDuplexCapable2)
inline constexpr ModelHeaderFlag kDuplexCapable2{190, 16};
inline constexpr ModelHeaderFlag kGdiModeOnlyFromSetup{194, 15};  // GDI mode off unless the setup record has it on
inline constexpr ModelHeaderFlag kGdiModeForcedPcl5e{198, 3};     // GDI mode on and locked for PDL class 2
inline constexpr ModelHeaderFlag kGdiModeDefaultPcl5eLow{198, 5};   // bits 5-6 of +198 one of them set:
inline constexpr ModelHeaderFlag kGdiModeDefaultPcl5eHigh{198, 6};  // GDI mode is the default for class 2
inline constexpr ModelHeaderFlag kCompatiblePrintArea{198, 31};   // the compatible print area is offered
inline constexpr ModelHeaderFlag kNoAutoMediaTypeSwitch{206, 15};  // automatic media-type switching not offered
inline constexpr ModelHeaderFlag kSinglePdlLayout{214, 11};       // compact PDL dialog for a single PDL
// The Basic and Layout tabs' and the custom paper dialog's flags.
inline constexpr ModelHeaderFlag kCustomPaperSizes{190, 2};       // custom paper sizes supported
inline constexpr ModelHeaderFlag kBookletOffered = kBookletShortEdge;  // booklet offered
inline constexpr ModelHeaderFlag kDuplexStandard = kDuplexCapable2;    // the duplex unit is standard
inline constexpr ModelHeaderFlag kReverseOrderWithheld = kMainTrayDelivery;  // the collated reverse-order choice withheld
// Two- and eight-sheet posters of A4 documents print on A3; clear: A3 and
// B4 are restricted as output paper (the bit that keeps large papers).
inline constexpr ModelHeaderFlag kA3PosterForA4 = kKeepsLargePaper;
inline constexpr ModelHeaderFlag kBookletLinkedDuplex{198, 7};    // booklet-linked duplex (with kManualDuplexModel clear)
inline constexpr ModelHeaderFlag kNoPosterAssemblyMarks = kNoQuillcode;  // the device has no assembly marks for posters
inline constexpr ModelHeaderFlag kRestrictedSizeList{210, 8};     // the custom paper dialog offers the restricted-size list
inline constexpr ModelHeaderFlag kPdlMediaTypeDefaults = kAutoMediaCode290;  // PDL-class media-type defaults
// The PCL5 modules' flags.
inline constexpr ModelHeaderFlag kSelectiveJobHeader{190, 14};    // the selective PJL job header
inline constexpr ModelHeaderFlag kCustomSizeCommand{198, 19};     // the custom-size command ("SCSZ")
inline constexpr ModelHeaderFlag kTwoPassManualDuplex{206, 17};   // the device takes a manual-duplex job as two jobs
inline constexpr ModelHeaderFlag kColorDetection{206, 22};        // colour detection
inline constexpr ModelHeaderFlag kOutputApiCommands{206, 28};     // the job is bracketed with F_OF and F_ON
inline constexpr ModelHeaderFlag kNoAdaptiveCompression{210, 18};  // series 16: no adaptive compression
inline constexpr ModelHeaderFlag kPaperCommentEveryPage{214, 0};  // the paper-size comment on every page
inline constexpr ModelHeaderFlag kNoCommandLanguage{214, 6};      // no command language and no colour detection
// The auto-configuration's flags.
inline constexpr ModelHeaderFlag kOemModel = kSecondHelpSeries;   // an OEM model: the universal model group is OemNumber()
inline constexpr ModelHeaderFlag kFirstOptionStandard{194, 16};   // option 0 is standard equipment
inline constexpr ModelHeaderFlag kAutoConfigToolSupport{198, 16};  // the model supports the outside auto-configuration tool
inline constexpr ModelHeaderFlag kOptionRequirementRules{198, 24};  // the option table's special requirement rules
inline constexpr ModelHeaderFlag kInstalledOptionsStandard{202, 4};  // every installed option is standard
inline constexpr ModelHeaderFlag kFirstOptionStandardWhenInstalled{202, 5};  // option 0 is standard when installed
inline constexpr ModelHeaderFlag kAutoConfigToolGetsPrinter{210, 23};  // the newer tool also gets the printer's name
// The outside SNMP settings component can be created (the same bit).
inline constexpr ModelHeaderFlag kSnmpSettings = kAutoConfigToolGetsPrinter;
inline constexpr ModelHeaderFlag kHardDiskBySize{214, 26};        // the hard disk is recognised by its size
// Job storage kept in pdMain's job-retention word (+240 bit 20) instead of
// the job-storage word (+252 bit 30): the model's box support lists
// "JOBRETENTION" (the bit the security tab reads as kSecurityDropsStorageTen).
inline constexpr ModelHeaderFlag kJobRetentionStorage = kSecurityDropsStorageTen;
// The PostScript and TPDL modules' flags.
inline constexpr ModelHeaderFlag kTpdlBinaryFonts{202, 1};       // the TPDL firmware takes binary data ("TPDLBinaryFWSupport")
inline constexpr ModelHeaderFlag kCresOutput{206, 3};            // the job end resets with "!R!CRES;EXIT;" ("CRESOutput")
inline constexpr ModelHeaderFlag kUnicodeTitle{206, 11};         // the job title is sent converted for a Unicode model
inline constexpr ModelHeaderFlag kNoJobBlocks{198, 4};           // no job-processing blocks (accounting, job storage, spool and print, ...)
inline constexpr ModelHeaderFlag kBarcodeAdjustment{214, 17};    // barcode width adjustment offered
// More flags of the model file, by the name of their element.
inline constexpr ModelHeaderFlag kXlFontDownloadClass{190, 5};  // "XL_Font_Download_Class"
inline constexpr ModelHeaderFlag kColorCorrect{194, 13};         // "ColorCorrect"
inline constexpr ModelHeaderFlag kColorAdjust{194, 14};          // "ColorAdjust"
inline constexpr ModelHeaderFlag kRotateCollate{198, 18};        // device storage sorts collated copies ("Rotate_Collate_f_or_w")
inline constexpr ModelHeaderFlag kLimitRc{202, 3};               // rotated collation for two papers only ("LimitRC")
inline constexpr ModelHeaderFlag kStandardDuplexUnit{202, 21};   // the duplex unit is standard ("Duplex_Unit")
inline constexpr ModelHeaderFlag kUncheckCollate{206, 2};        // "UncheckCollate"
inline constexpr ModelHeaderFlag kTwoByteWp{206, 5};             // "Support2byteWP"
inline constexpr ModelHeaderFlag kOutputManagement{206, 6};      // "SupportOutputManagement"
inline constexpr ModelHeaderFlag kRc4Security{206, 9};           // "RC4_Security"
inline constexpr ModelHeaderFlag kUncheckAppIgnore{206, 16};     // "UncheckAppIgnore"
inline constexpr ModelHeaderFlag kCustomFrontMessage{206, 19};   // "CUST_FRN_MSG"
inline constexpr ModelHeaderFlag kDriverPriorityMode{206, 20};   // "Driver_Priority_Mode"
inline constexpr ModelHeaderFlag kJpegCompression{206, 26};      // "JPEGCompSupport"
inline constexpr ModelHeaderFlag kThreeDColourType{206, 27};     // "Color_Type_ThreeD"
inline constexpr ModelHeaderFlag kJobLog{206, 29};               // "SupportJobLog"
inline constexpr ModelHeaderFlag kHbpsModel{206, 31};            // "HBPSModel"
inline constexpr ModelHeaderFlag kSkipBlankPage{210, 9};         // "SkipBlankPage"
inline constexpr ModelHeaderFlag kCieOptimization{210, 11};      // "Cie_Optimization"
inline constexpr ModelHeaderFlag kSpoolAndPrint{210, 12};        // "Spool_and_Print"
inline constexpr ModelHeaderFlag kTpdlNewVmb{190, 22};           // "TPDLNewVMB"
inline constexpr ModelHeaderFlag kTpdlNewVmbCopy{210, 13};       // "TPDLNewVMB" again
inline constexpr ModelHeaderFlag kNupCount{210, 24};             // "SupportNUPCount"
inline constexpr ModelHeaderFlag kNoReadyMessage{210, 28};       // "DisableRDYMSG"
inline constexpr ModelHeaderFlag kImageCompression{214, 4};      // "SupportImageCompMode"
inline constexpr ModelHeaderFlag kEnvelopeMode{214, 22};         // "Envelope_Mode"
inline constexpr ModelHeaderFlag kPrintCompletedStm{214, 16};    // "Print_Completed_STM"
inline constexpr ModelHeaderFlag kJobStorageAlphaNumeric{214, 31};  // "Job_Storage_AlphaNumeric"
inline constexpr ModelHeaderFlag kMoirePrevention{218, 0};       // "Moire_Prevention"
// Flags named from what their readers do with them.
inline constexpr ModelHeaderFlag kStoredJobBarcode{190, 4};     // stored jobs carry a barcode (limits the code job and the boxes without a hard disk)
inline constexpr ModelHeaderFlag kTandemPrinting{190, 26};      // tandem printing: the job header carries the MTANDEM line
// The older (M) PJL variable set of the selective job header, which also
// names every finishing choice of the model.
inline constexpr ModelHeaderFlag kFullFinishingVocabulary = kSelectiveJobHeader;
inline constexpr ModelHeaderFlag kModelVariant{194, 17};        // a variant of its model family (its 3-D picture; device class 2, family 4 numbers its trays apart without it)
inline constexpr ModelHeaderFlag kCassetteNumbering{198, 17};   // Quillcode source numbers are cassette numbers (99 is 4, 100 is 1)
inline constexpr ModelHeaderFlag kZeroPaperSize{206, 4};        // the Quillcode job start resets the paper size with SPSZ0,0 (as a model of category LS does)
inline constexpr ModelHeaderFlag kNoColourModePresets{210, 2};  // the colour-mode presets are not offered
inline constexpr ModelHeaderFlag kOrientationFeature{210, 16};  // the PostScript setup names the orientation (MOrientation)
inline constexpr ModelHeaderFlag kIdentificationPair{206, 18};  // the job sends the KPJRI and ISPM identification pair
inline constexpr ModelHeaderFlag kSecurityWatermarkLine{210, 29};  // the job header carries the KSECURITYWATERMARK line
inline constexpr ModelHeaderFlag kLetterAndA4Only = kLimitRc;   // the paper lists hold Letter and A4 only
inline constexpr ModelHeaderFlag kMediaFlagsSecondSet{214, 1};  // the later families' media-type flags are the second set
inline constexpr ModelHeaderFlag kLongJobCodes = kJobStorageAlphaNumeric;  // job and box codes are 33 bytes, not 5
inline constexpr ModelHeaderFlag kModelDefaultPdl{206, 21};     // the default PDL is the class at +256, not the list's first
inline constexpr ModelHeaderFlag kOemLeanPrintStrings{210, 15};  // an OEM model's LeanPrint strings replace some of its own
inline constexpr ModelHeaderFlag kLocalisedHelpFiles = kPdlDialogHelp;  // the help files are chosen by the UI language
inline constexpr ModelHeaderFlag kHidePoster{210, 0};           // "HidePoster": the poster layout is not offered
inline constexpr ModelHeaderFlag kDuplexIsCassette1{198, 2};    // "DuplexIsCass1": the device picture's duplex feeds as cassette 1
// "NewDeviceSettingsUI": the finisher table takes its types from the model.
inline constexpr ModelHeaderFlag kFinisherTypesFromModel = kModelClassByTray;
inline constexpr ModelHeaderFlag kFullBleed = kPublishingLockable;        // "SupportFullBleed": full bleed offered
inline constexpr ModelHeaderFlag kLeanPrintUnavailable = kQualityRecordLift;  // LeanPrint not available ("Lean_Print")
inline constexpr ModelHeaderFlag kNoContinuousTone = kNoOption1711;       // continuous tone not available
// The job barcode is not offered although stored jobs carry one.
inline constexpr ModelHeaderFlag kNoJobBarcode{194, 21};
// Custom sizes print on both sides (within the header's duplex size limits).
inline constexpr ModelHeaderFlag kCustomSizeDuplex = kBookletLinkedDuplex;
// The model has no driver fonts (set until the model file lists one); with
// +214 bit 10 also set the model offers no device-font substitution.
inline constexpr ModelHeaderFlag kNoDriverFonts{214, 9};
inline constexpr ModelHeaderFlag kNoSubstitutionA = kNoDriverFonts;
inline constexpr ModelHeaderFlag kNoSubstitutionB{214, 10};
inline constexpr ModelHeaderFlag kHelpButton{206, 7};           // the help button and control 1895 are allowed
inline constexpr ModelHeaderFlag kNoPublishing{214, 7};         // publishing is not offered (the profile's publishing test)
inline constexpr ModelHeaderFlag kOwnHalftoneScreens{214, 28};  // the device accepts screens of the job's own
// The low bit of the PostScript language level (bits 16-19 of +202).
inline constexpr ModelHeaderFlag kPostScriptLevelLowBit{202, 16};
// Second names of flags, in the words of the pages that read them.
inline constexpr ModelHeaderFlag kNoPagePictures = kSecondHelpSeries;     // no picture or brand logo on the module pages
inline constexpr ModelHeaderFlag kOemBranded = kSecondHelpSeries;         // pictures from the OEM resource module
inline constexpr ModelHeaderFlag kCoverSourceBound = kUnspecifiedMediaType;
inline constexpr ModelHeaderFlag kMonoGlossOff = kNoOption1711;
inline constexpr ModelHeaderFlag kMonoLockClearsBit4 = kNoOption1711;
inline constexpr ModelHeaderFlag kKeepsQualityClass = kQualityRecordResolution;
inline constexpr ModelHeaderFlag kKeepsQualityMode = kQualityRecordLift;
inline constexpr ModelHeaderFlag kOwnAboutLabel = kIdentificationPair;
inline constexpr ModelHeaderFlag kNoticeLine = kIdentificationPair;       // the About box's red notice line says string 2003
inline constexpr ModelHeaderFlag kNoPlugIns = kNoQuillcode;               // no plug-ins button; the monitor's /GDI switch
inline constexpr ModelHeaderFlag kReducedImageOptions = kNoQuillcode;     // no optimisation row, no halftone button
inline constexpr ModelHeaderFlag kFamilyHidesPlugIns = kPrologEpilogModules;  // two families hide the plug-ins button
inline constexpr ModelHeaderFlag kPrintNotifications = kPrintCompletedStm;    // print notifications offered
inline constexpr ModelHeaderFlag kFixedImageOptimisation = kGdiModeForcedPcl5e;  // image optimisation fixed on, not offered
inline constexpr ModelHeaderFlag kCieRejection = kCieOptimization;        // CIE-based colour can be rejected
inline constexpr ModelHeaderFlag kAddressFlag = kFrontPanelMessage;       // the administrator login page's address
inline constexpr ModelHeaderFlag kDuplexSetsBooklet = kBookletLinkedDuplex;  // duplex follows through SetDuplex
inline constexpr ModelHeaderFlag kComparesPanelBit = kRestrictedSizeList;
inline constexpr ModelHeaderFlag kBarcodeWidthAdjust = kBarcodeAdjustment;  // barcode width adjustment offered
inline constexpr ModelHeaderFlag kFamilyIsModelNumber = kSeriesFromModelNumber;  // the model family is the word at +250    // pdMain +16 bit 29 counts in the defaults test
}  // namespace model_header

// The flag among the flag words a ModelHeaderWords (model_header_words.h)
// read once.
template <typename Words>
bool WordsHave(const Words& w, ModelHeaderFlag flag) {
  return w.Has(flag);
}

class ModelHeader {
 public:
  explicit ModelHeader(const ModelDataRecord* pHeader) : m_pHeader(pHeader) {}

  bool Present() const { return m_pHeader != nullptr; }
  bool Has(ModelHeaderFlag flag) const { return ((ReadMDField<DWORD>(m_pHeader, flag.offset) >> flag.bit) & 1u) != 0; }
  DWORD Field(ModelHeaderBits bits) const { return bits.Of(ReadMDField<DWORD>(m_pHeader, bits.offset)); }
  // The whole flag word that holds the flag.
  DWORD FlagWord(ModelHeaderFlag flag) const { return ReadMDField<DWORD>(m_pHeader, flag.offset); }

  bool IsColorDevice() const { return Has(model_header::kColorDevice); }
  bool OffersJobAccounting() const { return Has(model_header::kJobAccounting); }
  bool BookletPrintsShortEdge() const { return Has(model_header::kBookletShortEdge); }
  bool KeepsLargePaper() const { return Has(model_header::kKeepsLargePaper); }
  bool ReversesNupDuplex() const { return Has(model_header::kReversesNupDuplex); }
  bool HasNoGutter() const { return Has(model_header::kNoGutter); }
  bool HonoursColourLockOption() const { return Has(model_header::kColourLockOption); }
  bool HasStapleCount() const { return Has(model_header::kStapleCount); }
  bool OffersUserLogin() const { return Has(model_header::kUserLogin); }
  bool OffersUserBox() const { return Has(model_header::kUserBox); }
  bool HasBookletMaker() const { return Has(model_header::kBookletMaker); }
  bool HasFeedingEdge() const { return Has(model_header::kFeedingEdge); }
  bool OffersColorTrapping() const { return Has(model_header::kColorTrapping); }
  bool HuesKeepSign() const { return Has(model_header::kHuesKeepSign); }
  bool OverprintIsMandatory() const { return Has(model_header::kOverprintMandatory); }
  bool OutlineIsMandatory() const { return Has(model_header::kOutlineMandatory); }
  bool OffersEmailNotification() const { return Has(model_header::kEmailNotification); }
  bool HasScreenMode() const { return Has(model_header::kScreenMode); }
  bool HasSuspendMode() const { return Has(model_header::kSuspendMode); }
  bool UsesManageCodeList2() const { return Has(model_header::kManageCodeList2); }
  bool PrintsStoredJobBarcode() const { return Has(model_header::kStoredJobBarcode); }
  bool OffersTandemPrinting() const { return Has(model_header::kTandemPrinting); }
  bool HasFullFinishingVocabulary() const { return Has(model_header::kFullFinishingVocabulary); }
  bool IsModelVariant() const { return Has(model_header::kModelVariant); }
  bool NumbersCassettes() const { return Has(model_header::kCassetteNumbering); }
  bool ResetsPaperSize() const { return Has(model_header::kZeroPaperSize); }
  bool HasNoColourModePresets() const { return Has(model_header::kNoColourModePresets); }
  bool NamesOrientationFeature() const { return Has(model_header::kOrientationFeature); }

  // Words of the header.
  // +268: the default text contrast of security watermarks (1 to 9; any
  // other value: none).
  WORD DefaultTextContrast() const { return ReadMDField<WORD>(m_pHeader, offsetof(MDModelHeaderRecord, wSwmkTextContrast)); }
  // Security package values: +264, +284, +286 the device text-contrast
  // values of black, cyan and the second colour (0: none); +276 the
  // ID-tracking verification threshold (0: none); bits 26-29 of +194 the
  // colour class of security watermarks; the top byte of +202 the colour
  // model byte.
  // +48, +50: the model's horizontal and vertical units of media sizes.
  WORD MediaUnitX() const { return ReadMDField<WORD>(m_pHeader, offsetof(MDModelHeaderRecord, wRefResolution)); }
  WORD MediaUnitY() const { return ReadMDField<WORD>(m_pHeader, offsetof(MDModelHeaderRecord, wRefResolution) + 2); }
  // +26: the default paper source (index into the source table).
  WORD DefaultPaperSource() const { return ReadMDField<WORD>(m_pHeader, offsetof(MDModelHeaderRecord, sDefMediaSource)); }
  // +178: the PCL XL version word (11 with PDL class 0: no media types on
  // the Publishing tab's lists).
  WORD PclXlVersion() const { return ReadMDField<WORD>(m_pHeader, offsetof(MDModelHeaderRecord, wPclXlVersion)); }
  WORD SecurityContrastBlack() const { return ReadMDField<WORD>(m_pHeader, offsetof(MDModelHeaderRecord, wSwmkBaseDensity)); }
  WORD SecurityContrastCyan() const { return ReadMDField<WORD>(m_pHeader, offsetof(MDModelHeaderRecord, wSwmkBaseDensityCyan)); }
  WORD SecurityContrastSecond() const { return ReadMDField<WORD>(m_pHeader, offsetof(MDModelHeaderRecord, wSwmkBaseDensityMagenta)); }
  WORD IDTrackingThreshold() const { return ReadMDField<WORD>(m_pHeader, offsetof(MDModelHeaderRecord, wIdTrkThreshold)); }
  DWORD SecurityColorClass() const { return Field(model_header::kColourUiTypeBits); }
  DWORD ColorModelByte() const { return ReadMDField<DWORD>(m_pHeader, MDH_WORD_190 + 12) >> 24; }
  // Bits 5-8 of +194: the device class; +250: the model number.
  DWORD DeviceClassNibble() const { return Field(model_header::kDeviceClassBits); }
  WORD ModelNumber() const { return ReadMDField<WORD>(m_pHeader, offsetof(MDModelHeaderRecord, wDeviceView)); }
  // The low five bits of the word at +194: the OEM number of an OEM model
  // (the universal model files and the About picture are chosen by it).
  WORD OemNumber() const { return ReadMDField<WORD>(m_pHeader, MDH_WORD_190 + 4) & 0x1F; }
  // +178: the device class of the PCL XL stream header.
  WORD DeviceClass() const { return ReadMDField<WORD>(m_pHeader, offsetof(MDModelHeaderRecord, wPclXlVersion)); }
  // Bits 7-14 of +202: the job-control variant.
  DWORD JobControlVariant() const { return (ReadMDField<DWORD>(m_pHeader, MDH_WORD_190 + 12) >> 7) & 0xFF; }
  // Series code B: the model number when kSeriesFromModelNumber, else bits
  // 9-12 of +194.
  DWORD SeriesCodeB() const {
    return Has(model_header::kSeriesFromModelNumber) ? ModelNumber() : Field(model_header::kFamilyBits);
  }
  // The login-ID form: +298 non-zero selects the extended ID; else +258
  // (0 the short ID, 1 the long one).
  WORD LoginIdExtended() const { return ReadMDField<WORD>(m_pHeader, offsetof(MDModelHeaderRecord, wMultiDomainCount)); }
  WORD LoginIdForm() const { return ReadMDField<WORD>(m_pHeader, offsetof(MDModelHeaderRecord, wExtUserLogin)); }
  // +312: the longest login name of the extended ID (0: none).
  WORD LoginIdMaxLength() const { return ReadMDField<WORD>(m_pHeader, offsetof(MDModelHeaderRecord, wJpUserLogin)); }
  bool ShowsIDTrackingVerification() const { return Has(model_header::kShowsIDTrackingResult); }
  // +248: the largest number of management codes a list holds (0: 100).
  WORD ManageListMax() const { return ReadMDField<WORD>(m_pHeader, offsetof(MDModelHeaderRecord, wJobAccountLimit)); }
  // +296: the number of lean-print levels (0: no lean print).
  WORD LeanPrintLevels() const { return ReadMDField<WORD>(m_pHeader, offsetof(MDModelHeaderRecord, wLeanPrintLevels)); }
  // The resolution record of each resolution kind (+40 1200 dpi, +42 600
  // dpi fine, +44 600 dpi, +46 300 dpi; kind 0 to 3) and the resolution
  // records that stand for the print qualities high, medium, low and draft
  // (+32 to +38; 0 to 3); 0 for an index outside 0 to 3.
  WORD ResolutionKindRecord(INT nKind) const {
    return nKind >= 0 && nKind < 4
               ? ReadMDField<WORD>(m_pHeader, offsetof(MDModelHeaderRecord, wKindRes) + 2 * static_cast<DWORD>(nKind))
               : WORD{0};
  }
  WORD QualityLevelRecord(INT nLevel) const {
    return nLevel >= 0 && nLevel < 4
               ? ReadMDField<WORD>(m_pHeader, offsetof(MDModelHeaderRecord, wQualityRes) + 2 * static_cast<DWORD>(nLevel))
               : WORD{0};
  }
  // +282: the status-monitor kind; +304: its time-out.
  WORD StatusMonitorKind() const { return ReadMDField<WORD>(m_pHeader, offsetof(MDModelHeaderRecord, wStatusMonitor)); }
  WORD StatusMonitorTimeOut() const { return ReadMDField<WORD>(m_pHeader, offsetof(MDModelHeaderRecord, wStmTimeOut)); }
  // +226: the most sheets of a booklet.
  WORD MaxBookletSheets() const { return ReadMDField<WORD>(m_pHeader, offsetof(MDModelHeaderRecord, wMaxSheetBooklet)); }
  // +288: the job-name size.
  WORD JobNameSize() const { return ReadMDField<WORD>(m_pHeader, offsetof(MDModelHeaderRecord, wJobNameSize)); }
  // +280: the position of the default trapping option.
  WORD DefaultTrapping() const { return ReadMDField<WORD>(m_pHeader, offsetof(MDModelHeaderRecord, wDefaultTrapping)); }
  // +278: the colour of the 3-D device view (0: by the flag words).
  WORD ThreeDColour() const { return ReadMDField<WORD>(m_pHeader, offsetof(MDModelHeaderRecord, wThreeDColor)); }
  // +318: the energy-star version 3 word.
  WORD EnergyStarV3() const { return ReadMDField<WORD>(m_pHeader, offsetof(MDModelHeaderRecord, wEnergyStarV3)); }
  // +270, +272: the rotatable-paper masks (the RC size range bounds).
  WORD RcSizeLower() const { return ReadMDField<WORD>(m_pHeader, offsetof(MDModelHeaderRecord, wRcSizeLower)); }
  WORD RcSizeUpper() const { return ReadMDField<WORD>(m_pHeader, offsetof(MDModelHeaderRecord, wRcSizeUpper)); }
  // Bits 0-1 of +206: the model generation.
  DWORD ModelGeneration() const { return ReadMDField<DWORD>(m_pHeader, MDH_WORD_190 + 16) & 3u; }
  // +292: the number of the model's custom colour tables (0: none).
  WORD CustomColorTables() const { return ReadMDField<WORD>(m_pHeader, offsetof(MDModelHeaderRecord, wCustomColorTables)); }
  // +308: the resolution group of the model.
  WORD ResolutionGroup() const { return ReadMDField<WORD>(m_pHeader, offsetof(MDModelHeaderRecord, wResolutionGroup)); }
  // Bits 16-19 of +202: the halftone screens a monochrome model describes
  // (3: its own screens).
  DWORD HalftoneScreenKind() const { return (ReadMDField<DWORD>(m_pHeader, MDH_WORD_190 + 12) >> 16) & 0xF; }
  // Bits 26-29 of +194: the model class of the Imaging page's rules.
  DWORD ImagingModelClass() const { return SecurityColorClass(); }
  // +302 non-zero: the staple count is a setting of its own (the main
  // block's staple count field), not bits 10-15 of the staple word.
  bool HasOwnStapleCount() const { return ReadMDField<WORD>(m_pHeader, offsetof(MDModelHeaderRecord, wMaxStapleCount)) != 0; }
  // The model family (series code B).
  DWORD ModelFamily() const { return SeriesCodeB(); }
  // +184: the model class of the finishing rules (3, 4 and 5 the extended
  // finishing class; 3 and 5 a job storage that depends on the resolution).
  WORD ModelClass() const { return ReadMDField<WORD>(m_pHeader, offsetof(MDModelHeaderRecord, wStapleType)); }
  // +52: the smallest device storage (of the setup's option bit 2) that
  // rotate separation needs.
  WORD RotateSeparationMemory() const {
    return ReadMDField<WORD>(m_pHeader, offsetof(MDModelHeaderRecord, wMinRAMMemory));
  }
  // Any fold unit: bi-fold, tri-fold, Z-fold or the unit of kind 9162.
  // The model's PDL list: +174 the number of classes, one u16 each after
  // the fixed header.
  WORD PdlCount() const { return ReadMDField<WORD>(m_pHeader, offsetof(MDModelHeaderRecord, wPdlCount)); }
  WORD PdlAt(WORD wIndex) const { return ReadMDField<WORD>(m_pHeader, MD_MODEL_HEADER_SIZE + 2u * wIndex); }
  bool IsDuplexCapable() const { return Has(model_header::kDuplexCapable) || Has(model_header::kDuplexCapable2); }
  bool ForcesGdiModeForPcl5e() const { return Has(model_header::kGdiModeForcedPcl5e); }
  // Bits 5-6 of +198 equal to 1 or 2: GDI mode is the default for class 2.
  bool GdiModeDefaultForPcl5e() const {
    return Has(model_header::kGdiModeDefaultPcl5eLow) != Has(model_header::kGdiModeDefaultPcl5eHigh);
  }
  bool HasAnyFoldUnit() const {
    return Has(model_header::kBiFoldUnit) || Has(model_header::kTriFoldUnit) || Has(model_header::kZFoldUnit) ||
           Has(model_header::kFold9162Unit);
  }

 private:
  const ModelDataRecord* m_pHeader;
};
