/*
 * Builds the version dialog and guards the link its support button opens. The constructor sets the
 * title and description from AppInfo, but leaves the version, device file and disclaimer labels
 * empty, to be filled through their accessors. The support address likewise arrives later through
 * setSupportAddress; until then the button does nothing, since isWebAddress turns down an empty
 * address.
 */
#include "frmAbout.h"

#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "AppInfo.h"
#include "ButtonIcons.h"

namespace zanto {

namespace {

// Returned without a parent; the layout it is added to hands it to the dialog.
QFrame* separator() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setModal(true);

    auto* picIcon = new QLabel;
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setPixmap(buttonPixmap(ButtonPicture::BlockRead, 40));
    picIcon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    m_lblTitle = new QLabel;
    m_lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = m_lblTitle->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setBold(true);
    m_lblTitle->setFont(titleFont);
    m_lblVersion = new QLabel;
    m_lblVersion->setObjectName(QStringLiteral("lblVersion"));
    m_lblDescription = new QLabel;
    m_lblDescription->setObjectName(QStringLiteral("lblDescription"));
    m_lblDescription->setWordWrap(true);
    m_labelZantoRev = new QLabel;
    m_labelZantoRev->setObjectName(QStringLiteral("Label_zanto_rev"));
    m_lblDisclaimer = new QLabel;
    m_lblDisclaimer->setObjectName(QStringLiteral("lblDisclaimer"));
    m_lblDisclaimer->setTextFormat(Qt::PlainText);
    m_lblDisclaimer->setWordWrap(true);
    // Plain text keeps a "<" or "&" in these texts from being read as markup.
    for (QLabel* label : {m_lblTitle, m_lblVersion, m_lblDescription, m_labelZantoRev}) {
        label->setTextFormat(Qt::PlainText);
    }

    m_command1 = new QPushButton(tr("サポートホームページへジャンプ"));
    m_command1->setObjectName(QStringLiteral("Command1"));
    // An auto-default button would take over Enter while it has the focus; switched off, Enter
    // stays with the close button.
    m_command1->setAutoDefault(false);
    m_cmdOK = new QPushButton(tr("閉じる"));
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setDefault(true);

    auto* texts = new QVBoxLayout;
    texts->addWidget(m_lblTitle);
    texts->addWidget(m_lblVersion);
    texts->addWidget(m_lblDescription);
    texts->addWidget(m_labelZantoRev);

    auto* head = new QHBoxLayout;
    head->addWidget(picIcon);
    head->addLayout(texts, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_command1);
    buttons->addStretch(1);
    buttons->addWidget(m_cmdOK);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(separator());
    layout->addWidget(m_lblDisclaimer);
    layout->addWidget(separator());
    layout->addLayout(buttons);
    setMinimumWidth(460);

    // Load handler: caption, title and description.
    setWindowTitle(tr("%1のﾊﾞｰｼﾞｮﾝ情報").arg(AppInfo::title()));
    m_lblTitle->setText(AppInfo::title().toUpper());
    m_lblDescription->setText(AppInfo::description());

    connect(m_command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    // Escape ends the dialog through reject(); both ways only hide it.
    connect(m_cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
}

// Strict parsing refuses malformed input instead of repairing it. Surrounding blanks are ignored,
// but a bare host name fails for want of a scheme, and "http:" followed by only a path fails for
// want of a host.
bool frmAbout::isWebAddress(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

// The address is trimmed and parsed here exactly as in isWebAddress, so what was checked is what
// gets opened; keep the two alike. True means the address was passed to the desktop, not that a
// page appeared, as the result of openUrl is not looked at.
bool frmAbout::Command1_Click() {
    if (!isWebAddress(m_supportAddress)) return false;
    QDesktopServices::openUrl(QUrl(m_supportAddress.trimmed(), QUrl::StrictMode));
    return true;
}

// Hides the dialog with the result Accepted, where Escape gives Rejected. The object lives on and
// can be shown again.
void frmAbout::cmdOK_Click() {
    accept();
}

}  // namespace zanto
