/*
 * Offers the boards of one folder as the channels of a simulated FTDI bus and, when the process
 * exits normally, dumps the boards that were used. StationBus loads the board files in name order,
 * wraps each board in a StationWiring and keeps both the bus and the slots in one static Station.
 * Wiring and slot share a flag: the wiring sets it when data passes, and the Station's destructor
 * reads it to choose what to write.
 */
#include "sim/SimStation.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include "sim/SimBoard.h"
#include "sim/SimI2c.h"
#include "sim/SimMpsse.h"
#include "sim/SimSession.h"

namespace sim {

namespace {

namespace fs = std::filesystem;

constexpr const char* kDumpSuffix = ".state.json";

// The board's chain, noting whether data went through it (a clock in a
// shift state); a reset on opening the cable is no data.
class StationWiring final : public MpsseWiring {
public:
    StationWiring(std::shared_ptr<SimBoard> board, std::shared_ptr<bool> used)
        : m_inner(BoardWiring(board)), m_board(std::move(board)), m_used(std::move(used))
    {
    }
    bool Connected() override { return m_inner->Connected(); }
    void Lines(uint8_t value, uint8_t direction) override
    {
        // The state is read before the lines move, since the clock edge that takes a scan's last
        // bit also leaves the shift state.
        const TapState s = m_board->Chain().State();
        if (s == TapState::ShiftDR || s == TapState::ShiftIR)
            *m_used = true;
        m_inner->Lines(value, direction);
        // On an I2C board a transfer is the data.
        if (m_board->I2cBus() && m_board->I2cBus()->Starts() > 0)
            *m_used = true;
    }
    bool Input() override { return m_inner->Input(); }

private:
    // Declared before m_board, and so initialized before the constructor moves the board pointer
    // away; in the other order BoardWiring would be given an empty one.
    std::shared_ptr<MpsseWiring> m_inner;
    std::shared_ptr<SimBoard> m_board;
    std::shared_ptr<bool> m_used;
};

struct Station {
    struct Slot {
        std::string stem;
        std::shared_ptr<SimBoard> board;
        std::shared_ptr<bool> used;
    };
    ~Station()
    {
        for (const Slot& s : slots)
            if (*s.used)
                WriteStateFile((fs::path(folder) / (s.stem + kDumpSuffix)).string(), s.board->DumpState());
    }
    std::mutex mutex;
    std::string folder;
    std::vector<Slot> slots;
    std::shared_ptr<SimFtdiBus> bus;
};

Station& S()
{
    static Station station;
    return station;
}

bool IsBoardFile(const fs::directory_entry& e)
{
    std::error_code ec;
    const std::string name = e.path().filename().string();
    // The length test keeps the start position from going below zero. A dump also ends in .json,
    // so without the suffix test the next run would load it as a board.
    const bool dump = name.size() >= std::string(kDumpSuffix).size() &&
                      name.compare(name.size() - std::string(kDumpSuffix).size(), std::string::npos, kDumpSuffix) == 0;
    return e.is_regular_file(ec) && e.path().extension() == ".json" && !dump;
}

// The board files of the folder in name order; false with error when it
// does not read.
bool BoardFiles(const std::string& folder, std::vector<fs::path>& files, std::string& error)
{
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        error = "The simulated station folder " + folder + " cannot be read: " + ec.message();
        return false;
    }
    for (const fs::directory_entry& e : it)
        if (IsBoardFile(e))
            files.push_back(e.path());
    // A directory is listed in no fixed order; sorting gives each board the same channel number on
    // every run while the files stay the same.
    std::sort(files.begin(), files.end());
    return true;
}

} // namespace

std::shared_ptr<SimFtdiBus> StationBus(std::string& error)
{
    error.clear();
    const char* folder = std::getenv("TARKON_SIM_STATION");
    if (!folder || !*folder)
        return nullptr;
    Station& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    // A repeated call for the same folder shares the bus, and the lock keeps two first callers
    // from each building one.
    if (s.bus && s.folder == folder)
        return s.bus;

    std::vector<fs::path> files;
    std::vector<Station::Slot> slots;
    if (BoardFiles(folder, files, error)) {
        for (const fs::path& file : files) {
            std::shared_ptr<SimBoard> board = SimBoard::Load(file.string(), error);
            // One board that fails to load empties the whole station, so the rest are not offered
            // under shifted channel numbers.
            if (!board) {
                slots.clear();
                break;
            }
            slots.push_back({file.stem().string(), std::move(board), std::make_shared<bool>(false)});
        }
    }
    // A bus needs a board of its own for its plug; an empty station has one
    // that is unplugged, so that it lists no cable.
    std::shared_ptr<SimBoard> plug = slots.empty() ? std::make_shared<SimBoard>() : slots.front().board;
    if (slots.empty())
        plug->SetPlugged(false);
    auto bus = std::make_shared<SimFtdiBus>(plug);
    std::vector<SimFtdiChannel> channels;
    for (size_t i = 0; i < slots.size(); ++i) {
        SimFtdiChannel c;
        c.serial = slots[i].stem;
        c.location = 0x0101 + static_cast<unsigned long>(i);
        c.wiring = std::make_shared<StationWiring>(slots[i].board, slots[i].used);
        channels.push_back(std::move(c));
    }
    bus->SetChannels(std::move(channels));
    s.folder = folder;
    s.slots = std::move(slots);
    s.bus = bus;
    return bus;
}

} // namespace sim
