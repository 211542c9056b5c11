/*
 * Turns a BSDL file into a BsDevice and copies a finished device into the host's interface record.
 * CompileBsdl opens a log context, loads the text into the unit's shared parse state, runs the
 * parser over it and leaves the result as the unit's current description; BsCompileBsdl then moves
 * that description out to its caller. Input, counters and current description all live in BsUnit,
 * so a new compile replaces what the last one left there. BsTransferToUserInterface reads a device
 * without changing it and relies on the boundary cells being in ascending order, as the parser
 * leaves them.
 */
#include "ieee1532/BsdlCompile.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "cable/BitStream.h"
#include "ieee1532/BsDevice.h"
#include "ieee1532/BsErrors.h"
#include "ieee1532/BsMessageLog.h"
#include "ieee1532/BsUnit.h"
#include "ieee1532/BsdlParser.h"
#include "ieee1532/BsdlScanner.h"
#include "iscmodel/IscModel.h"

namespace {

// A '0'/'1'/'X' pattern into a value and a mask word, first character highest.
void PatternWords(const std::string& pattern, uint32_t& value, uint32_t& mask)
{
    // For example, "1X0" gives value 4 (binary 100) and mask 5 (binary 101): an 'X' leaves its bit
    // clear in both words.
    value = 0;
    mask = 0;
    for (char c : pattern) {
        value <<= 1;
        mask <<= 1;
        if (c == '1')
            value |= 1;
        if (c == '0' || c == '1')
            mask |= 1;
    }
}

} // namespace

// Returns a reference to the owning pointer itself, so callers can assign, reset or move from it.
std::unique_ptr<BsDevice>& BsdlCurrentDescription()
{
    return BsUnit::Get().Current();
}

bool BsdlLoadInput(const std::string& fileName)
{
    BsdlParseState& s = BsUnit::Get().Parse();
    std::ifstream in(fileName, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    // The stream was opened at its end, so the position is the file size. A size of zero or less
    // gives an empty input.
    const std::streamoff size = in.tellg();
    in.seekg(0);
    s.input.assign(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    // After a short read the buffer shrinks to the bytes that arrived, so no padding zeros reach
    // the scanner.
    if (size > 0 && !in.read(s.input.data(), size))
        s.input.resize(static_cast<size_t>(in.gcount()));
    s.position = 0;
    return true;
}

int BsdlCompileInput()
{
    BsdlParseState& s = BsUnit::Get().Parse();
    BsUnit::Get().CompileStatus() = BsCompileStatus();
    BsdlCurrentDescription() = std::make_unique<BsDevice>();
    s.ResetParse();
    BsdlSkipToEntity(s);
    const int result = BsdlParse(s, *BsdlCurrentDescription());
    // The text is dropped once parsed; another run needs BsdlLoadInput first.
    s.input.clear();
    s.position = 0;
    s.tokenText.clear();
    s.previousText.clear();
    return result;
}

void CompileBsdl(const std::string& fileName)
{
    BsMessageLog& log = BsMessageLog::Instance();
    log.Begin(fileName);
    log.Add(bscode::kInfo, "compiled as a BSDL file here");
    BsdlResetPushback(BsUnit::Get().Parse());
    if (!BsdlLoadInput(fileName)) {
        log.Add(bscode::kFileAccess, "cannot open");
        log.End();
        // Check is expected to throw the logged error; the throw after it covers the case that it
        // returns.
        log.Check();
        throw BsErrorInternal("wrong compiling error message");
    }
    const int result = BsdlCompileInput();
    log.End();
    if (result == 0)
        return;
    // Dropped before Check can throw, so a rejected file leaves no half-built current description
    // behind.
    BsdlCurrentDescription().reset();
    log.Check();
    throw BsErrorInternal("wrong compiling error message");
}

std::unique_ptr<BsDevice> BsCompileBsdl(const std::string& fileName)
{
    CompileBsdl(fileName);
    // Moving leaves the current description null. If Check throws, the local pointer destroys the
    // device on the way out.
    std::unique_ptr<BsDevice> device = std::move(BsdlCurrentDescription());
    BsMessageLog::Instance().Check(); // semantic errors discard the device
    return device;
}

BsDevice* MakeBypassEntity(int instructionLength, const std::string& opcode, int bypassLength)
{
    // The unit keeps ownership; the returned pointer is good until the current description is next
    // replaced, reset or moved out.
    BsdlCurrentDescription() = BsBuildPassThroughDevice(instructionLength, opcode, bypassLength);
    return BsdlCurrentDescription().get();
}

void BsTransferToUserInterface(const BsDevice& d, IscUserInterface& ui)
{
    ui.SetEntityName(d.GetEntityName().c_str());
    ui.SetPackageName(d.GetPackageName().c_str());

    // Without an IDCODE both words stay 0, a mask that compares no bit.
    uint32_t value = 0, mask = 0;
    if (const std::string* id = d.GetFirstIdcode())
        PatternWords(*id, value, mask);
    ui.idcodeValue = value;
    ui.idcodeMask = mask;

    const BsInstructionRegister& ir = d.GetInstructionRegister();
    if (!ir.instructions.empty()) {
        // The opcode table is sized by the longest opcode list among the instructions.
        size_t most = 0;
        for (const BsInstruction& i : ir.instructions)
            most = std::max(most, i.opcodes.size());
        ui.InitializeInstruction(static_cast<int>(ir.instructions.size()), static_cast<int>(most));
        ui.instructionLength = static_cast<uint32_t>(ir.length);
        for (size_t i = 0; i < ir.instructions.size(); ++i) {
            ui.SetInstructionName(static_cast<int>(i), ir.instructions[i].name.c_str());
            for (size_t j = 0; j < ir.instructions[i].opcodes.size(); ++j) {
                // An 'X' counts as 0 here: "10X1" becomes binary 1001, which is 9.
                uint32_t op = 0;
                for (char c : ir.instructions[i].opcodes[j])
                    op = (op << 1) | (c == '1' ? 1u : 0u);
                ui.SetInstructionOpcode(static_cast<int>(i), static_cast<int>(j), op);
            }
        }
    }

    // The safe values of the boundary cells, cell 0 in bit 0 of the first byte written.
    const BsBoundaryRegister& b = d.GetBoundaryRegister();
    jtagShiftBitStream preload;
    // A length outside 1 to kBsdlMaxBits counts as 0, which skips the loop and hands over an empty
    // preload.
    const int length = b.length > 0 && b.length <= kBsdlMaxBits ? b.length : 0;
    preload.InitBuffer(length);
    preload.ResetIndex();
    unsigned char byte = 0;
    size_t cell = 0;
    for (int i = 0; i < length; ++i) {
        // One index walks the sorted cells alongside the bit number. A bit with no cell, or whose
        // safe value is not '1', stays 0.
        while (cell < b.cells.size() && b.cells[cell].number < i)
            ++cell;
        if (cell < b.cells.size() && b.cells[cell].number == i && b.cells[cell].safe == '1')
            byte = static_cast<unsigned char>(byte | (1u << (i % 8)));
        // A byte goes out when full or at the last cell: length 10 writes at i = 7 and i = 9, the
        // second byte holding cells 8 and 9 in bits 0 and 1.
        if (i % 8 == 7 || i == length - 1) {
            preload.SequentialWrite(byte);
            byte = 0;
        }
    }
    ui.SetDefaultPreloadData(preload);

    const BsIscExtension* isc = d.GetIscExtension();
    if (isc) {
        ui.SetIscPinBehavior(isc->GetPinBehavior() == 1 ? "HIGHZ" : "CLAMP");
        if (!isc->GetBlankUsercode().empty()) {
            PatternWords(isc->GetBlankUsercode(), value, mask);
            ui.usercodeValue = value;
            ui.usercodeMask = mask;
        }
        ui.SetIscDesignWarning(isc->GetDesignWarning());
        if (const BsIscSecurity* sec = isc->GetSecurity()) {
            int32_t read, program, erase, first, last;
            sec->Get(read, program, erase, first, last);
            // The parser stores '*' as -1, and this turns it back into "*".
            const auto text = [](int v) { return v == -1 ? std::string("*") : std::to_string(v); };
            ui.SetReadDisable(text(read).c_str());
            ui.SetProgramDisable(text(program).c_str());
            ui.SetEraseDisable(text(erase).c_str());
            ui.SetSecurityKey(first == -1 ? "*" : (std::to_string(first) + "-" + std::to_string(last)).c_str());
        }
    }

    ui.NewAction()->SetActionName("BYPASS");
    // A device without the IEEE 1532 extension ends up with the BYPASS action alone.
    if (!isc)
        return;
    for (const auto& a : isc->GetActions()) {
        IscAction* action = ui.NewAction();
        action->SetActionName(a->name.c_str());
        if (a->IsProprietary())
            action->SetActionProprietary();
        action->Initialize(static_cast<int>(a->procedures.size()));
        for (size_t j = 0; j < a->procedures.size(); ++j) {
            const BsProcRef& ref = a->procedures[j];
            // The options go out twice, as words in the label and as flag bits: a procedure p with
            // data d marked optional gives "p(d) optional" and kOptional.
            std::string text = ref.name;
            if (!ref.dataName.empty())
                text += "(" + ref.dataName + ")";
            uint8_t flags = 0;
            if (ref.IsProprietary()) {
                text += " proprietary";
                flags |= IscAction::kProprietary;
            }
            if (ref.IsOptional()) {
                text += " optional";
                flags |= IscAction::kOptional;
            }
            if (ref.IsRecommended()) {
                text += " recommended";
                flags |= IscAction::kRecommended;
            }
            action->SetProcedureName(static_cast<int>(j), text.c_str());
            action->SetProcOption(static_cast<int>(j), flags);
        }
    }
}
