/*
 * Builds a frameless start-up window that stays on top, and closes it on a key press or a mouse
 * click. The constructor does all the layout once and ends by fixing the window's size to its
 * contents. Keys arrive at the window itself, while clicks are caught by an event filter on the
 * inner frame. The labels let the mouse through, so a click on a text or the picture still ends up
 * at that frame.
 */
#include "frmSplash.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include "AppInfo.h"
#include "ButtonIcons.h"

namespace zanto {

namespace {

// The logo: the chip of the read button, large.
QPixmap logoPicture() {
    return buttonIcon(ButtonPicture::BlockRead).pixmap(64, 64);
}

}  // namespace

frmSplash::frmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    // Without a focus policy the window could not take the keyboard focus that keyPressEvent
    // depends on.
    setFocusPolicy(Qt::StrongFocus);

    m_frame1 = new QFrame;
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_frame1->setFrameShape(QFrame::Box);
    m_frame1->installEventFilter(this);

    // The title twice, the second copy a little right and down in another colour, under the
    // first: a shadowed logo.
    QFont heavy(QStringLiteral("Arial Black"));
    heavy.setStyleHint(QFont::SansSerif);
    heavy.setWeight(QFont::Black);
    heavy.setPointSize(30);
    auto* titleArea = new QWidget;
    // Siblings are stacked in the order they are created, so the shadow has to be made before the
    // face to lie under it.
    m_lblProductNameA = new QLabel(titleArea);
    m_lblProductNameA->setObjectName(QStringLiteral("lblProductNameA"));
    m_lblProductName = new QLabel(titleArea);
    m_lblProductName->setObjectName(QStringLiteral("lblProductName"));
    const QString title = AppInfo::title().toUpper();
    for (QLabel* label : {m_lblProductNameA, m_lblProductName}) {
        label->setFont(heavy);
        label->setText(title);
        // titleArea has no layout, so each label must size itself, and only after its font and
        // text are set.
        label->adjustSize();
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QPalette shadow = m_lblProductNameA->palette();
    shadow.setColor(QPalette::WindowText, QColor(150, 150, 170));
    m_lblProductNameA->setPalette(shadow);
    QPalette face = m_lblProductName->palette();
    face.setColor(QPalette::WindowText, QColor(0, 40, 130));
    m_lblProductName->setPalette(face);
    m_lblProductName->move(0, 0);
    m_lblProductNameA->move(3, 3);
    // The shadow sits 3 pixels right and down, so the area must outgrow the label: a 300 x 50
    // title gets 304 x 54, and the shadow ends at 303 x 53.
    titleArea->setFixedSize(m_lblProductName->size() + QSize(4, 4));

    auto* imgLogo = new QLabel;
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setPixmap(logoPicture());
    imgLogo->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_label2 = new QLabel(tr("シリアルＥＥＰＲＯＭプログラマー"));
    m_label2->setObjectName(QStringLiteral("Label2"));
    QFont bigger = m_label2->font();
    bigger.setPointSizeF(bigger.pointSizeF() * 1.4);
    m_label2->setFont(bigger);
    m_lblVersion = new QLabel(
        tr("ﾊﾞｰｼﾞｮﾝ %1.%2.%3").arg(AppInfo::kMajor).arg(AppInfo::kMinor).arg(AppInfo::kRevision));
    m_lblVersion->setObjectName(QStringLiteral("lblVersion"));
    m_label1 = new QLabel(tr("しばらくお待ちください。"));
    m_label1->setObjectName(QStringLiteral("Label1"));
    for (QLabel* label : {m_label2, m_lblVersion, m_label1}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    auto* texts = new QVBoxLayout;
    texts->addWidget(titleArea);
    texts->addWidget(m_label2);
    texts->addSpacing(8);
    texts->addWidget(m_lblVersion);
    texts->addStretch(1);
    texts->addWidget(m_label1);

    auto* inner = new QHBoxLayout(m_frame1);
    inner->setContentsMargins(18, 16, 24, 14);
    inner->setSpacing(18);
    inner->addWidget(imgLogo, 0, Qt::AlignTop);
    inner->addLayout(texts, 1);

    // The widgets were made without a parent; adding them to these layouts makes them children of
    // the frame or the window, which then delete them.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->addWidget(m_frame1);
    // Needs the filled layouts. Each dimension is raised separately: a hint of 380 x 230 gives 420
    // x 230.
    setFixedSize(sizeHint().expandedTo(QSize(420, 200)));
}

void frmSplash::keyPressEvent(QKeyEvent* event) {
    event->accept();
    close();
}

bool frmSplash::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_frame1 && event->type() == QEvent::MouseButtonRelease) {
        close();
        // The release is used up here; other events go on to the base class.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace zanto
