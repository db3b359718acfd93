#pragma once

#include "services/SoundFx.h"

#include <vector>

// The effects a bank started since its ring stood at `fromVoice`, oldest
// first, read back from the buffers its voices were given (fewer than 16
// plays in between). Needs a bank that is ready (ALSOFT_DRIVERS=null gives
// one a device).
inline std::vector<SoundFx::Id> soundsPlayedSince(const SoundFx& sfx, int fromVoice) {
    std::vector<SoundFx::Id> played;
    for (int v = fromVoice; v != sfx.nextVoice; v = (v + 1) % SoundFx::kVoiceCount) {
        const sf::SoundBuffer* buffer = sfx.voices[static_cast<std::size_t>(v)].getBuffer();
        for (int id = 0; id < SoundFx::kEffectCount; ++id) {
            if (buffer == &sfx.buffers[static_cast<std::size_t>(id)])
                played.push_back(static_cast<SoundFx::Id>(id));
        }
    }
    return played;
}
