/*
 * Sets and reads processor parameters in their plain units, lists undo step names, and supplies a
 * dense curve as id and value pairs. The pairs are only data: a caller applies each one with
 * setPlain, which goes through the host notification path.
 */
#pragma once

#include "TestHelpers.h"
#include "processor/KorvaneAudioProcessor.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace kvane::test
{
// The assertion leaves only this function: an unknown id fails the test, but the caller carries
// on.
inline void setPlain (KorvaneAudioProcessor& p, const juce::String& id, float plain)
{
    auto* parameter = p.getParameterTree().getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

// An unknown id gives a number far from the expected values, so the caller's comparison fails.
inline float plainValue (KorvaneAudioProcessor& p, const juce::String& id)
{
    auto* parameter = p.getParameterTree().getParameter (id);
    return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : -12345.0f;
}

inline juce::StringArray stepNames (juce::UndoManager& history) { return undoStepNames (history); }

// A busy MSEG 1: twelve points on custom times, every segment type, strong curves.
inline std::vector<std::pair<juce::String, float>> busyMsegWrites (const juce::String& prefix = "mseg1")
{
    // PointCount 10 stands for twelve points.
    std::vector<std::pair<juce::String, float>> writes { { prefix + "PointCount", 10 }, { prefix + "UsePointTimes", 1 } };
    const float values[] { -80, 90, 20, 65, -30, 100, -100, 40, 10, 75, -55, 0 };
    const float times[] { 0, 5, 12, 20, 31, 40, 44, 58, 66, 80, 92, 100 };
    for (int i = 0; i < 12; ++i)
    {
        writes.emplace_back (prefix + "Point" + juce::String (i + 1), values[i]);
        writes.emplace_back (prefix + "Time" + juce::String (i + 1), times[i]);
    }
    const float curves[] { 80, -60, 0, 100, -100, 35, -20, 55, -85, 10, 70 };
    const float types[] { 0, 0, 1, 0, 2, 0, 0, 1, 0, 2, 0 };
    // Twelve points have eleven segments between them.
    for (int s = 0; s < 11; ++s)
    {
        writes.emplace_back (prefix + "Curve" + juce::String (s + 1), curves[s]);
        writes.emplace_back (prefix + "SegmentType" + juce::String (s + 1), types[s]);
    }
    return writes;
}
} // namespace kvane::test
