#pragma once

// A folder for a file build from the command line: copies of the example's
// fuse device U3 with its JEDEC data file, the suite's configuration folder
// naming this folder the working one, and the run as a user starts it.

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/ProgramBench.h"
#include "programs/tarkon/shell/startup/tests/LongChain.h"

namespace benchchain {

struct BuildFolder {
    BuildFolder(const std::string& source, int devices, int programmed, const std::string& name = "bench_chain_build")
        : path(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid())))
    {
        namespace fs = std::filesystem;
        fs::remove_all(path);
        fs::create_directories(path / "config" / "tarkon");
        std::ifstream in(source + "/examples/chain.xcf");
        std::stringstream example;
        example << in.rdbuf();
        std::ofstream(path / "chain.xcf") << longchain::CopiesOfU3(example.str(), devices, programmed);
        // A data file as a user's is: written a while before the build.
        fs::copy_file(source + "/examples/u3.jed", path / "u3.jed");
        fs::last_write_time(path / "u3.jed", fs::file_time_type::clock::now() - std::chrono::hours(1));
        // The build's scratch files go to the working folder: this one.
        std::ofstream(path / "config" / "tarkon" / "Tarkon.ini")
            << "[Directory]\r\nWorking Directory=" << path.string() << "\r\n";
    }
    ~BuildFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    BuildFolder(const BuildFolder&) = delete;
    BuildFolder& operator=(const BuildFolder&) = delete;

    std::string File(const std::string& leaf) const { return (path / leaf).string(); }
    // The program's arguments: -infile chain.xcf -oft <kind...> -of <output>.
    std::vector<std::string> Args(const std::string& program, const std::vector<std::string>& kind,
                                  const std::string& output) const
    {
        std::vector<std::string> args = {program, "-infile", File("chain.xcf"), "-oft"};
        args.insert(args.end(), kind.begin(), kind.end());
        args.insert(args.end(), {"-of", File(output)});
        return args;
    }
    // The environment a user's run has, with the folders of its own.
    std::vector<std::string> Environment() const
    {
        return {"XDG_CONFIG_HOME=" + File("config"), "XDG_STATE_HOME=" + File("state"), "PATH=/usr/bin:/bin",
                "TMPDIR=" + path.string()};
    }
    // tarkon -infile chain.xcf -oft -svf -of chain.svf, as a user starts it.
    int Run(const std::string& bin, double* peakMiB = nullptr) const
    {
        return programbench::RunProgram(Args(bin + "/tarkon", {"-svf"}, "chain.svf"), Environment(), path.string(),
                                        peakMiB);
    }
    std::filesystem::path path;
};

} // namespace benchchain
