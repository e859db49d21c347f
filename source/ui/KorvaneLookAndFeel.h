#pragma once

#include "ui/ThemePalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>

// The product's look-and-feel. The editor owns one and sets it on its whole
// tree; every library widget is drawn here in the theme's colours, with texts
// translated and scaled by the text-size preference. What a control should
// show beyond its own value (effective value, modulation range, roles) is read
// from its component properties, never asked of the processor.
class KorvaneLookAndFeel : public juce::LookAndFeel_V4
{
public:
    KorvaneLookAndFeel();

    // Stores the index as given (an unknown one shows spectral and counts as
    // dark) and pushes the palette into the library's colour identifiers.
    // Callers repaint their own components.
    void setTheme (int index);
    int getThemeIndex() const noexcept { return themeIndex; }
    const kvane::ui::ThemePalette& getPalette() const noexcept { return palette; }

    void applyPaletteColours();
    juce::Colour getAccentColour (const juce::Component& component) const;
    juce::TextLayout createTooltipLayout (const juce::String& text, juce::Colour colour) const;

    // The cap outline of knob styles 4, 5, 6 and 8 turned to the knob's angle;
    // the ellipse of the box for every other style.
    static juce::Path createKnobCapPath (juce::Rectangle<float> box, int style, float angle);

    // Knob bodies are painted once per size, scale, pixel phase, state, accent
    // and cap angle (from the second time one is asked for) and then blitted. Tests switch the cache off to compare
    // with the direct drawing.
    void setKnobCacheEnabled (bool enabled) noexcept { knobCacheEnabled = enabled; }
    size_t getKnobCacheSize() const noexcept
    {
        return (size_t) std::count_if (knobLayers.begin(), knobLayers.end(),
                                       [] (const auto& entry) { return entry.second.image.isValid(); });
    }

    // Fonts rebuilt by family name keep the embedded typeface.
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    // Buttons
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;

    // Text editor
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override;
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    // Popup menu
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuItemWithOptions (juce::Graphics&, const juce::Rectangle<int>& area, bool isHighlighted,
                                       const juce::PopupMenu::Item& item,
                                       const juce::PopupMenu::Options& options) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                               int& idealWidth, int& idealHeight,
                                               const juce::PopupMenu::Options& options) override;

    // Combo box
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;

    // Label
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    // Slider (drawing in KorvaneSliderDrawing.cpp)
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    // Tooltip window
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    // Tabbed button bar
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;

private:
    int themeIndex = 0;
    kvane::ui::ThemePalette palette;
    // Painted knob bodies (shadow, ring, cap, track, modulation range) by size,
    // device scale and sub-pixel phase, state, accent, the cap's angle (when it
    // turns), the travel and the range; the least recently used goes first, all
    // on a theme change.
    struct KnobLayerKey
    {
        int width, height;
        float scaleX, scaleY;
        int phaseX, phaseY;
        bool enabled, tinted;
        juce::uint32 accent;
        float capAngle, travelFrom, travelTo, rangeFrom, rangeTo;

        auto tied() const noexcept
        {
            return std::tie (width, height, scaleX, scaleY, phaseX, phaseY, enabled, tinted, accent, capAngle,
                             travelFrom, travelTo, rangeFrom, rangeTo);
        }
        bool operator< (const KnobLayerKey& other) const noexcept { return tied() < other.tied(); }
    };
    struct KnobLayer
    {
        juce::Image image;
        juce::uint64 lastUse = 0;
    };
    // Paints the knob body through the cache; false when the context cannot
    // take a cached picture (not the software renderer, rotated, extreme scale).
    // The key's scale and phase are filled in here.
    bool drawCachedKnobBody (juce::Graphics&, juce::Rectangle<int> area, KnobLayerKey key,
                             const std::function<void (juce::Graphics&)>& drawBody);
    std::map<KnobLayerKey, KnobLayer> knobLayers;
    juce::uint64 knobLayerUses = 0;
    bool knobCacheEnabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneLookAndFeel)
};

namespace kvane::ui
{
// While it lives, the look-and-feel is the process's default: JUCE draws every
// popup menu shown without a look-and-feel of its own (the effect menus,
// HOME's menus) with the default one, which would leave their texts
// untranslated, unshaped and out of the theme. With several editors open the
// newest one's is the default; when it goes, the one before it is again, and
// JUCE's own once none is left.
class DefaultLookAndFeelScope
{
public:
    explicit DefaultLookAndFeelScope (KorvaneLookAndFeel& lookAndFeel);
    ~DefaultLookAndFeelScope();

private:
    KorvaneLookAndFeel& lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE (DefaultLookAndFeelScope)
};
} // namespace kvane::ui
