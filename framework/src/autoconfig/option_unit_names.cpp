// The unit names the outside tool reports for each device option, with the
// place in the input list each search starts from. Generated once; edit the
// rows, not their number or start positions.
#include "option_unit_names.h"

namespace zv::autoconfig::units {

// Each candidate gives a name and a start place; members left out take the type's defaults. The
// array's length is repeated by hand in its row of kInputRows, here 5, and the two must agree: a
// larger count would read past the end, a smaller one would hide the last names.
constexpr InputCandidate kIn330[] = {
    {"Bulk Feeder", 0},
    {"ZV-BF01", 0},
    {"ZV-BF02", 0},
    {"ZV-BF03", 0},
    {"ZV-BF04", 0},
};
constexpr InputCandidate kIn1002[] = {
    {"Envelope Feeder", 0},
    {"ZV-EF01", 0},
    {"ZV-EF02", 0},
    {"ZV-EF03", 0},
};
constexpr InputCandidate kIn1003[] = {
    {"ZV-HF01", 0},
};
// The first name starts at 0 and the others at 2, so the start belongs to the name and not to the
// id. ZV-PF100 is spelled again in kPairFirst; a change to one has to be made in the other.
constexpr InputCandidate kIn1032[] = {
    {"ZV-PF100", 0},
    {"ZV-PF101", 2},
    {"ZV-PF102", 2},
    {"ZV-PF103", 2},
    {"ZV-PF104", 2},
    {"ZV-PF105", 2},
    {"ZV-PF106", 2},
    {"ZV-PF107", 2},
    {"ZV-PF108", 2},
    {"ZV-PF109", 2},
    {"ZV-PF110", 2},
    {"ZV-PF111", 2},
    {"ZV-PF112", 2},
    {"ZV-PF113", 2},
    {"ZV-PF114", 2},
    {"ZV-PF115", 2},
    {"ZV-PF116", 2},
    {"ZV-PF117", 2},
    {"ZV-PF118", 2},
    {"ZV-PF119", 2},
    {"ZV-PF120", 2},
    {"ZV-PF121", 2},
    {"ZV-PF122", 2},
    {"ZV-PF123", 2},
    {"ZV-PF124", 2},
    {"ZV-PF125", 2},
    {"ZV-PF126", 2},
    {"ZV-PF127", 2},
    {"ZV-PF128", 2},
    {"ZV-PF129", 2},
    {"ZV-PF130", 2},
    {"ZV-PF131", 2},
    {"ZV-PF132", 2},
    {"ZV-PF133", 2},
    {"ZV-PF134", 2},
    {"ZV-PF135", 2},
    {"ZV-PF136", 2},
    {"Cassette 2", 2, kDevicePageOnly},
};
// Same pattern as the array for 1032, with 3 as the later start. ZV-PF200 is the other name
// repeated in kPairFirst.
constexpr InputCandidate kIn1033[] = {
    {"ZV-PF200", 0},
    {"ZV-PF201", 3},
    {"ZV-PF202", 3},
    {"ZV-PF203", 3},
    {"ZV-PF204", 3},
    {"ZV-PF205", 3},
    {"ZV-PF206", 3},
    {"ZV-PF207", 3},
    {"ZV-PF208", 3},
    {"ZV-PF209", 3},
    {"ZV-PF210", 3},
    {"ZV-PF211", 3},
    {"ZV-PF212", 3},
    {"ZV-PF213", 3},
    {"ZV-PF214", 3},
    {"ZV-PF215", 3},
    {"ZV-PF216", 3},
    {"ZV-PF217", 3},
    {"ZV-PF218", 3},
    {"ZV-PF219", 3},
    {"ZV-PF220", 3},
    {"ZV-PF221", 3},
    {"ZV-PF222", 3},
    {"ZV-PF223", 3},
    {"ZV-PF224", 3},
    {"ZV-PF225", 3},
    {"ZV-PF226", 3},
    {"ZV-PF227", 3},
    {"ZV-PF228", 3},
    {"ZV-PF229", 3},
    {"ZV-PF230", 3},
    {"ZV-PF231", 3},
    {"Cassette 3", 3, kDevicePageOnly},
};
// The generic "Cassette 4" starts at 4 here but at 0 in the array for 1036. The name alone does
// not identify an id, so a change to one entry should not be copied to the other.
constexpr InputCandidate kIn1034[] = {
    {"ZV-PF300", 0},
    {"ZV-PF301", 4},
    {"ZV-PF302", 4},
    {"ZV-PF303", 4},
    {"ZV-PF304", 4},
    {"ZV-PF305", 4},
    {"ZV-PF306", 4},
    {"ZV-PF307", 4},
    {"ZV-PF308", 4},
    {"ZV-PF309", 4},
    {"ZV-PF310", 4},
    {"ZV-PF311", 4},
    {"ZV-PF312", 4},
    {"ZV-PF313", 4},
    {"ZV-PF314", 4},
    {"ZV-PF315", 4},
    {"ZV-PF316", 4},
    {"Cassette 4", 4, kDevicePageOnly},
};
// Starts are mixed: ZV-PD01 and ZV-PD14 to ZV-PD19 begin at 3, the rest at 0. A new row cannot
// simply take its neighbour's value.
constexpr InputCandidate kIn1036[] = {
    {"ZV-PD01", 3},
    {"ZV-PD02", 0},
    {"ZV-PD03", 0},
    {"ZV-PD04", 0},
    {"ZV-PD05", 0},
    {"ZV-PD06", 0},
    {"ZV-PD07", 0},
    {"ZV-PD08", 0},
    {"ZV-PD09", 0},
    {"ZV-PD10", 0},
    {"ZV-PD11", 0},
    {"ZV-PD12", 0},
    {"ZV-PD13", 0},
    {"ZV-PD14", 3},
    {"ZV-PD15", 3},
    {"ZV-PD16", 3},
    {"ZV-PD17", 3},
    {"ZV-PD18", 3},
    {"ZV-PD19", 3},
    {"Cassette 3 (250)", 0, kDevicePageOnly},
    {"Cassette 4 (250)", 0, kDevicePageOnly},
    {"Cassette 4", 0, kDevicePageOnly},
};
constexpr InputCandidate kIn1037[] = {
    {"ZV-PF501", 5},
};
// Starts at 5 throughout, like the single name of 1037, which is a separate id with its own row.
constexpr InputCandidate kIn1049[] = {
    {"ZV-PF601", 5},
    {"ZV-PF602", 5},
    {"ZV-PF603", 5},
    {"ZV-PF604", 5},
    {"ZV-PF605", 5},
    {"ZV-PF606", 5},
    {"ZV-PF607", 5},
    {"ZV-PF608", 5},
    {"ZV-PF609", 5},
    {"ZV-PF610", 5},
    {"ZV-PF611", 5},
    {"Cassette 5", 5, kDevicePageOnly},
};
constexpr InputCandidate kIn1079[] = {
    {"ZV-SF01", 0},
};
// ZV-LC05 alone starts at 3. ZV-LC01 and ZV-LC02 are spelled again in kPairSecond, so a renamed
// unit has to be changed in both places. "Large Capacity Tray" stands twice because its two
// entries differ in the run they serve and in the name that blocks them.
constexpr InputCandidate kIn1080[] = {
    {"ZV-LC01", 0},
    {"ZV-LC02", 0},
    {"ZV-LC03", 0},
    {"ZV-LC04", 0},
    {"ZV-LC05", 3},
    {"ZV-LC06", 0},
    // The silent run skips the generic tray when the tandem cassette is
    // reported; the page tries it always, and "Cassette 3" only without a
    // "Cassette 4".
    {"Large Capacity Tray", 0, kSilentRunOnly, "Tandem Cassette"},
    {"Large Capacity Tray", 0, kDevicePageOnly},
    {"Cassette 3", 0, kDevicePageOnly, "Cassette 4"},
};
constexpr InputCandidate kIn1081[] = {
    {"ZV-LS01", 0},
    {"ZV-LS02", 0},
    {"ZV-LS03", 0},
    {"ZV-LS04", 0},
};
constexpr InputCandidate kIn1097[] = {
    {"ZV-DC01", 0},
};
constexpr InputCandidate kIn1098[] = {
    {"ZV-DC02", 0},
};
constexpr InputCandidate kIn6800[] = {
    {"ZV-PC01", 0},
};
// From here to the array for 6805 the start rises by one per id: 2, 3, 4, 5. A copied array needs
// its start moved as well as its names.
constexpr InputCandidate kIn6802[] = {
    {"ZV-CS1A", 2},
    {"ZV-CS1B", 2},
};
constexpr InputCandidate kIn6803[] = {
    {"ZV-CS2A", 3},
    {"ZV-CS2B", 3},
};
constexpr InputCandidate kIn6804[] = {
    {"ZV-CS3A", 4},
    {"ZV-CS3B", 4},
};
constexpr InputCandidate kIn6805[] = {
    {"ZV-CS4A", 5},
    {"ZV-CS4B", 5},
};
// This name also stands in kPagePairFirst, as does the one of 6808; the spellings have to stay
// equal.
constexpr InputCandidate kIn6806[] = {
    {"ZV-TT06", 6},
};
// "Cassette 3" appears under 1033, 1080 and this id, each time for the Device page only. Here and
// under 1033 it starts at 3 with no blocking name, while under 1080 it starts at 0 and gives way
// to "Cassette 4".
constexpr InputCandidate kIn6807[] = {
    {"ZV-TK01", 3},
    {"ZV-TK02", 3},
    {"ZV-TK03", 3},
    {"ZV-TK04", 3},
    {"ZV-TK05", 3},
    {"Cassette 3", 3, kDevicePageOnly},
};
constexpr InputCandidate kIn6808[] = {
    {"ZV-TT08", 6},
};
constexpr InputCandidate kIn6812[] = {
    {"ZV-SD01", 0},
    {"ZV-SD02", 0},
    {"ZV-SD03", 0},
    {"ZV-SD04", 0},
};
constexpr InputCandidate kIn6818[] = {
    {"ZV-TQ01", 6},
    {"ZV-TQ02", 6},
    {"ZV-TQ03", 6},
};

// The arrays above have internal linkage, so other source files reach them through these rows.
// Each count is a literal that the compiler does not compare with the array, as with 38 for the 37
// ZV-PF names and "Cassette 2" of 1032.
const InputRow kInputRows[] = {
    {330, kIn330, 5},
    {1002, kIn1002, 4},
    {1003, kIn1003, 1},
    {1032, kIn1032, 38},
    {1033, kIn1033, 33},
    {1034, kIn1034, 18},
    {1036, kIn1036, 22},
    {1037, kIn1037, 1},
    {1049, kIn1049, 12},
    {1079, kIn1079, 1},
    {1080, kIn1080, 9},
    {1081, kIn1081, 4},
    {1097, kIn1097, 1},
    {1098, kIn1098, 1},
    {6800, kIn6800, 1},
    {6802, kIn6802, 2},
    {6803, kIn6803, 2},
    {6804, kIn6804, 2},
    {6805, kIn6805, 2},
    {6806, kIn6806, 1},
    {6807, kIn6807, 6},
    {6808, kIn6808, 1},
    {6812, kIn6812, 4},
    {6818, kIn6818, 3},
};
// Derived from the array, so a new row is counted by itself, unlike the candidate counts inside
// the rows.
const size_t kInputRowCount = sizeof(kInputRows) / sizeof(kInputRows[0]);

constexpr OutputCandidate kOut2[] = {
    {"ZV-DU01", 0, 0},
    {"ZV-DU02", 0, 0},
};
// Output candidates carry two numbers after the name instead of a start place. Where both are 0
// the entry gives nothing but its name.
constexpr OutputCandidate kOut7[] = {
    {"ZV-PU01", 1075, 0},
};
// "Mailbox" is a generic name without a Device page restriction, unlike the generic cassette names
// of the input arrays.
constexpr OutputCandidate kOut8[] = {
    {"ZV-MB01", 0, 0},
    {"ZV-MB02", 0, 0},
    {"ZV-MB03", 0, 0},
    {"ZV-MB04", 0, 0},
    {"ZV-MB05", 0, 0},
    {"ZV-MB06", 0, 0},
    {"ZV-MB07", 0, 0},
    {"Mailbox", 0, 0},
};
constexpr OutputCandidate kOut9[] = {
    {"ZV-BS01", 0, 0},
    {"ZV-BS02", 0, 0},
};
constexpr OutputCandidate kOut10[] = {
    {"ZV-DF01", 0, 0},
    {"ZV-DF02", 0, 0},
    {"ZV-DF03", 0, 0},
};
constexpr OutputCandidate kOut11[] = {
    {"ZV-OS01", 0, 0},
    {"ZV-OS02", 0, 0},
    {"ZV-OS03", 0, 0},
    {"ZV-OS04", 0, 0},
};
constexpr OutputCandidate kOut12[] = {
    {"ZV-SS01", 0, 0},
};
// Two entries fill both numbers, with 6822 and 6823; the others fill one or none. The long names
// are data to compare with what the tool reports, so their spelling, such as the missing space
// before "(Extended Staple)", should not be tidied.
constexpr OutputCandidate kOut13[] = {
    {"ZV-IF01", 0, 0},
    {"ZV-IF02", 0, 0},
    {"ZV-IF03", 0, 0},
    {"ZV-IF04", 0, 0},
    {"ZV-IF05", 0, 0},
    {"ZV-IF06", 0, 0},
    {"ZV-IF07", 0, 0},
    {"ZV-IF08", 0, 0},
    {"ZV-IF09", 0, 0},
    {"ZV-IF10", 0, 0},
    {"ZV-IF11", 0, 0},
    {"ZV-IF12", 0, 0},
    {"ZV-IF13", 0, 0},
    {"ZV-IF14", 0, 0},
    {"ZV-IF15", 0, 0},
    {"ZV-IF16", 0, 0},
    {"ZV-IF17", 0, 0},
    {"ZV-IF18", 0, 0},
    {"ZV-IFP1", 6811, 0},
    {"ZV-IFP2", 6811, 0},
    {"ZV-IFP3", 6822, 0},
    {"ZV-IFP4", 6823, 0},
    {"ZV-IF19", 0, 0},
    {"Finisher with Punch", 6811, 0},
    {"Document Finisher with Punch Unit", 6811, 0, kDevicePageOnly},
    {"Document Finisher(Extended Staple) with Punch Unit", 6822, 6823, kDevicePageOnly},
    {"Inner Finisher with Punch", 6822, 6823},
};
// Similar names carry different numbers: "Job Separator" and "Separator Tray" have 1089, but "Job
// Separator Tray" has 6817 like the shift trays. Do not fill in a number by likeness.
constexpr OutputCandidate kOut14[] = {
    {"ZV-JS01", 0, 0},
    {"ZV-JS02", 0, 0},
    {"ZV-JS03", 0, 0},
    {"ZV-JS04", 0, 0},
    {"ZV-JS05", 0, 0},
    {"ZV-JS06", 0, 0},
    {"ZV-JS07", 0, 0},
    {"ZV-JS08", 0, 0},
    {"ZV-JS09", 0, 0},
    {"ZV-JS10", 0, 0},
    {"ZV-JS11", 0, 0},
    {"ZV-JS12", 0, 0},
    {"ZV-JS13", 0, 0},
    {"Job Separator", 1089, 0},
    {"Shift Tray", 6817, 0},
    {"Inner Shift Tray", 6817, 0, kDevicePageOnly},
    {"ZV-JS14", 0, 0},
    {"ZV-JS15", 0, 0},
    {"Job Separator Tray", 6817, 0},
    {"Separator Tray", 1089, 0},
};
// Of the three generic names only "Finisher Tray" is limited to the Device page.
constexpr OutputCandidate kOut21[] = {
    {"ZV-IN01", 0, 0},
    {"ZV-IN02", 0, 0},
    {"ZV-IN03", 0, 0},
    {"ZV-IN04", 0, 0},
    {"ZV-IN05", 0, 0},
    {"ZV-IN06", 0, 0},
    {"ZV-IN07", 0, 0},
    {"ZV-IN08", 0, 0},
    {"ZV-IN09", 0, 0},
    {"Inner Finisher", 0, 0},
    {"Internal Finisher", 0, 0},
    {"Finisher Tray", 0, 0, kDevicePageOnly},
};
constexpr OutputCandidate kOut24[] = {
    {"ZV-TS01", 0, 0},
};
constexpr OutputCandidate kOut25[] = {
    {"ZV-MF01", 0, 0},
    {"ZV-MF02", 0, 0},
};
constexpr OutputCandidate kOut26[] = {
    {"ZV-SM01", 0, 0},
};
constexpr OutputCandidate kOut27[] = {
    {"ZV-MT01", 0, 0},
};
// Three rows of kOutputRows, 31, 35 and 42, point at this one array. An edit here changes all
// three, and a new length has to be entered in each of them.
constexpr OutputCandidate kOut31[] = {
    {"ZV-SP01", 0, 0},
    {"ZV-SP02", 0, 0},
    {"ZV-SP03", 0, 0},
    {"ZV-SP04", 0, 0},
    {"ZV-SP05", 0, 0},
    {"ZV-SP06", 0, 0},
    {"ZV-SP07", 0, 0},
    {"ZV-SP08", 0, 0},
    {"ZV-SP09", 0, 0},
    {"ZV-SP10", 0, 0},
    {"Simple Finisher", 0, 0},
    {"Staple Finisher", 0, 0},
    {"Simple Finisher with Punch Unit", 0, 0, kDevicePageOnly},
};
constexpr OutputCandidate kOut36[] = {
    {"ZV-OT01", 0, 0},
    {"Output Tray", 0, 0},
    {"Right Tray", 0, 0, kDevicePageOnly},
};
constexpr OutputCandidate kOut44[] = {
    {"ZV-MX01", 0, 0},
};

// The rows are not in ascending order, since 42 stands before 36, so a lookup must not rely on
// sorting such as a binary search. Counts are literals here too: 27 for kOut13 covers its 23 model
// names and four descriptive ones.
const OutputRow kOutputRows[] = {
    {2, kOut2, 2},
    {7, kOut7, 1},
    {8, kOut8, 8},
    {9, kOut9, 2},
    {10, kOut10, 3},
    {11, kOut11, 4},
    {12, kOut12, 1},
    {13, kOut13, 27},
    {14, kOut14, 20},
    {21, kOut21, 12},
    {24, kOut24, 1},
    {25, kOut25, 2},
    {26, kOut26, 1},
    {27, kOut27, 1},
    {31, kOut31, 13},
    {35, kOut31, 13},
    {42, kOut31, 13},
    {36, kOut36, 3},
    {44, kOut44, 1},
};
// Counts rows, not arrays: the 19 rows use 17 arrays because kOut31 serves three of them.
const size_t kOutputRowCount = sizeof(kOutputRows) / sizeof(kOutputRows[0]);

// Two small feeders that a larger feeder standing after them rules out.
const char* const kPairFirst[2] = {"ZV-PF100", "ZV-PF200"};
// The size is fixed at 2. A third name would not compile, while a missing one would leave a null
// pointer in its slot.
const char* const kPairSecond[2] = {"ZV-LC01", "ZV-LC02"};
// The Device page's pair: the feeders of ids 6806 and 6808, which the two
// tandem feeders (named nowhere else) standing after them rule out.
const char* const kPagePairFirst[2] = {"ZV-TT06", "ZV-TT08"};
// With no candidate row for these names, this array is the one place to change their spelling.
const char* const kPagePairSecond[2] = {"ZV-TT60", "ZV-TT80"};

}  // namespace zv::autoconfig::units
