#pragma once
// The newsletter pages: the races of the day's first date grouped by venue (at most three
// groups "a", "b", "c"), one page per race named after its group and place (a1, a2, …, b1, …),
// each page the race's newsletter table as an HTML table.

#include "dataset/RaceHeader.h"
#include "view/NewsletterTable.h"
#include "view/RaceView.h"

#include <optional>
#include <string>
#include <vector>

namespace zv {

struct NewsletterPage {
    std::string name; // "a1" …
    int raceIndex = 0;
    std::string shortDescription;
};

// The pages of a day in race order: races of the first race's date only, a new group at every
// change of venue, and no fourth group.
std::vector<NewsletterPage> NewsletterPages(const std::vector<RaceHeader>& headers);

// Background and text colour of a data cell of the newsletter table; no text colour means the
// default (black).
struct NewsletterCellColours {
    Colour background = kWhite;
    std::optional<Colour> text;
};
NewsletterCellColours NewsletterCellColour(const NewsletterRow& row, int column);

// The file name of a page: its name + ".html".
std::string NewsletterFileName(const NewsletterPage& page);

// The bytes of one page (CP932, CR LF after every line): a Shift_JIS HTML document titled with
// the race's short description ("&", "<" and ">" written as entities), holding one table (border 0,
// cellspacing 1, cellpadding 2, the grid line colour #0080FF as its background) with the header row
// in white on that colour and one row per runner, every cell vertically centred and coloured as the
// newsletter table is.
std::string NewsletterHtml(const std::string& shortDescription,
                           const std::vector<NewsletterRow>& rows);

// The files of the loaded day's pages, in page order; the first race that cannot be shown ends
// it with that race's error.
struct NewsletterFile {
    std::string fileName;
    std::string bytes;
};
Result<std::vector<NewsletterFile>> BuildNewsletterFiles(const RaceDay& day,
                                                         const RaceViewOptions& options);

} // namespace zv
