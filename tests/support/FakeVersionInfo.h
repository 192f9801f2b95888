#pragma once
// A version of the test's choosing, or none at all.
#include "platform/VersionInfo.h"

class FakeVersionInfo : public VersionInfo {
public:
    bool fileVersion(std::array<unsigned, 4> &out) const override
    {
        out = parts;
        return present;
    }

    std::array<unsigned, 4> parts{2, 3, 4, 5};
    bool present = true;
};
