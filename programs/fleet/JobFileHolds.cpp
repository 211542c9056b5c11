/*
 * Enters a job's files in the process's record of files in use. EnterJobFile reads the job and
 * hands its project to Enter, which holds the job file, then reads each board's chain file and
 * holds that with the files it names. Clear lets go of everything.
 */
#include "programs/fleet/JobFileHolds.h"

#include <filesystem>

#include "chain/XcfCodec.h"
#include "programs/fleet/JOBProject.h"
#include "programs/fleet/JobCodec.h"

namespace fleet {

namespace {

std::string ChainPath(const char* file, const std::string& childDir)
{
    const std::string path = file ? file : "";
    // A relative name is taken from childDir: "../jobs/b.xcf" with "/opt/fleet" gives
    // "/opt/jobs/b.xcf". An empty name stays empty, and Enter skips it.
    if (path.empty() || childDir.empty() || std::filesystem::path(path).is_absolute())
        return path;
    return (std::filesystem::path(childDir) / path).lexically_normal().string();
}

} // namespace

void JobFileHolds::Enter(const JOBProject* project, const std::string& jobFile, const std::string& childDir,
                         const std::string& dtdDir)
{
    Clear();
    m_job = bkit::FilesInUse::Enter(jobFile, "job");
    // Without a project only the job file itself is held.
    for (int c = 0; project && c < project->GetChainCount(); ++c) {
        const JOBChain* chain = project->GetChain(c);
        for (int b = 0; b < chain->GetBoardCount(); ++b) {
            const std::string path = ChainPath(chain->GetBoard(b)->GetFile(), childDir);
            if (path.empty())
                continue;
            XcfCodec codec;
            const bool read = codec.InitXCFFile(path.c_str(), dtdDir.c_str(), "READ") >= 0 && codec.Read() >= 0;
            m_chains.emplace_back().Enter(read ? codec.GetXCF() : nullptr, path);
        }
    }
}

void JobFileHolds::Clear()
{
    m_chains.clear();
    m_job.Release();
}

void EnterJobFile(JobFileHolds& holds, const std::string& path, const std::string& programDir)
{
    JobCodec codec;
    if (path.empty() || codec.InitJOBFile(path.c_str(), programDir.c_str(), "READ") < 0)
        return;
    const bool read = codec.Read() >= 0;
    codec.CloseFile();
    // A read can succeed without a project, so both are tested.
    if (read && codec.GetJOB())
        holds.Enter(codec.GetJOB(), path, programDir, programDir);
}

} // namespace fleet
