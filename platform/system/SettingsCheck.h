#pragma once

#include <string>

namespace platform {

// Whether the settings a dialog stores reached a file. The dialog opens one
// before it writes its values and asks it afterwards: each write of a
// settings file that fails on this thread meanwhile is noted, with why. A
// check within another hands its failure on to the outer one, unless it was
// forgotten: a store that puts a value in a second file when the first
// refuses it forgets the first refusal once the second file took it.
class SettingsCheck {
public:
    SettingsCheck();
    ~SettingsCheck();
    SettingsCheck(const SettingsCheck&) = delete;
    SettingsCheck& operator=(const SettingsCheck&) = delete;

    bool Stored() const { return m_failure.empty(); }
    // What the user is told when a value was not stored (the first
    // failure's reason); empty when every value was.
    std::string Message() const;

    // A settings file's word that a write failed; nothing when no check
    // stands.
    static void NoteFailure(const std::string& why);
    // The failures noted so far no longer count.
    void Forget() { m_failure.clear(); }

private:
    SettingsCheck* m_outer;
    std::string m_failure;
};

} // namespace platform
