#pragma once

#include <array>
#include <cmath>

namespace kvane
{
// The voices' sum made continuous where voices stop at once (all notes off,
// the arpeggiator, sequencer or chord memory switched, a new voice mode or
// MIDI input): the next sample starts where the last one was and the
// difference decays with a 1 ms time constant, as a stolen voice's own
// retrigger declick carries its old output into the new note. What stops
// then fades out over a few milliseconds rather than clicking, and the
// effects after the voices never take the step (a delay would repeat it).
//
// Between requests it only notes each run's last sample. Audio thread only.
class VoiceSumDeclick
{
public:
    void setSampleRate (double rate) noexcept
    {
        coefficient = static_cast<float> (std::exp (-1.0 / ((rate >= 1.0 ? rate : 1.0) * 0.001)));
    }

    // The next run starts from the last sample handed out.
    void request() noexcept { pending = true; }

    // Silence: nothing pending or decaying, the last sample 0.
    void reset() noexcept
    {
        last = {};
        offset = {};
        pending = false;
    }

    // Nothing pending or decaying: a run of +0 samples leaves as it came.
    bool isAtRest() const noexcept { return ! pending && offset[0] == 0.0f && offset[1] == 0.0f; }

    void process (float* left, float* right, int numSamples) noexcept
    {
        if (numSamples < 1)
            return;
        if (pending)
        {
            offset = { last[0] - left[0], last[1] - right[0] };
            if (! (std::isfinite (offset[0]) && std::isfinite (offset[1])))
                offset = {};
            pending = false;
        }
        for (int i = 0; i < numSamples && ! (offset[0] == 0.0f && offset[1] == 0.0f); ++i)
        {
            left[i] += offset[0];
            right[i] += offset[1];
            for (auto& o : offset)
            {
                o *= coefficient;
                if (std::abs (o) < 1.0e-12f)
                    o = 0.0f;
            }
        }
        last = { left[numSamples - 1], right[numSamples - 1] };
    }

private:
    float coefficient = static_cast<float> (std::exp (-1.0 / (44100.0 * 0.001)));
    std::array<float, 2> last {};
    std::array<float, 2> offset {};
    bool pending = false;
};
} // namespace kvane
