/*
 * Makes content ids from preset names, paths and WAV files, and takes user WAV ids apart again.
 * Factory ids pass the name through the slug, legacy ids pass the path through the hash and its
 * fixed-width digits. Matching a file name against an id parses the id first and then compares
 * lowered copies of both names.
 */
#include "content/ContentIdentifiers.h"

#include <cctype>

namespace kvane
{
namespace
{
bool isAsciiAlphanumeric (unsigned char c) noexcept
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool containsSlash (std::string_view text) noexcept
{
    return text.find ('/') != std::string_view::npos || text.find ('\\') != std::string_view::npos;
}
} // namespace

// Works byte by byte, so a multi-byte UTF-8 character counts as one separator run: "Épée" drops
// its first letter, keeps "p", turns "é" into "-" and ends as "p-e". Different names can share a
// slug.
juce::String makePresetSlug (const juce::String& name)
{
    std::string slug;
    bool lastWasSeparator = false;
    for (const char* p = name.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = static_cast<unsigned char> (*p);
        if (isAsciiAlphanumeric (c))
        {
            slug.push_back (static_cast<char> (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
            lastWasSeparator = false;
        }
        else if (! slug.empty() && ! lastWasSeparator)
        {
            slug.push_back ('-');
            lastWasSeparator = true;
        }
    }
    while (! slug.empty() && slug.back() == '-')
        slug.pop_back();
    return slug.empty() ? juce::String ("preset") : juce::String (slug);
}

juce::String makeFactoryPresetId (const juce::String& name)
{
    return "factory:" + makePresetSlug (name);
}

std::uint64_t hashFnv1a64 (std::string_view bytes) noexcept
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : bytes)
    {
        // Without the unsigned cast, a byte above 0x7f would be sign-extended where char is signed
        // and give another hash.
        hash ^= static_cast<unsigned char> (c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

juce::String makePathHashDigits (const juce::String& path)
{
    const auto hash = hashFnv1a64 (path.toRawUTF8());
    // toHexString writes no leading zeros, so the padding keeps every result at 16 digits.
    return juce::String::toHexString (static_cast<juce::int64> (hash)).paddedLeft ('0', 16);
}

juce::String makeLegacyPresetId (const juce::String& path)
{
    return "user:legacy:" + makePathHashDigits (path);
}

juce::String makeUserWavetableId (const juce::File& wavFile)
{
    return "user:" + wavFile.getFileName();
}

std::string& toLowerAscii (std::string& bytes)
{
    for (auto& c : bytes)
        c = static_cast<char> (std::tolower (static_cast<unsigned char> (c)));
    return bytes;
}

UserWavDependency parseUserWavDependency (std::string_view id)
{
    static constexpr std::string_view prefix ("user:");
    UserWavDependency result;
    if (id.size() <= prefix.size() || id.substr (0, prefix.size()) != prefix)
        return result;

    const auto rest = id.substr (prefix.size());
    if (containsSlash (rest))
        return result;

    std::string lowered (rest);
    toLowerAscii (lowered);
    // The ending is tested on the lowered copy while the original spelling is returned:
    // "user:Pad.WAV" is valid and yields "Pad.WAV".
    if (lowered.size() < 4 || lowered.compare (lowered.size() - 4, 4, ".wav") != 0)
        return result;

    result.valid = true;
    result.fileName = std::string (rest);
    return result;
}

bool matchesUserWavDependency (std::string_view id, std::string_view candidate)
{
    const auto dependency = parseUserWavDependency (id);
    if (! dependency.valid || candidate.empty() || containsSlash (candidate))
        return false;
    std::string a (candidate), b (dependency.fileName);
    return toLowerAscii (a) == toLowerAscii (b);
}
} // namespace kvane
