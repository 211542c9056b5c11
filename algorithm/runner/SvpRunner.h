#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "algorithm/runner/CLVDS.h"
#include "algorithm/runner/Declarations.h"
#include "algorithm/runner/FileToken.h"
#include "algorithm/runner/RunnerPort.h"
#include "base/BByteBuffer.h"
#include "cable/CableLink.h"
#include "fusedata/SvpCalc.h"

class ErrorHandler;
class RBTreeNode;
class RowDataStream;
class SVFDataField;
class SVPFileStructure;
class SVPTokens;
class SvpData;
class SvpDataCodec;
class SvpLexTree;
class SvpPort;
class SvpReader;
class SVPTurboChain;
class SVPTurboProject;
class SVPTurboDevice;
class SVPExecutionTreeNode;

// The algorithm processor: loads one SVF_Plus algorithm file, declares its
// tokens and data streams, and executes its named operations instruction by
// instruction over a device's fuse data. Every scan, state move, pin change,
// delay and comment goes to the execution interface, which drives the cable
// or writes SVF or TKE.
//
// Use: SetSvpPort, Initialize (the program directory), LoadSVPFile,
// SetExternalSVPData, optionally a writer operation (WriteSVF ...; none for
// a live run), SetOperationGroupIndex, Execute per operation, the writer
// with mode 0, then GetReturnCode and the last text of GetErrorHandler.
// An Execute result of kErrStopped (-98) means the algorithm printed why
// it stopped.
//
// Results: 0 or more success, negative failure (message group 7 of
// "ErrorList.txt"). Codes of the reader, the evaluator and the execution
// interface pass through unchanged.
class SvpRunner {
public:
    enum : int {
        kNotLoaded = 1,                // Execute before an algorithm file was loaded
        kErrDirectory = -2,            // the directory cannot be entered
        kErrTable = -3,                // a token table could not be made
        kErrDeclaration = -5,          // a token or file-token declaration was rejected
        kErrDuplicate = -7,            // declared twice, or a data-stream declaration that failed
        kErrLateDeclaration = -10,     // a declaration after the first statement of its block
        kErrNoSeparatorDecl = -11,     // a statement without blank, tab or ";" that is not ELSE
        kErrNoOperation = -12,         // the operation is not in the selected list
        kErrNoFunction = -13,          // a function of the operation is not declared
        kErrDataStream = -14,          // a data-stream declaration that does not follow its form
        kErrNoMemory = -15,            // a data-stream row could not be added
        kErrNoText = -17,              // an instruction node without text
        kErrSyntax = -18,              // no separator, no "=", a file instruction without its keyword
        kErrValueList = -19,           // data-stream values without "{" or that do not fit their rows
        kErrEndState = -21,            // no such end state, or a malformed fwrite text
        kErrNoOperand = -33,           // an instruction without its operand or its second word
        kErrAccess = -37,              // an invalid file access text
        kErrFormat = -38,              // a file format other than "Text" and "SVF_Plus"
        kErrFormatChange = -39,        // a file token opened in one format and then the other
        kErrOpenTwice = -40,           // a text file token opened twice
        kErrMalformed = -43,           // a malformed operand
        kErrNoPort = -44,              // LoadSVPFile without an execution interface
        kErrNoFunctionText = -45,      // a function node without text
        kErrCable = -46,               // a scan, loop delay or programming check failed on the cable
        kErrLength = -49,              // a data-stream row count or width below 1
        kErrNotOpen = -50,             // fwrite to a file token that is not open
        kErrPin = -51,                 // setpin with a name that is no pin
        kErrAppendRead = -52,          // the fuse-data file to append to cannot be read
        kErrNoFrequency = -53,         // a delay in TCKs without a TCK frequency, or too many TCKs
        kErrFileIO = -54,              // a file of the algorithm cannot be opened or written
        kErrOutOfStep = -55,           // the devices of a turbo chain want actions that cannot be joined
        kErrNoSelectedOperation = -56, // a device of a turbo chain has no operation to run
        kErrTurboInstruction = -57,    // an instruction that cannot run in step with other devices
        kErrStaplCapture = -58,        // STAPL: a scan keeps its bits where the program has no array of its length
        kErrBudget = -96,              // an operation ran past its statement budget
        kErrAborted = -97,             // the process was asked to stop (Ctrl-C, SIGTERM) at a wait
        kErrStopped = -98,             // an algorithm print with a failure code stopped the run
        kErrTokenType = -507,          // assignment to or comparison of a token of the wrong kind
        kErrName = -511,               // neither a token, a data field nor a file token
        kErrNoRow = -518,              // a data-field row that does not exist
    };
    // Results inside the interpreter.
    enum : int {
        kCableFailed = 1000, // the execution interface's failed cable operation
        kPrintStop = 200,    // a print with a failure code
        // While STAPL is written, a condition:
        kStaplTrue = 300, // holds for the program written: its body is written in line
        kStaplLoop = 301, // wrote its own element loop with its jumps
    };
    static constexpr unsigned short kErrorGroup = 7;

    SvpRunner();
    SvpRunner(const SvpRunner&) = delete;
    SvpRunner& operator=(const SvpRunner&) = delete;
    ~SvpRunner();

    // ---- Set-up ----
    // Default directory, the evaluator and the group-7 messages: the first
    // negative code, else the catalogue load's result.
    int Initialize(const char* dir);
    // Null or empty: the working directory. -2 when the directory cannot be
    // entered (the stored one stays).
    int SetDefaultDir(const char* dir);
    const char* GetDefaultDir() const { return m_defaultDir.c_str(); }
    // Reads the algorithm file and drives its declared pins: 0 (or the last
    // pin result), -44 without a port, or the reader's or port's code.
    int LoadSVPFile(const char* file);
    // The same with a reading made before (of `file`), which the runner then
    // shares and does not change.
    int LoadReading(std::shared_ptr<SvpReader> reader, const char* file);
    // The algorithm files loaded next were composed by the system itself
    // (their header and trailer statements may be as long as a chain makes
    // them); off, the outside files' limits hold.
    void SetOwnAlgorithm(bool own) { m_ownAlgorithm = own; }
    // The first port given stays; the runner borrows it.
    void SetSvpPort(SvpPort* port);
    // The same for any execution interface (the first one given stays).
    void SetRunnerPort(svprunner::RunnerPort* port);
    SvpPort* GetSvpPort() const { return m_svpPort; }
    svprunner::RunnerPort* GetRunnerPort() const { return m_port; }
    // Creates and owns an SvpPort when none is set, then initialises the
    // port for the protocol. Null when the port is no SvpPort.
    SvpPort* InitSvpPort(eInterfaceProtocols protocol);
    // Borrowed; null restores the process's cable engine.
    void SetCableSettings(svprunner::CableSettings* settings);
    // A deep copy of the data; null is ignored.
    void SetExternalSVPData(SvpData* data);
    SvpData* GetExternalSVPData() const { return m_externalData.get(); }
    void SetOperationGroupIndex(int index) { m_operationGroupIndex = index; }
    // Whether the loaded algorithm's list of the current group names the
    // operation: what Execute would find to run.
    bool HasOperation(const char* operation) const;
    // Statements one Execute may run (0: no limit); past it the operation
    // ends with kErrBudget. Keeps the run of an algorithm nobody checked
    // bounded.
    void SetStatementBudget(long long statements) { m_statementBudget = statements; }
    void SetSPISupport(bool on) { m_spiSupport = on; }
    // The project TurboExecute runs (borrowed).
    void SetTurboProject(SVPTurboProject* project) { m_turboProject = project; }

    // ---- Output selection: mode 0 closes, a non-zero mode opens ----
    // An output file that cannot be opened or written (also when that shows
    // only on closing) gives kErrFileIO, with the system's cause and the
    // file's name as the message, as do the steps written into it.
    // revC: delays become TCK counts at the cable's frequency.
    int WriteSVF(int mode, bool ignoredFlag, bool revC, const char* svfFile, const char* headerComment,
                 bool dataOption);
    // The SVF output that WriteSVF opens next (with no file named) keeps
    // nothing and opens no file: for a load that sets the algorithm's pin
    // levels where no cable takes them, or a part whose text is taken as it
    // is written.
    void SetSVFNowhere()
    {
        if (m_port != nullptr)
            m_port->SetSVFNowhere();
    }
    int WriteSSPITKE(int mode, bool ignoredFlag, const char* algoFile, const char* dataFile, const char* text, bool a,
                     bool b, const unsigned char* bytes);
    int WriteI2CTKE(int mode, bool ignoredFlag, const char* algoFile, const char* dataFile, const char* text, bool a,
                    bool b, const char* text2);
    int WriteSlimTKE(int mode, bool ignoredFlag, const char* algoFile, const char* dataFile, const char* text, bool a);
    int WriteTKE(int mode, const char* tkeFile, int size, const char* text, bool a, bool b, bool c);
    // The in-memory TKE stream; closing it hands the stream to the turbo
    // project when one is set.
    int WriteTKE(bool open, int size);
    // The STAPL program, with the caller's header text (its NOTE lines).
    int WriteSTAPL(int mode, bool ignoredFlag, const char* staplFile, const char* headerText);

    // ---- STAPL program options ----
    // Operation comments as PRINT statements (else as commented-out ones).
    void setSTAPLPrintDebug(bool on) { m_staplPrintDebug = on; }
    // Arrays compressed where that is smaller.
    void setSTAPLWriteACAFormat(bool on);
    // One ACTION per operation and one PROCEDURE per function.
    void setIsFullSTAPLFile(bool on);
    void setisSTAPLChainDevice(bool on);
    // This program's number in the file (0 for the first) and the number of
    // programs the file holds.
    void setSTAPLChainFileItr(int n);
    void setSTAPLTotNumFile(int n);
    void setSTAPLOverRideMask(bool on);
    void setSTAPLMaskValue(const char* text);

    // ---- STAPL program writer ----
    // The ACTION list (first program of a file), the data blocks and, in the
    // compact form, the procedure header. An empty list writes nothing.
    void WriteSTAPLVariableDeclarations(const std::vector<std::string>& operations);
    // The procedures: every function of each operation rendered as STAPL,
    // then the exits. 0, 1 without an algorithm, or the first failure
    // (the rest of a failing operation is skipped, the exits still written);
    // -12 for an empty list.
    int ExecuteSTAPL(unsigned char* ignored1, int ignored2, unsigned char* ignored3, int ignored4,
                     const std::vector<std::string>& operations, const char* ignored5);
    int ExecuteSTAPL(const std::vector<std::string>& operations)
    {
        return ExecuteSTAPL(nullptr, 0, nullptr, 0, operations, nullptr);
    }
    void WriteSTAPLActionList(const std::vector<std::string>& operations);
    // The success and failure exits of a procedure; an empty operation name
    // also ends the procedure (the turbo programs of the callers).
    void WriteSTAPLQuitList(const char* operation, std::string ignoredText = std::string());
    int WriteSTAPLCRC();
    int WritetoSTAPL(const char* text);
    bool searchSTAPLLocalVariableList(const std::string& name) const;
    bool searchSTAPLGlobalVariableList(const std::string& name) const;

    // ---- Forwarded to the execution interface ----
    int SetENDDR(eStates state);
    int SetENDIR(eStates state);
    eStates GetENDDR();
    eStates GetENDIR();
    int SetHDR(int bits, BByteBuffer* data);
    int SetHIR(int bits, BByteBuffer* data);
    int SetTDR(int bits, BByteBuffer* data);
    int SetTIR(int bits, BByteBuffer* data);
    int GetHDR();
    int GetHIR();
    int GetTDR();
    int GetTIR();

    // Byte buffers owned by a list, as a turbo run keeps its scan rows.
    using BufferList = std::vector<std::unique_ptr<BByteBuffer>>;
    // Empties and frees every buffer of the list, then the list; null is
    // ignored.
    static void RemoveList(std::unique_ptr<BufferList> list);

    // ---- Results ----
    // The errors that occurred; null before Initialize.
    ErrorHandler* GetErrorHandler() const { return m_errorHandler.get(); }
    int GetReturnCode() const { return m_returnCode; }
    // set_return_code (number): 0, or -43 for a malformed text.
    int SetReturnCode(const char* text);

    // Executes the operation of the selected list: the result of its last
    // function, 1 when nothing is loaded, or a negative code. Without an
    // operation name only the root declarations are processed. The other
    // arguments are ignored.
    int Execute(unsigned char* ignored1, int ignored2, unsigned char* ignored3, int ignored4, const char* operation,
                const char* ignored5);
    int Execute(const char* operation) { return Execute(nullptr, 0, nullptr, 0, operation, nullptr); }

    // Runs the selected operations of every device of the turbo project in
    // step, one joint action on the chain per step: 0 or more, or the first
    // failure. Without a project: 0.
    int TurboExecute();

protected:
    // A catalogue entry of the code replaces the last message (with the
    // text after it); without one the text is appended.
    void ProcessException(int code, unsigned short group, const char* text);
    // Copies the messages that the evaluator or codec recorded.
    void ProcessException(SvpCalc* calc, int code);
    void ProcessException(SvpDataCodec* codec, int code);
    void SetErrorInstruction(const char* text);

private:
    // What a load does once the file is read: the file's data rows, then
    // its pins.
    void TakeData();
    int TakeReading(const char* file);
    void ReportReaderFailure(int code, const char* file);
    int SelectEmbeddedFiles(int mode, const char* algoFile, const char* dataFile);
    using FileTokenList = svprunner::FileTokenList;
    // One instruction as the interpreter reads it.
    struct Statement {
        std::string text;
        std::string keyword;
        std::string operand;
        uint16_t opcode = 0xFFFF; // not in the instruction table
        bool declaration = false;
    };
    // What one list of instructions keeps while it runs.
    struct ListState {
        bool branchTaken = true; // the last IF, ELSEIF or TRY of the list took its branch
        int staplEnd = 0;        // STAPL: the end label of the open IF or TRY chain (0: none)
    };
    // A STAPL variable the program declared: the suffix it carries and what
    // it is.
    struct StaplVariable {
        enum Kind { Integer, Stream, DataBlock, LengthOnly, Address } kind = Integer;
        std::string suffix;
        int length = 0;      // bits of an array
        bool hasItr = false; // its _ITR counter is declared
    };

    // ---- The interpreter ----
    int ExecuteFunction(SVPFileStructure* node);
    // After a stop in function `from` - 1: the operation's exit step, if it
    // lists one after it; kErrAborted.
    int LeaveOnStop(int list, const char* operation, int from, int functions);
    // kErrName, told, when a scan of the operation reads a data field that
    // neither the algorithm nor the data file holds; else 0.
    int CheckDataFields(int list, const char* operation, int functions);
    int ExecuteInstructions(SVPFileStructure* node);
    int ExecuteSingleInstructions(SVPFileStructure* node);
    // Counts a statement: true once the run is past its budget.
    bool OverBudget();
    int ExecuteDoTry(SVPFileStructure* body, int count);
    int ExecuteRepeat(SVPFileStructure* body, int count);
    int ExecuteLoop(SVPFileStructure* body, int count);
    int ExecuteLiveLoop(SVPFileStructure* body, int count);
    static uint16_t GetInstructionOpcode(const char* keyword);
    static uint16_t GetKeywordOpcode(const char* word);
    static eStates GetStateOperand(std::string_view word);
    static bool IsInstruction(const char* word);
    int ParseStatement(const char* text, uint16_t recordedOpcode, bool single, Statement& out);
    int Dispatch(const Statement& s, SVPFileStructure* node, ListState& list, bool single);
    int DispatchPort(const Statement& s, SVPFileStructure* node);
    int ExecuteHeader(uint16_t opcode, std::string_view operand, bool single);
    int ExecuteFrequency(std::string_view operand);
    int ExecuteConditionBlock(const Statement& s, SVPFileStructure* node, ListState& list);
    int EvaluateCondition(std::string_view operand, bool& holds);
    int ExecuteTry(std::string_view operand, SVPFileStructure* node, ListState& list);
    int RebuildGlobalTokens();
    int EvaluateCount(std::string_view operand, int& count);
    int CableResult(int rc) const;
    // A failed step or output (kCableFailed): kErrFileIO when the output
    // file could not be written, else kErrCable; any other rc as it is.
    int FailedStepCode(int rc) const;
    // The message text of a step's code: the output file's cause for
    // kErrFileIO when there is one, else text.
    std::string StepText(int code, const std::string& text) const;
    // The port's result of opening or closing an output file, reported
    // with its cause when the file failed.
    int OutputFileResult(int rc);
    bool BodyUsesRowData(SVPFileStructure* body) const;
    void EnableEmbeddedWriter(bool on);
    int WriteEndRepeat();
    bool AnyTkeOutput() const;
    bool TkeMemoryStream() const;

    // ---- STAPL rendering ----
    bool Stapl() const;
    int WriteStapl(const std::string& text);
    // c (the chain suffix) and S (c and the function suffix).
    const std::string& ChainSuffix() const { return m_staplChainSuffix; }
    std::string VarSuffix() const { return m_staplChainSuffix + m_staplFunctionSuffix; }
    // A declared variable, or null.
    const StaplVariable* FindStaplVariable(const std::string& name) const;
    // name + part + the suffix the name was declared with (S when it is not).
    std::string StaplVar(const std::string& name, const char* part = "") const;
    StaplVariable& DeclareStaplVariable(const std::string& name, StaplVariable::Kind kind, int length = 0);
    std::string JumpLabel(int n) const;
    // A label and a statement for it to stand on.
    void PlaceLabel(int n);
    std::string FailureExit();
    int StaplScanLabel() const;
    void CloseStaplChain(ListState& list);
    int StaplConditionBlock(const Statement& s, SVPFileStructure* node, ListState& list);
    int EvaluateStaplCondition(std::string_view operand, int& elseLabel);
    int StaplTry(int count, SVPFileStructure* node, ListState& list);
    int StaplRepeat(SVPFileStructure* body, int count);
    int StaplLoop(SVPFileStructure* body, int count);
    int StaplDeclaration(const Statement& s);
    int StaplInt32(std::string_view rest);
    int StaplDataStream(std::string_view rest);
    void StaplTokenAssignment(SVPTokens* token, const std::string& name, std::string_view right);
    void StaplRowAssignment(const std::string& name, const BByteBuffer& row, int width, bool shift);
    int StaplRowPointer(const std::string& name, SVFDataField* field);
    int StaplAddressArray(SVFDataField* field);
    void StaplAddressCfgArray(SVFDataField* field);
    bool StaplOverProgram(const std::string& expected, const std::string& actual);
    void WriteStaplAddressBlock(int len);
    std::string StaplLiteral(const BByteBuffer& row, int width) const;
    void EnsureItr(const std::string& name);
    int StaplTokenTest(const std::string& name, SVPTokens* token, bool holds, bool equal, int value,
                       std::string_view right);
    int StaplFieldTest(const std::string& name, int width, std::string_view right, const RowDataStream& value,
                       bool equal);

    // ---- STAPL program writer ----
    void WriteFuseArrays();
    long long WriteFuseArray(const char* array, SVFDataField* field, int& pad);
    void WriteUsercodeArrays();
    void WriteDataBlockField(const std::string& name);
    std::string ProcedureList() const;
    int WriteStaplFunction(const std::string& operation, const char* function, int index, int& quit);
    void WriteStaplExits(const std::string& firstOperation);

    // ---- Turbo ----
    struct TurboRun;
    int TurboChain(SVPTurboChain* chain);
    int TurboPrepare(TurboRun& run);
    int TurboTurn(TurboRun& run, int device);
    int TurboInstruction(TurboRun& run, int device, bool& turnEnds);
    int TurboScanWant(TurboRun& run, int device, uint16_t opcode, SVPFileStructure* node);
    int TurboEnterBody(TurboRun& run, int device, SVPFileStructure* body, int iteration);
    int TurboLeaveBody(TurboRun& run, int device);
    int TurboStartFunction(TurboRun& run, int device);
    int TurboNextFunctions(TurboRun& run);
    int TurboJointAction(TurboRun& run);
    int TurboMergedAction(TurboRun& run, int kind);
    int TurboScan(TurboRun& run, int kind);
    int TurboDmaskScan(RowDataStream& tdi, RowDataStream& dmask, long long behind);
    void TurboAdvance(TurboRun& run, int device);
    int TurboFail(TurboRun& run, int device, int code, const std::string& text);
    int TurboOutOfStep(TurboRun& run, const std::string& why);
    void TurboSwap(SVPTurboDevice* device);
    void PointEvaluatorAtOwnTables();

    // ---- Declarations, data streams, assignments ----
    int ProcessTokenDeclaration(SVPFileStructure* node, SvpLexTree* table, FileTokenList* files);
    int ProcessDataStreamDecl(SvpData* target, const char* text);
    int ProcessAssignment(const char* text);
    int AssignToken(SVPTokens* token, bool indexed, int index, std::string_view right);
    int AssignRow(SVFDataField* field, bool indexed, int index, std::string_view right);
    int AssignRowPointer(std::string_view left, std::string_view right);
    int DeclareToken(const std::string& text, int position, SvpLexTree* table);
    int DeclareFileToken(const std::string& text, FileTokenList* files);
    SvpData* DataStreamTarget(SVPFileStructure* node);
    // What every data stream of the run holds: the processor's sets and,
    // in a turbo run, every device's.
    long long HeldStreamBytes() const;
    static void AddToTokenTree(SvpLexTree* table, SVPTokens* token);
    static void RemoveTokenTree(SvpLexTree* table, RBTreeNode* start);
    static SVPTokens* GetTokenFromTree(SvpLexTree* table, const char* name);
    static FileToken* GetFileToken(FileTokenList* files, const char* name);
    FileToken* FindFileToken(const char* name);
    SVPTokens* SearchToken(const char* name) const;
    SVFDataField* SearchDataField(std::string& name);
    static bool IsTokenDeclaration(const char* word);
    bool IsToken(const char* word);

    // ---- Auxiliary instructions ----
    int ProcessPrint(const char* text);
    int ProcessComment(const char* text);
    int ProcessLVDS(const char* text);
    // The pairs of an LVDS instruction into lvdsPairs: 0 or -43.
    int ParseLvdsPairs(const char* text);
    int ProcessRunTest(std::string_view operand);
    int ProcessLoopDelay(uint16_t opcode, std::string_view operand);
    // The state, clocks and delay of a wait; with SVF of revision C the delay
    // is added to the clocks.
    int ReadDelayOperand(std::string_view operand, bool wholeWord, eStates& state, int& clocks, float& delay);
    // With SVF of revision C a wait in clocks also says how long it lasts.
    void WriteWaitComment(int clocks);
    int ProcessSetPin(std::string_view operand);
    int OpenFile(std::string_view operand);
    int ParseOpen(std::string_view operand, FileToken*& token, std::string& format);
    int OpenTextFile(FileToken& token);
    int OpenFuseDataFile(FileToken& token);
    int CloseFile(std::string_view operand);
    int WriteFile(std::string_view operand);
    int WriteTextFile(FileToken& token, std::string_view args);
    int WriteFuseDataFile(FileToken& token, std::string_view args);
    int ProcessOverProgram(const char* text);
    int ProcessUnderProgram(const char* text);
    int ReadCheckFields(const char* text, const char* keyword, std::size_t count, std::vector<std::string>& bits,
                        bool& none);
    int FinishCheck(const std::vector<std::string>& bits, bool (*wrong)(const std::vector<std::string>&, std::size_t),
                    const char* before, const char* after, const char* lengths);

    // ---- Scans ----
    int ProcessShiftInstruction(uint16_t opcode, SVPFileStructure* node);
    int ShiftAndCapture(uint16_t opcode, SVPFileStructure* node, int len);
    void SteerTdi(const char* tdiText);
    void SteerTdo(const char* tdoText);
    // The STAPL forms; true when the address block was written instead of
    // the scan.
    bool SteerStaplTdi(const char* tdiText, int len);
    // 1 when the address block took the scan's place, 0, or a negative code.
    int SteerStaplTdo(uint16_t opcode, const char* tdoText, int len);
    int CaptureIntoRow(const char* tdoText, const RowDataStream& captured);
    int SecondDmaskScan(int len, const RowDataStream& tdi, const RowDataStream& dmask, const RowDataStream& captured,
                        RowDataStream* mask);
    bool IsAllOneMASKField(const RowDataStream* mask);

    // ---- Comparisons ----
    int ProcessEqualComparison(const char* text);
    int ProcessNotEqualComparison(const char* text);
    int ProcessComparison(const char* text, bool equal);
    int CompareFlag(const std::string& name, std::string_view right, bool& decided);
    int CompareToken(SVPTokens* token, int index, std::string_view right, bool equal);
    int CompareField(std::string& name, int index, std::string_view right, bool equal);

    std::vector<CLVDS> m_lvdsPairs;
    int m_returnCode = 0;
    bool m_spiSupport = false;
    // The reader, the root tables and file tokens are shared with the
    // device they belong to while a turbo run works in its context.
    std::shared_ptr<SvpReader> m_reader;
    bool m_ownAlgorithm = false;
    std::string m_defaultDir;
    std::unique_ptr<ErrorHandler> m_errorHandler;
    svprunner::SharedTokenTree m_globalTokens;
    svprunner::TokenTree m_localTokens;
    std::unique_ptr<SvpData> m_globalData;
    std::unique_ptr<SvpData> m_localData;
    std::unique_ptr<SvpData> m_externalData;
    std::string m_errorInstruction;
    // The execution interface: borrowed, or the link over a borrowed or
    // owned SvpPort.
    svprunner::RunnerPort* m_port = nullptr;
    SvpPort* m_svpPort = nullptr;
    std::unique_ptr<SvpPort> m_ownedPort;
    std::unique_ptr<svprunner::RunnerPort> m_portLink;
    svprunner::CableSettings* m_cable;
    SvpCalc m_calc;
    int m_calcErrorsCopied = 0;
    FileTokenList m_localFileTokens;
    std::shared_ptr<FileTokenList> m_globalFileTokens;
    bool m_revCRunTest = false;
    int m_operationGroupIndex = 0;
    long long m_statementBudget = 0;
    long long m_statements = 0; // run so far by the operation under way
    // The IF condition being evaluated: a failed cable operation there is
    // the condition's answer, not an error.
    bool m_inCondition = false;
    // The label numbers of the STAPL output: they only grow.
    int m_labelCounter = 0;
    // STAPL: the failure labels of the TRY blocks being written, innermost
    // last, and the verifies written in the innermost one.
    std::vector<int> m_staplTryLabels;
    int m_staplTryVerifies = 0;
    // STAPL: what the condition being rendered wrote (an opened test, or its
    // own loop whose false branch jumps to m_staplElseLabel).
    bool m_staplOpened = false;
    int m_staplElseLabel = 0;
    // The variables of the procedure being written, and those of the
    // program's data block, by their names in the algorithm.
    std::map<std::string, StaplVariable> m_staplLocalVariables;
    std::map<std::string, StaplVariable> m_staplDataBlockVariables;
    std::vector<std::string> m_staplGlobalVariables;
    std::vector<std::string> m_staplDataFieldNames;
    std::vector<std::string> m_staplProcedures;
    bool m_staplPrintDebug = false;
    bool m_staplAcaFormat = false;
    int m_staplFunctionIndex = 0;
    int m_staplQuitIndex = 1;
    std::string m_staplChainSuffix;
    std::string m_staplFunctionSuffix = "_0";
    // The bits of the fuse arrays the data block declared.
    long long m_staplFuseArrayBits = 0;
    // The project TurboExecute runs (borrowed).
    SVPTurboProject* m_turboProject = nullptr;
    // 0 after construction and Initialize: the first MASK of every length
    // is passed on.
    int m_lastMaskLength = 0;
};
