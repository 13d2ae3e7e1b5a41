// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "power_cut_fs.h"

#include "core/rename/naming.h"

#include <QCryptographicHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarsiko::test {

namespace {

constexpr std::uint64_t device = 77;
constexpr std::uint64_t rootNode = 1;
constexpr std::int64_t block = 4096;

} // namespace

struct PowerCutFileSystem::Node {
    DirEntry::Kind kind = DirEntry::Kind::File;
    QByteArray data;                                         // a file's bytes
    std::vector<std::pair<QByteArray, std::uint64_t>> names; // a folder's entries, in order made
    QByteArray link;                                         // a link's target
    std::uint32_t permissions = 0600;
    std::int64_t changedNs = 0;
    bool caseless = false;
};

// One recorded change or flush.
struct PowerCutFileSystem::Change {
    enum class Kind { Names, Data, FlushFile, FlushFolder };
    Kind kind = Kind::Names;
    std::uint64_t node = 0; // the folder (Names, FlushFolder) or the file (Data, FlushFile)
    // Names: taken out, then put in, as one step.
    QByteArrayList removed;
    std::vector<std::pair<QByteArray, std::uint64_t>> added;
    std::optional<std::pair<std::uint64_t, Node>> made; // a node this change makes
    // Data: bytes written at an offset; a truncation to `size` after them
    // when `truncate`.
    std::int64_t offset = 0;
    QByteArray bytes;
    bool truncate = false;
    std::int64_t size = 0;
};

struct PowerCutFileSystem::Model {
    std::map<std::uint64_t, Node> nodes;
    std::uint64_t next = 2;
    std::int64_t clock = 1;

    Node *node(std::uint64_t n)
    {
        const auto it = nodes.find(n);
        return it == nodes.end() ? nullptr : &it->second;
    }
    const Node *node(std::uint64_t n) const
    {
        const auto it = nodes.find(n);
        return it == nodes.end() ? nullptr : &it->second;
    }
    // The entry of a folder a name leads to: the exact spelling first, then,
    // in a caseless folder, the same name in other letters.
    std::optional<size_t> find(const Node &folder, QByteArrayView name) const
    {
        for (size_t i = 0; i < folder.names.size(); ++i) {
            if (folder.names[i].first == name)
                return i;
        }
        if (folder.caseless) {
            for (size_t i = 0; i < folder.names.size(); ++i) {
                if (foldsEqual(folder.names[i].first, name))
                    return i;
            }
        }
        return std::nullopt;
    }
    std::uint64_t links(std::uint64_t n) const
    {
        std::uint64_t count = 0;
        for (const auto &[id, node] : nodes) {
            for (const auto &entry : node.names)
                count += entry.second == n;
        }
        return count;
    }
    void applyNames(const Change &c)
    {
        if (c.made && !node(c.made->first))
            nodes[c.made->first] = c.made->second;
        Node *folder = node(c.node);
        if (!folder)
            return;
        for (const QByteArray &name : c.removed) {
            if (const auto at = find(*folder, name))
                folder->names.erase(folder->names.begin() + std::ptrdiff_t(*at));
        }
        for (const auto &entry : c.added)
            folder->names.push_back(entry);
        folder->changedNs = ++clock;
    }
    // The write, or its first `keep` bytes.
    void applyData(const Change &c, qsizetype keep)
    {
        Node &file = nodes[c.node]; // a file whose name did not last still holds its data
        const QByteArray part = c.bytes.first(std::min(keep, c.bytes.size()));
        const qsizetype end = qsizetype(c.offset) + part.size();
        if (file.data.size() < end)
            file.data.resize(end, '\0');
        std::copy(part.begin(), part.end(), file.data.begin() + qsizetype(c.offset));
        if (c.truncate && keep >= c.bytes.size())
            file.data.resize(qsizetype(c.size));
        file.changedNs = ++clock;
    }
    // The node a path leads to, following links on the way.
    Result<std::uint64_t> resolve(const QByteArray &path, int depth = 0) const
    {
        if (!path.startsWith('/') || depth > 40)
            return FsError{depth > 40 ? ELOOP : ENOENT, path};
        std::uint64_t at = rootNode;
        QByteArray walked = "/";
        for (const QByteArray &part : path.split('/')) {
            if (part.isEmpty() || part == ".")
                continue;
            const Node *folder = node(at);
            if (!folder || folder->kind != DirEntry::Kind::Folder)
                return FsError{ENOTDIR, path};
            const auto i = find(*folder, part);
            if (!i)
                return FsError{ENOENT, path};
            at = folder->names[*i].second;
            const Node *n = node(at);
            if (n && n->kind == DirEntry::Kind::Link) {
                const QByteArray target =
                    n->link.startsWith('/') ? n->link
                                            : walked + (walked.endsWith('/') ? "" : "/") + n->link;
                auto followed = resolve(target, depth + 1);
                if (!followed)
                    return followed;
                at = *followed;
            }
            walked += (walked.endsWith('/') ? "" : "/") + part;
        }
        return at;
    }
    QByteArray key() const
    {
        QCryptographicHash h(QCryptographicHash::Sha1);
        for (const auto &[id, n] : nodes) {
            h.addData(QByteArray::number(qulonglong(id)) + ':' + QByteArray::number(int(n.kind)));
            h.addData(QByteArray::number(n.data.size()) + ':');
            h.addData(n.data);
            for (const auto &entry : n.names)
                h.addData(entry.first + '=' + QByteArray::number(qulonglong(entry.second)) + ';');
        }
        return h.result();
    }
};

PowerCutFileSystem::PowerCutFileSystem() : PowerCutFileSystem(Options{}) {}

PowerCutFileSystem::PowerCutFileSystem(Options options)
    : options_(std::move(options)), model_(std::make_unique<Model>())
{
    Node root;
    root.kind = DirEntry::Kind::Folder;
    root.permissions = 0755;
    model_->nodes[rootNode] = root;
}

PowerCutFileSystem::~PowerCutFileSystem() = default;

bool PowerCutFileSystem::makeFolder(const QByteArray &path)
{
    const bool was = recording_;
    recording_ = false;
    const bool made = bool(makeFolders(path));
    recording_ = was;
    return made;
}

bool PowerCutFileSystem::putFile(const QByteArray &path, const QByteArray &bytes)
{
    const qsizetype cut = path.lastIndexOf('/');
    const bool was = recording_;
    recording_ = false;
    Result<FolderHandle> folder = openFolder(cut == 0 ? QByteArray("/") : path.left(cut));
    const bool put =
        folder && writeNewFile(
                      *folder, QByteArrayView(path).sliced(cut + 1),
                      [&](FileSink &out) { return out.append(bytes); }, nullptr, 0644, false);
    recording_ = was;
    return put;
}

std::map<QByteArray, PowerCutFileSystem::File>
PowerCutFileSystem::files(const QByteArray &under) const
{
    std::map<QByteArray, File> out;
    const std::function<void(std::uint64_t, const QByteArray &)> walk = [&](std::uint64_t n,
                                                                            const QByteArray &at) {
        const Node *node = model_->node(n);
        if (!node)
            return;
        for (const auto &[name, child] : node->names) {
            const Node *c = model_->node(child);
            const QByteArray path = at + '/' + name;
            if (c && c->kind == DirEntry::Kind::Folder)
                walk(child, path);
            else if (c && c->kind == DirEntry::Kind::File)
                out[path] = File{child, c->data};
        }
    };
    if (auto n = model_->resolve(under))
        walk(*n, under);
    return out;
}

QByteArrayList PowerCutFileSystem::names(const QByteArray &folder) const
{
    QByteArrayList out;
    if (auto n = model_->resolve(folder)) {
        if (const Node *node = model_->node(*n)) {
            for (const auto &entry : node->names)
                out << entry.first;
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

void PowerCutFileSystem::startRecording()
{
    start_ = std::make_unique<Model>(*model_);
    log_.clear();
    recording_ = true;
}

int PowerCutFileSystem::recordedCount() const
{
    return int(log_.size());
}

std::vector<std::unique_ptr<PowerCutFileSystem>>
PowerCutFileSystem::powerCutStates(Durability durability) const
{
    std::vector<std::unique_ptr<PowerCutFileSystem>> out;
    if (!start_)
        return out;
    QSet<QByteArray> seen;
    const auto lastsBy = [&](size_t i, size_t cut, Change::Kind flush) {
        for (size_t j = i + 1; j < cut; ++j) {
            if (log_[j].kind == flush && log_[j].node == log_[i].node)
                return true;
        }
        return false;
    };
    for (size_t cut = 0; cut <= log_.size(); ++cut) {
        std::vector<size_t> namesKept, namesPending, dataKept, dataPending;
        for (size_t i = 0; i < cut; ++i) {
            if (log_[i].kind == Change::Kind::Names)
                (lastsBy(i, cut, Change::Kind::FlushFolder) ? namesKept : namesPending)
                    .push_back(i);
            else if (log_[i].kind == Change::Kind::Data)
                (lastsBy(i, cut, Change::Kind::FlushFile) ? dataKept : dataPending).push_back(i);
        }
        // The data variants: a prefix of the pending writes whole, and the
        // next one cut at each 4 KiB boundary of the file inside it.
        struct DataVariant {
            size_t whole;
            qsizetype partKeep; // bytes of write `whole` kept, -1: none
        };
        std::vector<DataVariant> data;
        for (size_t m = 0; m <= dataPending.size(); ++m) {
            data.push_back({m, -1});
            if (m == dataPending.size())
                break;
            const Change &w = log_[dataPending[m]];
            for (std::int64_t b = (w.offset / block + 1) * block; b < w.offset + w.bytes.size();
                 b += block)
                data.push_back({m, qsizetype(b - w.offset)});
        }
        // The names kept of those not flushed: a prefix of them all in the
        // order issued, or (strict) a prefix of each folder's, folders apart.
        std::vector<std::vector<size_t>> nameChoices;
        if (durability == Durability::Ordered) {
            for (size_t k = 0; k <= namesPending.size(); ++k)
                nameChoices.emplace_back(namesPending.begin(), namesPending.begin() + ptrdiff_t(k));
        } else {
            std::map<std::uint64_t, std::vector<size_t>> byFolder;
            for (size_t i : namesPending)
                byFolder[log_[i].node].push_back(i);
            std::vector<const std::vector<size_t> *> groups;
            for (const auto &[folder, changes] : byFolder)
                groups.push_back(&changes);
            std::vector<size_t> digit(groups.size(), 0);
            for (;;) {
                std::vector<size_t> kept;
                for (size_t g = 0; g < groups.size(); ++g)
                    kept.insert(kept.end(), groups[g]->begin(),
                                groups[g]->begin() + ptrdiff_t(digit[g]));
                nameChoices.push_back(std::move(kept));
                size_t g = 0;
                while (g < groups.size() && ++digit[g] > groups[g]->size())
                    digit[g++] = 0;
                if (g == groups.size())
                    break;
            }
        }
        for (const std::vector<size_t> &namesChosen : nameChoices) {
            const size_t k = namesChosen.size();
            for (const DataVariant &dv : data) {
                std::vector<std::pair<size_t, qsizetype>> steps; // change, bytes kept (-1 all)
                for (size_t i : namesKept)
                    steps.push_back({i, -1});
                for (size_t i : namesChosen)
                    steps.push_back({i, -1});
                for (size_t i : dataKept)
                    steps.push_back({i, -1});
                for (size_t j = 0; j < dv.whole; ++j)
                    steps.push_back({dataPending[j], -1});
                if (dv.partKeep >= 0)
                    steps.push_back({dataPending[dv.whole], dv.partKeep});
                std::sort(steps.begin(), steps.end());
                auto state = std::make_unique<PowerCutFileSystem>(options_);
                *state->model_ = *start_;
                for (const auto &[i, keep] : steps) {
                    const Change &c = log_[i];
                    if (c.kind == Change::Kind::Names)
                        state->model_->applyNames(c);
                    else
                        state->model_->applyData(c, keep < 0 ? c.bytes.size() : keep);
                }
                const QByteArray key = state->model_->key();
                if (seen.contains(key))
                    continue;
                seen.insert(key);
                state->description_ =
                    "cut after " + QByteArray::number(qulonglong(cut)) + " of " +
                    QByteArray::number(qulonglong(log_.size())) +
                    " changes; names: " + QByteArray::number(qulonglong(namesKept.size())) +
                    " flushed + " + QByteArray::number(qulonglong(k)) + " of " +
                    QByteArray::number(qulonglong(namesPending.size())) +
                    "; data: " + QByteArray::number(qulonglong(dataKept.size())) + " flushed + " +
                    QByteArray::number(qulonglong(dv.whole)) + " of " +
                    QByteArray::number(qulonglong(dataPending.size())) +
                    (dv.partKeep >= 0 ? " and " + QByteArray::number(dv.partKeep) + " bytes"
                                      : QByteArray());
                out.push_back(std::move(state));
            }
        }
    }
    return out;
}

std::uint64_t PowerCutFileSystem::nodeOf(int fd) const
{
    const auto it = tokens_.find(fd);
    return it == tokens_.end() ? 0 : it->second;
}

int PowerCutFileSystem::token(std::uint64_t node)
{
    // A descriptor of its own for every handle, which the handle closes.
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    tokens_[fd] = node;
    std::erase_if(locks_, [fd](const auto &l) { return l.second == fd; }); // its holder closed
    return fd;
}

void PowerCutFileSystem::record(Change change)
{
    if (recording_)
        log_.push_back(std::move(change));
}

Status PowerCutFileSystem::apply(const Change &change)
{
    if (change.kind == Change::Kind::Names)
        model_->applyNames(change);
    else if (change.kind == Change::Kind::Data)
        model_->applyData(change, change.bytes.size());
    record(change);
    return {};
}

namespace {

FsError failure(const FolderHandle &folder, QByteArrayView name, int code)
{
    return FsError{code, folder.pathOf(name)};
}

} // namespace

Result<FolderHandle> PowerCutFileSystem::openFolder(const QByteArray &path)
{
    auto n = model_->resolve(path);
    if (!n)
        return n.error();
    const Node *node = model_->node(*n);
    if (!node || node->kind != DirEntry::Kind::Folder)
        return FsError{ENOTDIR, path};
    return FolderHandle(token(*n), path, device, *n);
}

Result<FolderListing> PowerCutFileSystem::listFolder(const FolderHandle &folder)
{
    const Node *node = model_->node(nodeOf(folder.fd()));
    if (!node)
        return FsError{ENOENT, folder.path()};
    FolderListing out;
    out.folder = folder.path();
    out.folderDevice = device;
    out.folderInode = folder.inode();
    for (const auto &[name, child] : node->names) {
        const Node *c = model_->node(child);
        out.append(name, c ? c->kind : DirEntry::Kind::Unknown, child);
    }
    return out;
}

Result<EntryStat> PowerCutFileSystem::statEntry(const FolderHandle &folder, QByteArrayView name)
{
    const std::uint64_t at = nodeOf(folder.fd());
    const Node *f = model_->node(at);
    if (!f)
        return failure(folder, name, ENOENT);
    std::uint64_t n = at;
    if (name != ".") {
        const auto i = model_->find(*f, name);
        if (!i)
            return failure(folder, name, ENOENT);
        n = f->names[*i].second;
    }
    const Node *node = model_->node(n);
    if (!node)
        return failure(folder, name, ENOENT);
    EntryStat st;
    st.device = device;
    st.inode = n;
    st.size = node->kind == DirEntry::Kind::Link ? node->link.size() : node->data.size();
    st.links = model_->links(n);
    st.modifiedNs = node->changedNs;
    st.changedNs = node->changedNs;
    st.bornNs = std::int64_t(n) * 1000; // what it was made by: its inode, in every state
    st.kind = node->kind;
    st.permissions = node->permissions;
    return st;
}

Result<bool> PowerCutFileSystem::isFolder(const FolderHandle &folder, QByteArrayView name)
{
    auto n = model_->resolve(folder.pathOf(name));
    if (!n)
        return n.error();
    const Node *node = model_->node(*n);
    return node && node->kind == DirEntry::Kind::Folder;
}

Result<std::int64_t> PowerCutFileSystem::fileLength(const FolderHandle &folder, QByteArrayView name)
{
    auto st = statEntry(folder, name);
    if (!st)
        return st.error();
    return st->size;
}

Status PowerCutFileSystem::renameExclusive(const FolderHandle &folder, QByteArrayView from,
                                           QByteArrayView to)
{
    if (options_.noRenameNoReplace)
        return failure(folder, from, EINVAL);
    const std::uint64_t at = nodeOf(folder.fd());
    const Node *f = model_->node(at);
    const auto i = f ? model_->find(*f, from) : std::nullopt;
    if (!i)
        return failure(folder, from, ENOENT);
    if (model_->find(*f, to))
        return failure(folder, to, EEXIST);
    Change c;
    c.node = at;
    c.removed << f->names[*i].first;
    c.added.push_back({to.toByteArray(), f->names[*i].second});
    return apply(c);
}

Status PowerCutFileSystem::linkEntry(const FolderHandle &folder, QByteArrayView from,
                                     QByteArrayView to)
{
    if (options_.noHardLinks)
        return failure(folder, from, EPERM);
    const std::uint64_t at = nodeOf(folder.fd());
    const Node *f = model_->node(at);
    const auto i = f ? model_->find(*f, from) : std::nullopt;
    if (!i)
        return failure(folder, from, ENOENT);
    if (model_->find(*f, to))
        return failure(folder, to, EEXIST);
    Change c;
    c.node = at;
    c.added.push_back({to.toByteArray(), f->names[*i].second});
    return apply(c);
}

Result<EntryStat> PowerCutFileSystem::createExclusive(const FolderHandle &folder,
                                                      QByteArrayView name)
{
    const std::uint64_t at = nodeOf(folder.fd());
    const Node *f = model_->node(at);
    if (!f)
        return failure(folder, name, ENOENT);
    if (model_->find(*f, name))
        return failure(folder, name, EEXIST);
    Change c;
    c.node = at;
    const std::uint64_t n = model_->next++;
    c.made = {n, Node{}};
    c.added.push_back({name.toByteArray(), n});
    (void)apply(c);
    return statEntry(folder, name);
}

Status PowerCutFileSystem::replaceEntry(const FolderHandle &folder, QByteArrayView from,
                                        QByteArrayView to)
{
    const std::uint64_t at = nodeOf(folder.fd());
    const Node *f = model_->node(at);
    const auto i = f ? model_->find(*f, from) : std::nullopt;
    if (!i)
        return failure(folder, from, ENOENT);
    Change c;
    c.node = at;
    const auto j = model_->find(*f, to);
    if (j && *j != *i)
        c.removed << f->names[*j].first;
    c.removed << f->names[*i].first;
    c.added.push_back({to.toByteArray(), f->names[*i].second});
    return apply(c);
}

Status PowerCutFileSystem::removeEntry(const FolderHandle &folder, QByteArrayView name)
{
    const std::uint64_t at = nodeOf(folder.fd());
    const Node *f = model_->node(at);
    const auto i = f ? model_->find(*f, name) : std::nullopt;
    if (!i)
        return failure(folder, name, ENOENT);
    const Node *n = model_->node(f->names[*i].second);
    if (n && n->kind == DirEntry::Kind::Folder)
        return failure(folder, name, EISDIR);
    Change c;
    c.node = at;
    c.removed << f->names[*i].first;
    return apply(c);
}

Result<FileContent> PowerCutFileSystem::readSmallFile(const FolderHandle &folder,
                                                      QByteArrayView name, std::int64_t limit)
{
    auto st = statEntry(folder, name);
    if (!st)
        return st.error();
    if (st->kind != DirEntry::Kind::File)
        return failure(folder, name, EINVAL);
    if (st->size > limit)
        return failure(folder, name, EFBIG);
    return FileContent{model_->node(st->inode)->data, *st};
}

namespace {

class ModelSink final : public FileSink {
public:
    explicit ModelSink(std::function<Status(QByteArrayView, std::int64_t)> write)
        : write_(std::move(write))
    {
    }
    Status append(QByteArrayView bytes) override
    {
        Status s = write_(bytes, at_);
        at_ += bytes.size();
        return s;
    }

private:
    std::function<Status(QByteArrayView, std::int64_t)> write_;
    std::int64_t at_ = 0;
};

} // namespace

Result<OpenFile> PowerCutFileSystem::writeNewFile(const FolderHandle &folder, QByteArrayView name,
                                                  const FileWriter &writer, const EntryStat *like,
                                                  std::uint32_t mode, bool lock)
{
    const std::uint64_t at = nodeOf(folder.fd());
    const Node *f = model_->node(at);
    if (!f)
        return failure(folder, name, ENOENT);
    if (model_->find(*f, name))
        return failure(folder, name, EEXIST);
    Change made;
    made.node = at;
    const std::uint64_t n = model_->next++;
    Node node;
    node.permissions = like ? like->permissions : mode;
    made.made = {n, node};
    made.added.push_back({name.toByteArray(), n});
    (void)apply(made);
    ModelSink sink([&](QByteArrayView bytes, std::int64_t offset) {
        Change c;
        c.kind = Change::Kind::Data;
        c.node = n;
        c.offset = offset;
        c.bytes = bytes.toByteArray();
        return apply(c);
    });
    if (Status written = writer(sink); !written)
        return written.error();
    const int fd = token(n);
    if (lock)
        locks_[n] = fd;
    return OpenFile(fd, folder.pathOf(name));
}

Status PowerCutFileSystem::overwriteFile(const FolderHandle &folder, QByteArrayView name,
                                         QByteArrayView bytes, const EntryStat &expected)
{
    auto st = statEntry(folder, name);
    if (!st)
        return st.error();
    if (st->kind != DirEntry::Kind::File || st->inode != expected.inode)
        return failure(folder, name, ESTALE);
    Change c;
    c.kind = Change::Kind::Data;
    c.node = st->inode;
    c.bytes = bytes.toByteArray();
    c.truncate = true;
    c.size = bytes.size();
    (void)apply(c);
    Change flush;
    flush.kind = Change::Kind::FlushFile;
    flush.node = st->inode;
    return apply(flush);
}

Status PowerCutFileSystem::syncFolder(const FolderHandle &folder)
{
    Change c;
    c.kind = Change::Kind::FlushFolder;
    c.node = nodeOf(folder.fd());
    return apply(c);
}

Result<OpenFile> PowerCutFileSystem::openFile(const FolderHandle &folder, QByteArrayView name,
                                              OpenMode mode)
{
    const std::uint64_t at = nodeOf(folder.fd());
    const Node *f = model_->node(at);
    if (!f)
        return failure(folder, name, ENOENT);
    auto i = model_->find(*f, name);
    if (!i && !mode.create)
        return failure(folder, name, ENOENT);
    if (!i) {
        Change c;
        c.node = at;
        const std::uint64_t n = model_->next++;
        c.made = {n, Node{}};
        c.added.push_back({name.toByteArray(), n});
        (void)apply(c);
        i = model_->find(*model_->node(at), name);
    }
    const std::uint64_t n = model_->node(at)->names[*i].second;
    const Node *node = model_->node(n);
    if (!node || node->kind != DirEntry::Kind::File)
        return failure(folder, name, EINVAL);
    if (mode.lock) {
        const auto held = locks_.find(n);
        if (held != locks_.end() && nodeOf(held->second) == n &&
            ::fcntl(held->second, F_GETFD) != -1)
            return failure(folder, name, EWOULDBLOCK);
    }
    const int fd = token(n);
    if (mode.lock)
        locks_[n] = fd;
    return OpenFile(fd, folder.pathOf(name));
}

Status PowerCutFileSystem::writeAt(const OpenFile &file, QByteArrayView bytes, std::int64_t offset)
{
    const std::uint64_t n = nodeOf(file.fd());
    if (!model_->node(n))
        return FsError{EBADF, file.path()};
    Change c;
    c.kind = Change::Kind::Data;
    c.node = n;
    c.offset = offset;
    c.bytes = bytes.toByteArray();
    return apply(c);
}

Result<qsizetype> PowerCutFileSystem::readAt(const OpenFile &file, char *to, qsizetype size,
                                             std::int64_t offset)
{
    const Node *node = model_->node(nodeOf(file.fd()));
    if (!node)
        return FsError{EBADF, file.path()};
    if (offset >= node->data.size())
        return qsizetype(0);
    const qsizetype n = std::min<qsizetype>(size, node->data.size() - qsizetype(offset));
    std::copy_n(node->data.constData() + offset, n, to);
    return n;
}

Result<EntryStat> PowerCutFileSystem::statFile(const OpenFile &file)
{
    const std::uint64_t n = nodeOf(file.fd());
    const Node *node = model_->node(n);
    if (!node)
        return FsError{EBADF, file.path()};
    EntryStat st;
    st.device = device;
    st.inode = n;
    st.size = node->data.size();
    st.links = model_->links(n);
    st.modifiedNs = st.changedNs = node->changedNs;
    st.kind = node->kind;
    st.permissions = node->permissions;
    return st;
}

Status PowerCutFileSystem::flushFile(const OpenFile &file)
{
    Change c;
    c.kind = Change::Kind::FlushFile;
    c.node = nodeOf(file.fd());
    return apply(c);
}

Status PowerCutFileSystem::makeFolder(const FolderHandle &parent, QByteArrayView name)
{
    const std::uint64_t at = nodeOf(parent.fd());
    const Node *f = model_->node(at);
    if (!f || f->kind != DirEntry::Kind::Folder)
        return failure(parent, name, ENOENT);
    if (model_->find(*f, name))
        return failure(parent, name, EEXIST);
    Change c;
    c.node = at;
    const std::uint64_t n = model_->next++;
    Node made;
    made.kind = DirEntry::Kind::Folder;
    made.permissions = 0700;
    made.caseless = options_.caselessFolders.contains(parent.pathOf(name));
    c.made = {n, made};
    c.added.push_back({name.toByteArray(), n});
    return apply(c);
}

Status PowerCutFileSystem::moveEntry(const FolderHandle &from, QByteArrayView name,
                                     const FolderHandle &to, QByteArrayView newName)
{
    // Two folders' names in one step: not needed by the program's paths
    // under test, so refused rather than modelled.
    return failure(from, name, EXDEV);
}

Result<QByteArray> PowerCutFileSystem::readLink(const FolderHandle &folder, QByteArrayView name)
{
    auto st = statEntry(folder, name);
    if (!st)
        return st.error();
    const Node *node = model_->node(st->inode);
    if (node->kind != DirEntry::Kind::Link)
        return failure(folder, name, EINVAL);
    return node->link;
}

} // namespace tarsiko::test
