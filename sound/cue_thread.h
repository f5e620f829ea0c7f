#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sound/cue_files.h"
#include "sound/pulse_cue_player.h"
#include "sound/pulse_output.h"

namespace quillet {

// The cues asked for, and the thread that plays them. The game's threads only
// queue a cue's name and write the wake file, an eventfd that never blocks
// (pulse_cue_player.cpp); the one lock is held for a few steps at a time and
// never while calling libpulse. The thread (cue_thread.cpp) waits in libpulse's
// loop for the server, the wake file or its next look at the stream, and every
// wait of its own for the server has a bound. The player and the thread share
// this: the thread may outlive the player.
class CueThread {
public:
    using Clock = std::chrono::steady_clock;

    CueThread(std::function<std::string()> directory, MixerIdentity identity,
              std::function<const PulseFunctions*()> loadPulse);
    ~CueThread();
    CueThread(const CueThread&) = delete;
    CueThread& operator=(const CueThread&) = delete;

    // The one player that plays in the process: claimed by the constructor, so
    // that the player made first is the one heard, given back as its thread ends.
    static std::atomic<const CueThread*> s_owner;

    // Plays the cues until the player goes.
    void run();

private:
    // The callers' side is the player's (pulse_cue_player.cpp).
    friend class PulseCuePlayer;

    // What a caller of playAndWait and the thread share of its cue.
    struct Waiter {
        Clock::time_point calledAt;
        Clock::time_point giveUpAt;  // moved on by the cue's length once it begins
        bool done = false;
        bool gaveUp = false;
    };
    struct Request {
        std::string cue;
        std::shared_ptr<Waiter> waiter;  // null for play, whose caller does not wait
    };

    void serve();
    void handle(const Request& request);
    std::optional<CueSound> read(const std::string& cue);
    bool connect();
    Clock::time_point watch();
    void drop();
    // The steps under the lock.
    bool take(Request& request);
    bool isStopping() const;
    void setWaiting(bool waiting);
    bool beginCue(const std::shared_ptr<Waiter>& waiter, Clock::duration length);
    void endCue();
    void release(const std::shared_ptr<Waiter>& waiter);
    void silenceUntil(Clock::time_point nextTry);
    void finish();
    static void markDone(const std::shared_ptr<Waiter>& waiter);
    void wake() const;
    bool isSilentNow(Clock::time_point now) const { return m_stopping || now < m_silentUntil; }

    const int m_wakeFd;
    const std::function<std::string()> m_directory;
    const MixerIdentity m_identity;
    const std::function<const PulseFunctions*()> m_loadPulse;

    // Guarded by m_mutex. Only the thread writes m_sounding, and reads it bare.
    mutable std::mutex m_mutex;
    std::condition_variable m_callersWake;
    std::deque<Request> m_queue;
    bool m_stopping = false;
    bool m_finished = false;
    // No server until then: cues asked for return at once.
    Clock::time_point m_silentUntil{};
    std::optional<Clock::time_point> m_busySince;  // nothing while the thread waits
    bool m_sounding = false;
    std::shared_ptr<Waiter> m_soundingWaiter;
    int m_playsStarted = 0;

    // The thread's own.
    std::unique_ptr<PulseOutput> m_output;
    // The next cue's file is read into this; the last cue's buffer takes its
    // place once the stream has the new one.
    std::vector<std::uint8_t> m_file;
    Clock::time_point m_cueDue{};  // when the sounding cue's last frame is due
    Clock::time_point m_silentSince{};
    Clock::time_point m_nextTry{};
    std::chrono::milliseconds m_retryPause{};  // set as the thread starts
    bool m_saidNoServer = false;
    std::set<std::string> m_reported;  // the cues said to be too long
};

}  // namespace quillet
