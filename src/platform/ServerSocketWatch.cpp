/*
 * Works out which local sockets the client library may try and watches their folders with inotify,
 * driven by an input event on the given loop api. On construction it collects the socket paths
 * from PULSE_SERVER, or else from the user's runtime folder plus the system path. It then watches
 * each socket's folder and the folder above it. When a batch of events names a watched entry, or
 * the kernel's queue overflowed, it re-adds the watches and calls the handler once. With no socket
 * path, no api or no inotify descriptor, nothing is watched.
 */
#include "platform/ServerSocketWatch.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cerrno>
#include <pulse/mainloop-api.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace kivo {

namespace {

// For example, "/a/b" gives "/a"; "/b" and a name with no slash both give "/".
std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// For example, "/a/b" gives "b"; a path with no slash is returned whole.
std::string nameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

ServerSocketWatch::ServerSocketWatch(pa_mainloop_api* api, std::function<void()> onSocket)
    : m_api(api)
    , m_onSocket(std::move(onSocket))
{
    // The servers libpulse tries, as far as they are sockets on this machine.
    const QByteArray named = qgetenv("PULSE_SERVER");
    if (!named.isEmpty()) {
        // Each space-separated entry is one server, e.g. "{id}unix:/x/s" is reduced to "/x/s".
        for (const QByteArray& entry : named.simplified().split(' ')) {
            QByteArray address = entry;
            if (address.startsWith('{')) { // "{machine id}address"
                address = address.mid(address.indexOf('}') + 1);
            }
            if (address.startsWith("unix:")) {
                address = address.mid(5);
            }
            if (address.startsWith('/')) {
                m_sockets.push_back(address.toStdString());
            } else {
                m_coversAll = false;
            }
        }
    } else {
        QByteArray runtime = qgetenv("PULSE_RUNTIME_PATH");
        // PULSE_RUNTIME_PATH wins; otherwise the runtime folder comes from XDG_RUNTIME_DIR.
        if (runtime.isEmpty() && !qgetenv("XDG_RUNTIME_DIR").isEmpty()) {
            runtime = qgetenv("XDG_RUNTIME_DIR") + "/pulse";
        }
        if (runtime.isEmpty()) {
            m_coversAll = false;
        } else {
            m_sockets.push_back(runtime.toStdString() + "/native");
        }
        m_sockets.emplace_back("/run/pulse/native"); // a system-wide server
    }
    if (m_sockets.empty() || !m_api) {
        return;
    }
    // Non-blocking, so the read loop in readEvents ends once the queue is drained.
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) {
        return;
    }
    m_event = m_api->io_new(
        m_api, m_fd, PA_IO_EVENT_INPUT,
        [](pa_mainloop_api*, pa_io_event*, int, pa_io_event_flags_t, void* self) {
            static_cast<ServerSocketWatch*>(self)->readEvents();
        },
        this);
    arm();
}

ServerSocketWatch::~ServerSocketWatch()
{
    if (m_event) {
        m_api->io_free(m_event);
    }
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

void ServerSocketWatch::arm()
{
    // The socket's folder for the socket itself, and the folder above it for
    // the socket's folder, which a server makes afresh as it starts.
    m_watched.clear();
    constexpr uint32_t appears = IN_CREATE | IN_MOVED_TO | IN_ATTRIB;
    for (const std::string& socket : m_sockets) {
        const std::string folder = folderOf(socket);
        // For ".../pulse/native" this watches ".../pulse" for "native" and "..." for "pulse".
        for (const auto& [watchedFolder, name] :
            { std::pair { folder, nameOf(socket) }, { folderOf(folder), nameOf(folder) } }) {
            // A folder that does not exist yet is skipped; the watch on its parent sees it made,
            // and the re-arm then adds it.
            const int descriptor = inotify_add_watch(m_fd, watchedFolder.c_str(), appears);
            if (descriptor >= 0) {
                m_watched.push_back({ descriptor, name });
            }
        }
    }
}

void ServerSocketWatch::readEvents()
{
    alignas(inotify_event) char buffer[4096];
    bool relevant = false;
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length <= 0) {
            break;
        }
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            // Each record is the fixed header followed by its name field of `len` bytes.
            offset += ssize_t(sizeof(inotify_event) + event->len);
            // Events were dropped, so a socket may have appeared unseen.
            if (event->mask & IN_Q_OVERFLOW) {
                relevant = true;
                continue;
            }
            const std::string name = event->len > 0 ? std::string(event->name) : std::string();
            for (const Watched& watched : m_watched) {
                relevant = relevant || (watched.descriptor == event->wd && watched.name == name);
            }
        }
    }
    if (relevant) {
        arm(); // a folder made afresh is watched again
        m_onSocket();
    }
}

} // namespace kivo
