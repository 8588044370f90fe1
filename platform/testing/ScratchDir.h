// A folder of its own for one test, under the system's temporary folder,
// removed with everything in it when the test is done.
#pragma once

#include <string>

namespace geo2d::test_system {

class ScratchDir {
public:
    ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    ~ScratchDir();

    // The folder; empty when none could be made.
    const std::string& Path() const { return m_strPath; }
    // A path inside the folder ("/" works as separator on both platforms).
    std::string File(const std::string& name) const { return m_strPath + "/" + name; }

private:
    std::string m_strPath;
};

}  // namespace geo2d::test_system
