// The play that bench_svfplayer times on the "SIM" cable, in a process of
// its own that links only the player, its cable and the simulated board
// (SvfStepper's entry, the board's TDO held high).
//
//   bench_svfplayer_sim FILE [PORT]
//
// The simulated board stands on the first parallel port (0x378); PORT (in
// hexadecimal) is the one the player checks and drives. Exits 0 only where
// the play passed and its clocks reached the board.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "programs/svfstepper/player/SvfStepperPlayer.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"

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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "Usage: %s FILE [PORT]\n", argv[0]);
        return 2;
    }
    const unsigned short cablePort =
        static_cast<unsigned short>(argc == 3 ? std::strtoul(argv[2], nullptr, 16) : 0x378);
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
    const int result = player.ProcessSVFFile(argv[1], 0, 0, 0, 0, 0, 0, 0, 1, 1);
    const unsigned long long clocks = board->Chain().RisingEdges();
    std::fprintf(stderr, "The cable check gave %d, the play %d; the board received %llu clocks.\n", ready.check,
                 result, clocks);
    return result == 0 && ready.check == kCableOk && clocks > 0 ? 0 : 1;
}
