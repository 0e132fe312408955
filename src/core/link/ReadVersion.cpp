#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/Settings.h"
#include "app/SettingsStore.h"
#include "link/Link.h"
#include "link/Protocol.h"
#include "link/ReplyTimer.h"

namespace zanto {

namespace {

// The identification reply is complete once this many bytes are waiting.
constexpr std::size_t kReplyBytes = 17;
// Of the reply only this many characters are kept.
constexpr std::size_t kReplyChars = 15;
// After the reply the line counts as quiet once nothing arrived for this long.
constexpr int kQuietMs = 10;

const char* const kToken = "MOXTEL";
const char* const kNotConnected = " : ライター未接続";
const char* const kCheckError = "プログラマ接続確認エラー。";
const char* const kPortUnusable = "指定した通信ポートは使用できませんでした。";
const char* const kNoticeA =
    "パフォーマンスの関係で、アクセスサイズを[AllRead]=４０９６バイト,[AllWrite]=４０９６バイトに"
    "制限しています。";
const char* const kNoticeB =
    "パフォーマンスの関係で、アクセスサイズを[AllRead]=２５６バイト,[AllWrite]=２５６バイトに"
    "制限しています。";
const char* const kNoticeC = "[ByteRead],[ByteWrite]は制限がありません。";
// The sizes notices A and B name.
constexpr std::size_t kNoticeABytes = 4096;
constexpr std::size_t kNoticeBBytes = 256;

// Characters 12..15 of the reply as a version number: digits with at most one decimal point,
// blanks around them allowed. Anything else is no version at all.
std::optional<float> versionOf(const std::string& field) {
    std::size_t b = field.find_first_not_of(' ');
    std::size_t e = field.find_last_not_of(' ');
    if (b == std::string::npos) return std::nullopt;
    bool point = false;
    int digits = 0;
    for (std::size_t i = b; i <= e; ++i) {
        char c = field[i];
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            ++digits;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0) return std::nullopt;
    // from_chars, unlike strtof, does not follow the locale's decimal separator.
    std::string text = field.substr(b, e - b + 1);
    if (text.front() == '.') text.insert(0, "0");
    float value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

// The reply as text. Bytes outside printable ASCII become '?', so the status bar and a terminal
// never receive control characters or broken UTF-8 from the line.
std::string replyText(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size() && i < kReplyChars; ++i) {
        std::uint8_t c = bytes[i];
        text.push_back(c >= 0x20 && c <= 0x7E ? static_cast<char>(c) : '?');
    }
    return text;
}

}  // namespace

void Read_Version(Link& link, SettingsStore& settings, std::optional<std::size_t> chipBytes) {
    SerialPort& port = link.port();
    Host& host = link.host();
    Clock& clock = link.clock();

    // Replies still outstanding from a fast transfer are matched before the port is let go.
    link.resetWindow();
    link.ErrFlag = 0;
    if (port.isOpen()) port.close();

    // The port list holds "1".."20"; a hand-edited index outside it selects its first line.
    const Settings stored(settings);
    int comNo = stored.comNo();
    if (comNo < 0 || comNo > 19) comNo = 0;
    std::string n = host.portListText(comNo);
    if (n.empty()) n = std::to_string(comNo + 1);
    const std::string notConnected = "COM" + n + kNotConnected;

    port.setPortNumber(comNo + 1);
    port.setRts(stored.rts());
    port.setDtr(stored.dtr());

    if (!port.isOpen() && !port.open()) {
        std::string message = kPortUnusable;
        if (port.lastError() == PortError::Permission) {
            std::string group = port.accessGroup();
            if (group.empty()) group = "dialout";
            message += port.deviceName() + " を開く権限がありません（Linux では通常 " + group +
                       " グループへの所属が必要です）。";
        }
        host.setPanel(2, notConnected);
        host.setPanel(1, message);
        link.ErrFlag = 1;
        return;
    }

    port.discardInput();
    port.write({protocol::kIdentify});
    clock.sleepMs(50);
    host.processEvents();
    port.discardInput();
    const double writing = clock.now();
    port.write({protocol::kIdentify});
    const double asked = clock.now();

    ReplyTimer timer(clock);
    // A reply that comes whole at once was not carried byte by byte by a line that takes its
    // time, however late it came (a simulated board without pacing on a busy machine).
    const bool cameAtOnce =
        awaitBytes(port, host, clock, timer, 1, false) > 0 && port.bytesWaiting() >= kReplyBytes;
    // How long the first reply byte took once the command byte had left: its own line time on
    // a prompt line, more behind an adapter that holds replies back.
    const double firstReply = clock.now() - (writing + 10.0 / 9600.0);
    if (awaitBytes(port, host, clock, timer, kReplyBytes, false) < kReplyBytes) {
        host.setPanel(2, notConnected);
        host.setPanel(1, std::string(kCheckError) + "【" + n + "】");
        link.ErrFlag = 1;
        return;
    }

    // A line that takes its time cannot bring 17 bytes sooner than their line time, nor all at
    // once; a simulated board without pacing does.
    const bool paced = !cameAtOnce && clock.now() - asked >=
                                          0.9 * static_cast<double>(kReplyBytes) * 10.0 / 9600.0;
    const std::string reply = replyText(port.readAll());

    // The reply may be longer than 17 bytes; its tail is never the answer to a later command.
    // Let the line fall quiet (for at most one time-out) and drop what came; a byte after that
    // answers nothing and fails the transfer (Link::lineSettled).
    ReplyTimer settle(clock);
    for (int round = 0; round < 1000; ++round) {
        port.discardInput();
        if (port.lastError() == PortError::Resource || !port.waitForBytes(kQuietMs)) break;
        if (settle.expired()) break;
    }

    if (reply.size() >= 6 && reply.compare(0, 6, kToken) == 0) {
        link.lineSettled(paced, firstReply);
        link.FwIdent = reply;
        host.setPanel(2, "COM" + n + " : " + link.FwIdent);
        link.FwVersion =
            reply.size() >= kReplyChars ? versionOf(reply.substr(11, 4)).value_or(0) : 0;
        const bool newer = link.FwVersion >= 5.0f;
        const std::size_t limit = newer ? kNoticeABytes : kNoticeBBytes;
        if (link.FwVersion == 0 || (chipBytes && *chipBytes <= limit)) {
            host.setMemo("");
        } else {
            host.setMemo(std::string(newer ? kNoticeA : kNoticeB) + kNoticeC);
        }
    } else {
        host.setPanel(1, kCheckError);
        host.setPanel(2, notConnected);
        link.ErrFlag = 1;
    }
    // From here on the line carries raw bytes, which is all the port ever hands over.
}

}  // namespace zanto
