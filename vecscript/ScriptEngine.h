#pragma once

// The vector script processor's engine: the settings of a run, the
// script's declarations and run state, the embedded SVF player, the
// tracked TAP state and the output files, with the statement handlers of
// every statement family. The library's entry points drive one
// process-wide engine; tests may build their own.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/filewriter/AtomicFile.h"
#include "vecscript/RunSettings.h"
#include "vecscript/ScriptRecords.h"
#include "vecscript/SvfPlayer.h"

class BScanParser;
class XcfFlashChain;

namespace vecscript {

// The tracked TAP states of the script's own JTAG model.
enum eTapState : int {
    kTapUndefined = 0,
    kTapReset,
    kTapIdle,
    kTapDrSelect,
    kTapDrCapture,
    kTapDrShift,
    kTapDrExit1,
    kTapDrPause,
    kTapDrExit2,
    kTapDrUpdate,
    kTapIrSelect,
    kTapIrCapture,
    kTapIrShift,
    kTapIrExit1,
    kTapIrPause,
    kTapIrExit2,
    kTapIrUpdate,
};

// The TMS levels (first clock first) by which the script's model moves the
// TAP from one tracked state to a target; none where it has no move.
std::optional<std::string> ScriptTapRoute(int from, int target);

// The arguments of a single-device run.
struct SingleRun {
    std::string script, data, outputOrReadBack, log, operation, programDir, head;
    uint32_t dataSize = 0;
    bool quiet = false, live = false;
    int tir = 0, tdr = 0, hir = 0, hdr = 0;
    std::string tirData, tdrData, hirData, hdrData;
    BScanParser* parsers[3] = {nullptr, nullptr, nullptr};
    bool startReset = false, endReset = false;
    int tckDelay = 0;
    bool busyConnected = false;
    uint16_t deviceId = 0;
    bool continueOnError = false;
    uint32_t start = 0, end = 0, deviceSize = 0;
    bool reinitialize = false;
};

// The arguments of a chain run.
struct ChainRun {
    XcfFlashChain* chain = nullptr;
    std::string outputOrReadBack, log, programDir, head;
    bool live = false;
    int tir = 0, tdr = 0, hir = 0, hdr = 0;
    std::string tirData, tdrData, hirData, hdrData;
    bool startReset = false, endReset = false;
    int tckDelay = 0;
    bool continueOnError = false, reinitialize = false;
};

class ScriptEngine {
public:
    ScriptEngine();
    ~ScriptEngine();
    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    // ---- Entry points and run flow ----
    int RunSingle(const SingleRun& args);
    int RunChain(const ChainRun& args);
    // Ends a run that threw: outputs discarded, settings reset, the reason
    // kept as the error text; kVecScriptFailed.
    int AbandonRun(const char* reason);
    RunSettings& Settings() { return m_run; }
    std::string& ErrorText() { return m_error; }
    // fnVgGetErrorMessage: trims the stored text and returns a copy.
    char* ErrorMessage();

    bool fnRunScriptFunction(const std::string& name);
    bool fnBuildScriptFunction(const std::string& name);
    int fnReadBurstBits(int count, std::vector<uint8_t>& out, const std::string& name);
    void fnAppendReadBackByte(uint8_t b) { m_readBack.push_back(b); }
    void fnCaptureBusToReadBack();
    void fnResetBurstPosition() { m_burstPosition = 0; }
    void fnPrepareRunState();
    void fnResetRun();

    // ---- Script structure and declarations ----
    int fnProcessStatement(const std::string& statement);
    static int fnLookupDeclarationKeyword(const std::string& word);
    static int fnLookupStatementKeyword(const std::string& word);
    bool fnDeclareFunction(const std::string& name);
    ScriptFunction* fnFindFunction(const std::string& name);
    ScriptFunction* fnFindFunctionQuiet(const std::string& name);
    bool fnAppendToFunction(const std::string& function, const std::string& statement);
    bool fnDeclareSignal(const std::string& statement);
    bool fnLoadBsdlSignals(const std::string& file, const std::string& directory);
    bool fnDeclareBus(const std::string& statement);
    bool fnSetScriptProtocol(const std::string& statement);
    bool fnSetClockSignal(const std::string& statement);
    bool fnDeclareBitstream(const std::string& name, const std::string& bus);
    bool fnCollectBitstream(bool finish);
    ScriptDataBuffer* fnCreateData(const std::string& name);
    static void fnRewindData(ScriptDataBuffer& buffer);
    static void fnSeekRow(ScriptDataBuffer& buffer, int row);
    static int fnGetCurrentRowSize(const ScriptDataBuffer& buffer);
    // Appends a row of `bits` bits of the buffer's fill byte; null when the
    // width differs from the buffer's rows or the row is too large.
    static ScriptDataRow* AppendRow(ScriptDataBuffer& buffer, int bits);

    // ---- Names, literals, expressions and counters ----
    bool fnIsSignalDeclared(const std::string& name);
    ScriptSignal* fnFindSignal(const std::string& name);
    bool fnIsBusDeclared(const std::string& name);
    ScriptBus* fnFindBus(const std::string& name);
    ScriptDataBuffer* fnFindData(const std::string& name);
    static int fnLookupCommandIndex(const std::string& name);
    static uint8_t fnLookupCommandOpcode(const std::string& name);
    static uint8_t fnGetCommandOpcode(int position);
    static uint16_t CommandFlags(int position);
    bool fnCheckHexChar(char c);
    static int fnHexValue(char c);
    static char fnHexDigitChar(int value);
    std::string fnExpandDataExpression(const std::string& text);
    bool fnParseDataLiteral(std::vector<uint8_t>& row, int bytes, const std::string& text, bool flipped);
    bool fnAssignDataValue(std::vector<uint8_t>& row, int bytes, const std::string& text);
    static void fnShiftRowRight(std::vector<uint8_t>& row, int bytes, int bits);
    static void fnShiftRowLeft(std::vector<uint8_t>& row, int bytes, int bits);
    bool fnDeclareInt(const std::string& statement);
    bool fnAssignStatement(const std::string& statement);
    bool fnSetRowStatement(const std::string& operand);
    ScriptDataRow* fnSelectDataRow(const std::string& operand);
    bool fnStateStatement(const std::string& name);
    int32_t fnEvaluateInt(const std::string& text);
    int32_t fnTermValue(const std::string& text);
    int32_t fnBuiltinOrTerm(const std::string& text);
    int32_t fnApplyIntOperator(char op, int64_t a, int64_t b);
    bool fnBurstSizeAllowed(int64_t bits, int count, bool movesPosition);
    void fnAddIntVar(const std::string& name, int32_t value);
    CounterComponent* fnAttachCounter(const std::vector<std::string>& args);
    // Steps the counters of every bus bound to one, in bus order.
    void StepCounters();

    // ---- Statement interpreter ----
    bool fnEvaluateStatement(const std::string& statement);
    bool fnEvaluateBitstreamStatement(const std::string& statement) { return fnEvaluateStatement(statement); }
    bool fnDispatchStatement(int keyword, const std::string& argument);
    ScriptIntVar* fnFindIntVar(const std::string& name);
    bool fnSetReadFlag(const std::string& name, bool marker);

    // ---- TAP state tracking ----
    static int fnFindTapState(const std::string& name);
    int fnFindPinMask(const std::string& name) const;
    void fnClockTck(int count);
    bool fnMoveToState(int target);
    bool fnWalkStates(const std::string& list);
    bool fnWriteCurrentState();
    int TapState() const { return m_tapState; }

    // ---- Output files ----
    bool fnOpenVectorFile(const std::string& name);
    void fnWriteComment(const std::string& text);
    void fnWriteSignalHeading();
    void fnWriteVectorLines(int count);
    void fnWriteTkeVectors(int count);
    void fnWriteTkeByte(uint8_t b);
    int fnWriteTkeNumber(uint32_t value);
    int fnWriteReadBackBits();
    int fnWriteReadBackHex(int recordSize);

    // ---- Vector emitter ----
    void fnEmitVectors(int count);
    int fnDriveLiveVectors(int count);
    bool fnWriteWordToTarget(const std::string& target, int bytes, uint32_t value);
    bool fnWriteRowToTarget(const std::string& target, int count, const ScriptDataRow& data, const ScriptDataRow* mask,
                            int offset);

    // ---- Statements ----
    bool fnScanRegister(bool dataRegister, const std::string& argument);
    bool fnSendByte(std::string argument);
    bool fnReceiveByte(std::string argument);
    bool fnBscanSendByte(std::string argument);
    bool fnBscanReceiveByte(std::string argument);
    bool fnBurst(std::string argument);
    bool fnBscanBurst(std::string argument);
    bool fnVerifyBurst(std::string argument);
    bool fnVerifyBscanBurst(std::string argument);
    bool fnDeclareData(const std::string& statement);
    bool fnLoadBitFile(const std::string& file, ScriptDataBuffer& buffer, int rows, int width);
    bool fnLoadRbtFile(const std::string& file, ScriptDataBuffer& buffer, int rows, int width);
    bool fnLoadMrbtFile(const std::string& file, ScriptDataBuffer& buffer, int rows, int width);
    static void fnReorderLine(std::string& line);
    bool fnRunCommand(const std::string& text, int direction);
    bool fnDeclareSuspendHandlers(const std::string& argument);
    bool fnWriteCommandWord(const std::string& target, int bytes, uint32_t word);
    bool fnWriteBufferBytes(const std::string& target, const std::vector<uint8_t>& bytes);
    bool fnOutputBuffer(const std::string& argument);
    bool fnToggleClock(const std::string& argument);
    bool fnRunIfBlock();
    bool fnRunRepeatBlock();
    bool fnRunLoopBlock();
    bool fnRunTryBlock();
    bool fnTryCatch(const std::string& argument);

    // Test access to the run state.
    std::deque<ScriptSignal>& Signals() { return m_signals; }
    std::deque<ScriptSignal>& BsdlSignals() { return m_bsdlSignals; }
    std::deque<ScriptBus>& Buses() { return m_buses; }
    std::deque<ScriptDataBuffer>& DataBuffers() { return m_data; }
    std::map<std::string, ScriptIntVar>& IntVars() { return m_intVars; }
    const std::vector<uint8_t>& ReadBackBuffer() const { return m_readBack; }
    int BurstPosition() const { return m_burstPosition; }
    bool EndOfData() const { return m_endOfData; }
    uint32_t ProgressCount() const { return m_progress; }
    SvfPlayer& Player() { return m_player; }
    ShiftAttributes& Attributes() { return m_attrs; }
    const std::vector<uint8_t>& Buffer() const { return m_bufferBytes; }
    int LoopCount() const { return m_loopCount; }

private:
    enum class Output { Live, Tke, File, None };
    struct ScanBuild;

    Output Mode() const;
    bool VectorOpen() const { return m_vector.IsOpen(); }
    void WriteVector(const std::string& text);
    bool Stopped();
    // A failed compare or vector the run goes on past when continue-on-error
    // is on (kept for the run's result); false ends the statement.
    bool PassOver()
    {
        m_run.errorsPassedOver = m_run.errorsPassedOver || m_run.continueOnError;
        return m_run.continueOnError;
    }
    // The result of a live run that ended 0: errors passed over are no pass.
    int PassedOverResult(int result);
    void Report(uint32_t value);
    void ReportAtTens(uint32_t value);
    void Message(const std::string& text);
    int Play(const std::string& text, bool closing = false);
    bool Has(const std::string& function) { return fnFindFunctionQuiet(function) != nullptr; }

    // Run flow.
    void Begin(const std::string& script, bool continueOnError);
    void TakeSingle(const SingleRun& a);
    void TakeHeaderLengths(int tir, int tdr, int hir, int hdr);
    int LiveSetUp(bool setIdle);
    int SendHeaderCommands(bool withFrequency);
    int FileSetUp(bool allowTke);
    int ReadScript();
    int ReadStatements(const std::string& text);
    void RunDisableAfterFailure();
    void PlayFinalState();
    void LiveEndSteps(int& result, bool chainForm);
    void Diagnose(bool eraseRows);
    void Reinitialize();
    int ToggleProgramN(bool liveHeaders);
    void WriteHeaderLines();
    void WriteFileHeader();
    void WriteTkeHead();
    void WriteTkeHeaderCodes();
    void WriteTkeTail();
    bool CloseOutputs();
    int WriteReadBackFile();
    bool OpenReadBack();

    // Script reading helpers.
    bool CollectIntoBlock(const std::string& statement);
    void MessageLine(const std::string& text);

    // Interpreter helpers.
    bool AssignBus(ScriptBus& bus, const std::string& argument);
    bool AssociateCounter(ScriptBus& bus, const std::string& argument);

    // Vector helpers.
    void ApplyCellRules(bool live, bool& compare, bool& read);
    void EmitOne();
    void WriteHex(std::string& out, BScanPinMap* map);
    std::string SdrLine(bool compare);
    bool Cycles();
    void CompareFailureReport();
    void LoopFailureReport();
    void ClockPulse();

    // Byte statements.
    bool ScanOperands(std::string text, int count, std::vector<std::string>& out, bool optionalLast);
    bool ShiftByte(std::string argument, bool receive);
    bool ResolveData(const std::string& operand, int count, std::vector<uint8_t>& bytes, ScriptBus*& bus);
    int ResolveExpected(const std::string& operand, int count, std::vector<uint8_t>& bytes, bool isMask,
                        bool& fromBuffer);
    void EmitBscanBit(int bit, bool first, int& previous);
    void ReadPass(int count, std::vector<uint8_t>& actual);
    void FunctionLine();

    // Scan statements.
    bool ScanItems(const std::string& tdi, int length, ScanBuild& b, std::string& text);
    bool ScanExpected(ScanBuild& b, bool dataRegister, const std::string& tdoPart);
    bool TrailerShift(std::string& hex);

    // Control blocks.
    bool WalkBody(const std::string& body, int executor);
    bool BlockStart(int keyword, const std::string& argument);
    bool BlockEnd(int keyword);
    int SelectIfPart(bool& selectThen);

    // Pin and clock statements.
    bool Delay(const std::string& argument);
    bool PassText(const std::string& keyword, const std::string& argument);
    bool HeaderText(bool data, const std::string& argument);
    bool LoopDelay(const std::string& argument);
    bool SetPinStatement(const std::string& argument);
    bool GetPinStatement(const std::string& argument);
    bool Cycle(const std::string& argument);
    bool ReadPin(const std::string& name, int& level);

    // Command statements.
    bool WriteSuspended(const std::string& target, const std::vector<uint8_t>& bytes, bool buffer);
    bool WriteBytesPlain(const std::string& target, const std::vector<uint8_t>& bytes, size_t from, size_t to,
                         bool buffer);

    RunSettings m_run;
    ShiftAttributes m_attrs;
    std::string m_error;
    std::string m_errorCopy;

    // Run flow state.
    std::string m_failedFunction;
    std::vector<std::string> m_callStack;
    // Functions running or being built, one inside the other: a function
    // that calls or builds itself without end stops at a bound instead of
    // at the end of the stack.
    int m_functionDepth = 0;
    static constexpr int kMaxFunctionDepth = 256;
    bool EnterFunction(const std::string& name);
    bool m_endOfData = false;
    uint32_t m_progress = 0;
    uint32_t m_sectorAddress = 0;
    std::vector<uint8_t> m_readBack;
    platform::AtomicFile m_readBackFile;
    bool m_readBackFailed = false;
    int m_burstPosition = 0;
    std::string m_pendingLoopCommand;
    int m_rovip3Counter = 0;
    bool m_juvo2Flag = false;
    bool m_recording = false;
    std::string m_recordingText;
    bool m_burstReadMark = false;
    bool m_tkeRun = false;

    // Output files.
    platform::AtomicFile m_vector;
    bool m_vectorFailed = false;
    platform::AtomicFile m_tke;
    uint32_t m_tkeBytes = 0;
    int m_headingCounter = 0;
    bool m_outputWriteFailed = false;

    // Script declarations.
    int m_block = kBlockNone;
    std::string m_statement;
    std::string m_currentFunction;
    std::string m_currentOperation;
    std::string m_bitstreamName;
    ScriptBus* m_bitstreamBus = nullptr;
    ScriptDataBuffer* m_bitstreamBuffer = nullptr;
    int m_chunkIndex = 0;
    int m_chunkBytes = 0;
    ScriptDataRow* m_chunkRow = nullptr;
    bool m_serial = false;
    std::string m_clockSignal;
    std::deque<ScriptSignal> m_signals;
    std::deque<ScriptSignal> m_bsdlSignals;
    std::deque<ScriptBus> m_buses;
    std::deque<ScriptFunction> m_functions;
    std::deque<ScriptDataBuffer> m_data;
    std::map<std::string, ScriptIntVar> m_intVars;
    std::map<std::string, std::unique_ptr<CounterComponent>> m_components;
    std::vector<std::unique_ptr<BScanParser>> m_parsers; // of BSDL statements, for the run
    bool m_skippingBusy = false;
    bool m_operationSeen = false; // the requested OPERATION block was met

    // Blocks.
    int m_repeatCount = 0;
    std::string m_repeatBody;
    int m_loopCount = 0;
    std::string m_loopBody;
    bool m_ifFlag = false;
    std::string m_ifCondition;
    std::string m_ifBody;
    bool m_tryFlag = false;
    std::string m_tryCount;
    std::string m_tryBody;
    // A LOOP or DOTRY body being run collects nothing: a function it calls runs.
    bool m_loopRunning = false;
    bool m_tryRunning = false;
    bool m_divisionByZero = false;

    // Statements' state.
    std::map<int, std::string> m_suspend;
    std::vector<uint8_t> m_bufferBytes;
    bool m_bufferCollect = false;
    ScriptDataRow* m_mask = nullptr;
    bool m_clockPulse = true;
    int m_clocksPerBit = 1;
    int m_busIndex = 0;
    uint32_t m_random = 0;

    SvfPlayer m_player;
    int m_tapState = kTapUndefined; // kept from run to run, as the device keeps it
};

// The engine of the process, which the exported functions drive.
ScriptEngine& Engine();

} // namespace vecscript
