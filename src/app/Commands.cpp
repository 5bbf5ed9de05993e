#include "app/Commands.h"

#include <cstring>

namespace zv::app {

const std::vector<MenuItemSpec>& menuItems() {
    using C = CommandId;
    using V = Visibility;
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
        {"P2", C::Print, "印刷(&P)", QKeySequence(Qt::CTRL | Qt::Key_P), V::Shown},
        {"popPrint", C::Print, "印刷(&P)", QKeySequence(Qt::CTRL | Qt::Key_P), V::Shown},
        {"LXG1", C::BuyTicketFile, "FenrowLXシリーズ用買い目ファイルを出力(&G)...",
         QKeySequence(Qt::CTRL | Qt::Key_G), V::Shown},
        {"popLX", C::BuyTicketFile, "FenrowLX用買い目ファイルを出力(&G)...",
         QKeySequence(Qt::CTRL | Qt::Key_G), V::Shown},
        {"LX4I1", C::ExternalIndexFile, "FenrowLX4用外部指数ファイルを出力(&I)...",
         QKeySequence(Qt::CTRL | Qt::Key_I), V::Shown},
        {"popGaibuShisu", C::ExternalIndexFile, "FenrowLX用外部指数ファイルを出力(&I)...",
         QKeySequence(Qt::CTRL | Qt::Key_I), V::Shown},
        {"popCSV", C::CsvFile, "CSVファイルの書き出し(&V)...", QKeySequence(Qt::CTRL | Qt::Key_V),
         V::Shown},
        {"popBrixel", C::BulkBuyTicketFile, "(開発者用)Brixel!用買い目一括ファイル(&K)...",
         QKeySequence(Qt::CTRL | Qt::Key_K), V::Developer},
        {"BrixelK1", C::BulkBuyTicketFile, "(開発者用)Brixel!用買い目一括ファイル(&K)",
         QKeySequence(Qt::CTRL | Qt::Key_K), V::Hidden},
        {"popHtml", C::NewsletterHtml, "(開発者用)メルマガ用HTMLを出力(&H)...",
         QKeySequence(Qt::CTRL | Qt::Key_H), V::Hidden},
        {"mnuHtml", C::NewsletterHtml, "(開発者用)メルマガ用HTMLを出力(&H)...",
         QKeySequence(Qt::CTRL | Qt::Key_H), V::Hidden},
        {"O1", C::Options, "オプション(&O)...", QKeySequence(Qt::CTRL | Qt::Key_T), V::Shown},
        {"S2", C::PicksDetail, "買い目の詳細ウインドウを表示(&S)",
         QKeySequence(Qt::CTRL | Qt::Key_W), V::Shown},
        {"mnuHelp", C::Help, "ヘルプを表示(&H)", QKeySequence(Qt::Key_F1), V::Shown},
        {"popHelp", C::Help, "ヘルプを表示(&H)", QKeySequence(Qt::Key_F1), V::Shown},
        {"popURL1", C::ProductWebPage, "ソフトの購入・サポート(&S)", QKeySequence(), V::Shown},
        {"popURL2", C::ServiceWebPage, "FenrowOnLine(&K)", QKeySequence(), V::Shown},
        {"popVersion", C::About, "バージョン情報(&A)...", QKeySequence(), V::Shown},
        {"pop2Sou", C::TwoPastRuns, "2走前まで表示する(&T)", QKeySequence(), V::Shown},
        {"pop3Sou", C::ThreePastRuns, "3走前まで表示する(&H)", QKeySequence(), V::Shown},
        {"popResize", C::AutomaticResize, "予想時にウインドウを自動リサイズ(&R)", QKeySequence(),
         V::Shown},
        {"mnuHitRate", C::HitRateReport, "的中率レポート(&H)...",
         QKeySequence(Qt::CTRL | Qt::Key_E), V::Shown},
    };
    return items;
}

const MenuItemSpec* findMenuItem(const char* name) {
    for (const MenuItemSpec& item : menuItems()) {
        if (std::strcmp(item.name, name) == 0)
            return &item;
    }
    return nullptr;
}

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

const std::vector<MenuSpec>& menus() {
    static const std::vector<MenuSpec> all{
        // The bar holds every command a tool button or pop-up offers too, so that each can be
        // found with the mouse and the keyboard: the grid's display options under the race, the
        // GAP map and the CSV file among the tools, the web pages and version under help.
        {"F1", "ファイル(&F)", {"D2", "D1"}},
        {"N3", "レース(&R)", {"S1", "-", "P1", "N5", "-", "pop2Sou", "pop3Sou", "popResize"}},
        {"T1",
         "ツール(&T)",
         {"mnuMap", "mnuGap", "N10", "-", "P2", "-", "LXG1", "LX4I1", "popCSV", "-", "BrixelK1",
          "mnuHtml", "-", "O1", "S2", "-", "mnuHitRate"}},
        {"H1", "ヘルプ(&H)", {"mnuHelp", "-", ">H2", "-", "popVersion"}},
        {"popOutput",
         "",
         {"popPrint", "-", "popLX", "popGaibuShisu", "popCSV", "-popBar1", "popBrixel", "popHtml"}},
        {"pop3", "", {"popHelp", "-", ">H2", "-", "popVersion"}},
        {"H2", "ホームページ(&H)...", {"popURL1", "popURL2"}},
        {"popGrid", "", {"pop2Sou", "pop3Sou", "-", "popResize"}},
    };
    return all;
}

} // namespace zv::app
