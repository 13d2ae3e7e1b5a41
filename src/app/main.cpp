#include "app/form1.h"

#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int sig)
{
    const char c = char(sig);
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &c, 1);
}

// SIGTERM, SIGINT and SIGHUP close the window as any other close request
// does, so the settings are saved when the system stops the program.
void closeOnSignals(QApplication &app, QPointer<Form1> form)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app, form] {
        char c;
        [[maybe_unused]] const auto n = ::read(signalPipe[0], &c, 1);
        if (form)
            form->close();
        app.quit();
    });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarsiko"));
    QApplication::setOrganizationName(QStringLiteral("Tarsiko"));
    QApplication::setApplicationVersion(QStringLiteral(TARSIKO_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("org.tarsiko.Tarsiko"));

    QPointer<Form1> form = new Form1;
    form->setAttribute(Qt::WA_DeleteOnClose);
    closeOnSignals(app, form);
    // The end of the desktop session closes the window too.
    QObject::connect(&app, &QApplication::aboutToQuit, [form] {
        if (form)
            form->close();
    });

    form->Form_Load();
    form->show();
    return app.exec();
}
