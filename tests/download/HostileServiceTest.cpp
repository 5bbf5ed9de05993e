// The download against servers that misbehave: every fault ends in a message that names it, no
// file in the save folder and no purchase line.

#include "HostileServer.h"
#include "ServiceFixture.h"
#include "dataset/Cp932.h"
#include "download/DownloadRun.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace zv::test {
namespace {

namespace fs = std::filesystem;

// The fixture archive's name does three jobs: it is the file name a row buys, the start of every
// failure message, and the text the purchase log line must contain.
const std::string kArchiveName = "j050709.lzh";

// Reads the whole fixture archive into memory. The cases derive their wrong lengths from its size,
// such as size()/2, size()-1000 and size()+1000.
std::string Archive() {
    return readFileBytes(fs::path(ZV_FIXTURES_DIR) / "archive" / kArchiveName);
}

// Gives only the header's text. HttpHead receives it as one entry of its header list.
std::string Length(size_t n) {
    return "Content-Length: " + std::to_string(n);
}

// Sends chunks until the client hangs up.
void Endless(HostileConnection& c) {
    // Each send is 64 KiB. Four sends make 262144 bytes, exactly the 256 KB archive cap of
    // Limited(), and 65536 bytes is the whole 64 KB cap of the configuration file and login page,
    // so every cap is passed within a few sends.
    const std::string chunk(65536, 'x');
    // The loop ends only when send reports that the client hung up or that the server is stopping,
    // so the client's cap is what ends the body.
    while (c.send(chunk)) {
    }
}

// One byte every 200 ms: never a stall, never done in time.
void Drip(HostileConnection& c) {
    // Because of &&, there is no pause after a failed send, and a false from pause (the server
    // stopping) ends the loop too. Against a declared 1000 bytes, one byte per 200 ms is 5 bytes a
    // second, so the body would need 200 s. No single gap is longer than 200 ms, so only the
    // overall time limit can catch it.
    while (c.send("x") && c.pause(200)) {
    }
}

// Certificates of another CA than the one the client trusts, made once.
const fake::TestCertificates& ForeignCertificates() {
    // The temporary directory is a function-local static, so the certificate files it holds stay
    // on disk for every later test in the program.
    static TempDir dir;
    // The certificates are made on the first call only. Later calls return the same set.
    static const fake::TestCertificates made = fake::MakeTestCertificates(dir.str());
    return made;
}

// A certificate of the CA the client trusts for one DNS name, made once per name.
const fake::TestCertificates& CertificatesFor(const std::string& name) {
    // Keyed by DNS name. A repeated name returns the cached set without running openssl again, and
    // references into a std::map stay valid as more names are added.
    static std::map<std::string, fake::TestCertificates> made;
    // Each name's files live in their own temporary directory, and this vector keeps those
    // directories alive as long as the map refers to them.
    static std::vector<std::unique_ptr<TempDir>> dirs;
    if (const auto found = made.find(name); found != made.end())
        return found->second;
    dirs.push_back(std::make_unique<TempDir>());
    // The trusted CA file is reused, so the new certificate chains to the authority the client
    // already trusts.
    const fake::TestCertificates& trusted = SharedCertificates();
    // This is the CA file's directory plus "ca". The script appends ".key", so the signing key is
    // read from ca.key beside the CA file.
    const fs::path ca = fs::path(trusted.caFile).parent_path() / "ca";
    const fs::path out = dirs.back()->path();
    // The set pairs the trusted CA file with a server certificate and key written under this
    // name's own directory.
    fake::TestCertificates c{trusted.caFile, (out / "server.pem").string(),
                             (out / "server.key").string()};
    // The extension file puts the name into subjectAltName as well as into the subject's CN.
    writeFileBytes(out / "ext.cnf", "subjectAltName=DNS:" + name + "\n");
    // First a P-256 key and a request are made, then the trusted CA key signs them for two days.
    // The serial file is kept in this name's directory, and all output is silenced. Paths are
    // single-quoted, but the name is not, so names must contain no shell characters.
    const std::string script =
        "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout '" +
        c.keyFile + "' -out '" + (out / "csr").string() + "' -subj /CN=" + name +
        " && openssl x509 -req -in '" + (out / "csr").string() + "' -CA '" + trusted.caFile +
        "' -CAkey '" + ca.string() + ".key' -CAcreateserial" + " -CAserial '" +
        (out / "serial").string() + "' -out '" + c.certFile + "' -days 2 -extfile '" +
        (out / "ext.cnf").string() + "' >/dev/null 2>&1";
    // With &&, a failure of either openssl step gives a nonzero status. After a throw the map is
    // unchanged, so a later call for the same name tries again.
    if (std::system(script.c_str()) != 0)
        throw std::runtime_error("openssl could not make a certificate for " + name);
    // emplace returns the inserted element, so the caller gets the reference kept in the cache.
    return made.emplace(name, c).first->second;
}

// A certificate of the CA the client trusts, but for a name the client never asks for.
const fake::TestCertificates& MisnamedCertificates() {
    return CertificatesFor("data.example.org");
}

// Chooses which certificate Serve hands to an HTTPS server.
enum class Certificate { Trusted, OtherAuthority, OtherName };

class HostileServiceTest : public ServiceTest {
protected:
    // Limits small enough that a server that never ends is cut off quickly.
    ServiceConnection Limited() const {
        // Starts from the fixture's normal connection and changes only the protocol and the
        // limits.
        ServiceConnection c = Connection();
        c.configHttps = false; // the hostile configuration hosts speak plain HTTP
        // The byte figures show up in the expected messages: 64*1024 as "64 KB" and 256*1024 as
        // "256 KB". The second number matches the 2-second limit the dripping cases expect.
        c.http.configFile = {64 * 1024, 2};
        c.http.loginPage = {64 * 1024, 2};
        c.http.archive = {256 * 1024, 2};
        return c;
    }
    // Always gives a TLS server. The plain HTTP configuration hosts are built with HostileServer
    // directly, without certificates.
    std::unique_ptr<HostileServer> Serve(Behaviour behaviour,
                                         Certificate certificate = Certificate::Trusted) const {
        // Trusted takes the shared set, OtherName the misnamed one, and every other value
        // (OtherAuthority) the foreign CA's.
        const auto& certs = certificate == Certificate::Trusted     ? SharedCertificates()
                            : certificate == Certificate::OtherName ? MisnamedCertificates()
                                                                    : ForeignCertificates();
        return std::make_unique<HostileServer>(std::move(behaviour), certs.certFile, certs.keyFile);
    }
    // With an error_code, a missing save folder yields an empty list instead of throwing. Each
    // failure row removes the folder first and then compares against that empty list.
    std::vector<std::string> SavedNames() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(DefaultSaveFolder(home.str()), ec))
            names.push_back(e.path().filename().string());
        return names;
    }
};

struct DownloadCase {
    const char* name;
    // Gets the raw connection and the archive's bytes, so a row can send all, part or none of
    // them.
    std::function<void(HostileConnection&, const std::string& archive)> serve;
    const char* cause; // what the message must say
    // Defaults to Trusted, so only the certificate rows name one.
    Certificate certificate = Certificate::Trusted;
};

TEST_F(HostileServiceTest, AnArchiveThatIsNotWholeIsNeitherKeptNorLogged) {
    const std::string archive = Archive();
    // The expected cause for every row whose transfer completes at the HTTP level but whose bytes
    // are not a whole archive.
    const std::string notWhole = "受信したファイルはLHA書庫として完全ではありません";
    const DownloadCase cases[] = {
        {"body cut short without a length",
         [](HostileConnection& c, const std::string& a) {
             // Without a length and with Connection: close, the end of the connection looks like a
             // normal end. Only the archive check can notice that just half of the bytes came.
             c.send(HttpHead(200, "OK", {"Connection: close"}) + a.substr(0, a.size() / 2));
         },
         notWhole.c_str()},
        {"an HTML page with status 200",
         [](HostileConnection& c, const std::string&) {
             // The length is correct and the status is 200, so nothing at the HTTP level fails.
             // The HTML body must be caught as not being an archive.
             const std::string page = "<html><body>Service closed for maintenance</body></html>";
             c.send(HttpHead(200, "OK", {"Content-Type: text/html", Length(page.size())}) + page);
         },
         notWhole.c_str()},
        {"a length shorter than the body",
         [](HostileConnection& c, const std::string& a) {
             // The client stops after the declared length, which is the archive minus its last
             // 1000 bytes, so from its view the response is complete but the archive is not.
             c.send(HttpHead(200, "OK", {Length(a.size() - 1000)}) + a);
         },
         notWhole.c_str()},
        {"a length longer than the body, then the connection drops",
         [](HostileConnection& c, const std::string& a) {
             // The server promises 1000 bytes more than it sends and then closes. The expected
             // cause is a dropped connection, not an incomplete archive.
             c.send(HttpHead(200, "OK", {Length(a.size() + 1000)}) + a);
         },
         "との接続が途中で切れたか"},
        {"the server's error",
         [](HostileConnection& c, const std::string&) {
             c.send(HttpHead(500, "Internal Server Error", {Length(5)}) + "error");
         },
         "がエラーを返しました(HTTP 500)"},
        {"a body without end",
         [](HostileConnection& c, const std::string&) {
             // With no length, only the 256 KB cap can end this body.
             c.send(HttpHead(200, "OK", {"Connection: close"}));
             Endless(c);
         },
         "の応答が上限の256 KBを超えたため"},
        {"a length beyond the limit",
         [](HostileConnection& c, const std::string&) {
             // Ten billion bytes is past the cap and past 32 bits. The same cap message is
             // expected as for the body without a length.
             c.send(HttpHead(200, "OK", {Length(10'000'000'000)}));
             Endless(c);
         },
         "の応答が上限の256 KBを超えたため"},
        {"a body that drips",
         [](HostileConnection& c, const std::string& a) {
             // The length is honest, but the bytes come too slowly, so only the 2-second time
             // limit applies.
             c.send(HttpHead(200, "OK", {Length(a.size())}));
             Drip(c);
         },
         "制限時間の2秒以内に終わらなかった"},
        {"a redirect from HTTPS to HTTP",
         [](HostileConnection& c, const std::string&) {
             // The redirect leaves HTTPS for plain HTTP. The expected cause is the refusal of the
             // unencrypted address, not a failure to connect there.
             c.send(
                 HttpHead(302, "Found", {"Location: http://127.0.0.1:1/j050709.lzh", Length(0)}));
         },
         "が暗号化されていないアドレスへ転送しようとした"},
        {"a certificate of another authority",
         [](HostileConnection& c, const std::string& a) {
             // A correct answer, so the only fault is the certificate, and the client must stop
             // before it reads anything.
             c.send(HttpHead(200, "OK", {Length(a.size())}) + a);
         },
         "の証明書を確認できませんでした", Certificate::OtherAuthority},
        {"a certificate of the trusted authority for another name",
         [](HostileConnection& c, const std::string& a) {
             c.send(HttpHead(200, "OK", {Length(a.size())}) + a);
         },
         "の証明書を確認できませんでした", Certificate::OtherName},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Emptying the save folder for each row means a file left by an earlier row cannot hide a
        // file this row kept.
        fs::remove_all(DefaultSaveFolder(home.str()));
        // A new server for each row keeps requests() to this row's attempts. The behaviour refers
        // to row and archive, and both outlive the server, which is destroyed at the end of the
        // iteration.
        auto server =
            Serve([&](HostileConnection& c, const HostileRequest&) { row.serve(c, archive); },
                  row.certificate);
        DownloadSession state;
        // The session is built as if sign-in had already succeeded, so the run begins at the
        // download itself.
        state.login = {
            "BIGLOBE", "u1", "pw", 1, toCp932("u1はBIGLOBEメンバーとして認証されています"), {}, {}};
        state.saveFolder = DefaultSaveFolder(home.str());
        // One checked row priced 105円, whose base URL points at this row's server over https.
        state.rows = {{kArchiveName, toCp932("予想オッズ"), toCp932("105円"),
                       "https://" + server->host() + "/data/", true}};
        std::vector<std::string> questions;
        DownloadCallbacks callbacks;
        // The first question, the total, is answered Yes. The second, the failure prompt asking
        // for another try, is answered No, so the run stops after its retries.
        callbacks.confirm = [&](const std::string& q) {
            questions.push_back(q);
            return questions.size() == 1; // Yes to the total, No to another try
        };
        // Without waiting between retries, the three attempts take no extra time.
        callbacks.sleep = [](int) {};
        bool imported = false;
        // Records whether the run ever handed a file over for import.
        callbacks.importArchive = [&](const std::string&) { imported = true; };

        const auto result = RunDownload(state, Limited(), callbacks);
        EXPECT_EQ(result.outcome, DownloadOutcome::Stopped);
        // ASSERT rather than EXPECT, so questions[1] is read only when it exists.
        ASSERT_EQ(questions.size(), 2u);
        const std::string message = fromCp932(questions[1]);
        // rfind with position 0 is true only for a prefix: the message must begin with the archive
        // name and this sentence.
        EXPECT_EQ(message.rfind(kArchiveName + "がダウンロードできませんでした。\r\n\r\n", 0), 0u)
            << message;
        EXPECT_NE(message.find(row.cause), std::string::npos) << message;
        EXPECT_NE(message.find("再度ダウンロードを試みますか？"), std::string::npos);
        // A failure leaves neither a saved file nor a purchase log, triggers no import, and keeps
        // the row for a later try.
        EXPECT_EQ(SavedNames(), std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(home.path() / "kakin.log"));
        EXPECT_FALSE(imported);
        EXPECT_EQ(state.rows.size(), 1u);
        // Three attempts, each answered by the server (the untrusted one sees no request).
        EXPECT_EQ(server->requests().size(), row.certificate == Certificate::Trusted ? 3u : 0u);
    }
}

// Sends the same form as the first failing case, no length and a closed connection, but with the
// whole archive. The end of the connection alone must not count as a fault.
TEST_F(HostileServiceTest, AWholeArchiveFromTheSameServerIsKeptAndLogged) {
    const std::string archive = Archive();
    // No length and a closed connection, as many servers send it: whole all the same.
    auto server = Serve([&](HostileConnection& c, const HostileRequest&) {
        c.send(HttpHead(200, "OK", {"Connection: close"}) + archive);
    });
    DownloadSession state;
    state.login = {"BIGLOBE", "u1", "pw", 1, toCp932("u1はBIGLOBEメンバーとして認証されています"),
                   {},        {}};
    state.saveFolder = DefaultSaveFolder(home.str());
    state.rows = {{kArchiveName, toCp932("予想オッズ"), toCp932("105円"),
                   "https://" + server->host() + "/data/", true}};
    DownloadCallbacks callbacks;
    std::vector<std::string> imported;
    callbacks.importArchive = [&](const std::string& path) { imported.push_back(path); };
    EXPECT_EQ(RunDownload(state, Limited(), callbacks).outcome, DownloadOutcome::Finished);
    EXPECT_EQ(SavedNames(), std::vector<std::string>{kArchiveName});
    // The saved file must be byte for byte what the server sent.
    EXPECT_EQ(readFileBytes(fs::path(state.saveFolder) / kArchiveName), archive);
    // The log line holds the archive name and the price, CP932-encoded as they are written.
    EXPECT_NE(readFileBytes(home.path() / "kakin.log").find(toCp932("j050709.lzh    105円")),
              std::string::npos);
    EXPECT_EQ(imported.size(), 1u);
}

struct SignInCase {
    const char* name;
    // An empty std::function makes the loop point the host at ClosedPort() instead of starting a
    // server.
    Behaviour config; // empty: the configuration host's port is closed
    Behaviour login;  // empty: the login host's port is closed
    // start is the message's required beginning, and cause is a piece it must contain.
    const char* start;
    const char* cause;
    Certificate certificate = Certificate::Trusted;
};

TEST_F(HostileServiceTest, AFailedLoginSaysWhatHappened) {
    // Captured by reference in goodConfig, so each row can set the login address before SignIn
    // fetches the configuration file.
    std::string loginHost;
    const Behaviour goodConfig = [&](HostileConnection& c, const HostileRequest&) {
        // A minimal configuration file whose login URL is the login host plus "/auth".
        const std::string text = "[SITE_AUTH]\r\nURLB=" + loginHost + "/auth\r\n";
        c.send(HttpHead(200, "OK", {Length(text.size())}) + text);
    };
    // Rows whose configuration fails still start a login server with this behaviour, which sends
    // nothing if it is ever reached.
    const Behaviour unused = [](HostileConnection&, const HostileRequest&) {};
    const char* configLost = "FenrowOnLineの設定ファイルが取得できませんでした。\r\n\r\n"
                             "もう一度認証をやり直してください。\r\n\r\n";
    const char* notSignedIn = "認証できませんでした。\r\n\r\n";
    const SignInCase cases[] = {
        {"configuration host not listening", {}, unused, configLost, "に接続できませんでした。"},
        {"configuration file: the server's error",
         [](HostileConnection& c, const HostileRequest&) {
             c.send(HttpHead(500, "Internal Server Error", {Length(0)}));
         },
         unused, configLost, "がエラーを返しました(HTTP 500)"},
        {"configuration file: an HTML page",
         [](HostileConnection& c, const HostileRequest&) {
             // Control bytes in an HTML page keep the body from being accepted as a configuration
             // file.
             const std::string page = "<html>\x01\x02 not a configuration</html>";
             c.send(HttpHead(200, "OK", {Length(page.size())}) + page);
         },
         unused, configLost, "受け取った設定ファイルの内容が正しくありません"},
        {"configuration file without end",
         [](HostileConnection& c, const HostileRequest&) {
             c.send(HttpHead(200, "OK", {"Connection: close"}));
             Endless(c);
         },
         unused, configLost, "の応答が上限の64 KBを超えたため"},
        {"login host not listening", goodConfig, {}, notSignedIn, "に接続できませんでした。"},
        {"login host with a certificate of another authority", goodConfig,
         [](HostileConnection& c, const HostileRequest&) {
             c.send(HttpHead(200, "OK", {Length(0)}));
         },
         notSignedIn, "の証明書を確認できませんでした", Certificate::OtherAuthority},
        {"login host with a certificate for another name", goodConfig,
         [](HostileConnection& c, const HostileRequest&) {
             c.send(HttpHead(200, "OK", {Length(0)}));
         },
         notSignedIn, "の証明書を確認できませんでした", Certificate::OtherName},
        {"login page: the server's error", goodConfig,
         [](HostileConnection& c, const HostileRequest&) {
             c.send(HttpHead(503, "Service Unavailable", {Length(0)}));
         },
         notSignedIn, "がエラーを返しました(HTTP 503)"},
        {"login page beyond its limit", goodConfig,
         [](HostileConnection& c, const HostileRequest&) {
             c.send(HttpHead(200, "OK", {"Connection: close"}));
             Endless(c);
         },
         notSignedIn, "の応答が上限の64 KBを超えたため"},
        {"login page that drips", goodConfig,
         [](HostileConnection& c, const HostileRequest&) {
             c.send(HttpHead(200, "OK", {Length(1000)}));
             Drip(c);
         },
         notSignedIn, "制限時間の2秒以内に終わらなかった"},
        {"login page redirected to HTTP", goodConfig,
         [](HostileConnection& c, const HostileRequest&) {
             c.send(HttpHead(302, "Found", {"Location: http://127.0.0.1:1/auth", Length(0)}));
         },
         notSignedIn, "が暗号化されていないアドレスへ転送しようとした"},
        {"credentials refused", goodConfig,
         [](HostileConnection& c, const HostileRequest&) {
             c.send(HttpHead(401, "Unauthorized", {Length(0)}));
         },
         "認証できませんでした。ユーザーIDとパスワードをお確かめください。", ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<HostileServer> loginServer;
        // The login address defaults to a closed port and is replaced only when the row has a
        // login behaviour.
        loginHost = "127.0.0.1:" + std::to_string(ClosedPort());
        if (row.login) {
            // The login host speaks TLS with the row's certificate, and the configuration host
            // below speaks plain HTTP.
            loginServer = Serve(row.login, row.certificate);
            loginHost = loginServer->host();
        }
        std::unique_ptr<HostileServer> configServer;
        ServiceConnection connection = Limited();
        connection.configHost = "127.0.0.1:" + std::to_string(ClosedPort());
        if (row.config) {
            // A plain HTTP server, as the configuration host of Limited() uses.
            configServer = std::make_unique<HostileServer>(row.config);
            connection.configHost = configServer->host();
        }
        const auto login = SignIn(connection, "BIGLOBE", "u1", "pw", signInCallbacks);
        ASSERT_FALSE(login.has_value());
        const std::string message = fromCp932(login.error().message);
        // A prefix test, as in the download cases.
        EXPECT_EQ(message.rfind(row.start, 0), 0u) << message;
        EXPECT_NE(message.find(row.cause), std::string::npos) << message;
        // The refused-credentials row has an empty cause, and find("") is always 0. Only that
        // row's message may mention the ID and password, and every other fault must not blame
        // them.
        if (row.cause[0]) {
            EXPECT_EQ(message.find("ユーザーIDとパスワード"), std::string::npos) << message;
        }
        if (row.login && row.certificate != Certificate::Trusted) {
            // The server records a request only after reading its head, which a failed handshake
            // never delivers.
            EXPECT_TRUE(loginServer->requests().empty()); // the credentials never left
        }
        // Compared as strings, so it is the text that tells the configuration rows apart. A failed
        // configuration fetch must write no settei.txt.
        if (std::string(row.start) == configLost) {
            EXPECT_FALSE(fs::exists(home.path() / "settei.txt"));
        }
    }
}

TEST_F(HostileServiceTest, CredentialsDoNotFollowARedirectToAnotherHost) {
    // The fake service has this account and a file x.lzh, so a request that reaches it with
    // credentials would succeed.
    service->addAccount("BIGLOBE", "u1", "pw", true);
    service->addFile("x.lzh", Archive());
    // localhost is the same fake service under another name, which its certificate also bears.
    const std::string elsewhere =
        "https://localhost:" + std::to_string(service->httpsPort()) + "/data/member/b/x.lzh";
    // Every request to this server gets a redirect to the fake service under the name localhost.
    auto server = Serve([&](HostileConnection& c, const HostileRequest&) {
        c.send(HttpHead(302, "Found", {"Location: " + elsewhere, Length(0)}));
    });
    TransferReport report;
    // RequestFile is called directly, with the normal HTTP limits, a URL on the hostile server and
    // a target in home.
    const auto got =
        RequestFile(Connection().http, "BIGLOBE", "u1", "pw", "https://" + server->host() + "/x",
                    (home.path() / "x.lzh").string(), nullptr, FileKind::Archive, &report);
    // There is a result, and it reports a failed transfer. The 401 comes from the fake service,
    // because the redirected request carried no credentials.
    ASSERT_TRUE(got.has_value());
    EXPECT_FALSE(*got);
    EXPECT_EQ(report.failure, TransferFailure::ServerStatus);
    EXPECT_EQ(report.status, 401);
    ASSERT_EQ(server->requests().size(), 1u);
    // The first hop did carry them. The server stores header names in lower case, so the key is
    // "authorization".
    EXPECT_EQ(server->requests()[0].headers.count("authorization"), 1u);
    // What the fake service saw at the redirect target: exactly one request, and it had no
    // authorization header.
    const auto followed = Seen("/data/member/b/x.lzh");
    ASSERT_EQ(followed.size(), 1u);
    EXPECT_FALSE(followed[0].hasHeader("authorization"));
    EXPECT_FALSE(fs::exists(home.path() / "x.lzh"));
}

TEST_F(HostileServiceTest, CredentialsGoOnlyToHostsOnTheAllowList) {
    // The configuration host is 127.0.0.1: "localhost" is the same machine under a name outside
    // its domain, reachable and bearing a valid certificate.
    auto login = Serve([](HostileConnection& c, const HostileRequest&) {
        // Every answer is 401, so every SignIn fails. What tells the rows apart is whether a
        // request arrived at all.
        c.send(HttpHead(401, "Unauthorized", {Length(0)}));
    });
    // The same login server, named as localhost, which lies outside the allowed domain of
    // 127.0.0.1.
    const std::string elsewhere = "localhost:" + std::to_string(login->port());
    // Read by reference by the configuration server's behaviour, so each row can swap the file it
    // serves.
    std::string config;
    auto configServer =
        std::make_unique<HostileServer>([&](HostileConnection& c, const HostileRequest&) {
            c.send(HttpHead(200, "OK", {Length(config.size())}) + config);
        });
    ServiceConnection connection = Limited();
    connection.configHost = configServer->host();
    struct Case {
        const char* name;
        std::string settei;
        std::vector<std::string> trusted;
        std::string message; // empty: the login page was asked
    };
    const std::string refused = "」は信頼するホストではないため、ユーザーIDとパスワードを送って"
                                "いません。\r\nこのホストを信頼する場合は、オプションファイルの"
                                "[Option]セクションのTrustedHostsにこのホスト名を加えてください。";
    // The last row's "LOCALHOST" in upper case shows that allow-list entries match host names
    // regardless of case.
    const Case cases[] = {
        {"login host outside",
         "[SITE_AUTH]\r\nURLB=" + elsewhere + "/auth\r\n",
         {},
         "認証できませんでした。\r\n\r\n設定ファイルが示すログイン先のホスト「localhost" + refused},
        {"data host outside",
         "[SITE_AUTH]\r\nURLB=" + login->host() +
             "/auth\r\n[SITE_DATA_MEMBER]\r\nURLB=" + elsewhere + "\r\n",
         {},
         "認証できませんでした。\r\n\r\n設定ファイルが示すデータの取得先のホスト「localhost" +
             refused},
        {"login host given with user information",
         "[SITE_AUTH]\r\nURLB=127.0.0.1@" + elsewhere + "/auth\r\n",
         {},
         "認証できませんでした。\r\n\r\n設定ファイルが示すログイン先のアドレス「127.0.0.1@" +
             elsewhere +
             "/auth」は正しいアドレスではないため、ユーザーIDとパスワードを送っていません。"},
        {"login host trusted by the option file",
         "[SITE_AUTH]\r\nURLB=" + elsewhere + "/auth\r\n",
         {"LOCALHOST"},
         ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        config = row.settei;
        connection.trustedHosts = row.trusted;
        // The login server lives across rows, so each row counts only the requests made after this
        // point.
        const size_t before = login->requests().size();
        const auto result = SignIn(connection, "BIGLOBE", "u1", "pw", signInCallbacks);
        ASSERT_FALSE(result.has_value());
        if (row.message.empty()) {
            EXPECT_EQ(login->requests().size(), before + 1);
            // The Basic credentials the client built from u1 and pw prove the login host really
            // received them.
            EXPECT_EQ(login->requests().back().headers.at("authorization"), "Basic dTE6cHc=");
        } else {
            EXPECT_EQ(fromCp932(result.error().message), row.message);
            EXPECT_EQ(login->requests().size(), before); // nothing reached the host
        }
    }
}

// The authority tricks a configuration file (fetched over plain HTTP, so anyone on the path
// may write it) can play with its data paths, and redirects off the list, for the login, the
// configuration file and the archive. The servers off the list answer as the service would, so
// a client that was misled would go on to send them everything; none of them hears a request.
TEST_F(HostileServiceTest, NoRequestReachesAHostOffTheAllowList) {
    const std::string archive = Archive();
    // The page served at /auth, in CP932 as the service sends it.
    const std::string memberPage =
        "<html>" + toCp932("このページにはフレームが使用されていますが") + "</html>";
    // These three variables are shared by every server's behaviour through references, and each
    // row sets them before it signs in.
    std::string config;     // the case's settei.txt
    std::string redirectTo; // where "/moved..." sends the client: scheme and authority
    bool moveConfig = false;
    // Builds one behaviour for a server. configHost is copied, and everything else is read through
    // references when a request arrives.
    const auto serviceAs = [&](bool configHost) -> Behaviour {
        return [&, configHost](HostileConnection& c, const HostileRequest& r) {
            // A request is redirected if its target starts with "/moved", or, on the configuration
            // host while moveConfig is set, if it names settei.
            const bool moved =
                r.target.rfind("/moved", 0) == 0 ||
                (configHost && moveConfig && r.target.find("settei") != r.target.npos);
            if (moved) {
                // substr(6) drops "/moved", so "/moved/auth" goes to redirectTo + "/auth". A
                // redirected settei request keeps its whole target.
                const std::string rest =
                    r.target.rfind("/moved", 0) == 0 ? r.target.substr(6) : r.target;
                c.send(HttpHead(302, "Found", {"Location: " + redirectTo + rest, Length(0)}));
            } else if (r.target.find("settei") != std::string::npos) {
                c.send(HttpHead(200, "OK", {Length(config.size())}) + config);
            } else if (r.target.rfind("/auth", 0) == 0) {
                c.send(HttpHead(200, "OK", {Length(memberPage.size())}) + memberPage);
            } else {
                c.send(HttpHead(200, "OK", {Length(archive.size())}) + archive);
            }
        };
    };
    const HostileServer configServer(serviceAs(true)); // plain HTTP, on the list (127.0.0.1)
    const auto trusted = Serve(serviceAs(false));      // HTTPS, on the list
    // Off the list: "localhost" over HTTPS and HTTP, and a subdomain of "localhost" (which
    // libcurl resolves to this machine) with a certificate for that name.
    const auto away = Serve(serviceAs(false));
    // A plain HTTP server, the target of the configuration file's redirect.
    const HostileServer awayPlain(serviceAs(false));
    const std::string subdomainName = "data.example.test.localhost";
    // The subdomain's certificate is valid for its name, so a refusal there can only come from the
    // address check.
    const auto& subdomainCertificates = CertificatesFor(subdomainName);
    const HostileServer subdomain(serviceAs(false), subdomainCertificates.certFile,
                                  subdomainCertificates.keyFile);
    const std::string awayHost = "localhost:" + std::to_string(away->port());

    const auto settei = [&](const std::string& dataHost, const std::string& path,
                            const std::string& auth) {
        return "[SITE_AUTH]\r\nURLB=" + trusted->host() + auth +
               "\r\n[SITE_DATA_GUEST]\r\nURLB=" + dataHost +
               "\r\n[SITE_DATA_MEMBER]\r\nURLB=" + dataHost +
               "\r\n[SYUTSUBA+KYOUSOUBA_ALL]\r\nPATHB=" + path + "," + path +
               "\r\nPRICE=300\r\nFILE=" + kArchiveName + "\r\n";
    };
    const std::string notAnAddress = "」は正しいアドレスではないため、ユーザーIDとパスワードを"
                                     "送っていません。";
    const std::string refusedAway = "接続先のホスト「localhost」は信頼するホストではないため、"
                                    "接続していません。";
    struct Case {
        const char* name;
        std::string settei;
        std::vector<std::string> trustedHosts;
        std::string redirectTo;
        bool moveConfig;
        std::string told; // a part of what the user is told
    };
    // In the second row, "data.example.test" and ".localhost:port" join into subdomainName:port,
    // so trusting example.test must not cover the joined name.
    const Case cases[] = {
        {"user information in the path",
         settei("127.0.0.1", "@" + awayHost + "/data/g/", "/auth"),
         {},
         "",
         false,
         "データの取得先(SYUTSUBA+KYOUSOUBA_ALL)のアドレス「127.0.0.1@" + awayHost + "/data/g/" +
             notAnAddress},
        {"the path continues the host as a subdomain of another name",
         settei("data.example.test", ".localhost:" + std::to_string(subdomain.port()) + "/data/g/",
                "/auth"),
         {"example.test"},
         "",
         false,
         "のアドレス「" + subdomainName + ":" + std::to_string(subdomain.port()) + "/data/g/" +
             notAnAddress},
        {"no data host: the path names one",
         settei("", awayHost + "/data/g/", "/auth"),
         {},
         "",
         false,
         "のアドレス「" + awayHost + "/data/g/" + notAnAddress},
        {"a backslash before user information",
         settei(trusted->host(), "\\@" + awayHost + "/", "/auth"),
         {},
         "",
         false,
         notAnAddress},
        {"percent-encoded separators",
         settei(trusted->host(), "/%2F%2F" + awayHost + "/", "/auth"),
         {},
         "",
         false,
         notAnAddress},
        {"the login page redirects off the list",
         settei(trusted->host(), "/data/g/", "/moved/auth"),
         {},
         "https://" + awayHost,
         false,
         "認証できませんでした。\r\n\r\n" + refusedAway},
        {"the archive redirects off the list",
         settei(trusted->host(), "/moved/data/g/", "/auth"),
         {},
         "https://" + awayHost,
         false,
         kArchiveName + "がダウンロードできませんでした。\r\n\r\n" + refusedAway},
        {"the configuration file redirects off the list",
         settei(trusted->host(), "/data/g/", "/auth"),
         {},
         "http://localhost:" + std::to_string(awayPlain.port()),
         true,
         "もう一度認証をやり直してください。\r\n\r\n" + refusedAway},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        config = row.settei;
        redirectTo = row.redirectTo;
        moveConfig = row.moveConfig;
        // A fresh connection for each row, since each row sets its own trusted hosts.
        ServiceConnection connection = Limited();
        connection.configHost = configServer.host();
        connection.trustedHosts = row.trustedHosts;
        fs::remove_all(DefaultSaveFolder(home.str()));
        std::string told;
        const auto login = SignIn(connection, "BIGLOBE", "u1", "pw", signInCallbacks);
        // A failed sign-in's message is what the user is told. Otherwise every question of the
        // download is joined into told.
        if (!login) {
            told = fromCp932(login.error().message);
        } else {
            // Signed in: the purchase goes where the offers point.
            DownloadSession state;
            state.login = *login;
            state.saveFolder = DefaultSaveFolder(home.str());
            // Every offer of the file is turned into a row and checked, so the download tries
            // every address the configuration file gave.
            state.rows = FillList(login->offers, {}).rows;
            for (auto& r : state.rows)
                r.checked = true;
            DownloadCallbacks callbacks;
            int questions = 0;
            callbacks.confirm = [&](const std::string& q) {
                told += fromCp932(q);
                // Yes to the first question (the total) and No to each later one (another try).
                return ++questions == 1; // Yes to the total, No to another try
            };
            callbacks.sleep = [](int) {};
            // Its outcome is not checked. Only what the user is told and which servers were
            // reached count.
            RunDownload(state, connection, callbacks);
        }
        EXPECT_NE(told.find(row.told), std::string::npos) << told;
        // gtest evaluates the streamed text only when the check fails, and then the list is not
        // empty, so front() is valid.
        EXPECT_TRUE(away->requests().empty()) << away->requests().front().target;
        EXPECT_TRUE(awayPlain.requests().empty()) << awayPlain.requests().front().target;
        EXPECT_TRUE(subdomain.requests().empty()) << subdomain.requests().front().target;
    }
}

TEST_F(HostileServiceTest, WithoutAServiceHostNothingIsAsked) {
    ServiceConnection connection = Connection();
    // A host of only a blank counts as no host at all.
    connection.configHost = " ";
    // This path must appear word for word in the message, as the file to edit.
    connection.optionFile = "/home/u/.config/mrzv/MrZV.ini";
    const auto result = SignIn(connection, "BIGLOBE", "u1", "pw", signInCallbacks);
    ASSERT_FALSE(result.has_value());
    // The message names the file to edit, and the window's page that edits it.
    EXPECT_EQ(fromCp932(result.error().message),
              "データサービスのアドレスが設定されていません。\r\nツール > オプション...の「データ"
              "サービス・履歴」で入力するか、オプションファイル /home/u/.config/mrzv/MrZV.ini の"
              "[Option]セクションにServiceHost=ホスト名:ポートを書いてください。");
    // The fake service got no request, and no settei.txt was written.
    EXPECT_TRUE(service->requests().empty());
    EXPECT_FALSE(fs::exists(home.path() / "settei.txt"));
}

} // namespace
} // namespace zv::test
