/*
 * Keeps the unlocked minigames as a bit mask in memory and mirrors them to a text file with one id
 * per line. Lookups by type go through rowOf, which turns every non-portal type into null, so the
 * public functions can take any PowerType. Construction fills the mask from the file, unlock sets
 * a bit and has the whole file written again, and destruction waits for those writes.
 */
#include "services/Progress.h"

#include "services/DataFile.h"

#include <iterator>
#include <utility>

namespace {

struct PortalRow {
    PowerType type;
    const char* id;      // written to the file
    const char* olderId; // also accepted when reading; null when none
    const char* label;   // shown on screen
};

// Rows must stand in portalIndex order, because rowOf uses that index directly; a misplaced row
// would give one portal another's id and label.
const PortalRow kPortalRows[kPortalCount] = {
    {PowerType::PlatformLeap, "platform", nullptr, "Platform Leap"},
    {PowerType::SideShooter, "sideshoot", "rtype", "Side Shooter"},
    {PowerType::KartCup, "kart", nullptr, "Kart Cup"},
    {PowerType::PondOfLife, "evolve", nullptr, "Pond of Life"},
    {PowerType::MoonDrop, "moon", "luna", "Moon Drop"},
    {PowerType::CommandBase, "command", nullptr, "Command Base"},
    {PowerType::PyramidHop, "pyramid", "qhop", "Pyramid Hop"},
};

// The header's dash is the UTF-8 em dash.
const char kHeader[] = "# Kwazzors-tumbly \xE2\x80\x94 unlocked Virus minigames";
const char kFileUnderHome[] = "/.local/share/kwazzors-tumbly/unlocks.cfg";
const char kOlderFileUnderHome[] = "/.local/share/pebble-skirmish/unlocks.cfg";
const char kFileInWorkingDir[] = "kwazzors_tumbly_unlocks.cfg";

// Row of a portal type, null for every other type.
const PortalRow* rowOf(PowerType type) {
    if (!isPortal(type))
        return nullptr;
    const int index = portalIndex(type);
    return &kPortalRows[index];
}

// MoonDrop has index 4, so its bit is 1u << 4 = 16.
std::uint32_t bitOf(const PortalRow& row) {
    return 1u << portalIndex(row.type);
}

} // namespace

Progress::Progress() {
    load();
}

Progress::~Progress() {
    DataFile::finishSaves();
}

const std::vector<PowerType>& Progress::allPortals() {
    // Built once: the Minigames page walks this list for every row it draws.
    static const std::vector<PowerType> portals(std::begin(kPortals), std::end(kPortals));
    return portals;
}

const char* Progress::label(PowerType type) {
    const PortalRow* row = rowOf(type);
    return row ? row->label : "???";
}

const char* Progress::shortId(PowerType type) {
    const PortalRow* row = rowOf(type);
    return row ? row->id : "unknown";
}

bool Progress::matchesShortId(PowerType type, const std::string& text) {
    if (text == shortId(type))
        return true;
    // The null test on olderId must come first, since comparing a std::string with a null pointer
    // is undefined.
    const PortalRow* row = rowOf(type);
    return row && row->olderId && text == row->olderId;
}

std::string Progress::savePath() {
    const std::string home = DataFile::home();
    if (!home.empty())
        return home + kFileUnderHome;
    return kFileInWorkingDir;
}

bool Progress::unlocked(PowerType type) const {
    const PortalRow* row = rowOf(type);
    return row && (unlockedBits & bitOf(*row)) != 0;
}

int Progress::unlockedCount() const {
    int count = 0;
    for (const PortalRow& row : kPortalRows)
        if (unlockedBits & bitOf(row))
            ++count;
    return count;
}

bool Progress::unlock(PowerType type) {
    const PortalRow* row = rowOf(type);
    if (!row || (unlockedBits & bitOf(*row)) != 0)
        return false;
    unlockedBits |= bitOf(*row);
    save();
    return true;
}

void Progress::load() {
    unlockedBits = 0;
    // An unknown id sets nothing, and a repeated one sets the same bit again. A line "rtype" sets
    // bit 1, which the next save writes back as "sideshoot".
    const auto readLine = [&](const std::string& line) {
        if (line.empty() || line[0] == '#')
            return;
        for (const PortalRow& row : kPortalRows)
            if (matchesShortId(row.type, line))
                unlockedBits |= bitOf(row);
    };
    // A file that opens but lists no ids still ends the load, so older unlocks are never merged
    // into it.
    if (DataFile::forEachLine(savePath(), readLine))
        return;
    const std::string home = DataFile::home();
    // Unlocks found here stay in memory until the next successful unlock saves them under the
    // current path.
    if (!home.empty())
        (void)DataFile::forEachLine(home + kOlderFileUnderHome, readLine);
}

// With mask 5 (bits 0 and 2) the lines after the header are "platform" and "kart".
void Progress::save() const {
    std::string bytes = kHeader;
    bytes += '\n';
    for (const PortalRow& row : kPortalRows) {
        if (unlockedBits & bitOf(row)) {
            bytes += row.id;
            bytes += '\n';
        }
    }
    // A file that cannot be written stays as it was; the unlock holds in memory.
    DataFile::saveLater(savePath(), std::move(bytes));
}
