#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <string_view>

// Content identifiers: the scheme-prefixed texts every preset and wavetable is
// addressed by ("factory:core", "factory:neon-bass", "user:Pad.wav",
// "user:legacy:0123456789abcdef", ...). They are compared exactly and
// case-sensitively everywhere; the helpers here only make and parse them, and
// work on the UTF-8 bytes so the results do not depend on the locale.
namespace kvane
{
inline constexpr const char* factoryCoreWavetableId = "factory:core";
inline constexpr const char* starterContentIdPrefix = "factory:starter:v1:";

// Lower-case ASCII letters and digits; every other byte run becomes one "-",
// none leading or trailing; an empty result is "preset".
juce::String makePresetSlug (const juce::String& name);

// "factory:" + slug of the name.
juce::String makeFactoryPresetId (const juce::String& name);

// 64-bit FNV-1a over the bytes.
std::uint64_t hashFnv1a64 (std::string_view bytes) noexcept;

// The 16 lower-case hexadecimal digits of a path's FNV-1a hash.
juce::String makePathHashDigits (const juce::String& path);

// "user:legacy:" + 16 hexadecimal digits of the path's FNV-1a hash.
juce::String makeLegacyPresetId (const juce::String& path);

// "user:" + the file's name with extension (no folder part).
juce::String makeUserWavetableId (const juce::File& wavFile);

// Lowers every byte in place with the C library's tolower (default locale).
std::string& toLowerAscii (std::string& bytes);

// A "user:" + plain WAV file name id, the only kind dependency repair mends.
struct UserWavDependency
{
    bool valid = false;
    std::string fileName;
};

UserWavDependency parseUserWavDependency (std::string_view id);
bool matchesUserWavDependency (std::string_view id, std::string_view candidateFileName);
} // namespace kvane
