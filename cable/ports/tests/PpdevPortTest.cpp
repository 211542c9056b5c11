/*
 * Checks how opening a parallel port node fails and how a port number becomes a device path. A
 * failed open returns null and reports through two reference arguments, a result code and a text
 * for the user. Ordinary files in the temporary directory stand in for nodes, so no parallel port
 * is needed; the process id in their names keeps test runs apart.
 */
#include "cable/ports/PpdevPort.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "base/tests/Unprivileged.h"

namespace {

TEST(PpdevPort, MissingDeviceNodeIsAbsent)
{
    int result = 0;
    std::string error;
    auto port = platform::PpdevPort::Open("/nonexistent/parport0", result, error);
    EXPECT_EQ(port, nullptr);
    EXPECT_EQ(result, platform::kPortAbsent);
    EXPECT_EQ(error, "The parallel port /nonexistent/parport0 does not exist: this computer has no parallel port, "
                     "or the kernel's ppdev driver is not loaded (sudo modprobe ppdev).");
}

TEST(PpdevPort, AFileThatIsNoPortIsRefused)
{
    const std::string path = std::filesystem::temp_directory_path() /
                             ("notaport-" + std::to_string(getpid()));
    std::ofstream(path) << "x";
    int result = 0;
    std::string error;
    auto port = platform::PpdevPort::Open(path, result, error);
    EXPECT_EQ(port, nullptr);
    // Only the sign of the code is fixed here, and the message has to name the path.
    EXPECT_LT(result, 0);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    std::remove(path.c_str());
}

TEST(PpdevPort, UnreadableNodeIsDenied)
{
    const std::string path = std::filesystem::temp_directory_path() /
                             ("lockedport-" + std::to_string(getpid()));
    std::ofstream(path) << "x";
    std::filesystem::permissions(path, std::filesystem::perms::none);
    // Mode 000 stops even the owner of a file, but not root, so the file is handed to the user the
    // check runs as.
    ASSERT_TRUE(testsupport::GiveToCheckUser(path));
    // As root the check runs as an ordinary user, whom the permissions stop.
    const int outcome = testsupport::RunUnprivileged([&path] {
        int result = 0;
        std::string error;
        // The checks run in order, so the number returned names the first one that failed.
        if (platform::PpdevPort::Open(path, result, error) != nullptr)
            return 1;
        if (result != platform::kPortDenied)
            return 2;
        return error.find("No permission") != std::string::npos ? 0 : 3;
    });
    EXPECT_EQ(outcome, 0) << "1: opened, 2: another result, 3: another message";
    std::remove(path.c_str());
}

TEST(PpdevPort, NodeNames)
{
    EXPECT_EQ(platform::ParportPath(0), "/dev/parport0");
    EXPECT_EQ(platform::ParportPath(2), "/dev/parport2");
}

} // namespace
