// The play that bench_svfplayer times in a process of its own: one SVF
// file to its end into the null port, TDO compared under MASK. A program of
// its own that links only the player, so that its start and its memory are
// the player's, not the loading of the bench's libraries or a cable's.
//
//   bench_svfplayer_child FILE
//
// Exits 0 only where the play passed.

#include <cstdio>
#include <string>

#include "svfplayer/SvfFile.h"
#include "svfplayer/SvfPlayer.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s FILE\n", argv[0]);
        return 2;
    }
    svfplayer::SvfFile svf;
    if (svf.Open(argv[1], std::size_t(1) << 31) != bkit::WholeFile::kRead)
        return 2;
    svfplayer::NullPort null;
    svfplayer::PlayerHost host;
    svfplayer::SvfPlayer player(null, host);
    const int result = player.Play(svf, svf.Size(), svfplayer::PlayOptions{});
    std::fprintf(stderr, "The play gave %d.\n", result);
    return result == 0 ? 0 : 1;
}
