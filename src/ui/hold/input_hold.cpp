// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "ui/hold/input_hold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>
#include <QTimerEvent>

#include <deque>
#include <memory>
#include <utility>

namespace tarsiko {

namespace {

const QEvent::Type wakeType = QEvent::Type(QEvent::registerEventType());

// One thing kept: an event for its receiver, or work to run.
struct Kept {
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;
    std::function<void()> work;
    bool hasReceiver = false;
};

enum class Way { Pass, Keep, Refuse };

// What a held window does with each kind of event.
Way wayOf(QEvent::Type type)
{
    switch (type) {
    // The user's input, and what comes of it.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TabletEnterProximity:
    case QEvent::TabletLeaveProximity:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
    case QEvent::GestureOverride:
    case QEvent::ContextMenu:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::ToolTip:
    case QEvent::WhatsThis:
    case QEvent::StatusTip:
    case QEvent::WhatsThisClicked:
    // Focus and activation: the window's re-reading on activation waits too.
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::FocusAboutToChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ActivationChange:
    case QEvent::ApplicationStateChange:
    // A close from anywhere, the end of the program.
    case QEvent::Close:
    case QEvent::Quit:
    case QEvent::FileOpen:
    // Timers, and sockets: the stop signals, the folder and mount watches.
    case QEvent::Timer:
    case QEvent::SockAct:
    case QEvent::SockClose:
        return Way::Keep;
    // The source waits for an answer that cannot wait, and its data is gone
    // afterwards.
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        return Way::Refuse;
    default:
        // Painting, exposure, layout, polish, show and hide, and the
        // questions asked in passing (a shortcut's override, input method
        // queries), which change nothing. Calls queued from other threads
        // come here too: they cannot be kept whole, and what the program
        // queues itself goes through runOrLater().
        return Way::Pass;
    }
}

class Keeper final : public QObject {
public:
    int depth = 0;
    std::deque<Kept> kept;
    QSet<QObject *> own;                    // the holds' clocks and wakers
    QSet<QPair<QObject *, int>> keptTimers; // one firing of each is enough

    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (depth == 0 || own.contains(receiver))
            return false;
        switch (wayOf(event->type())) {
        case Way::Pass:
            return false;
        case Way::Refuse:
            event->ignore();
            return true;
        case Way::Keep:
            break;
        }
        if (event->type() == QEvent::Timer) {
            const int id = static_cast<QTimerEvent *>(event)->timerId();
            if (keptTimers.contains({receiver, id}))
                return true;
            keptTimers.insert({receiver, id});
        } else if (event->type() == QEvent::SockAct) {
            // Kept once, and quiet until then: its socket would wake the loop
            // again at once.
            if (auto *notifier = qobject_cast<QSocketNotifier *>(receiver))
                notifier->setEnabled(false);
        } else if (event->type() == QEvent::MouseMove && !kept.empty() && kept.back().event &&
                   kept.back().event->type() == QEvent::MouseMove &&
                   kept.back().receiver == receiver) {
            kept.back().event.reset(event->clone()); // only where it went last counts
            return true;
        }
        kept.push_back({receiver, std::unique_ptr<QEvent>(event->clone()), {}, true});
        return true;
    }

    // Delivers what was kept, in order, until it is all done or a new hold
    // stands (whose end goes on with the rest).
    void deliver()
    {
        while (depth == 0 && !kept.empty()) {
            Kept next = std::move(kept.front());
            kept.pop_front();
            if (!next.hasReceiver) {
                next.work();
                continue;
            }
            if (!next.receiver)
                continue; // gone meanwhile
            if (next.event->type() == QEvent::Timer) {
                keptTimers.remove({next.receiver.data(),
                                   static_cast<QTimerEvent *>(next.event.get())->timerId()});
            } else if (next.event->type() == QEvent::SockAct) {
                if (auto *notifier = qobject_cast<QSocketNotifier *>(next.receiver.data()))
                    notifier->setEnabled(true);
            }
            QCoreApplication::sendEvent(next.receiver.data(), next.event.get());
        }
    }
};

Keeper &keeper()
{
    static Keeper *k = [] {
        auto *made = new Keeper;
        made->moveToThread(QCoreApplication::instance()->thread());
        QCoreApplication::instance()->installEventFilter(made);
        return made;
    }();
    return *k;
}

class Waker final : public QObject {
public:
    std::function<void()> onWake;
    bool event(QEvent *event) override
    {
        if (event->type() != wakeType)
            return QObject::event(event);
        if (onWake)
            onWake();
        return true;
    }
};

} // namespace

InputHold::InputHold() : waker_(new Waker)
{
    Keeper &k = keeper();
    ++k.depth;
    k.own.insert(waker_);
}

InputHold::~InputHold()
{
    Keeper &k = keeper();
    k.own.remove(waker_);
    delete waker_; // drops its waiting wake events
    if (--k.depth == 0)
        k.deliver();
}

void InputHold::waitUntil(std::chrono::milliseconds interval, const std::function<bool()> &tick)
{
    if (tick())
        return;
    Keeper &k = keeper();
    QEventLoop loop;
    QTimer clock;
    clock.setTimerType(Qt::PreciseTimer);
    clock.setInterval(interval);
    k.own.insert(&clock);
    k.own.insert(&loop);
    bool ended = false;
    const auto look = [&] {
        if (!ended && tick()) {
            ended = true;
            loop.quit();
        }
    };
    QObject::connect(&clock, &QTimer::timeout, &loop, look);
    static_cast<Waker *>(waker_)->onWake = look;
    clock.start();
    loop.exec();
    static_cast<Waker *>(waker_)->onWake = nullptr;
    k.own.remove(&clock);
    k.own.remove(&loop);
}

void InputHold::wake()
{
    QCoreApplication::postEvent(waker_, new QEvent(wakeType), Qt::HighEventPriority);
}

bool InputHold::active()
{
    return keeper().depth > 0;
}

void InputHold::runOrLater(QObject *context, std::function<void()> work)
{
    Keeper &k = keeper();
    if (k.depth == 0) {
        work();
        return;
    }
    QPointer<QObject> alive(context);
    k.kept.push_back({{},
                      {},
                      [alive, work = std::move(work)] {
                          if (alive)
                              work();
                      },
                      false});
}

} // namespace tarsiko
