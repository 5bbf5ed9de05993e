// The service configuration file and the login answer come from the network: whatever their
// bytes, the readers give offers whose address libcurl reads with a host, or a number or
// address Error, page texts with CR LF line ends, and a
// stored password deciphers or reports that it is too short, the window's settings file read
// by zv-cli download gives a login, and the newest day's choice stays within the list. Nothing
// crashes.

#include "download/DownloadList.h"
#include "download/HttpTransport.h"
#include "download/PasswordCipher.h"
#include "download/ServiceAddress.h"
#include "download/SignIn.h"
#include "download/StoredLogin.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

bool IsDecimal(const std::string& s) {
    const size_t start = !s.empty() && s[0] == '-' ? 1 : 0;
    return s.size() > start && s.find_first_not_of("0123456789", start) == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto config = zv::ServiceConfig::Parse(bytes);
    for (const char* provider : {"BIGLOBE", "@nifty"})
        for (int member : {0, 1}) {
            const auto offers = zv::ReadOffers(config, provider, member);
            if (!offers) {
                check(offers.error().code == zv::ErrorCode::InvalidNumber ||
                      offers.error().code == zv::ErrorCode::InvalidData);
                continue;
            }
            for (const auto& offer : *offers) {
                check(IsDecimal(offer.price));
                check(offer.baseUrl.rfind("https://", 0) == 0);
                check(!zv::CurlHost(offer.baseUrl).empty());
                check(offer.fileName.find_first_of("\r\n") == std::string::npos);
            }
            const auto rows = zv::FillList(*offers, {}).rows;
            const auto newest = zv::ChooseNewestDay(*offers, rows);
            check(newest.rows.size() <= 2);
            for (const size_t row : newest.rows)
                check(row < rows.size());
        }

    const std::string page = zv::JoinLinesCrLf(bytes);
    check(page.empty() == bytes.empty());
    for (size_t i = 0; i < page.size(); ++i) {
        if (page[i] == '\r')
            check(i + 1 < page.size() && page[i + 1] == '\n');
        if (page[i] == '\n')
            check(i > 0 && page[i - 1] == '\r');
    }
    zv::JudgeLoginAnswer("BIGLOBE", page);

    const zv::StoredLogin login = zv::ReadStoredLogin(bytes);
    check(login.provider.empty() || login.provider == "BIGLOBE" || login.provider == "@nifty");
    const auto stored = zv::DecipherPassword(login.enciphered);
    if (!stored)
        check(stored.error().message == "Rijndael: Input not valid - too short");
    // An escape never takes more bytes than it stands for.
    check(zv::IniValueText(bytes).size() <= bytes.size());

    const auto password = zv::DecipherPassword(bytes);
    if (!password)
        check(password.error().message == "Rijndael: Input not valid - too short");
    return 0;
}
