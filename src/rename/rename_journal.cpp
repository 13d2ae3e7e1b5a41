// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "rename/rename_journal.h"

#include "rename/rename_plan.h"

#include <QFile>
#include <QtEndian>

#include <zlib.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarsiko {

namespace {

constexpr char magic[8] = {'T', 'A', 'R', 'S', 'I', 'K', 'O', 'J'};
// The body's length follows the state, and whatever follows the record's
// digest is left over from a longer record before it: the file is rewritten
// in place, so that its flush to disk moves data alone.
constexpr std::uint32_t version = 3;
constexpr qsizetype stateAt = 12; // after the magic and the version
constexpr qsizetype lengthAt = 16;
constexpr qsizetype bodyAt = 24;
constexpr qsizetype digestSize = 4;
// A file rewritten in place keeps its length while the record fits, unless it
// would then be mostly left-overs of a much longer record.
constexpr qsizetype slackKept = 64 * 1024;

// The body's CRC-32, little-endian. It is there to catch a journal cut short
// or overwritten by accident, not a forger (who could write the user's files
// anyway), and over a million entries it costs milliseconds where a
// cryptographic hash cost a fifth of a second.
QByteArray digestOf(QByteArrayView body)
{
    uLong crc = ::crc32_z(0, nullptr, 0);
    crc = ::crc32_z(crc, reinterpret_cast<const Bytef *>(body.data()), z_size_t(body.size()));
    const std::uint32_t le = qToLittleEndian(std::uint32_t(crc));
    return QByteArray(reinterpret_cast<const char *>(&le), sizeof le);
}
constexpr const char *fileName = "last-job.journal";
constexpr qsizetype nameLimit = 255;

// The file's identity: a journal rewritten, marked or replaced by anyone
// changes at least its change time.
bool identify(const QByteArray &file, std::uint64_t &device, std::uint64_t &inode,
              std::int64_t &size, std::int64_t &changedNs)
{
    struct stat st;
    if (::stat(file.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    device = st.st_dev;
    inode = st.st_ino;
    size = st.st_size;
    changedNs = std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return true;
}

QByteArray thisMachineId()
{
    for (const char *path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile f(QString::fromLatin1(path));
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray id = f.readAll().trimmed();
            if (!id.isEmpty())
                return id;
        }
    }
    return {};
}

template <typename T> void put(QByteArray &out, T value)
{
    const T le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&le), sizeof le);
}

void putBytes(QByteArray &out, QByteArrayView bytes)
{
    put<std::uint32_t>(out, std::uint32_t(bytes.size()));
    out.append(bytes);
}

// Reads the body back, every length checked against what is left.
class Reader {
public:
    Reader(const char *p, qsizetype n) : p_(p), end_(p + n) {}
    template <typename T> bool get(T &value)
    {
        if (end_ - p_ < qsizetype(sizeof(T)))
            return false;
        T le;
        std::memcpy(&le, p_, sizeof le);
        value = qFromLittleEndian(le);
        p_ += sizeof le;
        return true;
    }
    bool getBytes(QByteArray &out)
    {
        std::uint32_t n = 0;
        if (!get(n) || std::uint64_t(end_ - p_) < n)
            return false;
        out = QByteArray(p_, qsizetype(n));
        p_ += n;
        return true;
    }
    bool atEnd() const { return p_ == end_; }
    qsizetype left() const { return end_ - p_; }

private:
    const char *p_;
    const char *end_;
};

bool writeAll(int fd, const QByteArray &data)
{
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// Makes the folder and the folders above it.
int makeFolders(const QByteArray &folder)
{
    for (qsizetype at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/')
            continue;
        const QByteArray part = folder.left(at);
        if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST)
            return errno;
    }
    struct stat st;
    if (::stat(folder.constData(), &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

} // namespace

QByteArray caseTempName(QByteArrayView target)
{
    static constexpr QByteArrayView suffix(".tarsiko-case");
    qsizetype keep = target.size();
    if (keep + suffix.size() > nameLimit) {
        keep = nameLimit - suffix.size();
        // Never cut a letter of several bytes in two.
        while (keep > 0 && (std::uint8_t(target[keep]) & 0xC0) == 0x80)
            --keep;
    }
    QByteArray out;
    out.reserve(keep + suffix.size());
    out.append(target.first(keep)).append(suffix);
    return out;
}

RenameJournal::RenameJournal(QByteArray folder, std::optional<QByteArray> machineId)
    : folder_(std::move(folder)), machineId_(machineId ? *machineId : thisMachineId())
{
}

QByteArray RenameJournal::defaultFolder()
{
    QByteArray base = qgetenv("XDG_STATE_HOME");
    if (!base.startsWith('/'))
        base = qgetenv("HOME") + "/.local/state";
    return base + "/Tarsiko";
}

QByteArray RenameJournal::file() const
{
    return folder_ + '/' + fileName;
}

Status RenameJournal::write(const FolderHandle &folder, const RenamePlan &plan,
                            const ListedNames &entries, const std::vector<std::uint64_t> &inodes)
{
    const qsizetype count = plan.size();
    buffer_.clear();
    buffer_.reserve(bodyAt + 64 + folder.path().size() + 2 * plan.newNames.byteSize() +
                    plan.caseTemps.byteSize() + count * 20);
    buffer_.append(magic, sizeof magic);
    put<std::uint32_t>(buffer_, version);
    buffer_.append(char(State::Running)).append(3, '\0');
    put<std::uint64_t>(buffer_, 0); // the body's length, known at the end
    putBytes(buffer_, machineId_);
    putBytes(buffer_, folder.path());
    put<std::uint64_t>(buffer_, folder.device());
    put<std::uint64_t>(buffer_, folder.inode());
    put<std::uint64_t>(buffer_, std::uint64_t(count));
    for (qsizetype k = 0; k < count; ++k) {
        put<std::uint64_t>(buffer_, inodes[size_t(k)]);
        putBytes(buffer_, entries.bytes(plan.indexes[size_t(k)]));
        putBytes(buffer_, plan.newNames.at(k));
        putBytes(buffer_, plan.caseTemps.at(k));
    }
    const std::uint64_t length = qToLittleEndian(std::uint64_t(buffer_.size() - bodyAt));
    std::memcpy(buffer_.data() + lengthAt, &length, sizeof length);
    buffer_.append(digestOf(QByteArrayView(buffer_).sliced(bodyAt)));

    int err = 0;
    std::optional<FsError> error;
    if (!rewriteInPlace(err))
        error = writeNewFile();
    else if (err != 0)
        error = FsError{err, file()};
    buffer_ = QByteArray(); // the job's memory goes back now, not at the next job
    if (error)
        return *error;
    remember(Record{State::Running, folder.path(), folder.device(), folder.inode(), count, {}});
    return {};
}

bool RenameJournal::rewriteInPlace(int &err)
{
    // Only a plain file of this user's own, with no other name, is written
    // into; anything else at the journal's place is replaced whole instead
    // (false asks for that), so that no write goes on through a link.
    const QByteArray target = file();
    const int fd = ::open(target.constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
        st.st_uid != ::geteuid()) {
        ::close(fd);
        return false;
    }
    // Freshly opened, the file is written from its start.
    if (!writeAll(fd, buffer_))
        err = errno;
    if (err == 0 && st.st_size > buffer_.size() + slackKept &&
        ::ftruncate(fd, off_t(buffer_.size())) != 0)
        err = errno;
    // The file's data alone, unless it grew or shrank: no change of a name to
    // wait for, and no folder to flush.
    if (err == 0 && ::fdatasync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err != 0) {
        // A journal half rewritten stands for no job; one of an earlier job
        // must not stand for this one.
        ::unlink(target.constData());
    }
    return true;
}

std::optional<FsError> RenameJournal::writeNewFile()
{
    const QByteArray target = file();
    if (const int err = makeFolders(folder_))
        return FsError{err, folder_};
    const QByteArray fresh = target + ".new";
    const int fd = ::open(fresh.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return FsError{errno, fresh};
    int err = 0;
    if (!writeAll(fd, buffer_) || ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && ::rename(fresh.constData(), target.constData()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(fresh.constData());
        // A journal of an earlier job must not stand for this one.
        ::unlink(target.constData());
        return FsError{err, fresh};
    }
    // The rename itself must reach the disk too.
    const int dir = ::open(folder_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir); // a folder that cannot be synced still holds the journal
        ::close(dir);
    }
    return std::nullopt;
}

std::optional<FsError> RenameJournal::mark(State state)
{
    const QByteArray target = file();
    // Only the journal this object knows keeps its summary through the mark.
    std::optional<Record> summary;
    if (known_) {
        Known now;
        if (identify(target, now.device, now.inode, now.size, now.changedNs) &&
            now.device == known_->device && now.inode == known_->inode &&
            now.size == known_->size && now.changedNs == known_->changedNs)
            summary = known_->summary;
        known_.reset();
    }
    const int fd = ::open(target.constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return FsError{errno, target};
    const char byte = char(state);
    int err = 0;
    if (::pwrite(fd, &byte, 1, stateAt) != 1 || ::fdatasync(fd) != 0)
        err = errno;
    ::close(fd);
    if (err != 0)
        return FsError{err, target};
    if (summary) {
        summary->state = state;
        remember(std::move(*summary));
    }
    return std::nullopt;
}

RenameJournal::Loaded RenameJournal::load() const
{
    return read(true);
}

void RenameJournal::remember(Record summary) const
{
    Known k;
    summary.entries.clear();
    k.summary = std::move(summary);
    if (identify(file(), k.device, k.inode, k.size, k.changedNs))
        known_ = std::move(k);
    else
        known_.reset();
}

RenameJournal::Loaded RenameJournal::loadSummary() const
{
    Known now;
    if (known_ && identify(file(), now.device, now.inode, now.size, now.changedNs) &&
        now.device == known_->device && now.inode == known_->inode && now.size == known_->size &&
        now.changedNs == known_->changedNs) {
        Loaded out;
        out.record = known_->summary;
        return out;
    }
    return read(false);
}

RenameJournal::Loaded RenameJournal::read(bool entries) const
{
    Loaded out;
    QFile f(QFile::decodeName(file()));
    if (!f.open(QIODevice::ReadOnly)) {
        out.refusal = f.exists() ? Refusal::Damaged : Refusal::Missing;
        return out;
    }
    const QByteArray data = f.readAll();
    out.refusal = Refusal::Damaged;
    if (data.size() < bodyAt + digestSize || std::memcmp(data.constData(), magic, sizeof magic))
        return out;
    std::uint32_t fileVersion = 0;
    std::memcpy(&fileVersion, data.constData() + sizeof magic, sizeof fileVersion);
    const auto state = State(std::uint8_t(data[stateAt]));
    if (qFromLittleEndian(fileVersion) != version ||
        (state != State::Running && state != State::Finished && state != State::Undone))
        return out;
    std::uint64_t length = 0;
    std::memcpy(&length, data.constData() + lengthAt, sizeof length);
    length = qFromLittleEndian(length);
    if (length > std::uint64_t(data.size() - bodyAt - digestSize))
        return out;
    const QByteArrayView body = QByteArrayView(data).sliced(bodyAt, qsizetype(length));
    const QByteArrayView digest =
        QByteArrayView(data).sliced(bodyAt + qsizetype(length), digestSize);
    if (digestOf(body) != digest)
        return out;

    Reader r(body.data(), body.size());
    QByteArray machine;
    Record rec;
    rec.state = state;
    std::uint64_t count = 0;
    if (!r.getBytes(machine) || !r.getBytes(rec.folder) || !r.get(rec.device) ||
        !r.get(rec.inode) || !r.get(count))
        return out;
    if (machine != machineId_) {
        out.refusal = Refusal::OtherMachine;
        return out;
    }
    // Each entry takes at least 20 bytes: a count beyond that is a lie.
    if (count > std::uint64_t(r.left() / 20))
        return out;
    rec.count = qsizetype(count);
    if (entries) {
        rec.entries.resize(size_t(count));
        for (Entry &e : rec.entries) {
            if (!r.get(e.inode) || !r.getBytes(e.oldName) || !r.getBytes(e.newName) ||
                !r.getBytes(e.caseTemp))
                return out;
        }
    } else {
        Entry e; // every entry read all the same, into one place
        for (std::uint64_t k = 0; k < count; ++k) {
            if (!r.get(e.inode) || !r.getBytes(e.oldName) || !r.getBytes(e.newName) ||
                !r.getBytes(e.caseTemp))
                return out;
        }
    }
    if (!r.atEnd() || !rec.folder.startsWith('/'))
        return out;
    remember(rec);
    out.record = std::move(rec);
    return out;
}

} // namespace tarsiko
