/*
 * Turns dotted version strings into numbers and answers which of two is newer. Both predicates
 * parse their arguments first and call compareVersions only on valid results, because an invalid
 * version is all zeros and would compare as 0.0.0.
 */
#include "services/distribution/ReleaseVersion.h"

namespace kvane::services::distribution
{
ReleaseVersion parseVersion (const juce::String& text)
{
    ReleaseVersion version;
    // 17 is the longest legal text: three times five digits plus two dots.
    if (text.isEmpty() || text.length() > 17)
        return version;

    juce::StringArray parts;
    // Empty tokens are kept, so "1..2" also gives three parts and is refused below for its empty
    // middle one.
    parts.addTokens (text, ".", {});
    if (parts.size() != 3)
        return version;

    int numbers[3] {};
    for (int i = 0; i < 3; ++i)
    {
        const auto& part = parts[i];
        // Five digits at most keep getIntValue far from overflow; 99999 still parses and then
        // fails the range test.
        if (part.isEmpty() || part.length() > 5 || ! part.containsOnly ("0123456789"))
            return version;
        if (part.length() > 1 && part[0] == '0')
            return version;
        numbers[i] = part.getIntValue();
        if (numbers[i] > 65535)
            return version;
    }

    version = { numbers[0], numbers[1], numbers[2], true };
    return version;
}

int compareVersions (const ReleaseVersion& a, const ReleaseVersion& b)
{
    if (a.major != b.major)
        return a.major < b.major ? -1 : 1;
    // Parts compare as numbers, so 1.10.0 is above 1.9.9.
    if (a.minor != b.minor)
        return a.minor < b.minor ? -1 : 1;
    if (a.patch != b.patch)
        return a.patch < b.patch ? -1 : 1;
    return 0;
}

bool isNewerThanInstalled (const juce::String& release, const juce::String& installed)
{
    const auto r = parseVersion (release);
    if (! r.valid)
        return false;
    const auto i = parseVersion (installed);
    // An unreadable installed version makes every valid release count as newer.
    return ! i.valid || compareVersions (r, i) > 0;
}

bool isOlderThanAvailable (const juce::String& candidate, const juce::String& available)
{
    const auto c = parseVersion (candidate);
    const auto a = parseVersion (available);
    if (c.valid && a.valid)
        return compareVersions (c, a) < 0;
    return ! c.valid && a.valid;
}
} // namespace kvane::services::distribution
