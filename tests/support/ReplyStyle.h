#pragma once

#include <cstdlib>

#include "sim/Board.h"

namespace zanto::test {

// The simulated board answers "9" and "0" with the command letter; ZANTO_TEST_SEND_REPLY
// (letter, echo, zero, random) makes the rigs' boards answer another way the contract allows,
// so whole test programs run again against another board (tests/*/CMakeLists.txt).
inline void useReplyStyleFromEnvironment(sim::Board& board) {
    if (const char* style = std::getenv("ZANTO_TEST_SEND_REPLY"))
        sim::parseSendReply(style, board.faults().sendReply);
}

}  // namespace zanto::test
