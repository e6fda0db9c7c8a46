// The PostScript job reader under the name the tests include.
#pragma once

#include "pdl/ps_decode/ps_job_reader.h"
