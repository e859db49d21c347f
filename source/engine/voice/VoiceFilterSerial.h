#pragma once

// The serial arrangements of the voice's filters ("Strict Chain" and "Legacy
// Inject": one filter feeds the other) over a run, on the vector path
// (VoiceFilterQuad): the first filter's two blocks and the second's share one
// vector, the second a sample behind the first, so each sample steps the four
// blocks once where the per-sample path runs them one call at a time.

namespace kvane
{
struct VoiceFilterQuad;
} // namespace kvane

namespace kvane::voicefilterserial
{
struct Run
{
    const float* in;     // sample i's four block inputs (aL, aR, bL, bR) at in + i * stride
    const float* direct; // its direct left and right at direct + i * stride
    int stride;          // in floats
    float* left;         // the arrangement's output, before the amplifier
    float* right;
    int count;
    bool filter2First; // filter 2 feeds filter 1 (the routing's order)
    bool strict;       // the first filter takes both inputs summed, else the second's is added after it
    float mix1, mix2;  // each filter's output mixed with its input
};

// The run, each block as VoiceFilter::process runs it and each filter's
// output mixed with its input as the voice mixes it: bit for bit the
// per-sample path. The quad's drive is taken as its processBlock takes it.
// False, with nothing done, where the blocks need the quad's general loop
// (a Bypass fading, two drive styles, State Variable or mixed stage shapes).
bool run (VoiceFilterQuad& quad, float drive1, int style1, float drive2, int style2, const Run& run) noexcept;

// Tests only (not while audio runs): false leaves the serial arrangements
// to the per-sample path, the reference the run matches.
void setEnabled (bool on) noexcept;
bool enabled() noexcept;
} // namespace kvane::voicefilterserial
