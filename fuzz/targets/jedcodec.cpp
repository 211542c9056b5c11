// JEDEC files into fuse data for the test devices of every layout (the first
// byte chooses the device), the checks of a JEDEC file, and the round trip:
// fuse data written as JEDEC reads back to the same fuse data, and that
// written again gives the same fuses. (The header grows by the notes of the
// file it came from, and carries its name and date, so the bytes differ.)
#include <memory>

#include "dataconv/jedec/JedCodec.h"
#include "fusedata/SvpData.h"
#include "fuzz/FuzzDatabase.h"
#include "fuzz/FuzzFields.h"

namespace {

DeviceList& Database()
{
    static std::unique_ptr<DeviceList> db = fuzz::ReadDatabase("dataconv/tests/data/JedecDevices.xdf");
    return *db;
}

const char* const kDevices[] = {"PL128", "HV22V10", "HV22LV10", "NK14",  "J2-768",
                                "D2-288", "ZP416",  "DI2128",   "K1-303"};

// Every field of the set, row by row, with its width.
std::string Dump(SvpData& data)
{
    std::string s;
    for (int i = 0; i < data.GetDataFieldCount(); ++i)
        s += fuzz::FieldText(*data.GetDataField(i));
    return s;
}

int Write(const std::string& path, DeviceInfo* device, SvpData& data)
{
    return SVFPlus2JEDEC(path.c_str(), device, 1, &data, "", "", "", "", "Fuzzer", nullptr, false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    DeviceInfo* device = Database().GetDeviceWithName(kDevices[data[0] % 9]);
    fuzz::Require(device != nullptr, "the test device is in the database");
    const std::string in = fuzz::WriteInput("in.jed", data + 1, size - 1);
    uint16_t computed = 0, stored = 0;
    VerifyJEDECfile(in.c_str(), device, 1);
    ValidDataChecksum(in.c_str(), device, computed, stored);
    ValidTransmissionChecksum(in.c_str(), computed, stored);
    unsigned long checksum = 0;
    Jedec_read_Checksum(in.c_str(), checksum);

    SvpData fuses;
    if (JEDEC2SVFPlus(in.c_str(), device, 1, &fuses, "", "", "", "") != 0)
        return 0;
    const std::string first = fuzz::Path("first.jed");
    if (Write(first, device, fuses) != 0)
        return 0;
    SvpData again;
    fuzz::Require(JEDEC2SVFPlus(first.c_str(), device, 1, &again, "", "", "", "") == 0, "a written JEDEC file reads");
    fuzz::Require(Dump(again) == Dump(fuses), "fuse data written as JEDEC reads back the same");
    const std::string second = fuzz::Path("second.jed");
    fuzz::Require(Write(second, device, again) == 0, "fuse data read back writes again");
    SvpData third;
    fuzz::Require(JEDEC2SVFPlus(second.c_str(), device, 1, &third, "", "", "", "") == 0, "a rewritten file reads");
    fuzz::Require(Dump(third) == Dump(fuses), "a rewritten JEDEC file keeps the fuse data");
    return 0;
}
