#include "dataset/ProgramFolder.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(ProgramFolder, OptionThenEnvironmentThenExecutableFolder) {
    struct Case {
        const char* name;
        std::optional<std::string> option;
        std::string environment;
        std::string expected;
    } cases[] = {
        {"nothing given: the executable's folder", std::nullopt, "", "/opt/zv"},
        {"environment", std::nullopt, "/srv/zv", "/srv/zv"},
        {"option wins over the environment", std::string("/h"), "/srv/zv", "/h"},
        {"an empty option counts as none", std::string(""), "/srv/zv", "/srv/zv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseProgramFolder(c.option, c.environment, "/opt/zv"), c.expected);
    }
}

} // namespace
} // namespace zv
