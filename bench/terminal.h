// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

// The terminal job's figures: `tarsiko rename --quiet Photo FOLDER` over a
// fresh folder of f<i>.dat, in this process and as a process of its own.

#include <QByteArray>

#include <string>

namespace bench {

// The terminal job in this process, from its arguments read to its end.
// Returns seconds, negative when it did not rename every file.
double timeTerminalJob(const QByteArray &folder, long n);

// The job's own calls over such a folder, as the job makes them: the folder
// read once (its names and inode numbers, in the order it gives them), the
// renames of f<i>.dat to Photo<i>.dat inside the open folder, and the
// journal of the same plan written, flushed and marked finished by the
// program's own journal. Returns seconds.
double limitTerminalJob(const std::string &folder, long n);

// The program run as a user runs it (`program rename --quiet Photo folder`),
// from the start of the process to its exit. Returns seconds, negative when
// it failed or left a file unrenamed.
double timeTerminalProcess(const std::string &program, const std::string &folder, long n);

} // namespace bench
