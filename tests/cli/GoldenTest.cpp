// A behaviour signature: the JSON of a few races of the bundled sample day, pinned byte for byte.
// Any change to indices, marks, cells or picks shows up here and must be intended: rerun with
// UPDATE_GOLDEN=1 to rewrite the expected files (the test then fails once), review the diff and
// say in the commit why the output changed.
#include "cli/CliCommands.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>

namespace zv {
namespace {

TEST(Golden, EvaluateJsonOfSampleRaces) {
    for (const char* race : {"0", "10", "19"}) {
        SCOPED_TRACE(race);
        std::ostringstream out, err;
        ASSERT_EQ(
            RunCli({"--home", ZV_SAMPLES_DIR, "evaluate", "--race", race, "--json"}, out, err),
            kExitOk)
            << err.str();
        const std::string path =
            std::string(ZV_GOLDEN_DIR) + "/evaluate/sample-race" + race + ".json";
        if (std::getenv("UPDATE_GOLDEN")) {
            test::writeFileBytes(path, out.str());
            ADD_FAILURE() << "rewrote " << path;
            continue;
        }
        const std::string expected = test::readFileBytes(path);
        ASSERT_FALSE(expected.empty()) << "missing " << path;
        const std::string actual = out.str();
        if (actual != expected) {
            size_t i = 0;
            while (i < actual.size() && i < expected.size() && actual[i] == expected[i])
                ++i;
            FAIL() << "differs from " << path << " at byte " << i << ": expected \""
                   << expected.substr(i > 60 ? i - 60 : 0, 120) << "\" got \""
                   << actual.substr(i > 60 ? i - 60 : 0, 120) << "\"";
        }
    }
}

} // namespace
} // namespace zv
