// Where the installer finds the starter pack the build embeds. The pack is the
// binary-data resource "KorvaneStarter_zip"; a build without that resource
// carries no pack, and the installer then lists no starter content.

#include "content/StarterContentInstaller.h"

#include "KorvaneBinaryData.h"

namespace kvane
{
StarterPackBytes getEmbeddedStarterPack()
{
    int size = 0;
    if (const auto* data = KorvaneBinaryData::getNamedResource ("KorvaneStarter_zip", size); data != nullptr && size > 0)
        return { data, static_cast<std::size_t> (size) };
    return {};
}
} // namespace kvane
