#include "model/PassBudget.h"

#include "support/Await.h"

#include <QCoreApplication>
#include <QStringList>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <string>

using namespace kivo;
using namespace Qt::Literals::StringLiterals;

namespace {

qint64 fakeNowMs = 0;

// A loop of steps, each taking `stepMs` of the test's clock, that writes down
// its steps, and a mark, "|", at each pass of the event loop meanwhile.
class StepLog {
public:
    explicit StepLog(qint64 stepMs)
        : m_stepMs(stepMs)
    {
    }
    // Its last mark may still be posted.
    ~StepLog()
    {
        m_done = true;
        QCoreApplication::sendPostedEvents();
    }

    QCoro::Task<> run(int steps)
    {
        markPasses();
        for (int step = 1; step <= steps; ++step) {
            co_await PassBudget::yieldIfSpent();
            m_log << QString::number(step);
            fakeNowMs += m_stepMs;
        }
        m_done = true;
    }

    std::string text() const { return m_log.join(u' ').toStdString(); }

private:
    void markPasses()
    {
        // Posted from a posted call, it runs once in each later pass.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this] {
                if (!m_done) {
                    m_log << u"|"_s;
                    markPasses();
                }
            },
            Qt::QueuedConnection);
    }

    qint64 m_stepMs;
    QStringList m_log;
    bool m_done = false;
};

} // namespace

// Main-thread loops go on in the same pass of the event loop until the pass
// has run its 8 ms, then in the next one, so the window's events come in
// between; each pass gets its slice afresh.
TEST(PassBudgetTest, ALoopYieldsToTheEventLoopOnlyOnceAPassHasRunItsSlice)
{
    PassBudget::setClock([] { return fakeNowMs; });
    QCoreApplication::sendPostedEvents(); // no pass left open by another test

    StepLog instant(0);
    test::await(instant.run(10));
    EXPECT_EQ(instant.text(), "1 2 3 4 5 6 7 8 9 10");

    QCoreApplication::sendPostedEvents();
    StepLog slow(3);
    test::await(slow.run(10));
    EXPECT_EQ(slow.text(), "1 2 3 | 4 5 6 7 | 8 9 10");

    PassBudget::setClock(nullptr);
}
