/*
 * Drives the JTAG and I2C calls of FtcJtag.h against a scripted backend and checks the MPSSE bytes
 * they send and the status codes they return. The fixture installs the backend, opening a channel
 * makes a chip object, and that object appends writes to and takes answers from containers that
 * live in the backend. A test therefore queues its answers first, then makes its calls, then looks
 * at the bytes, through Sent() where commands may still be waiting in the queue. The two system
 * tests at the end work without the scripted backend.
 */
#include "platform/ftdi/FtcJtag.h"

#include <gtest/gtest.h>

#include <deque>

#include "platform/ftdi/FtdiDevice.h"
#include "platform/system/UsbAccess.h"

namespace {

using platform::ftdi::Chip;
using Bytes = std::vector<uint8_t>;

// A chip that records the command bytes it gets and answers from a script.
class ScriptedChip final : public platform::ftdi::FtdiDevice {
public:
    // The pointers are borrowed from the backend, which must outlive the chip. This lets a test
    // change the answers, or read the bytes, while the library owns the chip object.
    ScriptedChip(Chip chip, Bytes* written, std::deque<uint8_t>* answers, int* failWrites)
        : m_chip(chip), m_written(written), m_answers(answers), m_failWrites(failWrites)
    {
    }
    Chip ChipType() const override { return m_chip; }
    size_t ReadCapacity() const override { return 4096; }
    int Write(const uint8_t* data, size_t size) override
    {
        // A refused write uses up one count and records nothing, so `written` holds just what the
        // chip accepted.
        if (*m_failWrites > 0) {
            --*m_failWrites;
            return platform::ftdi::kDeviceFailed;
        }
        m_written->insert(m_written->end(), data, data + size);
        return platform::ftdi::kDeviceOk;
    }
    int Read(uint8_t* data, size_t size, int) override
    {
        // When the script runs out the read returns at once with a short count, possibly 0, which
        // is how a test plays a chip that stops answering.
        size_t n = 0;
        for (; n < size && !m_answers->empty(); ++n) {
            data[n] = m_answers->front();
            m_answers->pop_front();
        }
        return static_cast<int>(n);
    }
    // The scripted answers survive a purge, so they can be queued before the channel is opened and
    // initialised.
    int Purge() override { return platform::ftdi::kDeviceOk; }
    int SetLatency(uint8_t) override { return platform::ftdi::kDeviceOk; }

private:
    Chip m_chip;
    Bytes* m_written;
    std::deque<uint8_t>* m_answers;
    int* m_failWrites;
};

class ScriptedBackend final : public platform::ftdi::FtdiBackend {
public:
    int List(std::vector<platform::ftdi::DeviceEntry>& devices, std::string&) override
    {
        platform::ftdi::DeviceEntry e;
        e.description = "Scripted A";
        e.serial = "X1";
        e.chip = chip;
        // Replaces whatever the caller had in the list, and succeeds whatever `openResult` says,
        // so that an open failure comes from Open and not from an empty list.
        devices.assign(1, e);
        return platform::ftdi::kDeviceOk;
    }
    std::unique_ptr<platform::ftdi::FtdiDevice> Open(const platform::ftdi::DeviceEntry&, int& result,
                                                     std::string& error) override
    {
        result = openResult;
        if (openResult != platform::ftdi::kDeviceOk) {
            error = "Do this.";
            return nullptr;
        }
        return std::make_unique<ScriptedChip>(chip, &written, &answers, &failWrites);
    }

    Chip chip = Chip::FT2232H;
    int openResult = platform::ftdi::kDeviceOk;
    Bytes written;
    std::deque<uint8_t> answers;
    int failWrites = 0;
};

class FtcJtagEncoding : public ::testing::Test {
protected:
    void SetUp() override
    {
        backend = std::make_shared<ScriptedBackend>();
        platform::ftdi::SetBackend(backend);
    }
    void TearDown() override
    {
        // The open chips point into the backend, so they are closed while the fixture still holds
        // it.
        platform::ftdi::CloseAll();
        platform::ftdi::SetBackend(nullptr);
    }
    // Opens and initialises the channel, then forgets the bytes so far.
    void Open(Chip chip = Chip::FT2232H)
    {
        backend->chip = chip;
        // The chip's two replies to the commands 0xAA and 0xAB, which it does not know: 0xFA, then
        // the command itself. Without them the initialisation fails to synchronise.
        backend->answers = {0xFA, 0xAA, 0xFA, 0xAB};
        ASSERT_EQ(JTAG_OpenEx(&h, 0), FTC_SUCCESS);
        ASSERT_EQ(JTAG_InitDevice(h, 0), FTC_SUCCESS);
        backend->written.clear();
    }
    Bytes Sent()
    {
        // Flushes first, because commands may still be queued, then empties the record, so that
        // each call returns just the bytes since the one before.
        EXPECT_EQ(JTAG_BufferAccess(h), FTC_SUCCESS);
        Bytes b = backend->written;
        backend->written.clear();
        return b;
    }
    std::shared_ptr<ScriptedBackend> backend;
    FTC_HANDLE h = 0;
};

TEST_F(FtcJtagEncoding, InitialisationSynchronisesAndSetsTheLines)
{
    struct Case {
        Chip chip;
        Bytes config;
    };
    // Both end alike: divisor 0, TMS high with TCK, TDI and TMS as outputs (0x08, 0x0B), the high
    // lines as inputs, and five clocks of TMS high (0x4B, 0x04, 0x1F) to reset the TAP. The
    // FT2232D must not be sent 0x8A, 0x97 or 0x8D.
    const Case cases[] = {
        {Chip::FT2232H,
         {0x85, 0x8A, 0x97, 0x8D, 0x86, 0x00, 0x00, 0x80, 0x08, 0x0B, 0x82, 0x00, 0x00, 0x4B, 0x04, 0x1F}},
        {Chip::FT2232D, {0x85, 0x86, 0x00, 0x00, 0x80, 0x08, 0x0B, 0x82, 0x00, 0x00, 0x4B, 0x04, 0x1F}},
    };
    for (const Case& c : cases) {
        backend->chip = c.chip;
        backend->written.clear();
        backend->answers = {0xFA, 0xAA, 0xFA, 0xAB};
        ASSERT_EQ(JTAG_OpenEx(&h, 0), FTC_SUCCESS);
        ASSERT_EQ(JTAG_InitDevice(h, 0), FTC_SUCCESS);
        Bytes expected = {0xAA, 0x87, 0xAB, 0x87};
        expected.insert(expected.end(), c.config.begin(), c.config.end());
        EXPECT_EQ(backend->written, expected);
        // Closed so that the next case opens a new chip object of its own type.
        JTAG_Close(h);
    }
    // No echo of the test command: the engine is not in step.
    backend->answers = {0x00, 0x00};
    ASSERT_EQ(JTAG_OpenEx(&h, 0), FTC_SUCCESS);
    EXPECT_EQ(JTAG_InitDevice(h, 0), FTC_FAILED_TO_SYNCHRONIZE);
}

TEST_F(FtcJtagEncoding, ScansBecomeDataAndTmsCommands)
{
    Open();
    // The TAP is in Test-Logic-Reset after the initialisation. This one clock stays queued and so
    // heads the bytes compared below.
    ASSERT_EQ(JTAG_MoveToNewState(h, 0x00, 1), FTC_SUCCESS); // Run-Test/Idle
    const unsigned char tdi[2] = {0xA5, 0x0F};
    // Twelve bits, LSB first, split as 8 + 3 + 1, because the last bit must go out on the clock
    // that leaves Shift-DR. It is bit 3 of 0x0F, a 1, and travels as bit 7 of the TMS data: 0x81
    // is TDI high with TMS 1, then 0.
    ASSERT_EQ(JTAG_Write(h, FTC_REGISTER_DR, 12, tdi, 2, FTC_END_PAUSE_DR), FTC_SUCCESS);
    // To Shift-DR; 8 bits; 3 bits; the last bit with TMS high, then into Pause-DR.
    EXPECT_EQ(Sent(),
              (Bytes{0x4B, 0x00, 0x00, 0x4B, 0x02, 0x01, 0x19, 0x00, 0x00, 0xA5, 0x1B, 0x02, 0x07, 0x4B, 0x01, 0x81}));

    // Staying in the shift state; bit answers come in at the top of their byte.
    unsigned char tdo[2] = {0, 0};
    unsigned long count = 0;
    // The scan stays in Shift-DR, so the last four bits need no TMS command and go as one group.
    // Their answer 0xB0 has to be shifted down by 8 - 4 to give 0x0B.
    backend->answers = {0x5A, 0xB0};
    ASSERT_EQ(JTAG_WriteRead(h, FTC_REGISTER_DR, 12, tdi, 2, tdo, &count, FTC_END_STAY), FTC_SUCCESS);
    EXPECT_EQ(Sent(), (Bytes{0x4B, 0x01, 0x81, 0x39, 0x00, 0x00, 0xA5, 0x3B, 0x03, 0x0F, 0x87}));
    EXPECT_EQ(tdo[0], 0x5A);
    EXPECT_EQ(tdo[1], 0x0B);

    // A read holds TDI low; the last bit's TDO is the first clock of its TMS command.
    backend->answers = {0x12, 0xE0, 0x80};
    ASSERT_EQ(JTAG_Read(h, FTC_REGISTER_IN_PLACE, 12, tdo, &count, FTC_END_EXIT), FTC_SUCCESS);
    EXPECT_EQ(Sent(), (Bytes{0x80, 0x00, 0x0B, 0x28, 0x00, 0x00, 0x2A, 0x02, 0x6B, 0x00, 0x01, 0x87}));
    EXPECT_EQ(tdo[0], 0x12);
    EXPECT_EQ(tdo[1], 0x0F);
    EXPECT_EQ(JTAG_Read(h, FTC_REGISTER_IN_PLACE, 8, tdo, &count, FTC_END_EXIT), FTC_INVALID_TAP_STATE)
        << "Exit1-DR is no shift state";
}

TEST_F(FtcJtagEncoding, ClockPulsesUseTheChipsCommands)
{
    struct Case {
        Chip chip;
        Bytes bytes;
    };
    // 20 pulses are 2 * 8 + 4. The FT2232H has commands that clock without data; for the FT2232D
    // the same count is shifted out as two zero bytes and four zero bits.
    const Case cases[] = {
        {Chip::FT2232H, {0x8F, 0x01, 0x00, 0x8E, 0x03}},
        {Chip::FT2232D, {0x19, 0x01, 0x00, 0x00, 0x00, 0x1B, 0x03, 0x00}},
    };
    for (const Case& c : cases) {
        Open(c.chip);
        ASSERT_EQ(JTAG_GenerateClockPulses(h, 20), FTC_SUCCESS);
        EXPECT_EQ(Sent(), c.bytes);
        JTAG_Close(h);
    }
}

TEST_F(FtcJtagEncoding, FailuresAreKeptUntilTheFlushReturnsThem)
{
    Open();
    backend->answers = {0x01}; // one byte of the two a 16-bit read answers
    unsigned char tdo[2];
    unsigned long count = 0;
    EXPECT_EQ(JTAG_Read(h, FTC_REGISTER_DR, 16, tdo, &count, FTC_END_STAY), FTC_FAILED_TO_COMPLETE_COMMAND);
    // The move itself is valid; it reports the failure of the read before it.
    EXPECT_EQ(JTAG_MoveToNewState(h, 0x01, 1), FTC_FAILED_TO_COMPLETE_COMMAND) << "kept";
    EXPECT_EQ(JTAG_BufferAccess(h), FTC_FAILED_TO_COMPLETE_COMMAND) << "returned once by the flush";
    EXPECT_EQ(JTAG_BufferAccess(h), FTC_SUCCESS);

    // A write-only scan too long to wait in the queue goes out at once; its
    // failure comes back then and is kept.
    std::vector<unsigned char> tdi(70000, 0x33);
    // 70000 bytes are more than the 65536 that one command carries. Just one write is refused, so
    // the device works again by the time of the flushes below.
    backend->failWrites = 1;
    EXPECT_EQ(JTAG_Write(h, FTC_REGISTER_IN_PLACE, 8 * 70000, tdi.data(), 70000, FTC_END_STAY), FTC_IO_ERROR);
    EXPECT_EQ(JTAG_BufferAccess(h), FTC_IO_ERROR);
    EXPECT_EQ(JTAG_BufferAccess(h), FTC_SUCCESS);
    EXPECT_EQ(JTAG_GetNumBytesDataBuffer(h), 0u);
}

TEST_F(FtcJtagEncoding, I2cBytesAreAcknowledged)
{
    Open();
    // The channel was initialised for JTAG, so an I2C call is refused until I2C_InitDevice has
    // run.
    ASSERT_EQ(I2C_WriteAddress(h, 0xA0, 2), FTC_NOT_I2C_MODE);
    ASSERT_EQ(I2C_InitDevice(h, 1), FTC_SUCCESS);
    backend->written.clear();
    // The acknowledge bit is read MSB first and arrives in bit 0: 0 is an acknowledge, and the
    // 0x01 further down is a refusal.
    backend->answers = {0x00};
    EXPECT_EQ(I2C_WriteAddress(h, 0xA0, 2), FTC_SUCCESS);
    // The call sends its bytes itself, without a flush. Two runs of bytes and the closing 0x87 are
    // checked; the line commands around them are left open.
    const Bytes& w = backend->written;
    const Bytes write = {0x11, 0x00, 0x00, 0xA0};
    const Bytes ack = {0x22, 0x00};
    EXPECT_NE(std::search(w.begin(), w.end(), write.begin(), write.end()), w.end()) << "the byte, MSB first";
    EXPECT_NE(std::search(w.begin(), w.end(), ack.begin(), ack.end()), w.end()) << "then its acknowledge bit";
    EXPECT_EQ(w.back(), 0x87);
    backend->answers = {0x01};
    EXPECT_EQ(I2C_WriteAddress(h, 0xA4, 2), FTC_I2C_NOT_ACKNOWLEDGED);
}

TEST_F(FtcJtagEncoding, OpenFailuresSayWhatToDo)
{
    struct Case {
        int result;
        FTC_STATUS status;
        const char* text;
    };
    // Each text is the status's own sentence followed by the "Do this." that the backend gave as
    // its error, so the advice of the platform reaches the caller.
    const Case cases[] = {
        {platform::ftdi::kDeviceDenied, FTC_DEVICE_NOT_PERMITTED, "No permission to open the USB device. Do this."},
        {platform::ftdi::kDeviceBusy, FTC_DEVICE_IN_USE, "Device is already in use by another application. Do this."},
        {platform::ftdi::kDeviceAbsent, FTC_DEVICE_NOT_FOUND, "Device not found. Do this."},
    };
    for (const Case& c : cases) {
        backend->openResult = c.result;
        EXPECT_EQ(JTAG_OpenEx(&h, 0), c.status);
        char text[1024];
        ASSERT_EQ(JTAG_GetErrorCodeString("EN", c.status, text, sizeof text), FTC_SUCCESS);
        EXPECT_STREQ(text, c.text);
    }
    // Seven characters and the terminating zero fit, and a cut text still counts as success.
    char text[8];
    EXPECT_EQ(JTAG_GetErrorCodeString("EN", FTC_DEVICE_NOT_PERMITTED, text, sizeof text), FTC_SUCCESS);
    EXPECT_STREQ(text, "No perm") << "cut to the buffer";
    EXPECT_EQ(JTAG_GetErrorCodeString("DE", FTC_IO_ERROR, text, sizeof text), FTC_INVALID_LANGUAGE_CODE);
    EXPECT_EQ(JTAG_GetErrorCodeString("EN", 9999, text, sizeof text), FTC_INVALID_STATUS_CODE);
}

TEST(FtcJtagSystem, NoCableOnTheBusIsNoCrash)
{
    platform::ftdi::SetBackend(nullptr);
    // A value no bus would give here, so the 0 expected below must have been written by the call,
    // even when it fails.
    unsigned long count = 99;
    const FTC_STATUS st = JTAG_GetNumDevices(&count);
    if (st == FTC_SUCCESS && count > 0)
        GTEST_SKIP() << "an FTDI cable is attached";
    EXPECT_EQ(count, 0u);
    FTC_HANDLE h = 0;
    EXPECT_EQ(JTAG_OpenEx(&h, 0), FTC_DEVICE_NOT_FOUND);
    char text[1024];
    ASSERT_EQ(JTAG_GetErrorCodeString("EN", st == FTC_SUCCESS ? FTC_DEVICE_NOT_FOUND : st, text, sizeof text),
              FTC_SUCCESS);
    // If the listing worked, the text must name the USB id that was looked for; if the listing
    // itself failed, it must at least speak of USB.
    EXPECT_NE(std::string(text).find(st == FTC_SUCCESS ? "0403:6010" : "USB"), std::string::npos) << text;
    platform::ftdi::CloseAll();
}

TEST(FtcJtagSystem, UdevRuleNamesTheDevice)
{
    // The ids are written as four hex digits with the leading zero kept: 0x0403 becomes "0403".
    EXPECT_EQ(platform::UdevRule(0x0403, 0x6010),
              "SUBSYSTEM==\"usb\", ATTR{idVendor}==\"0403\", ATTR{idProduct}==\"6010\", MODE=\"0660\", "
              "GROUP=\"plugdev\", TAG+=\"uaccess\"");
}

} // namespace
