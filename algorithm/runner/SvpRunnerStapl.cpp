// The algorithm processor's STAPL program writer: the program's options,
// its ACTION list and data blocks, the procedures made of the operations'
// functions, their exits and the CRC. One program per device; the programs
// of a chain share one file.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "algorithm/SvpAca.h"
#include "algorithm/SvpReader.h"
#include "algorithm/SvpText.h"
#include "algorithm/runner/RunnerText.h"
#include "algorithm/runner/SvpRunner.h"
#include "fusedata/SvpData.h"
#include "fusedata/SvpLexTree.h"

using svprunner::Num;

namespace {

// A null pointer and an empty string both count as absent. The pointer is tested first, so the
// character is read only when there is one.
bool Given(const char* text)
{
    return text != nullptr && *text != '\0';
}

// The compact form's procedure and action of the first operation.
struct CompactNames {
    // Compared whole and with its case, so a name that merely contains one of these gets no entry.
    const char* operation;
    const char* procedure; // null: the DO_PROGRAM procedure
    // The ACTION's name in the compact form. It stands in front of the quoted operation name.
    const char* action;
};
constexpr CompactNames kCompactNames[] = {
    {"FLASH Erase,Program,Verify", "DO_PROGRAM", "PROGRAM"},
    {"FLASH Verify Only", "DO_VERIFY", "VERIFY"},
    {"FLASH Erase Only", "DO_ERASE", "ERASE"},
    {"FLASH Verify ID", "DO_VERIFY", "VERIFY"},
    {"XFLASH Verify Only", "DO_VERIFY", "VERIFY"},
    {"XFLASH Erase Only", "DO_ERASE", "ERASE"},
    {"FLASH Display USERCODE", nullptr, "READ_USERCODE"},
    {"FLASH Display ID", nullptr, "READ_IDCODE"},
};

// Gives a pointer into the constant table, or null for an operation without an entry. Callers then
// take the action name PROGRAM and the DO_PROGRAM procedures.
const CompactNames* CompactEntry(const std::string& operation)
{
    for (const CompactNames& entry : kCompactNames)
        if (operation == entry.operation)
            return &entry;
    return nullptr;
}

// The data fields besides the fuse and usercode arrays that a program
// declares when the device's data has them.
constexpr const char* kDataBlockFields[] = {
    "ID",
    "ArchArray_TDI",
    "QelIOArray_TDI",
    "Usercode_MASK",
    "EFuseArray_TDI",
    "EFuseArray_TDO",
    "EFuseArray_MASK",
    "Control_Register_0_TDI",
    "Control_Register_1_TDI",
    "Control_Register_0_TDO",
    "Control_Register_1_TDO",
    "SEDArray_TDI",
    "SEDArray_TDO",
};

// The variables every program declares, with their declarations.
struct FixedVariable {
    const char* name;
    // Holds all that follows the suffix, with the semicolon and the line end. An array therefore
    // starts with its bracket: DIR of program 0 becomes "BOOLEAN DIR_0[1] = #1;".
    const char* declaration; // the text after the name and its suffix
    const char* type;
};
constexpr FixedVariable kFixed[] = {
    {"STATUS_FLAG", " = 0;\n", "INTEGER"},
    {"REPEAT_INDEX", ";\n", "INTEGER"},
    {"FUSEARRAY_TDI_INDEX", ";\n", "INTEGER"},
    {"FUSEARRAY_TDO_INDEX", ";\n", "INTEGER"},
    {"RESULT", " = 0;\n", "BOOLEAN"},
    {"LOOP_RESULT", " = 0;\n", "BOOLEAN"},
    {"LOOP_MAX", ";\n", "INTEGER"},
    {"LOOP_INDEX", ";\n", "INTEGER"},
    {"LOOP_COUNT", ";\n", "INTEGER"},
    {"DIR", "[1] = #1;\n", "BOOLEAN"},
    {"IN", "[1] = #1;\n", "BOOLEAN"},
    {"LOOP_MAIN_RESULT", " = 0;\n", "BOOLEAN"},
    {"LOOP_MAIN_MAX", ";\n", "INTEGER"},
    {"LOOP_MAIN_INDEX", ";\n", "INTEGER"},
    {"LOOP_MAIN_COUNT", ";\n", "INTEGER"},
    {"TRY_RESULT", " = 0;\n", "BOOLEAN"},
    {"TRY_INDEX", ";\n", "INTEGER"},
};

// An ACTION's short name: the first character and the one after each "_"
// once every "," and blank is a "_" ("Erase,Program,Verify" gives EPV).
std::string ShortName(const std::string& operation)
{
    std::string out;
    // Starts as true so that the very first character is taken. Several separators in a row leave
    // it true and add nothing, so "Erase, Verify" gives EV.
    bool next = true;
    for (const char c : operation) {
        if (c == ',' || c == ' ') {
            next = true;
            continue;
        }
        if (next)
            out += c;
        next = false;
    }
    return out;
}

// A STAPL string of an operation name.
std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    // A double quote inside the name would end the STAPL string early, so it is written as a
    // single quote.
    for (const char c : text)
        out += c == '"' ? '\'' : c;
    return out + "\"";
}

} // namespace

// ------------------------------------------------------------ options

int SvpRunner::WriteSTAPL(int mode, bool /*ignoredFlag*/, const char* staplFile, const char* headerText)
{
    if (m_port == nullptr)
        return kErrNoPort;
    // The file name has to reach the port before the call below that switches the writing mode.
    // Mode 0 ignores both the name and the header.
    if (mode != 0 && Given(staplFile))
        m_port->SetSTAPLFilename(staplFile);
    const int rc = OutputFileResult(m_port->WriteSTAPL(mode));
    // The header goes out only after the mode was switched without an error. The result of writing
    // it is not part of the value returned.
    if (mode != 0 && rc == 0 && Given(headerText))
        m_port->WriteSTAPLData(headerText);
    return rc;
}

void SvpRunner::setSTAPLWriteACAFormat(bool on)
{
    // Kept here as well as in the port: WriteFuseArray, StaplLiteral and StaplAddressArray read
    // this member to choose between ACA and hexadecimal data. It is stored even when there is no
    // port.
    m_staplAcaFormat = on;
    if (m_port != nullptr)
        m_port->StaplFlags().writeACA = on;
}

// Chooses between the two shapes of a program. The full form has one procedure for each function
// and numbered exit labels; the compact form has one procedure around all functions and exit
// labels with the chain suffix alone. The setting has to stay the same from the declarations to
// the exits, as both ends of a procedure depend on it. Without a port the value is dropped.
void SvpRunner::setIsFullSTAPLFile(bool on)
{
    if (m_port != nullptr)
        m_port->StaplFlags().fullFile = on;
}

// In the compact form this makes the action list and the procedure header pass over the procedure
// names of kCompactNames and use the numbered DO_PROGRAM names, which stay distinct between the
// devices of one file.
void SvpRunner::setisSTAPLChainDevice(bool on)
{
    if (m_port != nullptr)
        m_port->StaplFlags().chainDevice = on;
}

// Counts from 0. Program 0 writes the action list and the STATIC_VARIABLE block for the whole
// file, and the number becomes the suffix of this program's names.
void SvpRunner::setSTAPLChainFileItr(int n)
{
    if (m_port != nullptr)
        m_port->StaplFlags().chainFileItr = n;
}

// The number of programs sharing the file. ProcedureList names that many procedures, and
// WriteStaplExits finds the last program by it.
void SvpRunner::setSTAPLTotNumFile(int n)
{
    if (m_port != nullptr)
        m_port->StaplFlags().totNumFile = n;
}

void SvpRunner::setSTAPLOverRideMask(bool on)
{
    if (m_port != nullptr)
        m_port->StaplFlags().overRideMask = on;
}

void SvpRunner::setSTAPLMaskValue(const char* text)
{
    if (m_port != nullptr)
        m_port->setSTAPLMaskValue(text);
}

int SvpRunner::WriteSTAPLCRC()
{
    return m_port != nullptr ? OutputFileResult(m_port->WriteSTAPLCRC()) : kErrNoPort;
}

// The text goes to the port as it is, with no suffix or line end added.
int SvpRunner::WritetoSTAPL(const char* text)
{
    return m_port != nullptr ? m_port->WriteSTAPLData(text) : kErrNoPort;
}

// -------------------------------------------------------- declarations

void SvpRunner::WriteSTAPLVariableDeclarations(const std::vector<std::string>& operations)
{
    // The first operation is read further down, so an empty list has to leave here.
    if (m_port == nullptr || operations.empty())
        return;
    const svpport::StaplFlags& flags = m_port->StaplFlags();
    // Set anew for each program, before anything is written, because the array writers below take
    // the suffix from this member.
    m_staplChainSuffix = "_" + Num(flags.chainFileItr);
    const std::string& p = m_staplChainSuffix;
    // Blocks without a suffix may stand in the file once, so the first program writes them. The
    // procedures of the later programs name the same STATIC_VARIABLE block in their USES clause.
    if (flags.chainFileItr == 0) {
        WriteSTAPLActionList(operations);
        WriteStapl("\nDATA STATIC_VARIABLE;\nBOOLEAN BRENVOK_LOOP = 0;\nENDDATA;\n\n");
    }
    // Opens the data block that the ENDDATA after the fixed variables closes. Whatever the calls
    // in between write lands inside it, so they may write declarations and no statements.
    WriteStapl("\nDATA VARIABLE_INIT" + p + ";\n\n");
    WriteFuseArrays();
    WriteUsercodeArrays();
    // The list is replaced and not added to, so a second program of a chain does not declare a
    // field twice.
    m_staplDataFieldNames.assign(std::begin(kDataBlockFields), std::end(kDataBlockFields));
    for (const std::string& name : m_staplDataFieldNames)
        WriteDataBlockField(name);

    std::string fixed = "\n";
    for (const FixedVariable& v : kFixed) {
        fixed += std::string(v.type) + " " + v.name + p + v.declaration;
        // Registered without the suffix. searchSTAPLGlobalVariableList compares plain names, and
        // its callers add the chain suffix themselves.
        m_staplGlobalVariables.push_back(v.name);
    }
    WriteStapl(fixed + "ENDDATA;\n\n");

    // In the full form WriteStaplFunction opens a procedure for each function. The compact form
    // opens its single procedure here, and WriteStaplExits closes it.
    if (flags.fullFile)
        return;
    const CompactNames* entry = CompactEntry(operations.front());
    // This must give the same name as the compact line of WriteSTAPLActionList, or the action
    // would call a procedure that is not there. "FLASH Erase Only" on a single device gives
    // DO_ERASE; as program 1 of a chain it gives DO_PROGRAM_1.
    const std::string procedure = entry != nullptr && entry->procedure != nullptr && !flags.chainDevice
                                      ? std::string(entry->procedure)
                                      : "DO_PROGRAM" + p;
    WriteStapl("PROCEDURE " + procedure + " USES VARIABLE_INIT" + p + ", STATIC_VARIABLE;\n");
}

// Writes the length, the pad and the array itself, and gives back the length in bits with the
// padding counted in. The field must have a first row wider than 0, which the callers check. The
// pad depends on the encoding that was used in the end, so callers take it from padOut and do not
// work it out again.
long long SvpRunner::WriteFuseArray(const char* array, SVFDataField* field, int& padOut)
{
    const std::string& p = m_staplChainSuffix;
    const std::string name = std::string("FUSEARRAY_") + array;
    const int rows = field->GetRowCount();
    // The width of row 1 stands for all rows: the length, the pad and each row's text are based on
    // it.
    const int w = field->GetRowWidth(1);
    BByteBuffer* first = field->GetRow(1);
    field->ResetRowPointer();
    if (m_staplAcaFormat && first != nullptr) {
        // Row 1 in the most significant bits: the rows in order, then the
        // whole image reversed, bit 0 of the last row first.
        std::vector<unsigned char> image;
        for (int r = 1; r <= rows; ++r) {
            const BByteBuffer* row = field->GetRow(r);
            // A row that is not there adds no bytes. The image then comes out shorter than the
            // declared length, and the size test below sends the field to the hexadecimal form.
            for (int i = 0; row != nullptr && i < svprunner::ByteCount(*row); ++i)
                image.push_back(row->ReadData(i));
        }
        field->ResetRowPointer();
        std::reverse(image.begin(), image.end());
        std::string text;
        // Rows of ACA data fill whole bytes: a width of 10 needs a pad of 6, a width of 16 needs
        // none.
        const int pad = (8 - w % 8) % 8;
        const long long total = static_cast<long long>(rows) * (w + pad);
        // The ACA text is used only if the bytes collected are exactly the bits about to be
        // declared and the encoder succeeds. Nothing has been written up to this point, so the
        // code below can still write the same names in hexadecimal.
        if (static_cast<long long>(image.size()) * 8 == total &&
            jam_encode_aca(image.data(), static_cast<long>(image.size()), 2, text)) {
            WriteStapl("INTEGER " + name + "_LENGTH" + p + " = " + Num(total) + ";\n" + "INTEGER " + name + "_PAD" + p +
                       " = " + Num(pad) + ";\n" + "BOOLEAN " + name + p + "[" + Num(total) + "] = @" + text + ";\n\n");
            padOut = pad;
            return total;
        }
    }
    // Rows of hexadecimal data fill whole digits of 4 bits. A width of 10 gets a pad of 2, so 3
    // rows make an array of 3 * 12 = 36 bits.
    const int pad = (4 - w % 4) % 4;
    const long long total = static_cast<long long>(rows) * (w + pad);
    std::string text = "INTEGER " + name + "_LENGTH" + p + " = " + Num(total) + ";\n" + "INTEGER " + name + "_PAD" + p +
                       " = " + Num(pad) + ";\n" + "BOOLEAN " + name + p + "[" + Num(total) + "] = $";
    for (int r = 1; r <= rows; ++r) {
        text += "\n\t\t\t";
        svpport::AppendDataRow(text, w, field->GetRow(r));
    }
    // The rows were walked with GetRow, so the row pointer is put back for the algorithm that runs
    // over the same field later.
    field->ResetRowPointer();
    WriteStapl(text + "; \n\n");
    padOut = pad;
    return total;
}

// Declares the programmed, the expected and the mask array, in that order. The programmed array
// comes first because its length and pad size the expected array when the device has no data for
// that one.
void SvpRunner::WriteFuseArrays()
{
    const std::string& p = m_staplChainSuffix;
    svpport::StaplFlags& flags = m_port->StaplFlags();
    std::string tdiName = "FuseArray_TDI";
    SVFDataField* tdi = m_calc.SearchDataField(tdiName);
    long long total = 0;
    int pad = 0;
    if (tdi != nullptr && tdi->GetRowCount() > 0 && tdi->GetRowWidth(1) > 0) {
        total = WriteFuseArray("TDI", tdi, pad);
        for (const char* n : {"FUSEARRAY_TDI_LENGTH", "FUSEARRAY_TDI_PAD", "FUSEARRAY_TDI"})
            m_staplGlobalVariables.push_back(n);
    } else {
        // The index of a repeat counts on both, also without fuse rows.
        WriteStapl("INTEGER FUSEARRAY_TDI_LENGTH" + p + " = 0;\nINTEGER FUSEARRAY_TDI_PAD" + p + " = 0;\n");
        // The array's own name is left out of the list here, since only its length and pad were
        // declared.
        for (const char* n : {"FUSEARRAY_TDI_LENGTH", "FUSEARRAY_TDI_PAD"})
            m_staplGlobalVariables.push_back(n);
    }
    // StaplRepeat reads this later to see whether there is a programmed array that could be copied
    // into the expected one.
    m_staplFuseArrayBits = total;

    SVFDataField* tdo = m_calc.SearchDataFieldSTAPLimpl("FuseArray_TDO");
    if (tdo != nullptr && tdo->GetRowCount() > 0 && tdo->GetRowWidth(1) > 0) {
        int tdoPad = 0;
        WriteFuseArray("TDO", tdo, tdoPad);
        // Tells StaplRepeat that the expected array has data of its own and must not be
        // overwritten with the programmed rows.
        flags.fuseArrayDecl = true;
        for (const char* n : {"FUSEARRAY_TDO_LENGTH", "FUSEARRAY_TDO_PAD", "FUSEARRAY_TDO"})
            m_staplGlobalVariables.push_back(n);
    } else {
        // Without expected data the array is declared with the size of the programmed one and no
        // contents. StaplRepeat fills it by a copy over the full length, which needs both lengths
        // to be equal.
        std::string text = "INTEGER FUSEARRAY_TDO_LENGTH" + p + " = " + Num(total) + ";\n" +
                           "INTEGER FUSEARRAY_TDO_PAD" + p + " = " + Num(pad) + ";\n";
        // An array of no bits is not declared; the length of 0 above stands alone.
        if (total > 0)
            text += "BOOLEAN FUSEARRAY_TDO" + p + "[" + Num(total) + "];\n";
        WriteStapl(text);
        flags.fuseArrayDecl = false;
        for (const char* n : {"FUSEARRAY_TDO_LENGTH", "FUSEARRAY_TDO_PAD", "FUSEARRAY_TDO"})
            m_staplGlobalVariables.push_back(n);
    }

    SVFDataField* mask = m_calc.SearchDataFieldSTAPLimpl("FuseArray_MASK");
    // The mask needs at least two rows to be written, while the two arrays above are written from
    // one row on.
    if (mask != nullptr && mask->GetRowCount() > 1 && mask->GetRowWidth(1) > 0) {
        int maskPad = 0;
        WriteFuseArray("MASK", mask, maskPad);
        for (const char* n : {"FUSEARRAY_MASK_LENGTH", "FUSEARRAY_MASK_PAD", "FUSEARRAY_MASK"})
            m_staplGlobalVariables.push_back(n);
    }
}

void SvpRunner::WriteUsercodeArrays()
{
    const std::string& p = m_staplChainSuffix;
    svpport::StaplFlags& flags = m_port->StaplFlags();
    long long total = 0;
    // The order matters: the length found for TDI is used for TDO when that side has no data.
    for (const char* side : {"TDI", "TDO"}) {
        const std::string name = std::string("USERCODE_") + side;
        SVFDataField* field = m_calc.SearchDataFieldSTAPLimpl((std::string("Usercode_") + side).c_str());
        const bool found = field != nullptr && field->GetRowCount() > 0 && field->GetRowWidth(1) > 0;
        if (std::strcmp(side, "TDO") == 0)
            flags.userCodeDecl = found;
        if (found) {
            const int w = field->GetRowWidth(1);
            const int rows = field->GetRowCount();
            // The length counts the rows' own bits, with no pad added as in the fuse arrays. One
            // row of 32 bits gives a length of 32.
            const long long bits = static_cast<long long>(rows) * w;
            if (std::strcmp(side, "TDI") == 0)
                total = bits;
            std::string text = "INTEGER " + name + "_LENGTH" + p + " = " + Num(bits) + ";\n" + "BOOLEAN " + name + p +
                               "[" + Num(bits) + "] = $";
            for (int r = 1; r <= rows; ++r)
                svpport::AppendDataRow(text, w, field->GetRow(r));
            field->ResetRowPointer();
            WriteStapl(text + "; \n\n");
            m_staplGlobalVariables.push_back(name + "_LENGTH");
            m_staplGlobalVariables.push_back(name);
        } else if (std::strcmp(side, "TDI") == 0) {
            // The length is declared even without data, so that statements naming it still find a
            // variable.
            WriteStapl("INTEGER " + name + "_LENGTH" + p + " = 0;\n");
            m_staplGlobalVariables.push_back(name + "_LENGTH");
        } else {
            // The read side gets the length of the written one. With a 32-bit TDI usercode and no
            // TDO data, program 0 declares USERCODE_TDO_LENGTH_0 = 32 and an array of 32 bits
            // without contents.
            std::string text = "INTEGER " + name + "_LENGTH" + p + " = " + Num(total) + ";\n";
            if (total > 0) {
                text += "BOOLEAN " + name + p + "[" + Num(total) + "];\n";
                m_staplGlobalVariables.push_back(name);
            }
            WriteStapl(text);
            m_staplGlobalVariables.push_back(name + "_LENGTH");
        }
    }
}

// A field without rows or width gets a length of 0 and is not entered in
// m_staplDataBlockVariables. FindStaplVariable then does not report it as a data block field, and
// a field comparison writes no loop over an array that was not declared.
void SvpRunner::WriteDataBlockField(const std::string& name)
{
    const std::string& p = m_staplChainSuffix;
    SVFDataField* field = m_calc.SearchDataFieldSTAPLimpl(name.c_str());
    const int w = field != nullptr && field->GetRowCount() > 0 ? field->GetRowWidth(1) : 0;
    // Widened before the multiplication, so that many rows of a wide field do not overflow an int.
    const long long bits = field != nullptr ? static_cast<long long>(field->GetRowCount()) * w : 0;
    if (bits <= 0) {
        WriteStapl("INTEGER " + name + "_LENGTH" + p + " = 0; \n");
        return;
    }
    std::string text = "INTEGER " + name + "_LENGTH" + p + " = " + Num(bits) + ";\n" + "BOOLEAN " + name + p + "[" +
                       Num(bits) + "] = $";
    for (int r = 1; r <= field->GetRowCount(); ++r)
        svpport::AppendDataRow(text, w, field->GetRow(r));
    field->ResetRowPointer();
    WriteStapl(text + "; \n");
    // The procedures name the field by the block's suffix.
    StaplVariable& v = m_staplDataBlockVariables[name];
    v.kind = StaplVariable::DataBlock;
    v.suffix = p;
    v.length = static_cast<int>(bits);
    // The block declares no loop counter for the field. EnsureItr writes one into the procedure
    // that first needs it.
    v.hasItr = false;
}

std::string SvpRunner::ProcedureList() const
{
    // The first procedure is listed whatever the count is. A count of 3 gives "DO_PROGRAM_0,
    // DO_PROGRAM_1, DO_PROGRAM_2", the order in which the action runs the devices.
    std::string list = "DO_PROGRAM_0";
    for (int k = 1; k < m_port->StaplFlags().totNumFile; ++k)
        list += ", DO_PROGRAM_" + Num(k);
    return list;
}

// The compact form writes one ACTION, for the first operation. The full form writes one for each
// operation, listing the operation's functions by name as WriteStaplFunction names its procedures.
void SvpRunner::WriteSTAPLActionList(const std::vector<std::string>& operations)
{
    if (m_port == nullptr || operations.empty())
        return;
    const svpport::StaplFlags& flags = m_port->StaplFlags();
    // For "FLASH Verify Only" on a single device the line reads: ACTION VERIFY "FLASH Verify Only"
    // = DO_VERIFY; and in a chain the numbered procedures stand after the equals sign.
    if (!flags.fullFile) {
        const std::string& op = operations.front();
        const CompactNames* entry = CompactEntry(op);
        std::string line;
        if (entry != nullptr)
            line =
                "ACTION " + std::string(entry->action) + " " + Quoted(op) + " = " +
                (entry->procedure != nullptr && !flags.chainDevice ? std::string(entry->procedure) : ProcedureList());
        else if (op.empty())
            line = "ACTION PROGRAM  = " + ProcedureList();
        else
            line = "ACTION PROGRAM " + Quoted(op) + " = " + ProcedureList();
        WriteStapl(line + ";\n");
        return;
    }
    const int group = m_operationGroupIndex;
    for (const std::string& op : operations) {
        std::string line = "ACTION " + ShortName(op) + " " + Quoted(op) + " = ";
        bool found = false;
        // The search ends at the first exact match. Without a reader the loop does not run, and
        // the operation counts as not found.
        for (int i = 0; m_reader && i < m_reader->GetNumberOfOperations(group) && !found; ++i) {
            const char* name = m_reader->GetOperationName(group, i);
            found = op == (name != nullptr ? name : "");
        }
        if (!found) {
            // The operation asked for, as the live run names it: the list's
            // last name would point at an operation that is there.
            ProcessException(kErrNoOperation, kErrorGroup, op.c_str());
        } else {
            const int functions = m_reader->GetNumberOfFunctions(group, op.c_str());
            for (int f = 0; f < functions; ++f) {
                const char* function = m_reader->GetOperationFunction(group, op.c_str(), f);
                line += std::string(function != nullptr ? function : "") + ", ";
                // Breaks the line after the sixth function (f = 5) and then after every fifth one,
                // to keep long lists readable.
                if (f % 5 == 0 && f > 0)
                    line += "\n\t\t\t\t\t";
            }
        }
        // Every function name above ends in a comma, so this last procedure completes the list.
        // WriteStaplExits writes its body in the full form.
        WriteStapl(line + "DO_EXIT_QOR;\n");
    }
}

// -------------------------------------------------------- procedures

int SvpRunner::ExecuteSTAPL(unsigned char*, int, unsigned char*, int, const std::vector<std::string>& operations,
                            const char*)
{
    // The reader, the port and the first operation are used below without further tests, so these
    // three checks have to come first.
    if (!m_reader) {
        ProcessException(kNotLoaded, kErrorGroup, m_errorInstruction.c_str());
        return kNotLoaded;
    }
    if (m_port == nullptr) {
        ProcessException(kErrNoPort, kErrorGroup, "");
        return kErrNoPort;
    }
    if (operations.empty()) {
        ProcessException(kErrNoOperation, kErrorGroup, "");
        return kErrNoOperation;
    }
    // WriteStaplFunction looks its functions up in m_globalTokens, so the tokens are rebuilt
    // before the first of them is written.
    if (const int rc = RebuildGlobalTokens(); rc < 0)
        return rc;
    svpport::StaplFlags& flags = m_port->StaplFlags();
    // Normally the declarations have set the suffix. It is made up here if they were not written
    // for this program.
    if (m_staplChainSuffix.empty())
        m_staplChainSuffix = "_" + Num(flags.chainFileItr);

    const int group = m_operationGroupIndex;
    // Keeps the first error. Later operations are still written and overwrite rc, so the error
    // would be lost without this.
    int failure = 0;
    int rc = 0;
    // Numbers the SKIP_QUIT labels of the full form. It is passed by reference and runs on over
    // all operations.
    int quit = 1;
    for (const std::string& op : operations) {
        m_port->SetOperationName(op.c_str());
        bool found = false;
        for (int i = 0; i < m_reader->GetNumberOfOperations(group) && !found; ++i) {
            const char* name = m_reader->GetOperationName(group, i);
            found = op == (name != nullptr ? name : "");
        }
        if (!found) {
            // The other operations and the exits are still written, so the
            // file stays a whole program.
            ProcessException(kErrNoOperation, kErrorGroup, op.c_str());
            if (failure == 0)
                failure = kErrNoOperation;
            continue;
        }
        const int functions = m_reader->GetNumberOfFunctions(group, op.c_str());
        for (int f = 0; f < functions; ++f) {
            const char* function = m_reader->GetOperationFunction(group, op.c_str(), f);
            rc = WriteStaplFunction(op, function != nullptr ? function : "", f, quit);
            if (rc < 0) {
                if (failure == 0)
                    failure = rc;
                // A failed function ends its own operation; the loop outside goes on with the next
                // one.
                break;
            }
        }
    }
    if (Stapl())
        WriteStaplExits(operations.front());
    // These names belong to the procedures just finished. Left in place, they would keep the next
    // program from declaring its own variables and writing its own procedures.
    m_staplLocalVariables.clear();
    m_staplProcedures.clear();
    return failure != 0 ? failure : rc;
}

int SvpRunner::WriteStaplFunction(const std::string& operation, const char* function, int index, int& quit)
{
    svpport::StaplFlags& flags = m_port->StaplFlags();
    const std::string& p = m_staplChainSuffix;
    // Operations of the full form may share a function. Their actions call it by name, so its
    // procedure is written once; the compact form writes the body again at each place.
    if (flags.fullFile &&
        std::find(m_staplProcedures.begin(), m_staplProcedures.end(), function) != m_staplProcedures.end())
        return 0;
    // The function's name leads to its token, the token's declaration index to the node with the
    // body. A break anywhere on this way is reported as a missing function, before any of its text
    // is written.
    SVPTokens* token = GetTokenFromTree(m_globalTokens.get(), function);
    SVPFileStructure* root = m_reader->GetSVPFileStructure();
    SVPFileStructure* node = token != nullptr && token->m_nDeclarationIndex >= 0 && root != nullptr
                                 ? root->GetSubFileStructure(token->m_nDeclarationIndex)
                                 : nullptr;
    if (node == nullptr) {
        ProcessException(kErrNoFunction, kErrorGroup, function);
        return kErrNoFunction;
    }
    if (flags.fullFile) {
        WriteStapl("PROCEDURE " + std::string(function) + " USES VARIABLE_INIT" + p + ", STATIC_VARIABLE;");
        m_staplProcedures.push_back(function);
    }
    const char* comment = m_reader->GetOperationComment(m_operationGroupIndex, operation.c_str(), index);
    if (Given(comment))
        m_port->WriteSTAPLComment(comment, m_staplPrintDebug);
    // The index goes up in the full form only. In the compact form the functions keep one suffix,
    // which lets a later function use a variable declared in an earlier one.
    m_staplFunctionSuffix = "_" + Num(m_staplFunctionIndex);
    flags.functionItr = m_staplFunctionIndex;
    const int rc = ExecuteFunction(node);
    if (flags.fullFile) {
        ++m_staplFunctionIndex;
        // The exits stand inside the procedure, behind the function's statements. A run without a
        // failure has to jump over them to reach ENDPROC and return to the action's next
        // procedure.
        WriteStapl("\n'Skip the quit statements \nGOTO SKIP_QUIT" + p + "_" + Num(quit) + ";\n");
        WriteSTAPLQuitList(operation.c_str());
        // Raised after the exit list has used the numbers. The jumps written by ExecuteFunction
        // and the labels of the list therefore carry the same number, and the next procedure gets
        // a fresh one.
        ++flags.loopFailureItr;
        ++flags.loopMainFailureItr;
        ++flags.failVerifyItr;
        ++m_staplQuitIndex;
        WriteStapl("\nSKIP_QUIT" + p + "_" + Num(quit) + ":\nENDPROC;\n\n");
        ++quit;
        // Variables declared inside a procedure end with it. The counters of the data block fields
        // were declared there too, so their marks are cleared and the next procedure declares them
        // again.
        m_staplLocalVariables.clear();
        for (auto& [name, v] : m_staplDataBlockVariables)
            v.hasItr = false;
    }
    if (rc < 0) {
        const std::string line = "Failed in Function " + std::string(function) + " (see log file for more details)\n";
        ProcessException(0, 0, line.c_str());
    }
    return rc;
}

void SvpRunner::WriteStaplExits(const std::string& firstOperation)
{
    const svpport::StaplFlags& flags = m_port->StaplFlags();
    const std::string& p = m_staplChainSuffix;
    if (flags.fullFile) {
        // The full form's procedures have written their own exits, so only the closing procedure
        // of the action lists is left to add.
        WriteStapl("PROCEDURE DO_EXIT_QOR;\nPRINT \"Successful File Execution.\";\nEXIT 0;\n\nENDPROC;\n");
        return;
    }
    // The last program of the file ends with its exits; one before it jumps
    // over them, so that the file's action goes on with the next device.
    if (flags.chainFileItr + 1 >= flags.totNumFile) {
        WriteSTAPLQuitList(firstOperation.c_str());
        WriteStapl("\nENDPROC;\n");
        return;
    }
    WriteStapl("\n'Skip the quit statements \nGOTO SKIP_QUIT" + p + ";\n");
    WriteSTAPLQuitList(firstOperation.c_str());
    WriteStapl("\nSKIP_QUIT" + p + ":\n\nENDPROC;\n");
}

void SvpRunner::WriteSTAPLQuitList(const char* operation, std::string /*ignoredText*/)
{
    if (m_port == nullptr)
        return;
    svpport::StaplFlags& flags = m_port->StaplFlags();
    if (m_staplChainSuffix.empty())
        m_staplChainSuffix = "_" + Num(flags.chainFileItr);
    const std::string& p = m_staplChainSuffix;
    const bool compact = !flags.fullFile;
    // The common exit of the list: QUIT_0 in the compact form of program 0, QUIT_0_3 in its full
    // form when the quit index is 3.
    const std::string quit = "QUIT" + p + (compact ? std::string() : "_" + Num(m_staplQuitIndex));
    const std::string op = operation != nullptr ? operation : "";
    std::string text;
    // The compact procedure runs into this label when nothing failed. Procedures of the full form
    // have no such part, as their success jumps past the whole list.
    if (compact)
        text += "\n\nSUCCESS" + p + ":\n" + "PRINT \"Successful File Execution.\";\n" + "STATUS_FLAG" + p + " = 0;\n" +
                "GOTO " + quit + ";\n";
    // The full form writes only the exits whose flag was set while the procedure was written. The
    // compact form writes them all.
    if (flags.loopFailure || compact) {
        text += "\nLOOP_FAILURE" + p + (compact ? std::string() : "_" + Num(flags.loopFailureItr)) + ":\n";
        // An operation whose name contains "Erase Only" ends with status 8, any other with status
        // 10.
        text += op.find("Erase Only") != std::string::npos
                    ? "PRINT \"Erase Failure.\";\nSTATUS_FLAG" + p + " = 8;\n"
                    : "PRINT \"Programming Failure.\";\nSTATUS_FLAG" + p + " = 10;\n";
        text += "GOTO " + quit + ";\n";
    }
    if (flags.loopMainFailure || compact)
        text += "\nLOOP_MAIN_FAILURE" + p + (compact ? std::string() : "_" + Num(flags.loopMainFailureItr)) + ":\n" +
                "PRINT \"File Execution Failure. LOOP FAILURE.\";\n" + "STATUS_FLAG" + p + " = 10;\n" + "GOTO " + quit +
                ";\n";
    if (flags.failVerify || compact)
        text += "\nFAIL_VERIFY" + p + (compact ? std::string() : "_" + Num(flags.failVerifyItr)) + ":\n" +
                "PRINT \"Verification Failure.\";\n" + "STATUS_FLAG" + p + " = 11;\n" + "GOTO " + quit + ";\n";
    // The shared EXIT is needed only if one of the parts above jumps to it.
    if (flags.loopFailure || flags.loopMainFailure || flags.failVerify || compact)
        text += "\n" + quit + ":\n" + "EXIT STATUS_FLAG" + p + ";\n";
    if (op.empty())
        text += "\nENDPROC;\n";
    WriteStapl(text);
    // Cleared so that the next procedure starts with no exits asked for.
    flags.loopFailure = false;
    flags.loopMainFailure = false;
    flags.failVerify = false;
}
