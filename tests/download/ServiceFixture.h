#pragma once
// A fake data service on 127.0.0.1 with HTTPS under a test CA made by openssl once per test
// program, and a program folder for the client.

#include "FakeService.h"
#include "download/SignIn.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <memory>

namespace zv::test {

// The CA, certificate and key, made on first use and kept for the whole test program.
const fake::TestCertificates& SharedCertificates();

class ServiceTest : public ::testing::Test {
protected:
    ServiceTest();

    // Client settings that trust the test CA and reach the fake service.
    ServiceConnection Connection() const;
    std::string SecureUrl(const std::string& path) const {
        return "https://" + service->secureHost() + path;
    }
    std::string PlainUrl(const std::string& path) const {
        return "http://" + service->configHost() + path;
    }
    // Requests the fake service saw for this path (without query).
    std::vector<fake::SeenRequest> Seen(const std::string& path) const;

    TempDir home;
    std::unique_ptr<fake::FakeService> service;
    std::vector<int> sleeps; // every wait the code under test asked for, in ms
    SignInCallbacks signInCallbacks;
};

} // namespace zv::test
