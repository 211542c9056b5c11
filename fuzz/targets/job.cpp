// JOB files: read any bytes; what reads is written, read and written again
// to the same bytes.
#include <memory>

#include "fuzz/FuzzSupport.h"
#include "programs/fleet/JOBProject.h"
#include "programs/fleet/JobCodec.h"

namespace {

// Gives null when the open fails, the read fails or the codec ends up with no project, so callers
// need one test for all three.
std::unique_ptr<JOBProject> Read(const std::string& path)
{
    JobCodec codec;
    int rc = codec.InitJOBFile(path.c_str(), fuzz::ProgramDir(), "READ");
    if (rc >= 0)
        rc = codec.Read();
    // Runs after a failed open too; rc keeps the earlier failure for the test below.
    codec.CloseFile();
    if (rc < 0 || codec.GetJOB() == nullptr)
        return nullptr;
    // Built while the codec still exists, since the codec is destroyed on return.
    return std::make_unique<JOBProject>(codec.GetJOB());
}

bool Write(const JOBProject& project, const std::string& path)
{
    // Local, so it is gone before the caller reads the file back.
    JobCodec codec;
    if (codec.InitJOBFile(path.c_str(), fuzz::ProgramDir(), "WRITE") < 0)
        return false;
    codec.SetJOB(&project);
    return codec.Write() >= 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<JOBProject> project = Read(fuzz::WriteInput("in.job", data, size));
    if (!project)
        return 0;
    const std::string first = fuzz::Path("first.job");
    if (!Write(*project, first))
        return 0; // a text no JOB file can hold
    std::unique_ptr<JOBProject> again = Read(first);
    fuzz::Require(again != nullptr, "a written JOB file reads back");
    const std::string second = fuzz::Path("second.job");
    fuzz::Require(Write(*again, second), "a JOB file read back writes again");
    // Compares the two written files and not the input, whose bytes need not match what the writer
    // produces.
    fuzz::Require(fuzz::ReadFile(first) == fuzz::ReadFile(second), "write, read, write gives the same bytes");
    return 0;
}
