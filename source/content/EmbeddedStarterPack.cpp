// Where the installer finds the starter pack the build embeds. The pack is a
// binary-data resource named "KorvaneStarter_zip"; a build without binary data
// (or without that resource) carries no pack, and the installer then lists
// no starter content.

#include "content/StarterContentInstaller.h"

#if __has_include(<BinaryData.h>)
 #include <BinaryData.h>
 #define KORVANE_HAS_BINARY_DATA 1
#endif

namespace kvane
{
StarterPackBytes getEmbeddedStarterPack()
{
   #if KORVANE_HAS_BINARY_DATA
    int size = 0;
    if (const auto* data = BinaryData::getNamedResource ("KorvaneStarter_zip", size); data != nullptr && size > 0)
        return { data, static_cast<std::size_t> (size) };
   #endif
    return {};
}
} // namespace kvane
