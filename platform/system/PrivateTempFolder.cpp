/*
 * Makes one temporary folder per process on the first request and removes it at the end through
 * the destructor of a static object.
 */
#include "platform/system/PrivateTempFolder.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include "platform/system/StopSignals.h"

namespace platform {

namespace {

// An empty path means that no folder was made, and the destructor then removes nothing.
struct TempFolder {
    TempFolder()
    {
        std::error_code ec;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "tarkon-XXXXXX").string();
        if (ec)
            pattern = "/tmp/tarkon-XXXXXX";
        // mkdtemp replaces the six X in the string's own buffer, so the pattern holds the real
        // name afterwards.
        if (::mkdtemp(pattern.data())) {
            path = pattern;
            onStop = RemovedOnStop(path);
        }
    }
    ~TempFolder()
    {
        std::error_code ec;
        // The folder goes before Release, so the stop registration still stands while the contents
        // are being deleted.
        if (!path.empty())
            std::filesystem::remove_all(path, ec);
        onStop.Release();
    }
    std::string path;
    RemovedOnStop onStop;
};

} // namespace

const std::string& PrivateTempFolder()
{
    // Built once, on the first call. A failure is kept too: later calls return the same empty path
    // without a new attempt.
    static TempFolder folder;
    return folder.path;
}

} // namespace platform
