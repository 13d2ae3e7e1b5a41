// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// Size measurement, the summary line and the progress display that the
// rename job and the measurement share.
#include "ui/form1.h"

#include "core/folder/current_folder.h"
#include "core/measure/measurement.h"
#include "core/measure/size_text.h"
#include "ui/accessibility.h"
#include "ui/progress/progress_bar.h"
#include "ui/progress/progress_display.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

using namespace tarsiko;

// --- Progress

void Form1::ShowProgress(double position, double maximum, const QString &caption)
{
    progress_->show(position, maximum, caption);
}

// --- Size measurement

Status Form1::MeasureListedFiles()
{
    flsize = 0;
    s = 0;
    if (!Check4->isChecked())
        return {};

    static const QString caption = QStringLiteral("измерение размера файлов");
    Measurement measurement(fs_, folder_->path(), *folder_);
    progress_->begin();
    const Status measured = measurement.run(
        [this](qsizetype i) { ShowProgress(double(i), double(folder_->count() - 1), caption); });
    flsize = measurement.total();
    if (!measured) {
        // The total so far stays in bytes, unscaled; the caller decides.
        progress_->flush();
        return measured;
    }
    const ScaledSize scaled = scaleSize(flsize);
    flsize = scaled.value;
    s = scaled.unit;
    return {};
}

void Form1::ShowFileSummary()
{
    const qsizetype count = folder_->count();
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
    announce(resultAnnouncement(*this));
}

void Form1::runFileSummary()
{
    if (loading_)
        return; // start-up measures and sums up once, at its end
    // A length that cannot be read ends the work quietly, as a folder change
    // does: the progress lines stay as they were.
    if (!MeasureListedFiles())
        return;
    ShowFileSummary();
}
