#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace rulestest {

namespace fs = std::filesystem;

// One run of the fake converter as it recorded it.
struct Run {
    std::string cwd;
    std::string stdoutKind;
    std::vector<std::string> args;
};

// A scratch folder that is removed again.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& tag)
        : m_path(fs::temp_directory_path() / (tag + "_" + std::to_string(getpid())))
    {
        fs::remove_all(m_path);
        fs::create_directories(m_path);
        m_path = fs::canonical(m_path);
    }
    ~ScratchDir() { fs::remove_all(m_path); }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

// Places the fake converter at path (creating its folders).
inline void InstallFake(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    fs::copy_file(RULES_FAKE_CONVERTER, path, fs::copy_options::overwrite_existing);
    fs::permissions(path, fs::perms::owner_all);
}

// The exit codes of the coming runs ("crash" for a signal); forgets the
// runs recorded so far.
inline void PlanRuns(const fs::path& workDir, const std::string& plan)
{
    fs::remove(workDir / "fake_converter.args");
    std::ofstream(workDir / "fake_converter.cfg") << plan << "\n";
}

inline std::vector<Run> RecordedRuns(const fs::path& workDir)
{
    std::vector<Run> runs;
    std::ifstream in(workDir / "fake_converter.args");
    for (std::string line; std::getline(in, line);) {
        if (line == "RUN") {
            runs.emplace_back();
        } else if (!runs.empty() && runs.back().cwd.empty() && line.rfind("cwd ", 0) == 0) {
            runs.back().cwd = line.substr(4);
        } else if (!runs.empty() && runs.back().stdoutKind.empty() && line.rfind("stdout ", 0) == 0) {
            runs.back().stdoutKind = line.substr(7);
        } else if (!runs.empty()) {
            runs.back().args.push_back(line);
        }
    }
    return runs;
}

} // namespace rulestest
