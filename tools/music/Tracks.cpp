/*
 * Turns a track name into finished 16-bit stereo music. The name selects a style function and a
 * variant from a table; the resulting style supplies tempo, scale, chords, patches and drum
 * grooves. Two eight-bar tunes are composed, sections are laid out, and notes and drum hits are
 * collected as events timed in beats. Those events are converted to seconds, rendered part by part
 * into a scratch mix, balanced by loudness, mastered and trimmed. Composition draws from one
 * seeded generator, so adding, removing or reordering a draw changes the music that follows it.
 * The section layout uses no random numbers, which lets a track's length be found without
 * composing it.
 */
#include "Tracks.h"

#include "Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace music {

namespace {

using Scale = std::array<int, 7>;

constexpr Scale kMajor{0, 2, 4, 5, 7, 9, 11};
constexpr Scale kMinor{0, 2, 3, 5, 7, 8, 10};
constexpr Scale kMixolydian{0, 2, 4, 5, 7, 9, 10};
constexpr Scale kPhrygian{0, 1, 3, 5, 7, 8, 10};
constexpr Scale kLydian{0, 2, 4, 6, 7, 9, 11};
constexpr Scale kHarmonicMinor{0, 2, 3, 5, 7, 8, 11};

constexpr int kStepsPerBar = 16;                // sixteenth notes in a 4/4 bar
// Added to the length by arrange, trackSeconds and renderTrack alike, so the wanted length, the
// reported length and the rendered length agree.
constexpr double kTailSeconds = 3.0;            // room for the last chord and the reverb to ring out
// This comes to 32.767, so a sample counts as sounding from a magnitude of 33 upwards.
constexpr double kDecayLevel = 32767.0 * 0.001; // -60 dBFS in sample units
// A part is scaled to this times its level: a level of 0.8 brings the part to an active RMS of
// 0.08.
constexpr float kPartRms = 0.1f;                // loudness of a part at level 1 before the master stage

// One drum line of a groove: 16 steps, 'x' full, 'o' soft, 'h' full and pitched up, '.' rest.
struct DrumLine {
    Drum drum = Drum::Kick;
    // Passed on to renderDrum, so it is a plain factor for some drums and a frequency in Hz for
    // others, such as Block or Timpani. An 'h' step multiplies it by 1.5 in either case.
    float tune = 1.f;
    float pan = 0.f;
    float level = 1.f;
    // Steps past the sixteenth are ignored and a shorter string leaves the rest of the bar silent.
    // Characters other than '.', 'o' and 'h' play as a full hit, a space included.
    std::string steps;
};

// Everything that gives a track its character.
struct Style {
    // Starts the composing generator directly and, mixed with a constant, the separate drum noise
    // generator in renderTrack.
    std::uint64_t seed = 1;
    double bpm = 120.0;
    double seconds = 85.0; // wanted length; the arrangement rounds it to whole sections
    // Pitches are counted in scale steps from here, and the part octaves such as bassOctave shift
    // the result by 12 semitones each.
    int root = 60;         // MIDI note of the tonic in the melody's octave
    Scale scale = kMinor;
    // Degrees count from 0, so {0, 5, 2, 6} means the chords on the first, sixth, third and
    // seventh notes of the scale. Bars index it modulo 4, so an eight-bar section plays it twice.
    std::array<int, 4> progressionA{0, 5, 2, 6}; // scale degree of each bar's chord
    std::array<int, 4> progressionB{3, 4, 0, 0};
    // Must stay below 0.5 in size, or beatToSeconds would no longer run forwards in time.
    float swing = 0.f; // share of a beat the off-beat eighths are delayed by

    // melody
    Patch lead;
    // With 4 only quarter-note positions are tried, with 2 eighths, with 1 every sixteenth.
    // barRhythm raises values below 1 to 1.
    int grid = 2;         // sixteenths between possible note starts
    // Used as it stands on the second and fourth beats, and scaled down by barRhythm on finer
    // positions. The first and third beats have fixed chances of their own.
    float density = 0.6f; // chance of a note on a weak position
    float gate = 0.9f;    // share of the time to the next note that a note sounds
    float leap = 0.2f;    // chance of a skip instead of a step
    float hop = 0.f;      // chance of an octave jump
    // Both ends are inclusive. The range needs room for chord tones and roots: seven neighbouring
    // steps are enough to contain every scale degree once.
    int low = -2;         // range in scale steps around the tonic
    int high = 9;
    // Bits count from the tonic, not from the chord. Notes on the first and third beats ignore the
    // mask because they have to be chord tones.
    unsigned avoid = 0;  // bit per scale degree the melody passes over on weak positions
    bool harmony = true; // repeats of the main tune add a voice a third below

    // accompaniment
    Patch bass;
    // One character per sixteenth. An 'A' takes its pitch from the following bar's chord, and '-'
    // lengthens the letter before it within the same bar.
    std::string bassSteps = "R.R.O.R.R.R.O.R."; // R root, F fifth, T third, O octave, A approach, - hold
    // Share of one sixteenth, not of the gap to the next note, so 1.6 gives 0.4 of a beat. Notes
    // lengthened with '-' ignore it.
    float bassGate = 0.7f;
    int bassOctave = -2;
    Patch pad;
    bool hasPad = true;
    int padOctave = -1;
    // Counted from the chord root: 6 adds the seventh and 8 the ninth.
    int padExtra = 0; // scale steps above the root of one more chord note (0 = none)
    Patch arp;
    std::string arpSteps;  // 0 root, 1 third, 2 fifth, 3 octave, 4 tenth, '.' rest; empty = no arpeggio
    std::string arpStepsB; // in B sections; empty = the same
    int arpOctave = 0;
    // Share of a sixteenth as with bassGate; 2 makes a note last an eighth.
    float arpGate = 0.6f;

    // drums
    std::vector<DrumLine> groove;      // A sections
    std::vector<DrumLine> grooveB;     // B sections; empty = the same
    std::vector<DrumLine> grooveBreak; // the quiet section
    Drum fillDrum = Drum::Snare;
    bool fills = true;
    bool crash = true;
    // The fraction is a chance: 2.5 gives two drops in a bar and a third one in half of the bars.
    float bubbles = 0.f; // water drops per bar
    // loudness of lead, bass, pad, arpeggio and drums against each other where they play
    std::array<float, 5> levels{1.f, 0.8f, 0.4f, 0.3f, 0.9f};
    MasterSettings master;
};

// The values index the first four entries of Style::levels, and the drums use the fifth, so a new
// part or a new order here must be matched there.
enum class Part : int { Lead, Bass, Pad, Arp };

// One pitched note, timed in straight quarter-note beats from the start of the track. Swing and
// tempo are applied later by beatToSeconds, so composing code can stay on an even grid.
struct NoteEvent {
    double beat = 0.0;
    double beats = 1.0;
    float midi = 60.f;
    float velocity = 1.f;
    Part part = Part::Lead;
};

// One drum stroke, with no length. Hits are stored in the order they are composed, not sorted by
// time, and renderTrack uses the shared noise generator in that same order.
struct HitEvent {
    double beat = 0.0;
    Drum drum = Drum::Kick;
    float velocity = 1.f;
    float tune = 1.f;
    float pan = 0.f;
};

// ShortA is the last four bars of the main tune, used when four bars are left over after the
// eight-bar sections.
enum class SectionKind : int { Intro, A, ShortA, B, Break, Outro };

// Lengths are multiples of four bars so that each section starts at the head of its chord
// progression.
struct Section {
    SectionKind kind = SectionKind::A;
    int bars = 8;
};

// A note of a tune before it is placed in the track. Pitch stays in scale steps, which lets a bar
// be moved to another chord or doubled a third lower without leaving the scale.
struct MelodyNote {
    // Runs from 0 to 127; dividing by 16 gives the bar and the remainder gives the place in it.
    int step = 0;   // sixteenth from the start of the eight bars
    int length = 2; // sixteenths
    int pitch = 0;  // scale steps from the tonic
    float velocity = 1.f;
};

// Rounds down where the built-in division rounds towards zero: floorDiv(-1, 7) is -1, not 0.
// Expects b to be positive.
int floorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
// The result lies in 0..b-1 even for negative a: positiveMod(-1, 7) is 6, the seventh degree of
// the octave below.
int positiveMod(int a, int b) {
    return a - floorDiv(a, b) * b;
}

// Steps outside 0..6 carry into the octave. With root 69 in minor, step -3 is degree 4 of the
// octave below: 69 - 12 + 7 = 64.
float scaleToMidi(const Style& style, int steps, int octave) {
    const int degree = positiveMod(steps, 7);
    const int octaves = floorDiv(steps, 7) + octave;
    return static_cast<float>(style.root + 12 * octaves + style.scale[static_cast<std::size_t>(degree)]);
}

// Works in any octave because only the distance modulo 7 counts. Over chord 5, pitch 2 gives 2 - 5
// = -3, which wraps to 4, the chord's fifth.
bool isChordTone(int pitch, int chordDegree) {
    const int d = positiveMod(pitch - chordDegree, 7);
    return d == 0 || d == 2 || d == 4;
}

// the chord tone of chordDegree nearest to pitch within low..high (the lower one on a tie)
int nearestChordTone(int pitch, int chordDegree, int low, int high) {
    // Searches outwards and tries the lower side first, which settles ties. Pitch must already lie
    // in the range, because the downward test checks only low and the upward test only high. Over
    // chord 0, pitch 1 goes to 0 and pitch 3 goes to 2.
    for (int distance = 0; distance < 8; ++distance) {
        if (pitch - distance >= low && isChordTone(pitch - distance, chordDegree))
            return pitch - distance;
        if (pitch + distance <= high && isChordTone(pitch + distance, chordDegree))
            return pitch + distance;
    }
    // Reached when the range holds no chord tone near the pitch; the result is then in range but
    // need not belong to the chord.
    return std::clamp(pitch, low, high);
}

// note starts and lengths of one bar, in sixteenths
std::vector<std::pair<int, int>> barRhythm(Rng& rng, const Style& style, bool cadence) {
    std::vector<int> starts;
    const int grid = std::max(style.grid, 1);
    // A cadence bar rolls for notes only in its first half, leaving the second half to one long
    // closing note.
    const int last = cadence ? kStepsPerBar / 2 : kStepsPerBar;
    for (int step = 0; step < last; step += grid) {
        // Chances fall with metrical weight. With a density of 0.6 they are 0.85 on the first
        // beat, 0.7 on the third, 0.6 on the other beats, 0.39 on off-beat eighths and 0.24 on odd
        // sixteenths.
        float p;
        if (step == 0)
            p = 0.85f;
        else if (step % 8 == 0)
            p = 0.7f;
        else if (step % 4 == 0)
            p = style.density;
        else if (step % 2 == 0)
            p = style.density * 0.65f;
        else
            p = style.density * 0.4f;
        if (rng.chance(p))
            starts.push_back(step);
    }
    // The loop stopped before step 8, so this start is never a duplicate and the list stays in
    // rising order.
    if (cadence)
        starts.push_back(kStepsPerBar / 2);
    // An unlucky roll must not leave a bar without notes: later bars are copied from earlier ones,
    // and the final bar needs a last note to put on the root.
    if (starts.empty())
        starts.push_back(0);
    std::vector<std::pair<int, int>> notes;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        // A note reaches to the next start, the last one to the bar line. Starts 0, 6 and 8 become
        // (0, 6), (6, 2) and (8, 8). If the first start is after 0, the bar opens with a rest.
        const int end = i + 1 < starts.size() ? starts[i + 1] : kStepsPerBar;
        notes.emplace_back(starts[i], end - starts[i]);
    }
    return notes;
}

// Walks a pitch through the scale, one bar at a time. Position, direction and repeat count carry
// over between calls, so bars must be requested in playing order for the line to join up. It keeps
// references to the generator and the style, and both must outlive it.
class MelodyWriter {
public:
    MelodyWriter(Rng& rng, const Style& style) : rng_(rng), style_(style) {}

    // pitches for a bar's rhythm, moving on from pitch_ over the chord
    std::vector<MelodyNote> bar(const std::vector<std::pair<int, int>>& rhythm, int chord, int barIndex,
                                bool endOnRoot) {
        std::vector<MelodyNote> notes;
        for (std::size_t i = 0; i < rhythm.size(); ++i) {
            const int step = rhythm[i].first;
            // True at steps 0 and 8, the first and third beats. These notes follow the chord,
            // while the others move freely along the scale.
            const bool strong = step % 8 == 0;
            int pitch = pitch_;
            if (strong) {
                // a chord tone: mostly the nearest, sometimes the next one up or down
                if (rng_.chance(0.35f))
                    pitch += rng_.chance(0.5f) ? 2 : -2;
            } else {
                // Drawn before the direction and hop rolls and split into bands below. With a leap
                // of 0.2 and no hop, 20% of notes skip, 12% repeat and 68% move one step.
                const float r = rng_.uniform();
                if (rng_.chance(0.25f))
                    direction_ = -direction_;
                // Goes up an octave when that fits under high, otherwise down. A downward hop that
                // leaves the range is caught by keepInRange afterwards.
                if (rng_.chance(style_.hop))
                    pitch += pitch + 7 <= style_.high ? 7 : -7;
                else if (r < style_.leap)
                    pitch += direction_ * (2 + rng_.below(2));
                else if (r >= style_.leap + 0.12f) // otherwise the note repeats
                    pitch += direction_;
            }
            // a third note on the same pitch moves on instead
            if (pitch == previous_ && repeats_ >= 1)
                pitch += strong ? 2 * direction_ : direction_;
            // Clamping also turns direction_ inwards at an edge, and the two adjustments below
            // rely on that to move back into the range.
            pitch = keepInRange(pitch);
            // Tested after clamping, so at the top or bottom the extra step leads inwards. It
            // moves once only, which is enough as long as the mask holds no two neighbouring
            // degrees.
            if (!strong && (style_.avoid & (1u << positiveMod(pitch, 7))))
                pitch = keepInRange(pitch + direction_);
            if (strong) {
                // Snapping comes after the random move and the clamp, so a strong note fits the
                // chord wherever the line has wandered.
                pitch = nearestChordTone(pitch, chord, style_.low, style_.high);
                // Snapping can undo the step away from a repeated pitch, so a second try starts
                // two scale steps further along the current direction.
                if (pitch == previous_ && repeats_ >= 1)
                    pitch =
                        nearestChordTone(keepInRange(pitch + 2 * direction_), chord, style_.low, style_.high);
            }
            // Comes last so that nothing moves the closing note off the root again; the rule
            // against a third equal note gives way here.
            if (endOnRoot && i + 1 == rhythm.size())
                pitch = nearestRoot(pitch, chord);
            // Counts repeats after the first note, so the second equal note in a row sets it to 1
            // and the third is the one pushed elsewhere.
            repeats_ = pitch == previous_ ? repeats_ + 1 : 0;
            previous_ = pitch;
            pitch_ = pitch;

            MelodyNote note;
            note.step = barIndex * kStepsPerBar + step;
            note.length = rhythm[i].second;
            note.pitch = pitch;
            // Strong notes land between 0.94 and 1.06, the rest between 0.76 and 0.88, so the
            // accent survives the random spread.
            note.velocity = (strong ? 1.f : 0.82f) + rng_.range(-0.06f, 0.06f);
            notes.push_back(note);
        }
        return notes;
    }

    // the same bar moved along the scale to fit another chord
    std::vector<MelodyNote> sequence(const std::vector<MelodyNote>& source, int fromChord, int toChord,
                                     int barIndex) {
        // Takes the shorter way to the new chord, giving a shift from -3 to 3. From chord 0 to
        // chord 5 the difference of 5 becomes -2: down a third instead of up a sixth.
        int shift = positiveMod(toChord - fromChord, 7);
        if (shift > 3)
            shift -= 7;
        std::vector<MelodyNote> notes;
        for (MelodyNote note : source) {
            // The remainder drops the source bar number, so a bar from anywhere in the tune can be
            // placed at barIndex.
            note.step = barIndex * kStepsPerBar + note.step % kStepsPerBar;
            // Notes pushed past an edge are flattened onto it, which changes the shape of the
            // motif instead of leaving the range.
            note.pitch = std::clamp(note.pitch + shift, style_.low, style_.high);
            // A chord tone stays one when shifted with its chord, so this matters for notes the
            // clamp has displaced. With equal chords the bar keeps its pitches.
            if (note.step % 8 == 0)
                note.pitch = nearestChordTone(note.pitch, toChord, style_.low, style_.high);
            notes.push_back(note);
        }
        // Lets the next call to bar carry on from the end of the copy. The repeat memory is left
        // alone and still refers to the last freshly written note.
        if (!notes.empty())
            pitch_ = notes.back().pitch;
        return notes;
    }

    // Sets the point the walk starts from without a range check; composeMelody passes a chord tone
    // inside the range.
    void setPitch(int pitch) { pitch_ = pitch; }

private:
    // clamps to the range and turns the melody back from its edges
    int keepInRange(int pitch) {
        // Landing exactly on the edge also turns the direction, so the next step moves away from
        // it instead of being clamped again.
        if (pitch >= style_.high) {
            direction_ = -1;
            return style_.high;
        }
        if (pitch <= style_.low) {
            direction_ = 1;
            return style_.low;
        }
        return pitch;
    }

    // the chord root nearest to pitch inside the range
    int nearestRoot(int pitch, int chord) const {
        // Seven distances cover every scale degree on either side, with the lower root winning a
        // tie.
        for (int distance = 0; distance < 7; ++distance) {
            if (pitch - distance >= style_.low && positiveMod(pitch - distance - chord, 7) == 0)
                return pitch - distance;
            if (pitch + distance <= style_.high && positiveMod(pitch + distance - chord, 7) == 0)
                return pitch + distance;
        }
        // A range too narrow to hold the root leaves the pitch as it was.
        return pitch;
    }

    Rng& rng_;
    // Held by reference, so the Style must stay alive and unchanged while the writer is in use.
    const Style& style_;
    int pitch_ = 2;
    // Lies far outside the melody ranges in use, so the first note can't be taken for a repeat.
    int previous_ = -100; // pitch of the note before, none yet
    int repeats_ = 0;     // notes in a row on that pitch, after the first
    int direction_ = 1;
};

// An eight-bar period over the four-bar progression played twice: a phrase
// that ends open, then the same start answered by a close on the chord root.
std::vector<MelodyNote> composeMelody(Rng& rng, const Style& style, const std::array<int, 4>& progression) {
    MelodyWriter writer(rng, style);
    // Starts near the middle, leaving room both ways. For a range of -2..9 the middle is 7 / 2 =
    // 3, and over chord 0 the nearest chord tone is 2.
    writer.setPitch(nearestChordTone((style.low + style.high) / 2, progression[0], style.low, style.high));
    // The five rhythms are drawn before any pitch. Keeping them in separate statements fixes the
    // order of draws, and with it the tune a seed produces.
    const auto first = barRhythm(rng, style, false);
    const auto second = barRhythm(rng, style, false);
    const auto closing = barRhythm(rng, style, true);
    const auto answer = barRhythm(rng, style, false);
    const auto finalBar = barRhythm(rng, style, true);

    std::vector<MelodyNote> melody;
    auto append = [&melody](const std::vector<MelodyNote>& notes) {
        melody.insert(melody.end(), notes.begin(), notes.end());
    };
    // Bars are written in playing order because the writer continues from where it stopped. The
    // third bar is the first one moved to its chord, and the fourth ends on a long note without
    // having to reach the root.
    const auto bar0 = writer.bar(first, progression[0], 0, false);
    const auto bar1 = writer.bar(second, progression[1], 1, false);
    const auto bar2 = writer.sequence(bar0, progression[0], progression[2], 2);
    const auto bar3 = writer.bar(closing, progression[3], 3, false);
    append(bar0);
    append(bar1);
    append(bar2);
    append(bar3);
    // Source and target chord are equal here, so bars 4 and 5 bring back the opening two bars
    // unchanged before the tune turns to its new ending.
    append(writer.sequence(bar0, progression[0], progression[0], 4));
    append(writer.sequence(bar1, progression[1], progression[1], 5));
    append(writer.bar(answer, progression[2], 6, false));
    // The second half of the period closes on a long note at the root of the progression's last
    // chord.
    append(writer.bar(finalBar, progression[3], 7, true));
    return melody;
}

std::vector<Section> arrange(const Style& style) {
    // Four beats a bar: at 120 bpm a bar lasts 2 s.
    const double barSeconds = 4.0 * 60.0 / style.bpm;
    // Rounds the music without its tail to whole groups of four bars. For 85 s at 120 bpm, 82 / 2
    // / 4 = 10.25 becomes 10 groups, or 40 bars.
    int bars = static_cast<int>(std::lround((style.seconds - kTailSeconds) / barSeconds / 4.0)) * 4;
    // A track under a minute grows by four bars at a time, provided the longer version still fits
    // in two minutes.
    while ((bars + 4) * barSeconds + kTailSeconds <= 120.0 && bars * barSeconds + kTailSeconds < 60.0)
        bars += 4;
    while (bars > 24 && bars * barSeconds + kTailSeconds > 120.0)
        bars -= 4;
    // Leaves room for intro, two full sections and outro. This minimum wins over the two-minute
    // limit, which matters for tempos below about 49 bpm.
    bars = std::max(bars, 24);

    std::vector<Section> sections;
    sections.push_back({SectionKind::Intro, 4});
    static constexpr std::array<SectionKind, 6> kCycle{SectionKind::A,     SectionKind::B, SectionKind::A,
                                                       SectionKind::Break, SectionKind::B, SectionKind::A};
    // What lies between the four-bar intro and outro. With 40 bars, 32 remain and the cycle gives
    // A, B, A, Break; the swap below then turns that into A, B, Break, A.
    int middle = bars - 8;
    std::size_t next = 0;
    while (middle >= 8) {
        sections.push_back({kCycle[next % kCycle.size()], 8});
        ++next;
        middle -= 8;
    }
    // The bar count is a multiple of four, so the remainder here is either 0 or exactly 4.
    if (middle > 0)
        sections.push_back({SectionKind::ShortA, 4});
    // the quiet section never comes last: the tune returns after it
    if (sections.back().kind == SectionKind::Break)
        std::swap(sections[sections.size() - 1], sections[sections.size() - 2]);
    // Added after the swap, which looks at the last list entry to find a closing Break.
    sections.push_back({SectionKind::Outro, 4});
    return sections;
}

// Writes the events of one track. compose is meant to run once per object, since it appends to
// notes and hits without clearing them. The style is held by reference and must outlive the
// composer.
struct Composer {
    const Style& style;
    // Shared by the melody, bass, arpeggio, drums and bubbles, so an extra random value in any of
    // them alters what is composed afterwards.
    Rng rng;
    std::vector<NoteEvent> notes;
    std::vector<HitEvent> hits;

    explicit Composer(const Style& s) : style(s), rng(s.seed) {}

    void note(double beat, double beats, float midi, float velocity, Part part) {
        NoteEvent e;
        e.beat = beat;
        e.beats = beats;
        e.midi = midi;
        e.velocity = velocity;
        e.part = part;
        notes.push_back(e);
    }

    void hit(double beat, Drum drum, float velocity, float tune, float pan) {
        HitEvent e;
        e.beat = beat;
        e.drum = drum;
        e.velocity = velocity;
        e.tune = tune;
        e.pan = pan;
        hits.push_back(e);
    }

    // the chord's root as a bass note: within a fourth of the tonic
    static int bassRoot(int chord) {
        // Degrees 4 to 6 drop an octave: chord 5 becomes -2, while chord 3 stays 3. This keeps the
        // bass line within the narrow span -3..3.
        const int degree = positiveMod(chord, 7);
        return degree >= 4 ? degree - 7 : degree;
    }

    void bass(double barBeat, int chord, int nextChord) {
        const std::string& steps = style.bassSteps;
        const int root = bassRoot(chord);
        // Needed for the 'A' steps, which lead into the next bar's chord.
        const int next = bassRoot(nextChord);
        for (int i = 0; i < kStepsPerBar && i < static_cast<int>(steps.size()); ++i) {
            const char c = steps[static_cast<std::size_t>(i)];
            int pitch = 0;
            switch (c) {
            case 'R':
                pitch = root;
                break;
            case 'F':
                pitch = root + 4;
                break;
            case 'T':
                pitch = root + 2;
                break;
            case 'O':
                pitch = root + 7;
                break;
            case 'A':
                // Approaches from one scale step below when the next root is higher or equal,
                // otherwise from one above. Going from root 0 to -2 gives -1.
                pitch = next + (next >= root ? -1 : 1);
                break;
            default:
                // Continues the loop over the steps, not the switch, so rests, '-' and unknown
                // characters produce no note and draw no random value.
                continue;
            }
            // Counts the sixteenth itself plus the '-' characters after it, stopping at the bar
            // line. In "R-------F-------" both notes get 8 sixteenths, or two beats.
            int held = 1;
            while (i + held < kStepsPerBar && i + held < static_cast<int>(steps.size()) &&
                   steps[static_cast<std::size_t>(i + held)] == '-')
                ++held;
            // A lengthened note fills its whole span; a single step is shortened by bassGate, so
            // 0.7 gives 0.175 of a beat.
            const double length = held > 1 ? held * 0.25 : 0.25 * style.bassGate;
            const float velocity = (i % 4 == 0 ? 1.f : 0.85f) + rng.range(-0.05f, 0.05f);
            note(barBeat + i * 0.25, length, scaleToMidi(style, pitch, style.bassOctave), velocity,
                 Part::Bass);
        }
    }

    // A single long note for the quiet sections, without the random velocity the patterned bass
    // uses.
    void bassHeld(double barBeat, int chord, double beats) {
        note(barBeat, beats, scaleToMidi(style, bassRoot(chord), style.bassOctave), 0.9f, Part::Bass);
    }

    void pad(double barBeat, int chord, double beats, float velocity) {
        if (!style.hasPad)
            return;
        // Every other scale step makes a triad that follows the scale. Chord 5 yields 5, 7 and 9,
        // and scaleToMidi carries the last two into the next octave.
        std::vector<int> tones{chord, chord + 2, chord + 4};
        if (style.padExtra != 0)
            tones.push_back(chord + style.padExtra);
        for (int tone : tones)
            note(barBeat, beats, scaleToMidi(style, tone, style.padOctave), velocity, Part::Pad);
    }

    void arp(double barBeat, int chord, bool sectionB, float velocity) {
        // Falls back to the main pattern when the style has none for B sections.
        const std::string& steps = sectionB && !style.arpStepsB.empty() ? style.arpStepsB : style.arpSteps;
        // Scale steps above the chord root for the digits '0' to '4'; the 9 is the third an octave
        // up.
        static constexpr std::array<int, 5> kTones{0, 2, 4, 7, 9};
        for (int i = 0; i < kStepsPerBar && i < static_cast<int>(steps.size()); ++i) {
            const char c = steps[static_cast<std::size_t>(i)];
            if (c < '0' || c > '4')
                continue;
            const int tone = chord + kTones[static_cast<std::size_t>(c - '0')];
            const float v = velocity * ((i % 4 == 0 ? 1.f : 0.8f) + rng.range(-0.05f, 0.05f));
            // The length is independent of the distance to the next digit, so a large arpGate
            // makes neighbouring notes overlap.
            note(barBeat + i * 0.25, 0.25 * style.arpGate, scaleToMidi(style, tone, style.arpOctave), v,
                 Part::Arp);
        }
    }

    void drums(double barBeat, const std::vector<DrumLine>& lines) {
        for (const DrumLine& line : lines) {
            for (int i = 0; i < kStepsPerBar && i < static_cast<int>(line.steps.size()); ++i) {
                const char c = line.steps[static_cast<std::size_t>(i)];
                // Rests are skipped before the random draw below, so editing a pattern's number of
                // hits shifts the later draws.
                if (c == '.')
                    continue;
                float velocity = c == 'o' ? 0.55f : 1.f;
                // A Block line tuned to 900 plays its 'h' steps at 1350.
                const float tune = c == 'h' ? line.tune * 1.5f : line.tune;
                // Varies each stroke by up to 8% around the line's level, so repeated bars are not
                // identical.
                velocity *= line.level * (1.f + rng.range(-0.08f, 0.08f));
                hit(barBeat + i * 0.25, line.drum, velocity, tune, line.pan);
            }
        }
    }

    // four rising sixteenths into the next section (toms fall in pitch)
    void fill(double barBeat) {
        if (!style.fills)
            return;
        // The frequency in Hz two octaves below the tonic; a root of 69 gives 110. It serves as
        // the base pitch for tom and timpani fills.
        const float low = static_cast<float>(std::pow(2.0, (style.root - 24 - 69) / 12.0) * 440.0);
        // The velocity climbs from 0.5 to 0.95 over the four strokes. Toms go down through 2.4,
        // 2.05, 1.7 and 1.35 times the low pitch, and blocks alternate between two pitches.
        for (int i = 0; i < 4; ++i) {
            float tune = 1.f;
            if (style.fillDrum == Drum::Tom)
                tune = low * (2.4f - 0.35f * static_cast<float>(i));
            else if (style.fillDrum == Drum::Timpani)
                tune = low;
            else if (style.fillDrum == Drum::Block)
                tune = (i & 1) ? 1300.f : 900.f;
            // Falls on the last beat of the bar and sounds on top of the groove. The pan moves
            // from -0.3 to 0.15.
            hit(barBeat + 3.0 + i * 0.25, style.fillDrum, 0.5f + 0.15f * static_cast<float>(i), tune,
                0.3f * static_cast<float>(i - 2) / 2.f);
        }
    }

    void bubbles(double barBeat) {
        // Returns before drawing, so styles without drops consume no random numbers here.
        if (style.bubbles <= 0.f)
            return;
        const int count =
            static_cast<int>(style.bubbles) + (rng.chance(style.bubbles - std::floor(style.bubbles)) ? 1 : 0);
        for (int i = 0; i < count; ++i) {
            // The values are drawn in separate statements because C++ leaves the evaluation order
            // of function arguments open; drawing inside the call could give different tracks with
            // different compilers.
            const int step = rng.below(kStepsPerBar);
            const float tune = rng.range(350.f, 1300.f);
            const float pan = rng.range(-0.8f, 0.8f);
            const float velocity = rng.range(0.35f, 0.8f);
            hit(barBeat + step * 0.25, Drum::Bubble, velocity, tune, pan);
        }
    }

    // the tune's bars firstBar.. from sectionBeat on; with harmony a softer voice a third below joins it
    void melody(double sectionBeat, const std::vector<MelodyNote>& tune, int firstBar, int bars,
                float velocity, bool harmony) {
        for (const MelodyNote& n : tune) {
            // Selects a window of the tune, so its second half can be played alone.
            const int bar = n.step / kStepsPerBar;
            if (bar < firstBar || bar >= firstBar + bars)
                continue;
            // The window's first bar lands on sectionBeat: with firstBar 4, a note at step 64
            // starts right there.
            const double start = sectionBeat + (n.step - firstBar * kStepsPerBar) * 0.25;
            const double length = n.length * 0.25 * style.gate;
            note(start, length, scaleToMidi(style, n.pitch, 0), n.velocity * velocity, Part::Lead);
            // Two scale steps down is a third within the scale, major or minor as the degree
            // requires. Both voices belong to the lead part and are balanced together, and the
            // lower one may go below style.low.
            if (harmony)
                note(start, length, scaleToMidi(style, n.pitch - 2, 0), n.velocity * velocity * 0.45f,
                     Part::Lead);
        }
    }

    // Writes the whole track and returns its length in beats. For each section it first adds the
    // accompaniment bar by bar, then the tune once across the section.
    double compose() {
        // Both tunes are written before the accompaniment and reused in every section that plays
        // them, so a returning section brings back the same melody.
        const std::vector<MelodyNote> tuneA = composeMelody(rng, style, style.progressionA);
        const std::vector<MelodyNote> tuneB = composeMelody(rng, style, style.progressionB);
        const std::vector<Section> sections = arrange(style);
        const std::vector<DrumLine>& grooveB = style.grooveB.empty() ? style.groove : style.grooveB;

        double beat = 0.0;
        int aSections = 0;
        for (std::size_t s = 0; s < sections.size(); ++s) {
            const Section& section = sections[s];
            const bool lastSection = s + 1 == sections.size();
            // Fills lead into A, ShortA and B sections, and are left out before the quiet section
            // and the ending.
            const bool nextIsLoud = !lastSection && sections[s + 1].kind != SectionKind::Outro &&
                                    sections[s + 1].kind != SectionKind::Break;
            const bool isB = section.kind == SectionKind::B;
            // Everything but a B section uses the A progression, the quiet section included.
            const std::array<int, 4>& progression = isB ? style.progressionB : style.progressionA;
            if (style.crash && (section.kind == SectionKind::A || section.kind == SectionKind::B) && s > 0)
                hit(beat, Drum::Crash, 0.8f, 1.f, -0.3f);

            for (int bar = 0; bar < section.bars; ++bar) {
                const double barBeat = beat + bar * 4.0;
                const int chord = progression[static_cast<std::size_t>(bar % 4)];
                // Wraps to the section's own first chord, so an approach note in the last bar aims
                // there even when another progression follows.
                const int nextChord = progression[static_cast<std::size_t>((bar + 1) % 4)];
                const bool lastBar = bar + 1 == section.bars;
                switch (section.kind) {
                case SectionKind::Intro:
                    pad(barBeat, chord, 4.0, 0.8f);
                    // The arpeggio joins halfway through the intro to build it up.
                    if (bar >= 2 && !style.arpSteps.empty())
                        arp(barBeat, chord, false, 0.7f);
                    // Each held note spans two bars on the first chord of the pair. The second one
                    // stops after 6 beats, leaving the last two beats before the first main
                    // section without bass.
                    if (bar == 0)
                        bassHeld(barBeat, chord, 8.0);
                    else if (bar == 2)
                        bassHeld(barBeat, chord, 6.0);
                    drums(barBeat, style.grooveBreak);
                    bubbles(barBeat);
                    break;
                case SectionKind::A:
                case SectionKind::ShortA:
                case SectionKind::B:
                    pad(barBeat, chord, 4.0, 0.7f);
                    if (!style.arpSteps.empty())
                        arp(barBeat, chord, isB, 0.85f);
                    bass(barBeat, chord, nextChord);
                    drums(barBeat, isB ? grooveB : style.groove);
                    bubbles(barBeat);
                    break;
                case SectionKind::Break:
                    pad(barBeat, chord, 4.0, 0.9f);
                    if (!style.arpSteps.empty())
                        arp(barBeat, chord, true, 0.9f);
                    // One bass note per two bars, held below both chords of the pair.
                    if (bar % 2 == 0)
                        bassHeld(barBeat, chord, 8.0);
                    drums(barBeat, style.grooveBreak);
                    bubbles(barBeat);
                    break;
                // The ending is written once for the whole section below, so its four bars add
                // nothing here.
                case SectionKind::Outro:
                    break;
                }
                // The intro and the quiet section can get a fill too, when a loud section follows.
                if (lastBar && nextIsLoud && section.kind != SectionKind::Outro)
                    fill(barBeat);
            }
            switch (section.kind) {
            case SectionKind::A:
                // from its second time on the main tune is played in thirds
                melody(beat, tuneA, 0, 8, 1.f, aSections > 0 && style.harmony);
                // Counts full A sections only; ShortA uses the harmony setting directly.
                ++aSections;
                break;
            case SectionKind::ShortA:
                // Bars 4 to 7 restate the opening and close on the chord root, so the shortened
                // section still ends properly.
                melody(beat, tuneA, 4, 4, 1.f, style.harmony);
                break;
            case SectionKind::B:
                melody(beat, tuneB, 0, 8, 1.f, false);
                break;
            case SectionKind::Break:
                // the B tune's answer, softly, over the held chords
                melody(beat + 16.0, tuneB, 4, 4, 0.6f, false);
                break;
            case SectionKind::Outro: {
                // the tonic chord held to the end, the tune closing on the tonic
                pad(beat, 0, 14.0, 0.8f);
                bassHeld(beat, 0, 14.0);
                note(beat, 10.0, scaleToMidi(style, 0, 0), 0.8f, Part::Lead);
                // A style without a main groove gets no closing drums either.
                if (!style.groove.empty()) {
                    hit(beat, Drum::Kick, 0.9f, 1.f, 0.f);
                    if (style.crash)
                        hit(beat, Drum::Crash, 0.7f, 1.f, 0.2f);
                }
                // One bar of the pattern, after which the chord rings on alone.
                if (!style.arpSteps.empty())
                    arp(beat, 0, false, 0.6f);
                break;
            }
            case SectionKind::Intro:
                break;
            }
            beat += section.bars * 4.0;
        }
        // Must equal totalBeats for the same style, since trackSeconds reports a length without
        // running the composer.
        return beat;
    }
};

// Seconds from the start of the track at a beat, the off-beat eighths delayed by the swing.
double beatToSeconds(const Style& style, double beat) {
    // Stretches the first half of each beat and squeezes the second, leaving whole beats in place.
    // With a swing of 0.14 at 124 bpm, beat 2.5 becomes 2.64, or 1.277 s instead of 1.210 s.
    // Sixteenths move along: 0.25 becomes 0.32 and 0.75 becomes 0.82.
    const double whole = std::floor(beat);
    const double frac = beat - whole;
    const double pivot = 0.5 + style.swing;
    const double warped = frac < 0.5 ? frac / 0.5 * pivot : pivot + (frac - 0.5) / 0.5 * (1.0 - pivot);
    return (whole + warped) * 60.0 / style.bpm;
}

// Returns a reference into the style, valid as long as the style lives.
const Patch& patchFor(const Style& style, Part part) {
    switch (part) {
    case Part::Lead:
        return style.lead;
    case Part::Bass:
        return style.bass;
    case Part::Pad:
        return style.pad;
    case Part::Arp:
        return style.arp;
    }
    // Reached only for a value outside the four enumerators.
    return style.lead;
}

// ---------------------------------------------------------------------------
// instruments

Patch chipLead() {
    // Presets start from Patch's defaults and set what differs. Style functions copy a preset and
    // then override fields, so a change in a preset reaches every style that uses it without
    // overriding that field.
    Patch p;
    p.wave = Wave::Pulse25;
    p.attack = 0.002f;
    p.decay = 0.25f;
    p.sustain = 0.65f;
    p.release = 0.04f;
    p.cutoff = 9000.f;
    p.vibratoDepth = 0.18f;
    p.vibratoRate = 6.f;
    p.vibratoDelay = 0.12f;
    p.gain = 0.2f;
    p.reverb = 0.12f;
    p.delay = 0.18f;
    return p;
}

Patch chipBass() {
    Patch p;
    p.wave = Wave::Triangle;
    p.attack = 0.002f;
    p.decay = 0.3f;
    p.sustain = 0.8f;
    p.release = 0.025f;
    p.gain = 0.5f;
    p.reverb = 0.02f;
    return p;
}

// Also the base for arpeggios with other waveforms; several styles keep its short envelope and
// replace the wave.
Patch chipArp() {
    Patch p;
    p.wave = Wave::Pulse12;
    p.attack = 0.001f;
    p.decay = 0.06f;
    p.sustain = 0.35f;
    p.release = 0.02f;
    p.cutoff = 7000.f;
    p.gain = 0.08f;
    p.pan = 0.35f;
    p.reverb = 0.1f;
    p.delay = 0.25f;
    return p;
}

// The cutoff begins at 260 + 1600 = 1860 Hz and falls back with a time constant of 90 ms, which
// gives each note its plucked start.
Patch sawBass() {
    Patch p;
    p.wave = Wave::Saw;
    p.subLevel = 0.5f;
    p.attack = 0.003f;
    p.decay = 0.2f;
    p.sustain = 0.6f;
    p.release = 0.04f;
    p.cutoff = 260.f;
    p.cutoffEnv = 1600.f;
    p.filterDecay = 0.09f;
    p.resonance = 0.35f;
    p.gain = 0.42f;
    p.reverb = 0.03f;
    return p;
}

// The slow release lets successive notes run into each other, which suits the calm styles that use
// it.
Patch subBass() {
    Patch p;
    p.wave = Wave::Triangle;
    p.subLevel = 0.3f;
    p.attack = 0.02f;
    p.decay = 0.8f;
    p.sustain = 0.7f;
    p.release = 0.5f;
    p.cutoff = 600.f;
    p.gain = 0.45f;
    p.reverb = 0.1f;
    return p;
}

Patch superSaw() {
    Patch p;
    p.wave = Wave::Saw;
    p.unison = 5;
    p.detune = 24.f;
    p.width = 0.5f;
    p.attack = 0.004f;
    p.decay = 0.35f;
    p.sustain = 0.7f;
    p.release = 0.12f;
    p.cutoff = 2600.f;
    p.cutoffEnv = 3500.f;
    p.filterDecay = 0.25f;
    p.keyTrack = 0.3f;
    p.resonance = 0.15f;
    p.vibratoDepth = 0.1f;
    p.vibratoRate = 5.5f;
    p.gain = 0.19f;
    p.reverb = 0.22f;
    p.delay = 0.3f;
    return p;
}

// An attack of 0.7 s and a release of 1.1 s make neighbouring chords fade across each other
// instead of switching at the bar line.
Patch warmPad() {
    Patch p;
    p.wave = Wave::Saw;
    p.unison = 5;
    p.detune = 18.f;
    p.width = 1.f;
    p.attack = 0.7f;
    p.decay = 2.f;
    p.sustain = 0.8f;
    p.release = 1.1f;
    p.cutoff = 1100.f;
    p.resonance = 0.05f;
    p.gain = 0.075f;
    p.reverb = 0.55f;
    return p;
}

Patch brass() {
    Patch p;
    p.wave = Wave::Saw;
    p.unison = 3;
    p.detune = 12.f;
    p.width = 0.4f;
    p.attack = 0.035f;
    p.decay = 0.4f;
    p.sustain = 0.8f;
    p.release = 0.15f;
    p.cutoff = 700.f;
    p.cutoffEnv = 2600.f;
    p.filterDecay = 0.22f;
    p.keyTrack = 0.5f;
    p.resonance = 0.1f;
    p.vibratoDepth = 0.12f;
    p.vibratoRate = 5.f;
    p.vibratoDelay = 0.3f;
    p.gain = 0.22f;
    p.reverb = 0.3f;
    p.delay = 0.1f;
    return p;
}

// A modulator ratio that is not a whole number puts the partials off the harmonic series, which is
// what sounds metallic. With a sustain of 0 the note dies away however long it is held.
Patch bell() {
    Patch p;
    p.wave = Wave::Fm;
    p.fmRatio = 3.5f;
    p.fmIndex = 3.f;
    p.fmFloor = 0.3f;
    p.fmDecay = 0.4f;
    p.attack = 0.002f;
    p.decay = 1.2f;
    p.sustain = 0.f;
    p.release = 0.9f;
    p.gain = 0.2f;
    p.reverb = 0.5f;
    p.delay = 0.35f;
    return p;
}

// The modulation index falls to 0 with a time constant of 40 ms, so a bright strike leaves a plain
// sine that rings out.
Patch marimba() {
    Patch p;
    p.wave = Wave::Fm;
    p.fmRatio = 4.f;
    p.fmIndex = 2.2f;
    p.fmFloor = 0.f;
    p.fmDecay = 0.04f;
    p.attack = 0.002f;
    p.decay = 0.4f;
    p.sustain = 0.f;
    p.release = 0.25f;
    p.gain = 0.34f;
    p.reverb = 0.35f;
    p.delay = 0.3f;
    return p;
}

Patch squareLead() {
    Patch p;
    p.wave = Wave::Square;
    p.attack = 0.003f;
    p.decay = 0.3f;
    p.sustain = 0.7f;
    p.release = 0.06f;
    p.cutoff = 3200.f;
    p.cutoffEnv = 3000.f;
    p.filterDecay = 0.15f;
    p.keyTrack = 0.4f;
    p.vibratoDepth = 0.12f;
    p.vibratoRate = 6.f;
    p.vibratoDelay = 0.18f;
    p.gain = 0.2f;
    p.reverb = 0.15f;
    p.delay = 0.25f;
    return p;
}

// Equal temperament with note 69 at 440 Hz; note 45, two octaves lower, gives 110 Hz. Used to tune
// drums that take a frequency.
float hz(int midi) {
    return 440.f * std::pow(2.f, static_cast<float>(midi - 69) / 12.f);
}

// ---------------------------------------------------------------------------
// the nine playlists

// Grand and spacious: slow, wide pads, brass tune, bells, timpani.
Style introStyle(int variant) {
    // The style functions share one pattern: common settings first, then those of the variant,
    // then values derived from root and bpm. The derived values must come last because the variant
    // sets both.
    Style s;
    s.levels = {1.f, 0.7f, 0.6f, 0.4f, 0.7f};
    // Adding the variant gives the two tracks of a style different random sequences.
    s.seed = 1001 + static_cast<std::uint64_t>(variant);
    s.lead = brass();
    s.lead.attack = 0.08f;
    s.lead.reverb = 0.45f;
    s.lead.delay = 0.2f;
    s.pad = warmPad();
    s.pad.gain = 0.09f;
    s.pad.cutoff = 1600.f;
    s.pad.sweepDepth = 0.8f;
    s.pad.sweepRate = 0.05f;
    s.bass = subBass();
    s.bass.release = 0.8f;
    s.bassSteps = "R-------F-------";
    s.arp = bell();
    s.arp.gain = 0.1f;
    s.arp.pan = -0.3f;
    s.arpSteps = "0.1.2.3.4.3.2.1.";
    s.arpOctave = 1;
    // Twice a sixteenth, which exactly fills the gap between notes in a pattern that plays every
    // second step.
    s.arpGate = 2.f;
    // Leaves four possible starts per bar, so the tune moves in quarter notes or longer.
    s.grid = 4;
    s.density = 0.45f;
    s.gate = 1.f;
    s.leap = 0.3f;
    s.low = -1;
    s.high = 9;
    s.fillDrum = Drum::Timpani;
    s.master.reverbRoom = 0.93f;
    s.master.reverbDamp = 0.3f;
    s.master.reverbWet = 0.5f;
    s.master.delayFeedback = 0.4f;
    s.master.targetRms = 0.12f;
    if (variant == 0) {
        s.bpm = 78.0;
        s.root = 62; // D minor
        s.scale = kMinor;
        s.progressionA = {0, 5, 2, 6};
        s.progressionB = {3, 0, 5, 4};
        s.seconds = 98.0;
    } else {
        s.bpm = 70.0;
        s.root = 64; // E lydian
        s.scale = kLydian;
        s.progressionA = {0, 1, 5, 4};
        s.progressionB = {5, 1, 0, 4};
        // Adds the seventh to the pad chords.
        s.padExtra = 6;
        s.arpSteps = "0..2..3..4..3.2.";
        s.seconds = 100.0;
    }
    // Tunes the timpani to the tonic two octaves below the melody. For root 62 that is about 73.4
    // Hz.
    const float timpani = hz(s.root - 24);
    s.groove = {{Drum::Timpani, timpani, -0.2f, 0.9f, "x.......o......."},
                {Drum::Kick, 0.8f, 0.f, 0.6f, "x.......x......."},
                {Drum::OpenHat, 1.f, 0.4f, 0.25f, "....x.......x..."}};
    s.grooveB = {{Drum::Timpani, timpani, -0.2f, 0.9f, "x.......x...o.o."},
                 {Drum::Kick, 0.8f, 0.f, 0.6f, "x.......x......."},
                 {Drum::Snare, 0.9f, 0.1f, 0.4f, "....x.......x..."},
                 {Drum::OpenHat, 1.f, 0.4f, 0.25f, "..x...x...x...x."}};
    s.grooveBreak = {{Drum::Timpani, timpani, -0.2f, 0.5f, "o..............."}};
    // Three sixteenths, so the echoes fall on the grid at any tempo: at 78 bpm 0.577 s.
    s.master.delaySeconds = static_cast<float>(0.75 * 60.0 / s.bpm);
    return s;
}

// Driving retro arcade: saw bass in eighths, square tune, four on the floor.
Style mainStyle(int variant) {
    Style s;
    s.levels = {1.f, 0.8f, 0.3f, 0.3f, 0.95f};
    s.seed = 2001 + static_cast<std::uint64_t>(variant);
    s.bass = sawBass();
    s.pad = warmPad();
    s.pad.gain = 0.05f;
    s.arp = chipArp();
    s.grid = 2;
    s.density = 0.6f;
    s.gate = 0.85f;
    s.leap = 0.25f;
    s.master.reverbRoom = 0.6f;
    s.master.reverbWet = 0.2f;
    s.master.delayFeedback = 0.3f;
    s.master.delayWet = 0.25f;
    if (variant == 0) {
        s.bpm = 134.0;
        s.root = 69; // A minor
        s.scale = kMinor;
        s.progressionA = {0, 5, 2, 6};
        s.progressionB = {3, 6, 0, 4};
        s.lead = squareLead();
        // The range is set with the root so that both tunes stay in a similar register. Steps
        // -3..7 around 69 span MIDI notes 64 to 81, and the other variant's -1..9 around 64 spans
        // 62 to 79.
        s.low = -3;
        s.high = 7;
        s.bassSteps = "R.R.O.R.R.R.O.RA";
        s.arpSteps = "0123012301230123";
        // The main pattern reversed, so the arpeggio falls in B sections where it rose before.
        s.arpStepsB = "3210321032103210";
        s.seconds = 88.0;
    } else {
        s.bpm = 142.0;
        s.root = 64; // E minor
        s.scale = kMinor;
        s.progressionA = {0, 2, 6, 3};
        s.progressionB = {5, 6, 0, 0};
        s.lead = superSaw();
        s.lead.unison = 3;
        s.lead.gain = 0.2f;
        s.low = -1;
        s.high = 9;
        s.bassSteps = "RRO.RRO.RRO.RROA";
        s.bassGate = 0.6f;
        s.arpSteps = "0.1.2.1.0.1.2.3.";
        s.arpOctave = 1;
        s.seconds = 90.0;
    }
    s.groove = {{Drum::Kick, 1.f, 0.f, 1.f, "x...x...x...x..."},
                {Drum::Snare, 1.f, 0.05f, 0.8f, "....x.......x..."},
                {Drum::ClosedHat, 1.f, 0.3f, 0.5f, "oxoxoxoxoxoxoxox"}};
    s.grooveB = {{Drum::Kick, 1.f, 0.f, 1.f, "x...x...x...x.x."},
                 {Drum::Snare, 1.f, 0.05f, 0.8f, "....x.......x..."},
                 {Drum::Clap, 1.f, -0.1f, 0.6f, "....x.......x..."},
                 {Drum::OpenHat, 1.f, 0.3f, 0.45f, "..x...x...x...x."}};
    s.grooveBreak = {{Drum::ClosedHat, 1.f, 0.3f, 0.4f, "x.x.x.x.x.x.x.xo"}};
    s.master.delaySeconds = static_cast<float>(0.75 * 60.0 / s.bpm);
    return s;
}

// Bouncy chiptune: pulse tune with vibrato, triangle bass hopping root to fifth, noise drums.
Style platformStyle(int variant) {
    Style s;
    s.levels = {1.f, 0.75f, 0.f, 0.35f, 0.8f};
    s.seed = 3001 + static_cast<std::uint64_t>(variant);
    s.lead = chipLead();
    s.bass = chipBass();
    // The pad function returns early on this, so no pad notes are written for this style.
    s.hasPad = false;
    s.arp = chipArp();
    s.grid = 2;
    s.density = 0.7f;
    s.gate = 0.7f;
    s.leap = 0.3f;
    s.low = -2;
    s.high = 9;
    // Removes the cymbal at section starts and in the ending as well.
    s.crash = false;
    s.fillDrum = Drum::ChipSnare;
    s.master.reverbRoom = 0.4f;
    s.master.reverbWet = 0.1f;
    s.master.delayFeedback = 0.25f;
    s.master.delayWet = 0.2f;
    if (variant == 0) {
        s.bpm = 150.0;
        s.root = 72; // C major
        // Replaces the shared upper limit, since this variant's root is higher.
        s.high = 7;
        s.scale = kMajor;
        s.progressionA = {0, 5, 3, 4};
        s.progressionB = {3, 4, 2, 5};
        s.bassSteps = "R...F.R.R...F.O.";
        s.arpSteps = "0120012001200120";
        s.arpOctave = 0;
        s.seconds = 82.0;
    } else {
        s.bpm = 160.0;
        s.root = 67; // G major
        s.scale = kMajor;
        s.progressionA = {0, 4, 5, 3};
        s.progressionB = {3, 0, 4, 4};
        s.lead.wave = Wave::Square;
        s.lead.gain = 0.17f;
        s.bassSteps = "R.F.R.F.R.F.O.F.";
        s.bassGate = 0.5f;
        s.arpSteps = "3.2.1.0.3.2.1.0.";
        s.arpOctave = 1;
        s.seconds = 84.0;
    }
    s.groove = {{Drum::Kick, 1.3f, 0.f, 0.9f, "x.......x.x....."},
                {Drum::ChipSnare, 1.f, 0.f, 0.8f, "....x.......x..."},
                {Drum::ChipHat, 1.f, 0.2f, 0.7f, "x.x.x.x.x.x.x.x."}};
    s.grooveB = {{Drum::Kick, 1.3f, 0.f, 0.9f, "x.....x...x....."},
                 {Drum::ChipSnare, 1.f, 0.f, 0.8f, "....x.......x.o."},
                 {Drum::ChipHat, 1.f, 0.2f, 0.7f, "xoxoxoxoxoxoxoxo"}};
    s.grooveBreak = {{Drum::ChipHat, 1.f, 0.2f, 0.6f, "x...x...x...x..."}};
    // Echoes half a beat apart, 0.2 s at 150 bpm.
    s.master.delaySeconds = static_cast<float>(0.5 * 60.0 / s.bpm);
    return s;
}

// Fast synth action: sixteenth bass, wide saw lead with echoes, broken beat.
Style sideShooterStyle(int variant) {
    Style s;
    s.levels = {1.f, 0.85f, 0.3f, 0.35f, 1.f};
    s.seed = 4001 + static_cast<std::uint64_t>(variant);
    s.lead = superSaw();
    s.bass = sawBass();
    s.bass.cutoffEnv = 2200.f;
    s.bass.filterDecay = 0.06f;
    s.bassGate = 0.55f;
    s.pad = warmPad();
    s.pad.gain = 0.05f;
    s.arp = squareLead();
    s.arp.gain = 0.07f;
    s.arp.pan = -0.35f;
    s.arp.delay = 0.4f;
    s.arpOctave = 1;
    // Every sixteenth may start a note. With this density a full bar averages about five notes:
    // 1.55 from the first and third beats, 0.9 from the other two, 1.17 from off-beat eighths and
    // 1.44 from odd sixteenths.
    s.grid = 1;
    s.density = 0.45f;
    s.gate = 0.85f;
    s.leap = 0.2f;
    s.low = -2;
    s.high = 8;
    s.master.reverbRoom = 0.55f;
    s.master.reverbWet = 0.16f;
    s.master.delayFeedback = 0.35f;
    s.master.delayWet = 0.28f;
    if (variant == 0) {
        s.bpm = 168.0;
        s.root = 64; // E phrygian
        s.scale = kPhrygian;
        s.progressionA = {0, 1, 0, 6};
        s.progressionB = {5, 6, 0, 0};
        s.bassSteps = "RRORRRORRRORRROR";
        s.arpSteps = "0.2.3.2.0.2.3.2.";
        s.seconds = 86.0;
    } else {
        s.bpm = 176.0;
        s.root = 62; // D harmonic minor
        s.scale = kHarmonicMinor;
        s.progressionA = {0, 5, 3, 4};
        s.progressionB = {5, 3, 0, 4};
        s.bassSteps = "RRRRRRRRRRRROROA";
        s.arpSteps = "3.2.0.2.3.2.0.2.";
        s.arpStepsB = "0.1.2.3.4.3.2.1.";
        s.seconds = 88.0;
    }
    s.groove = {{Drum::Kick, 1.f, 0.f, 1.f, "x.........x....."},
                {Drum::Snare, 1.1f, 0.05f, 0.9f, "....x.......x..o"},
                {Drum::ClosedHat, 1.f, 0.3f, 0.45f, "xoxoxoxoxoxoxoxo"}};
    s.grooveB = {{Drum::Kick, 1.f, 0.f, 1.f, "x.....x...x....."},
                 {Drum::Snare, 1.1f, 0.05f, 0.9f, "....x..o....x..."},
                 {Drum::ClosedHat, 1.f, 0.3f, 0.45f, "xoxoxoxoxoxoxoxo"},
                 {Drum::OpenHat, 1.f, -0.3f, 0.3f, "..x.......x....."}};
    s.grooveBreak = {{Drum::ClosedHat, 1.f, 0.3f, 0.4f, "xoxoxoxoxoxoxoxo"},
                     {Drum::Kick, 1.f, 0.f, 0.7f, "x..............."}};
    s.master.delaySeconds = static_cast<float>(0.75 * 60.0 / s.bpm);
    return s;
}

// Upbeat racing: octave-pumping bass, bright tune sliding into its notes, four on the floor.
Style kartStyle(int variant) {
    Style s;
    s.levels = {1.f, 0.8f, 0.3f, 0.3f, 0.95f};
    s.seed = 5001 + static_cast<std::uint64_t>(variant);
    s.lead = squareLead();
    s.lead.wave = Wave::Saw;
    s.lead.unison = 2;
    s.lead.detune = 10.f;
    s.lead.cutoff = 4000.f;
    // Notes begin one and a half semitones low and slide up with a time constant of 25 ms.
    s.lead.pitchDrop = -1.5f;
    s.lead.pitchTime = 0.025f;
    s.bass = sawBass();
    s.bass.cutoff = 350.f;
    s.pad = warmPad();
    s.pad.gain = 0.05f;
    s.arp = chipArp();
    s.arp.wave = Wave::Pulse25;
    s.arpOctave = 1;
    s.grid = 2;
    s.density = 0.7f;
    s.gate = 0.8f;
    s.leap = 0.25f;
    s.low = -2;
    s.high = 8;
    s.master.reverbRoom = 0.5f;
    s.master.reverbWet = 0.15f;
    s.master.delayFeedback = 0.3f;
    s.master.delayWet = 0.22f;
    if (variant == 0) {
        s.bpm = 150.0;
        s.root = 62; // D mixolydian
        s.scale = kMixolydian;
        s.progressionA = {0, 6, 3, 0};
        s.progressionB = {5, 3, 0, 6};
        s.bassSteps = "R.O.R.O.R.O.R.OA";
        s.arpSteps = "3.2.1.2.3.2.1.2.";
        s.seconds = 84.0;
    } else {
        s.bpm = 156.0;
        s.root = 69; // A major
        s.scale = kMajor;
        s.progressionA = {0, 3, 4, 3};
        s.progressionB = {5, 4, 3, 4};
        // Lower than the shared range to make up for the higher root; the top step 6 is then MIDI
        // note 80.
        s.low = -4;
        s.high = 6;
        s.bassSteps = "RRO.RRO.RRO.R.O.";
        s.arpSteps = "0.1.2.3.2.1.0.1.";
        s.seconds = 86.0;
    }
    s.groove = {{Drum::Kick, 1.f, 0.f, 1.f, "x...x...x...x..."},
                {Drum::Clap, 1.f, 0.f, 0.8f, "....x.......x..."},
                {Drum::ClosedHat, 1.f, 0.3f, 0.45f, "oxoxoxoxoxoxoxox"}};
    s.grooveB = {{Drum::Kick, 1.f, 0.f, 1.f, "x...x...x...x..."},
                 {Drum::Snare, 1.f, 0.f, 0.8f, "....x.......x..."},
                 {Drum::OpenHat, 1.f, 0.3f, 0.45f, "..x...x...x...x."},
                 {Drum::Shaker, 1.f, -0.4f, 0.3f, "xoxoxoxoxoxoxoxo"}};
    s.grooveBreak = {{Drum::Shaker, 1.f, -0.4f, 0.4f, "xoxoxoxoxoxoxoxo"},
                     {Drum::Kick, 1.f, 0.f, 0.6f, "x.......x......."}};
    s.master.delaySeconds = static_cast<float>(0.5 * 60.0 / s.bpm);
    return s;
}

// Organic, watery and calm: marimba tune on a pentatonic, soft pads, drops of water, long echoes.
Style evolutionStyle(int variant) {
    Style s;
    s.levels = {1.f, 0.6f, 0.55f, 0.4f, 0.45f};
    s.seed = 6001 + static_cast<std::uint64_t>(variant);
    s.lead = marimba();
    s.bass = subBass();
    s.bass.wave = Wave::Sine;
    s.bass.gain = 0.5f;
    s.bassSteps = "R.....R.F.......";
    // Lets single steps ring for 0.4 of a beat, past the sixteenth they start on.
    s.bassGate = 1.6f;
    s.pad = warmPad();
    s.pad.wave = Wave::Triangle;
    s.pad.unison = 4;
    s.pad.detune = 14.f;
    s.pad.cutoff = 1800.f;
    s.pad.gain = 0.11f;
    s.pad.attack = 1.2f;
    s.pad.sweepDepth = 1.f;
    s.pad.sweepRate = 0.18f;
    s.arp = bell();
    s.arp.gain = 0.08f;
    s.arp.pan = 0.4f;
    s.arp.fmRatio = 2.f;
    s.arpOctave = 1;
    s.arpGate = 1.5f;
    s.grid = 2;
    s.density = 0.55f;
    s.gate = 1.f;
    s.leap = 0.25f;
    s.low = -2;
    s.high = 8;
    s.bubbles = 2.5f;
    s.crash = false;
    // With fills off, fillDrum has no effect.
    s.fills = false;
    s.master.reverbRoom = 0.85f;
    s.master.reverbWet = 0.4f;
    s.master.delayFeedback = 0.45f;
    s.master.delayWet = 0.35f;
    s.master.targetRms = 0.11f;
    if (variant == 0) {
        s.bpm = 90.0;
        s.root = 65; // F major pentatonic
        s.scale = kMajor;
        // Leaves out the fourth and seventh of the major scale, so weak notes come from five
        // pitches. Strong notes may still use the left-out ones when the chord contains them.
        s.avoid = (1u << 3) | (1u << 6);
        s.progressionA = {0, 5, 3, 4};
        s.progressionB = {3, 0, 3, 4};
        s.arpSteps = "0..2..3..1..2...";
        s.seconds = 92.0;
    } else {
        s.bpm = 82.0;
        s.root = 67; // G lydian
        s.scale = kLydian;
        s.avoid = 1u << 3;
        s.progressionA = {0, 1, 5, 4};
        s.progressionB = {5, 1, 4, 0};
        s.padExtra = 6;
        s.arpSteps = "4..3..2..0..2...";
        s.seconds = 96.0;
    }
    s.groove = {{Drum::Kick, 0.9f, 0.f, 0.5f, "x.........o....."},
                {Drum::Shaker, 1.f, 0.3f, 0.5f, "..x...x...x...xo"},
                {Drum::Rim, 0.8f, -0.3f, 0.35f, "....x.......x..."}};
    s.grooveB = {{Drum::Kick, 0.9f, 0.f, 0.5f, "x.........o....."},
                 {Drum::Shaker, 1.f, 0.3f, 0.5f, "oxoxoxoxoxoxoxox"},
                 {Drum::Block, 600.f, -0.3f, 0.3f, "....x.......x.h."}};
    s.grooveBreak = {{Drum::Shaker, 1.f, 0.3f, 0.35f, "..x...x...x...x."}};
    s.master.delaySeconds = static_cast<float>(0.75 * 60.0 / s.bpm);
    return s;
}

// Sparse ambient and tense: drone bass, dark clustered pad, lone bells, a heartbeat, a ticking clock.
Style lunaStyle(int variant) {
    Style s;
    s.levels = {1.f, 0.7f, 0.7f, 0.3f, 0.4f};
    s.seed = 7001 + static_cast<std::uint64_t>(variant);
    s.lead = bell();
    s.lead.gain = 0.22f;
    s.bass = sawBass();
    s.bass.cutoff = 220.f;
    s.bass.cutoffEnv = 200.f;
    s.bass.filterDecay = 1.f;
    s.bass.attack = 0.5f;
    s.bass.decay = 2.f;
    s.bass.sustain = 0.8f;
    s.bass.release = 1.2f;
    s.bass.gain = 0.4f;
    s.bass.reverb = 0.3f;
    // One note held for all four beats, repeated in each bar on the chord root.
    s.bassSteps = "R---------------";
    s.pad = warmPad();
    s.pad.cutoff = 650.f;
    s.pad.attack = 1.6f;
    s.pad.sweepDepth = 0.9f;
    s.pad.sweepRate = 0.07f;
    s.pad.gain = 0.09f;
    s.pad.reverb = 0.7f;
    // The ninth lies one scale step above the octave of the root, which gives the chord its dense
    // sound.
    s.padExtra = 8;
    s.arp = chipArp();
    s.arp.wave = Wave::Sine;
    s.arp.gain = 0.07f;
    s.arp.delay = 0.6f;
    s.arpOctave = 2;
    s.harmony = false;
    s.grid = 4;
    // Together with the quarter-note grid this averages about two notes a bar: 0.85 + 0.7 from the
    // strong beats and 0.25 from each of the others.
    s.density = 0.25f;
    s.gate = 1.f;
    s.leap = 0.35f;
    s.low = -2;
    s.high = 8;
    s.crash = false;
    s.fills = false;
    s.master.reverbRoom = 0.95f;
    s.master.reverbDamp = 0.5f;
    s.master.reverbWet = 0.5f;
    s.master.delayFeedback = 0.5f;
    s.master.delayWet = 0.4f;
    s.master.targetRms = 0.09f;
    if (variant == 0) {
        s.bpm = 66.0;
        s.root = 61; // C# phrygian
        s.scale = kPhrygian;
        s.progressionA = {0, 1, 0, 6};
        s.progressionB = {5, 1, 6, 0};
        s.arpSteps = "0.......2.......";
        s.seconds = 100.0;
    } else {
        s.bpm = 72.0;
        s.root = 65; // F harmonic minor
        s.scale = kHarmonicMinor;
        s.progressionA = {0, 5, 0, 4};
        s.progressionB = {3, 4, 0, 4};
        s.arpSteps = "3...........1...";
        s.seconds = 98.0;
    }
    s.groove = {{Drum::Kick, 0.8f, 0.f, 0.6f, "x..o............"},
                {Drum::Rim, 1.3f, 0.4f, 0.18f, "x...x...x...x..."},
                {Drum::ClosedHat, 1.f, -0.4f, 0.2f, "..........o....."}};
    s.grooveB = {{Drum::Kick, 0.8f, 0.f, 0.6f, "x..o....x..o...."},
                 {Drum::Rim, 1.3f, 0.4f, 0.18f, "x.o.x.o.x.o.x.o."},
                 {Drum::ClosedHat, 1.f, -0.4f, 0.2f, "..o.......o....."}};
    s.grooveBreak = {{Drum::Rim, 1.3f, 0.4f, 0.15f, "x.......x......."}};
    // One whole beat between echoes, about 0.91 s at 66 bpm.
    s.master.delaySeconds = static_cast<float>(1.0 * 60.0 / s.bpm);
    return s;
}

// Martial and strategic: military snare, timpani, brass over a minor ostinato.
Style commandStyle(int variant) {
    Style s;
    s.levels = {1.f, 0.7f, 0.45f, 0.35f, 1.f};
    s.seed = 8001 + static_cast<std::uint64_t>(variant);
    s.lead = brass();
    s.bass = sawBass();
    s.bass.cutoff = 300.f;
    s.bass.cutoffEnv = 1000.f;
    s.pad = warmPad();
    s.pad.gain = 0.07f;
    s.pad.attack = 0.3f;
    s.arp = chipArp();
    s.arp.wave = Wave::Saw;
    s.arp.cutoff = 1800.f;
    s.arp.gain = 0.07f;
    s.arp.decay = 0.1f;
    s.arp.pan = -0.3f;
    s.arpOctave = 0;
    s.grid = 2;
    s.density = 0.55f;
    s.gate = 0.9f;
    s.leap = 0.22f;
    s.low = -2;
    s.high = 8;
    // The fill function gives toms a falling pitch computed from the root, so no tuning is needed
    // here.
    s.fillDrum = Drum::Tom;
    s.master.reverbRoom = 0.75f;
    s.master.reverbWet = 0.28f;
    s.master.delayWet = 0.12f;
    if (variant == 0) {
        s.bpm = 112.0;
        s.root = 67; // G harmonic minor
        s.scale = kHarmonicMinor;
        s.progressionA = {0, 5, 3, 4};
        s.progressionB = {5, 3, 0, 4};
        s.bassSteps = "R.RRR.RRR.RRO.F.";
        s.arpSteps = "0.0.1.1.2.2.1.1.";
        s.seconds = 90.0;
    } else {
        s.bpm = 120.0;
        s.root = 62; // D minor
        s.scale = kMinor;
        s.progressionA = {0, 6, 5, 6};
        s.progressionB = {3, 5, 6, 0};
        s.lead.wave = Wave::Square;
        s.lead.unison = 2;
        s.bassSteps = "R.R.RRR.R.R.RRFA";
        s.arpSteps = "2.2.2.2.1.1.0.0.";
        s.seconds = 90.0;
    }
    // Also sets the tom in the B groove, which plays at two and a half times this frequency: 98 Hz
    // and 245 Hz for root 67.
    const float timpani = hz(s.root - 24);
    s.groove = {{Drum::Snare, 1.f, 0.1f, 0.75f, "x.ox.ox.x.oxx.oo"},
                {Drum::Timpani, timpani, -0.2f, 0.8f, "x.......x......."},
                {Drum::Kick, 1.f, 0.f, 0.6f, "x...x...x...x..."}};
    s.grooveB = {{Drum::Snare, 1.f, 0.1f, 0.75f, "x..xx.x.x..xx.xx"},
                 {Drum::Timpani, timpani, -0.2f, 0.8f, "x.....x.x.....o."},
                 {Drum::Kick, 1.f, 0.f, 0.6f, "x...x...x...x..."},
                 {Drum::Tom, timpani * 2.5f, 0.4f, 0.5f, "......x.......x."}};
    s.grooveBreak = {{Drum::Snare, 1.f, 0.1f, 0.35f, "o.o.o.o.o.o.oooo"},
                     {Drum::Timpani, timpani, -0.2f, 0.6f, "x..............."}};
    s.master.delaySeconds = static_cast<float>(0.75 * 60.0 / s.bpm);
    return s;
}

// Quirky and hopping: swung staccato tune scooping into wide leaps, wood blocks, springs.
Style qbertStyle(int variant) {
    Style s;
    s.levels = {1.f, 0.7f, 0.f, 0.45f, 0.8f};
    s.seed = 9001 + static_cast<std::uint64_t>(variant);
    s.lead = chipLead();
    s.lead.wave = Wave::Pulse12;
    s.lead.pitchDrop = -3.f;
    s.lead.pitchTime = 0.025f;
    s.lead.vibratoDepth = 0.f;
    s.lead.gain = 0.22f;
    s.bass = sawBass();
    s.bass.wave = Wave::Square;
    s.bass.cutoff = 500.f;
    s.bass.cutoffEnv = 900.f;
    s.bass.subLevel = 0.3f;
    s.bassGate = 0.4f;
    s.bassSteps = "R...O...F...O...";
    s.hasPad = false;
    s.arp = marimba();
    s.arp.gain = 0.16f;
    s.arp.pan = 0.35f;
    s.arpOctave = 0;
    s.grid = 2;
    s.density = 0.65f;
    s.gate = 0.45f;
    s.leap = 0.45f;
    // Rolled before the leap bands, so 22% of weak notes try an octave and the other 78% are
    // split: about 35% of all weak notes skip, 9% repeat and 34% step.
    s.hop = 0.22f;
    s.low = -3;
    s.high = 9;
    s.crash = false;
    s.fillDrum = Drum::Block;
    s.master.reverbRoom = 0.4f;
    s.master.reverbWet = 0.15f;
    s.master.delayFeedback = 0.3f;
    s.master.delayWet = 0.2f;
    if (variant == 0) {
        s.bpm = 124.0;
        s.root = 67; // G major, swung
        s.scale = kMajor;
        // Moves the middle of each beat from 0.5 to 0.64 for every part, the drums included.
        s.swing = 0.14f;
        s.progressionA = {0, 3, 1, 4};
        s.progressionB = {5, 1, 4, 0};
        s.arpSteps = "....0...2...1...";
        s.seconds = 84.0;
    } else {
        s.bpm = 116.0;
        s.root = 63; // Eb lydian
        s.scale = kLydian;
        s.swing = 0.1f;
        s.progressionA = {0, 1, 0, 4};
        s.progressionB = {5, 1, 4, 4};
        s.bassSteps = "R.....O.F...R.O.";
        s.arpSteps = "..0...2...0...3.";
        s.seconds = 86.0;
    }
    // A fourth below the tonic, about 294 Hz for root 67. The quiet section plays it a fifth
    // higher through the factor 1.5.
    const float spring = hz(s.root - 5);
    s.groove = {{Drum::Kick, 1.1f, 0.f, 0.9f, "x.......x......."},
                {Drum::Rim, 1.f, 0.1f, 0.6f, "....x.......x..."},
                {Drum::Block, 900.f, 0.35f, 0.45f, "..x...x...h.x..."},
                {Drum::Boing, spring, -0.3f, 0.5f, "..............x."}};
    s.grooveB = {{Drum::Kick, 1.1f, 0.f, 0.9f, "x.....x.x......."},
                 {Drum::Clap, 1.f, 0.1f, 0.5f, "....x.......x..."},
                 {Drum::Block, 900.f, 0.35f, 0.45f, "x.h.x.h.x.h.x.hh"},
                 {Drum::Boing, spring, -0.3f, 0.5f, "......x.......x."}};
    s.grooveBreak = {{Drum::Block, 900.f, 0.35f, 0.4f, "x...h...x...h.h."},
                     {Drum::Boing, spring * 1.5f, -0.3f, 0.5f, "........x......."}};
    s.master.delaySeconds = static_cast<float>(0.5 * 60.0 / s.bpm);
    return s;
}

// Links an output name to a function that builds its style. The variant is passed to that
// function, where 0 selects the first version and any other value the second.
struct TrackEntry {
    const char* file;
    Style (*style)(int variant);
    int variant;
};

// The array size must match the number of rows. A row short would leave a null file name, which
// the string comparison in findTrack can't take. The order here is also the order of trackNames.
const std::array<TrackEntry, 18> kTracks{{
    {"tobblinquorp1.ogg", introStyle, 0},
    {"tobblinquorp2.ogg", introStyle, 1},
    {"backgroundsong.ogg", mainStyle, 0},
    {"backgroundsong2.ogg", mainStyle, 1},
    {"platform1.ogg", platformStyle, 0},
    {"platform2.ogg", platformStyle, 1},
    {"sideshooter1.ogg", sideShooterStyle, 0},
    {"sideshooter2.ogg", sideShooterStyle, 1},
    {"kart1.ogg", kartStyle, 0},
    {"kart2.ogg", kartStyle, 1},
    {"evolution1.ogg", evolutionStyle, 0},
    {"evolution2.ogg", evolutionStyle, 1},
    {"luna1.ogg", lunaStyle, 0},
    {"luna2.ogg", lunaStyle, 1},
    {"command1.ogg", commandStyle, 0},
    {"command2.ogg", commandStyle, 1},
    {"qbert1.ogg", qbertStyle, 0},
    {"qbert2.ogg", qbertStyle, 1},
}};

// Exact, case-sensitive match on the whole name. The pointer refers to the static table and stays
// valid; null means the name is unknown.
const TrackEntry* findTrack(const std::string& name) {
    for (const TrackEntry& entry : kTracks)
        if (name == entry.file)
            return &entry;
    return nullptr;
}

// Repeats the layout that compose uses, which gives the same sum because arrange depends only on
// the style.
double totalBeats(const Style& style) {
    double beats = 0.0;
    for (const Section& section : arrange(style))
        beats += section.bars * 4.0;
    return beats;
}

// Writes the lowest byte first whatever the machine's own byte order. 44100 is 0xAC44, so four
// bytes come out as 44 AC 00 00.
void putLe(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

} // namespace

// Built on the first call and kept for the rest of the program, so callers may hold on to the
// reference.
const std::vector<std::string>& trackNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const TrackEntry& entry : kTracks)
            list.emplace_back(entry.file);
        return list;
    }();
    return names;
}

// Leaves seconds untouched for an unknown name. The value is the length before endAfterDecay, so
// the finished track can be shorter.
bool trackSeconds(const std::string& name, double& seconds) {
    const TrackEntry* entry = findTrack(name);
    if (!entry)
        return false;
    const Style style = entry->style(entry->variant);
    seconds = beatToSeconds(style, totalBeats(style)) + kTailSeconds;
    return true;
}

RenderedTrack renderTrack(const std::string& name, double maxSeconds) {
    RenderedTrack result;
    const TrackEntry* entry = findTrack(name);
    if (!entry) {
        result.error = "unknown track \"" + name + "\"";
        return result;
    }
    const Style style = entry->style(entry->variant);
    // Refers to the local style, so the style has to be declared first and must not change from
    // here on.
    Composer composer(style);
    // The whole track is composed even when only its beginning is wanted, so an excerpt contains
    // the same notes as the full version.
    const double beats = composer.compose();
    double seconds = beatToSeconds(style, beats) + kTailSeconds;
    // Zero or a negative value means no limit.
    if (maxSeconds > 0.0)
        seconds = std::min(seconds, maxSeconds);

    // Each part is rendered on its own and brought to its share of the mix
    // by its loudness where it plays, so the balance holds whatever the patch gains.
    const std::size_t frames = static_cast<std::size_t>(seconds * kSampleRate);
    Mix mix(frames);
    // Scratch mix reused for one part after another; it must be cleared before each, or earlier
    // parts would be added again.
    Mix part(frames);
    static constexpr std::array<Part, 4> kParts{Part::Lead, Part::Bass, Part::Pad, Part::Arp};
    for (const Part which : kParts) {
        part.clear();
        const Patch& patch = patchFor(style, which);
        for (const NoteEvent& e : composer.notes) {
            if (e.part != which)
                continue;
            const double start = beatToSeconds(style, e.beat);
            // Events are not in time order, so later ones must still be looked at and the loop
            // can't stop here.
            if (start >= seconds)
                continue;
            // Start and end are converted separately, so a swung note gets the length of the
            // stretched or squeezed part of the beat it covers.
            const double length = beatToSeconds(style, e.beat + e.beats) - start;
            renderNote(part, patch, start, length, e.midi, e.velocity);
        }
        // A part without notes has no loudness to scale by; the test below skips it and avoids
        // dividing by zero. Otherwise a part measured at 0.04 with level 0.8 is multiplied by 0.8
        // * 0.1 / 0.04 = 2.
        const float rms = part.activeRms();
        if (rms > 0.f)
            mix.addMix(part, style.levels[static_cast<std::size_t>(which)] * kPartRms / rms);
    }
    part.clear();
    // A stream of its own for the drum sounds, so changes in composing don't shift the noise by
    // themselves. The hits share it, each one continuing where the last stopped.
    Rng noise(style.seed ^ 0xD1B54A32D192ED03ull);
    for (const HitEvent& e : composer.hits) {
        const double start = beatToSeconds(style, e.beat);
        if (start >= seconds)
            continue;
        renderDrum(part, e.drum, start, e.velocity, e.tune, e.pan, noise);
    }
    // The drums are balanced as one group, so the line levels set the relation between drums and
    // levels[4] sets the group against the other parts.
    const float drumRms = part.activeRms();
    if (drumRms > 0.f)
        mix.addMix(part, style.levels[4] * kPartRms / drumRms);
    // Runs on the sum of the balanced parts. Trimming below is left out for a shortened excerpt,
    // which keeps the length asked for.
    result.samples = master(mix, style.master);
    // Whatever of the room left for the last sound to ring out is still there
    // after it has died away goes, so the next track follows at once.
    if (maxSeconds <= 0.0 || maxSeconds >= beatToSeconds(style, beats) + kTailSeconds)
        endAfterDecay(result.samples, 2, kSampleRate);
    result.channels = 2;
    result.sampleRate = kSampleRate;
    result.ok = true;
    return result;
}

namespace {

// Number of frames up to and including the last frame in which a sample
// reaches -60 dBFS; 0 when none does.
std::size_t framesToDecay(const std::vector<std::int16_t>& samples, int channels) {
    // Must not be 0, since it divides the sample count; both callers check channels first.
    const std::size_t width = static_cast<std::size_t>(channels);
    // Counts frames from the end, with frame as a count and frame - 1 as the index, so the
    // unsigned value stops at 0 without wrapping. One loud channel is enough.
    for (std::size_t frame = samples.size() / width; frame > 0; --frame)
        for (std::size_t c = 0; c < width; ++c)
            if (std::abs(static_cast<double>(samples[(frame - 1) * width + c])) >= kDecayLevel)
                return frame;
    return 0;
}

} // namespace

double secondsAfterDecay(const std::vector<std::int16_t>& samples, int channels, int sampleRate) {
    if (channels < 1 || sampleRate < 1)
        return 0.0;
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    // A file with 44100 frames whose last loud frame is number 30000 gives 14100 / 44100, about
    // 0.32 s. An entirely quiet file returns its full length.
    return static_cast<double>(frames - framesToDecay(samples, channels)) / sampleRate;
}

// Changes the samples in place. Loud material is never touched, because both the fade and the cut
// begin after the last loud frame.
void endAfterDecay(std::vector<std::int16_t>& samples, int channels, int sampleRate) {
    if (channels < 1 || sampleRate < 1)
        return;
    const std::size_t width = static_cast<std::size_t>(channels);
    const std::size_t frames = samples.size() / width;
    const std::size_t loud = framesToDecay(samples, channels);
    const std::size_t kept = static_cast<std::size_t>(std::lround(kSecondsKeptAfterDecay * sampleRate));
    // Never longer than the input: when less than the kept time follows the last loud frame,
    // nothing is cut but that rest is still faded.
    const std::size_t end = std::min(frames, loud + kept);
    // A linear fade over what follows the last loud frame, to 0 at the end.
    for (std::size_t frame = loud; frame < end; ++frame) {
        // For four frames the factors are 0.75, 0.5, 0.25 and 0. If nothing follows the last loud
        // frame the loop doesn't run, so the divisor is at least 1.
        const double g = static_cast<double>(end - 1 - frame) / static_cast<double>(end - loud);
        for (std::size_t c = 0; c < width; ++c) {
            std::int16_t& s = samples[frame * width + c];
            // The factor lies in 0..1, so the rounded value fits 16 bits.
            s = static_cast<std::int16_t>(std::lround(s * g));
        }
    }
    // Also drops samples at the end that don't make up a whole frame.
    samples.resize(end * width);
}

bool writeWav(const std::string& path, const std::vector<std::int16_t>& samples, int channels,
              int sampleRate) {
    if (channels < 1 || sampleRate < 1)
        return false;
    // WAV stores its sizes in 32 bits, so the audio plus the 36 bytes added below has to stay
    // under 4 GiB.
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string header;
    header += "RIFF";
    // The RIFF size leaves out its own first 8 bytes, so a 44-byte header counts as 36.
    putLe(header, 36 + dataBytes, 4);
    header += "WAVEfmt ";
    putLe(header, 16, 4);
    putLe(header, 1, 2); // PCM
    putLe(header, static_cast<std::uint32_t>(channels), 2);
    putLe(header, static_cast<std::uint32_t>(sampleRate), 4);
    // Bytes per second: 44100 * 2 * 2 = 176400 for CD-rate stereo.
    putLe(header, static_cast<std::uint32_t>(sampleRate * channels * 2), 4);
    // Bytes per frame over all channels, 4 for stereo.
    putLe(header, static_cast<std::uint32_t>(channels * 2), 2);
    putLe(header, 16, 2);
    header += "data";
    putLe(header, dataBytes, 4);

    std::string body;
    body.reserve(samples.size() * 2);
    // Going through the unsigned type keeps the two's complement bits, so -1 is written as FF FF.
    for (const std::int16_t s : samples)
        putLe(body, static_cast<std::uint16_t>(s), 2);

    // An existing file at this path is replaced, and a failed write can leave an incomplete one
    // behind.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
    // Closing before the test flushes buffered data, so an error such as a full disk shows in the
    // stream state returned below.
    out.close();
    return static_cast<bool>(out);
}

} // namespace music
