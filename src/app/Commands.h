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
    Quit,
};

enum class Visibility { Shown, Hidden, Developer };

// Where a menu item is offered: a command has at most one item in the menu bar's menus and one
// in the pop-up menus; most have one item for both.
enum class Placement { Both, MenuBar, PopUp };

struct MenuItemSpec {
    const char* name; // objectName() of the item: "D2", "popLX" …
    CommandId command;
    const char* caption;
    QKeySequence shortcut; // empty: none
    Visibility visibility;
    Placement placement = Placement::Both;
};

struct ToolButtonSpec {
    int index; // ImageButton<index>
    CommandId command;
    const char* tip;
    bool hidden;
};

enum class MenuId { File, Race, Tools, Help, OutputPopUp, HelpPopUp, WebPages, GridPopUp };

struct MenuEntry {
    enum class Kind { Item, Separator, DeveloperSeparator, SubMenu };
    Kind kind;
    CommandId command = CommandId::Download; // Item: the command whose item it is
    MenuId subMenu = MenuId::File;           // SubMenu: the menu it opens
    const char* name = "";                   // DeveloperSeparator: its objectName()
};

struct MenuSpec {
    MenuId id;
    const char* name;    // objectName(): "F1", "popOutput" …
    const char* caption; // top-level caption; empty for pop-up menus
    Placement placement; // whose items it shows: the menu bar's or the pop-ups'
    bool onMenuBar;
    std::vector<MenuEntry> entries;
};

const std::vector<MenuItemSpec>& menuItems();
const MenuItemSpec* findMenuItem(const char* name);
// The item of `command` offered at `placement` (MenuBar or PopUp); null when there is none.
const MenuItemSpec* menuItemFor(CommandId command, Placement placement);
const std::vector<ToolButtonSpec>& toolButtons();
// The top-level menus of the menu bar (MainMenu1) in order, then the pop-up menus.
const std::vector<MenuSpec>& menus();

// The product's and the data service's web pages (configuration of the product).
inline constexpr const char* kProductWebPage = "https://mrzv.example.jp/";
inline constexpr const char* kServiceWebPage = "https://fenrow.example.jp/";
// Tip of the logo image.
inline constexpr const char* kLogoTip = "Mr.ZVのホームページを表示";

} // namespace zv::app
