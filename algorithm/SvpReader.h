#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "algorithm/Interface.h"
#include "algorithm/SVPFileStructure.h"
#include "algorithm/SvpComposer.h"
#include "base/JtagLengths.h"
#include "fusedata/SvpData.h"
#include "platform/xmlwalker/XmlWalker.h"

class DeviceInfo;
class MDROption;
class SecurityOption;
class SvpComposer;
class jtagShiftBitStream;

// The reader of SVF_Plus algorithm files (root "SVF_Plus", DTD
// "SVF_Plus.dtd"). Reading gives four products: the interface (protocol and
// pins), the instruction tree (parameters as constants and the script), a
// fuse-data set with the file's data rows, and the operation lists. Opened
// in write mode the reader instead writes an algorithm file from a family
// template through SvpComposer.
//
// Use for reading: InitSVPFile(device, file, directory, "READ"), Read(),
// the getters. Use for writing: InitSVPFile(..., "WRITE", ...), then
// Write(template), which replaces the file when all of it is written.
class SvpReader : public XmlWalker {
public:
    // Results (component group 6 of the message catalogue).
    enum : int {
        kErrPlacement = -1,        // an element where the format has no place for it, or empty operations
        kErrInit = -2,             // the file or the composer cannot be set up
        kErrParameter = -7,        // the instruction tree refused a parameter
        kErrDataRow = -8,          // no data field or row can be added, or a row element without content
        kErrHexPrefix = -9,        // a row value that does not begin with "0x"
        kErrInstructionDecl = -10, // "Instruction" without content or with a declaration without "="
        kErrOperationDecl = -11,   // an operation declaration that does not follow its form
        kErrScriptLength = -12,    // one statement of the script reaches 65,535 characters
        kErrScriptStatement = -13, // the instruction tree refused a statement or a clause
        kErrNoTag = -14,           // the walker holds no tag to read
        kErrNoCDATA = -15,         // the walker holds no CDATA section
        kErrMisplacedCDATA = -16,  // a CDATA section outside "Script"
        kErrNoComposer = -17,      // Write without write mode, or a template that cannot be used
        kErrCompose = -18,         // the composer failed to write
        kErrMalformedValue = -19,  // a number or hexadecimal value that does not read
        kErrScriptStructure = -20, // unbalanced braces, or a statement left without ";"
        kErrSkip = -29,            // the walker asks to skip an item that is no element
        kErrUnknownElement = -38,  // an element name the format does not know (it is skipped)
    };
    static constexpr unsigned kErrorGroup = 6;
    // The longest statement of a script, in characters.
    static constexpr std::size_t kMaxStatementLength = 65534;
    // The longest statement of a script the system composed itself: its
    // header and trailer statements hold the bypass bits of a whole chain,
    // one character a bit, as many as the longest chain makes.
    static constexpr std::size_t kMaxOwnStatementLength =
        kMaxStatementLength + static_cast<std::size_t>(bkit::kMaxChainDevices) * bkit::kMaxInstructionLength;
    // The deepest nesting of braces in a script.
    static constexpr int kMaxClauseDepth = 256;

    // Element numbers.
    enum : uint32_t {
        kSVF_Plus = 4096, kHeader = 4097, kDevice = 4099, kChain = 4100, kSetup = 4101, kStackSize = 4102,
        kInterface = 4103, kParameter = 4104, kInstruction_Length = 4105, kRow_Width = 4106,
        kAddress_Length = 4107, kID_Length = 4108, kUsercode_Length = 4109, kAddress = 4110,
        kBSCAN_Length = 4111, kBscan = 4112, kPWP = 4113, kPWE = 4114, kPWV = 4115, kInstruction = 4116,
        kData = 4117, kDataField = 4118, kFieldBlock = 4119, kOperation_List = 4120, kArch_Length = 4121,
        kTotalFuse = 4122, kScript = 4123, kArch_Row = 4124, kBscanMask = 4125, kSkipRow = 4126,
        kDebug = 4127, kMDRDelay = 4128, kMDRQorEN = 4129, kKeyLock = 4130, kMDRTRST = 4131,
        kReal_Row_Width = 4132, kTemp_Row_Count = 4133, kTemp_UFM_Count = 4134,
    };

    // One "Operation_List": its label and its operations, each a name and
    // the function entries that carry it out.
    class OperationList {
    public:
        struct Function {
            std::string name;
            std::string type;      // with its brackets, empty when none
            std::string comment;   // from its "!", empty when none
        };
        struct Operation {
            std::string name;
            std::vector<Function> functions;
        };

        std::string label;
        std::vector<Operation> operations;

        // The first operation of that name (exact case); null when none.
        const Operation* Find(const char* name) const;
    };

    SvpReader();
    ~SvpReader() override;

    // Binds the file and directory (where "ErrorList.txt" and
    // "SVF_Plus.dtd" lie). In mode "write" or "WRITE" also makes a new
    // composer for the device with the file as its output. -2 on failure.
    int InitSVPFile(DeviceInfo* device, const char* file, const char* directory, const char* mode);
    // The same with the chain around the device for the composer: header
    // and trailer lengths and bit texts, the protocol ("JTAG" or "ZEV"), the
    // boundary-scan data, I/O state and mask texts, the bypass streams, the
    // text of the dynamic function and the device's MDR and security
    // options. Any pointer may be null.
    int InitSVPFile(DeviceInfo* device, const char* file, const char* directory, const char* mode, int hdrLength,
                    const char* hdrPattern, int hirLength, const char* hirPattern, int tdrLength,
                    const char* tdrPattern, int tirLength, const char* tirPattern, const char* protocol,
                    const char* bscanData, const char* ioState, jtagShiftBitStream* bypassInstruction,
                    jtagShiftBitStream* bypassData, const char* bscanMask, const char* dynamicText,
                    MDROption* mdr, SecurityOption* security);

    // Reads the whole file: 0, or the first negative code (reported in the
    // error handler with the file name). What was read before a failure
    // stays in place.
    int Read();
    // Writes the algorithm file from the template through the composer: 0;
    // -17 without write mode or when the template cannot be used; -18 when
    // writing fails.
    int Write(const char* templateFile);
    // Why the algorithm file of write mode could not be opened or written,
    // in the system's words with the file's name; empty otherwise.
    const std::string& GetWriteError() const { return m_writeError; }
    // What the last Write composed, in its marked form (empty text without
    // a composer or a Write).
    SvpMarkedComposition TakeMarkedComposition();
    // Write mode composes without a file from the next InitSVPFile on; the
    // composed bytes and whether they hold a key come from TakeComposed.
    void ComposeOnly(bool on) { m_composeOnly = on; }
    std::string TakeComposed(bool& holdsKey);
    // Whether the files read next are the system's own compositions, whose
    // statements may reach kMaxOwnStatementLength; off for outside files.
    void SetOwnScript(bool own) { m_statementLimit = own ? kMaxOwnStatementLength : kMaxStatementLength; }

    Interface* GetInterfaceInfo() { return &m_interface; }
    // Borrowed; null when the file had neither "Parameter" nor "Script".
    SVPFileStructure* GetSVPFileStructure() const { return m_tree.get(); }
    // Borrowed; null when the file had neither "Parameter" nor "Data".
    SvpData* GetSVPData() const { return m_data.get(); }

    // The operation lists, by 0-based list index. Names and texts are
    // borrowed; null (or 0) for a list, operation or entry that is not there.
    int GetNumberOfOperations(int list) const;
    const char* GetOperationName(int list, int index) const;
    int GetNumberOfFunctions(int list, const char* operation) const;
    const char* GetOperationFunction(int list, const char* operation, int index) const;
    const char* GetOperationType(int list, const char* operation, int index) const;
    const char* GetOperationComment(int list, const char* operation, int index) const;
    int GetDefaultNumberOfOperations() const { return GetNumberOfOperations(0); }
    const char* GetDefaultOperationName(int index) const { return GetOperationName(0, index); }
    int GetDefaultNumberOfFunctions(const char* operation) const { return GetNumberOfFunctions(0, operation); }
    const char* GetDefaultOperationFunction(const char* operation, int index) const
    {
        return GetOperationFunction(0, operation, index);
    }
    const char* GetDefaultOperationComment(const char* operation, int index) const
    {
        return GetOperationComment(0, operation, index);
    }
    int GetOperationListCount() const { return static_cast<int>(m_operationLists.size()); }
    const char* GetOperationListLabel(int list) const;

    void SetVersion(const char* text) { m_version = text != nullptr ? text : ""; }
    void SetComment(const char* text) { m_comment = text != nullptr ? text : ""; }
    const char* GetVersion() const { return m_version.c_str(); }
    const char* GetComment() const { return m_comment.c_str(); }
    // The "Header" record: its device names and chain flag.
    const std::vector<std::string>& GetHeaderDevices() const { return m_headerDevices; }
    bool GetHeaderChain() const { return m_headerChain; }
    int16_t GetStackSize() const { return m_stackSize; }

protected:
    // Loads group 6 of the catalogue into the walker's error handler.
    int OnInitialize() override;
    // Number the walker's current tag; -38 for a name the format does not know.
    int OnSetStartTag() override;
    int OnSetEndTag() override;

private:
    int InitWalker(const char* file, const char* directory, const char* mode, bool& writeMode);
    int AssignTagEnumValue(XMLNode* node);
    int ReadLevel(uint32_t context);
    int ProcessStartTag(XMLNode* node, uint32_t context);
    int ProcessChildElement(XMLNode* node, uint32_t context);
    int ProcessCDSect(uint32_t context);
    int ProcessParameter(XMLNode* node, uint32_t tag);
    int ProcessDataRow(XMLNode* node);
    int ProcessFieldBlock(XMLNode* node);
    int ProcessInstructionDecl(std::string_view content);
    int ProcessInterfaceDecl(std::string_view content);
    int ProcessOperationListDecl(std::string_view content, OperationList& list);
    int ProcessScriptListDecl(std::string_view script);
    int ParseRowValue(std::string_view value, int width, BByteBuffer* row, const std::string& where);
    int AddDeclaration(const std::string& declaration);
    std::string Content() const;
    const OperationList::Function* GetFunction(int list, const char* operation, int index) const;
    int Report(int code, const std::string& detail);
    void ResetProducts();

    // The "Header" record.
    bool m_headerChain = false;
    std::vector<std::string> m_headerDevices;
    Interface m_interface;
    std::unique_ptr<SVPFileStructure> m_tree;
    std::unique_ptr<SvpData> m_data;
    std::vector<OperationList> m_operationLists;
    std::string m_version;
    std::string m_comment;
    int16_t m_stackSize = 32;
    std::unique_ptr<SvpComposer> m_composer;
    bool m_composeOnly = false;
    std::string m_writeError;
    bool m_reported = false;   // the failure on its way up was recorded already
    std::size_t m_statementLimit = kMaxStatementLength;
};
