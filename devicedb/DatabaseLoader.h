#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devicedb/DeviceList.h"

namespace devicedb {

// What stopped a database load: which file, at which step, with the
// reader's own texts.
struct DatabaseLoadFailure {
    enum class File { kNone, kMain, kPartial, kCustom };
    enum class Step {
        kNone,
        kMissing, // neither "Tarkon_All.xdf" nor "Tarkon.xdf" stands in the database folder
        kOpen,    // the reader could not be set up for the file
        kRead,    // the reader met an error in the file
    };
    File file = File::kNone;
    Step step = Step::kNone;
    std::string path;
    std::vector<std::string> texts; // the reader's error texts, in order
};

// Loads the device database the way every program of the suite loads it:
// "Tarkon_All.xdf" of databaseDir when it exists, else "Tarkon.xdf" of
// databaseDir followed by every "Tarkon_*.xdf" (matched without regard to
// case) anywhere in its folder tree, names in descending order without
// regard to case and, for one name, the deepest folders first and
// databaseDir itself last; each file is merged once behind the ones
// before. Then the user's custom-device file, when one is named and exists.
// dtdDir is where the reader finds the DTD and the message catalogue.
// 0 with the merged database in db, or the code of the first file that
// fails (db then empty) with failure telling which. `reading`, when given,
// is told of each file just before it is read (a start-up shows them).
using DatabaseFileNotice = std::function<void(const std::string& path, DatabaseLoadFailure::File role)>;
int LoadDeviceDatabase(const std::string& dtdDir, const std::string& databaseDir, const std::string& customFile,
                       std::unique_ptr<DeviceList>& db, DatabaseLoadFailure& failure,
                       const DatabaseFileNotice& reading = {});

// The same for the folder "DataBase" beside programDir, the messages of a
// failure appended to errors, each with the file's path in front.
int LoadDeviceDatabase(const std::string& programDir, const std::string& customFile, std::unique_ptr<DeviceList>& db,
                       std::vector<std::string>& errors, const DatabaseFileNotice& reading = {});

// The same, shared read-only: the one database this process loaded before
// is handed out again while none of its files changed, no record of it was
// changed and no one else holds it; else a fresh database. Its holder changes
// none of its records (a change is seen, and the next load gets a fresh copy,
// but the holder's own view stays changed); one that needs a changed record
// works on its own copy of it.
int LoadSharedDeviceDatabase(const std::string& dtdDir, const std::string& databaseDir, const std::string& customFile,
                             std::shared_ptr<const DeviceList>& db, DatabaseLoadFailure& failure,
                             const DatabaseFileNotice& reading = {});
int LoadSharedDeviceDatabase(const std::string& programDir, const std::string& customFile,
                             std::shared_ptr<const DeviceList>& db, std::vector<std::string>& errors,
                             const DatabaseFileNotice& reading = {});

// How many database files this process has read from the disk.
unsigned long DatabaseFileReads();

} // namespace devicedb
