// The memo's access-size notice after a chip command: only for a chip larger than the size the
// notice names (4096 bytes on firmware 5, 256 below), for block and byte commands alike.
#include <gtest/gtest.h>

#include <string>

#include "support/BoardRig.h"

namespace zanto::test {
namespace {

TEST(AccessNotice, OnlyForAChipLargerThanTheNamedSize) {
    struct Case {
        const char* chip;
        const char* firmware;
        const char* notice;  // the part of the notice that names the size; empty: no notice
    };
    const Case cases[] = {
        {"24C02", "5.00", ""},
        {"24C32", "5.00", ""},
        {"24C64", "5.00", "[AllRead]=４０９６バイト"},
        {"24C02", "4.10", ""},
        {"24C04", "4.10", "[AllRead]=２５６バイト"},
        {"93C46", "5.00", ""},
        {"93C66", "4.10", "[AllRead]=２５６バイト"},
    };
    for (const Case& c : cases) {
        for (const bool block : {true, false}) {
            SCOPED_TRACE(std::string(c.chip) + " " + c.firmware + (block ? " block" : " byte"));
            EitherRig rig = MakeEitherRig(c.chip, c.firmware);
            rig.rig->host.memo = "before";
            if (block) {
                rig.commands->blockRead();
            } else {
                rig.commands->byteRead();
            }
            ASSERT_EQ(rig.rig->link.ErrFlag, 0) << rig.rig->host.panels[1];
            const std::string& memo = rig.rig->host.memo;
            if (*c.notice == '\0') {
                EXPECT_EQ(memo, "");
            } else {
                EXPECT_NE(memo.find(c.notice), std::string::npos) << memo;
                EXPECT_NE(memo.find("[ByteRead],[ByteWrite]は制限がありません。"),
                          std::string::npos);
            }
        }
    }
}

}  // namespace
}  // namespace zanto::test
