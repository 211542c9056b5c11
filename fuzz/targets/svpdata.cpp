// Fuse-data files: read any bytes; a set that reads is written (rows in hex,
// or as expressions), read and written again to the same bytes.
#include <memory>

#include "fusedata/SvpData.h"
#include "fusedata/SvpDataCodec.h"
#include "fuzz/FuzzSupport.h"

namespace {

std::unique_ptr<SvpData> Read(const std::string& path)
{
    SvpDataCodec codec;
    int rc = codec.InitSvpDataFile(path.c_str(), fuzz::ProgramDir(), "READ");
    if (rc >= 0)
        rc = codec.Read();
    codec.CloseFile();
    if (rc < 0 || codec.GetSvpData() == nullptr)
        return nullptr;
    return std::make_unique<SvpData>(codec.GetSvpData());
}

bool Write(SvpData& data, const std::string& path, bool expressions)
{
    SvpDataCodec codec;
    if (codec.InitSvpDataFile(path.c_str(), fuzz::ProgramDir(), "WRITE") < 0)
        return false;
    codec.WriteExpression(expressions);
    codec.SetSvpData(&data);
    return codec.Write() >= 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<SvpData> set = Read(fuzz::WriteInput("in.div", data, size));
    if (!set)
        return 0;
    const bool expressions = size > 0 && (data[size - 1] & 1) != 0;
    const std::string first = fuzz::Path("first.div");
    if (!Write(*set, first, expressions))
        return 0;
    std::unique_ptr<SvpData> again = Read(first);
    fuzz::Require(again != nullptr, "a written fuse-data file reads back");
    const std::string second = fuzz::Path("second.div");
    fuzz::Require(Write(*again, second, expressions), "a fuse-data set read back writes again");
    fuzz::Require(fuzz::ReadFile(first) == fuzz::ReadFile(second), "write, read, write gives the same bytes");
    return 0;
}
