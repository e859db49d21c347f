#pragma once

#include "ui/KorvanePageBackground.h"

#include <juce_graphics/juce_graphics.h>
#include <vector>

// The ARP / SEQ page's arrangement and the sequencer's rules as plain values:
// the 32 steps as two pages of sixteen in four-step groups, the six lanes,
// the step page and bank choices, the selection line and the rotation.
namespace kvane::editor::arpseq
{
constexpr int numSteps = 32;
constexpr int numLanes = 6;
constexpr int numBanks = 8;

struct Lane
{
    const char* parameterSuffix; // "seq" + step number + this
    const char* idWord;          // "seq.step." + step number + "." + this
    const char* caption;
};
const Lane& lane (int index);

std::vector<KorvanePageBackground::SectionFrame> sections();

// Step s (0-31): steps s and s + 16 share a place; each group of four sits
// 10 units right of the one before.
juce::Rectangle<int> stepButtonBounds (int step);
juce::Rectangle<int> stepValueBounds (int step, int laneIndex);
juce::Rectangle<int> stepGroupBounds (int group);
juce::Rectangle<int> laneCaptionBounds (int laneIndex);

// The bank a bank choice's selected id means: ids 2-8 banks 1-7, else bank 0.
int bankFromSelectedId (int selectedId) noexcept;

// The selected step after a switch to step page 0 or 1: same place, other page.
int stepOnPage (int step, int page) noexcept;

// The pattern length from "seqLength": rounded and held to 1-32.
int patternLength (float seqLength) noexcept;

// How many steps a rotation moves, read from "seqLength" as the processor
// reads it; under 2 nothing moves.
int rotationStepCount (float seqLength) noexcept;

// "EDITING STEP " + n and where the step lies against LENGTH.
juce::String selectionLine (int step, int length);
} // namespace kvane::editor::arpseq
