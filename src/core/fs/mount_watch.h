// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tarsiko {

// How long the window waits for a mount before it takes it as not ready.
inline constexpr std::chrono::milliseconds mountAnswerTime{250};

// Runs `work` on a thread of its own and waits for its result at most
// `limit`. A call on a stalled mount cannot be stopped or joined, so one that
// does not answer in time is left to end on its own: `work` must own
// everything it uses (capture by value). Nothing when the time ran out or no
// thread could be started.
template <class T>
std::optional<T> answerWithin(std::chrono::milliseconds limit, std::function<T()> work)
{
    struct Answer {
        std::mutex lock;
        std::condition_variable ready;
        std::optional<T> value;
    };
    auto answer = std::make_shared<Answer>();
    try {
        std::thread([answer, work = std::move(work)] {
            T value = work();
            const std::lock_guard<std::mutex> hold(answer->lock);
            answer->value = std::move(value);
            answer->ready.notify_all();
        }).detach();
    } catch (const std::system_error &) {
        return std::nullopt;
    }
    std::unique_lock<std::mutex> hold(answer->lock);
    answer->ready.wait_for(hold, limit, [&] { return answer->value.has_value(); });
    return answer->value;
}

// What a mount says of itself when asked.
struct MountDetails {
    int error = 0;           // errno of the first call that failed; 0 when both answered
    bool folder = false;     // its root is a folder (not a single file bound over one)
    std::uint64_t bytes = 0; // its size
};

// Asks a mount folder for its details (stat, then statfs): blocks for as
// long as the mount takes to answer.
MountDetails askMount(const QByteArray &point);

// How long opening one folder asked for by name (the remembered one, one
// handed over) may take before it is taken as not there: longer than a mount
// in the drive list is given, since the user waits for that very folder, and
// a network share mounted on first use (autofs) or a slow link answers
// within it.
inline constexpr std::chrono::milliseconds folderAnswerTime{1000};

// Whether opening the folder comes back within folderAnswerTime, asked on a
// thread of its own: a folder on a mount that does not answer (a stopped
// FUSE daemon) would otherwise hold the caller for as long as the mount
// stays silent. A failure to open is an answer too.
bool folderAnswers(const QByteArray &path);

// Where the drive list learns of the mounts: the mount table's text and each
// mount's details. The system's by default; tests stage both.
struct MountSource {
    std::function<QByteArray()> table;
    std::function<MountDetails(const QByteArray &point)> ask;
    std::chrono::milliseconds answerTime = mountAnswerTime; // the wait for each question

    static MountSource system();
};

// Asks mounts for their details off the calling thread, with a time limit,
// so that a mount that does not answer (a stopped FUSE daemon, a lost network
// share) never stops the window. One question per mount is open at a time:
// a mount still silent from an earlier question is not asked again. The
// questions live on without the watch: when it goes, their answers are
// dropped.
class MountWatch final : public QObject {
    Q_OBJECT
public:
    // Takes the source set by setSource() at this moment.
    explicit MountWatch(QObject *parent = nullptr);
    ~MountWatch() override;

    const MountSource &source() const { return source_; }
    // Asks each mount (the ones asked now all at once) and waits at most
    // `limit` (the source's answer time) for them; a mount whose earlier
    // question is still open is not waited for. The answers in hand, by
    // mount folder; a mount missing from them has not answered.
    QHash<QByteArray, MountDetails> ask(const std::vector<QByteArray> &points)
    {
        return ask(points, source_.answerTime);
    }
    QHash<QByteArray, MountDetails> ask(const std::vector<QByteArray> &points,
                                        std::chrono::milliseconds limit);

    // The source every watch made from now on takes; the system's at first.
    static void setSource(MountSource source);

Q_SIGNALS:
    // A mount that had not answered in time has answered now (delivered on
    // the watch's own thread).
    void answered(const QByteArray &point, const tarsiko::MountDetails &details);

private:
    struct Questions;
    MountSource source_;
    std::shared_ptr<Questions> questions_;
};

} // namespace tarsiko
