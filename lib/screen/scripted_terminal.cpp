/*
 * Plays queued keys back one at a time and records what is presented, throwing ScriptEnded when a
 * wait finds the queue empty.
 */
#include "screen/scripted_terminal.h"

ScriptedTerminal::ScriptedTerminal(std::vector<std::string> keys) { add_keys(keys); }

void ScriptedTerminal::add_keys(const std::vector<std::string>& keys) {
    for (const auto& k : keys) keys_.push_back(k);
}

void ScriptedTerminal::type(std::string_view text) {
    for (char c : text) keys_.push_back(std::string(1, c));
}

void ScriptedTerminal::present(const Screen& screen) {
    ++presents;
    last_presented = screen;
}

std::string ScriptedTerminal::next_key(bool wait) {
    if (!keys_.empty()) {
        // Only empty polls in a row count: after a key, 10000 of them return empty and the next
        // one throws.
        empty_polls_ = 0;
        std::string key = keys_.front();
        keys_.pop_front();
        return key;
    }
    // A polling loop with nothing left to read would spin for ever.
    if (wait || ++empty_polls_ > 10000) throw ScriptEnded{};
    return {};
}

void ScriptedTerminal::discard_keys() {
    if (flush_drops_keys) keys_.clear();
}
