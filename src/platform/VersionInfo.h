#pragma once
// The version the build records (the project version set in CMake).
#include <array>

class VersionInfo {
public:
    virtual ~VersionInfo() = default;
    // False when the program carries no version information.
    virtual bool fileVersion(std::array<unsigned, 4> &parts) const = 0;
};

class BuildVersionInfo : public VersionInfo {
public:
    bool fileVersion(std::array<unsigned, 4> &parts) const override
    {
        parts = {TOLLWARD_VERSION_MAJOR, TOLLWARD_VERSION_MINOR, TOLLWARD_VERSION_PATCH, TOLLWARD_VERSION_TWEAK};
        return true;
    }
};
