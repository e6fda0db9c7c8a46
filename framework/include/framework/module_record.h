// The 160-byte printer-data record that registers one installed module.
#pragma once

struct ModuleRecord;
