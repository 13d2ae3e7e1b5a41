// The rename job: every listed file renamed in list order, to a numbered name
// built from the template or to its own name in another letter case.
#include "app/form1.h"

#include "browse/dir_list.h"
#include "browse/file_list.h"
#include "fs/path.h"
#include "rename/extension.h"
#include "rename/naming.h"

#include <QLineEdit>
#include <QThread>

using namespace tarsiko;

void Form1::Command2_Click()
{
    static const QString caption = QStringLiteral("Переименование");

    // Both full paths are built in buffers that keep the folder prefix and
    // only change the name after it, entry by entry.
    QByteArray oldPath = folderPrefix(Dir1->pathBytes());
    const qsizetype prefix = oldPath.size();
    QByteArray newPath = oldPath;

    const QString extensionText = Text1->text();
    const bool anyExtension = extensionText == QLatin1String("*");

    // The list is not read again until the job has ended: the entries are the
    // names listed when it started, the numbers their places in that list.
    const qsizetype count = File1->listCount();
    QString templateText = Text2->text();
    NameRule rule(templateText, extensionText);
    for (qsizetype i = 0; i < count; ++i) {
        const QByteArray &entry = File1->listBytes(i);
        if (anyExtension)
            ExtractExtension(File1->list(i));

        // The template is taken from its box for every entry; the rule is
        // prepared again only when the text is not the one it was made from.
        const QString currentTemplate = Text2->text();
        if (currentTemplate != templateText) {
            templateText = currentTemplate;
            rule = NameRule(templateText, extensionText);
        }

        newPath.truncate(prefix);
        const QByteArray entryExtension = rule.kind() == NameRule::Kind::Numbered && anyExtension
                                              ? extensionOf(entry)
                                              : QByteArray();
        // A name that would not stay a plain name in this folder is refused
        // like a failed rename: the file keeps its name.
        if (rule.appendName(newPath, entry, i, entryExtension)) {
            oldPath.truncate(prefix);
            oldPath.append(entry);
            // A new name equal to the old one needs no call. Any failure
            // (the name is taken, the file has gone, the folder is read-only)
            // leaves the file as it was; the job goes on with the next, and
            // the numbers of the files after it stay their list positions.
            if (newPath != oldPath)
                fs_.renameNoReplace(oldPath, newPath);
        }

        ShowProgress(double(i), double(File1->listCount() - 1), caption);
    }

    QThread::msleep(20);
    File1->refresh();
    ShowFileSummary();
}

void Form1::Text2_KeyPress(int &keyAscii)
{
    if (keyAscii == 13)
        Command2_Click();
}
