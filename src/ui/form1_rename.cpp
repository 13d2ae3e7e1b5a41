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
#include "core/rename/job_journals.h"
#include "core/rename/job_result.h"
#include "core/rename/naming.h"
#include "core/rename/preview.h"
#include "core/rename/rename_job.h"
#include "core/rename/rename_journal.h"
#include "core/rename/rename_undo.h"
#include "ui/accessibility.h"
#include "ui/lists/dir_list.h"
#include "ui/lists/file_list.h"
#include "ui/progress/progress_display.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTextDocument>
#include <chrono>
#include <thread>

using namespace tarsiko;

namespace {

// The pause after the last rename and before the folder is read again:
// 20 ms. Its first part is given to `work`, which must stop by the time it is
// handed; the rest is slept.
//
// The one trick of the job's speed is here: the last millisecond is waited
// out awake, since the system may wake a sleeper a good part of a
// millisecond late, and it starts with a read ahead of the folder's first
// entries, which spares the reading after the pause the slow first look at a
// folder left alone. Measured with tarsiko-bench on tmpfs at 1,000 files, a
// plain sleep to the end put rename_job_floor at 1.082 (median of 16 runs of
// 30 rounds, the middle half 1.071 to 1.096) against 1.061 with these two (11
// runs, 1.058 to 1.076), which is where the job stood before the lists were
// reworked (1.062, 20 runs, 1.054 to 1.066).
template <typename Work>
void pauseAfterRenames(FileSystem &fs, const QByteArray &folder, Work &&work)
{
    using namespace std::chrono;
    const auto end = steady_clock::now() + milliseconds(20);
    work(end - milliseconds(2));
    std::this_thread::sleep_until(end - milliseconds(1));
    if (!folder.isEmpty())
        fs.readAhead(folder);
    while (steady_clock::now() < end) {
    }
}

} // namespace

void Form1::ExtractExtension(const QString &name)
{
    ras = extensionOf(name);
}

void Form1::Command2_Click()
{
    static const QString caption = QStringLiteral("Переименование");
    KnownSortKeys newKeys;
    {
        std::unique_ptr<RenameJournal> journal = journals_->fresh();
        RenameJob job(fs_,
                      {folder_->path(), Text1->text(), [this] { return Text2->text(); },
                       folder_.get(), folder_->folderDevice(), folder_->folderInode()},
                      journal.get());
        progress_->begin();
        RenameReport report =
            job.renameAll({[this](qsizetype i) { ExtractExtension(folder_->text(i)); },
                           [this](qsizetype i) {
                               ShowProgress(double(i), double(folder_->count() - 1), caption);
                           }});
        // The pause starts at the last rename. In it the journal is marked
        // finished, the undo offer follows it, and the sort keys of the new
        // names are made, which the reading after the pause would otherwise
        // make.
        pauseAfterRenames(fs_, folder_->path(), [&](auto until) {
            job.finish(report);
            KeepJobJournal(std::move(journal), report);
            ShowUndoOffer();
            (void)newKeys.make(report.newNames, until);
        });
        ShowJobResult(report);
    }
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
        if (auto key = folderKeyOf(fs_, folder_->path()))
            FolderHistory(fs_).jobWritten(*key, *journal_);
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
    if (!journal_)
        return;
    const UndoOffer offer = RenameUndo(fs_, *journal_).offer();
    if (offer.status != UndoOffer::Status::Ready)
        return;
    const bool shown = JobFolderShown(offer);
    RenameUndo undo(fs_, *journal_);
    progress_->begin();
    lastUndo_ = std::make_unique<UndoReport>(undo.run([this](qsizetype done, qsizetype count) {
        ShowProgress(double(done), double(count - 1), caption);
    }));
    // What the job did no longer describes the folder; what the undo could
    // not do does.
    tellBesideSummary(Label3, undoResultText(*lastUndo_));
    pauseAfterRenames(fs_, folder_->path(), [](auto) {});
    if (shown) {
        (void)folder_->refresh(); // as after the job
    } else {
        // The folder undone is shown, so that the user sees what came back.
        (void)folder_->setPath(offer.folder);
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
