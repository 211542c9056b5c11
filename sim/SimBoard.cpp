/*
 * Turns the JSON description of a simulated board into a live SimBoard, and writes a board's
 * current state back out as JSON. Load reads the file and passes its text to Parse, which builds
 * the cable settings, the device chain, flashes, serial wiring and faults in that order, and then
 * whichever single part takes over the cable's lines. The helpers report a bad description by
 * throwing, and Parse turns that into an error text and a null result, so a half-built board never
 * reaches the caller. One bit budget runs through the parsing of all chain devices, and the board
 * file's folder sits in a global that has to be set before the first device is read.
 */
#include "sim/SimBoard.h"

#include "sim/BoardBsdl.h"
#include "sim/SimI2c.h"
#include "sim/SimKestrad.h"
#include "sim/SimLegacyChain.h"
#include "sim/SimSlaveSpi.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "base/WholeFile.h"
#include <set>
#include <sstream>

#include "sim/FlashBoardJson.h"
#include "sim/SimSpiFlash.h"

namespace sim {

using nlohmann::json;

// ParseCable compares a board file's "generation" text with these names, so changing a string here
// changes which files are accepted. The last one, "CB3A/B/C", is not spelled like its enumerator.
const char* CableGenerationName(CableGeneration g)
{
    switch (g) {
    case CableGeneration::CB1: return "CB1";
    case CableGeneration::CB2: return "CB2";
    case CableGeneration::CB3: return "CB3";
    case CableGeneration::CB3A: return "CB3A";
    case CableGeneration::CB3ABC: return "CB3A/B/C";
    }
    // Reached only by a value that is none of the enumerators. There is no default label, so a
    // compiler can still warn when a new enumerator has no case.
    return "?";
}

namespace {

// Reading fails by throwing this inside the parser only; Parse catches it.
struct BoardError {
    // Reads "where: what"; Parse puts the origin in front, which gives for instance: board.json:
    // devices[0]: "irLength" is missing.
    std::string text;
};

// Being [[noreturn]] lets a function such as ParseAction end in a call to Bad without returning a
// value, and lets callers go on as if the checked condition held.
[[noreturn]] void Bad(const std::string& where, const std::string& what)
{
    throw BoardError{where + ": " + what};
}

// Refuses a misspelt key, which would otherwise be ignored while its default took effect. It
// should run before the getters: contains() is false for anything but an object, so a list or a
// number would pass for a section with all its keys absent.
void CheckKeys(const json& obj, const std::string& where, std::initializer_list<const char*> keys)
{
    if (!obj.is_object())
        Bad(where, "must be an object");
    // Copied into std::string because comparing the const char* entries would compare addresses,
    // not text.
    std::set<std::string> allowed(keys.begin(), keys.end());
    for (auto it = obj.begin(); it != obj.end(); ++it)
        if (!allowed.count(it.key()))
            Bad(where, "unknown key \"" + it.key() + "\"");
}

// A section that is there must say what it is: a fuse array without rows
// or a status register without a length would be dropped without a word.
void Require(const json& obj, const std::string& where, std::initializer_list<const char*> keys)
{
    // Tests presence only; type and range are left to the getters that read the values afterwards.
    for (const char* key : keys)
        if (!obj.contains(key))
            Bad(where, std::string("\"") + key + "\" is missing");
}

// The fallback is returned without being held against lo and hi. ParseDevice uses this for
// "irLength": a written value must be 2 to 64, so the fallback 0 can only mean that the key was
// absent.
int GetInt(const json& obj, const char* key, const std::string& where, int fallback, int lo, int hi)
{
    if (!obj.contains(key))
        return fallback;
    // operator[] on a const json has undefined behaviour for an absent key, so the contains() test
    // has to come first, here and in the getters below.
    const json& v = obj[key];
    if (!v.is_number_integer())
        Bad(where, std::string("\"") + key + "\" must be a whole number");
    // Read at 64 bits before the range test: 4294967297 is refused as too large, where a direct
    // read as int could wrap to 1 and pass.
    const long long n = v.get<long long>();
    if (n < lo || n > hi)
        Bad(where, std::string("\"") + key + "\" must be " + std::to_string(lo) + " to " + std::to_string(hi));
    return static_cast<int>(n);
}

// A time in seconds (fractions allowed), 0 to one hour; 0 when absent.
std::chrono::nanoseconds GetSeconds(const json& obj, const char* key, const std::string& where)
{
    if (!obj.contains(key))
        return std::chrono::nanoseconds{0};
    const json& v = obj[key];
    if (!v.is_number())
        Bad(where, std::string("\"") + key + "\" must be a number of seconds");
    const double seconds = v.get<double>();
    // Written as a negated range so that a NaN, for which both comparisons are false, would be
    // refused too. The upper limit keeps the result at 3.6e12 nanoseconds at most, far inside
    // int64_t.
    if (!(seconds >= 0.0 && seconds <= 3600.0))
        Bad(where, std::string("\"") + key + "\" must be 0 to 3600");
    // Rounded up so that a tiny time does not become 0, which is what an absent key gives: 1e-10
    // seconds is 0.1 ns and turns into 1 ns.
    return std::chrono::nanoseconds{static_cast<int64_t>(std::ceil(seconds * 1e9))};
}

// The numbers 0 and 1 are not taken for false and true; keys that want a line level, such as
// "stuckTdo", go through GetInt with the range 0 to 1 instead.
bool GetBool(const json& obj, const char* key, const std::string& where, bool fallback)
{
    if (!obj.contains(key))
        return fallback;
    if (!obj[key].is_boolean())
        Bad(where, std::string("\"") + key + "\" must be true or false");
    return obj[key].get<bool>();
}

std::string GetString(const json& obj, const char* key, const std::string& where, const std::string& fallback)
{
    if (!obj.contains(key))
        return fallback;
    if (!obj[key].is_string())
        Bad(where, std::string("\"") + key + "\" must be a text");
    return obj[key].get<std::string>();
}

// A value of `length` bits: a number, or a text ParseBits reads.
Bits GetBits(const json& v, int length, const std::string& where, const char* key)
{
    Bits bits;
    // The parser stores whole numbers of 0 and up as unsigned; the second test admits a json value
    // built from a signed integer. A negative number or a fraction falls through to the text
    // branch and is refused there.
    if (v.is_number_unsigned() || (v.is_number_integer() && v.get<long long>() >= 0)) {
        const uint64_t n = v.get<uint64_t>();
        // Shifting a 64-bit value by 64 or more is undefined, and any uint64_t fits such a length
        // anyway, so the length is tested first. With length 4, 15 >> 4 is 0 and passes, while 16
        // >> 4 is 1 and is refused. With length 0 only the value 0 fits.
        if (length < 64 && (n >> length) != 0)
            Bad(where, std::string("\"") + key + "\" does not fit " + std::to_string(length) + " bits");
        return BitsFromValue(n, length);
    }
    if (!v.is_string() || !ParseBits(v.get<std::string>(), length, bits))
        Bad(where, std::string("\"") + key + "\" is not a value of " + std::to_string(length) +
                       " bits (\"0x...\" or binary digits)");
    return bits;
}

// Reads a code of exactly 32 bits, so the cast loses nothing. The key must be present: callers
// test for it first, with contains() or Require.
uint32_t GetCode(const json& obj, const char* key, const std::string& where)
{
    return static_cast<uint32_t>(BitsToValue(GetBits(obj[key], 32, where, key)));
}

// Matches the exact, lower-case text against a table. "read" and "verify" both give Action::Read,
// so a description may use either word but the two cannot be told apart later.
Action ParseAction(const std::string& text, const std::string& where)
{
    static const std::pair<const char*, Action> actions[] = {
        {"none", Action::None},       {"enable", Action::Enable},   {"disable", Action::Disable},
        {"erase", Action::Erase},     {"address", Action::Address}, {"program", Action::Program},
        {"read", Action::Read},       {"verify", Action::Read},     {"secure", Action::Secure},
        {"usercode", Action::Usercode},
    };
    for (const auto& [name, a] : actions)
        if (text == name)
            return a;
    Bad(where, "unknown action \"" + text + "\"");
}

// The directory the board file's relative BSDL paths start from.
std::string g_boardDir;

// The register and fuse bits a whole board may hold (one byte each in the
// model): far more than any simulated device needs, and a few megabytes.
constexpr int64_t kMaxBoardBits = int64_t(1) << 24;

// Adds bits to the board's count before they are made; a description that
// asks for more than a board holds is refused.
void Spend(int64_t& budget, int64_t bits, const std::string& where)
{
    // Compares with what is left instead of adding up a total, so the sum cannot overflow. Using
    // the budget up exactly is allowed: one array of 4096 rows by 4096 bits takes all 1 << 24
    // bits, and the next single bit is refused.
    if (bits > budget)
        Bad(where, "the board's registers and fuse arrays would hold more than " + std::to_string(kMaxBoardBits) +
                       " bits");
    budget -= bits;
}

// Reads one device, either from the board's list or the extra one among the faults. The order
// matters: the BSDL file comes first because it can supply the IR length, the IR length next
// because it sets the width of "irCapture" and the opcodes, and the two checks at the end need the
// whole description. The budget belongs to the board, not to the device, and shrinks across calls.
DeviceDescription ParseDevice(const json& d, const std::string& where, int64_t& budget)
{
    CheckKeys(d, where, {"name", "comment", "irLength", "irCapture", "idcode", "usercode", "boundaryLength",
                         "boundaryCapture", "instructions", "registers", "fuseArray", "status", "bsdl"});
    DeviceDescription desc;
    desc.name = GetString(d, "name", where, "");
    // Adds the device's name to later messages, as in "devices[1] (name)", once the name has been
    // read.
    const std::string at = desc.name.empty() ? where : where + " (" + desc.name + ")";
    std::unique_ptr<BsdlFacts> facts;
    if (d.contains("bsdl")) {
        std::filesystem::path path(GetString(d, "bsdl", at, ""));
        // A relative BSDL path starts from the board file's folder. When the board file was given
        // as a bare file name that folder is empty, and the path stays relative to the working
        // directory.
        if (path.is_relative() && !g_boardDir.empty())
            path = std::filesystem::path(g_boardDir) / path;
        facts = std::make_unique<BsdlFacts>();
        // ReadBsdlFacts answers with a problem text, and an empty one means success;
        // ApplyBsdlFacts and CompleteDescription below follow the same convention.
        if (const std::string problem = ReadBsdlFacts(path.string(), *facts); !problem.empty())
            Bad(at, problem);
        // Beside a BSDL file, "irLength" is only a cross-check: it may be left out, but if written
        // it must agree.
        if (d.contains("irLength") && GetInt(d, "irLength", at, 0, 2, 64) != facts->irLength)
            Bad(at, "\"irLength\" differs from the BSDL file's");
    }
    // Without a BSDL file an absent length comes back as the fallback 0, which the next test
    // refuses. A written 0 has already failed the 2 to 64 range.
    desc.irLength = facts ? facts->irLength : GetInt(d, "irLength", at, 0, 2, 64);
    if (desc.irLength == 0)
        Bad(at, "\"irLength\" is missing");
    if (d.contains("irCapture"))
        desc.irCapture = GetBits(d["irCapture"], desc.irLength, at, "irCapture");
    if (d.contains("idcode"))
        desc.idcode = GetCode(d, "idcode", at);
    if (d.contains("usercode"))
        desc.usercode = GetCode(d, "usercode", at);
    desc.boundaryLength = GetInt(d, "boundaryLength", at, 0, 0, 1 << 20);
    // Spent before GetBits makes a value of this length, so an oversized request is refused before
    // its memory is taken. The registers and the fuse array below keep the same order.
    Spend(budget, desc.boundaryLength, at);
    if (d.contains("boundaryCapture"))
        desc.boundaryCapture = GetBits(d["boundaryCapture"], desc.boundaryLength, at, "boundaryCapture");

    if (d.contains("registers")) {
        if (!d["registers"].is_array())
            Bad(at, "\"registers\" must be a list");
        for (size_t i = 0; i < d["registers"].size(); ++i) {
            const json& r = d["registers"][i];
            const std::string rw = at + ": registers[" + std::to_string(i) + "]";
            CheckKeys(r, rw, {"name", "comment", "length", "capture", "keep"});
            RegisterDef def;
            def.name = GetString(r, "name", rw, "");
            // An absent length leaves this loop as 0, a value that cannot be written, since the
            // accepted range starts at 1.
            def.length = GetInt(r, "length", rw, 0, 1, 1 << 20);
            Spend(budget, def.length, rw);
            if (r.contains("capture"))
                def.capture = GetBits(r["capture"], def.length, rw, "capture");
            def.keep = GetBool(r, "keep", rw, false);
            desc.registers.push_back(std::move(def));
        }
    }
    if (d.contains("fuseArray")) {
        const json& f = d["fuseArray"];
        const std::string fw = at + ": fuseArray";
        CheckKeys(f, fw, {"rows", "width", "addressLength", "erased", "autoIncrement", "requireEnable", "contents"});
        Require(f, fw, {"rows", "width", "addressLength"});
        desc.fuse.rows = GetInt(f, "rows", fw, 0, 1, 1 << 20);
        desc.fuse.width = GetInt(f, "width", fw, 0, 1, 1 << 16);
        desc.fuse.addressLength = GetInt(f, "addressLength", fw, 0, 1, 32);
        // Widened before multiplying: the largest accepted array, 1 << 20 rows of 1 << 16 bits, is
        // 1 << 36 bits and would overflow an int.
        Spend(budget, static_cast<int64_t>(desc.fuse.rows) * desc.fuse.width, fw);
        desc.fuse.erased = static_cast<uint8_t>(GetInt(f, "erased", fw, 1, 0, 1));
        desc.fuse.autoIncrement = GetBool(f, "autoIncrement", fw, true);
        desc.fuse.requireEnable = GetBool(f, "requireEnable", fw, false);
        if (f.contains("contents")) {
            const json& rows = f["contents"];
            // Fewer rows than the array has are accepted and the list is kept at the length given;
            // more are refused. Each row must fit the array's width, which is why rows and width
            // are read first.
            if (!rows.is_array() || rows.size() > static_cast<size_t>(desc.fuse.rows))
                Bad(fw, "\"contents\" must be a list of at most " + std::to_string(desc.fuse.rows) + " rows");
            for (const json& row : rows)
                desc.fuse.contents.push_back(GetBits(row, desc.fuse.width, fw, "contents"));
        }
    }
    if (d.contains("status")) {
        const json& s = d["status"];
        const std::string sw = at + ": status";
        CheckKeys(s, sw, {"length", "idle", "busy", "clearAfterClocks", "clearAfterUpdates", "clearAfterSeconds",
                          "busyBlocks"});
        Require(s, sw, {"length"});
        // Read before "idle" and "busy", which are parsed as values of this many bits.
        desc.status.length = GetInt(s, "length", sw, 0, 1, 64);
        if (s.contains("idle"))
            desc.status.idle = GetBits(s["idle"], desc.status.length, sw, "idle");
        if (s.contains("busy"))
            desc.status.busy = GetBits(s["busy"], desc.status.length, sw, "busy");
        desc.status.clearAfterClocks = static_cast<uint32_t>(GetInt(s, "clearAfterClocks", sw, 0, 0, 1 << 30));
        desc.status.clearAfterUpdates = static_cast<uint32_t>(GetInt(s, "clearAfterUpdates", sw, 0, 0, 1 << 30));
        desc.status.clearAfterTime = GetSeconds(s, "clearAfterSeconds", sw);
        desc.status.busyBlocks = GetBool(s, "busyBlocks", sw, true);
    }
    // One entry per instruction, in the order of desc.instructions, telling whether the board file
    // wrote "register" itself. ApplyBsdlFacts needs it because def.reg is empty both for an absent
    // key and for one written as an empty text.
    std::vector<bool> chosen;
    if (d.contains("instructions")) {
        if (!d["instructions"].is_array())
            Bad(at, "\"instructions\" must be a list");
        for (size_t i = 0; i < d["instructions"].size(); ++i) {
            const json& in = d["instructions"][i];
            const std::string iw = at + ": instructions[" + std::to_string(i) + "]";
            CheckKeys(in, iw, {"name", "comment", "opcode", "register", "action", "cipher"});
            InstructionDef def;
            def.name = GetString(in, "name", iw, "");
            // An opcode written in the board file wins over the BSDL file's, which only fills the
            // gap. With neither, the instruction is refused, and the message depends on whether
            // there was a BSDL file to look in.
            const BsdlFacts::Instruction* fromBsdl = facts ? facts->Find(def.name) : nullptr;
            if (in.contains("opcode"))
                def.opcode = GetBits(in["opcode"], desc.irLength, iw, "opcode");
            else if (fromBsdl)
                def.opcode = fromBsdl->opcode;
            else
                Bad(iw, facts ? "the BSDL file has no such instruction" : "\"opcode\" is missing");
            def.reg = GetString(in, "register", iw, "");
            def.action = ParseAction(GetString(in, "action", iw, "none"), iw);
            def.cipher = GetString(in, "cipher", iw, "");
            chosen.push_back(in.contains("register"));
            desc.instructions.push_back(std::move(def));
        }
    }
    // Has to follow the instruction loop, since it works on the finished list together with the
    // matching entries of chosen.
    if (facts)
        if (const std::string problem = ApplyBsdlFacts(*facts, chosen, desc); !problem.empty())
            Bad(at, problem);
    const std::string problem = CompleteDescription(desc);
    if (!problem.empty())
        Bad(where, problem);
    return desc;
}

// Defaults come from two places. An empty "cable" object sets Brenvok wiring, generation CB3A/B/C,
// no TRST, an ECR and a FIFO depth of 16 through the fallbacks here, while "ecrDecode", "ecr" and
// "unpluggedStatus" leave the CableConfig untouched when absent. If the board has no "cable" at
// all this function does not run, and the CableConfig stays as constructed.
void ParseCable(const json& c, CableConfig& cable)
{
    const std::string where = "cable";
    CheckKeys(c, where, {"wiring", "generation", "trst", "hasEcr", "ecr", "ecrDecode", "fifoDepth", "unpluggedStatus"});
    const std::string wiring = GetString(c, "wiring", where, "BRENVOK");
    if (wiring == "BRENVOK")
        cable.wiring = CableWiring::Brenvok;
    else if (wiring == "PELMOR")
        cable.wiring = CableWiring::Pelmor;
    else
        Bad(where, "\"wiring\" must be \"BRENVOK\" or \"PELMOR\"");
    const std::string gen = GetString(c, "generation", where, "CB3A/B/C");
    bool found = false;
    // A new generation must be added to this list as well as to CableGenerationName, or board
    // files cannot select it.
    for (CableGeneration g : {CableGeneration::CB1, CableGeneration::CB2, CableGeneration::CB3,
                              CableGeneration::CB3A, CableGeneration::CB3ABC}) {
        if (gen == CableGenerationName(g)) {
            cable.generation = g;
            found = true;
        }
    }
    if (!found)
        Bad(where, "\"generation\" must be CB1, CB2, CB3, CB3A or CB3A/B/C");
    cable.trstWired = GetBool(c, "trst", where, false);
    cable.hasEcr = GetBool(c, "hasEcr", where, true);
    if (c.contains("ecrDecode")) {
        const std::string decode = GetString(c, "ecrDecode", where, "ecr");
        if (decode == "ecr")
            cable.ecrDecode = CableConfig::EcrDecode::Ecr;
        else if (decode == "open")
            cable.ecrDecode = CableConfig::EcrDecode::Open;
        else if (decode == "control")
            cable.ecrDecode = CableConfig::EcrDecode::Control;
        else
            Bad(where, "\"ecrDecode\" must be ecr, open or control");
    }
    // GetBits has already limited the value to 8 bits, so the cast cuts nothing off: 255 passes,
    // and 256 is refused because 256 >> 8 is 1.
    if (c.contains("ecr"))
        cable.ecr = static_cast<uint8_t>(BitsToValue(GetBits(c["ecr"], 8, where, "ecr")));
    cable.fifoDepth = GetInt(c, "fifoDepth", where, 16, 0, 1 << 16);
    if (c.contains("unpluggedStatus"))
        cable.unpluggedStatus =
            static_cast<uint8_t>(BitsToValue(GetBits(c["unpluggedStatus"], 8, where, "unpluggedStatus")));
}

// Runs after the devices and the board's own "power" and "done" have been read. Faults can
// therefore name devices of the chain, and "power" or "stuckDone" given here replace the earlier
// settings; a fault key that is absent changes nothing.
void ApplyFaults(const json& f, SimBoard& board, int64_t& budget)
{
    const std::string where = "faults";
    CheckKeys(f, where, {"stuckTdo", "breakAfter", "wrongIdcode", "readbackFault", "extraDevice",
                         "power", "unplugged", "stuckInitn", "stuckDone"});
    SimTapChain& chain = board.Chain();
    // One test covers an absent key, a value that is not a text and an unknown name. The returned
    // device still belongs to the chain.
    auto deviceNamed = [&](const json& v, const std::string& w) -> SimDevice& {
        if (!v.is_string() || !chain.Find(v.get<std::string>()))
            Bad(w, "names no device of the chain");
        return *chain.Find(v.get<std::string>());
    };
    // The unlisted device goes in first, so that the faults below count and
    // name the chain as it stands on the board.
    if (f.contains("extraDevice")) {
        const json& e = f["extraDevice"];
        const std::string ew = where + ": extraDevice";
        if (!e.is_object())
            Bad(ew, "must be an object");
        // A copy, because "position" has to be taken out: ParseDevice would refuse it as an
        // unknown key, and the document itself is const.
        json dev = e;
        // The chain's size is itself a valid position and the default, meaning after the last
        // device. With two devices listed, 0, 1 and 2 are accepted.
        const int position = GetInt(e, "position", ew, static_cast<int>(chain.Size()), 0,
                                    static_cast<int>(chain.Size()));
        dev.erase("position");
        DeviceDescription extra = ParseDevice(dev, ew, budget);
        // Parse's set of names is not available here, so the chain itself is asked. Names must
        // stay unique because faults and the serial wiring find devices by name.
        if (chain.Find(extra.name))
            Bad(ew, "the name \"" + extra.name + "\" is used twice");
        chain.Insert(static_cast<size_t>(position), std::make_unique<SimDevice>(std::move(extra)));
    }
    if (f.contains("stuckTdo"))
        chain.SetStuckTdo(GetInt(f, "stuckTdo", where, 0, 0, 1) != 0);
    // Tested on its own because an empty chain would make the range below 0 to -1, and the message
    // would say so instead of giving the real reason.
    if (f.contains("breakAfter") && chain.Size() == 0)
        Bad(where, "\"breakAfter\" needs a chain with devices");
    if (f.contains("breakAfter"))
        chain.SetBreakAfter(static_cast<size_t>(
            GetInt(f, "breakAfter", where, 0, 0, static_cast<int>(chain.Size()) - 1)));
    if (f.contains("wrongIdcode")) {
        const json& w = f["wrongIdcode"];
        const std::string ww = where + ": wrongIdcode";
        CheckKeys(w, ww, {"device", "idcode"});
        // An absent "device" becomes a JSON null, which deviceNamed refuses along with other
        // values that are not text.
        SimDevice& d = deviceNamed(w.value("device", json()), ww);
        if (!w.contains("idcode"))
            Bad(ww, "\"idcode\" is missing");
        const uint32_t idcode = GetCode(w, "idcode", ww);
        if (!IsValidIdcode(idcode))
            Bad(ww, kBadIdcode);
        d.SetIdcode(idcode);
    }
    if (f.contains("readbackFault")) {
        SimDevice& d = deviceNamed(f["readbackFault"], where + ": readbackFault");
        if (!d.HasFuseArray())
            Bad(where + ": readbackFault", "the device has no fuse array");
        d.SetReadbackFault(true);
    }
    if (f.contains("power"))
        board.SetPowered(GetBool(f, "power", where, true));
    // The file states the fault and the board keeps the opposite, so "unplugged": true becomes
    // SetPlugged(false).
    if (f.contains("unplugged"))
        board.SetPlugged(!GetBool(f, "unplugged", where, false));
    // 1 holds the line high and 0 holds it low; only leaving the key out means no fault, so 0 is
    // not a way to switch it off.
    if (f.contains("stuckInitn"))
        board.SetInitnFault(GetInt(f, "stuckInitn", where, 0, 0, 1) != 0 ? SimBoard::InitnFault::StuckHigh
                                                                         : SimBoard::InitnFault::StuckLow);
    // The level is given before the line is marked stuck; from then on the hook SetDoneFrom
    // installs leaves it alone.
    if (f.contains("stuckDone")) {
        board.SetDone(GetInt(f, "stuckDone", where, 0, 0, 1) != 0);
        board.SetDoneStuck(true);
    }
}

// The socket's serial wiring: whose DONE the board's line is, and whether
// it reaches the cable's TDO line.
void ParseSerial(const json& s, SimBoard& board)
{
    const std::string where = "serial";
    if (!s.is_object())
        Bad(where, "must be an object");
    CheckKeys(s, where, {"device", "doneOnTdo"});
    // As with the faults, an absent key becomes null and fails the same test as a name the chain
    // does not have, so the devices must already be in the chain.
    const json name = s.value("device", json());
    if (!name.is_string() || !board.Chain().Find(name.get<std::string>()))
        Bad(where, "\"device\" must name a device of the chain");
    board.SetDoneFrom(*board.Chain().Find(name.get<std::string>()));
    // Naming only the device is enough to bring DONE onto the TDO line; a socket without that
    // connection has to say "doneOnTdo": false.
    board.SetDoneOnTdo(GetBool(s, "doneOnTdo", where, true));
}

// The older in-system-programming chain that the cable's lines drive in
// place of the TAP chain, its devices from the cable's SDI on.
void ParseLegacy(const json& list, SimBoard& board)
{
    if (!list.is_array() || list.empty() || list.size() > 100)
        Bad("legacy", "must be a list of 1 to 100 devices of the older protocol, SDI first");
    auto chain = std::make_shared<SimLegacyChain>();
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = "legacy[" + std::to_string(i) + "]";
        const json& d = list[i];
        if (!d.is_object())
            Bad(where, "must be an object");
        CheckKeys(d, where, {"name", "id", "rows", "width", "addressLength", "autoIncrement", "halfBits", "uesBits"});
        Require(d, where, {"name", "id"});
        const auto id = static_cast<uint8_t>(BitsToValue(GetBits(d["id"], 8, where, "id")));
        const std::string name = GetString(d, "name", where, "");
        const int rows = GetInt(d, "rows", where, 4, 1, 256);
        // A part as the stream packer lays it out: rows of two halves.
        if (d.contains("halfBits")) {
            // The constructor for half rows takes none of these three settings, so they are
            // refused rather than silently dropped.
            for (const char* other : {"width", "addressLength", "autoIncrement"})
                if (d.contains(other))
                    Bad(where, std::string("\"") + other + "\" is not of a part of half rows");
            SimLegacyPart part;
            part.rows = rows;
            part.halfBits = GetInt(d, "halfBits", where, 0, 1, 256);
            // Its upper limit is the half width just read, so "halfBits" has to come first: with
            // 40 bits per half, "uesBits" may be 0 to 40.
            part.uesBits = GetInt(d, "uesBits", where, 0, 0, part.halfBits);
            chain->Add(std::make_unique<SimLegacyDevice>(name, id, part));
            continue;
        }
        // The reverse of the check above: a part without half rows has no place for this setting.
        if (d.contains("uesBits"))
            Bad(where, "\"uesBits\" needs \"halfBits\"");
        auto device = std::make_unique<SimLegacyDevice>(name, id, rows, GetInt(d, "width", where, 16, 1, 256),
                                                        GetInt(d, "addressLength", where, 2, 1, 32));
        device->SetAutoIncrement(GetBool(d, "autoIncrement", where, false));
        chain->Add(std::move(device));
    }
    board.SetResponder(std::move(chain));
}

// A flash part of the slave SPI command set, as "slaveSpi" and "i2c" give it.
SlaveSpiPart ParseCommandPart(const json& p, const std::string& where)
{
    if (!p.is_object())
        Bad(where, "must be an object");
    CheckKeys(p, where, {"name", "comment", "idcode", "rows", "width", "contents"});
    Require(p, where, {"name", "idcode", "rows", "width"});
    SlaveSpiPart part;
    part.name = GetString(p, "name", where, "");
    part.idcode = GetCode(p, "idcode", where);
    // These parts do not draw on the board's bit budget; the two limits bound them instead, at
    // 4096 * 4096 = 1 << 24 bits for one part.
    part.rows = GetInt(p, "rows", where, 0, 1, 4096);
    part.width = GetInt(p, "width", where, 0, 1, 4096);
    if (p.contains("contents")) {
        const json& rows = p["contents"];
        if (!rows.is_array() || rows.size() > static_cast<size_t>(part.rows))
            Bad(where, "\"contents\" must be a list of at most " + std::to_string(part.rows) + " rows");
        for (const json& row : rows)
            part.contents.push_back(GetBits(row, part.width, where, "contents"));
    }
    return part;
}

// The rows, mode and counters of such a part, for the state dump.
json CommandPartJson(const SimSlaveSpiPart& part)
{
    json rows = json::array();
    for (const Bits& r : part.Rows())
        rows.push_back(BitsToHex(r));
    const SimSlaveSpiPart::Counters& c = part.Stats();
    // nlohmann makes an object of a braced list only if each entry is a pair that starts with a
    // text. An entry of another shape would turn that level into an array without an error.
    return {{"name", part.Part().name},
            {"fuseRows", rows},
            {"address", part.Address()},
            {"programmingMode", part.ProgrammingMode()},
            {"done", part.Done()},
            {"registers", {{"PKEY", BitsToHex(part.ProtectKey())}}},
            {"counters",
             {{"commands", c.commands},
              {"erases", c.erases},
              {"programs", c.programs},
              {"reads", c.reads},
              {"lost", c.lost}}}};
}

} // namespace

// Makes a new bus with this flash as its one attached part and keeps both. The flash is shared
// between the bus and m_i2cFlash, which DumpState reads. A second call replaces the pair, so a bus
// pointer fetched earlier would still lead to the old flash.
void SimBoard::SetI2cFlash(std::shared_ptr<SimI2cFlash> part)
{
    m_i2cFlash = std::move(part);
    m_i2cBus = std::make_shared<SimI2cBus>();
    // Attaches the member, since the parameter has been moved from and is empty by now.
    m_i2cBus->Attach(m_i2cFlash);
}

// Returns the board with error cleared, or null with an error text that starts with origin. Origin
// is also the path whose folder relative BSDL files start from, even when the text did not come
// from a file. That folder is kept in g_boardDir, which all calls share, so calls must not overlap
// on different threads.
std::unique_ptr<SimBoard> SimBoard::Parse(const std::string& text, const std::string& origin,
                                          std::string& error)
{
    try {
        // The last two arguments ask for exceptions on bad syntax and for comments to be treated
        // as errors; notes in a board file go into the "comment" keys instead.
        const json doc = json::parse(text, nullptr, true, false);
        CheckKeys(doc, "board",
                  {"name", "comment", "cable", "power", "done", "devices", "faults", "flashes", "kestrad", "serial",
                   "legacy", "slaveSpi", "i2c"});
        // Must precede the first ParseDevice, and still holds when the faults add their extra
        // device.
        g_boardDir = std::filesystem::path(origin).parent_path().string();
        auto board = std::make_unique<SimBoard>();
        board->m_name = GetString(doc, "name", "board", "");
        if (doc.contains("cable"))
            ParseCable(doc["cable"], board->m_cable);
        // The list is required but may be empty, for a board with no TAP devices.
        if (!doc.contains("devices") || !doc["devices"].is_array())
            Bad("board", "\"devices\" must be a list of the chain's devices, TDI first");
        std::set<std::string> names;
        // Lives until the faults are applied, so the extra device counts towards the same limit as
        // the listed ones.
        int64_t budget = kMaxBoardBits;
        for (size_t i = 0; i < doc["devices"].size(); ++i) {
            const std::string where = "devices[" + std::to_string(i) + "]";
            DeviceDescription d = ParseDevice(doc["devices"][i], where, budget);
            // insert() reports false for a name already present. The name is taken here, before
            // the description is moved into the chain.
            if (!names.insert(d.name).second)
                Bad(where, "the name \"" + d.name + "\" is used twice");
            board->m_chain.Add(std::make_unique<SimDevice>(std::move(d)));
        }
        board->SetPowered(GetBool(doc, "power", "board", true));
        board->m_done = GetBool(doc, "done", "board", false);
        if (doc.contains("flashes"))
            ParseFlashes(doc["flashes"], *board);
        if (doc.contains("serial"))
            ParseSerial(doc["serial"], *board);
        if (doc.contains("faults"))
            ApplyFaults(doc["faults"], *board, budget);
        // The four sections "legacy", "slaveSpi", "i2c" and "kestrad" exclude each other. Each
        // block tests for the ones not yet ruled out, so each pair is caught, and the "kestrad"
        // block at the end needs no test of its own. A fifth such section has to be added to these
        // tests.
        if (doc.contains("legacy")) {
            if (doc.contains("kestrad"))
                Bad("board", "\"legacy\" and \"kestrad\" both take the cable's lines");
            ParseLegacy(doc["legacy"], *board);
        }
        if (doc.contains("slaveSpi")) {
            if (doc.contains("legacy") || doc.contains("kestrad"))
                Bad("board", "\"slaveSpi\" takes the cable's lines, as \"legacy\" and \"kestrad\" do");
            board->SetResponder(std::make_shared<SimSlaveSpiPart>(ParseCommandPart(doc["slaveSpi"], "slaveSpi")));
        }
        if (doc.contains("i2c")) {
            if (doc.contains("legacy") || doc.contains("kestrad") || doc.contains("slaveSpi"))
                Bad("board", "\"i2c\" takes the cable's lines, as \"legacy\", \"kestrad\" and \"slaveSpi\" do");
            board->SetI2cFlash(std::make_shared<SimI2cFlash>(ParseCommandPart(doc["i2c"], "i2c")));
        }
        // The programmer unit between the cable and the chain.
        if (doc.contains("kestrad")) {
            const json& unit = doc["kestrad"];
            if (!unit.is_object())
                Bad("kestrad", "must be an object");
            CheckKeys(unit, "kestrad", {"identification"});
            const std::string id = GetString(unit, "identification", "kestrad", "");
            // An absent key gives an empty text, which fails the length test and gets the same
            // message.
            if (id.size() != 32 || id.find_first_not_of("01") != std::string::npos)
                Bad("kestrad", "\"identification\" must be the unit's 32 bits as \"0\"/\"1\" characters");
            auto kestrad = std::make_shared<SimKestrad>(id);
            // The unit only learns that the board has a "serial" section; which device it names
            // was dealt with in ParseSerial.
            kestrad->SetSerialSocket(doc.contains("serial"));
            board->SetResponder(std::move(kestrad));
        }
        // Clears a text left in the caller's string by an earlier failure.
        error.clear();
        return board;
    } catch (const BoardError& e) {
        // BoardError does not derive from std::exception, so it needs this handler of its own.
        // json::exception does, so its handler must stand before the general one, which takes the
        // rest, such as errors from the filesystem library.
        error = origin + ": " + e.text;
    } catch (const json::exception& e) {
        error = origin + ": not a valid board description: " + e.what();
    } catch (const std::exception& e) {
        error = origin + ": " + e.what();
    }
    return nullptr;
}

// The path is also passed on as origin, so parse errors name the file and relative BSDL paths
// start from its folder. A file that cannot be read whole within kMaxTextFile is refused without
// parsing any of it.
std::unique_ptr<SimBoard> SimBoard::Load(const std::string& path, std::string& error)
{
    std::string text;
    if (const bkit::WholeFile r = bkit::ReadRegularFile(path, text, bkit::kMaxTextFile); r != bkit::WholeFile::kRead) {
        error = path + (r == bkit::WholeFile::kCannotOpen
                            ? std::string(": cannot open the board description")
                            : ": the board description " + bkit::WholeFileProblem(r, bkit::kMaxTextFile));
        return nullptr;
    }
    return Parse(text, path, error);
}

// Ties the board's DONE level to one device: when the device runs its disable hook, DONE goes high
// if it holds a pattern and low if it is blank. The stuck flag is read at each run rather than
// now, so a "stuckDone" fault applied later still wins. The hook keeps plain pointers to the board
// and the device, so both must stay at their addresses for as long as it can run.
void SimBoard::SetDoneFrom(SimDevice& device)
{
    SimDevice* part = &device;
    part->SetDisableHook([this, part] {
        if (!m_doneStuck)
            m_done = !part->Blank();
    });
}

// Builds the dump from the live objects without changing them. nlohmann's default object type
// sorts its keys, so the order of the assignments below does not show in the text. Keys that do
// not apply to a board or device are left out rather than written as null.
std::string SimBoard::DumpState() const
{
    json doc;
    doc["name"] = m_name;
    doc["powered"] = Powered();
    doc["plugged"] = m_plugged;
    doc["done"] = m_done;
    doc["risingEdges"] = m_chain.RisingEdges();
    json devices = json::array();
    for (size_t i = 0; i < m_chain.Size(); ++i) {
        const SimDevice& d = m_chain.Device(i);
        json j;
        j["name"] = d.Name();
        j["state"] = TapStateName(d.State());
        j["instruction"] = d.InstructionName();
        j["idcode"] = "0x" + BitsToHex(BitsFromValue(d.Idcode(), 32));
        // usercode is optional, and one that was set to 0 is still written.
        if (d.Description().usercode)
            j["usercode"] = "0x" + BitsToHex(BitsFromValue(*d.Description().usercode, 32));
        // The fuse-related keys, "busy" among them, appear only for a device with a fuse array.
        if (d.HasFuseArray()) {
            json rows = json::array();
            for (const Bits& r : d.FuseRows())
                rows.push_back(BitsToHex(r));
            j["fuseRows"] = rows;
            j["address"] = d.FuseAddress();
            j["secured"] = d.Secured();
            j["programmingMode"] = d.ProgrammingMode();
            j["busy"] = d.Busy();
        }
        json kept = json::object();
        // Only registers marked keep are listed. Their value is read from the description's
        // capture field, and an empty one is shown as zeros over the register's full length.
        for (const RegisterDef& r : d.Description().registers)
            if (r.keep)
                kept[r.name] = BitsToHex(r.capture.empty() ? Bits(r.length, 0) : r.capture);
        if (!kept.empty())
            j["registers"] = kept;
        const SimDevice::Counters& c = d.Stats();
        j["counters"] = {{"irUpdates", c.irUpdates}, {"drUpdates", c.drUpdates},
                         {"idleClocks", c.idleClocks}, {"erases", c.erases},
                         {"programs", c.programs},     {"programsLost", c.programsLost},
                         {"reads", c.reads}};
        devices.push_back(j);
    }
    doc["devices"] = devices;
    // A null responder fails both casts, so a board without one gets neither key, and a Kestrad
    // unit gets neither as well. The chain's own dump is text and is parsed again so that it nests
    // as JSON instead of appearing as one quoted string.
    if (const auto* legacy = dynamic_cast<const SimLegacyChain*>(m_responder.get()))
        doc["legacy"] = json::parse(legacy->DumpJson());
    if (const auto* part = dynamic_cast<const SimSlaveSpiPart*>(m_responder.get()))
        doc["slaveSpi"] = CommandPartJson(*part);
    // The I2C flash has a member of its own and is not the responder, hence a plain null test in
    // place of a cast.
    if (m_i2cFlash)
        doc["i2c"] = CommandPartJson(m_i2cFlash->Part());
    DumpFlashes(*this, doc);
    return doc.dump(2) + "\n";
}

} // namespace sim
