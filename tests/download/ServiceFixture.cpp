#include "ServiceFixture.h"

namespace zv::test {

const fake::TestCertificates& SharedCertificates() {
    static TempDir folder;
    static const fake::TestCertificates made = fake::MakeTestCertificates(folder.str());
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
    c.configHost = service->configHost();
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
