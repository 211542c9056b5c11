#pragma once

#include <memory>
#include <string>

#include "devicedb/DeviceList.h"
#include "devicedb/XdfCodec.h"
#include "fuzz/FuzzSupport.h"

namespace fuzz {

// A test device database of the source tree (path relative to it), read
// once by the target that needs it; a database that does not read aborts.
inline std::unique_ptr<DeviceList> ReadDatabase(const char* relative)
{
    XdfCodec codec;
    const std::string file = std::string(SourceDir()) + "/" + relative;
    int rc = codec.InitXDFFile(file.c_str(), ProgramDir(), "READ");
    if (rc >= 0)
        rc = codec.Read();
    Require(rc >= 0 && codec.GetDeviceList() != nullptr, "the test database reads");
    auto copy = std::make_unique<DeviceList>(codec.GetDeviceList());
    codec.CloseFile();
    return copy;
}

// A fresh copy of a device of the database, which a reader may change.
inline std::unique_ptr<DeviceInfo> DeviceCopy(DeviceList& db, const char* name)
{
    DeviceInfo* device = db.GetDeviceWithName(name);
    Require(device != nullptr, "the test device is in the database");
    return std::make_unique<DeviceInfo>(device);
}

} // namespace fuzz
