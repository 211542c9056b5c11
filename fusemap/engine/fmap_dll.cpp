#include "fusemap/engine/fmap_dll.h"

#include <cstdio>
#include <string>
#include <vector>

#include "base/FileDoor.h"
#include "base/PrivateTempDir.h"
#include "fusemap/engine/EngineInternal.h"
#include "platform/system/StopSignals.h"
#include "platform/filewriter/AtomicFile.h"

namespace {

// A private directory for the exchange files of one call, removed with everything in it, also by a
// signal that ends the program. Nobody else reads its files, so the run writes them in place.
class PrivateDir {
public:
    PrivateDir() { m_onStop = platform::RemovedOnStop(m_dir.Path()); }
    bool Ok() const { return !m_dir.Path().empty(); }
    std::string File(const std::string& name) const { return m_dir.Path() + "/" + name; }

private:
    platform::RemovedOnStop m_onStop; // released after the folder is gone
    bkit::PrivateTempDir m_dir{"fmap"};
    platform::ScratchFolder m_scratch{m_dir.Path()};
};

// Removes a file of the run; one that is not there counts as removed.
bool RemoveRunFile(const std::string& p)
{
    return bkit::RemoveFile(p, {});
}

bool WriteChainLine(const std::string& chain, const PLD_Dev* dev, const char* action, bool haveJedec,
                    const std::string& results)
{
    std::FILE* f = bkit::OpenForWriting(chain, "wb", {});
    if (!f)
        return false;
    // The entry hands the engine the JEDEC name itself, so the line carries a placeholder
    // that any path can stand behind.
    std::fprintf(f, "%s %s %d %s /-f \"%s\";\r\n", dev->name, action, static_cast<int>(dev->value),
                 haveJedec ? "jedec" : "(null)", results.c_str());
    return std::fclose(f) == 0;
}

int RunEngine(std::vector<std::string> args, const fmap::EntryContext& ctx, unsigned* checksum)
{
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    argv.push_back(nullptr);
    fmap::Engine engine;
    engine.SetEntryContext(ctx);
    int r = engine.Run(static_cast<int>(args.size()), argv.data());
    if (checksum)
        *checksum = engine.LastChecksum();
    return r;
}

} // namespace

extern "C" int ProcessJTAGChain(int argc, char** argv)
{
    try {
        fmap::Engine engine;
        return engine.Run(argc, argv);
    } catch (...) {
        return fmap::kRunPartFailed;
    }
}

extern "C" int KORDEL_IN(PLD_Dev* dev, const char* jedecFile, const char* action, const char* /*resultsFile*/,
                         const char* /*unused*/, const char* workDir, const char* jdfDir)
{
    if (!dev || !dev->name || !action || !workDir || !jdfDir)
        return fmap::kRunRejected;
    try {
        const std::string act = action;
        if (act == "p") {
            std::FILE* f = jedecFile ? fmap::OpenForReading(jedecFile) : nullptr;
            if (!f)
                return 2;
            std::fclose(f);
        }
        PrivateDir tmp;
        if (!tmp.Ok())
            return 5;
        fmap::EntryContext ctx;
        if (jedecFile)
            ctx.jedecName = jedecFile;
        ctx.jedecImage = tmp.File("____jed.dat");
        const std::string chain = tmp.File("fmap");
        // The run's own results file; a caller's name could collide with the other exchange files.
        const std::string results = tmp.File("result.txt");
        if (!WriteChainLine(chain, dev, action, jedecFile != nullptr, results))
            return 5;
        const std::string base = std::string(workDir) + "/fmapData";
        int r = RunEngine(
            {"Tarkon", "-i", chain, "-z", "524", "-d", "-s", "a", base, "-p", std::string(jdfDir) + "/", "-a", "128"},
            ctx, nullptr);
        if (!RemoveRunFile(chain) || !RemoveRunFile(results))
            return 5;
        if (act == "p" && !RemoveRunFile(ctx.jedecImage))
            return 5;
        return r;
    } catch (...) {
        return fmap::kRunPartFailed;
    }
}

extern "C" int KORDEL_OUT(PLD_Dev* dev, const char* responseFile, const char* jedecFile, uint32_t* checksum,
                          const char* action, const char* /*resultsFile*/, const char* /*unused*/, const char* workDir,
                          const char* jdfDir, const char* deviceName, const char* version)
{
    if (checksum)
        *checksum = 0;
    if (!dev || !dev->name || !responseFile || !jedecFile || !action || !workDir || !jdfDir)
        return fmap::kRunRejected;
    try {
        const bool readBack = action[0] == 'r' || action[0] == 'R';
        const std::string target = jedecFile;
        PrivateDir tmp;
        if (!tmp.Ok())
            return 5;
        // A read-back writes the JEDEC file beside its target, which it replaces only when the run
        // succeeds, so a failed read-back leaves the caller's file as it was; other actions write
        // nothing for the caller.
        platform::AtomicFile out;
        if (readBack && !out.OpenForPath(target))
            return 2;
        fmap::EntryContext ctx;
        ctx.jedecName = readBack ? out.GetPath() : tmp.File("unused.jed");
        ctx.designName = target;
        ctx.jedecImage = tmp.File("____jed.dat");
        if (deviceName)
            ctx.deviceName = deviceName;
        if (version)
            ctx.version = version;
        const std::string chain = tmp.File("fmap");
        // The run's own results file; a caller's name could collide with the other exchange files.
        const std::string results = tmp.File("result.txt");
        if (!WriteChainLine(chain, dev, action, true, results))
            return 5;
        unsigned sum = 0;
        int r = RunEngine({"Tarkon", "-i", chain, "-z", "524", "-d", "-a", "256", "-e", responseFile, "-p",
                           std::string(jdfDir) + "/"},
                          ctx, &sum);
        if (r == 0 && readBack) {
            if (!out.Commit())
                return 2;
            if (checksum)
                *checksum = sum;
        }
        if (!RemoveRunFile(chain) || !RemoveRunFile(results))
            return 5;
        return r;
    } catch (...) {
        return fmap::kRunPartFailed;
    }
}
