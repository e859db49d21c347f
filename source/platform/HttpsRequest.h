#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace kvane::platform
{
// One GET request whose response is read in pieces on one thread, while
// cancel() may come from any other. What the update jobs need of a transfer.
class WebRequest
{
public:
    struct Options
    {
        int connectTimeoutMs = 8000;  // also the time without progress that ends a stalled transfer
        int numRedirectsToFollow = 0;
        juce::String extraHeaders;    // "Name: value\r\n" lines
        juce::String userAgent;
    };

    virtual ~WebRequest() = default;

    // Waits for the response head; false when the connection failed or was
    // cancelled.
    virtual bool connect() = 0;
    virtual int getStatusCode() = 0;
    // -1 when the response does not announce its length.
    virtual juce::int64 getTotalLength() = 0;
    // Waits for at least one byte; 0 at the end, on an error or after a cancel.
    virtual int read (void* destination, int maxBytes) = 0;
    virtual bool isExhausted() = 0;
    virtual bool isError() = 0;
    // Any thread: a waiting connect or read returns at once, whatever the
    // network does.
    virtual void cancel() = 0;
};

// The network: libcurl's multi interface, whose wait a cancel wakes
// (curl_multi_wakeup), with peer and host verification on. Its connection
// timeout also covers the TLS handshake.
std::shared_ptr<WebRequest> openHttpsRequest (const juce::String& url, const WebRequest::Options& options);

// A stream made by someone else (a test's stream factory), with the options
// applied. Its cancel is JUCE's, which does not wake a blocked wait.
std::shared_ptr<WebRequest> wrapJuceStream (std::shared_ptr<juce::WebInputStream> stream,
                                            const WebRequest::Options& options);
} // namespace kvane::platform
