#pragma once
// What the GUI tests share: a fresh program folder and settings store per test, a main window
// opened on them with its message boxes and beeps counted instead of shown.

#include "app/MainWindow.h"
#include "app/StartupOptions.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class QAbstractItemView;
class QHeaderView;

namespace zv::test {

enum class Day {
    None,        // an empty program folder
    Sample,      // the bundled generator's day (seed 7): many races, realistic fields
    SmallRace,   // two copies of the hand-worked eight-runner race (support/SmallRace.h)
    SmallNoOdds, // the same without its odds file
};

class GuiHome {
public:
    GuiHome();
    bool valid() const { return home_.isValid() && store_.isValid(); }
    QString homePath() const { return home_.path(); }
    QString storeFile(const QString& name) const { return store_.filePath(name); }

    bool writeDay(Day day);
    app::StartupOptions options() const;
    // A shown main window on this folder; null when the day could not be written.
    std::unique_ptr<app::MainWindow> openWindow(Day day, int* beeps = nullptr);

    // The messages the windows reported; tests of error paths read and clear them.
    QStringList reports;
    QStringList told; // messages the import tells (a dropped path that names no archive)

private:
    QTemporaryDir home_;
    QTemporaryDir store_;
};

// Waits until the window's long run (an import, a batch, an export) has ended and its outcome is
// shown; false when it did not end within a minute.
bool longRunsEnd(app::MainWindow& window);

// The texts of `view` that its columns cut: headings of `header` wider than their section, and
// cells whose delegate asks for more width than their column has ("row 3, column 9: 騎手 …").
// Empty when every text is whole. Hidden and zero-width columns are passed over.
QStringList clippedTexts(const QAbstractItemView* view, const QHeaderView* header);

// The texts of `window`'s shown labels and buttons that do not fit where they are drawn: a label
// whose text is wider (wrapped: taller) than the label, or than the part of it its parents show;
// a button narrower than its text needs ("lblKai7 '相手⇒…': 178 > 150 px"). Empty when every
// text is whole.
QStringList cutTexts(const QWidget* window);

} // namespace zv::test
