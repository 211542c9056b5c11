#include "devicedb/DatabaseLoader.h"

#include <fnmatch.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

#include "base/FileStamp.h"
#include "base/FolderTree.h"
#include "devicedb/RecordWatch.h"
#include "devicedb/XdfCodec.h"

namespace fs = std::filesystem;

namespace devicedb {

namespace {

using File = DatabaseLoadFailure::File;
using Step = DatabaseLoadFailure::Step;

std::atomic<unsigned long> g_fileReads {0};

// Reads one file and merges it behind what db holds; failure says why when
// it fails.
int ReadInto(const std::string& dtdDir, const std::string& path, File role, std::unique_ptr<DeviceList>& db,
             DatabaseLoadFailure& failure)
{
    ++g_fileReads;
    XdfCodec codec;
    int rc = codec.InitXDFFile(path.c_str(), dtdDir.c_str(), "READ");
    Step step = Step::kOpen;
    if (rc >= 0) {
        step = Step::kRead;
        rc = codec.Read();
        if (rc >= 0 && !codec.GetDeviceList())
            rc = XdfCodec::kErrWrongRoot; // cannot happen after a successful read; never merge nothing
    }
    if (rc < 0) {
        failure.file = role;
        failure.step = step;
        failure.path = path;
        ErrorHandler* h = codec.GetErrorHandler();
        for (int i = 0; i < h->GetNumberOfErrorOccured(); ++i) {
            const char* text = h->GetErrorOccured(i);
            failure.texts.emplace_back(text ? text : "");
        }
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

struct PartialFile {
    std::string name;
    std::string path;
};

// Every "Tarkon_*.xdf" of the tree in merge order.
std::vector<std::string> PartialFiles(const std::string& databaseDir)
{
    std::vector<std::string> folders = bkit::SubfoldersDeepestFirst(databaseDir);
    folders.push_back(databaseDir);
    std::vector<PartialFile> found;
    for (const std::string& folder : folders) {
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (::fnmatch("Tarkon_*.xdf", name.c_str(), FNM_CASEFOLD) == 0 && IsFile(it->path()))
                found.push_back({name, it->path().string()});
        }
    }
    // Names in descending order; one name's files keep the folder order.
    std::stable_sort(found.begin(), found.end(), [](const PartialFile& a, const PartialFile& b) {
        return bkit::CompareNoCase(a.name, b.name) > 0;
    });
    std::vector<std::string> paths;
    paths.reserve(found.size());
    for (const PartialFile& f : found)
        paths.push_back(f.path);
    return paths;
}

// The database this process loaded last, with the stamps of everything its
// load looked at (the files, the DTD, the catalogue and the folders), so
// that a process that loads it again (one run after another in one
// process) reads none of them again while none of them changed. A private
// copy is kept from the second load on, so that a process that loads it
// once holds it once; the copy is the source of every later load. A shared
// load hands out one database read-only (its records marked, RecordWatch.h)
// to one holder at a time, again and again while no record of it changed.
struct KeptDatabase {
    std::mutex lock;
    std::string key;
    std::vector<std::pair<std::string, bkit::FileStamp>> looked;
    std::vector<std::pair<std::string, File>> files;
    std::unique_ptr<DeviceList> db;
    std::shared_ptr<const DeviceList> shared;
    std::uint64_t sharedEdits = 0; // SharedRecordEdits() when shared was handed out whole
    bool loadedBefore = false; // the same database, unchanged, was loaded once

    bool Unchanged() const
    {
        for (const auto& [path, stamp] : looked)
            if (!stamp.Same(bkit::FileStamp::Of(path)))
                return false;
        return !looked.empty();
    }

    // The shared database as it was handed out, and no holder besides this.
    bool SharedAsItWas() const
    {
        return shared && shared.use_count() == 1 && devicedb::SharedRecordEdits() == sharedEdits;
    }

    void Share(std::shared_ptr<const DeviceList> fresh)
    {
        fresh->MarkShared();
        shared = std::move(fresh);
        sharedEdits = devicedb::SharedRecordEdits();
    }

    void Tell(const DatabaseFileNotice& reading) const
    {
        if (reading)
            for (const auto& [path, role] : files)
                reading(path, role);
    }
};

KeptDatabase& Kept()
{
    static KeptDatabase* kept = new KeptDatabase; // used until the process ends
    return *kept;
}

// Stamps of what a load looks at; empty when one is not settled.
std::vector<std::pair<std::string, bkit::FileStamp>> LoadStamps(const std::string& dtdDir,
                                                                const std::string& databaseDir,
                                                                const std::string& customFile)
{
    std::vector<std::string> paths = bkit::SubfoldersDeepestFirst(databaseDir);
    paths.push_back(databaseDir);
    for (const char* name : {"QorXDF.dtd", "ErrorList.txt"})
        paths.push_back((fs::path(dtdDir) / name).string());
    if (!customFile.empty())
        paths.push_back(customFile);
    std::vector<std::pair<std::string, bkit::FileStamp>> stamps;
    for (std::string& path : paths) {
        const bkit::FileStamp stamp = bkit::FileStamp::Of(path);
        if (stamp.valid && !stamp.Settled())
            return {};
        stamps.emplace_back(std::move(path), stamp);
    }
    return stamps;
}

int LoadFiles(const std::string& dtdDir, const std::string& databaseDir, const std::string& customFile,
              std::unique_ptr<DeviceList>& db, DatabaseLoadFailure& failure, const DatabaseFileNotice& reading,
              std::vector<std::pair<std::string, File>>& files);

} // namespace

namespace {

// A load of the files into db, kept for the loads after it when everything
// it looked at had settled.
int LoadAndKeep(KeptDatabase& kept, const std::string& key, bool again, const std::string& dtdDir,
                const std::string& databaseDir, const std::string& customFile, std::unique_ptr<DeviceList>& db,
                DatabaseLoadFailure& failure, const DatabaseFileNotice& reading)
{
    kept.db.reset();
    kept.shared.reset();
    kept.key.clear();
    kept.looked.clear();
    kept.loadedBefore = again;
    // Stamped before the load: a change during it shows at the next load.
    std::vector<std::pair<std::string, bkit::FileStamp>> stamps = LoadStamps(dtdDir, databaseDir, customFile);
    std::vector<std::pair<std::string, File>> files;
    const int rc = LoadFiles(dtdDir, databaseDir, customFile, db, failure, reading, files);
    if (rc < 0 || !db || stamps.empty())
        return rc;
    for (const auto& [path, role] : files) {
        const bkit::FileStamp stamp = bkit::FileStamp::Of(path);
        if (!stamp.Settled())
            return rc;
        stamps.emplace_back(path, stamp);
    }
    kept.key = key;
    kept.looked = std::move(stamps);
    kept.files = std::move(files);
    if (kept.loadedBefore)
        kept.db = std::make_unique<DeviceList>(db.get());
    return rc;
}

std::string KeyOf(const std::string& dtdDir, const std::string& databaseDir, const std::string& customFile)
{
    return dtdDir + '\n' + databaseDir + '\n' + customFile;
}

} // namespace

int LoadDeviceDatabase(const std::string& dtdDir, const std::string& databaseDir, const std::string& customFile,
                       std::unique_ptr<DeviceList>& db, DatabaseLoadFailure& failure, const DatabaseFileNotice& reading)
{
    db.reset();
    failure = DatabaseLoadFailure();
    KeptDatabase& kept = Kept();
    const std::string key = KeyOf(dtdDir, databaseDir, customFile);
    std::lock_guard<std::mutex> hold(kept.lock);
    const bool again = kept.key == key && kept.Unchanged();
    if (again && (kept.db || kept.SharedAsItWas())) {
        kept.Tell(reading);
        db = std::make_unique<DeviceList>(kept.db ? kept.db.get() : kept.shared.get());
        return 0;
    }
    return LoadAndKeep(kept, key, again, dtdDir, databaseDir, customFile, db, failure, reading);
}

int LoadSharedDeviceDatabase(const std::string& dtdDir, const std::string& databaseDir, const std::string& customFile,
                             std::shared_ptr<const DeviceList>& db, DatabaseLoadFailure& failure,
                             const DatabaseFileNotice& reading)
{
    db.reset();
    failure = DatabaseLoadFailure();
    KeptDatabase& kept = Kept();
    const std::string key = KeyOf(dtdDir, databaseDir, customFile);
    std::lock_guard<std::mutex> hold(kept.lock);
    const bool again = kept.key == key && kept.Unchanged();
    if (again && (kept.SharedAsItWas() || kept.db)) {
        kept.Tell(reading);
        // A changed or held database gives way to a fresh copy of the kept one.
        if (!kept.SharedAsItWas())
            kept.Share(std::make_shared<const DeviceList>(kept.db.get()));
        db = kept.shared;
        return 0;
    }
    std::unique_ptr<DeviceList> loaded;
    const int rc = LoadAndKeep(kept, key, again, dtdDir, databaseDir, customFile, loaded, failure, reading);
    if (rc < 0 || !loaded)
        return rc;
    std::shared_ptr<const DeviceList> fresh(std::move(loaded));
    if (kept.key == key)
        kept.Share(fresh);
    db = std::move(fresh);
    return rc;
}

namespace {

int LoadFiles(const std::string& dtdDir, const std::string& databaseDir, const std::string& customFile,
              std::unique_ptr<DeviceList>& db, DatabaseLoadFailure& failure, const DatabaseFileNotice& reading,
              std::vector<std::pair<std::string, File>>& files)
{
    const fs::path base(databaseDir);
    if (IsFile(base / "Tarkon_All.xdf")) {
        files.emplace_back((base / "Tarkon_All.xdf").string(), File::kMain);
    } else if (IsFile(base / "Tarkon.xdf")) {
        files.emplace_back((base / "Tarkon.xdf").string(), File::kMain);
        for (std::string& path : PartialFiles(databaseDir))
            files.emplace_back(std::move(path), File::kPartial);
    } else {
        failure.file = File::kMain;
        failure.step = Step::kMissing;
        failure.path = (base / "Tarkon.xdf").string();
        return XmlWalker::kErrFileNotFound;
    }
    if (!customFile.empty() && IsFile(customFile))
        files.emplace_back(customFile, File::kCustom);

    for (const auto& [path, role] : files) {
        if (reading)
            reading(path, role);
        const int rc = ReadInto(dtdDir, path, role, db, failure);
        if (rc < 0) {
            db.reset();
            return rc;
        }
    }
    return 0;
}

} // namespace

unsigned long DatabaseFileReads()
{
    return g_fileReads.load();
}

namespace {

void AppendFailure(const DatabaseLoadFailure& failure, std::vector<std::string>& errors)
{
    if (failure.step == Step::kMissing)
        errors.push_back(failure.path + ": the file cannot be found");
    for (const std::string& text : failure.texts)
        errors.push_back(failure.path + ": " + text);
}

} // namespace

int LoadDeviceDatabase(const std::string& programDir, const std::string& customFile, std::unique_ptr<DeviceList>& db,
                       std::vector<std::string>& errors, const DatabaseFileNotice& reading)
{
    DatabaseLoadFailure failure;
    const int rc =
        LoadDeviceDatabase(programDir, (fs::path(programDir) / "DataBase").string(), customFile, db, failure, reading);
    if (rc < 0)
        AppendFailure(failure, errors);
    return rc;
}

int LoadSharedDeviceDatabase(const std::string& programDir, const std::string& customFile,
                             std::shared_ptr<const DeviceList>& db, std::vector<std::string>& errors,
                             const DatabaseFileNotice& reading)
{
    DatabaseLoadFailure failure;
    const int rc = LoadSharedDeviceDatabase(programDir, (fs::path(programDir) / "DataBase").string(), customFile, db,
                                            failure, reading);
    if (rc < 0)
        AppendFailure(failure, errors);
    return rc;
}

} // namespace devicedb
