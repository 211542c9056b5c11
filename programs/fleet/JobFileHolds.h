#pragma once

#include <string>
#include <vector>

#include "base/FileDoor.h"
#include "programs/tarkon/shell/data/ChainFileHolds.h"

class JOBProject;

namespace fleet {

// The files a job has in use while the station holds it: the job file, each
// board's chain and every file that chain names, so that no writer of the
// process (a Save As, the log) replaces one of them.
class JobFileHolds {
public:
    // Enters the job's files, replacing what was entered. A board's chain
    // named relatively is the one its child reads from childDir; dtdDir
    // holds the chain file DTD. A chain that cannot be read holds itself.
    void Enter(const JOBProject* project, const std::string& jobFile, const std::string& childDir,
               const std::string& dtdDir);
    void Clear();
    // What a save of the job may replace: the job file itself.
    bkit::WritePermit JobPermit() const { return bkit::WritePermit::Replacing(m_job); }

private:
    bkit::FileUse m_job;
    std::vector<tarkon::ChainFileHolds> m_chains;
};

// The job at path read, its files entered in holds: the job named at start
// is in use before the log is emptied. Nothing when it cannot be read.
void EnterJobFile(JobFileHolds& holds, const std::string& path, const std::string& programDir);

} // namespace fleet
