/*
 * Builds the tools menu from a snapshot of the editor's state and turns a chosen item id back into
 * a setting. Nothing here applies a choice: the builder only reads the state for ticks and enabled
 * items, and the result functions return the new value or a marker that the id is not theirs.
 * Skins, text sizes and languages get ids by adding their list position to a first id, so a list
 * must keep its order between building the menu and reading the answer.
 */
#include "editor/chrome/ToolsMenu.h"

#include "editor/UndoStepNames.h"
#include "ui/LanguageCatalogue.h"
#include "ui/TextSizePreference.h"
#include "ui/ThemePalette.h"
#include "ui/Translate.h"

namespace kvane::editor
{
namespace
{
// Indexed by visual feedback level, 0 to 4, so the order must match the level items in
// visualFeedbackMenu.
const char* const visualFeedbackTexts[] {
    ui::translatable ("VISUAL FEEDBACK OFF"),
    ui::translatable ("VISUAL FEEDBACK: ECO / 15 FPS"),
    ui::translatable ("VISUAL FEEDBACK: FULL / 30 FPS"),
    ui::translatable ("VISUAL FEEDBACK: ULTRA / 60 FPS (EXPERIMENTAL)"),
    ui::translatable ("VISUAL FEEDBACK: OUTSTANDING / 120 FPS (EXPERIMENTAL)"),
};

// A negative q means no override and ticks the first item; 0 to 2 tick the forced qualities, so q
// = 1 ticks NORMAL 2x.
juce::PopupMenu qualityMenu (int q)
{
    juce::PopupMenu menu;
    menu.addItem (40, "Use preset quality", true, q < 0);
    menu.addItem (41, "Force ECO 1x - all presets", true, q == 0);
    menu.addItem (42, "Force NORMAL 2x - all presets", true, q == 1);
    menu.addItem (43, "Force HIGH 4x - all presets", true, q == 2);
    return menu;
}

// The id offset is the theme's position in the names list, the same index that skin is compared
// with; an index outside the list leaves every item unticked.
juce::PopupMenu skinMenu (int skin)
{
    juce::PopupMenu menu;
    const auto names = ui::themeDisplayNames();
    for (int i = 0; i < names.size(); ++i)
        menu.addItem (toolsMenuIds::skinFirst + i, names[i], true, i == skin); // catalogue: theme names are marked in the palette table
    return menu;
}

// Here i is an index into textSizePercentages, not a percentage. The first three items are
// actions, so they are never ticked and are greyed out when they would change nothing: at index 0
// both the decrease and the reset are disabled.
juce::PopupMenu textSizeMenu (int i)
{
    juce::PopupMenu menu;
    menu.addItem (570, "A+  Increase text size", i < 3, false);
    menu.addItem (571, "A-  Decrease text size", i > 0, false);
    menu.addItem (572, "Reset text size (100%)", i != 0, false);
    menu.addSeparator();
    for (int n = 0; n < (int) ui::textSizePercentages.size(); ++n)
        menu.addItem (toolsMenuIds::textSizeFirst + n, juce::String (ui::textSizePercentages[(size_t) n]) + "%", true,
                      n == i); // catalogue: a percentage
    return menu;
}

// The preference is either "system" or a locale's code, the same values languageChoiceForResult
// returns, so a stored choice ticks its own item when the menu is next built.
juce::PopupMenu languageMenu (const juce::String& preference)
{
    juce::PopupMenu menu;
    menu.addItem (590, "Use system language", true, preference == "system");
    menu.addSeparator();
    const auto& locales = ui::languageCatalogue().locales;
    for (int n = 0; n < (int) locales.size(); ++n)
        menu.addItem (toolsMenuIds::languageFirst + n, locales[(size_t) n].name, true,
                      preference == locales[(size_t) n].code); // catalogue: each language in its own name
    return menu;
}

// The level v ticks one of five exclusive items, while a is a bit mask whose three effects combine
// freely: a = 5 ticks the soft mist (1) and the cursor plasma (4).
juce::PopupMenu visualFeedbackMenu (int v, int a)
{
    juce::PopupMenu menu;
    menu.addItem (20, "Off - static interface", true, v == 0);
    menu.addItem (21, "Eco - 15 fps", true, v == 1);
    menu.addItem (22, "Full - 30 fps", true, v == 2);
    menu.addItem (23, "Ultra - 60 fps (experimental)", true, v == 3);
    menu.addItem (24, "Outstanding - 120 fps (experimental)", true, v == 4);
    menu.addSeparator();
    menu.addItem (30, "Vector: soft mist", true, (a & 1) != 0);
    menu.addItem (31, "Vector: animated corner halos", true, (a & 2) != 0);
    menu.addItem (32, "Vector: cursor plasma", true, (a & 4) != 0);
    return menu;
}
} // namespace

juce::PopupMenu buildToolsMenu (const ToolsMenuState& state)
{
    juce::PopupMenu menu;
    // The step's name, kept in English by the history, in the interface
    // language; the two items stand as composed here (the menu is shown from
    // OPTIONS, which marks them).
    const auto stepItem = [] (const char* alone, const char* withName, const juce::String& stepName) {
        // catalogue: "Undo" / "Redo" and "Undo %1" / "Redo %1", passed in below
        return stepName.isEmpty() ? ui::translate (alone) : ui::translateWithArgs (withName, { shownStepName (stepName) });
    };
    // The label and the enabled state come from separate fields: an empty description gives the
    // plain "Undo", and canUndo alone decides whether the item can be chosen.
    menu.addItem (toolsMenuIds::undo, stepItem (ui::translatable ("Undo"), ui::translatable ("Undo %1"), state.undoDescription),
                  state.canUndo, false); // catalogue: composed above
    menu.addItem (toolsMenuIds::redo, stepItem (ui::translatable ("Redo"), ui::translatable ("Redo %1"), state.redoDescription),
                  state.canRedo, false); // catalogue: composed above
    menu.addSeparator();
    menu.addItem (3, "Open preset browser");
    menu.addItem (4, "Save / manage user preset");
    menu.addItem (5, "Open full modulation matrix");
    menu.addItem (6, "Compare A/B + Random / Mutate");
    menu.addSeparator();
    menu.addItem (8, "Updates / installer");
    menu.addItem (80, "Performance / Options");
    menu.addItem (750, "MIDI XY");
    menu.addItem (81, "Panic - stop notes and clear FX");
    menu.addItem (82, "Clear FX tails / holds");
    // Drawn through the catalogue: Polish reads "Pomoc / diagnostyka".
    menu.addItem (83, "Help / diagnostics");
    menu.addSubMenu ("Engine quality", qualityMenu (state.qualityOverride));
    menu.addSubMenu ("Skin", skinMenu (state.skin));
    menu.addSubMenu ("A+ / Text size", textSizeMenu (state.textSizeIndex));
    menu.addSubMenu ("Language", languageMenu (state.languagePreference));
    menu.addSeparator();
    menu.addSubMenu ("Visual feedback", visualFeedbackMenu (state.visualQuality, state.atmosphere));
    return menu;
}

// Gives the new index into textSizePercentages for a chosen item, or -1 when the id is not a text
// size item. Increase and decrease are relative, so currentIndex must be the size in use now.
int textSizeIndexForResult (int id, int currentIndex)
{
    // Clamped here, so that "smaller" at the smallest size stays a text size
    // request and never reads as "not a text size item".
    const int largest = (int) ui::textSizePercentages.size() - 1;
    if (id == toolsMenuIds::textSizeLarger)
        return juce::jlimit (0, largest, currentIndex + 1);
    if (id == toolsMenuIds::textSizeSmaller)
        return juce::jlimit (0, largest, currentIndex - 1);
    if (id == toolsMenuIds::textSizeReset)
        return 0;
    if (id >= toolsMenuIds::textSizeFirst && id < toolsMenuIds::textSizeFirst + (int) ui::textSizePercentages.size())
        return id - toolsMenuIds::textSizeFirst;
    return -1;
}

// Gives the preference to store, or an empty string when the id is not a language item. An id
// below languageFirst makes n negative, which the range check has to reject before locales is
// indexed.
juce::String languageChoiceForResult (int id)
{
    if (id == toolsMenuIds::languageSystem)
        return "system";
    const auto& locales = ui::languageCatalogue().locales;
    const int n = id - toolsMenuIds::languageFirst;
    if (n >= 0 && n < (int) locales.size())
        return locales[(size_t) n].code;
    return {};
}

// The clamp keeps the table index valid: level -1 reads as OFF and level 9 as OUTSTANDING.
juce::String visualFeedbackStatusText (int level) { return visualFeedbackTexts[juce::jlimit (0, 4, level)]; }

int toggledAtmosphere (int bits, int id)
{
    if (id < toolsMenuIds::atmosphereFirst || id > toolsMenuIds::atmosphereFirst + 2)
        return bits;
    // Flips one effect and leaves the other two alone: with bits 5, the second item gives 5 ^ 2 =
    // 7, and choosing it again gives 5.
    return bits ^ (1 << (id - toolsMenuIds::atmosphereFirst));
}
} // namespace kvane::editor
