#include "rename/rename_job.h"

#include "fs/path.h"
#include "rename/naming.h"

namespace tarsiko {

RenameReport RenameJob::run(const Hooks &hooks)
{
    RenameReport report;
    // Both full paths are built in buffers that keep the folder prefix and
    // only change the name after it, entry by entry.
    QByteArray oldPath = folderPrefix(in_.folder);
    const qsizetype prefix = oldPath.size();
    QByteArray newPath = oldPath;

    const bool anyExtension = in_.extensionText == QLatin1String("*");
    // The list is not read again until the job has ended: the entries are the
    // names listed when it started, the numbers their places in that list.
    const qsizetype count = in_.entries->count();
    QString templateText = in_.templateText();
    NameRule rule(templateText, in_.extensionText);
    for (qsizetype i = 0; i < count; ++i) {
        const QByteArrayView entry = in_.entries->bytes(i);
        if (anyExtension && hooks.entryStarting)
            hooks.entryStarting(i);

        // The template is read for every entry; the rule is prepared again
        // only when the text is not the one it was made from.
        QString currentTemplate = in_.templateText();
        if (currentTemplate != templateText) {
            templateText = std::move(currentTemplate);
            rule = NameRule(templateText, in_.extensionText);
        }

        newPath.truncate(prefix);
        // A name that would not stay a plain name in this folder is refused
        // like a failed rename: the file keeps its name.
        if (!rule.appendName(newPath, entry, i)) {
            report.refused.push_back({i, entry.toByteArray(), std::nullopt});
        } else {
            oldPath.truncate(prefix);
            oldPath.append(entry);
            // A new name equal to the old one needs no call. Any failure
            // (the name is taken, the file has gone, the folder is read-only)
            // leaves the file as it was; the job goes on with the next, and
            // the numbers of the files after it stay their list positions.
            if (newPath == oldPath)
                ++report.unchanged;
            else if (auto error = fs_.renameNoReplace(oldPath, newPath))
                report.failed.push_back({i, entry.toByteArray(), std::move(error)});
            else
                report.renamed.push_back(i);
        }

        if (hooks.entryDone)
            hooks.entryDone(i);
    }
    return report;
}

} // namespace tarsiko
