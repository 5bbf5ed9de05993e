#pragma once
// The command table of the main window: every command, the menu items that carry it (name,
// caption, shortcut key, visibility) and the tool buttons with their tips.

#include <QKeySequence>
#include <vector>

namespace zv::app {

enum class CommandId {
    Download,
    OpenArchive,
    SelectRace,
    PreviousRace,
    NextRace,
    DevelopmentMap,
    UserOddsMode,
    OutputMenu,
    Print,
    BuyTicketFile,
    ExternalIndexFile,
    CsvFile,
    BulkBuyTicketFile,
    NewsletterHtml,
    GapHorseMap,
    Options,
    PicksDetail,
    HelpMenu,
    Help,
    ProductWebPage,
    ServiceWebPage,
    About,
    TwoPastRuns,
    ThreePastRuns,
    AutomaticResize,
    HitRateReport,
};

enum class Visibility { Shown, Hidden, Developer };

struct MenuItemSpec {
    const char* name; // object name of the item: "D2", "popLX" …
    CommandId command;
    const char* caption;
    QKeySequence shortcut; // empty: none
    Visibility visibility;
};

struct ToolButtonSpec {
    int index; // ImageButton<index>
    CommandId command;
    const char* tip;
    bool hidden;
};

struct MenuSpec {
    const char* name;    // "F1", "popOutput" …
    const char* caption; // top-level caption; empty for pop-up menus
    // Item names in order; "-" is a separator, "-popBar1" the developer-only separator,
    // ">H2" opens the sub-menu H2.
    std::vector<const char*> items;
};

const std::vector<MenuItemSpec>& menuItems();
const MenuItemSpec* findMenuItem(const char* name);
const std::vector<ToolButtonSpec>& toolButtons();
// The top-level menus of the menu bar (MainMenu1) in order, then the pop-up menus popOutput, pop3,
// H2, popGrid.
const std::vector<MenuSpec>& menus();

// The product's and the data service's web pages (configuration of the product).
inline constexpr const char* kProductWebPage = "https://mrzv.example.jp/";
inline constexpr const char* kServiceWebPage = "https://fenrow.example.jp/";
// Tip of the logo image.
inline constexpr const char* kLogoTip = "Mr.ZVのホームページを表示";

} // namespace zv::app
