// The modal-dialog script of the PDL settings dialogs' tests.
#pragma once

#include <gtest/gtest.h>

#include "modal_script.h"

namespace pdltest {

using ModalScript = zvtest::ModalScript;

}  // namespace pdltest
