/*
 * Decides which preset rows a browser query keeps and in what order. filterPresetBrowserRows tests
 * each row with matchesPresetBrowserQuery and returns the positions of the rows that pass, so the
 * result only makes sense beside the same, unchanged row list. A row must meet every condition;
 * the plain field tests come first and the text search last, because that one has to build a
 * joined string. No state is kept between calls.
 */
#include "content/PresetBrowserSearch.h"

#include <algorithm>
#include <string_view>

namespace kvane
{
namespace
{
char lowerAscii (char c) noexcept
{
    // Bytes of multi-byte UTF-8 characters lie outside A to Z and pass unchanged, so "É" and "é"
    // stay different.
    return (c >= 'A' && c <= 'Z') ? static_cast<char> (c - 'A' + 'a') : c;
}

std::string lowered (std::string text)
{
    std::transform (text.begin(), text.end(), text.begin(), lowerAscii);
    return text;
}

bool equalsIgnoringAsciiCase (const std::string& a, const std::string& b)
{
    // The sizes are compared first because std::equal reads as many characters from b as a holds.
    return a.size() == b.size() && std::equal (a.begin(), a.end(), b.begin(), [] (char x, char y) {
               return lowerAscii (x) == lowerAscii (y);
           });
}

bool isSpace (char c) noexcept
{
    // Unlike std::isspace, this does not depend on the locale and accepts negative char values,
    // which UTF-8 bytes can be.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool passesTextFilter (const std::string& filter, const std::string& value)
{
    return isNoFilterText (filter) || equalsIgnoringAsciiCase (filter, value);
}
} // namespace

bool isNoFilterText (const std::string& filter)
{
    if (filter.empty())
        return true;
    for (auto* word : { "all", "all types", "all banks", "all characters", "all genres" })
        if (equalsIgnoringAsciiCase (filter, word))
            return true;
    return false;
}

bool matchesRatingBand (int rating, int band)
{
    // Out-of-range ratings join the nearest band: 120 counts as 100 and is high, -5 counts as 0
    // and is low.
    const int r = std::clamp (rating, 0, 100);
    if (band < 1)
        return true;
    if (band == 1)
        return r <= 33;
    if (band == 2)
        return r >= 34 && r <= 66;
    return r >= 67;
}

std::string buildPresetSearchText (const PresetBrowserRow& row)
{
    std::string text;
    for (const auto* field : { &row.name, &row.type, &row.bank, &row.author, &row.description, &row.character,
                               &row.genre, &row.tags })
    {
        if (field->empty())
            continue;
        // Search words contain no whitespace, so this separator keeps a word from matching across
        // the end of one field and the start of the next.
        if (! text.empty())
            text.push_back (' ');
        text += *field;
    }
    return lowered (std::move (text));
}

bool matchesPresetBrowserQuery (const PresetBrowserRow& row, const PresetBrowserQuery& query)
{
    if ((query.source == 1 && ! row.factory) || (query.source == 2 && row.factory))
        return false;
    if (query.favoritesOnly && ! row.favorite)
        return false;
    if (query.recentsOnly && row.recentIndex < 0)
        return false;
    if (! matchesRatingBand (row.brightness, query.brightnessBand) || ! matchesRatingBand (row.motion, query.motionBand)
        || ! matchesRatingBand (row.cpu, query.cpuBand))
        return false;
    if ((query.mpe == 1 && ! row.mpe) || (query.mpe == 2 && row.mpe))
        return false;
    if (! passesTextFilter (query.type, row.type) || ! passesTextFilter (query.bank, row.bank)
        || ! passesTextFilter (query.character, row.character) || ! passesTextFilter (query.genre, row.genre))
        return false;

    const auto text = lowered (query.text);
    if (text.empty())
        return true;

    std::string searchText;
    bool built = false;
    // Each word must occur somewhere, in any order and field: "warm pad" finds a row named "Soft
    // Pad" with the tag "warm".
    for (size_t at = 0; at < text.size();)
    {
        while (at < text.size() && isSpace (text[at]))
            ++at;
        size_t end = at;
        while (end < text.size() && ! isSpace (text[end]))
            ++end;
        if (end == at)
            break;
        // Built at the first real word, so a query of spaces alone passes without it.
        if (! built)
        {
            searchText = buildPresetSearchText (row);
            built = true;
        }
        if (searchText.find (std::string_view (text).substr (at, end - at)) == std::string::npos)
            return false;
        at = end;
    }
    return true;
}

std::vector<std::uint64_t> filterPresetBrowserRows (const std::vector<PresetBrowserRow>& rows,
                                                    const PresetBrowserQuery& query)
{
    std::vector<std::uint64_t> result;
    result.reserve (rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        if (matchesPresetBrowserQuery (rows[i], query))
            result.push_back (static_cast<std::uint64_t> (i));

    // Rows with a negative recentIndex were already rejected, so the smallest index, the newest
    // preset, comes first.
    if (query.recentsOnly)
        std::stable_sort (result.begin(), result.end(), [&rows] (std::uint64_t a, std::uint64_t b) {
            return rows[static_cast<size_t> (a)].recentIndex < rows[static_cast<size_t> (b)].recentIndex;
        });
    return result;
}
} // namespace kvane
