#pragma once

#include <string>
#include <vector>

// One download cable that the auto-detection found: its cable type and
// port setting as the setup dialog's boxes name them, and the physical-port
// text of a USB cable (empty for parallel cables).
class CCableDetected {
public:
    CCableDetected() = default;
    CCableDetected(std::string cableType, std::string portSetting, std::string description = {})
        : m_cableType(std::move(cableType)), m_portSetting(std::move(portSetting)),
          m_description(std::move(description))
    {
    }
    virtual ~CCableDetected() = default;
    CCableDetected(const CCableDetected&) = default;
    CCableDetected& operator=(const CCableDetected&) = default;

    // A null text sets the empty string.
    void SetCableType(const char* text) { m_cableType = text ? text : ""; }
    void SetPortSetting(const char* text) { m_portSetting = text ? text : ""; }
    void SetDescription(const char* text) { m_description = text ? text : ""; }
    const char* GetCableType() const { return m_cableType.c_str(); }
    const char* GetPortSetting() const { return m_portSetting.c_str(); }
    const char* GetDescription() const { return m_description.c_str(); }

    bool operator==(const CCableDetected& o) const
    {
        return m_cableType == o.m_cableType && m_portSetting == o.m_portSetting && m_description == o.m_description;
    }

private:
    std::string m_cableType;
    std::string m_portSetting;
    std::string m_description;
};

namespace cablelink {

// The list dialog's rows: the records with a cable type, numbered from 1.
struct DetectedCableRow {
    std::string number;
    std::string cableType;
    std::string portSetting;
    std::string description;
};
std::vector<DetectedCableRow> DetectedCableRows(const std::vector<CCableDetected>& cables);

// The list dialog's OK: of the rows visited top to bottom, the last that is
// both selected and focused is the choice; -1 when none is (the dialog then
// stays open).
int ChosenCableRow(const std::vector<bool>& selected, int focused);

} // namespace cablelink
