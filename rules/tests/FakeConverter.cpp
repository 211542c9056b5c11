// Stands in for an SVF-to-TKE converter in tests. In its working folder it
// reads "fake_converter.cfg" (the exit codes of successive runs, blank
// separated; "crash" ends that run by a signal; no file: exit 0) and appends
// to "fake_converter.args" one block per run:
//   RUN
//   cwd <working folder>
//   stdout <devnull|other>
//   <one argument per line>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

int PreviousRuns()
{
    std::ifstream in("fake_converter.args");
    int runs = 0;
    for (std::string line; std::getline(in, line);)
        if (line == "RUN")
            ++runs;
    return runs;
}

bool StdoutIsDevNull()
{
    struct stat out {};
    struct stat null {};
    return fstat(1, &out) == 0 && stat("/dev/null", &null) == 0 && out.st_rdev == null.st_rdev
        && S_ISCHR(out.st_mode);
}

} // namespace

int main(int argc, char** argv)
{
    const int run = PreviousRuns();
    std::vector<std::string> plan;
    {
        std::ifstream cfg("fake_converter.cfg");
        for (std::string word; cfg >> word;)
            plan.push_back(word);
    }
    const std::string action = run < static_cast<int>(plan.size()) ? plan[static_cast<std::size_t>(run)] : "0";

    std::error_code error;
    const std::string cwd = std::filesystem::current_path(error).string();

    {
        std::ofstream out("fake_converter.args", std::ios::app);
        out << "RUN\n" << "cwd " << cwd << "\n" << "stdout " << (StdoutIsDevNull() ? "devnull" : "other") << "\n";
        for (int i = 1; i < argc; ++i)
            out << argv[i] << "\n";
    }
    if (action == "crash")
        raise(SIGKILL);
    return std::stoi(action);
}
