#include "commands/ChipCommands.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/Host.h"
#include "buffer/DeviceState.h"
#include "link/Link.h"

namespace zanto {

ChipAccess* ChipCommands::family() {
    switch (m_state.DevFamily) {
        case 2:
            return m_i2c;
        case 3:
            return m_microwire;
        default:
            return nullptr;
    }
}

void ChipCommands::BusyBegin() {
    m_busy = true;
    m_cancelled = false;
    m_host.setBusy(true);
    m_host.setPanel(1, "");
    m_host.setPanel(2, "");
    m_link.ErrFlag = 0;
}

void ChipCommands::BusyEnd() {
    m_host.setBusy(false);
    if (m_link.port().isOpen()) m_link.port().close();
    m_busy = false;
}

template <typename Body>
void ChipCommands::run(Body body) {
    if (m_busy) return;
    BusyBegin();
    body(family());
    BusyEnd();
}

void ChipCommands::blockRead() {
    run([this](ChipAccess* access) {
        m_host.setPanel(1, "読み出し中.....");
        // The read goes into a fresh buffer; the one the grid shows is kept until the read
        // succeeds, so that grid and buffer never disagree after a failure.
        std::vector<std::uint8_t> previous = std::move(m_state.DataBuf);
        m_state.resetBuffer();
        if (access != nullptr) access->readAll();
        if (m_link.ErrFlag == 0) {
            m_host.gridFill();
        } else if (m_state.MemSize >= 0 && m_state.MemSize < 31 &&
                   previous.size() == (std::size_t{1} << m_state.MemSize)) {
            // Only when the device is still the one that buffer belonged to.
            m_state.DataBuf = std::move(previous);
        }
    });
}

void ChipCommands::byteRead() {
    run([](ChipAccess* access) {
        if (access != nullptr) access->readSingle();
    });
}

void ChipCommands::blockWrite() {
    run([this](ChipAccess* access) {
        m_host.setPanel(1, "書き込み中.....");
        if (access != nullptr) access->writeAll();
        m_host.refreshModifyPanel();
    });
}

void ChipCommands::byteWrite() {
    run([](ChipAccess* access) {
        if (access != nullptr) access->writeSingle();
    });
}

namespace {

// Reads the chip's access range through the family's block read, leaving DataBuf as it was.
// Empty when the read failed.
std::vector<std::uint8_t> readBack(ChipAccess* access, DeviceState& state, Link& link) {
    std::vector<std::uint8_t> kept = state.DataBuf;
    state.resetBuffer();
    if (access != nullptr) access->readAll();
    std::vector<std::uint8_t> chip = std::move(state.DataBuf);
    state.DataBuf = std::move(kept);
    if (access == nullptr || link.ErrFlag != 0) return {};
    return chip;
}

std::int32_t rangeBytes(const DeviceState& state) {
    const std::int32_t n = std::min(state.MemSize, state.AccessSize);
    return n >= 0 && n <= 30 ? std::int32_t{1} << n : 0;
}

std::string hexAddress(std::int32_t a) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(a));
    return text;
}

}  // namespace

void ChipCommands::verify() {
    run([this](ChipAccess* access) {
        m_state.clearVerify();
        const std::vector<std::uint8_t> chip = readBack(access, m_state, m_link);
        if (chip.empty()) {
            m_link.ErrFlag = 1;
            m_host.setPanel(1, "ベリファイできません。読み出しに失敗しました。");
            return;
        }
        const std::int32_t bytes = rangeBytes(m_state);
        for (std::int32_t a = 0; a < bytes && static_cast<std::size_t>(a) < chip.size() &&
                                 static_cast<std::size_t>(a) < m_state.DataBuf.size();
             ++a) {
            const auto i = static_cast<std::size_t>(a);
            if (chip[i] != m_state.DataBuf[i])
                m_state.VerifyMismatches.push_back({a, m_state.DataBuf[i], chip[i]});
        }
        if (m_state.VerifyMismatches.empty()) {
            m_host.setPanel(1, "ベリファイ完了。一致しました。");
            return;
        }
        m_link.ErrFlag = 1;
        m_host.setPanel(1, "ベリファイエラー。" + std::to_string(m_state.VerifyMismatches.size()) +
                               " バイトが一致しません (最初は " +
                               hexAddress(m_state.VerifyMismatches.front().address) + ")。");
    });
}

void ChipCommands::erase() {
    run([this](ChipAccess* access) {
        if (access == nullptr) return;
        std::vector<std::uint8_t> kept = m_state.DataBuf;
        std::fill(m_state.DataBuf.begin(), m_state.DataBuf.end(), 0xFF);
        access->writeAll();
        m_state.DataBuf = std::move(kept);
    });
}

void ChipCommands::blankCheck() {
    run([this](ChipAccess* access) {
        const std::vector<std::uint8_t> chip = readBack(access, m_state, m_link);
        if (chip.empty()) {
            m_link.ErrFlag = 1;
            return;
        }
        const std::int32_t bytes = rangeBytes(m_state);
        for (std::int32_t a = 0; a < bytes && static_cast<std::size_t>(a) < chip.size(); ++a) {
            if (chip[static_cast<std::size_t>(a)] != 0xFF) {
                m_link.ErrFlag = 1;
                m_host.setPanel(1, "ブランクではありません (最初は " + hexAddress(a) + ")。");
                return;
            }
        }
        m_host.setPanel(1, "ブランクチェック完了。すべて 0xFF です。");
    });
}

}  // namespace zanto
