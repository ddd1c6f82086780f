#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>

namespace kivo {

// Qt 6.4's connections to the sound server try to reconnect once, three
// seconds after the server went away, and give up for good when it is not
// back by then: every sink then fails to open until the program restarts.
// This notes those connections (Qt's own objects on the main thread) as they
// fail, and asks one that has given up to connect again. Main thread only.
class SoundServerReconnector : public QObject {
    Q_OBJECT
public:
    // Made on first use; watches from then on.
    static SoundServerReconnector& instance();

    // Asks the sinks' connection, when its last failure is older than Qt's
    // own retry, to connect again. Call only after a sink failed to open for
    // want of a connection (the connection is then down, not merely idle).
    // A connection still up would be made twice, so no other is asked unless
    // none is known to serve the sinks.
    void reconnectAbandoned();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void connectionFailed();

private:
    SoundServerReconnector();
    void note(QObject* connection);

    struct Connection {
        QPointer<QObject> object;
        QElapsedTimer sinceFailure;
        // Qt keeps one connection for its device list and one for its sinks;
        // only the sinks' one has sinks listening for its failure.
        bool servesSinks = false;
    };
    QList<Connection> m_connections;
};

} // namespace kivo
