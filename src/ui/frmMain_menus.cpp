// The main window's menu bar: ファイル, オプション and ヘルプ.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "frmMain.h"

namespace zanto {

void frmMain::buildMenus() {
    QMenuBar* bar = menuBar();
    auto addEntry = [this](QMenu* menu, const char* name, const QString& caption, auto slot) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };

    QMenu* file = bar->addMenu(QStringLiteral("ファイル(&F)"));
    file->setObjectName(QStringLiteral("mnuFile"));
    m_mnuFileOpen = addEntry(file, "mnuFileOpen", QStringLiteral("ファイルをロード(&O)..."),
                             &frmMain::mnuFileOpen_Click);
    m_mnuFileSaveAs = addEntry(file, "mnuFileSaveAs", QStringLiteral("名前を付けて保存(&A)..."),
                               &frmMain::mnuFileSaveAs_Click);
    file->addSeparator();
    m_mnuFileExit =
        addEntry(file, "mnuFileExit", QStringLiteral("終了(&X)"), &frmMain::mnuFileExit_Click);

    QMenu* tools = bar->addMenu(QStringLiteral("オプション(&T)"));
    tools->setObjectName(QStringLiteral("mnuTools"));
    m_mnuBufferClear = addEntry(tools, "mnuBufferClear", QStringLiteral("バッファをクリア(&B)"),
                                &frmMain::mnuBufferClear_Click);
    tools->addSeparator();
    m_mnuToolsOptions = addEntry(tools, "mnuToolsOptions", QStringLiteral("COMポート設定(&O)..."),
                                 &frmMain::mnuToolsOptions_Click);

    buildTransferMenu();

    // The half-width sound mark after ヘルプ is part of the caption.
    QMenu* help = bar->addMenu(QStringLiteral("ヘルプﾟ(&H)"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    m_mnuHelpContents = addEntry(help, "mnuHelpContents", QStringLiteral("目次(&C)"),
                                 &frmMain::mnuHelpContents_Click);
    help->addSeparator();
    m_mnuHelpAbout = addEntry(help, "mnuHelpAbout", QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&A)"),
                              &frmMain::mnuHelpAbout_Click);
}

}  // namespace zanto
