// Note dispatch: every event the arpeggiator forwards reaches the voices here.
// It applies the fixed velocity, restarts the global modulators at the first
// key of a phrase, keeps the per-channel controller tables and hands notes to
// the allocator of the voice mode: Poly (any of the first voiceCount voices)
// or Mono and Legato (voice 0, with a held-key table and last-note priority).

#include "engine/SynthEngine.h"
#include "engine/UnitRange.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
namespace
{
// Values that are infinite or not a number count as 0 before any clamp.
float conditioned (float v) noexcept
{
    // Infinity thus becomes 0 here rather than the nearer limit of the clamp that follows.
    return std::isfinite (v) ? v : 0.0f;
}

float bipolar (float v) noexcept
{
    // std::clamp passes a NaN through, since comparisons with it are false, so the value is
    // conditioned first.
    return std::clamp (conditioned (v), -1.0f, 1.0f);
}

std::size_t channelIndex (int channel) noexcept
{
    // Channels 0 and 1 both give index 0, and 20 gives 15. Clamping before the subtraction keeps
    // the unsigned result from wrapping.
    return (std::size_t) std::clamp (channel, 1, 16) - 1;
}
} // namespace

// Controller events are stored, pushed to the sounding voices and return from the switch; note
// events leave it and go to the handler of the voice mode.
void SynthEngine::handleEvent (const EngineEvent& incoming) noexcept
{
    auto event = incoming;
    // Makes the next applyToVoices push expression and bend to the playing voices again, because
    // the tables it reads may change below.
    voiceExpressionMoved = true;

    if (event.type == EngineEventType::noteOn && parameters.fixedVelocityEnabled)
    {
        const int level = std::clamp (parameters.fixedVelocityLevel, 0, 127);
        if (level == 0)
            return; // no voice, no modulator trigger
        // A level of 64 gives 64 / 127, about 0.504, whatever velocity was played.
        event.velocity = static_cast<float> (level) / 127.0f;
    }

    if (event.type == EngineEventType::noteOn)
    {
        // The scan runs before the new note gets a voice, so that note cannot count as a key
        // already held.
        bool anyKeyHeld = false;
        for (int i = 0; i < numVoices && ! anyKeyHeld; ++i)
            anyKeyHeld = voices[i].isKeyHeld();

        if (! anyKeyHeld)
        {
            // LFOs and MSEGs with per-voice scope are left out, as the global copies do not stand
            // for them.
            for (std::size_t i = 0; i < globalLfos.size(); ++i)
                if (! parameters.lfos[i].perVoice)
                    globalLfos[i].retriggerFromNote();
            for (std::size_t i = 0; i < globalMsegs.size(); ++i)
                if (parameters.msegs[i].perVoice == 0)
                    globalMsegs[i].noteOn();
        }
        // Sits outside the phrase test, so a note-on restarts the motion even while other keys are
        // down.
        vectorMotion.retrigger();
    }

    const auto ch = channelIndex (event.channel);
    // Compares the event's channel as it came, not clamped, unlike the table index ch.
    const auto forEachActiveVoiceOn = [this] (int channel, auto&& action)
    {
        for (int i = 0; i < numVoices; ++i)
            if (voices[i].isActive() && voices[i].getChannel() == channel)
                action (voices[i]);
    };

    switch (event.type)
    {
        case EngineEventType::modWheel:
            // lastModWheel keeps the latest wheel value whichever channel sent it, beside the
            // value of this channel.
            modWheel[ch] = lastModWheel = unitOfFinite (event.value);
            pushChannelExpression (event.channel);
            return;

        case EngineEventType::channelPressure:
            channelPressure[ch] = unitOfFinite (event.value);
            pushChannelExpression (event.channel);
            return;

        case EngineEventType::polyPressure:
            forEachActiveVoiceOn (event.channel, [&] (SynthVoice& voice)
            {
                if (voice.getNote() == event.note)
                    voice.setPolyPressure (unitOfFinite (event.value));
            });
            return;

        case EngineEventType::pitchBend:
        {
            // Stored before bendSemitonesFor reads the table. With MPE off, a bend of 0.5 and a
            // range of 2 give 1 semitone.
            pitchBend[ch] = bipolar (event.value);
            const float semitones = bendSemitonesFor (event.channel);
            forEachActiveVoiceOn (event.channel, [&] (SynthVoice& voice) { voice.setPitchBend (semitones); });
            return;
        }

        case EngineEventType::mpeTimbre:
            timbre[ch] = unitOfFinite (event.value);
            pushChannelExpression (event.channel);
            return;

        case EngineEventType::sustain:
        {
            // 64 / 127, about 0.504, counts as on and 63 / 127, about 0.496, as off; a NaN counts
            // as off.
            const bool on = conditioned (event.value) >= 0.5f;
            if (event.channel >= 1)
            {
                const bool wasOn = sustain[ch];
                sustain[ch] = on;
                // Just the change from on to off releases notes, so a repeated pedal-up does
                // nothing.
                if (wasOn && ! on)
                    releaseSustainedNotes (event.channel);
            }
            else if (on)
            {
                // A channel below 1 addresses all 16 channels at once.
                sustain.fill (true);
            }
            else
            {
                for (int c = 0; c < 16; ++c)
                    if (sustain[(std::size_t) c])
                    {
                        sustain[(std::size_t) c] = false;
                        releaseSustainedNotes (c + 1);
                    }
            }
            return;
        }

        case EngineEventType::controller:
        {
            const int number = std::clamp (event.controller, 0, 127);
            // Stored even when this number is not the selected one, so choosing it later finds the
            // current value.
            controllers[ch][(std::size_t) number] = unitOfFinite (event.value);
            if (number == parameters.modMidiCcNumber)
                pushChannelExpression (event.channel);
            return;
        }

        case EngineEventType::macro:
            // The event's note field carries the macro index. The value lasts until the next
            // settings apply, which reloads the live macros from the record.
            liveMacroValues[(std::size_t) std::clamp (event.note, 0, 7)] = unitOfFinite (event.value);
            for (int i = 0; i < numVoices; ++i)
                if (voices[i].isActive())
                    applyVoiceExpression (voices[i]);
            return;

        case EngineEventType::mpePressure:
            // No channel table keeps this pressure, so it reaches just the voices sounding now.
            forEachActiveVoiceOn (event.channel, [&] (SynthVoice& voice) { voice.setMpePressure (unitOfFinite (event.value)); });
            return;

        case EngineEventType::mpeMasterBend:
            // Kept even with MPE off, so it counts once MPE is enabled. It adds to the member
            // bend: 0.5 over a range of 48 plus 1 over a range of 2 gives 26 semitones.
            mpeMasterBend = bipolar (event.value);
            if (parameters.mpeEnabled)
                for (int i = 0; i < numVoices; ++i)
                    if (voices[i].isActive())
                        voices[i].setPitchBend (bendSemitonesFor (voices[i].getChannel()));
            return;

        default:
            break;
    }

    if (parameters.voiceMode == 0)
        handlePolyNoteEvent (event);
    else
        handleMonoNoteEvent (event);
}

// The voice must be an element of voices, as its index comes from pointer subtraction. Settings go
// in before the note starts; expression and bend follow, since applyVoiceExpression looks up the
// tables by the voice's own channel.
void SynthEngine::startVoice (SynthVoice& voice, int note, float velocity, int channel) noexcept
{
    // Block work and the active count visit voices through this mask, so a voice without its bit
    // would be skipped. Voice 5 sets the bit worth 32.
    voicesMaybeActive |= std::uint64_t { 1 } << (&voice - voices);
    voice.applySettings (parameters, voiceSettings);
    // Zero is refused as a held generation, so the next settings pass lets the voice compare for
    // itself instead of trusting the shared list of differences.
    voiceRecordGeneration[(std::size_t) (&voice - voices)] = 0; // taken before it plays
    voice.noteOn (note, conditioned (velocity), channel, ++noteStartCounter);
    applyVoiceExpression (voice);
    voice.setPitchBend (bendSemitonesFor (channel));
}

void SynthEngine::handlePolyNoteEvent (const EngineEvent& event) noexcept
{
    switch (event.type)
    {
        case EngineEventType::noteOn:
        {
            // A free voice, else the quietest releasing one, else the oldest;
            // ties go to the lower index.
            const int limit = std::clamp (parameters.voiceCount, 1, numVoices);
            // -1 means none found yet. The limit is at least 1, so when no voice is free, oldest
            // is set and the final choice is a valid index.
            int chosen = -1, quietest = -1, oldest = -1;
            for (int i = 0; i < limit; ++i)
            {
                const auto& v = voices[i];
                if (! v.isActive())
                {
                    chosen = i;
                    break;
                }
                // With four busy voices, of which 1 and 3 are releasing at levels 0.2 and 0.1,
                // voice 3 is taken even if voice 0 is older.
                if (v.isReleasing() && (quietest < 0 || v.getLevel() < voices[quietest].getLevel()))
                    quietest = i;
                if (oldest < 0 || v.getStartOrder() < voices[oldest].getStartOrder())
                    oldest = i;
            }
            if (chosen < 0)
                chosen = quietest >= 0 ? quietest : oldest;

            startVoice (voices[chosen], event.note, event.velocity, event.channel);
            break;
        }

        case EngineEventType::noteOff:
        {
            const bool sustained = sustain[channelIndex (event.channel)];
            // Goes through all voices without stopping at a match, as the same note may sound on
            // several.
            for (int i = 0; i < numVoices; ++i)
            {
                auto& v = voices[i];
                if (! v.isActive() || v.getNote() != event.note || v.getChannel() != event.channel)
                    continue;
                v.setReleaseVelocity (unitOfFinite (event.velocity));
                if (sustained)
                    v.markKeyReleased();
                else
                    v.noteOff();
            }
            break;
        }

        // Unlike a note-off, these stop the voice at once and do not consult the sustain pedal.
        case EngineEventType::noteEnd:
        case EngineEventType::allNotesOff:
            for (int i = 0; i < numVoices; ++i)
                if (event.type == EngineEventType::allNotesOff
                        ? event.channel <= 0 || voices[i].getChannel() == event.channel
                        : voices[i].isActive() && voices[i].getNote() == event.note
                              && voices[i].getChannel() == event.channel)
                    stopVoice (voices[i]);
            // The shared decimation still holds what the stopped voices just
            // played and would let it out within a sample or two, after the
            // declick took its offset: with nothing left sounding it goes
            // with them, as in killAllVoices.
            if (findActiveVoices() == 0)
                resetDecimation();
            break;

        default:
            break;
    }
}

// The key table remembers what is held while voice 0 plays one note, so releasing that note can
// return to an earlier key with its own velocity and channel.
void SynthEngine::handleMonoNoteEvent (const EngineEvent& event) noexcept
{
    auto& voice = voices[0];

    switch (event.type)
    {
        case EngineEventType::noteOn:
        {
            const auto key = (std::size_t) std::clamp (event.note, 0, 127);
            heldKeys[key] = true;
            keyVelocity[key] = unitOfFinite (event.velocity);
            keyChannel[key] = std::clamp (event.channel, 1, 16);
            // The counter rises with each press, so pressing a held key again makes it the latest.
            keyOrder[key] = ++keyOrderCounter;

            // A voice already in its release starts afresh, in Legato mode too; otherwise the
            // running voice changes note.
            if (voice.isActive() && ! voice.isReleasing())
                changeMonoNote ((int) key, event.velocity, event.channel);
            else
                startVoice (voice, (int) key, event.velocity, event.channel);
            break;
        }

        case EngineEventType::noteOff:
        case EngineEventType::noteEnd:
        {
            // The table holds a key for the channel that pressed it: a
            // note-off of that note on another channel is not its release.
            const int key = std::clamp (event.note, 0, 127);
            if (keyChannel[(std::size_t) key] == std::clamp (event.channel, 1, 16))
                heldKeys[(std::size_t) key] = false;
            if (! voice.isActive() || voice.getNote() != key || voice.getChannel() != event.channel)
                break; // only the key table changes

            voice.setReleaseVelocity (unitOfFinite (event.velocity));
            // The released key has left the table by now. With 60, 64 and 67 pressed in that
            // order, releasing 67 returns to 64. A held key goes before the pedal, which matters
            // when none is left.
            const int last = findLastHeldKey();
            if (last >= 0)
                changeMonoNote (last, keyVelocity[(std::size_t) last], keyChannel[(std::size_t) last]);
            else if (event.type == EngineEventType::noteEnd)
                stopMonoVoice();
            else if (sustain[channelIndex (event.channel)])
                voice.markKeyReleased();
            else
                voice.noteOff();
            break;
        }

        case EngineEventType::allNotesOff:
        {
            // Only the keys of the event's channel go: the others are still
            // down, and the one of them pressed last sounds once the voice
            // stops, as after its own note-off.
            const bool voiceStops = event.channel <= 0 || event.channel == voice.getChannel();
            // Read before the stop, which ends the voice, so that a silent voice is not woken by a
            // key still held.
            const bool wasActive = voice.isActive();
            if (event.channel <= 0)
                clearKeyTables();
            else
                for (std::size_t k = 0; k < heldKeys.size(); ++k)
                    if (keyChannel[k] == event.channel)
                        heldKeys[k] = false;
            if (voiceStops)
            {
                stopMonoVoice();
                // After a clear of all channels the table is empty, the search gives -1 and
                // nothing starts.
                if (const int last = findLastHeldKey(); last >= 0 && wasActive)
                    startVoice (voice, last, keyVelocity[(std::size_t) last], keyChannel[(std::size_t) last]);
            }
            break;
        }

        default:
            break;
    }
}

void SynthEngine::stopMonoVoice() noexcept
{
    stopVoice (voices[0]);
    resetDecimation(); // as above: the lone voice's sum goes with it
}

// Moves the sounding voice to another key; the mode decides whether its envelopes and modulators
// restart.
void SynthEngine::changeMonoNote (int key, float velocity, int channel) noexcept
{
    bool restartEnvelopes = true, restartModulators = true;
    // Legato mode restarts neither and ignores retriggerMode, which counts in Mono.
    if (parameters.voiceMode == 2)
    {
        restartEnvelopes = restartModulators = false;
    }
    else
    {
        switch (parameters.retriggerMode)
        {
            case 1:  restartModulators = false; break;                  // Envelope
            case 2:  restartEnvelopes = restartModulators = false; break; // Legato
            default: break;                                             // Full
        }
    }

    auto& voice = voices[0];
    voicesMaybeActive |= 1;
    voice.applySettings (parameters, voiceSettings);
    voiceRecordGeneration[0] = 0; // taken before it plays
    voice.legatoNoteOn (key, conditioned (velocity), channel, ++noteStartCounter, parameters.glideSeconds,
                        restartEnvelopes, restartModulators);
    applyVoiceExpression (voice);
    voice.setPitchBend (bendSemitonesFor (std::clamp (channel, 1, 16)));
}

// Returns -1 when no key is held. Orders of released keys stay in the table but are passed over:
// held keys 60, 64 and 67 with orders 1, 3 and 2 give 64.
int SynthEngine::findLastHeldKey() const noexcept
{
    int last = -1;
    for (int key = 0; key < 128; ++key)
        if (heldKeys[(std::size_t) key] && (last < 0 || keyOrder[(std::size_t) key] > keyOrder[(std::size_t) last]))
            last = key;
    return last;
}

// Called on pedal-up: voices whose key is still down play on, the rest of the channel goes into
// release.
void SynthEngine::releaseSustainedNotes (int channel) noexcept
{
    for (int i = 0; i < numVoices; ++i)
        if (voices[i].isActive() && voices[i].getChannel() == channel && ! voices[i].isKeyHeld())
            voices[i].noteOff();
}

// The caller updates its table first, as applyVoiceExpression reads the whole set of channel
// values afresh.
void SynthEngine::pushChannelExpression (int channel) noexcept
{
    for (int i = 0; i < numVoices; ++i)
        if (voices[i].isActive() && voices[i].getChannel() == channel)
            applyVoiceExpression (voices[i]);
}
} // namespace kvane
