// A Terminal for tests and benchmarks: keys come from a list. When the list is used up and
// the program waits for a key, the run ends with ScriptEnded, so a test never hangs; a
// polling loop gets empty answers for a while first (type-ahead checks see "no key").
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "screen/console.h"

struct ScriptEnded {};

class ScriptedTerminal : public Terminal {
public:
    ScriptedTerminal() = default;
    explicit ScriptedTerminal(std::vector<std::string> keys);
    void add_keys(const std::vector<std::string>& keys);
    // Each character of the text as one key.
    void type(std::string_view text);

    void present(const Screen& screen) override;
    std::string next_key(bool wait) override;
    void discard_keys() override;
    void beep() override { ++beeps; }
    void pause_ms(int milliseconds) override {
        paused_ms += milliseconds;
        paused_screen = last_presented;
    }

    // Whether flush_keys really drops what is queued. Tests of type-ahead leave it on;
    // scripts that type ahead of a flush turn it off so that their keys survive.
    bool flush_drops_keys = false;
    int beeps = 0;
    long paused_ms = 0;
    int presents = 0;
    Screen last_presented;
    Screen paused_screen;  // what a timed display showed during its pause

private:
    std::deque<std::string> keys_;
    int empty_polls_ = 0;
};
