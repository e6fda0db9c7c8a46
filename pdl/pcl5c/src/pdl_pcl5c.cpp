#include "pdl/pcl5c/pdl_pcl5c.h"

CPdlPcl5C::CPdlPcl5C() : CPdlPcl5C(std::make_unique<CPcl5cPrinter>()) {}

CPdlPcl5C::CPdlPcl5C(std::unique_ptr<CPcl5cPrinter> pPrinter)
    : CPdlPcl5(kPdlIdPcl5c, *pPrinter), m_pPrinter(std::move(pPrinter)) {}

CPdlPcl5C::~CPdlPcl5C() = default;
