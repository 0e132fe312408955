#include "buffer/EditHistory.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace zanto {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A buffer and its history, with every state the buffer went through kept aside.
struct Editor {
    explicit Editor(std::size_t size) : buffer(size, 0xFF) { states.push_back(buffer); }

    void setBytes(std::size_t at, const Bytes& values, int mergeKey = 0) {
        const Bytes before(buffer.begin() + static_cast<std::ptrdiff_t>(at),
                           buffer.begin() + static_cast<std::ptrdiff_t>(at + values.size()));
        std::copy(values.begin(), values.end(), buffer.begin() + static_cast<std::ptrdiff_t>(at));
        history.recordBytes(at, before, values, "edit", mergeKey);
    }
    void replaceAll(const Bytes& image) {
        const Bytes before = buffer;
        buffer = image;
        history.recordImages(before, buffer, "load");
    }

    Bytes buffer;
    EditHistory history;
    std::vector<Bytes> states;
};

TEST(EditHistory, UndoAndRedoWalkThroughEveryState) {
    std::mt19937 rng(4);
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        Editor e(256);
        // Mixed steps: single bytes, runs (a paste, a fill), whole images (a load, a read).
        for (int step = 0; step < 30; ++step) {
            switch (rng() % 3) {
                case 0:
                    e.setBytes(rng() % 256, {static_cast<std::uint8_t>(rng())});
                    break;
                case 1: {
                    const std::size_t len = 1 + rng() % 40;
                    const std::size_t at = rng() % (256 - len);
                    Bytes run(len);
                    for (auto& b : run)
                        b = static_cast<std::uint8_t>(rng());
                    e.setBytes(at, run);
                    break;
                }
                default: {
                    Bytes image(256);
                    for (auto& b : image)
                        b = static_cast<std::uint8_t>(rng() % 3);
                    e.replaceAll(image);
                    break;
                }
            }
            // A step that changed nothing is no step.
            if (e.buffer != e.states.back()) e.states.push_back(e.buffer);
            ASSERT_EQ(e.history.stepCount(), e.states.size() - 1);
        }
        // All the way back, checking each state, then all the way forward again.
        for (std::size_t k = e.states.size() - 1; k > 0; --k) {
            ASSERT_TRUE(e.history.undo(e.buffer));
            ASSERT_EQ(e.buffer, e.states[k - 1]) << "after undo to state " << k - 1;
        }
        EXPECT_FALSE(e.history.canUndo());
        EXPECT_FALSE(e.history.undo(e.buffer));
        for (std::size_t k = 1; k < e.states.size(); ++k) {
            ASSERT_TRUE(e.history.redo(e.buffer));
            ASSERT_EQ(e.buffer, e.states[k]) << "after redo to state " << k;
        }
        EXPECT_FALSE(e.history.canRedo());
    }
}

TEST(EditHistory, UndoReportsTheAddressesItChanged) {
    Editor e(64);
    e.setBytes(10, {1, 2, 3});
    Bytes image = e.buffer;
    image[5] = 0;
    image[40] = 0;
    e.replaceAll(image);
    const auto whole = e.history.undo(e.buffer);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->first, 5u);
    EXPECT_EQ(whole->last, 40u);
    const auto run = e.history.undo(e.buffer);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->first, 10u);
    EXPECT_EQ(run->last, 12u);
}

TEST(EditHistory, ANewEditAfterUndoDropsTheRedo) {
    Editor e(16);
    e.setBytes(0, {1});
    e.setBytes(1, {2});
    e.history.undo(e.buffer);
    e.setBytes(2, {3});
    EXPECT_FALSE(e.history.canRedo());
    EXPECT_EQ(e.history.stepCount(), 2u);
    e.history.undo(e.buffer);
    e.history.undo(e.buffer);
    EXPECT_EQ(e.buffer, Bytes(16, 0xFF));
}

TEST(EditHistory, KeystrokesOfOneValueMergeIntoOneStep) {
    Editor e(16);
    e.setBytes(3, {0x07}, 1);  // "7" typed over the selected value
    e.setBytes(3, {0x7F}, 1);  // then "F"
    EXPECT_EQ(e.history.stepCount(), 1u);
    e.setBytes(4, {0x01}, 1);  // another address: a step of its own
    e.setBytes(4, {0x02}, 2);  // another control
    EXPECT_EQ(e.history.stepCount(), 3u);
    e.history.breakMerge();  // the cell moved away and back
    e.setBytes(4, {0x03}, 2);
    EXPECT_EQ(e.history.stepCount(), 4u);
    e.history.undo(e.buffer);
    e.history.undo(e.buffer);
    e.history.undo(e.buffer);
    EXPECT_EQ(e.buffer[3], 0x7F);
    e.history.undo(e.buffer);
    EXPECT_EQ(e.buffer[3], 0xFF);
    // Typed back to where it started: no step is left.
    Editor f(16);
    f.setBytes(0, {0x12}, 1);
    f.setBytes(0, {0xFF}, 1);
    EXPECT_EQ(f.history.stepCount(), 0u);
    EXPECT_TRUE(f.history.isClean());
}

TEST(EditHistory, CleanFollowsUndoAndRedoBackToTheSavedState) {
    Editor e(16);
    EXPECT_TRUE(e.history.isClean());
    e.setBytes(0, {1});
    EXPECT_FALSE(e.history.isClean());
    e.history.markClean();  // saved
    e.setBytes(1, {2}, 1);
    e.setBytes(1, {3}, 1);  // no merge across the save: still one step after it
    EXPECT_FALSE(e.history.isClean());
    e.history.undo(e.buffer);
    EXPECT_TRUE(e.history.isClean());
    e.history.undo(e.buffer);
    EXPECT_FALSE(e.history.isClean());
    e.history.redo(e.buffer);
    EXPECT_TRUE(e.history.isClean());
    // Undone past the save and edited: the saved state cannot come back.
    e.history.undo(e.buffer);
    e.setBytes(5, {9});
    e.history.undo(e.buffer);
    EXPECT_FALSE(e.history.isClean());
    // Clearing ends the history with the buffer as it is.
    e.history.clear();
    EXPECT_TRUE(e.history.isClean());
    EXPECT_FALSE(e.history.canUndo());
}

TEST(EditHistory, OldestStepsGoPastTheLimit) {
    EditHistory h(100);  // bytes before and after together
    Bytes buffer(64, 0xFF);
    for (int k = 0; k < 5; ++k) {
        const Bytes before(buffer.begin(), buffer.begin() + 20);
        std::fill(buffer.begin(), buffer.begin() + 20, static_cast<std::uint8_t>(k));
        h.recordBytes(0, before, Bytes(buffer.begin(), buffer.begin() + 20), "fill");
    }
    EXPECT_EQ(h.stepCount(), 2u);
    EXPECT_LE(h.bytesKept(), 100u);
    EXPECT_FALSE(h.isClean());
    h.undo(buffer);
    h.undo(buffer);
    EXPECT_FALSE(h.canUndo());
    EXPECT_EQ(buffer[0], 2);    // the state before the two steps kept
    EXPECT_FALSE(h.isClean());  // the clean state was among the dropped
    // One step bigger than the limit is still kept, alone.
    EditHistory tiny(4);
    Bytes big(64, 0xFF);
    tiny.recordImages(Bytes(64, 0xFF), Bytes(64, 0), "load");
    EXPECT_EQ(tiny.stepCount(), 1u);
    EXPECT_TRUE(tiny.undo(big));
}

TEST(EditHistory, AStepThatNoLongerFitsTheBufferEndsTheHistory) {
    Editor e(64);
    e.setBytes(60, {1, 2, 3, 4});
    Bytes smaller(16, 0);
    EXPECT_FALSE(e.history.undo(smaller));
    EXPECT_EQ(smaller, Bytes(16, 0));
    EXPECT_FALSE(e.history.canUndo());
    EXPECT_FALSE(e.history.canRedo());
}

}  // namespace
}  // namespace zanto
