#pragma once

#include <string>
#include <vector>

#include "base/BObject.h"

// The balls of one grid-array package in the order that numbers them: the
// first holds pin number 1. Built from a PIN_MAP_STRING constant of the
// BSDL file itself.
class BPackagePinList : public BObject {
public:
    ~BPackagePinList() override;

    void SetName(const char* name) { m_name = name != nullptr ? name : ""; }
    const char* GetName() const { return m_name.c_str(); }
    void AddBallName(const char* ball) { m_balls.emplace_back(ball != nullptr ? ball : ""); }
    // Null for an index out of range.
    const char* GetBallName(int index) const;
    int GetBallCount() const { return static_cast<int>(m_balls.size()); }

private:
    std::vector<std::string> m_balls;
    std::string m_name;
};
