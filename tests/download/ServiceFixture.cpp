#include "ServiceFixture.h"

#include <chrono>
#include <filesystem>
#include <random>

namespace zv::test {
namespace {

namespace fs = std::filesystem;

fake::TestCertificates FilesIn(const fs::path& dir) {
    return {(dir / "ca.pem").string(), (dir / "server.pem").string(),
            (dir / "server.key").string()};
}

bool Fresh(const fs::path& dir) {
    std::error_code ec;
    const auto made = fs::last_write_time(dir / "server.key", ec);
    return !ec && fs::exists(dir / "ca.pem", ec) && fs::exists(dir / "server.pem", ec) &&
           fs::file_time_type::clock::now() - made < std::chrono::hours(24);
}

} // namespace

// Made by openssl on the first test program of a run and shared through the build tree, so the
// many small test programs do not each pay for it. A new set is made aside and moved into place
// in one step: programs running in parallel see a whole set or none.
const fake::TestCertificates& SharedCertificates() {
    static const fake::TestCertificates made = [] {
        const fs::path shared = ZV_TEST_CERTIFICATES_DIR;
        if (Fresh(shared))
            return FilesIn(shared);
        std::error_code ec;
        fs::create_directories(shared.parent_path(), ec);
        const std::string unique = std::to_string(std::random_device{}());
        const fs::path aside = shared.parent_path() / ("certificates-" + unique);
        fake::MakeTestCertificates(aside.string());
        if (fs::exists(shared, ec) && !Fresh(shared)) {
            const fs::path stale = shared.parent_path() / ("stale-" + unique);
            fs::rename(shared, stale, ec);
            fs::remove_all(stale, ec);
        }
        fs::rename(aside, shared, ec);
        if (ec) { // another program moved its set in first
            fs::remove_all(aside, ec);
        }
        return FilesIn(shared);
    }();
    return made;
}

ServiceTest::ServiceTest() {
    const auto& certs = SharedCertificates();
    service = std::make_unique<fake::FakeService>(certs.certFile, certs.keyFile);
    signInCallbacks.sleep = [this](int ms) { sleeps.push_back(ms); };
}

ServiceConnection ServiceTest::Connection() const {
    ServiceConnection c;
    c.programFolder = home.str();
    c.configHost = service->secureHost(); // the configuration file over HTTPS, as by default
    c.http.caFile = SharedCertificates().caFile;
    c.http.connectTimeoutSeconds = 5;
    c.http.stallTimeoutSeconds = 5;
    return c;
}

std::vector<fake::SeenRequest> ServiceTest::Seen(const std::string& path) const {
    std::vector<fake::SeenRequest> out;
    for (auto& r : service->requests())
        if (r.target == path)
            out.push_back(r);
    return out;
}

} // namespace zv::test
