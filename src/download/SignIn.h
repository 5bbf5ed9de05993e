#pragma once
// The login to the data service: fetch its configuration file, check the credentials through the
// provider's login page, and read the offered files with their prices for this user.

#include "dataset/Result.h"
#include "download/HttpTransport.h"
#include "download/OptionFiles.h"
#include "download/ServiceConfig.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zv {

inline constexpr const char* kServiceConfigFileName = "settei.txt";

// Where the service is and how to reach it. There is no built-in service: without a
// configuration host nothing is asked of any server.
struct ServiceConnection {
    std::string programFolder; // "settei.txt" is fetched into it
    std::string configHost;    // host[:port] serving "/keibaguest/settei/settei.txt"
    // The configuration file over HTTPS; plain HTTP only for a service that offers nothing else.
    bool configHttps = true;
    // Hosts or domains, besides the configuration host's own domain, that may receive the
    // credentials as login or data host.
    std::vector<std::string> trustedHosts;
    HttpOptions http;
    // The user's option file, named when the configuration host is missing; empty: none.
    std::string optionFile;
};

// Settings of the option file (OptionFiles.h), section "Option":
// "ServiceHost" names the configuration host, "ServiceConfigHttps=0" fetches the configuration
// file over plain HTTP, "TrustedHosts" (separated by commas or blanks) extends the hosts trusted
// with the credentials, "CaFile" names certificate authorities to trust instead of the system
// store. Keys that are absent or empty leave the connection as it is.
void ApplyServiceOptions(const OptionValues& options, ServiceConnection& connection);
void ApplyServiceOptions(const std::string& optionFileText, ServiceConnection& connection);

// The entries of a "TrustedHosts" value (commas, semicolons or blanks between), in lower case.
std::vector<std::string> SplitHostList(const std::string& text);

// The host of an address without scheme ("host:port/path"), in lower case, without port;
// empty when the address carries user information ("@"), blanks, control bytes or "\\", which
// would let it name another host than it shows.
std::string HostOfAddress(const std::string& address);

// The domain trusted by default for a configuration host: its last two labels, three when the
// second-to-last is a registry's own level under a country ("example.co.jp"), the whole host
// for an IP address.
std::string DefaultTrustedDomain(const std::string& configHost);

// The connection's HTTP options with its allow-list: no request, redirect included, reaches a
// host IsTrustedHost refuses.
HttpOptions ServiceHttp(const ServiceConnection& connection);

// Whether host (as HostOfAddress gives it) lies on the allow-list: the configuration host's
// default domain and every entry of trustedHosts, each matching itself and its subdomains.
bool IsTrustedHost(const std::string& host, const ServiceConnection& connection);

// One offered data file (the service's "FILE=" line with what its section says about it).
struct Offer {
    std::string fileName; // the whole rest of the "FILE=" line
    std::string kindText; // display text of the product section
    std::string price;    // yen including tax, decimal text without unit
    // "https://" + data host + path, put together from the parsed parts (ServiceAddress); the
    // file is at baseUrl + the file name encoded for an address.
    std::string baseUrl;
    bool operator==(const Offer&) const = default;
};

struct Login {
    std::string provider; // "BIGLOBE" or "@nifty"
    std::string userId;
    std::string password; // clear text, in memory only
    int memberFlag = 0;   // 0 guest, 1 member
    std::string memberLabel;
    std::vector<Offer> offers;
    // Offers left out, each with why (CP932): the user is told, and nothing of them is sold.
    std::vector<std::string> notices;
};

// The caller's hands while the login runs: how to wait between tries, where progress goes.
struct SignInCallbacks {
    std::function<void(int milliseconds)> sleep; // a real sleep when empty
    const TransferProgress* progress = nullptr;
};

enum class LoginAnswer { Member, Guest, Failed };

// Plain substring rules on the login page text: the frame text means member for both providers;
// then "200" means guest for "@nifty", "403" a guest for any other provider.
LoginAnswer JudgeLoginAnswer(const std::string& provider, const std::string& answer);

// Why a password as typed (UTF-8) cannot be sent (CP932, for the user), or nullopt when it can:
// it goes to the service in CP932, and a character CP932 cannot hold would go as "?", a
// different password.
std::optional<std::string> PasswordProblem(const std::string& utf8Password);

// User ID + "はBIGLOBEメンバーとして認証されています" and its guest/@nifty forms (CP932).
std::string MemberLabel(const std::string& userId, const std::string& provider, bool member);

// P yen before tax times 1.05 in extended precision, rounded to nearest with ties to even.
long long PriceWithTax(long long priceBeforeTax);

// The highest price before tax taken: its price with tax still reads back as an integer in the
// list's price column and the total.
inline constexpr long long kMaxPriceBeforeTax = 2045222521; // x 1.05 = 2147483647

// The offers of the product sections in their fixed order, for this provider and member flag.
// A "PRICE" field that is not an integer is the error, and so is a data host and path of a
// section with files that do not make an address (a path that would continue the host). A price
// that is negative or beyond kMaxPriceBeforeTax leaves the section's files out, with a notice in
// `notices` when given.
Result<std::vector<Offer>> ReadOffers(const ServiceConfig& config, const std::string& provider,
                                      int memberFlag, std::vector<std::string>* notices = nullptr);

// The whole login. The error's message is what the user is shown: the configuration file not
// obtained in three attempts or not a configuration file, the login page not obtained (with the
// cause: certificate, server not reachable, the server's error, too large, too slow), the login
// refused, a price that is not a number, or the local configuration file that cannot be created.
Result<Login> SignIn(const ServiceConnection& connection, const std::string& provider,
                     const std::string& userId, const std::string& password,
                     const SignInCallbacks& callbacks);

} // namespace zv
