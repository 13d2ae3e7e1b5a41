// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/folder/listed_names.h"
#include "core/fs/file_system.h"
#include "core/fs/name_list.h"
#include "core/rename/rename_journal.h"
#include "core/rename/rename_plan.h"
#include "core/rename/rename_report.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tarsiko {

// The rename job over one folder: every listed entry, in list order, renamed
// to its new name by the naming rule, never replacing anything. It takes the
// list as it stands when it starts and knows nothing of the window; the
// caller hears of each step through the hooks.
//
// Plan, journal, execute: the folder is opened once, by the path the list
// shows, and must still be the folder that was listed; the plan is made from
// the listed names (planRenames); before the first rename the whole plan goes
// into the journal, in one pass, and is flushed to disk; then the plan is run
// in that folder (executePlan), and the journal is marked finished at the end.
// It reads nothing of the window and may run on any thread, provided the
// entries stay as they are until it has ended.
class RenameJob {
public:
    struct Inputs {
        QByteArray folder;     // the folder as the kernel takes it
        QString extensionText; // "*" is any extension
        QString templateText;
        const ListedNames *entries = nullptr;
        // The listed folder's device and inode (0: not checked).
        std::uint64_t folderDevice = 0, folderInode = 0;
    };
    struct Hooks {
        // After each entry, whatever became of it.
        std::function<void(qsizetype index)> entryDone;
    };

    // Without a journal the job runs all the same and cannot be undone.
    RenameJob(FileSystem &fs, Inputs inputs, RenameJournal *journal = nullptr)
        : fs_(fs), in_(std::move(inputs)), journal_(journal)
    {
    }

    // The whole job: the renames, then the journal marked finished.
    RenameReport run(const Hooks &hooks = {})
    {
        RenameReport report = renameAll(hooks);
        finish(report);
        return report;
    }

    // The job in its two parts, for a caller with something to do between
    // them: the plan, the journal and the renames (until it is marked, the
    // journal stands for a job cut short, which undo takes as well) ...
    RenameReport renameAll(const Hooks &hooks = {});
    // ... and the mark that the job has ended. Its flush to disk may take a
    // while on a slow disk.
    void finish(RenameReport &report);

private:
    // The folder by the path the list shows, provided it is still the one
    // that was listed.
    Result<FolderHandle> openListedFolder();
    // What stands under each planned entry's name, for the journal.
    // A planned entry that is a folder now leaves the plan, as failed.
    std::vector<std::uint64_t> inodesOf(const FolderHandle &folder, RenamePlan &plan,
                                        RenameReport &report);

    FileSystem &fs_;
    Inputs in_;
    RenameJournal *journal_;
};

} // namespace tarsiko
