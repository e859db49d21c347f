/*
 * Runs real TLS and TCP peers on loopback so that the program's HTTPS client can be tested against
 * chosen responses, stalls and silence. The server makes a self-signed certificate and writes it
 * to a file; ScopedTestTrust publishes that file's path, and the libcurl wrapper here adds it to
 * requests. One thread accepts connections and gives each its own thread, which reads a request
 * head, looks up the route and sends the response. Routes, counters and the thread list share one
 * mutex, and an atomic stop flag, polled in the loops, lets the destructors join the threads.
 */
#include "services/TestHttpsServer.h"

// Must come before the curl header: it turns off the type-checking macro for curl_easy_setopt, a
// name this file defines as a function.
#define CURL_DISABLE_TYPECHECK 1
#include <curl/curl.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdarg>

namespace kvane::test
{
namespace
{
// Guards trustedCertificate, since the test sets it while a request may be reading it on another
// thread.
std::mutex trustLock;
std::string trustedCertificate;

// Returns a copy, so the lock is already released when the path is handed to libcurl.
std::string trustedCertificatePath()
{
    const std::lock_guard<std::mutex> guard (trustLock);
    return trustedCertificate;
}
} // namespace
} // namespace kvane::test

// JUCE's libcurl stream has no way to name a CA file. The test binary wraps
// libcurl's option setter so that, while a test trusts its server, every
// handle also gets that CA file; nothing else about the request changes.
extern "C" CURLcode curl_easy_setopt (CURL* curl, CURLoption option, ...)
{
    using Setter = CURLcode (*) (CURL*, CURLoption, ...);
    // RTLD_NEXT finds the next definition after this one, which is libcurl's own; a call by name
    // would come straight back here. The static makes the lookup happen once.
    static const auto real = reinterpret_cast<Setter> (dlsym (RTLD_NEXT, "curl_easy_setopt"));

    va_list args;
    va_start (args, option);
    // Every option takes one long, pointer or curl_off_t: one 8-byte word here.
    void* value = va_arg (args, void*);
    va_end (args);

    const auto result = real (curl, option, value);
    // Setting the URL is the hook because a request cannot do without it. The extra option goes
    // through the real setter, so it does not re-enter the wrapper, and libcurl copies the string,
    // so path may go out of scope. The caller still gets the result of its own option.
    if (option == CURLOPT_URL && result == CURLE_OK)
    {
        const auto path = kvane::test::trustedCertificatePath();
        if (! path.empty())
            real (curl, CURLOPT_CAINFO, path.c_str());
    }
    return result;
}

namespace kvane::test
{
// There is one slot for the whole process: a second instance replaces the first one's certificate,
// and the end of either clears it. Lifetimes must therefore not overlap.
ScopedTestTrust::ScopedTestTrust (const juce::File& certificate)
{
    const std::lock_guard<std::mutex> guard (trustLock);
    trustedCertificate = certificate.getFullPathName().toStdString();
}

ScopedTestTrust::~ScopedTestTrust()
{
    const std::lock_guard<std::mutex> guard (trustLock);
    trustedCertificate.clear();
}

// Owns the OpenSSL objects. The free functions accept null, so a partly filled Tls can be
// destroyed too, and the context holds its own references to the certificate and key.
struct TestHttpsServer::Tls
{
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    SSL_CTX* context = nullptr;

    ~Tls()
    {
        SSL_CTX_free (context);
        X509_free (cert);
        EVP_PKEY_free (key);
    }
};

namespace
{
// The certificate is passed as both issuer and subject because it signs itself. X509_add_ext
// stores a copy, so the local extension is freed here; a value OpenSSL cannot parse adds nothing.
void addExtension (X509* cert, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb (&ctx);
    X509V3_set_ctx (&ctx, cert, cert, nullptr, nullptr, 0);
    if (X509_EXTENSION* ext = X509V3_EXT_conf_nid (nullptr, &ctx, nid, value))
    {
        X509_add_ext (cert, ext, -1);
        X509_EXTENSION_free (ext);
    }
}

// A listening socket on 127.0.0.1 at a port the system picks; the port is
// written to port.
int listenOnLoopback (int& port)
{
    const int listener = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt (listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof (on));
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address));
    ::listen (listener, 16);
    // The socket was bound to port 0, so the real port is known only once getsockname has filled
    // address in again.
    socklen_t length = sizeof (address);
    ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length);
    port = ntohs (address.sin_port);
    return listener;
}

// Sends at most 16384 bytes per call, the largest TLS record, which also keeps the cast to int in
// range: 40000 bytes go out as 16384, 16384 and 7232. False means the connection can no longer be
// used.
bool sendAll (SSL* ssl, const char* data, size_t size)
{
    while (size > 0)
    {
        const int sent = SSL_write (ssl, data, static_cast<int> (juce::jmin<size_t> (size, 16384)));
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<size_t> (sent);
    }
    return true;
}
} // namespace

TestHttpsServer::TestHttpsServer() : tls (std::make_unique<Tls>())
{
    // A client that hangs up mid-response (a cancel, a refused size) must
    // end that connection, not the test process.
    ::signal (SIGPIPE, SIG_IGN);

    // A self-signed certificate for 127.0.0.1, made now and trusted only
    // through ScopedTestTrust.
    tls->key = EVP_EC_gen ("P-256");
    tls->cert = X509_new();
    // The version field counts from zero, so 2 means X.509 v3, which extensions require.
    X509_set_version (tls->cert, 2);
    // Adding 1 keeps the serial number above zero.
    ASN1_INTEGER_set (X509_get_serialNumber (tls->cert), static_cast<long> (juce::Random::getSystemRandom().nextInt (1 << 30)) + 1);
    // Valid from an hour ago until a day ahead, so a small clock difference does not reject it.
    X509_gmtime_adj (X509_getm_notBefore (tls->cert), -3600);
    X509_gmtime_adj (X509_getm_notAfter (tls->cert), 86400);
    X509_set_pubkey (tls->cert, tls->key);
    X509_NAME* name = X509_get_subject_name (tls->cert);
    X509_NAME_add_entry_by_txt (name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*> ("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name (tls->cert, name);
    addExtension (tls->cert, NID_basic_constraints, "critical,CA:TRUE");
    addExtension (tls->cert, NID_key_usage, "critical,digitalSignature,keyCertSign");
    addExtension (tls->cert, NID_subject_alt_name, "IP:127.0.0.1");
    addExtension (tls->cert, NID_subject_key_identifier, "hash");
    // Signing comes last because the signature covers all the fields above. The public key also
    // has to be set before the extensions, as the "hash" key identifier is computed from it.
    X509_sign (tls->cert, tls->key, EVP_sha256());

    // Clients need the certificate as a file, since libcurl is given a CA path. Only the
    // certificate is written; the private key stays in memory.
    certificate = juce::File::createTempFile (".pem");
    if (BIO* bio = BIO_new_file (certificate.getFullPathName().toRawUTF8(), "w"))
    {
        PEM_write_bio_X509 (bio, tls->cert);
        BIO_free (bio);
    }

    tls->context = SSL_CTX_new (TLS_server_method());
    SSL_CTX_use_certificate (tls->context, tls->cert);
    SSL_CTX_use_PrivateKey (tls->context, tls->key);

    listener = listenOnLoopback (port);

    // Started last, because the thread uses the listener and the TLS context at once.
    acceptor = std::thread ([this] { acceptLoop(); });
}

// The order matters. Joining the acceptor first means no connection can be added afterwards. The
// threads are then moved out and joined without the lock, because serve() takes that lock for its
// route and would deadlock if it were held here.
TestHttpsServer::~TestHttpsServer()
{
    stopping = true;
    acceptor.join();
    std::vector<std::thread> running;
    {
        const std::lock_guard<std::mutex> guard (lock);
        running.swap (connections);
    }
    for (auto& t : running)
        t.join();
    ::close (listener);
    certificate.deleteFile();
}

void TestHttpsServer::setRoute (const std::string& path, TestRoute route)
{
    const std::lock_guard<std::mutex> guard (lock);
    routes[path] = std::move (route);
}

int TestHttpsServer::requestsFor (const std::string& path) const
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto found = counts.find (path);
    return found == counts.end() ? 0 : found->second;
}

std::string TestHttpsServer::lastRequestHead() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return lastHead;
}

void TestHttpsServer::acceptLoop()
{
    while (! stopping)
    {
        pollfd p { listener, POLLIN, 0 };
        // The 50 ms limit bounds how long a stop request goes unnoticed while no client connects.
        if (::poll (&p, 1, 50) <= 0)
            continue;
        const int socket = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        // Finished threads stay in the list too; they are joined when the server is destroyed.
        const std::lock_guard<std::mutex> guard (lock);
        connections.emplace_back ([this, socket] { serve (socket); });
    }
}

void TestHttpsServer::serve (int socket)
{
    // A read timeout so a client that never speaks cannot hold the thread.
    timeval timeout { 5, 0 };
    ::setsockopt (socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof (timeout));

    SSL* ssl = SSL_new (tls->context);
    SSL_set_fd (ssl, socket);

    // Each way out of serve() must call this, or the SSL object and the socket leak.
    auto finish = [&]
    {
        SSL_shutdown (ssl);
        SSL_free (ssl);
        ::close (socket);
    };

    // A client that rejects the certificate ends here, before the counters, so requestsFor() does
    // not include failed handshakes.
    if (SSL_accept (ssl) != 1)
    {
        finish();
        return;
    }

    std::string head;
    char buffer[4096];
    // Reads up to the blank line that ends the head, or until 64 KiB have arrived. If the read
    // fails or times out, whatever has arrived is still recorded and answered.
    while (head.find ("\r\n\r\n") == std::string::npos && head.size() < 65536)
    {
        const int got = SSL_read (ssl, buffer, sizeof (buffer));
        if (got <= 0)
            break;
        head.append (buffer, static_cast<size_t> (got));
    }

    std::string path;
    // Takes the text between the first two spaces: "GET /a HTTP/1.1" has them at 3 and 6, so two
    // characters, "/a", are kept. A query string stays part of the path and must be part of the
    // route's key as well.
    if (const auto space = head.find (' '); space != std::string::npos)
        path = head.substr (space + 1, head.find (' ', space + 1) - space - 1);

    TestRoute route;
    {
        // The route is copied under the lock, so setRoute() can replace it while this response is
        // still being sent. Paths without a route are counted as well.
        const std::lock_guard<std::mutex> guard (lock);
        lastHead = head;
        ++counts[path];
        const auto found = routes.find (path);
        if (found != routes.end())
            route = found->second;
        else
            route = TestRoute { 404, "not found" };
    }

    std::string response = "HTTP/1.1 " + std::to_string (route.status) + " Test\r\nConnection: close\r\n";
    if (route.announceLength)
        response += "Content-Length: "
                    + std::to_string (route.announcedLength >= 0 ? route.announcedLength
                                                                 : static_cast<long long> (route.body.size()))
                    + "\r\n";
    response += route.extraHeaders + "\r\n";

    bool open = sendAll (ssl, response.data(), response.size());
    size_t sent = 0;
    // With a body of 10 bytes, stallAfterBytes 6 and trickleBytes 4, the loop sends 4, then 2, and
    // stops. A stall at 0 sends the headers only.
    const size_t limit = route.stallAfterBytes >= 0 ? static_cast<size_t> (route.stallAfterBytes) : route.body.size();
    while (open && sent < juce::jmin (limit, route.body.size()) && ! stopping)
    {
        size_t piece = juce::jmin (limit, route.body.size()) - sent;
        if (route.trickleBytes > 0)
            piece = juce::jmin (piece, static_cast<size_t> (route.trickleBytes));
        open = sendAll (ssl, route.body.data() + sent, piece);
        sent += piece;
        if (route.trickleBytes > 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (route.trickleIntervalMs));
    }

    // Keeps the connection open and quiet until the server stops, so the client meets a stall and
    // not an end of stream.
    if (route.stallAfterBytes >= 0)
        while (! stopping)
            std::this_thread::sleep_for (std::chrono::milliseconds (20));

    finish();
}
//==============================================================================
SilentPeer::SilentPeer()
{
    listener = listenOnLoopback (port);

    // Accepted sockets are kept open and never read or written until the end.
    acceptor = std::thread ([this]
                            {
                                while (! stopping)
                                {
                                    pollfd p { listener, POLLIN, 0 };
                                    if (::poll (&p, 1, 50) <= 0)
                                        continue;
                                    const int socket = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);
                                    if (socket < 0)
                                        continue;
                                    // Only this thread touches held until the destructor has
                                    // joined it, so it needs no lock; accepted is atomic because
                                    // tests read it while the thread runs.
                                    held.push_back (socket);
                                    ++accepted;
                                }
                            });
}

SilentPeer::~SilentPeer()
{
    // The join must come before the closing loop, or the thread could still be adding sockets to
    // held.
    stopping = true;
    acceptor.join();
    for (int socket : held)
        ::close (socket);
    ::close (listener);
}
} // namespace kvane::test
