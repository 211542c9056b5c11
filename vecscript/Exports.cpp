// The library's exported entry points, option setters, flags and the two
// host callbacks.

#include <exception>
#include <new>

#include "platform/system/HostCallbacks.h"
#include "vecscript/ScriptEngine.h"
#include "vecscript/VecScript.h"

std::atomic<bool> g_bstop{false};
int g_intNumberOfDevice = 1;

namespace {

std::string Text(const char* s)
{
    return s ? s : "";
}

vecscript::RunSettings& Run()
{
    return vecscript::Engine().Settings();
}

// No exception leaves the library: a run that throws (memory exhausted)
// ends as a failed run, its outputs discarded and its settings reset.
template <typename Call> int Guarded(Call call)
{
    try {
        return call();
    } catch (const std::bad_alloc&) {
        return vecscript::Engine().AbandonRun("Not Enough PC Memory.");
    } catch (const std::exception& e) {
        return vecscript::Engine().AbandonRun(e.what());
    } catch (...) {
        return vecscript::Engine().AbandonRun("Processor Initialization Failed.");
    }
}

} // namespace

int fnVecScript(XcfFlashChain* chain, const char* outputOrReadBack, const char* logFile, const char* programDir,
                const char* headText, bool live, int tirLength, char* tirData, int tdrLength, char* tdrData,
                int hirLength, char* hirData, int hdrLength, char* hdrData, int startReset, int endReset, int tckDelay,
                bool continueOnError, bool reinitialize)
{
    vecscript::ChainRun a;
    a.chain = chain;
    a.outputOrReadBack = Text(outputOrReadBack);
    a.log = Text(logFile);
    a.programDir = Text(programDir);
    a.head = Text(headText);
    a.live = live;
    a.tir = tirLength;
    a.tirData = Text(tirData);
    a.tdr = tdrLength;
    a.tdrData = Text(tdrData);
    a.hir = hirLength;
    a.hirData = Text(hirData);
    a.hdr = hdrLength;
    a.hdrData = Text(hdrData);
    a.startReset = startReset != 0;
    a.endReset = endReset != 0;
    a.tckDelay = tckDelay;
    a.continueOnError = continueOnError;
    a.reinitialize = reinitialize;
    return Guarded([&] { return vecscript::Engine().RunChain(a); });
}

int fnVecScript(const char* scriptFile, const char* dataFile, const char* outputOrReadBack, const char*,
                const char* logFile, unsigned long dataSize, const char* operation, const char* programDir,
                const char* headText, bool quiet, bool live, int tirLength, char* tirData, int tdrLength, char* tdrData,
                int hirLength, char* hirData, int hdrLength, char* hdrData, BScanParser* parser1, BScanParser* parser2,
                BScanParser* parser3, int startReset, int endReset, int tckDelay, bool busyConnected,
                unsigned short deviceId, bool continueOnError, unsigned long startAddress, unsigned long endAddress,
                unsigned long deviceSize, bool reinitialize)
{
    vecscript::SingleRun a;
    a.script = Text(scriptFile);
    a.data = Text(dataFile);
    a.outputOrReadBack = Text(outputOrReadBack);
    a.log = Text(logFile);
    a.dataSize = static_cast<uint32_t>(dataSize);
    a.operation = Text(operation);
    a.programDir = Text(programDir);
    a.head = Text(headText);
    a.quiet = quiet;
    a.live = live;
    a.tir = tirLength;
    a.tirData = Text(tirData);
    a.tdr = tdrLength;
    a.tdrData = Text(tdrData);
    a.hir = hirLength;
    a.hirData = Text(hirData);
    a.hdr = hdrLength;
    a.hdrData = Text(hdrData);
    a.parsers[0] = parser1;
    a.parsers[1] = parser2;
    a.parsers[2] = parser3;
    a.startReset = startReset != 0;
    a.endReset = endReset != 0;
    a.tckDelay = tckDelay;
    a.busyConnected = busyConnected;
    a.deviceId = deviceId;
    a.continueOnError = continueOnError;
    a.start = static_cast<uint32_t>(startAddress);
    a.end = static_cast<uint32_t>(endAddress);
    a.deviceSize = static_cast<uint32_t>(deviceSize);
    a.reinitialize = reinitialize;
    return Guarded([&] { return vecscript::Engine().RunSingle(a); });
}

char* fnVgGetErrorMessage()
{
    return vecscript::Engine().ErrorMessage();
}

void fnVgSetIP_ID(bool on)
{
    Run().ipId = on;
}
void fnVgSetSPIIndex(int index)
{
    Run().spiIndex = index;
}
void fnVgSetToggleProgramN(bool on)
{
    Run().toggleProgramN = on;
}
void fnVgSetWriteStandardSVF(bool on)
{
    Run().standardSvf = on;
}
void fnVgSetSplitSVF(bool on)
{
    Run().splitSvf = on;
}
void fnVgSetVondraDevice(int value)
{
    Run().vondraDevice = value;
}
void fnVgSetSPIInstruction(const char* hex)
{
    Run().spiInstruction = Text(hex);
}
void fnVgSetSectorProtection(int count)
{
    if (count > 0)
        Run().sectorProtection = true;
}
void fnVgSetTurbo(int on)
{
    Run().turbo = on != 0;
}
void fnVgSetRovip3Device(int value)
{
    Run().rovip3Device = value;
}
void fnVgSetSSPIMode(int mode)
{
    Run().sspiMode = mode;
}
void fnVgSetVendorID(unsigned char id)
{
    Run().vendorId = id;
}
void fnVgSetJuvo2Device(int value)
{
    Run().juvo2Device = value;
}

int fnExportvgDLLMessage(char* text)
{
    return platform::CallHostCallback("DisplayvgDLLMessage", text) ? kHostCalled : kHostAbsent;
}

int fnExportvgDLLRetCode(int value)
{
    return platform::CallHostCallback("DisplayvgDLLRetCode", value) ? kHostCalled : kHostAbsent;
}
