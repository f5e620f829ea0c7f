#include "sound/pulse_cue_player.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <system_error>
#include <utility>

#include "sound/cue_thread.h"

namespace quillet {

using Clock = CueThread::Clock;

std::atomic<const CueThread*> CueThread::s_owner{nullptr};

CueThread::CueThread(std::function<std::string()> directory, MixerIdentity identity,
                     std::function<const PulseFunctions*()> loadPulse)
    : m_wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      m_directory(directory ? std::move(directory) : programDirectory),
      m_identity(std::move(identity)),
      m_loadPulse(loadPulse ? std::move(loadPulse) : pulse) {}

CueThread::~CueThread() {
    if (m_wakeFd >= 0) {
        close(m_wakeFd);
    }
}

// A counter that could overflow only after 2^64 wake-ups never fills.
void CueThread::wake() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_wakeFd, &one, sizeof one);
}

PulseCuePlayer::PulseCuePlayer(std::function<std::string()> directory, MixerIdentity identity,
                               std::function<const PulseFunctions*()> loadPulse)
    : m_cues(std::make_shared<CueThread>(std::move(directory), std::move(identity),
                                         std::move(loadPulse))) {
    const CueThread* noOwner = nullptr;
    if (m_cues->m_wakeFd < 0 ||
        !CueThread::s_owner.compare_exchange_strong(noOwner, m_cues.get())) {
        m_cues->silenceUntil(Clock::time_point::max());
        return;
    }
    try {
        m_thread = std::thread([cues = m_cues] {
            cues->run();
            CueThread::s_owner.store(nullptr);
        });
    } catch (const std::system_error&) {
        CueThread::s_owner.store(nullptr);
        m_cues->silenceUntil(Clock::time_point::max());
    }
}

// Never waits for the server: a thread still waiting for one by then (2 s at
// most) is left to end by itself, or with the process, and End does not wait.
PulseCuePlayer::~PulseCuePlayer() {
    m_cues->silenceUntil(Clock::time_point::max());
    m_cues->wake();
    if (!m_thread.joinable()) {
        return;
    }
    std::unique_lock<std::mutex> lock(m_cues->m_mutex);
    if (m_cues->m_callersWake.wait_for(lock, StopWait, [this] { return m_cues->m_finished; })) {
        lock.unlock();
        m_thread.join();
    } else {
        m_thread.detach();
    }
}

void PulseCuePlayer::prepare() {
    m_cues->wake();
}

// Both calls only hand the cue's name over; the cue thread finds and reads its
// file. The fall tick can ask for three cues in a row: the game's thread spends
// on each no more than the lock and a wake-up.
void PulseCuePlayer::play(const std::string& cue) {
    {
        std::lock_guard<std::mutex> lock(m_cues->m_mutex);
        if (m_cues->isSilentNow(Clock::now())) {
            return;
        }
        // A cue not yet begun would be stopped by this one at once: a burst of
        // cues costs one play.
        auto& queue = m_cues->m_queue;
        while (!queue.empty() && queue.back().waiter == nullptr) {
            queue.pop_back();
        }
        queue.push_back(CueThread::Request{cue, nullptr});
    }
    m_cues->wake();
}

void PulseCuePlayer::playAndWait(const std::string& cue) {
    const Clock::time_point now = Clock::now();
    const auto waiter = std::make_shared<CueThread::Waiter>(CueThread::Waiter{now, now + WaitMargin});
    std::unique_lock<std::mutex> lock(m_cues->m_mutex);
    // A cue thread stuck in the sound library would only have the caller wait
    // out its margin.
    const auto& busySince = m_cues->m_busySince;
    if ((busySince && now - *busySince > WaitMargin) || m_cues->isSilentNow(now)) {
        return;
    }
    m_cues->m_queue.push_back(CueThread::Request{cue, waiter});
    lock.unlock();  // so that the woken thread does not run into it
    m_cues->wake();
    lock.lock();
    while (!waiter->done) {
        m_cues->m_callersWake.wait_until(lock, waiter->giveUpAt);
        if (!waiter->done && Clock::now() >= waiter->giveUpAt) {
            waiter->gaveUp = true;
            return;
        }
    }
}

bool PulseCuePlayer::isSounding() const {
    std::lock_guard<std::mutex> lock(m_cues->m_mutex);
    return m_cues->m_sounding;
}

int PulseCuePlayer::playsStarted() const {
    std::lock_guard<std::mutex> lock(m_cues->m_mutex);
    return m_cues->m_playsStarted;
}

}  // namespace quillet
