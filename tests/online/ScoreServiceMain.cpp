// The loopback score service as a program of its own, for the end-to-end run
// of the real game binary: it points the score client under $HOME at itself,
// answers the n-th request with a table of the n-th row count given, writes
// one line per request ("GET /api/...?gamemode=standard&limit=3") to the log
// file as it comes in, and stops on SIGTERM or SIGINT (the log then holds
// every request it saw), or by itself after 300 s.
//   kt_score_service LOG_FILE ROWS...
#include "online/ScoreServer.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

volatile std::sig_atomic_t stop_ = 0;

void requestStop(int) {
    stop_ = 1;
}

} // namespace

int main(int argc, char** argv) {
    const char* home = std::getenv("HOME");
    if (argc < 2 || home == nullptr || home[0] == '\0') {
        std::fprintf(stderr, "usage: HOME=DIR kt_score_service LOG_FILE ROWS...\n");
        return 2;
    }
    std::signal(SIGTERM, requestStop);
    std::signal(SIGINT, requestStop);

    ScoreServer server(home);
    for (int i = 2; i < argc; ++i) {
        server.script({200, rowsBody(std::atoi(argv[i])), {}, 0, false});
    }
    std::ofstream log(argv[1], std::ios::trunc);
    log << "ready " << server.port() << std::endl;

    std::size_t logged = 0;
    const auto logNew = [&] {
        const std::vector<SeenRequest> seen = server.requests();
        for (; logged < seen.size(); ++logged) {
            log << seen[logged].method << ' ' << seen[logged].target << std::endl;
        }
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    while (stop_ == 0 && std::chrono::steady_clock::now() < deadline) {
        logNew();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Once stopped the log is whole: a request that came in since the last
    // look is written too.
    logNew();
    return 0;
}
