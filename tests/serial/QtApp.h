#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace zanto::test {

// QSerialPort wants an application object on the main thread; one for the whole test program.
class QtAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (QCoreApplication::instance() == nullptr) m_app = new QCoreApplication(m_argc, m_argv);
    }
    void TearDown() override {
        delete m_app;
        m_app = nullptr;
    }

private:
    int m_argc = 1;
    char m_name[16] = "test_serial";
    char* m_argv[2] = {m_name, nullptr};
    QCoreApplication* m_app = nullptr;
};

}  // namespace zanto::test
