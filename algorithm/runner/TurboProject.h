#pragma once

// The turbo project: the chains of a board whose devices the algorithm
// processor runs in step (SvpRunner::TurboExecute), each device with its
// own algorithm, declarations and fuse data, and the TKE byte stream such a
// run writes. The caller builds the project, hands it to the processor and
// plays the stream; the project owns its chains, a chain its devices.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "algorithm/runner/Declarations.h"
#include "base/BByteBuffer.h"
#include "base/BTree.h"
#include "cable/BitStream.h"
#include "fusedata/SvpCalc.h"

class ErrorHandler;
class SVPFileStructure;
class SVPTurboDevice;
class SvpData;
class SvpLexTree;
class SvpReader;
class SvpRunner;

namespace svprunner {

// The elements of a turbo project's list, owned by it: get and remove take
// the indexes 0 to count - 1, insert 0 to count (the count appends); out of
// range they give null or false and change nothing.
template <typename T>
class OwnedList {
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    T* Insert(int index, std::unique_ptr<T> item)
    {
        if (index < 0 || index > Count() || !item)
            return nullptr;
        return m_items.insert(m_items.begin() + index, std::move(item))->get();
    }
    T* Add(std::unique_ptr<T> item) { return Insert(Count(), std::move(item)); }
    T* Get(int index) const
    {
        return index >= 0 && index < Count() ? m_items[static_cast<std::size_t>(index)].get() : nullptr;
    }
    T* Last() const { return Get(Count() - 1); }
    bool Remove(int index)
    {
        if (index < 0 || index >= Count())
            return false;
        m_items.erase(m_items.begin() + index);
        return true;
    }
    void RemoveLast() { Remove(Count() - 1); }
    // From the last to the first.
    void RemoveAll()
    {
        while (!m_items.empty())
            m_items.pop_back();
    }

private:
    std::vector<std::unique_ptr<T>> m_items;
};

} // namespace svprunner

// A node of a device's execution tree: the body of a function (the root,
// which owns the function's local tokens, data streams and files), or a
// repeat, loop, IF or ELSE body inside it, which shares its root's. The
// instruction structures belong to the device's reader.
class SVPExecutionTreeNode : public BTree {
public:
    SVPExecutionTreeNode();
    ~SVPExecutionTreeNode() override;

    // The body whose instructions the node executes. With declare (a
    // function root), the body's declarations are processed into the
    // node's own local tables, in the device's context: 0, -45 for a body
    // without its head, or a declaration code.
    int SetSVPFileNode(SVPFileStructure* structure, bool declare);
    SVPFileStructure* GetSVPFileNode() const { return m_fileNode; }
    void SetInstructionIndex(int index) { m_instructionIndex = index; }
    int GetInstructionIndex() const { return m_instructionIndex; }
    // Passes left: a repeat's count, 1 for a single-pass body, -1 for a
    // function root.
    void SetRepeatIteration(int iteration) { m_repeatIteration = iteration; }
    int GetRepeatIteration() const { return m_repeatIteration; }

    // The function's local context (the root's, for every node of it).
    SvpLexTree* GetLocalTokenTree();
    SvpData* GetLocalSVPData();
    svprunner::FileTokenList* GetLocalFileTokens();

    // Per-node bypass patterns: stored and returned.
    jtagShiftBitStream* SetBypassInstruction(jtagShiftBitStream& stream);
    jtagShiftBitStream* SetBypassData(jtagShiftBitStream& stream);
    jtagShiftBitStream* GetBypassInstruction() const { return m_bypassInstruction.get(); }
    jtagShiftBitStream* GetBypassData() const { return m_bypassData.get(); }
    void SetBypassInstructionLength(int bits) { m_bypassInstructionLength = bits; }
    int GetBypassInstructionLength() const { return m_bypassInstructionLength; }
    void SetBypassDataLength(int bits) { m_bypassDataLength = bits; }
    int GetBypassDataLength() const { return m_bypassDataLength; }

    // A new child at the end, or before the position (0 to count); null
    // for a position out of range. The node owns its children.
    SVPExecutionTreeNode* InsertLast();
    SVPExecutionTreeNode* InsertChild(int position);
    SVPExecutionTreeNode* GetParentNode() const { return static_cast<SVPExecutionTreeNode*>(GetParent()); }
    // Removes and frees the last child.
    void RemoveLastChild();
    // What the data streams of the node and the nodes below it hold (the
    // measure of the data-stream cap).
    long long HeldStreamBytes() const;

    // Whether the last IF, ELSEIF or TRY of this body took its branch.
    bool branchTaken = true;

private:
    friend class SvpRunner;
    friend class SVPTurboDevice;

    SVPExecutionTreeNode* Root();
    void DeleteTree();

    SVPTurboDevice* m_device = nullptr;
    SVPFileStructure* m_fileNode = nullptr;
    int m_instructionIndex = -1;
    int m_repeatIteration = -1;
    std::string m_errorInstruction;
    std::unique_ptr<jtagShiftBitStream> m_bypassInstruction;
    std::unique_ptr<jtagShiftBitStream> m_bypassData;
    int m_bypassInstructionLength = 0;
    int m_bypassDataLength = 0;
    // A function root's own; null in the nodes below it.
    std::unique_ptr<SvpData> m_localData;
    svprunner::TokenTree m_localTokens;
    svprunner::FileTokenList m_localFileTokens;
    bool m_declared = false;
};

// One device of a turbo chain: its algorithm (reader and root-level
// declarations), operation, fuse data, bypass patterns, register lengths,
// and its place in the algorithm while a run goes on. A copy shares the
// source's reader, root tokens and root files; everything else it owns.
class SVPTurboDevice : public BObject {
public:
    SVPTurboDevice();
    explicit SVPTurboDevice(const SVPTurboDevice* source);
    SVPTurboDevice(const SVPTurboDevice&) = delete;
    SVPTurboDevice& operator=(const SVPTurboDevice&) = delete;
    ~SVPTurboDevice() override;

    const char* SetDeviceName(const char* name);
    const char* GetDeviceName() const { return m_hasName ? m_deviceName.c_str() : nullptr; }
    int SetBypassInstructionLength(int bits) { return m_bypassInstructionLength = bits; }
    int GetBypassInstructionLength() const { return m_bypassInstructionLength; }
    int SetBypassDataLength(int bits) { return m_bypassDataLength = bits; }
    int GetBypassDataLength() const { return m_bypassDataLength; }
    int SetDataLength(int bits) { return m_dataLength = bits; }
    int GetDataLength() const { return m_dataLength; }
    int SetAddressLength(int bits) { return m_addressLength = bits; }
    int GetAddressLength() const { return m_addressLength; }
    // A copy of the stream's bytes; a stream of no bits changes nothing and
    // gives null. The data pattern also sets the data bypass length.
    jtagShiftBitStream* SetBypassInstruction(jtagShiftBitStream& stream);
    jtagShiftBitStream* SetBypassData(jtagShiftBitStream& stream);
    jtagShiftBitStream* GetBypassInstruction() const { return m_bypassInstruction.get(); }
    jtagShiftBitStream* GetBypassData() const { return m_bypassData.get(); }

    // A copy; null clears it.
    const char* SetSelectedOperation(const char* name);
    const char* GetSelectedOperation() const { return m_hasOperation ? m_selectedOperation.c_str() : nullptr; }
    // Only 0 or more changes the group; returns the group in force.
    int SetOperationGoup(int group);
    int GetOperationGoup() const { return m_operationGroup; }
    void SetFunctionListIndex(int index) { m_functionListIndex = index; }
    int GetFunctionListIndex() const { return m_functionListIndex; }
    void SetCurrentExecutionTreeNode(SVPExecutionTreeNode* node) { m_currentNode = node; }
    SVPExecutionTreeNode* GetCurrentExecutionTreeNode() const { return m_currentNode; }

    // As the processor's: 0, or -2 when the directory cannot be entered.
    int SetDefaultDir(const char* dir);
    const char* GetDefaultDir() const { return m_defaultDir.c_str(); }
    // Loads the algorithm file and declares its root level; the operation
    // and group are set before and checked against the file: 0 or more,
    // 1 without a reader, -12, -13, or the reader's and declarations' codes.
    int InitSvpReader(const char* dir, const char* file);
    // A deep copy of the fuse data (null changes nothing and gives null).
    SvpData* LoadExternalDataStream(SvpData* data);
    SvpData* SetGlobalDataStreams(SvpData* data);
    // Reads a fuse-data file as the external data: the codec's result.
    int LoadExternalDataFile(const char* dir, const char* file);
    // The device takes the object (null changes nothing and gives null).
    SvpLexTree* SetGlobalTokens(SvpLexTree* tokens);
    svprunner::FileTokenList* SetGlobalFileTokenList(svprunner::FileTokenList* files);
    SvpReader* SetSvpReader(SvpReader* reader);

    SvpReader* GetSvpReader() const { return m_reader.get(); }
    SvpData* GetExternalDataStreams() const { return m_externalData.get(); }
    SvpData* GetGlobalDataStreams() const { return m_globalData.get(); }
    SvpLexTree* GetGlobalTokens() const { return m_globalTokens.get(); }
    svprunner::FileTokenList* GetGlobalFileTokenList() const { return m_globalFileTokens.get(); }

    // Drops the execution tree and makes a new, empty root.
    SVPExecutionTreeNode* InitExecutionTreeRoot();
    SVPExecutionTreeNode* GetExecutionTreeRoot() const { return m_treeRoot.get(); }
    // The messages of the set-up.
    ErrorHandler* GetErrorHandler() const { return m_errorHandler.get(); }

private:
    friend class SvpRunner;
    friend class SVPExecutionTreeNode;

    int LoadSVPFile(const char* file);
    int ProcessGlobalTokenDeclaration();
    // What the device's data streams hold (the measure of the cap), and
    // what the declarations count: the whole run's while the processor runs
    // the device, else the device's own.
    long long HeldStreamBytes() const;
    long long RunStreamBytes() const { return m_heldByRun ? m_heldByRun() : HeldStreamBytes(); }
    void ProcessException(int code, unsigned short group, const char* text);
    // The evaluator with the device's root tables and data, and the local
    // tables of the node.
    void PointEvaluator(SVPExecutionTreeNode* node);

    std::string m_deviceName;
    bool m_hasName = false;
    std::unique_ptr<ErrorHandler> m_errorHandler;
    std::shared_ptr<SvpReader> m_reader;
    std::string m_defaultDir;
    SvpCalc m_calc;
    int m_calcErrorsCopied = 0;
    std::string m_errorInstruction;
    std::unique_ptr<jtagShiftBitStream> m_bypassInstruction;
    int m_bypassInstructionLength = 0;
    std::unique_ptr<jtagShiftBitStream> m_bypassData;
    int m_bypassDataLength = 0;
    int m_dataLength = 0;
    int m_addressLength = 0;
    std::unique_ptr<SVPExecutionTreeNode> m_treeRoot;
    SVPExecutionTreeNode* m_currentNode = nullptr;
    std::string m_selectedOperation;
    bool m_hasOperation = false;
    int m_operationGroup = 0;
    int m_functionListIndex = 0;
    svprunner::SharedTokenTree m_globalTokens;
    std::unique_ptr<SvpData> m_globalData;
    std::unique_ptr<SvpData> m_externalData;
    std::shared_ptr<svprunner::FileTokenList> m_globalFileTokens;
    std::function<long long()> m_heldByRun;
};

// One JTAG chain of the project: its devices from TDI to TDO. In a joined
// scan the first device's bits are the most significant, the last device's
// are shifted first.
class SVPTurboChain : public BObject {
public:
    SVPTurboChain() = default;
    explicit SVPTurboChain(const SVPTurboChain* source);
    SVPTurboChain(const SVPTurboChain&) = delete;
    SVPTurboChain& operator=(const SVPTurboChain&) = delete;
    ~SVPTurboChain() override;

    const char* SetChainName(const char* name);
    const char* GetChainName() const { return m_hasName ? m_chainName.c_str() : nullptr; }
    int GetNumberDevice() const { return m_devices.Count(); }
    SVPTurboDevice* AddNewDevice();
    SVPTurboDevice* AddNewDevice(const SVPTurboDevice* source);
    // Before the index, 0 to the count (the count appends); else null.
    SVPTurboDevice* InsertNewDevice(int index);
    SVPTurboDevice* GetDevice(int index) const;
    SVPTurboDevice* GetLastDevice() const;
    bool RemoveDevice(int index);
    void RemoveLastDevice();
    void RemoveAllDevices();

private:
    std::string m_chainName;
    bool m_hasName = false;
    svprunner::OwnedList<SVPTurboDevice> m_devices;
};

// The project: its chains and the TKE byte stream of the last run that
// wrote one into memory.
class SVPTurboProject : public BObject {
public:
    SVPTurboProject() = default;
    explicit SVPTurboProject(const SVPTurboProject* source);
    SVPTurboProject(const SVPTurboProject&) = delete;
    SVPTurboProject& operator=(const SVPTurboProject&) = delete;
    ~SVPTurboProject() override;

    int GetNumberOfChains() const { return m_chains.Count(); }
    const char* SetProjectName(const char* name);
    const char* GetProjectName() const { return m_hasName ? m_projectName.c_str() : nullptr; }
    // A stream of (bits + 7) / 8 zero bytes; 0 or fewer bits leave none.
    BByteBuffer* InitializeTKEByteStream(int bits);
    // Copies count bytes of the source (one block of exactly count bytes
    // from 32000 on); a null source changes nothing, a count of 0 or less
    // leaves no stream. Returns the stream.
    BByteBuffer* SetTKEByteStream(BByteBuffer* source, int count);
    BByteBuffer* GetTKEByteStream() const { return m_tkeByteStream.get(); }

    SVPTurboChain* AddNewChain();
    SVPTurboChain* AddNewChain(const SVPTurboChain* source);
    SVPTurboChain* InsertNewChain(int index);
    SVPTurboChain* GetChain(int index) const;
    SVPTurboChain* GetLastChain() const;
    bool RemoveChain(int index);
    void RemoveLastChain();
    void RemoveAllChains();

private:
    std::string m_projectName;
    bool m_hasName = false;
    svprunner::OwnedList<SVPTurboChain> m_chains;
    std::unique_ptr<BByteBuffer> m_tkeByteStream;
};
