#pragma once

#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <vector>

// One row of a downloaded score table.
struct ScoreEntry {
    int rank = 0;     // place in the table
    int id = 0;       // the service's id of the entry
    std::string name; // pilot name
    int score = 0;
    std::string gamemode;                  // "standard" or "virus"
    std::vector<std::string> achievements; // never filled by a download
    std::string createdAt;                 // the row's "created_at", as text
};

// Client of the online score service. A download or a submission runs on a
// worker thread of its own and the request call returns at once; poll(),
// called once per frame on the frame thread, collects a finished result
// without waiting. At most one request is in flight: one asked for while
// another runs is dropped. Destruction waits for a running request (at most
// one request time-out) before libcurl is shut down.
class Scoreboard {
public:
    // The result of one submission.
    struct SubmitJob {
        bool delivered = false;    // an answer came, whatever its status
        bool accepted = false;     // 201: the score entered the table
        bool nameRejected = false; // 400 refusing the pilot name
        bool notRanked = false;    // 200: received but not in the top 100
        int httpStatus = 0;        // 0 without an answer
        int rank = 0;              // place given by a 201 answer
        int id = 0;                // entry id given by a 201 answer
        std::string message;       // text for this outcome
    };

    // The result of one download.
    struct FetchJob {
        std::string gamemode;            // the gamemode asked for
        int limit = 10;                  // the table length asked for
        bool ok = false;                 // a 200 answer came; entries is the table
        std::string error;               // why ok is false
        std::vector<ScoreEntry> entries; // at most 100 rows
    };

    Scoreboard();
    ~Scoreboard();
    Scoreboard(const Scoreboard&) = delete;
    Scoreboard& operator=(const Scoreboard&) = delete;

    // requests (frame thread; each returns at once)
    void requestFetch(const std::string& gamemode, int limit);
    void requestSubmit(int score, const std::string& name, const std::string& gamemode,
                       const std::vector<std::string>& achievements);
    // Collects a finished request; never blocks.
    void poll();

    // results: each takes the mutex for an instant; a reference stays valid
    // until the next poll or request call
    const std::string& status() const;
    const std::vector<ScoreEntry>& entries() const;
    const SubmitJob& lastSubmit() const;

    // "virus" for a Virus Mode run, else "standard".
    static std::string gamemodeForSession(bool virusMode);

    // workers: one blocking exchange each (up to the 20 s request time-out),
    // never on the frame thread
    [[nodiscard]] static FetchJob doFetch(std::string gamemode, int limit);
    [[nodiscard]] static SubmitJob doSubmit(int score, std::string name, std::string gamemode,
                                            std::vector<std::string> achievements);

private:
    mutable std::mutex stateMutex; // guards statusText, rows and lastSubmitJob

public:
    // A request is running, or finished and not yet collected. Readable
    // without the mutex.
    std::atomic<bool> inFlight{false};

private:
    std::string statusText;
    std::vector<ScoreEntry> rows; // the last successful download
    SubmitJob lastSubmitJob;      // the last collected submission
    std::future<FetchJob> fetchFuture;
    std::future<SubmitJob> submitFuture;
    bool fetchPending = false;  // a download was started and not yet collected
    bool submitPending = false; // a submission was started and not yet collected
};
