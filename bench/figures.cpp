// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
#include "figures.h"

#include "plain.h"

#include "core/folder/current_folder.h"
#include "core/fs/faulty_file_system.h"
#include "core/process/memory.h"
#include "ui/form1.h"
#include "ui/lists/dir_list.h"
#include "ui/lists/file_list.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

Form1 &mainWindow()
{
    static Form1 *form = [] {
        auto *f = new Form1;
        f->Form_Load();
        f->show();
        // Let the window be exposed once, so that its repaints really draw.
        QElapsedTimer wait;
        wait.start();
        while ((!f->windowHandle() || !f->windowHandle()->isExposed()) && wait.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::processEvents();
        return f;
    }();
    return *form;
}

double timeList(const QByteArray &folder, const QString &pattern, bool hidden, long &count)
{
    Form1 &f = mainWindow();
    tarsiko::CurrentFolder &current = f.folder();
    if (f.Check4->isChecked())
        f.Check4->setChecked(false);
    // Start from the folder that holds it, which lists no files.
    current.setFilter(pattern, hidden);
    (void)f.folder().setPath(folder.left(folder.lastIndexOf('/')));
    f.File1->repaint();

    // The folder opened: read, its files sorted and shown.
    const std::int64_t start = nowNs();
    (void)f.folder().setPath(folder);
    count = f.File1->model()->rowCount();
    // The list as a whole: its own paint lays the rows out, which a paint of
    // its viewport alone does not, and the names would not be drawn.
    f.File1->repaint();
    return secondsSince(start);
}

bool listShowsNames()
{
    Form1 &f = mainWindow();
    const QWidget *view = f.File1->viewport();
    // Inside the viewport, clear of the focus mark along its edges.
    const QRect area = QRect(view->mapTo(&f, QPoint(0, 0)), view->size()).adjusted(3, 3, -3, -3);
    const QImage shot = f.screen()
                            ->grabWindow(f.winId(), area.x(), area.y(), area.width(), area.height())
                            .toImage();
    // A blank list is one colour, two with a row marked; names bring the
    // shades of their letters.
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height() && colours.size() < 3; ++y)
        for (int x = 0; x < shot.width() && colours.size() < 3; ++x)
            colours.insert(shot.pixel(x, y));
    return colours.size() >= 3;
}

double timeMeasure(const QByteArray &folder, long expected)
{
    Form1 &f = mainWindow();
    if (f.Dir1->pathBytes() != folder)
        (void)f.folder().setPath(folder);
    if (!f.Check4->isChecked())
        f.Check4->setChecked(true);
    if (f.File1->listCount() != expected) {
        std::fprintf(stderr, "measure: %lld files listed, %ld expected\n",
                     (long long)f.File1->listCount(), expected);
        return -1;
    }

    const std::int64_t start = nowNs();
    const tarsiko::Status measured = f.MeasureListedFiles();
    const double t = secondsSince(start);
    if (!measured || f.flsize <= 0) {
        std::fprintf(stderr, "measure failed%s\n",
                     !measured ? qPrintable(QStringLiteral(": ") + measured.error().message())
                               : "");
        return -1;
    }
    return t;
}

namespace {

// The job of timeRenameJob on window f, whose list already shows `folder`
// or is brought to it here. Returns seconds, negative when it failed.
// `atClick` is called just before the click.
double renameJobOn(Form1 &f, const QByteArray &folder, long n,
                   const std::function<void()> &atClick = {})
{
    if (f.Check4->isChecked())
        f.Check4->setChecked(false);
    if (f.Text1->text() != QLatin1String("dat"))
        f.Text1->setText(QStringLiteral("dat"));
    f.Text2->setText(QStringLiteral("Photo"));
    if (f.File1->pathBytes() != folder)
        (void)f.folder().setPath(folder);
    if (f.File1->listCount() != n) {
        std::fprintf(stderr, "rename_job: %lld files listed, %ld expected\n",
                     (long long)f.File1->listCount(), n);
        return -1;
    }

    // The click comes to a window that has shown its folder and inputs: what
    // setting them up left to paint is painted before the clock starts.
    QCoreApplication::processEvents();

    if (atClick)
        atClick();
    const std::int64_t start = nowNs();
    f.Command2_Click();
    const double t = secondsSince(start);

    const QString summary = QString::number(n) + QStringLiteral(" файл(-ов) *.dat");
    const long renamed = countNames(folder.toStdString(), "Photo");
    if (renamed != n || f.Label3->text() != summary || f.File1->listCount() != n ||
        f.File1->list(0) != QLatin1String("Photo0.dat")) {
        std::fprintf(stderr, "rename_job: %ld of %ld renamed, summary \"%s\"\n", renamed, n,
                     qPrintable(f.Label3->text()));
        return -1;
    }
    return t;
}

// Runs `then` once, queued after the first paint of the object it watches.
struct FirstPaint : QObject {
    std::function<void()> then;
    bool seen = false;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && !seen) {
            seen = true;
            QMetaObject::invokeMethod(qApp, then, Qt::QueuedConnection);
        }
        return false;
    }
};

// A child of this program, run with `mode` and `expected`, its settings in
// configHome: false when it could not be run or failed; `said` receives what
// it wrote.
bool runChild(const char *mode, const std::string &configHome, long expected,
              const std::string &workingFolder, std::string &said, double *seconds)
{
    const std::string count = std::to_string(expected);
    // The child tells its figures through a pipe.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    const std::int64_t start = nowNs();
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (child == 0) {
        ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
        if (!workingFolder.empty() && ::chdir(workingFolder.c_str()) != 0)
            ::_exit(126);
        // The platform's notes would only drown the figures.
        if (const int null = ::open("/dev/null", O_WRONLY); null >= 0)
            ::dup2(null, STDERR_FILENO);
        ::dup2(report[1], STDOUT_FILENO);
        ::execl("/proc/self/exe", "tarsiko-bench", mode, count.c_str(),
                static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(report[1]);
    int status = 0;
    const bool waited = ::waitpid(child, &status, 0) == child;
    if (seconds)
        *seconds = secondsSince(start);
    char buffer[128] = {};
    const ssize_t got = waited ? ::read(report[0], buffer, sizeof buffer - 1) : -1;
    ::close(report[0]);
    said = got > 0 ? std::string(buffer, size_t(got)) : std::string();
    return waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The peak resident memory of this process, in MiB, as getrusage tells it.
double ruMaxrss()
{
    struct rusage use = {};
    return ::getrusage(RUSAGE_SELF, &use) == 0 ? double(use.ru_maxrss) / 1024.0 : -1;
}

} // namespace

double timeRenameJob(const QByteArray &folder, long n)
{
    return renameJobOn(mainWindow(), folder, n);
}

double longestUnanswered(const QByteArray &folder, long n)
{
    // A window of its own, whose file system notes the time of each rename.
    tarsiko::FaultyFileSystem fs;
    std::atomic<std::int64_t> lastRename{0};
    fs.setRule([&](tarsiko::FaultyFileSystem::Call call, const QByteArray &) {
        if (call == tarsiko::FaultyFileSystem::Call::Rename)
            lastRename.store(nowNs(), std::memory_order_relaxed);
        return 0;
    });
    Form1 f(fs);
    f.Form_Load();
    f.show();
    QElapsedTimer wait;
    wait.start();
    while ((!f.windowHandle() || !f.windowHandle()->isExposed()) && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();

    struct Question {
        std::int64_t asked;
        std::shared_ptr<std::atomic<std::int64_t>> answered;
    };
    std::vector<Question> questions;
    std::atomic<bool> stop{false};
    std::atomic<std::int64_t> begin{0};
    std::thread asker([&] {
        while (begin.load() == 0 && !stop.load())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        while (!stop.load()) {
            Question q{nowNs(), std::make_shared<std::atomic<std::int64_t>>(0)};
            QMetaObject::invokeMethod(
                qApp, [a = q.answered] { a->store(nowNs()); }, Qt::QueuedConnection);
            questions.push_back(q);
            while (q.answered->load() == 0 && !stop.load())
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    // From the click on: the folder's reading before it is the list's.
    const double t = renameJobOn(f, folder, n, [&] { begin.store(nowNs()); });
    stop.store(true);
    asker.join();
    QCoreApplication::processEvents();
    if (t < 0)
        return -1;
    // Up to the last rename: what the window does after it is the list's.
    const std::int64_t end = lastRename.load();
    std::int64_t longest = 0;
    for (const Question &q : questions) {
        if (q.asked < begin.load() || q.asked > end)
            continue;
        const std::int64_t a = q.answered->load();
        longest = std::max(longest, (a == 0 ? end : std::min(a, end)) - q.asked);
    }
    return double(longest) / 1e9;
}

double jobPeakMb(const std::string &configHome, long expected, double *ruMaxrssMb)
{
    std::string said;
    const bool ok = runChild("--job-child", configHome, expected, {}, said, nullptr);
    double peak = -1, rusage = -1;
    if (std::sscanf(said.c_str(), "%lf %lf", &peak, &rusage) != 2 || !ok || peak <= 0) {
        std::fprintf(stderr, "job_peak_rss_mb: the job did not run as expected\n");
        return -1;
    }
    if (ruMaxrssMb)
        *ruMaxrssMb = rusage;
    return peak;
}

// The program as it starts in a process of its own: the window loaded from
// its settings and shown; `atFirstPaint` runs once the window has painted,
// and the event loop ends after it.
void runProgramWindow(int argc, char **argv, const std::function<void(Form1 &)> &atFirstPaint)
{
    tarsiko::returnLargeBlocksToSystem(); // as the program does
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarsiko"));
    QApplication::setOrganizationName(QStringLiteral("Tarsiko"));
    Form1 f;
    f.Form_Load();
    FirstPaint firstPaint;
    firstPaint.then = [&] {
        atFirstPaint(f);
        QCoreApplication::quit();
    };
    f.installEventFilter(&firstPaint);
    f.show();
    app.exec();
}

int jobChild(int argc, char **argv, long expected)
{
    bool done = false;
    runProgramWindow(argc, argv,
                     [&](Form1 &f) { done = renameJobOn(f, f.File1->pathBytes(), expected) >= 0; });
    // Two accounts of the peak: the memory's own, which starts at the exec
    // that made this process this program, and getrusage's, which also holds
    // the copy of the benchmark that fork made before it.
    std::printf("%.1f %.1f\n", peakRssMb(), ruMaxrss());
    std::fflush(stdout);
    return done ? 0 : 3;
}

double timeStartup(const std::string &configHome, long expected, double *peakMb,
                   const std::string &workingFolder)
{
    // The child tells its peak through the pipe: the system's account of a
    // child's peak (wait4) starts with the copy of this process that fork
    // makes, and this process holds a listing of N names of its own.
    std::string said;
    double t = -1;
    const bool ok = runChild("--startup-child", configHome, expected, workingFolder, said, &t);
    const double peak = said.empty() ? -1 : std::strtod(said.c_str(), nullptr);
    if (peakMb)
        *peakMb = peak;
    if (!ok || peak <= 0) {
        std::fprintf(stderr, "startup: the window did not come up as expected\n");
        return -1;
    }
    return t;
}

int startupChild(int argc, char **argv, long expected)
{
    // The first paint of the window ends the run.
    qsizetype listed = -1;
    runProgramWindow(argc, argv, [&](Form1 &f) { listed = f.File1->listCount(); });
    // The peak of this process, since it began as this program.
    std::printf("%.1f\n", peakRssMb());
    std::fflush(stdout);
    return listed == expected ? 0 : 3;
}

} // namespace bench
