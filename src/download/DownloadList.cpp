/*
 * Builds the list of offers to buy from the service's offers and the names already in the save
 * folder, then reads that list back. ChooseNewestDay picks rows by the day in each offer's name,
 * CanBuy and CheckedTotal look at the check marks, and TotalQuestion words the total. Every
 * offered name passes IsPlainFileName, read as CP932, before it is listed or chosen.
 * EncodeFileNameForUrl percent-encodes names for the request address.
 */
#include "download/DownloadList.h"

#include "archive/DownloadedArchives.h"
#include "dataset/Cp932.h"
#include "dataset/TextHelpers.h"

#include <algorithm>
#include <filesystem>
#include <unordered_set>

namespace zv {

std::vector<std::string> CollectFileNames(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    // With skip_permission_denied and the error_code form, an unreadable subfolder is passed over.
    // A missing folder leaves ec set so the loop never runs, and an error while advancing ends the
    // walk with the names found so far.
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        // An entry whose type cannot be read gets false from is_directory, so its name is kept.
        if (!it->is_directory(typeError))
            names.push_back(it->path().filename().string());
    }
    return names;
}

bool IsPlainFileName(const std::string& fileName) {
    if (fileName.empty() || fileName == "." || fileName == "..")
        return false;
    // Read as CP932 text: the trail byte of a double-byte character may be 0x5C ("表" is 0x95
    // 0x5C) and is part of that character, not a folder separator.
    for (size_t i = 0; i < fileName.size(); ++i) {
        const auto b = static_cast<unsigned char>(fileName[i]);
        // A lead byte followed by a valid trail byte (0x40-0x7E or 0x80-0xFC) is one character,
        // and both bytes are skipped, so a 0x5C trail passes.
        if (isLeadByte(b) && i + 1 < fileName.size()) {
            const auto trail = static_cast<unsigned char>(fileName[i + 1]);
            if ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC)) {
                ++i;
                continue;
            }
        }
        // Reached for single bytes and for a lead byte without a valid trail, so a name ending in
        // a lone 0x95 is refused.
        if (b == '/' || b == '\\' || b < 0x20 || isLeadByte(b))
            return false;
    }
    return true;
}

std::string EncodeFileNameForUrl(const std::string& fileName) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Each other byte becomes two uppercase hex digits: a blank gives "%20", the byte 0x95 gives
    // "%95".
    for (const char c : fileName) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
            b == '-' || b == '.' || b == '_' || b == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

DownloadList FillList(const std::vector<Offer>& offers,
                      const std::vector<std::string>& savedNames) {
    // savedHzTails holds what follows "hz" in each saved name, so an offer "hbX" is skipped when
    // "hzX" is saved.
    const std::unordered_set<std::string> saved(savedNames.begin(), savedNames.end());
    std::unordered_set<std::string> savedHzTails;
    for (const auto& name : savedNames)
        if (name.rfind("hz", 0) == 0)
            savedHzTails.insert(name.substr(2));
    DownloadList list;
    std::unordered_set<std::string> listed;
    for (const auto& offer : offers) {
        // An unsafe name is skipped first, and `listed` keeps only the first offer of a name that
        // appears twice.
        if (!IsPlainFileName(offer.fileName) || listed.count(offer.fileName) ||
            saved.count(offer.fileName))
            continue;
        if (offer.fileName.rfind("hb", 0) == 0 && savedHzTails.count(offer.fileName.substr(2)))
            continue;
        listed.insert(offer.fileName);
        // "円" is appended to the price here, and CheckedTotal strips it again before summing.
        list.rows.push_back(
            {offer.fileName, offer.kindText, offer.price + ZV_SJ("円"), offer.baseUrl, false});
    }
    list.instruction =
        list.rows.empty()
            ? ZV_SJ("現在ダウンロードできるファイルはありません")
            : ZV_SJ("ダウンロードしたいファイルにチェックをしてOKボタンを押してください");
    return list;
}

std::string OddsKindText() {
    return ZV_SJ("予想オッズ");
}

NewestDay ChooseNewestDay(const std::vector<Offer>& offers, const std::vector<DownloadRow>& rows) {
    NewestDay newest;
    for (const auto& offer : offers) {
        // Day digits are compared as strings; an empty result never replaces a day already found.
        const std::string day = ArchiveDayDigits(offer.fileName);
        if (day > newest.dayDigits)
            newest.dayDigits = day;
    }
    if (newest.dayDigits.empty())
        return newest;
    const std::string odds = OddsKindText();
    // A service may offer many thousands of files: each is looked up once, not against every row.
    std::unordered_set<std::string_view> listedNames;
    for (const DownloadRow& row : rows)
        listedNames.insert(row.fileName);
    // Two passes, race cards (wantOdds false) and then odds, each adding at most one row index.
    for (const bool wantOdds : {false, true}) {
        const auto ofKind = [&](const std::string& kindText) {
            return (kindText == odds) == wantOdds;
        };
        const auto listed = [&](const std::string& fileName) {
            return listedNames.contains(fileName);
        };
        // An offer of the day and kind that FillList left out is in the save folder.
        const bool saved = std::any_of(offers.begin(), offers.end(), [&](const Offer& o) {
            return ofKind(o.kindText) && ArchiveDayDigits(o.fileName) == newest.dayDigits &&
                   IsPlainFileName(o.fileName) && !listed(o.fileName);
        });
        if (saved)
            continue;
        // The topmost row of that kind and day is taken, and the search stops there.
        for (size_t i = 0; i < rows.size(); ++i) {
            if (ofKind(rows[i].kindText) &&
                ArchiveDayDigits(rows[i].fileName) == newest.dayDigits) {
                newest.rows.push_back(i);
                break;
            }
        }
    }
    // Puts the two indices in list order, whichever pass found each.
    std::sort(newest.rows.begin(), newest.rows.end());
    return newest;
}

bool CanBuy(const std::vector<DownloadRow>& rows, const std::string& saveFolder) {
    return !saveFolder.empty() &&
           std::any_of(rows.begin(), rows.end(), [](const DownloadRow& r) { return r.checked; });
}

long long CheckedTotal(const std::vector<DownloadRow>& rows) {
    long long total = 0;
    for (const auto& row : rows)
        if (row.checked) {
            std::string_view price = row.priceText;
            const std::string& yen = ZV_SJ("円");
            // Only a trailing "円" is removed, so "500円" adds 500; a price that does not read as an
            // integer adds 0.
            if (price.size() >= yen.size() && price.substr(price.size() - yen.size()) == yen)
                price.remove_suffix(yen.size());
            total += ToIntOrZero(price);
        }
    return total;
}

std::string TotalQuestion(long long total) {
    return ZV_SJ("チェックされたファイルの合計金額は") + std::to_string(total) +
           ZV_SJ("円(税込)になります。") + "\r\n\r\n" + ZV_SJ("ダウンロードしてもよろしいですか？");
}

} // namespace zv
