// The rack that played before a rack change rings on for thirty seconds under
// the new sound, at full weight until its last 0.2 s, which fade to nothing:
// the weight is (samples left) / (0.2 x sample rate), counted before the count
// goes down, so its last sample is weighed 1 / 2,400 at 12 kHz (a low rate
// keeps the thirty seconds short to render). Both of the render loop's ways
// through the rack (whole stretches while no global route runs, sample by
// sample while one does) are checked against the same engine without the
// change, whose rack goes on ringing unweighed.

#include "engine/SynthEngine.h"

#include "effects/FxKinds.h"
#include "engine/modulation/ModulationTargets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
using kvane::EngineEvent;
using kvane::EngineParameters;
using kvane::SynthEngine;

constexpr double sampleRate = 12000.0;
constexpr int tailLength = 360000; // thirty seconds
constexpr int fadeLength = 2400;   // the last 0.2 s
constexpr int block = 120;

EngineEvent note (std::int32_t type)
{
    EngineEvent e;
    e.type = type;
    e.note = 48;
    e.channel = 1;
    e.velocity = 0.8f;
    return e;
}

// An engine whose only effect is a long, fully wet delay that heard a note
// and rings on alone; with a global route running (to an FX target of an
// empty slot, so the delay does not hear it) the loop goes sample by sample.
struct RingingDelay
{
    explicit RingingDelay (bool globalRoute)
    {
        engine->prepare (sampleRate);
        p->fxRackMode = true;
        auto& slot = p->fxSlots[0];
        slot.kind = (int) kvane::FxKind::Delay;
        slot.enabled = true;
        slot.mix = 1.0f;
        slot.delay.tempoSync = false;
        slot.delay.timeLeftMs = slot.delay.timeRightMs = 1000.0f;
        slot.delay.feedback = 0.94f;
        slot.delay.crossFeedback = 0.0f;
        slot.delay.lowpassHz = 20000.0f;
        slot.delay.mix = 1.0f;
        if (globalRoute)
        {
            int target = 1;
            while (kvane::locateFxModDestination (target).slot != 16)
                ++target;
            auto& route = p->modRoutes[0];
            route.source = (int) kvane::ModSource::ModWheel;
            route.fxTarget = target;
            route.amount = 1.0f;
        }
        engine->prepareFxSlotKinds ({ (int) kvane::FxKind::Delay });
        engine->applyParameters (*p);
        const auto on = note (kvane::EngineEventType::noteOn), off = note (kvane::EngineEventType::noteOff);
        render (&on);
        for (int b = 0; b < 10; ++b)
            render();
        render (&off);
        for (int b = 0; b < 200; ++b) // two seconds: the voice has ended, the delay rings
            render();
    }

    void render (const EngineEvent* event = nullptr)
    {
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        engine->render (left.data(), right.data(), block, event, event != nullptr ? 1 : 0);
    }

    std::unique_ptr<SynthEngine> engine = std::make_unique<SynthEngine>();
    std::unique_ptr<EngineParameters> p = std::make_unique<EngineParameters>();
    std::vector<float> left = std::vector<float> (block), right = std::vector<float> (block);
};
} // namespace

TEST (FxTailFade, TheOldRackFadesOverItsLastFifthOfASecond)
{
    for (const bool globalRoute : { false, true })
    {
        SCOPED_TRACE (globalRoute ? "sample by sample" : "whole stretches");
        RingingDelay tail (globalRoute), reference (globalRoute);
        // The change: the slot empties; the old rack becomes the tail.
        tail.engine->beginFxRackChange (true);
        tail.p->fxSlots[0].kind = 0;
        tail.engine->applyParameters (*tail.p);
        ASSERT_EQ (tail.engine->getTailSamplesRemaining(), tailLength);

        double worstFull = 0.0, worstFade = 0.0, heardInFade = 0.0, afterEnd = 0.0;
        int weighed = 0;
        for (int start = 0; start < tailLength + 2 * block; start += block)
        {
            tail.render();
            reference.render();
            for (int k = 0; k < block; ++k)
            {
                const int n = start + k;
                const double ringing = reference.left[(size_t) k], heard = tail.left[(size_t) k];
                if (n >= tailLength)
                {
                    afterEnd = std::max (afterEnd, std::abs (heard));
                    continue;
                }
                const double weight = std::min (1.0, (double) (tailLength - n) / fadeLength);
                const double error = std::abs (heard - weight * ringing);
                if (weight < 1.0)
                {
                    worstFade = std::max (worstFade, error);
                    heardInFade = std::max (heardInFade, std::abs (heard));
                    weighed += std::abs (ringing) > 1.0e-3 ? 1 : 0;
                }
                else if (n > (int) sampleRate) // the change's declick has gone
                    worstFull = std::max (worstFull, error);
            }
        }
        EXPECT_EQ (tail.engine->getTailSamplesRemaining(), 0);
        EXPECT_GT (weighed, fadeLength / 4) << "the delay still rings at the end";
        EXPECT_LT (worstFull, 1.0e-6) << "full weight until the last 0.2 s";
        EXPECT_LT (worstFade, 1.0e-6) << "weighed by the samples left";
        EXPECT_GT (heardInFade, 1.0e-3);
        EXPECT_EQ (afterEnd, 0.0) << "nothing after thirty seconds";
    }
}
