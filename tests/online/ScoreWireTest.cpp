/*
 * Checks the ScoreWire functions from the bottom up. Field readers, escaping, Base64, the row scan
 * and the two answer readers run on literal strings with no network. httpRequest then runs against
 * real loopback sockets: a scripted ScoreServer, a SilentListener, a closed port and a
 * FullBacklog. With a ScoreServer the order matters: answers are scripted first, the request
 * consumes them in turn, and requests() is read afterwards to see what went over the wire. The
 * last two tests wait out real time limits, so they dominate the running time.
 */
#include "online/ScoreWire.h"
#include "online/ScoreServer.h"
#include "support/Bytes.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <thread>

using namespace ScoreWire;

namespace {

// A listening port on 127.0.0.1 whose accept queue is kept full and never
// drained: the kernel drops every further connection attempt unanswered.
class FullBacklog {
public:
    // The zeroed address asks for port 0, so the kernel picks a free port. getsockname must
    // therefore run after bind and before the fillers connect, because they reuse addr and need
    // the real port in it.
    FullBacklog() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        // A backlog of 0 still leaves Linux room for one finished connection. The three fillers
        // are meant to outnumber that room, since accept is not called anywhere in this class.
        listen(listener_, 0);
        port_ = ntohs(addr.sin_port);
        // Iterates by reference so that each descriptor is stored in fillers_ for the destructor
        // to close.
        for (int& fd : fillers_) {
            fd = socket(AF_INET, SOCK_STREAM, 0);
            // A blocking connect to a full queue would hang right here while the kernel retries,
            // so the fillers start their attempts and move on. The results are ignored because
            // some are expected to stay unfinished.
            fcntl(fd, F_SETFL, O_NONBLOCK);
            (void)connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        }
        // Gives the loopback handshakes time to settle. Without the pause the request under test
        // could still get the free place in the queue and connect.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // The queue stays full just as long as these descriptors are open, so the object has to
    // outlive the request made against it.
    ~FullBacklog() {
        for (const int fd : fillers_)
            close(fd);
        close(listener_);
    }
    // A copy would hold the same descriptor numbers and close them a second time.
    FullBacklog(const FullBacklog&) = delete;
    FullBacklog& operator=(const FullBacklog&) = delete;
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    int listener_ = -1;
    int port_ = 0;
    int fillers_[3] = {-1, -1, -1};
};

} // namespace

// field readers

TEST(ScoreWireJson, IntFieldTable) {
    // An expected 0 stands for a missing key, an unreadable value and a number out of range alike.
    // Callers can't tell these from a real 0.
    struct Case {
        const char* json;
        const char* key;
        int expected;
    };
    // The key is matched with its quotes, so "ranking" does not count as "rank". Blanks before the
    // number are skipped, but a sign must touch its digit: "- 3" gives 0. Reading stops at the
    // first non-digit, so 12.9 gives 12. A value outside int is not clamped: 2147483647 is kept,
    // while 2147483648 gives 0.
    const Case cases[] = {
        {R"({"rank": 7})", "rank", 7},
        {R"({"rank":"12"})", "rank", 0},
        {R"({"rank":-40})", "rank", -40},
        {R"({"rank":+5})", "rank", 5},
        {R"({"rank":12.9})", "rank", 12},
        {R"({"rank":99999999999})", "rank", 0},
        {R"({"rank":2147483647})", "rank", INT_MAX},
        {R"({"rank":-2147483648})", "rank", INT_MIN},
        {R"({"rank":2147483648})", "rank", 0},
        {R"({"rank":-2147483649})", "rank", 0},
        {"{\"rank\":\t \n\r 8}", "rank", 8},
        {R"({"rank":true})", "rank", 0},
        {R"({"rank":null})", "rank", 0},
        {R"({"rank":{"v":3}})", "rank", 0},
        {R"({"rank":- 3})", "rank", 0},
        {R"({"rank":)", "rank", 0},
        {R"({"rank" 5})", "rank", 0},
        {R"({"score":5})", "rank", 0},
        {R"({"ranking":5})", "rank", 0},
        // the first quoted match wins, and the next colon after it belongs to the real key
        {R"({"title":"rank","rank":3})", "rank", 3},
        {R"({"a":{"rank":4},"rank":9})", "rank", 4},
        {"", "rank", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jsonIntField(c.json, c.key, 0), c.expected) << c.json;
}

// Offset 5 is the colon just after the first "id" key, so the search from there finds the nested
// one and gives 2. A start at or past the end of the text is allowed and finds nothing.
TEST(ScoreWireJson, IntFieldStartsAtFrom) {
    const std::string json = R"({"id":1,"x":{"id":2}})";
    EXPECT_EQ(jsonIntField(json, "id", 0), 1);
    EXPECT_EQ(jsonIntField(json, "id", 5), 2);
    EXPECT_EQ(jsonIntField(json, "id", json.size()), 0);
    EXPECT_EQ(jsonIntField(json, "id", json.size() + 10), 0);
}

// The text is a std::string here, not a const char*, because the last row carries a NUL byte that
// would end a C string early.
TEST(ScoreWireJson, StringFieldTable) {
    struct Case {
        std::string json;
        std::string expected;
    };
    const Case cases[] = {
        {R"({"name":"Ann"})", "Ann"},
        {"{\"name\": \t\n \"Ann\"}", "Ann"},
        {"{\"name\":\r\"Ann\"}", ""}, // a carriage return is not skipped
        {R"({"name":"say \"hi\""})", "say \"hi\""},
        {R"({"name":"a\\b"})", "a\\b"},
        {R"({"name":"a\nb"})", "anb"},
        {R"({"name":"Jos\u00e9"})", "Josu00e9"},
        {R"({"name":null})", ""},
        {R"({"name":12})", ""},
        {R"({"name":["x"]})", ""},
        {R"({"name":"cut off)", "cut off"},
        {"{\"name\":\"ends\\", "ends\\"},
        {R"({"name":)", ""},
        {R"({"name")", ""},
        {R"({"other":"x"})", ""},
        {bytes("{\"name\":\"a\0b\xff\"}"), bytes("a\0b\xff")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jsonStringField(c.json, "name", 0), c.expected) << c.json;
}

TEST(ScoreWireJson, EscapeMapsEveryControlByte) {
    EXPECT_EQ(jsonEscape("\t\"\\\x01\xC3\xA9"), "\\t\\\"\\\\\\u0001\xC3\xA9");
    EXPECT_EQ(jsonEscape("\n\r\b\f\x1f\x7f"), "\\n\\r\\u0008\\u000c\\u001f\x7f");
    // The explicit length is needed: built from the literal alone, the string would be empty and
    // the NUL would go untested.
    EXPECT_EQ(jsonEscape(std::string("\0", 1)), "\\u0000");
    EXPECT_EQ(jsonEscape("plain / text"), "plain / text");
    EXPECT_EQ(jsonEscape(""), "");
}

// The inputs of one, two and three bytes cover both padding lengths and the case with none.
TEST(ScoreWireBase64, Rfc4648Vectors) {
    const auto enc = [](const std::string& s) {
        return b64Encode(reinterpret_cast<const unsigned char*>(s.data()), s.size());
    };
    EXPECT_EQ(enc(""), "");
    EXPECT_EQ(enc("a"), "YQ==");
    EXPECT_EQ(enc("ab"), "YWI=");
    EXPECT_EQ(enc("abc"), "YWJj");
    EXPECT_EQ(enc("foobar"), "Zm9vYmFy");
    // These bits regroup into the six-bit values 62, 63, 62, 63, the last two places of the
    // alphabet. A URL-style alphabet would give "-_-_" here.
    const unsigned char high[] = {0xFB, 0xFF, 0xBF};
    EXPECT_EQ(b64Encode(high, 3), "+/+/");
    // Twelve bytes are four full groups of three, so they become 16 characters with no padding.
    const unsigned char twelve[12] = {};
    EXPECT_EQ(b64Encode(twelve, 12), "AAAAAAAAAAAAAAAA");
}

// row scan

TEST(ScoreWireRows, ReadsRowsAndDefaults) {
    // The first row has all the fields but achievements; the second quotes its rank and leaves out
    // two fields, to show what each falls back to.
    const std::string body =
        R"({"scores":[)"
        R"({"rank":1,"id":77,"name":"Ann","score":1200,"gamemode":"virus","created_at":"2026-01-02T03:04:05Z"},)"
        R"({"rank":"2","id":78,"name":"Bo","score":900})"
        R"(],"meta":{"total":2}})";
    const std::vector<ScoreEntry> rows = readScoreRows(body);
    // An assertion that ends the test, because the lines below index up to rows[2].
    ASSERT_EQ(rows.size(), 3u); // the meta object after the array reads as one more row
    EXPECT_EQ(rows[0].rank, 1);
    EXPECT_EQ(rows[0].id, 77);
    EXPECT_EQ(rows[0].name, "Ann");
    EXPECT_EQ(rows[0].score, 1200);
    EXPECT_EQ(rows[0].gamemode, "virus");
    EXPECT_EQ(rows[0].createdAt, "2026-01-02T03:04:05Z");
    EXPECT_TRUE(rows[0].achievements.empty());
    EXPECT_EQ(rows[1].rank, 0); // quoted number
    // The unreadable rank before it does not spoil the rest of the row.
    EXPECT_EQ(rows[1].score, 900);
    EXPECT_EQ(rows[1].createdAt, "");
    EXPECT_EQ(rows[2].rank, 0);
    EXPECT_EQ(rows[2].name, "");
}

TEST(ScoreWireRows, MalformedBodies) {
    struct Case {
        std::string body;
        size_t rows;
    };
    // A row counts once its closing brace is seen, so a body cut inside its second row gives 1.
    // The quoted key and an opening bracket are both required. The last case shows what is not: it
    // has no colon and no closing bracket, and stray bytes lie between its rows, yet it gives 2.
    const Case cases[] = {
        {"", 0},
        {R"({"rows":[{"rank":1}]})", 0},
        {R"({"scores":{"rank":1}})", 0},
        {R"({"scores":[)", 0},
        {R"({"scores":[{"rank":1)", 0},
        {R"({"scores":[{"rank":1},{"rank":2)", 1},
        {R"({"scores":[]})", 0},
        {"scores[{}]", 0},
        {bytes("\"scores\"[\0{\xff}\0{}"), 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readScoreRows(c.body).size(), c.rows) << c.body;
}

// The first row ends at the brace that closes "extra". The scan then looks for the next opening
// brace, which belongs to the row with rank 2, so "Lost" and its score fall in between and are in
// neither row.
TEST(ScoreWireRows, NestedObjectEndsTheRow) {
    const std::vector<ScoreEntry> rows =
        readScoreRows(R"({"scores":[{"rank":1,"extra":{"a":1},"name":"Lost","score":5},{"rank":2}]})");
    ASSERT_EQ(rows.size(), 2u); // the rest of the first row is passed over
    EXPECT_EQ(rows[0].rank, 1);
    EXPECT_EQ(rows[0].name, ""); // past the first "}"
    EXPECT_EQ(rows[0].score, 0);
    EXPECT_EQ(rows[1].rank, 2);
}

// The ranks at both ends show that the first hundred rows are kept in order and the other fifty
// are dropped.
TEST(ScoreWireRows, StopsAtOneHundredRows) {
    std::string body = R"({"scores":[)";
    for (int i = 1; i <= 150; ++i)
        body += (i > 1 ? "," : "") + std::string(R"({"rank":)") + std::to_string(i) + "}";
    body += "]}";
    const std::vector<ScoreEntry> rows = readScoreRows(body);
    ASSERT_EQ(rows.size(), 100u);
    EXPECT_EQ(rows.front().rank, 1);
    EXPECT_EQ(rows.back().rank, 100);
}

// service texts

TEST(ScoreWireServiceText, CutAtAWholeCharacterTable) {
    const std::string e2 = "\xC3\xA9";         // two bytes
    const std::string e3 = "\xE2\x82\xAC";     // three bytes
    const std::string e4 = "\xF0\x9F\x98\x80"; // four bytes
    const std::string a = "a";
    struct Case {
        const char* name;
        std::string text;
        std::string kept;
    };
    // The limit is 120 bytes, and a character that would cross it is dropped whole. With 118 bytes
    // before it, a three-byte character would end at 121, so 118 remain; with 116 before it, a
    // four-byte one ends at exactly 120 and stays. In the last case there is no lead byte to step
    // back to, and the cut stays at 120 instead of emptying the text.
    const Case cases[] = {
        {"short", "Maintenance", "Maintenance"},
        {"exactly the limit", std::string(120, 'x'), std::string(120, 'x')},
        {"one byte over", std::string(121, 'x'), std::string(120, 'x')},
        {"a mebibyte", std::string(1 << 20, 'x'), std::string(120, 'x')},
        {"two-byte character ending at the limit", std::string(118, 'x') + e2 + "yz",
         std::string(118, 'x') + e2},
        {"two-byte character across the limit", std::string(119, 'x') + e2, std::string(119, 'x')},
        {"three-byte character across the limit", std::string(118, 'x') + e3, std::string(118, 'x')},
        {"three-byte character across by one", std::string(119, 'x') + e3, std::string(119, 'x')},
        {"four-byte character across the limit", std::string(117, 'x') + e4, std::string(117, 'x')},
        {"four-byte character ending at the limit", std::string(116, 'x') + e4 + "z",
         std::string(116, 'x') + e4},
        {"many characters",
         [&] {
             std::string t;
             for (int i = 0; i < 100; ++i)
                 t += e3;
             return t;
         }(),
         [&] {
             // 40 characters of three bytes fill the 120 bytes exactly, so the cut falls between
             // two characters.
             std::string t;
             for (int i = 0; i < 40; ++i)
                 t += e3;
             return t;
         }()},
        {"continuation bytes only", std::string(200, '\x80'), std::string(120, '\x80')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each text goes through both keys that the answers use. In the second body an empty
        // message follows, so the long text must be found by its own key.
        EXPECT_EQ(serviceText("{\"message\":\"" + c.text + "\"}", "message"), c.kept);
        EXPECT_EQ(serviceText("{\"error\":\"" + c.text + "\",\"message\":\"\"}", "error"), c.kept);
    }
    EXPECT_EQ(serviceText(R"({"error":"x"})", "message"), "");
}

// submission answers

TEST(ScoreWireAnswer, StatusTable) {
    // At most one of the three flags is set for an answer; a plain failure sets none of them.
    struct Case {
        long status;
        std::string body;
        bool accepted, nameRejected, notRanked;
        int rank, id;
        std::string message;
    };
    // 201 is the sole status whose rank and id are taken, and its own message is ignored. 200
    // means not ranked. For a 400 the name is rejected when reason is exactly "profanity", or when
    // the first true or false after "rejected" is true, even if it belongs to a later key. Any
    // other 400 uses message, then error, then a fixed text. The remaining statuses report just
    // their number, whatever the body says.
    const Case cases[] = {
        {201, R"({"rank":5,"id":42,"message":"nice"})", true, false, false, 5, 42, "Score accepted."},
        {201, R"({"id":42})", true, false, false, 0, 42, "Score accepted."},
        {200, R"({"message":"Close, but no."})", false, false, true, 0, 0, "Close, but no."},
        {200, R"({"rank":9})", false, false, true, 0, 0,
         "Score did not crack the top 100 for this gamemode."},
        {400, R"({"reason":"profanity","message":"Pick another name."})", false, true, false, 0, 0,
         "Pick another name."},
        {400, R"({"reason":"profanity"})", false, true, false, 0, 0,
         "Name failed the profanity filter. Please change it."},
        {400, R"({"reason":"Profanity","error":"bad"})", false, false, false, 0, 0, "bad"},
        {400, R"({"reason":" profanity"})", false, false, false, 0, 0, "Invalid submission."},
        {400, R"({"rejected":true})", false, true, false, 0, 0,
         "Name failed the profanity filter. Please change it."},
        {400, R"({"rejected": false,"other":true,"message":"m"})", false, false, false, 0, 0, "m"},
        {400, R"({"rejected":null,"other":true})", false, true, false, 0, 0,
         "Name failed the profanity filter. Please change it."},
        {400, R"({"rejected":null,"a":false,"b":true})", false, false, false, 0, 0, "Invalid submission."},
        {400, R"({"rejected"})", false, false, false, 0, 0, "Invalid submission."},
        {400, R"({"message":"","error":"Missing field"})", false, false, false, 0, 0, "Missing field"},
        {400, "", false, false, false, 0, 0, "Invalid submission."},
        {302, R"({"message":"moved"})", false, false, false, 0, 0, "Server error (302)"},
        {404, "", false, false, false, 0, 0, "Server error (404)"},
        {503, R"({"message":"Maintenance"})", false, false, false, 0, 0, "Server error (503)"},
        // what the service says is kept to its first 120 bytes
        {200, R"({"message":")" + std::string(5000, 'm') + "\"}", false, false, true, 0, 0,
         std::string(120, 'm')},
        {400, R"({"reason":"profanity","message":")" + std::string(5000, 'n') + "\"}", false, true, false, 0,
         0, std::string(120, 'n')},
        {400, R"({"error":")" + std::string(5000, 'e') + "\"}", false, false, false, 0, 0,
         std::string(120, 'e')},
    };
    for (const Case& c : cases) {
        // A new job for each row, so that a flag or rank left by the previous answer can't hide
        // one that was not set.
        Scoreboard::SubmitJob job;
        readSubmitAnswer(c.status, c.body, job);
        // Some bodies are thousands of bytes long, so the failure trace shows their beginning.
        SCOPED_TRACE(std::to_string(c.status) + " " + c.body.substr(0, 60));
        EXPECT_EQ(job.accepted, c.accepted);
        EXPECT_EQ(job.nameRejected, c.nameRejected);
        EXPECT_EQ(job.notRanked, c.notRanked);
        EXPECT_EQ(job.rank, c.rank);
        EXPECT_EQ(job.id, c.id);
        EXPECT_EQ(job.message, c.message);
    }
}

// one request against a loopback service

TEST(ScoreWireHttp, NothingListeningIsNoResponse) {
    // ok is false and status stays 0 when no HTTP answer was received, which is how callers tell a
    // transport failure from an error status.
    const HttpResult r = httpRequest("http://127.0.0.1:" + std::to_string(closedPort()) + "/x", nullptr);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.body, "");
    // This is libcurl's own wording for the error, here and in the other transport tests, so a
    // libcurl that words it differently would fail them.
    EXPECT_EQ(r.error, "Couldn't connect to server");
}

TEST(ScoreWireHttp, ConnectionClosedWithoutAnswer) {
    // With true the listener hangs up on the client; without it, as in the time-out test below,
    // the connection is held open in silence.
    SilentListener listener(true);
    const HttpResult r = httpRequest(listener.baseUrl() + "/x", nullptr);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, "Server returned nothing (no headers, no data)");
}

TEST(ScoreWireHttp, GetAndPostOnTheWire) {
    TempHome home;
    ScoreServer server(home.path());
    // An error status still counts as ok: ok says that a complete answer arrived, not that the
    // service agreed.
    server.script({418, "teapot body", {}, 0, false});
    const HttpResult get = httpRequest(server.baseUrl() + "/a/b?x=1&y=2", nullptr);
    EXPECT_TRUE(get.ok);
    EXPECT_EQ(get.status, 418);
    EXPECT_EQ(get.body, "teapot body");
    EXPECT_EQ(get.error, "");

    // The accented letter takes two bytes, so the body has nine characters but ten bytes, and
    // Content-Length has to count bytes.
    const std::string body = std::string("{\"k\":\"\xC3\xA9\"}");
    // A body pointer turns the request into a POST with a JSON content type; nullptr gives a GET.
    // No answer is scripted for this one, so the server's default of 200 comes back.
    const HttpResult post = httpRequest(server.baseUrl() + "/p", &body);
    EXPECT_TRUE(post.ok);
    EXPECT_EQ(post.status, 200);

    const std::vector<SeenRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].target, "/a/b?x=1&y=2");
    EXPECT_EQ(seen[0].header("User-Agent"), "KwazzorsTumbly/1.0");
    EXPECT_EQ(seen[0].header("Content-Type"), "");
    EXPECT_EQ(seen[0].body, "");
    EXPECT_EQ(seen[1].method, "POST");
    EXPECT_EQ(seen[1].header("User-Agent"), "KwazzorsTumbly/1.0");
    EXPECT_EQ(seen[1].header("Content-Type"), "application/json");
    EXPECT_EQ(seen[1].header("Content-Length"), std::to_string(body.size()));
    EXPECT_EQ(seen[1].body, body);
}

TEST(ScoreWireHttp, RedirectIsReturnedNotFollowed) {
    TempHome home;
    ScoreServer server(home.path());
    // Location points back at the same server, so a followed redirect would show up as a second
    // request in the count below.
    server.script({301, "moved", {{"Location", server.baseUrl() + "/elsewhere"}}, 0, false});
    const HttpResult r = httpRequest(server.baseUrl() + "/here", nullptr);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.status, 301);
    EXPECT_EQ(r.body, "moved");
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(ScoreWireHttp, BodyCappedAtOneMebibyte) {
    TempHome home;
    ScoreServer server(home.path());
    // The two answers are used in the order they are scripted: one exactly at the limit, then one
    // a single byte over it.
    server.script({200, std::string(kMaxResponseBytes, 'x'), {}, 0, false});
    server.script({200, std::string(kMaxResponseBytes + 1, 'x'), {}, 0, false});
    const HttpResult atCap = httpRequest(server.baseUrl() + "/big", nullptr);
    EXPECT_TRUE(atCap.ok);
    EXPECT_EQ(atCap.body.size(), kMaxResponseBytes);
    const HttpResult past = httpRequest(server.baseUrl() + "/big", nullptr);
    EXPECT_FALSE(past.ok);
    // The server did send 200, but a body over the limit fails the whole exchange, and neither the
    // status nor the part already received is handed out.
    EXPECT_EQ(past.status, 0);
    EXPECT_EQ(past.body, "");
    EXPECT_EQ(past.error, "response too large");
}

// The one test that waits out the whole-exchange limit (20 s).
TEST(ScoreWireHttp, SilentServerEndsAtTheTimeOut) {
    SilentListener listener;
    const auto start = std::chrono::steady_clock::now();
    const HttpResult r = httpRequest(listener.baseUrl() + "/x", nullptr);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Timeout was reached");
    // The margin of half a second allows for coarse timers. A connection error would come back at
    // once and fail here.
    EXPECT_GE(waited, 19.5); // not given up early
}

// A connection attempt that is never answered gives up at the connect
// time-out (8 s), well before the whole-exchange limit.
TEST(ScoreWireHttp, UnansweredConnectEndsAtTheConnectTimeOut) {
    FullBacklog backlog;
    const auto start = std::chrono::steady_clock::now();
    const HttpResult r = httpRequest(backlog.baseUrl() + "/x", nullptr);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, "Timeout was reached");
    // Both limits report the same error text, so the time waited is what tells them apart: 8 s
    // lies between these bounds and 20 s does not.
    EXPECT_GE(waited, 7.5);
    EXPECT_LT(waited, 15.0);
}
