/*
 * Builds the addresses of manifests and installers and turns manifest text into a release that may
 * be offered. The manifest is an outer JSON object whose payload is itself JSON stored as a
 * string. parseSignedManifest checks the outer object, has verifyPayloadSignature check that
 * string, and only then parses it and reads the release fields. The same URL builder serves as the
 * reference for the installer address in the payload, so a change of the path layout changes what
 * is accepted too.
 */
#include "services/distribution/SignedManifest.h"

#include "platform/Crypto.h"
#include "platform/InstallerPlatform.h"
#include "services/distribution/ReleaseVersion.h"

namespace kvane::services::distribution
{
juce::String manifestUrl (const juce::String& updateHost, const juce::String& channel)
{
    return updateHost + "/korvane/updates/" + channel + "/" + platform::updatePlatformId + ".json";
}

// This name ends the download URL and also names the saved file on disk, so both follow the
// version alone.
juce::String installerFileNameFor (const juce::String& version)
{
    return "Korvane-" + version + platform::installerFileSuffix;
}

juce::String installerUrlFor (const juce::String& updateHost, const juce::String& channel, const juce::String& version)
{
    return updateHost + "/korvane/releases/" + channel + "/" + version + "/" + installerFileNameFor (version);
}

std::optional<std::vector<std::uint8_t>> decodeBase64Strict (const juce::String& text)
{
    const auto utf8 = text.toStdString();
    // A length that is a multiple of four guarantees that g[0] to g[3] exist for every group
    // below.
    if (utf8.empty() || utf8.size() % 4 != 0)
        return std::nullopt;

    // Gives 0 to 63, or -1 for anything outside the alphabet. "=" is outside it too, so padding in
    // the first two places of a group fails here.
    auto valueOf = [] (char c) -> int
    {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };

    std::vector<std::uint8_t> out;
    out.reserve (utf8.size() / 4 * 3);
    for (std::size_t group = 0; group < utf8.size(); group += 4)
    {
        const bool last = group + 4 == utf8.size();
        const char* g = utf8.data() + group;
        const bool pad3 = g[3] == '=';
        const bool pad2 = g[2] == '=';

        // "=" only at the end of the last group, and "x=" never followed by a letter.
        if ((pad3 || pad2) && ! last)
            return std::nullopt;
        if (pad2 && ! pad3)
            return std::nullopt;

        int v[4] {};
        for (int i = 0; i < 4; ++i)
        {
            // Padded places keep the zero from the initialisation and are not looked up.
            if ((i == 2 && pad2) || (i == 3 && pad3))
                continue;
            v[i] = valueOf (g[i]);
            if (v[i] < 0)
                return std::nullopt;
        }

        // Bits a padding leaves over must be zero, so each text has one form.
        if (pad2 && (v[1] & 0x0f) != 0)
            return std::nullopt;
        // With one "=", the third character gives only its upper four bits. "TWE=" passes because
        // E is 4, with its two low bits clear; "TWF=" fails because F is 5.
        if (pad3 && ! pad2 && (v[2] & 0x03) != 0)
            return std::nullopt;

        // Four 6-bit values become three bytes: "TWFu" is 19, 22, 5, 46 and gives 77, 97, 110.
        // Each "=" drops one byte from the end.
        out.push_back (static_cast<std::uint8_t> ((v[0] << 2) | (v[1] >> 4)));
        if (! pad2)
            out.push_back (static_cast<std::uint8_t> (((v[1] & 0x0f) << 4) | (v[2] >> 2)));
        if (! pad3)
            out.push_back (static_cast<std::uint8_t> (((v[2] & 0x03) << 6) | v[3]));
    }
    return out;
}

bool verifyPayloadSignature (const juce::String& payload, const juce::String& signatureBase64,
                             const juce::String& keyId, const juce::String& publicKeyHex)
{
    // The key id must merely be present here; parseSignedManifest compares it with the manifest.
    // The digit test is needed because getHexValue32 reports no error for other characters.
    if (keyId.isEmpty() || publicKeyHex.length() != 128 || ! publicKeyHex.containsOnly ("0123456789abcdefABCDEF"))
        return false;

    const auto signature = decodeBase64Strict (signatureBase64);
    // Exactly 64 bytes, which is 88 Base64 characters, so the copy below fills rawSignature and
    // cannot run past it.
    if (! signature || signature->size() != 64)
        return false;

    std::uint8_t rawSignature[64];
    std::copy (signature->begin(), signature->end(), rawSignature);

    std::uint8_t key[64];
    // Two digits make one byte: i = 1 reads characters 2 and 3.
    for (int i = 0; i < 64; ++i)
        key[i] = static_cast<std::uint8_t> (publicKeyHex.substring (i * 2, i * 2 + 2).getHexValue32());

    // The signature covers the string exactly as it stood in the envelope. Parsing and writing the
    // JSON again could change spacing or order and break the match.
    const auto bytes = payload.toStdString();
    return platform::verifySignature (bytes.data(), bytes.size(), rawSignature, key);
}

namespace
{
// A var converts freely, so the string "1" would cast to 1. Testing the type first keeps strings,
// booleans and fractions out.
bool isInteger (const juce::var& v)
{
    return v.isInt() || v.isInt64();
}

bool installerUrlIsSound (const juce::String& url, const juce::String& updateHost, const juce::String& channel,
                          const juce::String& version)
{
    const auto prefix = updateHost + "/korvane/";
    // The limit itself is excluded, so 511 characters is the longest URL accepted.
    if (! url.startsWith (prefix) || url.length() >= maxInstallerUrlCharacters)
        return false;
    const auto rest = url.substring (prefix.length());
    // The last comparison ties the URL to the version and channel of the same payload; a
    // well-formed address of another version's installer still fails.
    return rest.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._/")
           && ! url.contains ("..") && ! rest.contains ("//")
           && url == installerUrlFor (updateHost, channel, version);
}
} // namespace

std::optional<UpdateRelease> parseSignedManifest (const juce::String& text, const ManifestExpectations& expected,
                                                  juce::String& error)
{
    // Measured in UTF-8 bytes rather than characters; exactly 65,536 is still accepted.
    if (static_cast<juce::int64> (text.getNumBytesAsUTF8()) > maxManifestBytes)
    {
        error = "Update information is too large.";
        return std::nullopt;
    }

    const auto envelope = juce::JSON::parse (text);
    // Null when the text is not a JSON object. The pointer refers to an object that envelope keeps
    // alive.
    const auto* e = envelope.getDynamicObject();
    if (e == nullptr || ! isInteger (e->getProperty ("schema")) || static_cast<juce::int64> (e->getProperty ("schema")) != 1
        || e->getProperty ("keyId").toString() != expected.keyId || ! e->getProperty ("payload").isString()
        || ! e->getProperty ("signature").isString())
    {
        error = "Unrecognised update information.";
        return std::nullopt;
    }

    // This one string is both verified and parsed, so what was signed is what is read.
    const auto payloadText = e->getProperty ("payload").toString();
    if (! verifyPayloadSignature (payloadText, e->getProperty ("signature").toString(), expected.keyId,
                                  expected.publicKeyHex))
    {
        error = "Update signature could not be verified. Nothing was downloaded.";
        return std::nullopt;
    }

    const auto payload = juce::JSON::parse (payloadText);
    const auto* p = payload.getDynamicObject();
    if (p == nullptr || ! isInteger (p->getProperty ("schema")) || static_cast<juce::int64> (p->getProperty ("schema")) != 1
        || ! p->getProperty ("product").isString() || p->getProperty ("product").toString() != "Korvane"
        || ! p->getProperty ("platform").isString() || p->getProperty ("platform").toString() != platform::updatePlatformId
        || ! p->getProperty ("channel").isString() || p->getProperty ("channel").toString() != expected.channel)
    {
        error = "This update is for a different product, platform or release channel.";
        return std::nullopt;
    }

    // A missing property comes back as an empty var and fails the type tests below, so no separate
    // presence check is needed.
    const auto version = p->getProperty ("version");
    const auto url = p->getProperty ("installerUrl");
    const auto sha = p->getProperty ("sha256");
    const auto size = p->getProperty ("size");
    const auto notes = p->getProperty ("notes");
    const auto channel = p->getProperty ("channel").toString();

    // The order matters: each type test guards the conversion after it, and the version is known
    // to be valid before it is used to build the expected URL. The hash must be lower case because
    // hashFileMatches later compares it as text.
    const bool sound = version.isString() && parseVersion (version.toString()).valid
                       && url.isString()
                       && installerUrlIsSound (url.toString(), expected.updateHost, channel, version.toString())
                       && sha.isString() && sha.toString().length() == 64 && sha.toString().containsOnly ("0123456789abcdef")
                       && isInteger (size) && static_cast<juce::int64> (size) >= 1
                       && static_cast<juce::int64> (size) <= maxInstallerBytes
                       && notes.isString() && notes.toString().length() <= maxReleaseNotesCharacters;
    if (! sound)
    {
        error = "Update information contains invalid release details.";
        return std::nullopt;
    }

    // Clears whatever message the caller's string held before.
    error = {};
    return UpdateRelease { version.toString(), channel, url.toString(), sha.toString(), notes.toString(),
                           static_cast<juce::int64> (size) };
}
} // namespace kvane::services::distribution
