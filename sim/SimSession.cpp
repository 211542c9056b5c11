#include "sim/SimSession.h"

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "base/FileDoor.h"
#include "cable/ports/LptGate.h"
#include "platform/filewriter/AtomicFile.h"
#include "sim/SimParallelPort.h"
#include "sim/SimSpiFlash.h"

namespace sim {

// The text of sim/boards/default.json, put in at build time.
extern const char* const kDefaultBoardJson;

namespace {

// The board's state, as sim_remote_bitbang dumps it, written when the
// process ends to the file that TARKON_SIM_DUMP names: so a program that
// drove the "SIM" cable leaves what it did to the board for a look after it.
void DumpAtExit(const SimBoard& board)
{
    const char* path = std::getenv("TARKON_SIM_DUMP");
    if (!path || !*path)
        return;
    std::string error;
    if (!WriteStateFile(path, board.DumpState(), &error))
        std::fprintf(stderr, "The simulated board's state cannot be written to %s: %s\n", path, error.c_str());
}

// A program run held open for a test: when TARKON_SIM_HOLD names a file, the
// board's first erase writes "<file>.held" and then waits while the file
// exists (at most an hour), so that a test can act on a run that has its
// cable and is in the middle of its work, and let it go by removing the file.
void HoldAtFirstErase(SimBoard& board)
{
    const char* path = std::getenv("TARKON_SIM_HOLD");
    if (!path || !*path)
        return;
    auto held = std::make_shared<bool>(false);
    const std::string hold = path;
    const auto wait = [held, hold] {
        if (*held)
            return;
        *held = true;
        if (std::FILE* f = bkit::OpenForWriting(hold + ".held", "wb", {})) {
            std::fputs("held\n", f);
            std::fclose(f);
        }
        struct stat st;
        for (int waited = 0; waited < 360000 && ::stat(hold.c_str(), &st) == 0; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    for (size_t i = 0; i < board.Chain().Size(); ++i)
        board.Chain().Device(i).SetEraseHook(wait);
    // The flashes behind the FPGAs too: a flash run erases no JTAG device.
    for (const std::shared_ptr<SimSpiFlash>& flash : board.Flashes())
        flash->SetEraseHook(wait);
}

long EnvCount(const char* name)
{
    const char* text = std::getenv(name);
    return text && *text ? std::strtol(text, nullptr, 10) : 0;
}

// A stop asked in the middle of a run, for the tests of what a stop leaves:
// TARKON_SIM_STOP_AT=N raises SIGINT in the program as the chain takes its
// Nth instruction (each begins a step of a part's algorithm), and
// TARKON_SIM_STOP_AT_EDGE=N at the Nth rising TCK edge, for the writes in
// between. The program meets it as it meets a Ctrl-C.
void StopAtWrite(SimBoard& board)
{
    const long atInstruction = EnvCount("TARKON_SIM_STOP_AT");
    const long atEdge = EnvCount("TARKON_SIM_STOP_AT_EDGE");
    if (atInstruction <= 0 && atEdge <= 0)
        return;
    SimTapChain& chain = board.Chain();
    auto counts = std::make_shared<std::pair<long, long>>(0, 0);
    chain.SetAfterRising([&chain, before = chain.AfterRising(), counts, atInstruction, atEdge] {
        if (before)
            before();
        const bool instruction = chain.State() == TapState::UpdateIR;
        const long instructions = counts->first += instruction ? 1 : 0;
        const long edges = ++counts->second;
        if ((instruction && instructions == atInstruction) || edges == atEdge)
            ::raise(SIGINT);
    });
}

struct Session {
    ~Session()
    {
        if (board)
            DumpAtExit(*board);
    }
    std::mutex mutex;
    std::shared_ptr<SimBoard> board;
    std::shared_ptr<SimParallelPort> port;
    std::shared_ptr<platform::IoSpace> besidePort;
};

// What LptGate owns and closes: a handle on the one simulated port.
class PortHandle final : public platform::PortIo {
public:
    explicit PortHandle(std::shared_ptr<platform::PortIo> port) : m_port(std::move(port)) {}
    std::string Name() const override { return m_port->Name(); }
    int Read(platform::PortRegister reg) override { return m_port->Read(reg); }
    int Write(platform::PortRegister reg, uint8_t value) override { return m_port->Write(reg, value); }
    int SetDataDirection(bool input) override { return m_port->SetDataDirection(input); }
    int WriteBatch(platform::PortRegister target, platform::PortRegister sampled,
                   const platform::PortWrite* writes, size_t count, std::vector<uint8_t>& samples) override
    {
        return m_port->WriteBatch(target, sampled, writes, count, samples);
    }

private:
    std::shared_ptr<platform::PortIo> m_port;
};

Session& S()
{
    static Session session;
    return session;
}

} // namespace

bool WriteStateFile(const std::string& path, const std::string& text, std::string* error)
{
    platform::AtomicFile out;
    const bool ok = out.Open(path) && std::fwrite(text.data(), 1, text.size(), out.Stream()) == text.size()
        && out.Commit();
    if (!ok && error)
        *error = out.GetError();
    return ok;
}

const std::string& DefaultBoardText()
{
    static const std::string text = kDefaultBoardJson;
    return text;
}

std::shared_ptr<SimBoard> CurrentBoard(std::string& error)
{
    Session& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    error.clear();
    if (s.board)
        return s.board;
    const char* path = std::getenv("TARKON_SIM_BOARD");
    std::unique_ptr<SimBoard> board =
        (path && *path) ? SimBoard::Load(path, error)
                        : SimBoard::Parse(DefaultBoardText(), "default board", error);
    if (board) {
        HoldAtFirstErase(*board);
        StopAtWrite(*board);
    }
    s.board = std::move(board);
    return s.board;
}

std::shared_ptr<SimBoard> CurrentBoard()
{
    std::string error;
    return CurrentBoard(error);
}

void SetCurrentBoard(std::shared_ptr<SimBoard> board)
{
    Session& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.board = std::move(board);
}

void AttachToLptGate(std::shared_ptr<SimBoard> board, int index)
{
    std::shared_ptr<SimParallelPort> port = board ? std::make_shared<SimParallelPort>(board) : nullptr;
    AttachPortToLptGate(port, index);
    std::lock_guard<std::mutex> lock(S().mutex);
    S().port = port;
    if (S().besidePort)
        platform::LptGateSetIoSpace(S().besidePort);
}

void SetIoSpaceBesidePort(std::shared_ptr<platform::IoSpace> space)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    S().besidePort = space;
    platform::LptGateSetIoSpace(std::move(space));
}

void AttachPortToLptGate(std::shared_ptr<platform::PortIo> port, int index)
{
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        S().port.reset();
    }
    platform::LptGateSetPortFactory(
        [port, index](int i, int& result, std::string& error) -> std::unique_ptr<platform::PortIo> {
            if (i != index || !port) {
                result = platform::kPortAbsent;
                error = "The simulated board has no parallel port " + std::to_string(i) + ".";
                return nullptr;
            }
            result = platform::kPortOk;
            return std::make_unique<PortHandle>(port);
        });
    platform::LptGateSetDefaultPort(index);
}

void DetachFromLptGate()
{
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        S().port.reset();
    }
    platform::LptGateSetPortFactory(nullptr);
    platform::LptGateSetDefaultPort(0);
}

std::shared_ptr<SimParallelPort> AttachedPort()
{
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().port;
}

} // namespace sim
