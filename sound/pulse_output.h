#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "sound/cue_files.h"
#include "sound/pulse_cue_player.h"
#include "sound/pulse_library.h"

namespace quillet {

// The connection to the sound server and the one playback stream the cues
// play on, with the libpulse main loop that carries them, which the cue thread
// runs itself (wait): no thread of libpulse's own and no lock. Only connect and
// openStream wait for the server, until a deadline; every other call only
// sends a command.
//
// Between cues the stream is corked, and the next cue uncorks it. A cue is
// heard once the server has acknowledged the drain after its last frame.
class PulseOutput {
public:
    using Clock = std::chrono::steady_clock;

    // `wakeFd` becomes readable when the cue thread has something to do: wait
    // returns then.
    PulseOutput(const PulseFunctions& pa, MixerIdentity identity, int wakeFd);
    // Lets the stream and the connection go without waiting for the server.
    ~PulseOutput();
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    // Whether the main loop could be made; without it nothing works.
    bool isUsable() const { return m_loop != nullptr; }
    // Handles what the server sent, waiting for it until `until` at most, or
    // until the wake file is readable.
    void wait(Clock::time_point until);

    // Whether connected, connecting first if not; a failed connection is let go.
    bool connect(Clock::time_point deadline);
    bool isConnected() const;
    // Whether the connection or the stream has failed: the server went away.
    bool hasFailed() const;
    void disconnect();

    // Whether a corked stream for `format` is open, opening one first if not
    // (a stream for another format is closed).
    bool openStream(const CueFormat& format, Clock::time_point deadline);
    bool hasStream() const { return m_stream != nullptr; }
    // The connection stays, for the next cue to open a stream at once.
    void closeStream();

    // Drops whatever the stream holds, unplayed.
    void flush();
    // Plays `sound` of `file` on the stream, and puts the last cue's buffer into
    // `file`.
    void play(std::vector<std::uint8_t>& file, const CueSound& sound);
    // Corks the stream once its cue has been heard.
    void rest();
    // Whether the server has said it has played all of the cue.
    bool heard() const { return m_heard; }

private:
    static void wakeUp(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void*);
    static void writeWanted(pa_stream* stream, std::size_t bytes, void* self);
    static void drained(pa_stream* stream, int success, void* self);
    // Runs the loop until `state` (1 ready, 0 not yet, -1 failed) is settled or
    // `deadline` has come. Whether it came to be ready.
    bool settle(const std::function<int()>& state, Clock::time_point deadline);
    void feed(std::size_t bytes);
    void unrefOperation(pa_operation* operation) const;
    pa_proplist* properties(bool forStream) const;

    const PulseFunctions& m_pa;
    const MixerIdentity m_identity;
    pa_mainloop* m_loop = nullptr;
    pa_io_event* m_wake = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    CueFormat m_format;
    // The cue's file, where its sound lies, and how much has gone to the server.
    std::vector<std::uint8_t> m_sound;
    CueSound m_cueSound;
    std::size_t m_written = 0;
    bool m_corked = true;
    // Counts the cues: a drain acknowledged is the cue's whose last frame it
    // followed, and is let go once another cue is the stream's.
    long m_cue = 0;
    long m_drainedCue = -1;
    bool m_heard = false;
};

}  // namespace quillet
