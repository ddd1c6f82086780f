#pragma once

// The window bench's fixture: a synthetic library in a folder of its own, the
// real window over it, and the helpers that measure one action at a time.
#include "ChildProcess.h"
#include "ProcessMemory.h"
#include "SyntheticStore.h"
#include "TurnMeter.h"
#include "app/DIContainer.h"
#include "app/MainLayoutPresenter.h"
#include "app/MainLayoutView.h"
#include "app/MainMenuBarCommands.h"
#include "app/MainWindow.h"
#include "app/TavrenMediaStudioApp.h"
#include "engines/library/LibraryEngineImpl.h"
#include "engines/library/SearchEngineImpl.h"
#include "engines/playback/FakeAudioPlayer.h"
#include "engines/playback/QueueEngineImpl.h"
#include "platform/FreedMemory.h"
#include "support/WavWriter.h"
#include "ui/eon/EonAppearance.h"
#include "ui/library/SearchOverlayView.h"
#include "ui/player/BottomPlayerView.h"
#include "ui/player/PlayerBarPresenter.h"
#include "ui/player/QueueView.h"
#include "ui/songtable/TrackListController.h"
#include "ui/songtable/TrackListTableView.h"
#include "ui/songtable/TrackListView.h"
#include "ui/songtable/TrackTableModel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

using namespace kivo;
using namespace Qt::Literals::StringLiterals;

using bench::runChild;
using bench::statusKiB;

// The highest peak resident size of this process, across every reset.
qint64 sessionPeakKiB = 0;

// The peak resident size starts again from the current one.
void resetPeak()
{
    sessionPeakKiB = std::max(sessionPeakKiB, statusKiB("VmHWM"));
    const int file = ::open("/proc/self/clear_refs", O_WRONLY);
    if (file >= 0) {
        (void)!::write(file, "5", 1);
        ::close(file);
    }
}

double mib(qint64 kib)
{
    return double(kib) / 1024;
}

void say(const char* line)
{
    std::puts(line);
    std::fflush(stdout);
}

// One printf-formatted line.
__attribute__((format(printf, 1, 2))) void sayf(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    say("");
}

std::shared_ptr<UserDefaults> defaultsIn(const QString& folder)
{
    return std::make_shared<SettingsUserDefaults>(folder + u"/settings.json"_s);
}

// Where "play all, queue open" starts: songs before it become the history.
qsizetype queueStart(qsizetype songs)
{
    return songs / 4;
}

// The tree that "add a folder" adds: 100 artists of 29 albums, 3,000
// folders, one song in each album.
constexpr int treeArtists = 100;
constexpr int treeAlbums = 29;
constexpr int treeSongs = treeArtists * treeAlbums;

void linkTone(const QString& tone, const QString& file)
{
    if (::link(QFile::encodeName(tone).constData(), QFile::encodeName(file).constData()) != 0) {
        QFile::copy(tone, file);
    }
}

// The store, `importCount` files of one short tone (links to one file) ready
// to import, and the tree of folders.
int writeStore(int count, int importCount, const QString& folder)
{
    QDir().mkpath(folder);
    const QString tone = folder + u"/tone.wav"_s;
    test::writeWav(tone, { 8000, 1, 0.2 });
    // The synthetic songs' saved access cannot be restored, so a list starts
    // playing only from a song whose file opens by its path.
    bench::writeSyntheticStore(
        folder + u"/data"_s, defaultsIn(folder), count, count / 2, [&](QList<Track>& songs) {
            for (const qsizetype playable : { qsizetype(0), queueStart(songs.size()) }) {
                songs[playable].fileURL = QUrl::fromLocalFile(tone);
                songs[playable].securityScopedBookmark.reset();
            }
        });
    QDir(folder).mkpath(u"import"_s);
    for (int i = 0; i < importCount; ++i) {
        linkTone(tone, u"%1/import/Imported %2.wav"_s.arg(folder).arg(i, 5, 10, QChar(u'0')));
    }
    for (int artist = 0; artist < treeArtists; ++artist) {
        for (int album = 0; album < treeAlbums; ++album) {
            const QString albumFolder
                = u"%1/tree/Artist %2/Album %3"_s.arg(folder).arg(artist).arg(album);
            QDir().mkpath(albumFolder);
            linkTone(tone, albumFolder + u"/01 Song.wav"_s);
        }
    }
    return 0;
}

// Answers the menu's folder chooser with one folder, as a user would.
class ChosenFolder final : public FolderChooser {
public:
    explicit ChosenFolder(QString folder)
        : m_folder(std::move(folder))
    {
    }
    void chooseFolders(QWidget*, std::function<void(QList<QUrl>)> done) override
    {
        QTimer::singleShot(0,
            [done = std::move(done), folder = m_folder] { done({ QUrl::fromLocalFile(folder) }); });
    }

private:
    QString m_folder;
};

QList<QUrl> importFilesIn(const QString& folder)
{
    QList<QUrl> files;
    const QDir imports(folder + u"/import"_s);
    for (const QString& name : imports.entryList(QDir::Files, QDir::Name)) {
        files.push_back(QUrl::fromLocalFile(imports.filePath(name)));
    }
    return files;
}

class WindowUnderTest {
public:
    explicit WindowUnderTest(const QString& folder)
        : m_studio(DIContainerOptions { folder + u"/data"_s, defaultsIn(folder),
            std::make_shared<test::FakeAudioPlayerFactory>(), folder + u"/home"_s })
    {
        m_studio.mainWindow().resize(1440, 900);
        m_studio.mainWindow().show();
    }

    // The bench reads the engines' internals, which the container keeps
    // behind their interfaces.
    TavrenLibraryEngine& library() const
    {
        return static_cast<TavrenLibraryEngine&>(m_studio.container().libraryEngine());
    }
    TavrenQueueEngine& queue() const
    {
        return static_cast<TavrenQueueEngine&>(m_studio.container().queueEngine());
    }
    MainLayoutView& layout() const { return m_studio.mainWindow().layoutView(); }
    MainWindow& mainWindow() const { return m_studio.mainWindow(); }

    // The song list the content area shows, if any.
    TrackListController* list() const
    {
        QWidget* screen = layout().contentScreen();
        auto* view = screen ? screen->findChild<TrackListView*>() : nullptr;
        return view ? &view->controller() : nullptr;
    }
    // The list shows `rows` rows, in order, and the table has painted them:
    // once the model is up to date the bench asks for a paint and waits for
    // it to finish (the loop turns after the paint event).
    bool shows(qsizetype rows) const
    {
        const TrackListController* shown = list();
        if (!shown || shown->model().rowCount() != rows || !shown->model().isUpToDate()) {
            m_paints.disarm();
            return false;
        }
        return m_paints.paintedSince(
            layout().contentScreen()->findChild<TrackListView*>()->table()->viewport());
    }
    // Paints of `widget` from now on: painted() says whether one has finished.
    void watchPaints(QWidget* widget) const
    {
        m_paints.disarm();
        m_paints.paintedSince(widget);
    }
    bool painted() const { return m_paints.painted(); }
    bool saysEmpty() const
    {
        const TrackListController* shown = list();
        return shown && shown->tracks().isEmpty()
            && shown->emptyState().title == u"No songs in library"_s;
    }

private:
    // Counts the paints of one widget from the moment it is armed.
    class PaintWatch final : public QObject {
    public:
        bool paintedSince(QWidget* widget)
        {
            if (m_widget != widget) {
                disarm();
                m_widget = widget;
                widget->installEventFilter(this);
                widget->update();
                return false;
            }
            return m_painted;
        }
        bool painted() const { return m_widget && m_painted; }
        void disarm()
        {
            if (m_widget) {
                m_widget->removeEventFilter(this);
            }
            m_widget = nullptr;
            m_painted = false;
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (watched == m_widget && event->type() == QEvent::Paint) {
                m_painted = true;
            }
            return false;
        }

    private:
        QPointer<QWidget> m_widget;
        bool m_painted = false;
    };

    TavrenMediaStudioApp m_studio;
    mutable PaintWatch m_paints;
};

// Set by --only TEXT: only the actions whose names contain it run (for a
// profiler).
QByteArray onlyActions;

bool wanted(const char* name)
{
    if (onlyActions.isEmpty()) {
        return true;
    }
    // "a|b": the actions of either, in the session's order.
    const QList<QByteArray> texts = onlyActions.split('|');
    return std::any_of(texts.begin(), texts.end(),
        [name](const QByteArray& text) { return QByteArray(name).contains(text); });
}

// Every action in the order a session runs them; a default run gives each
// its own process.
const char* const actionNames[] = { "edit one song", "favourite one song", "remove one song",
    "undo the removal", "switch screens", "switch back to songs", "select all", "press Down",
    "play the whole list", "shuffle on", "shuffle off", "open the queue", "play all, queue open",
    "scroll the queue", "search e", "search night", "import files", "add a folder" };

// Adding the folder of files to import (what "import files" imports) runs
// only when asked for by name: after "import files" it would add nothing.
constexpr const char* addImportFolder = "add the import folder";

bool wantedAny(std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), wanted);
}

// `beforeKiB`: the resident size before the action; 0 when there is none.
void report(const char* name, const bench::TurnMeter& meter, qint64 shownAfterMs, qint64 beforeKiB,
    const QByteArray& detail = {})
{
    const qint64 peak = statusKiB("VmHWM");
    const QByteArray ratio = beforeKiB > 0
        ? " (" + QByteArray::number(double(peak) / double(beforeKiB), 'f', 2) + " x before)"
        : QByteArray();
    sayf("%-22s longest stall %7.1f ms (CPU %6.1f ms), shown after %6lld ms, peak %6.1f MiB%s%s",
        name, meter.longestStallMs(), meter.longestMs(), static_cast<long long>(shownAfterMs),
        mib(peak), ratio.constData(), detail.constData());
}

// Runs `action`, then the event loop until `settled`; prints the longest
// stall, the wall time until settled, the peak memory meanwhile and what
// `detail` says afterwards.
void measureAction(const char* name, const std::function<void()>& action,
    const std::function<bool()>& settled, const std::function<QByteArray()>& detail = {})
{
    if (!wanted(name)) {
        return;
    }
    const qint64 before = statusKiB("VmRSS");
    resetPeak();
    bench::TurnMeter meter;
    QElapsedTimer wall;
    wall.start();
    meter.time(action);
    meter.settle(name, settled);
    report(name, meter, wall.elapsed() - 50, before, detail ? detail() : QByteArray());
}

// Runs one engine task to its end, with the list showing `rows` rows after it.
template <typename MakeTask>
void measureTask(const char* name, WindowUnderTest& window, qsizetype rows, MakeTask makeTask)
{
    if (!wanted(name)) {
        return;
    }
    bool done = false;
    std::optional<QCoro::Task<>> running;
    measureAction(
        name,
        [&] {
            running.emplace([](MakeTask make, bool& finished, const char* action) -> QCoro::Task<> {
                try {
                    co_await make();
                } catch (const std::exception& error) {
                    sayf("%-22s failed: %s", action, error.what());
                }
                finished = true;
            }(makeTask, done, name));
        },
        [&] { return done && window.shows(rows); });
}

void wait(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    bench::turnUntil("a pause", [&timer, milliseconds] { return timer.elapsed() >= milliseconds; });
}

void measureDownPresses(WindowUnderTest& window);
void measureQueuePanel(WindowUnderTest& window);
void measureSearches(WindowUnderTest& window);
void measureAddFolder(
    WindowUnderTest& window, const char* name, const QString& folder, qsizetype added);

} // namespace
