// The table of setting names and feature ids.
#include "setting_table.h"

namespace zvhost {
namespace {

// Holds the name table behind the settings command and its help text: a name leads to its feature
// id, to the Kind that selects how a value is parsed and shown, and to the texts for help and
// refusals. Callers walk the rows through Settings() or pick one with FindSetting(); both hand out
// views of this one static array, whose row order is the listing order. Names must stay unique, as
// the lookup stops at the first match, while ids may repeat: paper and custom-paper share id 1 and
// differ by Kind. custom-sizes has id 0 because its list is not read by feature id.
constexpr Setting kSettings[] = {
    {"paper", 1, Kind::Paper,
     "the document's page size code (9 = A4, 1 = Letter, 256 = custom); the sheet's Basic page calls it "
     "\"Print Size\"",
     "a paper size code the printer's model lists"},
    {"custom-paper", 1, Kind::CustomPaper, "custom paper size WxL in tenths of a millimetre",
     "a size within the model's custom-size limits"},
    {"print-size", 2, Kind::Number,
     "the paper the job prints on, 0 the page size (another size fits the page to that paper); the sheet's Basic "
     "page calls it \"Paper Size\" and shows the fit beside it (\"A4 [97%]\")",
     "0 or a paper size code the printer can feed"},
    {"orientation", 4, Kind::Number, "1 portrait, 2 landscape", "1 (portrait) or 2 (landscape)"},
    {"copies", 3, Kind::Number, "copies, 1 to 999", "1 to 999"},
    {"nup", 20, Kind::Slots,
     "pages[,border,order]: pages per sheet, the border between the pages (0 or 1) and the page order "
     "(a count alone: no border, order 0)",
     "1, 2, 4, 6, 9, 12, 16 or 25"},
    {"admin-lock", 3105, Kind::Secret, "administrator password (set only; giving the current one removes it)",
     "a text of 1 to 32 characters"},
    {"admin-unlock", 3131, Kind::Secret, "administrator password, lifting the administrator lock for this run",
     "the administrator password set now"},
    {"gui-lock", 3107, Kind::Number, "mask of the locked setting groups", "a mask of the group bits 0x02 to 0x80"},
    {"preview", 3108, Kind::Number,
     "print preview: 1 shows the document in the preview application before it prints, 0 prints at once",
     "0 or 1"},
    {"scaling", 21, Kind::Number, "scale in percent", "20 to 500"},
    {"duplex", 22, Kind::Number, "duplex: 1 one-sided, 2 long edge, 3 short edge", "1, 2 or 3"},
    {"booklet", 23, Kind::Number, "booklet: 0 off, 1 or 2 the two booklet modes", "0, 1 or 2 (on a model that makes booklets)"},
    {"covers", 8, Kind::Slots, "on,form,value: flags (1 on, 2 front and back, 4 to 32 the printed faces), "
     "form 0 media type or 1 paper source", "flags with bit 0, form 0 or 1 and a value the model offers"},
    {"inserts", 9, Kind::Inserts, "flags,page...,form,value: insert sheets (flags 1 on, 2 and 4 the mode) before "
     "the pages, from media type (form 0) or paper source (form 1) value", "up to 50 pages from 2, form 0 or 1"},
    {"chapters", 15, Kind::Chapters, "page,...: pages that start a chapter (0 off)", "up to 100 pages from 2"},
    {"index-tabs", 12, Kind::IndexTabs,
     "MODE[;PAGE,TYPE,POSITION,LINE1[|LINE2[|LINE3]]]...: index-tab sheets before the pages (mode 0 off, 1 custom "
     "stock, 2 and 3 Letter with 5 and 8 tabs, 4 and 5 A4 with 5 and 10; TYPE the insertion mode 1 to 4; position 0 "
     "automatic)",
     "mode 0 to 5 and up to 50 tabs of at most three lines of 260 characters"},
    {"index-tab-text", 13, Kind::IndexTabText,
     "FACE,STYLE,COLOUR,SIZE,DIRECTION,ALIGNMENT,SHIFT,SPACING: the tab text (style 0, 2 italic, 4 bold, 6; size in "
     "points; direction 1 to 4; alignment 1 to 3; shift and spacing in centimetres)",
     "a face of at most 31 bytes, size 1 to 72, shift and spacing 0 to 0.4"},
    {"index-tab-stock", 14, Kind::IndexTabStock,
     "TABS,STOCK,FIRST,GAP,LAST,EXTENSION: custom tab stock (stock 1 Letter, 9 A4; lengths in centimetres)",
     "1 to 15 tabs, offsets 0 to 2 and an extension of 0.1 to 2"},
    {"gutter", 24, Kind::Gutter,
     "long,short,switch: the long- and short-edge gutters in inches beyond the smallest gutter (0.2 inch; 5 mm in "
     "the gutter dialog's millimetres) and the gutter switch",
     "two widths from 0 to 0.8031 inches and a switch 0 or 1"},
    {"full-bleed", 26, Kind::Number, "full bleed: 0 off, 1 to 3 its modes", "0 to 3"},
    {"quality", 40, Kind::Slots,
     "mode[,resolution,smoothing,level]: mode 0-2 presets, 3 custom (read as -1 while the printer's default leaves "
     "it to the model, until the printing preferences' first OK decides it)",
     "a quality mode the model offers for the printer's PDL"},
    {"grayscale", 41, Kind::Slots, "brightness,contrast", "two values from -100 to 100"},
    {"true-type", 42, Kind::Number, "TrueType handling: 1 bitmap glyphs, 2 download, 3 printer fonts where one stands in (else download), "
     "257 the driver's download (PostScript only)", "1, 2, 3 or 257"},
    {"image-option", 44, Kind::Number, "image option bits: 1 text black, 2 lines black, 4 negative, 8 mirror",
     "0 to 16"},
    {"thin-line", 49, Kind::Number, "thin-line mode", "0 to 3"},
    {"color-mode", 50, Kind::Slots, "mode[,options]: 0 colour, 2 monochrome, 3 with options, 4",
     "0, 2, 3 or 4 on a colour model"},
    {"color-correction", 51, Kind::Slots, "correction[,intent]: 0 default, 1 custom, 2 system",
     "correction 0 to 2 and intent 0 to 2"},
    {"color-adjustment", 52, Kind::Number, "colour adjustment", "0 to 3 on a colour model"},
    {"text-as-black", 58, Kind::Number, "print text in black: 0 or 1", "0 or 1"},
    {"output-bin", 60, Kind::Number, "output bin: index of the model's bin record", "an enabled bin of the model"},
    {"mailbox", 62, Kind::Slots, "on,number: mailbox of a mailbox bin", "on 0 or 1 and a number (at a mailbox bin)"},
    {"collate", 63, Kind::Slots, "collate,sort,reverse: sort 0 none, 1 rotate, 2 offset", "0 or 1, 0 to 2, 0 or 1"},
    {"carbon-copies", 11, Kind::Slots,
     "carbon copies: on,sets, then copies,source,media-type of each set (paper source and media type codes)",
     "on 0 or 1, at most 16 sets of three numbers"},
    {"staple", 64, Kind::Slots, "on,position (switching on moves the job to a stapling bin)",
     "on 0 or 1 and a position, with a bin that staples"},
    {"punch", 65, Kind::Slots, "on,position (switching on moves the job to a punching bin)",
     "on 0 or 1 and a position, with a bin that punches"},
    {"separation", 66, Kind::Number, "job separation: 0 none, 1 offset, 2 rotate",
     "0, 1 (a finisher that offsets) or 2 (paper that rotates)"},
    {"binding-edge", 70, Kind::Number, "binding edge: 0 none, 1 to 4", "0 to 4"},
    {"job-storage", 80, Kind::JobStorage,
     "job storage: MODE[,ASK[,-]] (0 off; ASK 1 asks at print time; \"-\" reads the job ID from standard input)",
     "a job-storage mode of the model (0 to 10), with a job ID of at most 32 bytes"},
    {"job-name", 81, Kind::Number, "job name: 1 application name, 2 custom name", "1 or 2"},
    {"job-name-text", 83, Kind::NarrowText, "the custom job name", "a text of at most 79 characters"},
    {"watermark", 110, Kind::Selection,
     "the watermark chosen: off, or NUMBER,NAME[,TEXT[,SECOND]] (NUMBER its page mode, TEXT its page list, SECOND "
     "1 also on a cover sheet); needs the watermark module's block in the DEVMODE",
     "off or NUMBER,NAME[,TEXT[,SECOND]] with a name of at most 39 characters and a text of at most 39 bytes"},
    {"security-watermark", 120, Kind::Selection,
     "the security watermark: off, or NUMBER,NAME[,TEXT[,SECOND]] (NUMBER its page mode, TEXT its page list, SECOND "
     "1 also on a cover sheet); kept in the security package's block (and the older security-watermark block where a "
     "DEVMODE has one)",
     "off or NUMBER,NAME[,TEXT[,SECOND]] with a name of at most 39 characters and a text of at most 79 bytes, on a "
     "DEVMODE that holds the security package's block"},
    {"emf-spooling", 130, Kind::Number, "EMF spooling: 0 or 1", "0 or 1"},
    {"status-monitor", 131, Kind::Number, "status monitor: 0 off, 1 on (read as 0 in any other mode)", "0 or 1"},
    {"memory", 3000, Kind::Number, "installed memory in MB (the model's nearest step not above it)",
     "a size in MB on a model with a memory list"},
    {"ram-disk", 3001, Kind::Number, "RAM-disk size in MB", "1 up to the maximum the installed memory allows"},
    {"installed-options", 3005, Kind::Number, "installed options: bit n = device option n of the model",
     "a mask of the model's device options"},
    {"user-login", 3100, Kind::Login, "user login: 0 off, 1:NAME the login NAME, 2 ask, 3 ask with the list, 4 list",
     "0, 1:NAME (the password on standard input), 2, 3 or 4"},
    {"snmp", 3106, Kind::Snmp,
     "SNMP: v1 (read and write community on standard input) or v3:AUTH:ENC:USER (password on standard input; "
     "AUTH 0 off, 1 MD5, 2 SHA1; ENC 0 off, 1 DES, 2 AES); communities and passwords are never shown",
     "v1 with two communities, or v3:AUTH:ENC:USER with a password of 8 to 32 characters"},
    {"accounting", 3109, Kind::Number,
     "job accounting: 0 off, 1 the code of account-code, 2 ask, 3 ask and check the list, 4 choose from the list, "
     "5 check the Windows user name",
     "0 to 5"},
    {"account-code", 3130, Kind::SecretCode, "accounting code of job accounting mode 1 (set only, from standard input)",
     "at most 8 decimal digits"},
    {"email-notification", 3134, Kind::Number, "e-mail notification: 0 off, 1 or 2", "0, 1 or 2"},
    {"email-address", 3135, Kind::WideText, "e-mail address for notifications", "an address of at most 128 characters"},
    {"front-panel-message", 3136, Kind::Number, "front-panel message: 0 off, 1 to 3", "0, 1, 2 or 3"},
    {"user-name", 3200, Kind::NarrowText, "user name that jobs carry", "a text of at most 259 characters"},
    {"department", 3201, Kind::NarrowText, "department that jobs carry", "a text of at most 259 characters"},
    {"units", 3202, Kind::Number, "measurement units: 0 or 2", "0 or 2"},
    {"language", 3203, Kind::Number, "user-interface language id", "a language id"},
    {"media", 1001, Kind::Media, "the model's media sizes (read only)", ""},
    {"paper-sources", 1012, Kind::Sources, "the model's paper sources (read only)", ""},
    {"languages", 1014, Kind::Languages, "the languages the user interface offers (read only)", ""},
    {"custom-sizes", 0, Kind::CustomSizes,
     "the stored custom paper sizes, one a line: NAME WIDTH x LENGTH UNIT (0.1mm or 0.001in), * the selected one "
     "(read only)",
     ""},
    {"pdl", 3300, Kind::Number, "page-description language: 0 PCL XL, 1 PCL5c, 2 PCL5e, 3 PostScript, 7 PDF, 11 XPS",
     "a language the printer's model offers"},
    {"raster", 3301, Kind::Number, "raster (GDI) mode: 0 or 1", "0 or 1, with PCL XL, PCL5c, PCL5e or PostScript"},
    {"skip-blank-pages", 3304, Kind::Number,
     "the blank-page method the settings switched on: 0 none, 1 or 2 the two methods (switching a method on turns "
     "raster mode off; 2 also ticks the PDL settings dialog's \"Skip Printing Blank Pages\", pdl-options' first "
     "switch, and 0 clears it)",
     "0, 1 or 2 (1 and 2 with PCL XL or PostScript)"},
    {"pdl-options", 3302, Kind::PdlOptions,
     "the PDL settings dialog's three switches of the language in use, each 0 or 1: PCL XL \"Skip Printing Blank "
     "Pages\", \"Compatible Print Area\", \"Enable Smart Duplex Printing\"; PostScript its first option, "
     "\"Enable Smart Duplex Printing\", \"Skip Printing Blank Pages\"",
     "three switches 0 or 1 (A,B,C), with PCL XL or PostScript"},
    {"policy-manager-installed", 10002, Kind::Number, "print-policy manager installed: 0 or 1",
     "0 or 1 (1 needs the policy module beside the driver)"},
    {"policy-manager", 10003, Kind::Number, "print-policy manager on: 0 or 1", "0 or 1, with the manager installed"},
    {"policy-user", 10004, Kind::WideText, "print-policy manager user name", "a text of at most 321 characters"},
    {"policy-password", 10005, Kind::WideSecret, "print-policy manager password (set only, from standard input)",
     "at most 64 characters (16 on models without long passwords)"},
    {"policy-server", 10006, Kind::WideText, "print-policy manager server", "a name or address of at most 260 characters"},
    {"policy-port", 10007, Kind::WideText, "print-policy manager port", "decimal digits, at most 16"},
    {"silent-autoconfig", 10020, Kind::Number, "silent auto-configuration: 0 or 1", "0 or 1"},
};

}  // namespace

// The span points straight at the static array, so it stays valid for the life of the program and
// nobody frees it. Its length follows the initializer, so a new row reaches the listings, the help
// text and the lookup without a count to update. A new row still needs a Kind that ReadOne and
// SetOne handle and, when it is of kind Slots with a slot count other than two, a case in
// SlotsShown.
std::span<const Setting> Settings() { return kSettings; }

// Covers the four kinds whose rows are tables to look at: SetOne refuses them before it parses a
// value, and SettingsHelp leaves out their list of values. A further read-only kind has to be
// added here and to the branches of ReadOne; if it were missing here, SetOne would fall through to
// its default case and send the text on as a number.
bool IsReadOnlyKind(Kind kind) {
  return kind == Kind::Media || kind == Kind::Sources || kind == Kind::Languages || kind == Kind::CustomSizes;
}
// These kinds are left out of listings and refused by GetOne, so a read of them does not reach the
// driver. Login, Snmp and JobStorage also take secrets but stay readable, because ReadOne shows
// just part of their records: user-login prints its mode slot, snmp replaces the communities and
// the password by a note, and job-storage prints the mode and the ask flag. A kind added here
// usually belongs in IsSecret as well, which applies the rule about the command line.
bool IsSetOnlyKind(Kind kind) { return kind == Kind::Secret || kind == Kind::SecretCode || kind == Kind::WideSecret; }

// Builds the whole text in one string by walking the table in order, so the help changes with the
// rows and has no wording of its own beyond the joining words. The indent goes before the name of
// a row and is not repeated inside a meaning; the present meanings contain no line breaks, so a
// row stays one line. An empty indent gives lines that start with the name.
std::string SettingsHelp(const std::string& indent) {
  std::string text;
  // With an indent of two spaces the copies row becomes "  copies: copies, 1 to 999; values: 1 to
  // 999" and a line end.
  for (const Setting& s : kSettings) {
    // Name and meaning are joined without a test, so both must be non-null in a row. The chain
    // works because indent is a std::string, which makes each + a concatenation and not pointer
    // arithmetic.
    text += indent + s.name + ": " + s.meaning;
    // A read-only row gets its mark here unless its text already ends in a closing bracket. The
    // four present rows end in "(read only)", so nothing is added to them; a row whose meaning
    // ended in another bracketed remark would go without the mark too. For the other kinds the
    // first character of allowed decides, so the value list is dropped for an empty string, but
    // allowed must not be null.
    if (IsReadOnlyKind(s.kind))
      text += std::string(text.back() == ')' ? "" : " (read only)");
    else if (s.allowed[0])
      text += std::string("; values: ") + s.allowed;
    // Added after both branches, so rows without a value list end their line too, and the finished
    // text closes with a line end.
    text += "\n";
  }
  return text;
}

// Returns a pointer into the static table, which the caller must not free and may keep.
// CmdSettings relies on the lookup giving the same answer twice: its checking pass rejects an
// unknown name, and the pass that carries out the actions then dereferences the result without a
// test.
const Setting* FindSetting(const std::string& name) {
  // The comparison is by characters, exact and case-sensitive, so "Copies" finds nothing. The loop
  // variable has to be a reference: with a copy of the row, &s would point at a local that ends
  // with the iteration.
  for (const Setting& s : kSettings)
    if (name == s.name) return &s;
  // An empty name ends here as well, since none of the rows has an empty one. CmdSettings turns
  // the null into its message about an unknown setting.
  return nullptr;
}

}  // namespace zvhost
