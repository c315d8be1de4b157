// A test case per SIMD level of the lane code (picture/Lanes.h), named after the level: it runs its pass
// at that level, and skips, saying which, where the processor lacks the level.
#pragma once

#include "picture/Lanes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace fixture {

inline constexpr lanes::ALevel kLaneLevels[] = {lanes::ALevel::sse2, lanes::ALevel::avx2, lanes::ALevel::avx512,
                                                lanes::ALevel::avx512vbmi};

inline std::string LaneLevelName(lanes::ALevel level)
{
    switch (level) {
    case lanes::ALevel::sse2:
        return "sse2";
    case lanes::ALevel::avx2:
        return "avx2";
    case lanes::ALevel::avx512:
        return "avx512";
    case lanes::ALevel::avx512vbmi:
        return "avx512vbmi";
    }
    return "level" + std::to_string(static_cast<int>(level));
}

struct ALaneLevelTest : testing::TestWithParam<lanes::ALevel> {
    void SetUp() override
    {
        if (!lanes::SetLevel(GetParam()))
            GTEST_SKIP() << "the processor lacks the SIMD level " << LaneLevelName(GetParam());
    }
    void TearDown() override { lanes::ResetLevel(); }

    // The case's name: its level's.
    static std::string Name(const testing::TestParamInfo<lanes::ALevel>& info) { return LaneLevelName(info.param); }
};

} // namespace fixture

namespace lanes {

// The level by name in the listed cases (found by argument-dependent lookup).
inline void PrintTo(ALevel level, std::ostream* out)
{
    *out << fixture::LaneLevelName(level);
}

} // namespace lanes

// A suite of cases per level: INSTANTIATE_LANE_LEVELS(Fixture) after its TEST_Ps.
#define INSTANTIATE_LANE_LEVELS(fixtureClass) \
    INSTANTIATE_TEST_SUITE_P(EveryLevel, fixtureClass, testing::ValuesIn(fixture::kLaneLevels), fixtureClass::Name)
