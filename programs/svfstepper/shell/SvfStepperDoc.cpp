#include "programs/svfstepper/shell/SvfStepperDoc.h"

#include <cctype>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "base/WholeFile.h"
#include "platform/system/PrivateTempFolder.h"
#include "platform/xmlwalker/AtomicFile.h"
#include "programs/svfstepper/debug/SvfDialect.h"
#include "programs/svfstepper/files/TkeToSvf.h"
#include "rules/ConverterRunner.h"

namespace svfstepper {

namespace {

constexpr std::size_t kMaxTkeBytes = std::size_t{1} << 30;

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A TKE file's SVF text, by its version; 0 or the reader's code.
int TkeText(const std::string& bytes, std::string& svf)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const tkedecode::Header h = tkedecode::ReadHeader(data, bytes.size());
    if (h.version == tkedecode::Version::k10)
        return Tke10ToSvfText(data, bytes.size(), svf);
    return TkeToSvfText(data, bytes.size(), svf);
}

// A file of the private folder, removed when it goes out of scope.
class TempFile {
public:
    explicit TempFile(std::string path) : m_path(std::move(path)) {}
    ~TempFile()
    {
        std::error_code ec;
        std::filesystem::remove(m_path, ec);
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace

CDocTextBuffer::CDocTextBuffer() : widgets::CTextBuffer(&SvfDialect::Instance()) {}

void CDocTextBuffer::OnModifiedChanged(bool modified)
{
    if (modifiedChanged)
        modifiedChanged(modified);
}

CSvfStepperDoc::CSvfStepperDoc(std::string programDirectory) : m_programDirectory(std::move(programDirectory)) {}

bool CSvfStepperDoc::IsTkePath(const std::string& path)
{
    return Lower(std::filesystem::path(path).extension().string()) == ".tke";
}

void CSvfStepperDoc::Named(const std::string& path)
{
    m_path = path;
    m_title = std::filesystem::path(path).filename().string();
    m_tke = IsTkePath(path);
}

bool CSvfStepperDoc::OnNewDocument(int number)
{
    m_textBuffer.Clear();
    m_textBuffer.SetupNew(0);
    m_path.clear();
    m_tke = false;
    m_title = "Svf File" + std::to_string(number);
    return true;
}

bool CSvfStepperDoc::OnOpenDocument(const std::string& path, std::string& error)
{
    if (!IsTkePath(path)) {
        if (!m_textBuffer.LoadFromFile(path)) {
            error = m_textBuffer.LastError();
            return false;
        }
        Named(path);
        return true;
    }
    std::string bytes;
    if (bkit::ReadRegularFile(path, bytes, kMaxTkeBytes) != bkit::WholeFile::kRead) {
        error = "Cannot open " + path + " to read.";
        return false;
    }
    std::string svf;
    const int rc = TkeText(bytes, svf);
    if (rc < 0) {
        char reason[64];
        TkeResultText(rc, reason, sizeof reason);
        error = "Cannot read the TKE file " + path + ": " + reason + ".";
        return false;
    }
    m_textBuffer.LoadFromText(std::move(svf));
    m_textBuffer.SetReadOnly(::access(path.c_str(), W_OK) != 0);
    Named(path);
    return true;
}

bool CSvfStepperDoc::SaveTke(const std::string& path, std::string& error)
{
    const std::string& folder = platform::PrivateTempFolder();
    if (folder.empty()) {
        error = "Cannot make a temporary folder for the conversion.";
        return false;
    }
    const std::string stem = std::filesystem::path(path).stem().string();
    TempFile svf(folder + "/" + stem + ".svf");
    TempFile tke(folder + "/" + stem + ".tke");
    {
        platform::AtomicFile out;
        const std::string text = m_textBuffer.Text();
        if (!out.Open(svf.Path()) || std::fwrite(text.data(), 1, text.size(), out.Stream()) != text.size() ||
            !out.Commit()) {
            error = "Cannot write the SVF text for the conversion.";
            return false;
        }
    }
    const std::string converter = m_programDirectory + kSvf2Tke10;
    std::string output;
    const rules::ProcessResult run =
        rules::RunProcess(converter, {"-infile", svf.Path(), "-outfile", tke.Path()}, folder, output);
    if (!run.Succeeded()) {
        error = !run.started ? "Cannot start " + converter + "."
                             : "The conversion to TKE failed (svf2tke10 ended with " +
                                   (run.exited ? "code " + std::to_string(run.exitCode)
                                               : "signal " + std::to_string(run.signal)) +
                                   ")." + (output.empty() ? "" : "\r\n" + output);
        return false;
    }
    // The target is replaced only once the whole TKE file stands.
    platform::AtomicFile target;
    if (!target.Open(path) || !target.CopyFrom(tke.Path()) || !target.Commit()) {
        error = "Cannot write " + path + ": " + target.GetError();
        return false;
    }
    m_textBuffer.MarkSaved();
    return true;
}

bool CSvfStepperDoc::OnSaveDocument(const std::string& path, std::string& error)
{
    if (IsTkePath(path)) {
        if (!SaveTke(path, error))
            return false;
    } else if (!m_textBuffer.SaveToFile(path, -1, true)) {
        error = m_textBuffer.LastError();
        return false;
    }
    Named(path);
    return true;
}

std::string CSvfStepperDoc::ToggleReadOnly()
{
    if (m_textBuffer.IsReadOnlyMode()) {
        m_textBuffer.SetReadOnly(false);
        return {};
    }
    m_textBuffer.SetReadOnly(true);
    return "Document now read-only!";
}

} // namespace svfstepper
