// zanto-board-sim's pty through QSerialPort: open, identify, a port write and read, close and
// reopen, as every chip operation of the program does.

#include <QSerialPort>

#include <gtest/gtest.h>

#include "SimProcess.h"

namespace zanto::sim::test {
namespace {

QByteArray exchange(QSerialPort& port, const QByteArray& send, int want) {
    port.clear(QSerialPort::Input);
    port.write(send);
    port.waitForBytesWritten(1000);
    QByteArray got;
    const double end = nowSeconds() + 2.0;
    while (got.size() < want && nowSeconds() < end) {
        if (port.waitForReadyRead(5) || port.bytesAvailable()) got += port.readAll();
    }
    return got;
}

TEST(PtyQSerialPort, OpenIdentifyWriteReadCloseReopen) {
    SimProcess sim({"--chip", "24C02", "--fw", "5.00"});
    ASSERT_FALSE(sim.slave().empty());
    for (int round = 0; round < 25; ++round) {
        QSerialPort port;
        port.setPortName(QString::fromStdString(sim.slave()));
        port.setBaudRate(QSerialPort::Baud9600);
        port.setDataBits(QSerialPort::Data8);
        port.setParity(QSerialPort::NoParity);
        port.setStopBits(QSerialPort::OneStop);
        port.setFlowControl(QSerialPort::NoFlowControl);
        ASSERT_TRUE(port.open(QIODevice::ReadWrite))
            << round << ": " << port.errorString().toStdString();
        // Modem lines do not exist on a pty; the error is expected and harmless.
        port.setDataTerminalReady(false);
        port.setRequestToSend(true);
        port.clearError();

        const QByteArray id = exchange(port, "?", 17);
        ASSERT_GE(id.size(), 17) << round;
        EXPECT_EQ(id.left(6), "MOXTEL");
        EXPECT_EQ(id.mid(11, 4), "5.00");

        port.write(QByteArray("mwc\x80mtc\x77", 8));  // C7 high, C3 low, both outputs
        const QByteArray c = exchange(port, "mrc", 1);
        ASSERT_EQ(c.size(), 1) << round;
        EXPECT_EQ(static_cast<unsigned char>(c[0]) & 0x88, 0x80);
        port.close();
    }
    EXPECT_EQ(sim.stop(), 0);
}

TEST(PtyQSerialPort, ASecondOpenWhileInUseIsRefused) {
    SimProcess sim({});
    ASSERT_FALSE(sim.slave().empty());
    QSerialPort a;
    a.setPortName(QString::fromStdString(sim.slave()));
    ASSERT_TRUE(a.open(QIODevice::ReadWrite));
    QSerialPort b;
    b.setPortName(QString::fromStdString(sim.slave()));
    EXPECT_FALSE(b.open(QIODevice::ReadWrite));
    a.close();
    EXPECT_TRUE(b.open(QIODevice::ReadWrite));
}

}  // namespace
}  // namespace zanto::sim::test
