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
        {"http://host:8080/search?q=a b", "/search?q=a b"},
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
    for (const char* bad : {"https://host/", "http://host/a\r\nX: y", "http://:80/"}) {
        EXPECT_EQ(BuildRequest(bad, SiteContext()), "") << bad;
    }
}

TEST(HttpRequest, BuildsTheProxyRequest) {
    CRequestContext context = SiteContext();
    context.m_bUseProxy = true;
    context.m_strProxyAuthorization = "cHJveHk6cHc=";
    EXPECT_EQ(BuildRequest("http://host:8080/a?b=c d#frag", context),
              "GET http://host:8080/a?b=c d HTTP/1.0\r\nAccept: */*\r\n"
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
