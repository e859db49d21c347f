// The voice's modulation on every internal sample: the per-voice LFOs,
// envelopes 2-4 and MSEGs, the FM index smoother, the source values and the
// voice's pass through the modulation matrix.

#include "engine/voice/SynthVoice.h"

#include "dsp/SampleSanitise.h"

#include <algorithm>
#include <array>

namespace kvane
{
namespace
{
// The voice's sources as indices into ModSourceValues, named after ModSource.
enum SourceIndex : std::size_t
{
    lfo1 = ModSourceValues::indexOf (ModSource::Lfo1),
    lfo2 = ModSourceValues::indexOf (ModSource::Lfo2),
    env2 = ModSourceValues::indexOf (ModSource::Env2),
    env3 = ModSourceValues::indexOf (ModSource::Env3),
    velocitySource = ModSourceValues::indexOf (ModSource::Velocity),
    modWheelSource = ModSourceValues::indexOf (ModSource::ModWheel),
    aftertouch = ModSourceValues::indexOf (ModSource::Aftertouch),
    macro1 = ModSourceValues::indexOf (ModSource::Macro1),
    mseg1 = ModSourceValues::indexOf (ModSource::Mseg1),
    mseg2 = ModSourceValues::indexOf (ModSource::Mseg2),
    ampEnv = ModSourceValues::indexOf (ModSource::AmpEnv),
    keyTrack = ModSourceValues::indexOf (ModSource::KeyTrack),
    noteRandomSource = ModSourceValues::indexOf (ModSource::NoteRandom),
    gate = ModSourceValues::indexOf (ModSource::Gate),
    pitchBendSource = ModSourceValues::indexOf (ModSource::PitchBend),
    channelPressureSource = ModSourceValues::indexOf (ModSource::ChannelPressure),
    polyPressureSource = ModSourceValues::indexOf (ModSource::PolyPressure),
    vectorMotionX = ModSourceValues::indexOf (ModSource::VectorMotionX),
    vectorMotionY = ModSourceValues::indexOf (ModSource::VectorMotionY),
    mpeTimbre = ModSourceValues::indexOf (ModSource::MpeTimbre),
    lfo3 = ModSourceValues::indexOf (ModSource::Lfo3),
    lfo4 = ModSourceValues::indexOf (ModSource::Lfo4),
    env4 = ModSourceValues::indexOf (ModSource::Env4),
    releaseVelocitySource = ModSourceValues::indexOf (ModSource::ReleaseVelocity),
    midiCcSource = ModSourceValues::indexOf (ModSource::MidiCc),
    mpePressureSource = ModSourceValues::indexOf (ModSource::MpePressure)
};

bool modulationShortcuts = true;
} // namespace

void SynthVoice::setModulationShortcuts (bool on) noexcept { modulationShortcuts = on; }

void SynthVoice::evaluateModulation() noexcept
{
    const auto& s = settings;

    // The per-voice modulators advance on every sample, read or not; a value
    // only the matrix or the telemetry reads is not worked out when neither
    // looks (the FM index source is read whenever it is chosen).
    const bool routes = matrix.hasActiveRoutes();
    const bool sourcesRead = routes || publishTelemetry;
    const int chosen = s.fmModSource;
    const bool fmReadsModulator = chosen >= 1 && chosen <= 7;

    // While nothing reads the per-voice LFOs, envelopes 2-4 and MSEGs, their
    // steps are only counted; they are taken in one go when a value is read
    // or the block ends, which leaves the same state as stepping each sample.
    if (modulationShortcuts && ! sourcesRead && ! fmReadsModulator)
    {
        ++modulatorBacklog;
        if (chosen != 0 || fmIndexModulation != 0.0f)
        {
            float fmSource = 0.0f;
            if (chosen >= 8 && chosen <= 15)
                fmSource = macros[(std::size_t) chosen - 8];
            else if (chosen == 16)
                fmSource = velocity;
            fmIndexModulation = flushToZero (fmIndexModulation + (fmSource * s.fmModDepth - fmIndexModulation) * fmIndexCoefficient);
        }
        if (! modulationIsZero)
        {
            modulation = {};
            modulationIsZero = true;
        }
        return;
    }
    settleModulators();

    std::array<float, 4> lfo {};
    for (std::size_t i = 0; i < 4; ++i)
    {
        if (! s.lfoPerVoice[i])
            lfo[i] = globalModulatorValues[i];
        else if (sourcesRead || chosen == static_cast<int> (i) + 1)
            lfo[i] = lfos[i].getNextValue();
        else
            lfos[i].advance();
    }
    std::array<float, 3> env;
    for (std::size_t e = 0; e < 3; ++e)
    {
        const float depth = s.envelopeVelocity[e];
        env[e] = envelopes[e + 1].getNextValue() * (depth * velocity + 1.0f - depth);
    }
    float mseg1Value = globalModulatorValues[4], mseg2Value = globalModulatorValues[5];
    if (s.msegPerVoice[0])
    {
        if (sourcesRead)
            mseg1Value = msegs[0].getNextValue();
        else
            msegs[0].advance();
    }
    if (s.msegPerVoice[1])
    {
        if (sourcesRead)
            mseg2Value = msegs[1].getNextValue();
        else
            msegs[1].advance();
    }

    // The FM index modulation: one chosen source, smoothed over 15 ms.
    if (chosen != 0 || fmIndexModulation != 0.0f)
    {
        float fmSource = 0.0f;
        if (chosen >= 1 && chosen <= 4)
            fmSource = lfo[(std::size_t) chosen - 1];
        else if (chosen >= 5 && chosen <= 7)
            fmSource = env[(std::size_t) chosen - 5];
        else if (chosen >= 8 && chosen <= 15)
            fmSource = macros[(std::size_t) chosen - 8];
        else if (chosen == 16)
            fmSource = velocity;
        fmIndexModulation = flushToZero (fmIndexModulation + (fmSource * s.fmModDepth - fmIndexModulation) * fmIndexCoefficient);
    }

    if (! sourcesRead)
    {
        if (! modulationIsZero)
        {
            modulation = {};
            modulationIsZero = true;
        }
        return;
    }

    auto& v = sourceValues.values;
    v[lfo1] = lfo[0];
    v[lfo2] = lfo[1];
    v[lfo3] = lfo[2];
    v[lfo4] = lfo[3];
    v[env2] = env[0];
    v[env3] = env[1];
    v[env4] = env[2];
    v[mseg1] = mseg1Value;
    v[mseg2] = mseg2Value;
    v[ampEnv] = envelopes[0].getLevel();
    // The glide moves the note within a block.
    if (! (currentNote == keyTrackNote) || ! modulationShortcuts)
    {
        v[keyTrack] = std::clamp (static_cast<float> ((currentNote - 60.0) / 60.0), -1.0f, 1.0f);
        keyTrackNote = currentNote;
    }
    // The vector motion offset comes with every host sample.
    v[vectorMotionX] = std::clamp (2.0f * motionOffset[0], -1.0f, 1.0f);
    v[vectorMotionY] = std::clamp (2.0f * motionOffset[1], -1.0f, 1.0f);

    // The rest change only between blocks (note events, controllers,
    // settings): written once for each block that reads them.
    if (steadySourcesStale || ! modulationShortcuts)
    {
        v[velocitySource] = velocity;
        v[modWheelSource] = modWheel;
        v[aftertouch] = std::max (polyPressure, channelPressure);
        for (std::size_t m = 0; m < 8; ++m)
            v[macro1 + m] = macros[m];
        v[noteRandomSource] = std::clamp (2.0f * noteRandom, -1.0f, 1.0f);
        v[gate] = keyHeld ? 1.0f : 0.0f;
        const float bendRange = s.mpeEnabled ? s.mpeMemberBendRange : s.pitchBendRange;
        v[pitchBendSource] = std::clamp (pitchBend / std::max (bendRange, 1.0f), -1.0f, 1.0f);
        v[channelPressureSource] = channelPressure;
        v[polyPressureSource] = polyPressure;
        v[mpeTimbre] = timbre;
        v[releaseVelocitySource] = releaseVelocity;
        v[midiCcSource] = midiCc;
        v[mpePressureSource] = mpePressure;
        steadySourcesStale = false;
    }

    if (publishTelemetry)
        telemetry.sourceValues = sourceValues;

    if (routes)
    {
        matrix.processVoice (sourceValues, modulation);
        modulationIsZero = false;
    }
    else if (! modulationIsZero)
    {
        modulation = {};
        modulationIsZero = true;
    }
}

void SynthVoice::settleModulators() noexcept
{
    const int steps = modulatorBacklog;
    if (steps == 0)
        return;
    modulatorBacklog = 0;

    const auto& s = settings;
    std::array<Lfo*, 4> perVoice {};
    int count = 0;
    for (std::size_t i = 0; i < 4; ++i)
        if (s.lfoPerVoice[i])
            perVoice[(std::size_t) count++] = &lfos[i];
    Lfo::advanceBy (perVoice.data(), count, steps);
    for (std::size_t e = 1; e < 4; ++e)
        envelopes[e].advanceBy (steps);
    for (std::size_t m = 0; m < 2; ++m)
        if (s.msegPerVoice[m])
            msegs[m].advanceBy (steps);
}

void SynthVoice::finishModulationBlock() noexcept
{
    settleModulators();
    steadySourcesStale = true;
}
} // namespace kvane
