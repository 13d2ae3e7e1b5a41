// The rename job's handlers: every listed file renamed in list order, to a
// numbered name built from the template or to its own name in another letter
// case, with progress after every file.
#include "app/form1.h"

#include "browse/dir_list.h"
#include "browse/file_list.h"
#include "rename/extension.h"
#include "rename/rename_job.h"

#include <QLineEdit>
#include <QThread>

using namespace tarsiko;

void Form1::ExtractExtension(const QString &name)
{
    ras = extensionOf(name);
}

void Form1::Command2_Click()
{
    static const QString caption = QStringLiteral("Переименование");
    RenameJob job(fs_, {Dir1->pathBytes(), Text1->text(), [this] { return Text2->text(); }, File1});
    job.run({[this](qsizetype i) { ExtractExtension(File1->list(i)); },
             [this](qsizetype i) {
                 ShowProgress(double(i), double(File1->listCount() - 1), caption);
             }});
    QThread::msleep(20);
    // A folder that cannot be read again leaves the list empty, and the
    // summary says so.
    (void)File1->refresh();
    ShowFileSummary();
}

void Form1::Text2_KeyPress(int &keyAscii)
{
    if (keyAscii == 13)
        Command2_Click();
}
