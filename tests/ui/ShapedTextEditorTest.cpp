// Text typed into one-line fields in Arabic, Hindi and Thai is drawn shaped
// and in reading order by the look-and-feel, and clicks and arrow keys follow
// the shaped layout.

#include "ui/ShapedTextEditor.h"

#include "../editor/EditorTestSupport.h"
#include "LanguageTestSupport.h"
#include "UiTestSupport.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/LanguageTypography.h"
#include "ui/ShapedText.h"

#include <gtest/gtest.h>

namespace kvane::ui
{
namespace
{
juce::String text (const char* utf8) { return juce::String::fromUTF8 (utf8); }

struct Field
{
    explicit Field (const juce::String& content, juce::Justification justification = juce::Justification::centredLeft)
    {
        editor.setLookAndFeel (&laf);
        editor.setBounds (0, 0, 260, 28);
        editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::black);
        editor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
        editor.setJustification (justification);
        editor.setFont (fontForLanguage (15.0f, juce::Font::plain));
        editor.setText (content, false);
    }
    ~Field() { editor.setLookAndFeel (nullptr); }

    juce::Rectangle<int> textArea() const { return shapedFieldLayout (editor).textArea; }

    // The same field holding nothing, with the text drawn over it by the draw call.
    template <typename Draw>
    juce::Image emptyWith (Draw&& draw)
    {
        const auto content = editor.getText();
        const auto area = textArea();
        editor.setText ({}, false);
        auto image = test::paintToImage (editor);
        editor.setText (content, false);
        juce::Graphics g (image);
        g.reduceClipRegion (area);
        g.setColour (juce::Colours::white);
        g.setFont (editor.getFont());
        draw (g, area);
        return image;
    }

    KorvaneLookAndFeel laf;
    juce::TextEditor editor;
};

// Light that differs between two pictures (white text on black) in cells of
// 4 x 4 pixels, against the light of the first.
float inkDifference (const juce::Image& a, const juce::Image& b)
{
    double ink = 0.0, difference = 0.0;
    for (int cy = 0; cy < a.getHeight(); cy += 4)
        for (int cx = 0; cx < a.getWidth(); cx += 4)
        {
            int inA = 0, inB = 0;
            for (int y = cy; y < juce::jmin (cy + 4, a.getHeight()); ++y)
                for (int x = cx; x < juce::jmin (cx + 4, a.getWidth()); ++x)
                {
                    inA += (int) (a.getPixelAt (x, y).getBrightness() * 255.0f);
                    inB += (int) (b.getPixelAt (x, y).getBrightness() * 255.0f);
                }
            ink += inA;
            difference += std::abs (inA - inB);
        }
    return ink > 0.0 ? (float) (difference / ink) : 1.0f;
}

const std::pair<const char*, const char*> scripts[] = {
    { "ar", "اسم الصوت" },
    { "hi", "साउंड डिज़ाइन" },
    { "th", "ออกแบบเสียง" },
};

TEST (ShapedTextEditor, FieldsDrawTheirTextWithTheShapingHelpersGlyphs)
{
    test::LanguageStateGuard guard;
    for (const auto& [code, utf8] : scripts)
    {
        ASSERT_TRUE (setInterfaceLanguage (code, false));
        Field field (text (utf8));
        ASSERT_TRUE (drawsShapedFieldText (field.editor)) << code;
        const auto painted = test::paintToImage (field.editor);

        const auto justification = justificationForText (text (utf8), juce::Justification::centredLeft);
        const auto shaped = field.emptyWith ([&] (juce::Graphics& g, juce::Rectangle<int> area) {
            fittedShapedText (text (utf8), g.getCurrentFont(), area.getWidth(), area.getHeight(), justification, 1, 1.0f)
                ->draw (g, juce::AffineTransform::translation ((float) area.getX(), (float) area.getY()));
        });
        const auto unshaped = field.emptyWith ([&] (juce::Graphics& g, juce::Rectangle<int> area)
                                               { g.drawText (text (utf8), area, justification, false); });

        // Compared inside the text area, where the outline does not count.
        const auto area = field.textArea();
        const auto inside = [&] (const juce::Image& image) { return image.getClippedImage (area); };
        EXPECT_LT (inkDifference (inside (painted), inside (shaped)), 0.05f) << code;
        EXPECT_GT (inkDifference (inside (painted), inside (unshaped)), 0.3f) << code;
    }

    // Latin text and see-through fields keep JUCE's own drawing.
    ASSERT_TRUE (setInterfaceLanguage ("ar", false));
    Field latin ("Bass 1");
    EXPECT_FALSE (drawsShapedFieldText (latin.editor));
    Field clear (text ("اسم الصوت"));
    clear.editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    EXPECT_FALSE (drawsShapedFieldText (clear.editor));
}

// What is typed letter by letter is drawn like the whole word set at once:
// Arabic letters join as they are typed.
TEST (ShapedTextEditor, TypedLettersAreShapedAsTheyArrive)
{
    test::LanguageStateGuard guard;
    for (const auto& [code, utf8] : scripts)
    {
        ASSERT_TRUE (setInterfaceLanguage (code, false));
        Field typed ({});
        const auto word = text (utf8);
        for (int i = 0; i < word.length(); ++i)
            typed.editor.insertTextAtCaret (word.substring (i, i + 1));
        Field whole (word);
        EXPECT_EQ (typed.editor.getText(), word);
        EXPECT_TRUE (test::sameImages (test::paintToImage (typed.editor), test::paintToImage (whole.editor))) << code;
    }
}

// The caret stands before each character in reading order: from the right
// in Arabic, from the left in Hindi and Thai; a click lands on the nearest
// caret place, and the selection covers the characters selected.
TEST (ShapedTextEditor, CaretPlacesFollowReadingOrder)
{
    test::LanguageStateGuard guard;
    for (const auto& [code, utf8] : scripts)
    {
        ASSERT_TRUE (setInterfaceLanguage (code, false));
        Field field (text (utf8));
        const auto layout = shapedFieldLayout (field.editor);
        const int length = field.editor.getTotalNumChars();
        ASSERT_EQ ((int) layout.caretX.size(), length + 1) << code;
        const auto ink = layout.glyphs.getBoundingBox (0, -1, false);
        const bool rightToLeft = std::string (code) == "ar";
        EXPECT_EQ (layout.rightToLeft, rightToLeft) << code;

        const float start = layout.caretX.front(), end = layout.caretX.back();
        EXPECT_NEAR (start, rightToLeft ? ink.getRight() : ink.getX(), 2.0f) << code;
        EXPECT_NEAR (end, rightToLeft ? ink.getX() : ink.getRight(), 2.0f) << code;
        for (int i = 1; i <= length; ++i)
            EXPECT_TRUE (rightToLeft ? layout.caretX[(size_t) i] <= layout.caretX[(size_t) i - 1] + 0.01f
                                     : layout.caretX[(size_t) i] >= layout.caretX[(size_t) i - 1] - 0.01f)
                << code << " " << i;

        EXPECT_EQ (layout.indexAt (start), 0) << code;
        EXPECT_EQ (layout.indexAt (end + (rightToLeft ? -30.0f : 30.0f)), length) << code;

        const auto all = layout.selectionArea ({ 0, length }).getBounds();
        EXPECT_NEAR (all.getX(), juce::jmin (start, end), 1.0f) << code;
        EXPECT_NEAR (all.getRight(), juce::jmax (start, end), 1.0f) << code;
        EXPECT_TRUE (layout.selectionArea ({ 0, 0 }).isEmpty()) << code;
    }
}

juce::MouseEvent mouseAt (juce::TextEditor& editor, float x, juce::ModifierKeys mods = {}, int clicks = 1)
{
    const juce::Point<float> at (x, 14.0f);
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &editor, &editor, now, at, now, clicks, false };
}

// Clicks and the arrow keys go where the shaped text shows them: in Arabic
// the left arrow moves on through the word, because the word reads leftwards.
TEST (ShapedTextEditor, ClicksAndArrowsFollowTheShapedText)
{
    test::LanguageStateGuard guard;
    ASSERT_TRUE (setInterfaceLanguage ("ar", false));
    Field field (text ("اسم الصوت"));
    const auto layout = shapedFieldLayout (field.editor);

    // A click at the place before the fifth letter puts the caret there.
    auto& mouse = shapedFieldMouse();
    field.editor.setCaretPosition (0);
    mouse.mouseDown (mouseAt (field.editor, layout.caretX[4]));
    mouse.mouseUp (mouseAt (field.editor, layout.caretX[4]));
    EXPECT_EQ (field.editor.getCaretPosition(), 4);

    // Shift-click selects from there to the clicked place.
    mouse.mouseDown (mouseAt (field.editor, layout.caretX[7], juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (field.editor.getHighlightedRegion(), juce::Range<int> (4, 7));

    // Double-click selects the word under the mouse.
    mouse.mouseDoubleClick (mouseAt (field.editor, layout.caretX[1], {}, 2));
    EXPECT_EQ (field.editor.getHighlightedRegion(), juce::Range<int> (0, 3));

    auto& keys = shapedFieldKeys();
    field.editor.setCaretPosition (0);
    EXPECT_TRUE (keys.keyPressed (juce::KeyPress (juce::KeyPress::leftKey), &field.editor));
    EXPECT_EQ (field.editor.getCaretPosition(), 1);
    EXPECT_TRUE (keys.keyPressed (juce::KeyPress (juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier, 0),
                                  &field.editor));
    EXPECT_EQ (field.editor.getHighlightedRegion(), juce::Range<int> (1, 2));
    EXPECT_TRUE (keys.keyPressed (juce::KeyPress (juce::KeyPress::rightKey), &field.editor));
    EXPECT_EQ (field.editor.getCaretPosition(), 1);

    // Latin fields are left to JUCE.
    Field latin ("Bass 1");
    EXPECT_FALSE (keys.keyPressed (juce::KeyPress (juce::KeyPress::leftKey), &latin.editor));
}
// The caret keys of a shaped field, as a native field moves them: arrows by
// what is on screen (with Ctrl, word by word), Home and End to the text's
// logical start and end. In Arabic the next word is to the left, so
// Ctrl+Left reads on and Ctrl+Right goes back; Home lands at the right edge.
TEST (ShapedTextEditor, CaretKeysMoveAsInANativeField)
{
    // Arabic: words at 0-2, 4-8 and 10-15 of 16; Hindi: words at 0-4 and 6-12 of 13.
    const auto arabic = text ("اسم الصوت الجديد");
    const auto hindi = text ("साउंड डिज़ाइन");
    const int ctrl = juce::ModifierKeys::ctrlModifier, shift = juce::ModifierKeys::shiftModifier;
    const int left = juce::KeyPress::leftKey, right = juce::KeyPress::rightKey;
    struct Case
    {
        const char* code;
        juce::String content;
        int caret, key, modifiers;
        juce::Range<int> selection; // and the caret at its end away from the start caret
    };
    const Case cases[] = {
        { "ar", arabic, 0, left, ctrl, { 4, 4 } },
        { "ar", arabic, 4, left, ctrl, { 10, 10 } },
        { "ar", arabic, 6, left, ctrl, { 10, 10 } },
        { "ar", arabic, 10, left, ctrl, { 16, 16 } },
        { "ar", arabic, 16, left, ctrl, { 16, 16 } },
        { "ar", arabic, 16, right, ctrl, { 10, 10 } },
        { "ar", arabic, 6, right, ctrl, { 4, 4 } },
        { "ar", arabic, 4, right, ctrl, { 0, 0 } },
        { "ar", arabic, 0, right, ctrl, { 0, 0 } },
        { "ar", arabic, 0, left, ctrl | shift, { 0, 4 } },
        { "ar", arabic, 6, juce::KeyPress::homeKey, 0, { 0, 0 } },
        { "ar", arabic, 6, juce::KeyPress::endKey, 0, { 16, 16 } },
        { "ar", arabic, 6, juce::KeyPress::endKey, shift, { 6, 16 } },
        { "ar", arabic, 6, juce::KeyPress::homeKey, shift, { 0, 6 } },
        { "ar", arabic, 0, left, 0, { 1, 1 } },
        { "hi", hindi, 0, right, ctrl, { 6, 6 } },
        { "hi", hindi, 6, right, ctrl, { 13, 13 } },
        { "hi", hindi, 13, left, ctrl, { 6, 6 } },
        { "hi", hindi, 8, left, ctrl, { 6, 6 } },
        { "hi", hindi, 8, juce::KeyPress::homeKey, 0, { 0, 0 } },
        { "hi", hindi, 8, juce::KeyPress::endKey, 0, { 13, 13 } },
    };

    test::LanguageStateGuard guard;
    auto& keys = shapedFieldKeys();
    for (const auto& c : cases)
    {
        ASSERT_TRUE (setInterfaceLanguage (c.code, false));
        Field field (c.content);
        ASSERT_EQ (field.editor.getTotalNumChars(), std::string (c.code) == "ar" ? 16 : 13);
        field.editor.setCaretPosition (c.caret);
        const juce::KeyPress key (c.key, juce::ModifierKeys (c.modifiers), 0);
        const auto where = juce::String (c.code) + " caret " + juce::String (c.caret) + " key " + juce::String (c.key)
                           + " modifiers " + juce::String (c.modifiers);
        EXPECT_TRUE (keys.keyPressed (key, &field.editor)) << where;
        EXPECT_EQ (field.editor.getHighlightedRegion(), c.selection) << where;
        const int expectedCaret = c.selection.getStart() == c.caret ? c.selection.getEnd() : c.selection.getStart();
        EXPECT_EQ (field.editor.getCaretPosition(), expectedCaret) << where;
    }

    // In Arabic the text's logical start is its right edge.
    ASSERT_TRUE (setInterfaceLanguage ("ar", false));
    Field field (arabic);
    const auto layout = shapedFieldLayout (field.editor);
    EXPECT_GT (layout.caretX.front(), layout.caretX.back());
}

// A read-only multi-line box (a summary) shows its paragraphs wrapped and
// shaped, JUCE's own letters kept from view, and scrolls with the box.
TEST (ShapedTextEditor, ReadOnlyTextBoxesAreDrawnWrappedAndShaped)
{
    test::LanguageStateGuard guard;
    ASSERT_TRUE (setInterfaceLanguage ("ar", false));
    const auto summary = text ("الماكرو 1\n\nلا توجد أهداف معيّنة.\nأدر الماكرو للعزف.");
    Field box ({});
    box.editor.setMultiLine (true, true);
    box.editor.setReadOnly (true);
    box.editor.setCaretVisible (false);
    box.editor.setJustification (juce::Justification::topLeft);
    box.editor.setBounds (0, 0, 260, 120);
    box.editor.setText (summary, false);
    ASSERT_TRUE (drawsShapedTextBox (box.editor));
    EXPECT_FALSE (drawsShapedFieldText (box.editor));

    const auto painted = test::paintToImage (box.editor);
    auto* viewport = dynamic_cast<juce::Viewport*> (box.editor.getChildComponent (0));
    ASSERT_NE (viewport, nullptr);
    const auto area = viewport->getBounds().withTrimmedLeft (box.editor.getLeftIndent()).withTrimmedTop (box.editor.getTopIndent());
    const auto shaped = box.emptyWith ([&] (juce::Graphics& g, juce::Rectangle<int>) {
        const auto lines = juce::StringArray::fromLines (summary).size();
        fittedShapedText (summary, g.getCurrentFont(), viewport->getMaximumVisibleWidth() - box.editor.getLeftIndent() - 2, 400,
                          juce::Justification::topRight, 2 * lines + 1, 1.0f)
            ->draw (g, juce::AffineTransform::translation ((float) area.getX(), (float) area.getY()));
    });
    const auto inside = [&] (const juce::Image& image) { return image.getClippedImage (area); };
    EXPECT_LT (inkDifference (inside (painted), inside (shaped)), 0.05f);

    // Latin text hands the box back to JUCE.
    box.editor.setText ("Macro 1", false);
    EXPECT_FALSE (drawsShapedTextBox (box.editor));
    test::paintToImage (box.editor);
    EXPECT_EQ (viewport->getViewedComponent()->getAlpha(), 1.0f);
}

// An editable multi-line box (a preset's description) shows its text as a
// read-only box does, shaped and wrapped, until it is being edited; then
// JUCE's own text shows, for its caret and selection.
TEST (ShapedTextEditor, EditableMultiLineBoxesAreDrawnShapedWhileNotEdited)
{
    test::LanguageStateGuard guard;
    const std::pair<const char*, const char*> samples[] = {
        scripts[0], scripts[1], scripts[2], { "ja", "プリセットの説明です。" },
    };
    for (const auto& [code, utf8] : samples)
    {
        ASSERT_TRUE (setInterfaceLanguage (code, false));
        const auto words = text (utf8) + "\n" + text (utf8) + " " + text (utf8);
        const auto makeBox = [&] (Field& box, bool readOnly) {
            box.editor.setMultiLine (true, true);
            box.editor.setReadOnly (readOnly);
            box.editor.setCaretVisible (! readOnly);
            box.editor.setJustification (juce::Justification::topLeft);
            box.editor.setBounds (0, 0, 200, 80);
            box.editor.setText (words, false);
        };
        Field editable ({}), readOnly ({});
        makeBox (editable, false);
        makeBox (readOnly, true);
        EXPECT_TRUE (drawsShapedTextBox (editable.editor)) << code;
        EXPECT_TRUE (test::sameImages (test::paintToImage (editable.editor), test::paintToImage (readOnly.editor))) << code;
        auto* holder = dynamic_cast<juce::Viewport*> (editable.editor.getChildComponent (0))->getViewedComponent();
        EXPECT_EQ (holder->getAlpha(), 0.0f) << code;

        if (! test::showOnTestDisplay (editable.editor))
            continue;
        editable.editor.grabKeyboardFocus();
        if (editable.editor.hasKeyboardFocus (true))
        {
            EXPECT_FALSE (drawsShapedTextBox (editable.editor)) << code;
            test::paintToImage (editable.editor);
            EXPECT_EQ (holder->getAlpha(), 1.0f) << code;
        }
        editable.editor.removeFromDesktop();
    }
}

// While an editable multi-line box (a preset's description) is being edited,
// JUCE lays out and draws its text itself, in the box's font. In Chinese,
// Japanese and Korean that font draws the language's characters with the
// language's face (a font collection JUCE 7 cannot open itself), so JUCE's
// own drawing shows what the shaped text shows instead of missing-glyph
// boxes, Latin letters and digits included.
TEST (ShapedTextEditor, TextEditorsDrawCjkWithTheLanguagesFace)
{
    test::LanguageStateGuard guard;
    const std::pair<const char*, const char*> samples[] = {
        { "ja", "暖かいパッド 2 の説明" },
        { "zh-Hant", "溫暖的音色說明 A/B" },
        { "zh-Hans", "温暖的音色说明" },
        { "ko", "따뜻한 패드 설명 3" },
    };
    for (const auto& [code, utf8] : samples)
    {
        ASSERT_TRUE (setInterfaceLanguage (code, false));
        const auto words = text (utf8);
        Field box ({});
        box.editor.setMultiLine (true, true);
        box.editor.setJustification (juce::Justification::topLeft);
        box.editor.setBounds (0, 0, 300, 60);
        const auto area = shapedFieldLayout (box.editor).textArea;

        // JUCE's own drawing in the box's font, as it lays out each line.
        const auto juceDrawn = box.emptyWith ([&] (juce::Graphics& g, juce::Rectangle<int>) {
            juce::GlyphArrangement glyphs;
            glyphs.addLineOfText (box.editor.getFont(), words, (float) area.getX(),
                                  (float) area.getY() + box.editor.getFont().getAscent());
            glyphs.draw (g);
        });
        const auto shaped = box.emptyWith ([&] (juce::Graphics& g, juce::Rectangle<int>) {
            fittedShapedText (words, g.getCurrentFont(), area.getWidth(), area.getHeight(), juce::Justification::topLeft, 1, 1.0f)
                ->draw (g, juce::AffineTransform::translation ((float) area.getX(), (float) area.getY()));
        });
        const auto inside = [&] (const juce::Image& image) { return image.getClippedImage (area); };
        // Unshaped, the boxes differ from the glyphs by more than their ink;
        // what is left is the shaping's locale forms and spacing.
        EXPECT_LT (inkDifference (inside (juceDrawn), inside (shaped)), 0.25f) << code;

        // Being edited, the box shows JUCE's own drawing.
        box.editor.setText (words, false);
        if (! test::showOnTestDisplay (box.editor))
            continue;
        box.editor.grabKeyboardFocus();
        if (! box.editor.hasKeyboardFocus (true))
            continue;
        EXPECT_FALSE (drawsShapedTextBox (box.editor)) << code;
        test::paintToImage (box.editor);
        auto* viewport = dynamic_cast<juce::Viewport*> (box.editor.getChildComponent (0));
        EXPECT_EQ (viewport->getViewedComponent()->getAlpha(), 1.0f) << code;
        box.editor.removeFromDesktop();
    }
}

// While the field is being edited, the caret is drawn at its shaped place,
// and JUCE's own caret (at its unshaped place) is not.
TEST (ShapedTextEditor, TheFocusedFieldDrawsItsCaretAtTheShapedPlace)
{
    test::LanguageStateGuard guard;
    ASSERT_TRUE (setInterfaceLanguage ("hi", false));
    Field field (text ("साउंड डिज़ाइन"));
    field.editor.setColour (juce::CaretComponent::caretColourId, juce::Colours::red);
    if (! test::showOnTestDisplay (field.editor))
        GTEST_SKIP() << "no display";
    field.editor.grabKeyboardFocus();
    if (! field.editor.hasKeyboardFocus (false))
        GTEST_SKIP() << "the display gives no keyboard focus";

    for (const int caret : { 3, 9 })
    {
        field.editor.setCaretPosition (caret);
        const auto expected = shapedFieldLayout (field.editor).caretX[(size_t) caret];
        const auto image = test::paintToImage (field.editor);
        std::vector<int> redColumns;
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (const auto c = image.getPixelAt (x, y); c.getRed() > 200 && c.getGreen() < 60 && c.getBlue() < 60)
                {
                    redColumns.push_back (x);
                    break;
                }
        ASSERT_FALSE (redColumns.empty()) << caret;
        EXPECT_NEAR ((float) redColumns.front(), expected, 2.0f) << caret;
        EXPECT_NEAR ((float) redColumns.back(), expected, 2.0f) << caret;
    }
    field.editor.removeFromDesktop();
}
} // namespace
} // namespace kvane::ui
