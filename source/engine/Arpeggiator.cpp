/*
 * Follows tempo and host position for the step grid and hands incoming events on to the output
 * list. prepare or reset zeroes beatsPerSample, so setTempo or setTransport has to follow before
 * it holds a step size.
 */
#include "engine/Arpeggiator.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
void Arpeggiator::prepare (double newSampleRate) noexcept
{
    // A NaN rate fails the comparison and also becomes 1, keeping the divisor in setTempo nonzero.
    sampleRate = newSampleRate >= 1.0 ? newSampleRate : 1.0;
    reset();
}

void Arpeggiator::reset() noexcept
{
    stepCountdown = gateCountdown = ratchetCountdown = ratchetsLeft = 0;
    sounding = false;
    resetPending = false;
    transportKnown = false;
    transportPlaying = false;
    beatPosition = 0.0;
    beatsPerSample = 0.0;
    lastStepIndex = noStep;
}

void Arpeggiator::setTempo (double bpm) noexcept
{
    tempoBpm = std::isfinite (bpm) ? std::clamp (bpm, 20.0, 400.0) : tempoBpm;
    // 120 bpm at 48 kHz gives 120 / 2880000, about 0.0000417 beats per sample.
    beatsPerSample = tempoBpm / (sampleRate * 60.0);
}

void Arpeggiator::setTransport (double bpm, double position, bool playing) noexcept
{
    setTempo (bpm);

    // A start, a stop or a jump restarts the step grid from the host position.
    if (! transportKnown || playing != transportPlaying || std::abs (position - beatPosition) > 0.35)
    {
        lastStepIndex = noStep;
        stepCountdown = gateCountdown = ratchetCountdown = ratchetsLeft = 0;
        if (sounding)
            resetPending = true;
    }

    beatPosition = position;
    transportKnown = true;
    transportPlaying = playing;
}

void Arpeggiator::clearTransport() noexcept
{
    // Only losing a playing transport restarts the steps, so repeated calls leave the countdown
    // alone.
    if (transportKnown && transportPlaying)
    {
        stepCountdown = 0;
        lastStepIndex = noStep;
    }
    transportKnown = false;
    transportPlaying = false;
}

void Arpeggiator::handleEvent (const EngineEvent& event, EngineEventList& out) noexcept
{
    if (event.type > EngineEventType::mpeMasterBend)
        return;
    out.add (event);
}
} // namespace kvane
