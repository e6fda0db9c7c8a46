// The support record of the printer's environment and settings.
#pragma once

struct SystemReport;
