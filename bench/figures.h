// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

// The program's side of the benchmark: each figure timed on the real main
// window, shown on the offscreen platform, exactly as a user's action runs it.

#include <QByteArray>
#include <QString>

#include <string>

class Form1;

namespace bench {

// The main window, loaded with a private settings store and shown.
Form1 &mainWindow();

// Opens `folder` in the folder list, coming from the folder that holds it,
// with `pattern` and the include-hidden flag: the reading, the file list
// and the summary line, up to the list view having painted the names. Returns seconds; `count`
// receives the number of listed names.
double timeList(const QByteArray &folder, const QString &pattern, bool hidden, long &count);

// Whether the screen shows names in the file list (after timeList).
bool listShowsNames();

// MeasureListedFiles with Check4 checked, over `folder` listed with the
// window's current pattern. Returns seconds, negative when it failed.
double timeMeasure(const QByteArray &folder, long expected);

// Command2_Click on `folder` (a fresh folder of f<i>.dat), extension text
// "dat", template "Photo": from the click to the summary line. Returns
// seconds, negative when the job did not rename every file or left another
// summary.
double timeRenameJob(const QByteArray &folder, long n);

// The longest time, in seconds, that the window's thread left a question
// unanswered between the click of a job on `folder` (fresh, as for
// timeRenameJob) and its last rename: a thread asks it one question after
// another, each as soon as the last one is answered, as the window manager
// pings a window. Negative when the job failed.
double longestUnanswered(const QByteArray &folder, long n);

// Start-up as a user meets it, in a process of its own: this program run
// again with --startup-child, which loads the main window from the settings
// in configHome (whose remembered folder holds `expected` files), shows it
// and ends at its first paint. Returns seconds from the start of the process
// to its end, negative when it failed or listed another number of files;
// `peakMb` receives the child's peak resident memory as that program. The
// child starts in `workingFolder`, or in this program's working folder.
double timeStartup(const std::string &configHome, long expected, double *peakMb = nullptr,
                   const std::string &workingFolder = {});
// The child's side: returns its exit status.
int startupChild(int argc, char **argv, long expected);

// The program's peak through a whole job, in a process of its own: this
// program run again with --job-child, which loads the main window from the
// settings in configHome (whose remembered folder holds `expected` files
// f<i>.dat), shows it and, at its first paint, renames them all as
// timeRenameJob does, the list read after the pause included. Returns the
// child's peak resident memory in MiB (its own since it began as this
// program), negative when the job failed; `ruMaxrssMb` receives what
// getrusage said in the child.
double jobPeakMb(const std::string &configHome, long expected, double *ruMaxrssMb = nullptr);
// The child's side: returns its exit status.
int jobChild(int argc, char **argv, long expected);

} // namespace bench
