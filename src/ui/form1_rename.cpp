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
#include "core/rename/job_journals.h"
#include "core/rename/job_result.h"
#include "core/rename/naming.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTextDocument>
#include <atomic>
#include <chrono>
#include <functional>
#include <system_error>
#include <thread>

using namespace tarsiko;

namespace {

using Clock = std::chrono::steady_clock;

// The pause after the last rename and before the folder is read again.
constexpr std::chrono::milliseconds pauseLength(20);
// How often the window shows how far the work has come: about 30 times a
// second, as often as the display paints.
constexpr std::chrono::milliseconds progressInterval(30);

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
    // Nothing the user does is acted on until the summary is shown.
    InputHold hold;
    // The job takes the boxes' texts and the list as they stand now.
    const QString extensionText = Text1->text();
    const qsizetype count = folder_->count();
    // Every entry's extension is taken in list order: the last one's stays.
    if (extensionText == QLatin1String("*") && count > 0)
        ExtractExtension(folder_->text(count - 1));
    KnownSortKeys newKeys;
    Clock::time_point pauseEnd;
    {
        std::unique_ptr<RenameJournal> journal = journals_->fresh();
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
            // the new names are made, which the reading after it would make.
            [&](Clock::time_point until) {
                job.finish(report);
                (void)newKeys.make(report.newNames, until - std::chrono::milliseconds(1));
            },
            [&](qsizetype at, qsizetype of) { ShowProgress(double(at), double(of), caption); });
        progress_->flush();
        KeepJobJournal(std::move(journal), report);
        ShowUndoOffer();
        ShowJobResult(report);
    } // the plan and the report go before the list is read again
    std::this_thread::sleep_until(pauseEnd);
    // A folder that cannot be read again leaves the list empty, and the
    // summary says so.
    (void)folder_->refresh(&newKeys);
    ShowFileSummary();
    announce(resultAnnouncement(*this));
}

void Form1::KeepJobJournal(std::unique_ptr<RenameJournal> journal, const RenameReport &report)
{
    if (report.journalled > 0 && !report.journalError) {
        // The window's own last job from now on; the one it held before
        // is free for a window started later, unless the new one makes it
        // go.
        journal_ = std::move(journal);
        lastUndo_.reset();
        journals_->prune(*journal_);
    } else if (report.journalError) {
        journal_.reset(); // this job cannot be undone, and no earlier one stands for it
        lastUndo_.reset();
    }
}

namespace {

// Told beside the summary line, in its tooltip and to screen readers; its
// visible text stays the summary. Plain text whatever the names hold.
void tellBesideSummary(QLabel *line, const QString &text)
{
    line->setToolTip(Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text) : text);
    line->setAccessibleDescription(text);
}

} // namespace

void Form1::ShowJobResult(const RenameReport &report)
{
    tellBesideSummary(Label3, jobResultText(report));
}

void Form1::UndoLastJob()
{
    static const QString caption = QStringLiteral("Отмена переименования");
    if (InputHold::active()) { // after the job or undo that runs now
        InputHold::runOrLater(this, [this] { UndoLastJob(); });
        return;
    }
    if (!journal_)
        return;
    const UndoOffer offer = RenameUndo(fs_, *journal_).offer();
    if (offer.status != UndoOffer::Status::Ready)
        return;
    InputHold hold;
    const bool shown = JobFolderShown(offer);
    RenameUndo undo(fs_, *journal_);
    UndoReport undone;
    progress_->begin();
    const Clock::time_point pauseEnd = runAside(
        hold,
        [&](const auto &step) {
            undone = undo.run([&](qsizetype done, qsizetype count) { step(done, count - 1); });
        },
        [](Clock::time_point) {},
        [&](qsizetype at, qsizetype of) { ShowProgress(double(at), double(of), caption); });
    progress_->flush();
    lastUndo_ = std::make_unique<UndoReport>(std::move(undone));
    journals_->prune(*journal_);
    // What the job did no longer describes the folder; what the undo could
    // not do does.
    tellBesideSummary(Label3, undoResultText(*lastUndo_));
    std::this_thread::sleep_until(pauseEnd);
    if (shown) {
        (void)folder_->refresh(); // as after the job
    } else {
        // The folder undone is shown, so that the user sees what came back.
        (void)Dir1->setPathBytes(offer.folder);
    }
    ShowFileSummary();
    ShowUndoOffer();
    announce(resultAnnouncement(*this));
}

void Form1::UndoShownJob()
{
    if (!journal_)
        return;
    const UndoOffer offer = RenameUndo(fs_, *journal_).offer();
    // The key never reaches a folder the user does not see.
    if (offer.status == UndoOffer::Status::Ready && JobFolderShown(offer))
        UndoLastJob();
}

bool Form1::JobFolderShown(const UndoOffer &offer) const
{
    if (folder_->folderDevice() != 0 || folder_->folderInode() != 0)
        return offer.device == folder_->folderDevice() && offer.inode == folder_->folderInode();
    return offer.folder == folder_->path();
}

void Form1::ShowUndoOffer()
{
    const UndoOffer offer = journal_ ? RenameUndo(fs_, *journal_).offer() : UndoOffer{};
    undoAction_->setEnabled(offer.status == UndoOffer::Status::Ready);
    undoAction_->setText(undoItemText(offer, JobFolderShown(offer)));
    // Plain text whatever the folder's name holds: markup shows as typed.
    const QString tip = undoToolTip(offer, lastUndo_.get());
    undoAction_->setToolTip(Qt::mightBeRichText(tip) ? Qt::convertFromPlainText(tip) : tip);
}

void Form1::File1_ContextMenu(const QPoint &pos)
{
    ShowUndoOffer(); // the folder may have moved since the last look
    fileMenu_->popup(File1->viewport()->mapToGlobal(pos));
}

void Form1::createUndo()
{
    journals_ = std::make_unique<JobJournals>();
    // A job that no running window holds: one of a window that has ended,
    // or was killed mid-job. Nothing is done with it until the user asks.
    journal_ = journals_->takeNewest();
    undoAction_ = new QAction(QStringLiteral("Отменить последнее переименование"), this);
    undoAction_->setObjectName(QStringLiteral("UndoLastJob"));
    undoAction_->setEnabled(false);
    connect(undoAction_, &QAction::triggered, this, [this] { UndoLastJob(); });
    // Ctrl+Z outside the text boxes, which keep the key for their typing.
    undoKey_ = new QAction(this);
    undoKey_->setObjectName(QStringLiteral("UndoKey"));
    undoKey_->setShortcut(QKeySequence::Undo);
    undoKey_->setShortcutContext(Qt::WindowShortcut);
    addAction(undoKey_);
    connect(undoKey_, &QAction::triggered, this, [this] { UndoShownJob(); });

    fileMenu_ = new QMenu(this);
    fileMenu_->setToolTipsVisible(true);
    fileMenu_->addAction(undoAction_);
    File1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(File1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { File1_ContextMenu(pos); });
}

QString Form1::DescribeNewName(qsizetype row) const
{
    if (row < 0 || row >= folder_->count())
        return {};
    const NameRule rule(Text2->text(), Text1->text());
    return previewText(previewOf(rule, folder_->bytes(row), row, [&](QByteArrayView name) {
        return folder_->takenByOther(row, name);
    }));
}

void Form1::Text2_KeyPress(int &keyAscii)
{
    if (keyAscii == 13)
        Command2_Click();
}
