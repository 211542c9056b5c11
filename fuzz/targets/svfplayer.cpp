// The SVF player over any text, into the null port and a tester file, and
// in the vector script processor's flavour: every result is a code of its
// own, and a scan that passes into the null port passes again when played a
// second time.
#include <cstdio>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "svfplayer/SvfPlayer.h"
#include "svfplayer/VectorPort.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    svfplayer::NullPort null;
    svfplayer::PlayerHost host;
    svfplayer::SvfPlayer player(null, host);
    const int first = player.Play(text, svfplayer::PlayOptions{});
    fuzz::Require(first <= 0, "a play ends with 0 or a negative code");
    fuzz::Require(player.Play(text, svfplayer::PlayOptions{}) == first, "a second play gives the same result");
    // The vector script processor's flavour: stepwise paths, every RUNTEST clock, results left to the host.
    svfplayer::SvfPlayer embedded(null, host, svfplayer::VecScriptFlavour());
    fuzz::Require(embedded.Play(text, svfplayer::PlayOptions{}) <= 0, "an embedded play ends with 0 or a negative code");

    std::FILE* out = std::fopen("/dev/null", "w");
    if (out) {
        svfplayer::VectorPort vectors(out);
        svfplayer::SvfPlayer writer(vectors, host);
        svfplayer::PlayOptions o;
        o.vectorMode = true;
        o.frequencyKHz = 100;
        fuzz::Require(writer.Play(text, o) <= 0, "a tester file play ends with 0 or a negative code");
        std::fclose(out);
    }
    return 0;
}
