#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/FakeClock.h"
#include "support/FakePort.h"
#include "support/RecordingHost.h"

namespace zanto::test {

// The memo texts of the connection check: the block range limit with bus commands (A: 4096
// bytes) and without (B: 256 bytes), and the note that byte access has none.
inline const std::string kNoticeA =
    "パフォーマンスの関係で、アクセスサイズを[AllRead]=４０９６バイト,[AllWrite]="
    "４０９６バイトに制限"
    "しています。";
inline const std::string kNoticeB =
    "パフォーマンスの関係で、アクセスサイズを[AllRead]=２５６バイト,[AllWrite]="
    "２５６バイトに制限して"
    "います。";
inline const std::string kNoticeC = "[ByteRead],[ByteWrite]は制限がありません。";

// The shared fake port, open from the start, its waits moving the test's fake clock.
class ScriptedPort final : public FakePort {
public:
    explicit ScriptedPort(FakeClock& clock) : FakePort(&clock) { opened = true; }
};

inline std::vector<std::uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

}  // namespace zanto::test
