// fake-service: the stand-in data service for demos and manual checks.
//
//   fake-service [--http-port N] [--https-port N] [--cert FILE --key FILE | --make-cert DIR]
//                [--files DIR] [--price P] [--account PROVIDER:USER:PASSWORD:member|guest]...
//                [--proxy-port N [--proxy-user U --proxy-password P]]
//
// Point the program at it with the option file's ServiceHost (127.0.0.1:<https port>) and trust
// the CA of --make-cert with CaFile. Runs until interrupted; a port already taken is an error.

#include "FakeService.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace {

// Runs the fake data service from the command line until SIGINT or SIGTERM arrives. Options are
// read as option-value pairs. When --make-cert is given, certificates are made first and the
// service uses them. The service then gets the accounts, one product listing every regular file of
// --files at the --price value, and an optional proxy. The signal handlers only set this flag, and
// the main thread sleeps in pause() until it is set.
volatile std::sig_atomic_t stopRequested = 0;

int Usage() {
    std::cerr << "usage: fake-service [--http-port N] [--https-port N] [--cert FILE --key FILE | "
                 "--make-cert DIR] [--files DIR] [--price P] "
                 "[--account PROVIDER:USER:PASSWORD:member|guest]... "
                 "[--proxy-port N [--proxy-user U --proxy-password P]]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int httpPort = 18080, httpsPort = 18443, proxyPort = -1;
    std::string cert, key, makeCert, filesDir, price = "300,200", proxyUser, proxyPassword;
    std::vector<std::string> accounts;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Every option takes a value, so an option with nothing after it (such as a trailing
        // "--files") prints usage and returns 2.
        if (i + 1 >= argc)
            return Usage();
        const std::string v = argv[++i];
        if (a == "--http-port")
            httpPort = std::stoi(v);
        else if (a == "--https-port")
            httpsPort = std::stoi(v);
        else if (a == "--cert")
            cert = v;
        else if (a == "--key")
            key = v;
        else if (a == "--make-cert")
            makeCert = v;
        else if (a == "--files")
            filesDir = v;
        else if (a == "--price")
            price = v;
        else if (a == "--account")
            accounts.push_back(v);
        else if (a == "--proxy-port")
            proxyPort = std::stoi(v);
        else if (a == "--proxy-user")
            proxyUser = v;
        else if (a == "--proxy-password")
            proxyPassword = v;
        else
            return Usage();
    }
    try {
        if (!makeCert.empty()) {
            const auto made = zv::fake::MakeTestCertificates(makeCert);
            cert = made.certFile;
            key = made.keyFile;
            std::cout << "CA certificate: " << made.caFile << "\n";
        }
        // Without a certificate the HTTPS port is passed as 0.
        zv::fake::FakeService service(cert, key, httpPort, cert.empty() ? 0 : httpsPort);
        for (const auto& spec : accounts) {
            std::stringstream ss(spec);
            std::string provider, user, password, kind;
            // The first three fields stop at a colon and the kind takes the rest of the line. For
            // example, "BIGLOBE:u1:pw:member" gives provider BIGLOBE, user u1, password pw and a
            // member; any kind other than "member" makes a guest, so a password cannot contain
            // ':'.
            std::getline(ss, provider, ':');
            std::getline(ss, user, ':');
            std::getline(ss, password, ':');
            std::getline(ss, kind);
            service.addAccount(provider, user, password, kind == "member");
        }
        zv::fake::Product product{"SYUTSUBA+KYOUSOUBA_ALL", price, {}};
        if (!filesDir.empty())
            for (const auto& entry : std::filesystem::directory_iterator(filesDir)) {
                if (!entry.is_regular_file())
                    continue;
                std::ifstream in(entry.path(), std::ios::binary);
                std::stringstream bytes;
                bytes << in.rdbuf();
                const std::string name = entry.path().filename().string();
                service.addFile(name, bytes.str());
                product.files.push_back(name);
            }
        // Set after all files are added, so the default configuration lists every one of them.
        service.setProducts({product});
        std::unique_ptr<zv::fake::FakeProxy> proxy;
        if (proxyPort >= 0)
            proxy = std::make_unique<zv::fake::FakeProxy>(proxyPort, proxyUser, proxyPassword);
        std::cout << "configuration host: " << service.secureHost()
                  << " (plain HTTP: " << service.configHost() << " with ServiceConfigHttps=0)\n"
                  << "login and data host: " << service.secureHost() << "\n";
        if (proxy)
            std::cout << "proxy: 127.0.0.1:" << proxy->port() << "\n";
        std::cout.flush();
        // The lambdas capture nothing, so they convert to plain handler functions; they only touch
        // the sig_atomic_t flag.
        std::signal(SIGINT, [](int) { stopRequested = 1; });
        std::signal(SIGTERM, [](int) { stopRequested = 1; });
        // pause() returns after any handled signal, and the loop checks the flag again before
        // sleeping.
        while (!stopRequested)
            ::pause();
    } catch (const std::exception& e) {
        // Failures to make certificates, open a port or read the --files folder end here with exit
        // status 1.
        std::cerr << "fake-service: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
