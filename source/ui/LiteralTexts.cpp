/*
 * Keeps marks in a component's property set that say which of its texts bypass the catalogue: its
 * own text, its tooltip, or single items by ID. The setters write the marks and the queries read
 * them back, so they live as long as the component. The tooltip window at the end consults the
 * tooltip mark before translating.
 */
#include "ui/LiteralTexts.h"

#include "ui/ComponentProperties.h"
#include "ui/Translate.h"

namespace kvane::ui
{
namespace
{
bool flag (const juce::Component& component, const juce::Identifier& key)
{
    // A component that was never marked reads as false, so its texts are translated by default.
    return static_cast<bool> (component.getProperties().getWithDefault (key, false));
}
} // namespace

void showTextAsTyped (juce::Component& component, bool asTyped)
{
    component.getProperties().set (props::kvaneLiteralText, asTyped);
}

bool showsTextAsTyped (const juce::Component& component) { return flag (component, props::kvaneLiteralText); }

void showTooltipAsTyped (juce::Component& component, bool asTyped)
{
    component.getProperties().set (props::kvaneLiteralTooltip, asTyped);
}

bool showsTooltipAsTyped (const juce::Component& component) { return flag (component, props::kvaneLiteralTooltip); }

void showItemsAsTyped (juce::Component& component, const juce::Array<int>& itemIds)
{
    juce::Array<juce::var> ids;
    for (const int id : itemIds)
        ids.add (id);
    // Replaces the earlier list as a whole; an empty array takes the mark off every item.
    component.getProperties().set (props::kvaneLiteralItems, ids);
}

bool showsItemAsTyped (const juce::Component& component, int itemId)
{
    if (showsTextAsTyped (component))
        return true;
    // Without the property the value is void and getArray gives null, so no item counts as marked.
    if (const auto* ids = component.getProperties()[props::kvaneLiteralItems].getArray())
        return ids->contains (itemId);
    return false;
}

bool hasItemsShownAsTyped (const juce::Component& component)
{
    const auto* ids = component.getProperties()[props::kvaneLiteralItems].getArray();
    return ids != nullptr && ! ids->isEmpty();
}

bool labelShowsTextAsTyped (const juce::Label& label)
{
    if (showsTextAsTyped (label))
        return true;
    const auto* parent = label.getParentComponent();
    if (parent == nullptr)
        return false;
    // With items {3} marked on a combo box, its label counts only while item 3 is selected and the
    // label still shows that item's text; another text there is not covered by the item's mark.
    if (showsTextAsTyped (*parent))
        return true;
    // A combo box's label shows its selected item (or the text it was given).
    if (const auto* box = dynamic_cast<const juce::ComboBox*> (parent))
        return box->getSelectedId() != 0 && showsItemAsTyped (*box, box->getSelectedId())
               && label.getText() == box->getItemText (box->getSelectedItemIndex());
    return false;
}

juce::String KorvaneTooltipWindow::getTipFor (juce::Component& component)
{
    // The base class fetches the tip; an unqualified call would come back to this override without
    // end.
    const auto tip = juce::TooltipWindow::getTipFor (component);
    // catalogue: the component's tooltip, checked where it was set
    return showsTooltipAsTyped (component) ? tip : ui::translate (tip);
}
} // namespace kvane::ui
