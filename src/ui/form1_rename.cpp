// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// The rename job's handlers: every listed file renamed in list order, to a
// numbered name built from the template or to its own name in another letter
// case, with progress after every file.
#include "ui/form1.h"

#include "core/folder/current_folder.h"
#include "core/folder/listing_order.h"
#include "core/fs/file_system.h"
#include "core/rename/extension.h"
#include "core/rename/folder_history.h"
#include "core/rename/job_result.h"
#include "core/rename/naming.h"
#include "core/rename/plan_forecast.h"
#include "core/rename/preview.h"
#include "core/rename/rename_job.h"
#include "core/rename/rename_journal.h"
#include "core/rename/rename_undo.h"
#include "ui/accessibility.h"
#include "ui/hold/input_hold.h"
#include "ui/lists/dir_list.h"
#include "ui/lists/file_list.h"
#include "ui/progress/progress_display.h"

#include <QAction>
#include <QApplication>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTextDocument>
#include <atomic>
#include <chrono>
#include <functional>
#include <system_error>
#include <thread>

#include <cerrno>

using namespace tarsiko;

namespace {

using Clock = std::chrono::steady_clock;

// The pause after the last rename and before the folder is read again.
constexpr std::chrono::milliseconds pauseLength(20);
// How often the window shows how far the work has come: about 30 times a
// second, as often as the display paints.
constexpr std::chrono::milliseconds progressInterval(30);

// The window's own watch on a folder would hear every rename a job or an
// undo makes there, two events a file, only to be told afterwards what the
// reading after the pause tells anyway: it rests while the work runs, and
// `watchAgain` sets the watches as they should be once it has ended.
class WatchRest {
public:
    WatchRest(QFileSystemWatcher *watcher, const QByteArray &folder,
              std::function<void()> watchAgain)
        : watchAgain_(std::move(watchAgain))
    {
        watcher->removePath(QString::fromUtf8(folder));
    }
    ~WatchRest() { watchAgain_(); }
    WatchRest(const WatchRest &) = delete;
    WatchRest &operator=(const WatchRest &) = delete;

private:
    std::function<void()> watchAgain_;
};

// Runs the renames of a job or an undo on a thread of their own, while the
// window's thread waits in `hold`: it paints, and every progressInterval shows
// the step the work last reported, through `show`, the window's one progress
// procedure. The last step is shown once more when the renames end, if it
// was not shown yet. Then the work's `inPause` runs on that thread, given the
// time at which the pause ends; the return is that time, once it has ended.
//
// `renames(step)` reports each step as step(position, maximum); nothing it
// or `inPause` touches is a widget.
template <typename Renames, typename InPause>
Clock::time_point runAside(InputHold &hold, Renames &&renames, InPause &&inPause,
                           const std::function<void(qsizetype, qsizetype)> &show)
{
    std::atomic<qsizetype> position{-1}, maximum{0};
    std::atomic<bool> renamed{false}, ended{false};
    Clock::time_point pauseEnd;
    const auto work = [&] {
        renames([&](qsizetype at, qsizetype of) {
            maximum.store(of, std::memory_order_relaxed);
            position.store(at, std::memory_order_release);
        });
        pauseEnd = Clock::now() + pauseLength;
        renamed.store(true, std::memory_order_release);
        hold.wake();
        inPause(pauseEnd);
        ended.store(true, std::memory_order_release);
        hold.wake();
    };
    qsizetype shown = -1;
    const auto showStep = [&] {
        const qsizetype at = position.load(std::memory_order_acquire);
        if (at >= 0 && at != shown) {
            shown = at;
            show(at, maximum.load(std::memory_order_relaxed));
        }
    };
    std::thread worker;
    try {
        worker = std::thread(work);
    } catch (const std::system_error &) {
        work(); // no thread to be had: the work as it always was, on this one
    }
    hold.waitUntil(progressInterval, [&] {
        if (renamed.load(std::memory_order_acquire))
            return true;
        showStep();
        return false;
    });
    showStep();
    hold.waitUntil(progressInterval, [&] { return ended.load(std::memory_order_acquire); });
    if (worker.joinable())
        worker.join();
    return pauseEnd;
}

} // namespace

void Form1::ExtractExtension(const QString &name)
{
    ras = extensionOf(name);
}

void Form1::Command2_Click()
{
    static const QString caption = QStringLiteral("Переименование");
    // One job at a time: one asked for while another job, an undo or a slide
    // runs starts when that has ended.
    if (InputHold::active()) {
        InputHold::runOrLater(this, [this] { Command2_Click(); });
        return;
    }
    // Nothing the user does is acted on until the summary is shown, and the
    // folder's lock is let go (what was held may ask for it).
    InputHold hold;
    // One job or undo at a time in a folder, whichever window or terminal
    // runs it.
    const Result<FolderKey> key = folderKeyOf(fs_, folder_->path());
    Result<OpenFile> lock = key ? history_->lock(*key) : Result<OpenFile>(key.error());
    if (!lock && lock.error().code == EWOULDBLOCK) {
        Label4->setText(QStringLiteral("Папка занята другим переименованием"));
        announce(resultAnnouncement(*this));
        return;
    }
    previewAction_->setChecked(false); // the names it told are about to change
    const WatchRest rest(watcher_, folder_->path(), [this] { watchShownFolder(); });
    // The job takes the boxes' texts and the list as they stand now.
    const QString extensionText = Text1->text();
    const qsizetype count = folder_->count();
    // Every entry's extension is taken in list order: the last one's stays.
    if (extensionText == QLatin1String("*") && count > 0)
        ExtractExtension(folder_->text(count - 1));
    KnownSortKeys newKeys;
    Clock::time_point pauseEnd;
    {
        std::unique_ptr<RenameJournal> journal = history_->fresh();
        RenameJob job(fs_,
                      {folder_->path(), extensionText, Text2->text(), folder_.get(),
                       folder_->folderDevice(), folder_->folderInode()},
                      journal.get());
        RenameReport report;
        progress_->begin();
        pauseEnd = runAside(
            hold,
            [&](const auto &step) {
                report = job.renameAll({[&](qsizetype i) { step(i, count - 1); }});
            },
            // In the pause the journal is marked finished, and the sort keys of
            // the first new names are made, which the reading after it would
            // make: all of them for a job of a few thousand files, where the
            // reading is a good part of the job.
            [&](Clock::time_point until) {
                job.finish(report);
                (void)newKeys.make(report.newNames, until - std::chrono::milliseconds(1), 16384);
            },
            [&](qsizetype at, qsizetype of) { ShowProgress(double(at), double(of), caption); });
        progress_->flush();
        // The history takes the journal.
        KeepJobJournal(std::move(journal), report);
        ShowJobResult(report);
    } // the plan and the report go before the list is read again
    std::this_thread::sleep_until(pauseEnd);
    // A folder that cannot be read again leaves the list empty, and the
    // summary says so.
    (void)folder_->refresh(&newKeys);
    ShowFileSummary();
    ShowUndoOffer();
    announce(resultAnnouncement(*this));
}

void Form1::KeepJobJournal(std::unique_ptr<RenameJournal> journal, const RenameReport &report)
{
    const Result<FolderKey> key = folderKeyOf(fs_, folder_->path());
    if (!key || (report.journalled == 0 && !report.journalError))
        return; // nothing renamed: the history is as it was
    lastUndo_.reset();
    lastKept_ = keptLines(report);
    keptKey_ = std::make_unique<FolderKey>(*key);
    if (report.journalled > 0 && !report.journalError) {
        history_->jobWritten(*key, *journal);
        unjournalled_.reset();
    } else {
        // This job cannot be undone, and no earlier one stands for it.
        unjournalled_ = std::make_unique<std::pair<FolderKey, FsError>>(*key, *report.journalError);
    }
}

namespace {

// Told beside the summary line, to screen readers; its visible text stays
// the summary, and it has no tooltip.
void tellBesideSummary(QLabel *line, const QString &text)
{
    line->setAccessibleDescription(text);
}

QString plainTip(const QString &text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text) : text;
}

// A submenu of lines to read, none of them to choose.
void fillLines(QMenu *menu, const QStringList &lines)
{
    menu->clear();
    for (const QString &line : lines) {
        QString text = line;
        text.replace(QLatin1Char('&'), QLatin1String("&&"));
        menu->addAction(text)->setEnabled(false);
    }
    menu->menuAction()->setVisible(!lines.isEmpty());
}

} // namespace

void Form1::ShowJobResult(const RenameReport &report)
{
    tellBesideSummary(Label3, jobResultText(report));
}

std::optional<FolderKey> Form1::ShownFolderKey() const
{
    if (folder_->path().isEmpty())
        return std::nullopt;
    // The folder whose files are listed is known without opening it again.
    if (folder_->folderDevice() != 0 || folder_->folderInode() != 0)
        return FolderKey{folder_->path(), folder_->folderDevice(), folder_->folderInode(),
                         folder_->folderBornNs()};
    Result<FolderKey> key = folderKeyOf(fs_, folder_->path());
    if (!key)
        return std::nullopt;
    return *key;
}

void Form1::RunHistory(const FolderKey &key, FolderHistory::Action action, bool shown)
{
    const QString caption = action == FolderHistory::Action::Redo
                                ? QStringLiteral("Повтор переименования")
                                : QStringLiteral("Отмена переименования");
    if (action == FolderHistory::Action::Undo && shown && UnjournalledHere(key)) {
        Label4->setText(QStringLiteral("Отменить нельзя: журнал не записан"));
        announce(resultAnnouncement(*this) + QStringLiteral(". ") +
                 unjournalledItemText(unjournalled_->second));
        return;
    }
    previewAction_->setChecked(false); // the names it told may change
    const WatchRest rest(watcher_, key.path, [this] { watchShownFolder(); });
    InputHold hold;
    progress_->begin();
    FolderHistory::Outcome outcome;
    const Clock::time_point pauseEnd = runAside(
        hold,
        [&](const auto &step) {
            outcome = history_->run(
                key, action, [&](qsizetype done, qsizetype count) { step(done, count - 1); });
        },
        [](Clock::time_point) {},
        [&](qsizetype at, qsizetype of) { ShowProgress(double(at), double(of), caption); });
    progress_->flush();
    const bool ran = outcome.kind == FolderHistory::Outcome::Kind::Done;
    if (ran) {
        lastUndo_ = std::make_unique<UndoReport>(outcome.report);
        undoFolder_ = std::make_unique<FolderKey>(key);
        lastUndoAction_ = action;
        // What the job did no longer describes the folder; what this did
        // not do does.
        tellBesideSummary(Label3, outcomeDetailText(action, outcome));
        std::this_thread::sleep_until(pauseEnd);
        if (shown)
            (void)folder_->refresh(); // as after the job
        else
            (void)folder_->setPath(key.path); // the folder undone is shown
        ShowFileSummary();
    }
    Label4->setText(outcomeStatusText(action, outcome));
    ShowUndoOffer();
    announce(resultAnnouncement(*this));
}

bool Form1::UnjournalledHere(const FolderKey &key) const
{
    return unjournalled_ && unjournalled_->first.device == key.device &&
           unjournalled_->first.inode == key.inode;
}

void Form1::UndoLastJob()
{
    if (InputHold::active()) { // after the job or undo that runs now
        InputHold::runOrLater(this, [this] { UndoLastJob(); });
        return;
    }
    // The menu's item for the newest job of another folder.
    const std::optional<FolderKey> shown = ShownFolderKey();
    if (const auto elsewhere = history_->newestElsewhere(shown ? *shown : FolderKey{}))
        RunHistory(elsewhere->second, FolderHistory::Action::Undo, false);
}

void Form1::UndoShownJob()
{
    if (InputHold::active()) { // after the job or undo that runs now
        InputHold::runOrLater(this, [this] { UndoShownJob(); });
        return;
    }
    if (const std::optional<FolderKey> key = ShownFolderKey())
        RunHistory(*key, FolderHistory::Action::Undo, true);
}

void Form1::RedoShownJob()
{
    if (InputHold::active()) { // after the job or undo that runs now
        InputHold::runOrLater(this, [this] { RedoShownJob(); });
        return;
    }
    if (const std::optional<FolderKey> key = ShownFolderKey())
        RunHistory(*key, FolderHistory::Action::Redo, true);
}

void Form1::RetryShownUndo()
{
    if (InputHold::active()) { // after the job or undo that runs now
        InputHold::runOrLater(this, [this] { RetryShownUndo(); });
        return;
    }
    if (const std::optional<FolderKey> key = ShownFolderKey())
        RunHistory(*key, FolderHistory::Action::Retry, true);
}

void Form1::ShowUndoOffer()
{
    const std::optional<FolderKey> key = ShownFolderKey();
    const FolderKey here = key ? *key : FolderKey{};
    // One reading of the history for all the items.
    const FolderHistory::Offers offers = history_->offers(here);
    // Undo: the newest job of the folder on show not undone, or why not.
    const UndoOffer &undo = offers.undo;
    if (key && UnjournalledHere(here)) {
        const QString text = unjournalledItemText(unjournalled_->second);
        undoAction_->setEnabled(false);
        undoAction_->setText(text);
        undoAction_->setToolTip(text);
    } else {
        undoAction_->setEnabled(undo.status == UndoOffer::Status::Ready);
        undoAction_->setText(undoItemText(undo, true));
        undoAction_->setToolTip(plainTip(undoToolTip(undo)));
    }
    undoAction_->setShortcut(QKeySequence::Undo); // shown beside the text

    // Redo: the job undone last.
    const UndoOffer &redo = offers.redo;
    redoAction_->setVisible(redo.status != UndoOffer::Status::Nothing);
    redoAction_->setEnabled(redo.status == UndoOffer::Status::Ready);
    redoAction_->setText(redoItemText(redo));
    redoAction_->setToolTip(plainTip(redoItemText(redo)));

    // What an undo in part left, to try again.
    const UndoOffer retry = key ? history_->offer(here, FolderHistory::Action::Retry) : UndoOffer{};
    retryAction_->setVisible(retry.status == UndoOffer::Status::Ready);
    retryAction_->setText(retryItemText(retry));
    retryAction_->setToolTip(retryItemText(retry));

    // The newest job of another folder, as before.
    const auto &elsewhere = offers.elsewhere;
    if (elsewhere) {
        const UndoOffer &other = offers.elsewhereUndo;
        otherUndoAction_->setVisible(other.status != UndoOffer::Status::Nothing);
        otherUndoAction_->setEnabled(other.status == UndoOffer::Status::Ready);
        QString text = undoItemText(other, false);
        if (other.status != UndoOffer::Status::Ready) {
            QString folder = QString::fromUtf8(elsewhere->second.path);
            text += QStringLiteral(" («%1»)").arg(
                folder.replace(QLatin1Char('&'), QLatin1String("&&")));
        }
        otherUndoAction_->setText(text);
        otherUndoAction_->setToolTip(plainTip(undoToolTip(other)));
    } else {
        otherUndoAction_->setVisible(false);
    }

    // The names the last undo here left, and those the last job kept.
    const bool undoHere = lastUndo_ && undoFolder_ && key && undoFolder_->device == here.device &&
                          undoFolder_->inode == here.inode;
    fillLines(leftMenu_, undoHere ? leftAloneLines(*lastUndo_) : QStringList());
    leftMenu_->setTitle(lastUndoAction_ == FolderHistory::Action::Redo
                            ? QStringLiteral("Не повторилось")
                            : QStringLiteral("Не вернулось"));
    const bool keptHere =
        keptKey_ && key && keptKey_->device == here.device && keptKey_->inode == here.inode;
    fillLines(keptMenu_, keptHere && !undoHere ? lastKept_ : QStringList());
}

void Form1::File1_ContextMenu(const QPoint &pos)
{
    ShowUndoOffer(); // the folder may have moved since the last look
    fileMenu_->popup(File1->viewport()->mapToGlobal(pos));
}

FolderKey Form1::ListedFolderKey() const
{
    // As listed: the birth time is not needed to find the folder's chain.
    return FolderKey{folder_->path(), folder_->folderDevice(), folder_->folderInode(), 0};
}

void Form1::NoteListing()
{
    listedChain_ = folder_->path().isEmpty() ? QByteArray() : history_->stamp(ListedFolderKey());
}

void Form1::ListAgainIfChanged()
{
    if (loading_ || folder_->path().isEmpty())
        return;
    // The chain first: a job or an undo in another window or the terminal.
    bool changed = history_->stamp(ListedFolderKey()) != listedChain_;
    if (!changed && !folder_->namesUnchanged()) {
        // Where the watch cannot vouch for the listing, the folder's change
        // time says whether anything was added, removed or renamed.
        auto folder = fs_.openFolder(folder_->path());
        auto self = folder ? fs_.statEntry(*folder, ".") : Result<EntryStat>(folder.error());
        changed = !self || folder_->listedChangedNs() == 0 ||
                  self->changedNs != folder_->listedChangedNs();
    }
    if (!changed)
        return; // a large folder is not read for nothing
    (void)folder_->refresh();
    ShowFileSummary();
}

void Form1::createUndo()
{
    // The journals and locks are the program's own files: the real file
    // system's, whatever the folders are on.
    history_ = std::make_unique<FolderHistory>(fs_, RenameJournal::defaultFolder(), std::nullopt,
                                               &FileSystem::real());
    const auto item = [this](const char *name, auto handler) {
        auto *action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    undoAction_ = item("UndoShownJob", [this] { UndoShownJob(); });
    undoAction_->setText(QStringLiteral("Нечего отменять"));
    undoAction_->setEnabled(false);
    redoAction_ = item("RedoShownJob", [this] { RedoShownJob(); });
    redoAction_->setVisible(false);
    retryAction_ = item("RetryShownUndo", [this] { RetryShownUndo(); });
    retryAction_->setVisible(false);
    otherUndoAction_ = item("UndoLastJob", [this] { UndoLastJob(); });
    otherUndoAction_->setVisible(false);

    // Ctrl+Z, and Ctrl+Shift+Z or Ctrl+Y, outside the text boxes, which keep
    // the keys for their typing.
    const auto key = [this](const char *name, QList<QKeySequence> keys, auto handler) {
        auto *action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, [this, handler] {
            if (!qobject_cast<QLineEdit *>(QApplication::focusWidget()))
                handler();
        });
        return action;
    };
    undoKey_ = key("UndoKey", {QKeySequence(Qt::CTRL | Qt::Key_Z)}, [this] { UndoShownJob(); });
    redoKey_ =
        key("RedoKey",
            {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)},
            [this] { RedoShownJob(); });

    // The whole plan on show, row by row; the menu names the key.
    previewAction_ = new QAction(QStringLiteral("Показать все новые имена"), this);
    previewAction_->setObjectName(QStringLiteral("PreviewPlan"));
    previewAction_->setCheckable(true);
    previewAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    previewAction_->setShortcutContext(Qt::WindowShortcut);
    addAction(previewAction_);
    connect(previewAction_, &QAction::toggled, this, [this](bool on) { ShowPlanPreview(on); });
    // What the plan was worked out for changes: it is worked out again for
    // the rows next on show.
    const auto planChanged = [this] { foreseen_.reset(); };
    connect(Text1, &QLineEdit::textChanged, this, planChanged);
    connect(Text2, &QLineEdit::textChanged, this, planChanged);
    connect(folder_.get(), &CurrentFolder::filesAboutToChange, this, planChanged);
    connect(folder_.get(), &CurrentFolder::filesChanged, this, planChanged);
    connect(Text2, &QLineEdit::textChanged, File1, &FileListBox::refreshPreview);
    connect(folder_.get(), &CurrentFolder::pathChanged, previewAction_,
            [this] { previewAction_->setChecked(false); });

    fileMenu_ = new QMenu(this);
    fileMenu_->setToolTipsVisible(true);
    fileMenu_->addAction(undoAction_);
    fileMenu_->addAction(redoAction_);
    fileMenu_->addAction(retryAction_);
    leftMenu_ = fileMenu_->addMenu(QStringLiteral("Не вернулось"));
    leftMenu_->setObjectName(QStringLiteral("LeftAlone"));
    leftMenu_->menuAction()->setVisible(false);
    keptMenu_ = fileMenu_->addMenu(QStringLiteral("Остались с прежними именами"));
    keptMenu_->setObjectName(QStringLiteral("KeptNames"));
    keptMenu_->menuAction()->setVisible(false);
    fileMenu_->addAction(otherUndoAction_);
    fileMenu_->addAction(previewAction_);
    File1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(File1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { File1_ContextMenu(pos); });

    // The list is read again when the window comes to the front or its
    // folder (or its history) changes on disk, if anything changed since.
    connect(folder_.get(), &CurrentFolder::filesChanged, this, [this] {
        NoteListing();
        watchShownFolder();
    });
    watcher_ = new QFileSystemWatcher(this);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this,
            [this] { ListAgainIfChanged(); });
}

void Form1::watchShownFolder()
{
    const QStringList now = watcher_->directories();
    const QString shown = QString::fromUtf8(folder_->path());
    const QString jobs = QString::fromUtf8(history_->jobsFolder());
    for (const QString &d : now) {
        if (d != shown && d != jobs)
            watcher_->removePath(d);
    }
    for (const QString &d : {shown, jobs}) {
        if (!d.isEmpty() && !now.contains(d))
            (void)watcher_->addPath(d);
    }
}

namespace {

// What the job would make of one row, judged against the folder as it is now.
RenamePreview previewNow(const CurrentFolder &folder, const NameRule &rule, qsizetype row)
{
    return previewOf(rule, folder.bytes(row), row,
                     [&](QByteArrayView name) { return folder.takenByOther(row, name); });
}

} // namespace

QString Form1::DescribeNewName(qsizetype row) const
{
    if (row < 0 || row >= folder_->count())
        return {};
    return previewText(previewNow(*folder_, NameRule(Text2->text(), Text1->text()), row));
}

void Form1::ShowPlanPreview(bool on)
{
    foreseen_.reset();
    if (on)
        File1->setPreview([this](qsizetype row) { return DescribePlanRow(row); });
    else
        File1->setPreview({});
}

QString Form1::DescribePlanRow(qsizetype row) const
{
    if (row < 0 || row >= folder_->count())
        return {};
    if (!foreseen_) {
        // The whole plan as the job would run it over the folder as it is:
        // one reading of the folder for every row.
        auto folder = fs_.openFolder(folder_->path());
        if (folder && folder->device() == folder_->folderDevice() &&
            folder->inode() == folder_->folderInode()) {
            if (auto present = fs_.listFolder(*folder))
                foreseen_ = std::make_unique<ForeseenPlan>(NameRule(Text2->text(), Text1->text()),
                                                           *folder_, *present);
        }
    }
    if (foreseen_)
        return previewRowText(folder_->text(row), foreseen_->row(row));
    // The folder cannot be read now: each row as its tooltip tells it.
    return previewRowText(folder_->text(row),
                          previewNow(*folder_, NameRule(Text2->text(), Text1->text()), row));
}

void Form1::Text2_KeyPress(int &keyAscii)
{
    if (keyAscii == 13)
        Command2_Click();
}
