#include "sound/pulse_library.h"

#include <dlfcn.h>

namespace quillet {

namespace {

// libpulse is loaded by the cue thread, not linked into the program: with the
// libraries it brings it would be loaded before main(), the window would show
// later, and a player who keeps the sound off would pay for it all the same.
constexpr const char* PulseLibrary = "libpulse.so.0";

}  // namespace

const PulseFunctions* pulse() {
    static const PulseFunctions* const loaded = []() -> const PulseFunctions* {
        void* library = dlopen(PulseLibrary, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            return nullptr;
        }
        static PulseFunctions functions;
        bool complete = true;
#define QUILLET_PULSE_FIND(member, function)                                         \
    functions.member = reinterpret_cast<decltype(&function)>(dlsym(library, #function)); \
    complete = complete && functions.member != nullptr;
        QUILLET_PULSE_FUNCTIONS(QUILLET_PULSE_FIND)
#undef QUILLET_PULSE_FIND
        return complete ? &functions : nullptr;
    }();
    return loaded;
}

}  // namespace quillet
