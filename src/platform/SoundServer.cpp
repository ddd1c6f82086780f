#include "platform/SoundServer.h"

#include "model/Logging.h"

#include <QCoreApplication>
#include <pulse/pulseaudio.h>
#include <string>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

namespace {

// How often the loop looks after the connection: a server that went away is
// asked for again at this pace, so one that comes back is heard within it.
constexpr pa_usec_t watchInterval = 500 * PA_USEC_PER_MSEC;
// A connection attempt that has not finished by then is started afresh: the
// server may have hung, or libpulse may wait for a bus signal that never comes.
constexpr qint64 connectLimitMs = 3000;

// libpulse's own monotonic clock, in milliseconds.
qint64 monotonicMs()
{
    return qint64(pa_rtclock_now() / PA_USEC_PER_MSEC);
}

} // namespace

std::atomic<SoundServer*> SoundServer::s_self = nullptr;

SoundServer& SoundServer::instance()
{
    // Never destroyed: players may outlive every other static. Its loop is
    // stopped once the application object goes.
    static SoundServer* server = [] {
        auto* made = new SoundServer;
        qAddPostRoutine([] { SoundServer::instance().stopLoop(); });
        return made;
    }();
    return *server;
}

SoundServer::SoundServer()
{
    s_self = this;
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop) {
        qCWarning(logging::audio) << "The sound server's loop could not be made";
        return;
    }
    pa_threaded_mainloop_set_name(m_loop, "SoundServer");
    {
        Lock lock(*this);
        connectContext();
        watch();
    }
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        qCWarning(logging::audio) << "The sound server's loop could not start";
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
    }
}

void SoundServer::stopLoop()
{
    if (!m_loop || m_stopping.exchange(true)) {
        return;
    }
    // Outputs still alive keep their streams; the loop only stops running
    // callbacks, so nothing reaches a dying application any more.
    pa_threaded_mainloop_stop(m_loop);
}

SoundServer::Lock::Lock(SoundServer& server)
    : m_loop(server.m_loop)
{
    if (m_loop && !pa_threaded_mainloop_in_thread(m_loop)) {
        pa_threaded_mainloop_lock(m_loop);
    } else {
        m_loop = nullptr; // on the loop thread the lock is already held
    }
}

SoundServer::Lock::~Lock()
{
    if (m_loop) {
        pa_threaded_mainloop_unlock(m_loop);
    }
}

pa_context* SoundServer::readyContext() const
{
    return m_contextReady ? m_context : nullptr;
}

pa_mainloop_api* SoundServer::api() const
{
    return m_loop ? pa_threaded_mainloop_get_api(m_loop) : nullptr;
}

void SoundServer::connectContext()
{
    pa_proplist* properties = pa_proplist_new();
    const std::string name = QCoreApplication::applicationName().isEmpty()
        ? std::string("KIVO VOVID")
        : QCoreApplication::applicationName().toStdString();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, name.c_str());
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "music");
    m_context = pa_context_new_with_proplist(api(), name.c_str(), properties);
    pa_proplist_free(properties);
    if (!m_context) {
        return;
    }
    m_contextReady = false;
    m_connectingSinceMs = monotonicMs();
    pa_context_set_state_callback(m_context, &SoundServer::onContextState, this);
    // Waits for a server that is not there yet rather than failing; never
    // starts one of its own.
    const auto flags = pa_context_flags_t(PA_CONTEXT_NOFAIL | PA_CONTEXT_NOAUTOSPAWN);
    if (pa_context_connect(m_context, nullptr, flags, nullptr) < 0) {
        dropContext();
    }
}

void SoundServer::dropContext()
{
    if (!m_context) {
        return;
    }
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
    m_contextReady = false;
    ++m_sinkQuery;
    publishSinks(false);
}

void SoundServer::watch()
{
    if (!m_context) {
        connectContext();
    } else {
        const pa_context_state_t state = pa_context_get_state(m_context);
        const bool gone = !PA_CONTEXT_IS_GOOD(state);
        const bool stuck = state != PA_CONTEXT_READY && m_connectingSinceMs >= 0
            && monotonicMs() - m_connectingSinceMs > connectLimitMs;
        if (gone || stuck) {
            dropContext();
            connectContext();
        }
    }
    struct timeval when;
    pa_timeval_add(pa_gettimeofday(&when), watchInterval);
    if (m_timer) {
        api()->time_restart(m_timer, &when);
    } else {
        m_timer = api()->time_new(api(), &when, &SoundServer::onTimer, this);
    }
}

void SoundServer::onTimer(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self)
{
    static_cast<SoundServer*>(self)->watch();
}

void SoundServer::onContextState(pa_context*, void* self)
{
    static_cast<SoundServer*>(self)->contextStateChanged();
}

void SoundServer::contextStateChanged()
{
    const pa_context_state_t state = pa_context_get_state(m_context);
    if (state == PA_CONTEXT_READY) {
        m_contextReady = true;
        m_connectingSinceMs = -1;
        pa_context_set_subscribe_callback(
            m_context,
            [](pa_context*, pa_subscription_event_type_t event, uint32_t, void* self) {
                const auto facility = event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
                if (facility == PA_SUBSCRIPTION_EVENT_SINK
                    || facility == PA_SUBSCRIPTION_EVENT_SERVER) {
                    static_cast<SoundServer*>(self)->querySinks();
                }
            },
            this);
        const auto mask
            = pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER);
        if (pa_operation* operation = pa_context_subscribe(m_context, mask, nullptr, nullptr)) {
            pa_operation_unref(operation);
        }
        querySinks();
    } else if (!PA_CONTEXT_IS_GOOD(state)) {
        if (m_contextReady) { // a refused attempt while the server is away says nothing new
            qCInfo(logging::audio).noquote()
                << "Sound server connection ended:" << pa_strerror(pa_context_errno(m_context));
        }
        m_contextReady = false;
        ++m_sinkQuery;
        publishSinks(false);
        // The watch connects again within its interval.
    }
}

void SoundServer::querySinks()
{
    if (!m_contextReady) {
        return;
    }
    // Answers come in the order asked, so one count serves: an older query's
    // entries are passed over by their number.
    m_countedSinks = 0;
    const quint64 number = ++m_sinkQuery;
    pa_operation* operation = pa_context_get_sink_info_list(
        m_context,
        [](pa_context*, const pa_sink_info* info, int eol, void* data) {
            SoundServer* self = s_self;
            if (!self || quint64(reinterpret_cast<quintptr>(data)) != self->m_sinkQuery) {
                return;
            }
            if (eol == 0) {
                self->m_countedSinks += info ? 1 : 0;
            } else if (eol > 0) {
                self->publishSinks(self->m_countedSinks > 0);
            }
        },
        reinterpret_cast<void*>(quintptr(number)));
    if (operation) {
        pa_operation_unref(operation);
    }
}

void SoundServer::publishSinks(bool available)
{
    if (m_stopping) {
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, available] {
            if (available) {
                m_everHadSink = true;
            }
            if (available == m_hasSink) {
                return;
            }
            m_hasSink = available;
            qCInfo(logging::audio) << (available ? "A sound output is there" : "No sound output");
            Q_EMIT sinkAvailabilityChanged(available);
        },
        Qt::QueuedConnection);
}

} // namespace kivo
