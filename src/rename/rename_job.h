#pragma once

#include "browse/listed_names.h"
#include "fs/file_system.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tarsiko {

// One entry that kept its name, and why.
struct KeptEntry {
    qsizetype index = 0;
    QByteArray entry;
    // What the file system said; empty when the naming rule refused the new
    // name (it would not have been one plain name in the folder).
    std::optional<FsError> error;
};

// What a job did, entry by entry.
struct RenameReport {
    std::vector<qsizetype> renamed; // now under their new names, in list order
    qsizetype unchanged = 0;        // the new name was the old one: nothing to do
    std::vector<KeptEntry> refused; // the rule gave no usable name
    std::vector<KeptEntry> failed;  // the rename was refused or failed
};

// The rename job over one folder: every listed entry, in list order, renamed
// to its new name by the naming rule, never replacing anything. It takes the
// list as it stands when it starts and knows nothing of the window; the
// caller hears of each step through the hooks.
class RenameJob {
public:
    struct Inputs {
        QByteArray folder;     // the folder as the kernel takes it
        QString extensionText; // read once: "*" is any extension
        // The template, read again for every entry.
        std::function<QString()> templateText;
        const ListedNames *entries = nullptr;
    };
    struct Hooks {
        // In any-extension mode only, before the template is read for an
        // entry (the window takes the entry's extension then).
        std::function<void(qsizetype index)> entryStarting;
        // After each entry, whatever became of it.
        std::function<void(qsizetype index)> entryDone;
    };

    RenameJob(FileSystem &fs, Inputs inputs) : fs_(fs), in_(std::move(inputs)) {}

    RenameReport run(const Hooks &hooks = {});

private:
    FileSystem &fs_;
    Inputs in_;
};

} // namespace tarsiko
