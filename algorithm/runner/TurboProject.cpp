#include "algorithm/runner/TurboProject.h"

#include <cstring>

#include "algorithm/SVPFileStructure.h"
#include "algorithm/SvpReader.h"
#include "algorithm/runner/RunnerText.h"
#include "algorithm/runner/SvpRunner.h"
#include "base/ErrorHandler.h"
#include "fusedata/SvpData.h"
#include "fusedata/SvpDataCodec.h"
#include "fusedata/SvpLexTree.h"

namespace {

constexpr const char* kCatalogue = "ErrorList.txt";

const char* DirectoryOrWorking(const std::string& dir)
{
    return dir.empty() ? "." : dir.c_str();
}

void AppendBytes(BByteBuffer& buffer, const BByteBuffer* source, int count)
{
    BByteBuffer* last = &buffer;
    for (int i = 0; i < count; ++i) {
        const unsigned char b = source != nullptr ? source->ReadData(i) : 0;
        if (!last->WriteData(b)) {
            last = last->AllocateNewBlock();
            last->WriteData(b);
        }
    }
}

} // namespace

// ------------------------------------------------ execution tree nodes

SVPExecutionTreeNode::SVPExecutionTreeNode() = default;

SVPExecutionTreeNode::~SVPExecutionTreeNode()
{
    DeleteTree();
}

void SVPExecutionTreeNode::DeleteTree()
{
    while (GetChildNumber() > 0)
        RemoveLastChild();
}

void SVPExecutionTreeNode::RemoveLastChild()
{
    auto* child = static_cast<SVPExecutionTreeNode*>(GetChildNode(GetChildNumber() - 1));
    if (child == nullptr)
        return;
    child->DeleteTree();
    child->Delete();
    delete child;
}

SVPExecutionTreeNode* SVPExecutionTreeNode::InsertLast()
{
    return InsertChild(GetChildNumber());
}

SVPExecutionTreeNode* SVPExecutionTreeNode::InsertChild(int position)
{
    if (position < 0 || position > GetChildNumber())
        return nullptr;
    auto child = std::make_unique<SVPExecutionTreeNode>();
    child->m_device = m_device;
    if (InsertChildNode(position, child.get()) == nullptr)
        return nullptr;
    return child.release();
}

SVPExecutionTreeNode* SVPExecutionTreeNode::Root()
{
    SVPExecutionTreeNode* node = this;
    while (node->GetParentNode() != nullptr)
        node = node->GetParentNode();
    return node;
}

SvpLexTree* SVPExecutionTreeNode::GetLocalTokenTree()
{
    return Root()->m_localTokens.get();
}

SvpData* SVPExecutionTreeNode::GetLocalSVPData()
{
    return Root()->m_localData.get();
}

svprunner::FileTokenList* SVPExecutionTreeNode::GetLocalFileTokens()
{
    return &Root()->m_localFileTokens;
}

jtagShiftBitStream* SVPExecutionTreeNode::SetBypassInstruction(jtagShiftBitStream& stream)
{
    if (stream.GetBufferBitSize() <= 0)
        return nullptr;
    m_bypassInstruction = std::make_unique<jtagShiftBitStream>(stream);
    return m_bypassInstruction.get();
}

jtagShiftBitStream* SVPExecutionTreeNode::SetBypassData(jtagShiftBitStream& stream)
{
    if (stream.GetBufferBitSize() <= 0)
        return nullptr;
    m_bypassData = std::make_unique<jtagShiftBitStream>(stream);
    m_bypassDataLength = stream.GetBufferBitSize();
    return m_bypassData.get();
}

int SVPExecutionTreeNode::SetSVPFileNode(SVPFileStructure* structure, bool declare)
{
    m_fileNode = structure;
    if (!declare)
        return 0;
    const char* head = structure != nullptr ? structure->GetInstruction() : nullptr;
    if (head == nullptr)
        return SvpRunner::kErrNoFunctionText;
    const std::string_view text = head;
    const std::size_t gap = svprunner::FindBlankOrTab(text);
    const std::string name(svprunner::Trim(gap == svprunner::npos ? text : text.substr(gap + 1)));
    m_localFileTokens.clear();
    m_localData.reset();
    m_localTokens = svprunner::MakeTokenTree(name.c_str());
    m_declared = true;
    if (m_device == nullptr)
        return 0;
    // Sizes of the body's data streams may name the device's tokens; an
    // ELSE of the body is a statement like any other.
    m_device->PointEvaluator(this);
    svprunner::DeclarationPass pass(m_device->m_calc);
    pass.heldBytes = [this] { return m_device->RunStreamBytes(); };
    pass.dataTarget = [this] {
        if (!m_localData) {
            m_localData = std::make_unique<SvpData>();
            m_device->m_calc.SetLocalSVPData(m_localData.get());
        }
        return m_localData.get();
    };
    const int rc = svprunner::DeclareBlock(structure, m_localTokens.get(), &m_localFileTokens, pass);
    if (pass.failedText)
        m_errorInstruction = pass.errorInstruction;
    return rc;
}

// ------------------------------------------------------------ devices

SVPTurboDevice::SVPTurboDevice() = default;

SVPTurboDevice::SVPTurboDevice(const SVPTurboDevice* source)
{
    if (source == nullptr)
        return;
    SetDeviceName(source->GetDeviceName());
    if (source->m_bypassInstruction)
        m_bypassInstruction = std::make_unique<jtagShiftBitStream>(*source->m_bypassInstruction);
    if (source->m_bypassData)
        m_bypassData = std::make_unique<jtagShiftBitStream>(*source->m_bypassData);
    m_bypassInstructionLength = source->m_bypassInstructionLength;
    m_bypassDataLength = source->m_bypassDataLength;
    SetSelectedOperation(source->GetSelectedOperation());
    m_operationGroup = source->m_operationGroup;
    if (source->m_externalData)
        m_externalData = std::make_unique<SvpData>(source->m_externalData.get());
    SetDefaultDir(source->GetDefaultDir());
    if (!m_defaultDir.empty())
        m_calc.Initialize(m_defaultDir.c_str());
    m_dataLength = source->m_dataLength;
    m_addressLength = source->m_addressLength;
    // The copy starts at the beginning of its operation, in a tree of its own.
    InitExecutionTreeRoot();
    if (source->m_globalData)
        m_globalData = std::make_unique<SvpData>(source->m_globalData.get());
    m_reader = source->m_reader;
    m_globalTokens = source->m_globalTokens;
    m_globalFileTokens = source->m_globalFileTokens;
}

SVPTurboDevice::~SVPTurboDevice()
{
    // The tree's file tokens close their files before the rest goes.
    m_currentNode = nullptr;
    m_treeRoot.reset();
}

const char* SVPTurboDevice::SetDeviceName(const char* name)
{
    m_hasName = name != nullptr;
    m_deviceName = name != nullptr ? name : "";
    return GetDeviceName();
}

jtagShiftBitStream* SVPTurboDevice::SetBypassInstruction(jtagShiftBitStream& stream)
{
    if (stream.GetBufferBitSize() <= 0)
        return nullptr;
    m_bypassInstruction = std::make_unique<jtagShiftBitStream>(stream);
    return m_bypassInstruction.get();
}

jtagShiftBitStream* SVPTurboDevice::SetBypassData(jtagShiftBitStream& stream)
{
    if (stream.GetBufferBitSize() <= 0)
        return nullptr;
    m_bypassData = std::make_unique<jtagShiftBitStream>(stream);
    m_bypassDataLength = stream.GetBufferBitSize();
    return m_bypassData.get();
}

const char* SVPTurboDevice::SetSelectedOperation(const char* name)
{
    m_hasOperation = name != nullptr;
    m_selectedOperation = name != nullptr ? name : "";
    return GetSelectedOperation();
}

int SVPTurboDevice::SetOperationGoup(int group)
{
    if (group >= 0)
        m_operationGroup = group;
    return m_operationGroup;
}

int SVPTurboDevice::SetDefaultDir(const char* dir)
{
    if (dir == nullptr || *dir == '\0') {
        m_defaultDir.clear();
        return 0;
    }
    if (!svprunner::DirectoryEnterable(dir))
        return SvpRunner::kErrDirectory;
    m_defaultDir = dir;
    return 0;
}

void SVPTurboDevice::ProcessException(int code, unsigned short group, const char* text)
{
    if (!m_errorHandler)
        m_errorHandler = std::make_unique<ErrorHandler>();
    svprunner::ReportCode(*m_errorHandler, code, group, text);
}

void SVPTurboDevice::PointEvaluator(SVPExecutionTreeNode* node)
{
    m_calc.SetGlobalTokenTree(m_globalTokens.get());
    m_calc.SetGlobalSVPData(m_globalData.get());
    m_calc.SetExternalSVPData(m_externalData.get());
    SVPExecutionTreeNode* root = node != nullptr ? node->Root() : nullptr;
    m_calc.SetLocalTokenTree(root != nullptr ? root->m_localTokens.get() : nullptr);
    m_calc.SetLocalSVPData(root != nullptr ? root->m_localData.get() : nullptr);
}

int SVPTurboDevice::LoadSVPFile(const char* file)
{
    m_reader = std::make_shared<SvpReader>();
    int rc = m_reader->InitSVPFile(nullptr, file, DirectoryOrWorking(m_defaultDir), "READ");
    if (rc >= 0) {
        rc = m_reader->Read();
        if (SvpData* embedded = m_reader->GetSVPData()) {
            m_globalData = std::make_unique<SvpData>(embedded);
            m_calc.SetGlobalSVPData(m_globalData.get());
        }
    }
    m_reader->CloseFile();
    return rc;
}

long long SVPExecutionTreeNode::HeldStreamBytes() const
{
    long long bytes = svprunner::DataStreamBytes(m_localData.get());
    for (int i = 0; i < GetChildNumber(); ++i)
        bytes += static_cast<const SVPExecutionTreeNode*>(GetChildNode(i))->HeldStreamBytes();
    return bytes;
}

long long SVPTurboDevice::HeldStreamBytes() const
{
    return svprunner::DataStreamBytes(m_globalData.get()) + (m_treeRoot ? m_treeRoot->HeldStreamBytes() : 0);
}

int SVPTurboDevice::ProcessGlobalTokenDeclaration()
{
    svprunner::DeclarationPass pass(m_calc);
    pass.heldBytes = [this] { return RunStreamBytes(); };
    pass.elseIsStatement = false;
    pass.dataTarget = [this] {
        if (!m_globalData) {
            m_globalData = std::make_unique<SvpData>();
            m_calc.SetGlobalSVPData(m_globalData.get());
        }
        return m_globalData.get();
    };
    SVPFileStructure* root = m_reader->GetSVPFileStructure();
    const int rc =
        root != nullptr ? svprunner::DeclareBlock(root, m_globalTokens.get(), m_globalFileTokens.get(), pass) : 0;
    if (pass.failedText)
        m_errorInstruction = pass.errorInstruction;
    return rc;
}

int SVPTurboDevice::InitSvpReader(const char* dir, const char* file)
{
    int rc = SetDefaultDir(dir);
    if (rc < 0) {
        ProcessException(rc, SvpRunner::kErrorGroup, dir);
        return rc;
    }
    rc = m_calc.Initialize(DirectoryOrWorking(m_defaultDir));
    if (rc < 0) {
        if (!m_errorHandler)
            m_errorHandler = std::make_unique<ErrorHandler>();
        svprunner::ReportEvaluator(*m_errorHandler, &m_calc, m_calcErrorsCopied);
        return rc;
    }
    if (!m_errorHandler)
        m_errorHandler = std::make_unique<ErrorHandler>();
    m_errorHandler->SetDefaultDir(DirectoryOrWorking(m_defaultDir));
    if (const int loaded = m_errorHandler->Initialize(kCatalogue, SvpRunner::kErrorGroup); loaded < 0)
        ProcessException(loaded, SvpRunner::kErrorGroup, "");

    rc = LoadSVPFile(file);
    if (rc < 0) {
        ProcessException(rc, SvpRunner::kErrorGroup, file);
        return rc;
    }
    if (!m_reader) {
        ProcessException(SvpRunner::kNotLoaded, SvpRunner::kErrorGroup, file);
        return SvpRunner::kNotLoaded;
    }
    m_globalTokens = svprunner::MakeSharedTokenTree("Global Tokens");
    m_globalFileTokens = std::make_shared<svprunner::FileTokenList>();
    m_calc.SetGlobalTokenTree(m_globalTokens.get());
    rc = ProcessGlobalTokenDeclaration();
    if (rc < 0) {
        ProcessException(rc, SvpRunner::kErrorGroup, m_errorInstruction.c_str());
        return rc;
    }
    if (!m_hasOperation)
        return rc;
    const int group = m_operationGroup;
    bool found = false;
    for (int i = 0; i < m_reader->GetNumberOfOperations(group) && !found; ++i) {
        const char* name = m_reader->GetOperationName(group, i);
        found = name != nullptr && m_selectedOperation == name;
    }
    if (!found) {
        ProcessException(SvpRunner::kErrNoOperation, SvpRunner::kErrorGroup, m_selectedOperation.c_str());
        return SvpRunner::kErrNoOperation;
    }
    const int functions = m_reader->GetNumberOfFunctions(group, m_selectedOperation.c_str());
    for (int f = 0; f < functions; ++f) {
        const char* function = m_reader->GetOperationFunction(group, m_selectedOperation.c_str(), f);
        const SVPTokens* token = svprunner::FindToken(m_globalTokens.get(), function);
        if (token == nullptr || token->m_nDeclarationIndex < 0) {
            ProcessException(SvpRunner::kErrNoFunction, SvpRunner::kErrorGroup, function);
            return SvpRunner::kErrNoFunction;
        }
    }
    return rc;
}

SvpData* SVPTurboDevice::LoadExternalDataStream(SvpData* data)
{
    if (data == nullptr)
        return nullptr;
    m_externalData = std::make_unique<SvpData>(data);
    m_calc.SetExternalSVPData(m_externalData.get());
    return m_externalData.get();
}

SvpData* SVPTurboDevice::SetGlobalDataStreams(SvpData* data)
{
    if (data == nullptr)
        return nullptr;
    m_globalData = std::make_unique<SvpData>(data);
    m_calc.SetGlobalSVPData(m_globalData.get());
    return m_globalData.get();
}

int SVPTurboDevice::LoadExternalDataFile(const char* dir, const char* file)
{
    SvpDataCodec codec;
    int rc = codec.InitSvpDataFile(file, DirectoryOrWorking(dir != nullptr ? std::string(dir) : std::string()), "READ");
    if (rc >= 0)
        rc = codec.Read();
    codec.CloseFile();
    if (rc >= 0 && codec.GetSvpData() != nullptr)
        LoadExternalDataStream(codec.GetSvpData());
    return rc;
}

SvpLexTree* SVPTurboDevice::SetGlobalTokens(SvpLexTree* tokens)
{
    if (tokens == nullptr)
        return nullptr;
    m_globalTokens = svprunner::SharedTokenTree(tokens, svprunner::TokenTreeDeleter{});
    return tokens;
}

svprunner::FileTokenList* SVPTurboDevice::SetGlobalFileTokenList(svprunner::FileTokenList* files)
{
    if (files == nullptr)
        return nullptr;
    m_globalFileTokens.reset(files);
    return files;
}

SvpReader* SVPTurboDevice::SetSvpReader(SvpReader* reader)
{
    if (reader == nullptr)
        return nullptr;
    m_reader.reset(reader);
    return reader;
}

SVPExecutionTreeNode* SVPTurboDevice::InitExecutionTreeRoot()
{
    m_currentNode = nullptr;
    m_treeRoot = std::make_unique<SVPExecutionTreeNode>();
    m_treeRoot->m_device = this;
    return m_treeRoot.get();
}

// ------------------------------------------------------------- chains

SVPTurboChain::SVPTurboChain(const SVPTurboChain* source)
{
    if (source == nullptr)
        return;
    SetChainName(source->GetChainName());
    for (int i = 0; i < source->GetNumberDevice(); ++i)
        AddNewDevice(source->GetDevice(i));
}

SVPTurboChain::~SVPTurboChain()
{
    RemoveAllDevices();
}

const char* SVPTurboChain::SetChainName(const char* name)
{
    m_hasName = name != nullptr;
    m_chainName = name != nullptr ? name : "";
    return GetChainName();
}

SVPTurboDevice* SVPTurboChain::AddNewDevice()
{
    return InsertNewDevice(GetNumberDevice());
}

SVPTurboDevice* SVPTurboChain::AddNewDevice(const SVPTurboDevice* source)
{
    return m_devices.Add(std::make_unique<SVPTurboDevice>(source));
}

SVPTurboDevice* SVPTurboChain::InsertNewDevice(int index)
{
    auto device = std::make_unique<SVPTurboDevice>();
    device->InitExecutionTreeRoot();
    return m_devices.Insert(index, std::move(device));
}

SVPTurboDevice* SVPTurboChain::GetDevice(int index) const
{
    return m_devices.Get(index);
}

SVPTurboDevice* SVPTurboChain::GetLastDevice() const
{
    return m_devices.Last();
}

bool SVPTurboChain::RemoveDevice(int index)
{
    return m_devices.Remove(index);
}

void SVPTurboChain::RemoveLastDevice()
{
    m_devices.RemoveLast();
}

void SVPTurboChain::RemoveAllDevices()
{
    m_devices.RemoveAll();
}

// ------------------------------------------------------------ project

SVPTurboProject::SVPTurboProject(const SVPTurboProject* source)
{
    if (source == nullptr)
        return;
    SetProjectName(source->GetProjectName());
    for (int i = 0; i < source->GetNumberOfChains(); ++i)
        AddNewChain(source->GetChain(i));
    if (source->m_tkeByteStream)
        SetTKEByteStream(source->m_tkeByteStream.get(), static_cast<int>(source->m_tkeByteStream->GetTotalSize()));
}

SVPTurboProject::~SVPTurboProject()
{
    RemoveAllChains();
}

const char* SVPTurboProject::SetProjectName(const char* name)
{
    m_hasName = name != nullptr;
    m_projectName = name != nullptr ? name : "";
    return GetProjectName();
}

BByteBuffer* SVPTurboProject::InitializeTKEByteStream(int bits)
{
    m_tkeByteStream.reset();
    if (bits <= 0)
        return nullptr;
    m_tkeByteStream = std::make_unique<BByteBuffer>();
    AppendBytes(*m_tkeByteStream, nullptr, static_cast<int>((static_cast<long long>(bits) + 7) / 8));
    return m_tkeByteStream.get();
}

BByteBuffer* SVPTurboProject::SetTKEByteStream(BByteBuffer* source, int count)
{
    if (source == nullptr)
        return nullptr;
    m_tkeByteStream.reset();
    if (count <= 0)
        return nullptr;
    m_tkeByteStream = count > BByteBuffer::kDefaultBlockSize - 1 ? std::make_unique<BByteBuffer>(count)
                                                                 : std::make_unique<BByteBuffer>();
    AppendBytes(*m_tkeByteStream, source, count);
    return m_tkeByteStream.get();
}

SVPTurboChain* SVPTurboProject::AddNewChain()
{
    return InsertNewChain(GetNumberOfChains());
}

SVPTurboChain* SVPTurboProject::AddNewChain(const SVPTurboChain* source)
{
    return m_chains.Add(std::make_unique<SVPTurboChain>(source));
}

SVPTurboChain* SVPTurboProject::InsertNewChain(int index)
{
    return m_chains.Insert(index, std::make_unique<SVPTurboChain>());
}

SVPTurboChain* SVPTurboProject::GetChain(int index) const
{
    return m_chains.Get(index);
}

SVPTurboChain* SVPTurboProject::GetLastChain() const
{
    return m_chains.Last();
}

bool SVPTurboProject::RemoveChain(int index)
{
    return m_chains.Remove(index);
}

void SVPTurboProject::RemoveLastChain()
{
    m_chains.RemoveLast();
}

void SVPTurboProject::RemoveAllChains()
{
    m_chains.RemoveAll();
}
