/*
 * Hangs simulated SPI flashes off the devices of a board's chain and carries them from and to
 * JSON. ParseFlashes checks each entry, builds its flash and has AttachSpiFlash tie it to the
 * named device by hooks, through a bridge register, through boundary cells or both; from then on
 * the device's scans drive the flash. DumpFlashes writes the resulting contents and counters back
 * out. The chain must hold its devices before the flashes are parsed, since they are looked up by
 * name. Parsing reports errors by exceptions that name the place in the document, while attaching
 * returns false with a text.
 */
#include "sim/SimFpgaFlash.h"

#include <cctype>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "sim/FlashBoardJson.h"
#include "sim/SimBoard.h"

namespace sim {

// The hooks share ownership of the flash, so the device keeps it alive. The flash gets only a
// plain pointer back to the device, which must therefore stay at its address as long as the flash
// may ask for its idle clocks.
bool AttachSpiFlash(SimDevice& fpga, std::shared_ptr<SimSpiFlash> flash, const FlashWiring& w, std::string& error)
{
    const DeviceDescription& d = fpga.Description();
    SimDevice* device = &fpga;
    // A function is handed over rather than a number, so each call sees the count as it then
    // stands.
    flash->SetIdleClockSource([device] { return device->Stats().idleClocks; });
    if (!w.bridgeRegister.empty()) {
        bool known = false;
        for (const RegisterDef& r : d.registers)
            known = known || r.name == w.bridgeRegister;
        if (!known) {
            error = "the bridge register \"" + w.bridgeRegister + "\" is not a register of " + d.name;
            return false;
        }
        SimDevice::ShiftHook hook;
        // Chip select follows the stay in Shift-DR, so a flash command with its address and data
        // has to be shifted in one stay; leaving the state deselects the flash and ends it.
        hook.select = [flash](bool on) { flash->Select(on); };
        hook.bit = [flash](bool tdi) { return flash->Clock(tdi); };
        fpga.SetShiftHook(w.bridgeRegister, std::move(hook));
    }
    // One cell given means the flash is wired to the boundary register, and then all four are
    // required: cs 3 with the others at -1 fails the range check below. With all four negative the
    // flash hangs on the bridge alone.
    const bool boundary = w.csCell >= 0 || w.sckCell >= 0 || w.mosiCell >= 0 || w.misoCell >= 0;
    if (!boundary)
        return true;
    for (int cell : {w.csCell, w.sckCell, w.mosiCell, w.misoCell}) {
        if (cell < 0 || cell >= d.boundaryLength) {
            error = "a flash pin's cell lies outside the boundary register of " + d.name;
            return false;
        }
    }
    // Both hooks share this copy of the boundary register, which starts as the described capture
    // value. It must be boundaryLength bits long, because the hooks index it with cells checked
    // only against that length.
    auto last = std::make_shared<Bits>(d.boundaryCapture);
    // The value is remembered under every instruction, but a scan under another one than EXTEST
    // moves no flash pin.
    fpga.SetUpdateHook(kRegBoundary, [device, flash, w, last](const Bits& v) {
        *last = v;
        // The cells drive the pins only under EXTEST.
        if (device->InstructionName() == "EXTEST")
            flash->SetPins(v[static_cast<size_t>(w.csCell)] != 0, v[static_cast<size_t>(w.sckCell)] != 0,
                           v[static_cast<size_t>(w.mosiCell)] != 0);
    });
    // Cells read back as last updated, except MISO, which is sampled at Capture-DR. Capture comes
    // before update within a scan, so the scan that moves SCK cannot show the flash's answer; the
    // next one does.
    fpga.SetCaptureHook(kRegBoundary, [flash, w, last]() {
        Bits v = *last;
        v[static_cast<size_t>(w.misoCell)] = flash->Miso() ? 1 : 0;
        return v;
    });
    return true;
}

namespace {

using json = nlohmann::json;

// Being noreturn, it lets Number end in a call to it without a return value.
[[noreturn]] void Bad(const std::string& where, const std::string& text)
{
    throw std::runtime_error(where + ": " + text);
}

// Takes an unsigned JSON number or a text; a negative JSON number is refused.
uint32_t Number(const json& j, const std::string& where)
{
    if (j.is_number_unsigned())
        return j.get<uint32_t>();
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        try {
            size_t used = 0;
            // Base 0 follows the prefix: "0x1C" is 28, "28" is 28 and "034" is also 28, as octal.
            // Comparing the characters used with the length refuses trailing text such as "12ab".
            // A text that does not convert throws, is caught and ends in the same message as the
            // other cases.
            const unsigned long v = std::stoul(s, &used, 0);
            if (used == s.size() && v <= 0xFFFFFFFFul)
                return static_cast<uint32_t>(v);
        } catch (const std::exception&) {
        }
    }
    Bad(where, "a number is expected");
}

std::chrono::nanoseconds Seconds(const json& j, const std::string& where)
{
    // The type is tested first because get<double> throws an error of its own on a text. The upper
    // limit keeps the product, at most 3.6e12 nanoseconds, well inside 64 bits.
    if (!j.is_number() || j.get<double>() < 0 || j.get<double>() > 3600)
        Bad(where, "seconds from 0 to 3600 are expected");
    return std::chrono::nanoseconds(static_cast<int64_t>(j.get<double>() * 1e9));
}

// What a flash holds from address 0 on, in the hex digits of the board's
// dump: a part a run finds already programmed.
std::vector<uint8_t> MemoryBytes(const json& j, uint32_t size, const std::string& where)
{
    if (!j.is_string())
        Bad(where, "memory is a text of hex digits");
    const std::string& hex = j.get_ref<const std::string&>();
    if (hex.size() % 2 != 0 || hex.size() / 2 > size)
        Bad(where, "memory holds whole bytes, at most the flash's size");
    std::vector<uint8_t> bytes(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); ++i) {
        const char ch = hex[i];
        const int digit = ch >= '0' && ch <= '9' ? ch - '0'
                          : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                          : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                                                   : -1;
        if (digit < 0)
            Bad(where, "memory is a text of hex digits");
        // Two digits make a byte, the high one first: for "A5" the byte is 0x0A after the first
        // digit and 0xA5 after the second.
        bytes[i / 2] = static_cast<uint8_t>(bytes[i / 2] << 4 | digit);
    }
    return bytes;
}

// Refusing unknown keys turns a misspelt setting into an error instead of a silent default, so a
// new setting must also be added to the caller's list. The object test comes first because the
// later value() calls throw on other types.
void CheckKeys(const json& j, const std::string& where, std::initializer_list<const char*> keys)
{
    if (!j.is_object())
        Bad(where, "an object is expected");
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* k : keys)
            known = known || it.key() == k;
        if (!known)
            Bad(where, "unknown key \"" + it.key() + "\"");
    }
}

} // namespace

// The first bad entry throws and ends the parse; flashes of earlier entries are by then attached
// and listed on the board.
void ParseFlashes(const json& list, SimBoard& board)
{
    if (!list.is_array())
        Bad("flashes", "a list of flash memories is expected");
    for (size_t i = 0; i < list.size(); ++i) {
        const json& f = list[i];
        const std::string where = "flashes[" + std::to_string(i) + "]";
        CheckKeys(f, where,
                  {"name", "comment", "fpga", "size", "id", "bridge", "boundary", "pageProgramSeconds",
                   "sectorEraseSeconds", "blockEraseSeconds", "bulkEraseSeconds", "idleTckHz", "mram", "blockProtect",
                   "power2", "faults", "memory"});
        SpiFlashConfig c;
        c.name = f.value("name", "F" + std::to_string(i + 1));
        if (f.contains("size")) {
            c.size = Number(f["size"], where + ": size");
            if (c.size < 4096 || c.size > (64u << 20) || c.size % 4096 != 0)
                Bad(where, "the size must be whole 4 KiB sectors, at most 64 MiB");
        }
        if (f.contains("id")) {
            // The three ID bytes sit high to low: 0x123456 gives manufacturer 0x12, memory type
            // 0x34 and capacity 0x56. Bits above the 24th are dropped.
            const uint32_t id = Number(f["id"], where + ": id");
            c.manufacturer = static_cast<uint8_t>(id >> 16);
            c.memoryType = static_cast<uint8_t>(id >> 8);
            c.capacity = static_cast<uint8_t>(id);
        }
        if (f.contains("pageProgramSeconds"))
            c.pageProgram = Seconds(f["pageProgramSeconds"], where);
        if (f.contains("sectorEraseSeconds"))
            c.sectorErase = Seconds(f["sectorEraseSeconds"], where);
        if (f.contains("blockEraseSeconds"))
            c.blockErase = Seconds(f["blockEraseSeconds"], where);
        if (f.contains("bulkEraseSeconds"))
            c.bulkErase = Seconds(f["bulkEraseSeconds"], where);
        if (f.contains("idleTckHz")) {
            if (!f["idleTckHz"].is_number() || f["idleTckHz"].get<double>() < 0)
                Bad(where, "idleTckHz is a rate of clocks per second");
            c.idleTckHz = f["idleTckHz"].get<double>();
        }
        // Checked here so that the message names the entry; value() would throw the library's own
        // type error, which does not.
        for (const char* key : {"mram", "power2"})
            if (f.contains(key) && !f[key].is_boolean())
                Bad(where, std::string(key) + " is true or false");
        c.mram = f.value("mram", false);
        c.power2 = f.value("power2", false);
        if (f.contains("blockProtect")) {
            const uint32_t bits = Number(f["blockProtect"], where + ": blockProtect");
            // 0x0C passes and 0x20 is refused, so the cast to a byte below loses nothing.
            if (bits & ~0x1Cu)
                Bad(where, "blockProtect holds only the status bits 2 to 4 (0x1C)");
            c.blockProtect = static_cast<uint8_t>(bits);
        }
        if (f.contains("faults")) {
            const json& x = f["faults"];
            CheckKeys(x, where + ": faults", {"wrongId", "stuckBusy", "protectedSector", "stuckBit"});
            if (x.contains("wrongId"))
                c.wrongId = Number(x["wrongId"], where + ": wrongId");
            c.stuckBusy = x.value("stuckBusy", false);
            if (x.contains("protectedSector"))
                c.protectedSector = Number(x["protectedSector"], where + ": protectedSector");
            if (x.contains("stuckBit")) {
                const json& s = x["stuckBit"];
                CheckKeys(s, where + ": stuckBit", {"address", "bit", "value"});
                c.stuckBit = SpiFlashConfig::StuckBit{Number(s.value("address", json(0)), where),
                                                      static_cast<int>(Number(s.value("bit", json(0)), where) & 7),
                                                      static_cast<int>(Number(s.value("value", json(0)), where) & 1)};
            }
        }
        if (!f.contains("fpga") || !f["fpga"].is_string())
            Bad(where, "\"fpga\" names the device the flash hangs off");
        SimDevice* fpga = board.Chain().Find(f["fpga"].get<std::string>());
        if (!fpga)
            Bad(where, "no device \"" + f["fpga"].get<std::string>() + "\"");
        FlashWiring w;
        w.bridgeRegister = f.value("bridge", "");
        if (f.contains("boundary")) {
            const json& b = f["boundary"];
            CheckKeys(b, where + ": boundary", {"cs", "sck", "mosi", "miso"});
            // A pin left out becomes -1, which Number refuses, so a boundary object must name all
            // four cells.
            w.csCell = static_cast<int>(Number(b.value("cs", json(-1)), where));
            w.sckCell = static_cast<int>(Number(b.value("sck", json(-1)), where));
            w.mosiCell = static_cast<int>(Number(b.value("mosi", json(-1)), where));
            w.misoCell = static_cast<int>(Number(b.value("miso", json(-1)), where));
        }
        auto flash = std::make_shared<SimSpiFlash>(c);
        // The text was checked against c.size, so the fill cannot run past the end. It covers only
        // the bytes given, from address 0.
        if (f.contains("memory"))
            flash->Fill(0, MemoryBytes(f["memory"], c.size, where));
        std::string error;
        if (!AttachSpiFlash(*fpga, flash, w, error))
            Bad(where, error);
        // The board shares the flash with the device's hooks, and DumpFlashes finds it through
        // this list.
        board.Flashes().push_back(flash);
    }
}

// A board without flashes leaves the document untouched, with no empty list added.
void DumpFlashes(const SimBoard& board, json& doc)
{
    if (board.Flashes().empty())
        return;
    json list = json::array();
    for (const auto& f : board.Flashes()) {
        const std::vector<uint8_t>& m = f->Memory();
        // Trailing 0xFF bytes, the erased state, are left out: FF 12 FF FF is written as "FF12"
        // and a blank flash as an empty text. An 0xFF before the last programmed byte stays, since
        // a byte's address is its position in the text.
        size_t used = m.size();
        while (used > 0 && m[used - 1] == 0xFF)
            --used;
        std::string hex;
        hex.reserve(2 * used);
        for (size_t i = 0; i < used; ++i) {
            // High digit first, the order MemoryBytes reads, so a dumped text can serve as the
            // "memory" of a board file.
            hex += "0123456789ABCDEF"[m[i] >> 4];
            hex += "0123456789ABCDEF"[m[i] & 0xF];
        }
        const SimSpiFlash::Counters& c = f->Stats();
        list.push_back({{"name", f->Config().name},
                        {"busy", f->Busy()},
                        {"status", f->Status()},
                        {"power2", f->Config().power2},
                        {"memory", hex},
                        {"counters",
                         {{"commands", c.commands},
                          {"pagePrograms", c.pagePrograms},
                          {"erases", c.erases},
                          {"ignored", c.ignored}}}});
    }
    doc["flashes"] = list;
}

} // namespace sim
