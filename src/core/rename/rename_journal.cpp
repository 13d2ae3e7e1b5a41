// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/rename/rename_journal.h"

#include "core/rename/rename_plan.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>

#include <zlib.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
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
// The records that may follow the digest, each a tag, two values and a
// CRC-32 of them: when the job began (written with the body), a placeholder
// made for a planned entry, and how many files the job renamed (at its end).
constexpr char startTag[4] = {'T', 'J', 'S', 'T'};
constexpr char placeholderTag[4] = {'T', 'J', 'P', 'H'};
constexpr char endTag[4] = {'T', 'J', 'R', 'N'};
constexpr char bornTag[4] = {'T', 'J', 'F', 'B'};   // the folder's birth time
constexpr char failedTag[4] = {'T', 'J', 'F', 'S'}; // a planned rename that failed
// The three bytes after the state: the files an undo in part left.
constexpr std::uint32_t leftLimit = 0xffffff;
constexpr qsizetype tailRecordSize = 20;

QByteArray tailRecord(const char (&tag)[4], std::uint32_t a, std::uint64_t b);
// No job's journal comes near this; a file that claims more is not read.
constexpr std::uint64_t bodyLimit = std::uint64_t(1) << 30;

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
constexpr qsizetype nameLimit = 255;

template <typename T> void put(QByteArray &out, T value);

QByteArray tailRecord(const char (&tag)[4], std::uint32_t a, std::uint64_t b)
{
    QByteArray out(tag, 4);
    put<std::uint32_t>(out, a);
    put<std::uint64_t>(out, b);
    out.append(digestOf(out));
    return out;
}

// The file's identity: a journal rewritten, marked or replaced by anyone
// changes at least its change time.
bool identify(const QByteArray &file, std::uint64_t &device, std::uint64_t &inode,
              std::int64_t &size, std::int64_t &changedNs)
{
    struct stat st;
    if (::lstat(file.constData(), &st) != 0 || !S_ISREG(st.st_mode))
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

bool writeAll(int fd, QByteArrayView data)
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

QByteArray caseTempName(QByteArrayView target, int number)
{
    QByteArray suffix(".tarsiko-case");
    if (number > 1)
        suffix += '-' + QByteArray::number(number);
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

QByteArrayList caseTempNames(QByteArrayView target)
{
    QByteArrayList out;
    for (int n = 1; n <= caseTempTries; ++n)
        out << caseTempName(target, n);
    return out;
}

RenameJournal::RenameJournal(QByteArray folder, std::optional<QByteArray> machineId,
                             QByteArray name)
    : folder_(std::move(folder)), name_(std::move(name)),
      machineId_(machineId ? *machineId : thisMachineId())
{
}

RenameJournal::~RenameJournal()
{
    release();
}

void RenameJournal::release()
{
    if (fd_ >= 0)
        ::close(fd_); // and with it the lock
    fd_ = -1;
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
    return folder_ + '/' + name_;
}

bool RenameJournal::hold()
{
    if (fd_ >= 0)
        return true;
    const int fd = ::open(file().constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

namespace {

// Writes a journal through a buffer of a mebibyte at most, working out the
// body's CRC-32 as it goes: a job of a million files is never held whole a
// second time (it would take some forty megabytes more at the job's peak).
class JournalStream {
public:
    explicit JournalStream(int fd) : fd_(fd), buffer_(new char[chunk]) {}
    // What follows, up to endBody(), is the body the digest covers.
    void beginBody()
    {
        bodyFrom_ = used_;
        inBody_ = true;
    }
    void endBody()
    {
        takeDigest();
        inBody_ = false;
        put<std::uint32_t>(std::uint32_t(crc_));
    }
    template <typename T> void put(T value)
    {
        const T le = qToLittleEndian(value);
        add(&le, sizeof le);
    }
    void putBytes(QByteArrayView bytes)
    {
        put<std::uint32_t>(std::uint32_t(bytes.size()));
        add(bytes.data(), size_t(bytes.size()));
    }
    void add(const void *data, size_t size)
    {
        const char *from = static_cast<const char *>(data);
        while (size > 0) {
            if (used_ == chunk)
                flush();
            const size_t n = std::min(size, chunk - used_);
            std::memcpy(buffer_.get() + used_, from, n);
            used_ += n;
            from += n;
            size -= n;
        }
    }
    // Writes what is left; false when any write failed (errno says why).
    bool finish()
    {
        flush();
        return ok_;
    }
    qsizetype written() const { return written_; }

private:
    static constexpr size_t chunk = size_t(1) << 20;

    void takeDigest()
    {
        if (inBody_ && used_ > bodyFrom_)
            crc_ = ::crc32_z(crc_, reinterpret_cast<const Bytef *>(buffer_.get() + bodyFrom_),
                             z_size_t(used_ - bodyFrom_));
        bodyFrom_ = 0;
    }
    void flush()
    {
        takeDigest();
        if (ok_ && !writeAll(fd_, QByteArrayView(buffer_.get(), qsizetype(used_))))
            ok_ = false;
        written_ += qsizetype(used_);
        used_ = 0;
    }

    int fd_;
    std::unique_ptr<char[]> buffer_;
    size_t used_ = 0;
    size_t bodyFrom_ = 0;
    bool inBody_ = false;
    uLong crc_ = ::crc32_z(0, nullptr, 0);
    qsizetype written_ = 0;
    bool ok_ = true;
};

} // namespace

Status RenameJournal::write(const FolderHandle &folder, const RenamePlan &plan,
                            const ListedNames &entries, const std::vector<std::uint64_t> &inodes,
                            std::int64_t folderBornNs)
{
    const qsizetype count = plan.size();
    // The body's length goes into the header, before the body.
    qsizetype length = 4 + machineId_.size() + 4 + folder.path().size() + 3 * 8 +
                       count * (8 + 3 * 4) + plan.newNames.byteSize() + plan.caseTemps.byteSize();
    for (qsizetype k = 0; k < count; ++k)
        length += entries.bytes(plan.indexes[size_t(k)]).size();
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t startedNs = std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;

    const auto writeBody = [&](int fd) {
        JournalStream out(fd);
        out.add(magic, sizeof magic);
        out.put<std::uint32_t>(version);
        const char state[4] = {char(State::Running), 0, 0, 0};
        out.add(state, sizeof state);
        out.put<std::uint64_t>(std::uint64_t(length));
        out.beginBody();
        out.putBytes(machineId_);
        out.putBytes(folder.path());
        out.put<std::uint64_t>(folder.device());
        out.put<std::uint64_t>(folder.inode());
        out.put<std::uint64_t>(std::uint64_t(count));
        for (qsizetype k = 0; k < count; ++k) {
            out.put<std::uint64_t>(inodes[size_t(k)]);
            out.putBytes(entries.bytes(plan.indexes[size_t(k)]));
            out.putBytes(plan.newNames.at(k));
            out.putBytes(plan.caseTemps.at(k));
        }
        out.endBody();
        const QByteArray started = tailRecord(startTag, 0, std::uint64_t(startedNs));
        out.add(started.constData(), size_t(started.size()));
        const QByteArray born =
            tailRecord(bornTag, 0, std::uint64_t(std::max<std::int64_t>(0, folderBornNs)));
        out.add(born.constData(), size_t(born.size()));
        const bool ok = out.finish();
        Q_ASSERT(!ok || out.written() == bodyAt + length + digestSize + 2 * tailRecordSize);
        return ok;
    };
    if (Status written = writeNewFile(writeBody); !written)
        return written;
    endAt_ = bodyAt + length + digestSize + 2 * tailRecordSize;
    Record summary{State::Running, folder.path(), folder.device(), folder.inode(), count, -1, {}};
    summary.startedNs = startedNs;
    summary.folderBornNs = std::max<std::int64_t>(0, folderBornNs);
    remember(std::move(summary));
    return {};
}

Status RenameJournal::writeNewFile(const std::function<bool(int)> &writeAllOf)
{
    if (const int err = makeFolders(folder_))
        return FsError{err, folder_};
    // A name of its own that nobody holds, never reached through a link.
    int fd = -1;
    QByteArray fresh;
    for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
        fresh = file() + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36) +
                ".new";
        fd = ::open(fresh.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return FsError{errno, fresh};
    int err = 0;
    // Held from the start: a window cleaning up never takes a journal that
    // is being written.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !writeAllOf(fd) || ::fsync(fd) != 0)
        err = errno;
    if (err == 0 && ::rename(fresh.constData(), file().constData()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(fresh.constData());
        ::close(fd);
        return FsError{err, fresh};
    }
    release();
    fd_ = fd;
    // The rename itself must reach the disk too.
    const int dir = ::open(folder_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir); // a folder that cannot be synced still holds the journal
        ::close(dir);
    }
    return {};
}

namespace {

// The descriptor to change a journal through: the held one, or the file
// opened for this once, provided it is a plain file. -1 with errno set when
// there is none.
int openForChange(int held, const QByteArray &file)
{
    if (held >= 0)
        return held;
    const int fd = ::open(file.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

} // namespace

void RenameJournal::notePlaceholder(qsizetype step, std::uint64_t inode)
{
    // Written, not flushed: what it guards against is the program killed
    // before it removed the placeholder, not the machine losing power.
    if (fd_ < 0 || endAt_ <= 0)
        return;
    const QByteArray note = tailRecord(placeholderTag, std::uint32_t(step), inode);
    if (::pwrite(fd_, note.constData(), size_t(note.size()), off_t(endAt_)) == note.size())
        endAt_ += note.size();
}

std::optional<FsError> RenameJournal::finish(qsizetype renamed,
                                             const std::vector<qsizetype> &failedSteps)
{
    if (fd_ >= 0 && endAt_ > 0) {
        std::optional<Record> summary = stillKnown();
        QByteArray end;
        end.reserve(qsizetype(failedSteps.size() + 1) * tailRecordSize);
        for (const qsizetype step : failedSteps)
            end += tailRecord(failedTag, std::uint32_t(step), 0);
        end += tailRecord(endTag, 0, std::uint64_t(renamed));
        // Failing, the job reads as interrupted, which undo takes all the same.
        if (::pwrite(fd_, end.constData(), size_t(end.size()), off_t(endAt_)) == end.size()) {
            endAt_ += end.size();
            // The summary stays known through the note, as the mark keeps it.
            if (summary) {
                summary->renamed = renamed;
                remember(std::move(*summary));
            }
        }
    }
    return mark(State::Finished);
}

std::optional<FsError> RenameJournal::mark(State state)
{
    const QByteArray target = file();
    // Only the journal this object knows keeps its summary through the mark.
    std::optional<Record> summary = stillKnown();
    known_.reset();
    const int fd = openForChange(fd_, target);
    if (fd < 0)
        return FsError{errno, target};
    const char byte = char(state);
    int err = 0;
    if (::pwrite(fd, &byte, 1, stateAt) != 1 || ::fdatasync(fd) != 0)
        err = errno;
    if (fd != fd_)
        ::close(fd);
    if (err != 0)
        return FsError{err, target};
    if (summary) {
        summary->state = state;
        remember(std::move(*summary));
    }
    return std::nullopt;
}

Status RenameJournal::markThrough(FileSystem &fs, State state, qsizetype left)
{
    std::optional<Record> summary = stillKnown();
    known_.reset();
    auto folder = fs.openFolder(folder_);
    if (!folder)
        return folder.error();
    auto opened = fs.openFile(*folder, name_, {});
    if (!opened)
        return opened.error();
    const std::uint32_t kept =
        state == State::UndoneInPart ? std::uint32_t(std::min<qsizetype>(left, leftLimit)) : 0;
    const char bytes[4] = {char(state), char(kept & 0xff), char((kept >> 8) & 0xff),
                           char((kept >> 16) & 0xff)};
    if (Status written = fs.writeAt(*opened, QByteArrayView(bytes, 4), stateAt); !written)
        return written;
    if (Status flushed = fs.flushFile(*opened); !flushed)
        return flushed;
    if (summary) {
        summary->state = state;
        summary->left = qsizetype(kept);
        remember(std::move(*summary));
    }
    return {};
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

std::optional<RenameJournal::Record> RenameJournal::stillKnown() const
{
    Known now;
    if (known_ && identify(file(), now.device, now.inode, now.size, now.changedNs) &&
        now.device == known_->device && now.inode == known_->inode && now.size == known_->size &&
        now.changedNs == known_->changedNs)
        return known_->summary;
    return std::nullopt;
}

RenameJournal::Loaded RenameJournal::loadSummary() const
{
    if (std::optional<Record> summary = stillKnown()) {
        Loaded out;
        out.record = std::move(summary);
        return out;
    }
    return read(false);
}

namespace {

bool readAt(int fd, char *to, qsizetype size, off_t at)
{
    while (size > 0) {
        const ssize_t n = ::pread(fd, to, size_t(size), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        to += n;
        size -= n;
        at += n;
    }
    return true;
}

} // namespace

namespace {

// Closes a descriptor opened for one reading, never the one held.
struct ReadingCloser {
    int fd, held;
    ~ReadingCloser()
    {
        if (fd >= 0 && fd != held)
            ::close(fd);
    }
};

// A journal's header, read from a descriptor open for reading.
struct Header {
    RenameJournal::State state = RenameJournal::State::Running;
    qsizetype left = 0;
    std::uint64_t length = 0; // of the body
    qsizetype fileSize = 0;
};

// The header when the descriptor is a plain file that begins like a journal
// of this version, and holds at least the body its header says it has; the
// body is read only then.
std::optional<Header> readHeader(int fd)
{
    using State = RenameJournal::State;
    struct stat st;
    char header[bodyAt];
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < bodyAt + digestSize ||
        !readAt(fd, header, bodyAt, 0) || std::memcmp(header, magic, sizeof magic))
        return std::nullopt;
    std::uint32_t fileVersion = 0;
    std::memcpy(&fileVersion, header + sizeof magic, sizeof fileVersion);
    Header h;
    h.state = State(std::uint8_t(header[stateAt]));
    if (h.state == State::UndoneInPart)
        h.left = qsizetype(std::uint8_t(header[stateAt + 1])) |
                 qsizetype(std::uint8_t(header[stateAt + 2])) << 8 |
                 qsizetype(std::uint8_t(header[stateAt + 3])) << 16;
    std::memcpy(&h.length, header + lengthAt, sizeof h.length);
    h.length = qFromLittleEndian(h.length);
    h.fileSize = qsizetype(st.st_size);
    if (qFromLittleEndian(fileVersion) != version ||
        (h.state != State::Running && h.state != State::Finished && h.state != State::Undone &&
         h.state != State::UndoneInPart) ||
        h.length > bodyLimit || h.length > std::uint64_t(st.st_size - bodyAt - digestSize))
        return std::nullopt;
    return h;
}

// The start of a body, read alone: the machine id, the folder, and how many
// entries follow. A path is at most PATH_MAX.
struct BodyStart {
    QByteArray machine, folder;
    std::uint64_t device = 0, inode = 0, count = 0;
    std::uint64_t size = 0; // of these fields in the file

    // True when the entries fit the body's length: each at least 20 bytes
    // and at most its three names at their longest. A file made to look like
    // a journal is turned down by this, before its body is read.
    bool fits(std::uint64_t length) const
    {
        const std::uint64_t entries = length - size;
        constexpr std::uint64_t least = 8 + 3 * 4, most = least + 3 * PATH_MAX;
        return count <= entries / least && entries <= count * most;
    }
};

std::optional<BodyStart> readBodyStart(int fd, std::uint64_t length)
{
    QByteArray start(qsizetype(std::min<std::uint64_t>(length, 3 * PATH_MAX)), Qt::Uninitialized);
    if (!readAt(fd, start.data(), start.size(), bodyAt))
        return std::nullopt;
    Reader r(start.constData(), start.size());
    BodyStart b;
    if (!r.getBytes(b.machine) || !r.getBytes(b.folder) || !r.get(b.device) || !r.get(b.inode) ||
        !r.get(b.count) || !b.folder.startsWith('/'))
        return std::nullopt;
    b.size = std::uint64_t(start.size() - r.left());
    return b;
}

} // namespace

int RenameJournal::openForReading() const
{
    // A link, a FIFO or a device where the journal should be is no journal;
    // nothing here waits for a writer or follows a link.
    if (fd_ >= 0)
        return fd_;
    return ::open(file().constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

std::optional<RenameJournal::Record> RenameJournal::peekFolder() const
{
    const int fd = openForReading();
    const ReadingCloser closer{fd, fd_};
    const std::optional<Header> header = fd >= 0 ? readHeader(fd) : std::nullopt;
    if (!header)
        return std::nullopt;
    const std::optional<BodyStart> start = readBodyStart(fd, header->length);
    if (!start)
        return std::nullopt;
    Record rec;
    rec.foreign = start->machine != machineId_;
    rec.state = header->state;
    rec.left = header->left;
    rec.folder = start->folder;
    rec.device = start->device;
    rec.inode = start->inode;
    rec.count = qsizetype(std::min<std::uint64_t>(start->count, std::uint64_t(INT32_MAX)));
    // The records written with the body follow its digest.
    char tail[2 * tailRecordSize];
    const qsizetype end = bodyAt + qsizetype(header->length) + digestSize;
    for (qsizetype k = 0; k < 2 && end + (k + 1) * tailRecordSize <= header->fileSize; ++k) {
        if (!readAt(fd, tail + k * tailRecordSize, tailRecordSize, off_t(end + k * tailRecordSize)))
            break;
        const QByteArrayView t(tail + k * tailRecordSize, tailRecordSize);
        if (digestOf(t.first(16)) != t.last(digestSize))
            break;
        std::uint64_t b = 0;
        std::memcpy(&b, t.data() + 8, sizeof b);
        b = qFromLittleEndian(b);
        if (std::memcmp(t.data(), startTag, 4) == 0 && b < std::uint64_t(INT64_MAX))
            rec.startedNs = std::int64_t(b);
        else if (std::memcmp(t.data(), bornTag, 4) == 0 && b < std::uint64_t(INT64_MAX))
            rec.folderBornNs = std::int64_t(b);
    }
    return rec;
}

RenameJournal::Loaded RenameJournal::read(bool entries) const
{
    Loaded out;
    const int fd = openForReading();
    if (fd < 0) {
        out.refusal = errno == ENOENT || errno == ENOTDIR ? Refusal::Missing : Refusal::Damaged;
        return out;
    }
    const ReadingCloser closer{fd, fd_};
    out.refusal = Refusal::Damaged;
    const std::optional<Header> header = readHeader(fd);
    if (!header)
        return out;
    if (const std::optional<BodyStart> start = readBodyStart(fd, header->length);
        !start || !start->fits(header->length))
        return out;
    const State state = header->state;
    const std::uint64_t length = header->length;
    const qsizetype end = bodyAt + qsizetype(length) + digestSize;
    QByteArray data(end - bodyAt, Qt::Uninitialized);
    if (!readAt(fd, data.data(), data.size(), bodyAt))
        return out;
    const QByteArrayView body = QByteArrayView(data).first(qsizetype(length));
    const QByteArrayView digest = QByteArrayView(data).sliced(qsizetype(length), digestSize);
    if (digestOf(body) != digest)
        return out;

    Reader r(body.data(), body.size());
    QByteArray machine;
    Record rec;
    rec.state = state;
    rec.left = header->left;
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
    // The records after the digest, up to the first that does not check:
    // the start, the end, and for each entry the placeholders of a job and
    // of the undos after it, each noted as it is about to be made and again
    // once made. Read a block at a time, and never more than that many.
    const qsizetype tailLimit = (16 * rec.count + 64) * tailRecordSize;
    qsizetype at = end;
    QByteArray block;
    bool checks = true;
    while (checks && at - end < tailLimit && at + tailRecordSize <= header->fileSize) {
        const qsizetype size = std::min<qsizetype>(
            {header->fileSize - at, end + tailLimit - at, 4096 * tailRecordSize});
        block.resize(size - size % tailRecordSize);
        if (!readAt(fd, block.data(), block.size(), off_t(at)))
            break;
        for (qsizetype k = 0; k + tailRecordSize <= block.size(); k += tailRecordSize) {
            const QByteArrayView t = QByteArrayView(block).sliced(k, tailRecordSize);
            if (digestOf(t.first(16)) != t.last(digestSize)) {
                checks = false;
                break;
            }
            std::uint32_t a = 0;
            std::uint64_t b = 0;
            std::memcpy(&a, t.data() + 4, sizeof a);
            std::memcpy(&b, t.data() + 8, sizeof b);
            a = qFromLittleEndian(a);
            b = qFromLittleEndian(b);
            if (std::memcmp(t.data(), startTag, 4) == 0 && b < std::uint64_t(INT64_MAX))
                rec.startedNs = std::int64_t(b);
            else if (std::memcmp(t.data(), bornTag, 4) == 0 && b < std::uint64_t(INT64_MAX))
                rec.folderBornNs = std::int64_t(b);
            else if (std::memcmp(t.data(), placeholderTag, 4) == 0 && a < count)
                rec.placeholders.push_back({qsizetype(a), b});
            else if (std::memcmp(t.data(), failedTag, 4) == 0 && a < count)
                rec.failedSteps.push_back(qsizetype(a));
            else if (std::memcmp(t.data(), endTag, 4) == 0 && b <= count)
                rec.renamed = qsizetype(b);
            else {
                checks = false;
                break;
            }
            at += tailRecordSize;
        }
    }
    endAt_ = at; // a note of this reader's goes after the last that checks
    remember(rec);
    out.record = std::move(rec);
    return out;
}

} // namespace tarsiko
