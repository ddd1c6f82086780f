#pragma once

#include <functional>
#include <string>
#include <vector>

struct pa_io_event;
struct pa_mainloop_api;

namespace kivo {

// Tells when a sound server may have started, without asking any server: an
// inotify watch on the folders that hold the sockets the client library
// tries (PULSE_SERVER's local sockets, or the user's and the system's
// "pulse/native"). Lives on the server connection's loop thread, whose
// `api` runs it; a new connection is made only when a socket appears.
class ServerSocketWatch {
public:
    ServerSocketWatch(pa_mainloop_api* api, std::function<void()> onSocket);
    ~ServerSocketWatch();
    ServerSocketWatch(const ServerSocketWatch&) = delete;
    ServerSocketWatch& operator=(const ServerSocketWatch&) = delete;

    // False when some server the library may try is not a local socket that
    // can be watched (a network address, or no runtime folder): then only
    // asking again finds it.
    bool coversEveryServer() const { return m_coversAll && m_fd >= 0; }

private:
    struct Watched {
        int descriptor;
        std::string name; // the entry of the folder that matters
    };
    void arm();
    void readEvents();

    pa_mainloop_api* m_api;
    std::function<void()> m_onSocket;
    std::vector<std::string> m_sockets;
    std::vector<Watched> m_watched;
    bool m_coversAll = true;
    int m_fd = -1;
    pa_io_event* m_event = nullptr;
};

} // namespace kivo
