// The frame of a tester program: arguments, project notes, chains and their
// vector files; the dialects render every line.
#include "converters/ateout/AteOut.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "cable/eSignal.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "converters/ateout/AteWriter.h"
#include "converters/ateout/Dialects.h"

namespace ateout {
namespace {

// ProjectNotes puts this near the top of each program as a note, so it appears in the comment form
// of the chosen dialect.
constexpr const char* kNotice = "Generated for in-circuit programming; regenerate it after any change to the chain.";

// Building a std::string from a null pointer is undefined, so null becomes empty text here; the
// project's strings and the text arguments of DoHP pass through this.
std::string Text(const char* s)
{
    return s ? s : "";
}

// Where each pin's state lies in a line of the vector file.
struct InputOrder {
    // These columns hold when PinsOf finds no usable pin list.
    int bscan = 0, tms = 1, tck = 2, tdi = 3, tdo = 4, trst = -1;
    int width = 5;
};

// PinsOf sets the written columns (out) and the read columns (in) together, and Rearranged copies
// from one to the other.
struct Pins {
    PinLayout out;
    InputOrder in;
};

// The order in which the options list the pins becomes the output order. For TCK, TDO, TDI, TMS,
// out gets tck 0, tdo 1, tdi 2, tms 3, while in gets tms 0, tck 1, tdi 2, tdo 3; both are four
// wide.
Pins PinsOf(const XcfProject& project)
{
    Pins pins;
    const XcfProjectOption* options = project.GetOptions();
    PinLayout layout;
    // -1 marks a pin not seen yet. The defaults of PinLayout are real columns, so without this
    // reset TMS and the others would be taken for duplicates below.
    layout.tms = layout.tck = layout.tdi = layout.tdo = layout.bscan = layout.trst = -1;
    int count = 0;
    for (int i = 0; i < options->GetPinCount(); ++i) {
        const std::string name = Upper(Text(options->GetPinName(i)));
        const bool driven = options->GetPinState(i) != ABSENT;
        int* slot = name == "TMS"                ? &layout.tms
                    : name == "TCK"              ? &layout.tck
                    : name == "TDI"              ? &layout.tdi
                    : name == "TDO"              ? &layout.tdo
                    : name == "QOREN" && driven ? &layout.bscan
                    : name == "TRST" && driven  ? &layout.trst
                                                 : nullptr;
        // An unknown name or a repeated pin uses up no column, so count stays the number of
        // distinct pins placed.
        if (!slot || *slot >= 0)
            continue;
        *slot = count++;
        layout.order.push_back(name == "QOREN" ? "BSCAN" : name);
    }
    if (layout.tms < 0 || layout.tck < 0 || layout.tdi < 0 || layout.tdo < 0)
        return pins; // no usable pin list: the default order
    layout.width = count;
    layout.fromProject = true;
    pins.out = layout;
    // The vector file has a fixed order in which only the first and last pins are optional. With
    // both present that is bscan 0, tms 1, tck 2, tdi 3, tdo 4, trst 5 and a width of 6.
    const int lead = layout.bscan >= 0 ? 1 : 0;
    pins.in.bscan = lead ? 0 : -1;
    pins.in.tms = lead;
    pins.in.tck = lead + 1;
    pins.in.tdi = lead + 2;
    pins.in.tdo = lead + 3;
    pins.in.trst = layout.trst >= 0 ? lead + 4 : -1;
    pins.in.width = lead + 4 + (layout.trst >= 0 ? 1 : 0);
    return pins;
}

// The line must have at least pins.in.width characters, which ChainVectors checks first. With the
// default layouts 10C1H, read as bscan, tms, tck, tdi, tdo, becomes 0C1H1.
std::string Rearranged(const std::string& line, const Pins& pins)
{
    std::string v(static_cast<size_t>(pins.out.width), 'X');
    auto place = [&](int to, int from) {
        if (to >= 0 && from >= 0)
            v[static_cast<size_t>(to)] = line[static_cast<size_t>(from)];
    };
    place(pins.out.tms, pins.in.tms);
    place(pins.out.tck, pins.in.tck);
    place(pins.out.tdi, pins.in.tdi);
    place(pins.out.tdo, pins.in.tdo);
    place(pins.out.bscan, pins.in.bscan);
    place(pins.out.trst, pins.in.trst);
    return v;
}

// Either mark is enough; it decides whether the notes take the ISC data file and its CRC or the
// plain file and the JEDEC checksum.
bool IsIscDevice(const XcfChainDev& d)
{
    return Text(d.GetName()) == "JTAG-ISC" || Text(d.GetFamily()) == "IEEE 1532";
}

std::string Joined(const std::vector<std::string>& items)
{
    std::string all;
    for (size_t i = 0; i < items.size(); ++i)
        all += (i ? ", " : "") + items[i];
    return all;
}

void ProjectNotes(AteWriter& w, const XcfProject& project)
{
    w.WriteLine("N$\t\tBrenvok");
    w.WriteLine("N$\t\t  qorVECTOR Version 18.0.1");
    w.WriteLine(std::string("N$\t\t") + kNotice);
    for (int c = 0; c < project.GetChainCount(); ++c) {
        const XcfChain* chain = project.GetChain(c);
        w.WriteLine("N$  " + std::to_string(chain->GetDeviceCount()) + " devices in the " + Text(chain->GetComm()) +
                    " daisychain.");
        for (int i = 0; i < chain->GetDeviceCount(); ++i) {
            const XcfChainDev* d = chain->GetDevice(i);
            const std::string file = IsIscDevice(*d) ? Text(d->GetISCDataFile()) : Text(d->GetFile());
            w.WriteLine("N$  Device#" + std::to_string(d->GetPos()) + " " + Text(d->GetName()) + ": " + file + "  " +
                        Text(d->GetOperation()));
        }
    }
}

// Names and checksums are collected in step, one entry for each device even when it has no
// checksum, so the two lists match by position.
void ChainNotes(AteWriter& w, const XcfChain& chain)
{
    std::vector<std::string> names;
    std::vector<std::string> checksums;
    for (int i = 0; i < chain.GetDeviceCount(); ++i) {
        const XcfChainDev* d = chain.GetDevice(i);
        names.push_back(Text(d->GetName()));
        if (IsIscDevice(*d)) {
            char crc[16];
            std::snprintf(crc, sizeof crc, "%.8X", static_cast<unsigned>(d->GetISCDataFileCRC()));
            // A CRC of 0 counts as not available; other values are padded to eight digits, so
            // 0x1A2B reads 00001A2B.
            checksums.push_back(d->GetISCDataFileCRC() ? crc : "XXXXXXXX");
        } else {
            const std::string sum = Text(d->GetJedecChecksum());
            checksums.push_back(sum.empty() ? "XXXX" : sum);
        }
    }
    w.WriteLine("N$BRENVOK_NOTE \"DEVICE\" \"" + Joined(names) + "\"");
    w.WriteLine("N$BRENVOK_NOTE \"CHECKSUM\" \"" + Joined(checksums) + "\"");
    if (w.Pins().fromProject) {
        std::string order = "N$  Pins Name and order are ";
        for (const std::string& pin : w.Pins().order)
            order += " " + pin + " ";
        w.WriteLine(order);
    }
    w.WriteLine("N$  Begin file " + TimeText());
}

// A chain's vectors; -8 when a vector line is shorter than the pins need.
int ChainVectors(AteWriter& w, std::istream& in, const Pins& pins)
{
    for (std::string line; std::getline(in, line);) {
        // The stream is binary, so the CR of a CR LF line end is still there and would count
        // towards the width check below.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const char first = line.empty() ? 0 : line[0];
        if (first == '0' || first == '1' || first == 'C' || first == 'X') {
            if (static_cast<int>(line.size()) < pins.in.width)
                return kFileNotFound;
            line = Rearranged(line, pins);
        }
        w.WriteLine(Trimmed(line));
        if (w.Error() != 0)
            return w.Error();
    }
    // The loop ends both at the end of the file and on a read error; bad() tells the broken read
    // from the complete one.
    return in.bad() ? kFileNotFound : kPass;
}

// The total is noted before EndLines, so vectors that a dialect counts for its closing lines come
// too late for it. RunVectors does not restart between chains, so a second chain's total includes
// the first's.
void ChainEnd(AteWriter& w)
{
    w.WriteLine("N$ End of Chain");
    w.Language().ChainEnd(w);
    w.WriteLine("N$ end file " + TimeText());
    w.WriteLine("N$ Total qorVECTOR count = " + std::to_string(w.RunVectors()));
    w.Language().EndLines(w, true);
}

// The vector file of each chain that the writer handles, in chain order.
std::vector<std::pair<const XcfChain*, std::string>> ChainFiles(const XcfProject& project, const std::string& jtag,
                                                                const std::string& legacy)
{
    std::vector<std::pair<const XcfChain*, std::string>> files;
    for (int c = 0; c < project.GetChainCount(); ++c) {
        const XcfChain* chain = project.GetChain(c);
        const std::string comm = Text(chain->GetComm());
        if (comm != "ZEV" && comm != "JTAG")
            continue;
        files.emplace_back(chain, comm == "ZEV" ? legacy : jtag);
        // The next chain takes whichever file is left, and the extra increment keeps the loop from
        // listing it again. Chains ZEV, JTAG give the legacy file, then the jtag file.
        if (c + 1 < project.GetChainCount()) {
            files.emplace_back(project.GetChain(c + 1), comm == "ZEV" ? jtag : legacy);
            ++c;
        }
    }
    return files;
}

// An early return skips Commit, so nothing goes in place unless each chain was written. OncePerRun
// needs the file that OpenFirst opened, and must come before the vectors because hp3065 sets the
// cycle time for its waits there.
int Run(AteWriter& w, const XcfProject& project, const Pins& pins, const std::string& jtag, const std::string& legacy)
{
    int result = w.OpenFirst();
    if (result != kPass)
        return result;
    result = w.Language().OncePerRun(w);
    if (result != kPass)
        return result;
    ProjectNotes(w, project);
    bool first = true;
    for (const auto& [chain, path] : ChainFiles(project, jtag, legacy)) {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return kFileNotFound;
        if (!first) {
            if (w.Reopen() != kPass)
                return kCannotCreate;
            w.Language().SecondChain(w);
        }
        first = false;
        ChainNotes(w, *chain);
        result = ChainVectors(w, in, pins);
        if (result != kPass)
            return result;
        ChainEnd(w);
        // Closing flushes buffered output, so the error is read only afterwards; a full disk may
        // first show here.
        w.Close();
        if (w.Error() != 0)
            return w.Error();
    }
    return w.Commit();
}

} // namespace
} // namespace ateout

extern "C" int DoHP(char* jtagVectors, char* legacyVectors, char* dialect, int vectorsPerFile, char* outFile,
                    char* header, int numbered, char* dialectParam, int* fileCount, XcfProject* project,
                    int legacyPinNames, int splitAtClock)
{
    using namespace ateout;
    // Cleared before anything can fail, so the early returns report no files.
    if (fileCount)
        *fileCount = 0;
    try {
        RunOptions options;
        options.dialect = Lower(Text(dialect));
        std::unique_ptr<Dialect> language = MakeDialect(options.dialect);
        // Tested before the project, so an unknown dialect with a null project gives -70 and not
        // -8.
        if (!language || !outFile)
            return kCannotCreate;
        if (!project)
            return kFileNotFound;
        options.vectorsPerFile = vectorsPerFile;
        options.outFile = outFile;
        options.header = Text(header);
        if (!options.header.empty() && options.header.back() != '\n')
            options.header += '\n';
        // Put turns each line feed into CR LF, so a CR LF left in the header would come out as CR
        // CR LF. A CR without a line feed after it stays.
        std::string header;
        for (size_t i = 0; i < options.header.size(); ++i) {
            if (!(options.header[i] == '\r' && i + 1 < options.header.size() && options.header[i + 1] == '\n'))
                header += options.header[i];
        }
        options.header = header;
        options.numbered = numbered != 0;
        options.dialectParam = Text(dialectParam);
        options.legacyPinNames = legacyPinNames != 0;
        options.splitAtClock = splitAtClock != 0;
        const Pins pins = PinsOf(*project);
        AteWriter writer(options, pins.out, std::move(language));
        const int result = Run(writer, *project, pins, Text(jtagVectors), Text(legacyVectors));
        if (fileCount)
            *fileCount = writer.FilesKept();
        return result;
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
}
