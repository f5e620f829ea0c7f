#include "sound/cue_thread.h"

#include <poll.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

namespace quillet {

namespace {

using Clock = CueThread::Clock;

// A corked stream still costs the server some work on some sinks: it closes
// after this much silence, and the next cue opens it again in a round trip.
constexpr std::chrono::seconds KeepStreamOpen{5};
// A server slower than this to connect or to open the stream counts as gone.
constexpr std::chrono::milliseconds ConnectWait{2000};
constexpr std::chrono::milliseconds StreamWait{1000};
// After a failed connection cues stay silent this long before one tries again,
// twice as long after each failure in a row: a server still starting at login
// is found a second later, a machine without sound pays one try a minute.
constexpr std::chrono::milliseconds FirstRetryPause{1000};
constexpr std::chrono::milliseconds LongestRetryPause{64000};
// A cue not heard this long after its due end plays on a server that has
// stopped answering (stopped by a signal, swapping hard).
constexpr std::chrono::milliseconds StallMargin{750};
// The game's own cues: 16-bit mono at 44.1 kHz.
const CueFormat GameCueFormat{SampleFormat::Signed16, 44100, 1, 2};

}  // namespace

void CueThread::run() {
    pthread_setname_np(pthread_self(), "quillet-cues");  // for top -H and /proc
    // Never urgent next to the game's thread: as a batch thread, it does not
    // preempt that one when woken.
    const sched_param batch{};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
    m_retryPause = FirstRetryPause;
    // Nothing is loaded before the first use. The count stays in the wake file:
    // libpulse's loop, which watches it from then on, returns at once.
    pollfd wakeFile{m_wakeFd, POLLIN, 0};
    while (poll(&wakeFile, 1, -1) < 0 && errno == EINTR) {
    }
    setWaiting(false);
    if (!isStopping()) {
        if (const PulseFunctions* const functions = m_loadPulse()) {
            m_output = std::make_unique<PulseOutput>(*functions, m_identity, m_wakeFd);
            if (m_output->isUsable()) {
                serve();
            }
            m_output.reset();
        } else {
            std::fputs("quillet: libpulse.so.0 cannot be loaded: the sound cues stay silent.\n",
                       stderr);
        }
    }
    finish();
}

void CueThread::serve() {
    // The stream opens at once for the game's own format, so that the server
    // has settled its latency by the first cue.
    if (connect()) {
        m_output->openStream(GameCueFormat, Clock::now() + StreamWait);
    }
    m_silentSince = Clock::now();
    Request request;
    for (;;) {
        Clock::time_point next = watch();
        while (take(request)) {
            handle(request);
            next = watch();
        }
        if (isStopping()) {
            return;
        }
        setWaiting(true);
        m_output->wait(next);
        setWaiting(false);
    }
}

void CueThread::handle(const Request& request) {
    // A playAndWait: everything asked for before it has been handled, so
    // whether a cue sounds is settled.
    const bool waited = request.waiter != nullptr;
    if ((waited && m_sounding) || !connect()) {
        return release(request.waiter);
    }
    const std::optional<CueSound> sound = read(request.cue);
    if (!sound || !m_output->openStream(sound->format, Clock::now() + StreamWait)) {
        release(request.waiter);
        if (sound) {
            drop();
        } else if (!waited && m_sounding) {
            // play stops what sounds, even when its own cue cannot be played.
            m_output->flush();
            m_output->rest();
            endCue();
        }
        return;
    }
    const auto length = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(sound->seconds()));
    // What the stream holds goes, and the cue counts as begun as the stream
    // takes it. One turned away is a playAndWait whose caller gave up.
    m_output->flush();
    if (beginCue(request.waiter, length)) {
        m_output->play(m_file, *sound);
        m_cueDue = Clock::now() + length;
    }
}

std::optional<CueSound> CueThread::read(const std::string& cue) {
    readCueFile(cueFilePath(m_directory(), cue), m_file);
    const std::optional<CueSound> sound = readCueSound(m_file);
    if (!sound || sound->seconds() <= MaxCueSeconds) {
        return sound;
    }
    // Said once a run: a player who put a long sound in a cue's place learns
    // why it stays silent, and a game that asks for it again and again does
    // not fill the terminal.
    if (m_reported.insert(cue).second) {
        std::fprintf(stderr,
                     "quillet: the sound cue %s.wav is not played: it would last %.0f s, and a "
                     "cue may last at most %.0f s.\n",
                     cue.c_str(), sound->seconds(), MaxCueSeconds);
    }
    return std::nullopt;
}

bool CueThread::connect() {
    const Clock::time_point now = Clock::now();
    if (m_output->isConnected()) {
        return true;
    }
    if (now < m_nextTry) {
        return false;
    }
    if (m_output->connect(now + ConnectWait)) {
        m_retryPause = FirstRetryPause;
        return true;
    }
    if (!m_saidNoServer) {
        m_saidNoServer = true;
        std::fputs("quillet: no sound server answers: the sound cues stay silent until one does.\n",
                   stderr);
    }
    m_nextTry = Clock::now() + m_retryPause;
    m_retryPause = std::min(m_retryPause * 2, LongestRetryPause);
    silenceUntil(m_nextTry);
    return false;
}

// Ends the cue once heard, drops a server that went away or stalled, and
// closes a stream silent long enough. When to look again; the server's answer,
// or its going away, wakes libpulse's loop before that.
Clock::time_point CueThread::watch() {
    const Clock::time_point now = Clock::now();
    if (!m_output->hasStream()) {
        return Clock::time_point::max();
    }
    if (m_sounding) {
        const bool stalled = !m_output->heard() && now >= m_cueDue + StallMargin;
        if (m_output->hasFailed() || stalled) {
            drop();
            return Clock::time_point::max();
        }
        if (!m_output->heard()) {
            return m_cueDue + StallMargin;
        }
        m_output->rest();
        endCue();
    }
    if (now - m_silentSince < KeepStreamOpen) {
        return m_silentSince + KeepStreamOpen;
    }
    m_output->closeStream();
    return Clock::time_point::max();
}

// The server went away or stopped answering: the cue is over, and the
// connection goes without waiting for the server. The next cue connects anew,
// and so finds a server that has come back.
void CueThread::drop() {
    if (m_sounding) {
        endCue();
    }
    m_output->disconnect();
}

bool CueThread::take(Request& request) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopping || m_queue.empty()) {
        return false;
    }
    request = std::move(m_queue.front());
    m_queue.pop_front();
    return true;
}

bool CueThread::isStopping() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stopping;
}

// Whether the thread waits for the wake file or the server: a caller of
// playAndWait knows from it whether the thread is held up.
void CueThread::setWaiting(bool waiting) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_busySince = waiting ? std::nullopt : std::optional<Clock::time_point>(Clock::now());
}

// False when the waiting caller has given up: then the cue stays silent.
bool CueThread::beginCue(const std::shared_ptr<Waiter>& waiter, Clock::duration length) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (waiter != nullptr && waiter->gaveUp) {
            return false;
        }
        if (waiter != nullptr) {
            waiter->giveUpAt = waiter->calledAt + PulseCuePlayer::WaitMargin + length;
        }
        markDone(m_soundingWaiter);  // the cue that sounded stops
        m_soundingWaiter = waiter;
        m_sounding = true;
        ++m_playsStarted;
    }
    m_callersWake.notify_all();
    return true;
}

void CueThread::endCue() {
    m_silentSince = Clock::now();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sounding = false;
        markDone(std::exchange(m_soundingWaiter, nullptr));
    }
    m_callersWake.notify_all();
}

void CueThread::release(const std::shared_ptr<Waiter>& waiter) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        markDone(waiter);
    }
    m_callersWake.notify_all();
}

// Clock::time_point::max(): the player is going.
void CueThread::silenceUntil(Clock::time_point nextTry) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_silentUntil = nextTry;
    m_stopping = m_stopping || nextTry == Clock::time_point::max();
}

// Every waiting caller goes on, and the player's destructor stops waiting.
void CueThread::finish() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = m_finished = true;
        for (const Request& left : m_queue) {
            markDone(left.waiter);
        }
        m_queue.clear();
        markDone(std::exchange(m_soundingWaiter, nullptr));
        m_sounding = false;
    }
    m_callersWake.notify_all();
}

void CueThread::markDone(const std::shared_ptr<Waiter>& waiter) {
    if (waiter != nullptr) {
        waiter->done = true;
    }
}

}  // namespace quillet
