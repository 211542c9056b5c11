// Fuse-data files: read any bytes; a set that reads is written (rows in hex,
// or as expressions), read and written again to the same bytes.
#include <cstdint>

#include "fusedata/SvpData.h"
#include "fusedata/SvpDataCodec.h"
#include "fuzz/FuzzSupport.h"

namespace {

// The bits of every row of the set.
int64_t Bits(const SvpData& data)
{
    int64_t bits = 0;
    for (int i = 0; i < data.GetDataFieldCount(); ++i) {
        SVFDataField* f = data.GetDataField(i);
        for (int r = 1; r <= f->GetRowCount(); ++r)
            bits += f->GetRowWidth(r);
    }
    return bits;
}

bool Read(SvpDataCodec& codec, const std::string& path)
{
    int rc = codec.InitSvpDataFile(path.c_str(), fuzz::ProgramDir(), "READ");
    if (rc >= 0)
        rc = codec.Read();
    codec.CloseFile();
    return rc >= 0 && codec.GetSvpData() != nullptr;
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
    SvpDataCodec reader;
    if (!Read(reader, fuzz::WriteInput("in.div", data, size)))
        return 0;
    // The round trip holds the set three times over, with its text; a set
    // near the reader's limits would pass the memory limit by that alone.
    if (Bits(*reader.GetSvpData()) > (int64_t(1) << 24))
        return 0;
    const bool expressions = size > 0 && (data[size - 1] & 1) != 0;
    const std::string first = fuzz::Path("first.div");
    if (!Write(*reader.GetSvpData(), first, expressions))
        return 0;
    SvpDataCodec again;
    fuzz::Require(Read(again, first), "a written fuse-data file reads back");
    const std::string second = fuzz::Path("second.div");
    fuzz::Require(Write(*again.GetSvpData(), second, expressions), "a fuse-data set read back writes again");
    fuzz::Require(fuzz::ReadFile(first) == fuzz::ReadFile(second), "write, read, write gives the same bytes");
    return 0;
}
