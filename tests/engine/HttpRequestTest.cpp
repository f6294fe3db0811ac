#include <gtest/gtest.h>

#include "engine/HttpRequest.h"

namespace {
CRequestContext SiteContext() {
    CRequestContext context;
    context.m_strAgent = "Quobrix/1.0";
    context.m_strCurrentSite = "host:8080";
    return context;
}
}  // namespace

TEST(HttpRequest, BuildsTheDirectRequest) {
    const std::pair<std::string, std::string> targets[] = {
        {"http://host:8080/search?q=a b", "/search?q=a%20b"},
        {"http://host:8080/a.html#top", "/a.html"},
        {"http://host:8080/a.html?x=1#top?y", "/a.html?x=1"},
        {"http://host:8080", "/"}};
    for (const auto& [url, target] : targets) {
        EXPECT_EQ(BuildRequest(url, SiteContext()),
                  "GET " + target +
                      " HTTP/1.0\r\nHost: host:8080\r\nAccept: */*\r\n"
                      "User-Agent: Quobrix/1.0\r\n\r\n")
            << url;
    }
    // An HTTPS site is asked the same way, inside its TLS.
    EXPECT_EQ(BuildRequest("https://host:8080/a.html", SiteContext()),
              "GET /a.html HTTP/1.0\r\nHost: host:8080\r\nAccept: */*\r\nUser-Agent: Quobrix/1.0\r\n\r\n");
    for (const char* bad : {"ftp://host/", "http://host/a\r\nX: y", "http://:80/"}) {
        EXPECT_EQ(BuildRequest(bad, SiteContext()), "") << bad;
    }
}

// The request line carries the target in bytes every server reads as one
// word; the bytes of an ordinary URL go exactly as written.
TEST(HttpRequest, EncodesWhatARequestLineCannotCarry) {
    const std::pair<std::string, std::string> targets[] = {
        {"/my page.html", "/my%20page.html"},
        {"/caf\xC3\xA9.html", "/caf%C3%A9.html"},
        {"/caf%C3%A9.html", "/caf%C3%A9.html"},
        {"/caf%c3%a9.html", "/caf%c3%a9.html"},
        {"/tab\there\x01\x1F\x7F\xFF", "/tab%09here%01%1F%7F%FF"},
        {"/100%.html?%zz=%", "/100%.html?%zz=%"},
        {"/s?q=caf\xC3\xA9 au lait&x=1#a b", "/s?q=caf%C3%A9%20au%20lait&x=1"},
        {"/a-b_c.~!$&'()*+,;=:@/\"<>[]\\^`{|}", "/a-b_c.~!$&'()*+,;=:@/\"<>[]\\^`{|}"},
    };
    for (const bool bUseProxy : {false, true}) {
        CRequestContext context = SiteContext();
        context.m_bUseProxy = bUseProxy;
        const std::string site = bUseProxy ? "http://host:8080" : "";
        for (const auto& [path, target] : targets) {
            const std::string request = BuildRequest("http://host:8080" + path, context);
            EXPECT_EQ(request.substr(0, request.find("\r\n")), "GET " + site + target + " HTTP/1.0")
                << path << " proxy " << bUseProxy;
        }
    }
    // The Host line stays as written; only the proxied line names the host.
    CRequestContext context = SiteContext();
    context.m_strCurrentSite = "h\xC3\xB4te:8080";
    EXPECT_NE(
        BuildRequest("http://h\xC3\xB4te:8080/", context).find("\r\nHost: h\xC3\xB4te:8080\r\n"),
        std::string::npos);
    context.m_bUseProxy = true;
    EXPECT_EQ(
        BuildRequest("http://h\xC3\xB4te:8080/", context).rfind("GET http://h%C3%B4te:8080/ ", 0),
        0u);
}

// The splitter's limits hold for the URL as written: a path that fits goes
// out whole, though its encoded form is three times as long.
TEST(HttpRequest, AnEncodedTargetMayOutgrowTheSplitterLimits) {
    const std::string path = "/" + std::string(258, ' ');
    std::string encoded = "/";
    for (int i = 0; i < 258; ++i) {
        encoded += "%20";
    }
    EXPECT_EQ(BuildRequest("http://host:8080" + path, SiteContext())
                  .rfind("GET " + encoded + " HTTP/1.0\r\n", 0),
              0u);
    EXPECT_EQ(BuildRequest("http://host:8080" + path + " ", SiteContext()), "")
        << "260 bytes, as before";
}

TEST(HttpRequest, BuildsTheProxyRequest) {
    CRequestContext context = SiteContext();
    context.m_bUseProxy = true;
    context.m_strProxyAuthorization = "cHJveHk6cHc=";
    EXPECT_EQ(BuildRequest("http://host:8080/a?b=c d#frag", context),
              "GET http://host:8080/a?b=c%20d HTTP/1.0\r\nAccept: */*\r\n"
              "User-Agent: Quobrix/1.0\r\n\r\n");
    context.m_strProxyUser = "proxy";
    EXPECT_EQ(BuildRequest("http://host:8080/", context),
              "GET http://host:8080/ HTTP/1.0\r\nProxy-Authorization: Basic cHJveHk6cHc=\r\n"
              "Accept: */*\r\nUser-Agent: Quobrix/1.0\r\n\r\n");
}

TEST(HttpRequest, SendsTheSiteCredentialToItsOwnSiteOnly) {
    const std::pair<std::string, bool> cases[] = {{"http://HOST:8080/private", true},
                                                  {"http://host:8080/", true},
                                                  {"http://host/", false},
                                                  {"http://host:8081/", false},
                                                  {"http://other:8080/", false},
                                                  {"http://host:8080@evil/", false}};
    for (const bool bUseProxy : {false, true}) {
        CRequestContext context = SiteContext();
        context.m_bUseProxy = bUseProxy;
        context.m_strSiteAuthorization = "dXNlcjpwdw==";
        context.m_strAuthHost = "Host:8080";
        for (const auto& [url, bSent] : cases) {
            const std::string request = BuildRequest(url, context);
            EXPECT_EQ(request.find("\r\nAuthorization: Basic dXNlcjpwdw==\r\nAccept: */*\r\n") !=
                          std::string::npos,
                      bSent)
                << url << " proxy " << bUseProxy;
        }
        context.m_strSiteAuthorization.clear();
        EXPECT_EQ(BuildRequest("http://host:8080/", context).find("Authorization"),
                  std::string::npos);
    }
}

TEST(HttpRequest, ValuesThatWouldBreakALineAreLeftOutWithTheirLine) {
    CRequestContext context = SiteContext();
    context.m_bUseProxy = true;
    context.m_strProxyUser = "proxy";
    context.m_strProxyAuthorization = "cHJveHk6cHc=\r\nX-Inj: 1";
    context.m_strAgent = "Quobrix/1.0\nX-Inj: 1";
    EXPECT_EQ(BuildRequest("http://host:8080/", context),
              "GET http://host:8080/ HTTP/1.0\r\nAccept: */*\r\n\r\n");
    // A host that would split the request line or the Host line: no request.
    for (const char* url : {"http://ho st/", "http://host\t/", "http://ho\x7fst/"}) {
        EXPECT_EQ(BuildRequest(url, context), "") << url;
    }
}
