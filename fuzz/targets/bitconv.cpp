// Bitstream files into fuse data, as JedCodec reads them for the test
// devices: the first byte chooses the device and text (".rbt") or binary
// (".bit"), the rest is the file. Also the size check, the encryption mode,
// the frame listing and the compare report of the file with itself.
#include <memory>
#include <string>

#include "dataconv/bitstream/BitstreamCodec.h"
#include "fusedata/SvpData.h"
#include "fuzz/FuzzDatabase.h"
#include "platform/system/Clock.h"

namespace {

DeviceList& Database()
{
    static std::unique_ptr<DeviceList> db = fuzz::ReadDatabase("dataconv/tests/data/BitstreamDevices.xdf");
    return *db;
}

const char* const kDevices[] = {"RV-T8", "NV-T64", "R2-T8", "RK2-T8", "TV2-T8", "UK-T1"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static platform::VirtualClock clock(1700000000);
    platform::ScopedClock useClock(clock);
    const char* name = kDevices[data[0] % 6];
    const bool binary = (data[0] / 6) % 2 != 0;
    const std::string in = fuzz::WriteInput(binary ? "in.bit" : "in.rbt", data + 1, size - 1);

    auto device = fuzz::DeviceCopy(Database(), name);
    unsigned long bits = 0;
    const int checked = binary ? BITCheck(in.c_str(), device.get(), bits) : RBTCheck(in.c_str(), device.get(), bits);
    fuzz::Require(checked < 0 || bits <= 8 * static_cast<unsigned long>(size), "no more data bits than the file has");
    IsBitstreamEncrypted(in.c_str(), device.get());

    SvpData fuses;
    std::string crc;
    const int read = binary ? BIT2SVFPlus(in.c_str(), device.get(), 0, &fuses, "", "", "", crc)
                            : RBT2SVFPlus(in.c_str(), device.get(), 0, &fuses, "", "", "", crc);
    if (read != 0)
        return 0;
    const std::string listing = fuzz::Path("listing.txt");
    const std::string report = fuzz::Path("report.txt");
    auto other = fuzz::DeviceCopy(Database(), name);
    if (binary) {
        fnBITFileDisplay(in.c_str(), device.get(), listing.c_str(), "");
        fuzz::Require(fnBITFileCompare(in.c_str(), device.get(), in.c_str(), other.get(), report.c_str(), "", "") <= 0,
                      "a bitstream is the same as itself");
    } else {
        fnRBTFileDisplay(in.c_str(), device.get(), listing.c_str(), "");
        fuzz::Require(fnRBTFileCompare(in.c_str(), device.get(), in.c_str(), other.get(), report.c_str(), "", "") <= 0,
                      "a bitstream is the same as itself");
    }
    return 0;
}
