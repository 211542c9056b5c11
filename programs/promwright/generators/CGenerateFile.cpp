/*
 * Keeps the list of open input and output documents for a generator and carries out what users and
 * the command line do to it: open, add, close, move, browse, rename. The list owns the documents;
 * creating one enters it and deleting one takes it out, and the loops here count on that. An input
 * is opened in a fixed order: limits and type, document, device, whole file set, and a refusal
 * deletes the document. Derived generators supply AcceptDevice, Generate and the rules. The free
 * functions at the end check a path that is about to be written.
 */
#include "programs/promwright/generators/CGenerateFile.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "base/FileDoor.h"
#include "base/SameFile.h"
#include "base/WholeFile.h"
#include "programs/promwright/app/CommandLine.h"
#include "programs/promwright/app/Documents.h"
#include "programs/promwright/app/MessageSinks.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/PromwrightUi.h"
#include "programs/promwright/app/ExitCodes.h"
#include "programs/promwright/app/Settings.h"
#include "rules/CharFileUtil.h"

namespace {

std::string FilterOf(const CInputFileEnforcer& rules)
{
    std::string filter;
    rules.GetFileFilter(filter);
    return filter;
}

std::string Upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

// A refusal as Promwright says it: a sentence.
std::string Sentence(std::string text)
{
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text + ".";
}

} // namespace

CGenerateFile::CGenerateFile(PromwrightMainWindow* owner) : CFGBase(owner) {}

void CGenerateFile::DeleteDocuments()
{
    // The loop ends because deleting a document takes it out of m_documents through
    // RemoveDocument; an iterator over the list would not survive that.
    while (!m_documents.empty())
        delete m_documents.front();
}

CGenerateFile::~CGenerateFile()
{
    DeleteDocuments();
    if (m_owner && m_owner->GetSettingsItem()) {
        CSettings* root = m_owner->GetSettingsItem();
        while (!root->GetChildren().empty())
            delete root->GetChildren().back();
    }
}

void CGenerateFile::GetOperationList(std::vector<std::string>&) {}
void CGenerateFile::InputFileAdded(CTextDoc*) {}

void CGenerateFile::AddDocument(CTextDoc* doc)
{
    // Outputs stand in two lists: m_documents for the work and m_outputEntries for the order
    // shown, which Move can change on its own.
    m_documents.push_back(doc);
    if (doc && !doc->IsInputFile())
        m_outputEntries.push_back(doc);
}

void CGenerateFile::RemoveDocument(CTextDoc* doc)
{
    // Clearing m_opening tells KeptWhileAccepting, further up the call stack, that its document is
    // gone.
    if (doc == m_opening)
        m_opening = nullptr;
    auto it = std::find(m_documents.begin(), m_documents.end(), doc);
    if (it != m_documents.end())
        m_documents.erase(it);
    auto entry = std::find(m_outputEntries.begin(), m_outputEntries.end(), doc);
    if (entry != m_outputEntries.end())
        m_outputEntries.erase(entry);
}

// With m_documents in1, out1, in2, out2 and m_outputEntries out2, out1, the result is in1, in2,
// out2, out1.
std::vector<CTextDoc*> CGenerateFile::GetFileListOrder() const
{
    std::vector<CTextDoc*> order;
    for (CTextDoc* d : m_documents)
        if (d->IsInputFile())
            order.push_back(d);
    order.insert(order.end(), m_outputEntries.begin(), m_outputEntries.end());
    return order;
}

bool CGenerateFile::ValidateFiles()
{
    return true;
}

CTextDoc* CGenerateFile::CreateDocument(const std::string& path, bool input)
{
    // Ownership passes from the smart pointer to the generator's list, so a caller may ignore the
    // result; null means the file type has no document.
    return promwright::MakeDocument(this, path, input).release();
}

// Runs AcceptDevice and tells whether doc outlived it. The call can end in doc being deleted, and
// RemoveDocument then sets m_opening to null. False means doc must not be touched again; true
// leaves the device's answer in accepted, and a refused document is still the caller's to delete.
bool CGenerateFile::KeptWhileAccepting(CTextDoc* doc, bool& accepted)
{
    m_opening = doc;
    accepted = AcceptDevice(doc->GetDeviceSetting());
    const bool kept = m_opening == doc;
    m_opening = nullptr;
    // A document that went is already deleted, with the reason said.
    if (!kept)
        InputDroppedWhileOpening();
    return kept;
}

CTextDoc* CGenerateFile::OpenInputFile(const char* path)
{
    if (GetInputFileCount() >= m_inputRules.GetMaxFileCount()) {
        promwright::WarnAndLog("Maximum number of input files has been reached.");
        return nullptr;
    }
    std::string p = path ? path : "";
    if (p.empty() && m_owner)
        p = m_owner->Ui().ChooseFile(promwright::PromwrightUi::Chooser::Open, "Open Input Data File",
                                     m_owner->GetLastKnownDirectory(), FilterOf(m_inputRules));
    if (p.empty())
        return nullptr;
    if (!m_inputRules.IsSupportedFile(p)) {
        promwright::WarnAndLog(("The file " + p + " is not a supported input file type.").c_str());
        return nullptr;
    }
    std::vector<std::string> names;
    GetInputFileNames(names);
    if (!m_inputRules.HasRoomFor(p, names)) {
        std::string ext;
        GetFileExtension(p, ext);
        promwright::WarnAndLog(("Maximum number of input files of type " + Upper(ext) + " has been reached.").c_str());
        return nullptr;
    }
    if (IsFileSelected(p, false)) {
        promwright::WarnAndLog(("File " + p + " has already been selected as an output file.").c_str());
        return nullptr;
    }
    CTextDoc* doc = CreateDocument(p, true);
    if (!doc) {
        promwright::WarnAndLog(("File " + p + " is an unsupported file type.").c_str());
        return nullptr;
    }
    bool accepted = false;
    if (!KeptWhileAccepting(doc, accepted))
        return nullptr;
    // ValidateFiles judges the set with the new document already in it, so it has to run after
    // creation; on a refusal the delete below restores the former list.
    if (accepted && ValidateFiles()) {
        InputFileAdded(doc);
        if (m_owner)
            m_owner->SetLastKnownDirectoryOf(p);
        return doc;
    }
    delete doc;
    return nullptr;
}

bool CGenerateFile::AddFile(const char* path)
{
    if (GetOutputFileCount() >= m_outputRules.GetMaxFileCount()) {
        promwright::WarnAndLog("Maximum number of output files has been reached.");
        return false;
    }
    std::string p = path ? path : "";
    if (p.empty() && m_owner)
        p = m_owner->Ui().ChooseFile(promwright::PromwrightUi::Chooser::Save, "Save Output Data File",
                                     m_owner->GetLastKnownDirectory(), FilterOf(m_outputRules));
    // A cancelled chooser is no failure, so it counts as true.
    if (p.empty())
        return true;
    // The extension is added, not exchanged: with ".bit" as first extension and ".txt"
    // unsupported, out.txt becomes out.txt.bit. This comes before the checks below, which need the
    // final name.
    if (!m_outputRules.IsSupportedFile(p) && m_outputRules.GetExtension(0))
        p += m_outputRules.GetExtension(0);
    if (IsFileSelected(p, true)) {
        promwright::WarnAndLog(("File " + p + " has already been selected as an input file.").c_str());
        return false;
    }
    if (IsFileSelected(p, false)) {
        promwright::WarnAndLog(("File " + p + " has already been selected as an output file.").c_str());
        return false;
    }
    if (!CreateDocument(p, false)) {
        promwright::WarnAndLog(("File " + p + " is an unsupported file type.").c_str());
        return false;
    }
    if (m_owner)
        m_owner->SetLastKnownDirectoryOf(p);
    return true;
}

void CGenerateFile::CloseFile(CTextDoc*& doc)
{
    if (!doc)
        return;
    const std::string path = doc->GetName();
    // An output the run never wrote is no file that closed successfully.
    std::error_code ec;
    const bool written = doc->IsInputFile() || std::filesystem::exists(path, ec);
    promwright::StatusAndLog(("Closing file " + path + "......").c_str());
    {
        promwright::BusyCursor busy;
        delete doc;
        // doc is the caller's own variable, so this leaves no pointer to the deleted document
        // there.
        doc = nullptr;
        promwright::StatusAndLog(
            ("File " + path + (written ? " closed successfully.\n" : " closed; it was not generated.\n")).c_str());
        // The result does not matter here; the call lets a derived generator see the files that
        // remain.
        ValidateFiles();
    }
}

// Stops at the first view that will not close and returns false; documents closed before that stay
// closed. CloseFile is virtual, so a derived generator may settle on a new first input after each
// step.
bool CGenerateFile::CloseAllFiles()
{
    while (!m_documents.empty()) {
        CTextDoc* doc = m_documents.front();
        if (doc->GetView() && !doc->GetView()->CloseView())
            return false;
        CloseFile(doc);
    }
    return true;
}

namespace {

bool Warned(const std::string& text)
{
    promwright::WarnAndLog(text.c_str());
    return false;
}

} // namespace

// Gives a document another file. An input is closed and a new document takes its place, so the
// caller's pointer is stale afterwards; an output stays the same document and gets a new name.
void CGenerateFile::BrowseDataFile(CTextDoc* doc)
{
    if (!doc || !m_owner)
        return;
    promwright::PromwrightUi& ui = m_owner->Ui();
    using Chooser = promwright::PromwrightUi::Chooser;
    if (doc->IsInputFile()) {
        // The rules are made afresh from the known extensions, because m_inputRules may be
        // narrowed to suit the file that is about to go.
        CInputFileEnforcer rules;
        FillExtensionRules(rules);
        const std::string p = ui.ChooseFile(Chooser::Open, "Open Input Data File", doc->GetName(), FilterOf(rules));
        if (p.empty())
            return;
        if (IsFileSelected(p, false)) {
            Warned("File " + p + " has already been selected as an output file.");
            return;
        }
        if (!rules.IsSupportedFile(p)) {
            Warned("The file " + p + " is not a supported input file type.");
            return;
        }
        if (doc->GetView() && !doc->GetView()->CloseView())
            return;
        // The checks that can still end with nothing changed stand above; from here the old input
        // is gone, even if the new one is refused.
        CloseFile(doc);
        CTextDoc* fresh = CreateDocument(p, true);
        if (!fresh) {
            Warned("File " + p + " is an unsupported file type.");
            return;
        }
        bool accepted = false;
        if (!KeptWhileAccepting(fresh, accepted))
            return;
        if (!accepted) {
            delete fresh;
            return;
        }
        InputFileAdded(fresh);
        m_owner->SetLastKnownDirectoryOf(p);
        return;
    }
    std::string ext;
    GetFileExtension(doc->GetName(), ext);
    std::string p = ui.ChooseFile(Chooser::Save, "Save Output Data File", doc->GetName(), "Data File (*" + ext + ")");
    if (p.empty())
        return;
    std::string own;
    GetFileExtension(p, own);
    // An output keeps its type: for an .mcs file, "new" becomes "new.mcs", "new.MCS" is taken, and
    // "new.bit" is refused.
    if (own.empty())
        p += ext;
    else if (Upper(own) != Upper(ext)) {
        Warned("The file " + p + " must be of the type " + Upper(ext) + ".");
        return;
    }
    if (IsFileSelected(p, true)) {
        Warned("File " + p + " has already been selected as an input file.");
        return;
    }
    if (IsFileSelected(p, false)) {
        Warned("File " + p + " has already been selected as an output file.");
        return;
    }
    if (doc->GetView() && !doc->GetView()->CloseView())
        return;
    doc->SetFileName(p);
    m_owner->SetLastKnownDirectoryOf(p);
}

CTextDoc* CGenerateFile::FindFileByItem(const CSettings* entry) const
{
    // A null entry finds nothing; without that test it would match a document that has no list
    // item.
    for (CTextDoc* d : m_documents)
        if (entry && d->GetListItem() == entry)
            return d;
    return nullptr;
}

int CGenerateFile::IndexOfItem(const CSettings* entry) const
{
    for (size_t i = 0; i < m_documents.size(); ++i)
        if (entry && m_documents[i]->GetListItem() == entry)
            return static_cast<int>(i);
    return -1;
}

// Moves doc one place by step, -1 or 1. An output at the edge of its list stays put and still
// gives true, while an input at the edge gives false.
bool CGenerateFile::Move(CTextDoc* doc, int step)
{
    if (!doc)
        return false;
    if (!doc->IsInputFile()) {
        // An output's entry changes places with its neighbour in the file
        // list alone: the documents keep their order.
        auto at = std::find(m_outputEntries.begin(), m_outputEntries.end(), doc);
        const auto to = at - m_outputEntries.begin() + step;
        if (at != m_outputEntries.end() && to >= 0 && to < static_cast<long>(m_outputEntries.size()))
            std::iter_swap(at, m_outputEntries.begin() + to);
        return true;
    }
    // Brings the inputs together at the front, so that the neighbour in the vector is the
    // neighbouring input. From in1, out1, in2 this makes in1, in2, out1; moving in2 down then
    // meets out1 and is refused.
    SortDocuments();
    const int at = IndexOfItem(doc->GetListItem());
    const int to = at + step;
    if (at < 0 || to < 0 || to >= static_cast<int>(m_documents.size())
        || m_documents[to]->IsInputFile() != doc->IsInputFile())
        return false;
    std::swap(m_documents[at], m_documents[to]);
    // A derived generator judges the new order while it is in place; if it refuses, the second
    // swap restores the old one.
    if (ValidateFiles())
        return true;
    std::swap(m_documents[at], m_documents[to]);
    return false;
}

bool CGenerateFile::MoveUp(CTextDoc* doc)
{
    return Move(doc, -1);
}

bool CGenerateFile::MoveDown(CTextDoc* doc)
{
    return Move(doc, 1);
}

void CGenerateFile::ReshowChangedFiles()
{
    for (const bool input : {true, false}) {
        const std::vector<CTextDoc*> docs = m_documents;
        for (CTextDoc* d : docs)
            if (d->IsInputFile() == input && d->GetView() && d->GetView()->IsShown() && d->HasFileChanged())
                d->GetView()->Reshow();
    }
}

bool CGenerateFile::IsFileSelected(const std::string& path, bool input) const
{
    // Names are compared as written, ignoring case, and are not resolved to the files behind them.
    const std::string lower = promwright::ToLower(path);
    return std::any_of(m_documents.begin(), m_documents.end(), [&](const CTextDoc* d) {
        return d->IsInputFile() == input && promwright::ToLower(d->GetName()) == lower;
    });
}

int CGenerateFile::GetInputFileCount() const
{
    return static_cast<int>(
        std::count_if(m_documents.begin(), m_documents.end(), [](const CTextDoc* d) { return d->IsInputFile(); }));
}

int CGenerateFile::GetOutputFileCount() const
{
    return static_cast<int>(m_documents.size()) - GetInputFileCount();
}

CTextDoc* CGenerateFile::GetInputFile(int index) const
{
    // index falls only on inputs, as && stops at an output. For index 1 in in1, out1, in2, the
    // count goes to 0 at in1, passes out1 and hits in2. An index out of range gives null.
    for (CTextDoc* d : m_documents)
        if (d->IsInputFile() && index-- == 0)
            return d;
    return nullptr;
}

CTextDoc* CGenerateFile::GetOutputFile(int index) const
{
    for (CTextDoc* d : m_documents)
        if (!d->IsInputFile() && index-- == 0)
            return d;
    return nullptr;
}

void CGenerateFile::GetInputFileNames(std::vector<std::string>& names) const
{
    for (const CTextDoc* d : m_documents)
        if (d->IsInputFile())
            names.push_back(d->GetName());
}

void CGenerateFile::FillExtensionRules(CInputFileEnforcer& rules) const
{
    rules.Clear();
    for (const std::string& e : m_knownExtensions)
        rules.AddFileType(1, e.c_str());
}

void CGenerateFile::SortDocuments()
{
    std::stable_partition(m_documents.begin(), m_documents.end(), [](const CTextDoc* d) { return d->IsInputFile(); });
}

// Reopens the outputs under the first extension of m_outputRules, which must already hold the new
// rules. The names are saved and the outputs closed first, so neither the count limit nor a former
// name blocks AddFile. With ".rbt" as the new extension, a.bit and a.mcs both become a.rbt, and
// AddFile refuses the second.
void CGenerateFile::ChangeOutputExtensions()
{
    std::vector<std::string> names;
    for (const CTextDoc* d : m_documents)
        if (!d->IsInputFile())
            names.push_back(d->GetName());
    for (CTextDoc* d = GetOutputFile(0); d; d = GetOutputFile(0))
        CloseFile(d);
    const char* ext = m_outputRules.GetExtension(0);
    for (const std::string& n : names)
        AddFile((WithoutExtension(n) + (ext ? ext : "")).c_str());
}

std::string CGenerateFile::CommandLineOutputName(const std::string& input, const std::string& ext)
{
    std::string name;
    m_owner->GetCommandLineValue(name, "-of", "-outfile");
    if (name.empty())
        name = WithoutExtension(input) + ext;
    std::string own;
    GetFileExtension(name, own);
    // Unlike AddFile, this exchanges a differing extension: out.bin with ".mcs" becomes out.mcs,
    // and plain out becomes out.mcs as well.
    if (own != ext) {
        if (!own.empty())
            promwright::WarnAndLog(("Changing output file extension from " + own + " to " + ext + ".").c_str());
        else
            promwright::WarnAndLog(("Adding extension " + ext + " to output file.").c_str());
        name = WithoutExtension(name) + ext;
    }
    promwright::InformAndLog(("Output File: " + name).c_str());
    return name;
}

bool CGenerateFile::CommandLineError(const std::string& text, int code)
{
    promwright::ErrorAndLog(text.c_str());
    m_owner->SetExitCode(code);
    return false;
}

std::string CGenerateFile::CommandLineDevice()
{
    std::string dev;
    m_owner->GetCommandLineValue(dev, "-device", "-dev");
    if (!dev.empty())
        promwright::InformAndLog(("Device Name: " + dev).c_str());
    return dev;
}

bool CGenerateFile::CommandLineRecords(std::vector<CCommandLineFile>& records)
{
    if (!m_owner->ParseEncryptionOptions(records))
        return false;
    if (records.empty())
        return CommandLineError("Input data file(s) were not specified.", promwright::kExitWrongArgument);
    return true;
}

CTextDoc* CGenerateFile::OpenCommandLineInput(const std::string& path, bool announce)
{
    if (announce)
        promwright::InformAndLog(("Reading Input File: " + path).c_str());
    // Tested ahead of OpenInputFile to give a file that cannot be read its own exit code,
    // kExitFileMissing; a file refused later gives kExitWrongArgument.
    if (!IsFileReadable(path.c_str())) {
        // A file that is there but no file to read says what it is.
        const std::string problem = bkit::InputFileProblem(path);
        // Relies on the exact wording "does not exist"; another problem text goes into the message
        // as it is.
        const bool there = !problem.empty() && problem != "does not exist";
        CommandLineError("File " + path + (there ? " " + problem + "." : " does not exists."),
                         promwright::kExitFileMissing);
        return nullptr;
    }
    CTextDoc* doc = OpenInputFile(path.c_str());
    if (!doc)
        m_owner->SetExitCode(promwright::kExitWrongArgument);
    return doc;
}

bool CGenerateFile::AddCommandLineOutput(const std::string& input, const std::string& ext)
{
    // The checks need the final name: -of a.txt with ".bit" means a.bit, which may well be the
    // input.
    const std::string name = CommandLineOutputName(input, ext);
    // Refused as an input that does not exist: the generation would replace it.
    if (const std::string named = m_owner->ArgumentNamingFile(name); !named.empty()) {
        return CommandLineError(Sentence(bkit::OutputIsInputText(name, named)), promwright::kExitFileMissing);
    }
    if (const std::string refused = bkit::FilesInUse::Check(name); !refused.empty())
        return CommandLineError(Sentence(refused), promwright::kExitOverwriteRefused);
    if (AddFile(name.c_str()))
        return true;
    m_owner->SetExitCode(promwright::kExitWrongArgument);
    return false;
}

void CGenerateFile::GenerateForCommandLine()
{
    if (!m_owner)
        return;
    // Comes after the options have been read, or arguments still to be used would be reported.
    m_owner->ReportUnusedArguments();
    m_owner->SetExitCode(Generate());
}

bool ConfirmOverwrite(const char* path)
{
    // A file in use (a settings file, a log, a file a window shows) is
    // refused, whether it exists or not, before the question: a Yes would
    // not write it either.
    if (path) {
        if (const std::string refused = bkit::FilesInUse::Check(path); !refused.empty()) {
            promwright::WarnAndLog((refused + ".").c_str());
            return false;
        }
    }
    std::error_code ec;
    if (!path || !std::filesystem::exists(path, ec))
        return true;
    return AskYesNo((std::string("The file ") + path + " already exists.  Overwrite existing file?").c_str()) == 1;
}

bool CheckWriteLocation(const char* path)
{
    // A file in use is refused in the door's words, before a probe is made
    // beside it (in a folder in use the probe could not be removed again).
    if (path && *path) {
        if (const std::string refused = bkit::FilesInUse::Check(path); !refused.empty()) {
            promwright::WarnAndLog((refused + ".").c_str());
            return false;
        }
    }
    bool ok = false;
    if (path && *path) {
        const std::filesystem::path target(path);
        std::error_code ec;
        const bool isDir = std::filesystem::is_directory(target, ec);
        std::string dir = target.parent_path().string();
        if (dir.empty())
            dir = ".";
        if (!isDir) {
            // mkstemp creates a file under a fresh name and writes that name over the X's in
            // probe, so no existing file is touched and RemoveFile gets the real name. Creating it
            // shows that the folder takes new files, which permission bits alone may not.
            std::string probe = dir + "/.promwright-probe.XXXXXX";
            const int fd = ::mkstemp(probe.data());
            if (fd >= 0) {
                ::close(fd);
                bkit::RemoveFile(probe, {});
                // An existing file must also be one we may replace.
                ok = !std::filesystem::exists(target, ec) || ::access(path, W_OK) == 0;
            }
        }
    }
    // Still false for a null or empty path, a folder, a failed probe or an existing file without
    // write permission.
    if (!ok)
        promwright::WarnAndLog((std::string("Cannot write file to location ") + (path ? path : "")
                                + ".  Please select a different location.")
                                   .c_str());
    return ok;
}
