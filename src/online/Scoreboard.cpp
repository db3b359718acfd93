/*
 * Talks to the score service: downloads a table by GET, or submits one score as an encrypted JSON
 * record in a POST. The request calls claim inFlight, set a status text and start a static worker
 * through std::async. The worker touches no member and hands back a job struct through its future.
 * poll() takes that struct, turns it into rows, lastSubmitJob and statusText under stateMutex, and
 * only then releases inFlight for the next request.
 */
#include "online/Scoreboard.h"

#include "online/ScoreSecrets.h"
#include "online/ScoreWire.h"

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <chrono>

using ScoreWire::b64Encode;
using ScoreWire::httpRequest;
using ScoreWire::jsonEscape;
using ScoreWire::serviceText;

namespace {

constexpr size_t kMaxAchievements = 50;
constexpr size_t kMaxAchievementBytes = 64;
constexpr size_t kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;

std::string scoresUrl() {
    return ScoreSecrets::apiBaseUrl() + "/api/v1/games/" + ScoreSecrets::gameSlug() + "/scores";
}

// Maps the limit to one of three fixed texts, so 3 gives "3", 100 gives "100" and anything else,
// such as 50 or -1, gives "10".
const char* limitText(int limit) {
    if (limit == 3)
        return "3";
    if (limit == 100)
        return "100";
    return "10";
}

std::string scoreRecord(int score, const std::string& name, const std::string& gamemode,
                        const std::vector<std::string>& achievements) {
    std::string record = "{\"score\":" + std::to_string(score) + ",\"name\":\"" + jsonEscape(name) +
                         "\",\"gamemode\":\"" + jsonEscape(gamemode) + "\",\"achievements\":[";
    // Entries past the fiftieth are dropped without notice: a list of 60 sends its first 50, an
    // empty list sends [].
    const size_t kept = std::min(achievements.size(), kMaxAchievements);
    for (size_t i = 0; i < kept; ++i) {
        if (i > 0)
            record += ",";
        // Cut before escaping, so the cut cannot fall inside an escape sequence. The 64 bytes
        // therefore count the raw text, and the escaped form may be longer.
        record += "\"" + jsonEscape(achievements[i].substr(0, kMaxAchievementBytes)) + "\"";
    }
    record += "]}";
    return record;
}

// AES-256-GCM over the whole record without additional data. On success
// sealed holds the ciphertext followed by the 16-byte tag.
[[nodiscard]] bool seal(const std::string& record, const std::vector<unsigned char>& key,
                        const unsigned char* nonce, EVP_CIPHER_CTX* ctx, std::vector<unsigned char>& sealed) {
    // GCM ciphertext is as long as its plaintext, so a 100-byte record gives 116 bytes, with the
    // tag starting at offset 100.
    sealed.assign(record.size() + kTagBytes, 0);
    int len = 0;
    int finalLen = 0;
    // The cipher is chosen first without key or nonce, because the nonce length can only be set on
    // a context that has its cipher, and must be set before the nonce is read.
    if (EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1)
        return false;
    if (EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1)
        return false;
    if (EVP_EncryptInit_ex(ctx, nullptr, nullptr, key.data(), nonce) != 1)
        return false;
    if (EVP_EncryptUpdate(ctx, sealed.data(), &len, reinterpret_cast<const unsigned char*>(record.data()),
                          static_cast<int>(record.size())) != 1)
        return false;
    // Adds no bytes in GCM mode but completes the tag, so it has to run before the tag is fetched.
    if (EVP_EncryptFinal_ex(ctx, sealed.data() + len, &finalLen) != 1)
        return false;
    return EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes, sealed.data() + record.size()) == 1;
}

// The valid() test comes first because waiting on a future without a result, such as one already
// collected by get(), is undefined. The zero wait only asks for the state.
template <typename T> bool isReady(const std::future<T>& f) {
    return f.valid() && f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

} // namespace

// workers

Scoreboard::FetchJob Scoreboard::doFetch(std::string gamemode, int limit) {
    FetchJob job;
    job.gamemode = gamemode;
    job.limit = limit;
    const std::string url = scoresUrl() + "?gamemode=" + gamemode + "&limit=" + limitText(limit);
    const ScoreWire::HttpResult http = httpRequest(url, nullptr);
    if (!http.ok) {
        job.error = "Network: " + http.error;
        return job;
    }
    if (http.status != 200) {
        // Fallback text, for example "Server error (503)". The answer's "message" replaces it if
        // present, otherwise its "error" does.
        job.error = "Server error (" + std::to_string(http.status) + ")";
        const std::string message = serviceText(http.body, "message");
        const std::string error = serviceText(http.body, "error");
        if (!message.empty())
            job.error = message;
        else if (!error.empty())
            job.error = error;
        return job;
    }
    job.ok = true;
    job.entries = ScoreWire::readScoreRows(http.body);
    return job;
}

// Builds, seals and posts the record. Each early return leaves delivered false with a message set,
// which poll() shows as the status.
Scoreboard::SubmitJob Scoreboard::doSubmit(int score, std::string name, std::string gamemode,
                                           std::vector<std::string> achievements) {
    SubmitJob job;
    const std::string record = scoreRecord(score, name, gamemode, achievements);

    const std::vector<unsigned char> key = ScoreSecrets::gameKey();
    // The cipher reads 32 bytes from the key pointer without knowing the vector's size, so a
    // shorter key would be read past its end.
    if (key.size() != kKeyBytes) {
        job.message = "bad key";
        return job;
    }
    unsigned char nonce[kNonceBytes];
    // Drawn anew for every submission: GCM loses its protection when a nonce repeats under the
    // same key.
    if (RAND_bytes(nonce, kNonceBytes) != 1) {
        job.message = "rng failed";
        return job;
    }
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx) {
        job.message = "cipher ctx";
        return job;
    }
    std::vector<unsigned char> sealed;
    const bool sealedOk = seal(record, key, nonce, ctx, sealed);
    // Freed before the result is looked at, so success and failure both release it.
    EVP_CIPHER_CTX_free(ctx);
    if (!sealedOk) {
        job.message = "encrypt failed";
        return job;
    }

    // The nonce travels unencrypted beside the ciphertext because decryption needs it; it need not
    // be secret.
    const std::string envelope = "{\"iv\":\"" + b64Encode(nonce, kNonceBytes) + "\",\"ciphertext\":\"" +
                                 b64Encode(sealed.data(), sealed.size()) + "\"}";
    const ScoreWire::HttpResult http = httpRequest(scoresUrl(), &envelope);
    job.httpStatus = static_cast<int>(http.status);
    if (!http.ok) {
        job.message = "Network: " + http.error;
        return job;
    }
    job.delivered = true;
    ScoreWire::readSubmitAnswer(http.status, http.body, job);
    return job;
}

// front end

Scoreboard::Scoreboard() {
    curl_global_init(CURL_GLOBAL_ALL);
    statusText = "Ready";
}

Scoreboard::~Scoreboard() {
    // Waited for here because the futures, as members, are destroyed only after this body, when
    // libcurl would already be shut down under a running worker.
    if (fetchPending && fetchFuture.valid())
        fetchFuture.wait();
    if (submitPending && submitFuture.valid())
        submitFuture.wait();
    curl_global_cleanup();
}

void Scoreboard::requestFetch(const std::string& gamemode, int limit) {
    // exchange tests and claims the flag in one step. A dropped request leaves the status text as
    // it was.
    if (inFlight.exchange(true))
        return;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        statusText = "Downloading scores...";
    }
    fetchPending = true;
    try {
        // launch::async matters: a deferred task would never report ready, so poll() would never
        // collect it. The arguments are copied, so the caller's strings may go away.
        fetchFuture = std::async(std::launch::async, &Scoreboard::doFetch, gamemode, limit);
    } catch (...) {
        // No worker thread: end as a failed download at once.
        fetchPending = false;
        {
            std::lock_guard<std::mutex> lock(stateMutex);
            statusText = "Download failed.";
        }
        inFlight.store(false);
    }
}

void Scoreboard::requestSubmit(int score, const std::string& name, const std::string& gamemode,
                               const std::vector<std::string>& achievements) {
    if (inFlight.exchange(true))
        return;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        statusText = "Submitting score...";
    }
    submitPending = true;
    try {
        submitFuture =
            std::async(std::launch::async, &Scoreboard::doSubmit, score, name, gamemode, achievements);
    } catch (...) {
        // No worker thread: end as a failed, undelivered submission at once.
        submitPending = false;
        {
            std::lock_guard<std::mutex> lock(stateMutex);
            // Cleared so that lastSubmit() does not go on showing an earlier submission's result.
            lastSubmitJob = SubmitJob{};
            statusText = "Submit failed.";
        }
        inFlight.store(false);
    }
}

void Scoreboard::poll() {
    if (fetchPending && isReady(fetchFuture)) {
        FetchJob job;
        try {
            // get() rethrows whatever ended the worker and empties the future, so it is called
            // once per request.
            job = fetchFuture.get();
        } catch (...) {
            // A worker that ended with an exception is a failed download.
            job = FetchJob{};
        }
        fetchPending = false;
        {
            std::lock_guard<std::mutex> lock(stateMutex);
            if (job.ok) {
                // Replaced only on success; after a failed download the previous table stays
                // available.
                rows = std::move(job.entries);
                statusText = rows.empty() ? "No scores yet." : "";
            } else {
                statusText = job.error.empty() ? "Download failed." : job.error;
            }
        }
        // Released last, once the results are in place, so whoever sees the flag false finds them
        // complete.
        inFlight.store(false);
    }
    if (submitPending && isReady(submitFuture)) {
        SubmitJob job;
        try {
            job = submitFuture.get();
        } catch (...) {
            // A worker that ended with an exception is an undelivered submission.
            job = SubmitJob{};
        }
        submitPending = false;
        {
            std::lock_guard<std::mutex> lock(stateMutex);
            lastSubmitJob = job;
            // The first match wins, and delivered is tested first because the other flags mean
            // nothing without an answer. An accepted score with rank 7 reads "Accepted! Rank #7".
            if (!job.delivered)
                statusText = job.message.empty() ? "Submit failed." : job.message;
            else if (job.nameRejected)
                statusText = job.message;
            else if (job.accepted)
                statusText = "Accepted! Rank #" + std::to_string(job.rank);
            else if (job.notRanked)
                statusText = job.message.empty() ? "Score did not crack the top 100." : job.message;
            else
                statusText = job.message.empty() ? "Server rejected score." : job.message;
        }
        inFlight.store(false);
    }
}

const std::string& Scoreboard::status() const {
    // The lock ends on return, so the caller reads through the reference without it. That works on
    // the thread that calls poll() and the request methods, since only they write this state.
    std::lock_guard<std::mutex> lock(stateMutex);
    return statusText;
}

const std::vector<ScoreEntry>& Scoreboard::entries() const {
    std::lock_guard<std::mutex> lock(stateMutex);
    return rows;
}

const Scoreboard::SubmitJob& Scoreboard::lastSubmit() const {
    std::lock_guard<std::mutex> lock(stateMutex);
    return lastSubmitJob;
}

std::string Scoreboard::gamemodeForSession(bool virusMode) {
    return virusMode ? "virus" : "standard";
}
