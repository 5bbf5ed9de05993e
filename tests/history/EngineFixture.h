#pragma once
// Integration tests run the real embedded Firebird engine. Its lock folder is a fresh temporary
// folder per test process (the system default may belong to another user), shared with every
// helper process a test starts.

#include "eval/RaceEvaluation.h"
#include "history/HistoryStore.h"
#include "support/TestSupport.h"

#include <string>

namespace zv::test {

// A program folder with an empty history database DATA/ZV.FDB (created as Data/ZV.FDB).
struct HistoryHome {
    TempDir dir;
    std::string database;
    HistoryHome();
};

// A history database as made before the key on (UMACODE, YMD): the table and a plain index.
void CreateKeylessHistoryDatabase(const std::string& path);

RunnerEvaluation Runner(int horseCode, const std::string& oddsText, int oddsRank, int rating,
                        int ratingRank);

// Runs a shell command with the test's engine environment; returns its exit status.
int Shell(const std::string& command);

} // namespace zv::test
