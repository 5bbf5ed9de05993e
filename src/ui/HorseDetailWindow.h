#pragma once
// HorseDetailWindow: one entered horse of the race on screen: profile, record counts and the grid
// of its last five runs. Created at start, shown and hidden, never modal. The core builds every
// text; switching horses only renders what it returns.

#include "dataset/RaceDay.h"
#include "view/HorseDetail.h"
#include "view/RaceView.h"

#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;

namespace zv::ui {

class HtmlCellTable;

// The text of each of the window's labels for a horse, by the label's objectName() ("lblSeinen",
// "lblKyakusitu", "lbl1" … "lbl10", "lbl1000" … "lbl2400", "lbl1000d" … "lbl2400d").
std::vector<std::pair<QString, const std::string*>>
horseDetailLabelTexts(const HorseDetail& detail);

class HorseDetailWindow : public QWidget {
    Q_OBJECT
public:
    explicit HorseDetailWindow(QWidget* parent = nullptr);

    // Refills the horse list from the race in `view` and shows entry `entryIndex` (0-based).
    void fill(const RaceDay* day, std::shared_ptr<const RaceView> view, int entryIndex);
    // Shows the horse of a list index, as choosing it in the horse list does.
    void showHorse(int entryIndex);
    int currentHorse() const;

    QComboBox* horseList() const { return horseList_; }
    HtmlCellTable* pastRuns() const { return pastRunGrid_; }
    QString labelText(const QString& name) const;

    // The application's general error report; replaceable for the tests.
    std::function<void(const QString&)> report;

signals:
    void shownChanged(bool shown);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    const RaceDay* day_ = nullptr;
    std::shared_ptr<const RaceView> view_;
    QComboBox* horseList_;
    HtmlCellTable* pastRunGrid_;
    std::map<QString, QLabel*> labels_;

    QLabel* addValue(const char* name, QWidget* parent);
};

} // namespace zv::ui
