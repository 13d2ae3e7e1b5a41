// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/rename/rename_journal.h"

#include "core/rename/rename_plan.h"

#include <QRandomGenerator>
#include <QtEndian>

#include <zlib.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <memory>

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

template <typename T> void put(QByteArray &out, T value);

QByteArray tailRecord(const char (&tag)[4], std::uint32_t a, std::uint64_t b)
{
    QByteArray out(tag, 4);
    put<std::uint32_t>(out, a);
    put<std::uint64_t>(out, b);
    out.append(digestOf(out));
    return out;
}

// This machine's id, read through the file system.
QByteArray thisMachineId(FileSystem &fs)
{
    for (const char *path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        const QByteArray file(path);
        const qsizetype cut = file.lastIndexOf('/');
        auto folder = fs.openFolder(file.left(cut));
        if (!folder)
            continue;
        if (auto content = fs.readSmallFile(*folder, QByteArrayView(file).sliced(cut + 1), 4096)) {
            const QByteArray id = content->bytes.trimmed();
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

} // namespace

RenameJournal::RenameJournal(QByteArray folder, std::optional<QByteArray> machineId,
                             QByteArray name, FileSystem &fs)
    : fs_(fs), folder_(std::move(folder)), name_(std::move(name)),
      machineId_(machineId ? *machineId : thisMachineId(fs))
{
}

RenameJournal::~RenameJournal()
{
    release();
}

void RenameJournal::release()
{
    file_.close(); // and with it the lock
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
    if (file_.isOpen())
        return true;
    auto folder = fs_.openFolder(folder_);
    if (!folder)
        return false;
    // Not a plain file, or held by another: not ours to take.
    auto opened = fs_.openFile(*folder, name_, {.create = false, .lock = true});
    if (!opened)
        return false;
    file_ = std::move(*opened);
    return true;
}

namespace {

// Writes a journal through a buffer of a mebibyte at most, working out the
// body's CRC-32 as it goes: a job of a million files is never held whole a
// second time (it would take some forty megabytes more at the job's peak).
class JournalStream {
public:
    explicit JournalStream(FileSink &sink) : sink_(sink), buffer_(new char[chunk]) {}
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
    // Writes what is left; the first failure of any write.
    Status finish()
    {
        flush();
        return written_ok_;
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
        if (written_ok_)
            written_ok_ = sink_.append(QByteArrayView(buffer_.get(), qsizetype(used_)));
        written_ += qsizetype(used_);
        used_ = 0;
    }

    FileSink &sink_;
    std::unique_ptr<char[]> buffer_;
    size_t used_ = 0;
    size_t bodyFrom_ = 0;
    bool inBody_ = false;
    uLong crc_ = ::crc32_z(0, nullptr, 0);
    qsizetype written_ = 0;
    Status written_ok_;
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

    const FileWriter writeBody = [&](FileSink &sink) -> Status {
        JournalStream out(sink);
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
        Status done = out.finish();
        Q_ASSERT(!done || out.written() == bodyAt + length + digestSize + 2 * tailRecordSize);
        return done;
    };
    if (Status made = fs_.makeFolders(folder_); !made)
        return made;
    auto jobs = fs_.openFolder(folder_);
    if (!jobs)
        return jobs.error();
    // Held from the start: a window cleaning up never takes a journal that
    // is being written. A journal under the name already (one this object
    // wrote before) is replaced, provided it is still the file looked at.
    SafeWrite how;
    how.lock = true;
    const Result<EntryStat> old = fs_.statEntry(*jobs, name_);
    if (old)
        how.replacing = &*old;
    Result<OpenFile> written = fs_.writeFileSafely(*jobs, name_, writeBody, how);
    if (!written)
        return written.error();
    release();
    file_ = std::move(*written);
    endAt_ = bodyAt + length + digestSize + 2 * tailRecordSize;
    Record summary{State::Running, folder.path(), folder.device(), folder.inode(), count, -1, {}};
    summary.startedNs = startedNs;
    summary.folderBornNs = std::max<std::int64_t>(0, folderBornNs);
    remember(std::move(summary));
    return {};
}

void RenameJournal::notePlaceholder(qsizetype step, std::uint64_t inode)
{
    if (!file_.isOpen() || endAt_ <= 0)
        return;
    const QByteArray note = tailRecord(placeholderTag, std::uint32_t(step), inode);
    if (!fs_.writeAt(file_, note, endAt_))
        return;
    endAt_ += note.size();
    // Flushed before the placeholder is made: a power cut then leaves no
    // empty file under a planned name that the journal does not account for.
    if (inode == placeholderComing)
        (void)fs_.flushFile(file_);
}

Status RenameJournal::finish(qsizetype renamed, const std::vector<qsizetype> &failedSteps)
{
    if (file_.isOpen() && endAt_ > 0) {
        std::optional<Record> summary = stillKnown();
        QByteArray end;
        end.reserve(qsizetype(failedSteps.size() + 1) * tailRecordSize);
        for (const qsizetype step : failedSteps)
            end += tailRecord(failedTag, std::uint32_t(step), 0);
        end += tailRecord(endTag, 0, std::uint64_t(renamed));
        // Failing, the job reads as interrupted, which undo takes all the same.
        if (fs_.writeAt(file_, end, endAt_)) {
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

Status RenameJournal::mark(State state, qsizetype left)
{
    // Only the journal this object knows keeps its summary through the mark.
    std::optional<Record> summary = stillKnown();
    known_.reset();
    Result<OpenFile> own = OpenFile();
    if (!file_.isOpen()) {
        auto folder = fs_.openFolder(folder_);
        if (!folder)
            return folder.error();
        own = fs_.openFile(*folder, name_, {});
        if (!own)
            return own.error();
    }
    const OpenFile &file = file_.isOpen() ? file_ : *own;
    const std::uint32_t kept =
        state == State::UndoneInPart ? std::uint32_t(std::min<qsizetype>(left, leftLimit)) : 0;
    const char bytes[4] = {char(state), char(kept & 0xff), char((kept >> 8) & 0xff),
                           char((kept >> 16) & 0xff)};
    if (Status written = fs_.writeAt(file, QByteArrayView(bytes, 4), stateAt); !written)
        return written;
    if (Status flushed = fs_.flushFile(file); !flushed)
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
    if (const Result<EntryStat> now = identify()) {
        k.device = now->device;
        k.inode = now->inode;
        k.size = now->size;
        k.changedNs = now->changedNs;
        if (summaries_)
            summaries_->put(file(), k);
        known_ = std::move(k);
    } else {
        known_.reset();
        if (summaries_)
            summaries_->forget(file());
    }
}

std::optional<RenameJournal::Record> RenameJournal::stillKnown() const
{
    if (!known_ && summaries_)
        known_ = summaries_->get(file());
    if (!known_)
        return std::nullopt;
    const Result<EntryStat> now = identify();
    if (now && now->device == known_->device && now->inode == known_->inode &&
        now->size == known_->size && now->changedNs == known_->changedNs)
        return known_->summary;
    return std::nullopt;
}

void JournalSummaries::put(const QByteArray &file, const RenameJournal::Known &known)
{
    const std::lock_guard lock(mutex_);
    if (known_.size() >= most && !known_.contains(file))
        known_.clear();
    known_[file] = known;
}

void JournalSummaries::forget(const QByteArray &file)
{
    const std::lock_guard lock(mutex_);
    known_.erase(file);
}

std::optional<RenameJournal::Known> JournalSummaries::get(const QByteArray &file) const
{
    const std::lock_guard lock(mutex_);
    const auto k = known_.find(file);
    if (k == known_.end())
        return std::nullopt;
    return k->second;
}

Result<EntryStat> RenameJournal::identify() const
{
    auto folder = fs_.openFolder(folder_);
    if (!folder)
        return folder.error();
    Result<EntryStat> st = fs_.statEntry(*folder, name_);
    if (st && st->kind != DirEntry::Kind::File)
        return FsError{EINVAL, file()};
    return st;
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

// Reads exactly `size` bytes at `at`; false when the file holds fewer.
bool readAt(FileSystem &fs, const OpenFile &file, char *to, qsizetype size, std::int64_t at)
{
    const Result<qsizetype> got = fs.readAt(file, to, size, at);
    return got && *got == size;
}

} // namespace

namespace {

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
std::optional<Header> readHeader(FileSystem &fs, const OpenFile &file)
{
    using State = RenameJournal::State;
    const Result<EntryStat> st = fs.statFile(file);
    char header[bodyAt];
    if (!st || st->kind != DirEntry::Kind::File || st->size < bodyAt + digestSize ||
        !readAt(fs, file, header, bodyAt, 0) || std::memcmp(header, magic, sizeof magic))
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
    h.fileSize = qsizetype(st->size);
    if (qFromLittleEndian(fileVersion) != version ||
        (h.state != State::Running && h.state != State::Finished && h.state != State::Undone &&
         h.state != State::UndoneInPart) ||
        h.length > bodyLimit || h.length > std::uint64_t(st->size - bodyAt - digestSize))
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

std::optional<BodyStart> readBodyStart(FileSystem &fs, const OpenFile &file, std::uint64_t length)
{
    QByteArray start(qsizetype(std::min<std::uint64_t>(length, 3 * PATH_MAX)), Qt::Uninitialized);
    if (!readAt(fs, file, start.data(), start.size(), bodyAt))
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

Result<OpenFile> RenameJournal::openForReading() const
{
    // A link, a FIFO or a device where the journal should be is no journal;
    // nothing here waits for a writer or follows a link.
    auto folder = fs_.openFolder(folder_);
    if (!folder)
        return folder.error();
    return fs_.openFile(*folder, name_, {});
}

std::optional<RenameJournal::Record> RenameJournal::peekFolder() const
{
    const Result<OpenFile> own = file_.isOpen() ? Result<OpenFile>(OpenFile()) : openForReading();
    if (!own)
        return std::nullopt;
    const OpenFile &file = file_.isOpen() ? file_ : *own;
    const std::optional<Header> header = readHeader(fs_, file);
    if (!header)
        return std::nullopt;
    const std::optional<BodyStart> start = readBodyStart(fs_, file, header->length);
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
        if (!readAt(fs_, file, tail + k * tailRecordSize, tailRecordSize, end + k * tailRecordSize))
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
    const Result<OpenFile> own = file_.isOpen() ? Result<OpenFile>(OpenFile()) : openForReading();
    if (!own) {
        const int code = own.error().code;
        out.refusal = code == ENOENT || code == ENOTDIR ? Refusal::Missing : Refusal::Damaged;
        return out;
    }
    const OpenFile &file = file_.isOpen() ? file_ : *own;
    out.refusal = Refusal::Damaged;
    const std::optional<Header> header = readHeader(fs_, file);
    if (!header)
        return out;
    if (const std::optional<BodyStart> start = readBodyStart(fs_, file, header->length);
        !start || !start->fits(header->length))
        return out;
    const State state = header->state;
    const std::uint64_t length = header->length;
    const qsizetype end = bodyAt + qsizetype(length) + digestSize;
    QByteArray data(end - bodyAt, Qt::Uninitialized);
    if (!readAt(fs_, file, data.data(), data.size(), bodyAt))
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
        if (!readAt(fs_, file, block.data(), block.size(), at))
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
