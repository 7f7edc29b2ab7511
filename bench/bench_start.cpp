// What a user waits for before working: the program's start (from `main`, the
// QApplication made inside the timed part, through the program's own start
// code) to the first painted frame of the login window (the real root view,
// offscreen), and the
// sign-in from the login card's Return to the first painted frame of the main
// window, against the in-process sandbox on loopback (the sign-in's own road:
// the zone, the login, the firm's loads and the main window).
#include "app/app_start.h"
#include "app/my_app.h"
#include "forms/home/main_form.h"
#include "forms/login/login_form.h"
#include "login/login_fixture.h"
#include "start/start_files.h"
#include "support/drive.h"
#include "util/app_config.h"
#include "widgets/editor/text_editor.h"
#include "widgets/routes/routes.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>
#include <sys/resource.h>

namespace {

QElapsedTimer g_sinceMain;
double g_cpuAtMain = 0;
int g_argc = 0;
char **g_argv = nullptr;
std::unique_ptr<QApplication> g_app;

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Since the process was started, loading its libraries included: from the
// moment bench/cold_files.py execs it (KELVO_EXEC_NS), else from the kernel's
// start time of the process (in clock ticks, 10 ms).
double sinceExecMs() {
    timespec now{};
    const QByteArray exec = qgetenv("KELVO_EXEC_NS");
    if (!exec.isEmpty()) {
        clock_gettime(CLOCK_MONOTONIC, &now);
        return (double(now.tv_sec) * 1e9 + double(now.tv_nsec) - exec.toDouble()) / 1e6;
    }
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // the fields after the name; the 22nd of the line is the start time
    const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
    clock_gettime(CLOCK_BOOTTIME, &now);
    return (double(now.tv_sec) + double(now.tv_nsec) / 1e9 - f.value(19).toDouble() / double(sysconf(_SC_CLK_TCK))) * 1e3;
}

// What the process read from the disk so far and the page faults that waited on it.
double readMb() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("read_bytes: "))
            return line.mid(12).toDouble() / (1 << 20);
    return 0;
}

double majorFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_majflt);
}

// The application as the program's main makes it, first thing: its names and
// its Chinese texts (compare.py runs every benchmark in a process of its own,
// so the start benchmark makes it inside its timed part).
void makeApplication() {
    if (g_app)
        return;
    g_app = std::make_unique<QApplication>(g_argc, g_argv);
    AppStart::prepare(*g_app);
}

QWidget *screenShown() { return Routes::navigator() ? Routes::navigator()->currentWidget() : nullptr; }

// Notes the first paint of a widget under `root` (the root itself included;
// without a root, of any widget in a root view's window).
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget *root = nullptr) : root_(root) { qApp->installEventFilter(this); }
    ~FirstPaint() override { qApp->removeEventFilter(this); }
    void watch(QWidget *root) {
        root_ = root;
        painted_ = false;
    }
    // Any root view: the program's start shows its root itself.
    void watchAnyRoot() {
        anyRoot_ = true;
        painted_ = false;
    }
    bool painted() const { return painted_; }
    // Runs the event loop until the watched view was painted (false after `ms`).
    bool wait(int ms = 10000) {
        QElapsedTimer t;
        t.start();
        while (!painted_ && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return painted_;
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Paint && !painted_ && (root_ || anyRoot_)) {
            auto *w = qobject_cast<QWidget *>(o);
            if (w && (root_ ? w == root_ || root_->isAncestorOf(w) : qobject_cast<MyApp *>(w->window()) != nullptr))
                painted_ = true;
        }
        return false;
    }

private:
    QWidget *root_ = nullptr;
    bool anyRoot_ = false;
    bool painted_ = false;
};

bool waitFor(const std::function<bool()> &done, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

bool g_environment = false;
void initEnvironmentOnce() {
    if (!g_environment)
        QCoro::waitFor(ENV::initEnvironment());
    g_environment = true;
}

// As the program starts, from main: the files the last start touched asked
// for, the QApplication, the settings file, the environment, the root view
// built, shown and painted with the login card. Once per process, as a start
// is; run it alone (--benchmark_filter), as compare.py does, or another
// benchmark will have made the application first. Cold: run it through
// bench/cold_files.py, which evicts the files it reads first.
void BM_StartUpToFirstPaint(benchmark::State &state) {
    double fromMain = 0;
    double cpuFromMain = 0;
    double fromExec = 0;
    double read = 0;
    double faults = 0;
    for (auto _ : state) {
        if (g_app) {
            state.SkipWithError("the application was made before: run this benchmark alone");
            return;
        }
        makeApplication();
        FirstPaint paint;
        paint.watchAnyRoot();
        AppConfig config;
        (void)AppConfig::load(QApplication::arguments(), config);
        std::unique_ptr<QWidget> app(QCoro::waitFor(AppStart::showRoot(false)));
        g_environment = true;
        if (!paint.wait()) {
            state.SkipWithError("the root view was never painted");
            return;
        }
        fromMain = double(g_sinceMain.nsecsElapsed()) / 1e6;
        cpuFromMain = processCpuMs() - g_cpuAtMain;
        fromExec = sinceExecMs();
        read = readMb();
        faults = majorFaults();
        state.PauseTiming();
        if (!qobject_cast<LoginForm *>(screenShown()))
            state.SkipWithError("no login card");
        // as the program does a while after its first frame
        StartFiles::remember();
        app.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    // wall and CPU time from main's first line (the timed part starts a little later)
    state.counters["from_main_ms"] = fromMain;
    state.counters["cpu_from_main_ms"] = cpuFromMain;
    // the wall time the user waits for: the libraries' loading before main too
    state.counters["from_exec_ms"] = fromExec;
    state.counters["read_mb"] = read;
    state.counters["major_faults"] = faults;
}
BENCHMARK(BM_StartUpToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime()->UseRealTime();

// A root view built again in a running program (warm: fonts and pictures loaded).
void BM_RootViewRebuiltToFirstPaint(benchmark::State &state) {
    makeApplication();
    initEnvironmentOnce();
    FirstPaint paint;
    for (auto _ : state) {
        auto app = std::make_unique<MyApp>();
        paint.watch(app.get());
        app->resize(1280, 800);
        app->show();
        if (!paint.wait()) {
            state.SkipWithError("the root view was never painted");
            return;
        }
        state.PauseTiming();
        app.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RootViewRebuiltToFirstPaint)->Unit(benchmark::kMillisecond)->MinTime(2)->MeasureProcessCPUTime()->UseRealTime();

void typeInto(QLineEdit *field, const QString &text) {
    field->setFocus();
    field->selectAll();
    drive::typeText(field, text);
}

// The administrator signs in on a fresh device state; what is timed runs
// from the Return in the password field to the main window's first paint.
// The sandbox runs in this process on other threads, so the CPU time is the
// process's.
void BM_SignInToMainWindow(benchmark::State &state) {
    makeApplication();
    initEnvironmentOnce();
    TestSandbox sb;
    FirstPaint paint;
    int signedIn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        forgetDevice();
        auto app = std::make_unique<MyApp>();
        app->resize(1280, 800);
        app->show();
        QApplication::setActiveWindow(app.get());
        auto *login = qobject_cast<LoginForm *>(screenShown());
        if (!login || !waitFor([&] { return login->accountEditor() != nullptr; })) {
            state.SkipWithError("no login card");
            return;
        }
        typeInto(login->accountEditor()->field(), demo::admin);
        if (!waitFor([&] { return login->mode() == LoginForm::passwordLogin; })) {
            state.SkipWithError("the account was not found");
            return;
        }
        QLineEdit *password = login->passwordEditor()->field();
        typeInto(password, demo::adminPassword);
        QCoreApplication::processEvents();
        paint.watch(nullptr);
        state.ResumeTiming();

        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(password, &enter);
        if (!waitFor([] { return qobject_cast<MainForm *>(screenShown()) != nullptr; })) {
            state.SkipWithError("the main window never came");
            return;
        }
        auto *main = qobject_cast<MainForm *>(screenShown());
        paint.watch(main);
        if (!paint.wait()) {
            state.SkipWithError("the main window was never painted");
            return;
        }

        state.PauseTiming();
        ++signedIn;
        app.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["signed_in"] = signedIn;
}
BENCHMARK(BM_SignInToMainWindow)->Unit(benchmark::kMillisecond)->Iterations(5)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    g_sinceMain.start();
    g_cpuAtMain = processCpuMs();
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // A fresh user each run, but the cache folder of the one before, as a
    // user's start finds what the last start left there.
    const QByteArray cache = QFile::encodeName(QDir::tempPath()) + "/kelvo-bench-start-cache";
    qputenv("XDG_CACHE_HOME", cache);
    // as the program's main, first thing
    StartFiles::prefetchInProgram();
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("HOME", home.path().toUtf8());
    benchmark::Initialize(&argc, argv);
    g_argc = argc;
    g_argv = argv;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_app.reset();
    return 0;
}
