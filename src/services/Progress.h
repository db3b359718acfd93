#pragma once

#include "actors/PowerType.h"

#include <cstdint>
#include <string>
#include <vector>

// Which of the seven Virus minigames the player has unlocked by entering
// their portals, kept in unlocks.cfg in the user's data folder, together with
// the minigames' display labels and file ids. Minigames are the portal values
// PlatformLeap (11) to PyramidHop (17) of PowerType; bit (t - 11) belongs to
// portal t, and bit order, file order and menu order are the same. Bits are
// only ever set while the game runs. Nothing here reports a failure or
// throws: a file that cannot be read leaves everything locked, one that cannot
// be written leaves the old file as it was while the unlock holds in memory.
class Progress {
public:
    std::uint32_t unlockedBits = 0; // bit (t - 11) set: portal t unlocked; bits 0 to 6 only

    // Clears the bits, then reads the file.
    Progress();
    // Waits for the saves still being written, so that none outlives the
    // object (nor the folder a test made for it).
    ~Progress();
    Progress(const Progress&) = default;
    Progress& operator=(const Progress&) = default;

    // The seven portal types 11 to 17 in menu order.
    static const std::vector<PowerType>& allPortals();
    // Display label ("Platform Leap" ... "Pyramid Hop"); "???" for other types.
    static const char* label(PowerType type);
    // File id ("platform" ... "pyramid"); "unknown" for other types.
    static const char* shortId(PowerType type);
    // True when `text` equals the type's file id exactly (for a type outside
    // 11 to 17: "unknown"), or the older id that type is also read under
    // ("rtype", "luna", "qhop").
    [[nodiscard]] static bool matchesShortId(PowerType type, const std::string& text);

    // HOME followed by "/.local/share/kwazzors-tumbly/unlocks.cfg", or
    // "kwazzors_tumbly_unlocks.cfg" in the working directory when HOME is
    // unset or empty.
    static std::string savePath();

    // The type's bit; false for types outside 11 to 17.
    [[nodiscard]] bool unlocked(PowerType type) const;
    // Number of set bits among bits 0 to 6 (0 to 7).
    int unlockedCount() const;

    // Sets the type's bit. True when it was clear before; the file is then
    // saved (whether the write succeeds is not told). False, with
    // nothing written, for a type already unlocked or outside 11 to 17.
    [[nodiscard]] bool unlock(PowerType type);

    // Clears the bits and reads the file; when it does not open and HOME is
    // set, the unlocks.cfg of the older "pebble-skirmish" data folder is read
    // instead. That older file is never written.
    void load();
    // Hands the file (header, then one id per unlocked minigame in portal
    // order) to the save worker (DataFile::saveLater), which makes its
    // folders and replaces it whole; the frame thread never waits for the
    // disk.
    void save() const;
};
