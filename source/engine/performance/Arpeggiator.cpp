/*
 * Turns played keys into a stepped single line of notes, or passes them on directly or as chords
 * when nothing steps. While stepping, handleEvent only records keys in a table of 128 notes;
 * processSample, called once per sample, builds a pool of playable notes from it and starts,
 * repeats and ends steps, writing events to the caller's list. Steps are timed by sample
 * countdowns when running free and by the host's beat position when synced. The settings and
 * transport calls have no event list, so they raise resetPending, and the next handled event or
 * sample sends the silencing first.
 */
#include "engine/performance/Arpeggiator.h"

#include "engine/performance/NoteGate.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
namespace
{
constexpr int numChannels = 16;

// The NaN test comes first because std::clamp would hand a NaN straight through: each of its
// comparisons is false.
float clampedOr (float value, float low, float high, float fallback) noexcept
{
    return std::isnan (value) ? fallback : std::clamp (value, low, high);
}

// Keeps channel - 1 a valid index into the 16 sustain pedals.
int clampChannel (int channel) noexcept
{
    return std::clamp (channel, 1, numChannels);
}
} // namespace

//==============================================================================
void Arpeggiator::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate >= 1.0 ? newSampleRate : 1.0; // NaN -> 1
    // The cap of 2^30 is applied in 64 bits, so the cast to 32 bits cannot overflow.
    minimumGate = static_cast<std::int32_t> (std::min<std::int64_t> (NoteGate::gateSamplesAt (newSampleRate), 1 << 30));
    // Only here does the random sequence start over; reset alone lets it run on.
    randomSeed = initialSeed;
    reset();
}

void Arpeggiator::clearHeldKeys() noexcept
{
    keyStates.fill (HeldKey {});
}

// Sends no events, not even a note-off for a step that sounds: the flag is simply dropped, so
// silencing the voices is up to the caller. Settings and tempo stay, but beatsPerSample is 0 until
// the next setTempo.
void Arpeggiator::reset() noexcept
{
    clearHeldKeys();
    pressCounter = 0;
    sustainDown.fill (false);
    poolSize = 0;
    poolDirty = true;
    noteIndex = 0;
    ascending = true;
    seqPosition = 0;
    freeStepCounter = 0;
    stepCountdown = gateCountdown = ratchetCountdown = ratchetsLeft = 0;
    ratchetInterval = 1;
    sounding = false;
    soundingFor = 0;
    soundingNote = 60;
    soundingChannel = 1;
    stepNote = 60;
    stepChannel = 1;
    stepVelocity = 1.0f;
    gateLength = 1;
    resetPending = false;
    transportKnown = false;
    transportPlaying = false;
    beatPosition = 0.0;
    beatsPerSample = 0.0;
    lastStepIndex = noStep;
}

void Arpeggiator::setSettings (const ArpeggiatorSettings& s) noexcept
{
    // The old values must be read before settings is overwritten, as the comparisons below decide
    // what restarts.
    const bool wasStepping = isStepping();
    const bool hadChords = settings.chordEnabled;
    const auto oldSeqRate = settings.seqRate;
    const auto oldArpRate = settings.arpRate;
    const auto oldSeqLength = settings.seqLength;

    const ArpeggiatorSettings defaults;
    settings = s;
    settings.arpOctaves = std::clamp (s.arpOctaves, 1, 4);
    settings.arpGate = clampedOr (s.arpGate, 0.05f, 1.0f, defaults.arpGate);
    settings.arpSwing = clampedOr (s.arpSwing, 0.0f, 0.75f, defaults.arpSwing);
    settings.chordTranspose = std::clamp (s.chordTranspose, -24, 24);
    for (auto& interval : settings.chordIntervals)
        interval = std::clamp (interval, -24, 24);
    // At least 1, because startStep takes remainders by this length.
    settings.seqLength = std::clamp (s.seqLength, 1, 32);
    const SequencerStep defaultStep;
    for (auto& step : settings.seqSteps)
    {
        step.pitch = std::clamp (step.pitch, -24, 24);
        step.velocity = clampedOr (step.velocity, 0.0f, 1.0f, defaultStep.velocity);
        step.gate = clampedOr (step.gate, 0.05f, 1.0f, defaultStep.gate);
        step.probability = clampedOr (step.probability, 0.0f, 1.0f, defaultStep.probability);
        step.ratchet = std::clamp (step.ratchet, 1, 4);
        step.mod = clampedOr (step.mod, 0.0f, 1.0f, defaultStep.mod);
    }

    // Switching a feature on or off starts from silence.
    if (isStepping() != wasStepping || settings.chordEnabled != hadChords)
        startAfresh();

    // Octaves, mode and chord all shape the pool, so any change of settings makes it stale.
    poolDirty = true;

    // Both lengths compared are already clamped: a length of 40 sent twice is 32 against 32 and
    // does not restart the grid.
    if (settings.seqRate != oldSeqRate || settings.arpRate != oldArpRate || settings.seqLength != oldSeqLength)
    {
        // Free-running steps start again at the next sample through the countdown, synced ones
        // through the forgotten index. A note that sounds keeps its gate until then.
        stepCountdown = 0;
        lastStepIndex = noStep;
    }
}

void Arpeggiator::startAfresh() noexcept
{
    // Notes meant to go on (the on-screen latch's) are played again by the
    // caller, which watches the count.
    ++freshStarts;
    // The sounding flag is left set on purpose, so that sendPendingReset still knows which note to
    // release.
    resetPending = true;
    stepCountdown = gateCountdown = ratchetCountdown = ratchetsLeft = 0;
    noteIndex = 0;
    ascending = true;
    seqPosition = 0;
    freeStepCounter = 0;
    clearHeldKeys();
}

//==============================================================================
void Arpeggiator::setTempo (double bpm) noexcept
{
    // A NaN keeps the previous tempo. At 120 bpm and 48 kHz a sample is 120 / 2880000 beats, so a
    // quarter note takes 24000 samples.
    tempoBpm = std::isnan (bpm) ? tempoBpm : std::clamp (bpm, 20.0, 400.0);
    beatsPerSample = tempoBpm / (sampleRate * 60.0);
}

// beatPosition has been moved on by processSample since the last call, so comparing it with the
// host's position measures drift, not elapsed time. The test is written as "not within 0.35 beats"
// so that a NaN position also counts as a jump.
void Arpeggiator::setTransport (double bpm, double position, bool playing) noexcept
{
    setTempo (bpm);

    // A start, a stop or a jump restarts the step grid from the host position.
    if (! transportKnown || playing != transportPlaying || ! (std::abs (position - beatPosition) <= 0.35))
    {
        lastStepIndex = noStep;
        stepCountdown = gateCountdown = ratchetCountdown = ratchetsLeft = 0;
        // There is no event list here to release the note into, so the release waits for
        // sendPendingReset.
        if (sounding)
            resetPending = true;
    }

    beatPosition = std::isfinite (position) ? position : 0.0;
    transportKnown = true;
    transportPlaying = playing;
}

void Arpeggiator::clearTransport() noexcept
{
    // Stepping goes on free-running from the next sample; the held keys and
    // the note that sounds stay as they are.
    if (transportKnown && transportPlaying)
    {
        stepCountdown = 0;
        lastStepIndex = noStep;
    }
    transportKnown = false;
    transportPlaying = false;
}

//==============================================================================
void Arpeggiator::releaseSustainedKeys (int channel) noexcept
{
    for (auto& key : keyStates)
    {
        if (key.active && ! key.held && key.channel == channel)
        {
            key.active = false;
            poolDirty = true;
        }
    }
}

void Arpeggiator::handleEvent (const EngineEvent& event, EngineEventList& out) noexcept
{
    using namespace EngineEventType;
    // Relies on the numeric order of the event types: whatever lies outside noteOn to noteEnd is
    // dropped, not forwarded.
    if (event.type < noteOn || event.type > noteEnd)
        return;

    // The silencing a switch owes goes out before the sample's events: a note
    // arriving on that very sample is meant for the new set-up, and the all
    // notes off after it would cut it at once.
    sendPendingReset (out);

    switch (event.type)
    {
        case noteOn:
        case noteOff:
        case noteEnd:
        {
            const bool on = event.type == noteOn;
            if (isStepping())
            {
                // One entry per note number, whatever the channel: a press of the same note on
                // another channel takes the entry over.
                auto& key = keyStates[(std::size_t) std::clamp (event.note, 0, 127)];
                const int channel = clampChannel (event.channel);
                if (on)
                {
                    key.active = key.held = true;
                    key.velocity = clampedOr (event.velocity, 0.0f, 1.0f, 0.0f);
                    key.channel = channel;
                    // The press count only rises, which gives the Order mode its sequence and the
                    // sequencer its newest key.
                    key.pressOrder = ++pressCounter;
                }
                else if (key.channel == channel) // another channel's note-off is not this key's
                {
                    key.held = false;
                    // With the pedal down a released key stays active and keeps playing until
                    // releaseSustainedKeys; noteEnd ignores the pedal.
                    if (event.type == noteEnd || ! sustainDown[(std::size_t) channel - 1])
                        key.active = false;
                }
                poolDirty = true;
                // An ended note takes the step sounding on its channel with it,
                // and when no key of that channel is left, the releasing steps.
                if (event.type == noteEnd)
                {
                    if (sounding && soundingChannel == channel)
                    {
                        out.add (makeEngineEvent (noteEnd, soundingNote, soundingChannel, 0.0f, 0.0f));
                        sounding = false;
                        gateCountdown = 0;
                    }
                    // Tested after the key above was updated, so the ended key no longer counts as
                    // active.
                    if (std::none_of (keyStates.begin(), keyStates.end(),
                                      [channel] (const HeldKey& k) { return k.active && k.channel == channel; }))
                        out.add (makeEngineEvent (allNotesOff, 0, channel, 0.0f, 0.0f));
                }
                // The played note itself is not forwarded; it is heard only through the steps.
                return;
            }

            if (settings.chordEnabled)
            {
                // Every interval gets its own copy with the same velocity and channel. Key 60 with
                // transpose 12 and interval 7 gives 79. Pitches that meet, for instance at the 127
                // limit, are sent more than once.
                for (const auto interval : settings.chordIntervals)
                {
                    auto copy = event;
                    copy.note = std::clamp (settings.chordTranspose + event.note + interval, 0, 127);
                    out.add (copy);
                }
                return;
            }

            out.add (event);
            return;
        }

        case allNotesOff:
            // On one channel only that channel's keys and its sounding step
            // go; the other channels' keys still play.
            if (event.channel <= 0)
                clearHeldKeys();
            else
                for (auto& key : keyStates)
                    if (key.channel == event.channel)
                        key = HeldKey {};
            poolDirty = true;
            if (event.channel <= 0 || soundingChannel == event.channel)
            {
                // The step's note-off goes out ahead of the all notes off that follows.
                releaseSoundingNote (out);
                stepCountdown = 0;
                ratchetsLeft = 0;
            }
            out.add (event);
            return;

        case sustain:
        {
            const bool down = event.value >= 0.5f;
            if (event.channel >= 1)
            {
                const int c = std::min (event.channel, numChannels);
                auto& pedal = sustainDown[(std::size_t) c - 1];
                // Keys are released only on the change from down to up, so repeated pedal-up
                // messages do nothing.
                if (pedal && ! down)
                    releaseSustainedKeys (c);
                pedal = down;
            }
            else
            {
                for (int c = 1; c <= numChannels; ++c)
                {
                    auto& pedal = sustainDown[(std::size_t) c - 1];
                    if (pedal && ! down)
                        releaseSustainedKeys (c);
                    pedal = down;
                }
            }

            // While the held-key table sustains, the voices must not.
            if (isStepping())
            {
                auto forwarded = event;
                forwarded.value = 0.0f;
                out.add (forwarded);
            }
            else
            {
                out.add (event);
            }
            return;
        }

        default: out.add (event); return;
    }
}

//==============================================================================
void Arpeggiator::rebuildPool() noexcept
{
    poolSize = 0;
    const int octaves = settings.arpEnabled ? settings.arpOctaves : 1;

    // Entries beyond maxPoolSize are dropped, and notes above 127 pile up on 127.
    const auto add = [this] (int note, const HeldKey& key, std::uint64_t orderKey) {
        if (poolSize < maxPoolSize)
            pool[(std::size_t) poolSize++] = { std::clamp (note, 0, 127), key.velocity, key.channel, orderKey };
    };

    for (int k = 0; k < 128; ++k)
    {
        const auto& key = keyStates[(std::size_t) k];
        if (! key.active)
            continue;

        if (settings.chordEnabled)
        {
            // The order key packs press and interval together: press 3, interval 2 gives 26, and
            // 26 / 8 and 26 % 8 give them back. Octaves of one note share the key and are told
            // apart by pitch.
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < octaves; ++j)
                    add (settings.chordIntervals[(std::size_t) i] + settings.chordTranspose + k + 12 * j, key,
                         key.pressOrder * 8 + (std::uint64_t) i);
        }
        else
        {
            for (int j = 0; j < octaves; ++j)
                add (k + 12 * j, key, key.pressOrder);
        }
    }

    // Entries that tie on the sort keys come from one key (and one interval),
    // so these orders equal the stable ones without a sort that allocates.
    auto* first = pool.data();
    auto* last = first + poolSize;
    if (settings.arpEnabled)
    {
        switch (settings.arpMode)
        {
            // Down uses the rising order too, as choosePoolEntry reads it from the top.
            case up:
            case down:
            case upDown:
                std::sort (first, last, [] (const PoolEntry& a, const PoolEntry& b) {
                    return a.note != b.note ? a.note < b.note : a.orderKey < b.orderKey;
                });
                break;
            case order:
                std::sort (first, last, [] (const PoolEntry& a, const PoolEntry& b) {
                    return a.orderKey != b.orderKey ? a.orderKey < b.orderKey : a.note < b.note;
                });
                break;
            default: break; // Random keeps the key order
        }
    }

    // The pool may have shrunk: index 5 in a pool of 3 becomes 2.
    noteIndex = poolSize > 0 ? std::clamp (noteIndex, 0, poolSize - 1) : 0;
    poolDirty = false;
}

float Arpeggiator::nextRandom() noexcept
{
    randomSeed = randomSeed * 1664525u + 1013904223u;
    // The remaining 24 bits fit a float exactly, so the result runs from 0 to just below 1 and
    // never rounds up to 1.
    return static_cast<float> ((randomSeed >> 8) * (1.0 / 16777216.0));
}

// Returns the entry to play now, or -1 for an empty pool, and moves noteIndex on for the next
// call, so it must run once per step.
int Arpeggiator::choosePoolEntry() noexcept
{
    const int n = poolSize;
    if (n == 0)
        return -1;

    if (! settings.arpEnabled)
    {
        // The sequencer alone plays the newest key, and of a chord its first interval.
        int best = 0;
        for (int i = 1; i < n; ++i)
        {
            const auto& a = pool[(std::size_t) i];
            const auto& b = pool[(std::size_t) best];
            // Dividing by 8 recovers the press count. Presses 3 and 4 with chords give keys 24 to
            // 27 and 32 to 35, and 32 wins: the newest press, first interval.
            const auto pressA = settings.chordEnabled ? a.orderKey / 8 : a.orderKey;
            const auto pressB = settings.chordEnabled ? b.orderKey / 8 : b.orderKey;
            if (pressA > pressB || (pressA == pressB && settings.chordEnabled && a.orderKey % 8 < b.orderKey % 8))
                best = i;
        }
        return best;
    }

    switch (settings.arpMode)
    {
        case down:
        {
            // noteIndex counts the steps of the current descent, so a fresh
            // start (index 0) plays the top entry.
            const int result = n - 1 - noteIndex % n;
            // A pool of 3 plays 2, 1, 0 and then 2 again.
            noteIndex = (noteIndex + 1) % n;
            return result;
        }
        case upDown:
        {
            if (n == 1)
                return 0;
            // The turning points are not repeated: a pool of 4 plays 0, 1, 2, 3, 2, 1, 0, 1.
            const int result = std::clamp (noteIndex, 0, n - 1);
            if (ascending)
            {
                if (++noteIndex >= n - 1)
                {
                    noteIndex = n - 1;
                    ascending = false;
                }
            }
            else
            {
                const int old = noteIndex--;
                if (old < 2)
                {
                    noteIndex = 0;
                    ascending = true;
                }
            }
            return result;
        }
        case random:
            return static_cast<int> (nextRandom() * static_cast<float> (n)) % n;
        default: // Up, Order
        {
            const int result = std::clamp (noteIndex, 0, n - 1);
            noteIndex = (result + 1) % n;
            return result;
        }
    }
}

//==============================================================================
double Arpeggiator::rateQuarterNotes (int index) noexcept
{
    constexpr double lengths[] { 1.0, 0.5, 0.25, 0.125, 1.0 / 3.0, 1.0 / 6.0 };
    // Lengths are in quarter notes. The rate settings are not clamped when stored, so an unknown
    // index lands here and becomes a sixteenth.
    return index >= 0 && index < 6 ? lengths[index] : 0.25;
}

double Arpeggiator::currentRateQuarterNotes() const noexcept
{
    // With both features on, the sequencer's rate wins, while the swing still comes from the
    // arpeggiator.
    return rateQuarterNotes (settings.seqEnabled ? settings.seqRate : settings.arpRate);
}

float Arpeggiator::currentSwing() const noexcept
{
    return settings.arpEnabled ? settings.arpSwing : 0.0f;
}

std::int32_t Arpeggiator::stepLengthSamples (std::uint64_t stepNumber) const noexcept
{
    const double swing = currentSwing();
    // Even steps grow by as much as odd ones shrink, so a pair keeps its length. At 120 bpm and 48
    // kHz a sixteenth is 6000 samples; swing 0.5 makes it 7500 and then 4500.
    const double factor = (stepNumber & 1u) == 0 ? 1.0 + swing / 2.0 : 1.0 - swing / 2.0;
    const double length = std::round (currentRateQuarterNotes() * sampleRate * 60.0 / tempoBpm * factor);
    return length < 2.0 ? 1 : static_cast<std::int32_t> (std::min (length, 2147483647.0));
}

// Does nothing but clear the gate when no note sounds, so callers need not check first.
void Arpeggiator::releaseSoundingNote (EngineEventList& out) noexcept
{
    if (sounding)
        out.add (makeEngineEvent (EngineEventType::noteOff, soundingNote, soundingChannel, 0.0f, 0.0f));
    sounding = false;
    gateCountdown = 0;
}

void Arpeggiator::startNote (EngineEventList& out) noexcept
{
    releaseSoundingNote (out);
    out.add (makeEngineEvent (EngineEventType::noteOn, stepNote, stepChannel, stepVelocity, 0.0f));
    // Counts the note just started: three ratchets leave 2 after the first note, and the countdown
    // below is armed only while some remain.
    --ratchetsLeft;
    soundingNote = stepNote;
    soundingChannel = stepChannel;
    gateCountdown = gateLength;
    sounding = true;
    soundingFor = 0;
    ratchetCountdown = ratchetsLeft > 0 ? ratchetInterval : 0;
}

void Arpeggiator::startStep (bool synced, std::int64_t stepIndex, EngineEventList& out) noexcept
{
    rebuildPoolIfDirty();
    if (poolSize == 0)
        return;

    // Only free-running steps advance the counter whose parity sets the swing. A synced step uses
    // the length just for its gate and ratchets, since its successor comes from the beat position.
    const std::int32_t length = synced ? stepLengthSamples (static_cast<std::uint64_t> (stepIndex))
                                       : stepLengthSamples (freeStepCounter++);
    stepCountdown = length;

    // Chosen before the probability is drawn, so a skipped step still moves the pattern on.
    const int chosen = choosePoolEntry();
    if (chosen < 0)
        return;
    const auto& entry = pool[(std::size_t) chosen];

    StepValues step;
    if (settings.seqEnabled)
    {
        const int m = std::clamp (settings.seqLength, 1, 32);
        int number = 0;
        if (synced)
        {
            // The second remainder handles positions before beat 0: step -1 of 16 gives -1, then
            // 15.
            number = static_cast<int> (((stepIndex % m) + m) % m);
            // Kept in step with the host, so free running carries on from here if the transport
            // goes away.
            seqPosition = (number + 1) % m;
        }
        else
        {
            // The length may have been shortened: position 20 with 16 steps becomes 4.
            number = seqPosition % m;
            seqPosition = number + 1 >= m ? 0 : number + 1;
        }

        const auto& s = settings.seqSteps[(std::size_t) number];
        step = { s.pitch, s.velocity, s.gate, s.probability, s.ratchet };
        // Macro 8 follows every step, whether its note then plays or not.
        out.add (makeEngineEvent (EngineEventType::macro, 7, entry.channel, 0.0f, s.mod));
    }

    // The draw stays below 1, so probability 1 never skips. A skipped step is a rest: it ends the
    // previous note, and its countdown is already set.
    if (nextRandom() > step.probability)
    {
        releaseSoundingNote (out);
        ratchetsLeft = 0;
        return;
    }

    stepNote = std::clamp (step.pitch + entry.note, 0, 127);
    stepChannel = entry.channel;
    stepVelocity = std::clamp (step.velocity * entry.velocity, 0.0f, 1.0f);

    const int ratchets = settings.seqEnabled ? std::clamp (step.ratchet, 1, 4) : 1;
    // 6000 samples in 4 ratchets give 1500 each; the lower bound covers a step shorter than its
    // ratchet count.
    ratchetInterval = std::max (1, length / ratchets);

    const float arpGate = settings.arpEnabled ? settings.arpGate : 1.0f;
    // With both features on the gates multiply: 0.5 and 0.5 sound a quarter of the interval. The
    // arpeggiator alone sounds at most 0.8 of it.
    const float stepGate = settings.seqEnabled ? step.gate : 0.8f;
    // However short the gate, a note sounds for the minimum gate, as a host
    // note does, unless the step's next note comes first: a shorter gate
    // never makes a quieter note, and the one line of notes never overlaps.
    const auto gate = static_cast<std::int32_t> (static_cast<float> (ratchetInterval) * arpGate * stepGate);
    // The interval is at least 1, so the clamp's bounds are in order. A minimum gate longer than
    // the interval is cut to the interval.
    gateLength = std::clamp (std::max (gate, minimumGate), 1, ratchetInterval);

    ratchetsLeft = ratchets;
    startNote (out);
}

void Arpeggiator::sendPendingReset (EngineEventList& out) noexcept
{
    if (! resetPending)
        return;
    releaseSoundingNote (out);
    // Channel 0 addresses all channels. The pedals are lifted for the voices only; sustainDown is
    // not changed.
    out.add (makeEngineEvent (EngineEventType::allNotesOff, 0, 0, 0.0f, 0.0f));
    for (int c = 1; c <= numChannels; ++c)
        out.add (makeEngineEvent (EngineEventType::sustain, 0, c, 0.0f, 0.0f));
    resetPending = false;
}

void Arpeggiator::processSample (EngineEventList& out) noexcept
{
    // Ahead of the isStepping test, or switching the feature off would leave its last note
    // sounding.
    sendPendingReset (out);

    if (! isStepping())
        return;

    rebuildPoolIfDirty();
    const bool synced = isSynced();

    if (sounding && soundingFor < minimumGate)
        ++soundingFor;

    if (poolSize == 0)
    {
        // Letting go of the keys ends the note, though not before it has
        // sounded the minimum gate: keys let go just after a step began leave
        // a note as loud and as long as any short one.
        if (sounding && (--gateCountdown <= 0 || soundingFor >= minimumGate))
            releaseSoundingNote (out);
        // A free-running step then starts on the very sample a key arrives.
        stepCountdown = 0;
        ratchetsLeft = 0;
        // The position keeps moving without keys, so the next setTransport sees no jump.
        // lastStepIndex does not move: a key pressed after the grid has passed on starts a step at
        // once, one within the same step waits for the next.
        if (synced)
            beatPosition += beatsPerSample;
        return;
    }

    // The gate is checked before ratchets and steps, so a full-length note is released just before
    // its successor starts on the same sample.
    if (gateCountdown > 0 && --gateCountdown == 0)
        releaseSoundingNote (out);

    if (ratchetCountdown > 0 && --ratchetCountdown == 0 && ratchetsLeft > 0)
        startNote (out);

    if (! synced)
    {
        if (stepCountdown < 1)
            startStep (false, 0, out);
        // The starting sample counts as the first of the step: a length of 6000 starts the next
        // step exactly 6000 samples later.
        if (stepCountdown >= 1)
            --stepCountdown;
        return;
    }

    // Synced: the step under the transport position, pairs of steps sharing
    // the swing.
    const double c = currentRateQuarterNotes();
    const double s = currentSwing();
    // With c = 0.25 and s = 0.5, position 1.4 lies in pair 2, which begins at beat 1.0. The
    // remaining 0.4 is past the first step's 0.3125, so the index is 5. Rounding down rather than
    // towards zero keeps positions before beat 0 right.
    const double pair = std::floor (beatPosition / (2.0 * c));
    const auto index = static_cast<std::int64_t> (2.0 * pair) + (beatPosition - 2.0 * pair * c >= (1.0 + s / 2.0) * c ? 1 : 0);
    if (index != lastStepIndex)
    {
        startStep (true, index, out);
        // Noted even when the step stayed silent, so each step gets one draw and not one per
        // sample.
        lastStepIndex = index;
    }

    beatPosition += beatsPerSample;
}
} // namespace kvane
