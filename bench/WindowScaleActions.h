#pragma once

// The window bench's actions: each one as a user does it, measured.
#include "WindowScaleFixture.h"

namespace {

// How many songs the queue holds, as the queue actions print it.
QByteArray queuedText(const TavrenQueueEngine& queue)
{
    const qsizetype queued
        = queue.historyCount() + (queue.currentTrack() ? 1 : 0) + queue.upcomingCount();
    return ", " + QByteArray::number(queued) + " songs queued";
}

void measureAddFolder(
    WindowUnderTest& window, const char* name, const QString& folder, qsizetype added)
{
    TavrenLibraryEngine& library = window.library();
    {
        ChosenFolder tree(folder);
        window.mainWindow().setFolderChooser(&tree);
        MainMenuBarCommands& commands = window.mainWindow().menuCommands();
        bool finished = false;
        QObject::connect(&commands, &MainMenuBarCommands::folderImportFinished,
            [&finished] { finished = true; });
        QObject::connect(&commands, &MainMenuBarCommands::alertRequested,
            [name](const QString& message, const QString& text) {
                sayf("%-22s failed: %s %s", name, qUtf8Printable(message), qUtf8Printable(text));
            });
        const qsizetype rows = library.internalTracks().size() + added;
        measureAction(
            name, [&] { commands.trigger(MenuCommand::addFolder); },
            [&] { return finished && window.shows(rows); });
        window.mainWindow().setFolderChooser(nullptr);
    }
}

// Down held in the song table: presses one after another from the first
// row, each as the key's repeat would send it, with the inspector showing the
// selected song. Reports the longest stall and turn over all presses and,
// per press, the main thread's CPU time of the key's own handling, then up to
// the table painted with its new row, then up to everything it started
// settled (means, with the most of the first two).
void measureDownPresses(WindowUnderTest& window)
{
    constexpr const char* name = "press Down";
    if (!wanted(name)) {
        return;
    }
    TrackListController& list = *window.list();
    TrackListTableView* table
        = window.layout().contentScreen()->findChild<TrackListView*>()->table();
    // The keys are in the table, as after Tab reached it: its ring shows, and
    // a screen reader hears the window's focus.
    window.mainWindow().activateWindow();
    table->setFocus(Qt::TabFocusReason);
    list.selectRow(0);
    bench::TurnMeter().settle("the first row selected", [&] { return list.leadRow() == 0; });
    constexpr int presses = 40;
    const qint64 before = statusKiB("VmRSS");
    resetPeak();
    bench::TurnMeter meter;
    QElapsedTimer wall;
    wall.start();
    struct Cost {
        double sum = 0;
        double most = 0;
        void add(double ms)
        {
            sum += ms;
            most = std::max(most, ms);
        }
        QByteArray text(bool withMost = true) const
        {
            return QByteArray::number(sum / presses, 'f', 2) + " ms"
                + (withMost ? " (most " + QByteArray::number(most, 'f', 2) + ")" : QByteArray());
        }
    };
    Cost handled;
    Cost painted;
    Cost settled;
    for (int press = 1; press <= presses; ++press) {
        window.watchPaints(table->viewport());
        const double start = bench::threadCpuMs();
        meter.time([&] {
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QCoreApplication::sendEvent(table, &down);
            QKeyEvent up(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
            QCoreApplication::sendEvent(table, &up);
        });
        handled.add(bench::threadCpuMs() - start);
        bench::turnUntil(name, [&] { return list.leadRow() == press && window.painted(); });
        painted.add(bench::threadCpuMs() - start);
        meter.settle(name);
        settled.add(bench::threadCpuMs() - start);
    }
    const QByteArray detail = ", per press CPU: key handled " + handled.text() + ", painted "
        + painted.text() + ", settled " + settled.text(false);
    report(name, meter, (wall.elapsed() - 50 * presses) / presses, before, detail);
}

void measureQueuePanel(WindowUnderTest& window)
{
    TavrenQueueEngine& queue = window.queue();
    const TavrenLibraryEngine& library = window.library();
    const qsizetype songs = library.internalTracks().size();
    PlayerBarPresenter& player = window.layout().bottomPlayer().presenter();
    const auto queuePanel = [&] { return window.layout().bottomPlayer().queuePanel(); };
    if (!wanted("open the queue")) {
        player.toggleQueue();
        bench::TurnMeter().settle("the queue opening", [&] { return queuePanel() != nullptr; });
    }
    measureAction(
        "open the queue", [&] { player.toggleQueue(); }, [&] { return queuePanel(); },
        [&] { return queuedText(queue); });
    // A double-click on a song a quarter down the table: those above it go
    // to the history.
    measureAction(
        "play all, queue open",
        [&] { window.list()->play(window.list()->model().track(int(queueStart(songs)))); },
        [&] {
            // One row a song: the history, the song playing and the upcoming.
            return !queue.isReordering() && queue.currentTrack()
                && queuePanel()->model().rowCount() == songs;
        },
        [&] { return queuedText(queue); });
    measureAction(
        "scroll the queue", [&] { queuePanel()->list().scrollToBottom(); }, [] { return true; });
    player.toggleQueue();
}

// The overlay as a host would show it: typing goes to the engine, the
// engine's results to the overlay.
void measureSearches(WindowUnderTest& window)
{
    TavrenSearchEngine search;
    search.updateTracks(window.library().internalTracks());
    SearchOverlayView overlay(&window.layout().contentRegion());
    QObject::connect(
        &overlay, &SearchOverlayView::searchQueryChanged, &search, [&](const QString& query) {
            overlay.setSearchQuery(query);
            search.updateQuery(query);
        });
    QObject::connect(&search, &SearchEngine::resultsPublished, &overlay,
        [&](const SearchResults& results) { overlay.setResults(results); });
    overlay.show();
    overlay.raise();
    overlay.field()->setFocus();
    wait(300);
    const auto type = [&](const QString& text) {
        for (const QChar letter : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(letter));
            QCoreApplication::sendEvent(overlay.field(), &press);
        }
    };
    const auto resultsShow = [&](const QString& query) {
        return overlay.results().query == query && overlay.resultsList()->isVisible()
            && overlay.resultsList()->model()->rowCount() > 0;
    };
    for (const QString& query : { u"e"_s, u"night"_s }) {
        const QByteArray name = "search " + query.toUtf8();
        measureAction(
            name.constData(), [&] { type(query); }, [&] { return resultsShow(query); });
        overlay.clear();
        wait(300);
    }
    overlay.hide();
}

} // namespace
