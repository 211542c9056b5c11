#pragma once

#include <memory>
#include <string>
#include <vector>

#include "devicedb/DeviceList.h"

namespace devicedb {

// Loads the device database the way every program of the suite loads it
// from the folder "DataBase" beside the program: "Tarkon_All.xdf", or when
// that file is missing "Tarkon.xdf" followed by every "Tarkon_*.xdf" in name
// order, each read on its own and merged behind the ones before; then the
// user's custom-device file, when one is named and exists. programDir is
// where the message catalogue lies. 0 with the merged database in db, or the
// code of the first file that fails (db then empty), whose messages are
// appended to errors, each with the file's path in front.
int LoadDeviceDatabase(const std::string& programDir, const std::string& customFile, std::unique_ptr<DeviceList>& db,
                       std::vector<std::string>& errors);

} // namespace devicedb
