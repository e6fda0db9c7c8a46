// The blocks of the private escapes with which the printer-interface
// library reads settings back from the rendering core's PDEV, writes the
// print-policy settings into its document settings and hands over the
// outline of a text, and the escape numbers they go with.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

// The private escapes.
inline constexpr ULONG ZV_CUSTOMBOXINFO_ESC = 0x80000;  // custom-box state read back (12 in / 56 out)
inline constexpr ULONG ZV_CUSTOMBOXSET_ESC = 0x80001;   // custom-box settings (56 in), accepted
inline constexpr ULONG ZV_JOBRETENTION_ESC = 0x80002;   // job retention read back (4 out)
inline constexpr ULONG ZV_DUPLEX_ESC = 0x80003;         // manual duplex read back (4 out)
inline constexpr ULONG ZV_MEDIATYPE_ESC = 0x80004;      // media type read back (8 out)
inline constexpr ULONG ZV_NOTIFYMODE_ESC = 0x80005;     // notification modes read back (4 out)
inline constexpr ULONG ZV_BOOKLET_ESC = 0x80006;        // not answered: the library keeps its own values
inline constexpr ULONG ZV_VQPM_GET_ESC = 0x80007;       // print-policy block read back (12 in / 912 out)
inline constexpr ULONG ZV_VQPM_SET_ESC = 0x80008;       // print-policy block written (912 in)
inline constexpr ULONG ZV_JOBPROMPT_ESC = 0x80009;      // job-ID prompt read back (56 out)
inline constexpr ULONG ZV_DEVMODE_ESC = 0x8000A;        // the whole DEVMODE exchanged
inline constexpr ULONG ZV_PROFILEFLAG_ESC = 0x8000B;    // profile flag read back (2 out)
inline constexpr ULONG ZV_TAGGEDDATA_ESC = 12001;       // a tagged-data block for the PDEV's list

// The codes of EscapeBlockHeader::dwCode besides the escape numbers.
inline constexpr DWORD kEscapeCodeCustomBox = 2;   // 0x80000 and 0x80001
inline constexpr DWORD kEscapeCodeTaggedData = 1;  // 12001
// The tagged-data id of a text outline (OutlinePathBlock).
inline constexpr DWORD kTaggedDataOutlinePath = 2;

#pragma pack(push, 1)

// Opens every input block of the private escapes that carry one.
struct EscapeBlockHeader {
  char tag[4];    // "JESC", in this order in memory
  DWORD dwSize;   // the whole block; set by the sender of 12001, read by nobody
  DWORD dwCode;   // kEscapeCodeCustomBox, the escape number, or kEscapeCodeTaggedData
};

// Output of 0x80000, input of 0x80001.
struct CustomBoxEscapeBlock {
  EscapeBlockHeader header;
  BYTE bJobRetention;    // +12 job retention on
  BYTE bReserved13;
  WORD wRetentionMode;   // +14 job-retention mode
  WORD wUserBoxMode;     // +16 user-box mode
  BYTE abSender18[38];   // the sender's
};

// Output of ZV_VQPM_GET_ESC, input of ZV_VQPM_SET_ESC: the print-policy
// settings of the document settings, field for field (kVqpmFields).
struct VqpmEscapeBlock {
  EscapeBlockHeader header;  // input of SET only
  WCHAR wszUserName[322];    // +12
  BYTE abSecondName[130];    // +656
  BYTE abReserved786[2];
  DWORD dwPolicyFlags;       // +788 bits 0-8
  WORD wPrintSize;           // +792 the policy print size
  BYTE bNup;                 // +794 the policy pages per sheet
  BYTE bReserved795;
  WORD wOutlookPageCount;    // +796 the page count in mail programs
  BYTE abReserved798[2];
  DWORD dwPolicyRestrictions;  // +800
  BYTE abDirectoryMarkers[7];  // +804 the directory-policy markers
  BYTE bReserved811;
  WORD wDirectoryPrintSize;  // +812 the directory policy's print size
  BYTE bDirectoryNupMarker;  // +814 the directory policy's pages per sheet
  BYTE bReserved815;
  WORD wDirectoryOutlookPageCount;  // +816 the directory policy's page count in mail programs
  BYTE b818;
  BYTE abReserved819[5];
  uint64_t q824;
  uint64_t q832;
  DWORD dw840;
  DWORD dw844;
  uint64_t q848;
  DWORD dw856;
  DWORD dw860;
  uint64_t q864;
  char szText872[8];         // +872 8 characters (terminated by the field's end)
  DWORD dwAccountingFlags;   // +880 bits 0-1 and 2-3
  BYTE abReserved884[4];
  uint64_t q888;
  uint64_t q896;
  BYTE ab904[6];
  BYTE abReserved910[2];
};

// Input of 12001 with id kTaggedDataOutlinePath: the outline of a text as
// the system's path of it gives it, relative to the centre of the text.
// cPoints POINTL follow, then cPoints point-type bytes.
struct OutlinePathBlock {
  EscapeBlockHeader header;  // code kEscapeCodeTaggedData
  DWORD dwId;                // +12 kTaggedDataOutlinePath
  DWORD cPoints;             // +16
};

#pragma pack(pop)

inline constexpr char kEscapeBlockTag[4] = {'J', 'E', 'S', 'C'};

static_assert(sizeof(EscapeBlockHeader) == 12);
static_assert(offsetof(EscapeBlockHeader, dwSize) == 4 && offsetof(EscapeBlockHeader, dwCode) == 8);
static_assert(sizeof(CustomBoxEscapeBlock) == 56);
static_assert(offsetof(CustomBoxEscapeBlock, bJobRetention) == 12);
static_assert(offsetof(CustomBoxEscapeBlock, wRetentionMode) == 14);
static_assert(offsetof(CustomBoxEscapeBlock, wUserBoxMode) == 16);
static_assert(sizeof(VqpmEscapeBlock) == 912);
static_assert(offsetof(VqpmEscapeBlock, wszUserName) == 12);
static_assert(offsetof(VqpmEscapeBlock, abSecondName) == 656);
static_assert(offsetof(VqpmEscapeBlock, dwPolicyFlags) == 788);
static_assert(offsetof(VqpmEscapeBlock, wPrintSize) == 792 && offsetof(VqpmEscapeBlock, bNup) == 794);
static_assert(offsetof(VqpmEscapeBlock, wOutlookPageCount) == 796 && offsetof(VqpmEscapeBlock, dwPolicyRestrictions) == 800);
static_assert(offsetof(VqpmEscapeBlock, abDirectoryMarkers) == 804 && offsetof(VqpmEscapeBlock, wDirectoryPrintSize) == 812);
static_assert(offsetof(VqpmEscapeBlock, bDirectoryNupMarker) == 814 && offsetof(VqpmEscapeBlock, wDirectoryOutlookPageCount) == 816);
static_assert(offsetof(VqpmEscapeBlock, b818) == 818 && offsetof(VqpmEscapeBlock, q824) == 824);
static_assert(offsetof(VqpmEscapeBlock, q832) == 832 && offsetof(VqpmEscapeBlock, dw840) == 840);
static_assert(offsetof(VqpmEscapeBlock, dw844) == 844 && offsetof(VqpmEscapeBlock, q848) == 848);
static_assert(offsetof(VqpmEscapeBlock, dw856) == 856 && offsetof(VqpmEscapeBlock, dw860) == 860);
static_assert(offsetof(VqpmEscapeBlock, q864) == 864 && offsetof(VqpmEscapeBlock, szText872) == 872);
static_assert(offsetof(VqpmEscapeBlock, dwAccountingFlags) == 880 && offsetof(VqpmEscapeBlock, q888) == 888);
static_assert(offsetof(VqpmEscapeBlock, q896) == 896 && offsetof(VqpmEscapeBlock, ab904) == 904);
static_assert(sizeof(OutlinePathBlock) == 20);
static_assert(offsetof(OutlinePathBlock, dwId) == 12 && offsetof(OutlinePathBlock, cPoints) == 16);

// How a field of VqpmEscapeBlock pairs with the document settings (offsets
// from the start of pdMain, its header included).
enum class VqpmFieldKind : BYTE {
  kBytes,       // copied byte for byte
  kUserName,    // a UTF-16 string of at most 322 units (321 and a NUL into pdMain)
  kBits,        // the bits of `mask` of a 32-bit word: block bits at blockShift, pdMain bits at 0
};
struct VqpmField {
  WORD wBlock;
  WORD wMain;
  WORD cb;
  VqpmFieldKind kind;
  DWORD dwMask;      // kBits: the pdMain bits
  BYTE bBlockShift;  // kBits: where they sit in the block's word
};
inline constexpr VqpmField kVqpmFields[] = {
    {12, 1040, 644, VqpmFieldKind::kUserName, 0, 0},
    {656, 1684, 130, VqpmFieldKind::kBytes, 0, 0},
    {788, 1816, 4, VqpmFieldKind::kBits, 0x1FFu, 0},
    {792, 1820, 2, VqpmFieldKind::kBytes, 0, 0},
    {794, 1822, 1, VqpmFieldKind::kBytes, 0, 0},
    {796, 1824, 2, VqpmFieldKind::kBytes, 0, 0},
    {800, 1828, 4, VqpmFieldKind::kBytes, 0, 0},
    {804, 1836, 7, VqpmFieldKind::kBytes, 0, 0},
    {812, 1844, 2, VqpmFieldKind::kBytes, 0, 0},
    {814, 1846, 1, VqpmFieldKind::kBytes, 0, 0},
    {816, 1848, 2, VqpmFieldKind::kBytes, 0, 0},
    {818, 2024, 1, VqpmFieldKind::kBytes, 0, 0},
    {824, 2032, 8, VqpmFieldKind::kBytes, 0, 0},
    {832, 2040, 8, VqpmFieldKind::kBytes, 0, 0},
    {840, 2048, 4, VqpmFieldKind::kBytes, 0, 0},
    {844, 2052, 4, VqpmFieldKind::kBytes, 0, 0},
    {848, 2056, 8, VqpmFieldKind::kBytes, 0, 0},
    {856, 2064, 4, VqpmFieldKind::kBytes, 0, 0},
    {860, 2068, 4, VqpmFieldKind::kBytes, 0, 0},
    {864, 2072, 8, VqpmFieldKind::kBytes, 0, 0},
    {872, 2080, 8, VqpmFieldKind::kBytes, 0, 0},
    {880, 2088, 4, VqpmFieldKind::kBits, 0x3u, 0},
    {880, 2672, 4, VqpmFieldKind::kBits, 0x3u, 2},
    {888, 2680, 8, VqpmFieldKind::kBytes, 0, 0},
    {896, 2688, 8, VqpmFieldKind::kBytes, 0, 0},
    {904, 2696, 6, VqpmFieldKind::kBytes, 0, 0},
};
