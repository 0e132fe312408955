#pragma once

// The family interface the chip commands dispatch to lives with the shared transfers.
#include "transfer/ChipAccess.h"
