#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "sound/cue_files.h"
#include "sound/cue_player.h"

namespace quillet {

class CueThread;
struct PulseFunctions;

// How the desktop's volume mixer (GNOME's and KDE's sound settings,
// pavucontrol) lists the player's stream: PulseAudio's properties, which
// PipeWire's PulseAudio server takes as they are, set on the connection and
// the stream, never through the environment. An empty field keeps libpulse's
// default (the executable's name; "Sound cues" for the stream).
struct MixerIdentity {
    std::string applicationName;  // application.name
    std::string iconName;         // application.icon_name: the desktop entry's id
    std::string streamName;       // media.name
    // media.role. Mixers gather every "event" stream under "System Sounds".
    std::string role;
};

// Cues played through the desktop's sound server with libpulse: PulseAudio,
// or PipeWire through its PulseAudio server. A cue's wave file is looked up
// beside the program and read anew at every play, and its samples go to the
// server as they are stored.
//
// The player's own thread, the cue thread, makes every libpulse call. It loads
// libpulse when prepare is called or the first cue is asked for, so a game
// whose sound stays off never maps it. One stream plays every cue: corked
// between cues, closed after a few seconds of silence.
//
// play and playAndWait only queue the cue's name. playAndWait then waits
// until everything queued before it has been handled, and returns at once if
// a cue sounds; otherwise once the server has played the cue's last frame.
// Whatever the server does, it returns within the cue's length and WaitMargin,
// and at once while the cue thread is held up by the server. While no server
// answers, every call returns at once and nothing sounds. A cue longer than
// MaxCueSeconds stays silent, said once in a run on standard error.
//
// One player plays at a time in a process: while one lives, or its cue thread
// still ends, another one stays silent.
class PulseCuePlayer : public CuePlayer {
public:
    // `directory` answers, on the cue thread at every play, where the cue files
    // lie. `loadPulse` stands in for pulse(), for tests that make a call fail.
    explicit PulseCuePlayer(std::function<std::string()> directory = programDirectory,
                            MixerIdentity identity = {},
                            std::function<const PulseFunctions*()> loadPulse = {});
    // Returns within StopWait: a cue thread stuck in the sound library by then
    // is left to end by itself, or with the process.
    ~PulseCuePlayer() override;
    PulseCuePlayer(const PulseCuePlayer&) = delete;
    PulseCuePlayer& operator=(const PulseCuePlayer&) = delete;

    // Loads libpulse and connects on the cue thread, and returns at once.
    void prepare() override;
    void playAndWait(const std::string& cue) override;
    void play(const std::string& cue) override;

    // For tests: whether a cue sounds now, and how many have begun sounding (a
    // cue skipped, unreadable or replaced before it began does not count).
    bool isSounding() const;
    int playsStarted() const;

    // How long a playAndWait caller waits beyond its cue's own length: for the
    // cues asked for before it, reading its file, opening the stream and the
    // server's last frames. A cue that has not begun by then stays silent.
    static constexpr std::chrono::milliseconds WaitMargin{400};
    static constexpr std::chrono::milliseconds StopWait{600};

private:
    std::shared_ptr<CueThread> m_cues;
    std::thread m_thread;
};

}  // namespace quillet
