/*
 * Describes which attributes each operator accepts, and gives the printable names of operators and
 * attributes. An operator has one or more alternatives, each an ordered list of slots that name an
 * attribute id and a mask of allowed value types. FindOperator turns a code into its row, and
 * MatchesRow then checks an attribute list against that row, using TypeBit to turn each type tag
 * into a mask bit. The tables are constant or built once on first use, and are not changed
 * afterwards.
 */
#include "pclxl_tables.h"

#include <array>

namespace pxldec::tables {

namespace {

// One bit for each value type, so that a slot can allow several: U16 | U32 accepts either width.
// The bits are private to the tables and differ from the stream's tags, which TypeBit translates.
enum : uint32_t {
  UB = 1u << 0,      // 0xC0 ubyte
  U16 = 1u << 1,     // 0xC1 uint16
  S16 = 1u << 2,     // 0xC3 sint16
  R32 = 1u << 3,     // 0xC5 real32
  UBA = 1u << 4,     // 0xC8 ubyte_array
  U16A = 1u << 5,    // 0xC9 uint16_array
  S16A = 1u << 6,    // 0xCB sint16_array
  U16XY = 1u << 7,   // 0xD1 uint16_xy
  U32XY = 1u << 8,   // 0xD2 uint32_xy
  S16XY = 1u << 9,   // 0xD3 sint16_xy
  R32XY = 1u << 10,  // 0xD5 real32_xy
  S16BOX = 1u << 11, // 0xE3 sint16_box
  U32 = 1u << 12,    // 0xC2 uint32
};

// The attribute must be present at this place in the list, with one of the given types.
constexpr Slot Req(uint8_t id, uint32_t types) { return Slot{id, types, false}; }
// The attribute may be left out, but if present it must still stand at this place and have an
// allowed type.
constexpr Slot Opt(uint8_t id, uint32_t types) { return Slot{id, types, true}; }

// For operators with a single form. One({}) gives one empty alternative, which accepts an operator
// without attributes; a row with no alternatives at all would accept nothing.
std::vector<std::vector<Slot>> One(std::initializer_list<Slot> slots) { return {std::vector<Slot>(slots)}; }

// BeginPage: orientation and source, one of the media forms (or none), an
// optional media type, then simplex or duplex with an optional side.
std::vector<std::vector<Slot>> BeginPageRows() {
  // The first, empty entry is the case where no medium is named. MediaSize appears twice because
  // it may be a single ubyte or a byte array.
  const std::vector<std::vector<Slot>> media = {
      {}, {Req(0x25, UB)}, {Req(0x25, UBA)}, {Req(0x2F, U16XY), Req(0x30, UB)}, {Req(0x30, UB)}};
  const std::vector<std::vector<Slot>> sides = {{Req(0x34, UB)}, {Req(0x35, UB), Opt(0x36, UB)}};
  std::vector<std::vector<Slot>> rows;
  // Every media form is combined with both side forms, which gives 5 x 2 = 10 alternatives.
  for (const auto& m : media) {
    for (const auto& s : sides) {
      std::vector<Slot> row = {Req(0x28, UB), Req(0x26, UB)};
      // The order of these insertions is the order the attributes must have in the stream, since
      // MatchesRow never looks back.
      row.insert(row.end(), m.begin(), m.end());
      row.push_back(Opt(0x27, UBA));
      row.insert(row.end(), s.begin(), s.end());
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

// Brush or pen source: colour, grey, none or a pattern (whose origin and
// destination size may be left out: the pattern is then laid from the page's
// origin at its own size).
std::vector<std::vector<Slot>> SourceRows(uint8_t nullId) {
  // The four forms exclude each other: no alternative allows, say, a grey together with a colour.
  // The null attribute is a parameter because brush and pen use different ids, 0x04 and 0x05.
  return {{Req(0x0B, UBA)},
          {Req(0x09, UB)},
          {Req(nullId, UB)},
          {Req(0x08, S16), Opt(0x0C, S16XY), Opt(0x0D, U16XY)}};
}

// Built on the first call and kept for the life of the program. FindOperator stores pointers to
// these rows, so the vector must not be changed after it is built.
const std::vector<OperatorRow>& Rows() {
  static const std::vector<OperatorRow> rows = {
      {0x41, "BeginSession", false, One({Req(0x86, UB), Req(0x89, U16XY), Req(0x8F, UB)})},
      {0x42, "EndSession", false, One({})},
      {0x43, "BeginPage", false, BeginPageRows()},
      {0x44, "EndPage", false, One({Opt(0x31, U16)})},
      {0x47, "Comment", false, One({Req(0x81, UBA)})},
      {0x48, "OpenDataSource", false, One({Req(0x88, UB), Req(0x82, UB)})},
      {0x49, "CloseDataSource", false, One({})},
      {0x4F, "BeginFontHeader", false, One({Req(0xA8, UBA), Req(0xA9, UB)})},
      {0x50, "ReadFontHeader", true, One({Req(0xA7, U16)})},
      {0x51, "EndFontHeader", false, One({})},
      {0x52, "BeginChar", false, One({Req(0xA8, UBA)})},
      // A character's data size is a uint16 or a uint32: characters larger
      // than 65535 bytes (large bitmap glyphs) need the second.
      {0x53, "ReadChar", true, One({Req(0xA2, U16), Req(0xA3, U16 | U32)})},
      {0x54, "EndChar", false, One({})},
      {0x55, "RemoveFont", false, One({Req(0xA8, UBA)})},
      {0x60, "PopGS", false, One({})},
      {0x61, "PushGS", false, One({})},
      {0x62, "SetClipReplace", false, One({Req(0x53, UB)})},
      {0x63, "SetBrushSource", false, SourceRows(0x04)},
      {0x64, "SetCharAngle", false, One({Req(0xA1, R32)})},
      {0x65, "SetCharScale", false, One({Req(0xA4, R32XY)})},
      {0x66, "SetCharShear", false, One({Req(0xA5, R32XY)})},
      {0x67, "SetClipIntersect", false, One({Req(0x53, UB)})},
      {0x68, "SetClipRectangle", false, One({Req(0x53, UB), Req(0x42, S16BOX)})},
      {0x69, "SetClipToPage", false, One({})},
      {0x6A, "SetColorSpace", false, {{Req(0x03, UB)}, {Req(0x03, UB), Req(0x02, UB), Req(0x06, UBA)}}},
      {0x6B, "SetCursor", false, One({Req(0x4C, S16XY | U32XY)})},
      {0x6E, "SetFillMode", false, One({Req(0x46, UB)})},
      {0x6F, "SetFont", false, One({Req(0xA8, UBA), Req(0xA6, R32), Req(0xAA, U16)})},
      {0x70, "SetLineDash", false, {{Req(0x4A, UBA | U16A), Req(0x43, U16)}, {Req(0x4E, UB)}}},
      {0x71, "SetLineCap", false, One({Req(0x47, UB)})},
      {0x72, "SetLineJoin", false, One({Req(0x48, UB)})},
      {0x73, "SetMiterLimit", false, One({Req(0x49, U16)})},
      {0x74, "SetPageDefaultCTM", false, One({})},
      {0x75, "SetPageOrigin", false, One({Req(0x2A, S16XY)})},
      {0x78, "SetPaintTxMode", false, One({Req(0x2D, UB)})},
      {0x79, "SetPenSource", false, SourceRows(0x05)},
      {0x7A, "SetPenWidth", false, One({Req(0x4B, UB | U16)})},
      {0x7B, "SetROP", false, One({Req(0x2C, UB)})},
      {0x7C, "SetSourceTxMode", false, One({Req(0x2D, UB)})},
      {0x7D, "SetCharBoldValue", false, One({Req(0xB1, R32)})},
      {0x7F, "SetClipMode", false, One({Req(0x54, UB)})},
      {0x84, "CloseSubPath", false, One({})},
      {0x85, "NewPath", false, One({})},
      {0x86, "PaintPath", false, One({})},
      {0x91, "ArcPath", false, One({Req(0x42, S16BOX), Req(0x4F, S16XY), Req(0x45, S16XY)})},
      {0x93, "BezierPath", false, One({Req(0x51, S16XY), Req(0x52, S16XY), Req(0x45, S16XY)})},
      {0x97, "ChordPath", false, One({Req(0x42, S16BOX), Req(0x4F, S16XY), Req(0x45, S16XY)})},
      {0x99, "EllipsePath", false, One({Req(0x42, S16BOX)})},
      // A line to one end point, or to the points of its embedded data.
      {0x9B, "LinePath", true, {{Req(0x45, S16XY)}, {Req(0x4D, U16), Req(0x50, UB)}}},
      {0x9D, "LineRelPath", true, {{Req(0x45, S16XY)}, {Req(0x4D, U16), Req(0x50, UB)}}},
      {0x9F, "PiePath", false, One({Req(0x42, S16BOX), Req(0x4F, S16XY), Req(0x45, S16XY)})},
      {0xA0, "Rectangle", false, One({Req(0x42, S16BOX)})},
      {0xA1, "RectanglePath", false, One({Req(0x42, S16BOX)})},
      {0xA8, "Text", false, One({Req(0xAB, UBA | U16A), Opt(0xAF, UBA | S16A), Opt(0xB0, UBA | S16A)})},
      {0xB0, "BeginImage", false,
       One({Req(0x62, UB), Req(0x64, UB), Req(0x6C, U16), Req(0x6B, U16), Req(0x67, U16XY)})},
      {0xB1, "ReadImage", true, One({Req(0x65, UB), Req(0x6D, U16), Req(0x63, U16)})},
      {0xB2, "EndImage", false, One({})},
      {0xB3, "BeginRastPattern", false,
       One({Req(0x62, UB), Req(0x64, UB), Req(0x6C, U16), Req(0x6B, U16), Req(0x67, U16XY), Req(0x69, S16),
            Req(0x68, UB)})},
      {0xB4, "ReadRastPattern", true, One({Req(0x65, UB), Req(0x6D, U16), Req(0x63, U16)})},
      {0xB5, "EndRastPattern", false, One({})},
      {0xBF, "PassThrough", true, One({})},
  };
  return rows;
}

// One attribute id with the name that listings print for it.
struct AttributeNameRow {
  uint8_t id;
  const char* name;
};

// Attribute ids are numbered apart from operators: 0x43 is DashOffset here but BeginPage in the
// operator table. The search takes the first match and doesn't depend on the order.
constexpr AttributeNameRow kAttributeNames[] = {
    {0x02, "PaletteDepth"},     {0x03, "ColorSpace"},         {0x04, "NullBrush"},
    {0x05, "NullPen"},          {0x06, "PaletteData"},        {0x08, "PatternSelectID"},
    {0x09, "GrayLevel"},        {0x0B, "RGBColor"},           {0x0C, "PatternOrigin"},
    {0x0D, "NewDestinationSize"}, {0x25, "MediaSize"},        {0x26, "MediaSource"},
    {0x27, "MediaType"},        {0x28, "Orientation"},        {0x2A, "PageOrigin"},
    {0x2C, "ROP3"},             {0x2D, "TxMode"},             {0x2F, "CustomMediaSize"},
    {0x30, "CustomMediaSizeUnits"}, {0x31, "PageCopies"},     {0x34, "SimplexPageMode"},
    {0x35, "DuplexPageMode"},   {0x36, "DuplexPageSide"},     {0x42, "BoundingBox"},
    {0x43, "DashOffset"},       {0x45, "EndPoint"},           {0x46, "FillMode"},
    {0x47, "LineCapStyle"},     {0x48, "LineJoinStyle"},      {0x49, "MiterLength"},
    {0x4A, "LineDashStyle"},    {0x4B, "PenWidth"},           {0x4C, "Point"},
    {0x4D, "NumberOfPoints"},   {0x4E, "SolidLine"},          {0x4F, "StartPoint"},
    {0x50, "PointType"},        {0x51, "ControlPoint1"},      {0x52, "ControlPoint2"},
    {0x53, "ClipRegion"},       {0x54, "ClipMode"},           {0x62, "ColorDepth"},
    {0x63, "BlockHeight"},      {0x64, "ColorMapping"},       {0x65, "CompressMode"},
    {0x67, "DestinationSize"},  {0x68, "PatternPersistence"}, {0x69, "PatternDefineID"},
    {0x6B, "SourceHeight"},     {0x6C, "SourceWidth"},        {0x6D, "StartLine"},
    {0x81, "CommentData"},      {0x82, "DataOrg"},            {0x86, "Measure"},
    {0x88, "SourceType"},       {0x89, "UnitsPerMeasure"},    {0x8F, "ErrorReport"},
    {0xA1, "CharAngle"},        {0xA2, "CharCode"},           {0xA3, "CharDataSize"},
    {0xA4, "CharScale"},        {0xA5, "CharShear"},          {0xA6, "CharSize"},
    {0xA7, "FontHeaderLength"}, {0xA8, "FontName"},           {0xA9, "FontFormat"},
    {0xAA, "SymbolSet"},        {0xAB, "TextData"},           {0xAF, "XSpacingData"},
    {0xB0, "YSpacingData"},     {0xB1, "CharBoldValue"},
};

}  // namespace

// Gives 0 for a tag outside the list. As 0 shares no bit with any mask, such a value fails every
// slot without a separate test.
uint32_t TypeBit(uint8_t tag) {
  switch (tag) {
    case 0xC0: return UB;
    case 0xC1: return U16;
    case 0xC2: return U32;
    case 0xC3: return S16;
    case 0xC5: return R32;
    case 0xC8: return UBA;
    case 0xC9: return U16A;
    case 0xCB: return S16A;
    case 0xD1: return U16XY;
    case 0xD2: return U32XY;
    case 0xD3: return S16XY;
    case 0xD5: return R32XY;
    case 0xE3: return S16BOX;
    default: return 0;
  }
}

// True for exactly those tags that some slot could allow, so a new case in TypeBit extends this
// test as well.
bool IsWriterType(uint8_t tag) { return TypeBit(tag) != 0; }

// The index has an entry for all 256 values of a byte, so no range check is needed. Codes without
// a row stay null, which callers must test for.
const OperatorRow* FindOperator(uint8_t op) {
  static const std::array<const OperatorRow*, 256> index = [] {
    std::array<const OperatorRow*, 256> a{};
    // Filled once from the table. If a code were listed twice, the later row would win.
    for (const OperatorRow& row : Rows()) a[row.op] = &row;
    return a;
  }();
  return index[op];
}

// Tries each alternative from the first attribute on and accepts the first that uses up the whole
// list. For Text, 0xAB then 0xB0 passes because the optional 0xAF is skipped; 0xAB, 0xB0, 0xAF
// fails because the 0xAF slot has gone by when that attribute comes up.
bool MatchesRow(const OperatorRow& row, const std::vector<Attribute>& attrs) {
  for (const auto& slots : row.alternatives) {
    size_t i = 0;
    bool ok = true;
    for (const Slot& slot : slots) {
      // Id and type must both fit. An optional attribute of the wrong type isn't consumed: its
      // slot is skipped, and the attribute then stands in the way of the slots after it or is left
      // over at the end.
      if (i < attrs.size() && attrs[i].id == slot.id && (TypeBit(attrs[i].type) & slot.types)) {
        ++i;
      } else if (!slot.optional) {
        ok = false;
        break;
      }
    }
    // Every attribute must have been taken by a slot; one that is unknown, repeated or out of
    // order leaves i short of the end.
    if (ok && i == attrs.size()) return true;
  }
  return false;
}

}  // namespace pxldec::tables

namespace pxldec {

// Null means that the code has no row in the operator table; Listing then prints the number. The
// name is a string literal, so the caller never frees it.
const char* OperatorName(uint8_t op) {
  const tables::OperatorRow* row = tables::FindOperator(op);
  return row ? row->name : nullptr;
}

// The id is compared at its full 16 bits against one-byte ids, so 0x103 finds nothing and isn't
// mistaken for 0x03.
const char* AttributeName(uint16_t id) {
  for (const auto& row : tables::kAttributeNames)
    if (row.id == id) return row.name;
  return nullptr;
}

}  // namespace pxldec
