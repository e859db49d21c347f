#pragma once

// A small HTTPS server on 127.0.0.1 for the update tests. Its certificate is
// generated when the server starts and is trusted only while a
// ScopedTestTrust names it: the program's own HTTPS path (JUCE's web stream
// over libcurl, with peer and host verification on) is what gets exercised.

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kvane::test
{
struct TestRoute
{
    int status = 200;
    std::string body;
    bool announceLength = true;
    long long announcedLength = -1;  // -1: the body's own size
    std::string extraHeaders;        // "Name: value\r\n" lines
    long long stallAfterBytes = -1;  // stop sending (without closing) after this many body bytes
    int trickleBytes = 0;            // when > 0, send the body in pieces of this size ...
    int trickleIntervalMs = 0;       // ... this far apart
};

class TestHttpsServer
{
public:
    TestHttpsServer();
    ~TestHttpsServer();

    juce::String baseUrl() const { return "https://127.0.0.1:" + juce::String (port); }
    juce::File certificateFile() const { return certificate; }

    void setRoute (const std::string& path, TestRoute route);
    int requestsFor (const std::string& path) const;
    std::string lastRequestHead() const;

private:
    void acceptLoop();
    void serve (int socket);

    struct Tls;
    std::unique_ptr<Tls> tls;
    juce::File certificate;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping { false };
    std::thread acceptor;
    mutable std::mutex lock;
    std::vector<std::thread> connections;
    std::map<std::string, TestRoute> routes;
    std::map<std::string, int> counts;
    std::string lastHead;
};

// A peer on 127.0.0.1 that accepts TCP connections and never sends a byte,
// as a firewall that swallows the TLS handshake does.
class SilentPeer
{
public:
    SilentPeer();
    ~SilentPeer();

    juce::String baseUrl() const { return "https://127.0.0.1:" + juce::String (port); }
    int connectionsAccepted() const { return accepted.load(); }

private:
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping { false };
    std::atomic<int> accepted { 0 };
    std::vector<int> held;
    std::thread acceptor;
};

// While alive, HTTPS requests of this process also trust the given
// certificate (and nothing else changes: verification stays on).
class ScopedTestTrust
{
public:
    explicit ScopedTestTrust (const juce::File& certificate);
    ~ScopedTestTrust();
};
} // namespace kvane::test
