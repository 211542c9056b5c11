#pragma once

// One run of an algorithm file as a programming engine makes it: a runner
// and an SvpPort, a program directory, the device's fuse data, the
// operation, live or into an SVF file.

#include <functional>

#include "algorithm/SvpPort.h"
#include "algorithm/runner/tests/RunnerTestUtil.h"
#include "algorithm/tests/ProgramSequence.h"
#include "algorithm/tests/SvfCheck.h"

namespace runnertest {

// A program directory of its own: the catalogue and DTDs of the build, so
// that the files a run writes beside them stay apart from other tests'.
struct ProgramDir {
    ProgramDir()
    {
        for (const char* name : {"ErrorList.txt", "SVF_Plus.dtd", "DIV_Avid_Iviz.dtd"})
            fs::copy_file(kProgramDir + "/" + name, dir.File(name));
    }
    TempDir dir{"runner"};
};

inline std::string SimFuseAlgorithm()
{
    return kAlgorithmDir + "/SimFuse_U3.svp";
}

// The fuse rows the tests program into U3.
inline std::unique_ptr<SvpData> FuseRowsData()
{
    auto data = std::make_unique<SvpData>();
    AddField(*data, "FuseArray_TDI", 32, svptest::FuseRows());
    return data;
}

struct RunResult {
    int rc = 0;
    std::string error; // the last message
    std::string allErrors;
};

// The output of a run: opened after the fuse data is given, closed after
// the operation; each returns the writer's result.
struct Output {
    std::function<int(SvpRunner&)> open;
    std::function<int(SvpRunner&)> close;
};

// A run over the port: live on its cable, or into the output.
inline RunResult RunAlgorithmWith(SvpPort& port, const ProgramDir& program, const std::string& algorithm,
                                  const char* operation, const std::unique_ptr<SvpData>& data,
                                  const Output& output = {})
{
    RunResult result;
    SvpRunner runner;
    runner.SetSvpPort(&port);
    const std::string dir = program.dir.Path().string();
    result.rc = runner.Initialize(dir.c_str());
    if (result.rc >= 0)
        result.rc = runner.LoadSVPFile(algorithm.c_str());
    if (result.rc >= 0) {
        runner.SetExternalSVPData(data.get());
        if (output.open)
            result.rc = output.open(runner);
    }
    if (result.rc >= 0) {
        port.InitState(STATE_UNDEFINED);
        runner.SetOperationGroupIndex(0);
        result.rc = runner.Execute(operation);
        port.WrapState(STATE_UNDEFINED);
    }
    if (output.close && output.close(runner) != 0 && result.rc >= 0)
        result.rc = kSvpFailed;
    ErrorHandler* errors = runner.GetErrorHandler();
    for (int i = 0; errors != nullptr && i < errors->GetNumberOfErrorOccured(); ++i) {
        result.error = errors->GetErrorOccured(i);
        result.allErrors += result.error;
    }
    return result;
}

inline RunResult RunAlgorithm(const ProgramDir& program, const std::string& algorithm, const char* operation,
                              const std::unique_ptr<SvpData>& data, const std::string& svf = std::string())
{
    SvpPort port;
    Output output;
    if (!svf.empty()) {
        output.open = [&](SvpRunner& r) {
            return r.WriteSVF(1, false, false, svf.c_str(), "! Written by the algorithm processor", true);
        };
        output.close = [](SvpRunner& r) { return r.WriteSVF(0, false, false, nullptr, nullptr, true); };
    }
    RunResult result = RunAlgorithmWith(port, program, algorithm, operation, data, output);
    // Every SVF a run writes must pass the suite's checker.
    if (!svf.empty() && result.rc >= 0) {
        EXPECT_TRUE(svftest::LintPasses(svf));
    }
    return result;
}

} // namespace runnertest
