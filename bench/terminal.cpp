// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "terminal.h"

#include "plain.h"

#include "cli/terminal.h"
#include "core/folder/listed_names.h"
#include "core/fs/file_system.h"
#include "core/rename/job_journals.h"
#include "core/rename/naming.h"
#include "core/rename/rename_plan.h"

#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

namespace {

class Names final : public tarsiko::ListedNames {
public:
    explicit Names(long n)
    {
        for (long i = 0; i < n; ++i)
            names_.push_back("f" + QByteArray::number(qlonglong(i)) + ".dat");
    }
    qsizetype count() const override { return qsizetype(names_.size()); }
    QByteArrayView bytes(qsizetype i) const override { return names_[size_t(i)]; }
    QString text(qsizetype i) const override { return QString::fromUtf8(names_[size_t(i)]); }
    std::uint64_t inode(qsizetype) const override { return 0; }

private:
    std::vector<QByteArray> names_;
};

} // namespace

double timeTerminalJob(const QByteArray &folder, long n)
{
    const QByteArrayList arguments{"rename", "--quiet", "Photo", folder};
    const std::int64_t start = nowNs();
    const int status = tarsiko::runTerminal(tarsiko::FileSystem::real(), arguments);
    const double seconds = secondsSince(start);
    if (status != 0 || countNames(folder.toStdString(), "Photo") != n)
        return -1;
    return seconds;
}

double limitTerminalJob(const std::string &folder, long n)
{
    // The plan and what the journal is given are made beforehand: they are
    // the job's work, not its calls.
    const Names names(n);
    const tarsiko::RenamePlan plan = tarsiko::planRenames(
        names, tarsiko::NameRule(QStringLiteral("Photo"), QStringLiteral("*")));
    const std::vector<std::uint64_t> inodes(size_t(plan.size()), 1);
    tarsiko::JobJournals journals;
    std::unique_ptr<tarsiko::RenameJournal> journal = journals.fresh();
    tarsiko::FileSystem &fs = tarsiko::FileSystem::real();

    // Its calls: the folder read once, the renames, the journal.
    long listed = 0;
    const double reading = limitList(folder, listed);
    if (listed != n) {
        std::fprintf(stderr, "tarsiko-bench: the limit read %ld of %ld names\n", listed, n);
        std::exit(1);
    }
    const double renames = limitRenameFd(folder, n, "f", "Photo", ".dat");
    const std::int64_t start = nowNs();
    auto handle = fs.openFolder(QByteArray::fromStdString(folder));
    if (!handle || !journal->write(*handle, plan, names, inodes) || !journal->finish(n)) {
        std::fprintf(stderr, "tarsiko-bench: the limit's journal could not be written\n");
        std::exit(1);
    }
    const double writing = secondsSince(start);
    ::unlink(journal->file().constData());
    return reading + renames + writing;
}

double timeTerminalProcess(const std::string &program, const std::string &folder, long n)
{
    const std::int64_t start = nowNs();
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        const int out = ::open("/dev/null", O_WRONLY);
        if (out < 0)
            ::_exit(126);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::execl(program.c_str(), program.c_str(), "rename", "--quiet", "Photo", folder.c_str(),
                static_cast<char *>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    const double seconds = secondsSince(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || countNames(folder, "Photo") != n)
        return -1;
    return seconds;
}

} // namespace bench
