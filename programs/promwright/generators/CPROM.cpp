/*
 * Keeps a PROM as a row of 64 KB sector items and turns what they hold into sector commands.
 * Choosing a size rebuilds the row, AddSectorCommand places a file or a jump in it, the clearing
 * methods empty sectors again, and CollectSectorCommands reads the result back. The sector items
 * hold the placements themselves, so a rebuild loses them and makes earlier sector pointers
 * invalid.
 */
#include "programs/promwright/generators/CPROM.h"

#include "base/TextFormat.h"
#include "programs/promwright/app/MessageSinks.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/Settings.h"

namespace {

struct Size {
    const char* text;
    int megabits;
};
// The texts are matched exactly and also appear in error messages.
const Size kSizes[] = {{"1 Mb", 1},   {"2 Mb", 2},   {"4 Mb", 4},   {"8 Mb", 8},
                       {"16 Mb", 16}, {"32 Mb", 32}, {"64 Mb", 64}, {"128 Mb", 128}};

// Pads to six digits, so 0x10000 is shown as "0x010000", in the same form as the sector labels.
std::string Hex6(unsigned value)
{
    return base::FormatText("0x%.6X", value);
}

std::string Exceeds(unsigned address, const std::string& size)
{
    return "Address " + Hex6(address) + " exceeds the selected " + size + " PROM.";
}

// The command line lists each placement; the window shows it in its status
// bar and the log, and the tree shows the sector, with no box for each.
void SayPlacement(const std::string& text)
{
    PromwrightMainWindow* w = PromwrightMainWindow::Instance();
    if (w && !w->IsCommandLineMode())
        promwright::StatusAndLog(text.c_str());
    else
        promwright::InformAndLog(text.c_str());
}

} // namespace

// Returns false and leaves text as it was for a size outside the table: 8 gives "8 Mb", 3 gives
// nothing.
bool CPROM::GetPromSizeText(int megabits, std::string& text)
{
    for (const Size& s : kSizes)
        if (s.megabits == megabits) {
            text = s.text;
            return true;
        }
    return false;
}

// One megabit is 128 KB, or two sectors of 64 KB, so "8 Mb" has 16. A text not in the table counts
// as the smallest size.
int CPROM::SectorCountOf(const std::string& sizeText)
{
    for (const Size& s : kSizes)
        if (sizeText == s.text)
            return 2 * s.megabits;
    return 2;
}

void CPROM::SetPromSize(const std::string& sizeText, CSettings* promSizeItem)
{
    m_sizeText = sizeText;
    m_parent = promSizeItem;
    RebuildSectors();
}

// The items are owned here until Forget drops them without deleting, for the case where their
// parent disposes of them. Deleting after that would free them twice.
void CPROM::DeleteSectors()
{
    for (CSettingSector* s : m_sectors)
        delete s;
    m_sectors.clear();
}

void CPROM::RebuildSectors()
{
    m_sectorCount = SectorCountOf(m_sizeText);
    DeleteSectors();
    CSettingSector* previous = nullptr;
    for (int i = 0; i < m_sectorCount; ++i) {
        // The index is the upper part of the address: sector 17 is "0x110000". The largest size
        // has 256 sectors and ends at 0xFF0000, so two digits are enough.
        const std::string label = base::FormatText("0x%.2X0000", static_cast<unsigned>(i));
        auto* s = new CSettingSector(m_owner, m_parent, label.c_str(), m_sectorCount);
        if (previous)
            previous->SetNext(s);
        previous = s;
        m_sectors.push_back(s);
    }
}

// Places one command and returns false with a message in error if it does not fit. A command that
// names no sector's start address, or no file, changes nothing and still returns true.
bool CPROM::AddSectorCommand(const CSectorCommand& command, std::string& error, const std::string& shownAs)
{
    const unsigned address = command.getCurrentAddress();
    const unsigned last = m_sectors.empty() ? 0 : m_sectors.back()->GetAddress();
    if (m_sectors.empty() || address > last) {
        error = Exceeds(address, m_sizeText);
        return false;
    }
    CSettingSector* sector = nullptr;
    for (CSettingSector* s : m_sectors)
        if (s->GetAddress() == address) {
            sector = s;
            break;
        }
    if (!sector)
        return true;
    if (command.isJUMPCommand()) {
        const unsigned target = command.getJUMPAddress();
        // The low 16 bits of the page address complete the sector address: 0x0F0000 with page
        // 0xFF00 is shown as 0x0FFF00.
        SayPlacement("Sector " + Hex6(address | (command.getJUMPPageAddr() & 0xFFFF)) + ": JUMP: " + Hex6(target)
                     + ".");
        if (target > last) {
            error = Exceeds(target, m_sizeText);
            return false;
        }
        if (sector->IsUsed()) {
            error = "Address " + Hex6(address) + " is already occupied.";
            return false;
        }
        sector->SetValue(Hex6(target).c_str());
        sector->SetJump();
        return true;
    }
    const std::string file = command.getBitstreamFile();
    if (file.empty())
        return true;
    SayPlacement("Sector " + Hex6(address) + ": " + (shownAs.empty() ? file : shownAs) + ".");
    if (sector->IsUsed()) {
        error = "Address " + Hex6(address) + " is already occupied.";
        return false;
    }
    sector->SetValue(file.c_str());
    // Set before PlaceBitstream, which takes no arguments and has to work from what the sector
    // already holds.
    sector->SetSizeOverride(command.getSectorCommandSize());
    if (!sector->PlaceBitstream()) {
        error = "Failed to add file " + (shownAs.empty() ? file : shownAs) + " to PROM.";
        return false;
    }
    // Done after placing, because the placement needs the real path while the user should see the
    // name of their own file.
    if (!shownAs.empty())
        sector->ShowFileAs(shownAs);
    return true;
}

// Appends without clearing the list first. Sectors that are neither a jump nor the start of a file
// add no command.
void CPROM::CollectSectorCommands(std::vector<CSectorCommand>& commands) const
{
    for (const CSettingSector* s : m_sectors) {
        if (s->IsJump())
            commands.emplace_back(s->GetAddress(), s->GetJumpAddress());
        else if (s->IsStart())
            commands.emplace_back(s->GetAddress(), s->GetText());
    }
}

// Empties the sectors but keeps the items, unlike SetPromSize, which replaces them.
void CPROM::ClearAll()
{
    for (CSettingSector* s : m_sectors)
        s->ClearSector();
}

// With jumpsToo, jumps are cleared wherever they lead, since they are not compared with the path.
void CPROM::ClearFile(const std::string& path, bool jumpsToo)
{
    for (CSettingSector* s : m_sectors) {
        if (s->IsStart() && s->GetValue() == path)
            s->ClearSector();
        else if (jumpsToo && s->IsJump())
            s->ClearSector();
    }
}

void CPROM::ClearRange(unsigned start, unsigned end, bool jumpsToo)
{
    for (CSettingSector* s : m_sectors) {
        if (jumpsToo && s->IsJump())
            s->ClearSector();
        if (s->IsStart() && s->GetAddress() == start) {
            s->ClearSector();
            start += 0x10000;
        }
        if (s->IsStart() && s->GetAddress() == end)
            break;
    }
}

void CPROM::FillInsertMenus()
{
    for (CSettingSector* s : m_sectors)
        s->FillBitstreamChoices();
}

void CPROM::ResetInsertMenus()
{
    for (CSettingSector* s : m_sectors)
        s->ResetBitstreamChoices();
}

void CPROM::LockSectors()
{
    // The first choice is tested for null before the comparison, because a std::string must not be
    // built from a null pointer.
    for (CSettingSector* s : m_sectors)
        if (s->HasKey("Insert Bitstream") || s->HasKey("Insert JUMP Command")
            || (s->GetChoice(0) && std::string(s->GetChoice(0)) == "Clear"))
            s->Lock();
}
