#include "ui/ShapedTextEditor.h"

#include "platform/JuceCompat.h"
#include "platform/TextShaping.h"
#include "ui/InterfaceLanguage.h"
#include "ui/LanguageTypography.h"
#include "ui/ShapedText.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

namespace kvane::ui
{
namespace
{
const juce::Identifier dragAnchor ("kvaneShapedDragAnchor");

juce::Viewport* textViewport (const juce::TextEditor& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* viewport = dynamic_cast<juce::Viewport*> (child))
            return viewport;
    return nullptr;
}

juce::CaretComponent* caretOf (const juce::TextEditor& editor)
{
    if (auto* viewport = textViewport (editor))
        if (auto* holder = viewport->getViewedComponent())
            for (auto* child : holder->getChildren())
                if (auto* caret = dynamic_cast<juce::CaretComponent*> (child))
                    return caret;
    return nullptr;
}

bool rightToLeftCharacter (juce::juce_wchar c) noexcept
{
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

// Shaped lines by language, weight and text: a focused field repaints on
// every caret blink, and only its text decides the shaping.
std::shared_ptr<const platform::ShapedLine> shapedLine (const juce::String& text, bool bold)
{
    struct Cache
    {
        std::mutex lock;
        std::map<juce::String, std::shared_ptr<const platform::ShapedLine>> entries;
    };
    static auto& cache = *new Cache();

    const auto language = currentLanguageCode();
    const auto key = language + (bold ? "|b|" : "|r|") + text;
    {
        const std::lock_guard<std::mutex> lock (cache.lock);
        if (auto found = cache.entries.find (key); found != cache.entries.end())
            return found->second;
    }
    auto made = std::make_shared<const platform::ShapedLine> (platform::shapeLine (text, shapingFontsFor (language, bold)));
    const std::lock_guard<std::mutex> lock (cache.lock);
    if (cache.entries.size() >= 256)
        cache.entries.clear();
    cache.entries[key] = made;
    return made;
}

struct Span
{
    juce::Range<int> characters; // the characters a cluster draws
    juce::Range<float> x;        // where, in units of the font height
    bool rightToLeft = false;
};

// The clusters of a shaped line in visual order, each with its characters,
// its extent and its direction (from its letters, or for spaces and signs
// from the order of its neighbours).
std::vector<Span> spansOf (const platform::ShapedLine& line, const juce::String& text)
{
    const int length = text.length();
    std::vector<int> starts;
    for (const auto& glyph : line.glyphs)
        starts.push_back (glyph.cluster);
    std::sort (starts.begin(), starts.end());
    starts.erase (std::unique (starts.begin(), starts.end()), starts.end());

    std::vector<Span> spans;
    for (const auto& glyph : line.glyphs)
    {
        const auto next = std::upper_bound (starts.begin(), starts.end(), glyph.cluster);
        const juce::Range<int> characters (glyph.cluster, next == starts.end() ? length : *next);
        const juce::Range<float> x (glyph.x, glyph.x + glyph.advance);
        if (! spans.empty() && spans.back().characters == characters)
            spans.back().x = spans.back().x.getUnionWith (x);
        else
            spans.push_back ({ characters, x, false });
    }

    for (size_t i = 0; i < spans.size(); ++i)
    {
        const int cluster = spans[i].characters.getStart();
        const auto c = text[cluster];
        if (rightToLeftCharacter (c))
            spans[i].rightToLeft = true;
        else if (juce::CharacterFunctions::isLetterOrDigit (c))
            spans[i].rightToLeft = false;
        else if (i + 1 < spans.size())
            spans[i].rightToLeft = spans[i + 1].characters.getStart() < cluster;
        else if (i > 0)
            spans[i].rightToLeft = spans[i - 1].characters.getStart() > cluster;
        else
            spans[i].rightToLeft = line.rightToLeft;
    }
    return spans;
}

// The caret's place before each character and after the last, in units of
// the font height: at the reading-order start of the character's cluster
// (its left edge when it reads left to right, its right edge otherwise), a
// share of the way across where a cluster draws several characters.
std::vector<float> caretPlaces (const std::vector<Span>& spans, int length, float emptyPlace)
{
    std::vector<float> places ((size_t) length + 1, emptyPlace);
    std::vector<bool> placed ((size_t) length + 1, false);
    for (const auto& span : spans)
    {
        const auto count = (float) juce::jmax (1, span.characters.getLength());
        for (int i = span.characters.getStart(); i < span.characters.getEnd() && i < length; ++i)
        {
            const auto share = (float) (i - span.characters.getStart()) / count * span.x.getLength();
            places[(size_t) i] = span.rightToLeft ? span.x.getEnd() - share : span.x.getStart() + share;
            placed[(size_t) i] = true;
        }
        if (span.characters.getEnd() >= length && span.characters.getStart() < length)
        {
            places[(size_t) length] = span.rightToLeft ? span.x.getStart() : span.x.getEnd();
            placed[(size_t) length] = true;
        }
    }
    for (size_t i = 1; i < places.size(); ++i)
        if (! placed[i])
            places[i] = places[i - 1];
    return places;
}

bool shapedFieldIsActive (const juce::TextEditor& editor)
{
    return drawsShapedFieldText (editor) && caretOf (editor) != nullptr
           && caretOf (editor)->getProperties().contains ("kvaneShapedCaret");
}

// Moves the caret to the target, keeping the selection's other end at the
// anchor (JUCE offers no public call that sets both).
void selectBetween (juce::TextEditor& editor, int anchor, int target)
{
    editor.setCaretPosition (anchor);
    for (int guard = editor.getTotalNumChars() + 1; guard > 0 && editor.getCaretPosition() < target; --guard)
        editor.moveCaretRight (false, true);
    for (int guard = editor.getTotalNumChars() + 1; guard > 0 && editor.getCaretPosition() > target; --guard)
        editor.moveCaretLeft (false, true);
}

int selectionAnchor (const juce::TextEditor& editor)
{
    const auto selection = editor.getHighlightedRegion();
    const int caret = editor.getCaretPosition();
    if (selection.isEmpty())
        return caret;
    return caret == selection.getStart() ? selection.getEnd() : selection.getStart();
}

juce::TextEditor* editorOf (const juce::MouseEvent& e)
{
    if (auto* editor = dynamic_cast<juce::TextEditor*> (e.eventComponent))
        return editor;
    return e.eventComponent != nullptr ? e.eventComponent->findParentComponentOfClass<juce::TextEditor>() : nullptr;
}

struct ShapedFieldMouse final : juce::MouseListener
{
    // JUCE has already handled each event by its own layout; these put the
    // caret and selection where the shaped layout says instead.
    void mouseDown (const juce::MouseEvent& e) override
    {
        auto* editor = editorOf (e);
        if (editor == nullptr || ! shapedFieldIsActive (*editor) || e.mods.isPopupMenu())
            return;
        const int index = indexAt (*editor, e);
        auto& properties = editor->getProperties();
        if (e.mods.isShiftDown())
        {
            const int anchor = selectionAnchor (*editor);
            selectBetween (*editor, anchor, index);
            properties.set (dragAnchor, anchor);
        }
        else if (editor->getHighlightedRegion().isEmpty())
        {
            editor->setCaretPosition (index);
            properties.set (dragAnchor, index);
        }
        else
            properties.remove (dragAnchor); // the text was selected as a whole when the click focused it
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        auto* editor = editorOf (e);
        if (editor == nullptr || ! shapedFieldIsActive (*editor) || ! editor->getProperties().contains (dragAnchor))
            return;
        selectBetween (*editor, (int) editor->getProperties()[dragAnchor], indexAt (*editor, e));
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        auto* editor = editorOf (e);
        if (editor == nullptr || ! shapedFieldIsActive (*editor) || ! editor->getProperties().contains (dragAnchor)
            || ! e.mouseWasClicked() || e.mods.isPopupMenu())
            return;
        const int index = indexAt (*editor, e);
        if (e.mods.isShiftDown())
            selectBetween (*editor, (int) editor->getProperties()[dragAnchor], index);
        else
            editor->setCaretPosition (index);
    }

    void mouseDoubleClick (const juce::MouseEvent& e) override
    {
        auto* editor = editorOf (e);
        if (editor == nullptr || ! shapedFieldIsActive (*editor))
            return;
        const auto text = editor->getText();
        int start = juce::jlimit (0, text.length(), indexAt (*editor, e));
        int end = start;
        while (start > 0 && ! juce::CharacterFunctions::isWhitespace (text[start - 1]))
            --start;
        while (end < text.length() && ! juce::CharacterFunctions::isWhitespace (text[end]))
            ++end;
        if (end > start)
            editor->setHighlightedRegion ({ start, end });
    }

    static int indexAt (juce::TextEditor& editor, const juce::MouseEvent& e)
    {
        return shapedFieldLayout (editor).indexAt (e.getEventRelativeTo (&editor).position.x);
    }
};

// Where a key moves the caret of a shaped field, as a native field does for
// text of either direction: the arrows to the caret place visually beside
// it, with Ctrl to the nearest word start visually beside it (so in Arabic
// Ctrl+Left goes on to the next word, which is to the left), Home and End to
// the text's logical start and end (the right and the left edge of an Arabic
// text). -1 for keys left to JUCE.
int shapedCaretTarget (const ShapedFieldLayout& layout, const juce::String& text, int caret, const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto mods = key.getModifiers();
   #if JUCE_MAC
    const bool byWord = mods.isAltDown() && ! mods.isCommandDown() && ! mods.isCtrlDown();
    const bool otherModifiers = mods.isCommandDown() || mods.isCtrlDown();
   #else
    const bool byWord = mods.isCtrlDown() && ! mods.isAltDown();
    const bool otherModifiers = mods.isAltDown();
   #endif
    if (otherModifiers || layout.caretX.empty())
        return -1;
    const int length = (int) layout.caretX.size() - 1;
    if (code == juce::KeyPress::homeKey)
        return 0;
    if (code == juce::KeyPress::endKey)
        return length;
    const bool left = code == juce::KeyPress::leftKey;
    if (! left && code != juce::KeyPress::rightKey)
        return -1;

    // The caret place nearest on that side, of every place or of word starts.
    const auto isWordStart = [&] (int i) {
        return i == 0 || i == length
               || (juce::CharacterFunctions::isWhitespace (text[i - 1]) && ! juce::CharacterFunctions::isWhitespace (text[i]));
    };
    caret = juce::jlimit (0, length, caret);
    const float here = layout.caretX[(size_t) caret];
    int target = caret;
    float best = 0.0f;
    for (int i = 0; i <= length; ++i)
    {
        if (byWord && ! isWordStart (i))
            continue;
        const float distance = left ? here - layout.caretX[(size_t) i] : layout.caretX[(size_t) i] - here;
        if (distance > 0.5f && (target == caret || distance < best))
        {
            target = i;
            best = distance;
        }
    }
    return target;
}

struct ShapedFieldKeys final : juce::KeyListener
{
    bool keyPressed (const juce::KeyPress& key, juce::Component* originator) override
    {
        auto* editor = dynamic_cast<juce::TextEditor*> (originator);
        if (editor == nullptr || ! shapedFieldIsActive (*editor))
            return false;
        const int target = shapedCaretTarget (shapedFieldLayout (*editor), editor->getText(), editor->getCaretPosition(), key);
        if (target < 0)
            return false;
        if (key.getModifiers().isShiftDown())
            selectBetween (*editor, selectionAnchor (*editor), target);
        else
            editor->setCaretPosition (target);
        return true;
    }
};

struct ShapedFieldRepaint final : juce::TextEditor::Listener
{
    // Text changes that leave the caret where it was (a forward delete)
    // still move the shaped text.
    void textEditorTextChanged (juce::TextEditor& editor) override
    {
        if (drawsShapedFieldText (editor))
            editor.repaint();
    }
};

ShapedFieldRepaint& shapedFieldRepaint()
{
    static auto& listener = *new ShapedFieldRepaint();
    return listener;
}

class ShapedFieldCaret final : public juce::CaretComponent
{
public:
    explicit ShapedFieldCaret (juce::Component* keyFocusOwner) : juce::CaretComponent (keyFocusOwner), owner (keyFocusOwner)
    {
        getProperties().set ("kvaneShapedCaret", true);
        if (auto* editor = dynamic_cast<juce::TextEditor*> (keyFocusOwner))
        {
            editor->addKeyListener (&shapedFieldKeys());
            editor->addMouseListener (&shapedFieldMouse(), true);
            editor->addListener (&shapedFieldRepaint());
        }
    }

    void setCaretPosition (const juce::Rectangle<int>& characterArea) override
    {
        juce::CaretComponent::setCaretPosition (characterArea);
        repaintShapedOwner();
    }

    void visibilityChanged() override { repaintShapedOwner(); }

    void paint (juce::Graphics& g) override
    {
        auto* editor = dynamic_cast<juce::TextEditor*> (owner.getComponent());
        if (editor == nullptr || ! drawsShapedFieldText (*editor))
            juce::CaretComponent::paint (g);
    }

private:
    void repaintShapedOwner()
    {
        if (auto* editor = dynamic_cast<juce::TextEditor*> (owner.getComponent()))
            if (drawsShapedFieldText (*editor))
                editor->repaint();
    }

    juce::Component::SafePointer<juce::Component> owner;
};
} // namespace

bool drawsShapedTextBox (const juce::TextEditor& editor)
{
    if (compat::juceShapesText || ! editor.isMultiLine() || editor.getPasswordCharacter() != 0)
        return false;
    const auto* viewport = textViewport (editor);
    if (viewport == nullptr || viewport->getViewedComponent() == nullptr || viewport->getBounds().isEmpty())
        return false;
    // An editable box is drawn shaped until it is being edited (JUCE's own
    // layout breaks Chinese and Japanese lines before closing marks, and
    // draws other scripts unjoined and unordered); while the user types,
    // JUCE's own text shows the caret and selection where its keys put them.
    return (editor.isReadOnly() || ! editor.hasKeyboardFocus (true)) && platform::needsShaping (editor.getText());
}

bool drawsShapedFieldText (const juce::TextEditor& editor)
{
    if (compat::juceShapesText || editor.isMultiLine() || editor.getPasswordCharacter() != 0
        || ! editor.findColour (juce::TextEditor::backgroundColourId).isOpaque())
        return false;
    const auto* viewport = textViewport (editor);
    return viewport != nullptr && ! viewport->getBounds().isEmpty() && platform::needsShaping (editor.getText());
}

int ShapedFieldLayout::indexAt (float x) const noexcept
{
    int best = 0;
    for (int i = 1; i < (int) caretX.size(); ++i)
        if (std::abs (caretX[(size_t) i] - x) < std::abs (caretX[(size_t) best] - x))
            best = i;
    return best;
}

juce::RectangleList<float> ShapedFieldLayout::selectionArea (juce::Range<int> range) const
{
    juce::RectangleList<float> area;
    for (const auto& box : selectionBoxes)
        if (box.first.intersects (range))
            area.addWithoutMerging (box.second);
    area.consolidate();
    return area;
}

ShapedFieldLayout shapedFieldLayout (const juce::TextEditor& editor)
{
    ShapedFieldLayout layout;
    const auto* viewport = textViewport (editor);
    if (viewport == nullptr)
        return layout;
    layout.textArea = viewport->getBounds().withTrimmedLeft (editor.getLeftIndent()).withTrimmedTop (editor.getTopIndent());

    const auto text = editor.getText();
    const auto font = editor.getFont();
    const auto line = shapedLine (text, font.isBold());
    const float unit = font.getHeight() * font.getHorizontalScale();
    const float width = line->width * unit;
    const auto area = layout.textArea.toFloat();
    layout.rightToLeft = line->rightToLeft;

    const auto justification = justificationForText (text, editor.getJustificationType());
    float left = 0.0f;
    if (width > area.getWidth())
        left = line->rightToLeft ? area.getWidth() - width : 0.0f; // the text's start in view
    else if (justification.testFlags (juce::Justification::right))
        left = area.getWidth() - width;
    else if (justification.testFlags (juce::Justification::horizontallyCentred))
        left = (area.getWidth() - width) * 0.5f;

    const auto spans = spansOf (*line, text);
    const float emptyPlace = line->rightToLeft ? line->width : 0.0f;
    auto places = caretPlaces (spans, text.length(), emptyPlace);

    // While typing past the box's edge, the caret stays in view.
    if (editor.hasKeyboardFocus (false) && width > area.getWidth())
    {
        const float caret = left + places[(size_t) juce::jlimit (0, text.length(), editor.getCaretPosition())] * unit;
        if (caret < 2.0f)
            left += 2.0f - caret;
        else if (caret > area.getWidth() - 2.0f)
            left -= caret - (area.getWidth() - 2.0f);
    }

    layout.lineHeight = font.getHeight();
    float top = 0.0f;
    if (justification.testFlags (juce::Justification::bottom))
        top = area.getHeight() - layout.lineHeight;
    else if (justification.testFlags (juce::Justification::verticallyCentred))
        top = (area.getHeight() - layout.lineHeight) * 0.5f;
    layout.lineTop = area.getY() + top;

    const float x0 = area.getX() + left;
    layout.glyphs = arrangeShapedLine (*line, text, font, x0, layout.lineTop + line->ascent * layout.lineHeight);
    for (auto& place : places)
        layout.caretX.push_back (x0 + place * unit);
    for (const auto& span : spans)
        layout.selectionBoxes.push_back (
            { span.characters, { x0 + span.x.getStart() * unit, layout.lineTop, span.x.getLength() * unit, layout.lineHeight } });
    return layout;
}

namespace
{
const juce::Identifier hiddenText ("kvaneShapedTextHidden");

// A read-only text box's own text is kept from view (its holder made fully
// transparent, so nothing of it is painted) while the box is drawn shaped,
// and shown again when its text no longer needs shaping.
void hideJuceText (juce::TextEditor& editor, bool hide)
{
    auto* viewport = textViewport (editor);
    auto* holder = viewport != nullptr ? viewport->getViewedComponent() : nullptr;
    if (holder == nullptr || hide == editor.getProperties().contains (hiddenText))
        return;
    holder->setAlpha (hide ? 0.0f : 1.0f);
    if (hide)
        editor.getProperties().set (hiddenText, true);
    else
        editor.getProperties().remove (hiddenText);
}

// A read-only multi-line box: its text wrapped and shaped in the holder's
// place, scrolled as the holder is.
void drawShapedTextBox (juce::Graphics& g, juce::TextEditor& editor)
{
    const auto* viewport = textViewport (editor);
    const auto text = editor.getText();
    const auto font = editor.getFont();
    const int width = juce::jmax (1, viewport->getMaximumVisibleWidth() - editor.getLeftIndent() - 2);
    // Room for every paragraph and every wrap: a line more per paragraph than
    // its share of the whole width, so nothing joins the last line.
    const int paragraphs = juce::StringArray::fromLines (text).size();
    const int lines = paragraphs * 2 + (int) std::ceil (textWidthAnyScript (text, font) / (float) width);
    const juce::Rectangle<int> box (viewport->getX() + editor.getLeftIndent(),
                                    viewport->getY() + editor.getTopIndent() - viewport->getViewPositionY(), width,
                                    juce::roundToInt (font.getHeight() * (float) lines));
    const auto justification = justificationForText (
        text, juce::Justification (editor.getJustificationType().getOnlyHorizontalFlags() | juce::Justification::top));

    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (viewport->getBounds());
    g.setColour (editor.findColour (juce::TextEditor::textColourId));
    g.setFont (font);
    drawFittedTextAnyScript (g, text, box, justification, lines, 1.0f);
}
} // namespace

void prepareShapedTextEditor (juce::TextEditor& editor)
{
    hideJuceText (editor, drawsShapedTextBox (editor));
}

void drawShapedFieldText (juce::Graphics& g, juce::TextEditor& editor)
{
    const bool box = drawsShapedTextBox (editor);
    hideJuceText (editor, box);
    if (box)
    {
        drawShapedTextBox (g, editor);
        return;
    }
    if (! drawsShapedFieldText (editor))
        return;
    const auto layout = shapedFieldLayout (editor);
    const auto* viewport = textViewport (editor);

    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (viewport->getBounds());
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRect (viewport->getBounds());

    const bool focused = editor.hasKeyboardFocus (false);
    if (const auto selection = editor.getHighlightedRegion(); ! selection.isEmpty())
    {
        g.setColour (editor.findColour (juce::TextEditor::highlightColourId).withMultipliedAlpha (focused ? 1.0f : 0.5f));
        g.fillRectList (layout.selectionArea (selection));
    }

    g.setColour (editor.findColour (juce::TextEditor::textColourId));
    layout.glyphs.draw (g);

    if (auto* caret = caretOf (editor); focused && caret != nullptr && caret->isVisible() && ! layout.caretX.empty())
    {
        const auto index = (size_t) juce::jlimit (0, (int) layout.caretX.size() - 1, editor.getCaretPosition());
        g.setColour (caret->findColour (juce::CaretComponent::caretColourId, true));
        g.fillRect (juce::Rectangle<float> (layout.caretX[index] - 1.0f, layout.lineTop, 2.0f, layout.lineHeight));
    }
}

juce::CaretComponent* createShapedFieldCaret (juce::Component* keyFocusOwner)
{
    return new ShapedFieldCaret (keyFocusOwner);
}

juce::KeyListener& shapedFieldKeys()
{
    static auto& listener = *new ShapedFieldKeys();
    return listener;
}

juce::MouseListener& shapedFieldMouse()
{
    static auto& listener = *new ShapedFieldMouse();
    return listener;
}
} // namespace kvane::ui
