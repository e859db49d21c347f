#pragma once

namespace kvane::platform
{
// How this platform's releases are named in the update manifest and on the
// update host. Releases for this platform are archives; the program never
// runs them, it only shows where the verified file is.
constexpr const char* updatePlatformId = "linux-x64";
constexpr const char* installerFileSuffix = "-Linux-x64.tar.gz";
} // namespace kvane::platform
