#pragma once

#include <QObject>
#include <initializer_list>
#include <vector>

class QSocketNotifier;

namespace zanto {

// Turns SIGTERM (and the other signals given) into a Qt signal delivered by the event loop, so
// the program can end the way closing its window does instead of dying inside a transfer. One
// instance at a time; the previous handlers come back when it goes.
class TermSignals final : public QObject {
    Q_OBJECT

public:
    explicit TermSignals(std::initializer_list<int> which, QObject* parent = nullptr);
    ~TermSignals() override;
    TermSignals(const TermSignals&) = delete;
    TermSignals& operator=(const TermSignals&) = delete;

    bool installed() const { return m_notifier != nullptr; }

signals:
    void received(int signal);

private:
    void readPending();

    std::vector<int> m_signals;
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace zanto
