// The whole program as a user meets it, at 10,000 / 100,000 / 200,000 songs:
// the real window over a synthetic library (offscreen unless the caller gives
// a platform). For each size a fresh process reports
//   - start-up: process start to the song table showing the whole library,
//     and whether the list said the library was empty before that;
//   - memory: the peak and settled resident size with the table shown;
//   - for start-up and each action, the longest wall-clock stall of the main
//     thread (the largest gap between two beats of a 4 ms heartbeat, see
//     TurnMeter) with the longest turn's CPU time beside it, the time until
//     it shows and the peak resident size while it runs against the size
//     just before it (the peak is reset before each action). Among the
//     actions: pressing Down through the song table (the CPU time of each
//     press: the key, the paint, what follows); playing the whole library
//     (with the queue panel closed and open) and shuffling it, each saying
//     how many songs it queued; File > Add Folder to Library of a tree of
//     3,000 folders, as the menu does it;
//     and typing a one-letter and a many-hit query into the search overlay,
//     hosted over the content as a screen would host it (no screen shows it
//     yet), until its list shows the results.
// A list counts as shown once its model is up to date and a paint of the
// table has finished after that. Each action runs in a fresh process unless
// --one-session asks for all of them in one.
// Targets: stalls of at most 50 ms; a Down press under 2 ms of the key's
// own handling at 200,000 songs; start-up 1.0 s at 100,000 and 2.0 s at
// 200,000 songs; at most 250 MB at 100,000 and 450 MB at 200,000 (through a
// whole session too) and no more than 1.3 times the size before an action
// during it; an import of 20,000 files shown within 4 s; with every core kept
// busy by other programs, start-up and adding a folder slowed no more than
// before.
// Usage: see usageText below (bench_window_scale_bench --help).
#include "WindowScaleActions.h"

using namespace kivo;
using namespace Qt::Literals::StringLiterals;

namespace {

int runWindow(qsizetype songs, const QString& folder)
{
    WindowUnderTest window(folder);
    bool saidEmpty = false;
    bool shown = false;
    qint64 shownAfterMs = 0; // from the window made
    QElapsedTimer sinceStart;
    sinceStart.start();
    // From the window's first pass to the table shown, and on for 3 s while
    // the index fills and the session is restored.
    bench::TurnMeter startup;
    startup.settle("start-up", [&] {
        saidEmpty = saidEmpty || window.saysEmpty();
        if (!shown && window.shows(songs)) {
            shown = true;
            shownAfterMs = sinceStart.elapsed();
            say("shown");
        }
        return shown;
    });
    const qint64 startPeak = statusKiB("VmHWM");
    QElapsedTimer sinceShown;
    sinceShown.start();
    startup.settle("start-up", [&] { return sinceShown.elapsed() >= 3000; });
    report("start-up", startup, shownAfterMs, 0);
    const QList<QUrl> importFiles = importFilesIn(folder);
    const qint64 settled = statusKiB("VmRSS");
    sayf("%-22s %s", "said empty first", saidEmpty ? "YES" : "no");
    sayf("%-22s peak %6.1f MiB (%.0f MB) up to the table shown, settled "
         "%6.1f MiB (%.0f MB)",
        "memory", mib(startPeak), double(startPeak) * 1.024 / 1000, mib(settled),
        double(settled) * 1.024 / 1000);

    TavrenLibraryEngine& library = window.library();
    const qsizetype middle = songs / 2;
    measureTask("edit one song", window, songs, [&library, middle] {
        Track track = library.internalTracks().at(middle);
        track.title = u"Edited title"_s;
        return library.updateTrack(std::move(track));
    });
    measureTask("favourite one song", window, songs, [&library, middle] {
        Track track = library.internalTracks().at(middle / 2);
        track.rating = track.rating >= 4 ? 0 : 5;
        return library.updateTrack(std::move(track));
    });
    const Track removed = library.internalTracks().at(middle + 1);
    // Undo puts back a song whose file still exists.
    Track restored = removed;
    restored.fileURL = QUrl::fromLocalFile(folder + u"/tone.wav"_s);
    restored.securityScopedBookmark.reset();
    measureTask("remove one song", window, songs - 1,
        [&library, removed] { return library.removeTrack(removed, false); });
    if (!wanted("remove one song") && wanted("undo the removal")) {
        // Undo puts back a song that is gone, not one the library still has.
        bool done = false;
        QCoro::Task<> removing
            = [](TavrenLibraryEngine& engine, Track song, bool& finished) -> QCoro::Task<> {
            co_await engine.removeTrack(std::move(song), false);
            finished = true;
        }(library, removed, done);
        bench::TurnMeter().settle(
            "removing before undo", [&] { return done && window.shows(songs - 1); });
    }
    measureTask("undo the removal", window, songs,
        [&library, restored] { return library.restoreTrack(restored); });

    MainLayoutPresenter& presenter = window.layout().presenter();
    // The synthetic library has favourites: the screen shows once they are listed.
    measureAction(
        "switch screens", [&] { presenter.setSelection(NavigationDestination::favorites()); },
        [&] {
            return window.list() && window.list()->model().rowCount() > 0
                && window.list()->model().isUpToDate();
        });
    if (!wanted("switch screens") && wanted("switch back to songs")) {
        presenter.setSelection(NavigationDestination::favorites());
        bench::TurnMeter().settle("favourites before switching back",
            [&] { return window.list() && window.list()->model().isUpToDate(); });
    }
    measureAction(
        "switch back to songs", [&] { presenter.setSelection(NavigationDestination::songs()); },
        [&] { return window.shows(songs); });
    // A large list is selected a moment later: until every row shows selected.
    measureAction(
        "select all", [&] { window.list()->selectAll(); },
        [&] { return window.list()->selectionCount() == songs && window.shows(songs); });
    window.list()->deselectAll();
    measureDownPresses(window);

    // The library's first song plays (see writeStore), so the whole library
    // is queued; each shuffle measured on its own first gets that queue.
    TavrenQueueEngine& queue = window.queue();
    const auto reordered = [&] { return !queue.isReordering(); };
    const auto queued = [&] { return queuedText(queue); };
    // From the song table, as a double-click on the first song plays it.
    const auto playAll = [&] { window.list()->play(library.internalTracks().first()); };
    if (!wanted("play the whole list") && (wanted("shuffle on") || wanted("shuffle off"))) {
        playAll();
        bench::TurnMeter().settle("playing before shuffle", reordered);
    }
    if (!wanted("shuffle on") && wanted("shuffle off")) {
        queue.setShuffleMode(ShuffleMode::standard);
        bench::TurnMeter().settle("shuffle before off", reordered);
    }
    measureAction("play the whole list", playAll, reordered, queued);
    measureAction(
        "shuffle on", [&] { queue.setShuffleMode(ShuffleMode::standard); }, reordered, queued);
    measureAction(
        "shuffle off", [&] { queue.setShuffleMode(ShuffleMode::off); }, reordered, queued);

    // Each part below is set up only when one of its actions runs, so that an
    // action measured on its own meets the program as the settled figure did.
    if (wantedAny({ "open the queue", "play all, queue open", "scroll the queue" })) {
        // The panel opens on the whole library queued, as after the actions above.
        if (!wanted("play the whole list")) {
            playAll();
            bench::TurnMeter().settle("playing before the queue", reordered);
        }
        measureQueuePanel(window);
    }
    if (wantedAny({ "search e", "search night" })) {
        measureSearches(window);
    }

    if (!importFiles.isEmpty() && onlyActions != addImportFolder) {
        measureTask("import files", window, library.internalTracks().size() + importFiles.size(),
            [&library, importFiles] { return library.importFiles(importFiles); });
    }

    // As File > Add Folder to Library does it, with the chooser answering.
    if (wanted("add a folder")) {
        measureAddFolder(window, "add a folder", folder + u"/tree"_s, treeSongs);
    }
    if (onlyActions == addImportFolder) {
        measureAddFolder(window, addImportFolder, folder + u"/import"_s, importFiles.size());
    }
    if (onlyActions.isEmpty()) {
        sayf("%-22s resident %6.1f MiB, peak %6.1f MiB over the whole session", "session end",
            mib(statusKiB("VmRSS")), mib(std::max(sessionPeakKiB, statusKiB("VmHWM"))));
    }
    return 0;
}

const char usageText[] = R"(usage:
  bench_window_scale_bench [--songs N] [--import FILES] [--one-session]
                           [--only TEXT]
      at 10,000, 100,000 and 200,000 songs (or N): start-up in a fresh
      process, then each action in a fresh process of its own; with
      --one-session, every action one after another in one process, with the
      resident size at its end and its peak over the whole session.
      FILES (20,000 unless given) files are written for "import files".
      With --only, only the actions whose names contain TEXT (or, for
      "A|B", either), one after another in one process.
      With a screen reader listening: see listening_window.sh.
      Whatever does not settle within KIVO_BENCH_SETTLE_LIMIT_MS (180,000
      unless given) ends the run with a failure that names it.
  bench_window_scale_bench --busy [--songs N] [--import FILES] [--runs R]
                           [--processes P]
      start-up and File > Add Folder to Library of a folder of FILES files,
      each until all rows are painted, in fresh processes: R times (3 unless
      given) without and then with P busy processes at the normal priority
      (P = the cores unless given), with the ratio busy / idle.
  bench_window_scale_bench --measure N FOLDER [--only TEXT]   (child)
  bench_window_scale_bench --write N FILES FOLDER             (child)
  bench_window_scale_bench --spin                             (child)
)";

QByteArray loadAverage()
{
    QFile file(u"/proc/loadavg"_s);
    return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed() : QByteArray("?");
}

// Whether a window child failed (an action that never settled, a crash):
// the whole run then fails.
bool childFailed = false;

// One window child over the store in `folder`: forwards what it prints,
// with the start-up's "shown" turned into the time since the process
// started. Returns that time (-1 if never shown) and, through `lines`,
// every line the child printed.
qint64 measureChild(int songs, const QString& folder, const QByteArray& only, bool echo,
    QList<QByteArray>* lines = nullptr)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer started;
    started.start();
    QStringList arguments { u"--measure"_s, QString::number(songs), folder };
    if (!only.isEmpty()) {
        arguments << u"--only"_s << QString::fromUtf8(only);
    }
    child.start(QCoreApplication::applicationFilePath(), arguments);
    qint64 shownMs = -1;
    // What a child printed just before it ended is read after it ended.
    bool ended = false;
    while (!ended || child.bytesAvailable() > 0) {
        if (!child.waitForReadyRead(100) && child.state() == QProcess::NotRunning) {
            ended = true;
            child.waitForFinished();
        }
        while (child.canReadLine() || (ended && child.bytesAvailable() > 0)) {
            const QByteArray line = child.readLine().trimmed();
            if (line == "shown") {
                shownMs = started.elapsed();
            }
            if (lines) {
                lines->push_back(line);
            }
            if (!echo) {
                continue;
            }
            if (line == "shown") {
                std::printf("  %-22s %lld ms after process start\n", "library shown",
                    static_cast<long long>(shownMs));
            } else {
                std::printf("  %s\n", line.constData());
            }
            std::fflush(stdout);
        }
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::printf("  window child ended with %s %d\n",
            child.exitStatus() == QProcess::NormalExit ? "status" : "signal", child.exitCode());
        std::fflush(stdout);
        childFailed = true;
    }
    return shownMs;
}

// Writes the store into `dir`.
void writeStoreIn(const QTemporaryDir& dir, int songs, int importCount)
{
    runChild({ u"--write"_s, QString::number(songs), QString::number(importCount), dir.path() });
}

void copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo& entry :
        source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to + u'/' + entry.fileName();
        if (entry.isDir()) {
            copyTree(entry.filePath(), target);
        } else {
            QFile::copy(entry.filePath(), target);
        }
    }
}

// What a window child saves into the store's folder (the songs it removed or
// added, the queue, the settings); the files it reads stay as written.
const QString savedState[] = { u"data"_s, u"home"_s, u"settings.json"_s };

void removeSavedState(const QString& folder)
{
    for (const QString& name : savedState) {
        const QString path = folder + u'/' + name;
        if (QFileInfo(path).isDir()) {
            QDir(path).removeRecursively();
        } else {
            QFile::remove(path);
        }
    }
}

// Copies what a child saves from the folder `from` into `to`.
void copySavedState(const QString& from, const QString& to)
{
    for (const QString& name : savedState) {
        const QFileInfo source(from + u'/' + name);
        if (source.isDir()) {
            copyTree(source.filePath(), to + u'/' + name);
        } else if (source.exists()) {
            QFile::copy(source.filePath(), to + u'/' + name);
        }
    }
}

// Writes the store, then runs the window over it: start-up alone, then each
// action in its own process (or, for a session, all in one).
void runSize(int songs, int importCount, bool session)
{
    QTemporaryDir dir;
    writeStoreIn(dir, songs, importCount);
    std::printf("%d songs (load %s):\n", songs, loadAverage().constData());
    if (session) {
        measureChild(songs, dir.path(), onlyActions, true);
        return;
    }
    // Every child starts from the store as written: what one saves (a
    // removed song, an import) would otherwise change the next one's library.
    QTemporaryDir written;
    copySavedState(dir.path(), written.path());
    // A name no action has: only the start-up runs.
    measureChild(songs, dir.path(), "start-up", true);
    // Held as QByteArray: GCC's -O3 format check cannot tell that a name
    // taken from the table as a bare pointer is never null.
    for (const QByteArray action : actionNames) {
        if ((action == "import files" && importCount == 0) || !wanted(action.constData())) {
            continue;
        }
        removeSavedState(dir.path());
        copySavedState(written.path(), dir.path());
        QList<QByteArray> lines;
        measureChild(songs, dir.path(), action, false, &lines);
        bool printed = false;
        for (const QByteArray& line : lines) {
            // A child that failed before its action says why.
            const bool failure = line.contains("failed");
            if (line.startsWith(action)) {
                std::printf("  %s\n", line.constData());
                printed = true;
            } else if (failure) {
                std::printf("  %-22s %s\n", action.constData(), line.constData());
                printed = true;
            }
        }
        if (!printed) {
            std::printf("  %-22s printed nothing\n", action.constData());
        }
        std::fflush(stdout);
    }
}

// What one busy or idle run measured.
struct BusyRun {
    qint64 tableMs = -1;
    double addedMs = -1;
};

BusyRun measureBusyRun(int songs, const QString& folder)
{
    QList<QByteArray> lines;
    BusyRun run;
    run.tableMs = measureChild(songs, folder, addImportFolder, false, &lines);
    if (run.tableMs < 0) {
        for (const QByteArray& line : lines) {
            std::printf("  %s\n", line.constData());
        }
    }
    for (const QByteArray& line : lines) {
        const qsizetype at = line.indexOf("shown after");
        if (line.startsWith(addImportFolder) && at >= 0) {
            run.addedMs = line.mid(at + 11).trimmed().split(' ').value(0).toDouble();
        }
    }
    return run;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values[values.size() / 2];
}

// Start-up and adding the folder of import files, without and with `busy`
// processes spinning at the normal priority, alternately.
void runBusy(int songs, int importCount, int runs, int busy)
{
    std::printf("%d songs, Add Folder of %d files, %d busy processes:\n", songs, importCount, busy);
    QList<double> table[2];
    QList<double> added[2];
    for (int i = 0; i < runs; ++i) {
        for (const bool loaded : { false, true }) {
            // A fresh store each time: a run saves the songs it added.
            QTemporaryDir dir;
            writeStoreIn(dir, songs, importCount);
            // The store just written would otherwise still be going to disk
            // while the run saves its own, which then waits on it.
            ::sync();
            std::vector<std::unique_ptr<QProcess>> spinners;
            for (int p = 0; loaded && p < busy; ++p) {
                auto spinner = std::make_unique<QProcess>();
                spinner->start(QCoreApplication::applicationFilePath(), { u"--spin"_s });
                spinner->waitForStarted();
                spinners.push_back(std::move(spinner));
            }
            const QByteArray load = loadAverage();
            const BusyRun run = measureBusyRun(songs, dir.path());
            for (const auto& spinner : spinners) {
                spinner->kill();
                spinner->waitForFinished();
            }
            table[loaded].push_back(double(run.tableMs));
            added[loaded].push_back(run.addedMs);
            std::printf("  %-5s table after %6lld ms, all added rows painted after %8.0f ms"
                        "  (load %s)\n",
                loaded ? "busy" : "idle", static_cast<long long>(run.tableMs), run.addedMs,
                load.constData());
            std::fflush(stdout);
        }
    }
    const auto ratio = [](const QList<double>* values) {
        return median(values[1]) / std::max(1.0, median(values[0]));
    };
    std::printf("  median: table %.0f ms idle, %.0f ms busy (%.2f x); added rows %.0f ms idle, "
                "%.0f ms busy (%.2f x)\n",
        median(table[0]), median(table[1]), ratio(table), median(added[0]), median(added[1]),
        ratio(added));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--spin") == 0) {
        // A busy program at the normal priority, until the bench ends it.
        volatile unsigned long turns = 0;
        for (;;) {
            turns = turns + 1;
        }
    }
    // As the program starts.
    kivo::returnLargeBlocksWhenFreed();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() == 4 && arguments[0] == u"--write"_s) {
        return writeStore(arguments[1].toInt(), arguments[2].toInt(), arguments[3]);
    }
    if (arguments.size() >= 3 && arguments[0] == u"--measure"_s) {
        if (arguments.size() == 5 && arguments[3] == u"--only"_s) {
            onlyActions = arguments[4].toUtf8();
        }
        applyEonAppearance();
        return runWindow(arguments[1].toInt(), arguments[2]);
    }
    QList<int> sizes { 10000, 100000, 200000 };
    int importCount = 20000;
    bool session = false;
    bool busy = false;
    int runs = 3;
    int processes = std::max(1, QThread::idealThreadCount());
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& option = arguments[i];
        const bool valued = i + 1 < arguments.size();
        // Not "--session": the toolkit takes that, and the word after it.
        if (option == u"--one-session"_s) {
            session = true;
        } else if (option == u"--busy"_s) {
            busy = true;
        } else if (valued && option == u"--songs"_s) {
            sizes = { arguments[++i].toInt() };
        } else if (valued && option == u"--import"_s) {
            importCount = arguments[++i].toInt();
        } else if (valued && option == u"--runs"_s) {
            runs = std::max(1, arguments[++i].toInt());
        } else if (valued && option == u"--processes"_s) {
            processes = std::max(1, arguments[++i].toInt());
        } else if (valued && option == u"--only"_s) {
            onlyActions = arguments[++i].toUtf8();
        } else {
            std::fputs(usageText, option == u"--help"_s || option == u"-h"_s ? stdout : stderr);
            return option == u"--help"_s || option == u"-h"_s ? 0 : 2;
        }
    }
    for (const int songs : sizes) {
        if (busy) {
            runBusy(songs, importCount, runs, processes);
        } else {
            runSize(songs, importCount, session);
        }
    }
    return childFailed ? 1 : 0;
}
