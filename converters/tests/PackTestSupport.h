/*
 * Builds chain lists for the packer and cuts bit sequences for comparison. A test first writes its
 * fuse files, then names the returned paths in list lines, then packs. The library holds the
 * result, which Segments reads back by way of the uncompressed stream writer.
 */
#pragma once

#include <string>
#include <vector>

#include "converters/tests/QorTestSupport.h"

namespace qortest {

// A chain list and its fuse files in a directory of their own.
class ChainFiles {
public:
    std::string Fuses(const std::string& name, const JedecFile& file)
    {
        const std::string path = m_dir.File(name);
        WriteText(path, JedecText(file));
        return path;
    }
    std::string RawFile(const std::string& name, const std::string& text)
    {
        const std::string path = m_dir.File(name);
        WriteText(path, text);
        return path;
    }
    void Add(const std::string& code, const std::string& operation, const std::string& file = "")
    {
        m_list += code + "  " + operation + "    " + file + "\n";
    }
    // Writes the list file anew from the lines collected so far, so lines added after one packing
    // take part in the next.
    PackOut Pack()
    {
        WriteText(ListPath(), m_list);
        return qortest::Pack(ListPath());
    }
    std::string ListPath() const { return m_dir.File("STREAM.qor"); }
    std::string Out(const std::string& name) const { return m_dir.File(name); }

private:
    TempDir m_dir;
    std::string m_list;
};

// The segments of the held packing, read back from an uncompressed packed
// stream file.
inline std::vector<Bits> Segments(const PackOut& p, ChainFiles& files)
{
    const std::string out = files.Out("segments.bin");
    // A refused write gives no segments, for instance once the TKE writer has released the
    // packing.
    if (WriteStream(p, out, 0) != 0)
        return {};
    return DecodePackedStream(ReadBytes(out)).segments;
}

inline Bits Slice(const Bits& bits, size_t from, size_t count)
{
    return Bits(bits.begin() + static_cast<long>(from), bits.begin() + static_cast<long>(from + count));
}

inline Bits Concat(std::initializer_list<Bits> parts)
{
    Bits all;
    for (const Bits& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

inline Bits Ones(size_t n)
{
    return Bits(n, 1);
}

// The lowest bit comes first: Lsb(112, 8) gives 0, 0, 0, 0, 1, 1, 1, 0.
inline Bits Lsb(int value, int bits)
{
    Bits b;
    for (int i = 0; i < bits; ++i)
        b.push_back(static_cast<uint8_t>((value >> i) & 1));
    return b;
}

} // namespace qortest
