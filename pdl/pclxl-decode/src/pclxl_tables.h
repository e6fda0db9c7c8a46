// The reader's own tables of the operators, attributes and data types that
// this driver's PCL XL streams use.
#pragma once

#include <cstdint>
#include <vector>

#include "pdl/pclxl_decode/pclxl_decoder.h"

namespace pxldec::tables {

// One attribute place of an operator row: its identifier, the data types it
// may take (a bit per type, see TypeBit) and whether it may be left out.
struct Slot {
  uint8_t id;
  uint32_t types;
  bool optional;
};

struct OperatorRow {
  uint8_t op;
  const char* name;
  bool carriesData;
  std::vector<std::vector<Slot>> alternatives;  // attribute lists, in order
};

uint32_t TypeBit(uint8_t tag);
bool IsWriterType(uint8_t tag);
const OperatorRow* FindOperator(uint8_t op);
bool MatchesRow(const OperatorRow& row, const std::vector<Attribute>& attrs);

}  // namespace pxldec::tables
