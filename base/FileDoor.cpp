/*
 * Answers one question for a writer: would writing this name change a file that is in use? Names
 * are resolved to an absolute place and a device and inode pair, so that another spelling, a
 * symbolic link or a hard link still leads to the same file. Find compares the target first with
 * the holds entered in the process-wide record, then with a cached list of the suite's own files,
 * which is made again when its sources change. A WritePermit or a PermitScope on the calling
 * thread lets chosen entries pass. The opens, the removal and AppendFile::SetPath go through Check
 * before they touch the file, whereas Append and Truncate rely on the check made in SetPath.
 */
#include "base/FileDoor.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>

namespace bkit {
namespace {

// What the system knows a file by, whatever its name: device and inode together, as an inode
// number is unique only within one file system. With exists false the other fields mean nothing.
struct Identity {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    nlink_t links = 0;
    bool characterDevice = false;
};

// Uses stat, so a symbolic link gives the identity of the file it leads to. An empty path or a
// stat that fails for whatever reason gives exists false.
Identity IdentityOf(const std::string& path)
{
    Identity id;
    struct stat st {};
    if (!path.empty() && ::stat(path.c_str(), &st) == 0) {
        id.exists = true;
        id.dev = st.st_dev;
        id.ino = st.st_ino;
        id.links = st.st_nlink;
        id.characterDevice = S_ISCHR(st.st_mode);
    }
    return id;
}

// Two missing files are not the same file here, although their zeroed numbers are equal. Callers
// that must match a file not made yet compare places instead.
bool Same(const Identity& a, const Identity& b)
{
    return a.exists && b.exists && a.dev == b.dev && a.ino == b.ino;
}

// The absolute place of a name, links in its existing part followed, so that
// "./x", "a/../x" and a link to the folder are one place.
std::string PlaceOf(const std::string& path)
{
    if (path.empty())
        return {};
    std::error_code ec;
    const std::filesystem::path whole = std::filesystem::absolute(path, ec);
    if (ec)
        return path;
    // weakly_canonical follows links in the part that exists and keeps the rest as text: with
    // /tmp/l a link to /data, "/tmp/l/new.txt" becomes "/data/new.txt" before new.txt is made. If
    // it fails, the name is only tidied as text, with no link followed.
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(whole, ec);
    return ec ? whole.lexically_normal().string() : canonical.string();
}

struct Entry {
    std::uint64_t id = 0;
    std::string name;
    std::string role;
    // Resolved once, on entry, so a later change of the working directory does not move a file
    // that was entered by a relative name.
    std::string place;
    // Matches uses this for folders only; a file is looked up again under its place.
    Identity identity; // as it was entered
    bool folder = false;
    std::string program; // a suite log's program
};

// The file about to be written, resolved once per question and then compared with each entry, so
// the target's own stat calls are not repeated for every file in use.
struct Target {
    std::string place;
    Identity identity;
    std::vector<Identity> ancestors; // its folders, nearest first
};

Target TargetOf(const std::string& path)
{
    Target t;
    t.place = PlaceOf(path);
    t.identity = IdentityOf(t.place);
    std::filesystem::path p = std::filesystem::path(t.place).parent_path();
    // Walks from the parent up to and including the root: "/home/u/x.log" gives /home/u, /home and
    // /. The bound of 64 steps ends the walk for very deep paths. A folder that does not exist is
    // pushed too, but Same never matches it.
    for (int depth = 0; depth < 64 && !p.empty(); ++depth) {
        t.ancestors.push_back(IdentityOf(p.string()));
        if (p == p.root_path())
            break;
        p = p.parent_path();
    }
    return t;
}

// A folder holds one of its files under another name when that file has a
// hard link outside it: only a target of more than one link can be one, so
// the folder is only searched for those.
std::string LinkedFileIn(const std::string& folder, const Identity& target)
{
    // With a link count of 1 the target's one name is already covered by the caller's test of its
    // folders, so the costly walk is left out.
    if (!target.exists || target.links < 2)
        return {};
    namespace fs = std::filesystem;
    constexpr int kMostEntries = 100000; // a folder of the suite's holds far fewer
    std::error_code ec;
    int seen = 0;
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator() && ++seen <= kMostEntries; it.increment(ec)) {
        struct stat st {};
        // lstat does not follow a symbolic link, so a link lying in the folder is not taken for
        // the file it points to; only a real directory entry with the target's device and inode
        // counts.
        if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == target.dev &&
            st.st_ino == target.ino)
            return it->path().string();
    }
    return {};
}

// Whether writing t writes e's file; linked gets the folder's file that a
// hard link outside the folder names.
bool Matches(const Entry& e, const Target& t, std::string* linked = nullptr)
{
    // A folder is tested from cheap to costly: the identity of each folder above the target, then
    // the place as text, then a walk for hard links.
    if (e.folder) {
        const Identity now = IdentityOf(e.place);
        for (const Identity& a : t.ancestors)
            if (Same(a, now) || Same(a, e.identity))
                return true;
        // Covers a folder that does not exist yet and so has no identity. The '/' must follow
        // directly: "/a/b" holds "/a/b/c" but not "/a/bc".
        if (!e.place.empty() && t.place.size() > e.place.size() && t.place.compare(0, e.place.size(), e.place) == 0 &&
            t.place[e.place.size()] == '/')
            return true;
        std::string file = LinkedFileIn(e.place, t.identity);
        if (linked)
            *linked = file;
        return !file.empty();
    }
    // Equal places match even when neither file exists, which is how an output that is still to be
    // made is protected.
    if (!e.place.empty() && e.place == t.place)
        return true;
    if (!t.identity.exists)
        return false;
    // The file as it is now under its name (a hard link of it is the same
    // file). Not as it was entered: a writer may have replaced it by rename
    // since, and its old inode may now be another file's, moved or made anew.
    return Same(IdentityOf(e.place), t.identity);
}

// The holds of the whole process, shared by all threads under one mutex. Ids only grow and are not
// reused, so an id kept in a permit after its hold ended can't come to mean another file.
class Record {
public:
    std::uint64_t Add(Entry entry)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Counting starts at 1, which leaves 0 free to mean an empty FileUse.
        entry.id = ++m_next;
        m_entries.push_back(std::move(entry));
        return m_next;
    }
    void Remove(std::uint64_t id)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [id](const Entry& e) { return e.id == id; }),
                        m_entries.end());
    }
    // Gives a snapshot, so that the caller can make its stat calls and folder walks without
    // holding the mutex.
    std::vector<Entry> Copy()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries;
    }
    void SetProgramDirectory(const std::string& dir)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_programDir = dir;
        m_programDirSet = true;
    }
    std::string ProgramDirectory()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The flag, not an empty string, tells whether the directory is known: a failed lookup, or
        // an empty directory that was set, is kept and not looked up again.
        if (!m_programDirSet) {
            std::error_code ec;
            const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
            m_programDir = ec ? std::string() : exe.parent_path().string();
            m_programDirSet = true;
        }
        return m_programDir;
    }

private:
    std::mutex m_mutex;
    std::vector<Entry> m_entries;
    std::uint64_t m_next = 0;
    std::string m_programDir;
    bool m_programDirSet = false;
};

Record& TheRecord()
{
    // Never destroyed: holds may end in other objects' destructors at exit.
    static Record* record = new Record;
    return *record;
}

Entry MakeEntry(const std::string& path, const std::string& role, bool folder)
{
    Entry e;
    e.name = path;
    e.role = role;
    e.place = PlaceOf(path);
    // Taken from the resolved place, not the given name, so that place and identity describe the
    // same file.
    e.identity = IdentityOf(e.place);
    e.folder = folder;
    return e;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool EndsWith(const std::string& s, const std::string& end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The program a log belongs to, by its name: "Tarkon_History.log" and
// "Tarkon_Board3.log" are Tarkon's, "Kestrad.log" Kestrad's.
std::string LogProgram(const std::string& leaf)
{
    std::string stem = Lower(std::filesystem::path(leaf).stem().string());
    if (EndsWith(stem, "_history"))
        stem.resize(stem.size() - 8);
    // The suffix is cut only when digits alone follow it to the end: "tarkon_board3" has "_board"
    // at 6, the digits start at 12, and cutting at 6 leaves "tarkon". "tarkon_board" and
    // "tarkon_boardx" stay whole.
    const std::size_t board = stem.find("_board");
    if (board != std::string::npos && board + 6 < stem.size() &&
        std::all_of(stem.begin() + static_cast<std::ptrdiff_t>(board) + 6, stem.end(),
                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }))
        stem.resize(board);
    return stem;
}

std::vector<std::string> FilesIn(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* ent = ::readdir(d)) {
            const std::string name = ent->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(d);
    }
    // readdir gives no fixed order; sorting makes the list, and so the first match that Find
    // reports, the same each time.
    std::sort(names.begin(), names.end());
    return names;
}

std::string Trim(const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

// The logs a settings file names: a value of a section or key about logs
// that is a path, and the logs of a working folder it names.
void LogsNamedIn(const std::string& iniPath, std::vector<FilesInUse::SuiteFile>& out)
{
    std::ifstream in(iniPath);
    if (!in)
        return;
    const std::string program = Lower(std::filesystem::path(iniPath).stem().string());
    std::string section;
    std::string line;
    int lines = 0;
    while (std::getline(in, line) && ++lines < 100000) {
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // The section keeps its brackets, which does no harm as it is only searched for "log".
            // It holds for the lines below until the next section line.
            section = Lower(line);
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = Lower(Trim(line.substr(0, eq)));
        const std::string value = Trim(line.substr(eq + 1));
        // Only absolute paths count; this also drops switches and numbers such as "Log = 1".
        if (value.empty() || value[0] != '/')
            continue;
        if (key == "working directory") {
            for (const char* leaf : {"Tarkon.log", "Tarkon_History.log"})
                out.push_back({value + "/" + leaf, "log", "tarkon", false});
            out.push_back({value + "/qorPORT.log", "log", "qorport", false});
        } else if (key.find("log") != std::string::npos || section.find("log") != std::string::npos) {
            // Registry.ini belongs to no single program, so its logs get an empty program, which
            // Excused lets pass for any log writer's permit.
            out.push_back({value, "log", program == "registry" ? std::string() : program, false});
        }
    }
}

// Decides by role whether the permit covers a suite file. A permit for "tarkon" passes
// Tarkon_Board3.log but not Kestrad.log, while "*" passes each log. The database is never excused,
// and the holds named in permit.uses have no effect here.
bool Excused(const FilesInUse::SuiteFile& f, const WritePermit& permit)
{
    if (f.role == "settings")
        return permit.ownSettings;
    if (f.role == "log")
        return !permit.ownLogProgram.empty() &&
               (permit.ownLogProgram == "*" || f.program.empty() || f.program == permit.ownLogProgram);
    return false;
}

std::string ErrnoText(const std::string& what, int err)
{
    return what + ": " + std::strerror(err);
}

} // namespace

FileUse& FileUse::operator=(FileUse&& other) noexcept
{
    if (this != &other) {
        // The hold this object has must end before its id is overwritten, or its entry would stay
        // in the record with nothing left to remove it. The self test keeps a move onto itself
        // from ending the hold.
        Release();
        m_id = other.m_id;
        other.m_id = 0;
    }
    return *this;
}

// May be called again: the id is zeroed, so a second call, or the destructor after it, removes
// nothing.
void FileUse::Release()
{
    if (m_id != 0)
        TheRecord().Remove(m_id);
    m_id = 0;
}

WritePermit WritePermit::Replacing(const FileUse& use)
{
    WritePermit p;
    return p.And(use);
}

WritePermit WritePermit::Settings()
{
    WritePermit p;
    p.ownSettings = true;
    return p;
}

WritePermit WritePermit::Log(const std::string& program)
{
    WritePermit p;
    // An empty program means every program's logs, written as "*". Other names are lowered because
    // the programs in the suite record are in lower case.
    p.ownLogProgram = program.empty() ? std::string("*") : Lower(program);
    return p;
}

// Stores the id, not the hold: the permit does not keep the file in use, and the hold must still
// stand when the check is made. An empty hold adds nothing.
WritePermit& WritePermit::And(const FileUse& use)
{
    if (use)
        uses.push_back(use.Id());
    return *this;
}

namespace {

// The holds this thread's PermitScopes let pass.
std::vector<std::uint64_t>& ScopedUses()
{
    // One list for each thread, so a scope opened on one thread excuses no writer on another and
    // no lock is needed.
    thread_local std::vector<std::uint64_t> uses;
    return uses;
}

} // namespace

// Only the permit's holds are taken over; ownSettings and ownLogProgram do not reach the writers
// through a scope.
PermitScope::PermitScope(const WritePermit& permit) : m_count(permit.uses.size())
{
    ScopedUses().insert(ScopedUses().end(), permit.uses.begin(), permit.uses.end());
}

PermitScope::~PermitScope()
{
    std::vector<std::uint64_t>& uses = ScopedUses();
    // Drops the last m_count ids, so scopes must end on the thread they began on and in reverse
    // order. With an outer scope of 2 ids and an inner of 1, ending the inner one cuts the list
    // from 3 to 2.
    uses.resize(uses.size() - std::min(m_count, uses.size()));
}

FileUse FilesInUse::Enter(const std::string& path, const std::string& role)
{
    if (path.empty())
        return FileUse();
    return FileUse(TheRecord().Add(MakeEntry(path, role, false)));
}

void FilesInUse::Keep(const std::string& path, const std::string& role)
{
    if (!path.empty())
        TheRecord().Add(MakeEntry(path, role, false));
}

FileUse FilesInUse::EnterFolder(const std::string& folder, const std::string& role)
{
    if (folder.empty())
        return FileUse();
    return FileUse(TheRecord().Add(MakeEntry(folder, role, true)));
}

void FilesInUse::SetProgramDirectory(const std::string& dir)
{
    TheRecord().SetProgramDirectory(dir);
    // Makes the kept suite record out of date, so the next check looks for the database in the new
    // directory.
    SettingsWritten();
}

namespace {

// What a folder or settings file was when the record of the suite's files
// was made from it.
struct Stamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    // The change time can't be set back by a program as the modification time can, so an edit that
    // restores mtime and size still shows.
    timespec ctime{};
};

bool SameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool operator==(const Stamp& a, const Stamp& b)
{
    if (a.exists != b.exists)
        return false;
    // Two missing files are equal whatever their other fields hold; a file that appears or
    // vanishes differs by exists alone.
    return !a.exists || (a.dev == b.dev && a.ino == b.ino && a.size == b.size && SameTime(a.mtime, b.mtime) &&
                         SameTime(a.ctime, b.ctime));
}

Stamp StampOf(const std::string& path)
{
    Stamp s;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        s.exists = true;
        s.dev = st.st_dev;
        s.ino = st.st_ino;
        s.size = st.st_size;
        s.mtime = st.st_mtim;
        s.ctime = st.st_ctim;
    }
    return s;
}

long long Nanoseconds(const timespec& t)
{
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// A file's times come from a clock that advances once a tick: a change made
// in the tick its stamp was taken in may leave the stamp as it was. A
// record made from a file changed this recently is used once, not kept.
constexpr long long kSettledNanoseconds = 50LL * 1000000;

// For a record made at 1000 ms, a file changed at 940 ms is settled, while one changed at 970 ms
// is not, being later than 950 ms. A time in the future is not settled either. A missing source
// is, since its creation will show through exists.
bool Settled(const Stamp& s, long long madeAt)
{
    return !s.exists || (Nanoseconds(s.mtime) < madeAt - kSettledNanoseconds &&
                         Nanoseconds(s.ctime) < madeAt - kSettledNanoseconds);
}

// The record of the suite's files and what it was made from.
struct SuiteRecord {
    std::string config, state, programDir;
    std::string workingDir; // only when one of the folders is relative
    std::uint64_t generation = 0;
    std::vector<std::pair<std::string, Stamp>> sources;
    std::vector<FilesInUse::SuiteFile> files;
    // Runs parallel to files, index for index, with an empty string for an entry that is not a
    // folder.
    std::vector<std::string> places; // each folder's place as the record was made
    bool settled = true;
};

// Raised by SettingsWritten to make every earlier record out of date, whatever the stamps say.
std::atomic<std::uint64_t> g_generation{0};
std::atomic<std::uint64_t> g_asked{0};
std::atomic<std::uint64_t> g_recordsMade{0};

bool Relative(const std::string& dir)
{
    return !dir.empty() && dir[0] != '/';
}

// A relative folder means another place after a change of directory, so the working directory
// becomes part of what the record depends on. With absolute or empty folders it stays empty, and a
// change of directory costs nothing.
std::string WorkingDirectoryFor(const std::string& config, const std::string& state, const std::string& programDir)
{
    if (!Relative(config) && !Relative(state) && !Relative(programDir))
        return {};
    std::error_code ec;
    return std::filesystem::current_path(ec).string();
}

// Stamps a source before it is read: a change after the stamp shows as
// another stamp the next time.
void AddSource(SuiteRecord& r, const std::string& path)
{
    r.sources.emplace_back(path, StampOf(path));
}

std::shared_ptr<SuiteRecord> MakeSuiteRecord(const std::string& config, const std::string& state,
                                             const std::string& programDir)
{
    auto r = std::make_shared<SuiteRecord>();
    r->config = config;
    r->state = state;
    r->programDir = programDir;
    r->workingDir = WorkingDirectoryFor(config, state, programDir);
    // Read before any file is, so a SettingsWritten call that comes while the record is being made
    // leaves it with an old number and it is not used again. The clock is read early for a like
    // reason: the later the changes, the less settled they count.
    r->generation = g_generation.load();
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::vector<FilesInUse::SuiteFile>& files = r->files;
    if (!config.empty()) {
        const std::string dir = config + "/tarkon";
        // The folder is stamped as well as the files read in it: adding, removing or renaming an
        // entry changes the folder's own times, even where no listed file changed.
        AddSource(*r, dir);
        files.push_back({dir, "settings", {}, true});
        for (const std::string& name : FilesIn(dir))
            if (EndsWith(Lower(name), ".ini")) {
                AddSource(*r, dir + "/" + name);
                LogsNamedIn(dir + "/" + name, files);
            }
    }
    if (!state.empty()) {
        const std::string dir = state + "/tarkon";
        AddSource(*r, dir);
        // Entered by name even when missing, so that it is protected before it is first made. If
        // it exists, the loop below may enter it again, which is harmless as the first match wins.
        files.push_back({dir + "/Custom.xdf", "settings", {}, false});
        for (const std::string& name : FilesIn(dir)) {
            const std::string lower = Lower(name);
            // Logs are listed but not stamped: an append changes the log, not the folder, so
            // ordinary logging does not force a new record.
            if (EndsWith(lower, ".log"))
                files.push_back({dir + "/" + name, "log", LogProgram(name), false});
            else if (EndsWith(lower, ".ini") || EndsWith(lower, ".xdf")) {
                files.push_back({dir + "/" + name, "settings", {}, false});
                if (EndsWith(lower, ".ini")) {
                    AddSource(*r, dir + "/" + name);
                    LogsNamedIn(dir + "/" + name, files);
                }
            }
        }
    }
    if (!programDir.empty())
        files.push_back({programDir + "/DataBase", "database", {}, true});
    for (const FilesInUse::SuiteFile& f : files)
        r->places.push_back(f.folder ? PlaceOf(f.path) : std::string());
    const long long madeAt = Nanoseconds(now);
    for (const auto& source : r->sources)
        r->settled = r->settled && Settled(source.second, madeAt);
    ++g_recordsMade;
    return r;
}

bool StillCurrent(const SuiteRecord& r, const std::string& config, const std::string& state,
                  const std::string& programDir)
{
    if (r.generation != g_generation.load() || r.config != config || r.state != state || r.programDir != programDir)
        return false;
    if (r.workingDir != WorkingDirectoryFor(config, state, programDir))
        return false;
    // Costs one stat per source, against reading the folders and settings files again.
    for (const auto& source : r.sources)
        if (!(StampOf(source.first) == source.second))
            return false;
    return true;
}

// Keeps the last settled record. The mutex guards only the pointer, not the making: two threads
// may each make a record at once, and the later one is kept while both results stay valid through
// their shared pointers.
class SuiteRecordKeeper {
public:
    std::shared_ptr<const SuiteRecord> Current()
    {
        const std::string config = UserConfigDirectory();
        const std::string state = UserStateDirectory();
        const std::string programDir = TheRecord().ProgramDirectory();
        std::shared_ptr<const SuiteRecord> kept;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            kept = m_kept;
        }
        if (kept && StillCurrent(*kept, config, state, programDir))
            return kept;
        std::shared_ptr<SuiteRecord> made = MakeSuiteRecord(config, state, programDir);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (made->settled)
            m_kept = made;
        else
            m_kept.reset();
        return made;
    }

private:
    std::mutex m_mutex;
    std::shared_ptr<const SuiteRecord> m_kept;
};

SuiteRecordKeeper& TheSuiteRecord()
{
    // Never destroyed, as the record of holds.
    static SuiteRecordKeeper* keeper = new SuiteRecordKeeper;
    return *keeper;
}

// Whether writing t writes the suite's file f, as Matches finds for it
// entered now. A file that exists is the one its name reaches now, under
// any spelling or link; one that does not is placed afresh, as the folders
// above it may have changed since the record was made.
bool MatchesSuiteFile(const FilesInUse::SuiteFile& f, const std::string& madePlace, const Target& t,
                      std::string* linked)
{
    const Identity now = IdentityOf(f.path);
    if (!now.exists)
        return Matches(MakeEntry(f.path, f.role, f.folder), t, linked);
    // The file exists, so identity alone decides; a target that does not exist can't be it, and
    // Same then gives false.
    if (!f.folder)
        return Same(now, t.identity);
    for (const Identity& a : t.ancestors)
        if (Same(a, now))
            return true;
    if (!t.identity.exists || t.identity.links < 2)
        return false;
    // The place found when the record was made is used while it still leads to the same folder,
    // which saves resolving the links again; otherwise the path is resolved anew.
    const std::string place = Same(IdentityOf(madePlace), now) ? madePlace : PlaceOf(f.path);
    *linked = LinkedFileIn(place, t.identity);
    return !linked->empty();
}

} // namespace

std::vector<FilesInUse::SuiteFile> FilesInUse::SuiteFiles()
{
    return TheSuiteRecord().Current()->files;
}

void FilesInUse::SettingsWritten()
{
    ++g_generation;
}

FilesInUse::Costs FilesInUse::CostsSoFar()
{
    return Costs{g_asked.load(), g_recordsMade.load()};
}

// Resolves the target once, then tries the holds in the order they were entered, then the suite's
// files; the first match wins. An empty target is free.
std::optional<FileInUse> FilesInUse::Find(const std::string& target, const WritePermit& permit)
{
    if (target.empty())
        return std::nullopt;
    ++g_asked;
    const Target t = TargetOf(target);
    // A device such as /dev/null or a terminal holds no user's file: writing
    // it replaces nothing.
    if (t.identity.exists && t.identity.characterDevice)
        return std::nullopt;
    for (const Entry& e : TheRecord().Copy()) {
        // Skips this one entry only. If another hold, with its own id, has the same file in use,
        // the write is still refused.
        if (std::find(permit.uses.begin(), permit.uses.end(), e.id) != permit.uses.end())
            continue;
        if (std::find(ScopedUses().begin(), ScopedUses().end(), e.id) != ScopedUses().end())
            continue;
        std::string linked;
        if (Matches(e, t, &linked))
            return FileInUse{!linked.empty() ? linked : e.name, e.role};
    }
    // The settings writer is about to write: its files are read afresh.
    if (permit.ownSettings)
        SettingsWritten();
    const std::shared_ptr<const SuiteRecord> suite = TheSuiteRecord().Current();
    for (std::size_t i = 0; i < suite->files.size(); ++i) {
        const SuiteFile& f = suite->files[i];
        if (Excused(f, permit))
            continue;
        std::string linked;
        // The name reported is the file inside the folder when a hard link led there, else the
        // target's own place for a folder, else the listed path.
        if (MatchesSuiteFile(f, suite->places[i], t, &linked))
            return FileInUse{!linked.empty() ? linked : f.folder ? t.place : f.path, f.role};
    }
    return std::nullopt;
}

std::string FilesInUse::RefusalText(const std::string& target, const FileInUse& use)
{
    // A target "a.cfg" held as "/home/u/a.cfg" with role "chain" gives "output file a.cfg is the
    // chain file /home/u/a.cfg"; when both names are equal, the name is not said twice.
    const std::string text = "output file " + target + " is the " + use.role + " file";
    return use.name == target ? text : text + " " + use.name;
}

std::string FilesInUse::Check(const std::string& target, const WritePermit& permit)
{
    const std::optional<FileInUse> use = Find(target, permit);
    return use ? RefusalText(target, *use) : std::string();
}

std::string UserConfigDirectory()
{
    // A relative value is passed over, as the XDG rules ask, and HOME is tried next. HOME is taken
    // as it is, so the result may still be relative.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        return xdg;
    if (const char* home = std::getenv("HOME"); home && home[0])
        return std::string(home) + "/.config";
    return {};
}

std::string UserStateDirectory()
{
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && xdg[0] == '/')
        return xdg;
    if (const char* home = std::getenv("HOME"); home && home[0])
        return std::string(home) + "/.local/state";
    return {};
}

std::FILE* OpenForWriting(const std::string& target, const char* mode, const WritePermit& permit, std::string* error)
{
    if (mode == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    // The '+' makes "r+" count as writing, while "r" and "rb" go to fopen unchecked.
    const bool writes = std::strpbrk(mode, "wa+") != nullptr;
    if (writes) {
        // Must come before fopen, since a "w" mode empties the file as it opens it.
        if (const std::string refused = FilesInUse::Check(target, permit); !refused.empty()) {
            if (error)
                *error = refused;
            errno = EBUSY;
            return nullptr;
        }
    }
    std::FILE* f = std::fopen(target.c_str(), mode);
    if (!f && error)
        *error = ErrnoText("cannot write \"" + target + "\"", errno);
    return f;
}

int OpenDescriptorForWriting(const std::string& target, int flags, int mode, const WritePermit& permit,
                             std::string* error)
{
    if (const std::string refused = FilesInUse::Check(target, permit); !refused.empty()) {
        if (error)
            *error = refused;
        errno = EBUSY;
        return -1;
    }
    // O_CLOEXEC is added whatever flags the caller gave, so a program started later does not
    // inherit the descriptor.
    const int fd = ::open(target.c_str(), flags | O_CLOEXEC, mode);
    if (fd < 0 && error)
        *error = ErrnoText("cannot write \"" + target + "\"", errno);
    return fd;
}

bool RemoveFile(const std::string& target, const WritePermit& permit, std::string* error)
{
    if (const std::string refused = FilesInUse::Check(target, permit); !refused.empty()) {
        if (error)
            *error = refused;
        return false;
    }
    // A file that is already gone counts as removed.
    if (::unlink(target.c_str()) == 0 || errno == ENOENT)
        return true;
    if (error)
        *error = ErrnoText("cannot remove \"" + target + "\"", errno);
    return false;
}

bool AppendFile::SetPath(const std::string& path, const WritePermit& permit)
{
    // Cleared first, so after a refusal no earlier path is left and Append and Truncate return
    // false rather than write to the old file. An empty path passes the check and names no file.
    m_path.clear();
    m_error = FilesInUse::Check(path, permit);
    if (!m_error.empty())
        return false;
    m_path = path;
    return true;
}

bool AppendFile::Append(const std::string& text) const
{
    if (m_path.empty())
        return false;
    // Opened anew for each message, so a log that was removed or renamed in between is made again
    // under its name. O_APPEND puts each write at the current end, even with other writers on the
    // same file.
    const int fd = ::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < text.size()) {
        // A write may take only part: if 60 of 100 bytes go through, the next turn offers the
        // remaining 40. A call interrupted by a signal is tried again; another error ends the
        // loop, and the count then tells the caller that the text is not whole.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return done == text.size();
}

bool AppendFile::Truncate() const
{
    if (m_path.empty())
        return false;
    const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace bkit
