/*
 * Runs web requests behind the WebRequest interface, either with libcurl or by forwarding to a
 * JUCE stream. In the libcurl version one thread calls connect and then read, and both drive the
 * transfer through step; libcurl's callbacks run inside step on that thread and fill in the status
 * and the pending body. cancel may come from another thread and shares the atomic flag and the
 * multi handle with it. Failures are not thrown but show in the results of connect and isError.
 */
#include "platform/HttpsRequest.h"

#include <curl/curl.h>

#include <atomic>
#include <cstring>
#include <vector>

namespace kvane::platform
{
namespace
{
// libcurl's global set-up, once per process, before the first handle.
bool curlReady()
{
    static const bool ready = curl_global_init (CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

// Uses a multi handle for its single transfer because curl_multi_poll can be woken by cancel,
// whereas a blocking curl_easy_perform could not.
class CurlRequest final : public WebRequest
{
public:
    CurlRequest (const juce::String& url, const Options& options)
    {
        // Handles that were not created stay null and usable stays false, so connect fails without
        // touching them.
        if (! curlReady() || (easy = curl_easy_init()) == nullptr || (multi = curl_multi_init()) == nullptr)
            return;

        for (const auto& line : juce::StringArray::fromLines (options.extraHeaders))
            if (line.trim().isNotEmpty())
                headerList = curl_slist_append (headerList, line.trim().toRawUTF8());

        // Zero would select libcurl's own default timeout, so the lowest value passed on is 1 ms.
        const long connectMs = juce::jmax (1, options.connectTimeoutMs);
        // The chain stops at the first refused option and leaves the request unusable, so a
        // transfer cannot start without, say, the certificate checks. The low-speed limit ends a
        // transfer that stays under 100 bytes a second: a timeout of 30000 ms allows 30 seconds of
        // that, and 500 ms is raised from 0 to 1 second, since 0 would switch the limit off.
        const bool set = curl_easy_setopt (easy, CURLOPT_URL, url.toRawUTF8()) == CURLE_OK
                         && curl_easy_setopt (easy, CURLOPT_HTTPGET, 1L) == CURLE_OK
                         && curl_easy_setopt (easy, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK
                         && curl_easy_setopt (easy, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK
                         && curl_easy_setopt (easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
                         && curl_easy_setopt (easy, CURLOPT_FOLLOWLOCATION, options.numRedirectsToFollow > 0 ? 1L : 0L) == CURLE_OK
                         && curl_easy_setopt (easy, CURLOPT_MAXREDIRS, static_cast<long> (options.numRedirectsToFollow)) == CURLE_OK
                         && curl_easy_setopt (easy, CURLOPT_CONNECTTIMEOUT_MS, connectMs) == CURLE_OK
                         // A server that stops sending ends the transfer after as long.
                         && curl_easy_setopt (easy, CURLOPT_LOW_SPEED_LIMIT, 100L) == CURLE_OK
                         && curl_easy_setopt (easy, CURLOPT_LOW_SPEED_TIME, juce::jmax (1L, connectMs / 1000)) == CURLE_OK
                         && curl_easy_setopt (easy, CURLOPT_HTTPHEADER, headerList) == CURLE_OK
                         && curl_easy_setopt (easy, CURLOPT_USERAGENT, options.userAgent.toRawUTF8()) == CURLE_OK
                         && curl_easy_setopt (easy, CURLOPT_HEADERFUNCTION, onHeader) == CURLE_OK
                         && curl_easy_setopt (easy, CURLOPT_HEADERDATA, this) == CURLE_OK
                         && curl_easy_setopt (easy, CURLOPT_WRITEFUNCTION, onBody) == CURLE_OK
                         && curl_easy_setopt (easy, CURLOPT_WRITEDATA, this) == CURLE_OK
                         // Checked at least once a second by libcurl: a second way out.
                         && curl_easy_setopt (easy, CURLOPT_XFERINFOFUNCTION, onProgress) == CURLE_OK
                         && curl_easy_setopt (easy, CURLOPT_XFERINFODATA, this) == CURLE_OK
                         && curl_easy_setopt (easy, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
        // Cleanup never waits for a name lookup that does not return.
        curl_easy_setopt (easy, CURLOPT_QUICK_EXIT, 1L);
        usable = set && curl_multi_add_handle (multi, easy) == CURLM_OK;
        added = usable;
    }

    ~CurlRequest() override
    {
        // The easy handle must leave the multi handle before either is cleaned up. libcurl does
        // not copy the header list, so that is freed last.
        if (added)
            curl_multi_remove_handle (multi, easy);
        if (easy != nullptr)
            curl_easy_cleanup (easy);
        if (multi != nullptr)
            curl_multi_cleanup (multi);
        curl_slist_free_all (headerList);
    }

    // Blocks until a head is complete, the transfer ends or cancel is called. True says only that
    // a head arrived: a 404 also gives true, and the caller has to look at the status.
    bool connect() override
    {
        while (usable && ! headComplete && ! finished && ! cancelled.load())
            step();
        return usable && headComplete && ! cancelled.load();
    }

    int getStatusCode() override { return statusCode; }
    juce::int64 getTotalLength() override { return totalLength; }

    // Hands out buffered body bytes and runs the transfer only when none are left. With 5000 bytes
    // pending and room for 4096, two calls return 4096 and 904. Zero can mean the end, a failure
    // or a cancel, which isError tells apart.
    int read (void* destination, int maxBytes) override
    {
        if (maxBytes <= 0)
            return 0;
        while (readPosition >= pending.size())
        {
            pending.clear();
            readPosition = 0;
            // Tested only once the buffer is drained, so bytes that arrived in the last round are
            // still delivered.
            if (! usable || finished || cancelled.load())
                return 0;
            step();
        }
        const auto count = juce::jmin (pending.size() - readPosition, static_cast<size_t> (maxBytes));
        std::memcpy (destination, pending.data() + readPosition, count);
        readPosition += count;
        return static_cast<int> (count);
    }

    bool isExhausted() override
    {
        return readPosition >= pending.size() && (! usable || finished || cancelled.load());
    }

    // A broken transfer shows here once it has finished, which may be after part of the body was
    // read.
    bool isError() override
    {
        return ! usable || cancelled.load() || (finished && result != CURLE_OK);
    }

    void cancel() override
    {
        // The flag is set before the wake-up, so the woken thread finds it set. It is not reset,
        // and a cancelled request stays cancelled.
        cancelled = true;
        // Documented as safe from any thread; a wake-up sent before the
        // transfer's thread waits is kept and ends that wait at once.
        if (multi != nullptr)
            curl_multi_wakeup (multi);
    }

private:
    // One round of the transfer: let libcurl work, then wait (at most a
    // second, less when libcurl has a timer due) for the socket or a wake-up.
    void step()
    {
        int running = 0;
        // Does not block. onHeader, onBody and onProgress can be called from within it, so the
        // state may have changed on return.
        if (curl_multi_perform (multi, &running) != CURLM_OK)
        {
            finish (CURLE_FAILED_INIT);
            return;
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read (multi, &queued))
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
                finish (message->data.result);

        // Skipped after the end or a cancel, when there is nothing left to wait for.
        if (! finished && ! cancelled.load() && curl_multi_poll (multi, nullptr, 0, 1000, nullptr) != CURLM_OK)
            finish (CURLE_FAILED_INIT);
    }

    // Records the outcome and ends the loops in connect and read. headComplete is left as it is,
    // so connect still returns false if the head did not arrive.
    void finish (CURLcode code)
    {
        finished = true;
        result = code;
        // A response whose head was cut short still ends the wait for it.
        if (! headComplete)
            readHead();
    }

    void readHead()
    {
        long code = 0;
        curl_easy_getinfo (easy, CURLINFO_RESPONSE_CODE, &code);
        statusCode = static_cast<int> (code);
        // Without a Content-Length libcurl reports -1, and totalLength then keeps that value for
        // unknown.
        curl_off_t length = -1;
        if (curl_easy_getinfo (easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
            totalLength = length;
    }

    static size_t onHeader (char* data, size_t size, size_t count, void* user)
    {
        auto& self = *static_cast<CurlRequest*> (user);
        const auto bytes = size * count;
        // The blank line ends a head; an interim 1xx head is followed by another.
        if (bytes <= 2 && (bytes == 0 || data[0] == '\r' || data[0] == '\n'))
        {
            // readHead comes first because the next line needs its status: 103 keeps connect
            // waiting, 200 lets it return.
            self.readHead();
            self.headComplete = self.statusCode >= 200;
        }
        // Returning fewer bytes than were given makes libcurl abort the transfer.
        return self.cancelled.load() ? 0 : bytes;
    }

    static size_t onBody (char* data, size_t size, size_t count, void* user)
    {
        auto& self = *static_cast<CurlRequest*> (user);
        if (self.cancelled.load())
            return 0; // ends the transfer with a write error
        const auto bytes = size * count;
        // The data belongs to libcurl and is valid only during the callback, so it is copied. Body
        // bytes that arrive during connect wait here for the first read.
        self.pending.insert (self.pending.end(), data, data + bytes);
        return bytes;
    }

    static int onProgress (void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return static_cast<CurlRequest*> (user)->cancelled.load() ? 1 : 0;
    }

    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    curl_slist* headerList = nullptr;
    bool usable = false, added = false;
    std::atomic<bool> cancelled { false };

    // Only the transfer's thread touches these.
    bool headComplete = false, finished = false;
    CURLcode result = CURLE_OK;
    int statusCode = 0;
    juce::int64 totalLength = -1;
    std::vector<char> pending;
    size_t readPosition = 0;
};

// Passes each call straight to the JUCE stream. The options are set in the constructor because
// they must be in place before connect.
class JuceStreamRequest final : public WebRequest
{
public:
    JuceStreamRequest (std::shared_ptr<juce::WebInputStream> s, const Options& options) : stream (std::move (s))
    {
        stream->withConnectionTimeout (options.connectTimeoutMs)
            .withNumRedirectsToFollow (options.numRedirectsToFollow)
            .withExtraHeaders (options.extraHeaders);
    }

    bool connect() override { return stream->connect (nullptr); }
    int getStatusCode() override { return stream->getStatusCode(); }
    juce::int64 getTotalLength() override { return stream->getTotalLength(); }
    int read (void* destination, int maxBytes) override { return stream->read (destination, maxBytes); }
    bool isExhausted() override { return stream->isExhausted(); }
    bool isError() override { return stream->isError(); }
    void cancel() override { stream->cancel(); }

private:
    std::shared_ptr<juce::WebInputStream> stream;
};
} // namespace

std::shared_ptr<WebRequest> openHttpsRequest (const juce::String& url, const WebRequest::Options& options)
{
    // A request is returned even when its set-up failed; connect then gives false and isError
    // true. No network traffic starts before connect.
    return std::make_shared<CurlRequest> (url, options);
}

std::shared_ptr<WebRequest> wrapJuceStream (std::shared_ptr<juce::WebInputStream> stream,
                                            const WebRequest::Options& options)
{
    // The adapter's constructor uses the stream at once, so a null stream gives a null request.
    if (stream == nullptr)
        return {};
    return std::make_shared<JuceStreamRequest> (std::move (stream), options);
}
} // namespace kvane::platform
