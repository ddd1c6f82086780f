#include "platform/SoundServer.h"

#include "model/Logging.h"
#include "platform/ServerSocketWatch.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstring>
#include <pulse/pulseaudio.h>
#include <string>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

namespace {

// A connection attempt that has not finished by then is given up: the server
// may have hung.
constexpr qint64 connectLimitMs = 3000;
// While no server answers, attempts slow down from the first to the last
// pace: a server whose socket is watched is seen at once anyway, one that
// cannot be watched (a network address) within the shorter limit.
constexpr qint64 firstRetryMs = 250;
constexpr qint64 lastRetryWatchedMs = 60000;
constexpr qint64 lastRetryUnwatchedMs = 10000;
// A socket that has just appeared may not take connections for a moment.
constexpr qint64 socketSettleMs = 100;
// A stream given up unmade is looked for on the server at this pace until it
// has ended.
constexpr qint64 sweepIntervalMs = 2000;

// The name PulseAudio's module-always-sink and PipeWire's session manager
// give the sink they put in while no device is there: nothing is heard from
// it. Its description ("Dummy Output") is translated and its properties are
// those of any null sink, so the name is what tells it.
constexpr char standInSinkName[] = "auto_null";

// libpulse's own monotonic clock, in milliseconds.
qint64 monotonicMs()
{
    return qint64(pa_rtclock_now() / PA_USEC_PER_MSEC);
}

// Errors that only say no server is there (yet): nothing worth a log line.
bool meansNoServer(int error)
{
    return error == PA_ERR_CONNECTIONREFUSED || error == PA_ERR_NOENTITY || error == PA_ERR_TIMEOUT
        || error == PA_ERR_CONNECTIONTERMINATED || error == PA_ERR_IO;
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
        m_socketWatch = std::make_unique<ServerSocketWatch>(api(), [this] {
            if (!m_contextReady) {
                m_retryDelayMs = firstRetryMs;
                scheduleWatch(socketSettleMs);
            }
        });
        connectContext();
    }
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        qCWarning(logging::audio) << "The sound server's loop could not start";
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
    }
}

SoundServer::~SoundServer() = default;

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

bool SoundServer::isStandIn(const char* sinkName)
{
    return sinkName && std::strcmp(sinkName, standInSinkName) == 0;
}

void SoundServer::armTimer(pa_time_event*& timer, qint64 delayMs, TimerCallback callback)
{
    struct timeval when;
    pa_timeval_add(pa_gettimeofday(&when), pa_usec_t(delayMs) * PA_USEC_PER_MSEC);
    if (timer) {
        api()->time_restart(timer, &when);
    } else {
        timer = api()->time_new(api(), &when, callback, this);
    }
}

quint64 SoundServer::nextStreamTag()
{
    static std::atomic<quint64> last = 0;
    return ++last;
}

void SoundServer::adoptUnmadeStream(pa_stream* stream, quint64 tag)
{
    m_unmadeStreams[stream] = tag;
    pa_stream_set_state_callback(stream, &SoundServer::onUnmadeStreamState, this);
    armTimer(m_sweepTimer, sweepIntervalMs, &SoundServer::onSweepTimer);
}

void SoundServer::onUnmadeStreamState(pa_stream* stream, void* self)
{
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_READY) {
        pa_stream_disconnect(stream); // ends it: this runs once more
    } else if (!PA_STREAM_IS_GOOD(state)) {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        static_cast<SoundServer*>(self)->m_unmadeStreams.erase(stream);
        pa_stream_unref(stream);
    }
}

void SoundServer::sweepUnmadeStreams()
{
    if (m_unmadeStreams.empty()) {
        return;
    }
    if (m_contextReady && !m_sweepOpen) {
        m_sweepOpen = true;
        pa_operation* operation = pa_context_get_sink_input_info_list(
            m_context,
            [](pa_context* context, const pa_sink_input_info* info, int eol, void* data) {
                auto* self = static_cast<SoundServer*>(data);
                if (eol != 0 || !info) {
                    self->m_sweepOpen = false;
                    return;
                }
                const char* tag = pa_proplist_gets(info->proplist, streamTagProperty);
                for (const auto& [stream, unmade] : self->m_unmadeStreams) {
                    if (tag && QByteArray(tag) == QByteArray::number(unmade)) {
                        if (pa_operation* kill
                            = pa_context_kill_sink_input(context, info->index, nullptr, nullptr)) {
                            pa_operation_unref(kill);
                        }
                    }
                }
            },
            this);
        if (operation) {
            pa_operation_unref(operation);
        } else {
            m_sweepOpen = false;
        }
    }
    armTimer(m_sweepTimer, sweepIntervalMs, &SoundServer::onSweepTimer);
}

void SoundServer::askForNews()
{
    Lock lock(*this);
    if (m_contextReady && !m_queryOpen) {
        querySinks();
    }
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
    m_contextReady = false;
    m_connectingSinceMs = monotonicMs();
    // A context that ends before it is ready is looked after at the retry
    // pace; one that never ends is started afresh at the limit.
    scheduleWatch(connectLimitMs);
    if (!m_context) {
        return;
    }
    pa_context_set_state_callback(m_context, &SoundServer::onContextState, this);
    // Fails at once when no server is there, rather than waiting for a bus
    // signal that a server may never send; never starts a server of its own.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        reportRefusal(pa_context_errno(m_context));
        dropContext();
        retryLater();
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
    m_queryOpen = false;
    m_sweepOpen = false;
    ++m_sinkQuery;
    publishSinks(false, false);
}

void SoundServer::scheduleWatch(qint64 delayMs)
{
    armTimer(m_timer, delayMs, &SoundServer::onTimer);
}

void SoundServer::watch()
{
    const bool good = m_context && PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context));
    if (good && m_contextReady) {
        return; // its state callback tells when it ends
    }
    if (!good) {
        dropContext();
        connectContext();
        return;
    }
    const qint64 connectingMs = monotonicMs() - m_connectingSinceMs;
    if (connectingMs < connectLimitMs) {
        scheduleWatch(connectLimitMs - connectingMs); // still within its time
        return;
    }
    // Taken but never answered: given up, and tried again at the pace of a
    // refusal, which slows down while it lasts.
    if (!m_hangTold) {
        m_hangTold = true;
        reportFailure(logging::audio,
            u"The sound server took the connection but did not answer within %1 s"_s.arg(
                double(connectLimitMs) / 1000));
    }
    dropContext();
    retryLater();
}

void SoundServer::onSweepTimer(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self)
{
    static_cast<SoundServer*>(self)->sweepUnmadeStreams();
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
        m_retryDelayMs = firstRetryMs;
        m_hangTold = false;
        api()->time_restart(m_timer, nullptr); // nothing to look after while it lasts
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
        const int error = pa_context_errno(m_context);
        if (m_contextReady) {
            qCInfo(logging::audio).noquote()
                << "Sound server connection ended:" << pa_strerror(error);
            m_retryDelayMs = firstRetryMs;
        } else {
            reportRefusal(error);
        }
        m_contextReady = false;
        m_queryOpen = false;
        ++m_sinkQuery;
        publishSinks(false, false);
        retryLater();
    }
}

void SoundServer::retryLater()
{
    // Attempts slow down while no server answers; a socket that appears
    // brings the next one forward.
    const qint64 delay = std::max(m_retryDelayMs, firstRetryMs);
    const qint64 last = m_socketWatch && m_socketWatch->coversEveryServer() ? lastRetryWatchedMs
                                                                            : lastRetryUnwatchedMs;
    m_retryDelayMs = std::min(delay * 2, last);
    scheduleWatch(delay);
}

void SoundServer::reportRefusal(int error)
{
    if (meansNoServer(error) || !m_refusalsTold.insert(error).second) {
        return;
    }
    reportFailure(logging::audio,
        u"The sound server refused the connection: "_s + QString::fromUtf8(pa_strerror(error)));
}

void SoundServer::querySinks()
{
    if (!m_contextReady) {
        return;
    }
    // Answers come in the order asked, so one count serves: an older query's
    // entries are passed over by their number.
    m_countedSinks = 0;
    m_queryOpen = true;
    const quint64 number = ++m_sinkQuery;
    pa_operation* operation = pa_context_get_sink_info_list(
        m_context,
        [](pa_context*, const pa_sink_info* info, int eol, void* data) {
            SoundServer* self = s_self;
            if (!self || quint64(reinterpret_cast<quintptr>(data)) != self->m_sinkQuery) {
                return;
            }
            if (eol == 0 && info) {
                if (!isStandIn(info->name)) {
                    ++self->m_countedSinks;
                }
            } else if (eol != 0) {
                self->m_queryOpen = false;
                self->publishSinks(self->m_countedSinks > 0, eol > 0);
            }
        },
        reinterpret_cast<void*>(quintptr(number)));
    if (operation) {
        pa_operation_unref(operation);
    } else {
        m_queryOpen = false;
    }
}

void SoundServer::publishSinks(bool available, bool answer)
{
    if (m_stopping) {
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, available, answer] {
            if (available) {
                m_everHadSink = true;
            }
            if (available != m_hasSink) {
                m_hasSink = available;
                qCInfo(logging::audio)
                    << (available ? "A sound output is there" : "No sound output");
                Q_EMIT sinkAvailabilityChanged(available);
            }
            if (answer) {
                Q_EMIT answered();
            }
        },
        Qt::QueuedConnection);
}

} // namespace kivo
