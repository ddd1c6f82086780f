/*
 * Tests the watcher that turns batches of folder events into FileSystemChange signals. The fixture
 * builds the watcher around either a FakeSource, whose handler the test calls itself to feed
 * batches, or the real inotify stream, and collects each published change in a list on the test
 * thread. The fake source delivers one last batch from its destructor, so a test can check that
 * nothing is published while the watcher is torn down. Real-folder tests write files and wait up
 * to 20 seconds for the matching change.
 */
#include "engines/library/FileWatcherImpl.h"
#include "support/Await.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <utility>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace kivo {
namespace {

// Changes are compared as local-file URLs, so paths are wrapped the same way before comparing.
QUrl file(const QString& path)
{
    return QUrl::fromLocalFile(path);
}

// Opening in append mode creates the file if it is absent; true only when it opens and every byte
// is written, so callers can assert on it.
bool append(const QString& path, const QByteArray& bytes)
{
    QFile out(path);
    return out.open(QIODevice::WriteOnly | QIODevice::Append) && out.write(bytes) == bytes.size();
}

// Stands for the event stream: lets the test deliver batches as the worker
// thread would, also while the stream is torn down.
struct FakeSource final : FolderEventSource {
    FakeSource(QList<FolderEvent>& lateEvents, BatchHandler deliver)
        : late(lateEvents)
        , handler(std::move(deliver))
    {
    }
    // Hands the pending `late` batch to the handler and leaves `late` empty, which is how the
    // first test sees that the batch was delivered.
    ~FakeSource() override { handler(std::exchange(late, {})); }
    bool setFolders(const QStringList&, std::function<void()>) override { return true; }

    // A reference to the fixture's list, so the fixture must outlive the source.
    QList<FolderEvent>& late;
    BatchHandler handler;
};

// The real stream, counting the times its folders came to be watched.
struct ObservedSource final : FolderEventSource {
    explicit ObservedSource(BatchHandler deliver)
        : real(std::move(deliver), 20ms)
    {
    }
    bool setFolders(const QStringList& folders, std::function<void()> whenWatching) override
    {
        // The caller's callback runs first, then the count goes up; a null callback is skipped but
        // still counted.
        return real.setFolders(folders, [this, whenWatching = std::move(whenWatching)] {
            if (whenWatching) {
                whenWatching();
            }
            ++watched;
        });
    }

    InotifyWatcher real;
    // Atomic because it is raised from whichever thread the real stream calls back on and read
    // from the test thread.
    std::atomic<int> watched { 0 };
};

class FileWatcherTest : public test::TempDirTest {
protected:
    // `receiver` lives on the test thread, so the lambda runs there and checks that it does.
    void watch(std::unique_ptr<TavrenFileWatcher> made)
    {
        watcher = std::move(made);
        // Emitted on the watcher's thread, queued onto this one by the context.
        QObject::connect(watcher.get(), &FileWatcher::fileSystemChanged, &receiver,
            [this](const FileSystemChange& change) {
                EXPECT_EQ(QThread::currentThread(), receiver.thread());
                changes.append(change);
            });
    }
    void watchFake()
    {
        // Keeping a raw pointer lets the test call the handler directly; the watcher owns the
        // source, so the pointer dangles once `watcher` is reset.
        watch(std::make_unique<TavrenFileWatcher>([this](FolderEventSource::BatchHandler h) {
            auto made = std::make_unique<FakeSource>(late, std::move(h));
            source = made.get();
            return made;
        }));
    }
    bool arrives(const FileSystemChange& change)
    {
        // Polls for up to 20000 ms while processing events, so queued signals can land.
        return QTest::qWaitFor([&] { return changes.contains(change); }, 20000);
    }

    QList<FolderEvent> late;
    FakeSource* source = nullptr;
    QObject receiver;
    QList<FileSystemChange> changes;
    std::unique_ptr<TavrenFileWatcher> watcher;
};

TEST_F(FileWatcherTest, FlagsBecomeChangesByPriorityAndPausedOnesAreDropped)
{
    watchFake();
    // Expected mapping: created+removed gives deleted, created+modified gives added, renamed gives
    // modified, metadata-only gives nothing, a created directory gives added.
    source->handler({
        { u"/m/both.mp3"_s, FolderEventFlag::itemCreated | FolderEventFlag::itemRemoved },
        { u"/m/new.mp3"_s, FolderEventFlag::itemCreated | FolderEventFlag::itemModified },
        { u"/m/moved.mp3"_s, FolderEventFlag::itemRenamed },
        { u"/m/owner.mp3"_s, FolderEventFlag::itemMetadataChanged },
        { u"/m/edited.mp3"_s, FolderEventFlag::itemModified },
        { u"/m/Album"_s, FolderEventFlag::itemCreated | FolderEventFlag::itemIsDirectory },
    });
    // A batch delivered between pause() and resume() is dropped, not held back: only after.mp3
    // follows.
    watcher->pause();
    source->handler({ { u"/m/while-paused.mp3"_s, FolderEventFlag::itemCreated } });
    watcher->resume();
    source->handler({ { u"/m/after.mp3"_s, FolderEventFlag::itemCreated } });
    EXPECT_EQ(changes,
        (QList<FileSystemChange> { FileSystemChange::deleted(file(u"/m/both.mp3"_s)),
            FileSystemChange::added(file(u"/m/new.mp3"_s)),
            FileSystemChange::modified(file(u"/m/moved.mp3"_s)),
            FileSystemChange::modified(file(u"/m/edited.mp3"_s)),
            FileSystemChange::added(file(u"/m/Album"_s)),
            FileSystemChange::added(file(u"/m/after.mp3"_s)) }));

    // A batch on its way while the watcher is torn down is not published.
    late = { { u"/m/late.mp3"_s, FolderEventFlag::itemCreated } };
    changes.clear();
    // Destroying the watcher destroys the fake source, whose destructor delivers `late`; the list
    // must stay empty.
    watcher.reset();
    EXPECT_TRUE(late.isEmpty()); // it was delivered
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(FileWatcherTest, RealFolderChangesArriveAndTeardownUnderChurnIsClean)
{
    ObservedSource* observed = nullptr;
    watch(std::make_unique<TavrenFileWatcher>([&](FolderEventSource::BatchHandler h) {
        auto made = std::make_unique<ObservedSource>(std::move(h));
        observed = made.get();
        return made;
    }));
    watcher->startWatching(QUrl::fromLocalFile(path()));
    watcher->startWatching(QUrl::fromLocalFile(path())); // already watched
    EXPECT_EQ(watcher->monitoredFolders(), QList<QUrl> { QUrl::fromLocalFile(path()) });
    // The folder itself is watched once the call returns.
    const QString song = path(u"song.mp3"_s);
    ASSERT_TRUE(append(song, "ID3"));
    EXPECT_TRUE(arrives(FileSystemChange::added(file(song))));
    // One count means the repeated startWatching() did not set up a second watch.
    EXPECT_EQ(observed->watched.load(), 1);
    ASSERT_TRUE(append(song, "frames"));
    EXPECT_TRUE(arrives(FileSystemChange::modified(file(song))));
    ASSERT_TRUE(QFile::remove(song));
    EXPECT_TRUE(arrives(FileSystemChange::deleted(file(song))));

    std::atomic<bool> writing { true };
    // Creates and removes eight rotating temp names in a loop on another thread, so events keep
    // coming while the watcher is destroyed.
    std::thread writer([&] {
        for (int i = 0; writing.load(); ++i) {
            const QString churn = path(u"churn-%1.tmp"_s.arg(i % 8));
            append(churn, "x");
            QFile::remove(churn);
        }
    });
    const qsizetype before = changes.size();
    // More than five new changes show the stream is live before teardown.
    EXPECT_TRUE(QTest::qWaitFor([&] { return changes.size() > before + 5; }, 20000));
    // The watcher goes while the writer still runs; the writer is stopped only afterwards.
    watcher.reset();
    writing = false;
    writer.join();
    // Changes already queued to the receiver may still arrive; none may crash.
    QCoreApplication::processEvents();
}

// The top of a tree is watched once startWatching() returns, the 3,000
// folders under it once untilWatching() completes, also when a second tree
// added meanwhile replaced the walk it was waiting for.
TEST_F(FileWatcherTest, NothingMadeInATreeOnceItIsWatchedIsMissed)
{
    QStringList leaves;
    for (int i = 0; i < 60; ++i) {
        for (int j = 0; j < 50; ++j) {
            // i % 2 splits the 60 folders between tree0 and tree1; for example i = 7, j = 3 gives
            // tree1/7/3.
            leaves.append(path(u"tree%1/%2/%3"_s.arg(i % 2).arg(i).arg(j)));
            ASSERT_TRUE(QDir().mkpath(leaves.constLast()));
        }
    }
    watch(std::make_unique<TavrenFileWatcher>(20ms));
    watcher->startWatching(QUrl::fromLocalFile(path(u"tree0"_s)));
    // Taken before tree1 is added, so this is the walk that the tree1 walk replaces.
    QCoro::Task<> waiting = watcher->untilWatching();
    watcher->startWatching(QUrl::fromLocalFile(path(u"tree1"_s)));
    // Written before the await, straight under tree1's top, which is watched as soon as
    // startWatching() returns.
    QStringList made { path(u"tree1/top.mp3"_s) };
    ASSERT_TRUE(append(made.constFirst(), "ID3"));
    test::await(std::move(waiting));
    // Indexes 149, 299, … 2999 give 20 files; leaf 149 is tree0/2/49 and leaf 299 is tree1/5/49,
    // so both trees are probed.
    for (qsizetype i = 149; i < leaves.size(); i += 150) {
        made.append(leaves.at(i) + u"/new.mp3"_s);
        ASSERT_TRUE(append(made.constLast(), "ID3"));
    }
    // Files made that have no added change yet, printed if the wait fails.
    const auto missing = [&] {
        QStringList left = made;
        left.removeIf([&](const QString& song) {
            return changes.contains(FileSystemChange::added(file(song)));
        });
        return left;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return missing().isEmpty(); }, 20000))
        << missing().join(u' ').toStdString();
}

} // namespace
} // namespace kivo
