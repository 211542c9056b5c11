#pragma once

// The kestrad program started as a user starts it (standard input closed, a
// profile and log of the test's own), with its exit code and texts.

#include <string>
#include <vector>

#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace kestradtest {

inline const std::string kKestrad = std::string(TARKON_BIN_DIR) + "/kestrad";

struct Ran {
    int code;
    std::string output;
    std::string log;
};

inline Ran RunKestrad(const shelltest::TempFolder& folder, const std::vector<std::string>& args,
                      std::vector<std::string> env = {})
{
    std::vector<std::string> argv = {kKestrad};
    argv.insert(argv.end(), args.begin(), args.end());
    env.push_back("XDG_STATE_HOME=" + folder.File("state"));
    const programtest::Started s = programtest::Start(folder, argv, "run", env);
    Ran run;
    run.code = programtest::Wait(s).code;
    run.output = shelltest::ReadText(s.outPath);
    run.log = shelltest::ReadText(folder.File("state/tarkon/Kestrad.log"));
    return run;
}

} // namespace kestradtest
