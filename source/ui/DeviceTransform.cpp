#include "ui/DeviceTransform.h"

namespace kvane::ui
{
namespace
{
// Only names the renderer's protected state stack: a pointer to a protected
// member may be taken through a derived class and applied to any object of
// the base. Never constructed.
struct RendererState : juce::LowLevelGraphicsSoftwareRenderer
{
    static constexpr auto stackMember() noexcept { return &RendererState::stack; }
};
} // namespace

std::optional<juce::AffineTransform> deviceTransform (juce::Graphics& g)
{
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    if (renderer == nullptr)
        return std::nullopt;
    return ((*renderer).*(RendererState::stackMember()))->transform.getTransform();
}
} // namespace kvane::ui
