/*
 * Lets compositions with the same marked text share one parsed reader. For looks the text up in a
 * list ordered by last use, has Read parse it through a scratch file on a miss, then rewrites the
 * marked statements with the values of the composition at hand. Read accepts a parse only when
 * CollectSites finds the marks in plain statements. The records in the sites are nodes of the
 * reader's own tree, so both are kept and dropped together. A later call for the same text changes
 * the reader returned earlier.
 */
#include "algorithm/SvpSharedReading.h"

#include <algorithm>
#include <cstdio>

#include "algorithm/SvpReader.h"
#include "base/FileDoor.h"

namespace {

bool WriteText(const std::string& path, const std::string& text)
{
    std::FILE* file = bkit::OpenForWriting(path, "wb", {});
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The close comes first in the condition, so it happens after a short write too, and a failed
    // flush counts as a failed write.
    return std::fclose(file) == 0 && written;
}

std::size_t Occurrences(const std::string& text, const std::string& mark)
{
    std::size_t n = 0;
    // Resumes past the whole mark, so the mark must not be empty: an empty one would match at the
    // same place again and again.
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + mark.size()))
        ++n;
    return n;
}

} // namespace

std::shared_ptr<SvpReader> SvpSharedReading::For(const SvpMarkedComposition& composition,
                                                 const std::string& scratchFile, const char* directory)
{
    if (composition.text.empty())
        return nullptr;
    auto held = std::find_if(m_readings.begin(), m_readings.end(),
                             [&](const Reading& r) { return r.text == composition.text; });
    if (held == m_readings.end()) {
        Reading fresh;
        fresh.text = composition.text;
        // A failed reading is kept as well, with a null reader, so that the next device with this
        // text is turned down without another parse.
        if (!Read(composition, scratchFile, directory, fresh)) {
            fresh.reader.reset();
            fresh.sites.clear();
        }
        if (m_readings.size() >= kKept)
            m_readings.pop_back();
        m_readings.insert(m_readings.begin(), std::move(fresh));
    } else if (held != m_readings.begin()) {
        // Moves the hit to the front and the ones before it back by one: C found in A B C D gives
        // C A B D.
        std::rotate(m_readings.begin(), held, held + 1);
    }
    Reading& reading = m_readings.front();
    if (!reading.reader)
        return nullptr;
    for (const Site& site : reading.sites) {
        // Starts from the marked form, since the record may already hold another device's values
        // and no marks.
        std::string text = site.marked;
        for (const SvpMarkedComposition::Value& v : composition.values) {
            const std::size_t at = text.find(v.mark);
            if (at == std::string::npos)
                continue;
            // Here at - 1 is the tab Read has checked for: "X\t<mark> rest;" becomes "X\t0;".
            if (v.endsStatement)
                text.replace(at - 1, std::string::npos, "\t0;");
            else
                text.replace(at, v.mark.size(), v.value);
        }
        site.record->SetInstruction(text.c_str());
    }
    return reading.reader;
}

bool SvpSharedReading::Read(const SvpMarkedComposition& composition, const std::string& scratchFile,
                            const char* directory, Reading& out)
{
    if (!WriteText(scratchFile, composition.text)) {
        bkit::RemoveFile(scratchFile, {});
        return false;
    }
    auto reader = std::make_shared<SvpReader>();
    reader->SetOwnScript(true);
    int rc = reader->InitSVPFile(nullptr, scratchFile.c_str(), directory, "READ");
    if (rc >= 0)
        rc = reader->Read();
    reader->CloseFile();
    bkit::RemoveFile(scratchFile, {});
    if (rc < 0 || reader->GetSVPFileStructure() == nullptr)
        return false;
    if (!CollectSites(reader->GetSVPFileStructure(), out.sites))
        return false;
    // Each mark stands once, in a statement found: one that is held
    // anywhere else (or lost to a comment) would keep the first device's
    // value.
    for (const SvpMarkedComposition::Value& v : composition.values) {
        std::size_t found = 0;
        for (const Site& site : out.sites) {
            const std::size_t n = Occurrences(site.marked, v.mark);
            found += n;
            // The cut for a length of 0 keeps the tab before the mark.
            const std::size_t at = site.marked.find(v.mark);
            if (n > 0 && v.endsStatement && (at == 0 || site.marked[at - 1] != '\t'))
                return false;
        }
        // A mark in one site and again in a comment counts 1 here but 2 in the whole text, and is
        // refused.
        if (found != 1 || Occurrences(composition.text, v.mark) != 1)
            return false;
    }
    out.reader = std::move(reader);
    return true;
}

bool SvpSharedReading::CollectSites(const SVPFileStructure* node, std::vector<Site>& sites)
{
    for (int i = 0; i < node->GetChildNumber(); ++i) {
        const SVPFileStructure* child = node->GetSubFileStructure(i);
        if (child == nullptr)
            continue;
        SVPFileStructure::SVPInstructionNode* record = child->GetRecord();
        const char* text = record != nullptr ? record->GetInstruction() : nullptr;
        if (text != nullptr && std::string_view(text).find(SvpComposer::kMarkStart) != std::string_view::npos) {
            // Only statements whose text is all they hold: the frame
            // statements and declarations, never a scan (its fields are read
            // apart) nor a clause.
            switch (record->opcode) {
            case SVPFileStructure::kHDR:
            case SVPFileStructure::kHIR:
            case SVPFileStructure::kTDR:
            case SVPFileStructure::kTIR:
            case SVPFileStructure::kNoKeyword:
                break;
            default:
                // One unsuitable statement refuses the whole text, not just itself.
                return false;
            }
            if (child->GetChildNumber() != 0)
                return false;
            sites.push_back({record, text});
        }
        if (!CollectSites(child, sites))
            return false;
    }
    return true;
}
