// Chain files: read any bytes; what reads is written, read and written again
// to the same bytes.
#include <memory>

#include "chain/XcfCodec.h"
#include "chain/XcfProject.h"
#include "fuzz/FuzzSupport.h"

namespace {

std::unique_ptr<XcfProject> Read(const std::string& path, int* rc)
{
    XcfCodec codec;
    *rc = codec.InitXCFFile(path.c_str(), fuzz::ProgramDir(), "READ");
    if (*rc >= 0)
        *rc = codec.Read();
    codec.CloseFile();
    if (*rc < 0 || codec.GetXCF() == nullptr)
        return nullptr;
    return std::make_unique<XcfProject>(codec.GetXCF());
}

bool Write(const XcfProject& project, const std::string& path)
{
    XcfCodec codec;
    if (codec.InitXCFFile(path.c_str(), fuzz::ProgramDir(), "WRITE") < 0)
        return false;
    codec.SetXCF(&project);
    return codec.Write() >= 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int rc = 0;
    std::unique_ptr<XcfProject> project = Read(fuzz::WriteInput("in.xcf", data, size), &rc);
    if (!project)
        return 0;
    const std::string first = fuzz::Path("first.xcf");
    if (!Write(*project, first))
        return 0; // a project the writer refuses (the reason is in its errors)
    std::unique_ptr<XcfProject> again = Read(first, &rc);
    fuzz::Require(again != nullptr, "a written chain file reads back");
    const std::string second = fuzz::Path("second.xcf");
    fuzz::Require(Write(*again, second), "a chain file read back writes again");
    fuzz::Require(fuzz::ReadFile(first) == fuzz::ReadFile(second), "write, read, write gives the same bytes");
    return 0;
}
