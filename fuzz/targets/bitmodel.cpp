// Bitstream bytes built into models by the family templates: the first byte
// chooses the test device and the kind of model, the rest is the bitstream
// (bytes, or a file with its header).
#include <memory>
#include <vector>

#include "base/BLog.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPObjectFactory.h"
#include "fuzz/FuzzDatabase.h"

namespace {

DeviceList& Database()
{
    static std::unique_ptr<DeviceList> db = fuzz::ReadDatabase("bitstream/tests/data/Bitstream.xdf");
    return *db;
}

// One device of each family template, and a few sizes of the first.
const char* const kDevices[] = {"RV-8",  "RV-60", "RV2-8", "RV3-16", "RV3-60", "FK-8",   "DN-8",   "FKR-8",
                                "DN2-4", "RB-48", "RB-32", "GL-64",  "NV-64",  "NV2-64", "VD-64",  "JV-128",
                                "UK-1",  "RV-1024"};
constexpr std::size_t kDeviceCount = sizeof kDevices / sizeof kDevices[0];

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    DeviceInfo* device = Database().GetDeviceWithName(kDevices[data[0] % kDeviceCount]);
    fuzz::Require(device != nullptr, "the test device is in the database");
    const std::vector<unsigned char> bytes(data + 1, data + size);
    BLog log(fuzz::Path("model.log").c_str(), "w");
    XFPBitstreamModel model;
    switch ((data[0] / kDeviceCount) % 4) {
    case 0:
        XFPObjectFactory::CreateConfigBitstreamModel(model, *device, log, bytes);
        break;
    case 1:
        XFPObjectFactory::CreateReadBackBitstreamModel(model, *device, log, bytes);
        break;
    case 2:
        XFPObjectFactory::CreateReadBackMaskBitstreamModel(model, *device, log, bytes);
        break;
    default: // a bitstream file, header and all
        XFPObjectFactory::CreateConfigBitstreamModel(model, *device, log,
                                                     fuzz::WriteInput("in.bit", data + 1, size - 1).c_str());
        break;
    }
    return 0;
}
