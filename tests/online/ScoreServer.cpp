/*
 * Runs a local HTTP service that the online tests send real requests to. The ScoreServer
 * constructor binds a free port, starts the listener thread and writes the settings that lead the
 * client there. Library threads then run handle, which records the request, opens a POST body with
 * the test key and sends the next scripted answer. Tests and handlers share the script, the
 * request log, the gate and the answer count under one mutex, with one condition variable for
 * every wait. SilentListener and closedPort stand in for services that stay mute or are absent.
 */
#include "online/ScoreServer.h"

#include "support/TempHome.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>

// The extern declaration in the header gives this constant external linkage; without it, a const
// at namespace scope would be private to this file and the other tests would not link.
const char* const kTestKeyHex = "8f3a1c5e7b9d2f406182a3c4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718";

namespace {

// Reads two digits at a time, so "8f3a" gives 0x8f, 0x3a. An odd last digit is ignored, and
// std::stoi throws on a pair that does not start with a hex digit.
std::vector<unsigned char> hexBytes(const std::string& hex) {
    std::vector<unsigned char> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

bool b64Decode(const std::string& text, std::vector<unsigned char>& out) {
    if (text.size() % 4 != 0)
        return false;
    out.assign(text.size() / 4 * 3 + 1, 0);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0)
        return false;
    // EVP_DecodeBlock counts padding as decoded zero bytes, so one byte comes off for each closing
    // '='. "QUI=" decodes to 3 bytes, of which 2 are kept.
    size_t len = static_cast<size_t>(n);
    if (!text.empty() && text.back() == '=')
        --len;
    if (text.size() > 1 && text[text.size() - 2] == '=')
        --len;
    out.resize(len);
    return true;
}

// Binds without listening, so connections are refused until the caller calls listen. Port 0 lets
// the kernel pick a free port, which getsockname then reads back. The caller owns the returned
// descriptor; on failure the result is -1 and port is left unchanged.
int boundSocket(int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return -1;
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

} // namespace

void writeServiceSettings(const std::string& home, const std::string& url, const std::string& keyHex) {
    writeFile(home + "/.config/kwazzors-tumbly/score-service.cfg", "url=" + url + "\nkey=" + keyHex + "\n");
}

// Row 1 has id 101, name "P1" and score 9999, so scores fall as ranks rise. A count of 0 gives an
// empty scores array.
std::string rowsBody(int count) {
    std::string body = R"({"scores":[)";
    for (int i = 1; i <= count; ++i)
        body += (i > 1 ? "," : "") + std::string(R"({"rank":)") + std::to_string(i) + R"(,"id":)" +
                std::to_string(100 + i) + R"(,"name":"P)" + std::to_string(i) + R"(","score":)" +
                std::to_string(10000 - i) + R"(,"gamemode":"standard","created_at":"2026-12-0)" +
                std::to_string(i % 10) + "\"}";
    return body + "]}";
}

std::string SeenRequest::header(const std::string& name) const {
    // The map's own lookup is case-sensitive while HTTP header names are not, hence the linear
    // search. A missing header and an empty one both give "".
    for (const auto& [k, v] : headers)
        if (strcasecmp(k.c_str(), name.c_str()) == 0)
            return v;
    return {};
}

// Works in stages and returns at the first that fails, leaving the later fields at their defaults.
// So envelopeShape can be true while opened is false, for instance when the tag does not match.
void openEnvelope(const std::string& body, SeenRequest& seen) {
    // Byte for byte: {"iv":"B64","ciphertext":"B64"} and nothing else.
    const auto b64Run = [&](size_t& pos) {
        const size_t start = pos;
        while (pos < body.size() && (std::isalnum(static_cast<unsigned char>(body[pos])) ||
                                     body[pos] == '+' || body[pos] == '/' || body[pos] == '='))
            ++pos;
        return body.substr(start, pos - start);
    };
    const auto literal = [&](size_t& pos, const std::string& text) {
        if (body.compare(pos, text.size(), text) != 0)
            return false;
        pos += text.size();
        return true;
    };
    size_t pos = 0;
    if (!literal(pos, "{\"iv\":\""))
        return;
    seen.ivText = b64Run(pos);
    if (!literal(pos, "\",\"ciphertext\":\""))
        return;
    seen.ciphertextText = b64Run(pos);
    if (!literal(pos, "\"}") || pos != body.size())
        return;
    // The same envelope through a real JSON parser: two string members only.
    const nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    // With exceptions turned off, a parse error yields a discarded value, which is_object rejects
    // before the members are looked at.
    seen.envelopeShape = j.is_object() && j.size() == 2 && j.contains("iv") && j.at("iv").is_string() &&
                         j.contains("ciphertext") && j.at("ciphertext").is_string();
    if (!b64Decode(seen.ivText, seen.iv) || !b64Decode(seen.ciphertextText, seen.sealed))
        return;
    if (seen.iv.size() != 12 || seen.sealed.size() < 16)
        return;
    const std::vector<unsigned char> key = hexBytes(kTestKeyHex);
    // The last 16 bytes of sealed are the GCM tag: 56 sealed bytes hold 40 bytes of text.
    const size_t textLen = seen.sealed.size() - 16;
    std::vector<unsigned char> plain(textLen + 16);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    int fin = 0;
    // The order matters: the IV length is set before the key and IV, and the tag before the final
    // call, which is what verifies it. Until then the bytes in plain are unverified, so record is
    // filled only when the whole chain succeeds.
    bool ok =
        EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr) == 1 &&
        EVP_DecryptInit_ex(ctx, nullptr, nullptr, key.data(), seen.iv.data()) == 1 &&
        EVP_DecryptUpdate(ctx, plain.data(), &len, seen.sealed.data(), static_cast<int>(textLen)) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, seen.sealed.data() + textLen) == 1 &&
        EVP_DecryptFinal_ex(ctx, plain.data() + len, &fin) == 1;
    EVP_CIPHER_CTX_free(ctx);
    seen.opened = ok;
    if (ok)
        seen.record.assign(reinterpret_cast<const char*>(plain.data()), static_cast<size_t>(len + fin));
}

ScoreServer::ScoreServer(const std::string& home) {
    const auto handler = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); };
    server_.Get(".*", handler);
    server_.Post(".*", handler);
    // Binding happens before the thread starts, so the port is known here and can go into the URL.
    port_ = server_.bind_to_any_port("127.0.0.1");
    baseUrl_ = "http://127.0.0.1:" + std::to_string(port_);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() only reaches a server that is already running: wait for it, or
    // a test that sends nothing could leave the listener behind for good.
    for (int i = 0; i < 5000 && !server_.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    writeServiceSettings(home, baseUrl_, kTestKeyHex);
}

ScoreServer::~ScoreServer() {
    // A handler held at the gate would otherwise keep the join below waiting for up to 15 seconds.
    // The join itself must come before the members go away, since the thread uses server_.
    openGate();
    server_.stop();
    if (thread_.joinable())
        thread_.join();
}

void ScoreServer::script(ScriptedAnswer answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    script_.push_back(std::move(answer));
}

void ScoreServer::openGate() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The gate never closes again, so later gated answers go out without waiting.
    gateOpen_ = true;
    changed_.notify_all();
}

bool ScoreServer::waitForRequests(size_t n) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Counts all requests since the start, not since the last call, and gives false after 10
    // seconds. True means that the requests were recorded, not that they were answered.
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return seen_.size() >= n; });
}

std::vector<SeenRequest> ScoreServer::requests() const {
    // Returns a copy made under the lock, so a test can read it while handlers go on adding
    // requests.
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
}

int ScoreServer::seenCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(seen_.size());
}

int ScoreServer::answered() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return answered_;
}

void ScoreServer::handle(const httplib::Request& req, httplib::Response& res) {
    SeenRequest seen;
    seen.method = req.method;
    seen.target = req.target;
    seen.path = req.path;
    for (const auto& p : req.params)
        seen.params.insert(p);
    for (const auto& h : req.headers)
        seen.headers.insert(h);
    seen.body = req.body;
    if (req.method == "POST")
        openEnvelope(req.body, seen);

    ScriptedAnswer answer;
    answer.body = "{}";
    {
        // Recording the request and taking its answer under one lock pairs the nth request with
        // the nth scripted answer, even when requests overlap.
        std::unique_lock<std::mutex> lock(mutex_);
        seen_.push_back(std::move(seen));
        if (!script_.empty()) {
            answer = std::move(script_.front());
            script_.pop_front();
        }
        // Notifies before the gate wait, so waitForRequests can see a request whose answer is
        // still held. The wait releases the mutex, and after 15 seconds the answer goes out
        // anyway.
        changed_.notify_all();
        if (answer.gated)
            changed_.wait_for(lock, std::chrono::seconds(15), [&] { return gateOpen_; });
    }
    if (answer.delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(answer.delayMs));
    res.status = answer.status;
    for (const auto& [k, v] : answer.headers)
        res.set_header(k, v);
    res.set_content(answer.body, "application/json");
    std::lock_guard<std::mutex> lock(mutex_);
    // Counted before the library sends the response, so answered() can rise before the client has
    // read anything.
    ++answered_;
    changed_.notify_all();
}

SilentListener::SilentListener(bool closeAtOnce) {
    fd_ = boundSocket(port_);
    // Without closeAtOnce nobody calls accept: the kernel completes the connection in the backlog,
    // and the client waits for an answer that never comes.
    listen(fd_, 16);
    if (closeAtOnce) {
        acceptor_ = std::thread([fd = fd_] {
            for (;;) {
                const int c = accept(fd, nullptr, nullptr);
                if (c < 0)
                    return;
                // Read the request head first, so that closing sends a
                // plain end of stream and not a reset.
                std::string head;
                char buf[4096];
                while (head.find("\r\n\r\n") == std::string::npos) {
                    const ssize_t n = recv(c, buf, sizeof buf, 0);
                    if (n <= 0)
                        break;
                    head.append(buf, static_cast<size_t>(n));
                }
                close(c);
            }
        });
    }
}

SilentListener::~SilentListener() {
    // On Linux, shutdown makes the blocked accept fail, which ends the acceptor thread. The
    // descriptor is closed only after the join, so its number cannot be reused while the thread
    // still holds it.
    shutdown(fd_, SHUT_RDWR);
    if (acceptor_.joinable())
        acceptor_.join();
    close(fd_);
}

// Having the kernel choose a port and then releasing it gives a number that was free a moment ago.
int closedPort() {
    int port = 0;
    const int fd = boundSocket(port);
    close(fd);
    return port;
}
