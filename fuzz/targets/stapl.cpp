// The STAPL interpreter over any program: read, CRC-checked, and each of its
// first actions run on a recording TAP and into SVF, and by Mini Steps,
// within a statement budget.
#include "fuzz/FuzzSupport.h"
#include "staplrunner/StaplRun.h"
#include "staplrunner/SvfBackend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    stapl::StaplProgram program;
    if (program.Load(std::string(reinterpret_cast<const char*>(data), size)) != 0)
        return 0;
    uint16_t expected = 0, actual = 0;
    program.CheckCrc(expected, actual);
    const size_t actions = std::min<size_t>(program.Actions().size(), 3);
    for (size_t a = 0; a < (program.Jam1() ? 1 : actions); ++a) {
        stapl::RunRequest request;
        request.action = program.Jam1() ? "" : program.Actions()[a].name;
        request.heapLimit = 64 << 10;
        stapl::RecordingBackend recording;
        recording.keep = false;
        stapl::SvfBackend svf;
        stapl::TapBackend* backends[] = {&recording, &svf};
        for (stapl::TapBackend* backend : backends) {
            // The SVF text grows with every scan: a smaller budget keeps it small.
            request.statementBudget = backend == &svf ? 2000 : 20000;
            stapl::RecordingOutput out;
            stapl::StaplRun run(program, *backend, out);
            if (run.Init(request) != 0)
                continue;
            const int rc = run.Go();
            fuzz::Require(rc >= 0 && rc <= 21, "a run ends with one of the interpreter's codes");
            fuzz::Require(run.Done(), "a run that returns has ended");
        }
        // Mini Steps: every scan, STATE and WAIT goes to a hand that leaves
        // the TAP in some state, known or not.
        struct Hand : stapl::ManualTap {
            void Operate(const std::string&, const std::string& operation, stapl::TapState& state,
                         bool& known) override
            {
                state = static_cast<stapl::TapState>(operation.size() % platform::jtag::kTapStateCount);
                known = operation.size() % 3 != 0;
            }
        } hand;
        request.statementBudget = 20000;
        stapl::RecordingOutput out;
        stapl::StaplRun run(program, recording, out);
        if (run.Init(request) == 0) {
            int rc = stapl::kStepDone;
            while (rc == stapl::kStepDone)
                rc = run.MiniStep(hand);
            fuzz::Require(rc >= 0 && rc <= 21, "a stepped run ends with one of the interpreter's codes");
        }
    }
    return 0;
}
