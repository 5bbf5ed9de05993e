/*
 * Holds the main window's command tables as function-local statics that are built on the first
 * call and returned by reference, so the pointers the lookups hand out stay valid until the
 * program ends. Menu layouts name their entries by command only, and each menu's placement then
 * picks which item an entry stands for, through menuItemFor. Tool buttons name commands too. Two
 * of their commands, OutputMenu and HelpMenu, have no menu item.
 */
#include "app/Commands.h"

#include <cstring>

namespace zv::app {

// Most commands have one item placed Both. Six have a MenuBar item and a PopUp item that share one
// shortcut, and their captions or visibility may differ: the bulk buy-ticket file is Developer in
// the pop-up and Hidden on the bar. Quit has a bar item only, so it has no pop-up item.
const std::vector<MenuItemSpec>& menuItems() {
    using C = CommandId;
    using V = Visibility;
    using P = Placement;
    static const std::vector<MenuItemSpec> items{
        {"D2", C::Download, "VXDデータをダウンロードして読み込む(&D)...",
         QKeySequence(Qt::CTRL | Qt::Key_D), V::Shown},
        {"D1", C::OpenArchive, "既存のVXDデータを読み込む(&O)...",
         QKeySequence(Qt::CTRL | Qt::Key_O), V::Shown},
        {"S1", C::SelectRace, "予想レースの選択(&S)...", QKeySequence(Qt::CTRL | Qt::Key_S),
         V::Shown},
        {"P1", C::PreviousRace, "前のレース(&B)", QKeySequence(Qt::CTRL | Qt::Key_B), V::Shown},
        {"N5", C::NextRace, "次のレース(&N)", QKeySequence(Qt::CTRL | Qt::Key_N), V::Shown},
        {"mnuMap", C::DevelopmentMap, "展開マップを表示", QKeySequence(Qt::CTRL | Qt::Key_M),
         V::Shown},
        {"mnuGap", C::GapHorseMap, "単勝GAP馬一覧(&A)", QKeySequence(), V::Shown},
        {"N10", C::UserOddsMode, "人気手入力モード切替", QKeySequence(Qt::CTRL | Qt::Key_R),
         V::Shown},
        {"P2", C::Print, "印刷(&P)", QKeySequence(Qt::CTRL | Qt::Key_P), V::Shown, P::MenuBar},
        {"popPrint", C::Print, "印刷(&P)", QKeySequence(Qt::CTRL | Qt::Key_P), V::Shown, P::PopUp},
        {"LXG1", C::BuyTicketFile, "FenrowLXシリーズ用買い目ファイルを出力(&G)...",
         QKeySequence(Qt::CTRL | Qt::Key_G), V::Shown, P::MenuBar},
        {"popLX", C::BuyTicketFile, "FenrowLX用買い目ファイルを出力(&G)...",
         QKeySequence(Qt::CTRL | Qt::Key_G), V::Shown, P::PopUp},
        {"LX4I1", C::ExternalIndexFile, "FenrowLX4用外部指数ファイルを出力(&I)...",
         QKeySequence(Qt::CTRL | Qt::Key_I), V::Shown, P::MenuBar},
        {"popGaibuShisu", C::ExternalIndexFile, "FenrowLX用外部指数ファイルを出力(&I)...",
         QKeySequence(Qt::CTRL | Qt::Key_I), V::Shown, P::PopUp},
        {"popCSV", C::CsvFile, "CSVファイルの書き出し(&V)...", QKeySequence(Qt::CTRL | Qt::Key_V),
         V::Shown},
        {"popBrixel", C::BulkBuyTicketFile, "(開発者用)Brixel!用買い目一括ファイル(&K)...",
         QKeySequence(Qt::CTRL | Qt::Key_K), V::Developer, P::PopUp},
        {"BrixelK1", C::BulkBuyTicketFile, "(開発者用)Brixel!用買い目一括ファイル(&K)",
         QKeySequence(Qt::CTRL | Qt::Key_K), V::Hidden, P::MenuBar},
        {"popHtml", C::NewsletterHtml, "(開発者用)メルマガ用HTMLを出力(&H)...",
         QKeySequence(Qt::CTRL | Qt::Key_H), V::Hidden, P::PopUp},
        {"mnuHtml", C::NewsletterHtml, "(開発者用)メルマガ用HTMLを出力(&H)...",
         QKeySequence(Qt::CTRL | Qt::Key_H), V::Hidden, P::MenuBar},
        {"O1", C::Options, "オプション(&O)...", QKeySequence(Qt::CTRL | Qt::Key_T), V::Shown},
        {"S2", C::PicksDetail, "買い目の詳細ウインドウを表示(&S)",
         QKeySequence(Qt::CTRL | Qt::Key_W), V::Shown},
        {"mnuHelp", C::Help, "ヘルプを表示(&H)", QKeySequence(Qt::Key_F1), V::Shown, P::MenuBar},
        {"popHelp", C::Help, "ヘルプを表示(&H)", QKeySequence(Qt::Key_F1), V::Shown, P::PopUp},
        {"popURL1", C::ProductWebPage, "ソフトの購入・サポート(&S)", QKeySequence(), V::Shown},
        {"popURL2", C::ServiceWebPage, "FenrowOnLine(&K)", QKeySequence(), V::Shown},
        {"popVersion", C::About, "バージョン情報(&A)...", QKeySequence(), V::Shown},
        {"pop2Sou", C::TwoPastRuns, "2走前まで表示する(&T)", QKeySequence(), V::Shown},
        {"pop3Sou", C::ThreePastRuns, "3走前まで表示する(&H)", QKeySequence(), V::Shown},
        {"popResize", C::AutomaticResize, "予想時にウインドウを自動リサイズ(&R)", QKeySequence(),
         V::Shown},
        {"mnuHitRate", C::HitRateReport, "的中率レポート(&H)...",
         QKeySequence(Qt::CTRL | Qt::Key_E), V::Shown},
        {"mnuExit", C::Quit, "終了(&X)", QKeySequence(Qt::CTRL | Qt::Key_Q), V::Shown, P::MenuBar},
    };
    return items;
}

// A linear search that compares object names with strcmp, so `name` must not be null. It returns
// the first item with that name, or null when none has it; for example, "popLX" gives the pop-up
// item of BuyTicketFile.
const MenuItemSpec* findMenuItem(const char* name) {
    for (const MenuItemSpec& item : menuItems()) {
        if (std::strcmp(item.name, name) == 0)
            return &item;
    }
    return nullptr;
}

// Each index equals the button's place in the list. Only DevelopmentMap and UserOddsMode are
// marked hidden.
const std::vector<ToolButtonSpec>& toolButtons() {
    using C = CommandId;
    static const std::vector<ToolButtonSpec> buttons{
        {0, C::Download, "VXDデータをダウンロードして読み込む (Ctrl+D)", false},
        {1, C::OpenArchive, "既存のVXDデータを読み込む （Ctrl+O)", false},
        {2, C::SelectRace, "レースの選択 (Ctrl+S)", false},
        {3, C::PreviousRace, "前のレース (Ctrl+B)", false},
        {4, C::NextRace, "次のレース (Ctrl+N)", false},
        {5, C::DevelopmentMap, "展開マップを表示 (Ctrl+M)", true},
        {6, C::UserOddsMode, "人気手入力モードの切り替え (Ctrl+R)", true},
        {7, C::OutputMenu, "出力...", false},
        {8, C::GapHorseMap, "単勝GAP馬一覧", false},
        {9, C::HelpMenu, "ヘルプ...", false},
    };
    return buttons;
}

// Returns the first item of `command` that is placed Both or placed exactly at `placement`. For
// example, Print at PopUp skips P2, which is placed MenuBar, and returns popPrint. Download at
// MenuBar returns D2 because D2 is placed Both. Quit at PopUp returns null. Passing Both matches
// only items placed Both, so Print at Both also yields null.
const MenuItemSpec* menuItemFor(CommandId command, Placement placement) {
    for (const MenuItemSpec& item : menuItems()) {
        if (item.command == command &&
            (item.placement == Placement::Both || item.placement == placement))
            return &item;
    }
    return nullptr;
}

// The four menu-bar menus come first, flagged onMenuBar. Four menus not on the bar follow: three
// captionless pop-ups, and WebPages, the submenu that both help menus open.
const std::vector<MenuSpec>& menus() {
    using C = CommandId;
    using K = MenuEntry::Kind;
    const auto item = [](CommandId command) { return MenuEntry{K::Item, command}; };
    const MenuEntry bar{K::Separator};
    // A SubMenu entry does not use its command, so Download only fills that field here, as the
    // struct's default would.
    const auto sub = [](MenuId menu) { return MenuEntry{K::SubMenu, CommandId::Download, menu}; };
    // The same command appears in both bar menus and pop-up menus, and the menu's placement
    // decides which item an entry means. item(C::Help) is mnuHelp in Help, which is placed
    // MenuBar, and popHelp in HelpPopUp, which is placed PopUp. OutputPopUp's DeveloperSeparator
    // carries its own object name, popBar1, and its command and subMenu only fill fields.
    static const std::vector<MenuSpec> all{
        // The bar holds every command a tool button or pop-up offers too, so that each can be
        // found with the mouse and the keyboard: the grid's display options under the race, the
        // GAP map and the CSV file among the tools, the web pages and version under help.
        {MenuId::File,
         "F1",
         "ファイル(&F)",
         Placement::MenuBar,
         true,
         {item(C::Download), item(C::OpenArchive), bar, item(C::Quit)}},
        {MenuId::Race,
         "N3",
         "レース(&R)",
         Placement::MenuBar,
         true,
         {item(C::SelectRace), bar, item(C::PreviousRace), item(C::NextRace), bar,
          item(C::TwoPastRuns), item(C::ThreePastRuns), item(C::AutomaticResize)}},
        {MenuId::Tools,
         "T1",
         "ツール(&T)",
         Placement::MenuBar,
         true,
         {item(C::DevelopmentMap), item(C::GapHorseMap), item(C::UserOddsMode), bar, item(C::Print),
          bar, item(C::BuyTicketFile), item(C::ExternalIndexFile), item(C::CsvFile), bar,
          item(C::BulkBuyTicketFile), item(C::NewsletterHtml), bar, item(C::Options),
          item(C::PicksDetail), bar, item(C::HitRateReport)}},
        {MenuId::Help,
         "H1",
         "ヘルプ(&H)",
         Placement::MenuBar,
         true,
         {item(C::Help), bar, sub(MenuId::WebPages), bar, item(C::About)}},
        {MenuId::OutputPopUp,
         "popOutput",
         "",
         Placement::PopUp,
         false,
         {item(C::Print), bar, item(C::BuyTicketFile), item(C::ExternalIndexFile), item(C::CsvFile),
          MenuEntry{K::DeveloperSeparator, C::Download, MenuId::File, "popBar1"},
          item(C::BulkBuyTicketFile), item(C::NewsletterHtml)}},
        {MenuId::HelpPopUp,
         "pop3",
         "",
         Placement::PopUp,
         false,
         {item(C::Help), bar, sub(MenuId::WebPages), bar, item(C::About)}},
        {MenuId::WebPages,
         "H2",
         "ホームページ(&H)...",
         Placement::PopUp,
         false,
         {item(C::ProductWebPage), item(C::ServiceWebPage)}},
        {MenuId::GridPopUp,
         "popGrid",
         "",
         Placement::PopUp,
         false,
         {item(C::TwoPastRuns), item(C::ThreePastRuns), bar, item(C::AutomaticResize)}},
    };
    return all;
}

} // namespace zv::app
