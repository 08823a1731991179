#pragma once
// The game's sound library. Every clip is synthesised in code from oscillators, envelopes,
// noise and filters: no sound files are shipped.
//
// Effects (mono, a fraction of a second each):
//   coin, moneyDrop, collect, itemDrop, itemPick, till, star, upgrade, unlock, click,
//   levelUp, trash, whoosh, pop, error
// Music loops (stereo, seamless: the last bar's tails continue into the first):
//   music_day (cheerful, 16 s), music_night (calm, 12.8 s), music_cafe (light, 9.6 s)
//
// A clip is synthesised the first time it is asked for and kept for the life of the process.
// AudioSystem::Init synthesises them all up front so play never stalls on a first use; the
// three music loops are made on their own threads meanwhile, and the time taken is logged.
// Output is identical on every run: noise uses fixed seeds.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class AudioClip;

class AudioClips {
public:
    // The clip called `name`, or nullptr (with a warning, once per name) if there is none.
    static std::shared_ptr<AudioClip> Get(std::string_view name);
    // True for a built-in name or one added with Add.
    static bool Has(std::string_view name);
    static const std::vector<std::string>& EffectNames();
    static const std::vector<std::string>& MusicNames();

    // Makes `clip` available under its own name, replacing any clip of that name.
    static void Add(std::shared_ptr<AudioClip> clip);

    // Synthesises every built-in clip not made yet; returns the milliseconds it took.
    static double SynthesizeAll();
    // Milliseconds spent synthesising since start (or since Clear).
    static double synthesisMilliseconds();
    // Forgets every clip (they are made again on the next Get).
    static void Clear();
};
