#pragma once

// A real score service for the online tests: a cpp-httplib server on
// 127.0.0.1 at a free port that records every request, opens submission
// envelopes with the test key, and answers from a per-test script. Building
// one also writes the client's settings file into the given home folder.

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The 32-byte key shared by the client and the test service, as hex.
extern const char* const kTestKeyHex;

// The path the client downloads tables from and submits scores to.
inline const std::string kScoresPath = "/api/v1/games/kwazzors-tumbly/scores";

// Writes $home/.config/kwazzors-tumbly/score-service.cfg.
void writeServiceSettings(const std::string& home, const std::string& url, const std::string& keyHex);

// The body of a table download with `count` rows: rank i, id 100 + i, name
// "Pi", score 10000 - i.
std::string rowsBody(int count);

// One scripted answer.
struct ScriptedAnswer {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    int delayMs = 0;    // sleep before answering
    bool gated = false; // hold the answer until ScoreServer::openGate
};

// What the service saw of one request.
struct SeenRequest {
    std::string method;
    std::string target; // path and query exactly as sent
    std::string path;
    std::multimap<std::string, std::string> params;
    std::multimap<std::string, std::string> headers;
    std::string body;
    // submissions only
    bool envelopeShape = false; // exactly {"iv":"...","ciphertext":"..."}
    std::string ivText;
    std::string ciphertextText;
    std::vector<unsigned char> iv;
    std::vector<unsigned char> sealed; // ciphertext and tag
    bool opened = false;               // the tag checked out with the test key
    std::string record;                // the decrypted record

    std::string header(const std::string& name) const;
};

class ScoreServer {
public:
    // Starts the service and points the client at it through home.
    explicit ScoreServer(const std::string& home);
    ~ScoreServer();
    ScoreServer(const ScoreServer&) = delete;
    ScoreServer& operator=(const ScoreServer&) = delete;

    // Queues the answer for the next request (when none is queued: 200 "{}").
    void script(ScriptedAnswer answer);
    void openGate();
    // Blocks until n requests have come in (at most a few seconds).
    bool waitForRequests(size_t n);

    std::vector<SeenRequest> requests() const;
    int seenCount() const; // requests come in so far
    int answered() const;  // answers handed back to the server so far
    const std::string& baseUrl() const { return baseUrl_; }
    int port() const { return port_; }

private:
    void handle(const httplib::Request& req, httplib::Response& res);

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::string baseUrl_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<ScriptedAnswer> script_;
    std::vector<SeenRequest> seen_;
    bool gateOpen_ = false;
    int answered_ = 0;
};

// Opens an envelope; fills the submission fields of seen.
void openEnvelope(const std::string& body, SeenRequest& seen);

// A TCP port on 127.0.0.1 where a listening socket takes connections into
// its backlog and never answers (or, with closeAtOnce, accepts each
// connection, reads the request head and closes it without a word).
class SilentListener {
public:
    explicit SilentListener(bool closeAtOnce = false);
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    int port() const { return port_; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
    std::thread acceptor_;
};

// A port on 127.0.0.1 where nothing listens.
int closedPort();
