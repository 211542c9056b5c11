#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// The process's record of the files it has in use, and the one check that
// every writer of a file makes against it.
//
// A reader of a user's file (the chain, a device's data file, a BSDL file, a
// job ...) and a window that shows a document enter the file with its role
// for as long as they use it; a run enters the files it is to write as well.
// Besides those, the suite's own files are in use in every program: every
// file of the suite's configuration folder (the programs' settings, their
// profiles, Registry.ini), the state folder's settings, Custom.xdf and
// logs, every log that a program's settings name, and the device database
// beside the program. A writer that would replace, append to, rename or
// remove a file in use is refused before it asks anything or writes a byte,
// unless the file is the one its command exists to write (a WritePermit).
//
// The writers are platform::AtomicFile, platform::AtomicFileSet and the
// append logs of the platform layer; the checked opens below serve the few
// writers of this library, which stands below the platform layer.
namespace bkit {

// One file in use, as a refusal names it.
struct FileInUse {
    std::string name; // as its user named it
    std::string role; // the words before "file": "chain", "U3 data", "settings", "log"
};

// A hold on a file in use: the entry stands while the hold lives.
class FileUse {
public:
    FileUse() = default;
    FileUse(FileUse&& other) noexcept : m_id(other.m_id) { other.m_id = 0; }
    FileUse& operator=(FileUse&& other) noexcept;
    FileUse(const FileUse&) = delete;
    FileUse& operator=(const FileUse&) = delete;
    ~FileUse() { Release(); }

    // Ends the hold: the file is no longer in use by it.
    void Release();
    explicit operator bool() const { return m_id != 0; }
    std::uint64_t Id() const { return m_id; }

private:
    friend class FilesInUse;
    explicit FileUse(std::uint64_t id) : m_id(id) {}
    std::uint64_t m_id = 0;
};

// What a writer's own command exists to write, which the check lets pass:
// the files of the holds it names (the open document a Save writes, a
// read-back's own target, the data file AutoIncrement rewrites), and, for
// the settings store and a program's log writer, the suite's own settings
// or its own program's logs.
struct WritePermit {
    std::vector<std::uint64_t> uses;
    bool ownSettings = false;  // the suite's settings files
    std::string ownLogProgram; // the logs of this program ("tarkon")

    static WritePermit Replacing(const FileUse& use);
    static WritePermit Settings();
    static WritePermit Log(const std::string& program);
    WritePermit& And(const FileUse& use);
};

// Lets the writers this thread calls pass the files of the permit's holds
// while the scope lives: for a library writer that takes no permit of its
// own (the USERCODE rewrite of a device's data file, the chain codec).
class PermitScope {
public:
    explicit PermitScope(const WritePermit& permit);
    ~PermitScope();
    PermitScope(const PermitScope&) = delete;
    PermitScope& operator=(const PermitScope&) = delete;

private:
    std::size_t m_count = 0;
};

class FilesInUse {
public:
    // Enters path with its role while the returned hold lives. A file not
    // made yet is entered by its absolute name; once made it is the same
    // file. An empty path enters nothing (an empty hold).
    static FileUse Enter(const std::string& path, const std::string& role);
    // Enters path for the rest of the process (a command-line run's files).
    static void Keep(const std::string& path, const std::string& role);
    // Enters every file in folder (and in its subfolders).
    static FileUse EnterFolder(const std::string& folder, const std::string& role);

    // The first file in use that writing target would write and that the
    // permit does not let pass; none when target is free.
    static std::optional<FileInUse> Find(const std::string& target, const WritePermit& permit = {});
    // "output file <target> is the <role> file <name>" when target is in
    // use; empty when free. The command line puts "Error:  " before it.
    static std::string Check(const std::string& target, const WritePermit& permit = {});
    // The refusal's words for a file in use.
    static std::string RefusalText(const std::string& target, const FileInUse& use);

    // The suite's own files as the check sees them: every file of these
    // folders and these files (tests and the settings dialogs read it).
    struct SuiteFile {
        std::string path;
        std::string role;    // "settings", "log", "database"
        std::string program; // the log's program ("tarkon"); empty: none
        bool folder = false;
    };
    static std::vector<SuiteFile> SuiteFiles();
    // The program's own folder, for its database; found from the running
    // program when not set (tests set it).
    static void SetProgramDirectory(const std::string& dir);

    // The check keeps its record of the suite's files between calls and
    // makes it again when a folder or a settings file it came from changed
    // (its modification time, size or inode) and after the suite's own
    // settings writer wrote, which calls this.
    static void SettingsWritten();

    // What the check has cost this process so far: how often it was asked
    // and how often it made its record of the suite's files.
    struct Costs {
        std::uint64_t asked = 0;
        std::uint64_t suiteRecordsMade = 0;
    };
    static Costs CostsSoFar();
};

// The suite's configuration folder ($XDG_CONFIG_HOME, else ~/.config) and
// state folder ($XDG_STATE_HOME, else ~/.local/state), each without the
// "tarkon" below it; empty when neither is known.
std::string UserConfigDirectory();
std::string UserStateDirectory();

// The checked opens of this library's own writers: null (or -1, or false)
// with the refusal or the system's reason in error when target is in use or
// cannot be opened. A mode that only reads ("r", "rb") opens as it is.
std::FILE* OpenForWriting(const std::string& target, const char* mode, const WritePermit& permit,
                          std::string* error = nullptr);
int OpenDescriptorForWriting(const std::string& target, int flags, int mode, const WritePermit& permit,
                             std::string* error = nullptr);
bool RemoveFile(const std::string& target, const WritePermit& permit, std::string* error = nullptr);

// A log that is appended to by name, one whole write a message, as several
// writers may share it: checked when it is named, so that a message costs
// one open and one write.
class AppendFile {
public:
    AppendFile() = default;
    // Names the file; false (with GetError, and no file named) when it is in
    // use and the permit does not name it.
    bool SetPath(const std::string& path, const WritePermit& permit);
    const std::string& GetPath() const { return m_path; }
    const std::string& GetError() const { return m_error; }
    // Appends text, creating the file when missing; false when it could not
    // be written whole.
    bool Append(const std::string& text) const;
    // Empties the file (made when missing); false when it cannot be written.
    bool Truncate() const;

private:
    std::string m_path;
    std::string m_error;
};

} // namespace bkit
