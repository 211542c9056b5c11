// The console converters' command lines, run in process: the first byte
// picks the program (svf2tke8 to svf2tke12, tke2hex8, tke2hex10, tke2hex12,
// fusehex, jedbuild), the rest is its argument vector, one argument a line.
// "$SVF", "$SVF2", "$TKE", "$JED", "$JED2" and "$RBK" stand for small input
// files of the tree, "$ERASE" and "$GAL" for third-party ones (an empty file
// where they are absent); the outputs a run writes stay in its folder
// (fuzz/FuzzArgs.h).
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/FuzzArgs.h"
#include "tools/fusehex/FuseHex.h"
#include "tools/jedbuild/JedBuild.h"
#include "tools/tke/SvfToTke.h"
#include "tools/tkehex/Tke2Hex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string src = fuzz::SourceDir();
    static const std::vector<fuzz::Fixture> fixtures = {
        {"$SVF", "usercode.svf", src + "/examples/u2_usercode.svf"},
        {"$SVF2", "chain.svf", src + "/vecscript/tests/data/bscan_verify_id.svf"},
        {"$TKE", "chain.tke", src + "/vecscript/tests/data/bscan_verify_id.tke"},
        {"$JED", "u3.jed", src + "/examples/u3.jed"},
        {"$JED2", "sf128.jed", src + "/tools/jedbuild/tests/data/sf128.jed"},
        {"$RBK", "readback.svf", src + "/tools/jedbuild/tests/data/sf128_readback.svf"},
        {"$ERASE", "erase.svf", std::string(TARKON_TESTDATA_DIR) + "/svf/xc2c256_erase_ise142.svf"},
        {"$GAL", "gal16v8.jed", std::string(TARKON_TESTDATA_DIR) + "/jedec/galette_GAL16V8_reg.jed"},
    };
    static std::FILE* null = std::fopen("/dev/null", "w+");
    const int program = data[0] % 10;
    const fuzz::ArgumentRun run(data + 1, size - 1, fixtures);
    int rc = 0;
    if (program < 5) {
        std::string said;
        rc = tke::RunProgram(static_cast<tke::Program>(program), run.Args(),
                             [&said](const std::string& text) { said += text; });
    } else if (program < 8) {
        static const tkehex::Dialect kDialects[] = {tkehex::Dialect::kTke8, tkehex::Dialect::kTke10,
                                                    tkehex::Dialect::kTke12};
        rc = tkehex::Run(kDialects[program - 5], run.Args(), null);
    } else if (program == 8) {
        rc = fusehex::Run(run.Args(), null);
    } else {
        // An overwrite question finds the end of its input: the answer No.
        jedbuild::Environment env;
        env.programDir = fuzz::ProgramDir();
        env.in = null;
        env.out = null;
        rc = jedbuild::Run(run.Args(), env);
    }
    // The converters' exit codes: svf2tke's 0, 1 for its usage or negative,
    // fusehex's and tke2hex12's 0 or negative, the older tke2hex's 0 or 1,
    // jedbuild's 0 or -1.
    const bool legacy = program == 5 || program == 6;
    fuzz::Require(legacy ? rc == 0 || rc == tkehex::kLegacyFailure
                  : program == 9 ? rc == jedbuild::kOk || rc == jedbuild::kFail
                  : program == 7 ? rc <= tkehex::kPass && rc >= tkehex::kCrcError
                  : program < 5  ? rc <= 1
                                 : rc <= 0,
                  "a converter ends with one of its exit codes");
    return 0;
}
