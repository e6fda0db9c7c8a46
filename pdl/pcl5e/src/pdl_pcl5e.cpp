#include "pdl/pcl5e/pdl_pcl5e.h"

CPdlPcl5e::CPdlPcl5e() : CPdlPcl5e(std::make_unique<CPcl5ePrinter>()) {}

CPdlPcl5e::CPdlPcl5e(std::unique_ptr<CPcl5ePrinter> pPrinter)
    : CPdlPcl5(kPdlIdPcl5e, *pPrinter), m_pPrinter(std::move(pPrinter)) {}

CPdlPcl5e::~CPdlPcl5e() = default;
