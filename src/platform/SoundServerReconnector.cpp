#include "platform/SoundServerReconnector.h"

#include "model/Logging.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaMethod>
#include <algorithm>
#include <cstring>

namespace kivo {

namespace {

// Qt's class, and how long after a failure its own retry has surely run.
constexpr char connectionClass[] = "QPulseAudioEngine";
constexpr qint64 ownRetryMilliseconds = 4500;

// Whether anything listens to a signal of another object: QObject keeps
// the question to the object itself, a pointer to it may be taken here.
struct SignalQuery : QObject {
    static bool isConnected(const QObject& object, const QMetaMethod& signal)
    {
        constexpr auto query = &SignalQuery::isSignalConnected;
        return (object.*query)(signal);
    }
};

} // namespace

SoundServerReconnector& SoundServerReconnector::instance()
{
    static SoundServerReconnector* reconnector = new SoundServerReconnector;
    return *reconnector;
}

SoundServerReconnector::SoundServerReconnector()
    : QObject(QCoreApplication::instance())
{
    // A failed connection posts itself a call to handle the failure: the
    // one moment its object can be seen from outside Qt.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->installEventFilter(this);
    }
}

bool SoundServerReconnector::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MetaCall
        && std::strcmp(watched->metaObject()->className(), connectionClass) == 0) {
        note(watched);
    }
    return false;
}

void SoundServerReconnector::note(QObject* connection)
{
    for (Connection& known : m_connections) {
        if (known.object == connection) {
            known.sinceFailure.start();
            return;
        }
    }
    // Later failures, also those of a reconnection, are told by a signal.
    const QMetaObject* meta = connection->metaObject();
    const int failed = meta->indexOfSignal("contextFailed()");
    const int slot = metaObject()->indexOfSlot("connectionFailed()");
    if (failed < 0 || slot < 0) {
        return; // not the Qt this was written for
    }
    Connection added { connection, {},
        SignalQuery::isConnected(*connection, meta->method(failed)) };
    added.sinceFailure.start();
    m_connections.append(added);
    connect(connection, meta->method(failed), this, metaObject()->method(slot));
}

void SoundServerReconnector::connectionFailed()
{
    if (QObject* connection = sender()) {
        note(connection);
    }
}

void SoundServerReconnector::reconnectAbandoned()
{
    m_connections.removeIf([](const Connection& known) { return known.object.isNull(); });
    const bool sinksKnown = std::any_of(m_connections.cbegin(), m_connections.cend(),
        [](const Connection& known) { return known.servesSinks; });
    for (Connection& known : m_connections) {
        if (sinksKnown && !known.servesSinks) {
            continue;
        }
        if (known.sinceFailure.elapsed() < ownRetryMilliseconds) {
            continue; // Qt's own retry may still be pending
        }
        // A request that fails at once leaves no retry of Qt's pending, so
        // the next probe may ask again; one that fails later is noted anew.
        qCDebug(logging::audio) << "Asking the sound server connection to connect again";
        QMetaObject::invokeMethod(known.object, "prepare", Qt::DirectConnection);
    }
}

} // namespace kivo
