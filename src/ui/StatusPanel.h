#pragma once

#include <QLabel>

namespace zanto {

// A status bar panel that never cuts its text: a text wider than the panel is drawn shortened
// with an ellipsis, and the whole text is the panel's tooltip. text() stays the whole text.
class StatusPanel : public QLabel {
    Q_OBJECT

public:
    explicit StatusPanel(QWidget* parent = nullptr);

    void setPanelText(const QString& text);
    // A panel that shares the bar's spare width keeps room for its own text up to `pixels`
    // (0: none), so that a long text in its neighbour cannot squeeze it to nothing.
    void keepRoomUpTo(int pixels) { m_keepUpTo = pixels; }
    // What the panel draws at its present width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_keepUpTo = 0;
};

}  // namespace zanto
