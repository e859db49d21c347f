// Where every HOME control sits inside its card. All arithmetic is integer:
// the cards come from the page grid, the children from fixed offsets and
// shares of the card, so the page lays out the same at every size.
#include "editor/home/KorvaneDashboard.h"

#include <algorithm>
#include <cmath>

// The card layout has to be computed before layoutCards, because the placing code reads its
// rectangles from it.
void KorvaneDashboard::resized()
{
    pageHeader.setBounds (0, 0, getWidth(), 60);
    layout = kvane::ui::computeHomeLayout (getWidth(), getHeight());
    layoutCards();
}

// Places the children of all cards, including sets that share the same space, such as the
// modulation and scene controls. Visibility is not decided here, so a control being shown later
// already has its bounds.
void KorvaneDashboard::layoutCards()
{
    for (int n = 0; n < 4; ++n)
    {
        const auto c = layout.oscillator (n);
        auto& o = oscillators[(size_t) n];
        o.browser.setBounds (c.getRight() - 37, c.getY() + 4, 28, 22);
        o.preview.setBounds (previewArea (n));
        // The dials start 46.5% across the card. At a width of 400, g is 186 and d is 214.
        const int g = (int) std::lround (0.465 * c.getWidth());
        const int d = c.getWidth() - g;
        const int rowHeight = (c.getHeight() - 35) / 2;
        // Each edge is divided from the full span, so rounding never adds up. With d at 214 the
        // edges are 0, 67, 134 and 202: columns of 67, 67 and 68 px, with 12 px left over at the
        // right.
        const int columns[4] { 0, (d - 12) / 3, (2 * d - 24) / 3, (3 * d - 36) / 3 };
        for (int k = 0; k < 6; ++k)
        {
            // Dials run left to right, then down: dial 4 goes to column 1 of the second row.
            const int j = k % 3, r = k / 3;
            o.dials[(size_t) k].setBounds (c.getX() + g + columns[j], c.getY() + 28 + r * rowHeight, columns[j + 1] - columns[j], rowHeight);
        }
    }

    for (int f = 0; f < 2; ++f)
    {
        const auto c = layout.filter (f);
        auto& ft = filters[(size_t) f];
        ft.graph.setBounds (graphArea (f));
        // The stereo column takes roughly the right third. A card 430 wide gives left at 284 and g
        // at 130, so spread and mix get 65 px each; with an odd g, mix takes the extra pixel.
        const int left = c.getX() + (2 * c.getWidth() - 80) / 3 + 24;
        const int g = c.getRight() - left - 16;
        ft.stereo.setBounds (left, c.getY() + 72, g, 24);
        ft.spread.setBounds (left, c.getY() + 100, g / 2, c.getHeight() - 196);
        ft.mix.setBounds (left + g / 2, c.getY() + 100, g - g / 2, c.getHeight() - 196);
        ft.character.setBounds (c.getRight() - 104, c.getY() + 6, 90, 22);
        ft.sceneCutoff.setBounds (c.getX() + 100, c.getY() + 6, 76, 22);
        ft.model.setBounds (c.getX() + 16, c.getY() + 40, c.getWidth() - 134, 25);
        ft.response.setBounds (c.getRight() - 110, c.getY() + 40, 94, 25);
        const int q = (c.getWidth() - 24) / 4;
        // A drop lowers a dial's top and shortens it by the same amount, so the four end on one
        // line, 1 px above the card's bottom, with heights of 77, 73, 65 and 65.
        static constexpr int drops[4] { 0, 4, 12, 12 };
        for (int i = 0; i < 4; ++i)
            ft.dials[(size_t) i].setBounds (c.getX() + 12 + i * q, c.getBottom() - 78 + drops[i], q, 77 - drops[i]);
    }

    const auto s = layout.soundDnaCard();
    performance.subNoiseButton.setBounds (s.getRight() - 128, s.getY() + 6, 114, 22);
    performance.nebulaButton.setBounds (s.getRight() - 210, s.getY() + 6, 76, 22);
    // Either panel may not exist yet, hence the null test. An existing panel covers the whole
    // card.
    for (auto* panel : { (juce::Component*) performance.subNoisePanel.get(), (juce::Component*) performance.nebulaPanel.get() })
        if (panel != nullptr)
            panel->setBounds (s);
    const int a = s.getWidth() - 20;
    for (int k = 0; k < 3; ++k)
        performance.dnaDials[(size_t) k].setBounds (s.getX() + 10 + (k * a) / 3, s.getY() + 126, a / 3, 85);
    performance.evolveButton.setBounds (s.getX() + 14, s.getBottom() - 40, 86, 26);
    performance.keepLowToggle.setBounds (s.getRight() - 124, s.getBottom() - 40, 110, 26);

    const auto f1 = layout.filter (0);
    // This button sits in filter 1's header, 6 px left of its character button. The scene cutoff
    // button ends at x + 176, so the two stay apart on cards at least 372 px wide.
    routingButton.setBounds (f1.getRight() - 196, f1.getY() + 6, 86, 22);

    const auto p = layout.performanceCard();
    for (int m = 0; m < 8; ++m)
    {
        const int j = m % 4, r = m / 4;
        // Neighbouring dials share an edge, which spreads the remainder: a card 410 wide has 390
        // px to divide, giving widths of 97, 98, 97 and 98.
        const int q0 = (j * (p.getWidth() - 20)) / 4, q1 = ((j + 1) * (p.getWidth() - 20)) / 4;
        const int ph = (p.getHeight() - 42) / 2;
        performance.macroDials[(size_t) m].setBounds (p.getX() + 10 + q0, p.getY() + 32 + r * ph, q1 - q0, ph);
    }
    performance.performanceTabButtons[0].setBounds (p.getX() + 14, p.getY() + 6, 72, 22);
    performance.performanceTabButtons[1].setBounds (p.getX() + 92, p.getY() + 6, 44, 22);

    const auto m = layout.modulationCard();
    // Seven buttons share the height less 59 px. At a card height of 269 the pitch is 30, and each
    // button is 26 high with a gap of 4.
    const int pitch = (m.getHeight() - 59) / 7;
    for (int k = 0; k < 7; ++k)
        modulation.quickSourceButtons[(size_t) k].setBounds (m.getX() + 12, m.getY() + 48 + k * pitch, 135, pitch - 4);
    modulation.matrixButton.setBounds (m.getRight() - 164, m.getY() + 6, 70, 22);
    scenes.scenesOpenButton.setBounds (m.getRight() - 88, m.getY() + 6, 74, 22);
    const int e = (m.getWidth() - 177) / 6;
    for (int j = 0; j < 6; ++j)
        modulation.modulationDials[(size_t) j].setBounds (m.getX() + 163 + j * e, m.getBottom() - 73, e, 66);
    // The header depends on scenesOpen, so it has to be laid out again when that changes, not just
    // on a resize.
    layoutModulationHeader();
    layoutScenes();

    const auto v = layout.vectorCoreCard();
    vector.motionButton.setBounds (v.getRight() - 104, v.getY() + 6, 90, 22);
    vector.surfaceCycleButton.setBounds (v.getRight() - 200, v.getY() + 6, 90, 22);
    vector.dreamWaveButton.setBounds (v.getRight() - 310, v.getY() + 6, 104, 22);
    const int h = v.getBottom() - 116;
    vector.sculptLabel.setBounds (v.getX() + 18, h, 45, 27);
    vector.sculptModeSelector.setBounds (v.getX() + 65, h, 114, 27);
    // The slider takes the width left between the selector and the atmosphere buttons, ending 8 px
    // before them; below a card width of 478 its minimum of 80 applies.
    vector.sculptAmountSlider.setBounds (v.getX() + 186, h, std::max (v.getWidth() - 398, 80), 27);
    for (int j = 0; j < 3; ++j)
        vector.atmosphereButtons[(size_t) j].setBounds (v.getRight() - 204 + 62 * j, h, 59, 27);
    vector.coordinatesLabel.setBounds (v.getX() + 23, v.getBottom() - 80, v.getWidth() - 150, 16);
    vector.weightsLabel.setBounds (v.getX() + 23, v.getBottom() - 63, v.getWidth() - 150, 16);
    vector.statusLabel.setBounds (v.getX() + 220, v.getY() + 36, v.getWidth() - 244, 18);
    // The pitch shrinks with the card but stops at 74. A card 490 wide gives a pitch of 60 and
    // buttons of 58, a wide one 74 and 72, so the gap stays 2 px and the row ends before the morph
    // dial.
    const int jw = (v.getWidth() - 130) / 6, kw = std::min (jw, 74);
    for (int j = 0; j < 6; ++j)
        vector.viewButtons[(size_t) j].setBounds (v.getX() + 18 + j * kw, v.getBottom() - 46, jw < 74 ? jw - 2 : 72, 27);
    vector.morphDial.setBounds (v.getRight() - 104, v.getBottom() - 65, 86, 58);
    // The live surface and the game stand in for the plot's whole picture:
    // while either shows, the field and its discs are not drawn under it.
    const auto plot = vectorPlotArea();
    // The surface view must have been created before the first layout, since it is used here
    // without a null test.
    vector.surfaceLiveTest->setBounds (plot);
    vector.vectorBreakPanel.setBounds (plot);
    // This row lies in the same band as the coordinates and weights labels, so the two sets
    // overlap if shown together.
    const int b = v.getBottom() - 78;
    vector.detailsButton.setBounds (v.getX() + 18, b, 90, 24);
    vector.sceneBankSelector.setBounds (v.getX() + 114, b, 120, 24);
    vector.powerXySelector.setBounds (v.getX() + 240, b, 138, 24);
    vector.vectorScenesButton.setBounds (v.getX() + 384, b, 72, 24);
    vector.midiXyButton.setBounds (v.getX() + 462, b, 76, 24);

    layoutFxRows();
    const auto x = layout.fxArea();
    performance.addEffectButton.setBounds (x.getX() + 14, x.getBottom() - 31, x.getWidth() - 28, 23);
}

// Places the source controls of the header and the LFO selectors near the card's bottom. It reads
// only the card and scenesOpen.
void KorvaneDashboard::layoutModulationHeader()
{
    const auto m = layout.modulationCard();
    modulation.modulationSourceSelector.setBounds (m.getRight() - 362, m.getY() + 6, 135, 22);
    modulation.pinButton.setBounds (m.getRight() - 222, m.getY() + 6, 48, 22);
    modulation.loopButton.setBounds (m.getX() + 155, m.getY() + 6, 56, 22);
    // With the scene editor open the control moves into the loop button's place at 155; otherwise
    // it starts 6 px after that button's end at 211.
    modulation.fixedVelocityControl.setBounds (m.getX() + (scenesOpen ? 155 : 217), m.getY() + 6, 178, 22);
    // The selectors use columns 0, 2, 3 and 4 of five; none of them is placed in column 1. At a
    // width of 677 a column is 100 px and a selector 94.
    const int b = (m.getWidth() - 177) / 5;
    const int y = m.getBottom() - 58;
    modulation.syncRateSelector.setBounds (m.getX() + 163, y, b - 6, 26);
    modulation.lfoWaveSelector.setBounds (m.getX() + 163 + 2 * b, y, b - 6, 26);
    modulation.lfoTriggerSelector.setBounds (m.getX() + 163 + 3 * b, y, b - 6, 26);
    modulation.rateModeSelector.setBounds (m.getX() + 163 + 4 * b, y, b - 6, 26);
}

// Lays out the scene editor over the modulation card: a fixed left column for the pad and its
// buttons, and four columns to its right that grow with the card.
void KorvaneDashboard::layoutScenes()
{
    const auto m = layout.modulationCard();
    scenes.scenesCloseButton.setBounds (m.getRight() - 100, m.getY() + 6, 86, 22);
    scenes.captureButton.setBounds (m.getRight() - 192, m.getY() + 6, 86, 22);
    scenes.startingPointSelector.setBounds (m.getRight() - 502, m.getY() + 6, 154, 22);
    // OWN XY and GO TO share the top row and the point's name has the whole
    // row under them, so the scene pad (HomeFieldGeometry) and its corner discs
    // have the column below to themselves.
    scenes.ownXyButton.setBounds (m.getX() + 18, m.getY() + 48, 70, 28);
    scenes.goToButton.setBounds (m.getX() + 92, m.getY() + 48, 70, 28);
    scenes.sceneNameLabel.setBounds (m.getX() + 18, m.getY() + 78, 144, 22);
    scenes.sceneOptionsButton.setBounds (m.getX() + 18, m.getBottom() - 80, 144, 21);
    scenes.resetPointsButton.setBounds (m.getX() + 18, m.getBottom() - 54, 144, 21);
    const int a = (m.getWidth() - 196) / 4;
    // Column i holds the button and dial of corner i as well as lanes i and i + 4. The dials and
    // the upper lanes overlap, so they cannot be shown together.
    for (int i = 0; i < 4; ++i)
    {
        scenes.cornerButtons[(size_t) i].setBounds (m.getX() + 178 + i * a, m.getY() + 48, a - 8, 28);
        scenes.cornerDials[(size_t) i].setBounds (m.getX() + 178 + (i * (m.getWidth() - 196)) / 4, m.getY() + 96,
                                                  (m.getWidth() - 196) / 4 - 8, 102);
        // On a card 324 high the lower lanes sit 100 px below the upper ones. At 264 the half
        // would be 70, so the minimum of 76 applies and the lower target starts at y + 169.
        for (int half = 0; half < 2; ++half)
        {
            auto& lane = scenes.lanes[(size_t) (i + 4 * half)];
            // The lower lanes start no higher than where the upper lanes' rows
            // end (y + 163), so on a short card an upper result line never
            // runs into the lower lane's backdrop (drawn 5 px above its target).
            const int o = half == 0 ? 0 : std::max ((m.getHeight() - 124) / 2, 76);
            lane.target.setBounds (m.getX() + i * a + 183, m.getY() + o + 93, a - 18, 23);
            // The slider ends 5 px before the curve box, whose right edge lines up with that of
            // the target box above.
            lane.value.setBounds (m.getX() + i * a + 183, m.getY() + o + 117, a - 82, 18);
            lane.curve.setBounds (m.getX() + i * a + a + 106, m.getY() + o + 117, 59, 18);
            lane.readout.setBounds (m.getX() + i * a + 184, m.getY() + o + 136, a - 20, 13);
            lane.result.setBounds (m.getX() + i * a + 184, m.getY() + o + 150, a - 20, 13);
        }
    }
    scenes.sceneHintLabel.setBounds (m.getX() + 20, m.getBottom() - 37, m.getWidth() - 40, 22);
}

// Sizes the scrolling list of effect rows. It runs from layoutCards and again from
// updateFxSummary, because the row count can change without a resize.
void KorvaneDashboard::layoutFxRows()
{
    auto& p = performance;
    const auto f = layout.fxArea();
    // The rack button is placed before the size test, so it keeps its corner even when the list
    // has no room.
    p.rackButton.setBounds (f.getRight() - 101, f.getY() + 5, 87, 24);
    if (f.getWidth() <= 24 || f.getHeight() <= 78)
        return;
    p.fxViewport.setBounds (f.getX() + 12, f.getY() + 40, f.getWidth() - 24, std::max (f.getHeight() - 78, 24));
    // The scroll position is read before the content changes size, since resizing may move it, and
    // is put back at the end.
    const auto position = p.fxViewport.getViewPosition();
    // Rows are 24 px apart, so 10 rows need 240 px. The content is never shorter than the
    // viewport.
    const int contentHeight = std::max (p.fxViewport.getHeight(), 24 * p.fxRowCount);
    p.fxRowsContent.setSize (std::max (p.fxViewport.getMaximumVisibleWidth(), 1), contentHeight);
    p.fxRowsContent.setSize (std::max (p.fxViewport.getMaximumVisibleWidth(), 1), contentHeight); // a scroll bar may have appeared
    for (int i = 0; i < 16; ++i)
    {
        p.fxPowerButtons[(size_t) i].setBounds (0, 24 * i, 28, 21);
        p.fxRowButtons[(size_t) i].setBounds (32, 24 * i, std::max (p.fxRowsContent.getWidth() - 32, 1), 21);
    }
    // The old position is limited to what the new content allows: 240 px of rows in a visible
    // height of 100 scroll to 140 at most, so a shortened list does not leave the view past its
    // end.
    p.fxViewport.setViewPosition (0, juce::jlimit (0, std::max (contentHeight - p.fxViewport.getMaximumVisibleHeight(), 0), position.y));
}
