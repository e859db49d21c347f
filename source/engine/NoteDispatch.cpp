// Note dispatch: every event the arpeggiator forwards reaches the voices here.
//
// This first form applies the fixed velocity, restarts the global modulators
// at the first key of a phrase and plays notes in Poly mode. The controller
// tables, the sustain pedal and the Mono and Legato modes come with the voices.

#include "engine/SynthEngine.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
void SynthEngine::handleEvent (const EngineEvent& incoming) noexcept
{
    auto event = incoming;

    if (event.type == EngineEventType::noteOn && parameters.fixedVelocityEnabled)
    {
        const int level = std::clamp (parameters.fixedVelocityLevel, 0, 127);
        if (level == 0)
            return;
        event.velocity = static_cast<float> (level) / 127.0f;
    }

    if (event.type == EngineEventType::noteOn)
    {
        bool anyKeyHeld = false;
        for (int i = 0; i < numVoices && ! anyKeyHeld; ++i)
            anyKeyHeld = voices[i].isKeyHeld();

        if (! anyKeyHeld)
        {
            for (std::size_t i = 0; i < globalLfos.size(); ++i)
                if (! parameters.lfos[i].perVoice)
                    globalLfos[i].retriggerFromNote();
            for (std::size_t i = 0; i < globalMsegs.size(); ++i)
                if (parameters.msegs[i].perVoice == 0)
                    globalMsegs[i].noteOn();
        }
        vectorMotion.retrigger();
    }

    if (event.type > EngineEventType::allNotesOff)
        return;

    if (parameters.voiceMode == 0)
        handlePolyNoteEvent (event);
}

void SynthEngine::handlePolyNoteEvent (const EngineEvent& event) noexcept
{
    switch (event.type)
    {
        case EngineEventType::noteOn:
        {
            // A free voice, else the quietest releasing one, else the oldest.
            const int limit = parameters.voiceCount;
            int chosen = -1, quietest = -1, oldest = 0;
            for (int i = 0; i < limit && chosen < 0; ++i)
            {
                const auto& v = voices[i];
                if (! v.isActive())
                    chosen = i;
                else if (v.isReleasing() && (quietest < 0 || v.getLevel() < voices[quietest].getLevel()))
                    quietest = i;
                else if (! v.isReleasing() && v.getStartOrder() < voices[oldest].getStartOrder())
                    oldest = i;
            }
            if (chosen < 0)
                chosen = quietest >= 0 ? quietest : oldest;

            auto& voice = voices[chosen];
            voice.applySettings (parameters);
            voice.noteOn (event.note, event.velocity, event.channel, ++noteStartCounter);
            pushVoiceExpression (voice);
            voice.setPitchBend (bendSemitonesFor (event.channel));
            break;
        }

        case EngineEventType::noteOff:
            for (int i = 0; i < numVoices; ++i)
                if (voices[i].isActive() && voices[i].getNote() == event.note && voices[i].getChannel() == event.channel)
                    voices[i].noteOff();
            break;

        case EngineEventType::allNotesOff:
            for (int i = 0; i < numVoices; ++i)
                if (event.channel <= 0 || voices[i].getChannel() == event.channel)
                    voices[i].kill();
            break;

        default:
            break;
    }
}
} // namespace kvane
