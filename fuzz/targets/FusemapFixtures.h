#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fusemap/engine/FmapEngine.h"
#include "fuzz/FuzzSupport.h"

// The synthetic devices of the fuse-map engine's tests: each JDF with a
// JEDEC file that fits it. The work directory holds copies of them, and the
// engine runs there, so every file it writes stays inside.
namespace fuzz::fusemap {

struct Device {
    const char* jdf; // the name without ".jdf"
    const char* jedec;
};
inline const std::vector<Device>& Devices()
{
    static const std::vector<Device> devices = {
        {"syn_stride", "stride.jed"}, {"syn_phys", "phys.jed"},     {"syn_arch", "arch.jed"},
        {"syn_block", "block.jed"},   {"syn_extra", "extra.jed"},   {"syn_keyed", "keyed.jed"},
        {"syn_matrix", "matrix.jed"}, {"syn_segment", "segment.jed"}, {"syn_timed", "timed.jed"},
    };
    return devices;
}
inline const Device& Pick(uint8_t byte)
{
    return Devices()[byte % Devices().size()];
}

inline std::string FixtureDir()
{
    return std::string(SourceDir()) + "/fusemap/tests/data";
}

// Copies the fixtures into the work directory once; the directory's path.
inline const std::string& Prepared()
{
    static const std::string dir = [] {
        for (const Device& d : Devices()) {
            WriteInput(d.jedec, ReadFile(FixtureDir() + "/" + d.jedec));
            const std::string jdf = std::string(d.jdf) + ".jdf";
            WriteInput(jdf, ReadFile(FixtureDir() + "/" + jdf));
        }
        WriteInput("syn_stride.ini", ReadFile(FixtureDir() + "/syn_stride.ini"));
        return WorkDir();
    }();
    return dir;
}

// An engine that says nothing.
struct QuietEngine {
    fmap::Engine engine;
    QuietEngine()
    {
        engine.SetMessageSink([](int, const std::string&) {});
        engine.SetPrompter(
            [](const std::string&, const std::string& allowed) { return allowed.empty() ? 'y' : allowed[0]; });
    }
    int Run(std::vector<std::string> args)
    {
        args.insert(args.begin(), "Tarkon");
        std::vector<const char*> argv;
        for (const std::string& a : args)
            argv.push_back(a.c_str());
        return engine.Run(static_cast<int>(argv.size()), argv.data());
    }
};

} // namespace fuzz::fusemap
