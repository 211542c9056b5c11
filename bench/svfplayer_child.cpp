// The play that bench_svfplayer times in a process of its own: one SVF
// file to its end, TDO compared under MASK, into the null port or on the
// "SIM" cable. A program of its own that links only what the play needs,
// so that its start is not the loading of the bench's libraries.
//
//   bench_svfplayer_child --play null|sim FILE [PORT]
//
// The simulated board stands on the first parallel port (0x378); PORT (in
// hexadecimal) is the one the player checks and drives. Exits 0 only where
// the play passed (on the cable: and its clocks reached the board).

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "programs/svfstepper/player/SvfStepperPlayer.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "svfplayer/SvfFile.h"
#include "svfplayer/SvfPlayer.h"

namespace {

// As the programs start a parallel cable on a port: the driver's queue, and
// a run that the cable check does not pass fails.
class Ready : public svfstepper::CableStarter {
public:
    explicit Ready(unsigned short port) : m_port(port) {}
    bool Start(CInterface& cable) override
    {
        cable.SetPortAddresses(m_port, static_cast<unsigned short>(m_port + 1));
        check = cable.Check_Cable_Power();
        return check == kCableOk;
    }
    int check = kCableMissing;

private:
    unsigned short m_port;
};

int PlayNull(const std::string& path)
{
    svfplayer::SvfFile svf;
    if (svf.Open(path, std::size_t(1) << 31) != bkit::WholeFile::kRead)
        return 2;
    svfplayer::NullPort null;
    svfplayer::PlayerHost host;
    svfplayer::SvfPlayer player(null, host);
    const int result = player.Play(svf, svf.Size(), svfplayer::PlayOptions{});
    std::fprintf(stderr, "The play gave %d.\n", result);
    return result == 0 ? 0 : 1;
}

int PlaySim(const std::string& path, unsigned short cablePort)
{
    std::string error;
    std::shared_ptr<sim::SimBoard> board =
        sim::SimBoard::Load(std::string(TARKON_SOURCE_DIR) + "/sim/boards/svf_ir8.json", error);
    if (!board)
        return 2;
    board->Chain().SetStuckTdo(true);
    sim::SetCurrentBoard(board);
    fnSetCable("SIM");
    svfstepper::StepperHost host;
    Ready ready(cablePort);
    svfstepper::StepperPlayer player(host, ready);
    const int result = player.ProcessSVFFile(path, 0, 0, 0, 0, 0, 0, 0, 1, 1);
    const unsigned long long clocks = board->Chain().RisingEdges();
    std::fprintf(stderr, "The cable check gave %d, the play %d; the board received %llu clocks.\n", ready.check,
                 result, clocks);
    return result == 0 && ready.check == kCableOk && clocks > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if ((argc != 4 && argc != 5) || std::string(argv[1]) != "--play") {
        std::fprintf(stderr, "Usage: %s --play null|sim FILE [PORT]\n", argv[0]);
        return 2;
    }
    const std::string port = argv[2];
    if (port == "null" && argc == 4)
        return PlayNull(argv[3]);
    if (port == "sim")
        return PlaySim(argv[3],
                       static_cast<unsigned short>(argc == 5 ? std::strtoul(argv[4], nullptr, 16) : 0x378));
    std::fprintf(stderr, "%s: the port is null or sim.\n", argv[0]);
    return 2;
}
