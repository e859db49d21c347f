#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace kvane::ui
{
// JUCE 7 lays out and draws what a text editor holds character by character,
// left to right, which breaks Arabic, Indic and Thai words. For one-line
// editors holding such text the look-and-feel draws the text itself, shaped
// and in reading order, over JUCE's own (which it covers with the editor's
// background), with the selection and caret at their shaped places; mouse
// clicks and drags, double-clicks, the arrow keys (by character and by word),
// Home and End are mapped through the same layout, so editing follows what is
// shown. Typing, deleting, copying and undo stay JUCE's. Read-only multi-line
// boxes (a summary, release notes) are drawn wrapped and shaped, scrolled with
// the box; so are editable multi-line boxes (a description) while they are not
// being edited. Password and see-through one-line editors keep JUCE's drawing.

// True when the look-and-feel draws this one-line editor's text shaped.
bool drawsShapedFieldText (const juce::TextEditor& editor);

// True when the look-and-feel draws this multi-line box's text shaped (and
// JUCE's own is kept from view): read-only boxes, and editable ones without
// keyboard focus.
bool drawsShapedTextBox (const juce::TextEditor& editor);

// The shaped layout of a one-line editor's text, in the editor's coordinates.
struct ShapedFieldLayout
{
    juce::Rectangle<int> textArea;  // where JUCE draws the text; covered before drawing
    juce::GlyphArrangement glyphs;  // the shaped line
    std::vector<float> caretX;      // the caret's x before each character, and after the last
    float lineTop = 0.0f, lineHeight = 0.0f;
    bool rightToLeft = false;       // the paragraph reads from the right
    std::vector<std::pair<juce::Range<int>, juce::Rectangle<float>>> selectionBoxes; // each cluster's characters and box

    // The character index whose caret place is nearest to x.
    int indexAt (float x) const noexcept;

    // The boxes that show the characters of the range as selected.
    juce::RectangleList<float> selectionArea (juce::Range<int> range) const;
};

// The layout for the editor's text, font, justification, caret and size, in
// the interface language; for an unfocused editor the text's start is in
// view, for a focused one the caret is.
ShapedFieldLayout shapedFieldLayout (const juce::TextEditor& editor);

// For the look-and-feel's text-editor background (painted before the
// editor's children): keeps JUCE's own text of a shaped text box from view,
// or shows it again once the box's text needs no shaping.
void prepareShapedTextEditor (juce::TextEditor& editor);

// For the look-and-feel's text-editor outline (drawn over the editor's
// children): covers JUCE's own text and draws the shaped text, selection and
// caret, when drawsShapedFieldText says so; draws a shaped text box's text
// when drawsShapedTextBox says so.
void drawShapedFieldText (juce::Graphics& g, juce::TextEditor& editor);

// For the look-and-feel's createCaretComponent: a caret that leaves the
// drawing of the caret of a shaped editor to drawShapedFieldText and repaints
// the editor when it moves or blinks; it also hooks the editor's mouse and
// arrow-key handling to the shaped layout.
juce::CaretComponent* createShapedFieldCaret (juce::Component* keyFocusOwner);

// The key listener createShapedFieldCaret attaches, for shaped editors (with
// shift each key extends the selection): the left and right arrows move the
// caret to the place visually beside it, with Ctrl (Option on macOS) to the
// nearest word start visually beside it; Home and End to the text's logical
// start and end, which in a right-to-left text are its right and left edges.
// Every other key, and every other editor, is left to JUCE.
juce::KeyListener& shapedFieldKeys();

// The mouse listener createShapedFieldCaret attaches: it places the caret and
// selection where a click, drag or double-click lands in the shaped layout.
juce::MouseListener& shapedFieldMouse();
} // namespace kvane::ui
