// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#pragma once

#include "core/fs/mount_watch.h"
#include "core/fs/volume_root.h"

#include <QByteArray>
#include <QHash>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

// A mount table in the kernel's mountinfo form, for the given mounts.
inline QByteArray mountInfoText(const std::vector<tarsiko::MountEntry> &mounts)
{
    const auto escaped = [](QByteArray field) {
        return field.replace('\\', "\\134").replace(' ', "\\040").replace('\n', "\\012");
    };
    QByteArray text;
    int id = 20;
    for (const tarsiko::MountEntry &m : mounts) {
        text += QByteArray::number(id) + " 1 0:" + QByteArray::number(id) + " / " +
                escaped(m.point) + " rw,relatime shared:1 - " + escaped(m.type) + ' ' +
                escaped(m.source) + " rw\n";
        ++id;
    }
    return text;
}

// The mounts the drive lists made while the object lives see: a staged table,
// and details that each mount gives at once, except the silent one, whose
// question waits until open() (as a stopped FUSE daemon keeps statfs
// waiting). Afterwards the system's again, and the silent question released.
// The wait for an answer is a second, so a list built with the silent mount
// takes that long.
class StagedMounts {
public:
    struct Gate {
        std::mutex lock;
        std::condition_variable opened;
        bool open = false;
        QHash<QByteArray, int> asked;
        std::atomic<int> answered{0};
    };

    StagedMounts(const std::vector<tarsiko::MountEntry> &table, const QByteArray &silent)
        : gate_(std::make_shared<Gate>())
    {
        const QByteArray text = mountInfoText(table);
        tarsiko::MountWatch::setSource(
            {[text] { return text; },
             [gate = gate_, silent](const QByteArray &point) {
                 std::unique_lock<std::mutex> hold(gate->lock);
                 ++gate->asked[point];
                 if (point == silent)
                     gate->opened.wait(hold, [&] { return gate->open; });
                 ++gate->answered;
                 return tarsiko::MountDetails{0, true, std::uint64_t(1) << 30};
             },
             // Long enough for the mounts that answer on a busy machine.
             std::chrono::seconds(1)});
    }
    ~StagedMounts()
    {
        tarsiko::MountWatch::setSource(tarsiko::MountSource::system());
        open();
    }
    StagedMounts(const StagedMounts &) = delete;
    StagedMounts &operator=(const StagedMounts &) = delete;

    void open()
    {
        {
            const std::lock_guard<std::mutex> hold(gate_->lock);
            gate_->open = true;
        }
        gate_->opened.notify_all();
    }
    int asked(const QByteArray &point) const
    {
        const std::lock_guard<std::mutex> hold(gate_->lock);
        return gate_->asked.value(point);
    }
    int answered() const { return gate_->answered; }

private:
    std::shared_ptr<Gate> gate_;
};
