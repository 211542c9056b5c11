#pragma once

// Shared set-up of the execution interface tests: scan rows, files, and the
// cable engine brought to known settings through its exported functions.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/BByteBuffer.h"
#include "base/tests/Unprivileged.h"
#include "cable/CableLink.h"

namespace svptest {

inline void Append(BByteBuffer& b, unsigned char byte)
{
    BByteBuffer* last = b.GetLastBlock(&b);
    if (!last->WriteData(byte))
        last->AllocateNewBlock()->WriteData(byte);
}

// A scan row from hexadecimal digits, the leftmost digits in the first byte.
inline std::unique_ptr<BByteBuffer> Row(const std::string& hex)
{
    auto b = std::make_unique<BByteBuffer>();
    std::string h = hex;
    if (h.size() % 2)
        h = "0" + h;
    for (size_t i = 0; i < h.size(); i += 2)
        Append(*b, static_cast<unsigned char>(std::stoi(h.substr(i, 2), nullptr, 16)));
    return b;
}

inline std::unique_ptr<BByteBuffer> Filled(size_t bytes, unsigned char value)
{
    auto b = std::make_unique<BByteBuffer>();
    for (size_t i = 0; i < bytes; ++i)
        Append(*b, value);
    return b;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline std::vector<unsigned char> ReadBytes(const std::string& path)
{
    const std::string text = ReadFile(path);
    return std::vector<unsigned char>(text.begin(), text.end());
}

inline void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A golden file of these tests.
inline std::string Golden(const std::string& name)
{
    return ReadFile(std::string(TARKON_SOURCE_DIR) + "/algorithm/tests/data/" + name);
}

// A directory of one test's own under the temporary directory, named after
// the process and the test, removed with everything in it afterwards.
class ScratchDir {
public:
    ScratchDir(const std::string& prefix, const std::string& test)
        : m_dir(std::filesystem::temp_directory_path() / (prefix + "_" + std::to_string(::getpid()) + "_" + Flat(test)))
    {
        std::filesystem::create_directories(m_dir);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    ~ScratchDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    const std::filesystem::path& Dir() const { return m_dir; }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

private:
    // A parameterised test's name holds '/': the folder stays one level deep,
    // so that removing it leaves nothing behind.
    static std::string Flat(std::string name)
    {
        std::replace(name.begin(), name.end(), '/', '_');
        return name;
    }
    std::filesystem::path m_dir;
};

// Runs the check as the unprivileged user, where file permissions hold also
// when the tests run as root; true when the check ran and returned true.
inline bool AsUnprivileged(const std::function<bool()>& check)
{
    return testsupport::RunUnprivileged([&check] { return check() ? 0 : 1; }) == 0;
}

// The engine settings a program starts from, whatever an earlier test left.
inline void ResetEngineSettings()
{
    fnSetHDR(0, nullptr, true);
    fnSetHIR(0, nullptr, true);
    fnSetTDR(0, nullptr, true);
    fnSetTIR(0, nullptr, true);
    fnSetEndIR(IDLE);
    fnSetEndDR(IDLE);
    fnSetProtocol(JTAG_1149_1);
    fnSetFrequency(1000.0f);
    fnSetLogFileName("");
    fnSetDebugMode(false);
    fnSetContinueOnError(0);
    fnSetLoop(0);
    fnDisableStacking();
    fnSetSlaveSPISupport(0);
    fnSetI2CSupport(0);
    fnSetErrorcode();
    fnSetOS(false);
    fnSetCurrentState(STATE_UNDEFINED);
}

} // namespace svptest
