#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/BCString.h"
#include "base/BVariable.h"
#include "bitstream/scripts/XFPBuffer.h"
#include "bitstream/scripts/XFPScriptNode.h"
#include "platform/xmlwalker/XmlWalker.h"

class BLog;
class CSectorCommand;
class DeviceInfo;
class DeviceList;
class SvpData;
class XcfProject;
class XFPBitstreamModel;

namespace xfp {
class EmbeddedModel;
class HexRecordWriter;
} // namespace xfp

// The scope of the addressing formats of the PROM hex writers.
class HexFileParameters {
public:
    enum t_IntelAddressingFormat : int {
        eIntelExtendedSegment = 2,   // record type 02
        eIntelExtendedLinear = 3,    // record type 04 (every value but 2)
    };
    enum t_MotorolaAddressingFormat : int {
        eMotorolaS1 = 1,   // 2 address bytes, S9 end record
        eMotorolaS2 = 2,   // 3 address bytes, S8 end record
        eMotorolaS3 = 3,   // 4 address bytes, S7 end record
    };

    BCString m_text;
    int m_first = 0;
    int m_second = 0;
    int m_third = 0;
};

// The configuration-script handler: reads REDO_Dare scripts into symbol
// tables and statement trees, runs their operations into a byte image, and
// writes PROM hex files and embedded bitstreams. Every failure is reported
// once through WriteError and returned as a negative code. All run state
// (condition flag, CRC registers, compression mode) belongs to the object,
// so codecs do not disturb one another.
class XfpCodec : public XmlWalker {
public:
    enum t_enumParameterSet : int {
        eNoParameterType = 0, eBYTE = 1, eWORD = 2, eDWORD = 3, eDWORDLONG = 4, eDATASTREAM = 5, eINT32 = 6,
        eFLOAT = 7,
    };
    enum t_enumInstructionSet : int {
        eNoInstruction = 0, eCall = 1, eCommand = 2, eRepeat = 3, eIf = 4, eFlip = 5, eElse = 6, eElseIf = 7,
        eWhile = 8, eAssignment = 9, eCpuSetPin = 10, eCpuSendRegister = 11, eCpuBitstreamData = 12,
        eCpuCheckPin = 13, eEmbeddedBitstreamFrame = 14, eAddEmbeddedBitstreamFrame = 15, eCpuReadRegister = 16,
        eSkipEmbeddedBitstreamFrame = 17, eAddEmbeddedBitstreamHighSpeedClk = 18, eCpuSerialBitstreamData = 19,
        eAddSerialBitstreamFrame = 20,
    };
    enum t_enumRegisterSet : int { eNoRegister = 0, eCrc16 = 1 };
    enum t_enumLogicalFunctionSet : int { eCheckBit = 0, eDataExists = 1, eNoLogicalFunction = 2 };

    // Element codes of the script files.
    enum : uint32_t {
        kTagREDO_Dare = 0x2000, kTagHeader = 0x2001, kTagDevice = 0x2003, kTagChain = 0x2004,
        kTagParameter = 0x2005, kTagData = 0x2006, kTagRow = 0x2007, kTagOperation = 0x2008, kTagScript = 0x2009,
    };

    // Result codes (messages in WriteError).
    enum : int {
        kErrFormat = -1,               // invalid script file; an output file that cannot be written
        kErrFile = -1,
        kErrReaderInit = -2,
        kErrDatastream = -8,           // a data buffer that cannot be created
        kErrDatastreamFormat = -9,
        kErrParameterDecl = -10,
        kErrReaderInstruction = -13,
        kErrStartTag = -14,
        kErrNoCDSect = -15,
        kErrUnexpectedCDSect = -16,
        kErrNullField = -19,
        kErrSkip = -29,
        kErrUnknownElement = -38,
        kErrNumberTooLarge = -960,
        kErrModelBounds = -961,
        kErrMissingComponent = -974,
        kErrMissingFrame = -975,
        kErrMotorolaFormat = -980,     // an S-record addressing format other than 1, 2, 3
        kErrMissingImage = -981,       // an empty image
        kErrIscFile = -983,
        kErrUndefinedOperator = -988,
        kErrDivisionByZero = -989,
        kErrIntegerExpression = -990,
        kErrDataAccess = -991,
        kErrInvalidRegister = -992,
        kErrConversion = -993,
        kErrUndeclared = -994,
        kErrSyntax = -996,
        kErrInternal = -997,
        kErrUndefinedFunction = -998,
        kErrUndefinedInstruction = -999,
        kErrOperationNotFound = -1000,
    };

    // Limits that keep a script from exhausting the stack or looping forever.
    static constexpr int kMaxNesting = 256;            // blocks, calls and conditions inside one another
    static constexpr long kMaxWhilePasses = 1L << 24;  // passes of one while statement
    // A Row's width is the size of the zero-filled row made before its digits
    // are read: no frame row of a device comes near these, and a few bytes of
    // script could otherwise ask for gigabytes.
    static constexpr long kMaxRowBytes = 1L << 20;        // one row
    static constexpr long kMaxScriptRowBytes = 64L << 20;  // every row the codec holds

    using DataTable = std::map<std::string, std::unique_ptr<XFPBuffer>>;
    using FunctionTable = std::map<std::string, std::unique_ptr<XFPScriptNode>>;
    using DisplayFunction = void (*)(const char*);

    XfpCodec();
    XfpCodec(const XfpCodec&) = delete;
    XfpCodec& operator=(const XfpCodec&) = delete;
    ~XfpCodec() override;

    // Messages: logs the catalogue text of the code (with the text at fault
    // when given) and returns the code unchanged.
    int WriteError(int code, const char* text);

    // ------------------------------------------------------------ script files
    // Opens the message file (appending) and binds the script file; -1 when
    // the message file cannot be opened, -2 when the script cannot be read.
    int InitXFPFile(const char* file, const char* directory, const char* logFile);
    // Reads the whole script; 0 or a negative code.
    int Read();
    // Statements one operation of the script may run (0: no limit); past it
    // the operation ends with kErrInternal, as a while statement past its
    // passes does. Keeps the run of a script nobody checked bounded.
    void SetStatementBudget(long statements) { m_statementBudget = statements; }
    // Frees every function, parameter, operation, data buffer and directive.
    void ClearAllMemory();

    XFPParameterTable* GetParameters() { return &m_parameters; }
    DataTable* GetData() { return &m_data; }
    DataTable* GetOperation() { return &m_operations; }
    FunctionTable* GetFunction() { return &m_functions; }
    const BCString& GetDeviceName() const { return m_deviceName; }
    const std::vector<unsigned char>& GetDataImage() const { return m_dataImage; }

    // ------------------------------------------------------------ device parameters and data
    // The device-parameter tables hold the caller's variables (borrowed).
    bool AddDeviceParameter(BVariable* variable);
    bool AddConstDeviceParameter(const BVariable* variable);
    BVariable* GetDeviceParameter(const BCString& name);
    const BVariable* GetConstDeviceParameter(const BCString& name) const;
    // The eight "__..._" parameters of the device record; a second call
    // replaces the values of the first.
    void AddDeviceInfoParameter(const DeviceInfo& device);
    int SetTDODataVec(const std::vector<unsigned char>& data);
    int SetISCData(const SvpData& data);
    int LoadISCFile(const BCString& fileName);
    // The transmission CRC of the data image, in the register's reflected form.
    unsigned short GetCRC() const { return m_transmissionCrc; }

    // Bytes of a data literal ('h' hex digits or 'b' binary digits); always 0.
    static int ConvertData(BCString& out, const char* literal);

    // ------------------------------------------------------------ embedded bitstreams
    void SetXCF(XcfProject& project) { m_pProject = &project; }
    void SetDeviceList(DeviceList& database) { m_pDeviceList = &database; }
    void SetDisplayFunction(DisplayFunction callback) { m_displayFunction = callback; }
    bool IsEmbeddedBitstreamSupported() const;

    // The generator over a view of the bitstream models (borrowed for the
    // call). Runs the script operation "Write_Configuration_Embedded_Bitstream"
    // and writes the stream as "Binary", "C-Code", "Intel Hex" or
    // "Text (Debug Only)"; 0 or more on success. It changes the models behind
    // the views (the encrypted preamble, the read-increment frame), so the
    // entry over the bitstream model hands it copies of the caller's models.
    int GenerateEmbeddedBitstream(xfp::EmbeddedModel& model, const char* fileName, bool comments, const char* format,
                                  const char* createdBy, bool keepBitOrder, const char* deviceName,
                                  const std::vector<bool>& pinLevels, bool flash, bool xflash, int operation,
                                  xfp::EmbeddedModel* verifyModel, xfp::EmbeddedModel* maskModel,
                                  const char* version, bool compress);
    // The generator over bitstream models (borrowed): it works on copies of
    // them, so the caller's models stay as they were.
    int GenerateEmbeddedBitstream(XFPBitstreamModel& model, const char* fileName, bool comments, const char* format,
                                  const char* createdBy, bool keepBitOrder, const char* deviceName,
                                  const std::vector<bool>& pinLevels, bool flash, bool xflash, int operation,
                                  XFPBitstreamModel* verifyModel, XFPBitstreamModel* maskModel, const char* version,
                                  bool compress);

    // ------------------------------------------------------------ hex writers
    // Byte-image forms: the header text (with its date line) when given, then
    // the bytes, from address 0, with the end record. The Intel form returns
    // the number of additional files (0 here).
    int GenerateIntelHex(const BCString& fileName, int recordLength, HexFileParameters::t_IntelAddressingFormat format,
                         const std::vector<unsigned char>& bytes, BLog* log, const char* header);
    int GenerateIntelHex(const BCString& fileName, int recordLength, HexFileParameters::t_IntelAddressingFormat format,
                         const std::vector<char>& bytes, BLog* log, const char* header);
    int GenerateMotorolaHex(const BCString& fileName, int recordLength,
                            HexFileParameters::t_MotorolaAddressingFormat format,
                            const std::vector<unsigned char>& bytes, BLog* log, const char* header);
    int GenerateMotorolaHex(const BCString& fileName, int recordLength,
                            HexFileParameters::t_MotorolaAddressingFormat format, const std::vector<char>& bytes,
                            BLog* log, const char* header);
    int GenerateExtendedTektronixHex(const char* fileName, int recordLength, const std::vector<unsigned char>& bytes,
                                     BLog* log, const char* header);
    int GenerateExtendedTektronixHex(const char* fileName, int recordLength, const std::vector<char>& bytes,
                                     BLog* log, const char* header);

    // Split forms: a new file at every multiple of splitSize x 1024 bytes
    // (0: one file), named with "_1", "_2" ... before the name's last '.';
    // every name written is appended to names when given.
    int GenerateSplitIntelHex(const BCString& fileName, int recordLength,
                              HexFileParameters::t_IntelAddressingFormat format,
                              const std::vector<unsigned char>& bytes, int splitSize, BLog* log,
                              std::vector<std::string>* names);
    int GenerateSplitIntelHex(const BCString& fileName, int recordLength,
                              HexFileParameters::t_IntelAddressingFormat format, const std::vector<char>& bytes,
                              int splitSize, BLog* log, std::vector<std::string>* names);
    int GenerateSplitMotorolaHex(const BCString& fileName, int recordLength,
                                 HexFileParameters::t_MotorolaAddressingFormat format,
                                 const std::vector<unsigned char>& bytes, int splitSize, BLog* log,
                                 std::vector<std::string>* names);
    int GenerateSplitMotorolaHex(const BCString& fileName, int recordLength,
                                 HexFileParameters::t_MotorolaAddressingFormat format,
                                 const std::vector<char>& bytes, int splitSize, BLog* log,
                                 std::vector<std::string>* names);
    int GenerateSplitExtendedTektronixHex(const char* fileName, int recordLength,
                                          const std::vector<unsigned char>& bytes, int splitSize, BLog* log,
                                          std::vector<std::string>* names);
    int GenerateSplitExtendedTektronixHex(const char* fileName, int recordLength, const std::vector<char>& bytes,
                                          int splitSize, BLog* log, std::vector<std::string>* names);

    // Data-image forms: the codec's data image as it stands, after padCount
    // bytes of 0xFF; the header text is not used.
    int GenerateIntelHex(const BCString& fileName, int recordLength, HexFileParameters::t_IntelAddressingFormat format,
                         int padCount, const char* header);
    int GenerateMotorolaHex(const BCString& fileName, int recordLength,
                            HexFileParameters::t_MotorolaAddressingFormat format, int padCount, const char* header);

    // Sector-command forms: one image per command, in list order, at the
    // command's address (the last one OR-ed with the low 16 bits of its
    // JUMP page address when it is a JUMP): a JUMP block, a multiboot image
    // (header text or 256 bytes of 0xFF in front), or a bitstream file whose
    // header comment becomes the header text on the leading bitstream (the
    // first command, or the second after a leading JUMP) and 0xFF bytes
    // elsewhere. keepBitOrder false reverses the bits of every byte, header
    // text included. The file is written whole or not at all; 0 or -1.
    int GenerateIntelHex(const char* fileName, int recordLength, HexFileParameters::t_IntelAddressingFormat format,
                         const std::vector<CSectorCommand>& commands, BLog* log, bool keepBitOrder,
                         const char* header);
    int GenerateMotorolaHex(const char* fileName, int recordLength,
                            HexFileParameters::t_MotorolaAddressingFormat format,
                            const std::vector<CSectorCommand>& commands, BLog* log, bool keepBitOrder,
                            const char* header);
    int GenerateExtendedTektronixHex(const char* fileName, int recordLength,
                                     const std::vector<CSectorCommand>& commands, BLog* log, bool keepBitOrder,
                                     const char* header);

    // Bitstream files whose own header comment goes into a PROM image
    // unchanged (devices the database does not describe).
    void SetUnknownDeviceVector(std::vector<std::string> names) { m_unknownDevices = std::move(names); }
    const std::vector<std::string>& GetUnknownDeviceVector() const { return m_unknownDevices; }
    // The name messages give a hex image written to a staging file in place
    // of the file it will become; empty: the file's own name.
    void SetShownName(std::string name) { m_shownName = std::move(name); }

    // Replaces the image by the header text followed by its date line
    // ("\nDate: %a %x %X \n", local time, "C" locale), padded with 0xFF to
    // the image's former length when the text is shorter.
    static void AddPRWHeader(const char* header, std::vector<char>* image);
    static void AddPRWHeader(const char* header, std::vector<unsigned char>* image);

    // Static helpers of the hex writers, appending to a text.
    static void Write8BitHex(std::string& out, unsigned value);
    static void Write32BitHex(std::string& out, unsigned long value);

protected:
    int OnInitialize() override;
    int OnSetStartTag() override;
    int OnSetEndTag() override;

private:
    friend struct XfpCodecPeer;   // the tests' view of the private steps

    // ------------------------------------------------------------ reader
    int AssignTagEnumValue(XMLNode* node);
    int ReadXFPFile(int parent);
    int ProcessStartTag(int parent);
    int ProcessEndTag(int parent) { return parent; }
    int ProcessCDSect(int parent);
    int ProcessRows(const char* widthText, const std::string& content);
    int ProcessParameterDecl(const std::string& text);
    bool AddNewParameter(XFPParameterTable& table, const std::string& type, const std::string& name,
                         const std::string& value);
    int ProcessOperationListDecl(XFPBuffer& buffer, const std::string& text);
    int ProcessScriptListDecl(XFPScriptNode* node, const std::string& text, std::size_t& pos, int depth);
    int ProcessLocalDeclaration(XFPScriptNode& node, const std::string& statement);

    // ------------------------------------------------------------ symbol tables
    static bool InsertParameter(XFPParameterTable& table, std::unique_ptr<BVariable> variable);
    bool InsertData(const std::string& name, std::unique_ptr<XFPBuffer> buffer);
    bool InsertOperation(const std::string& name, std::unique_ptr<XFPBuffer> buffer);
    bool InsertFunction(std::unique_ptr<XFPScriptNode> node);
    bool InsertLogicalData(const std::string& name, bool value);
    void ClearLogicalData() { m_logicalData.clear(); }
    static BVariable* GetParameter(const XFPParameterTable& table, const std::string& name);
    XFPBuffer* GetDataBuffer(const std::string& name) const;
    const bool* GetLogicalData(const std::string& name) const;
    XFPBuffer* GetLastData() const { return m_pLastData; }
    int GetParameterType(const std::string& keyword) const;
    int GetInstruction(const std::string& keyword) const;
    int GetRegister(const std::string& name) const;
    int GetLogicalFunction(const std::string& name) const;
    unsigned char GetEmbeddedBitstreamPinOpcode(const std::string& name) const;
    unsigned char GetEmbeddedBitstreamPinValueOpcode(const std::string& name) const;
    bool IsParameterDeclaration(const std::string& text) const;

    // ------------------------------------------------------------ interpreter
    int ExecuteOperation(const BCString& name);
    int ExecuteStatement(XFPScriptNode* node, const std::string& text, bool* truth);
    int ExecuteKind(int kind, XFPScriptNode* node, const std::string& keyword, std::string args);
    int RunBlock(XFPScriptNode& node);
    int ExecuteCall(const std::string& args);
    int ExecuteCommand(const std::string& keyword, const std::string& args);
    int ExecuteRepeat(XFPScriptNode* node, const std::string& keyword, const std::string& args);
    int ExecuteIf(XFPScriptNode* node, const std::string& keyword, const std::string& args);
    int ExecuteElseIf(XFPScriptNode* node, const std::string& keyword, const std::string& args);
    int ExecuteWhile(XFPScriptNode* node, const std::string& keyword, const std::string& args);
    int EvaluateWhileCondition(const std::string& condition, bool& truth);
    int ExecuteAssignment(const std::string& name, const std::string& args);
    int GetOutputData(std::string& out, const std::string& operand);
    int FlipRow(const std::string& name);
    int GetTDOData(std::string& out, int n);

    // ------------------------------------------------------------ values
    int GetIntValue(int& value, const std::string& expr);
    int GetTerminalInt(int& value, const std::string& text);
    static int GetImmediateInt(const std::string& text);
    int GetLogicalResult(bool& result, const std::string& expr);
    int CompareDeviceParameter(bool& result, const std::string& op, const std::string& left,
                               const std::string& right);
    int ComparisonOperand(std::string& out, const std::string& operand);
    int GetLogicalCall(bool& result, const std::string& text);
    int CheckBit(bool& result, const std::string& args);
    int GetDataStream(std::string& out, const std::string& name);
    int GetDataBufferRow(std::string& out, const std::string& ref);
    XFPBuffer* GetDataBufferRow(const std::string& ref) const;
    int GetLocalRegister(std::string& out, const std::string& name) const;
    BVariable* FindVariable(const std::string& name) const;

    // ------------------------------------------------------------ device data
    int WriteDataToImage(int count, const std::string& bytes);
    void CalculateTransmissionCRC(unsigned char byte);
    void PrintData() const;
    static void PrintParameters(const XFPParameterTable& table);

    // ------------------------------------------------------------ embedded bitstreams
    void initializeEmbeddedBitstreamVariables();
    int ExecuteEmbeddedStatement(int kind, const std::string& keyword, const std::string& args);
    int CpuSetPin(const std::string& pin, const std::string& level);
    int CpuCheckPin(const std::vector<std::string>& arguments);
    int CpuBitstreamData(bool serial);
    int EmbeddedBitstreamFrame(const std::string& keyword);
    int SkipEmbeddedBitstreamFrame(const std::string& keyword, const std::string& countText);
    int AddEmbeddedBitstreamFrame(const std::vector<std::string>& arguments, bool serial);
    int AddHighSpeedClock(const std::string& name, const std::string& numberText);
    int CpuReadRegister(const std::string& argument);
    void WriteFrameComment(const xfp::EmbeddedModel& model, int frame);
    int SetDirectives(int operation, bool verifyPass, bool flash, bool xflash);
    int AddReadIncrementFrame(xfp::EmbeddedModel& model);
    int WriteEmbeddedImage(const char* format, const char* fileName, const char* createdBy, const char* version,
                           const char* deviceName, bool keepBitOrder, bool compressed);
    std::string EmbeddedHeaderBox(const char* createdBy, const char* version, const char* deviceName,
                                  bool legend) const;

    void WriteEmbeddedBitstreamByte(unsigned char byte) { m_dataImage.push_back(byte); }
    int WriteEmbeddedBitstreamNumber(long value);
    void WriteEmbeddedBitstreamComment(const std::string& text);
    int WriteEmbeddedBitstreamFrame(const std::vector<unsigned char>& bytes);
    int WriteEmbeddedSerialBitstream(const std::vector<unsigned char>& bytes);
    int WriteDataCommand(unsigned char command, const unsigned char* bytes, std::size_t count);
    int convertDataStream(long bitCount, const unsigned char* bytes, signed char mode);
    static void ExtractArguments(std::vector<std::string>& list, const std::string& text);

    struct HexImageJob {
        std::string fileName;
        int padCount = 0;
        int splitSize = 0;
        std::vector<std::string>* names = nullptr;
        unsigned long startAddress = 0;
        bool endRecord = true;
    };

    // Attaches a log for one Generate call and restores the previous one.
    class ScopedLog {
    public:
        ScopedLog(XfpCodec& codec, BLog* log) : m_codec(codec), m_previous(codec.m_pLog) { codec.m_pLog = log; }
        ~ScopedLog() { m_codec.m_pLog = m_previous; }
        ScopedLog(const ScopedLog&) = delete;
        ScopedLog& operator=(const ScopedLog&) = delete;

    private:
        XfpCodec& m_codec;
        BLog* m_previous;
    };

    int GenerateFromBytes(xfp::HexRecordWriter& writer, const std::string& fileName, const unsigned char* bytes,
                          std::size_t count, int splitSize, BLog* log, const char* header,
                          std::vector<std::string>* names);
    // Writes the data image through the record writer; the number of
    // additional files or a negative code.
    int WriteHexImage(xfp::HexRecordWriter& writer, const HexImageJob& job);
    int GenerateMotorolaFromBytes(const BCString& fileName, int recordLength, int format, const unsigned char* bytes,
                                  std::size_t count, int splitSize, BLog* log, const char* header,
                                  std::vector<std::string>* names);
    int GenerateTektronixFromBytes(const char* fileName, int recordLength, const unsigned char* bytes,
                                   std::size_t count, int splitSize, BLog* log, const char* header,
                                   std::vector<std::string>* names);
    // The records of a hex file written to it through a temporary file;
    // false after a message.
    bool WriteHexText(const std::string& fileName, const std::string& text);
    int GenerateFromSectors(xfp::HexRecordWriter& writer, const char* fileName,
                            const std::vector<CSectorCommand>& commands, BLog* log, bool keepBitOrder,
                            const char* header);
    // The image of one sector command into the data image; 0 or -1.
    int SectorCommandToVector(const CSectorCommand& command, const char* header);
    // The command's bitstream adjusted to start its multiboot image (the
    // model's bytes, its header comment first); 0 or -1 after a message.
    int SectorCommandToVectorWithMultiboot(const CSectorCommand& command, std::vector<unsigned char>& image);
    bool IsUnknownDevice(const std::string& fileName) const;
    // A message of the writers to the attached log, else the message file.
    void LogMessage(const std::string& text);

    // Keyword tables.
    std::map<std::string, int> m_typeTable;
    std::map<std::string, int> m_instructionTable;
    std::map<std::string, int> m_registerTable;
    std::map<std::string, int> m_logicalFunctionTable;
    std::map<std::string, unsigned char> m_pinOpcodes;
    std::map<std::string, unsigned char> m_pinValues;

    // Symbol tables.
    XFPParameterTable m_parameters;
    XFPParameterTable m_localParameters;   // copies of the locals of the function entered last
    DataTable m_data;
    DataTable m_operations;
    FunctionTable m_functions;
    std::map<std::string, bool> m_logicalData;
    std::map<std::string, BVariable*> m_deviceParameters;              // borrowed
    std::map<std::string, const BVariable*> m_constDeviceParameters;   // borrowed
    XFPBuffer* m_pLastData = nullptr;
    long m_rowBytes = 0;   // bytes of the rows of m_data made from Row elements
    BCString m_deviceName;

    // Run state.
    std::vector<unsigned char> m_dataImage;
    unsigned short m_transmissionCrc = 0;
    bool m_conditionFlag = false;
    int m_nesting = 0;
    long m_statementBudget = 0;
    long m_statements = 0; // run so far by the operation under way
    int m_quiet = 0;                        // while above 0, WriteError logs nothing
    std::vector<unsigned char> m_tdoData;
    std::size_t m_tdoCursor = 0;

    // Embedded generation.
    xfp::EmbeddedModel* m_pCurrentModel = nullptr;   // borrowed for one generation
    xfp::EmbeddedModel* m_pMaskModel = nullptr;
    int m_currentFrame = 0;
    int m_maskFrame = 0;
    bool m_comments = false;
    signed char m_compressionMode = 1;     // 1 off, 2 on
    XcfProject* m_pProject = nullptr;       // borrowed
    DeviceList* m_pDeviceList = nullptr;    // borrowed
    DisplayFunction m_displayFunction = nullptr;

    BLog* m_pLog = nullptr;               // borrowed, attached by a Generate call
    std::FILE* m_pMessageFile = nullptr;  // opened by InitXFPFile
    std::vector<std::string> m_unknownDevices;
    std::string m_shownName;
};
