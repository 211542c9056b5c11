#include "devicedb/DatabaseLoader.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "devicedb/XdfCodec.h"

namespace fs = std::filesystem;

namespace devicedb {

namespace {

// Reads one file and merges it behind what db holds; the file's messages go
// to errors when it fails.
int ReadInto(const std::string& programDir, const fs::path& file, std::unique_ptr<DeviceList>& db,
             std::vector<std::string>& errors)
{
    XdfCodec codec;
    const std::string path = file.string();
    int rc = codec.InitXDFFile(path.c_str(), programDir.c_str(), "READ");
    if (rc >= 0)
        rc = codec.Read();
    if (rc >= 0 && !codec.GetDeviceList())
        rc = XdfCodec::kErrWrongRoot; // cannot happen after a successful read; never merge nothing
    if (rc < 0) {
        ErrorHandler* h = codec.GetErrorHandler();
        for (int i = 0; i < h->GetNumberOfErrorOccured(); ++i)
            errors.push_back(path + ": " + h->GetErrorOccured(i));
        codec.CloseFile();
        return rc;
    }
    if (db)
        db->AddNewDeviceList(codec.GetDeviceList());
    else
        db = std::make_unique<DeviceList>(codec.GetDeviceList());
    codec.CloseFile();
    return 0;
}

bool IsFile(const fs::path& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

} // namespace

int LoadDeviceDatabase(const std::string& programDir, const std::string& customFile, std::unique_ptr<DeviceList>& db,
                       std::vector<std::string>& errors)
{
    db.reset();
    const fs::path base = fs::path(programDir) / "DataBase";
    std::vector<fs::path> files;
    if (IsFile(base / "Tarkon_All.xdf")) {
        files.push_back(base / "Tarkon_All.xdf");
    } else {
        // Missing, it fails the load with the reader's own message.
        files.push_back(base / "Tarkon.xdf");
        std::vector<fs::path> parts;
        std::error_code ec;
        for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.size() >= 11 && name.rfind("Tarkon_", 0) == 0 && name.compare(name.size() - 4, 4, ".xdf") == 0 &&
                IsFile(it->path()))
                parts.push_back(it->path());
        }
        // Directory order differs between file systems; the merge order decides lookups.
        std::sort(parts.begin(), parts.end());
        files.insert(files.end(), parts.begin(), parts.end());
    }
    if (!customFile.empty() && IsFile(customFile))
        files.emplace_back(customFile);

    for (const auto& file : files) {
        const int rc = ReadInto(programDir, file, db, errors);
        if (rc < 0) {
            db.reset();
            return rc;
        }
    }
    return 0;
}

} // namespace devicedb
