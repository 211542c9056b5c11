#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fusemap/engine/FmapEngine.h"
#include "fusemap/jesd3/Jesd3.h"
#include "platform/filewriter/AtomicFileSet.h"

namespace fmap {

// An Error of a silent run: ends the unit being read or run (a JDF file, the chain, a part).
struct UnitError {
    std::string text;
};

// Ends the whole run with a result code.
struct RunStop {
    int code;
};

struct Engine::Options {
    std::string argv0;
    std::string inputFile;
    bool haveInput = false;
    std::string logFile, statusFile;
    bool prompt = true;
    bool convert = false;
    bool genrad = false;
    char radix = 'B';
    bool rowFileMode = false;
    char svf = 0;
    std::string svfFile;
    long advanced = 0;
    long debug = 0;
    std::string responseFile;
    bool haveResponse = false;
    std::string dbDir;
    bool haveDb = false;
    bool matrixOnly = false;
    bool noVerify = false;
    std::vector<std::unique_ptr<FileChannel>> testerFiles;
    long testerMax = 0;
    long row = -1, col = -1;
    long jedecNumber = -1;
    double maxFrequency = 1000000.0;
    long strobe = 50, readDelay = 100;
    std::vector<char> flags;

    bool Generation() const { return svf != 0; }
    bool Marker() const { return (advanced & 4) != 0; }
    bool ReadFlag() const { return (advanced & 256) != 0; }
    bool KeepGoing() const { return (debug & 8) != 0; }
};

// A file the run reads, opened only when it is a regular file: a FIFO would
// wait for a writer that may never come, and a folder or a device reads as
// nothing or without end. Null otherwise, or when it cannot be opened.
std::FILE* OpenForReading(const std::string& path);
// Why path, which exists, is no file to read ("is a FIFO (a named pipe),
// not a regular file"); empty for a regular file or a path that is missing.
std::string NotAFileToRead(const std::string& path);

// Roles of outputs that more than one place opens.
inline constexpr const char* kResultsRole = "results";
inline constexpr const char* kReadBackRole = "read-back JEDEC";

// The files of a run. Each output is written into a temporary beside it and
// put in place when the run ends, so none is made before the inputs are read
// and none replaces a file that the run reads.
struct Engine::Files {
    struct Output {
        std::string path;
        const char* role;  // what the file is to the user: "log", "results" ...
        std::FILE* stream; // owned by its writer
        // A report (log, status, results) stays to say what happened, also
        // when the run fails; each has a writer of its own. Products are in
        // the set.
        std::unique_ptr<platform::AtomicFile> report;
        bool refused = false; // it names an input of the run
    };
    struct Input {
        std::string path;
        const char* role;
    };
    std::vector<Output> outputs;
    std::vector<Input> inputs;
    // The products stand together, and only after a run that may keep them
    // and whose outputs replace none of its inputs.
    platform::AtomicFileSet products;
    bool productRefused = false;
};

} // namespace fmap

namespace fmap {

// A JEDEC file held in memory while it is read.
struct JedecCursor : jesd3::Cursor {
    std::string data;
    std::size_t stx = std::string::npos;
    std::size_t etx = std::string::npos;
    // Reads the file and starts at its first byte; false when it cannot be read.
    bool Load(const std::string& path)
    {
        if (path.empty() || !jesd3::ReadFile(path, data))
            return false;
        static_cast<jesd3::Cursor&>(*this) = jesd3::Cursor(data);
        return true;
    }
    JedecCursor() = default;
    JedecCursor(const JedecCursor&) = delete;
    JedecCursor& operator=(const JedecCursor&) = delete;
};

} // namespace fmap
