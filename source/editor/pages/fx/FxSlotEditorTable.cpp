/*
 * Describes the controls the slot editor shows for an effect kind: a mode choice, up to three
 * option choices, dials and a tempo-sync link. controlsForKind is the way in: it hands extended
 * kinds to extendedControls, which reads their catalogue descriptor, and looks the others up in a
 * constant table indexed by kind. Both fill a new KindControls and return it by value, with toSpec
 * converting the choice rows. Meaning hangs on position: the first choice is the mode, and a
 * dial's place in its list is the index that syncedParams refers to.
 */
#include "editor/pages/fx/FxSlotEditorTable.h"

#include "effects/ExtendedFxDescriptors.h"
#include "effects/FxKinds.h"
#include "processor/ModRouteCodes.h"
#include "ui/FxTypeNames.h"
#include "ui/Translate.h"

using kvane::ui::translatable;

namespace kvane::editor::fx
{
namespace
{
// Holds bare pointers and owns no text, so what it points at must outlive the row; the table's
// string literals do. toSpec turns a row into the juce strings the editor works with.
struct ChoiceRow
{
    const char* caption;
    std::vector<const char*> items;
    const char* name;
    const char* tooltip;
};

// The tooltip comes last and defaults to null, so rows without a text of their own stop after
// three values. controlsForKind turns that null into an empty string.
struct DialRow
{
    const char* caption;
    const char* suffix;
    const char* name;
    const char* tooltip = nullptr;
};

// One classic kind. A row left as {} has no choices, no dials and an empty sync name, so its kind
// shows nothing.
struct BaseKindRow
{
    std::vector<ChoiceRow> choices; // MODE first, then OPTION 1-3
    std::vector<DialRow> dials;
    // Must repeat the parameter name of the choice that switches the sync, as "DelayTempoSync"
    // does for Delay. Empty means that no dial depends on a sync switch.
    const char* syncName = "";
    // Indices into dials, counted from 0. Delay's { 0, 1 } are TIME L and TIME R, and Reverb's { 3
    // } is PREDELAY, so reordering the dials of such a kind means changing these numbers too.
    std::vector<int> syncedParams {};
};

// Thirteen items, shared by both Delay division choices and by the DIVISION option of the
// tempo-synced extended kinds. A change here therefore reaches all of them at once.
const std::vector<const char*> delayDivisions { "1/64", "1/64 D", "1/64 T", "1/32", "1/32 D", "1/32 T", "1/16",
                                                "1/16 D", "1/16 T", "1/8", "1/8 D", "1/8 T", "1/4" };
// Starts one step finer than delayDivisions and ends at 1/16, so an index does not carry over
// between the lists: item 3 is 1/64 here but 1/32 there.
const std::vector<const char*> preDelayDivisions { "1/128", "1/128 D", "1/128 T", "1/64", "1/64 D",
                                                   "1/64 T", "1/32", "1/32 D", "1/32 T", "1/16" };
const std::vector<const char*> offOn { translatable ("Off"), translatable ("On") };
// The unsynced item stands first, so index 0 is off and index 1 is on for the parameter named as
// the sync switch.
const std::vector<const char*> freeSync { translatable ("Free"), translatable ("Host Sync") };

// Kinds 0-13. Captions, items and tooltips are the editor's English texts.
const std::array<BaseKindRow, kvane::numClassicFxKinds>& baseKinds()
{
    // Built once, on the first call, and indexed directly by kind, so the row order is the kind
    // numbering and row 0 stays empty on purpose. The rows copy the division lists above, so the
    // first call must come after those are initialised, not from another file's static
    // initialiser. More rows than numClassicFxKinds do not compile, while fewer leave empty rows
    // at the end.
    static const std::array<BaseKindRow, kvane::numClassicFxKinds> rows {
        BaseKindRow {},
        // 1 Distortion
        BaseKindRow { { { translatable ("MODE"), { translatable ("Soft Clip"), translatable ("Tanh"), translatable ("Asymmetric"), translatable ("Fold") },
                          "DistMode", translatable ("Independent distortion mode stored in this FX slot.") } },
                      { { translatable ("DRIVE"), " dB", "DistDriveDb" }, { translatable ("OUTPUT"), " dB", "DistOutputDb" } } },
        // 2 Chorus
        BaseKindRow { {},
                      { { translatable ("RATE"), " Hz", "ChorusRateHz" }, { translatable ("DEPTH"), " ms", "ChorusDepthMs" },
                        { translatable ("DELAY"), " ms", "ChorusDelayMs" }, { translatable ("FEEDBACK"), " %", "ChorusFeedback" } } },
        // 3 Phaser
        BaseKindRow { {},
                      { { translatable ("RATE"), " Hz", "PhaserRateHz" }, { translatable ("DEPTH"), " %", "PhaserDepth" },
                        { translatable ("FEEDBACK"), " %", "PhaserFeedback" } } },
        // 4 Delay
        BaseKindRow { { { translatable ("ROUTING"), { translatable ("Stereo"), translatable ("Ping-Pong") }, "DelayRouting",
                          translatable ("Stereo keeps the existing dual-delay feedback topology; Ping-Pong alternates the main feedback between channels.") },
                        { translatable ("TIME"), freeSync, "DelayTempoSync",
                          translatable ("Free uses the millisecond Time L/R controls. Host Sync derives both delay times from the DAW tempo.") },
                        { translatable ("LEFT DIV"), delayDivisions, "DelaySyncLeftDivision",
                          translatable ("Left musical division used when Delay Time is Host Sync.") },
                        { translatable ("RIGHT DIV"), delayDivisions, "DelaySyncRightDivision",
                          translatable ("Right musical division used when Delay Time is Host Sync.") } },
                      { { translatable ("TIME L"), " ms", "DelayTimeLeftMs" }, { translatable ("TIME R"), " ms", "DelayTimeRightMs" },
                        { translatable ("FEEDBACK"), " %", "DelayFeedback" }, { translatable ("CROSS"), " %", "DelayCrossFeedback" },
                        { translatable ("LOWPASS"), " Hz", "DelayLowpassHz" } },
                      "DelayTempoSync",
                      { 0, 1 } },
        // 5 Reverb
        BaseKindRow { { { translatable ("INPUT"), { translatable ("Legacy Mono"), translatable ("Stereo") }, "ReverbInputMode",
                          translatable ("Legacy Mono preserves the original reverb excitation. Stereo preserves more left/right character before diffusion.") },
                        { translatable ("PREDELAY"), freeSync, "ReverbPreDelaySync",
                          translatable ("Free uses the millisecond PreDelay control. Host Sync derives pre-delay from the DAW tempo.") },
                        { translatable ("PRE DIV"), preDelayDivisions, "ReverbPreDelayDivision",
                          translatable ("Musical pre-delay division used in Host Sync mode.") } },
                      { { translatable ("SIZE"), " %", "ReverbSize" }, { translatable ("DAMPING"), " %", "ReverbDamping" },
                        { translatable ("WIDTH"), " %", "ReverbWidth" }, { translatable ("PREDELAY"), " ms", "ReverbPreDelayMs" } },
                      "ReverbPreDelaySync",
                      { 3 } },
        // 6 Dimension
        BaseKindRow { {},
                      { { translatable ("RATE"), " Hz", "DimensionRateHz" }, { translatable ("DEPTH"), " ms", "DimensionDepthMs" },
                        { translatable ("DELAY"), " ms", "DimensionDelayMs" }, { translatable ("WIDTH"), " %", "DimensionWidth" } } },
        // 7 Flanger
        BaseKindRow { {},
                      { { translatable ("RATE"), " Hz", "FlangerRateHz" }, { translatable ("DEPTH"), " ms", "FlangerDepthMs" },
                        { translatable ("DELAY"), " ms", "FlangerDelayMs" }, { translatable ("FEEDBACK"), " %", "FlangerFeedback" },
                        { translatable ("STEREO"), " deg", "FlangerStereoPhase" } } },
        // 8 3-Band EQ
        BaseKindRow { {},
                      { { translatable ("LOW FREQ"), " Hz", "EqLowFrequencyHz" }, { translatable ("LOW GAIN"), " dB", "EqLowGainDb" },
                        { translatable ("MID FREQ"), " Hz", "EqMidFrequencyHz" }, { translatable ("MID GAIN"), " dB", "EqMidGainDb" },
                        { translatable ("MID Q"), "", "EqMidQ" }, { translatable ("HIGH FREQ"), " Hz", "EqHighFrequencyHz" },
                        { translatable ("HIGH GAIN"), " dB", "EqHighGainDb" } } },
        // 9 Compressor
        BaseKindRow { {},
                      { { translatable ("THRESHOLD"), " dB", "CompressorThresholdDb" }, { translatable ("RATIO"), ":1", "CompressorRatio" },
                        { translatable ("ATTACK"), " ms", "CompressorAttackMs" }, { translatable ("RELEASE"), " ms", "CompressorReleaseMs" },
                        { translatable ("KNEE"), " dB", "CompressorKneeDb" }, { translatable ("MAKEUP"), " dB", "CompressorMakeupDb" } } },
        // 10 Limiter
        BaseKindRow { {},
                      { { translatable ("THRESHOLD"), " dB", "LimiterThresholdDb" }, { translatable ("CEILING"), " dB", "LimiterCeilingDb" },
                        { translatable ("RELEASE"), " ms", "LimiterReleaseMs" }, { translatable ("KNEE"), " dB", "LimiterKneeDb" } } },
        // 11 Vadev Azedaza
        BaseKindRow { { { translatable ("CHARACTER"), { translatable ("Warm"), translatable ("Razor"), translatable ("Prism") }, "ReactorCharacter",
                          translatable ("Warm saturation, ADAA clipping or sine folding. Character changes are smoothed.") },
                        { translatable ("KEEP LOW"), offOn, "ReactorKeepLow",
                          translatable ("Preserve the low-frequency component below 180 Hz before processing.") },
                        { translatable ("QUALITY"), { translatable ("ECO 8 stages"), translatable ("HIGH 16 stages") }, "ReactorQuality",
                          translatable ("ECO reduces dispersion processing. Both modes use antiderivative antialiasing.") } },
                      { { translatable ("TWIST"), " %", "ReactorTwist" }, { translatable ("BODY"), " Hz", "ReactorBodyHz" },
                        { translatable ("BITE"), " %", "ReactorBite" }, { translatable ("COUPLING"), " %", "ReactorCoupling" } } },
        // 12 Ferrix
        BaseKindRow { { { translatable ("QUALITY"), { translatable ("ECO 4 modes"), translatable ("HIGH 8 modes") }, "FerrixQuality",
                          translatable ("Four or eight inharmonic resonators. ECO reduces processing load.") },
                        { translatable ("KEEP LOW"), offOn, "FerrixKeepLow", translatable ("Preserve the low-frequency component below 180 Hz.") } },
                      { { translatable ("METAL"), " %", "FerrixMetal",
                          translatable ("Blend the transient-shaped signal with metallic sidebands and inharmonic resonators.") },
                        { translatable ("TONE {fx dial}"), " Hz", "FerrixToneHz", translatable ("Tune the metallic resonators and ring-modulation carriers.") },
                        { translatable ("ATTACK"), " %", "FerrixAttack", translatable ("Boost detected transients with a stereo-linked detector.") },
                        { translatable ("RAW"), " %", "FerrixRaw", translatable ("Drive the excitation harder into antialiased saturation.") } } },
        // 13 Thermion
        BaseKindRow { { { translatable ("MODE"), { translatable ("Velvet"), translatable ("Furnace") }, "ThermionMode",
                          translatable ("Velvet: smooth asymmetrical saturation. Furnace: harder, denser clipping.") },
                        { translatable ("KEEP LOW"), offOn, "ThermionKeepLow",
                          translatable ("Preserve bass below 180 Hz outside saturation and body enhancement.") } },
                      { { translatable ("HEAT"), " %", "ThermionHeat", translatable ("Add asymmetrical harmonics, up to 36 dB of internal drive.") },
                        { translatable ("BODY"), " %", "ThermionBody", translatable ("Boost the low-frequency body before saturation.") },
                        { translatable ("PRESSURE"), " %", "ThermionPressure", translatable ("Increase stereo-linked compression and density.") },
                        { translatable ("TONE {fx dial}"), " Hz", "ThermionToneHz",
                          translatable ("Soften high frequencies after saturation. 18 kHz bypasses this tone stage.") } } },
    };
    return rows;
}

// The effects' catalogue names its dials in plain words. "TONE" there is a
// filter in Hz, a control of its own beside the TONE page: it takes the FX
// dials' key, which every language reads as a tone control.
const char* shownDialCaption (const char* label)
{
    // The label is wrapped in a juce::String to compare its characters; == on two const char*
    // would compare addresses. "TONE" comes back as "TONE {fx dial}", while a label such as "RATE"
    // comes back as the same pointer.
    return juce::String (label) == "TONE" ? translatable ("TONE {fx dial}") : label;
}

// Copies a row's texts into a ChoiceSpec and marks it present. A choice that never passes through
// here keeps present at false, unless the caller sets it by hand as extendedControls does for the
// mode.
ChoiceSpec toSpec (const ChoiceRow& row)
{
    ChoiceSpec spec;
    spec.caption = row.caption;
    // Items keep the row's order, so an item's index is the same in the table and in the spec.
    for (const auto* item : row.items)
        spec.items.add (item);
    spec.parameterName = row.name;
    spec.tooltip = row.tooltip;
    spec.present = true;
    return spec;
}

// Composes the controls of an extended kind from its descriptor. Parameter names are built from
// the descriptor's id: id + "Mode", id + "P1" and onwards, and id + "Sync" and id + "Division"
// when the kind follows the tempo. The kind must be an extended one, which controlsForKind checks
// before calling.
KindControls extendedControls (int kind)
{
    const auto& d = getExtendedFxDescriptor (kind);
    const juce::String id (d.id);
    KindControls c;
    c.mode.caption = "MODE";
    // Mode names are looked up by kind and mode index, and the descriptor gives just their number.
    for (int m = 0; m < d.modeCount; ++m)
        c.mode.items.add (kvane::ui::getFxModeName (kind, m));
    c.mode.parameterName = id + "Mode";
    c.mode.tooltip = d.description;
    c.mode.present = true;
    // The loop counts from 0 but the names count from 1: k = 0 gives id + "P1".
    for (int k = 0; k < d.parameterCount; ++k)
    {
        const auto& row = d.parameters[(std::size_t) k];
        // Root and scale of Pitch / Harmony are edited on the FX performance pad.
        const bool shown = ! (kind == static_cast<int> (FxKind::Pitch) && (k == 4 || k == 5));
        // The two Pitch dials are added with shown set to false instead of being left out.
        // Skipping them would move later dials down, and a dial's position in params would no
        // longer match its parameter number.
        c.params.push_back ({ shownDialCaption (row.label), row.unit, id + "P" + juce::String (k + 1), {}, shown });
    }
    // A tempo-synced kind fills options 0 and 1 and leaves the third absent, so optionCount gives
    // 2; other extended kinds give 0.
    if (d.tempoSync)
    {
        std::vector<const char*> divisions = delayDivisions;
        // The row's name is a const char* and cannot hold a composed string, so it is left empty
        // here and the real name is assigned on the spec right after.
        c.options[0] = toSpec ({ translatable ("CLOCK"), freeSync, "", translatable ("Synchronize rate or duration to the host tempo.") });
        c.options[0].parameterName = id + "Sync";
        c.options[1] = toSpec ({ translatable ("DIVISION"), divisions, "", translatable ("D = dotted; T = triplet.") });
        c.options[1].parameterName = id + "Division";
        c.syncParameterName = id + "Sync";
        // Sync takes over the first dial alone, whichever extended kind it is.
        c.syncedParams = { 0 };
    }
    return c;
}
} // namespace

// Returns the controls by value, so a caller may change its copy without touching the table.
// Extended kinds are tested first, because one numbered at or above numClassicFxKinds would
// otherwise fall into the range check and come back empty.
KindControls controlsForKind (int kind)
{
    if (isExtendedFxKind (kind))
        return extendedControls (kind);
    KindControls c;
    // Kind 0 and unknown numbers give the default set with nothing present. The check also guards
    // the table index below, where a negative kind cast to size_t would become huge.
    if (kind < 1 || kind >= numClassicFxKinds)
        return c;
    const auto& row = baseKinds()[(std::size_t) kind];
    // Choice 0 becomes the mode and choices 1 to 3 become options 0 to 2. For Delay, ROUTING is
    // the mode, and TIME, LEFT DIV and RIGHT DIV are the options. The limit of 4 keeps i - 1
    // inside the three-element array, so a fifth choice in a row would be dropped.
    for (size_t i = 0; i < row.choices.size() && i < 4; ++i)
        (i == 0 ? c.mode : c.options[i - 1]) = toSpec (row.choices[i]);
    // Classic dials are all shown. An empty tooltip asks for the default text described at
    // DialSpec.
    for (const auto& dial : row.dials)
        c.params.push_back ({ dial.caption, dial.suffix, dial.name, dial.tooltip != nullptr ? dial.tooltip : "", true });
    c.syncParameterName = row.syncName;
    c.syncedParams = row.syncedParams;
    return c;
}

// Counts the options marked present and leaves the mode out: Delay gives 3, Reverb 2, Thermion 1
// and Distortion 0.
int optionCount (const KindControls& controls)
{
    int n = 0;
    for (const auto& option : controls.options)
        n += option.present ? 1 : 0;
    return n;
}

// The argument order changes on the way: this function takes slot, dial, kind, and the route code
// function takes slot, kind, dial. All are ints, so the compiler would not notice a swap.
int fxParamModulationCode (int slot, int dial, int kind)
{
    // The route codes' own rule, so the dial and quick modulation never disagree.
    return kvane::fxBankControlTargetCode (slot, kind, dial);
}
} // namespace kvane::editor::fx
