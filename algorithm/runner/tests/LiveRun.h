#pragma once

// One run of an algorithm file as a programming engine makes it: a runner
// and an SvpPort, a program directory, the device's fuse data, the
// operation, live or into an SVF file.

#include "algorithm/SvpPort.h"
#include "algorithm/runner/tests/RunnerTestUtil.h"
#include "algorithm/tests/ProgramSequence.h"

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

inline RunResult RunAlgorithm(const ProgramDir& program, const std::string& algorithm, const char* operation,
                              const std::unique_ptr<SvpData>& data, const std::string& svf = std::string())
{
    RunResult result;
    SvpPort port;
    SvpRunner runner;
    runner.SetSvpPort(&port);
    const std::string dir = program.dir.Path().string();
    result.rc = runner.Initialize(dir.c_str());
    if (result.rc >= 0)
        result.rc = runner.LoadSVPFile(algorithm.c_str());
    if (result.rc >= 0) {
        runner.SetExternalSVPData(data.get());
        if (!svf.empty())
            result.rc = runner.WriteSVF(1, false, false, svf.c_str(), "! Written by the algorithm processor", true);
    }
    if (result.rc >= 0) {
        port.InitState(STATE_UNDEFINED);
        runner.SetOperationGroupIndex(0);
        result.rc = runner.Execute(operation);
        port.WrapState(STATE_UNDEFINED);
    }
    if (!svf.empty() && runner.WriteSVF(0, false, false, nullptr, nullptr, true) != 0 && result.rc >= 0)
        result.rc = kSvpFailed;
    ErrorHandler* errors = runner.GetErrorHandler();
    for (int i = 0; errors != nullptr && i < errors->GetNumberOfErrorOccured(); ++i) {
        result.error = errors->GetErrorOccured(i);
        result.allErrors += result.error;
    }
    return result;
}

} // namespace runnertest
