/*
 * Shows a card saying that a newer version is available and lets the user open its details or put
 * it off. The constructor sets no wording for the title or message, so announce has to run before
 * the card is shown; it leaves visibility to the caller. Each button hides the card, and only the
 * view button leaves the service untouched.
 */
#include "editor/chrome/KorvaneUpdateNotice.h"

#include "editor/chrome/ServicePanelCard.h"
#include "services/distribution/UpdateService.h"
#include "ui/ComponentProperties.h"
#include "ui/Translate.h"

KorvaneUpdateNotice::KorvaneUpdateNotice (kvane::services::distribution::UpdateService& s, std::function<void()> onView)
    : service (s), onViewUpdate (std::move (onView))
{
    setComponentID ("updates.notice");
    title.setFont (juce::Font (18.0f, juce::Font::bold));
    message.setJustificationType (juce::Justification::topLeft);
    // Both are set translated by announce.
    title.getProperties().set (kvane::ui::props::kvaneLiteralText, true);
    message.getProperties().set (kvane::ui::props::kvaneLiteralText, true);

    viewButton.setComponentID ("updates.notice.details");
    laterButton.setComponentID ("updates.notice.later");
    closeButton.setComponentID ("updates.notice.close");

    for (juce::Component* child : std::initializer_list<juce::Component*> { &title, &message, &viewButton, &laterButton, &closeButton })
        addAndMakeVisible (child);

    // The card is hidden first, so the callback runs with it already out of the way; an empty
    // callback just closes it.
    viewButton.onClick = [this] {
        setVisible (false);
        if (onViewUpdate)
            onViewUpdate();
    };
    // Must be assigned before closeButton copies it below.
    laterButton.onClick = [this] {
        service.remindLater();
        setVisible (false);
    };
    // Closing is postponing: the notice comes back in a week, as with "Remind later".
    closeButton.onClick = laterButton.onClick;
}

void KorvaneUpdateNotice::announce (const juce::String& version)
{
    title.setText (kvane::ui::translateWithArgs ("Korvane %1 is available", { version }), juce::dontSendNotification);
    message.setText (kvane::ui::translate ("You can install the update when you finish working."), juce::dontSendNotification);
}

void KorvaneUpdateNotice::paint (juce::Graphics& g)
{
    kvane::editor::paintServicePanelCard (*this, g, 1.0f);
}

void KorvaneUpdateNotice::resized()
{
    title.setBounds (24, 20, 480, 30);
    message.setBounds (24, 61, 532, 44);
    // Ends at 240, leaving a 12 pixel gap; laterButton then ends at 556, level with the message
    // (24 + 532).
    viewButton.setBounds (24, 124, 216, 38);
    laterButton.setBounds (252, 124, 304, 38);
    closeButton.setBounds (getWidth() - 40, 10, 30, 30);
}
