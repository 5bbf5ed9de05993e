/*
 * Signs in to the data service and reads its product offers. SignIn builds the configuration
 * file's address from the option host and fetches it up to three times, using HTTP options whose
 * host filter is IsTrustedHost. The file is then read with LoadServiceConfig. Before the password
 * goes anywhere, the login host, each data host and every product section's data address for both
 * standings are checked against the allow-list: the configuration host's default domain plus
 * TrustedHosts. Only then is the login page requested and the answer judged by substring marks.
 * ReadOffers then turns each section's PRICE and "FILE=" lines into Offers priced with tax.
 */
#include "download/SignIn.h"

#include "dataset/Cp932.h"
#include "dataset/TextHelpers.h"
#include "download/ServiceAddress.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

namespace zv {
namespace {

struct ProductSection {
    const char* name;
    const char* kindUtf8;
};

// The order of this table is the order of the offers. kindUtf8 is converted to CP932 each time
// ReadOffers reads a section.
constexpr ProductSection kProductSections[] = {
    {"SYUTSUBA+KYOUSOUBA_ALL", "出馬表+競走馬"},
    {"SUNDBL_SYUTSUBA+KYOUSOUBA", "出馬表+競走馬(日曜重賞付)"},
    {"OZZ", "予想オッズ"},
};

bool IsBiglobe(const std::string& provider) {
    return provider == kProviderBiglobe;
}

// A callback, when given, replaces the real wait, so a caller can run the retries without delay.
void Wait(const SignInCallbacks& callbacks, int milliseconds) {
    if (callbacks.sleep)
        callbacks.sleep(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::string ConfigNotObtainedMessage() {
    return ZV_SJ("FenrowOnLineの設定ファイルが取得できませんでした。") + "\r\n\r\n" +
           ZV_SJ("もう一度認証をやり直してください。");
}

// An optional sign and at least one digit, nothing else.
bool IsDecimalText(std::string_view text) {
    // "-" alone and "" give false; "+12" and "007" give true. This tells an overflowing number
    // apart from text that is not a number at all.
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string RefusedPriceNotice(const std::string& kindText, const std::string& priceText,
                               size_t files) {
    return ZV_SJ("「") + kindText + ZV_SJ("」の価格") + "(" + priceText + ")" +
           ZV_SJ("は扱えない金額のため、その") + std::to_string(files) +
           ZV_SJ("件のファイルは一覧に載せていません。");
}

// The credentials stay home: which host was refused and how the user allows it.
std::string UntrustedHostMessage(const std::string& role, const std::string& host) {
    return ZV_SJ("認証できませんでした。") + "\r\n\r\n" + ZV_SJ("設定ファイルが示す") + role +
           ZV_SJ("のホスト「") + (host.empty() ? ZV_SJ("(読めないアドレス)") : host) +
           ZV_SJ("」は信頼するホストではないため、ユーザーIDとパスワードを送っていません。") +
           "\r\n" +
           ZV_SJ("このホストを信頼する場合は、オプションファイルの[Option]セクションの"
                 "TrustedHostsにこのホスト名を加えてください。");
}

// An address that does not read as host, port and path: nothing was sent anywhere.
std::string UnreadableAddressMessage(const std::string& role, const std::string& text) {
    return ZV_SJ("認証できませんでした。") + "\r\n\r\n" + ZV_SJ("設定ファイルが示す") + role +
           ZV_SJ("のアドレス「") + ShownAddress(text) +
           ZV_SJ("」は正しいアドレスではないため、ユーザーIDとパスワードを送っていません。");
}

// The data address of a product section for this provider and standing: the data host of the
// standing, the section's path field appended as a path. The error names the section.
Result<std::string> OfferBaseUrl(const ServiceConfig& config, const ProductSection& section,
                                 bool biglobe, int memberFlag) {
    // memberFlag 1 selects SITE_DATA_MEMBER, and any other value selects the guest section. The
    // path is the field of PATHB/PATHN that CommaField picks by memberFlag, trimmed.
    const std::string host = config.Value(memberFlag == 1 ? "SITE_DATA_MEMBER" : "SITE_DATA_GUEST",
                                          biglobe ? "URLB" : "URLN");
    const std::string path =
        Trim(CommaField(",", config.Value(section.name, biglobe ? "PATHB" : "PATHN"), memberFlag));
    std::optional<ServiceAddress> address = ParseServiceAddress("https", host);
    // The parts are joined by AppendPath rather than as text: host "data.example" with path "abc"
    // is refused, where gluing would give the host "data.exampleabc".
    if (address)
        address = AppendPath(*address, path);
    if (!address)
        return Error{ErrorCode::InvalidData,
                     UnreadableAddressMessage(ZV_SJ("データの取得先") + "(" + section.name + ")",
                                              host + path)};
    return AddressUrl(*address);
}

bool HasFiles(const ServiceConfig& config, const char* section) {
    // "FILE=" is matched byte for byte at the line start, unlike Value's case-blind keys: a
    // "file=" line is not counted. ReadOffers matches the same way.
    for (const auto& line : config.Lines(section))
        if (line.rfind("FILE=", 0) == 0)
            return true;
    return false;
}

// The configuration file's own error for the user: the described text, then the cause.
std::string ConfigNotObtained(const std::string& cause) {
    return cause.empty() ? ConfigNotObtainedMessage()
                         : ConfigNotObtainedMessage() + "\r\n\r\n" + cause;
}

} // namespace

void ApplyServiceOptions(const std::string& optionFileText, ServiceConnection& connection) {
    ApplyServiceOptions(OptionValues::Parse(optionFileText), connection);
}

void ApplyServiceOptions(const OptionValues& options, ServiceConnection& connection) {
    // Each key overwrites only when it is non-empty.
    const std::string host = options.Value("ServiceHost");
    if (!host.empty())
        connection.configHost = host;
    const std::string https = options.Value("ServiceConfigHttps");
    // Any value other than "0" turns HTTPS on, including "no".
    if (!https.empty())
        connection.configHttps = https != "0";
    // Entries are appended, not replaced, so a second call adds them again.
    for (const auto& entry : SplitHostList(options.Value("TrustedHosts")))
        connection.trustedHosts.push_back(entry);
    const std::string caFile = options.Value("CaFile");
    if (!caFile.empty())
        connection.http.caFile = caFile;
}

std::vector<std::string> SplitHostList(const std::string& text) {
    std::vector<std::string> out;
    std::string current;
    // The appended "," flushes the last entry. "A.example, b.example;;c" gives "a.example",
    // "b.example", "c"; runs of separators yield no empty entries.
    for (const char c : text + ",") {
        if (c == ',' || c == ' ' || c == '\t' || c == ';') {
            if (!current.empty())
                out.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        }
    }
    return out;
}

std::string HostOfAddress(const std::string& address) {
    // The text is cut at the first "/", "?" or "#". "Example.JP.:8080/x" gives hostPort
    // "Example.JP.:8080" and finally "example.jp".
    const std::string hostPort = address.substr(0, address.find_first_of("/?#"));
    if (hostPort.empty() || std::any_of(hostPort.begin(), hostPort.end(), [](char c) {
            return c == '@' || c == '\\' || static_cast<unsigned char>(c) <= 0x20 ||
                   static_cast<unsigned char>(c) >= 0x7F;
        }))
        return {};
    std::string host;
    // An IPv6 host keeps its brackets and loses what follows "]": "[::1]:80" gives "[::1]".
    if (hostPort.front() == '[') {
        const size_t close = hostPort.find(']');
        if (close == std::string::npos)
            return {};
        host = hostPort.substr(0, close + 1);
    } else {
        host = hostPort.substr(0, hostPort.find(':'));
    }
    for (auto& c : host)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    // Trailing dots are dropped so that "example.jp." and "example.jp" compare equal.
    while (!host.empty() && host.back() == '.')
        host.pop_back();
    return host;
}

std::string DefaultTrustedDomain(const std::string& configHost) {
    const std::string host = HostOfAddress(configHost);
    // Dotted digits or a bracketed host count as an IP address and are trusted only as a whole. An
    // empty host is returned empty and matches nothing.
    const bool ip = host.empty() || host.front() == '[' ||
                    std::all_of(host.begin(), host.end(),
                                [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
    if (ip)
        return host;
    std::vector<std::string> labels;
    size_t start = 0;
    for (;;) {
        const size_t dot = host.find('.', start);
        labels.push_back(host.substr(start, dot - start));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    // "co.jp", "ne.jp", "co.uk": under a two-letter country a short second level is the
    // registry's, and the domain is one label longer.
    static const char* const kRegistryLevels[] = {"co", "ne", "or",  "ac",  "go",  "ad",  "ed",
                                                  "gr", "lg", "com", "net", "org", "gov", "edu"};
    size_t keep = 2;
    if (labels.size() >= 3 && labels.back().size() == 2 &&
        std::any_of(std::begin(kRegistryLevels), std::end(kRegistryLevels),
                    [&](const char* level) { return labels[labels.size() - 2] == level; }))
        keep = 3;
    // A host with no more labels than are kept, such as "co.jp" or "example.jp", is returned
    // whole.
    if (labels.size() <= keep)
        return host;
    std::string domain;
    for (size_t i = labels.size() - keep; i < labels.size(); ++i)
        domain += (domain.empty() ? "" : ".") + labels[i];
    return domain;
}

HttpOptions ServiceHttp(const ServiceConnection& connection) {
    HttpOptions http = connection.http;
    // Only configHost and trustedHosts are copied into the lambda by value, so the callback does
    // not refer to connection after this returns.
    ServiceConnection allowList;
    allowList.configHost = connection.configHost;
    allowList.trustedHosts = connection.trustedHosts;
    http.hostAllowed = [allowList](const std::string& host) {
        return IsTrustedHost(host, allowList);
    };
    return http;
}

bool IsTrustedHost(const std::string& host, const ServiceConnection& connection) {
    if (host.empty())
        return false;
    auto matches = [&](const std::string& entry) {
        if (entry.empty())
            return false;
        if (host == entry)
            return true;
        const bool ipEntry = entry.front() == '[' ||
                             std::all_of(entry.begin(), entry.end(),
                                         [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
        // A name entry matches its subdomains only at a dot boundary. Entry "example.jp" admits
        // "dl.example.jp" but not "badexample.jp" or "example.jp.other".
        return !ipEntry && host.size() > entry.size() &&
               host.compare(host.size() - entry.size(), entry.size(), entry) == 0 &&
               host[host.size() - entry.size() - 1] == '.';
    };
    if (matches(DefaultTrustedDomain(connection.configHost)))
        return true;
    // Each entry goes through HostOfAddress, so "Data.Example.jp:443/" acts as "data.example.jp".
    // An entry with "@" becomes empty and matches nothing.
    return std::any_of(connection.trustedHosts.begin(), connection.trustedHosts.end(),
                       [&](const std::string& entry) { return matches(HostOfAddress(entry)); });
}

LoginAnswer JudgeLoginAnswer(const std::string& provider, const std::string& answer) {
    // The frame text is tested first, so a member page that happens to contain "403" or "200" is
    // still judged member. The guest marks are plain substrings anywhere in the page.
    if (answer.find(ZV_SJ("このページにはフレームが使用されていますが")) != std::string::npos)
        return LoginAnswer::Member;
    const char* guestMark = provider == kProviderNifty ? "200" : "403";
    return answer.find(guestMark) != std::string::npos ? LoginAnswer::Guest : LoginAnswer::Failed;
}

std::optional<std::string> PasswordProblem(const std::string& utf8Password) {
    // A password passes only if converting it to CP932 and back gives the same text; any character
    // lost on the way fails it.
    if (fromCp932(toCp932(utf8Password)) == utf8Password)
        return std::nullopt;
    return ZV_SJ("パスワードにShift_JIS(CP932)で表せない文字が含まれています。そのままでは"
                 "別のパスワードが送られるため、認証していません。") +
           "\r\n" + ZV_SJ("パスワードを入力し直してください。");
}

std::string MemberLabel(const std::string& userId, const std::string& provider, bool member) {
    if (IsBiglobe(provider))
        return userId + (member ? ZV_SJ("はBIGLOBEメンバーとして認証されています")
                                : ZV_SJ("はBIGLOBEゲストとして認証されています"));
    return userId + (member ? ZV_SJ("は@niftyメンバーとして認証されています")
                            : ZV_SJ("は@niftyゲストとして認証されています"));
}

long long PriceWithTax(long long priceBeforeTax) {
    // long double is the x87 80-bit format here, as the price was always computed; the
    // default rounding mode rounds ties to even.
    const long double withTax = static_cast<long double>(priceBeforeTax) * 1.05L;
    // llrint uses the current rounding mode: 1000 gives 1050.
    return std::llrint(withTax);
}

Result<std::vector<Offer>> ReadOffers(const ServiceConfig& config, const std::string& provider,
                                      int memberFlag, std::vector<std::string>* notices) {
    const bool biglobe = IsBiglobe(provider);
    std::vector<Offer> offers;
    for (const auto& section : kProductSections) {
        if (!config.HasSection(section.name))
            continue;
        const std::string priceText =
            Trim(CommaField(",", config.Value(section.name, "PRICE"), memberFlag));
        const std::string kindText = toCp932(section.kindUtf8);
        int price = 0;
        // Digits that TryToInt cannot hold are an overflow and lead to a notice. "99999999999"
        // becomes -1 and leaves the section out, while "abc" fails the whole read.
        if (!TryToInt(priceText, price)) {
            if (!IsDecimalText(priceText))
                return Error{ErrorCode::InvalidNumber, InvalidIntegerMessage(priceText)};
            price = -1; // digits beyond any integer: refused below like a negative price
        }
        std::vector<std::string> files;
        for (const auto& line : config.Lines(section.name))
            if (line.rfind("FILE=", 0) == 0)
                files.push_back(line.substr(5));
        // The price is checked before the address is built, so a refused section's address cannot
        // fail the read. A notice is written only when files would have been offered.
        if (price < 0 || price > kMaxPriceBeforeTax) {
            if (notices && !files.empty())
                notices->push_back(RefusedPriceNotice(kindText, priceText, files.size()));
            continue;
        }
        if (files.empty())
            continue;
        // An address that cannot be built fails the whole read, not only this section.
        const Result<std::string> baseUrl = OfferBaseUrl(config, section, biglobe, memberFlag);
        if (!baseUrl)
            return baseUrl.error();
        // One price text is computed per section and shared by all its files.
        const std::string priceWithTax = std::to_string(PriceWithTax(price));
        for (auto& file : files)
            offers.push_back({std::move(file), kindText, priceWithTax, *baseUrl});
    }
    return offers;
}

Result<Login> SignIn(const ServiceConnection& connection, const std::string& provider,
                     const std::string& userId, const std::string& password,
                     const SignInCallbacks& callbacks) {
    const std::string configPath =
        (std::filesystem::path(connection.programFolder) / kServiceConfigFileName).string();
    // Without a host, no request is made at all.
    if (Trim(connection.configHost).empty())
        return Error{
            ErrorCode::MissingFile,
            ZV_SJ("データサービスのアドレスが設定されていません。") + "\r\n" +
                ZV_SJ("ツール > オプション...の「データサービス・履歴」で入力するか、"
                      "オプションファイル") +
                (connection.optionFile.empty() ? std::string()
                                               : " " + toCp932(connection.optionFile) + " ") +
                ZV_SJ("の[Option]セクションにServiceHost=ホスト名:ポートを書いてください。")};
    // The fixed path is joined as text, then parsed part by part, so "@", blanks or a port out of
    // range in the host text are refused.
    const std::optional<ServiceAddress> configAddress =
        ParseServiceAddress(connection.configHttps ? "https" : "http",
                            Trim(connection.configHost) + "/keibaguest/settei/settei.txt");
    // A "?" in the host text would carry the fixed path into the query: "host?x" gives query
    // "x/keibaguest/settei/settei.txt". Such an address is refused.
    if (!configAddress || !configAddress->query.empty())
        return Error{
            ErrorCode::MissingFile,
            ZV_SJ("データサービスのアドレス「") + ShownAddress(connection.configHost) +
                ZV_SJ("」が正しくありません。") + "\r\n" +
                ZV_SJ("ツール > オプション...の「データサービス・履歴」で直すか、オプションファイル") +
                (connection.optionFile.empty() ? std::string()
                                               : " " + toCp932(connection.optionFile) + " ") +
                ZV_SJ("の[Option]セクションにServiceHost=ホスト名:ポートを書いてください。")};
    const std::string configUrl = AddressUrl(*configAddress);
    // The configuration fetch and its redirects are held to the same allow-list as the login.
    const HttpOptions http = ServiceHttp(connection);
    bool fetched = false;
    TransferReport report;
    // There are up to three tries, one second apart.
    for (int attempt = 0; attempt < 3 && !fetched; ++attempt) {
        if (attempt > 0) {
            Wait(callbacks, 1000);
        }
        // No user ID or password goes with the configuration request.
        Result<bool> got = RequestFile(http, kProviderBiglobe, "", "", configUrl, configPath,
                                       callbacks.progress, FileKind::ConfigFile, &report);
        // An error Result ends the sign-in at once, while false only counts as a failed try.
        if (!got)
            return got.error();
        fetched = *got;
        // Cancelling, or a refused host, would end the same way again, so no further try is made.
        if (report.failure == TransferFailure::Cancelled ||
            report.failure == TransferFailure::UntrustedHost)
            break;
    }
    if (!fetched)
        return Error{ErrorCode::MissingFile, ConfigNotObtained(DescribeTransferFailure(report))};
    // The file just written is read back. An unreadable file, or one over the size limit, gives
    // the plain message without a cause.
    const std::optional<ServiceConfig> config = LoadServiceConfig(configPath);
    if (!config)
        return Error{ErrorCode::InvalidData, ConfigNotObtained({})};

    const std::string loginAddress =
        config->Value("SITE_AUTH", provider == kProviderNifty ? "URLN" : "URLB");
    // A file without a login address (an error page sent as the file, bytes of anything) is no
    // configuration: asking "https://" would only end in a misleading refusal of the password.
    if (Trim(loginAddress).empty()) {
        std::error_code ec;
        // The bad file is removed so that it is not left in the program folder. The error_code
        // overload does not throw, and a failed removal is ignored.
        std::filesystem::remove(configPath, ec);
        return Error{ErrorCode::InvalidData,
                     ConfigNotObtained(ZV_SJ("受け取った設定ファイルの内容が正しくありません"
                                             "(ログイン先の指定がありません)。"))};
    }
    // Every host that would receive the credentials must lie on the allow-list before the
    // first of them is asked: the configuration file may come over a network path that can
    // rewrite it. Each address is put together from its parts and the host checked is the one
    // libcurl reads in the result.
    const bool biglobe = provider != kProviderNifty;
    const std::optional<ServiceAddress> loginPage = ParseServiceAddress("https", loginAddress);
    if (!loginPage)
        return Error{ErrorCode::InvalidData,
                     UnreadableAddressMessage(ZV_SJ("ログイン先"), loginAddress)};
    const std::string loginUrl = AddressUrl(*loginPage);
    // The host checked is the one libcurl reads in the built URL, not the parsed part. CurlHost
    // gives an empty host for a refused URL or user information, and IsTrustedHost refuses an
    // empty host.
    if (!IsTrustedHost(CurlHost(loginUrl), connection))
        return Error{ErrorCode::InvalidData,
                     UntrustedHostMessage(ZV_SJ("ログイン先"), loginPage->host)};
    for (const char* section : {"SITE_DATA_GUEST", "SITE_DATA_MEMBER"}) {
        const std::string dataHost = config->Value(section, biglobe ? "URLB" : "URLN");
        // An empty data host is skipped here; a section with files then fails to build its address
        // in the next loop.
        if (dataHost.empty())
            continue;
        const std::optional<ServiceAddress> data = ParseServiceAddress("https", dataHost);
        if (!data)
            return Error{ErrorCode::InvalidData,
                         UnreadableAddressMessage(ZV_SJ("データの取得先"), dataHost)};
        if (!IsTrustedHost(CurlHost(AddressUrl(*data)), connection))
            return Error{ErrorCode::InvalidData,
                         UntrustedHostMessage(ZV_SJ("データの取得先"), data->host)};
    }
    // The standing is known only after the login: the addresses of both are checked.
    for (const auto& section : kProductSections) {
        if (!HasFiles(*config, section.name))
            continue;
        // The standing comes only from the login answer, so both flags' addresses are checked
        // before the password is sent.
        for (const int memberFlag : {0, 1}) {
            const Result<std::string> base = OfferBaseUrl(*config, section, biglobe, memberFlag);
            if (!base)
                return base.error();
            if (!IsTrustedHost(CurlHost(*base), connection))
                return Error{ErrorCode::InvalidData,
                             UntrustedHostMessage(ZV_SJ("データの取得先"), CurlHost(*base))};
        }
    }
    // The request goes through http, so its redirects stay on the allow-list.
    const std::string answer =
        RequestPage(http, provider, userId, password, loginUrl, callbacks.progress, &report);
    const LoginAnswer judged = JudgeLoginAnswer(provider, answer);
    if (judged == LoginAnswer::Failed) {
        // Only an answer of the login page itself speaks about the credentials: a page without
        // the marks, or the server's refusal of them.
        const bool refused = report.failure == TransferFailure::None ||
                             (report.failure == TransferFailure::ServerStatus &&
                              (report.status == 401 || report.status == 403));
        if (refused || report.failure == TransferFailure::Cancelled)
            return Error{ErrorCode::InvalidData,
                         ZV_SJ("認証できませんでした。ユーザーIDとパスワードをお確かめください。")};
        return Error{ErrorCode::InvalidData, ZV_SJ("認証できませんでした。") + "\r\n\r\n" +
                                                 DescribeTransferFailure(report)};
    }

    Login login;
    login.provider = provider;
    login.userId = userId;
    login.password = password;
    // A guest answer gives 0. The offers are read with this flag, so prices and addresses are
    // those of the standing found.
    login.memberFlag = judged == LoginAnswer::Member ? 1 : 0;
    login.memberLabel = MemberLabel(userId, provider, judged == LoginAnswer::Member);
    Result<std::vector<Offer>> offers =
        ReadOffers(*config, provider, login.memberFlag, &login.notices);
    if (!offers)
        return offers.error();
    login.offers = std::move(*offers);
    return login;
}

} // namespace zv
