#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"

// What the command-line targets share. The input is the argument vector, one
// argument a line. "$NAME" stands for a fixture file, copied into a fresh
// folder of the input, and "$DIR" for that folder; the run takes place in
// it, so that whatever a program writes beside its inputs or under a
// relative name stays there. A '/' of the input's own becomes '_': no
// argument names a place outside the folder. The user's folders (home,
// configuration, state, temporary files) are the private directory's too.
namespace fuzz {

struct Fixture {
    const char* token; // "$SVF"
    const char* name;  // the file's name in the run's folder
    std::string source;
};

class ArgumentRun {
public:
    ArgumentRun(const uint8_t* data, std::size_t size, const std::vector<Fixture>& fixtures)
    {
        UserFolders();
        std::error_code ec;
        m_folder = Path("run");
        std::filesystem::remove_all(m_folder, ec);
        std::filesystem::create_directories(m_folder, ec);
        m_cwd = ::open(".", O_RDONLY | O_DIRECTORY);
        Require(m_cwd >= 0 && ::chdir(m_folder.c_str()) == 0, "the run's folder can be entered");
        std::string arg;
        for (std::size_t i = 0; i <= size; ++i) {
            if (i < size && data[i] != '\n') {
                arg += static_cast<char>(data[i]);
                continue;
            }
            m_args.push_back(Resolve(arg, fixtures));
            arg.clear();
        }
    }
    ~ArgumentRun()
    {
        if (m_cwd >= 0) {
            Require(::fchdir(m_cwd) == 0, "the fuzzer's folder can be entered again");
            ::close(m_cwd);
        }
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    ArgumentRun(const ArgumentRun&) = delete;
    ArgumentRun& operator=(const ArgumentRun&) = delete;

    const std::vector<std::string>& Args() const { return m_args; }
    // Puts a fixture into the run's folder whether an argument names it or
    // not (a file a program finds by itself); its path.
    std::string Place(const Fixture& f)
    {
        const std::string path = m_folder + "/" + f.name;
        if (!std::filesystem::exists(path)) {
            static std::map<std::string, std::string> cache;
            auto it = cache.find(f.source);
            if (it == cache.end())
                it = cache.emplace(f.source, ReadFile(f.source)).first;
            WriteInput("run/" + std::string(f.name), it->second);
        }
        return path;
    }
    const std::string& Folder() const { return m_folder; }

private:
    static void UserFolders()
    {
        static const bool done = [] {
            for (const char* name : {"home", "config", "state", "tmp"})
                std::filesystem::create_directories(Path(name));
            ::setenv("HOME", Path("home").c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
            ::setenv("XDG_STATE_HOME", Path("state").c_str(), 1);
            ::setenv("TMPDIR", Path("tmp").c_str(), 1);
            return true;
        }();
        (void)done;
    }

    std::string Resolve(std::string arg, const std::vector<Fixture>& fixtures)
    {
        for (const Fixture& f : fixtures) {
            if (arg == f.token)
                return Place(f);
        }
        const bool inFolder = arg.rfind("$DIR", 0) == 0;
        if (inFolder)
            arg.erase(0, 4);
        for (char& c : arg)
            if (c == '/')
                c = '_';
        return inFolder ? m_folder + "/" + arg : arg;
    }

    std::string m_folder;
    int m_cwd = -1;
    std::vector<std::string> m_args;
};

} // namespace fuzz
