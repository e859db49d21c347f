#pragma once

// The few places where the JUCE we build against (7.0.5) differs from the API
// the rest of the code is written for. Everything version-specific lives here.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace kvane::compat
{
// JUCE 8 and later shape text (HarfBuzz) and fall back from font to font per
// character themselves; 7.0.5 draws one glyph per character from one font. On
// 7 the interface shapes texts of complex scripts itself (platform/TextShaping)
// and draws the shaped glyphs; on a shaping JUCE every text takes JUCE's path.
inline constexpr bool juceShapesText = JUCE_MAJOR_VERSION >= 8;

// Newer JUCE versions give juce::MidiKeyboardState::Listener empty default
// bodies; 7.0.5 declares both callbacks pure virtual. Deriving from this keeps
// listeners free to override only what they use.
struct MidiKeyboardListener : public juce::MidiKeyboardState::Listener
{
    void handleNoteOn (juce::MidiKeyboardState*, int, int, float) override {}
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}
};

// A WAV writer without metadata for the given depth, integer or floating
// point. Newer JUCE versions take both as writer options; the 7.0.5 writer
// decides by depth alone: 32 bits are always floating point and the other
// depths always integer, so a 32-bit integer source comes out as 32-bit
// float, and a floating-point source of another depth is refused (empty
// result). On success the writer owns the stream; on failure the stream is
// left to the caller.
inline std::unique_ptr<juce::AudioFormatWriter> createWavWriter (juce::OutputStream* stream, double sampleRate,
                                                                 unsigned int numChannels, int bitsPerSample,
                                                                 bool floatingPoint)
{
    if (floatingPoint && bitsPerSample != 32)
        return {};
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatWriter> (
        wav.createWriterFor (stream, sampleRate, numChannels, bitsPerSample, {}, 0));
}
} // namespace kvane::compat
