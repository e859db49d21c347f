#pragma once

namespace kvane::ui
{
// The filter type a filter's parameters amount to, for its menus and drawings.
// family: 0 clean / multi-mode, 1 ladder, 2 OTA, 3 comb, 4 state variable,
// 5 formant. response: 0 LP, 1 HP, 2 BP, 3 bypass, 4 notch, 5 peak, 6 vowel
// morph, 7 comb +, 8 comb -. menuItemId: the model's menu item ID (legacy model + 1,
// or V2 model + 100).
struct EffectiveFilterType
{
    int family = 0;
    int response = 0;
    bool legacyModel = true;
    bool steepSlope = false;
    int menuItemId = 1;
};

// From the filter's "Model", "filterMode"/"filter2Mode", "ModelV2" and
// "ResponseV2" values and whether its "SlopeV2" is at least 0.5. A V2 model of
// 0 keeps the legacy model; a response the type cannot play falls back to the
// type's default.
EffectiveFilterType resolveFilterType (int model, int mode, int modelV2, int responseV2, bool steep) noexcept;
} // namespace kvane::ui
