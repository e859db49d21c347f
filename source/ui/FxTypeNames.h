#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>

// Effect kinds as people see them: the display name, the family and the
// family's accent of every kind code (0-29), and the one effect menu from
// which every kind, and each mode of an extended kind, is chosen. The FX RACK
// page, HOME and the FX panels all go through these.
namespace kvane
{
// "Empty" for 0 and for every code outside 0-29.
juce::String getFxTypeDisplayName (int code);
// "FX" for 0 and for every code outside 0-29.
juce::String getFxTypeFamilyName (int code);
} // namespace kvane

namespace kvane::ui
{
// Accent 0-7 of the kind's family.
int getFxFamilyAccentIndex (int code);

// The eleven labels the effect menu groups kinds under, in menu order.
inline constexpr int numFxMenuFamilies = 11;
extern const std::array<const char*, numFxMenuFamilies> fxMenuFamilies;
// The menu family (0-10) a kind belongs to, -1 for none (code 0 and outside 1-29).
int getFxMenuFamilyIndex (int code);

// What a menu item stands for: kind 0 = nothing valid, mode -1 = no mode.
struct FxMenuChoice
{
    std::int32_t kind = 0;
    std::int32_t mode = -1;

    // "fxSlot" + (slotIndex + 1) + the extended kind's id + "Mode".
    juce::String getModeParameterId (int slotIndex) const;
};

// Base kinds 1-13 are their own item ID; mode m of an extended kind k is
// 1000 + 32 k + m. 0 for anything that has no item.
int getFxMenuItemId (int kind, int mode);
FxMenuChoice decodeFxMenuItem (int itemId);

// The catalogue key of mode `mode` of extended kind `kind`, as the menus and
// the mode selectors show it (they translate it): the effect's own mode name,
// or that name with its context where the same word means something else
// elsewhere in the interface (the flanger's "Classic" beside a theme's).
// Empty for a kind or mode that does not exist.
const char* getFxModeName (int kind, int mode);

// The effect menu: the title as a section header, then the eleven families,
// currentKind / currentMode ticked (0 / -1 tick nothing).
juce::PopupMenu buildFxTypeMenu (const juce::String& title, int currentKind, int currentMode);
} // namespace kvane::ui
