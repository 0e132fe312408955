#pragma once

// The HEX builder and byte generator live in the shared test support.
#include "support/Files.h"
#include "support/Images.h"
