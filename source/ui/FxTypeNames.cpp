#include "ui/FxTypeNames.h"

#include "effects/ExtendedFxDescriptors.h"
#include "effects/FxKinds.h"
#include "ui/Translate.h"

#include <cstring>

namespace
{
// Families of the base kinds 0-13. The extended kinds take their
// catalogue's family, except that the menu's one "EQ / Dynamics" group is
// split here, so an EQ and a compressor get their own colours.
constexpr std::array<const char*, kvane::numClassicFxKinds> baseFamilies {
    kvane::ui::translatable ("FX"),         kvane::ui::translatable ("Distortion"), kvane::ui::translatable ("Modulation"),
    kvane::ui::translatable ("Modulation"), kvane::ui::translatable ("Delay"),      kvane::ui::translatable ("Reverb"),
    kvane::ui::translatable ("Modulation"), kvane::ui::translatable ("Modulation"), kvane::ui::translatable ("EQ"),
    kvane::ui::translatable ("Dynamics"),   kvane::ui::translatable ("Dynamics"),   kvane::ui::translatable ("Modulation"),
    kvane::ui::translatable ("OskelFXs"),   kvane::ui::translatable ("OskelFXs"),
};

struct FamilyAccent
{
    const char* family;
    int accent;
};

// Every family not listed ("Modulation", "FX") takes accent 0.
constexpr FamilyAccent familyAccents[] {
    { "Reverb", 1 }, { "Distortion", 2 }, { "Pitch", 3 },    { "Delay", 4 },    { "Stereo", 5 },   { "EQ", 5 },
    { "Dynamics", 6 }, { "Lo-Fi", 6 },    { "Granular", 7 }, { "Spectral", 7 }, { "OskelFXs", 7 },
};

// Mode names that need a key of their own: the same English word already
// means something else elsewhere in the interface.
struct ModeKey
{
    int kind;
    const char* english;
    const char* key;
};
constexpr ModeKey modeKeysWithContext[] {
    { static_cast<int> (kvane::FxKind::Comb), "Classic", kvane::ui::translatable ("Classic {flanger}") },
};

bool isMenuKind (int code) { return code >= 1 && code <= kvane::lastExtendedFxKind; }
} // namespace

namespace kvane
{
juce::String getFxTypeDisplayName (int code)
{
    // The effects' own table already holds these names (mixed-case Ferrix and
    // Thermion, catalogue titles, "Empty" outside).
    return getFxKindDisplayName (code);
}

juce::String getFxTypeFamilyName (int code)
{
    if (code >= 0 && code < numClassicFxKinds)
        return baseFamilies[(std::size_t) code];
    if (code == static_cast<int> (FxKind::ParamEq))
        return "EQ";
    if (code >= static_cast<int> (FxKind::Dynamics) && code <= lastExtendedFxKind)
        return "Dynamics";
    if (isExtendedFxKind (code))
        return getExtendedFxDescriptor (code).family;
    return "FX";
}
} // namespace kvane

namespace kvane::ui
{
const std::array<const char*, numFxMenuFamilies> fxMenuFamilies {
    translatable ("Reverb"),   translatable ("Delay"),    translatable ("Pitch"),    translatable ("Stereo"),
    translatable ("Modulation"), translatable ("Distortion"), translatable ("OskelFXs"), translatable ("Lo-Fi"),
    translatable ("Granular"), translatable ("Spectral"), translatable ("EQ / Dynamics"),
};

int getFxFamilyAccentIndex (int code)
{
    const auto family = getFxTypeFamilyName (code);
    for (const auto& entry : familyAccents)
        if (family == entry.family)
            return entry.accent;
    return 0;
}

int getFxMenuFamilyIndex (int code)
{
    if (! isMenuKind (code))
        return -1;
    auto family = getFxTypeFamilyName (code);
    if (family == "EQ" || family == "Dynamics")
        family = "EQ / Dynamics";
    for (int i = 0; i < numFxMenuFamilies; ++i)
        if (family == fxMenuFamilies[(std::size_t) i])
            return i;
    return -1;
}

juce::String FxMenuChoice::getModeParameterId (int slotIndex) const
{
    const auto& descriptor = getExtendedFxDescriptor (juce::jlimit (firstExtendedFxKind, lastExtendedFxKind, (int) kind));
    return "fxSlot" + juce::String (slotIndex + 1) + descriptor.id + "Mode";
}

int getFxMenuItemId (int kind, int mode)
{
    if (kind >= 1 && kind < numClassicFxKinds)
        return kind;
    if (isExtendedFxKind (kind) && mode >= 0 && mode < getExtendedFxDescriptor (kind).modeCount)
        return 1000 + 32 * kind + mode;
    return 0;
}

FxMenuChoice decodeFxMenuItem (int itemId)
{
    if (itemId >= 1 && itemId < numClassicFxKinds)
        return { itemId, -1 };
    if (itemId >= 1000)
    {
        const int kind = (itemId - 1000) / 32;
        const int mode = (itemId - 1000) % 32;
        if (isExtendedFxKind (kind) && mode < getExtendedFxDescriptor (kind).modeCount)
            return { kind, mode };
    }
    return {};
}

const char* getFxModeName (int kind, int mode)
{
    if (! isExtendedFxKind (kind))
        return "";
    const auto& descriptor = getExtendedFxDescriptor (kind);
    if (mode < 0 || mode >= descriptor.modeCount)
        return "";
    const char* name = descriptor.modeNames[(std::size_t) mode];
    for (const auto& entry : modeKeysWithContext)
        if (entry.kind == kind && std::strcmp (entry.english, name) == 0)
            return entry.key;
    return name;
}

juce::PopupMenu buildFxTypeMenu (const juce::String& title, int currentKind, int currentMode)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (title);

    for (int family = 0; family < numFxMenuFamilies; ++family)
    {
        int members = 0;
        for (int code = 1; code <= lastExtendedFxKind; ++code)
            members += getFxMenuFamilyIndex (code) == family ? 1 : 0;

        juce::PopupMenu familyMenu;
        for (int code = 1; code <= lastExtendedFxKind; ++code)
        {
            if (getFxMenuFamilyIndex (code) != family)
                continue;
            if (! isExtendedFxKind (code))
            {
                // catalogue: the kind names are the effects table's product texts
                familyMenu.addItem (code, getFxTypeDisplayName (code), true, code == currentKind);
                continue;
            }
            const auto& descriptor = getExtendedFxDescriptor (code);
            juce::PopupMenu modes;
            for (int m = 0; m < descriptor.modeCount; ++m)
                // catalogue: mode names are marked in the effects' descriptors
                modes.addItem (getFxMenuItemId (code, m), getFxModeName (code, m), true,
                               code == currentKind && m == currentMode);
            if (members == 1)
                familyMenu = modes;
            else
                // catalogue: the kind names are the effects table's product texts
                familyMenu.addSubMenu (getFxTypeDisplayName (code), modes, true);
        }
        // catalogue: fxMenuFamilies is marked where it is defined
        menu.addSubMenu (fxMenuFamilies[(std::size_t) family], familyMenu, true);
    }
    return menu;
}
} // namespace kvane::ui
