// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/fs/file_system.h"
#include "core/rename/folder_history.h"

#include <QByteArray>
#include <QPoint>
#include <QRegion>
#include <QStringList>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QFileSystemWatcher;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace tarsiko {
class ForeseenPlan;
class CurrentFolder;
class DirListBox;
class DriveListBox;
class FileListBox;
class ProgressBar;
class ProgressDisplay;
class RenameJournal;
struct RenameReport;
struct UndoOffer;
struct UndoReport;
class SettingsStore;
} // namespace tarsiko

// What the program hands a new window besides its settings.
struct Form1Start {
    // Shown for this run in place of the working folder and the remembered
    // one: a folder handed over on the command line, opened already (its
    // path in the folder list's form).
    std::optional<tarsiko::FolderHandle> folder;
    // Added to the stored position, so that a second window does not hide
    // the first exactly.
    QPoint offset;
};

// The main window. It owns its controls and its working fields; its handlers
// keep the names of the controls and events that raise them, and each is a few
// lines over the rules and subsystems below it.
class Form1 : public QWidget {
    Q_OBJECT
public:
    explicit Form1(tarsiko::FileSystem &fs = tarsiko::FileSystem::real(), QWidget *parent = nullptr,
                   Form1Start start = {});
    ~Form1() override;

    // --- Start-up and shutdown
    void Form_Load();
    void Form_Unload(int &cancel);
    void Command3_Click();

    // --- Name parts and progress
    void ExtractExtension(const QString &name);
    void ShowProgress(double position, double maximum, const QString &caption);

    // --- Rename job
    void Command2_Click();
    void Text2_KeyPress(int &keyAscii);
    // The file list's menu: the newest job of another folder undone, and
    // that folder shown.
    void UndoLastJob();
    // Ctrl+Z (and the menu): the newest job not undone of the folder on show.
    void UndoShownJob();
    // Ctrl+Shift+Z, Ctrl+Y (and the menu): the job undone last there, redone.
    void RedoShownJob();
    // The menu: what the last undo in part left there, tried again.
    void RetryShownUndo();
    // What the job would make of one listed file, in words, as the file
    // list's tooltip shows it: worked out when asked for, from the boxes as
    // they stand and the folder as it is now.
    QString DescribeNewName(qsizetype row) const;
    // The file list's menu and Ctrl+P: every row shows its name and what the
    // job would make of it, or stops doing so. Off at the start; it goes
    // off by itself when a job or an undo runs and when the folder changes.
    void ShowPlanPreview(bool on);
    // What a row says while the plan is shown: «IMG_2041.jpg → Sochi_4.jpg»
    // or «IMG_7.jpg — имя занято».
    QString DescribePlanRow(qsizetype row) const;
    // Sets the menu's items: what undo, redo and a retry would do here (or
    // why they cannot), the newest job of another folder, and the names the
    // last undo left or the last job kept.
    void ShowUndoOffer();
    void File1_ContextMenu(const QPoint &pos);
    // The summary line's tooltip and description: what the job renamed and
    // which files kept their names, and why.
    void ShowJobResult(const tarsiko::RenameReport &report);

    // --- Folder navigation
    void Drive1_Change();
    void Dir1_Change();
    void Dir1_KeyPress(int &keyAscii);
    void Text1_Change();
    void Check2_Click();
    void Command1_Click();
    void Command5_Click();

    // --- Size measurement
    // Returns the failure that ended the measurement, if any.
    tarsiko::Status MeasureListedFiles();
    void ShowFileSummary();
    void Check4_Click();

    // --- Window outline, drag and hover
    void Form_MouseMove(Qt::MouseButtons button, Qt::KeyboardModifiers shift, QPoint pos);
    void Label1_MouseMove(Qt::MouseButtons button);
    void Label2_MouseMove(Qt::MouseButtons button);
    void Label3_MouseMove(Qt::MouseButtons button);
    void Label4_MouseMove(Qt::MouseButtons button);

    // --- About box
    void Command4_Click();

    // --- Screen readers
    // Has a screen reader speak `text` at once, wherever the focus is: the
    // result of a job, an undo or a measurement.
    void announce(const QString &text);

    // --- Controls, named as designed
    QCheckBox *Check4 = nullptr;
    QPushButton *Command5 = nullptr;
    tarsiko::ProgressBar *ProgressBar1 = nullptr;
    QPushButton *Command1 = nullptr;
    QCheckBox *Check2 = nullptr;
    QCheckBox *Check1 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command4 = nullptr;
    QPushButton *Command3 = nullptr;
    QLineEdit *Text2 = nullptr;
    QLineEdit *Text1 = nullptr;
    tarsiko::FileListBox *File1 = nullptr;
    tarsiko::DirListBox *Dir1 = nullptr;
    tarsiko::DriveListBox *Drive1 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label1 = nullptr;

    // --- Working fields
    std::array<QString, 4> SizeUnits;
    QString ras;       // extension of the entry being renamed, dot included
    double flsize = 0; // measured total; bytes, then the number shown in unit s
    int s = 0;         // unit index into SizeUnits
    QString drprev;    // drive shown at the last mouse movement over the background
    QString dirprev;   // folder shown at that moment
    QString tempp;     // folder-list entry current after the last Enter there

    // The outline applied at start-up (empty before).
    const QRegion &outline() const { return outline_; }
    // Whether the window shows its outline as pixels on a translucent
    // background (where a compositor blends windows) rather than through the
    // window system's shape. Chosen in the constructor for the display in
    // use; changing it takes effect only before the window is first shown.
    bool translucentOutline() const { return translucent_; }
    void setTranslucentOutline(bool on);
    // The folder the lists show and the work is done in.
    tarsiko::CurrentFolder &folder() const { return *folder_; }
    // Whether the folder handed over at the start could be read and shown
    // (success when none was handed over).
    const tarsiko::Status &handedFolderShown() const { return handedShown_; }
    // Settings file in use (tests read it).
    QString settingsFile() const;
    // The file list's menu and its items: undo (Ctrl+Z), redo
    // (Ctrl+Shift+Z), the retry, the other folder's job, and the submenus of
    // names left alone («Не вернулось») and kept («Остались с прежними
    // именами»).
    QAction *undoAction() const { return undoAction_; }
    QAction *redoAction() const { return redoAction_; }
    QAction *retryAction() const { return retryAction_; }
    QAction *otherUndoAction() const { return otherUndoAction_; }
    QMenu *leftMenu() const { return leftMenu_; }
    QMenu *keptMenu() const { return keptMenu_; }
    QMenu *fileMenu() const { return fileMenu_; }
    // The preview item (Ctrl+P, and the file list's menu).
    QAction *previewAction() const { return previewAction_; }
    // Reads the list again when the folder or its history changed since it
    // was listed (the window brought to the front, the folder changed).
    void ListAgainIfChanged();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A folder, or a file for its folder, dropped on the window opens there.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void createControls();
    void createUndo();
    // After a job: its journal becomes the window's, unless nothing was
    // journalled.
    void KeepJobJournal(std::unique_ptr<tarsiko::RenameJournal> journal,
                        const tarsiko::RenameReport &report);
    std::optional<tarsiko::FolderKey> ShownFolderKey() const;
    // Undo, redo or retry on a folder's chain, the result told in the status
    // line and aloud.
    void RunHistory(const tarsiko::FolderKey &key, tarsiko::FolderHistory::Action action,
                    bool shown);
    bool UnjournalledHere(const tarsiko::FolderKey &key) const;
    // The chain the list was read with.
    void NoteListing();
    tarsiko::FolderKey ListedFolderKey() const;
    void watchShownFolder();
    // The status and summary lines grow in height to fit their text.
    void fitLineHeights();
    void connectEvents();
    void loadSettings();
    void saveSettings();
    void runFileSummary();
    // Restores drive and folder after a device that is not ready; one attempt.
    void restoreLocation();
    void jumpTo(const QString &folder);
    void applyWindowOutline();
    void startDrag();
    // Mouse events of the four labels; true when the event was handled.
    bool labelMouseEvent(QObject *watched, QEvent *event);
    // Whether a drop at the point opens its folder: the two lists, the
    // labels and the background do; the text boxes take only plain text.
    bool takesFolderDropAt(QPoint pos) const;
    // The folder a drag would open here, and the action it is taken with
    // (never a move: nothing of the source is to go); nothing where no drop
    // is taken.
    std::optional<QByteArray> droppedPath(const QDropEvent &event, Qt::DropAction &action) const;
    // A URL drag held over a text box: refused there and not passed on.
    bool refuseUrlDrop(QObject *watched, QEvent *event);

    tarsiko::FileSystem &fs_;
    Form1Start start_;
    bool handed_ = false; // a folder was handed over for this run
    tarsiko::Status handedShown_;
    std::unique_ptr<tarsiko::SettingsStore> settings_;
    std::unique_ptr<tarsiko::CurrentFolder> folder_;
    std::unique_ptr<tarsiko::ProgressDisplay> progress_;
    std::unique_ptr<tarsiko::FolderHistory> history_;
    // The last undo or redo of this window, and its folder.
    std::unique_ptr<tarsiko::UndoReport> lastUndo_;
    std::unique_ptr<tarsiko::FolderKey> undoFolder_;
    tarsiko::FolderHistory::Action lastUndoAction_ = tarsiko::FolderHistory::Action::Undo;
    // The names the last job kept, and its folder.
    QStringList lastKept_;
    std::unique_ptr<tarsiko::FolderKey> keptKey_;
    // The last job, when its journal could not be written: it cannot be
    // undone, and no earlier job stands for it.
    std::unique_ptr<std::pair<tarsiko::FolderKey, tarsiko::FsError>> unjournalled_;
    QByteArray listedChain_;
    // The whole plan on show, worked out once for the boxes and the list as
    // they stand; dropped when either changes.
    mutable std::unique_ptr<tarsiko::ForeseenPlan> foreseen_;
    QFileSystemWatcher *watcher_ = nullptr;
    QAction *undoAction_ = nullptr;
    QAction *previewAction_ = nullptr;
    QAction *redoAction_ = nullptr;
    QAction *retryAction_ = nullptr;
    QAction *otherUndoAction_ = nullptr;
    QAction *undoKey_ = nullptr;
    QAction *redoKey_ = nullptr;
    QMenu *fileMenu_ = nullptr;
    QMenu *leftMenu_ = nullptr;
    QMenu *keptMenu_ = nullptr;
    QWidget *frame_ = nullptr; // paints the blue frame above the controls
    QRegion outline_;
    bool translucent_ = false;
    // The stored position of a window that load brought onto a screen, and
    // where it was brought.
    struct KeptPosition {
        QString left, top;
        QPoint placedAt;
    };
    std::optional<KeptPosition> keptPosition_;
    bool unloaded_ = false;
    bool restoring_ = false;
    // Start-up is applying the stored settings: the files listed and the
    // file summary they would set off are done once, at its end.
    bool loading_ = false;
    // Hand-made drag where the window system cannot move the window itself.
    bool manualDrag_ = false;
    QPoint dragOffset_;
    // The window manager is moving the window for the button held now.
    bool systemDrag_ = false;
    // The button held now was pressed on the window's own background, so the
    // movements it makes belong to the background wherever they go.
    bool pressedOnBackground_ = false;
};
