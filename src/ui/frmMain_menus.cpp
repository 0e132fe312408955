// The main window's menu bar: ファイル, オプション and ヘルプ.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "LanguageMenu.h"
#include "frmMain.h"

namespace zanto {

// Fills the menu bar, giving each entry made by addEntry an object name and a slot of the window.
// createEditing must run after it: it finds the mnuFile and mnuTools menus by name, puts the
// recent files before m_mnuFileExit and inserts the Edit menu before mnuTools. Renaming those
// menus would make its lookups fail.
void frmMain::buildMenus() {
    QMenuBar* bar = menuBar();
    auto addEntry = [this](QMenu* menu, const char* name, const QString& caption, auto slot) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };

    QMenu* file = bar->addMenu(tr("ファイル(&F)"));
    file->setObjectName(QStringLiteral("mnuFile"));
    m_mnuFileOpen =
        addEntry(file, "mnuFileOpen", tr("ファイルをロード(&O)..."), &frmMain::mnuFileOpen_Click);
    m_mnuFileSaveAs = addEntry(file, "mnuFileSaveAs", tr("名前を付けて保存(&A)..."),
                               &frmMain::mnuFileSaveAs_Click);
    file->addSeparator();
    m_mnuFileExit = addEntry(file, "mnuFileExit", tr("終了(&X)"), &frmMain::mnuFileExit_Click);

    QMenu* tools = bar->addMenu(tr("オプション(&T)"));
    tools->setObjectName(QStringLiteral("mnuTools"));
    m_mnuBufferClear = addEntry(tools, "mnuBufferClear", tr("バッファをクリア(&B)"),
                                &frmMain::mnuBufferClear_Click);
    tools->addSeparator();
    m_mnuToolsOptions = addEntry(tools, "mnuToolsOptions", tr("COMポート設定(&O)..."),
                                 &frmMain::mnuToolsOptions_Click);
    buildFastLinkEntry(tools);
    AddLanguageMenu(tools, m_settings, this);

    // The bar shows menus in the order they are added, so anything this call appends stands before
    // the help menu.
    buildTransferMenu();

    // The half-width sound mark after ヘルプ is part of the caption.
    QMenu* help = bar->addMenu(tr("ヘルプﾟ(&H)"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    m_mnuHelpContents =
        addEntry(help, "mnuHelpContents", tr("目次(&C)"), &frmMain::mnuHelpContents_Click);
    help->addSeparator();
    m_mnuHelpAbout =
        addEntry(help, "mnuHelpAbout", tr("ﾊﾞｰｼﾞｮﾝ情報(&A)"), &frmMain::mnuHelpAbout_Click);
}

}  // namespace zanto
