// Size measurement, the summary line and the shared progress display.
#include "app/form1.h"

#include "app/progress_bar.h"

#include "browse/dir_list.h"
#include "browse/file_list.h"
#include "fs/path.h"
#include "measure/size_text.h"
#include "rename/extension.h"
#include "rename/progress.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

using namespace tarsiko;

// --- Name parts and progress

void Form1::ExtractExtension(const QString &name)
{
    ras = extensionOf(name);
}

void Form1::ShowProgress(double position, double maximum, const QString &caption)
{
    progress_->show(position, maximum, caption);
}

// --- Size measurement

std::optional<FsError> Form1::MeasureListedFiles()
{
    flsize = 0;
    s = 0;
    if (!Check4->isChecked())
        return std::nullopt;

    static const QString caption = QStringLiteral("измерение размера файлов");
    // One buffer for every full name: the folder's prefix, then each entry.
    QByteArray path = folderPrefix(Dir1->pathBytes());
    const qsizetype prefix = path.size();
    const qsizetype n = File1->listCount();
    for (qsizetype i = 0; i < n; ++i) {
        path.truncate(prefix);
        path.append(File1->listBytes(i));
        std::int64_t length = 0;
        if (auto error = fs_.fileLength(path, length)) {
            // The total so far stays in bytes, unscaled; the caller decides.
            progress_->flush();
            return error;
        }
        flsize += double(length);
        ShowProgress(double(i), double(File1->listCount() - 1), caption);
    }

    const ScaledSize scaled = scaleSize(flsize);
    flsize = scaled.value;
    s = scaled.unit;
    return std::nullopt;
}

void Form1::ShowFileSummary()
{
    const qsizetype count = File1->listCount();
    if (Check4->isChecked()) {
        const QString &unit = SizeUnits[size_t(std::clamp(s, 0, lastSizeUnit))];
        Label3->setText(
            measuredSummaryLine(flsize, unit, count, Text1->text(), userDecimalSeparator()));
    } else {
        Label3->setText(countSummaryLine(count, Text1->text()));
    }
    Label4->setText(QStringLiteral("Готово"));
    ProgressBar1->setValue(0);
    progress_->flush();
}

void Form1::Check4_Click()
{
    runFileSummary();
}

void Form1::runFileSummary()
{
    // A length that cannot be read ends the work quietly, as a folder change
    // does: the progress lines stay as they were.
    if (MeasureListedFiles())
        return;
    ShowFileSummary();
}
