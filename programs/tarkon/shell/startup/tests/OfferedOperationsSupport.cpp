/*
 * Turns a table case into a chain file and command line, runs the program on them as a separate
 * process, and checks its output, exit code and what the simulated parts hold afterwards. The
 * expectation functions meet in ExpectOfferedInChain, which first settles refusals, then reads the
 * state a run dumped, or plays a built SVF file in this process and reads that state. A case
 * therefore needs its board for both steps, and both must name the same one. The remaining code
 * compares the case table with the device databases, so that an operation can't be offered without
 * a case or have a run case without being offered.
 */
#include "programs/tarkon/shell/startup/tests/OfferedOperationsSupport.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>

#include "base/WholeFile.h"
#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "svfplayer/CablePort.h"
#include "svfplayer/SvfPlayer.h"

namespace offered {

// The board is a single part with an 8-bit instruction register that defines just the two ID
// instructions, so a chain check can read the part while nothing else is described for it. The
// file name is fixed: a second call with the same folder replaces the first board.
std::string IdOnlyBoard(const shelltest::TempFolder& folder, const std::string& idcode, int boundary)
{
    const nlohmann::json board = {
        {"name", "one part that answers with its ID code"},
        {"cable", {{"wiring", "BRENVOK"}}},
        {"power", true},
        {"devices",
         {{{"name", "D1"},
           {"irLength", 8},
           {"idcode", idcode},
           {"usercode", "0xFFFFFFFF"},
           {"boundaryLength", boundary},
           {"instructions",
            {{{"name", "IDCODE"}, {"opcode", "0x01"}, {"register", "IDCODE"}},
             {{"name", "USERCODE"}, {"opcode", "0x03"}, {"register", "USERCODE"}}}}}}}};
    const std::string path = folder.File("idonly.json");
    shelltest::WriteText(path, board.dump(2));
    return path;
}

// Position counts from 1 and also forms the reference, so position 2 gives D2. The option text is
// inserted as it stands and must already be complete elements. File and operation text isn't
// escaped either, so neither may hold characters that XML reserves.
std::string DeviceText(const Member& m, int position, const std::string& operation, const std::string& file,
                       const std::string& option)
{
    std::string t = "\t\t<Device>\n\t\t\t<Pos>" + std::to_string(position) + "</Pos>\n\t\t\t<Ref>D" +
                    std::to_string(position) + "</Ref>\n\t\t\t<Vendor>Tarkon</Vendor>\n\t\t\t<Family>" +
                    m.family + "</Family>\n\t\t\t<Name>" + m.name + "</Name>\n\t\t\t<IDCode>" + m.idcode +
                    "</IDCode>\n";
    // An empty package leaves out the PON element too; a member that sets pon alone won't see it
    // in the chain.
    if (*m.package != '\0')
        t += std::string("\t\t\t<Package>") + m.package + "</Package>\n\t\t\t<PON>" + m.pon + "</PON>\n";
    // The bypass instruction is all ones at the part's own register length, as JTAG lays down: a
    // length of 5 writes 11111.
    t += "\t\t\t<Bypass>\n\t\t\t\t<InstrLen>" + std::to_string(m.irLength) + "</InstrLen>\n\t\t\t\t<InstrVal>" +
         std::string(static_cast<std::size_t>(m.irLength), '1') +
         "</InstrVal>\n\t\t\t\t<BScanLen>1</BScanLen>\n\t\t\t\t<BScanVal>0</BScanVal>\n\t\t\t</Bypass>\n";
    if (!file.empty())
        t += "\t\t\t<File>" + file + "</File>\n";
    t += "\t\t\t<Operation>" + operation +
         "</Operation>\n\t\t\t<Option>\n\t\t\t\t<SVFVendor>JTAG STANDARD</SVFVendor>\n\t\t\t\t<SVFProcessor>SVF "
         "Processor</SVFProcessor>\n" +
         option + "\t\t\t</Option>\n\t\t</Device>\n";
    return t;
}

std::string ErasedJedec(const shelltest::TempFolder& folder)
{
    return JedecFile(folder, "erased", 8, 32, 256, [](int, int) { return '1'; });
}

// Just the device at seat.tested gets the case's operation, data file and options. The others are
// written with Bypass and neither file nor options, so a failure points at the tested part. The
// seat's options come before the case's own.
std::string ChainText(const Case& c, const Seat& seat, const std::string& dataFile)
{
    std::string t = "<?xml version='1.0' encoding='utf-8' ?>\n<!DOCTYPE\t\tqorXCF\tSYSTEM\t\"QorXCF.dtd\" >\n"
                    "<qorXCF version=\"18.0.2\">\n\t<Chain>\n\t\t<Comm>JTAG</Comm>\n";
    for (std::size_t d = 0; d < seat.chain.size(); ++d) {
        const bool tested = d == seat.tested;
        t += DeviceText(seat.chain[d], static_cast<int>(d + 1), tested ? c.operation : "Bypass",
                        tested ? dataFile : "", tested ? seat.option + c.option : "");
    }
    t += "\t</Chain>\n\t<ProjectOptions>\n\t\t<Program>SEQUENTIAL</Program>\n\t\t<Process>ENTIRED "
         "CHAIN</Process>\n\t</ProjectOptions>\n</qorXCF>\n";
    return t;
}

// Written as an exclusion: a new Way counts as SVF here until it is named, while the switch in
// Arguments would give it neither a cable nor an output file. Change the two together.
bool WritesSvf(Way way) { return way != Way::kRun && way != Way::kTurbo; }

// The input file and its path stay the first two arguments, because ExpectOfferedInChain inserts
// cable options at index 2. Run and turbo leave the switch and share the ending below it; the SVF
// ways return from inside, since the place of their extra options varies.
std::vector<std::string> Arguments(const Case& c, const std::string& chain, const std::string& svf)
{
    std::vector<std::string> args = {"-infile", chain};
    switch (c.way) {
    case Way::kRun:
        args.insert(args.end(), {"-cabletype", "sim"});
        break;
    case Way::kTurbo:
        args.insert(args.end(), {"-processtype", "turbo", "-cabletype", "sim"});
        break;
    case Way::kSvf:
    case Way::kSvfRevC:
    case Way::kSvfRevD:
    case Way::kSvfRevCD: {
        const char* kind = c.way == Way::kSvf       ? "-svf"
                           : c.way == Way::kSvfRevC ? "-svf_rev_c"
                           : c.way == Way::kSvfRevD ? "-svf_rev_d"
                                                    : "-svf_rev_c_d";
        // The kind's own options come before its output file.
        args.insert(args.end(), {"-outfiletype", kind});
        // Just the first extra argument is looked at, and all of them move together. With extra
        // {"-maxsize", "64"} the result is -outfiletype, kind, -maxsize, 64, -outfile, path; with
        // another first option the extras follow the path.
        const bool kindOption = !c.extra.empty() && c.extra[0] == "-maxsize";
        if (kindOption)
            args.insert(args.end(), c.extra.begin(), c.extra.end());
        args.insert(args.end(), {"-outfile", svf});
        if (!kindOption)
            args.insert(args.end(), c.extra.begin(), c.extra.end());
        args.push_back("-o");
        return args;
    }
    }
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    args.push_back("-o");
    return args;
}

Played PlayOnBoard(const std::string& svf, const std::string& boardFile)
{
    return PlayOnBoard(svf, boardFile, Link::kJtag);
}

// A file that can't be read gives -1000 and a board that can't be loaded gives -1001, both with an
// empty state and before the cable or current board is touched. An empty boardFile selects
// default.json.
Played PlayOnBoard(const std::string& svf, const std::string& boardFile, Link link)
{
    std::string text;
    if (bkit::ReadRegularFile(svf, text, 1 << 26) != bkit::WholeFile::kRead)
        return {-1000, 0, ""};
    std::string error;
    std::shared_ptr<sim::SimBoard> board =
        sim::SimBoard::Load(boardFile.empty() ? kSource + "/sim/boards/default.json" : boardFile, error);
    if (!board)
        return {-1001, 0, ""};
    // The board has to be current and the cable selected before CInterface is created in the block
    // below.
    sim::SetCurrentBoard(board);
    fnSetCable("SIM");
    int rc = 0;
    int line = 0;
    {
        // The inner block ends the lives of player, port and cable before the cable selection and
        // current board are cleared, so none of them is destroyed after its board is gone. The
        // result and line number are copied out because the player dies here.
        CInterface cable;
        svfplayer::CablePort port(cable);
        svfplayer::PlayerHost host;
        // A slave SPI host keeps each data scan in its shift state: no
        // clock out of it reaches the part.
        svfplayer::Flavour flavour = svfplayer::TarkonFlavour();
        flavour.slaveSpiScansStay = link == Link::kSlaveSpi;
        svfplayer::SvfPlayer player(port, host, flavour);
        svfplayer::PlayOptions options;
        options.slaveSpi = link == Link::kSlaveSpi;
        rc = player.Play(text, options);
        line = player.LineNumber();
    }
    fnSetCable("");
    sim::SetCurrentBoard(nullptr);
    // The local shared pointer still owns the board after it stops being current, which is what
    // allows the dump to be taken last.
    return {rc, line, board->DumpState()};
}

// A case with an empty left checks nothing, not even that a state exists. Otherwise the text must
// parse: an empty state is discarded by the parser and fails. The assertions end this function
// alone; the caller carries on.
void ExpectLeft(const Case& c, const std::string& state, std::size_t device)
{
    if (c.left.empty())
        return;
    const nlohmann::json dump = nlohmann::json::parse(state, nullptr, false);
    ASSERT_FALSE(dump.is_discarded()) << state;
    const nlohmann::json& registers = dump["devices"][device]["registers"];
    for (const auto& [name, value] : c.left) {
        // Looked up first because indexing a const JSON object by a key it lacks is undefined.
        ASSERT_TRUE(registers.contains(name)) << name << "\n" << state;
        EXPECT_EQ(registers[name].get<std::string>(), value) << name;
    }
}

void ExpectOffered(const Case& c, const Seat& seat, const shelltest::TempFolder& folder, const std::string& dataFile)
{
    ExpectOfferedInChain(c, seat, folder, ChainText(c, seat, dataFile), Link::kJtag);
}

void ExpectOffered(const Case& c, const Seat& seat, const shelltest::TempFolder& folder, const std::string& dataFile,
                   Link link)
{
    ExpectOfferedInChain(c, seat, folder, ChainText(c, seat, dataFile), link);
}

// The folder is rebuilt for each call, so a board.state.json from an earlier case can't be taken
// for this one's result. The dump path is just named here, not created. boardFile must be an
// existing file, or copy_file throws.
I2cStation I2cStationOf(const shelltest::TempFolder& folder, const std::string& boardFile)
{
    const std::filesystem::path station = folder.File("station");
    std::filesystem::remove_all(station);
    std::filesystem::create_directories(station);
    std::filesystem::copy_file(boardFile, station / "board.json");
    return {{"-cabletype", "usb2", "-portaddress", "ftusb-0"},
            "TARKON_SIM_STATION=" + station.string(),
            (station / "board.state.json").string()};
}

// seat.tested must index seat.chain, and chainText must ask the tested device for c.operation,
// since the output is searched for that device's name and operation.
void ExpectOfferedInChain(const Case& c, const Seat& seat, const shelltest::TempFolder& folder,
                          const std::string& chainText, Link link)
{
    const std::string chain = folder.File("chain.xcf");
    shelltest::WriteText(chain, chainText);
    const std::string svf = folder.File("out.svf");
    std::vector<std::string> env = {"TARKON_SIM_DUMP=" + folder.File("state.json")};
    if (!seat.board.empty())
        env.push_back("TARKON_SIM_BOARD=" + seat.board);
    std::vector<std::string> args = Arguments(c, chain, svf);
    std::string stateFile = folder.File("state.json");
    // SVF builds keep their arguments, because they name no cable.
    if (link == Link::kI2c && (c.way == Way::kRun || c.way == Way::kTurbo)) {
        // The USB cable's options in place of the simulated parallel cable's.
        const I2cStation station = I2cStationOf(folder, seat.board);
        // Arguments gives both of these ways a -cabletype with its value, so the search finds it
        // and two elements can be erased. For turbo, "-infile chain -processtype turbo -cabletype
        // sim" becomes "-infile chain -cabletype usb2 -portaddress ftusb-0 -processtype turbo".
        const auto at = std::find(args.begin(), args.end(), "-cabletype");
        args.erase(at, at + 2);
        args.insert(args.begin() + 2, station.cable.begin(), station.cable.end());
        env.push_back(station.environment);
        stateFile = station.stationDump;
    }
    const programtest::Started started = programtest::StartTarkon(folder, args, "run", env);
    const programtest::Ended end = programtest::Wait(started);
    const std::string output = shelltest::ReadText(started.outPath);
    ASSERT_TRUE(end.ended) << output;
    // Checked before the case splits into refused and accepted: an operation missing from the
    // algorithm's list isn't an acceptable refusal either.
    EXPECT_EQ(output.find("not in the algorithm's operation list"), std::string::npos) << output;
    const Member& tested = seat.chain[seat.tested];
    // Output numbers devices from 1, so tested index 0 is looked for as Device1.
    const std::string device = "Device" + std::to_string(seat.tested + 1) + " " + tested.name + ":";

    if (*c.refused != '\0') {
        EXPECT_NE(end.code, 0) << output;
        EXPECT_NE(output.find(c.refused), std::string::npos) << output;
        // Refused: the operation never ran, and no file is left.
        EXPECT_EQ(output.find(device + " " + c.operation + "\r\n\r\n\tOperation Done."), std::string::npos)
            << output;
        EXPECT_FALSE(std::filesystem::exists(svf)) << output;
        if (c.way == Way::kTurbo && std::string(c.refused) == kNoTurbo) {
            // Refused before the cable was touched: no chain check, and the
            // board never opened (no state left) or not one clock on it.
            EXPECT_EQ(output.find("Chain Verification"), std::string::npos) << output;
            if (std::filesystem::exists(folder.File("state.json"))) {
                const nlohmann::json dump =
                    nlohmann::json::parse(shelltest::ReadText(folder.File("state.json")), nullptr, false);
                ASSERT_FALSE(dump.is_discarded()) << output;
                EXPECT_EQ(dump["risingEdges"], 0) << output;
            }
            // The refusal's line names the device by its place and the
            // operation the chain asks of it.
            const std::size_t why = output.find(std::string(": ") + c.operation + ": " + kNoTurbo);
            ASSERT_NE(why, std::string::npos) << output;
            // Searching back from the reason finds the break before its line; adding 2 skips the
            // CR and LF. The space that ends place keeps Device1 from matching Device12.
            const std::size_t line = output.rfind("\r\n", why);
            const std::string place = "Device" + std::to_string(seat.tested + 1) + " ";
            ASSERT_NE(line, std::string::npos) << output;
            EXPECT_EQ(output.compare(line + 2, place.size(), place), 0) << output;
        }
        return;
    }
    ASSERT_EQ(end.code, 0) << output;
    if (!WritesSvf(c.way)) {
        // A turbo run names the chain's operations, not each device's.
        if (c.way == Way::kRun) {
            EXPECT_NE(output.find(device + " " + c.operation + "\r\n"), std::string::npos) << output;
        }
        EXPECT_NE(output.find("Operation: Successful."), std::string::npos) << output;
        ExpectLeft(c, shelltest::ReadText(stateFile), seat.tested);
        return;
    }
    EXPECT_NE(output.find("SVF File: Successful."), std::string::npos) << output;
    // A case with builtWith is settled by finding that text in the file; it isn't played, and its
    // left isn't checked.
    if (c.builtWith != nullptr) {
        EXPECT_NE(shelltest::ReadText(svf).find(c.builtWith), std::string::npos) << shelltest::ReadText(svf);
        return;
    }
    const Played played = PlayOnBoard(svf, seat.board, link);
    EXPECT_EQ(played.rc, 0) << "line " << played.line << "\n" << shelltest::ReadText(svf).substr(0, 4000);
    ExpectLeft(c, played.state, seat.tested);
}

// Reads the database line by line with two patterns instead of an XML parser. An operation belongs
// to the last family line above it, so order matters, and a family without operations gets no
// entry. The operation pattern is greedy: it takes everything between the first and last &quot; on
// its line.
std::map<std::string, std::vector<std::string>> OfferedByDatabase(const std::string& xdf)
{
    std::map<std::string, std::vector<std::string>> offered;
    const std::string text = shelltest::ReadText(xdf);
    const std::regex family("<Family name=\"([^\"]*)\"");
    const std::regex operation("&quot;(.*)&quot;");
    std::string current;
    std::size_t start = 0;
    while (start < text.size()) {
        // A last line without a line break ends at the text's size; start then passes that size
        // and the loop stops.
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        std::smatch m;
        if (std::regex_search(line, m, family))
            current = m[1];
        else if (std::regex_search(line, m, operation))
            offered[current].push_back(m[1]);
        start = end + 1;
    }
    return offered;
}

// An empty family set takes every family of its file. If two files hold the same family, the later
// one's list replaces the earlier. Only a case's presence counts, so one that expects a refusal
// covers its operation as well.
void ExpectTableCoversDatabases(const Databases& databases, const std::vector<Case>& cases, TurboCoverage turbo)
{
    std::map<std::string, std::vector<std::string>> offered;
    for (const auto& [file, families] : databases) {
        const auto all = OfferedByDatabase(kSource + "/data/DataBase/" + file);
        ASSERT_FALSE(all.empty()) << file;
        for (const auto& [family, operations] : all)
            if (families.empty() || families.count(family))
                offered[family] = operations;
        // A misspelt family would otherwise just be skipped by the filter above and leave its
        // operations unchecked.
        for (const std::string& family : families)
            EXPECT_TRUE(all.count(family)) << family << " is not in " << file;
    }
    std::set<std::pair<std::string, std::string>> run;
    std::set<std::pair<std::string, std::string>> svf;
    std::set<std::pair<std::string, std::string>> turboRun;
    for (const Case& c : cases) {
        (WritesSvf(c.way) ? svf : run).insert({c.family, c.operation});
        if (c.way == Way::kTurbo)
            turboRun.insert({c.family, c.operation});
    }
    for (const auto& [family, operations] : offered)
        for (const std::string& op : operations) {
            // These are expectations, not assertions, so one test run lists every gap in the
            // table.
            EXPECT_TRUE(run.count({family, op})) << family << ": " << op << " is never run";
            EXPECT_TRUE(svf.count({family, op})) << family << ": " << op << " is never written as SVF";
            if (turbo == TurboCoverage::kEveryOperation)
                EXPECT_TRUE(turboRun.count({family, op})) << family << ": " << op << " is never run in turbo";
        }
    // The opposite direction: an operation that is run but no longer offered shows up here. The
    // family is asserted first because its entry is dereferenced next.
    for (const auto& [family, op] : run) {
        const auto f = offered.find(family);
        ASSERT_NE(f, offered.end()) << family;
        EXPECT_NE(std::find(f->second.begin(), f->second.end(), op), f->second.end()) << family << ": " << op;
    }
}

} // namespace offered
