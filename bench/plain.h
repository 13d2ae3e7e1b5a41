// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

// The benchmark's plain side: making and removing its folders, and the limits
// each figure is held against, written straight over the system calls with
// nothing of the program in between.

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

double secondsSince(std::int64_t startNs);
std::int64_t nowNs();

// A new, empty folder inside base; aborts the run when it cannot be made.
std::string makeFolder(const std::string &base, const char *name);
// Fills folder with n files <prefix><i><ext> for i = 0..n-1, each holding its
// number as text.
void makeFiles(const std::string &folder, long n, const char *prefix, const char *ext);
// Removes a flat folder and the files in it.
void removeFolder(const std::string &folder);
// Writes out whatever the folder's file system still holds in memory, so one
// timed run does not pay for the writes of the setup before it.
void settle(const std::string &folder);
// Number of names in folder that start with prefix.
long countNames(const std::string &folder, const char *prefix);

// The kernel's own pace for the rename job: renameat2(RENAME_NOREPLACE) of
// folder/<from><i><ext> to folder/<to><i><ext>, full paths built beforehand,
// in a tight loop. Returns seconds; aborts if a rename fails.
double limitRename(const std::string &folder, long n, const char *from, const char *to,
                   const char *ext);
// The same loop relative to one open handle of the folder, names only, as the
// job renames after opening its folder once.
double limitRenameFd(const std::string &folder, long n, const char *from, const char *to,
                     const char *ext);
// The same loop with what a journal of the job costs around it: before the
// first rename every old and new name written to a new file in `stateFolder`
// and flushed, with the state folder; after the last one byte written in
// place and flushed, the job's end.
double limitRenameJournal(const std::string &folder, const std::string &stateFolder, long n,
                          const char *from, const char *to, const char *ext);
// Reading the folder and sorting the names in plain byte order. `count`
// receives the number of names.
double limitList(const std::string &folder, long &count);
// The names in folder, in the order the folder gives them (not timed).
std::vector<std::string> folderNames(const std::string &folder);
// One statx per name, relative to one open handle of the folder, for its
// length: what measuring the listed files asks of the kernel, the names being
// known from the list already. `total` receives the sum of the lengths.
double limitMeasure(const std::string &folder, const std::vector<std::string> &names,
                    long long &total);

// The file system type the folder lives on, as the mount table names it.
std::string fileSystemType(const std::string &folder);
// The process's peak resident set in MiB.
double peakRssMb();
// "AMD EPYC ..." from /proc/cpuinfo, and the number of processors online.
std::string cpuModel();

double median(std::vector<double> values);

} // namespace bench
