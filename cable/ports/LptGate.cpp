#include "cable/ports/LptGate.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "cable/ports/IoSpace.h"
#include "cable/ports/PpdevPort.h"

namespace {

using platform::LptDriver;
using platform::PortIo;
using platform::PortRegister;
using platform::PortWrite;

constexpr int kPortCount = 3;
constexpr std::array<unsigned short, kPortCount> kBases = {0x378, 0x278, 0x3BC};
constexpr unsigned long kQueueStep = 1000;
constexpr size_t kQueueLimit = 0x7FFFFFFF; // the queue index is signed 32-bit
constexpr uint8_t kLoopBackBit = 0x40; // data bit 6 drives the cable's loop-back
constexpr uint8_t kCableLoopBit = 0x20;
constexpr uint8_t kV3Bit = 0x80;
constexpr uint8_t kVccBit = 0x08;
constexpr uint32_t kV3Answer = 200;

// The process-wide state of the library: the open driver, the ports, the
// byte queue.
struct Gate {
    platform::PortFactory portFactory;
    platform::LptDriverFactory driverFactory;
    int defaultIndex = 0;
    std::array<std::unique_ptr<PortIo>, kPortCount> ports;
    std::shared_ptr<platform::IoSpace> io; // null: /dev/port, opened on first use
    std::unique_ptr<LptDriver> driver; // null: not open
    std::string service;
    std::vector<PortWrite> queue; // capacity entries
    int index = 0;
    size_t queueLimit = kQueueLimit;
    std::vector<uint8_t> answers; // room for the answers of a flush, kept between flushes
    // Counts every opening and closing of a port or of the I/O space, so
    // that a register found for an address can be kept until one happens.
    unsigned generation = 0;
    std::string lastError;
    int lastResult = 0;
    unsigned long factoryChanges = 0;
};

// At namespace scope, so that the queue's every write reaches it without a
// guard of first use.
Gate g_gate;

Gate& G()
{
    return g_gate;
}

void Fail(int result, std::string message)
{
    G().lastResult = result;
    G().lastError = std::move(message);
}

std::string AddressText(unsigned address)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", address);
    return text;
}

// ---- Ports ----

struct Target {
    int port = -1;
    PortRegister reg = PortRegister::Data;
};

bool Resolve(int address, Target& t)
{
    for (int i = 0; i < kPortCount; ++i) {
        switch (address - kBases[i]) {
        case 0: t = {i, PortRegister::Data}; return true;
        case 1: t = {i, PortRegister::Status}; return true;
        case 2: t = {i, PortRegister::Control}; return true;
        case 0x400: t = {i, PortRegister::EcpData}; return true;
        case 0x402: t = {i, PortRegister::ExtendedControl}; return true;
        default: break;
        }
    }
    return false;
}

PortIo* Port(int index)
{
    Gate& g = G();
    if (index < 0 || index >= kPortCount)
        return nullptr;
    if (!g.ports[index]) {
        int result = platform::kPortFailed;
        std::string error;
        g.ports[index] = g.portFactory ? g.portFactory(index, result, error)
                                       : platform::OpenPpdevPort(index, result, error);
        ++g.generation;
        if (!g.ports[index]) {
            Fail(result < 0 ? result : platform::kPortFailed,
                 error.empty() ? "Cannot open parallel port " + std::to_string(index) + "." : error);
            return nullptr;
        }
        g.lastResult = 0;
        g.lastError.clear();
    }
    return g.ports[index].get();
}

[[gnu::noinline]] void PortFailed(PortIo* port, int result)
{
    Fail(result, port->Name() + ": " + platform::PortResultText(result) + ".");
}

// The message of a failure is made on the failing path only: every write
// of a scan passes here.
inline int Checked(PortIo* port, int result)
{
    if (result < 0)
        PortFailed(port, result);
    return result;
}

platform::IoSpace& Io()
{
    Gate& g = G();
    if (!g.io) {
        g.io = platform::OpenDevPortSpace();
        ++g.generation;
    }
    return *g.io;
}

// A register at an I/O address: on one of the parallel ports, or in the I/O
// space beside them.
struct Register {
    PortIo* port = nullptr;
    PortRegister reg = PortRegister::Data;
    platform::IoSpace* io = nullptr;
    unsigned short address = 0;

    int Read() const
    {
        if (port)
            return Checked(port, port->Read(reg));
        return Io(io->Read(address));
    }
    int Write(uint8_t value) const
    {
        if (port)
            return Checked(port, port->Write(reg, value));
        return Io(io->Write(address, value));
    }

private:
    int Io(int result) const
    {
        if (result < 0)
            Fail(result, io->Name() + ": " + platform::PortResultText(result) + " (I/O address " +
                             AddressText(address) + ").");
        return result;
    }
};

bool Locate(int address, Register& r)
{
    Target t;
    if (Resolve(address, t)) {
        r = {Port(t.port), t.reg, nullptr, static_cast<unsigned short>(address)};
        return r.port != nullptr;
    }
    if (address >= 0 && address <= 0xFFFF && Io().Covers(static_cast<unsigned short>(address))) {
        r = {nullptr, PortRegister::Data, &Io(), static_cast<unsigned short>(address)};
        return true;
    }
    Fail(platform::kPortUnsupported,
         "No parallel-port register at I/O address " + AddressText(static_cast<unsigned>(address)) + ".");
    return false;
}

// The register of the last direct access: the cable engine writes one
// register bit by bit, so it is found once, not on every write.
struct Located {
    int address = -1;
    unsigned generation = 0;
    Register reg;
};

Located g_located;

// The register at an address, or null (with the failure noted).
const Register* LocateDirect(int address)
{
    Located& last = g_located;
    if (last.address == address && last.generation == G().generation)
        return &last.reg;
    Register r;
    if (!Locate(address, r))
        return nullptr;
    // Locate may have opened the port: the generation after it holds.
    last = {address, G().generation, r};
    return &last.reg;
}

void ClosePorts()
{
    ++G().generation;
    for (auto& p : G().ports)
        p.reset();
}

// ---- The driver over PortIo ----

// Carries out the control requests on the ports, as the kernel driver did.
class PortIoDriver final : public LptDriver {
public:
    explicit PortIoDriver(unsigned short current) : m_current(current) {}

    bool Control(unsigned long code, const void* in, size_t inSize, void* out, size_t outSize,
                 size_t& returned) override
    {
        returned = 0;
        switch (code) {
        case platform::kLptSelectPort: {
            if (inSize < 4)
                return false;
            uint8_t b[4];
            std::memcpy(b, in, 4);
            const unsigned address = b[0] | (b[1] << 8) | (b[2] << 16) | (unsigned(b[3]) << 24);
            return Select(address);
        }
        case platform::kLptBufferAccess:
            return BufferAccess(static_cast<const PortWrite*>(in), inSize / sizeof(PortWrite),
                                static_cast<uint8_t*>(out), outSize, returned);
        case platform::kLptWriteBytes: {
            Register target;
            if (!Locate(m_current, target))
                return false;
            const PortWrite* writes = static_cast<const PortWrite*>(in);
            for (size_t i = 0; i < inSize / sizeof(PortWrite); ++i)
                if (target.Write(writes[i].value) < 0)
                    return false;
            return Answer(ReadAbove(), out, outSize, returned);
        }
        case platform::kLptReadByte:
            return Answer(ReadAbove(), out, outSize, returned);
        case platform::kLptPowerOn: {
            const int status = BaseStatus();
            return Answer(status < 0 ? -1 : (status & kVccBit), out, outSize, returned);
        }
        case platform::kLptZevCable:
        case platform::kLptJtagCable:
            return Answer(CableLoop(), out, outSize, returned);
        case platform::kLptDriverVersion:
            return Answer(1, out, outSize, returned);
        default:
            return false;
        }
    }

private:
    static bool Answer(int word, void* out, size_t outSize, size_t& returned)
    {
        if (word < 0 || outSize < 4)
            return false;
        uint8_t* o = static_cast<uint8_t*>(out);
        std::memset(o, 0, outSize);
        const uint32_t w = static_cast<uint32_t>(word);
        for (int i = 0; i < 4; ++i)
            o[i] = static_cast<uint8_t>(w >> (8 * i));
        returned = outSize;
        return true;
    }

    bool Select(unsigned address)
    {
        Target t;
        // A port is selected for writing it or for reading the register above it.
        const bool onPort = address <= 0xFFFF && (Resolve(static_cast<int>(address), t) || Resolve(static_cast<int>(address) + 1, t));
        if (!onPort) {
            const bool inSpace = address <= 0xFFFF && (Io().Covers(static_cast<unsigned short>(address)) ||
                                                       Io().Covers(static_cast<unsigned short>(address + 1)));
            if (!inSpace) {
                Fail(platform::kPortUnsupported, "No parallel-port register at I/O address " + AddressText(address) + ".");
                return false;
            }
        } else if (!Port(t.port)) {
            return false;
        }
        m_current = static_cast<unsigned short>(address);
        return true;
    }

    bool BufferAccess(const PortWrite* writes, size_t count, uint8_t* out, size_t outSize, size_t& returned)
    {
        // A cable that reads TDO bit by bit sends a queue for every bit.
        const Register* found = LocateDirect(m_current);
        if (!found)
            return false;
        const Register target = *found;
        Target sampledOnPort;
        const bool batch = target.port && Resolve(m_current + 1, sampledOnPort) &&
                           Port(sampledOnPort.port) == target.port;
        m_answers.clear();
        if (batch) {
            if (Checked(target.port, target.port->WriteBatch(target.reg, sampledOnPort.reg, writes, count, m_answers)) < 0)
                return false;
        } else if (!WriteOneByOne(target, writes, count)) {
            return false;
        }
        if (m_answers.size() > outSize)
            return false;
        if (!m_answers.empty())
            std::memcpy(out, m_answers.data(), m_answers.size());
        returned = m_answers.size();
        return true;
    }

    // A queue for a register whose neighbour is elsewhere (or nowhere): each
    // byte on its own, each sample from the register above, when there is one.
    bool WriteOneByOne(const Register& target, const PortWrite* writes, size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            if (target.Write(writes[i].value) < 0)
                return false;
            if (!writes[i].sample)
                continue;
            Register sampled;
            const int v = Locate(m_current + 1, sampled) ? sampled.Read() : int{platform::kPortUnsupported};
            if (v < 0)
                return false;
            m_answers.push_back(static_cast<uint8_t>(v));
        }
        return true;
    }

    int ReadAbove()
    {
        Register above;
        if (!Locate(m_current + 1, above))
            return -1;
        return above.Read();
    }

    PortIo* BasePort()
    {
        Target t;
        if (!Resolve(m_current, t) && !Resolve(m_current + 1, t))
            return nullptr;
        return Port(t.port);
    }

    int BaseStatus()
    {
        PortIo* port = BasePort();
        return port ? Checked(port, port->Read(PortRegister::Status)) : -1;
    }

    // 1 when status bit 5 follows data bit 6 (the cable's loop-back), else 0;
    // the data register is put back afterwards.
    int CableLoop()
    {
        PortIo* port = BasePort();
        if (!port)
            return -1;
        const int data = Checked(port, port->Read(PortRegister::Data));
        if (data < 0)
            return -1;
        int low = -1;
        int high = -1;
        if (Checked(port, port->Write(PortRegister::Data, data & ~kLoopBackBit)) >= 0)
            low = Checked(port, port->Read(PortRegister::Status));
        if (low >= 0 && Checked(port, port->Write(PortRegister::Data, data | kLoopBackBit)) >= 0)
            high = Checked(port, port->Read(PortRegister::Status));
        port->Write(PortRegister::Data, static_cast<uint8_t>(data));
        if (low < 0 || high < 0)
            return -1;
        return ((low ^ high) & kCableLoopBit) ? 1 : 0;
    }

    unsigned short m_current;
    std::vector<uint8_t> m_answers;
};

// ---- Requests ----

bool Request(unsigned long code, const void* in, size_t inSize, void* out, size_t outSize, size_t& returned)
{
    returned = 0;
    LptDriver* d = G().driver.get();
    return d && d->Control(code, in, inSize, out, outSize, returned);
}

// A request without input: the answer word, or -1 when it fails.
long long AnswerWord(unsigned long code)
{
    uint8_t answer[platform::kLptAnswerSize] = {};
    size_t returned = 0;
    if (!Request(code, nullptr, 0, answer, sizeof answer, returned))
        return -1;
    return answer[0] | (answer[1] << 8) | (answer[2] << 16) | (static_cast<uint32_t>(answer[3]) << 24);
}

int OpenDefault(const char* service)
{
    Gate& g = G();
    int result = platform::kPortFailed;
    std::string error;
    std::unique_ptr<LptDriver> driver;
    if (g.driverFactory) {
        driver = g.driverFactory(result, error);
        if (!driver)
            Fail(result < 0 ? result : platform::kPortFailed, error);
    } else {
        // The driver serves every LPT port: it opens on the default one, or
        // on the first other port there is.
        for (int k = 0; k < kPortCount && !driver; ++k) {
            const int index = (g.defaultIndex + k) % kPortCount;
            if (Port(index))
                driver = std::make_unique<PortIoDriver>(kBases[index]);
        }
        if (!driver)
            Port(g.defaultIndex); // its failure is the one to report
    }
    if (!driver)
        return 1;
    g.driver = std::move(driver);
    g.service = service;
    return 0;
}

void CloseDevice()
{
    Gate& g = G();
    g.driver.reset();
    g.service.clear();
    ClosePorts();
}

// Sizes the queue's buffer; false when it cannot be had. The index is a
// signed 32-bit count, so the queue stays below what it can count.
bool Allocate(std::vector<PortWrite>& queue, size_t entries)
{
    if (entries > G().queueLimit)
        return false;
    try {
        queue.resize(entries);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

int Append(unsigned char byte, bool sample)
{
    Gate& g = G();
    if (g.queue.empty() && !boolIOCtrlInit(kQueueStep))
        return 0;
    g.queue[g.index++] = {byte, sample};
    // A failed growth drops the queued bytes and keeps the old buffer.
    if (static_cast<size_t>(g.index) == g.queue.size() && !Allocate(g.queue, g.queue.size() + kQueueStep)) {
        g.index = 0;
        return 0;
    }
    return 1;
}

} // namespace

// ---- Queue and port selection ----

int boolIOCtrlInit(unsigned long size)
{
    Gate& g = G();
    if (!g.driver && nInstallDriver(nullptr, nullptr) != 0)
        return 0;
    g.index = 0;
    g.queue.clear();
    g.queue.shrink_to_fit();
    if (!Allocate(g.queue, size == 0 ? kQueueStep : size)) {
        g.queue.clear();
        return 0;
    }
    return 1;
}

int boolIOCtrl(unsigned char byte)
{
    return Append(byte, false);
}

int boolIOCtrlRead(unsigned char byte)
{
    return Append(byte, true);
}

void fnSetBufferIndex(int index)
{
    Gate& g = G();
    // The next append writes at the index, so it must stay inside the queue.
    const int last = g.queue.empty() ? 0 : static_cast<int>(g.queue.size()) - 1;
    g.index = index < 0 ? 0 : (index > last ? last : index);
}

int nBufferAccess()
{
    Gate& g = G();
    if (g.queue.empty())
        return 1;
    // The driver answers at most one byte per queued entry: room for the
    // entries queued, not for the queue's capacity, which a run of scans
    // without reads leaves large for every read after it.
    const size_t queued = static_cast<size_t>(g.index);
    if (g.answers.size() < queued)
        g.answers.resize(queued);
    size_t returned = 0;
    if (!Request(platform::kLptBufferAccess, g.queue.data(), queued * sizeof(PortWrite), g.answers.data(), queued,
                 returned))
        return 1;
    // The answers stand at the start of the queue, as plain bytes.
    returned = std::min(returned, queued);
    for (size_t i = 0; i < returned; ++i)
        g.queue[i] = {g.answers[i], false};
    g.index = static_cast<int>(returned);
    return 0;
}

int nReadBuffIndex(int position)
{
    Gate& g = G();
    if (position < 0 || static_cast<size_t>(position) >= g.queue.size())
        return 0;
    return g.queue[position].value;
}

int nReadBuff()
{
    Gate& g = G();
    const int value = g.queue.empty() ? 0 : g.queue[0].value;
    g.index = 0;
    return value;
}

void fnFreePort()
{
    Gate& g = G();
    g.index = 0;
    g.queue.clear();
    g.queue.shrink_to_fit();
    g.answers.clear();
    g.answers.shrink_to_fit();
}

int boolZEVChangeLPTPort(unsigned short port)
{
    const uint8_t in[4] = {static_cast<uint8_t>(port), static_cast<uint8_t>(port >> 8), 0, 0};
    uint8_t out[platform::kLptAnswerSize];
    size_t returned = 0;
    // Done only when the driver answers with nothing.
    return Request(platform::kLptSelectPort, in, sizeof in, out, sizeof out, returned) && returned == 0 ? 1 : 0;
}

int nWriteByte()
{
    Gate& g = G();
    uint8_t out[platform::kLptAnswerSize] = {};
    size_t returned = 0;
    if (!Request(platform::kLptWriteBytes, g.queue.data(), g.index * sizeof(PortWrite), out, sizeof out, returned))
        return 1;
    return out[0];
}

// ---- Queries ----

int nReadByte()
{
    const long long w = AnswerWord(platform::kLptReadByte);
    return w < 0 ? 1 : static_cast<int>(w & 0xFF);
}

int nV3CableConnected()
{
    const long long w = AnswerWord(platform::kLptReadByte);
    if (w < 0)
        return -1;
    return w == kV3Answer ? 1 : 0;
}

int nV3CableBit()
{
    const long long w = AnswerWord(platform::kLptReadByte);
    if (w < 0)
        return -1;
    return (w & kV3Bit) ? 0 : 1;
}

int nPowerOn()
{
    return AnswerWord(platform::kLptPowerOn) > 0 ? 0 : 1;
}

int nZEVCableConnected()
{
    return AnswerWord(platform::kLptZevCable) > 0 ? 0 : 1;
}

int nJTAGCableConnected()
{
    return AnswerWord(platform::kLptJtagCable) > 0 ? 0 : 1;
}

int nCheckCableConnected()
{
    const int zev = nZEVCableConnected();
    const int jtag = nJTAGCableConnected();
    return (zev == 0 && jtag == 0) ? 1 : 0;
}

int nDriverVersion()
{
    return AnswerWord(platform::kLptDriverVersion) < 0 ? 1 : 0;
}

void* nGetHandle()
{
    Gate& g = G();
    return g.driver ? static_cast<void*>(&g.driver) : nullptr;
}

// ---- Driver life cycle ----
//
// The kernel's ppdev driver needs no installing or starting: the service
// calls succeed without doing anything, and no start mark is ever set, so
// nothing is ever stopped.

int nInstallDriver(char* /*name*/, char* data)
{
    if (G().driver)
        return 0;
    const char* service = data ? "TKSyst" : "qorDev";
    if (dwInstallDevice(service, nullptr) != 0)
        return 1;
    return OpenDefault(service);
}

int nFirstInstallDriver(char* name, char* /*data*/)
{
    if (dwInstallDevice(name ? name : "qorDev", nullptr) != 0)
        return 1;
    return OpenDefault("qorDev");
}

int nCloseDriver()
{
    if (!G().driver)
        return 0;
    fnFreePort();
    CloseDevice();
    return dwUninstallDevice("qorDev") != 0 ? 1 : 0;
}

int nUninstallDriver(char* name)
{
    if (!G().driver)
        return 0;
    CloseDevice();
    return dwUninstallDevice(name) != 0 ? 1 : 0;
}

int nFirstUninstallDriver(char* name)
{
    if (G().driver)
        CloseDevice();
    return dwUninstallDevice(name) != 0 ? 1 : 0;
}

unsigned long dwInstallDevice(const char* /*name*/, const char* /*unused*/) { return 0; }
unsigned long dwUninstallDevice(const char* /*name*/) { return 0; }
unsigned long dwStartDriver(void* /*manager*/, const char* /*name*/) { return 0; }
unsigned long dwStopDriver(void* /*manager*/, const char* /*name*/) { return 0; }
unsigned long dwInstallDriver(void* /*manager*/, const char* /*name*/, const char* /*path*/) { return 0; }
unsigned long dwRemoveDriver(void* /*manager*/, const char* /*name*/) { return 0; }

unsigned long dwOpenDriver(const char* name)
{
    // "\\.\" and the name must fit the device path's 64 bytes; the two
    // services are the two names of the parallel port's driver.
    constexpr unsigned long kErrorFileNotFound = 2;
    constexpr unsigned long kErrorInvalidName = 123;
    constexpr size_t kLongestName = 59;
    if (!name || std::strlen(name) > kLongestName)
        return kErrorInvalidName;
    if (std::strcmp(name, "qorDev") != 0 && std::strcmp(name, "TKSyst") != 0)
        return kErrorFileNotFound;
    Gate& g = G();
    int result = platform::kPortFailed;
    std::string error;
    // Any LPT port will do; the default port's failure is the one reported.
    for (int k = kPortCount - 1; k >= 0; --k) {
        const int index = (g.defaultIndex + k) % kPortCount;
        if (g.ports[index])
            return 0;
        std::unique_ptr<PortIo> probe = g.portFactory ? g.portFactory(index, result, error)
                                                      : platform::OpenPpdevPort(index, result, error);
        if (probe)
            return 0;
    }
    Fail(result, error);
    switch (result) {
    case platform::kPortAbsent: return 2;  // no such file
    case platform::kPortDenied: return 5;  // access denied
    case platform::kPortBusy: return 32;   // in use by another process
    default: return 31;                    // the device does not work
    }
}

// ---- Our additions ----

namespace platform {

void LptGateSetPortFactory(PortFactory factory)
{
    G().portFactory = std::move(factory);
    ++G().factoryChanges;
}

unsigned long LptGatePortFactoryChanges()
{
    return G().factoryChanges;
}

void LptGateSetDriverFactory(LptDriverFactory factory)
{
    G().driverFactory = std::move(factory);
}

void LptGateSetDefaultPort(int index)
{
    if (index >= 0 && index < kPortCount)
        G().defaultIndex = index;
}

const std::string& LptGateLastError() { return G().lastError; }
int LptGateLastResult() { return G().lastResult; }
const std::string& LptGateServiceName() { return G().service; }
unsigned long LptGateQueueCapacity() { return static_cast<unsigned long>(G().queue.size()); }
int LptGateQueueIndex() { return G().index; }

void LptGateSetQueueLimit(size_t entries)
{
    G().queueLimit = entries == 0 ? kQueueLimit : std::min(entries, kQueueLimit);
}

int LptGateDirectWrite(unsigned short address, unsigned char value)
{
    const Register* r = LocateDirect(address);
    if (!r)
        return G().lastResult < 0 ? G().lastResult : kPortFailed;
    return r->Write(value);
}

int LptGateDirectRead(unsigned short address)
{
    const Register* r = LocateDirect(address);
    if (!r)
        return G().lastResult < 0 ? G().lastResult : kPortFailed;
    return r->Read();
}

void LptGateSetIoSpace(std::shared_ptr<IoSpace> space)
{
    G().io = std::move(space);
    ++G().generation;
}

void LptGateReset()
{
    Gate& g = G();
    fnFreePort();
    CloseDevice();
    g.portFactory = nullptr;
    ++g.factoryChanges;
    g.driverFactory = nullptr;
    g.io.reset();
    ++g.generation;
    g.defaultIndex = 0;
    g.lastError.clear();
    g.lastResult = 0;
}

} // namespace platform
