#pragma once

// The interface marks the English texts it translates where they are shown
// with kvane::ui::translatable, which the effects cannot include. Texts the
// effects' own tables hold for the interface (an extended kind's mode names)
// are marked with this twin, so the catalogue tool collects them as it
// collects the interface's own: the text comes back unchanged.
namespace kvane::interface_text
{
constexpr const char* translatable (const char* english) noexcept
{
    return english;
}
} // namespace kvane::interface_text
