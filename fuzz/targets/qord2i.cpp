// The stream packer's own JEDEC fuse-file reader.
#include <cstdio>
#include <memory>

#include "converters/qord2i/FuseReader.h"
#include "fuzz/FuzzSupport.h"

// Reads the input as a fuse file through a memory stream and takes the checksum only when the
// reader returns 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static auto fuses = std::make_unique<qord2i::FuseBuffer>();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        fmemopen(const_cast<uint8_t*>(data), size, "rb"), &std::fclose);
    if (!file)
        return 0;
    qord2i::FuseFileInfo info;
    // The buffer outlives each call, so fuses of the previous input must be cleared.
    fuses->Fill(0);
    if (qord2i::ReadFuseFile(file.get(), *fuses, info) == 0)
        fuses->Checksum(info.fuseCount);
    return 0;
}
