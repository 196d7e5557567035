// Strict number parsing for the script: the core's (fw/NumberText.h).
#pragma once

#include "fw/NumberText.h"

namespace fw::automation {
using fw::parseCount;
using fw::parseReal;
}  // namespace fw::automation
