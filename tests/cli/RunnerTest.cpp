// The run of one command on several ports: in parallel, each on its own, one line each at the
// end, and the exit status of the whole.
#include "cli/Runner.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace zanto::cli {
namespace {

CliOptions withPorts(std::vector<std::string> ports) {
    CliOptions o;
    o.ports = std::move(ports);
    // Taken from o.ports because ports has been moved from. The list must not be empty, as front()
    // would then be undefined.
    o.port = o.ports.front();
    return o;
}

// The summary line rounds 3.256 to 3.26 seconds, while the JSON keeps the full value. Entries
// added to extra become fields of the same object, and the quotes in the file name must survive
// the escaping.
TEST(Runner, SummaryLineAndJsonOfOnePort) {
    PortResult r;
    r.port = "/dev/ttyUSB0";
    r.status = 0;
    r.device = "24C256";
    r.bytes = 32768;
    r.checksum = "1A2B";
    r.seconds = 3.256;
    r.mismatches = 0;
    r.extra.add("file", "a \"b\".hex");
    EXPECT_EQ(summaryLine(r), "/dev/ttyUSB0 ok CheckSum:1A2B 3.26s");

    QJsonParseError error{};
    const QJsonObject o =
        QJsonDocument::fromJson(QByteArray::fromStdString(resultJson("write", r)), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << resultJson("write", r);
    EXPECT_EQ(o["command"].toString(), "write");
    EXPECT_EQ(o["port"].toString(), "/dev/ttyUSB0");
    EXPECT_EQ(o["status"].toString(), "ok");
    EXPECT_EQ(o["device"].toString(), "24C256");
    EXPECT_EQ(o["bytes"].toInt(), 32768);
    EXPECT_EQ(o["checksum"].toString(), "1A2B");
    EXPECT_NEAR(o["seconds"].toDouble(), 3.256, 1e-9);
    EXPECT_EQ(o["mismatches"].toInt(), 0);
    EXPECT_EQ(o["file"].toString(), "a \"b\".hex");

    // A result whose status was never set counts as failed, so a body that ends early cannot pass
    // for a success. The dash stands where the checksum would be.
    PortResult failed;
    failed.port = "3";
    failed.seconds = 1.0;
    EXPECT_EQ(summaryLine(failed), "3 failed - 1.00s");
    // 130 is the shell's usual status for a program ended by Ctrl+C, 128 plus signal 2, hence
    // "stopped" and not "failed".
    failed.status = 130;
    EXPECT_EQ(summaryLine(failed), "3 stopped - 1.00s");
}

// Every port's body runs at the same time (each waits until all have started), a failing port
// does not keep the others from finishing, and the lines come in the order the ports were given.
TEST(Runner, PortsRunInParallelAndAFailureStopsNoOther) {
    // QCoreApplication refers to argc and argv for its whole life, so they are declared before app
    // and outlive it.
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    std::mutex m;
    std::condition_variable cv;
    int started = 0;
    std::atomic<int> finished{0};
    const CliOptions opts = withPorts({"3", "1", "/dev/x"});
    testing::internal::CaptureStdout();
    const int status =
        runOnPorts(opts, "read", [&](const CliOptions& o, const PortContext& ctx, PortResult& r) {
            EXPECT_TRUE(ctx.several);
            EXPECT_EQ(ctx.prefix, o.port + ": ");
            // started is guarded by m. The wait below releases the lock, which lets the other
            // bodies in to count themselves.
            std::unique_lock<std::mutex> lock(m);
            ++started;
            cv.notify_all();
            // If the ports ran one after the other, the first body would wait with started at 1.
            // The time limit turns that into a failed check instead of a hang.
            const bool all =
                cv.wait_for(lock, std::chrono::seconds(10), [&] { return started == 3; });
            EXPECT_TRUE(all) << "port " << o.port << " ran alone";
            // Thrown only after all three have started and before the status is set. runOnPorts
            // must catch it and report port 1 as failed while the others go on.
            if (o.port == "1") throw std::runtime_error("the board went away");
            r.status = 0;
            r.checksum = o.port == "3" ? "0003" : "FFFF";
            r.lines.push_back("CheckSum:" + r.checksum);
            ++finished;
        });
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(finished, 2);
    // The bodies' own lines come first, with their port as prefix, then the summaries. Both follow
    // the order 3, 1, /dev/x whichever thread ends first; port 1 threw before adding a line. The
    // patterns stop before the seconds, which vary.
    ASSERT_EQ(out.find("3: CheckSum:0003\n/dev/x: CheckSum:FFFF\n3 ok CheckSum:0003 "), 0u) << out;
    EXPECT_NE(out.find("s\n1 failed - "), std::string::npos) << out;
    EXPECT_NE(out.find("s\n/dev/x ok CheckSum:FFFF "), std::string::npos) << out;
}

TEST(Runner, ExitStatusOfTheWhole) {
    // The status of the whole is neither the highest nor the first: 130 wins over all others, then
    // 1, then 2, and 0 needs every port to succeed. So {2, 1} gives 1 and {0, 130, 1} gives 130.
    struct Case {
        std::vector<int> statuses;
        int exit;
    } cases[] = {
        {{0}, 0},       {{1}, 1},    {{130}, 130}, {{0, 0, 0}, 0},
        {{0, 1, 0}, 1}, {{2, 0}, 2}, {{2, 1}, 1},  {{0, 130, 1}, 130},
    };
    for (const Case& c : cases) {
        std::vector<std::string> ports;
        for (std::size_t i = 0; i < c.statuses.size(); ++i)
            ports.push_back(std::to_string(i + 1));
        CliOptions opts = withPorts(ports);
        opts.json = true;  // one line a port either way
        testing::internal::CaptureStdout();
        const int status =
            runOnPorts(opts, "erase", [&](const CliOptions& o, const PortContext&, PortResult& r) {
                // The ports are named from 1 upwards, so port "2" takes statuses[1]. The bodies
                // only read the shared case, and each writes to its own result.
                r.status = c.statuses[std::stoul(o.port) - 1];
            });
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, c.exit) << c.statuses.size() << " ports, first " << c.statuses[0];
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'),
                  static_cast<std::ptrdiff_t>(c.statuses.size()))
            << out;
    }
}

}  // namespace
}  // namespace zanto::cli
