#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace platform::test {

// A program that a test starts with an environment of the test's making
// keeps the test's runtime folder (unless env names one): without it the
// program would take its cable locks in the folder shared by every process
// of the user that has none, and wait for whoever holds the cable there.
inline void KeepRuntimeFolder(std::vector<std::string>& env)
{
    const std::string key = "XDG_RUNTIME_DIR=";
    const bool named = std::any_of(env.begin(), env.end(), [&](const std::string& e) { return e.rfind(key, 0) == 0; });
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && !named)
        env.push_back(key + run);
}

} // namespace platform::test
