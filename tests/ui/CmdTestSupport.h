#pragma once

// Helpers for the command and dialog tests: one QApplication for the test program, and a
// watcher that answers the modal message boxes a handler opens.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

namespace zanto::testing {

inline QApplication& cmdTestApp() {
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return *existing;
    }
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

struct SeenBox {
    QString title;
    QString text;
    QString informative;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// While alive, every message box that becomes visible is recorded and answered with the next
// answer of the queue (then with `fallback`).
class BoxAnswerer {
public:
    explicit BoxAnswerer(QMessageBox::StandardButton fallback = QMessageBox::Ok)
        : m_fallback(fallback) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(5);
    }
    void queue(QMessageBox::StandardButton b) { m_answers.push_back(b); }
    const std::vector<SeenBox>& seen() const { return m_seen; }

private:
    void poll() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible() || box->property("zantoAnswered").toBool()) continue;
            box->setProperty("zantoAnswered", true);
            m_seen.push_back({box->windowTitle(), box->text(), box->informativeText(), box->icon(),
                              box->standardButtons()});
            QMessageBox::StandardButton answer = m_fallback;
            if (!m_answers.empty()) {
                answer = m_answers.front();
                m_answers.erase(m_answers.begin());
            }
            QAbstractButton* button = box->button(answer);
            if (button) {
                button->click();
            } else {
                box->reject();
            }
        }
    }

    QTimer m_timer;
    QMessageBox::StandardButton m_fallback;
    std::vector<QMessageBox::StandardButton> m_answers;
    std::vector<SeenBox> m_seen;
};

}  // namespace zanto::testing
