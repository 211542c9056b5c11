// The algorithm processor's turbo run: the devices of a chain walk their
// own algorithms side by side, and each step joins what they need of the
// chain into one action: a wait, a state move, loop control, or one scan
// over the whole chain made of every device's row.
//
// A device's turn runs its device-local instructions (assignments, pins,
// files, conditions, blocks) at once and stops at the first instruction
// that needs the chain; that instruction stays pending until a step serves
// it, so nothing is evaluated twice and nothing is dropped. A step serves
// the first kind of action in a fixed order and holds the devices that want
// another one. A scan needs every device that is not waiting: devices at
// SYNC, at the end of their function, or done with their operation add
// their bypass patterns; devices that want scans of different registers
// cannot be joined and fail the run as out of step.

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "algorithm/SVPFileStructure.h"
#include "algorithm/SvpReader.h"
#include "algorithm/runner/RunnerText.h"
#include "algorithm/runner/SvpRunner.h"
#include "algorithm/runner/TurboProject.h"
#include "base/ErrorHandler.h"
#include "fusedata/RowDataStream.h"
#include "fusedata/SvpData.h"
#include "fusedata/SvpLexTree.h"

using svprunner::CutAtSemicolon;
using svprunner::FindBlankOrTab;
using svprunner::npos;
using svprunner::Num;
using svprunner::Trim;
using svprunner::TrimEnd;
using svprunner::TrimStart;

namespace {

// What a device needs of the step. The action kinds are in the order in
// which a step serves them.
enum Kind : int {
    // Also the kind of a freshly reset want. TurboChain gives such a device its turn before the
    // step picks an action, so TurboJointAction leaves this kind out when it looks for the
    // smallest one.
    kNeedsTurn,
    kWaitSync, // at SYNC: held until every device waits
    kWaitEnd,  // at the end of its function: held until every device is
    kDone,     // its operation has no more functions
    kLoopDelay,
    kByteDelay,
    kRunTest,
    kLoopCount,
    kLoop,
    kFrequency,
    kState,
    kEndDR,
    kEndIR,
    // The scan kinds begin here. TurboJointAction compares with this value: smaller kinds may be
    // served for some devices while others hold, but from here on the devices that are not waiting
    // must agree. A new kind has to go on the right side of this line.
    kEsdr,
    kIrScan,
    // Has to stay the last enumerator: TurboJointAction takes kDrScan + 1 to mean that no action
    // was found.
    kDrScan,
};

} // namespace

namespace svprunner {

// A row of `bits` bits (right-aligned: bit 0 in the last byte).
struct Bits {
    // Holds length / 8 bytes, rounded up. The unused high bits of the first byte carry no meaning,
    // and BitAt is not asked for them.
    std::vector<unsigned char> bytes;
    int length = 0;
};

// One device's pending action.
struct TurboWant {
    // Assigning a new TurboWant is how a device is released: the kind falls back to kNeedsTurn and
    // no operand of the served action is left over.
    int kind = kNeedsTurn;
    // STATE_UNDEFINED means the device named no state and goes along with whatever state the
    // others ask for.
    eStates state = STATE_UNDEFINED;
    int clocks = 0;
    float delay = 0.0f;
    int count = 0;
    float frequency = 0.0f;
    // A scan's rows; a verify has its expected bits and its mask.
    Bits tdi, tdo, mask, dmask;
    // While this is false, tdo and mask are empty rows. TurboScan then puts zero rows of the TDI's
    // length in their place, so that the joined rows keep their positions.
    bool verify = false;
    bool hasMask = false;
    bool poll = false;
    bool hasDmask = false;
    // The instruction node whose children form the loop; TurboAdvance enters it once the port has
    // accepted the loop.
    SVPFileStructure* loopBody = nullptr;
};

} // namespace svprunner

namespace {

using S = SVPFileStructure;
using svprunner::Bits;
using svprunner::TurboWant;

// These kinds ask nothing of the chain. Such a device does not hold up a step, and in an IR or DR
// scan it is represented by its bypass pattern.
bool Waiting(int kind)
{
    return kind == kWaitSync || kind == kWaitEnd || kind == kDone;
}

Bits FromBuffer(const BByteBuffer* buffer, int bits)
{
    // The byte count rounds up, so 12 bits take 2 bytes. The resize fills with zeros, which makes
    // a null buffer an all-zero row. The length must not be negative, as the count becomes an
    // unsigned size; TurboScanWant refuses such lengths before it comes here.
    Bits out;
    out.length = bits;
    const int n = static_cast<int>((static_cast<long long>(bits) + 7) / 8);
    out.bytes.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n && buffer != nullptr; ++i)
        out.bytes[static_cast<std::size_t>(i)] = svprunner::AlignedByte(*buffer, n, i);
    return out;
}

Bits Filled(int bits, bool ones)
{
    // With ones, the unused high bits of the first byte are set too; this does no harm, since rows
    // are read bit by bit up to their length.
    Bits out;
    out.length = bits;
    out.bytes.assign(static_cast<std::size_t>((static_cast<long long>(bits) + 7) / 8), ones ? 0xFF : 0x00);
    return out;
}

Bits FromPattern(jtagShiftBitStream* pattern, int bits)
{
    Bits out = Filled(bits, false);
    if (pattern == nullptr)
        return out;
    const int n = static_cast<int>(out.bytes.size());
    // Pattern and row may differ in byte count, so they are lined up at their last bytes, where
    // bit 0 lies.
    const int have = static_cast<int>((static_cast<long long>(pattern->GetBufferBitSize()) + 7) / 8);
    for (int i = 0; i < n; ++i) {
        // A 1-byte pattern in a 2-byte row gives at = -1, then 0: a zero byte, then the pattern. A
        // 3-byte pattern in the same row gives 1, then 2, and its leading byte is dropped.
        const int at = have - n + i;
        out.bytes[static_cast<std::size_t>(i)] = at >= 0 ? pattern->ReadByte(at) : 0;
    }
    return out;
}

bool BitAt(const Bits& row, long long k)
{
    // Bit 9 of a 2-byte row is in byte 2 - 1 - 1 = 0, at position 1. The caller keeps k below the
    // row's length; a larger k could wrap the unsigned index.
    const std::size_t byte = row.bytes.size() - 1 - static_cast<std::size_t>(k / 8);
    return (row.bytes[byte] >> (k % 8)) & 1;
}

// The rows joined: the first device's bits most significant, the last
// device's shifted first.
void Join(const std::vector<Bits>& rows, RowDataStream& out)
{
    // The sum is kept in 64 bits while the rows are laid out. Rows of 3 and 5 bits give 8 bits in
    // one byte: the last row fills bits 0 to 4, the first row bits 5 to 7. A row of length 0 takes
    // no place.
    long long total = 0;
    for (const Bits& row : rows)
        total += row.length;
    std::vector<unsigned char> bytes(static_cast<std::size_t>((total + 7) / 8), 0);
    long long at = 0;
    // Walking backwards puts the last device at bit 0. The position runs on across rows without
    // rounding to bytes, so a device's bits may start in the middle of a byte.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        for (long long k = 0; k < row->length; ++k, ++at)
            if (BitAt(*row, k))
                bytes[bytes.size() - 1 - static_cast<std::size_t>(at / 8)] |=
                    static_cast<unsigned char>(1u << (at % 8));
    }
    out.AppendBytes(bytes.data(), bytes.size());
    // The bytes alone do not tell the length: 10 joined bits fill 2 bytes. TurboScan takes the
    // scan's length from this field.
    out.m_nBitLength = static_cast<int>(total);
}

bool SameBits(const Bits& a, const Bits& b)
{
    // Rows of different length differ even if the extra bits are zero. Comparing bits instead of
    // bytes keeps the unused high bits out of the result.
    if (a.length != b.length)
        return false;
    for (long long k = 0; k < a.length; ++k)
        if (BitAt(a, k) != BitAt(b, k))
            return false;
    return true;
}

} // namespace

// State of one chain's run. The vectors are indexed by the device's position in the chain and get
// their sizes in TurboPrepare before a function is started.
struct SvpRunner::TurboRun {
    SVPTurboChain* chain = nullptr;
    // Plain pointers to the chain's devices. A device is added once its operation has been
    // checked, so the clean-up in TurboChain touches just those that got that far.
    std::vector<SVPTurboDevice*> devices;
    std::vector<TurboWant> wants;
    // Whether a device's IR holds its bypass instruction, as far as the run
    // has shifted it: only then does its bypass data stand for its DR.
    std::vector<bool> irBypass;
    // The loop written for the chain and the loop bodies its devices are in.
    bool loopOpen = false;
    // The tree node of the loop body a device is inside, or null when it is outside. TurboAdvance
    // sets it and TurboLeaveBody clears it when that very node is left.
    std::vector<SVPExecutionTreeNode*> loopBodies;
    // Stays set after a device has left the body, until the loop is closed on the port. Together
    // with loopBodies it tells a device that has left from one that was waiting and did not enter.
    std::vector<bool> loopMembers;
    // The device whose LVDS pairs the next data-masked scan uses.
    int lvdsDevice = -1;
    // The function the last turn worked in, for the reports.
    std::string function;
};

// ------------------------------------------------------------ context

void SvpRunner::TurboSwap(SVPTurboDevice* device)
{
    // The exchange is its own inverse: a second call with the same device puts both sides back.
    // Between the two calls the device's members hold the processor's own tables, so code working
    // in the context must use the processor's members.
    std::swap(m_reader, device->m_reader);
    std::swap(m_globalTokens, device->m_globalTokens);
    std::swap(m_globalData, device->m_globalData);
    std::swap(m_externalData, device->m_externalData);
    std::swap(m_globalFileTokens, device->m_globalFileTokens);
    // The local tables hang on the root of the device's execution tree. The root must therefore
    // not be replaced between the two swaps, which is why functions are started outside a turn.
    if (SVPExecutionTreeNode* root = device->m_treeRoot.get()) {
        std::swap(m_localTokens, root->m_localTokens);
        std::swap(m_localData, root->m_localData);
        std::swap(m_localFileTokens, root->m_localFileTokens);
    }
    // Has to come after the swaps, since the evaluator is handed the addresses of whatever tables
    // the processor holds at that moment.
    PointEvaluatorAtOwnTables();
}

void SvpRunner::PointEvaluatorAtOwnTables()
{
    // The evaluator gets bare pointers and keeps no tie to the members. After a member is
    // exchanged they have to be set again, or expressions would be worked out on another device's
    // names and values.
    m_calc.SetGlobalTokenTree(m_globalTokens.get());
    m_calc.SetLocalTokenTree(m_localTokens.get());
    m_calc.SetGlobalSVPData(m_globalData.get());
    m_calc.SetLocalSVPData(m_localData.get());
    m_calc.SetExternalSVPData(m_externalData.get());
}

namespace {

// The processor works in the device's context for the guard's life.
class DeviceContext {
public:
    // Swaps in on construction and out on destruction, so the early returns of a turn also bring
    // the processor's own context back.
    DeviceContext(std::function<void(SVPTurboDevice*)> swap, SVPTurboDevice* device)
        : m_swap(std::move(swap)), m_device(device)
    {
        m_swap(m_device);
    }
    // A copy would swap once more when destroyed and leave the processor in the wrong context.
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;
    ~DeviceContext() { m_swap(m_device); }

private:
    std::function<void(SVPTurboDevice*)> m_swap;
    SVPTurboDevice* m_device;
};

} // namespace

// ------------------------------------------------------------ the run

int SvpRunner::TurboExecute()
{
    if (m_turboProject == nullptr)
        return 0;
    if (m_port == nullptr) {
        ProcessException(kErrNoPort, kErrorGroup, "");
        return kErrNoPort;
    }
    // While the run lasts, a device's declarations count every stream of it.
    const auto countWholeRun = [this](bool on) {
        // The callback holds a pointer to this processor, so it is installed for the run and taken
        // away afterwards. The loop over the chains ends on a failure instead of returning, so the
        // removal is reached then too.
        for (int c = 0; c < m_turboProject->GetNumberOfChains(); ++c) {
            SVPTurboChain* chain = m_turboProject->GetChain(c);
            for (int d = 0; d < chain->GetNumberDevice(); ++d)
                chain->GetDevice(d)->m_heldByRun = on ? std::function<long long()>([this] { return HeldStreamBytes(); })
                                                      : nullptr;
        }
    };
    countWholeRun(true);
    int rc = 0;
    // The chains run one after the other; the first negative result keeps the remaining ones from
    // starting.
    for (int c = 0; c < m_turboProject->GetNumberOfChains() && rc >= 0; ++c)
        rc = TurboChain(m_turboProject->GetChain(c));
    countWholeRun(false);
    return rc;
}

int SvpRunner::TurboFail(TurboRun& run, int device, int code, const std::string& text)
{
    // Reports the error, then the function and, if a device is given, its name. Index -1 is for
    // failures that belong to the chain as a whole. The code is handed back so that a caller can
    // report and return in one statement.
    ProcessException(code, kErrorGroup, text.c_str());
    const SVPTurboDevice* d = device >= 0 ? run.devices[static_cast<std::size_t>(device)] : nullptr;
    const std::string where = d != nullptr && d->GetDeviceName() != nullptr ? d->GetDeviceName() : "";
    const std::string line = "Failed in Function " + run.function + (where.empty() ? "" : " of " + where) +
                             " (see log file for more details)\n";
    ProcessException(0, 0, line.c_str());
    return code;
}

int SvpRunner::TurboOutOfStep(TurboRun& run, const std::string& why)
{
    return TurboFail(run, -1, kErrOutOfStep, why);
}

int SvpRunner::TurboPrepare(TurboRun& run)
{
    SVPTurboChain* chain = run.chain;
    // The checks cover the whole chain before a function is started, so a missing operation in the
    // last device is found before anything is sent to the port.
    for (int i = 0; i < chain->GetNumberDevice(); ++i) {
        SVPTurboDevice* device = chain->GetDevice(i);
        const std::string name = device->GetDeviceName() != nullptr ? device->GetDeviceName() : Num(i);
        // Without an operation a device would never reach a SYNC or a
        // function end with the others.
        if (device->GetSelectedOperation() == nullptr || device->m_reader == nullptr) {
            ProcessException(kErrNoSelectedOperation, kErrorGroup, name.c_str());
            return kErrNoSelectedOperation;
        }
        const char* operation = device->GetSelectedOperation();
        const int group = device->GetOperationGoup();
        bool found = false;
        // The selected name must match an operation of the device's group exactly, letter case
        // included.
        for (int k = 0; k < device->m_reader->GetNumberOfOperations(group) && !found; ++k) {
            const char* listed = device->m_reader->GetOperationName(group, k);
            found = listed != nullptr && std::strcmp(listed, operation) == 0;
        }
        if (!found) {
            ProcessException(kErrNoOperation, kErrorGroup, operation);
            return kErrNoOperation;
        }
        run.devices.push_back(device);
    }
    const std::size_t n = run.devices.size();
    run.wants.assign(n, TurboWant{});
    // No device counts as bypassed at the start, whatever its IR may hold. An IR scan of the run
    // has to show it before a waiting device can take part in a DR scan.
    run.irBypass.assign(n, false);
    run.loopBodies.assign(n, nullptr);
    run.loopMembers.assign(n, false);
    for (std::size_t d = 0; d < n; ++d) {
        // The indexed state above must exist by now, because TurboStartFunction writes the
        // device's entry in wants.
        run.devices[d]->SetFunctionListIndex(0);
        if (const int rc = TurboStartFunction(run, static_cast<int>(d)); rc < 0)
            return rc;
    }
    return 0;
}

int SvpRunner::TurboChain(SVPTurboChain* chain)
{
    TurboRun run;
    run.chain = chain;
    int rc = TurboPrepare(run);
    const std::size_t n = run.devices.size();
    // One round gives turns to the devices that need one, then either serves one joint action or,
    // if the whole chain waits, releases the SYNCs or starts the next functions. A failed
    // preparation or an empty chain skips the loop.
    while (rc >= 0 && n > 0) {
        for (std::size_t d = 0; d < n && rc >= 0; ++d)
            if (run.wants[d].kind == kNeedsTurn)
                rc = TurboTurn(run, static_cast<int>(d));
        if (rc < 0)
            break;
        // After the turns no device is left at kNeedsTurn: a turn ends in failure, in a wait or
        // with a pending action.
        const bool allWaiting =
            std::all_of(run.wants.begin(), run.wants.end(), [](const TurboWant& w) { return Waiting(w.kind); });
        if (!allWaiting) {
            rc = TurboJointAction(run);
            continue;
        }
        // SYNCs are released before function ends are looked at. With two devices at SYNC and a
        // third one done, the two go on and the third stays as it is.
        if (std::any_of(run.wants.begin(), run.wants.end(), [](const TurboWant& w) { return w.kind == kWaitSync; })) {
            // Every device waits: the SYNCs are passed together.
            for (std::size_t d = 0; d < n; ++d)
                if (run.wants[d].kind == kWaitSync)
                    TurboAdvance(run, static_cast<int>(d));
            continue;
        }
        if (std::all_of(run.wants.begin(), run.wants.end(), [](const TurboWant& w) { return w.kind == kDone; }))
            break;
        // Reached when the devices are at a function's end or done, with at least one at an end.
        // Devices whose list is used up turn to kDone here, which is what finally ends the loop.
        rc = TurboNextFunctions(run);
    }
    // The project can be run again; the processor keeps nothing of it.
    for (SVPTurboDevice* device : run.devices) {
        device->SetFunctionListIndex(0);
        device->InitExecutionTreeRoot();
    }
    return rc;
}

// ---------------------------------------------------------- functions

int SvpRunner::TurboStartFunction(TurboRun& run, int d)
{
    // Works on the device's own reader and tables and replaces its tree root, so it must run while
    // the processor is not in that device's context.
    SVPTurboDevice* device = run.devices[static_cast<std::size_t>(d)];
    TurboWant& want = run.wants[static_cast<std::size_t>(d)];
    want = TurboWant{};
    const char* operation = device->GetSelectedOperation();
    const int group = device->GetOperationGoup();
    const int index = device->GetFunctionListIndex();
    SvpReader* reader = device->m_reader.get();
    // An operation with an empty function list is done at once, and the device then idles through
    // the run.
    if (index >= reader->GetNumberOfFunctions(group, operation)) {
        want.kind = kDone;
        return 0;
    }
    const char* function = reader->GetOperationFunction(group, operation, index);
    run.function = function != nullptr ? function : operation;
    // The function's name leads to its body in two steps: the device's global tokens give a
    // declaration index, and that index picks the child of the file's root. A missing token, a
    // negative index or a missing child ends as kErrNoFunction.
    const SVPTokens* token = svprunner::FindToken(device->m_globalTokens.get(), function);
    SVPFileStructure* root = reader->GetSVPFileStructure();
    SVPFileStructure* body = token != nullptr && token->m_nDeclarationIndex >= 0 && root != nullptr
                                 ? root->GetSubFileStructure(token->m_nDeclarationIndex)
                                 : nullptr;
    if (body == nullptr)
        return TurboFail(run, d, kErrNoFunction, run.function);
    SVPExecutionTreeNode* node = device->InitExecutionTreeRoot();
    if (const int rc = node->SetSVPFileNode(body, true); rc < 0)
        return TurboFail(run, d, rc, node->m_errorInstruction.empty() ? run.function : node->m_errorInstruction);
    node->SetInstructionIndex(0);
    node->SetRepeatIteration(-1);
    device->SetCurrentExecutionTreeNode(node);
    return 0;
}

int SvpRunner::TurboNextFunctions(TurboRun& run)
{
    // Looks only at devices at a function's end; those already done are passed over.
    const std::size_t n = run.devices.size();
    std::vector<int> next;
    int sequential = -1;
    for (std::size_t d = 0; d < n; ++d) {
        if (run.wants[d].kind != kWaitEnd)
            continue;
        SVPTurboDevice* device = run.devices[d];
        const char* operation = device->GetSelectedOperation();
        const int group = device->GetOperationGoup();
        const int index = device->GetFunctionListIndex() + 1;
        if (index >= device->m_reader->GetNumberOfFunctions(group, operation)) {
            run.wants[d].kind = kDone;
            continue;
        }
        const char* type = device->m_reader->GetOperationType(group, operation, index);
        // The first device in chain order whose next function carries this type wins.
        if (sequential < 0 && type != nullptr && std::strcmp(type, "[SEQUENTIAL]") == 0)
            sequential = static_cast<int>(d);
        next.push_back(static_cast<int>(d));
    }
    // A sequential function runs on one device at a time, the others wait.
    if (sequential >= 0)
        next.assign(1, sequential);
    bool commented = false;
    for (const int d : next) {
        SVPTurboDevice* device = run.devices[static_cast<std::size_t>(d)];
        // The index moves only for a device that really starts; the search above merely looked at
        // index + 1.
        device->SetFunctionListIndex(device->GetFunctionListIndex() + 1);
        if (const int rc = TurboStartFunction(run, d); rc < 0)
            return rc;
        const char* comment = device->m_reader->GetOperationComment(
            device->GetOperationGoup(), device->GetSelectedOperation(), device->GetFunctionListIndex());
        // Devices that start together write a single SVF comment, the first one that is not empty
        // in chain order.
        if (!commented && m_port->IsWriteSVF() && comment != nullptr && *comment != '\0') {
            m_port->WriteSVFComment(comment);
            commented = true;
        }
    }
    return 0;
}

// -------------------------------------------------------------- turns

int SvpRunner::TurboTurn(TurboRun& run, int d)
{
    // The names are fetched before the context is entered, because the swap below moves the
    // device's reader into the processor.
    SVPTurboDevice* device = run.devices[static_cast<std::size_t>(d)];
    const char* operation = device->GetSelectedOperation();
    const char* function =
        device->m_reader->GetOperationFunction(device->GetOperationGoup(), operation, device->GetFunctionListIndex());
    run.function = function != nullptr ? function : operation;
    // Covers the whole turn, so assignments and conditions see this device's values. The guard
    // swaps back when the turn ends or fails.
    DeviceContext context([this](SVPTurboDevice* x) { TurboSwap(x); }, device);
    bool turnEnds = false;
    int rc = 0;
    // Every instruction moves the device on or ends its turn; the walk is
    // bounded by the algorithm, its repeats and blocks.
    while (rc >= 0 && !turnEnds)
        rc = TurboInstruction(run, d, turnEnds);
    return rc;
}

int SvpRunner::TurboEnterBody(TurboRun& run, int d, SVPFileStructure* body, int iteration)
{
    // Pushes a node for the body onto the device's execution tree and goes on there. The parent's
    // index stays at the block instruction; TurboLeaveBody moves past it later. The iteration is
    // the number of passes, the first included.
    SVPTurboDevice* device = run.devices[static_cast<std::size_t>(d)];
    SVPExecutionTreeNode* node = device->GetCurrentExecutionTreeNode();
    SVPExecutionTreeNode* child = node->InsertLast();
    if (child == nullptr)
        return TurboFail(run, d, kErrNoMemory, run.function);
    child->SetSVPFileNode(body, false);
    child->SetInstructionIndex(0);
    child->SetRepeatIteration(iteration);
    device->SetCurrentExecutionTreeNode(child);
    return 0;
}

int SvpRunner::TurboLeaveBody(TurboRun& run, int d)
{
    SVPTurboDevice* device = run.devices[static_cast<std::size_t>(d)];
    SVPExecutionTreeNode* node = device->GetCurrentExecutionTreeNode();
    SVPExecutionTreeNode* parent = node->GetParentNode();
    // The function's own body has no parent, so its end becomes a wait for the other devices
    // rather than a step outward.
    if (parent == nullptr) {
        run.wants[static_cast<std::size_t>(d)].kind = kWaitEnd;
        return 0;
    }
    // The count falls at the end of a pass. REPEAT 3 starts with 3, goes back with 2, then with 1,
    // and the third pass finds a value below 2 and leaves.
    if (node->GetRepeatIteration() >= 2) {
        node->SetRepeatIteration(node->GetRepeatIteration() - 1);
        node->SetInstructionIndex(0);
        return 0;
    }
    // Compared with the loop's own node, so leaving an IF or REPEAT nested in the loop does not
    // count as leaving the loop.
    if (run.loopBodies[static_cast<std::size_t>(d)] == node)
        run.loopBodies[static_cast<std::size_t>(d)] = nullptr;
    // The device is moved to the parent before the child is removed, so it does not keep a pointer
    // to a removed node.
    device->SetCurrentExecutionTreeNode(parent);
    parent->RemoveLastChild();
    parent->SetInstructionIndex(parent->GetInstructionIndex() + 1);
    return 0;
}

int SvpRunner::TurboInstruction(TurboRun& run, int d, bool& turnEnds)
{
    // Carries out one instruction in the device's context. Device-local ones advance the index or
    // enter a block; the others fill in the want, end the turn and leave the index where it is.
    SVPTurboDevice* device = run.devices[static_cast<std::size_t>(d)];
    TurboWant& want = run.wants[static_cast<std::size_t>(d)];
    SVPExecutionTreeNode* node = device->GetCurrentExecutionTreeNode();
    SVPFileStructure* body = node->GetSVPFileNode();
    const int index = node->GetInstructionIndex();
    if (body == nullptr || index >= body->GetChildNumber()) {
        const int rc = TurboLeaveBody(run, d);
        // Leaving a nested body keeps kNeedsTurn and the turn goes on in the parent; the end of
        // the function has set kWaitEnd and stops it.
        turnEnds = want.kind != kNeedsTurn;
        return rc;
    }
    SVPFileStructure* child = body->GetSubFileStructure(index);
    const char* raw = child != nullptr ? child->GetInstruction() : nullptr;
    if (raw == nullptr)
        return TurboFail(run, d, kErrNoText, run.function);
    const std::string text = raw;
    SetErrorInstruction(raw);
    // For instructions that are finished within the turn. A pending one must not use it, as
    // TurboAdvance moves past it once it is served, and the next instruction would be skipped.
    const auto next = [node] { node->SetInstructionIndex(node->GetInstructionIndex() + 1); };

    // The keyword ends at the first blank or tab, or else at the semicolon, as in "SYNC;". A bare
    // "ELSE" has neither and is taken whole.
    std::size_t sep = text == "ELSE" ? 4 : FindBlankOrTab(text);
    if (sep == npos)
        sep = text.find(';');
    if (sep == npos)
        return TurboFail(run, d, kErrSyntax, text);
    const std::string keyword(TrimEnd(std::string_view(text).substr(0, sep)));
    const uint16_t opcode = GetInstructionOpcode(keyword.c_str());
    // The text is no known instruction. Declarations are passed over at run time; what remains
    // must contain '=' and begin with a known name to be an assignment.
    if (opcode == 0xFFFF) {
        if (IsTokenDeclaration(keyword.c_str())) {
            next();
            return 0;
        }
        if (text.find('=') == npos)
            return TurboFail(run, d, kErrSyntax, text);
        if (!IsToken(keyword.c_str()))
            return TurboFail(run, d, kErrName, text);
        if (const int rc = ProcessAssignment(text.c_str()); rc < 0)
            return TurboFail(run, d, rc, text);
        next();
        return 0;
    }
    // For a bare "ELSE" sep is 4, so sep + 1 would lie past the end, where substr throws. The
    // minimum turns that into an empty operand.
    const std::string operand(CutAtSemicolon(TrimStart(std::string_view(text).substr(std::min(sep + 1, text.size())))));
    // Leaves the action pending and ends the turn. It returns 0 so that a case can return it
    // directly.
    const auto ends = [&](int kind) {
        want.kind = kind;
        turnEnds = true;
        return 0;
    };
    int count = 0;
    switch (opcode) {
    // Instructions that have no effect in a turbo run; the device passes them and its turn goes
    // on.
    case S::kUndefined:
    case S::kESIR:
    case S::kESIR_VERIFY:
    case S::kESDR_VERIFY:
    case S::kComment:
    case S::kEQUAL:
    case S::kNOT_EQUAL: next(); return 0;
    // A device that is not the last one passes these without reading the operand.
    case S::kHDR:
    case S::kTDR:
    case S::kHIR:
    case S::kTIR:
    case S::kUHDR:
        // The chain's header and trailer are the last device's to set.
        if (d + 1 == static_cast<int>(run.devices.size())) {
            if (const int rc = ExecuteHeader(opcode, operand, false); rc < 0)
                return TurboFail(run, d, rc, text);
        }
        next();
        return 0;
    case S::kENDDR:
    case S::kENDIR:
    case S::kSTATE: {
        const eStates state = GetStateOperand(CutAtSemicolon(operand));
        // An operand that names no known state is skipped and does not end the turn.
        if (state == STATE_UNDEFINED) {
            next();
            return 0;
        }
        want.state = state;
        return ends(opcode == S::kENDDR ? kEndDR : opcode == S::kENDIR ? kEndIR : kState);
    }
    case S::kFREQUENCY: {
        // Takes the number in front of the unit: "1.0E6 HZ" gives "1.0E6". With nothing in front
        // of HZ, or no HZ at all, the instruction is malformed.
        const std::size_t at = operand.find("HZ");
        if (at == npos || at == 0)
            return TurboFail(run, d, kErrMalformed, text);
        const std::string value(TrimEnd(std::string_view(operand).substr(0, at)));
        if (const int rc = m_calc.GetFloatOperand(value.c_str(), &want.frequency); rc < 0)
            return TurboFail(run, d, rc, text);
        return ends(kFrequency);
    }
    case S::kRUN_TEST:
    case S::kLDELAY:
    case S::kBDELAY: {
        const std::string_view o = Trim(operand);
        // Without an operand the action is still pending, with no state, no clocks and no delay,
        // and so adds nothing to the merged values.
        if (!o.empty()) {
            if (const int rc = ReadDelayOperand(o, opcode != S::kRUN_TEST, want.state, want.clocks, want.delay); rc < 0)
                return TurboFail(run, d, rc, text);
        }
        return ends(opcode == S::kRUN_TEST ? kRunTest : opcode == S::kLDELAY ? kLoopDelay : kByteDelay);
    }
    case S::kLCOUNT:
        if (const int rc = EvaluateCount(operand, want.count); rc < 0)
            return TurboFail(run, d, rc, text);
        return ends(kLoopCount);
    // REPEAT is walked by the device itself, pass after pass, and its scans reach the port one by
    // one. LOOP is opened on the port, which gets the count, so the device walks that body once.
    case S::kLoop:
    case S::kRepeat:
        if (const int rc = EvaluateCount(operand, count); rc < 0)
            return TurboFail(run, d, rc, text);
        // A count below 1 runs the body not at all, as a single device does.
        if (count < 1) {
            next();
            return 0;
        }
        if (opcode == S::kRepeat)
            return TurboEnterBody(run, d, child, count);
        want.count = count;
        want.loopBody = child;
        return ends(kLoop);
    case S::kSIR:
    case S::kSIR_VERIFY:
    case S::kSDR:
    case S::kSDR_VERIFY:
    case S::kLSDR:
        // TurboScanWant returns its codes without reporting them; the report with the
        // instruction's text is made here.
        if (const int rc = TurboScanWant(run, d, opcode, child); rc < 0)
            return TurboFail(run, d, rc, text);
        turnEnds = true;
        return 0;
    case S::kESDR: return ends(kEsdr);
    case S::kSYNC:
        // New patterns are stored before the device begins to wait, so the scans it idles through
        // already use them.
        if (jtagShiftBitStream* pattern = child->GetBypassInstruction()) {
            // The recorded length stays, as for any pattern set.
            device->SetBypassInstruction(*pattern);
        }
        if (jtagShiftBitStream* pattern = child->GetBypassData())
            device->SetBypassData(*pattern);
        return ends(kWaitSync);
    case S::kIF:
    case S::kELSEIF: {
        // After a branch has been taken, a later ELSEIF is passed without evaluating its
        // condition.
        if ((opcode == S::kELSEIF && node->branchTaken) || operand.find('(') == npos) {
            next();
            return 0;
        }
        bool holds = false;
        if (const int rc = EvaluateCondition(operand, holds); rc < 0)
            return TurboFail(run, d, rc, text);
        // Kept on the node that holds the IF, not on the branch's body, because the body's node is
        // gone by the time the following ELSEIF or ELSE looks. If IF fails and ELSEIF holds, the
        // flag is true and ELSE is passed.
        node->branchTaken = holds;
        if (!holds) {
            next();
            return 0;
        }
        return TurboEnterBody(run, d, child, 1);
    }
    case S::kELSE:
        if (node->branchTaken) {
            next();
            return 0;
        }
        return TurboEnterBody(run, d, child, 1);
    case S::kSetPin:
    case S::kFopen:
    case S::kFclose:
    case S::kFwrite: {
        // Pins and files are handled within the turn, before the step's joint action, and in chain
        // order between devices.
        const int rc = opcode == S::kSetPin   ? ProcessSetPin(operand)
                       : opcode == S::kFopen  ? OpenFile(operand)
                       : opcode == S::kFclose ? CloseFile(operand)
                                              : WriteFile(operand);
        if (rc < 0)
            return TurboFail(run, d, rc, text);
        next();
        return 0;
    }
    case S::kLVDS:
        if (const int rc = ParseLvdsPairs(text.c_str()); rc < 0)
            return TurboFail(run, d, rc, text);
        // The pairs are not among the things TurboSwap exchanges, so the run has to remember whose
        // they are. TurboScan uses this to find their place in the joined row.
        run.lvdsDevice = d;
        next();
        return 0;
    case S::kPrint: {
        const int rc = ProcessPrint(text.c_str());
        // A stop asked for by the print ends the whole run like an error, with kErrStopped as its
        // code.
        if (rc < 0 || rc == kPrintStop)
            return TurboFail(run, d, rc < 0 ? rc : kErrStopped, text);
        next();
        return 0;
    }
    case S::kSetReturnCode:
        if (const int rc = SetReturnCode(text.c_str()); rc < 0)
            return TurboFail(run, d, rc, text);
        next();
        return 0;
    default:
        // Byte-wide scans, TRY, the programming checks and the I2C
        // conditions have no joint form on a chain.
        return TurboFail(run, d, kErrTurboInstruction, text);
    }
}

int SvpRunner::TurboScanWant(TurboRun& run, int d, uint16_t opcode, SVPFileStructure* node)
{
    TurboWant& want = run.wants[static_cast<std::size_t>(d)];
    int bits = 0;
    // The length may be an expression, so this needs the device's context, as do the rows below.
    // The want stores finished bits and can be joined later outside that context.
    if (const int rc = m_calc.GetIntegerOperand(node->GetBitLength(), &bits); rc < 0)
        return rc;
    if (bits < 0)
        return kErrMalformed;
    RowDataStream tdi;
    if (const int rc = m_calc.GetBitStream(node->GetTDI(), &tdi); rc < 0)
        return rc;
    // Clears flags and rows, so that masks or expected bits from before cannot enter this scan.
    want = TurboWant{};
    want.tdi = FromBuffer(&tdi, bits);
    const bool ir = opcode == S::kSIR || opcode == S::kSIR_VERIFY;
    // A verifying instruction without a TDO text is shifted as a scan that compares nothing.
    want.verify =
        node->GetTDO() != nullptr && (opcode == S::kSIR_VERIFY || opcode == S::kSDR_VERIFY || opcode == S::kLSDR);
    // Set for LSDR even without a TDO. The scan still polls then, but with a zero mask for this
    // device.
    want.poll = opcode == S::kLSDR;
    if (want.verify) {
        RowDataStream tdo;
        if (const int rc = m_calc.GetBitStream(node->GetTDO(), &tdo); rc < 0)
            return rc;
        want.tdo = FromBuffer(&tdo, bits);
        if (const char* maskText = node->GetMASK()) {
            RowDataStream mask;
            if (const int rc = m_calc.GetBitStream(maskText, &mask); rc < 0)
                return rc;
            // An empty mask compares every bit, as on a single device.
            want.hasMask = mask.m_nBitLength > 0;
            want.mask = want.hasMask ? FromBuffer(&mask, bits) : Filled(bits, true);
        } else {
            want.mask = Filled(bits, true);
        }
    }
    // DMASK is read for a plain SDR alone, so a device's want does not hold both a data mask and a
    // verify.
    if (opcode == S::kSDR && node->GetDMASK() != nullptr) {
        RowDataStream dmask;
        if (const int rc = m_calc.GetBitStream(node->GetDMASK(), &dmask); rc < 0)
            return rc;
        want.dmask = FromBuffer(&dmask, bits);
        want.hasDmask = true;
    }
    want.kind = ir ? kIrScan : kDrScan;
    return 0;
}

// ------------------------------------------------------- joint action

void SvpRunner::TurboAdvance(TurboRun& run, int d)
{
    // Releases a device whose action was served, or whose SYNC was passed, and makes it due for a
    // turn in the next round.
    SVPTurboDevice* device = run.devices[static_cast<std::size_t>(d)];
    TurboWant& want = run.wants[static_cast<std::size_t>(d)];
    SVPExecutionTreeNode* node = device->GetCurrentExecutionTreeNode();
    if (want.kind == kLoop && want.loopBody != nullptr) {
        // The loop instruction stays the parent's: leaving the body moves past it.
        SVPExecutionTreeNode* child = node->InsertLast();
        child->SetSVPFileNode(want.loopBody, false);
        child->SetInstructionIndex(0);
        // One pass is enough, as the repeating is left to the loop opened on the port;
        // TurboLeaveBody leaves the body at its end.
        child->SetRepeatIteration(1);
        device->SetCurrentExecutionTreeNode(child);
        run.loopBodies[static_cast<std::size_t>(d)] = child;
        run.loopMembers[static_cast<std::size_t>(d)] = true;
    } else {
        node->SetInstructionIndex(node->GetInstructionIndex() + 1);
    }
    want = TurboWant{};
}

int SvpRunner::TurboJointAction(TurboRun& run)
{
    const std::size_t n = run.devices.size();
    // Settled before the next action is chosen, so the port gets the loop's end ahead of whatever
    // follows the loop.
    if (run.loopOpen) {
        // The loop ends when every device of it has left its body; one that
        // goes on past it while another is still inside cannot be joined.
        bool inside = false;
        bool left = false;
        for (std::size_t d = 0; d < n; ++d) {
            if (!run.loopMembers[d])
                continue;
            (run.loopBodies[d] != nullptr ? inside : left) = true;
        }
        if (left && inside)
            return TurboOutOfStep(run, "a device left the loop of the chain while another is still in it");
        // At this point no member is inside, so the loop is complete for the chain and can be
        // closed.
        if (left) {
            const int rc = m_port->SetEndLoop();
            if (rc != 0)
                return TurboFail(run, -1, CableResult(rc), "");
            run.loopOpen = false;
            run.loopMembers.assign(n, false);
        }
    }
    // The first kind wanted, in the order the step serves them.
    int kind = kDrScan + 1;
    // The smallest value wins. If one device wants kDrScan, another kRunTest and a third is done,
    // the wait is served first; the DR scan stays pending and is joined in a later step.
    for (const TurboWant& w : run.wants)
        if (!Waiting(w.kind) && w.kind != kNeedsTurn)
            kind = std::min(kind, w.kind);
    if (kind > kDrScan)
        return TurboOutOfStep(run, "no device wants an action of the chain");
    if (kind < kEsdr)
        return TurboMergedAction(run, kind);
    // Waiting devices are no obstacle, but an IR scan pending beside a DR scan ends the run.
    for (const TurboWant& w : run.wants)
        if (!Waiting(w.kind) && w.kind != kind)
            return TurboOutOfStep(run, "the devices want scans of different registers in one step");
    return TurboScan(run, kind);
}

int SvpRunner::TurboMergedAction(TurboRun& run, int kind)
{
    // Devices that want another kind are left out of the served list and keep their wants
    // unchanged.
    const std::size_t n = run.devices.size();
    std::vector<int> served;
    for (std::size_t d = 0; d < n; ++d)
        if (run.wants[d].kind == kind)
            served.push_back(static_cast<int>(d));
    // What the devices want of one kind, merged: the longest wait, the
    // largest count, the lowest frequency; states must agree.
    eStates state = STATE_UNDEFINED;
    int clocks = 0;
    float delay = 0.0f;
    int count = 0;
    float frequency = 0.0f;
    for (const int d : served) {
        const TurboWant& w = run.wants[static_cast<std::size_t>(d)];
        // A device without a state does not constrain the others; two different named states
        // cannot be merged.
        if (w.state != STATE_UNDEFINED) {
            if (state != STATE_UNDEFINED && state != w.state)
                return TurboOutOfStep(run, kind == kRunTest || kind == kLoopDelay || kind == kByteDelay
                                               ? "the devices want waits in different states"
                                               : "the devices want different states in one step");
            state = w.state;
        }
        // Each value is merged by itself: 100 clocks with 0.5 delay and 2000 clocks with 0.1 delay
        // become 2000 clocks with 0.5 delay, which satisfies both.
        clocks = std::max(clocks, w.clocks);
        delay = std::max(delay, w.delay);
        count = std::max(count, w.count);
        // Zero stands for no frequency, in a want and in the result so far. Wants of 10 MHz and 1
        // MHz give 1 MHz, which neither device finds too fast.
        if (w.frequency > 0.0f && (frequency <= 0.0f || w.frequency < frequency))
            frequency = w.frequency;
    }
    int rc = 0;
    switch (kind) {
    case kLoopDelay: rc = m_port->SetLoopDelay(state, clocks, delay); break;
    case kByteDelay: rc = m_port->SetByteModeLoopDelay(state, clocks, delay); break;
    case kRunTest:
        // One comment for the chain's wait, none for the devices' own.
        if (clocks > 0 && !(delay > 0.0f))
            WriteWaitComment(clocks);
        rc = m_port->RunTest(state, clocks, delay);
        break;
    case kLoopCount: rc = m_port->SetLoopCountMax(count); break;
    case kLoop: {
        // A loop repeats the chain's scans: it needs every device not waiting.
        for (std::size_t d = 0; d < n; ++d)
            if (!Waiting(run.wants[d].kind) && run.wants[d].kind != kLoop)
                return TurboOutOfStep(run, "a loop of one device while another does not loop");
        if (run.loopOpen)
            return TurboOutOfStep(run, "a loop inside the loop of the chain");
        rc = m_port->SetBeginLoop(count);
        // Marked open only if the port accepted it; from then on TurboJointAction watches for
        // devices leaving the body.
        run.loopOpen = rc == 0;
        break;
    }
    case kFrequency:
        // With m_revCRunTest set, or without a positive frequency, nothing is sent; the served
        // devices still move on.
        if (frequency > 0.0f && !m_revCRunTest)
            rc = m_port->SetFrequency(frequency);
        break;
    case kState: rc = m_port->State(state); break;
    // The flag tells the registers apart: false for DR here, true for IR below.
    case kEndDR: rc = m_port->SetEndState(false, state); break;
    case kEndIR: rc = m_port->SetEndState(true, state); break;
    default: break;
    }
    if (rc != 0)
        return TurboFail(run, -1, FailedStepCode(rc), StepText(FailedStepCode(rc), ""));
    // Devices advance only after the port has succeeded.
    for (const int d : served)
        TurboAdvance(run, d);
    return 0;
}

int SvpRunner::TurboScan(TurboRun& run, int kind)
{
    const std::size_t n = run.devices.size();
    const bool dr = kind != kIrScan;
    // A single zero bit is shifted once for the chain, however many devices ask for it. No rows
    // are joined, so waiting devices add nothing here.
    if (kind == kEsdr) {
        RowDataStream one;
        svprunner::AppendByte(one, 0);
        one.m_nBitLength = 1;
        const int rc = m_port->Scan(svprunner::PortScan::SDRExclusive, 1, &one, nullptr, nullptr, nullptr, nullptr, 0);
        if (rc != 0)
            return TurboFail(run, -1, FailedStepCode(rc), StepText(FailedStepCode(rc), ""));
        for (std::size_t d = 0; d < n; ++d)
            if (run.wants[d].kind == kEsdr)
                TurboAdvance(run, static_cast<int>(d));
        return 0;
    }
    // One row per device in each list, all of that device's length; with rows left out or of other
    // lengths, the joined TDI, TDO and masks would no longer line up.
    std::vector<Bits> tdi(n), tdo(n), mask(n), dmask(n);
    bool verify = false;
    bool poll = false;
    bool dmasked = false;
    bool plainDr = false;
    for (std::size_t d = 0; d < n; ++d) {
        const TurboWant& w = run.wants[d];
        SVPTurboDevice* device = run.devices[d];
        if (Waiting(w.kind)) {
            // An idle device adds its bypass pattern, compared with nothing.
            if (dr && !run.irBypass[d])
                return TurboOutOfStep(run, "device " +
                                               std::string(device->GetDeviceName() ? device->GetDeviceName() : Num(d)) +
                                               " waits without its bypass instruction in its IR");
            // In a DR scan the device counts with its bypass data's length, in an IR scan with its
            // bypass instruction's.
            const int bits = dr ? device->GetBypassDataLength() : device->GetBypassInstructionLength();
            tdi[d] = FromPattern(dr ? device->GetBypassData() : device->GetBypassInstruction(), bits);
            tdo[d] = Filled(bits, false);
            mask[d] = Filled(bits, false);
            dmask[d] = Filled(bits, false);
            continue;
        }
        tdi[d] = w.tdi;
        // Zero mask bits let a device that compares nothing stand in a verify that another device
        // asked for.
        tdo[d] = w.verify ? w.tdo : Filled(w.tdi.length, false);
        mask[d] = w.verify ? w.mask : Filled(w.tdi.length, false);
        dmask[d] = w.hasDmask ? w.dmask : Filled(w.tdi.length, false);
        verify = verify || w.verify;
        poll = poll || w.poll;
        dmasked = dmasked || w.hasDmask;
        // A DR scan that merely verifies counts as plain too, since it is shifted once.
        plainDr = plainDr || (dr && !w.poll && !w.hasDmask);
    }
    // A polling scan is repeated and a data-masked write is shifted twice:
    // a device that shifts once cannot be in it.
    if ((poll || dmasked) && plainDr)
        return TurboOutOfStep(run, "a polling or data-masked scan of one device beside a plain scan of another");
    if (poll && dmasked)
        return TurboOutOfStep(run, "a polling scan beside a data-masked scan");

    RowDataStream joinedTdi, joinedTdo, joinedMask;
    Join(tdi, joinedTdi);
    // The scan is as long as the rows together: IR rows of 8 and 10 bits give 18.
    const int bits = joinedTdi.m_nBitLength;
    int rc = 0;
    if (!dr) {
        if (verify) {
            Join(tdo, joinedTdo);
            Join(mask, joinedMask);
        }
        rc = m_port->Scan(verify ? svprunner::PortScan::SIRVerify : svprunner::PortScan::SIR, bits, &joinedTdi,
                          verify ? &joinedTdo : nullptr, verify ? &joinedMask : nullptr, nullptr, nullptr, 0);
    } else if (dmasked) {
        // No device has expected bits here: DMASK comes with a plain SDR, and a verifying or
        // polling device beside it was refused above.
        RowDataStream joinedDmask;
        Join(dmask, joinedDmask);
        // The pairs' cells lie behind the DR bits of every device after theirs.
        long long behind = 0;
        // Join puts later devices at the lower bits. If device 0 of three owns the pairs and
        // devices 1 and 2 shift 100 and 1 bits, its cell 5 is bit 106 of the chain. Bypass bits of
        // idle devices count as well. Without LVDS pairs the index is -1 and the sum stays 0.
        for (std::size_t d = static_cast<std::size_t>(run.lvdsDevice + 1); run.lvdsDevice >= 0 && d < n; ++d)
            behind += tdi[d].length;
        rc = TurboDmaskScan(joinedTdi, joinedDmask, behind);
    } else if (poll || verify) {
        Join(tdo, joinedTdo);
        Join(mask, joinedMask);
        // The write flag is set around the scan and taken back before the result is looked at, so
        // it does not stay on after a failure.
        const bool embedded = m_port->IsWriteSlimTKE() || m_port->IsWriteI2CTKE();
        if (embedded)
            m_port->EnableWriteData(3, true);
        rc = m_port->Scan(poll ? svprunner::PortScan::SDRLoopVerify : svprunner::PortScan::SDRVerify, bits, &joinedTdi,
                          &joinedTdo, &joinedMask, nullptr, nullptr, 0);
        if (embedded)
            m_port->EnableWriteData(0, false);
    } else {
        const bool slim = m_port->IsWriteSlimTKE();
        const bool i2c = m_port->IsWriteI2CTKE();
        if (slim || i2c)
            m_port->EnableWriteData(1, slim);
        rc = m_port->Scan(svprunner::PortScan::SDR, bits, &joinedTdi, nullptr, nullptr, nullptr, nullptr, 0);
        if (slim || i2c)
            m_port->EnableWriteData(0, false);
    }
    if (rc != 0) {
        // Reported without a device name, as the joined scan belongs to the whole chain.
        const int code = FailedStepCode(rc);
        ProcessException(code, kErrorGroup, StepText(code, "").c_str());
        const std::string line = "Failed in Function " + run.function + " (see log file for more details)\n";
        ProcessException(0, 0, line.c_str());
        return code;
    }
    for (std::size_t d = 0; d < n; ++d) {
        if (!dr) {
            SVPTurboDevice* device = run.devices[d];
            const Bits pattern = FromPattern(device->GetBypassInstruction(), device->GetBypassInstructionLength());
            // A waiting device was sent its bypass pattern just now; an active one counts as
            // bypassed if the bits it shifted are the same pattern. This must be read before
            // TurboAdvance resets the want. DR scans leave the flag as it was.
            run.irBypass[d] = Waiting(run.wants[d].kind) || SameBits(tdi[d], pattern);
        }
        if (!Waiting(run.wants[d].kind))
            TurboAdvance(run, static_cast<int>(d));
    }
    return 0;
}

int SvpRunner::TurboDmaskScan(RowDataStream& tdi, RowDataStream& dmask, long long behind)
{
    // Expects rows already joined for the chain, with behind as the number of bits between the
    // chain's end and the device that owns the LVDS pairs.
    const int bits = tdi.m_nBitLength;
    if (!m_lvdsPairs.empty()) {
        std::string line = "LVDS " + Num(static_cast<long long>(m_lvdsPairs.size())) + " (";
        for (std::size_t i = 0; i < m_lvdsPairs.size(); ++i) {
            CLVDS& pair = m_lvdsPairs[i];
            // The cells are moved in place from the device's numbering to the chain's, before the
            // port gets them. With behind = 10, the pairs 2:3 and 10:11 are written as "LVDS 2
            // (12:13,20:21);".
            pair.positiveCell += static_cast<int>(behind);
            pair.negativeCell += static_cast<int>(behind);
            line += Num(pair.positiveCell) + ":" + Num(pair.negativeCell) + (i + 1 < m_lvdsPairs.size() ? "," : ");");
        }
        m_port->fnWriteLVDS(line.c_str());
    }
    RowDataStream captured;
    // The captured row begins as zeros at the full length of the scan, one spare byte at most
    // being partly used, and goes into both shifts.
    const std::vector<unsigned char> zeros(static_cast<std::size_t>((static_cast<long long>(bits) + 7) / 8), 0);
    captured.AppendBytes(zeros.data(), zeros.size());
    captured.m_nBitLength = bits;
    // The second shift needs what the first one leaves in the captured row, so a failed first
    // shift ends the scan here.
    if (const int rc = m_port->SDRwDMASK(bits, &tdi, &captured, &dmask); rc != 0)
        return rc;
    return SecondDmaskScan(bits, tdi, dmask, captured, nullptr);
}
