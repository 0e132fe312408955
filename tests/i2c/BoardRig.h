#pragma once

#include <string>
#include <vector>

#include "support/BoardRig.h"
#include "support/Files.h"

namespace zanto::test {

// The whole 24Cxx path over the in-process simulated board.
using BoardRig = BoardRig24;

// Consecutive repeats folded into one: the sequence of texts a user saw change.
inline std::vector<std::string> changes(const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    for (const auto& t : texts)
        if (out.empty() || out.back() != t) out.push_back(t);
    return out;
}

}  // namespace zanto::test
