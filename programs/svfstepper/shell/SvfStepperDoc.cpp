/*
 * Opens, converts and saves the one document of a window, as SVF text or as a TKE file. Opening a
 * TKE file makes its SVF text for the buffer and, where the reader can, keeps the original bytes
 * beside it. SaveTke later chooses between writing those bytes back, splicing edited lines into
 * them and converting the whole text with the external converter. The modified mark and
 * m_editedSinceOriginal together decide whether the original still matches the text, so both must
 * be kept right on each path that saves.
 */
#include "programs/svfstepper/shell/SvfStepperDoc.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "base/WholeFile.h"
#include "platform/system/PrivateTempFolder.h"
#include "platform/filewriter/AtomicFile.h"
#include "programs/svfstepper/debug/SvfDialect.h"
#include "programs/svfstepper/files/TkeSplice.h"
#include "programs/svfstepper/files/TkeToSvf.h"
#include "rules/ConverterRunner.h"

namespace svfstepper {

namespace {

// 1 GiB, given as the limit both for a TKE file that is opened and for the one the converter
// writes.
constexpr std::size_t kMaxTkeBytes = std::size_t{1} << 30;

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A TKE file's SVF text, by its version; 0 or the reader's code. A file
// of the newer versions that reads to its end is kept as the original.
int TkeText(std::string bytes, std::string& svf, std::shared_ptr<const TkeOriginal>& original, tkedecode::Cut& cut)
{
    // Cleared first, so that the caller holds an original only when ReadTkeOriginal below
    // succeeds.
    original.reset();
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const tkedecode::Header h = tkedecode::ReadHeader(data, bytes.size());
    // A 1.0 file has a reader of its own and gets no original, so SaveTke later converts its text
    // whole.
    if (h.version == tkedecode::Version::k10)
        return Tke10ToSvfText(data, bytes.size(), svf, kMaxSvfText, tkedecode::Tke10Layout::kTwoByte, &cut);
    auto read = std::make_shared<TkeOriginal>();
    if (ReadTkeOriginal(bytes, *read)) {
        svf = read->text;
        original = std::move(read);
        return kTkePass;
    }
    // Reached when the file could not be kept as an original; this reader supplies the result code
    // and the place of a cut for the error message.
    return TkeToSvfText(data, bytes.size(), svf, kMaxSvfText, &cut);
}

bool WriteFile(const std::string& path, const std::string& bytes, std::string& error,
               const bkit::WritePermit& permit = {})
{
    platform::AtomicFile out;
    // The order matters: a failed open or a short write ends the chain before Commit, so an
    // incomplete file is not committed over the target.
    if (!out.Open(path, permit) || std::fwrite(bytes.data(), 1, bytes.size(), out.Stream()) != bytes.size() ||
        !out.Commit()) {
        error = "Cannot write " + path + ": " + out.GetError();
        return false;
    }
    return true;
}

// A file of the private folder, removed when it goes out of scope.
class TempFile {
public:
    explicit TempFile(std::string path) : m_path(std::move(path)) {}
    ~TempFile()
    {
        bkit::RemoveFile(m_path, {});
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace

CDocTextBuffer::CDocTextBuffer() : widgets::CTextBuffer(&SvfDialect::Instance()) {}

void CDocTextBuffer::OnModifiedChanged(bool modified)
{
    // The callback may be unset, and calling an empty std::function would throw.
    if (modifiedChanged)
        modifiedChanged(modified);
}

CSvfStepperDoc::CSvfStepperDoc(std::string programDirectory) : m_programDirectory(std::move(programDirectory)) {}

bool CSvfStepperDoc::IsTkePath(const std::string& path)
{
    // Only the last extension counts: "chain.TKE" is a TKE path, "chain.tke.svf" is not.
    return Lower(std::filesystem::path(path).extension().string()) == ".tke";
}

// Sets path, title, kind and hold together. The callers reach it after their read or write has
// succeeded, so a failure leaves the document under its former name.
void CSvfStepperDoc::Named(const std::string& path)
{
    m_path = path;
    m_title = std::filesystem::path(path).filename().string();
    m_tke = IsTkePath(path);
    m_hold.Show(path);
}

bool CSvfStepperDoc::OnNewDocument(int number)
{
    m_textBuffer.Clear();
    m_textBuffer.SetupNew(0);
    m_path.clear();
    m_hold.Release();
    m_tke = false;
    // New text has no TKE bytes behind it; a stale original here would be spliced into the next
    // TKE save.
    m_original.reset();
    m_editedSinceOriginal = false;
    m_title = "Svf File" + std::to_string(number);
    return true;
}

bool CSvfStepperDoc::OnOpenDocument(const std::string& path, std::string& error,
                                    const std::function<bool(std::size_t, std::size_t)>& progress)
{
    if (!IsTkePath(path)) {
        if (!m_textBuffer.LoadFromFile(path, -1, progress)) {
            error = m_textBuffer.LastError();
            return false;
        }
        // Dropped only after the load has succeeded, since a failed load must leave the document
        // as it was.
        m_original.reset();
        m_editedSinceOriginal = false;
        Named(path);
        return true;
    }
    std::string bytes;
    if (bkit::ReadRegularFile(path, bytes, kMaxTkeBytes) != bkit::WholeFile::kRead) {
        error = "Cannot open " + path + " to read.";
        return false;
    }
    std::string svf;
    std::shared_ptr<const TkeOriginal> original;
    tkedecode::Cut cut;
    const int rc = TkeText(std::move(bytes), svf, original, cut);
    // Tested before the result code, so a file cut short is refused with its own message whatever
    // the code says.
    if (cut.found) {
        error = "Cannot read the TKE file " + tkedecode::CutText(path, cut);
        return false;
    }
    // Only negative codes are failures; a 1.0 file may pass with 1.
    if (rc < 0) {
        char reason[64];
        TkeResultText(rc, reason, sizeof reason);
        error = "Cannot read the TKE file " + path + ": " + reason + ".";
        return false;
    }
    // All reading and checking was done on locals, so the document changes only from here on,
    // where no step returns an error.
    m_textBuffer.LoadFromText(std::move(svf));
    // access gives 0 when the file may be written; any other answer makes the buffer read-only.
    m_textBuffer.SetReadOnly(::access(path.c_str(), W_OK) != 0);
    m_original = std::move(original);
    m_editedSinceOriginal = false;
    Named(path);
    return true;
}

bool CSvfStepperDoc::Convert(const std::string& text, bool full, std::string& bytes, std::string& error) const
{
    const std::string& folder = platform::PrivateTempFolder();
    if (folder.empty()) {
        error = "Cannot make a temporary folder for the conversion.";
        return false;
    }
    // Windows may save at the same time: each conversion has names of its own.
    const std::string converter = m_programDirectory + kSvf2Tke10;
    std::error_code missing;
    // The error_code overload returns false for a path that cannot be examined, where the other
    // one could throw.
    if (!std::filesystem::is_regular_file(converter, missing)) {
        error = "\r\nError running \r\n" + converter + ".";
        return false;
    }
    // The counter is shared by all documents of the process and atomic, so parallel saves get
    // different stems: the first uses save1.svf and save1.tke, the second save2.
    static std::atomic<unsigned> conversions{0};
    const std::string stem = folder + "/save" + std::to_string(++conversions);
    // Both names are guarded before anything is written, so each return below, failed or not,
    // removes the files.
    TempFile svf(stem + ".svf");
    TempFile tke(stem + ".tke");
    if (!WriteFile(svf.Path(), text, error)) {
        error = "Cannot write the SVF text for the conversion.";
        return false;
    }
    std::vector<std::string> args{"-infile", svf.Path(), "-outfile", tke.Path()};
    if (full)
        args.push_back("-full");
    std::string output;
    const rules::ProcessResult run = rules::RunProcess(converter, args, folder, output);
    // Three failures are told apart: the process did not start, it ended with a code, or a signal
    // ended it. For the last two, what it printed is appended.
    if (!run.Succeeded()) {
        error = !run.started ? "\r\nError running \r\n" + converter + ".\r\n" +
                                   (run.startError ? std::strerror(run.startError) : "Unknown error.")
                             : "The conversion to TKE failed (svf2tke10 ended with " +
                                   (run.exited ? "code " + std::to_string(run.exitCode)
                                               : "signal " + std::to_string(run.signal)) +
                                   ")." + (output.empty() ? "" : "\r\n" + output);
        return false;
    }
    // The result must be read into memory here, because the TempFile objects delete it on return.
    if (bkit::ReadRegularFile(tke.Path(), bytes, kMaxTkeBytes) != bkit::WholeFile::kRead) {
        error = "Cannot read the TKE file svf2tke10 wrote.";
        return false;
    }
    return true;
}

bool CSvfStepperDoc::SaveTke(const std::string& path, std::string& error)
{
    std::string bytes;
    // Both marks are needed: saving the text as SVF leaves it unmodified though it no longer
    // matches the original, and m_editedSinceOriginal remembers that.
    if (m_original && !m_textBuffer.IsModified() && !m_editedSinceOriginal) {
        bytes = m_original->bytes; // nothing edited since it was read or saved
    } else if (m_original) {
        // What was read stays, byte for byte, where its lines stand as they were.
        std::vector<std::string_view> lines;
        // The views point into the buffer's own lines, so the buffer must not change until
        // SpliceTke has returned.
        lines.reserve(static_cast<std::size_t>(m_textBuffer.GetLineCount()));
        for (int l = 0; l < m_textBuffer.GetLineCount(); ++l)
            lines.push_back(m_textBuffer.Line(l));
        // SpliceTke calls this for the SVF text it needs as records. Uncompressed records are
        // asked for with the converter's -full switch, hence the negation; a failure comes back
        // through why.
        const auto recordsOf = [this](const std::string& svf, bool compressed, std::string& records,
                                      std::uint32_t& mem, std::string& why) {
            std::string file;
            if (!Convert(svf, !compressed, file, why))
                return false;
            if (!ConverterRecords(file, records, mem)) {
                why = "svf2tke10 wrote no TKE file that can be read.";
                return false;
            }
            return true;
        };
        if (!SpliceTke(*m_original, lines, recordsOf, bytes, error))
            return false;
    } else if (!Convert(WithoutReaderFraming(m_textBuffer.Text()), false, bytes, error)) {
        return false;
    }
    // The target is replaced only once the whole TKE file stands.
    if (!WriteFile(path, bytes, error, m_hold.Permit()))
        return false;
    // The next save starts from the file as it now is.
    auto saved = std::make_shared<TkeOriginal>();
    // The bytes just written are read back as the new original. If that fails the original is
    // dropped, and the next save converts the whole text.
    if (ReadTkeOriginal(std::move(bytes), *saved))
        m_original = std::move(saved);
    else
        m_original.reset();
    m_editedSinceOriginal = false;
    // Marked only after the file is written; the failed returns above leave the text modified.
    m_textBuffer.MarkSaved();
    return true;
}

bool CSvfStepperDoc::OnSaveDocument(const std::string& path, std::string& error)
{
    if (IsTkePath(path)) {
        if (!SaveTke(path, error))
            return false;
    } else if (!m_textBuffer.SaveToFile(path, -1, true, m_hold.Permit())) {
        error = m_textBuffer.LastError();
        return false;
    }
    // Reached for either format once the write has succeeded, so a failed save does not rename the
    // document.
    Named(path);
    return true;
}

bool CSvfStepperDoc::SaveTkeDocument(const std::string& target, std::string& error)
{
    if (IsTkePath(target))
        return SaveTke(target, error);
    // Taken before SaveToFile, because saving clears the modified mark.
    const bool edited = m_textBuffer.IsModified();
    if (!m_textBuffer.SaveToFile(target, -1, true, m_hold.Permit())) {
        error = m_textBuffer.LastError();
        return false;
    }
    // Once set, the mark stays until a TKE save, an open or a new document. Example: edit, then
    // save to a.svf: the buffer is unmodified, yet this is true, so a later TKE save splices the
    // edits instead of writing the old bytes back.
    m_editedSinceOriginal = m_editedSinceOriginal || edited;
    return true;
}

// Returns the message to show: a text when read-only was switched on, empty when it was switched
// off.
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
