// A printer-data object of the tests whose printer-data values live in
// memory: read as the printer data reads them (a size query with a null or
// short buffer), set and deleted by the tests.
#pragma once

#include <string>

#include "printer_data_values_test_support.h"

class ValuesPrinterData : public mdtest::CValuesPrinterData {
 public:
  bool DeletePrinterRegData(LPCSTR name) override {
    values.erase(name);
    return true;
  }
};
