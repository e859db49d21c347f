#!/usr/bin/env python3
"""scripts/catalogue check on small source trees: which texts it sees and
which texts reaching translation it refuses as unmarked."""

import json
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

TOOL = Path(__file__).resolve().parents[2] / "scripts" / "catalogue"
LOCALES = ["en", "de"]


def run_check(source, keys):
    with tempfile.TemporaryDirectory() as folder:
        root = Path(folder)
        # One text is source/ui/Panel.cpp; a table names several files under source/.
        for name, text in (source.items() if isinstance(source, dict) else [("ui/Panel.cpp", source)]):
            (root / "source" / name).parent.mkdir(parents=True, exist_ok=True)
            (root / "source" / name).write_text(text, encoding="utf-8")
        catalogue = {
            "locales": [{"code": code} for code in LOCALES],
            "translations": {code: {key: (key if code == "en" else "[" + key + "]") for key in keys}
                             for code in LOCALES},
        }
        (root / "catalogue.json").write_text(json.dumps(catalogue), encoding="utf-8")
        result = subprocess.run([sys.executable, str(TOOL), "check", "--source", str(root / "source"),
                                 "--catalogue", str(root / "catalogue.json")],
                                capture_output=True, text=True, check=False)
        return result.returncode, result.stdout


class CatalogueCheck(unittest.TestCase):
    def test_cases(self):
        # (what, source, catalogued keys, exit code, lines the report must hold)
        cases = [
            ("a marked constant is seen and must be catalogued",
             'const char* const help = ui::translatable ("Release help");\n'
             'void f (juce::Slider& s) { s.setTooltip (help); }\n',
             [], 1, ['missing: "Release help"']),
            ("a catalogued marked constant passes",
             'const char* const help = ui::translatable ("Release help");\n'
             'void f (juce::Slider& s) { s.setTooltip (help); }\n',
             ["Release help"], 0, ["0 missing, 0 unmarked"]),
            ("an unmarked constant reaching a tooltip is refused",
             'const char* const help = "Release help";\n'
             'void f (juce::Slider& s) { s.setTooltip (help); }\n',
             ["Release help"], 1, ['unmarked: "help"']),
            ("an unmarked variable reaching translate is refused",
             'juce::String f (juce::String text) { return ui::translate (text); }\n',
             [], 1, ['unmarked: "text"']),
            ("a composed text is refused unless each piece is marked",
             'const char* const head = ui::translatable ("Head");\n'
             'void f (juce::Label& l, juce::String name) { l.setText (head + name, {}); }\n',
             ["Head"], 1, ['unmarked: "head + name"']),
            ("a waiver on the line above names why",
             'void f (juce::Label& l, int n) {\n'
             '    // catalogue: a number\n'
             '    l.setText (juce::String (n), {});\n}\n',
             [], 0, ["0 unmarked"]),
            ("a marked table reaches a combo box by subscript; the item ID is no text",
             'const char* const items[] = { ui::translatable ("White"), ui::translatable ("Pink") };\n'
             'void f (juce::ComboBox& b) { for (int i = 0; i < 2; ++i) b.addItem (items[i], i + 1); }\n'
             'void g (juce::PopupMenu& m) { m.addItem (3, "Brown"); }\n',
             ["White", "Pink"], 1, ['missing: "Brown"', "0 unmarked"]),
            ("both branches of a choice are texts",
             'void f (juce::Graphics& g, bool on) { kvane::ui::drawLocalisedText (g, on ? "ON" : "OFF", {}, {}); }\n',
             ["ON"], 1, ['missing: "OFF"', "0 unmarked"]),
            ("an empty text is no text to mark",
             'void f (Heading& h, juce::Label& l) { h.setHeading ("HOME", {}); l.setText (juce::String(), {}); }\n',
             ["HOME"], 0, ["0 missing, 0 unmarked"]),
            ("a class deriving from a widget opens its body; it constructs nothing",
             'class Switch : public juce::TextButton\n{\npublic:\n'
             '    void bind (KorvaneAudioProcessor& processorToUse, int filter);\n    int n = 0;\n};\n'
             'struct Caption final : juce::Label { };\n',
             [], 0, ["0 missing, 0 unmarked"]),
            ("a declaration is no call, even with unnamed parameters; its calls still are",
             'struct Dial { void bind (juce::AudioProcessorValueTreeState&, const juce::String&, const juce::String&);\n'
             '  static juce::String setText (const juce::String&); };\n'
             'void g (Dial& d, juce::AudioProcessorValueTreeState& s) { d.bind (s, "gain", "GAIN"); }\n',
             [], 1, ['missing: "GAIN"', "0 unmarked"]),
            ("a widget constructed after const or new is still a construction",
             'const juce::TextButton ok ("Okay");\nauto* b = new juce::TextButton (someName);\n'
             'juce::String f (bool on, juce::String name) { return on && ui::translate (name).isEmpty() ? "" : "x"; }\n',
             [], 1, ['missing: "Okay"', 'unmarked: "someName"', 'unmarked: "name"']),
            ("every widget of one declaration is constructed with its text",
             'juce::TextButton copy { "COPY" }, paste { "PASTE" },\n    clear { "CLEAR" };\n'
             'juce::ToggleButton a ("A1"), b ("B1");\n',
             ["COPY", "PASTE", "A1"], 1, ['missing: "CLEAR"', 'missing: "B1"', "0 unmarked"]),
            ("a frame written in place carries its title and caption",
             'void f (std::vector<Frame>& frames)\n'
             '{ frames.push_back ({ { 20, 110, 1560, 710 }, "MATRIX", "SOURCE > AMOUNT", 1, true }); }\n',
             ["MATRIX"], 1, ['missing: "SOURCE > AMOUNT"', "0 unmarked"]),
            ("the pieces of a text composed around a separator are texts; data and IDs are not",
             'void f (Status& s, juce::String name, int n)\n'
             '{ s.message = "MOVED" + juce::String (n) + ": " + name + " > click a target";\n'
             '  auto id = param ("osc" + juce::String (n) + "Pan"); }\n',
             ["MOVED"], 1, ['missing: "> click a target"', "0 unmarked"]),
            ("a parameter ID composed of pieces is no text",
             'void f (Status& s, juce::String name, int n)\n'
             '{ s.message = "MOVED" + juce::String (n) + ": " + name + " > click a target";\n'
             '  auto id = param ("osc" + juce::String (n) + "Pan"); auto p = a + "/" + b; }\n',
             ["MOVED", "> click a target"], 0, ["0 missing, 0 unmarked"]),
            ("controller numbers are no text",
             'juce::TextButton common { "CC 16 / 17" };\n',
             [], 0, ["0 missing, 0 unmarked"]),
            ("a text shown as it stands is no text of the catalogue's; a bare name still is refused",
             'void f (juce::Graphics& g, juce::String name) {\n'
             '  kvane::ui::drawLocalisedText (g, kvane::ui::asShown (ui::translate ("Lead") + " / " + name), {}, {});\n'
             '  drawRoleText (g, name, {}, 0, false, {}, {}); }\n',
             ["Lead"], 1, ['unmarked: "name"', "0 missing, 1 unmarked"]),
            ("one key in two areas has two meanings; the report names every user",
             {"editor/home/game/Game.cpp": 'void f (juce::Graphics& g) { drawLocalisedText (g, "LEVEL", {}, {}); }\n',
              "editor/pages/Synth.cpp": 'const char* const caption = ui::translatable ("LEVEL");\n'},
             ["LEVEL"], 1, ['two meanings: "LEVEL"  (game: ', "editor/home/game/Game.cpp:1", "; sound: ",
                            "editor/pages/Synth.cpp:1", "1 keys with two meanings"]),
            ("a context gives the second meaning its own key",
             {"editor/home/game/Game.cpp": 'void f (juce::Graphics& g) { drawLocalisedText (g, "LEVEL {game}", {}, {}); }\n',
              "editor/pages/Synth.cpp": 'const char* const caption = ui::translatable ("LEVEL");\n'},
             ["LEVEL", "LEVEL {game}"], 0, ["0 missing, 0 unmarked", "0 keys with two meanings"]),
            ("a context needs its own entry",
             {"editor/home/game/Game.cpp": 'void f (juce::Graphics& g) { drawLocalisedText (g, "LEVEL {game}", {}, {}); }\n'},
             ["LEVEL"], 1, ['missing: "LEVEL {game}"']),
            ("a key stated as one meaning serves every area; several files of one area are one use",
             {"editor/home/game/Game.cpp": 'juce::TextButton stop { "CANCEL" };\n',
              "editor/pages/Wavetable.cpp": 'juce::TextButton stop { "CANCEL" }; juce::TextButton go { "DRIVE" };\n',
              "editor/pages/fx/Slot.cpp": 'juce::TextButton other { "DRIVE" };\n'},
             ["CANCEL", "DRIVE"], 0, ["0 keys with two meanings"]),
            ("one key in two uses inside one area has two meanings: a page's name in a table named by the calls "
             "it reaches, a dial's caption in a row of a table of structs",
             {"editor/Editor.cpp": 'const char* const pageLabels[] { ui::translatable ("TONE"), ui::translatable ("FX") };\n'
                                   'void Editor::f (juce::TabbedComponent& t) { t.addTab (pageLabels[0], {}, nullptr, false); }\n',
              "editor/pages/fx/Table.h": 'struct DialRow\n{\n    const char* caption;\n    const char* suffix;\n'
                                         '    const char* tooltip = nullptr;\n};\n',
              "editor/pages/fx/Table.cpp": '#include "editor/pages/fx/Table.h"\n'
                                           'const std::vector<DialRow> rows { { ui::translatable ("MIX"), " %" },\n'
                                           '    { ui::translatable ("TONE"), " Hz", ui::translatable ("Darken the echoes.") } };\n',
              "editor/pages/fx/Slot.cpp": 'void f (KorvaneDial& d, const DialRow& row) { d.bind (tree, "p", row.caption, row.suffix); } // catalogue: marked in the table\n'
                                          'void g (juce::Slider& s, const DialRow& row) { s.setTooltip (row.tooltip); } // catalogue: marked in the table\n'},
             ["TONE", "FX", "MIX", "Darken the echoes."], 1,
             ['two uses in one area: "TONE" in sound  (caption: ', "editor/pages/fx/Table.cpp:3; page name: ",
              "editor/Editor.cpp:1)", "0 keys with two meanings, 1 keys with two uses in one area"]),
            ("a button and a hint, each written where it is shown, are two uses; a context or one stated meaning "
             "passes; a name that reaches calls of several uses tells nothing",
             {"editor/pages/Page.cpp": 'juce::TextButton latch { "LATCH" }; juce::TextButton lfo { "RATE {pad}" };\n'
                                       'void f (juce::Slider& s, juce::Slider& t) { s.setTooltip ("LATCH"); t.setTooltip ("RATE"); }\n'
                                       'const char* const texts[] { ui::translatable ("SCOPE"), ui::translatable ("CANCEL") };\n'
                                       'void g (juce::Slider& s, juce::TextButton& b) { s.setTooltip (texts[0]); b.setButtonText (texts[1]);\n'
                                       '  b.setButtonText ("CANCEL"); s.setTooltip ("CANCEL"); }\n'},
             ["LATCH", "RATE", "RATE {pad}", "SCOPE", "CANCEL"], 1,
             ['two uses in one area: "LATCH" in sound  (button: ', "hint: ", "1 keys with two uses in one area"]),
            ("the library's messages are texts; one with a name needs its pattern, marked where it is shown",
             {"content/Library.cpp": 'void Library::f (bool b) { statusText = b ? "Saved B." : "Saved A."; statusText = "Saved: " + name;\n'
                                     '  statusText = otherText (code); statusText = "Swapped " + juce::String (n) + " of " + name + "."; }\n'},
             ["Saved A.", "Saved: %1"], 1,
             ['missing: "Saved B."', 'missing: "Saved: %1  [a library message with a name',
              'missing: "Swapped %1 of %2.  [a library message with a name', "3 missing"]),
            ("a library message's pattern marked where it is shown passes",
             {"content/Library.cpp": 'void Library::f() { statusText = "Saved: " + name; }\n',
              "editor/chrome/Messages.cpp": 'const char* const saved = ui::translatable ("Saved: %1");\n'},
             ["Saved: %1"], 0, ["0 missing, 0 unmarked"]),
            ("a mixed-case text that finds only its capitals' key is reported with its places; "
             "the capitals themselves and a text with its own key pass",
             'const char* const items[] { ui::translatable ("Off"), ui::translatable ("Filter 1"), ui::translatable ("Sine") };\n'
             'void f (juce::TextButton& b, juce::Graphics& g) { b.setButtonText ("OFF");\n'
             '  drawLocalisedText (g, "ratio", {}, {}); }\n',
             ["OFF", "FILTER 1", "RATIO", "Sine"], 1,
             ['capitals only: "Off" finds only "OFF"', "ui/Panel.cpp:1", 'capitals only: "Filter 1" finds only "FILTER 1"',
              'capitals only: "ratio" finds only "RATIO"', "ui/Panel.cpp:3",
              "0 missing", "3 texts found only in capitals"]),
            ("each catalogued in its own case, they pass",
             'const char* const items[] { ui::translatable ("Off"), ui::translatable ("Filter 1") };\n'
             'void f (juce::TextButton& b) { b.setButtonText ("OFF"); }\n',
             ["OFF", "FILTER 1", "Off", "Filter 1"], 0, ["0 texts found only in capitals"]),
            ("the pieces of a composed text are looked up as the interface does: a label found in capitals "
             "(whole or in its label form) is reported, a value after it is data",
             'void f (juce::Graphics& g) { drawLocalisedText (g, "Source: CC %1", {}, {});\n'
             '  drawLocalisedText (g, "Home / Synth", {}, {}); drawLocalisedText (g, "Depth: 3", {}, {});\n'
             '  drawLocalisedText (g, "OFF / Bank: Low", {}, {}); }\n',
             ["SOURCE", "HOME", "Synth", "DEPTH:", "OFF", "Bank"], 1,
             ['capitals only: "Source" finds only "SOURCE"', 'capitals only: "Home" finds only "HOME"',
              'capitals only: "Depth:" finds only "DEPTH:"', "3 texts found only in capitals"]),
            ("a whole composed text catalogued in capitals is one text found only in capitals",
             'const char* const page = ui::translatable ("Synth / Voice");\n',
             ["SYNTH / VOICE"], 1, ['capitals only: "Synth / Voice" finds only "SYNTH / VOICE"', "1 texts found only in capitals"]),
            ("a library message is looked up as the status line does",
             {"content/Library.cpp": 'void Library::f() { statusText = "Off"; }\n'},
             ["OFF"], 1, ['capitals only: "Off" finds only "OFF"', "content/Library.cpp:1"]),
            ("words written after a label are shown as they stand, so such a text needs its whole key; "
             "a value, a figure or a marker after a label is data",
             'void f (juce::Slider& s, juce::TextButton& b, juce::Graphics& g) {\n'
             '  s.setTooltip ("Vintage: classic waves."); b.setButtonText ("MIDI: OFF");\n'
             '  drawLocalisedText (g, "CUTOFF: 40 %", {}, {}); drawLocalisedText (g, "Author: %1", {}, {}); }\n',
             ["Vintage", "OFF", "CUTOFF", "Author"], 1,
             ['missing: "Vintage: classic waves."', 'missing: "MIDI: OFF"', "2 missing"]),
            ("a marker takes one literal",
             'const char* const bad = ui::translatable (someText);\n',
             [], 1, ["unmarked: \"translatable takes one string literal\""]),
        ]
        for what, source, keys, code, expected in cases:
            with self.subTest(what):
                returned, report = run_check(source, keys)
                self.assertEqual(returned, code, report)
                for line in expected:
                    self.assertIn(line, report)


if __name__ == "__main__":
    unittest.main()
