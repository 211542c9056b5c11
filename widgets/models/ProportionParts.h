#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace widgets {

// The proportion bar's parts and their arithmetic apart from the window:
// fractions, part extents, border hits, the border drag and label texts.
class ProportionParts {
public:
    using Colour = std::uint32_t; // 0x00BBGGRR
    struct Part {
        Colour colour = 0;
        Colour textColour = 0xFFFFFF;
        std::uint32_t value = 0;
        double fraction = 0;
        std::string format;
    };

    bool InsertItem(std::uint32_t value, const std::string& format, int index, Colour colour);
    int AddItem(std::uint32_t value, const std::string& format, Colour colour);
    bool SetItem(std::uint32_t value, const std::string& format, int index, Colour colour);
    bool DeleteItem(int index);
    void DeleteAllItems();
    int GetItemCount() const { return static_cast<int>(m_parts.size()); }
    std::uint32_t GetItemValue(int index) const;
    double GetItemFraction(int index) const;
    const Part& PartAt(int index) const { return m_parts[index]; }
    void SetScale(double scale) { m_scale = scale; }
    double GetScale() const { return m_scale; }

    // Black text on a light colour, white on a dark one.
    static Colour TextColourFor(Colour colour);
    // Where each part ends along a bar of that extent.
    std::vector<int> PartEnds(int extent) const;
    // The border within 3 pixels of p; -1 for none.
    int BorderAt(int p, int extent) const;
    bool IsDragging() const { return m_dragging; }
    // Starts a drag on the border at p; false when there is none.
    bool BeginDrag(int p, int extent);
    // Moves the dragged border to p; the border index for the change notice.
    int DragTo(int p, int extent);
    void EndDrag() { m_dragging = false; }

    // A part's label, and the same shortened with an ellipsis until the
    // measure says it fits into room pixels.
    std::string Label(int index) const;
    static std::string Shorten(const std::string& text, int room, const std::function<int(const std::string&)>& width);

private:
    void Recompute();
    std::vector<int> BorderPositions(int extent) const;

    std::vector<Part> m_parts;
    double m_scale = 1.0;
    bool m_dragging = false;
    int m_border = 0;
    std::uint32_t m_value1 = 0, m_value2 = 0;
    double m_fraction1 = 0, m_fraction2 = 0;
};

} // namespace widgets
