#pragma once

#include <QWidget>

class QFrame;
class QLabel;

namespace zanto {

// The start-up window: the shadowed title, the program's name and version and a wait text.
// A key press or a click on its frame closes it early.
class frmSplash : public QWidget {
    Q_OBJECT

public:
    explicit frmSplash(QWidget* parent = nullptr);

    QLabel* lblProductName() const { return m_lblProductName; }
    QLabel* lblProductNameA() const { return m_lblProductNameA; }
    QLabel* lblVersion() const { return m_lblVersion; }
    QLabel* Label1() const { return m_label1; }
    QLabel* Label2() const { return m_label2; }
    QFrame* Frame1() const { return m_frame1; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFrame* m_frame1 = nullptr;
    QLabel* m_lblProductName = nullptr;
    QLabel* m_lblProductNameA = nullptr;
    QLabel* m_lblVersion = nullptr;
    QLabel* m_label1 = nullptr;
    QLabel* m_label2 = nullptr;
};

}  // namespace zanto
