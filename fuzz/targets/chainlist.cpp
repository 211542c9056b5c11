// Chain lists of the stream packer: devices, operations and fuse-file names
// (the names are only read, no fuse file is opened).
#include "converters/qord2i/ChainList.h"
#include "converters/qord2i/qorD2i.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::WriteInput("STREAM.qor", data, size);
    qord2i::ChainPlan plan;
    const int rc = qord2i::ReadChainList(path, plan);
    fuzz::Require(rc != qord2i::kPass || plan.devices.size() <= 64, "a chain list holds 64 devices at most");
    return 0;
}
