#include "online/ScoreName.h"
#include "online/Scoreboard.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A score service that takes the connection into its backlog and never
// answers, so a request stays in flight for as long as the benchmark runs.
// Closing it resets the connection, which ends the request at once.
struct MuteService {
    int fd = -1;
    std::string home;
    std::string oldHome;

    MuteService() {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        listen(fd, 4);

        std::string tmpl = (fs::temp_directory_path() / "kt-bench-XXXXXX").string();
        home = mkdtemp(tmpl.data()) ? tmpl : "";
        if (const char* h = std::getenv("HOME"))
            oldHome = h;
        setenv("HOME", home.c_str(), 1);
        fs::create_directories(home + "/.config/kwazzors-tumbly");
        std::ofstream(home + "/.config/kwazzors-tumbly/score-service.cfg")
            << "url=http://127.0.0.1:" << ntohs(addr.sin_port) << "\n"
            << "key=00000000000000000000000000000000000000000000000000000000000000ff\n";
    }
    ~MuteService() {
        close(fd);
        setenv("HOME", oldHome.c_str(), 1);
        std::error_code ec;
        fs::remove_all(home, ec);
    }
};

} // namespace

static void BM_ScoreboardPollIdle(benchmark::State& state) {
    Scoreboard board;
    for (auto _ : state) {
        board.poll();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScoreboardPollIdle);

static void BM_ScoreboardPollInFlight(benchmark::State& state) {
    MuteService service;
    Scoreboard board;
    board.requestFetch("standard", 10);
    for (auto _ : state) {
        board.poll();
        benchmark::ClobberMemory();
    }
    if (!board.inFlight.load())
        state.SkipWithError("the request ended during the run");
    close(service.fd); // ends the request so that the board's destructor returns at once
    service.fd = -1;
}
BENCHMARK(BM_ScoreboardPollInFlight);

static void BM_ScoreNameValidate32(benchmark::State& state) {
    const std::string typed = "Quentin Marlowe Ashby Thornfield"; // 32 characters
    if (!ScoreName::validate(typed).ok)
        state.SkipWithError("the name was refused");
    for (auto _ : state)
        benchmark::DoNotOptimize(ScoreName::validate(typed));
}
BENCHMARK(BM_ScoreNameValidate32);
