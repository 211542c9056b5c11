/*
 * Turns BSDL parsing, ISC data parsing and chain programming into plain calls that answer with
 * integer codes. The work of the two parsers and of ProgramChain runs inside Guarded, which maps
 * exceptions to codes. Messages gather in the BsMessageLog singleton between Begin and End, and
 * FlushLog writes them out and clears them before the call returns. ProgramChain registers a
 * scheduler under a handle, adds the devices, runs it to its end and then collects CRCs and output
 * files. Parse state, handles and the repository also live in singletons, so they outlast a single
 * call.
 */
#include "ieee1532/ScanUnit.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>

#include "base/FileDoor.h"
#include "ieee1532/BsDevice.h"
#include "ieee1532/BsErrors.h"
#include "ieee1532/BsIscData.h"
#include "ieee1532/BsMessageLog.h"
#include "ieee1532/BsNames.h"
#include "ieee1532/BsRepository.h"
#include "ieee1532/BsScheduler.h"
#include "ieee1532/BsSvfExporter.h"
#include "ieee1532/BsUnit.h"
#include "ieee1532/BsdlCompile.h"
#include "ieee1532/BsdlScanner.h"
#include "iscmodel/IscModel.h"

namespace {

// Writes messages to the caller's log file (CR LF line ends, appended), or
// to the standard error stream when the file cannot be opened.
void WriteLog(const char* logFile, const BsMessageCollection& messages)
{
    if (!logFile)
        return;
    std::string why;
    std::FILE* f = bkit::OpenForWriting(logFile, "ab", bkit::WritePermit::Log(""), &why);
    if (!f) {
        // The refusal text goes out for a busy file; other open failures get just the general line
        // below.
        if (errno == EBUSY)
            std::cerr << "Error:  " << why << "\n";
        std::cerr << "cannot write log file " << logFile << "\nusing stderr instead\n";
        for (const BsMessage& m : messages.messages)
            std::cerr << m.Format() << "\n";
        std::cerr.flush();
        return;
    }
    for (const BsMessage& m : messages.messages) {
        // The log is a text file of CR LF lines, also where a message
        // carries line feeds of its own (a syntax error ends in one).
        std::string line;
        // Format() gives no final line feed of its own here, so one is added before the
        // conversion. The file is opened in binary mode, which leaves line ends alone, hence the
        // explicit carriage return: "a\nb" is written as "a\r\nb\r\n".
        for (char c : m.Format() + "\n") {
            if (c == '\n')
                line += '\r';
            line += c;
        }
        std::fwrite(line.data(), 1, line.size(), f);
        // Flushing after each message hands it to the system at once, so the lines written so far
        // survive if the process dies later.
        std::fflush(f);
    }
    std::fclose(f);
}

// Writes the messages carried by a caught error list. Unlike the overload below, it leaves the
// shared log as it is.
void FlushLog(const char* logFile, BsErrorList& list)
{
    WriteLog(logFile, list.Messages());
}

void FlushLog(const char* logFile)
{
    BsMessageLog& log = BsMessageLog::Instance();
    WriteLog(logFile, log.Messages());
    // Without the clear, the next call would write these messages a second time.
    log.Clear();
}

// Logs one message that belongs to no input file. A context that an exception left open is ended
// first, so that the message does not land under that file's name.
void AddInEmptyContext(int code, const std::string& text)
{
    BsMessageLog& log = BsMessageLog::Instance();
    log.EndIfOpen();
    log.Begin("");
    log.Add(code, text);
    log.End();
}

// Runs an export's work: the messages of an error list go to the log file
// (the result stays, or becomes `listResult` when that is given); any other
// failure is logged and gives -1 or -2.
template <typename Work>
void Guarded(const char* logFile, int& result, Work work, std::optional<int> listResult = std::nullopt)
{
    try {
        work();
    } catch (BsErrorList& list) {
        // The exception may have left a context open in the middle of the work; it is closed here
        // so that a later Begin starts from a closed log.
        BsMessageLog::Instance().EndIfOpen();
        FlushLog(logFile, list);
        // Without a listResult, the code that the work stored before throwing stands. ParseBsdl
        // relies on this: it sets the code first and then lets Check() throw.
        if (listResult)
            result = *listResult;
    } catch (const std::runtime_error& e) {
        result = kScanUnitRuntimeError;
        // This message goes into the shared log, not the file; the caller's FlushLog after Guarded
        // writes it.
        AddInEmptyContext(bscode::kGeneral, std::string("runtime exception: ") + e.what());
    } catch (...) {
        result = kScanUnitUnexpected;
        AddInEmptyContext(bscode::kGeneral, "unexpected exception");
    }
}

// Reads hexadecimal text up to the first character that is no digit; text without digits gives 0.
uint32_t HexWord(const std::string& text)
{
    return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
}

} // namespace

int ParseBsdl(const char* bsdlFile, IscUserInterface* target, const char* logFile)
{
    int result = kScanUnitOk;
    BsMessageLog& log = BsMessageLog::Instance();
    Guarded(logFile, result, [&] {
        const std::string name = bsdlFile ? bsdlFile : "";
        log.Begin(name);
        log.Add(bscode::kInfo, "parsed as a BSDL file");
        BsdlParseState& state = BsUnit::Get().Parse();
        // The parse state is shared between calls, so pushback from an earlier file is dropped
        // before the new input is loaded.
        BsdlResetPushback(state);
        if (!BsdlLoadInput(name)) {
            result = kScanUnitCannotRead;
            log.Add(bscode::kFileAccess, "cannot open file");
            log.End();
            // Check() throws the logged error as a list, which leaves the lambda with
            // kScanUnitCannotRead already stored; the compile step below is then not reached.
            log.Check();
        }
        const int parsed = BsdlCompileInput();
        // The 2 is an interim mark for a parse that stopped without counting an error. It leads to
        // the BYPASS-only message and is replaced by the final assignment to result, so callers do
        // not receive it.
        if (parsed != 0)
            result = state.errors > 0 ? kScanUnitSyntax : 2;
        // With errors counted, a rejected parse keeps kScanUnitSyntax, while a parse that went
        // through but found errors becomes kScanUnitSemantic. The value must be settled before
        // Check() throws.
        if (state.errors > 0) {
            if (result != kScanUnitSyntax)
                result = kScanUnitSemantic;
        } else if (result == 2) {
            log.Add(bscode::kBypassOnly, "assuming BYPASS only");
        } else if (!BsdlCurrentDescription()->GetIscExtension()) {
            log.Add(bscode::kNoIscExtension, "no ISC 1532 extension");
        }
        // Moving the description out empties the parser's slot, so the device is freed at the
        // reset below and does not linger until the next parse.
        std::unique_ptr<BsDevice> description = std::move(BsdlCurrentDescription());
        if (target)
            BsTransferToUserInterface(*description, *target);
        description.reset();
        log.End();
        log.Check();
        // Reached when Check() did not throw, so what remains to tell apart is a parse with
        // warnings from one without.
        result = state.warnings > 0 ? kScanUnitWarnings : kScanUnitOk;
    });
    FlushLog(logFile);
    return result;
}

int ParseData(const char* iscDataFile, IscUserInterface* target, const char* logFile)
{
    // The failure code is the starting value, so an error list thrown by the parser leaves it in
    // place; it turns to success once a model exists.
    int result = kScanUnitCannotRead;
    Guarded(logFile, result, [&] {
        std::unique_ptr<BsIscData> model = ParseIscDataFile(iscDataFile ? iscDataFile : "", true);
        if (!model)
            throw BsErrorInternal("not throwing error list exception");
        result = kScanUnitOk;
        if (target) {
            std::string crc;
            // The CRC of ARRAY_TDO wins over that of ARRAY. A block that is not found moves the
            // loop on, and with neither present crc stays empty and dataCrc becomes 0.
            for (const char* kind : {"ARRAY_TDO", "ARRAY"}) {
                try {
                    crc = model->FindBlock(kind).GetDataCRC().GetText();
                    break;
                } catch (const BsErrorNotFound&) {
                }
            }
            target->dataCrc = crc.empty() ? 0 : HexWord(crc);
            try {
                BsIscDataBlock& usercode = model->FindBlock("USERCODE");
                const BsIscRowGroup& rows = usercode.GetGroup(kIscInitialize);
                if (rows.GetCount() > 0) {
                    const BsBitString bits = BsBitString::FromHex(rows.GetAt(0)->GetText());
                    uint32_t value = 0, mask = 0;
                    for (char c : bits.Text()) {
                        // Bits enter from the right, and the mask gains a one per bit, so it
                        // records the width. The eight bits 10100101 give value 0xA5 and mask
                        // 0xFF; with more than 32 bits the last 32 remain.
                        value = (value << 1) | (c == '1' ? 1u : 0u);
                        mask = (mask << 1) | 1u;
                    }
                    target->usercodeValue = value;
                    target->usercodeMask = mask;
                }
            } catch (const BsErrorNotFound&) {
            }
        }
    });
    FlushLog(logFile);
    return result;
}

namespace {

// Adds the chain's devices to the scheduler and configures each position.
void AddDevices(const IscChain& chain, BsScheduler& scheduler)
{
    const int selectedPos = chain.GetSelectedDevicePos();
    for (int i = 0; i < chain.GetDeviceCount(); ++i) {
        IscDeviceInfo& d = *chain.GetDevice(i);
        // A JTAG-NOP entry has no BSDL file, just its bypass patterns. It still takes a place in
        // the scheduler, because the settings below address devices by their position i in the
        // chain.
        if (BsSameName(d.GetDeviceName(), "JTAG-NOP")) {
            scheduler.AddBypassDevice(BsBitStringFromStream(*d.GetBypassInstruction()),
                                      BsBitStringFromStream(*d.GetBypassData()));
            scheduler.oDaisyChain.SetOption(i, false);
            scheduler.oDaisyChain.SetSelected(i, false);
            continue;
        }
        const int selected = d.GetSelectedAction();
        // Action 3 of the host's list is index 2 for the scheduler. BYPASS also maps to index 0,
        // but the SetSelected call below then leaves the device unselected, so that action is not
        // run.
        const int actionIndex = selected > 0 ? selected - 1 : 0; // entry 0 of the host's list is BYPASS
        scheduler.AddDevice(d.GetBSDLFilename(), d.GetISCDataFilename(), actionIndex, d.GetISCOutputDataFilename());
        if (const IscAction* action = d.GetAction(selected))
            for (int j = 0; j < action->GetNumberOfProcedure(); ++j)
                scheduler.oDaisyChain.SetProcedureMode(i, j, action->IsExecute(j) ? 3 : 4);
        if (jtagShiftBitStream* preload = d.GetPreloadData())
            scheduler.oDaisyChain.SetPreload(i, d.GetPreloadLength(), BsBitStringFromStream(*preload).Hex());
        // All ones counts as no usercode given, so nothing is set for it.
        if (d.GetUsercodeData() != 0xFFFFFFFFu) {
            std::string bits(32, '0');
            for (int b = 0; b < 32; ++b)
                if (d.GetUsercodeData() & (1u << b))
                    bits[static_cast<size_t>(31 - b)] = '1';
            // The text starts with bit 31: 0x00000005 becomes 29 zeros followed by 101.
            scheduler.oDaisyChain.SetUsercode(i, 32, bits);
        }
        // A device takes part if it has an action other than BYPASS and either the entire chain is
        // processed or it is the selected one.
        scheduler.oDaisyChain.SetSelected(i, selected > 0 && (chain.IsProcessEntireChain() || i == selectedPos));
        scheduler.oDaisyChain.SetOption(i, false);
    }
}

void Timing(const std::string& a, double seconds)
{
    BsMessageLog::Instance().Add(bscode::kInfo, a + BsSeconds(seconds) + " seconds");
}

// The SVF exporter when the chain names a file, else the live one.
std::unique_ptr<BsExporter> MakeExporter(const IscChain& chain, bool extendedSvf)
{
    if (const char* svf = chain.GetSVFFile())
        return std::make_unique<BsSvfExporter>(svf, extendedSvf, 80, '0');
    auto jtag = std::make_unique<BsJtagExporter>('0');
    jtag->SetStopOnError(!chain.IsIgnoreError());
    return jtag;
}

// Runs the scheduler to its end, resuming after every pause: 0, or -12 when
// a closed exporter was asked to write.
int RunToEnd(BsScheduler& scheduler)
{
    while (true) {
        try {
            scheduler.Run();
            return kScanUnitOk;
        } catch (const BsFiniteStateMachine::Trap&) {
            // A pause is not an error: the loop calls Run() again on the same scheduler.
            continue; // the scheduler resumes where it paused
        } catch (const BsErrorNotAnyMore&) {
            return kScanUnitOk;
        } catch (const BsErrorNoContext&) {
            BsMessageLog::Instance().EndIfOpen();
            return kScanUnitSyntax;
        }
    }
}

// After the run: the errors it logged (a capture that did not match with the
// stop flag clear, a data CRC that differs from the file's) fail the call
// without stopping it; the data CRCs go back to the devices and the output
// files are written.
int Finish(const IscChain& chain, BsScheduler& scheduler, const char* logFile, int result)
{
    bool runErrors = false;
    try {
        // Errors of the run are written out before the export below, so that each failure is
        // reported in its own list.
        BsMessageLog::Instance().Check();
    } catch (BsErrorList& list) {
        FlushLog(logFile, list);
        runErrors = true;
    }
    std::vector<uint32_t> crcs;
    scheduler.CollectDataCrcs(crcs);
    for (size_t k = 0; k < crcs.size() && static_cast<int>(k) < chain.GetDeviceCount(); ++k)
        chain.GetDevice(static_cast<int>(k))->SetReturnDataCRC(crcs[k]);
    // An earlier failure keeps its code: a run that ended with -12 is not turned into -14 here,
    // nor into -16 below.
    if (result == kScanUnitOk && (runErrors || scheduler.DataCrcMismatched()))
        result = kScanUnitRunErrors;
    try {
        scheduler.ExportIscData("\t");
    } catch (BsErrorList& list) {
        FlushLog(logFile, list);
        if (result == kScanUnitOk)
            result = kScanUnitExportErrors;
    }
    return result;
}

// One programming run in the context of the handle; `issued` gets a handle
// this call made new.
int ProgramOnHandle(int context, const IscChain& chain, const char* logFile, bool extendedSvf, int& issued)
{
    BsMessageLog& log = BsMessageLog::Instance();
    auto owned =
        std::make_unique<BsScheduler>(chain.IsConcurrentProcessing() ? 0 : 1, MakeExporter(chain, extendedSvf));
    owned->SetPurgeRepository(false);
    // Registering moves the pointer away, so the reference is taken first; the scheduler itself
    // stays at the same address under its handle.
    BsScheduler& scheduler = *owned;
    int handle = 0;
    try {
        handle = BsHandleTable::Instance().Register(context, std::move(owned));
    } catch (const BsErrorNotFound&) {
        AddInEmptyContext(bscode::kGeneral, "illegal handle");
        return kScanUnitSemantic;
    }
    // Stored before the devices are added, so that ProgramChain can release the new handle even
    // when a later step throws. A handle the caller passed in is not recorded and stays the
    // caller's.
    if (context == 0)
        issued = handle;
    const double start = BsClockSeconds();
    AddDevices(chain, scheduler);
    BsRepository::Instance().Purge();
    const double prepared = BsClockSeconds();
    log.Begin("");
    Timing("Compilation and preprocessing takes ", prepared - start);
    log.End();
    // Both timing contexts are closed around the run, which does its own logging.
    const int run = RunToEnd(scheduler);
    const double done = BsClockSeconds();
    log.Begin("");
    Timing("Processing takes ", done - prepared);
    Timing("Overall ", done - start);
    log.End();
    const int result = Finish(chain, scheduler, logFile, run);
    return result == kScanUnitOk ? handle : result;
}

} // namespace

int ProgramChain(int context, const IscChain* chain, const char* logFile, bool extendedSvf)
{
    int result = kScanUnitOk;
    int issued = 0;
    Guarded(
        logFile, result,
        [&] {
            if (!chain || chain->GetDeviceCount() < 1) {
                AddInEmptyContext(bscode::kGeneral, "No device in chain");
                result = kScanUnitCannotRead;
                return;
            }
            result = ProgramOnHandle(context, *chain, logFile, extendedSvf, issued);
        },
        kScanUnitRunErrors);
    // Given to Guarded so that a thrown error list gives -14. The result starts at 0, so without
    // it the failure would pass for success and the new handle would not be released.
    BsMessageLog::Instance().EndIfOpen();
    FlushLog(logFile);
    // On failure the caller receives no handle, so one issued by this call must be freed here.
    if (result < 0 && issued != 0)
        BsHandleTable::Instance().Release(issued);
    return result;
}

void Release(int context)
{
    // If the handle table throws, the repository purge is skipped and the call still returns
    // normally.
    try {
        BsHandleTable::Instance().Release(context);
        BsRepository::Instance().Purge();
    } catch (...) {
        // nothing leaves the unit
    }
}
