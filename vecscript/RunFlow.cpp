// A run from start to end: the settings of the call, the cable or output
// file set-up with the chain's header and trailer, reading the script, the
// end steps (read-back file, cable error check, diagnostic texts,
// re-initialisation, PROGRAMN toggle, final state) and the reset. Also the
// function runner and the run-state services of the data statements.

#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>

#include "base/NestingGuard.h"
#include "base/NumberText.h"
#include "bsdl/BScanParser.h"
#include "cable/CableLink.h"
#include "chain/XcfFlashChain.h"
#include "chain/XcfFlashDevice.h"
#include "platform/system/StopSignals.h"
#include "platform/usblink/UsbLink.h"
#include "platform/usblink/UsbLinkFlash.h"
#include "vecscript/ScriptEngine.h"
#include "vecscript/ScriptText.h"
#include "vecscript/VecScript.h"

namespace vecscript {

namespace {

// No vector script comes near this; it keeps a wrong file from exhausting memory.
constexpr std::streamoff kMaxScriptBytes = 64 << 20;

// A fixed 1 MHz line. The run's own tckDelay does not change it; that goes to fnSetTCKDelay in a
// live run.
std::string Frequency()
{
    return "FREQUENCY\t" + base::FormatExponent(1e6) + " HZ ;\n";
}

} // namespace

// The player is handed the addresses of the run settings, shift attributes and read-back bytes, so
// both sides work on the same objects. The reset therefore assigns fresh values into them.
ScriptEngine::ScriptEngine() : m_player(PlayerLinks{&m_run, &m_attrs, &m_readBack}) {}

ScriptEngine::~ScriptEngine() = default;

ScriptEngine& Engine()
{
    // One engine serves the whole process and is built on the first call. Its state outlasts a
    // run, which is why the runs end in fnResetRun.
    static ScriptEngine engine;
    return engine;
}

// The pointer leads into m_errorCopy, so the next call may change or move the text. The copy also
// keeps a host that writes through the pointer from altering m_error.
char* ScriptEngine::ErrorMessage()
{
    m_error = Trim(m_error);
    m_errorCopy = m_error;
    return m_errorCopy.data();
}

// Leaves g_bstop set, so later checks see the stop too, and each such check adds the message
// again.
bool ScriptEngine::Stopped()
{
    if (!g_bstop)
        return false;
    m_error += "Process aborted by user.\n";
    return true;
}

void ScriptEngine::Report(uint32_t value)
{
    m_progress = value;
    fnExportvgDLLRetCode(static_cast<int>(value));
}

// The progress is stored at every call, but the host hears multiples of ten only: 20 is passed on,
// 25 is just stored.
void ScriptEngine::ReportAtTens(uint32_t value)
{
    m_progress = value;
    if (value % 10 == 0)
        fnExportvgDLLRetCode(static_cast<int>(value));
}

void ScriptEngine::Message(const std::string& text)
{
    // The callback takes a writable pointer, so it gets a copy that lives until this call returns.
    std::string copy = text;
    fnExportvgDLLMessage(copy.data());
}

int ScriptEngine::Play(const std::string& text, bool closing)
{
    return m_player.SvfPlayCommand(text, 0, 0, 0, 0, 0, 1, closing);
}

// The order decides: a live run stays Live even if a file is open, and TKE comes before the vector
// file. With nothing open the answer is None, for which the statements do no output.
ScriptEngine::Output ScriptEngine::Mode() const
{
    if (m_run.live)
        return Output::Live;
    if (m_tke.IsOpen())
        return Output::Tke;
    if (m_vector.IsOpen())
        return Output::File;
    return Output::None;
}

// ---- Start of a call ----

void ScriptEngine::Begin(const std::string& script, bool continueOnError)
{
    // A stop asked for during an earlier run must not end this one.
    g_bstop = false;
    m_run.continueOnError = continueOnError;
    m_run.errorsPassedOver = false;
    // The answer is dropped on purpose; PassedOverResult asks again when this run ends.
    m_player.TakeErrorsPassedOver();
    m_error.clear();
    m_run.readBackPath.clear();
    m_progress = 0;
    m_sectorAddress = 0;
    m_run.scriptPath = script;
}

// Needs m_run.scriptPath, which decides about the extra bit, so it must be called after the path
// is set. It starts from the caller's lengths each time, so RunChain can call it for device after
// device without the extra bit adding up.
void ScriptEngine::TakeHeaderLengths(int tir, int tdr, int hir, int hdr)
{
    m_run.tirLength = tir;
    m_run.tdrLength = tdr;
    m_run.hirLength = hir;
    m_run.hdrLength = hdr;
    // One kind of script counts one more header bit than the chain has.
    m_run.extraHeaderBit = Contains(m_run.scriptPath, "Wembo_IP");
    if (m_run.extraHeaderBit)
        ++m_run.hdrLength;
}

// Copies the caller's settings into m_run. Begin must have run before, since the header lengths at
// the end depend on the script path it stores.
void ScriptEngine::TakeSingle(const SingleRun& a)
{
    m_run.dataPath = a.data;
    m_run.logPath = a.log;
    m_run.programDir = a.programDir;
    m_run.operation = a.operation;
    m_run.dataSize = a.dataSize;
    m_run.startAddress = a.start;
    m_run.endAddress = a.end;
    m_run.deviceSize = static_cast<uint16_t>(a.deviceSize);
    m_run.deviceId = a.deviceId;
    m_run.quiet = a.quiet;
    m_run.live = a.live;
    m_run.tirData = a.tirData;
    m_run.tdrData = a.tdrData;
    m_run.hirData = a.hirData;
    m_run.hdrData = a.hdrData;
    m_run.startReset = a.startReset;
    m_run.endReset = a.endReset;
    m_run.tckDelay = a.tckDelay;
    m_run.reinitialize = a.reinitialize;
    m_run.headText = a.head;
    // A missing parser leaves a null map, which the loop below skips.
    for (int i = 0; i < 3; ++i)
        m_run.pinMaps[static_cast<size_t>(i)] = a.parsers[i] ? a.parsers[i]->GetPinMap() : nullptr;
    // The expected values and the mask begin with no cell to compare.
    for (int i = 1; i < 3; ++i)
        if (BScanPinMap* map = m_run.Map(i))
            map->ResetAllPort();
    // Kept as the words "true" and "false", not as a flag.
    m_run.busyConnected = a.busyConnected ? "true" : "false";
    TakeHeaderLengths(a.tir, a.tdr, a.hir, a.hdr);
}

// ---- Set-up ----

int ScriptEngine::SendHeaderCommands(bool withFrequency)
{
    // The header lines carry the lengths of the chain, not the raised one.
    const int hdr = m_run.extraHeaderBit ? m_run.hdrLength - 1 : m_run.hdrLength;
    // HDR is played by itself so that the TCK delay is set after the player has accepted a first
    // command and before the others follow. With a raised length of 3 the line says 2.
    std::vector<std::string> commands = {Format("HDR\t%d ;\n", hdr)};
    if (const int r = Play(commands[0]); r != 0)
        return r;
    if (withFrequency)
        fnSetTCKDelay(m_run.tckDelay);
    commands = {Format("HIR\t%d ;\n", m_run.hirLength), Format("TDR\t%d ;\n", m_run.tdrLength),
                Format("TIR\t%d ;\n", m_run.tirLength), "ENDDR IDLE ;\n", "ENDIR IDLE ;\n"};
    // The set-up of a run wants the frequency and the idle state as well; ToggleProgramN calls
    // without them to renew the lengths and end states.
    if (withFrequency) {
        commands.push_back(Frequency());
        commands.push_back("STATE\tIDLE ;\n");
    }
    // The first command that fails ends the list, and its code goes back to the caller.
    for (const std::string& c : commands)
        if (const int r = Play(c); r != 0)
            return r;
    return 0;
}

// Brings the player to its starting state and sends the chain's header lines. Without a start
// reset, the single-device form sets the player's state to idle, and the chain form leaves the
// state as it is.
int ScriptEngine::LiveSetUp(bool setIdle)
{
    int r = 0;
    if (m_run.startReset)
        r = Play("STATE RESET ;\n");
    else if (setIdle)
        m_player.SetState(kPsIdle);
    // Header lines are sent only if the reset went through; otherwise its code is kept for the
    // test below.
    if (r == 0)
        r = SendHeaderCommands(true);
    if (r == 0)
        return 0;
    // A missing cable is the one failure that gets a message of its own here, though the caller
    // sees the same result for other failures.
    if (r == kPlayNoCable)
        m_error += "qorDOWNLOAD cable not detected.\n";
    return kVecScriptFailed;
}

// Chooses the output by the path: ".tke" anywhere in it, in lower case, opens a TKE file if the
// caller allows it. The chain form does not, so there the same path gives a vector file.
int ScriptEngine::FileSetUp(bool allowTke)
{
    if (allowTke && Contains(m_run.outputPath, ".tke")) {
        if (!m_tke.Open(m_run.outputPath))
            return kVecScriptFailed;
        // Remembered apart from m_tke so that RunSingle knows after the script which kind of
        // ending to write.
        m_tkeRun = true;
        WriteTkeHead();
        return 0;
    }
    if (!fnOpenVectorFile(m_run.outputPath)) {
        m_error += "Error Opening Vector File : " + m_run.outputPath + "\n";
        return kVecScriptFailed;
    }
    // The caller's head text must come first in the file, before the reset and header lines.
    WriteVector(m_run.headText);
    if (m_run.startReset)
        WriteVector("STATE RESET ;\n");
    WriteFileHeader();
    WriteVector(Frequency());
    WriteVector("STATE\tIDLE ;\n");
    return 0;
}

// Also written again ahead of TOGGLE_PROGRAMN, so that this function starts from the chain's
// lengths and end states whatever the script has set meanwhile.
void ScriptEngine::WriteFileHeader()
{
    WriteHeaderLines();
    WriteVector("ENDDR IDLE ;\n");
    WriteVector("ENDIR IDLE ;\n");
}

// ---- Reading the script ----

int ScriptEngine::ReadScript()
{
    // Opened as binary so that the size found by seeking is the number of bytes read.
    std::ifstream in(m_run.scriptPath, std::ios::binary);
    if (!in) {
        m_error += "Cannot open the vector script : " + m_run.scriptPath + "\n";
        return kVecScriptFailed;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // tellg gives -1 when it fails; the test for a negative size catches that before the cast
    // below would make it huge.
    if (size < 0 || size > kMaxScriptBytes) {
        m_error += "The vector script is too large : " + m_run.scriptPath + "\n";
        return kVecScriptFailed;
    }
    std::string text(static_cast<size_t>(size), '\0');
    in.read(text.data(), size);
    // Clears what the previous script declared, so it must come before the statements are read.
    // The functions of this script then stay known for the end steps.
    fnPrepareRunState();
    return ReadStatements(text);
}

// Runs the script's DISABLE function after a failure. The runner empties m_error and can change
// m_failedFunction, so both are saved and put back; Diagnose and Reinitialize depend on the first
// failure.
void ScriptEngine::RunDisableAfterFailure()
{
    if (!Has("DISABLE"))
        return;
    const std::string saved = m_error;
    const std::string failed = m_failedFunction;
    // A stop ends the operation as its own end does: the step that takes the
    // FPGA out of its bridge instruction runs whole (a stop signal that
    // comes meanwhile waits for it), and the stop stays asked afterwards.
    const bool stopped = g_bstop.exchange(false);
    {
        const platform::StopsDeferred deferred;
        fnRunScriptFunction("DISABLE");
    }
    if (stopped)
        g_bstop = true;
    m_error = saved;
    m_failedFunction = failed;
}

void ScriptEngine::PlayFinalState()
{
    // Also after a stop: the board is left where the run says it ends.
    const platform::StopsDeferred deferred;
    // The true marks this command as the closing one. Its result is dropped, so it does not change
    // the outcome of the run.
    Play(m_run.endReset ? "STATE RESET ;\n" : "STATE IDLE ;\n", true);
}

// ---- End steps ----

void ScriptEngine::Diagnose(bool eraseRows)
{
    // Adds a likely cause for functions whose failure has a known reading. The chain form passes
    // eraseRows as false and gets no erase texts. The sector address has six hex digits: 0x1F000
    // shows as h01F000.
    if (m_failedFunction == "CHECK_IP_ID")
        m_error += "Failed to read the 8-bit IP functionality ID\nCould be an invalid softIP or the FPGA device "
                   "did not configure and wake up properly.\n";
    else if (m_failedFunction == "CHECKPOWER2")
        m_error += "Failed to set the page size of the main memory array to \"power of 2\" binary page size "
                   "(1024 bytes).\nPlease power-cycle the device and try again.\n";
    else if (eraseRows && m_failedFunction == "ERASE")
        m_error +=
            Format("\nFailed to Erase the sector address h%.6X. ", m_sectorAddress) + "The sector could be secured.\n";
    else if (eraseRows && m_failedFunction == "ERASE_ALL")
        m_error += "\nFailed to Erase the device.The device could be secured.\n";
}

void ScriptEngine::Reinitialize()
{
    // Erases again only if the caller asked for it, the operation's name contains "Program" with a
    // capital P, and the failure was in VERIFY or PROGRAM. Other failures leave the device as it
    // is.
    if (!m_run.reinitialize || !Contains(m_run.operation, "Program") ||
        (m_failedFunction != "VERIFY" && m_failedFunction != "PROGRAM"))
        return;
    // The host hears why the run failed before the erase, and reads it again
    // afterwards.
    const std::string saved = m_error;
    // ERASE is preferred when the script has both functions; with neither of them nothing is
    // erased.
    if (Has("ERASE")) {
        Message(Trim(m_error));
        // Address and progress go back to 0 so that the host sees the erase as a pass of its own;
        // the Report of the full data size closes it.
        m_sectorAddress = 0;
        Report(0);
        Message("Re-initialize: Erasing...");
        if (Has("ENABLE"))
            fnRunScriptFunction("ENABLE");
        if (!fnRunScriptFunction("ERASE"))
            Message("Error Re-initialize: Failed to Erase");
        fnRunScriptFunction(Has("DISABLE") ? "DISABLE" : "RESET");
        Report(m_run.dataSize);
    } else if (Has("ERASE_ALL")) {
        Message(Trim(m_error));
        m_sectorAddress = 0;
        Report(0);
        Message("Re-initialize: Erasing All...");
        // A function the script does not have just returns false, and the loop goes on with the
        // next name.
        for (const char* f : {"CHECK_ID", "ENABLE", "ERASE_ALL", "DISABLE"})
            fnRunScriptFunction(f);
        Report(m_run.dataSize);
    }
    // The functions above emptied m_error for their own statements, so the reason for the failed
    // run is put back.
    m_error = saved;
}

// A live run renews the header lines here; the file forms must have written theirs before the
// call. Failure means that those header commands failed: the outcome of TOGGLE_PROGRAMN itself is
// not passed on.
int ScriptEngine::ToggleProgramN(bool liveHeaders)
{
    if (liveHeaders) {
        if (SendHeaderCommands(false) != 0)
            return kVecScriptFailed;
    }
    if (Has("TOGGLE_PROGRAMN")) {
        Message("Transition the PROGRAMN...");
        fnRunScriptFunction("TOGGLE_PROGRAMN");
    }
    return 0;
}

// Picks the raw or the Intel HEX form from the path: ".bit" or ".BIT" may stand anywhere in it,
// while ".bin" must be the ending, in upper or lower case. "dump.BIN" is written raw and
// "dump.hex" as HEX text.
int ScriptEngine::WriteReadBackFile()
{
    const std::string& path = m_run.readBackPath;
    // A raw image (".bin") takes the flash's bytes as well: it is
    // programmed as its bytes stand, and Intel HEX text under that name
    // would program back as its characters.
    const size_t dot = path.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : path.substr(dot);
    // The cast to unsigned char matters: tolower is undefined for the negative values a plain char
    // can have.
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool raw = Contains(path, ".bit") || Contains(path, ".BIT") || ext == ".bin";
    return raw ? fnWriteReadBackBits() : fnWriteReadBackHex(16);
}

// The order counts: saving the read-back and the cable check can both turn a good result into a
// failure, and only then is it decided whether to diagnose and erase again. The chain form leaves
// out the saving.
void ScriptEngine::LiveEndSteps(int& result, bool chainForm)
{
    if (!chainForm && m_readBackFile.IsOpen()) {
        if (WriteReadBackFile() != 0) {
            m_error += "Read and Save Processor Failed.\n";
            result = kVecScriptFailed;
        }
    } else if (!chainForm && m_readBackFailed) {
        // The data were read but have nowhere to go: the save failed.
        m_error += "Read and Save Processor Failed.\n";
        result = kVecScriptFailed;
    }
    // The cable's error state is asked for only while the run still counts as good, so it does not
    // add a second message to a known failure.
    if (result == 0) {
        auto* h = static_cast<USBHANDLE*>(fnGetHandleUSB());
        if (h && !fnGetFTUSBSupport() && nUSBGetError(h) != 0) {
            m_error += "Operation Failed.\n";
            result = kVecScriptFailed;
        }
    }
    if (result != 0) {
        Diagnose(!chainForm);
        Reinitialize();
    }
}

// ---- The single-device form ----

int ScriptEngine::RunSingle(const SingleRun& a)
{
    // Begin comes before TakeSingle because it stores the script path that the header lengths
    // depend on.
    Begin(a.script, a.continueOnError);
    TakeSingle(a);
    int result = 0;
    if (m_run.live) {
        m_run.outputPath.clear();
        m_run.headText.clear();
        // The same argument has two meanings: in a live run it is the path for data read back,
        // otherwise the output file.
        if (!a.outputOrReadBack.empty())
            m_run.readBackPath = a.outputOrReadBack;
        // The reset keeps m_error, so the caller can still fetch the reason after this early
        // return.
        if (LiveSetUp(true) != 0) {
            fnResetRun();
            return kVecScriptFailed;
        }
        result = ReadScript();
        LiveEndSteps(result, false);
        // Toggled before the final state is played, and only after a good run, since a failed one
        // may not have left a usable design.
        if (result == 0 && m_run.toggleProgramN && ToggleProgramN(true) != 0) {
            fnResetRun();
            return kVecScriptFailed;
        }
        PlayFinalState();
        // The mark says that this run switched on the cable's parallel flash reading; it is
        // switched off here so that the next run does not inherit it.
        if (fnGetUSBSupport() && m_attrs.patternRead) {
            m_attrs.patternRead = false;
            nUSBSetParallelFlash(false);
        }
        fnSetBufferAcess();
    } else {
        m_run.outputPath = a.outputOrReadBack;
        if (FileSetUp(true) != 0) {
            fnResetRun();
            return kVecScriptFailed;
        }
        result = ReadScript();
        if (m_tkeRun) {
            if (result == 0 && m_run.toggleProgramN) {
                // The toggle function needs the header codes in front of it, and the tail must be
                // the last thing in the file.
                WriteTkeHeaderCodes();
                ToggleProgramN(false);
            }
            WriteTkeTail();
        } else {
            if (result == 0 && m_run.toggleProgramN) {
                WriteFileHeader();
                ToggleProgramN(false);
            }
            WriteVector(m_run.endReset ? "STATE RESET ;\n" : "STATE IDLE ;\n");
        }
    }
    // The files take their final place here, so a failing commit makes an otherwise good run fail.
    if (!CloseOutputs())
        result = kVecScriptFailed;
    // Read before the reset forgets the run's settings.
    result = PassedOverResult(result);
    fnResetRun();
    return result;
}

int ScriptEngine::PassedOverResult(int result)
{
    // The player is asked first, before the run's own flag: with the two swapped, || would skip
    // the call whenever that flag is set. A failure code is kept, and only a live run with result
    // 0 gets the special code.
    const bool passedOver = m_player.TakeErrorsPassedOver() || m_run.errorsPassedOver;
    return result == 0 && m_run.live && passedOver ? kVecScriptErrorsPassedOver : result;
}

// ---- The chain form ----

int ScriptEngine::RunChain(const ChainRun& a)
{
    // There is no script yet; the devices bring their own in the loop below.
    Begin(std::string(), a.continueOnError);
    m_run.logPath = a.log;
    m_run.programDir = a.programDir;
    m_run.headText = a.head;
    m_run.live = a.live;
    m_run.quiet = true;
    m_run.tirData = a.tirData;
    m_run.tdrData = a.tdrData;
    m_run.hirData = a.hirData;
    m_run.hdrData = a.hdrData;
    m_run.startReset = a.startReset;
    m_run.endReset = a.endReset;
    m_run.tckDelay = a.tckDelay;
    m_run.reinitialize = a.reinitialize;
    // With the path still empty no extra bit is counted, so the set-up works with the plain
    // lengths of the chain.
    TakeHeaderLengths(a.tir, a.tdr, a.hir, a.hdr);
    if (m_run.live) {
        m_run.outputPath.clear();
        m_run.headText.clear();
        if (!a.outputOrReadBack.empty())
            m_run.readBackPath = a.outputOrReadBack;
        if (LiveSetUp(false) != 0) {
            fnResetRun();
            return kVecScriptFailed;
        }
    } else {
        m_run.outputPath = a.outputOrReadBack;
        if (FileSetUp(false) != 0) {
            fnResetRun();
            return kVecScriptFailed;
        }
    }
    int result = 0;
    // A missing chain counts as empty: the run then does its set-up and final state and nothing
    // between.
    const int count = a.chain ? a.chain->GetDeviceCount() : 0;
    // The first device that fails ends the loop, and the devices after it are not touched.
    for (int i = 0; i < count && result == 0; ++i) {
        g_bstop = false;
        m_error.clear();
        m_progress = 0;
        m_sectorAddress = 0;
        m_endOfData = false;
        XcfFlashDevice* device = a.chain->GetDevice(i);
        if (!device) {
            m_error += "Processor Initialization Failed.\n";
            result = kVecScriptFailed;
            break;
        }
        const char* script = device->GetAlgTemplate();
        const char* file = device->GetFile();
        const char* operation = device->GetOperation();
        // The device may give null for these texts, and a std::string must not be built from null.
        m_run.scriptPath = script ? script : "";
        m_run.dataPath = file ? file : "";
        m_run.operation = operation ? operation : "";
        m_run.deviceId = static_cast<uint16_t>(device->GetDeviceID());
        m_run.deviceSize = static_cast<uint16_t>(device->GetDeviceSize());
        m_run.dataSize = device->GetDataSize();
        m_run.startAddress = device->GetAddressBase();
        m_run.endAddress = device->GetEndAddress();
        // Repeated now that the device's script path is known, since that path decides about the
        // extra header bit.
        TakeHeaderLengths(a.tir, a.tdr, a.hir, a.hdr);
        result = ReadScript();
        if (m_run.live) {
            LiveEndSteps(result, true);
            if (fnGetUSBSupport() && m_attrs.patternRead) {
                m_attrs.patternRead = false;
                nUSBSetParallelFlash(false);
            }
            fnSetBufferAcess();
        }
    }
    // The functions of the last script are still loaded here, so it is that script's
    // TOGGLE_PROGRAMN that runs.
    if (result == 0 && m_run.toggleProgramN && Has("TOGGLE_PROGRAMN")) {
        if (m_run.live) {
            if (ToggleProgramN(true) != 0)
                result = kVecScriptFailed;
        } else {
            WriteFileHeader();
            ToggleProgramN(false);
        }
    }
    // Also after a failing device the chain is left in its final state.
    const std::string final = m_run.endReset ? "STATE RESET ;\n" : "STATE IDLE ;\n";
    if (VectorOpen()) {
        WriteVector(final);
    } else if (m_run.live) {
        PlayFinalState();
        fnSetBufferAcess();
    }
    if (!CloseOutputs())
        result = kVecScriptFailed;
    // Read before the reset forgets the run's settings.
    result = PassedOverResult(result);
    fnResetRun();
    return result;
}

// ---- Function runner ----

bool ScriptEngine::EnterFunction(const std::string& name)
{
    // Ends scripts whose functions call themselves, directly or in a ring, with a message before
    // they use up the stack. The callers count the new level after this test.
    if (m_functionDepth < kMaxFunctionDepth)
        return true;
    m_error += "Fatal Error! Function '" + name + "' is called inside " + std::to_string(kMaxFunctionDepth) +
               " functions still running.\n";
    return false;
}

// Runs the function's body statement by statement and stops at the first that fails. An unknown
// name returns false without a message, so callers for whom a function is optional test Has first.
bool ScriptEngine::fnRunScriptFunction(const std::string& name)
{
    ScriptFunction* f = fnFindFunction(name);
    if (!f)
        return false;
    if (!EnterFunction(name))
        return false;
    const bkit::NestingGuard depth(m_functionDepth);
    // A built function's body keeps only its boundary-scan lines, often
    // none: its recorded cable queue is replayed before the body is looked at.
    if (m_run.live && fnGetUSBSupport() && f->hasCableBuffer)
        return nUSBVariableBufferAccess(f->cableBuffer.data(), static_cast<uint32_t>(f->cableBuffer.size())) != 0;
    if (Trim(f->body).empty())
        return true;
    // Kept so that the caller's name can be put back once this function has ended.
    const std::string outer = m_currentFunction;
    m_currentFunction = name;
    m_callStack.push_back(name);
    const size_t last = f->body.rfind(';');
    if (last == std::string::npos) {
        m_error += "Fatal Error! When Processing function: '" + name + "'\n";
        m_currentFunction.clear();
        return false;
    }
    // Text after the last semicolon is not a finished statement and is dropped.
    const std::string body = f->body.substr(0, last + 1);
    size_t at = 0;
    while (at < body.size()) {
        const size_t semi = body.find(';', at);
        if (semi == std::string::npos)
            break;
        const std::string statement = Trim(std::string_view(body).substr(at, semi - at));
        at = semi + 1;
        if (statement.empty())
            continue;
        // A statement beginning with '&' is a text for the host. A vector file also gets it as a
        // comment line, and a TKE run passes over it.
        if (statement[0] == '&') {
            const std::string text = TrimLeft(std::string_view(statement).substr(1));
            if (m_run.live) {
                Message(text);
            } else if (VectorOpen()) {
                Message(text);
                WriteVector("// " + text + "\n");
            }
            continue;
        }
        // While a block is being gathered, the statement is kept for it and is not run here.
        if (CollectIntoBlock(statement))
            continue;
        // Emptied before each statement, so that a message found afterwards belongs to this one.
        m_error.clear();
        bool ok = true;
        // The counter delays the extra scan by one statement: at 1 the current statement runs and
        // the counter goes to 2, and before the next statement the scan is played and both marks
        // are cleared.
        if (m_run.rovip3Device == 1) {
            if (m_rovip3Counter == 1) {
                m_rovip3Counter = 2;
            } else if (m_rovip3Counter == 2) {
                ok = fnEvaluateStatement("SDR 8 TDI(FF)");
                m_rovip3Counter = 0;
                m_run.rovip3Device = 0;
            }
        }
        // Clearing juvo2Device lets the extra scan go out once, before the first statement that
        // finds both marks set.
        if (ok && m_run.juvo2Device == 1 && m_juvo2Flag) {
            ok = fnEvaluateStatement("SDR 16 TDI(68FE)");
            m_run.juvo2Device = 0;
        }
        if (ok)
            ok = fnEvaluateStatement(statement);
        if (!ok) {
            // A failing function stays on the call stack, so its callers find the innermost name
            // there: if A calls B and B fails, A records B as well.
            m_failedFunction = m_callStack.back();
            if (m_error.empty())
                m_error += "Processing Error: \n" + statement + "\n";
            // Diagnose and Reinitialize look for these names, so the running function takes
            // precedence over the name last on the stack.
            if (m_currentFunction == "VERIFY" || m_currentFunction == "PROGRAM" || m_currentFunction == "CHECK_IP_ID" ||
                m_currentFunction == "CHECKPOWER2")
                m_failedFunction = m_currentFunction;
            m_currentFunction.clear();
            return false;
        }
    }
    m_callStack.pop_back();
    // A function called from another leaves the caller's name in place.
    m_currentFunction = m_callStack.empty() ? std::string() : outer;
    return true;
}

// Evaluates the body once with recording on and replaces it with the recorded text. With a live
// USB cable the queued cable data is kept too, and fnRunScriptFunction replays that instead of the
// statements.
bool ScriptEngine::fnBuildScriptFunction(const std::string& name)
{
    ScriptFunction* f = fnFindFunction(name);
    if (!f)
        return false;
    if (!EnterFunction(name))
        return false;
    const bkit::NestingGuard depth(m_functionDepth);
    const bool usb = m_run.live && fnGetUSBSupport();
    if (usb)
        fnSetBufferAcess();
    // Must be off again on whichever way the function is left, or later statements would be
    // recorded instead of run; the returns below therefore clear it first.
    m_recording = true;
    m_recordingText.clear();
    const size_t last = f->body.rfind(';');
    if (last == std::string::npos) {
        m_error += "Fatal Error! When Processing function: '" + name + "'\n";
        m_currentFunction.clear();
        m_recording = false;
        return false;
    }
    const std::string body = f->body.substr(0, last + 1);
    size_t at = 0;
    while (at < body.size()) {
        const size_t semi = body.find(';', at);
        if (semi == std::string::npos)
            break;
        const std::string statement = Trim(std::string_view(body).substr(at, semi - at));
        at = semi + 1;
        if (statement.empty())
            continue;
        m_error.clear();
        if (!fnEvaluateStatement(statement)) {
            if (m_error.empty())
                m_error += "Processing Error: \n" + statement + "\n";
            m_recording = false;
            return false;
        }
    }
    // Replaced only after the last statement succeeded, so a failing statement leaves the old body
    // in place.
    f->body = m_recordingText;
    if (usb) {
        const uint32_t size = nReadUSBBufferSize();
        // The spare byte gives the read a real address even when the size is 0; the resize below
        // drops it again.
        std::vector<uint8_t> block(static_cast<size_t>(size) + 1, 0);
        if (nReadUSBBuffer(block.data()) == 0) {
            m_recording = false;
            m_recordingText.clear();
            return false;
        }
        block.resize(size);
        f->cableBuffer = std::move(block);
        f->hasCableBuffer = true;
    }
    m_recording = false;
    m_recordingText.clear();
    return true;
}

// ---- Run-state services ----

int ScriptEngine::fnReadBurstBits(int count, std::vector<uint8_t>& out, const std::string& name)
{
    // Copies count bits from the current row, starting at the burst position, and moves that
    // position on. The result is the position before the read, or -1 for an undeclared name, in
    // which case out is not changed.
    ScriptDataBuffer* b = fnFindData(name);
    if (!b) {
        m_error += "Undeclared BitStream : " + name;
        return -1;
    }
    const int before = m_burstPosition;
    const ScriptDataRow* row = b->Current();
    // A negative count is treated as 0: out becomes empty and the position stays.
    const int n = count > 0 ? count : 0;
    out.assign(static_cast<size_t>((n + 7) / 8), 0);
    // An odd count leaves the first byte with count % 8 bits, right-aligned.
    const int lead = n % 8 == 0 ? 8 : n % 8;
    for (int i = 0; i < n; ++i) {
        // Added in 64 bits, so a position near the top of int does not overflow.
        const int64_t p = static_cast<int64_t>(m_burstPosition) + i;
        // Positions outside the row, and a buffer without a current row, read as 1.
        int bit = 1;
        // Bits count from the top of each byte: position 10 is in byte 1, shifted down by 5.
        if (row && p >= 0 && static_cast<size_t>(p / 8) < row->bytes.size())
            bit = (row->bytes[static_cast<size_t>(p / 8)] >> (7 - p % 8)) & 1;
        // With 12 bits lead is 4: bits 0 to 3 fill byte 0 from shift 3 down to 0, and bits 4 to 11
        // fill byte 1 from shift 7 down to 0.
        const int byte = i < lead ? 0 : 1 + (i - lead) / 8;
        const int shift = i < lead ? lead - 1 - i : 7 - (i - lead) % 8;
        if (bit)
            out[static_cast<size_t>(byte)] = static_cast<uint8_t>(out[static_cast<size_t>(byte)] | (1u << shift));
    }
    m_burstPosition += n;
    return before;
}

void ScriptEngine::fnCaptureBusToReadBack()
{
    if (!m_readBackFile.IsOpen() || m_burstReadMark)
        return;
    uint8_t b = 0;
    // Signal 0 gives the lowest bit, so signals 0 and 2 high make 0x05. With fewer than eight
    // signals the upper bits stay 0.
    for (size_t i = 0; i < 8 && i < m_bsdlSignals.size(); ++i)
        if (m_bsdlSignals[i].value == kValHigh)
            b = static_cast<uint8_t>(b | (1u << i));
    m_readBack.push_back(b);
}

// Opens the read-back file when it is first needed. A failed opening is remembered, so it is not
// tried again for later data and LiveEndSteps can report the failed save.
bool ScriptEngine::OpenReadBack()
{
    if (m_readBackFile.IsOpen())
        return true;
    if (m_readBackFailed || m_run.readBackPath.empty())
        return false;
    if (!m_readBackFile.Open(m_run.readBackPath)) {
        m_readBackFailed = true;
        return false;
    }
    m_readBack.clear();
    return true;
}

// Puts the script's declarations, open blocks and counters back to their start. m_error and
// m_failedFunction are left alone. m_clockPulse and m_clocksPerBit start at true and 1, not at
// zero.
void ScriptEngine::fnPrepareRunState()
{
    m_block = kBlockNone;
    m_statement.clear();
    m_currentFunction.clear();
    m_currentOperation.clear();
    m_bitstreamName.clear();
    m_bitstreamBus = nullptr;
    m_bitstreamBuffer = nullptr;
    m_chunkIndex = 0;
    m_chunkBytes = 0;
    m_chunkRow = nullptr;
    m_mask = nullptr;
    m_signals.clear();
    m_bsdlSignals.clear();
    m_buses.clear();
    m_functions.clear();
    m_data.clear();
    m_intVars.clear();
    m_components.clear();
    m_suspend.clear();
    m_bufferBytes.clear();
    m_readBack.clear();
    m_callStack.clear();
    m_endOfData = false;
    m_pendingLoopCommand.clear();
    m_skippingBusy = false;
    m_operationSeen = false;
    m_repeatCount = 0;
    m_loopCount = 0;
    m_ifFlag = false;
    m_tryFlag = false;
    m_repeatBody.clear();
    m_loopBody.clear();
    m_ifBody.clear();
    m_ifCondition.clear();
    m_tryBody.clear();
    m_tryCount.clear();
    m_clockSignal.clear();
    m_clockPulse = true;
    m_clocksPerBit = 1;
    m_busIndex = 0;
    m_burstPosition = 0;
    m_serial = false;
}

// Commits the open outputs and discards those that cannot be kept. One failure does not keep the
// others from being closed, and with nothing open the result is true.
bool ScriptEngine::CloseOutputs()
{
    bool ok = true;
    if (m_vector.IsOpen()) {
        const std::string name = m_run.outputPath;
        // An earlier write error decides before Commit is tried, so an incomplete file is
        // discarded.
        if (m_outputWriteFailed || !m_vector.Commit()) {
            m_vector.Discard();
            m_error += "Error Writing Vector File : " + name + "\n";
            ok = false;
        }
    }
    if (m_tke.IsOpen()) {
        if (m_outputWriteFailed || !m_tke.Commit()) {
            m_tke.Discard();
            m_error += "Error Writing Vector File : " + m_run.outputPath + "\n";
            ok = false;
        }
    }
    if (m_readBackFile.IsOpen()) {
        if (!m_readBackFile.Commit()) {
            m_readBackFile.Discard();
            m_error += "Read and Save Processor Failed.\n";
            ok = false;
        }
    }
    return ok;
}

int ScriptEngine::AbandonRun(const char* reason)
{
    // Half-written outputs never replace the user's files.
    m_outputWriteFailed = true;
    // Discarded directly because CloseOutputs does not look at m_outputWriteFailed for the
    // read-back file and would commit it.
    m_readBackFile.Discard();
    // Building the message or the reset can throw, for instance when memory is short. The handler
    // then does the least that is needed: it drops the outputs and the settings.
    try {
        m_error += std::string(reason) + "\n";
        fnResetRun();
    } catch (...) {
        m_vector.Discard();
        m_tke.Discard();
        m_readBackFile.Discard();
        m_run = RunSettings{};
        m_outputWriteFailed = false;
    }
    return kVecScriptFailed;
}

// Ends a run on its good and failing paths alike. The outputs are closed while m_run still holds
// the path their messages need, and the settings are replaced near the end.
void ScriptEngine::fnResetRun()
{
    // A TKE run that ended early still gets its tail.
    if (m_tke.IsOpen())
        WriteTkeTail();
    // The result is dropped, but a failed commit still leaves its message in m_error.
    CloseOutputs();
    m_vector.Discard();
    m_tke.Discard();
    m_readBackFile.Discard();
    // A player left open (a run that ended early, or a file run's settings)
    // is forgotten, so that the next run opens the cable afresh.
    if (m_player.Initialised())
        m_player.Release();
    fnPrepareRunState();
    m_failedFunction.clear();
    m_readBackFailed = false;
    m_vectorFailed = false;
    m_outputWriteFailed = false;
    m_tkeRun = false;
    m_tkeBytes = 0;
    m_headingCounter = 0;
    m_recording = false;
    m_recordingText.clear();
    m_rovip3Counter = 0;
    m_juvo2Flag = false;
    m_burstReadMark = false;
    m_attrs = ShiftAttributes{};
    m_parsers.clear();
    // The error text must outlast the reset, because the host fetches it through ErrorMessage
    // after the run has returned.
    const std::string error = m_error;
    m_run = RunSettings{};
    m_error = error;
    // Back to one device, so that SetPinStatement no longer forces TRST to 0 in the next run.
    g_intNumberOfDevice = 1;
}

} // namespace vecscript
