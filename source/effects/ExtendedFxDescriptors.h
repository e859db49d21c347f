#pragma once

#include <array>
#include <cstdint>

namespace kvane
{
/** One numeric control of an extended effect kind. */
struct ExtendedFxParameterDescriptor
{
    const char* label;  // upper-case display label, e.g. "DECAY"
    const char* unit;   // display unit with its leading space (" Hz"), empty for switches, counts and indices
    float minimum;
    float maximum;
    float defaultValue;
    float step;         // 1 for switches, counts and indices
};

/** The identity and whole control surface of one extended effect kind (14-29). */
struct ExtendedFxDescriptor
{
    static constexpr int maxModes = 12;
    static constexpr int maxParameters = 16;

    const char* id;          // used inside slot parameter IDs ("fxSlot3EchoP1")
    const char* title;       // used in display names and menus ("Character Delay")
    const char* family;      // FX menu family ("Delay")
    const char* description; // one sentence
    std::array<const char*, maxModes> modeNames; // entries from modeCount on are null
    std::int32_t modeCount;
    std::array<ExtendedFxParameterDescriptor, maxParameters> parameters; // rows P1-P16
    std::int32_t parameterCount;
    bool tempoSync;          // follows the slot's Sync and Division settings
    // The rows each mode's processing reads: bit k stands for row P(k + 1).
    // A row a mode leaves unread changes nothing while that mode holds, so the
    // editor shows it disabled there.
    std::array<std::uint16_t, maxModes> modeReads;
};

inline constexpr int numExtendedFxKinds = 16;

/** The 16 descriptors, one per kind 14-29 in kind order. */
extern const std::array<ExtendedFxDescriptor, numExtendedFxKinds> extendedFxDescriptors;

/** The descriptor of an extended kind; kinds below 14 give kind 14's descriptor,
    kinds above 29 give kind 29's. Never fails. */
const ExtendedFxDescriptor& getExtendedFxDescriptor (int kind) noexcept;

/** Whether mode `mode` of an extended kind reads row `parameter` (0-15). Modes
    and rows outside the kind's read nothing. */
bool extendedFxModeReads (int kind, int mode, int parameter) noexcept;
} // namespace kvane
