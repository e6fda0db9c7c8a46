/*
 * Looks up PCL 5 escapes and HP-GL/2 mnemonics in two constant tables and answers with a row or a
 * short name. FindEscape and FindMnemonic scan their table from the top and hand back a pointer
 * into it, or null for a command that is not listed. CarriesData builds on FindEscape and adds a
 * looser rule for escapes outside the table. The tables never change, so calls may come in any
 * order and returned pointers hold as long as the program runs.
 */
#include "pcl5_tables.h"

#include <cstring>

namespace pcl5dec {

namespace {

// Each pair of group and terminator stands once, so the order of the rows does not change what a
// lookup finds. The flag decides how the stream is read on: ESC*b3W is followed by three bytes of
// raster data, not by text or commands. Terminators are compared as they are, so a lower-case one
// from a combined escape has to be raised before the lookup.
constexpr EscapeDef kEscapes[] = {
    // Job and page set-up.
    {"&l", 'X', "copies", false},
    {"&l", 'S', "simplex/duplex", false},
    {"&l", 'U', "left offset registration", false},
    {"&l", 'Z', "top offset registration", false},
    {"&l", 'G', "output bin", false},
    {"&l", 'M', "media type", false},
    {"&l", 'H', "paper source", false},
    {"&l", 'A', "page size", false},
    {"&l", 'O', "orientation", false},
    {"&l", 'E', "top margin", false},
    {"&l", 'F', "text length", false},
    {"&l", 'C', "vertical motion index", false},
    {"&a", 'G', "duplex page side", false},
    {"&a", 'P', "print direction", false},
    {"&a", 'L', "left margin", false},
    {"&a", 'M', "right margin", false},
    {"&u", 'D', "unit of measure", false},
    {"&k", 'H', "horizontal motion index", false},
    // Fonts.
    {"(s", 'P', "spacing", false},
    {"(s", 'V', "height", false},
    {"(s", 'H', "pitch", false},
    {"(s", 'S', "style", false},
    {"(s", 'B', "stroke weight", false},
    {"(s", 'T', "typeface", false},
    {"(s", 'W', "character data", true},
    {")s", 'W', "font header", true},
    {"(", 'X', "primary font by ID", false},
    {"(", '?', "symbol set", false},
    {"&c", 'T', "text path direction", false},
    {"&t", 'P', "text parsing method", false},
    {"*c", 'D', "font ID", false},
    {"*c", 'E', "character code", false},
    {"*c", 'F', "font control", false},
    // Raster graphics.
    {"*t", 'R', "raster resolution", false},
    {"*t", 'V', "destination raster height", false},
    {"*t", 'H', "destination raster width", false},
    {"*t", 'K', "scale algorithm", false},
    {"*t", 'J', "render algorithm", false},
    {"*r", 'F', "raster presentation", false},
    {"*r", 'T', "raster height", false},
    {"*r", 'S', "raster width", false},
    {"*r", 'A', "start raster graphics", false},
    {"*r", 'B', "end raster graphics", false},
    {"*r", 'C', "end raster graphics", false},
    {"*r", 'U', "simple colour", false},
    {"*b", 'M', "compression method", false},
    {"*b", 'W', "transfer raster row", true},
    {"*b", 'V', "transfer raster plane", true},
    {"*b", 'Y', "raster y offset", false},
    // Print model, patterns and rectangles.
    {"*v", 'T', "pattern type", false},
    {"*v", 'N', "source transparency", false},
    {"*v", 'O', "pattern transparency", false},
    {"*l", 'O', "logical operation", false},
    {"*l", 'R', "pixel placement", false},
    {"*c", 'A', "rectangle width", false},
    {"*c", 'B', "rectangle height", false},
    {"*c", 'H', "rectangle width (decipoints)", false},
    {"*c", 'V', "rectangle height (decipoints)", false},
    {"*c", 'P', "fill rectangle", false},
    {"*c", 'G', "pattern id", false},
    {"*c", 'Q', "pattern control", false},
    {"*c", 'W', "user-defined pattern", true},
    {"*p", 'X', "cursor x", false},
    {"*p", 'Y', "cursor y", false},
    {"*p", 'R', "pattern reference point", false},
    // Picture frame.
    {"*c", 'K', "HP-GL/2 plot width", false},
    {"*c", 'L', "HP-GL/2 plot height", false},
    {"*c", 'X', "picture frame width", false},
    {"*c", 'Y', "picture frame height", false},
    {"*c", 'T', "picture frame anchor", false},
    // Colour.
    {"*v", 'W', "configure image data", true},
    {"*v", 'A', "colour component 1", false},
    {"*v", 'B', "colour component 2", false},
    {"*v", 'C', "colour component 3", false},
    {"*v", 'I', "assign colour index", false},
    {"*v", 'S', "foreground colour", false},
    {"*o", 'W', "driver configuration", true},
    {"&p", 'I', "palette control ID", false},
    {"&p", 'C', "palette control", false},
    {"&p", 'S', "select palette", false},
    {"&p", 'X', "transparent print data", true},
    {"*p", 'P', "push/pop palette", false},
    {"&b", 'M', "monochrome print mode", false},
    // Context.
    {"%", 'B', "enter HP-GL/2", false},
    {"%", 'A', "enter PCL", false},
};

// A maximum of 0 marks a mnemonic without parameters, as EP, SS and SA. Single values are counted,
// not pairs: the 14 of SD is seven pairs of kind and value.
constexpr MnemonicDef kMnemonics[] = {
    {"IN", "initialize", 1},
    {"SC", "scale", 7},
    {"IP", "input P1 and P2", 4},
    {"IR", "input relative P1 and P2", 4},
    {"IW", "input window", 4},
    {"PA", "plot absolute", -1},
    {"PR", "plot relative", -1},
    {"PD", "pen down", -1},
    {"PU", "pen up", -1},
    {"PE", "polyline encoded", -1},
    {"BZ", "Bezier absolute", -1},
    {"BR", "Bezier relative", -1},
    {"CI", "circle", 2},
    {"WG", "fill wedge", 4},
    {"EW", "edge wedge", 4},
    {"AA", "arc absolute", 4},
    {"AR", "arc relative", 4},
    {"PM", "polygon mode", 1},
    {"FP", "fill polygon", 1},
    {"EP", "edge polygon", 0},
    {"RA", "fill rectangle absolute", 2},
    {"RR", "fill rectangle relative", 2},
    {"EA", "edge rectangle absolute", 2},
    {"ER", "edge rectangle relative", 2},
    {"WU", "pen width unit", 1},
    {"PW", "pen width", 2},
    {"LT", "line type", 3},
    {"UL", "user-defined line type", 21},
    {"LA", "line attributes", 6},
    {"FT", "fill type", 3},
    {"SV", "screened vectors", 2},
    {"TR", "transparency mode", 1},
    {"MC", "merge control", 2},
    {"PC", "pen colour", 4},
    {"NP", "number of pens", 1},
    {"SP", "select pen", 1},
    {"SD", "standard font definition", 14},
    {"SI", "absolute character size", 2},
    {"SS", "select standard font", 0},
    {"DI", "absolute direction", 2},
    {"DT", "define label terminator", 2},
    {"LB", "label", -1},
    {"CF", "character fill mode", 2},
    {"AC", "anchor corner", 2},
    {"CR", "colour range", 6},
    {"LO", "label origin", 1},
    {"SA", "select alternate font", 0},
    {"DV", "direction vertical", 2},
    {"ES", "extra space", 2},
    {"CP", "character plot", 2},
};

}  // namespace

// ESC(8U arrives as group "(" and 'U', which has no row of its own, and so matches the '?' row.
// 'X' is kept out of that match because ESC(3X picks a font by ID and has its own row. The group
// must match whole, so "(s" does not fall into the rows of "(".
const EscapeDef* FindEscape(const std::string& group, char terminator) {
  for (const EscapeDef& d : kEscapes)
    if (group == d.group && (d.terminator == terminator || (d.terminator == '?' && terminator != 'X'))) return &d;
  return nullptr;
}

bool CarriesData(const std::string& group, char terminator) {
  // A listed row decides alone, true or false. That is how *b with 'V' counts as data though it is
  // not a W, and how "(" with 'W' comes out false through the '?' row.
  if (const EscapeDef* d = FindEscape(group, terminator)) return d->data;
  // Only unlisted escapes get here. ESC(f10W has no row for "(f", yet its ten bytes must be taken
  // as data or they would be read as commands.
  return terminator == 'W' || (group == "&p" && terminator == 'X');
}

// The match is exact, so "pd" or a mnemonic with its parameters still attached gives null.
const MnemonicDef* FindMnemonic(const std::string& mnemonic) {
  for (const MnemonicDef& d : kMnemonics)
    if (mnemonic == d.mnemonic) return &d;
  return nullptr;
}

// Null doubles as the test for whether the character after ESC forms one of these escapes. The
// names are literals, so the caller frees nothing.
const char* TwoCharName(char c) {
  switch (c) {
    case 'E': return "reset";
    case '9': return "clear horizontal margins";
    case 'Y': return "display functions on";
    case 'Z': return "display functions off";
    case '=': return "half line feed";
    default: return nullptr;
  }
}

}  // namespace pcl5dec
