#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>

#include "ui/TransferEstimate.h"

namespace zanto {
namespace {

// A transfer whose reports come in steps of `step` bytes, each taking `stepSeconds`, after
// `setup` seconds without any report (port open, connection check).
struct Paced {
    double setup;
    std::int64_t total;
    std::int64_t step;
    double stepSeconds;

    double finish() const {
        return setup + static_cast<double>((total + step - 1) / step) * stepSeconds;
    }
};

TEST(TransferEstimate, TimeLeftWithinAFifthOnceATenthIsDone) {
    const Paced cases[] = {
        {0.0, 256, 1, 0.0115},     // a byte read at a time
        {1.2, 8192, 32, 0.071},    // page writes after a slow start
        {0.3, 131072, 256, 0.28},  // a large chip
        {5.0, 128, 16, 0.02},      // set-up longer than the whole transfer
    };
    for (const Paced& p : cases) {
        TransferEstimate estimate;
        estimate.start(10.0);
        double now = 10.0 + p.setup;
        std::int64_t done = 0;
        estimate.update(now, 0, p.total);
        bool checked = false;
        while (done < p.total) {
            now += p.stepSeconds;
            done = std::min(p.total, done + p.step);
            estimate.update(now, done, p.total);
            if (done * 10 >= p.total) {
                const std::optional<double> left = estimate.remaining(now);
                ASSERT_TRUE(left.has_value()) << p.total;
                const double truth = 10.0 + p.finish() - now;
                EXPECT_NEAR(*left, truth, 0.2 * truth + 1e-9) << p.total << " at " << done;
                checked = true;
            }
        }
        EXPECT_TRUE(checked);
        EXPECT_EQ(estimate.remaining(now), 0.0);
        EXPECT_NEAR(estimate.elapsed(now), p.finish(), 1e-9);
    }
}

TEST(TransferEstimate, NoEstimateBeforeBytesMoveOverTime) {
    TransferEstimate estimate;
    EXPECT_FALSE(estimate.remaining(0).has_value());
    estimate.start(1.0);
    EXPECT_FALSE(estimate.remaining(1.0).has_value());
    estimate.update(2.0, 0, 100);
    EXPECT_FALSE(estimate.remaining(2.5).has_value());
    // Bytes without time (reports in one instant) give no rate either.
    estimate.update(2.0, 10, 100);
    EXPECT_FALSE(estimate.remaining(2.0).has_value());
    estimate.update(3.0, 20, 100);
    ASSERT_TRUE(estimate.remaining(3.0).has_value());
    EXPECT_NEAR(*estimate.remaining(3.0), 80 * 1.0 / 20, 1e-9);
}

TEST(TransferEstimate, CountsDownBetweenReports) {
    TransferEstimate estimate;
    estimate.start(0);
    estimate.update(0, 0, 100);
    estimate.update(10, 50, 100);
    EXPECT_NEAR(*estimate.remaining(10), 10, 1e-9);
    EXPECT_NEAR(*estimate.remaining(14), 6, 1e-9);
    EXPECT_EQ(*estimate.remaining(30), 0);
}

TEST(TransferEstimate, ANewPhaseMeasuresAgain) {
    TransferEstimate estimate;
    estimate.start(0);
    estimate.update(0, 0, 1000);
    estimate.update(10, 1000, 1000);  // a write: 100 bytes a second
    // The verify after it reads five times as fast; its count starts again at 0.
    estimate.update(10, 0, 1000);
    EXPECT_FALSE(estimate.remaining(10).has_value());
    estimate.update(11, 500, 1000);
    EXPECT_NEAR(*estimate.remaining(11), 1, 1e-9);
    // A new total with a count that does not go back is a new measurement as well.
    estimate.update(12, 600, 3000);
    EXPECT_FALSE(estimate.remaining(12).has_value());
    estimate.update(13, 1000, 3000);
    EXPECT_NEAR(*estimate.remaining(13), 2000 / 400.0, 1e-9);
    EXPECT_NEAR(estimate.elapsed(13), 13, 1e-9);
}

// A write of 1000 bytes at 100 a second, 10 line bytes each (1 ms a line byte), then the
// read-back of the same 1000 bytes at 3 line bytes each: 10 s and 3 s.
TEST(TransferEstimate, APlanCoversTheWriteAndTheReadBackAfterIt) {
    TransferEstimate estimate;
    estimate.start(0);
    estimate.plan(1000, 1000, 3.0);
    estimate.update(1, 0, 1000, 0);
    EXPECT_FALSE(estimate.remaining(1).has_value()) << "no rate yet";
    estimate.update(2, 100, 1000, 1000);
    ASSERT_TRUE(estimate.remaining(2).has_value());
    EXPECT_NEAR(*estimate.remaining(2), 9 + 3, 1e-9);
    EXPECT_NEAR(estimate.fraction(), 1.0 / 13, 1e-9);
    estimate.update(11, 1000, 1000, 10000);
    EXPECT_NEAR(*estimate.remaining(11), 3, 1e-9);
    EXPECT_NEAR(estimate.fraction(), 10.0 / 13, 1e-9);
    // The read: reckoned from the write's line rate until it has a rate of its own.
    estimate.update(11, 0, 1000, 10000);
    EXPECT_NEAR(*estimate.remaining(11), 3, 1e-9);
    estimate.update(12, 500, 1000, 11500);
    EXPECT_NEAR(*estimate.remaining(12), 1, 1e-9) << "the read's own rate: 500 bytes a second";
    estimate.update(13, 1000, 1000, 13000);
    EXPECT_EQ(*estimate.remaining(13), 0.0);
    EXPECT_EQ(estimate.fraction(), 1.0);
}

TEST(TransferEstimate, StartForgetsTheLastTransfer) {
    TransferEstimate estimate;
    estimate.start(0);
    estimate.update(1, 50, 100);
    estimate.update(2, 100, 100);
    estimate.start(5);
    EXPECT_EQ(estimate.done(), 0);
    EXPECT_FALSE(estimate.remaining(5).has_value());
    EXPECT_NEAR(estimate.elapsed(7), 2, 1e-9);
}

TEST(TransferEstimate, Texts) {
    struct Case {
        double seconds;
        const char* duration;
    };
    const Case cases[] = {
        {0, "0秒"},          {0.4, "0秒"},        {44.6, "45秒"},  {59.4, "59秒"},
        {60, "1分00秒"},     {80, "1分20秒"},     {65, "1分05秒"}, {3599, "59分59秒"},
        {3600, "1時間00分"}, {7530, "2時間05分"}, {-3, "0秒"},     {100000, "27時間46分"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(durationText(c.seconds).toStdString(), c.duration) << c.seconds;
    EXPECT_EQ(remainingText(79.2).toStdString(), "残り 1分20秒");
    EXPECT_EQ(remainingText(0.0).toStdString(), "残り 0秒");
    EXPECT_EQ(remainingText(0.01).toStdString(), "残り 1秒");
    EXPECT_EQ(remainingText(std::nullopt).toStdString(), "残り --");
    EXPECT_EQ(elapsedText(80.9).toStdString(), "経過 1分20秒");
}

}  // namespace
}  // namespace zanto
