#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/ErrorHandler.h"
#include "bsdl/BPackagePinList.h"
#include "bsdl/BScanPinMap.h"
#include "bsdl/BsdlRecords.h"
#include "bsdl/BsdlSource.h"

namespace bsdl {

// Results of Initialize and Read (group 3 of the message catalogue).
constexpr int kCannotOpen = -1;        // no BSDL file open, or it cannot be opened; a bad PORT_GROUPING
constexpr int kNoDirectory = -2;       // the default directory does not exist
constexpr int kNotBsdl = -5;           // no entity first, or a statement the reader does not know
constexpr int kNoPinMap = -7;          // the pin map cannot be made (too many ports, no memory)
constexpr int kBadValue = -8;          // a zero or bad length, a bad boundary register, an empty name
constexpr int kLengthBeforePorts = -9; // BOUNDARY_LENGTH before any port
constexpr int kPackageFile = -10;      // the file cannot be opened for the package pre-pass
constexpr int kNoPinName = -11;
constexpr int kBallNotInPackage = -13;
constexpr int kNoInstructionLength = -14;
constexpr int kNoInstructionCapture = -15;
constexpr int kBadOpcode = -16;
constexpr int kBadRegisterAccess = -17;

// The message group of the reader in "ErrorList.txt".
constexpr int kMessageGroup = 3;

// No real device comes near these; they keep a wrong file from exhausting memory.
constexpr int kMaxBoundaryLength = 1 << 20;
constexpr int kMaxPorts = 1 << 20;

} // namespace bsdl

// Reads one BSDL (IEEE 1149.1) file into a pin map and into the
// instruction, register-access and differential-pair records. Call
// Initialize, optionally SetBSCANBitArray, then Read, and use the results
// until the parser is deleted. The parser owns the pin map and the records.
class BScanParser {
public:
    BScanParser();
    BScanParser(const BScanParser&) = delete;
    BScanParser& operator=(const BScanParser&) = delete;
    virtual ~BScanParser();

    // Checks the directory (empty: the program's own folder, where
    // "ErrorList.txt" is installed), numbers the package's balls, opens the
    // file and loads the reader's messages: 0, or a negative code.
    int Initialize(const char* fileName, const char* defaultDir);
    void SetBSDLFilename(const char* fileName);
    // 0, or -2 when the directory does not exist; empty keeps an empty text.
    int SetDefaultDir(const char* dir);
    // Starting levels of the cells (one byte per cell: 0, 1, other) and a
    // mask (0 leaves the cell at don't care); without a mask every level counts.
    int SetBSCANBitArray(const unsigned char* levels, int count, const unsigned char* mask);
    // 0 when the entity was read to its end, else a negative code; the error
    // handler then holds the message with the line number.
    int Read();
    void CloseFile();

    BScanPinMap* GetPinMap() { return m_pinMap.get(); }
    ErrorHandler* GetErrorHandler() { return m_errors.get(); }
    const char* GetComponentName() const { return m_componentName.c_str(); }
    // The PHYSICAL_PIN_MAP value in lower case.
    const char* GetPackageType() const { return m_packageType.c_str(); }
    const CInstrRegisterDesc* GetInstructionRegisterDescription() const { return m_instructions.get(); }
    const CRegisterAccessDesc* GetRegisterAccessDescription() const { return m_registers.get(); }
    // The IDCODE_REGISTER patterns as written (comma separated, blanks
    // removed); empty when the file has none.
    const char* GetIdcodeRegister() const { return m_idcodeRegister.c_str(); }
    const std::vector<CDifferentialPair>& GetDifferentialPairList() const { return m_pairs; }
    int GetDifferentialPairCount() const { return static_cast<int>(m_pairs.size()); }
    const CDifferentialPair* GetDifferentialPair(int index) const;
    void ClearDifferentialPairList() { m_pairs.clear(); }
    // The line last read, for messages.
    std::uint64_t GetLineNumber() const { return m_source.LineNumber(); }

protected:
    virtual int Reset();
    int ReadStatements();
    int Dispatch(const bsdl::Statement& statement, const std::string& text);
    int ReadEntity(const bsdl::Statement& statement, bsdl::Statement& rest);
    int ReadGeneric(const std::string& text);
    int ReadPort(const std::string& text);
    int CreatePort(const std::string& declaration);
    int ReadConstant(const bsdl::Statement& statement);
    int ReadAttribute(const bsdl::Statement& statement);
    int ReadBSCANPinMap(const std::string& value);
    int ReadBSCANBoundaryLength(const std::string& value);
    int ReadBSCANBoundaryRegister(const bsdl::Statement& statement, std::size_t valueAt);
    int ReadInstructionLength(const std::string& value);
    int ReadInstructionCapture(const bsdl::Statement& statement, std::size_t valueAt);
    int ReadInstructionOpcode(const std::string& value);
    int ReadRegisterAccess(const std::string& value);
    int ReadPortGroupingAttribute(const std::string& value);
    int ReadPackageDB(const char* fileName);
    int MapPinNametoPinNumber(const char* pin);
    int ProcessException(int number, int group, const char* text);

private:
    struct CellEntry;
    int ParseBoundaryEntries(const std::string& value,
                             const std::vector<std::pair<std::size_t, std::string_view>>& comments,
                             const std::vector<std::pair<std::size_t, std::uint64_t>>& lines, std::size_t maxEntries,
                             std::vector<CellEntry>& entries, std::vector<std::string>& names);
    int FillCells(const std::vector<CellEntry>& entries, const std::vector<std::string>& names);
    eSignal StartingLevel(int cell, eSignal safeValue) const;
    void CompleteDifferentialPairs();
    void DropPair(std::size_t index);
    BPinNode* ElementPort(const std::string& element);
    int EnsurePinMap();
    int VectorPlace(const std::string& portName, int index) const;
    // What a cell entry or a pin map may name: a declared port, an element
    // of a vector inside its range. Empty when it may; else the fault.
    std::string PortReferenceFault(std::string_view name, bool indexed, long index) const;
    int CheckCellEntries(const std::vector<CellEntry>& entries);
    // The checks that need the whole entity, run at its end.
    int FinishEntity(const std::string& endText);
    int RefuseTextAfterEnd();
    int Refuse(int code, std::string problem, std::uint64_t line = 0);
    // The line a failure names.
    std::uint64_t Line() const { return m_problemLine != 0 ? m_problemLine : m_source.LineNumber(); }
    int ReadPackageDB(const char* fileName, bsdl::BsdlSource& source);
    void RecordBalls(const std::string& value);

    bsdl::BsdlSource m_source;
    std::unique_ptr<ErrorHandler> m_errors;
    std::vector<CDifferentialPair> m_pairs;
    std::string m_fileName;
    std::string m_defaultDir;
    std::unique_ptr<BScanPinMap> m_pinMap;
    std::string m_componentName;
    std::unique_ptr<BPackagePinList> m_package; // the numbered balls of a grid-array package
    std::unordered_map<std::string, int> m_ballPlace; // ball (letters and number) to pin number
    std::string m_packageType;
    std::string m_pinMapName; // the PIN_MAP_STRING constant that sets the pins
    std::vector<unsigned char> m_levels;
    std::vector<unsigned char> m_mask;
    std::unique_ptr<CInstrRegisterDesc> m_instructions;
    std::unique_ptr<CRegisterAccessDesc> m_registers;
    // The ports as declared, by upper-case name, and their names in order.
    struct DeclaredPort {
        std::string name;
        bool vector = false;
        bool linkage = false;
        long low = 0; // bit_vector: the range's bounds
        long high = 0;
        long Width() const { return vector ? high - low + 1 : 1; }
    };
    std::unordered_map<std::string, DeclaredPort> m_declared;
    std::vector<std::string> m_declaredOrder;
    std::unordered_set<std::string> m_mappedPorts; // upper-case names the pin map gave pins
    bool m_pinMapRead = false;
    bool m_registerRead = false;
    bool m_instructionLengthRead = false;
    std::uint64_t m_opcodeLine = 0; // where INSTRUCTION_OPCODE was read, 0 for nowhere
    // A BOUNDARY_REGISTER met before any BOUNDARY_LENGTH: where, so that the
    // refusal can say which of the two is wrong once the rest is known.
    std::uint64_t m_registerWithoutLength = 0;
    std::string m_problem; // what the failing statement got wrong, for the message
    std::uint64_t m_problemLine = 0; // the line it names, when not the line last read
    std::string m_idcodeRegister;
};
