// The flash example as a user runs it: tarkon programs F1 of the simulated
// flash board on the "SIM" cable, fails with the board's faults, and writes
// the example's SVF twin, which OpenOCD (an independent SVF player) plays
// on a fresh board to the same flash contents.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "sim/tests/OpenOcdHarness.h"

namespace {

namespace fs = std::filesystem;

const std::string kSource = TARKON_SOURCE_DIR;
const std::string kBoard = kSource + "/sim/boards/spiflash.json";

struct Finished {
    int code = 1000;
    std::string output;
    nlohmann::json board;
};

Finished RunTarkon(const shelltest::TempFolder& folder, const std::vector<std::string>& args, const std::string& board,
             const std::string& tag)
{
    const std::string state = folder.File(tag + ".json");
    const programtest::Started s =
        programtest::StartTarkon(folder, args, tag, {"TARKON_SIM_BOARD=" + board, "TARKON_SIM_DUMP=" + state});
    const programtest::Ended e = programtest::Wait(s);
    Finished f;
    f.code = e.ended ? e.code : 1000;
    f.output = shelltest::ReadText(s.outPath);
    if (fs::exists(state))
        f.board = nlohmann::json::parse(shelltest::ReadText(state), nullptr, false);
    return f;
}

uint8_t Reverse(uint8_t b)
{
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1u << i))
            r = static_cast<uint8_t>(r | (0x80u >> i));
    return r;
}

// F1's contents after the example: srec_cat's bytes of examples/flash.mcs,
// each bit-reversed as the suite's PROM hex files keep flash bytes; empty
// without srec_cat.
std::string ExpectedFlash(const shelltest::TempFolder& folder)
{
    const std::string bin = folder.File("flash.bin");
    const std::string command = "/usr/bin/srec_cat '" + kSource + "/examples/flash.mcs' -intel -o '" + bin + "' -binary";
    if (!fs::exists("/usr/bin/srec_cat") || std::system(command.c_str()) != 0)
        return "";
    std::ifstream in(bin, std::ios::binary);
    std::string hex;
    for (char c : std::vector<char>(std::istreambuf_iterator<char>(in), {})) {
        const uint8_t b = Reverse(static_cast<uint8_t>(c));
        hex += "0123456789ABCDEF"[b >> 4];
        hex += "0123456789ABCDEF"[b & 0xF];
    }
    return hex;
}

// The board file with the faults given to each of its flashes.
std::string FaultyBoard(const shelltest::TempFolder& folder, const nlohmann::json& faults)
{
    nlohmann::json board = nlohmann::json::parse(shelltest::ReadText(kBoard));
    for (auto& flash : board["flashes"])
        flash["faults"] = faults;
    const std::string path = folder.File("board.json");
    std::ofstream(path) << board.dump(2);
    return path;
}

// A copy of the example chain with each text of its replaced.
std::string ChainWith(const shelltest::TempFolder& folder,
                      const std::vector<std::pair<std::string, std::string>>& changes)
{
    std::string text = shelltest::ReadText(kSource + "/examples/flash.xcf");
    for (const auto& [from, to] : changes)
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    const std::string path = folder.File("chain.xcf");
    std::ofstream(path, std::ios::binary) << text;
    fs::copy_file(kSource + "/examples/flash.mcs", folder.File("flash.mcs"), fs::copy_options::overwrite_existing);
    return path;
}

// A copy of the example chain with another operation of its programmer.
std::string ChainWithOperation(const shelltest::TempFolder& folder, const std::string& operation)
{
    return ChainWith(folder, {{"<Operation>SPI Flash Erase,Program,Verify</Operation>",
                               "<Operation>" + operation + "</Operation>"}});
}

// The loader example, and the two whose FPGA stands in the chain itself:
// one reaching its flash through a bridge, one of a family that programs
// its SPI flash through its own SPI instruction.
TEST(FlashExample, ProgramsF1WithTheExampleImage)
{
    for (const auto& [example, board] : {std::pair{"examples/flash.xcf", kBoard},
                                         std::pair{"examples/spi_fpga.xcf", kBoard},
                                         std::pair{"examples/spi_setup.xcf", kSource + "/sim/boards/rovip2_spi.json"}}) {
        SCOPED_TRACE(example);
        shelltest::TempFolder folder("flashexample");
        const Finished f = RunTarkon(folder, {"-infile", example, "-cabletype", "SIM", "-o"}, board, "run");
        EXPECT_EQ(f.code, 0) << f.output;
        EXPECT_NE(f.output.find("Operation Done. No Error."), std::string::npos) << f.output;
        const std::string expected = ExpectedFlash(folder);
        if (expected.empty())
            GTEST_SKIP() << "srec_cat (Debian srecord) is not installed";
        ASSERT_TRUE(f.board.is_object()) << f.output;
        EXPECT_EQ(f.board["flashes"][0]["memory"].get<std::string>().substr(0, expected.size()), expected);
    }
}

// The example image cut before its end record (a copy interrupted, a disk
// filled) is refused with its line before the flash is touched; a record
// with a wrong checksum the same.
TEST(FlashExample, ACutOrBrokenHexFileIsRefusedWithItsLine)
{
    const std::string image = shelltest::ReadText(kSource + "/examples/flash.mcs");
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < image.size();) {
        const std::size_t nl = image.find('\n', at);
        lines.push_back(image.substr(at, nl == std::string::npos ? std::string::npos : nl + 1 - at));
        at = nl == std::string::npos ? image.size() : nl + 1;
    }
    ASSERT_GT(lines.size(), 300u);
    std::string cut;
    for (std::size_t i = 0; i < 300; ++i)
        cut += lines[i];
    std::string broken = image;
    // The last data digit of line 3 changed: its checksum no longer holds.
    const std::size_t third = image.find('\n', image.find('\n') + 1) + 1;
    const std::size_t digit = image.find('\r', third) - 3;
    broken[digit] = broken[digit] == '0' ? '1' : '0';
    struct Case {
        const char* name;
        std::string text;
        std::string reason;
    };
    const Case cases[] = {
        {"cut", cut, "line 300: the file ends without its end-of-file record (:00000001FF)"},
        {"a wrong checksum", broken, "line 3: the record's checksum is wrong"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shelltest::TempFolder folder("flashcut");
        const std::string chain = ChainWith(folder, {});
        shelltest::WriteText(folder.File("flash.mcs"), c.text);
        const Finished f = RunTarkon(folder, {"-infile", chain, "-cabletype", "SIM", "-o"}, kBoard, "run");
        EXPECT_NE(f.code, 0) << f.output;
        EXPECT_EQ(f.output.find("Operation: Successful."), std::string::npos) << f.output;
        EXPECT_EQ(f.output.find("No Error."), std::string::npos) << f.output;
        EXPECT_NE(f.output.find(c.reason), std::string::npos) << f.output;
    }
}

// A CPLD loader as its option sheet stores it: the CPLD's fuse array takes
// the loader design, then F1 takes the image through the CPLD's boundary
// register, which its application-specific BSDL file describes.
TEST(FlashExample, ACpldLoaderProgramsItsDesignAndThenF1ThroughItsPins)
{
    shelltest::TempFolder folder("cpldloader");
    for (const char* name : {"flash.mcs", "u3.jed", "cpld_loader.bsd"})
        fs::copy_file(kSource + "/examples/" + name, folder.File(name));
    const std::string chain = folder.File("cpld_loader.xcf");
    shelltest::WriteText(chain, R"(<?xml version='1.0' encoding='utf-8' ?>
<!DOCTYPE qorXCF SYSTEM "QorXCF.dtd" >
<qorXCF version="18.0.2">
	<Chain>
		<Comm>JTAG</Comm>
		<Device>
			<Pos>1</Pos>
			<Family>FPGA Loader</Family>
			<Name>FPGA Loader</Name>
			<Package>All</Package>
			<Bypass><InstrLen>8</InstrLen><InstrVal>11111111</InstrVal><BScanLen>1</BScanLen><BScanVal>0</BScanVal></Bypass>
			<File>flash.mcs</File>
			<BSDLFilename>cpld_loader.bsd</BSDLFilename>
			<Operation>Erase,Program,Verify</Operation>
			<FPGALoader>
			<CPLDDevice>
				<Device>
					<Pos>1</Pos>
					<Ref>SCL256-SIM10</Ref>
					<Vendor>Tarkon</Vendor>
					<Family>SimCpldLoader</Family>
					<Name>scl256</Name>
					<IDCode>0x4d2c0efb</IDCode>
					<Package>SIM10</Package>
					<PON>SCL256-SIM10</PON>
					<Bypass><InstrLen>8</InstrLen><InstrVal>11111111</InstrVal><BScanLen>1</BScanLen><BScanVal>0</BScanVal></Bypass>
					<File>u3.jed</File>
					<BSDLFilename>cpld_loader.bsd</BSDLFilename>
					<Operation>Erase,Program,Verify</Operation>
					<Option><IOState>HighZ</IOState><PreloadLength>10</PreloadLength><IOVectorData>0x000</IOVectorData><BSDLFile>cpld_loader.bsd</BSDLFile></Option>
				</Device>
			</CPLDDevice>
			<FlashDevice>
				<Device>
					<Pos>1</Pos>
					<Vendor>Tarkon</Vendor>
					<Family>SimSPI Flash</Family>
					<Name>simspi8</Name>
					<PON>SIMSPI8-SO8</PON>
					<Package>SO8</Package>
					<Operation>Erase,Program,Verify</Operation>
					<AddressBase>0x000000</AddressBase>
					<EndAddress>0x0F0000</EndAddress>
					<DeviceSize>8</DeviceSize>
					<NumberOfDevices>1</NumberOfDevices>
					<WEConnect value="TRUE"/>
					<BUSYConnect value="TRUE"/>
				</Device>
			</FlashDevice>
			<FPGADevice><Device><Pos>1</Pos><File>flash.mcs</File></Device></FPGADevice>
			</FPGALoader>
		</Device>
	</Chain>
	<ProjectOptions>
		<Program>SEQUENTIAL</Program>
		<Process>ENTIRED CHAIN</Process>
		<OperationOverride>No Override</OperationOverride>
		<StartTAP>TLR</StartTAP>
		<EndTAP>TLR</EndTAP>
	</ProjectOptions>
</qorXCF>
)");
    const Finished f =
        RunTarkon(folder, {"-infile", chain, "-cabletype", "SIM", "-o"}, kSource + "/sim/boards/spiflash_cpld.json", "run");
    EXPECT_EQ(f.code, 0) << f.output;
    ASSERT_TRUE(f.board.is_object()) << f.output;
    EXPECT_EQ(f.board["devices"][0]["fuseRows"].get<std::vector<std::string>>(),
              programtest::RowsOfJedec(kSource + "/examples/u3.jed"));
    const std::string expected = ExpectedFlash(folder);
    if (expected.empty())
        GTEST_SKIP() << "srec_cat (Debian srecord) is not installed";
    EXPECT_EQ(f.board["flashes"][0]["memory"].get<std::string>().substr(0, expected.size()), expected);
}

// The self-programming FPGA's example with an SPI MRAM of the database in
// place of its flash, on the board that holds one: the MRAM family's own
// operations run, a blank check of the fresh MRAM and then its programming.
TEST(FlashExample, AnMramOnTheSelfProgrammingFpgaRunsItsOwnOperations)
{
    shelltest::TempFolder folder("mramexample");
    const std::string expected = ExpectedFlash(folder);
    if (expected.empty())
        GTEST_SKIP() << "srec_cat (Debian srecord) is not installed";
    fs::copy_file(kSource + "/examples/flash.mcs", folder.File("flash.mcs"), fs::copy_options::overwrite_existing);
    for (const char* operation : {"SPI MRAM Blank Check", "SPI MRAM Erase,Program,Verify"}) {
        SCOPED_TRACE(operation);
        std::string text = shelltest::ReadText(kSource + "/examples/spi_setup.xcf");
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"<Family>SimSPI Flash</Family>",
                                                                            "<Family>SPI Serial MRAM Beta</Family>"},
                                       {"<Name>simspi2</Name>", "<Name>simmram4</Name>"},
                                       {"<PON>SIMSPI2-SO8</PON>", "<PON>SIMMRAM4-SO8</PON>"},
                                       {"<DeviceSize>2</DeviceSize>", "<DeviceSize>4</DeviceSize>"}}) {
            const std::size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, from.size(), to);
        }
        const std::string spi = "SPI Flash Erase,Program,Verify";
        for (std::size_t at = text.find(spi); at != std::string::npos; at = text.find(spi, at + 1))
            text.replace(at, spi.size(), operation);
        const std::string chain = folder.File("mram.xcf");
        std::ofstream(chain, std::ios::binary) << text;
        const Finished f =
            RunTarkon(folder, {"-infile", chain, "-cabletype", "SIM", "-o"}, kSource + "/sim/boards/rovip2_mram.json", "run");
        EXPECT_EQ(f.code, 0) << f.output;
        EXPECT_NE(f.output.find(std::string("simmram4: ") + operation), std::string::npos) << f.output;
        ASSERT_TRUE(f.board.is_object()) << f.output;
        const std::string memory = f.board["flashes"][0]["memory"].get<std::string>();
        if (std::string(operation) == "SPI MRAM Blank Check")
            EXPECT_EQ(memory.find_first_not_of("Ff"), std::string::npos);
        else
            EXPECT_EQ(memory.substr(0, expected.size()), expected);
    }
}

// The parallel flash behind the CPLD loader as its sheet stores it, with
// its write-enable line marked and not: its one operation, Bypass, runs on
// the board and is written as SVF, and passes over the CPLD and its pins.
TEST(FlashExample, TheParallelFlashBehindTheCpldLoaderIsPassedOver)
{
    for (const char* we : {"TRUE", "FALSE"}) {
        SCOPED_TRACE(we);
        shelltest::TempFolder folder("parallelflash");
        for (const char* name : {"flash.mcs", "u3.jed", "cpld_loader.bsd"})
            fs::copy_file(kSource + "/examples/" + name, folder.File(name));
        const std::string chain = folder.File("parallel.xcf");
        shelltest::WriteText(chain, std::string(R"(<?xml version='1.0' encoding='utf-8' ?>
<!DOCTYPE qorXCF SYSTEM "QorXCF.dtd" >
<qorXCF version="18.0.2">
	<Chain>
		<Comm>JTAG</Comm>
		<Device>
			<Pos>1</Pos>
			<Family>FPGA Loader</Family>
			<Name>FPGA Loader</Name>
			<Package>All</Package>
			<Bypass><InstrLen>8</InstrLen><InstrVal>11111111</InstrVal><BScanLen>1</BScanLen><BScanVal>0</BScanVal></Bypass>
			<File>flash.mcs</File>
			<BSDLFilename>cpld_loader.bsd</BSDLFilename>
			<Operation>Bypass</Operation>
			<FPGALoader>
			<CPLDDevice>
				<Device>
					<Pos>1</Pos>
					<Ref>SCL256-SIM10</Ref>
					<Vendor>Tarkon</Vendor>
					<Family>SimCpldLoader</Family>
					<Name>scl256</Name>
					<IDCode>0x4d2c0efb</IDCode>
					<Package>SIM10</Package>
					<PON>SCL256-SIM10</PON>
					<Bypass><InstrLen>8</InstrLen><InstrVal>11111111</InstrVal><BScanLen>1</BScanLen><BScanVal>0</BScanVal></Bypass>
					<File>u3.jed</File>
					<BSDLFilename>cpld_loader.bsd</BSDLFilename>
					<Operation>Erase,Program,Verify</Operation>
				</Device>
			</CPLDDevice>
			<FlashDevice>
				<Device>
					<Pos>1</Pos>
					<Vendor>Tarkon</Vendor>
					<Family>AMD Parallel Flash</Family>
					<Name>simpf8</Name>
					<PON>SIMPF8-TSOP48</PON>
					<Package>TSOP48</Package>
					<Operation>Bypass</Operation>
					<AddressBase>0x000000</AddressBase>
					<EndAddress>0x0F0000</EndAddress>
					<DeviceSize>8</DeviceSize>
					<NumberOfDevices>1</NumberOfDevices>
					<WEConnect value=")") + we + R"("/>
					<BUSYConnect value="TRUE"/>
				</Device>
			</FlashDevice>
			<FPGADevice><Device><Pos>1</Pos><File>flash.mcs</File></Device></FPGADevice>
			</FPGALoader>
		</Device>
	</Chain>
	<ProjectOptions>
		<Program>SEQUENTIAL</Program>
		<Process>ENTIRED CHAIN</Process>
		<OperationOverride>No Override</OperationOverride>
		<StartTAP>TLR</StartTAP>
		<EndTAP>TLR</EndTAP>
	</ProjectOptions>
</qorXCF>
)");
        const std::string board = kSource + "/sim/boards/spiflash_cpld.json";
        const Finished run = RunTarkon(folder, {"-infile", chain, "-cabletype", "SIM", "-o"}, board, "run");
        EXPECT_EQ(run.code, 0) << run.output;
        EXPECT_NE(run.output.find("Operation: Successful."), std::string::npos) << run.output;
        ASSERT_TRUE(run.board.is_object()) << run.output;
        EXPECT_EQ(run.board["devices"][0]["fuseRows"].get<std::vector<std::string>>(),
                  std::vector<std::string>(8, "FFFFFFFF"));
        const std::string svf = folder.File("parallel.svf");
        const Finished built =
            RunTarkon(folder, {"-infile", chain, "-outfiletype", "-svf", "-outfile", svf, "-o"}, board, "svf");
        EXPECT_EQ(built.code, 0) << built.output;
        EXPECT_NE(built.output.find("simpf8: Bypass"), std::string::npos) << built.output;
        EXPECT_TRUE(fs::exists(svf)) << built.output;
        for (const std::string& output : {run.output, built.output})
            EXPECT_EQ(output.find("not in the algorithm's operation list"), std::string::npos) << output;
    }
}

TEST(FlashExample, TheBoardsFaultsFailTheRun)
{
    shelltest::TempFolder folder("flashfaults");
    const std::string expected = ExpectedFlash(folder);
    if (expected.empty())
        GTEST_SKIP() << "srec_cat (Debian srecord) is not installed";
    // F1's bit 7 at address 128 stuck at the value the image does not give it.
    const unsigned byte128 = static_cast<unsigned>(std::stoul(expected.substr(256, 2), nullptr, 16));
    const int stuck = (byte128 & 0x80u) != 0 ? 0 : 1;
    struct Case {
        const char* name;
        nlohmann::json faults;
        const char* operation;
        const char* text;
    };
    const Case cases[] = {
        {"stuck bit", {{"stuckBit", {{"address", 128}, {"bit", 7}, {"value", stuck}}}},
         "SPI Flash Erase,Program,Verify", "FAIL"},
        {"wrong ID", {{"wrongId", "0x123456"}}, "SPI Flash Scan Device", "No Flash Device Detected."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string chain = ChainWithOperation(folder, c.operation);
        const Finished f = RunTarkon(folder, {"-infile", chain, "-cabletype", "SIM", "-o"}, FaultyBoard(folder, c.faults),
                               std::string("fault") + c.name[0]);
        EXPECT_EQ(f.code, -11) << f.output;
        EXPECT_NE(f.output.find(c.text == std::string("FAIL") ? "Operation Failed." : c.text), std::string::npos)
            << f.output;
    }
}

// The example with its flash set to a part of the other parts' board: the
// MRAM takes the image, the lockable part's unlock clears the protection
// it powers up with, the page-mode part's command sets its pages.
TEST(FlashExample, ThePartsBoardTakesTheMramImageTheUnlockAndThePageMode)
{
    shelltest::TempFolder folder("flashparts");
    const std::string board = kSource + "/sim/boards/spiflash_parts.json";
    struct Case {
        const char* family;
        const char* name;
        const char* size;
        const char* operation;
        int flash; // the board's memory the part is
    };
    const Case cases[] = {
        {"SPI Serial MRAM", "simmram1", "1", "SPI MRAM Program,Verify", 2},
        {"SimSPI Protected Flash", "simspi4l", "4", "SPI Flash Unlock Device", 0},
        {"SimSPI Flash", "simspi1b", "1", "Set POWER2 Mode", 1},
    };
    const std::string expected = ExpectedFlash(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        const std::string chain =
            ChainWith(folder, {{"<Family>SimSPI Flash</Family>", std::string("<Family>") + c.family + "</Family>"},
                               {"<Name>simspi8</Name>", std::string("<Name>") + c.name + "</Name>"},
                               {"<PON>SIMSPI8-SO8</PON>", std::string("<PON>") + c.name + "-SO8</PON>"},
                               {"<DeviceSize>8</DeviceSize>", std::string("<DeviceSize>") + c.size + "</DeviceSize>"},
                               {"<Operation>SPI Flash Erase,Program,Verify</Operation>",
                                std::string("<Operation>") + c.operation + "</Operation>"}});
        const Finished f = RunTarkon(folder, {"-infile", chain, "-cabletype", "SIM", "-o"}, board, c.name);
        EXPECT_EQ(f.code, 0) << f.output;
        EXPECT_NE(f.output.find("Operation Done. No Error."), std::string::npos) << f.output;
        ASSERT_TRUE(f.board.is_object()) << f.output;
        const nlohmann::json& memory = f.board["flashes"][c.flash];
        if (c.flash == 0)
            EXPECT_EQ(memory["status"].get<int>() & 0x1C, 0);
        else if (c.flash == 1)
            EXPECT_TRUE(memory["power2"].get<bool>());
        else if (!expected.empty())
            EXPECT_EQ(memory["memory"].get<std::string>().substr(0, expected.size()), expected);
    }
}

TEST(FlashExample, ItsSvfTwinProgramsAFreshBoardAlike)
{
    const std::string openocd = simtest::FindProgram("openocd");
    if (openocd.empty())
        GTEST_SKIP() << "openocd is not installed";
    shelltest::TempFolder folder("flashtwin");
    const std::string svf = folder.File("flash.svf");
    const Finished f =
        RunTarkon(folder, {"-infile", "examples/flash.xcf", "-oft", "-svf_rev_d", "-outfile", svf, "-o"}, kBoard, "svf");
    ASSERT_EQ(f.code, 0) << f.output;
    const std::string expected = ExpectedFlash(folder);
    if (expected.empty())
        GTEST_SKIP() << "srec_cat (Debian srecord) is not installed";
    const nlohmann::json state = simtest::PlaySvf(openocd, kBoard, svf, folder.File("state.json"));
    ASSERT_TRUE(state.is_object());
    EXPECT_EQ(state["flashes"][0]["memory"].get<std::string>().substr(0, expected.size()), expected);
}

// A raw image whose first bytes are data, not the all-ones a bitstream
// begins with: the live run and its SVF twin put every byte into F1 as the
// file holds it.
TEST(FlashExample, ARawImageThatBeginsWithDataIsProgrammedByteForByte)
{
    shelltest::TempFolder folder("flashraw");
    std::string image(6000, '\0');
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>((7 * i + 3) % 256);
    ASSERT_NE(static_cast<uint8_t>(image[0]), 0xFF);
    const std::string bin = folder.File("f0.bin");
    std::ofstream(bin, std::ios::binary) << image;
    std::string expected;
    for (char c : image) {
        expected += "0123456789ABCDEF"[static_cast<uint8_t>(c) >> 4];
        expected += "0123456789ABCDEF"[static_cast<uint8_t>(c) & 0xF];
    }
    const std::string chain = ChainWith(folder, {{"<File>flash.mcs</File>", "<File>" + bin + "</File>"}});

    const Finished live = RunTarkon(folder, {"-infile", chain, "-cabletype", "SIM", "-o"}, kBoard, "run");
    EXPECT_EQ(live.code, 0) << live.output;
    ASSERT_TRUE(live.board.is_object()) << live.output;
    EXPECT_EQ(live.board["flashes"][0]["memory"].get<std::string>().substr(0, expected.size()), expected);

    const std::string openocd = simtest::FindProgram("openocd");
    if (openocd.empty())
        GTEST_SKIP() << "openocd is not installed";
    const std::string svf = folder.File("raw.svf");
    const Finished built =
        RunTarkon(folder, {"-infile", chain, "-oft", "-svf_rev_d", "-outfile", svf, "-o"}, kBoard, "svf");
    ASSERT_EQ(built.code, 0) << built.output;
    const nlohmann::json state = simtest::PlaySvf(openocd, kBoard, svf, folder.File("state.json"));
    ASSERT_TRUE(state.is_object());
    EXPECT_EQ(state["flashes"][0]["memory"].get<std::string>().substr(0, expected.size()), expected);
}

// F1's read-back saved as an Intel HEX file and as a raw image, each
// programmed into a fresh board's F1: the flash holds what was read.
TEST(FlashExample, AReadBackProgramsF1BackInEitherForm)
{
    shelltest::TempFolder folder("flashreadback");
    const Finished programmed = RunTarkon(folder, {"-infile", "examples/flash.xcf", "-cabletype", "SIM", "-o"}, kBoard,
                                          "programmed");
    ASSERT_EQ(programmed.code, 0) << programmed.output;
    const std::string memory = programmed.board["flashes"][0]["memory"].get<std::string>();
    nlohmann::json held = nlohmann::json::parse(shelltest::ReadText(kBoard));
    held["flashes"][0]["memory"] = memory;
    const std::string heldBoard = folder.File("held.json");
    std::ofstream(heldBoard) << held.dump(2);
    const std::size_t digits = 2 * 4096;
    for (const char* name : {"rb.hex", "rb.bin"}) {
        SCOPED_TRACE(name);
        const std::string file = folder.File(name);
        const std::string read = ChainWith(
            folder, {{"<Operation>SPI Flash Erase,Program,Verify</Operation>", "<Operation>SPI Flash Read and Save</Operation>"},
                     {"<DataSize>0</DataSize>", "<DataSize>4096</DataSize><ReadBackFile>" + file + "</ReadBackFile>"}});
        const Finished saved = RunTarkon(folder, {"-infile", read, "-cabletype", "SIM", "-o"}, heldBoard, "read");
        ASSERT_EQ(saved.code, 0) << saved.output;
        const std::string back = ChainWith(folder, {{"<File>flash.mcs</File>", "<File>" + file + "</File>"}});
        const Finished again = RunTarkon(folder, {"-infile", back, "-cabletype", "SIM", "-o"}, kBoard, "again");
        EXPECT_EQ(again.code, 0) << again.output;
        ASSERT_TRUE(again.board.is_object()) << again.output;
        EXPECT_EQ(again.board["flashes"][0]["memory"].get<std::string>().substr(0, digits), memory.substr(0, digits));
    }
}

// Ctrl-C at points spread over the flash run: the run ends as a stop, and
// the FPGA has left its bridge instruction, whatever the flash was doing.
TEST(FlashExample, AStopLeavesTheFpgaOutOfItsBridgeInstruction)
{
    shelltest::TempFolder folder("flashbridge");
    const std::string chain = ChainWithOperation(folder, "SPI Flash Erase,Program,Verify");
    const Finished full = RunTarkon(folder, {"-infile", chain, "-cabletype", "SIM", "-o"}, kBoard, "full");
    ASSERT_EQ(full.code, 0) << full.output;
    const long edges = full.board["risingEdges"].get<long>();
    ASSERT_GT(edges, 100);
    for (int k = 1; k <= 6; ++k) {
        const std::string at = std::to_string(edges * k / 7);
        SCOPED_TRACE("a stop at edge " + at);
        const std::string state = folder.File("stop" + at + ".json");
        // A test run in a shell's background would hand on an ignored SIGINT.
        const sighandler_t interrupt = std::signal(SIGINT, SIG_DFL);
        const programtest::Started s = programtest::StartTarkon(
            folder, {"-infile", chain, "-cabletype", "SIM", "-o"}, "stop" + at,
            {"TARKON_SIM_BOARD=" + kBoard, "TARKON_SIM_DUMP=" + state, "TARKON_SIM_STOP_AT_EDGE=" + at});
        std::signal(SIGINT, interrupt);
        const programtest::Ended e = programtest::Wait(s);
        const std::string output = shelltest::ReadText(s.outPath);
        EXPECT_EQ(e.code, -11) << output;
        EXPECT_NE(output.find("Process aborted by user."), std::string::npos) << output;
        const nlohmann::json board = nlohmann::json::parse(shelltest::ReadText(state), nullptr, false);
        ASSERT_TRUE(board.is_object()) << output;
        const std::string instruction = board["devices"][0]["instruction"].get<std::string>();
        EXPECT_EQ(instruction.rfind("SPI_PROGRAM", 0), std::string::npos) << instruction << "\n" << output;
    }
}

// The files named tmpBitstream* under dir, its subfolders included.
std::vector<std::string> ConvertedImages(const std::string& dir, bool recursive)
{
    std::vector<std::string> found;
    const auto look = [&](const fs::directory_entry& entry) {
        if (entry.path().filename().string().rfind("tmpBitstream", 0) == 0)
            found.push_back(entry.path().string());
    };
    if (recursive)
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            look(entry);
    else
        for (const auto& entry : fs::directory_iterator(dir))
            look(entry);
    return found;
}

// Ctrl-C while F1 is being erased: the image converted from the hex file
// is the run's own temporary, never in the working folder, and the stop
// leaves none of it behind.
TEST(FlashExample, AStopLeavesNoConvertedImageBehind)
{
    shelltest::TempFolder folder("flashstop");
    const std::string chain = ChainWithOperation(folder, "SPI Flash Erase,Program,Verify");
    const std::string temp = folder.File("tmp");
    fs::create_directories(temp);
    const std::string hold = folder.File("hold");
    shelltest::WriteText(hold, "hold\n");
    // A test run in a shell's background would hand on an ignored SIGINT.
    const sighandler_t interrupt = std::signal(SIGINT, SIG_DFL);
    const programtest::Started s = programtest::StartTarkon(
        folder, {"-infile", chain, "-cabletype", "SIM"}, "stop",
        {"TMPDIR=" + temp, "TARKON_SIM_BOARD=" + kBoard, "TARKON_SIM_HOLD=" + hold});
    std::signal(SIGINT, interrupt);
    const auto deadline = std::chrono::steady_clock::now() + programtest::kDeadline;
    while (!fs::exists(hold + ".held") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(hold + ".held")) << shelltest::ReadText(s.outPath);

    // In the middle of the flash run: the image is there, in the private folder.
    EXPECT_EQ(ConvertedImages(folder.Path(), false), std::vector<std::string>{});
    EXPECT_EQ(ConvertedImages(temp, true).size(), 1u);
    ::kill(s.pid, SIGINT);
    fs::remove(hold);
    const programtest::Ended e = programtest::Wait(s);
    const std::string output = shelltest::ReadText(s.outPath);
    EXPECT_EQ(e.code, -11) << output;
    EXPECT_NE(output.find("Process aborted by user."), std::string::npos) << output;
    EXPECT_EQ(ConvertedImages(folder.Path(), true), std::vector<std::string>{});
    EXPECT_EQ(programtest::Leftovers(temp), "");
}

// The example naming an image that is not there: the run ends failed with
// the file's message, and F1 is never written.
TEST(FlashExample, AMissingImageFailsTheRunAndLeavesF1Unwritten)
{
    shelltest::TempFolder folder("flashmissing");
    std::string text = shelltest::ReadText(kSource + "/examples/flash.xcf");
    const std::string named = "<File>flash.mcs</File>";
    text.replace(text.find(named), named.size(), "<File>" + folder.File("missing.mcs") + "</File>");
    const std::string chain = folder.File("chain.xcf");
    shelltest::WriteText(chain, text);
    const Finished f = RunTarkon(folder, {"-infile", chain, "-cabletype", "SIM", "-o"}, kBoard, "missing");
    EXPECT_EQ(f.code, -11) << f.output;
    EXPECT_NE(f.output.find(folder.File("missing.mcs") + ": file is invalid or not supported in this version."),
              std::string::npos)
        << f.output;
    EXPECT_NE(f.output.find("Operation: Unsuccessful."), std::string::npos) << f.output;
    EXPECT_EQ(f.output.find("Operation: Successful."), std::string::npos) << f.output;
    ASSERT_TRUE(f.board.is_object()) << f.output;
    EXPECT_EQ(f.board["flashes"][0]["counters"]["pagePrograms"], 0);
    EXPECT_EQ(f.board["flashes"][0]["counters"]["erases"], 0);
}

} // namespace
