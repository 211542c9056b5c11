// The algorithm processor: construction, set-up, output selection, the
// forwarded settings and error reporting.

#include "algorithm/runner/SvpRunner.h"

#include "algorithm/SvpPort.h"
#include "algorithm/SvpReader.h"
#include "algorithm/runner/RunnerText.h"
#include "algorithm/runner/SvpPortLink.h"
#include "algorithm/runner/TurboProject.h"
#include "base/ErrorHandler.h"
#include "fusedata/SvpData.h"
#include "fusedata/SvpDataCodec.h"
#include "fusedata/SvpLexTree.h"

namespace {

// A bare name: Initialize hands the error handler its directory first and this name after it.
constexpr const char* kCatalogue = "ErrorList.txt";
// The longest fuse-data comment written into an SVF file.
constexpr std::size_t kMaxDataComment = 99999;

// Where a file named without a directory is looked for: the stored
// directory, or the working directory when it is empty.
const char* DirectoryOrWorking(const std::string& dir)
{
    // The result points into dir's own storage, so it holds only until that string changes; the
    // callers use it within a single call.
    return dir.empty() ? "." : dir.c_str();
}

// Null and empty text both count as not given, so optional names and comments need one test.
bool Given(const char* text)
{
    return text != nullptr && *text != '\0';
}

} // namespace

// The cable pointer starts at the process's settings and SetCableSettings turns null back into
// them, so it is never null.
SvpRunner::SvpRunner() : m_cable(&svprunner::ProcessCableSettings()) {}

SvpRunner::~SvpRunner()
{
    // File tokens close their files before the data they were written from goes.
    m_localFileTokens.clear();
    // This drops only the runner's share: a device of a turbo run that still holds the list keeps
    // its tokens alive.
    m_globalFileTokens.reset();
}

// ---------------------------------------------------------------- set-up

int SvpRunner::SetDefaultDir(const char* dir)
{
    if (!Given(dir)) {
        m_defaultDir.clear();
        return 0;
    }
    // Tested before the assignment, so a rejected directory leaves the stored one in force.
    if (!svprunner::DirectoryEnterable(dir))
        return kErrDirectory;
    m_defaultDir = dir;
    return 0;
}

// A bad directory or an evaluator failure ends the set-up at once. A failed catalogue load is
// reported too, but the remaining state is still reset and the negative code returned at the end.
int SvpRunner::Initialize(const char* dir)
{
    int rc = SetDefaultDir(dir);
    if (rc < 0) {
        // ProcessException makes the error handler when there is none, so failures can be reported
        // before the handler is set up below.
        ProcessException(rc, kErrorGroup, dir);
        return rc;
    }
    rc = m_calc.Initialize(DirectoryOrWorking(m_defaultDir));
    if (rc < 0) {
        ProcessException(&m_calc, rc);
        return rc;
    }
    // A handler that an earlier call or report made is reused, not replaced.
    if (!m_errorHandler)
        m_errorHandler = std::make_unique<ErrorHandler>();
    m_errorHandler->SetDefaultDir(DirectoryOrWorking(m_defaultDir));
    rc = m_errorHandler->Initialize(kCatalogue, kErrorGroup);
    if (rc < 0)
        ProcessException(rc, kErrorGroup, "");
    m_lastMaskLength = 0;
    return rc;
}

int SvpRunner::LoadSVPFile(const char* file)
{
    if (!m_reader)
        m_reader = std::make_shared<SvpReader>();
    // Passed on at every load, because the reader is kept between loads while the setting may
    // change.
    m_reader->SetOwnScript(m_ownAlgorithm);
    int rc = m_reader->InitSVPFile(nullptr, file, DirectoryOrWorking(m_defaultDir), "READ");
    if (rc >= 0) {
        rc = m_reader->Read();
        // The file's own data rows count also when the rest failed to read;
        // those of a file loaded before are gone, and so are the streams its
        // functions declared.
        TakeData();
    }
    // Both failures end here. If InitSVPFile failed, TakeData has not run and the data rows of the
    // earlier load are still in place.
    if (rc < 0) {
        m_reader->CloseFile();
        ReportReaderFailure(rc, file);
        return rc;
    }
    return TakeReading(file);
}

// Without a reading this is an ordinary load. With one, the file name serves only for messages.
int SvpRunner::LoadReading(std::shared_ptr<SvpReader> reader, const char* file)
{
    if (!reader)
        return LoadSVPFile(file);
    m_reader = std::move(reader);
    TakeData();
    return TakeReading(file);
}

void SvpRunner::TakeData()
{
    SvpData* embedded = m_reader->GetSVPData();
    // The runner keeps its own copy of the reader's rows. The assignment frees the previous set,
    // to which the evaluator may still point, so the evaluator must be given the new pointer, or
    // null, straight after.
    m_globalData = embedded != nullptr ? std::make_unique<SvpData>(embedded) : nullptr;
    m_calc.SetGlobalSVPData(m_globalData.get());
    m_localData.reset();
    m_calc.SetLocalSVPData(nullptr);
}

// The result is that of the last pin driven: pins answering 0, 0 and 3 give 3, and a file without
// pins gives 0. A missing port is noticed only here, after the data rows have been taken.
int SvpRunner::TakeReading(const char* file)
{
    int rc = 0;
    if (m_port == nullptr) {
        rc = kErrNoPort;
    } else {
        Interface* pins = m_reader->GetInterfaceInfo();
        m_port->InitInterface(pins->GetProtocol());
        for (int i = 0; i < pins->GetPinCount(); ++i) {
            rc = m_port->SetPin(pins->GetPinName(i), pins->GetPinState(i), m_revCRunTest);
            // The first pin that fails ends the loop; the pins before it stay driven and those
            // after it are not touched.
            if (rc < 0)
                break;
        }
    }
    // Reached on every path, so the file is closed also without a port or after a failed pin.
    m_reader->CloseFile();
    if (rc < 0)
        ProcessException(rc, kErrorGroup, file);
    return rc;
}

void SvpRunner::ReportReaderFailure(int code, const char* file)
{
    // The reader's own messages say what is wrong where; they are the report.
    ErrorHandler* readerErrors = m_reader->GetErrorHandler();
    // With no message of its own from the reader, the bare code is looked up in the reader's
    // group, not in group 7, as its codes are numbered separately.
    if (readerErrors == nullptr || readerErrors->GetNumberOfErrorOccured() == 0) {
        ProcessException(code, SvpReader::kErrorGroup, file);
        return;
    }
    if (!m_errorHandler)
        m_errorHandler = std::make_unique<ErrorHandler>();
    for (int i = 0; i < readerErrors->GetNumberOfErrorOccured(); ++i)
        m_errorHandler->SetErrorOccured(readerErrors->GetErrorOccured(i));
}

void SvpRunner::SetSvpPort(SvpPort* port)
{
    // A port set through SetRunnerPort also blocks this one, since both share m_port.
    if (m_port != nullptr || port == nullptr)
        return;
    m_svpPort = port;
    // The link works on the caller's port, which must outlive its use here; m_port then points to
    // the link, which the runner owns.
    m_portLink = std::make_unique<svprunner::SvpPortLink>(*port);
    m_port = m_portLink.get();
}

void SvpRunner::SetRunnerPort(svprunner::RunnerPort* port)
{
    // Only m_port is set: m_svpPort stays null, so GetSvpPort and InitSvpPort return null for such
    // a port. A null argument leaves the place open for a later port.
    if (m_port == nullptr)
        m_port = port;
}

SvpPort* SvpRunner::InitSvpPort(eInterfaceProtocols protocol)
{
    if (m_port == nullptr) {
        m_ownedPort = std::make_unique<SvpPort>();
        SetSvpPort(m_ownedPort.get());
    }
    // An existing port of either kind is initialised as well, even when the result is null.
    m_port->InitInterface(protocol);
    return m_svpPort;
}

void SvpRunner::SetCableSettings(svprunner::CableSettings* settings)
{
    m_cable = settings != nullptr ? settings : &svprunner::ProcessCableSettings();
}

void SvpRunner::SetExternalSVPData(SvpData* data)
{
    if (data == nullptr)
        return;
    // Replacing the copy frees the previous one, so the evaluator is given the new pointer at
    // once. As null is ignored above, data once set can be replaced but not removed.
    m_externalData = std::make_unique<SvpData>(data);
    m_calc.SetExternalSVPData(m_externalData.get());
}

// ------------------------------------------------------------ output

int SvpRunner::WriteSVF(int mode, bool /*ignoredFlag*/, bool revC, const char* svfFile, const char* headerComment,
                        bool dataOption)
{
    // Stored before the port check and on closing calls too, so a call with mode 0 also sets how
    // later delays are treated.
    m_revCRunTest = revC;
    if (m_port == nullptr)
        return kErrNoPort;
    // Without a name the port keeps the file name it has.
    if (mode != 0 && Given(svfFile))
        m_port->SetSVFFilename(svfFile);
    const int rc = OutputFileResult(m_port->WriteSVF(mode, dataOption));
    // The comments below belong at the top of a newly opened file, so closing, or any result other
    // than 0, ends here.
    if (mode == 0 || rc != 0)
        return rc;
    if (Given(headerComment))
        m_port->WriteSVFComment(headerComment);
    if (m_externalData && Given(m_externalData->GetComment())) {
        // A comment of 99999 characters is written whole; one of 100000 loses its last character.
        const std::string comment = std::string(m_externalData->GetComment()).substr(0, kMaxDataComment);
        m_port->WriteSVFCommentwithQuote(comment.c_str());
    }
    return rc;
}

// The common first step of the three embedded writers, which call their port writer only if this
// succeeds. File names are passed on only for opening.
int SvpRunner::SelectEmbeddedFiles(int mode, const char* algoFile, const char* dataFile)
{
    // The embedded forms give waits in time, not in TCKs at a frequency.
    m_revCRunTest = false;
    if (m_port == nullptr)
        return kErrNoPort;
    if (mode != 0 && Given(algoFile))
        m_port->SetAlgoFilename(algoFile);
    if (mode != 0 && Given(dataFile))
        m_port->SetDataFilename(dataFile);
    return 0;
}

int SvpRunner::WriteSSPITKE(int mode, bool /*ignoredFlag*/, const char* algoFile, const char* dataFile,
                            const char* text, bool a, bool b, const unsigned char* bytes)
{
    if (const int rc = SelectEmbeddedFiles(mode, algoFile, dataFile); rc < 0)
        return rc;
    return OutputFileResult(m_port->WriteSSPITKE(mode, text, a, b, bytes));
}

int SvpRunner::WriteI2CTKE(int mode, bool /*ignoredFlag*/, const char* algoFile, const char* dataFile, const char* text,
                           bool a, bool b, const char* text2)
{
    if (const int rc = SelectEmbeddedFiles(mode, algoFile, dataFile); rc < 0)
        return rc;
    return OutputFileResult(m_port->WriteI2CTKE(mode, text, a, b, text2));
}

int SvpRunner::WriteSlimTKE(int mode, bool /*ignoredFlag*/, const char* algoFile, const char* dataFile,
                            const char* text, bool a)
{
    if (const int rc = SelectEmbeddedFiles(mode, algoFile, dataFile); rc < 0)
        return rc;
    return OutputFileResult(m_port->WriteSlimTKE(mode, text, a));
}

int SvpRunner::WriteTKE(int mode, const char* tkeFile, int size, const char* text, bool a, bool b, bool c)
{
    if (m_port == nullptr)
        return kErrNoPort;
    if (mode != 0 && Given(tkeFile))
        m_port->SetTKEFilename(tkeFile);
    // Unlike the SVF and embedded forms, this one leaves m_revCRunTest as it was.
    return OutputFileResult(m_port->WriteTKE(mode, size, text, a, b, c));
}

int SvpRunner::WriteTKE(bool open, int size)
{
    if (m_port == nullptr)
        return kErrNoPort;
    if (open) {
        // The buffer must exist before the stream is opened, so any result other than 0 stops the
        // opening.
        if (const int rc = m_port->SetTKEBuffer(size); rc != 0)
            return rc;
    }
    // Closing comes before the hand-over below, so the project is given the stream as it stands
    // after the port has ended it. The port's result is returned as it is, without the file report
    // of OutputFileResult.
    const int rc = m_port->WriteTKE(open ? 1 : 0, size, nullptr, false, false, false);
    // A turbo run's stream goes to its project.
    if (!open && m_turboProject != nullptr && m_port->GetTKEBuffer() != nullptr)
        m_turboProject->SetTKEByteStream(m_port->GetTKEBuffer(), m_port->GetTKEBufferIndex());
    return rc;
}

// Taking the pointer by value moves ownership in; the list itself is freed when the parameter
// goes. Null entries are allowed.
void SvpRunner::RemoveList(std::unique_ptr<BufferList> list)
{
    if (!list)
        return;
    for (std::unique_ptr<BByteBuffer>& buffer : *list) {
        if (buffer)
            buffer->ClearBuffer();
        buffer.reset();
    }
}

// ------------------------------------------------ forwarded settings

int SvpRunner::SetENDDR(eStates state)
{
    // The first argument picks the end state: false for DR, true for IR. The getters use the same
    // flag and answer STATE_UNDEFINED without a port.
    return m_port ? m_port->SetEndState(false, state) : kErrNoPort;
}
int SvpRunner::SetENDIR(eStates state)
{
    return m_port ? m_port->SetEndState(true, state) : kErrNoPort;
}
eStates SvpRunner::GetENDDR()
{
    return m_port ? m_port->GetEndState(false) : STATE_UNDEFINED;
}
eStates SvpRunner::GetENDIR()
{
    return m_port ? m_port->GetEndState(true) : STATE_UNDEFINED;
}

int SvpRunner::SetHDR(int bits, BByteBuffer* data)
{
    return m_port ? m_port->SetHeader(svprunner::Header::HDR, bits, data) : kErrNoPort;
}

int SvpRunner::SetHIR(int bits, BByteBuffer* data)
{
    return m_port ? m_port->SetHeader(svprunner::Header::HIR, bits, data) : kErrNoPort;
}

int SvpRunner::SetTDR(int bits, BByteBuffer* data)
{
    return m_port ? m_port->SetHeader(svprunner::Header::TDR, bits, data) : kErrNoPort;
}

int SvpRunner::SetTIR(int bits, BByteBuffer* data)
{
    return m_port ? m_port->SetHeader(svprunner::Header::TIR, bits, data) : kErrNoPort;
}

int SvpRunner::GetHDR()
{
    // Without a port the four length getters return 0, not an error code, so 0 does not tell
    // whether a port is set.
    return m_port ? m_port->GetHeader(svprunner::Header::HDR) : 0;
}
int SvpRunner::GetHIR()
{
    return m_port ? m_port->GetHeader(svprunner::Header::HIR) : 0;
}
int SvpRunner::GetTDR()
{
    return m_port ? m_port->GetHeader(svprunner::Header::TDR) : 0;
}
int SvpRunner::GetTIR()
{
    return m_port ? m_port->GetHeader(svprunner::Header::TIR) : 0;
}

// ------------------------------------------------------------ reporting

void SvpRunner::ProcessException(int code, unsigned short group, const char* text)
{
    // Created on demand, so reporting works before Initialize and after a failed one.
    if (!m_errorHandler)
        m_errorHandler = std::make_unique<ErrorHandler>();
    svprunner::ReportCode(*m_errorHandler, code, group, text);
}

void SvpRunner::ProcessException(SvpCalc* calc, int /*code*/)
{
    if (!m_errorHandler)
        m_errorHandler = std::make_unique<ErrorHandler>();
    // The code argument is ignored: the report is made from the evaluator itself and the count the
    // runner keeps of its messages already copied.
    svprunner::ReportEvaluator(*m_errorHandler, calc, m_calcErrorsCopied);
}

void SvpRunner::ProcessException(SvpDataCodec* codec, int /*code*/)
{
    if (!m_errorHandler)
        m_errorHandler = std::make_unique<ErrorHandler>();
    svprunner::ReportCodec(*m_errorHandler, codec);
}

void SvpRunner::SetErrorInstruction(const char* text)
{
    // A std::string cannot be assigned from a null pointer, so null is stored as empty text.
    m_errorInstruction = text != nullptr ? text : "";
}

// For "set_return_code (12)" the brackets are at 16 and 19, so the two characters from 17, "12",
// go to LeadingDecimal.
int SvpRunner::SetReturnCode(const char* text)
{
    const std::string_view s = text != nullptr ? text : "";
    const std::size_t open = s.find('(');
    // The search starts at the opening bracket, so an earlier closing one is not taken; without an
    // opening bracket the result is npos as well.
    const std::size_t close = open == std::string_view::npos ? open : s.find(')', open);
    // A malformed text leaves the previous return code unchanged.
    if (s.find("set_return_code") == std::string_view::npos || close == std::string_view::npos)
        return kErrMalformed;
    m_returnCode = svprunner::LeadingDecimal(s.substr(open + 1, close - open - 1));
    return 0;
}
