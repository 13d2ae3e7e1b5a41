// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "core/fs/mount_watch.h"

#include "core/fs/volume_root.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace tarsiko {

bool folderAnswers(const QByteArray &path)
{
    const auto ask = [path] {
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        return true;
    };
    return answerWithin<bool>(folderAnswerTime, ask).has_value();
}

MountDetails askMount(const QByteArray &point)
{
    MountDetails d;
    struct stat st;
    if (::stat(point.constData(), &st) != 0) {
        d.error = errno;
        return d;
    }
    d.folder = S_ISDIR(st.st_mode);
    struct statfs fs;
    if (::statfs(point.constData(), &fs) != 0) {
        d.error = errno;
        return d;
    }
    d.bytes = std::uint64_t(fs.f_blocks) * std::uint64_t(fs.f_frsize ? fs.f_frsize : fs.f_bsize);
    return d;
}

MountSource MountSource::system()
{
    return MountSource{readMountTable, askMount, mountAnswerTime};
}

namespace {

MountSource &currentSource()
{
    static MountSource source = MountSource::system();
    return source;
}

} // namespace

// The open questions and the last answer of each mount, shared by the watch
// and the threads that ask; whichever ends last frees it.
struct MountWatch::Questions {
    struct Mount {
        bool open = false;
        bool late = false; // the asker stopped waiting: the answer is announced
        std::optional<MountDetails> answer;
    };
    std::mutex lock;
    std::condition_variable answered;
    QHash<QByteArray, Mount> mounts;
    MountWatch *watch = nullptr; // cleared under the lock when the watch goes
};

MountWatch::MountWatch(QObject *parent)
    : QObject(parent), source_(currentSource()), questions_(std::make_shared<Questions>())
{
    questions_->watch = this;
}

MountWatch::~MountWatch()
{
    const std::lock_guard<std::mutex> hold(questions_->lock);
    questions_->watch = nullptr;
}

void MountWatch::setSource(MountSource source)
{
    currentSource() = std::move(source);
}

QHash<QByteArray, MountDetails> MountWatch::ask(const std::vector<QByteArray> &points,
                                                std::chrono::milliseconds limit)
{
    const std::shared_ptr<Questions> q = questions_;
    std::vector<QByteArray> asked;
    {
        const std::lock_guard<std::mutex> hold(q->lock);
        for (const QByteArray &p : points) {
            Questions::Mount &m = q->mounts[p];
            if (m.open)
                continue;
            m.open = true;
            m.late = false;
            m.answer.reset();
            asked.push_back(p);
        }
    }
    for (const QByteArray &p : asked) {
        try {
            std::thread([q, ask = source_.ask, p] {
                const MountDetails d = ask(p);
                const std::lock_guard<std::mutex> hold(q->lock);
                Questions::Mount &m = q->mounts[p];
                m.open = false;
                m.answer = d;
                q->answered.notify_all();
                // Posting is safe while the watch is set: it is cleared under
                // this lock before the watch goes, and a watch that goes drops
                // the events posted to it.
                if (m.late && q->watch) {
                    MountWatch *watch = q->watch;
                    QMetaObject::invokeMethod(
                        watch, [watch, p, d] { Q_EMIT watch->answered(p, d); },
                        Qt::QueuedConnection);
                }
            }).detach();
        } catch (const std::system_error &) {
            const std::lock_guard<std::mutex> hold(q->lock);
            q->mounts[p].open = false; // not asked: counts as not answered
        }
    }

    std::unique_lock<std::mutex> hold(q->lock);
    q->answered.wait_for(hold, limit, [&] {
        for (const QByteArray &p : asked) {
            if (q->mounts.value(p).open)
                return false;
        }
        return true;
    });
    QHash<QByteArray, MountDetails> answers;
    for (const QByteArray &p : points) {
        Questions::Mount &m = q->mounts[p];
        if (m.open)
            m.late = true;
        else if (m.answer)
            answers.insert(p, *m.answer);
    }
    return answers;
}

} // namespace tarsiko
