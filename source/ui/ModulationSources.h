#pragma once

// The modulation source numbers HOME's source menu and quick-access rows use,
// 0-9 in menu order: ENV 1, ENV 2, ENV 3, LFO 1, LFO 2, MSEG 1, MSEG 2, ENV 4,
// LFO 3, LFO 4. ENV 4 and LFOs 3-4 came after the first seven and were added
// at the end, so a source's number is not its envelope's or LFO's number: every
// place that turns one into the other asks here.
namespace kvane::ui
{
// What envelopeIndexOfSource gives a source that is not an envelope.
inline constexpr int noEnvelope = -1;

constexpr bool isEnvelopeSource (int source) noexcept { return (source >= 0 && source < 3) || source == 7; }
constexpr bool isLfoSource (int source) noexcept { return source == 3 || source == 4 || source == 8 || source == 9; }

// The envelope a source plays: 0 the amplitude envelope, 1-3 ENV 2-4 (the
// order of the engine's envelope records and of the "env" + (index + 1)
// parameters); noEnvelope for an LFO, an MSEG or a number outside 0-9, so an
// index from here can never reach past the four envelope records.
constexpr int envelopeIndexOfSource (int source) noexcept
{
    if (! isEnvelopeSource (source))
        return noEnvelope;
    return source == 7 ? 3 : source;
}

// 1-4 for the LFO sources 3, 4, 8, 9.
constexpr int lfoNumberOfSource (int source) noexcept { return source < 8 ? source - 2 : source - 5; }
} // namespace kvane::ui
