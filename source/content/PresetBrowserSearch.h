#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The preset browser's filters and free-text search, as pure functions over
// flat rows (one per catalogue entry) and one query. Texts are UTF-8 bytes;
// case folding is ASCII only.
namespace kvane
{
struct PresetBrowserRow
{
    std::string id, name, type, bank, author, description, character, genre, tags;
    int brightness = 50, motion = 50, cpu = 50;
    bool mpe = false;
    bool factory = false;
    bool favorite = false;
    bool legacy = false;
    int recentIndex = -1;
};

struct PresetBrowserQuery
{
    std::string text, type, bank, character, genre;
    int source = 0;         // 0 all, 1 factory only, 2 user only
    int brightnessBand = 0; // 0 any, 1 low, 2 middle, 3 high
    int motionBand = 0;
    int cpuBand = 0;
    int mpe = 0;            // 0 any, 1 MPE only, 2 non-MPE only
    bool favoritesOnly = false;
    bool recentsOnly = false;
};

bool isNoFilterText (const std::string& filter);
bool matchesRatingBand (int rating, int band);
std::string buildPresetSearchText (const PresetBrowserRow& row);
bool matchesPresetBrowserQuery (const PresetBrowserRow& row, const PresetBrowserQuery& query);
std::vector<std::uint64_t> filterPresetBrowserRows (const std::vector<PresetBrowserRow>& rows,
                                                    const PresetBrowserQuery& query);
} // namespace kvane
