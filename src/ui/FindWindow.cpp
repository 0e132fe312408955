#include "ui/FindWindow.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "buffer/ImageDiff.h"
#include "ui/GridKeys.h"

namespace zanto {

FindWindow::FindWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FindWindow"));
    setWindowTitle(tr("検索"));
    setModal(false);

    m_mode = new QComboBox;
    m_mode->setObjectName(QStringLiteral("FindMode"));
    m_mode->addItem(tr("16進数 (?? は任意のバイト)"));
    m_mode->addItem(tr("テキスト (CP932)"));
    m_text = new QLineEdit;
    m_text->setObjectName(QStringLiteral("FindText"));
    m_text->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 36);
    m_note = new QLabel;
    m_note->setObjectName(QStringLiteral("LblFindNote"));
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);

    m_previous = new QPushButton(tr("前を検索(&P)"));
    m_previous->setObjectName(QStringLiteral("CmdFindPrevious"));
    m_previous->setToolTip(tr("前を検索 (Shift+F3)"));
    m_next = new QPushButton(tr("次を検索(&N)"));
    m_next->setObjectName(QStringLiteral("CmdFindNext"));
    m_next->setToolTip(tr("次を検索 (F3)"));
    m_next->setDefault(true);
    auto* close = new QPushButton(tr("閉じる"));
    close->setObjectName(QStringLiteral("CmdFindClose"));

    auto* form = new QFormLayout;
    form->addRow(tr("種類:"), m_mode);
    form->addRow(tr("検索する値:"), m_text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_previous);
    buttons->addWidget(m_next);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_note);
    layout->addLayout(buttons);

    connect(m_next, &QPushButton::clicked, this, [this] { request(true); });
    connect(m_previous, &QPushButton::clicked, this, [this] { request(false); });
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    connect(m_text, &QLineEdit::textEdited, m_note, &QLabel::clear);
}

void FindWindow::setMode(Mode mode) {
    m_mode->setCurrentIndex(mode == Mode::Hex ? 0 : 1);
}

std::optional<SearchPattern> FindWindow::pattern() {
    const std::string text = m_text->text().toStdString();
    const bool hex = m_mode->currentIndex() == 0;
    auto p = hex ? ParseHexPattern(text) : ParseTextPattern(text);
    if (!p) {
        m_note->setText(hex ? tr("16進数のバイト列を入力してください (例: 5A 00 FF、?? は任意の"
                                 "バイト)。")
                            : tr("グリッドのテキスト列に表示される半角文字で入力してください。"));
    }
    return p;
}

void FindWindow::request(bool forward) {
    if (const auto p = pattern()) {
        m_note->clear();
        emit findRequested(*p, forward);
    }
}

FillDialog::FillDialog(QWidget* parent, std::size_t first, std::size_t last, std::size_t size)
    : QDialog(parent), m_size(size) {
    setObjectName(QLatin1String(kName));
    setWindowTitle(tr("範囲を埋める"));
    m_first = new QLineEdit(QString::fromStdString(AddressText(first)));
    m_first->setObjectName(QStringLiteral("FillFirst"));
    m_last = new QLineEdit(QString::fromStdString(AddressText(last)));
    m_last->setObjectName(QStringLiteral("FillLast"));
    m_pattern = new QLineEdit(QStringLiteral("FF"));
    m_pattern->setObjectName(QStringLiteral("FillPattern"));
    m_pattern->selectAll();
    m_note = new QLabel;
    m_note->setObjectName(QStringLiteral("LblFillNote"));
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow(tr("開始アドレス (16進数):"), m_first);
    form->addRow(tr("終了アドレス (16進数):"), m_last);
    form->addRow(tr("値 (16進数、繰り返し):"), m_pattern);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &FillDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_note);
    layout->addWidget(buttons);
    m_pattern->setFocus();
}

void FillDialog::accept() {
    const auto from = parseHexAddress(m_first->text().toStdString());
    const auto to = parseHexAddress(m_last->text().toStdString());
    const auto bytes = parseHexBytes(m_pattern->text().toStdString());
    const auto size = static_cast<std::int64_t>(m_size);
    if (!from || !to || *from >= size || *to >= size || *from > *to) {
        m_note->setText(tr("範囲は 0x000000 〜 %1 の中で、開始 ≦ 終了 にしてください。")
                            .arg(QString::fromStdString(AddressText(m_size > 0 ? m_size - 1 : 0))));
        return;
    }
    if (!bytes) {
        m_note->setText(tr("値は16進数のバイト列で入力してください (例: FF または DE AD BE EF)。"));
        return;
    }
    m_from = static_cast<std::size_t>(*from);
    m_to = static_cast<std::size_t>(*to);
    m_bytes = *bytes;
    QDialog::accept();
}

}  // namespace zanto
