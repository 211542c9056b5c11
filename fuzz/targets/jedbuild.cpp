// jedbuild's capture pass: read-back SVF text against the test device.
#include "fusedata/SvpData.h"
#include "fuzz/FuzzDatabase.h"
#include "tools/jedbuild/JedBuild.h"

// Runs the capture over a device database loaded on the first input and kept for later ones, with
// a fresh field set each time.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::unique_ptr<DeviceList> db = fuzz::ReadDatabase("tools/jedbuild/tests/data/DataBase/Tarkon.xdf");
    const std::string svf(reinterpret_cast<const char*>(data), size);
    SvpData set;
    const jedbuild::Capture capture = jedbuild::CaptureReadBack(svf, *db, set);
    fuzz::Require(capture.result != 0 || capture.device != nullptr, "a capture has its device");
    // Empty input must therefore leave the set without fields, whatever the capture's result.
    fuzz::Require(set.GetDataFieldCount() <= static_cast<int>(size), "no more fields than the text holds");
    return 0;
}
