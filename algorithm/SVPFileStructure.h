#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/BObject.h"
#include "base/BTree.h"
#include "cable/BitStream.h"

// The instruction tree of an algorithm file: constants and script
// statements, each block in braces a clause node whose children are the
// block's statements. The reader builds it; the algorithm processor walks it
// and reads each node's text, opcode and the pre-cut fields of scans.
//
// Every node but the root holds one instruction record. A node owns its
// children and its record.
class SVPFileStructure : public BTree {
public:
    // The opcodes: the index of a statement's keyword in the instruction
    // table (shared with the algorithm processor).
    enum : uint16_t {
        kUndefined = 0, kHDR = 1, kTDR = 2, kHIR = 3, kTIR = 4, kENDDR = 5, kENDIR = 6, kFREQUENCY = 7,
        kRUN_TEST = 8, kSTATE = 9, kSetPin = 10, kSIR = 11, kSDR = 12, kSIR_VERIFY = 13, kSDR_VERIFY = 14,
        kESIR = 15, kESDR = 16, kESIR_VERIFY = 17, kESDR_VERIFY = 18, kRepeat = 19, kFopen = 20,
        kFclose = 21, kFwrite = 22, kSYNC = 23, kLCOUNT = 24, kLDELAY = 25, kLSDR = 26, kBSDR = 27,
        kBSDR_VERIFY = 28, kBDELAY = 29, kIF = 30, kELSE = 31, kELSEIF = 32, kEQUAL = 33, kNOT_EQUAL = 34,
        kComment = 35, kLVDS = 36, kPrint = 37, kTRY = 38, kCheckOverProgram = 39, kCheckUnderProgram = 40,
        kLoop = 41, kSetReturnCode = 42, kUHDR = 43, kI2C_START = 44, kI2C_RESTART = 45, kI2C_STOP = 46,
        kNoKeyword = 47,   // a statement that starts with no keyword: declarations, assignments
    };
    static constexpr int kOpcodeCount = 47;
    // The keyword of each opcode.
    static const char* const kKeywords[kOpcodeCount];

    // One instruction: its opcode and text, and the fields a scan or a SYNC
    // statement carries. Every text and stream is absent until set.
    class SVPInstructionNode : public BObject {
    public:
        SVPInstructionNode() = default;
        SVPInstructionNode(const SVPInstructionNode&) = delete;
        SVPInstructionNode& operator=(const SVPInstructionNode&) = delete;
        ~SVPInstructionNode() override;

        // The setters copy a non-empty text; null or empty leaves the field.
        virtual void SetInstruction(const char* text);
        void SetTagName(const char* text) { SetText(m_tag, text); }
        void SetBitLength(const char* text) { SetText(m_bitLength, text); }
        void SetTDI(const char* text) { SetText(m_tdi, text); }
        void SetTDO(const char* text) { SetText(m_tdo, text); }
        void SetMASK(const char* text) { SetText(m_mask, text); }
        void SetDMASK(const char* text) { SetText(m_dmask, text); }
        void SetCMASK(const char* text) { SetText(m_cmask, text); }
        // Keeps a copy of the stream.
        void SetBypassInstruction(const jtagShiftBitStream& stream);
        void SetBypassData(const jtagShiftBitStream& stream);

        // Borrowed; null when absent.
        const char* GetInstruction() const { return Get(m_instruction); }
        const char* GetTagName() const { return Get(m_tag); }
        const char* GetBitLength() const { return Get(m_bitLength); }
        const char* GetTDI() const { return Get(m_tdi); }
        const char* GetTDO() const { return Get(m_tdo); }
        const char* GetMASK() const { return Get(m_mask); }
        const char* GetDMASK() const { return Get(m_dmask); }
        const char* GetCMASK() const { return Get(m_cmask); }
        jtagShiftBitStream* GetBypassInstruction() const { return m_bypassInstruction.get(); }
        jtagShiftBitStream* GetBypassData() const { return m_bypassData.get(); }

        uint16_t opcode = kUndefined;

    private:
        static void SetText(std::optional<std::string>& field, const char* text);
        static const char* Get(const std::optional<std::string>& field)
        {
            return field ? field->c_str() : nullptr;
        }

        std::optional<std::string> m_instruction, m_tag, m_bitLength, m_tdi, m_tdo, m_mask, m_dmask, m_cmask;
        std::unique_ptr<jtagShiftBitStream> m_bypassInstruction;
        std::unique_ptr<jtagShiftBitStream> m_bypassData;
    };

    SVPFileStructure() = default;
    ~SVPFileStructure() override;

    // Callers call it before deleting a tree; the destructor frees the tree.
    void DeleteTree() {}

    // A new child holding the record (the node takes it), before the child
    // at position (any other position appends) / at the end.
    SVPFileStructure* InsertChild(int position, BObject* record);
    SVPFileStructure* InsertLast(BObject* record);

    // Appends a clause whose header is the text (opcode 0); the clause's
    // statements go below the returned node. Null for a null or empty header.
    SVPFileStructure* AddNewClause(const char* header);
    // Appends one statement (with its ";") and returns its record. Null,
    // adding nothing, for a null or empty statement and for a scan or SYNC
    // statement whose fields do not follow their grammar.
    SVPInstructionNode* AddNewInstruction(const char* statement);
    // A new tree, owned by the caller, whose only child holds the record of
    // a condition or statement ("A == 1 ;" gives EQUAL, "A != 1 ;"
    // NOT_EQUAL). Null for an empty text or a scan whose fields are wrong.
    static SVPFileStructure* SetNewInstruction(const char* text);

    // The opcode of a keyword (exact case); kNoKeyword when it is none.
    static uint16_t GetOpcode(const char* keyword);
    // 0-15 for a hexadecimal digit of either case; 0 for any other character.
    static int CharToHex(char c);

    // Child i (from 0): its text, its node, its opcode. Null (or
    // kUndefined) when there is no such child.
    const char* GetChildInstruction(int i) const;
    SVPFileStructure* GetSubFileStructure(int i) const;
    uint16_t GetChildInstructionOpcode(int i) const;

    // This node's record; each getter gives null (or kUndefined) on a root.
    SVPInstructionNode* GetRecord() const;
    const char* GetInstruction() const;
    uint16_t GetInstructionOpcode() const;
    const char* GetBitLength() const;
    const char* GetTDI() const;
    const char* GetTDO() const;
    const char* GetMASK() const;
    const char* GetDMASK() const;
    const char* GetCMASK() const;
    const char* GetTagName() const;
    jtagShiftBitStream* GetBypassInstruction() const;
    jtagShiftBitStream* GetBypassData() const;

private:
    const char* Field(const char* (SVPInstructionNode::*get)() const) const;
};
