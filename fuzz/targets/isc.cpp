// IEEE 1532 ISC data files into fuse data for the test devices (the first
// byte chooses one), their header names, single sections and the compare of
// a file with itself, and the round trip: fuse data read from a file, written
// as ISC and read again, is the same, and written once more gives the same
// bytes (at a fixed time).
#include <memory>
#include <string>
#include <vector>

#include "dataconv/isc/IscCodec.h"
#include "dataconv/isc/IscFormat.h"
#include "fusedata/SvpData.h"
#include "fuzz/FuzzDatabase.h"
#include "fuzz/FuzzFields.h"
#include "platform/system/Clock.h"

namespace {

DeviceList& Database()
{
    static std::unique_ptr<DeviceList> db = fuzz::ReadDatabase("dataconv/tests/data/IscDevices.xdf");
    return *db;
}

const char* const kDevices[] = {"IS-R12", "IS-WIDE", "VP-K8", "IS-SEGMENT"};

// Every field of the set that the writer writes and that holds a bit, row by
// row, with its width, and the security flag. (The reader also takes masks
// the writer has no section for; an empty section reads as a field without
// rows, which the writer leaves out.)
std::string Dump(SvpData& data)
{
    std::string s = "security " + std::to_string(data.GetSecurity()) + "\n";
    for (int i = 0; i < data.GetDataFieldCount(); ++i) {
        SVFDataField* f = data.GetDataField(i);
        int bits = 0;
        for (int r = 1; r <= f->GetRowCount(); ++r)
            bits += f->GetRowWidth(r);
        if (bits == 0 || isc::FindWriteSection(f->GetFieldName()) == nullptr)
            continue;
        s += fuzz::FieldText(*f);
    }
    return s;
}

int Read(const std::string& path, DeviceInfo& device, SvpData& data)
{
    return ISC2SVFPlus(path.c_str(), &device, 1, &data, "", "", "", "", std::vector<std::string>{}, nullptr, nullptr);
}

int Write(SvpData& data, const std::string& path)
{
    return SVFPlus2ISC(&data, nullptr, path.c_str(), "FUZZ", 0, 0, "Fuzzer");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static platform::VirtualClock clock(1700000000);
    platform::ScopedClock useClock(clock);
    const char* name = kDevices[data[0] % 4];
    const std::string in = fuzz::WriteInput("in.isc", data + 1, size - 1);

    std::vector<std::string> names;
    std::string comment;
    ISCEntityNameReturn(in.c_str(), names, &comment);
    ISCEntityNameCheck(in.c_str(), names);
    {
        auto device = fuzz::DeviceCopy(Database(), name);
        SvpData ues, control;
        USERCODEISC2SVFPlus(in.c_str(), device.get(), 1, &ues, "", "", "", "", nullptr, nullptr, nullptr);
        CONTROLISC2SVFPlus(in.c_str(), device.get(), data[0] & 4, &control, "", "", "");
        GetCRCTramission(in.c_str(), "4F6D");
        // Words the compare does not know count as differences, so a damaged
        // file may differ from itself: only the walk is tried here.
        fnISCFileCompare(in.c_str(), in.c_str(), nullptr, fuzz::Path("compare.txt").c_str());
    }

    auto device = fuzz::DeviceCopy(Database(), name);
    SvpData fuses;
    std::string crc, transmission;
    int rows = 0;
    if (ISC2SVFPlus(in.c_str(), device.get(), 1, &fuses, "", "", "", "", std::vector<std::string>{}, &crc,
                    &transmission, &rows) < 0)
        return 0;
    const std::string first = fuzz::Path("first.isc");
    if (Write(fuses, first) < 0)
        return 0;
    auto again = fuzz::DeviceCopy(Database(), name);
    SvpData back;
    fuzz::Require(Read(first, *again, back) >= 0, "a written ISC file reads");
    fuzz::Require(Dump(back) == Dump(fuses), "fuse data written as ISC reads back the same");
    const std::string second = fuzz::Path("second.isc");
    fuzz::Require(Write(back, second) >= 0, "fuse data read back writes again");
    fuzz::Require(fuzz::ReadFile(second) == fuzz::ReadFile(first), "a rewritten ISC file has the same bytes");
    return 0;
}
