#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Finding a cue's wave file, reading it, and finding in it the sound the
// server is handed.
namespace quillet {

// The directory that holds the running executable, symlinks resolved, as the
// file system's bytes. Asked anew at every call.
std::string programDirectory();

// The file of cue `cue`: directory, "/", cue, ".wav".
std::string cueFilePath(const std::string& directory, const std::string& cue);

// Puts the whole of `path` into `bytes` (reusing its memory) if it is a regular
// file of a plausible size, and leaves `bytes` empty otherwise. Never blocks on
// a FIFO or a device given a cue's name.
void readCueFile(const std::string& path, std::vector<std::uint8_t>& bytes);

// How a cue's samples are stored, which is how the server is handed them: it
// converts them for its device, so the player never decodes.
enum class SampleFormat { Unsigned8, Signed16, Signed24, Signed32, Float32, ALaw, MuLaw };

struct CueFormat {
    SampleFormat sample = SampleFormat::Signed16;
    std::uint32_t rate = 0;
    std::uint8_t channels = 0;
    std::uint8_t sampleBytes = 2;  // of one channel
    std::uint32_t frameBytes() const { return std::uint32_t{sampleBytes} * channels; }
    bool operator==(const CueFormat& other) const {
        return sample == other.sample && rate == other.rate && channels == other.channels;
    }
};

// Where a cue's samples lie in its file, whole frames only, and how they are stored.
struct CueSound {
    CueFormat format;
    std::size_t offset = 0;
    std::size_t bytes = 0;
    double seconds() const {
        return static_cast<double>(bytes / format.frameBytes()) / format.rate;
    }
};

// The sound of `file` if it is a RIFF wave, whole up to the end of its sound
// data, that the server takes as it is stored: PCM of 8, 16, 24 or 32 bits,
// 32-bit float, A-law or mu-law, one to eight channels, at most 384 kHz, in
// frames as long as their samples. Nothing for any other file (ADPCM, a header
// that makes no sense, a cut-off file): it stays silent.
std::optional<CueSound> readCueSound(const std::vector<std::uint8_t>& file);

// A cue may last a minute at most. The game's last two seconds at most, but 8
// MB of 8-bit mono at 1 kHz, within readCueFile's limit, would hold the stream
// for more than two hours.
constexpr double MaxCueSeconds = 60;

}  // namespace quillet
