#pragma once

#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "SerialLine.h"
#include "app/DeviceFile.h"
#include "app/Host.h"
#include "hexfile/BinImage.h"

class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QFrame;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace zanto {

class CompareWindow;
class EditHistory;
class FindWindow;
class GridEditor;
class GridStyle;
class HexGridModel;
class RecentFiles;
struct frmMainEditing;
struct SearchPattern;
class SettingsStore;
class frmAbout;
class VerifyListWindow;
struct DeviceState;

// The program's working window: device and size lists, the hex grid of DataBuf, the data-modify
// panel, the command buttons and the four-panel status bar. It is the Host the chip operations
// report through. Its areas are built and handled in frmMain_<area>.cpp.
class frmMain : public QMainWindow, public Host {
    Q_OBJECT

public:
    // Creating the window runs Form_Load (position, size list, saved access size). The chip
    // commands talk through the line `line` makes (the real serial port when empty).
    frmMain(DeviceState& state, SettingsStore& settings, QWidget* parent = nullptr);
    frmMain(DeviceState& state, SettingsStore& settings, SerialLineFactory line,
            QWidget* parent = nullptr);
    ~frmMain() override;

    // The end of the device file load: version label, device list, the saved device selected.
    // `about` (may be null) receives the device file's version text as well.
    void LoadDeviceTable(const DeviceTable& table, frmAbout* about);
    void setAboutWindow(frmAbout* about) { m_about = about; }
    // What closing the window does after the position is saved and `unloaded` is emitted: the
    // program ends the process there; without an action (tests) the window is only closed.
    void setExitAction(std::function<void()> action) { m_exitAction = std::move(action); }
    // How long a transfer told to stop for the end of the program may take before the exit
    // action runs anyway (default 10 s).
    void setExitGraceMs(int ms);

    // --- Host ---
    void setPanel(int panel, const std::string& text) override;
    std::string panelText(int panel) const override;
    void setMemo(const std::string& text) override;
    std::string memoText() const override;
    void processEvents() override;
    void selectSizeIndex(int index) override;
    int gridRow() const override;
    int gridCol() const override;
    void setCurrentCellText(const std::string& text) override;
    void gridFill() override { GridFill(); }
    void refreshModifyPanel() override { MSFGrid1_Click(); }
    void setBusy(bool busy) override;
    std::string portListText(int index) const override;
    void progress(std::int64_t done, std::int64_t total) override;
    void transferPlan(std::int64_t writeBytes, std::int64_t readBytes,
                      double readLineBytesPerByte) override;
    bool cancelRequested() override;

    // --- What the command handlers build on ---
    DeviceState& state() { return m_state; }
    SettingsStore& settings() { return m_settings; }
    const DeviceTable& deviceTable() const { return m_table; }
    // Program folder with one trailing separator, and the caption base ("... Ver 1.2.10  ").
    const std::string& AppPath() const { return m_appPath; }
    void setAppPath(const std::string& path) { m_appPath = path; }
    const std::string& AppTitle() const { return m_appTitle; }
    void setAppTitle(const std::string& title) { m_appTitle = title; }
    // Caption = AppTitle + suffix (a file path, or nothing).
    void setCaption(const std::string& suffix);
    // False while no usable device is selected: the chip commands stay disabled then.
    bool hasDevice() const { return m_hasDevice; }
    bool isBusy() const { return m_busy; }
    // Twips (1/1440 inch) at the screen's logical resolution.
    int twipsToPixelsX(double twips) const;
    int twipsToPixelsY(double twips) const;
    // Where a window of `size` wanted at `wanted` goes: there when the start of its title bar
    // lies on some screen, else the nearest place on a screen that shows it whole.
    static QPoint placeOnScreen(QPoint wanted, QSize size);

    // Grid routines: a new blank buffer then a rebuild / the rebuild from DataBuf / the header
    // texts, widths and alignments.
    void GridReset();
    void GridFill();
    void GridLayout();
    // Moves the current cell (row 1 = address 0; columns 1..16 bytes, 17 text). Row 0 / column
    // 0 mean the header and address parts, where no cell is current.
    void setGridCell(int row, int col);
    // The text shown by a grid cell, for checks and the command handlers.
    QString gridCellText(int row, int col) const;

    // --- Keyboard editing, recent files, drops, unsaved changes (frmMain_editing.cpp) ---
    // MSFGrid1_Click without its focus steps: the panel shows the current cell's byte while the
    // focus stays where it is (a move by the keyboard).
    void showCellInPanel();
    void showCheckSum();
    // An edit changed DataBuf.
    void bufferEdited();
    // The buffer holds what is neither saved nor on the chip; the caption shows a "*" then.
    bool isModified() const;
    void setModified(bool modified);
    // Before a command replaces a modified buffer: save, discard or cancel. True to go on.
    bool confirmDiscard(const QString& question);
    // The same before the window closes, unless closeWithoutUnsavedQuestion was called.
    bool confirmDiscardOnClose();
    void closeWithoutUnsavedQuestion();
    GridEditor* gridEditor() const;
    RecentFiles& recentFiles();
    QMenu* recentFilesMenu() const;
    // Loads an image file into the buffer as Open does once the file is chosen (the question
    // about a modified buffer included). False when nothing was loaded.
    // The format follows the name (.bin raw, else Intel HEX) unless given.
    bool openImageFile(const QString& path);
    bool openImageFile(const QString& path, ImageFormat format);
    // The Save dialog and the save; true when the buffer was written to a file.
    bool saveBufferAs();

    // --- Undo and redo (frmMain_history.cpp) ---
    // The bytes at `address` were `before` and DataBuf holds their new values: one undoable step
    // named `label`. Steps with the same `mergeKey` (not 0) on the same address join.
    void recordEdit(std::size_t address, std::span<const std::uint8_t> before, const QString& label,
                    int mergeKey = 0);
    // The whole buffer was `before` and was replaced (a load, a Block Read, Clear).
    void recordReplace(const std::vector<std::uint8_t>& before, const QString& label);
    // Writes `bytes` into DataBuf at `address` as one undoable step, the grid, the panel and the
    // sum following. False (nothing changed) when they do not fit the buffer.
    bool writeBytes(std::size_t address, std::span<const std::uint8_t> bytes, const QString& label);
    // The history ends: a device change makes a buffer of another device.
    void endHistory();
    EditHistory& history();
    // The grid shows the bytes first..last of DataBuf again (after an undo, a fill, a copy).
    void refreshBytes(std::size_t first, std::size_t last);
    // Selects the addresses first..last in the grid, the current cell on `first`.
    void selectAddresses(std::size_t first, std::size_t last);

    // --- Find, fill, compare (frmMain_find.cpp) ---
    // Looks for `pattern` from the current cell (its next address when `fromNext`), forward or
    // backward, selecting what it finds; false (a note in panel 1) when there is none.
    bool findPattern(const SearchPattern& pattern, bool forward, bool fromNext);
    // Fills first..last with `pattern` repeated, one undoable step.
    bool fillRange(std::size_t first, std::size_t last, std::span<const std::uint8_t> pattern);
    FindWindow* findWindow();
    CompareWindow* compareWindow();
    // Reads the chip's access range as a verify does, into a copy of DataBuf; `compared` is the
    // number of bytes read from address 0. False when the read failed or was stopped.
    bool readChipImage(std::vector<std::uint8_t>& image, std::size_t& compared);
    // After every change of DataBuf (from bufferChanged): the compare window follows.
    void editingBufferChanged();

    // Controls by their form names, for the command handlers and tests.
    QTableView* MSFGrid1() const { return m_grid; }
    HexGridModel* gridModel() const { return m_model; }
    QComboBox* Combo_device() const { return m_comboDevice; }
    QComboBox* CmbSize() const { return m_cmbSize; }
    QLineEdit* Text_modify_hex() const { return m_textHex; }
    QLineEdit* Text_modify_dec() const { return m_textDec; }
    QLineEdit* Text_modify_asc() const { return m_textAsc; }
    QCheckBox* ChkBin(int i) const { return m_chkBin[static_cast<std::size_t>(i)]; }
    QGroupBox* Frame1() const { return m_frame1; }
    QLabel* LblCheckSUM() const { return m_lblCheckSum; }
    QLabel* Lbl_PageSize() const { return m_lblPageSize; }
    QLabel* Lbl_Spec() const { return m_lblSpec; }
    QLabel* Label_eepini() const { return m_labelEepini; }
    QLabel* Lbl_memo() const { return m_lblMemo; }
    QPushButton* Cmd_READ_all() const { return m_cmdReadAll; }
    QPushButton* Cmd_READ_single() const { return m_cmdReadSingle; }
    QPushButton* Cmd_WRITE_all() const { return m_cmdWriteAll; }
    QPushButton* Cmd_WRITE_single() const { return m_cmdWriteSingle; }
    QPushButton* Cmd_Open() const { return m_cmdOpen; }
    QPushButton* Cmd_SaveAs() const { return m_cmdSaveAs; }
    QPushButton* Cmd_Port() const { return m_cmdPort; }
    // Verify, cancel, write-then-verify, the transfer's bar and the verify list
    // (frmMain_transfer.cpp).
    QPushButton* Cmd_Verify() const;
    QPushButton* Cmd_Cancel() const;
    QCheckBox* ChkVerifyAfterWrite() const;
    QProgressBar* TransferBar() const;
    VerifyListWindow* verifyList() const;
    // The link mode the chip commands use (from "FastLink" and "FastLinkWindow").
    bool fastLink() const;
    int fastLinkWindow() const;
    QAction* mnuFastLink() const;

public slots:
    // Device and size lists.
    void Combo_device_Click();
    void CmbSize_Click();
    // Selects line `index` of a list the way a program selection does: the list's handler runs
    // also when the line was already selected.
    void selectDevice(int index);

    // Data-modify panel.
    void MSFGrid1_Click();
    void Text_modify_hex_Change();
    void Text_modify_dec_Change();
    void Text_modify_asc_Change();
    void ChkBin_Click(int index);

    // Commands (bodies in frmMain_commands.cpp, frmMain_files.cpp, frmMain_help.cpp).
    void Cmd_READ_all_Click();
    void Cmd_READ_single_Click();
    void Cmd_WRITE_all_Click();
    void Cmd_WRITE_single_Click();
    void mnuBufferClear_Click();
    void Cmd_Port_Click();
    void mnuToolsOptions_Click();
    void mnuHelpContents_Click();
    void mnuFileExit_Click();
    void mnuFileOpen_Click();
    void mnuFileSaveAs_Click();
    void Cmd_Open_Click();
    void Cmd_SaveAs_Click();
    void mnuHelpAbout_Click();
    void Cmd_Verify_Click();
    void mnuChipErase_Click();
    void mnuChipBlankCheck_Click();
    void mnuChipProbe_Click();
    void mnuVerifyList_Click();
    void Cmd_Cancel_Click();
    void ChkVerifyAfterWrite_Click();
    void mnuFastLink_Click();
    void mnuEditUndo_Click();
    void mnuEditRedo_Click();
    void mnuEditFind_Click();
    void mnuEditFindNext_Click();
    void mnuEditFindPrevious_Click();
    void mnuEditFill_Click();
    void mnuFileCompare_Click();
    void mnuCompareNext_Click();
    void mnuComparePrevious_Click();
    // Every change of DataBuf calls it: the last verify's result (marks, list) no longer holds.
    void bufferChanged();
    // Ends the program as closing the window does, without asking: a running transfer is
    // cancelled at its next safe point first (SIGTERM).
    void endProgram();

signals:
    // The window was closed (close box or File > Exit) and saved its position; the exit action
    // follows.
    void unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whatever the command handlers need beyond this class (link, port, chip commands, the COM
    // window); defined in frmMainCommands.h.
    struct Commands;
    struct CommandsDeleter {
        void operator()(Commands* c) const;
    };
    void createCommands(const SerialLineFactory& line);
    // Keyboard editing, the Edit and Device menus, shortcuts, recent files and drops.
    using Editing = frmMainEditing;
    struct EditingDeleter {
        void operator()(Editing* e) const;
    };
    void createEditing();
    void syncEditingActions();
    void updateCaption();
    void refreshRecentMenu();
    // The unsaved mark from the history: clean at the step last saved, written or read.
    void syncModified();
    // The undo and redo entries' texts and states from the history.
    void syncHistoryActions();
    void createFindAndCompare(QMenu* edit);
    // Applies an undo or a redo, `span` being what it changed.
    void historyApplied(std::optional<std::pair<std::size_t, std::size_t>> span,
                        const QString& done, const std::string& label);
    // The load of Open once the question was asked and the file chosen.
    bool loadImageFile(const QString& path, ImageFormat format);
    void rememberRecentFile(const QString& path);
    void openRecentFile(const QString& path);

    // The window's areas, built in this order by buildWindow.
    void buildWindow();
    void buildSeparator(QVBoxLayout* outer);
    QGridLayout* buildDeviceArea();
    void buildByteAccessBox();
    void buildBlockAccessBox();
    QVBoxLayout* buildFileButtons();
    void buildGrid();
    // The data-modify panel with the memo under it, in one widget.
    QWidget* buildModifyPanel();
    void buildStatusBar();
    // After a Block Read whose image says the chip may be a smaller part: that note whole in a
    // box of its own beside the window, the panel being too narrow for it.
    void showSizeNote();
    // Puts `widget` into the status bar's row right after panel `afterPanel` (1..4).
    void insertStatusWidget(int afterPanel, QWidget* widget);
    void connectDeviceArea();
    void connectCommandButtons();
    void buildMenus();
    void paintGridCorner(QAbstractButton* corner);
    void Form_Load();
    // Saves the window position unless minimized, announces the end (unloaded) and runs the
    // exit action.
    void Form_Unload();
    // Puts the window frame at the restored position once a window manager has framed the
    // window; polls `triesLeft` more times while no frame is known.
    void placeFrame(int triesLeft);
    // Text_modify_hex_KeyPress: true when the key is cancelled.
    bool Text_modify_hex_KeyPress(QKeyEvent* event);
    int gridColumnWidth(int twips, const QString& widest) const;
    void fillSizeList(int lastExponent);
    void selectSize(int index);
    // The current cell's address, or -1 when the cell lies outside DataBuf.
    int currentAddress() const;
    // The panel forms of byte b after an edit (edit rule for the character box).
    void showByteInPanel(int b, bool hex, bool dec, bool asc, bool bits);
    // After a box changed the current byte from `old` to `b`: the buffer edited if it differs,
    // the other forms (flags as showByteInPanel), the row's text cell and the sum.
    void byteEdited(std::uint8_t b, std::uint8_t old, bool hex, bool dec, bool asc, bool bits);
    void rebuildAsciiCell();
    void updateCommandEnabling();
    // The transfer controls: built into the block access box, the status bar and the menu bar.
    struct Transfer;
    struct TransferDeleter {
        void operator()(Transfer* t) const;
    };
    void buildTransferControls(QGridLayout* blockBox);
    void buildTransferStatus();
    void buildTransferMenu();
    void buildFastLinkEntry(QMenu* menu);
    // Write-then-verify and the link mode ("FastLink", "FastLinkWindow") for the chip commands.
    void applyTransferSettings();
    void enableTransferCommands(bool ready);
    void transferBusy(bool busy);
    // Closing while a transfer runs: true when the close may go ahead now.
    bool closeDuringTransfer(bool ask);
    // Erase's question: the device, the range, yes or no.
    bool confirmErase();
    // A box when the last write or erase stopped at a unit the chip refused.
    void showWriteProtected();
    // After a chip command: the grid's marks from VerifyMismatches, and when the command
    // `verified` the list too (opened when something differs).
    void showVerifyResult(bool verified);

    DeviceState& m_state;
    SettingsStore& m_settings;
    DeviceTable m_table;
    frmAbout* m_about = nullptr;
    std::string m_appPath;
    std::string m_appTitle;
    bool m_hasDevice = false;
    bool m_busy = false;
    int m_deviceIndex = -1;     // the device line whose row is in the geometry, -1 before any
    QPoint m_framePos;          // the restored frame position of the window load
    bool m_placeFrame = false;  // until the first show has put the frame there

    HexGridModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QComboBox* m_comboDevice = nullptr;
    QComboBox* m_cmbSize = nullptr;
    QLineEdit* m_textHex = nullptr;
    QLineEdit* m_textDec = nullptr;
    QLineEdit* m_textAsc = nullptr;
    std::array<QCheckBox*, 8> m_chkBin{};
    QGroupBox* m_frame1 = nullptr;
    QGroupBox* m_frame2 = nullptr;
    QGroupBox* m_frame3 = nullptr;
    QLabel* m_lblCheckSum = nullptr;
    QLabel* m_lblPageSize = nullptr;
    QLabel* m_lblSpec = nullptr;
    QLabel* m_labelEepini = nullptr;
    QLabel* m_lblMemo = nullptr;
    std::array<QLabel*, 4> m_panels{};
    QHBoxLayout* m_statusRow = nullptr;  // the panels' row in the status bar
    QFrame* m_line1 = nullptr;
    QFrame* m_line2 = nullptr;
    QPushButton* m_cmdReadAll = nullptr;
    QPushButton* m_cmdReadSingle = nullptr;
    QPushButton* m_cmdWriteAll = nullptr;
    QPushButton* m_cmdWriteSingle = nullptr;
    QPushButton* m_cmdOpen = nullptr;
    QPushButton* m_cmdSaveAs = nullptr;
    QPushButton* m_cmdPort = nullptr;
    QAction* m_mnuFileOpen = nullptr;
    QAction* m_mnuFileSaveAs = nullptr;
    QAction* m_mnuFileExit = nullptr;
    QAction* m_mnuBufferClear = nullptr;
    QAction* m_mnuToolsOptions = nullptr;
    QAction* m_mnuHelpContents = nullptr;
    QAction* m_mnuHelpAbout = nullptr;

    std::function<void()> m_exitAction;
    std::unique_ptr<Commands, CommandsDeleter> m_commands;
    std::unique_ptr<Editing, EditingDeleter> m_editing;
    std::unique_ptr<GridStyle> m_gridStyle;
    std::unique_ptr<Transfer, TransferDeleter> m_transfer;
};

}  // namespace zanto
