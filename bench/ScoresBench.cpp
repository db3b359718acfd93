// One frame of the score pages beside one of the root menu, in the same run:
// the Scoreboard page with its TOP 100 view open on 11 rows, and the
// NameEntry page with a name typed. Game::update and the drawing into the
// 640x360 playfield are timed apart; glFinish makes the drawing's figure
// include the rasteriser's work. Input comes through the device seam, so
// update is timed without the X server's key-map round trips. Each page's
// figure carries the number of VectorFont::draw calls of one frame. Needs an
// X display (run the benchmarks under xvfb-run) and reaches the score
// service on loopback only.
#include "game/GameProbe.h"
#include "online/ScoreServer.h"
#include "services/PadInput.h"
#include "services/VectorFont.h"
#include "support/TempHome.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/OpenGL.hpp>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

enum class Page { Root, Scoreboard, NameEntry };

const float kFrame = 1.f / 60.f;

// A game on one page, with a score service of its own behind it.
class Scene {
public:
    explicit Scene(Page page) {
        Pad::setDeviceState(&pad_);
        Pad::resetForTest();
        game_ = std::make_unique<Game>();
        GameProbe probe(*game_);
        probe.finishIntro();
        game_->update(kFrame);
        if (page == Page::Scoreboard) {
            server_.script({200, rowsBody(11), {}, 0, false});
            server_.script({200, rowsBody(11), {}, 0, false});
            probe.menuCursor() = 3;
            frame({keyEvent(sf::Keyboard::Enter)}); // the Scoreboard page
            frame({keyEvent(sf::Keyboard::Enter)}); // Standard TOP 3
            settle();
            pad_.keys[sf::Keyboard::Left] = true; // wraps to TOP 100
            frame();
            pad_.keys[sf::Keyboard::Left] = false;
            settle();
            ok_ = probe.scoresLimitIndex() == 2 && probe.scoreboard().entries().size() == 11;
        } else if (page == Page::NameEntry) {
            probe.enterGameOver(true);
            probe.score() = 48210;
            frame({keyEvent(sf::Keyboard::Enter)});
            std::vector<sf::Event> typing;
            for (const char c : std::string("Ann Lee")) {
                typing.push_back(textEvent(static_cast<unsigned char>(c)));
            }
            frame(typing);
            ok_ = probe.menuPage() == MenuPage::NameEntry && probe.nameInput() == "Ann Lee";
        } else {
            ok_ = probe.menuPage() == MenuPage::Root;
        }
        ok_ = ok_ && texture_.create(640, 360);
    }
    ~Scene() {
        game_.reset();
        Pad::setDeviceState(nullptr);
        Pad::resetForTest();
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    bool ok() const { return ok_; }
    void update() { game_->update(kFrame); }
    void draw() {
        game_->draw(texture_);
        texture_.display();
        glFinish();
    }
    // VectorFont::draw calls of one frame's drawing.
    int fontDraws() {
        std::vector<VectorFont::DrawRecord> records;
        VectorFont::setRecorder(&records);
        game_->draw(texture_);
        VectorFont::setRecorder(nullptr);
        return static_cast<int>(records.size());
    }

private:
    void frame(const std::vector<sf::Event>& events = {}) { runFrame(*game_, events); }
    void settle() {
        GameProbe probe(*game_);
        for (int i = 0; i < 5000 && probe.scoreboard().inFlight; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            frame();
        }
    }

    TempHome home_;
    ScoreServer server_{home_.path()};
    PadDeviceState pad_;
    std::unique_ptr<Game> game_;
    sf::RenderTexture texture_;
    bool ok_ = false;
};

void updateFrames(benchmark::State& state, Page page) {
    Scene scene(page);
    if (!scene.ok()) {
        state.SkipWithError("the page could not be set up");
        return;
    }
    for (auto _ : state) {
        scene.update();
    }
}

void drawFrames(benchmark::State& state, Page page) {
    Scene scene(page);
    if (!scene.ok()) {
        state.SkipWithError("the page could not be set up");
        return;
    }
    state.counters["font_draws"] = scene.fontDraws();
    for (auto _ : state) {
        scene.draw();
    }
}

} // namespace

static void BM_RootMenuUpdate(benchmark::State& state) {
    updateFrames(state, Page::Root);
}
static void BM_ScoreboardTop100Update(benchmark::State& state) {
    updateFrames(state, Page::Scoreboard);
}
static void BM_NameEntryUpdate(benchmark::State& state) {
    updateFrames(state, Page::NameEntry);
}
static void BM_RootMenuDraw(benchmark::State& state) {
    drawFrames(state, Page::Root);
}
static void BM_ScoreboardTop100Draw(benchmark::State& state) {
    drawFrames(state, Page::Scoreboard);
}
static void BM_NameEntryDraw(benchmark::State& state) {
    drawFrames(state, Page::NameEntry);
}
BENCHMARK(BM_RootMenuUpdate)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ScoreboardTop100Update)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_NameEntryUpdate)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RootMenuDraw)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ScoreboardTop100Draw)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_NameEntryDraw)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
