// Device database files: read any bytes; a database that reads is written,
// read and written again to the same bytes.
#include <memory>

#include "devicedb/DeviceList.h"
#include "devicedb/XdfCodec.h"
#include "fuzz/FuzzSupport.h"

namespace {

std::unique_ptr<DeviceList> Read(const std::string& path)
{
    XdfCodec codec;
    int rc = codec.InitXDFFile(path.c_str(), fuzz::ProgramDir(), "READ");
    if (rc >= 0)
        rc = codec.Read();
    codec.CloseFile();
    if (rc < 0 || codec.GetDeviceList() == nullptr)
        return nullptr;
    return std::make_unique<DeviceList>(codec.GetDeviceList());
}

bool Write(const DeviceList& db, const std::string& path)
{
    XdfCodec codec;
    if (codec.InitXDFFile(path.c_str(), fuzz::ProgramDir(), "WRITE") < 0)
        return false;
    codec.SetXDF(&db);
    return codec.Write() >= 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<DeviceList> db = Read(fuzz::WriteInput("in.xdf", data, size));
    if (!db)
        return 0;
    const std::string first = fuzz::Path("first.xdf");
    if (!Write(*db, first))
        return 0;
    std::unique_ptr<DeviceList> again = Read(first);
    fuzz::Require(again != nullptr, "a written database reads back");
    const std::string second = fuzz::Path("second.xdf");
    fuzz::Require(Write(*again, second), "a database read back writes again");
    fuzz::Require(fuzz::ReadFile(first) == fuzz::ReadFile(second), "write, read, write gives the same bytes");
    return 0;
}
