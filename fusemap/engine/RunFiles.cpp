#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>

#include "base/FileDoor.h"
#include "base/SameFile.h"
#include "base/WholeFile.h"
#include "fusemap/engine/EngineInternal.h"

namespace fmap {

using rt::Format;

namespace {

// A device or FIFO is written in place and read as a stream, so one such
// file on both sides (a terminal behind /dev/stdin and /dev/stdout) harms
// nothing.
bool IsSpecial(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

bool OneFile(const std::string& a, const std::string& b)
{
    return bkit::IsSameFile(a, b) && !IsSpecial(a);
}

bool OnePlace(const std::string& a, const std::string& b)
{
    return bkit::IsSameTarget(a, b) && !IsSpecial(a);
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

std::FILE* OpenForReading(const std::string& path)
{
    if (!bkit::CanReadRegularFile(path))
        return nullptr;
    return std::fopen(path.c_str(), "rb");
}

std::string NotAFileToRead(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    return bkit::NotRegularFileWords(st.st_mode);
}

std::FILE* Engine::OpenInput(const std::string& path, const char* role)
{
    std::FILE* f = OpenForReading(path);
    if (f)
        NoteInput(path, role, f);
    return f;
}

void Engine::NoteInput(const std::string& path, const char* role, std::FILE* open)
{
    Files& files = *m_files;
    for (const Files::Input& in : files.inputs)
        if (in.path == path)
            return;
    for (Files::Output& out : files.outputs) {
        if (OneFile(out.path, path)) {
            out.refused = true;
            if (!out.report)
                files.productRefused = true;
            if (open)
                std::fclose(open);
            Report(rt::kError, bkit::SameFileText(out.role, out.path, role, path), nullptr, false);
        }
    }
    files.inputs.push_back({path, role});
}

std::FILE* Engine::OpenOutput(const std::string& path, char mode, const char* role, bool report)
{
    std::string why;
    std::FILE* f = OutputStream(path, mode, role, report, &why);
    if (!f && why.empty())
        CannotOpen(path, true, nullptr);
    if (!f)
        Report(rt::kError, why, nullptr, false);
    return f;
}

std::FILE* Engine::OutputStream(const std::string& path, char mode, const char* role, bool report, std::string* why)
{
    why->clear();
    Files& files = *m_files;
    for (const Files::Output& out : files.outputs) {
        if (!OnePlace(out.path, path))
            continue;
        // Parts may share one results file; two kinds of output in one
        // file would make neither readable.
        if (std::strcmp(out.role, role) != 0) {
            *why = bkit::SameFileText(role, path, out.role, out.path);
            return nullptr;
        }
        std::fflush(out.stream);
        if (mode != '+' && !IsSpecial(path)) {
            if (::ftruncate(::fileno(out.stream), 0) != 0)
                return nullptr;
            std::rewind(out.stream);
        }
        std::fseek(out.stream, 0, SEEK_END);
        return out.stream;
    }
    for (const Files::Input& in : files.inputs) {
        if (OneFile(in.path, path)) {
            *why = bkit::SameFileText(role, path, in.role, in.path);
            return nullptr;
        }
    }
    // A settings file, a log or another file in use is refused, not asked about.
    if (const std::optional<bkit::FileInUse> use = bkit::FilesInUse::Find(path)) {
        *why = bkit::SameFileText(role, path, use->role, use->name);
        return nullptr;
    }
    if (mode == 'c' && m_opt->prompt && Exists(path))
        AskOverwrite(path);
    Files::Output out{path, role, nullptr, nullptr};
    if (report) {
        out.report = std::make_unique<platform::AtomicFile>();
        if (out.report->Open(path))
            out.stream = out.report->Stream();
    } else {
        out.stream = files.products.Open(path);
    }
    if (!out.stream)
        return nullptr;
    files.outputs.push_back(std::move(out));
    return files.outputs.back().stream;
}

void Engine::AskOverwrite(const std::string& path)
{
    char answer = 'E'; // the default answer without anybody to ask
    if (m_prompter)
        answer = static_cast<char>(std::toupper(static_cast<unsigned char>(
            m_prompter(Format("[%s] exists;Overwrite or Exit (o/e)? ", path.c_str()), "OE"))));
    if (answer == 'O')
        return;
    m_lastError = Format("[%s] exists", path.c_str());
    if (m_sink)
        m_sink(rt::kError, m_lastError);
    throw RunStop{kRunStopped};
}

void Engine::ReportAfterRun(const std::string& text)
{
    ++m_errorCount;
    m_lastError = text;
    if (Silent())
        return;
    if (m_logChannel && m_logChannel->stream)
        WriteMessage(m_logChannel->stream, rt::kError, text, nullptr);
    if (m_sink)
        m_sink(rt::kError, text);
}

void Engine::DetachOutputs()
{
    for (auto* ch : {&m_tdi, &m_tdo, &m_msk, &m_logChannel})
        if (*ch)
            (*ch)->stream = nullptr;
    for (auto& ch : m_opt->testerFiles)
        ch->stream = nullptr;
}

bool Engine::FinishOutputs(bool keepReports, bool keepProducts)
{
    Files& files = *m_files;
    bool ok = true;
    if (!keepProducts || files.productRefused) {
        files.products.Discard();
    } else if (!files.products.Commit()) {
        ok = false;
        ReportAfterRun(Format("(%s) %s", ProgramName().c_str(), files.products.GetError().c_str()));
    }
    DetachOutputs();
    for (Files::Output& out : files.outputs) {
        if (!out.report)
            continue;
        if (!keepReports || out.refused) {
            out.report->Discard();
        } else if (!out.report->Commit()) {
            ok = false;
            ReportAfterRun(Format("(%s) %s", ProgramName().c_str(), out.report->GetError().c_str()));
        }
    }
    files.outputs.clear();
    files.inputs.clear();
    files.productRefused = false;
    return ok;
}

} // namespace fmap
