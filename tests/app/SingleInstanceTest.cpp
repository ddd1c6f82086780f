#include "app/SingleInstance.h"
#include "support/TempDir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace kivo {
namespace {

using Claim = SingleInstance::Claim;

// A holder on a thread of its own, as in another process: it answers while
// this thread waits inside a later start's claim().
class Holder {
public:
    explicit Holder(const QString& folder)
    {
        m_thread.start();
        m_instance = new SingleInstance(folder);
        m_instance->moveToThread(&m_thread);
        QObject::connect(
            m_instance, &SingleInstance::activationRequested, m_instance, [this] { ++m_asked; },
            Qt::DirectConnection);
        QMetaObject::invokeMethod(
            m_instance, [this] { m_claim = m_instance->claim(); }, Qt::BlockingQueuedConnection);
    }
    ~Holder()
    {
        QMetaObject::invokeMethod(
            m_instance, [this] { delete m_instance; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    Claim claim() const { return m_claim; }
    // How many later starts asked for its window.
    int asked() const { return m_asked; }

private:
    QThread m_thread;
    SingleInstance* m_instance = nullptr;
    Claim m_claim = Claim::unavailable;
    std::atomic<int> m_asked = 0;
};

class SingleInstanceTest : public test::TempDirTest {
protected:
    QString folder() const { return path(u"data"_s); }

    // Every entry below the folder with its size and time of change.
    QStringList listing() const
    {
        QStringList entries;
        QDirIterator it(folder(),
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            entries << u"%1 %2 %3"_s.arg(info.filePath())
                           .arg(info.size())
                           .arg(info.lastModified().toMSecsSinceEpoch());
        }
        entries.sort();
        return entries;
    }
};

TEST_F(SingleInstanceTest, ALaterStartAsksTheHolderForItsWindowAndWritesNothing)
{
    auto first = std::make_unique<Holder>(folder());
    ASSERT_EQ(first->claim(), Claim::held);
    const QStringList before = listing();

    SingleInstance second(folder());
    EXPECT_EQ(second.claim(), Claim::heldByAnother);
    EXPECT_EQ(listing(), before);
    EXPECT_EQ(first->asked(), 1);
    // A holder that cannot be reached keeps the folder all the same.
    ASSERT_TRUE(QFile::remove(SingleInstance::serverName(folder())));
    SingleInstance unanswered(folder());
    EXPECT_EQ(unanswered.claim(), Claim::unanswered);
    EXPECT_EQ(listing(), before);

    // Another folder is another library.
    SingleInstance elsewhere(path(u"other"_s));
    EXPECT_EQ(elsewhere.claim(), Claim::held);
    // Once the holder ends, the folder is free again.
    first.reset();
    SingleInstance third(folder());
    EXPECT_EQ(third.claim(), Claim::held);
}

TEST_F(SingleInstanceTest, ALockAndSocketLeftByAKilledHolderAreTakenOver)
{
    // A holder that ends without a word, leaving its lock and its socket file.
    const pid_t child = ::fork();
    if (child == 0) {
        SingleInstance killed(folder());
        ::_exit(killed.claim() == Claim::held ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(QFileInfo::exists(SingleInstance::serverName(folder())));
    const QStringList lockFiles = QDir(folder()).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(lockFiles.size(), 1);

    auto next = std::make_unique<Holder>(folder());
    ASSERT_EQ(next->claim(), Claim::held);
    SingleInstance later(folder());
    EXPECT_EQ(later.claim(), Claim::heldByAnother);
    EXPECT_EQ(next->asked(), 1);

    // A lock file whose owner cannot be read, which no process keeps locked.
    next.reset();
    writeFile(u"data/"_s + lockFiles[0], "\n");
    SingleInstance afterGarbage(folder());
    EXPECT_EQ(afterGarbage.claim(), Claim::held);
}

TEST_F(SingleInstanceTest, ARuntimeFolderTooLongForASocketStillLetsALaterStartReachTheHolder)
{
    QString runtime = path(u"run"_s);
    runtime += u'/' + QString(200 - runtime.size() - 1, u'r');
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));

    Holder first(folder());
    ASSERT_EQ(first.claim(), Claim::held);
    SingleInstance second(folder());
    EXPECT_EQ(second.claim(), Claim::heldByAnother);
    EXPECT_EQ(first.asked(), 1);
    // The socket went where only this user can reach it.
    const QFileInfo socketFolder(QFileInfo(SingleInstance::serverName(folder())).path());
    EXPECT_EQ(socketFolder.ownerId(), ::getuid());
    EXPECT_EQ(socketFolder.permissions()
            & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther | QFile::ReadGroup
                | QFile::WriteGroup | QFile::ExeGroup),
        QFile::Permissions());
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
}

// Without a runtime folder the socket goes to a folder of the user's own in
// the temporary folder, and only while nobody else may enter it.
TEST_F(SingleInstanceTest, TheFallbackSocketFolderIsUsedOnlyWhileItIsTheUsersAlone)
{
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray oldTemporary = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(path(u"tmp"_s)));
    ASSERT_TRUE(QDir().mkpath(path(u"tmp"_s)));
    const QString fallback = path(u"tmp/kivo-vovid-%1"_s.arg(::getuid()));
    const QByteArray native = QFile::encodeName(fallback);
    const auto placeOfSocket = [&] {
        const QString name = SingleInstance::serverName(folder());
        return name.isEmpty() ? u"(none)"_s : QFileInfo(name).path();
    };

    EXPECT_EQ(placeOfSocket(), fallback); // made, for this user alone
    ASSERT_EQ(::chmod(native.constData(), 0755), 0);
    EXPECT_EQ(placeOfSocket(), u"(none)"_s);
    ASSERT_EQ(::chmod(native.constData(), 0700), 0);
    if (::getuid() == 0) { // only root can give it away
        ASSERT_EQ(::chown(native.constData(), 65534, 65534), 0);
        EXPECT_EQ(placeOfSocket(), u"(none)"_s);
    }
    ASSERT_TRUE(QDir().rename(fallback, path(u"tmp/elsewhere"_s)));
    ASSERT_EQ(::symlink("elsewhere", native.constData()), 0);
    ASSERT_EQ(
        ::chown(QFile::encodeName(path(u"tmp/elsewhere"_s)).constData(), ::getuid(), ::getgid()),
        0);
    EXPECT_EQ(placeOfSocket(), u"(none)"_s);

    for (const auto& [name, value] :
        { std::pair { "XDG_RUNTIME_DIR", oldRuntime }, std::pair { "TMPDIR", oldTemporary } }) {
        if (value.isNull()) {
            qunsetenv(name);
        } else {
            qputenv(name, value);
        }
    }
}

// The sound server may make a missing runtime folder, parents and all, after
// the first start: the second still reaches it.
TEST_F(SingleInstanceTest, ARuntimeFolderMadeAfterTheHolderStartedStillLeadsToIt)
{
    const QString runtime = path(u"missing/runtime"_s);
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));

    Holder first(folder());
    ASSERT_EQ(first.claim(), Claim::held);
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SingleInstance second(folder());
    EXPECT_EQ(second.claim(), Claim::heldByAnother);
    EXPECT_EQ(first.asked(), 1);
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
}

} // namespace
} // namespace kivo
