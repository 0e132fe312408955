// The main window's command handlers: chip commands, buffer clear, COM port window, help, files.
#include <string>

#include "frmMain.h"

namespace zanto {

struct frmMain::Commands {};

void frmMain::CommandsDeleter::operator()(Commands* c) const {
    delete c;
}

void frmMain::createCommands() {
    m_commands.reset(new Commands);
}

void frmMain::Cmd_READ_all_Click() {}
void frmMain::Cmd_READ_single_Click() {}
void frmMain::Cmd_WRITE_all_Click() {}
void frmMain::Cmd_WRITE_single_Click() {}
void frmMain::mnuBufferClear_Click() {}
void frmMain::Cmd_Port_Click() {}
void frmMain::mnuToolsOptions_Click() {}
void frmMain::mnuHelpContents_Click() {}
void frmMain::mnuFileOpen_Click() {}
void frmMain::mnuFileSaveAs_Click() {}
void frmMain::Cmd_Open_Click() {}
void frmMain::Cmd_SaveAs_Click() {}

std::string frmMain::portListText(int index) const {
    return index >= 0 && index < 20 ? std::to_string(index + 1) : std::string();
}

}  // namespace zanto
