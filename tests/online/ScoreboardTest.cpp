/*
 * Tests Scoreboard against a loopback service in two layers. The static workers doFetch and
 * doSubmit are first called directly and block until they have a result. The front end is then
 * driven as a game loop would: requestFetch or requestSubmit marks the board in flight and poll
 * collects the result, after which status, entries and lastSubmit can be checked. Client and
 * server meet through the settings file under the temporary home, so that file must be in place
 * before a request. The last tests cover destruction during a request and threads that can't be
 * started.
 */
#include "online/Scoreboard.h"
#include "online/ScoreServer.h"
#include "online/ScoreWire.h"
#include "support/Bytes.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Calls poll once per "frame" until the request has been collected.
bool pollUntilIdle(Scoreboard& board) {
    // 30000 rounds of at least 1 ms make 30 s or more, longer than the 20 s limit on one exchange,
    // so even a request that times out is collected before this gives up.
    for (int frame = 0; frame < 30000; ++frame) {
        board.poll();
        // Checked after poll, because the flag is released when poll collects the result, not when
        // the worker finishes.
        if (!board.inFlight.load())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Giving up with false lets a stuck request fail its test instead of hanging the run.
    return false;
}

// Every test gets its own home and server, so scripted answers and recorded requests don't carry
// over.
class ScoreService : public ::testing::Test {
protected:
    // Must be declared before server: members are built in this order and the server needs the
    // path. They are destroyed in reverse, so the server is gone before its home is.
    TempHome home;
    ScoreServer server{home.path()};
};

} // namespace

// the download worker

TEST_F(ScoreService, FetchRequestOnTheWire) {
    struct Case {
        const char* gamemode;
        int limit;
        const char* limitText;
    };
    // limitText is what the URL must carry. 3, 10 and 100 go through as they are, while 50, 0 and
    // -3 are replaced by 10.
    const Case cases[] = {{"virus", 3, "3"},   {"standard", 10, "10"}, {"standard", 100, "100"},
                          {"virus", 50, "10"}, {"standard", 0, "10"},  {"standard", -3, "10"}};
    for (const Case& c : cases) {
        server.script({200, rowsBody(1), {}, 0, false});
        const Scoreboard::FetchJob job = Scoreboard::doFetch(c.gamemode, c.limit);
        EXPECT_TRUE(job.ok);
        EXPECT_EQ(job.gamemode, c.gamemode);
        EXPECT_EQ(job.limit, c.limit); // unchanged even when the URL carries 10
    }
    const std::vector<SeenRequest> seen = server.requests();
    // Stops the test on a mismatch, since the loop pairs each request with the case of the same
    // index.
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].method, "GET");
        EXPECT_EQ(seen[i].target,
                  kScoresPath + "?gamemode=" + cases[i].gamemode + "&limit=" + cases[i].limitText);
        EXPECT_EQ(seen[i].header("User-Agent"), "KwazzorsTumbly/1.0");
        EXPECT_EQ(seen[i].header("Content-Type"), "");
        EXPECT_EQ(seen[i].body, "");
    }
}

TEST_F(ScoreService, FetchAnswerTable) {
    struct Case {
        ScriptedAnswer answer;
        bool ok;
        std::string error;
        size_t rows;
    };
    // A 200 without a readable scores array is a success with no rows. On other statuses the
    // service's message is used, then its error, then the bare number, unlike a submission, where
    // a 503 ignores the body. The 14 bytes taken off the limit are the 12 before the text and the
    // 2 after it, which puts that body exactly at the limit. The 302 has a row in its body that
    // must not be read.
    const Case cases[] = {
        {{200, rowsBody(3), {}, 0, false}, true, "", 3},
        {{200, rowsBody(150), {}, 0, false}, true, "", 100},
        {{200, R"({"total":0})", {}, 0, false}, true, "", 0},
        {{200, R"({"scores":null})", {}, 0, false}, true, "", 0},
        {{200, bytes("\x00\xff\x7f{\"scores\"\x01[{\xfe}"), {}, 0, false}, true, "", 1},
        {{404, "", {}, 0, false}, false, "Server error (404)", 0},
        {{503, R"({"message":"Maintenance"})", {}, 0, false}, false, "Maintenance", 0},
        {{500, R"({"error":"db down"})", {}, 0, false}, false, "db down", 0},
        {{400, R"({"message":"bad mode","error":"E1"})", {}, 0, false}, false, "bad mode", 0},
        {{500, R"({"message":"","error":""})", {}, 0, false}, false, "Server error (500)", 0},
        // a service text of up to a mebibyte is kept to its first 120 bytes
        {{503, R"({"message":")" + std::string(ScoreWire::kMaxResponseBytes - 14, 'M') + "\"}", {}, 0, false},
         false,
         std::string(120, 'M'),
         0},
        {{500, R"({"error":")" + std::string(1000, 'E') + "\"}", {}, 0, false},
         false,
         std::string(120, 'E'),
         0},
        {{302, R"({"scores":[{"rank":1}]})", {{"Location", "/x"}}, 0, false}, false, "Server error (302)", 0},
        {{200, std::string(ScoreWire::kMaxResponseBytes + 1, '{'), {}, 0, false},
         false,
         "Network: response too large",
         0},
    };
    for (const Case& c : cases) {
        server.script(c.answer);
        const Scoreboard::FetchJob job = Scoreboard::doFetch("standard", 10);
        SCOPED_TRACE(std::to_string(c.answer.status) + " " + c.answer.body.substr(0, 40));
        EXPECT_EQ(job.ok, c.ok);
        EXPECT_EQ(job.error, c.error);
        // Failed answers must leave no rows, so that a caller can't take part of an error body for
        // a table.
        EXPECT_EQ(job.entries.size(), c.rows);
    }
}

TEST_F(ScoreService, FetchReadsRowFields) {
    server.script({200, rowsBody(2), {}, 0, false});
    const Scoreboard::FetchJob job = Scoreboard::doFetch("standard", 10);
    ASSERT_EQ(job.entries.size(), 2u);
    // Looks at the second row, because there a search that started at the top of the body would
    // return the first row's values.
    EXPECT_EQ(job.entries[1].rank, 2);
    EXPECT_EQ(job.entries[1].id, 102);
    EXPECT_EQ(job.entries[1].name, "P2");
    EXPECT_EQ(job.entries[1].score, 9998);
    EXPECT_EQ(job.entries[1].gamemode, "standard");
    EXPECT_EQ(job.entries[1].createdAt, "2026-12-02");
}

TEST(ScoreboardNetwork, FetchWithoutServiceIsNetworkError) {
    TempHome home;
    writeServiceSettings(home.path(), "http://127.0.0.1:" + std::to_string(closedPort()), kTestKeyHex);
    const Scoreboard::FetchJob refused = Scoreboard::doFetch("standard", 10);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "Network: Couldn't connect to server");

    SilentListener hangUp(true);
    // The settings are rewritten between calls and the next doFetch must go to the new address, so
    // the test depends on them being read for each request.
    writeServiceSettings(home.path(), hangUp.baseUrl(), kTestKeyHex);
    const Scoreboard::FetchJob nothing = Scoreboard::doFetch("standard", 10);
    EXPECT_FALSE(nothing.ok);
    EXPECT_EQ(nothing.error, "Network: Server returned nothing (no headers, no data)");

    // No usable settings: empty base URL.
    writeServiceSettings(home.path(), "http://localhost:80", kTestKeyHex);
    const Scoreboard::FetchJob unset = Scoreboard::doFetch("standard", 10);
    EXPECT_FALSE(unset.ok);
    // Compares just the start of the text, since what follows the prefix is libcurl's wording for
    // an unusable URL.
    EXPECT_EQ(unset.error.rfind("Network: ", 0), 0u) << unset.error;
}

// the submission worker

TEST_F(ScoreService, SubmissionOnTheWire) {
    server.script({201, R"({"rank":4,"id":9})", {}, 0, false});
    server.script({201, R"({"rank":4,"id":9})", {}, 0, false});
    // The same submission is sent twice so that the two sealed forms can be compared below.
    const Scoreboard::SubmitJob first = Scoreboard::doSubmit(1200, "Ann", "virus", {"wave-7"});
    const Scoreboard::SubmitJob second = Scoreboard::doSubmit(1200, "Ann", "virus", {"wave-7"});
    EXPECT_TRUE(first.delivered);
    EXPECT_TRUE(first.accepted);
    EXPECT_EQ(first.httpStatus, 201);
    EXPECT_EQ(first.rank, 4);
    EXPECT_EQ(first.id, 9);

    const std::vector<SeenRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    // Compared byte for byte, so the order of the fields and the absence of blanks are part of
    // what is checked.
    const std::string record = R"({"score":1200,"name":"Ann","gamemode":"virus","achievements":["wave-7"]})";
    for (const SeenRequest& s : seen) {
        EXPECT_EQ(s.method, "POST");
        EXPECT_EQ(s.target, kScoresPath);
        EXPECT_EQ(s.header("Content-Type"), "application/json");
        EXPECT_EQ(s.header("User-Agent"), "KwazzorsTumbly/1.0");
        EXPECT_EQ(s.header("Content-Length"), std::to_string(s.body.size()));
        EXPECT_TRUE(s.envelopeShape) << s.body;
        // 16 Base64 characters decode to the 12 bytes checked on the next line.
        EXPECT_EQ(s.ivText.size(), 16u);
        EXPECT_EQ(s.iv.size(), 12u);
        // Sealing adds 16 bytes to the record: these 72 bytes become 88.
        EXPECT_EQ(s.sealed.size(), record.size() + 16);
        EXPECT_TRUE(s.opened);
        EXPECT_EQ(s.record, record);
        EXPECT_EQ(s.body.find("Ann"), std::string::npos); // sealed, not readable on the wire
    }
    // Equal submissions must not look equal on the wire. A new iv is drawn for each, and the
    // sealed bytes differ with it.
    EXPECT_NE(seen[0].iv, seen[1].iv);
    EXPECT_NE(seen[0].sealed, seen[1].sealed);
}

TEST_F(ScoreService, SubmissionRecordTable) {
    // Holds a0 to a50, one more than a record carries, so a50 must be missing from what is sent.
    std::vector<std::string> fiftyOne;
    for (int i = 0; i < 51; ++i)
        fiftyOne.push_back("a" + std::to_string(i));
    // Builds the expected list "a0" to "a49", with a comma before each entry but the first.
    std::string expectFifty;
    for (int i = 0; i < 50; ++i)
        expectFifty += (i ? ",\"a" : "\"a") + std::to_string(i) + "\"";

    // 70 bytes with the quote as the 64th. The cut keeps 63 letters and the quote, and escaping
    // then makes the entry 65 bytes long. Escaping before cutting would leave a lone backslash at
    // the end and break the JSON.
    const std::string seventy = std::string(63, 'x') + "\"" + std::string(6, 'y');
    struct Case {
        int score;
        std::string name;
        std::string gamemode;
        std::vector<std::string> achievements;
        std::string record;
    };
    // The score is sent as given, including negative values and the largest int. UTF-8 in the name
    // stays as raw bytes, while quotes and control characters are escaped.
    const Case cases[] = {
        {0, "Jo", "standard", {}, R"({"score":0,"name":"Jo","gamemode":"standard","achievements":[]})"},
        {-40,
         "Say \"Hi\"",
         "virus",
         {"a", "b"},
         R"({"score":-40,"name":"Say \"Hi\"","gamemode":"virus","achievements":["a","b"]})"},
        {2147483647,
         "Zo\xC3\xAB",
         "standard",
         {"tab\there", "nl\n", "\x01"},
         "{\"score\":2147483647,\"name\":\"Zo\xC3\xAB\",\"gamemode\":\"standard\",\"achievements\":"
         "[\"tab\\there\",\"nl\\n\",\"\\u0001\"]}"},
        {5, "Ann", "virus", fiftyOne,
         R"({"score":5,"name":"Ann","gamemode":"virus","achievements":[)" + expectFifty + "]}"},
        // cut to 64 bytes first, then escaped: the quote at byte 64 survives as \"
        {5,
         "Ann",
         "virus",
         {seventy},
         R"({"score":5,"name":"Ann","gamemode":"virus","achievements":[")" + std::string(63, 'x') +
             "\\\"\"]}"},
        // the cut may split a UTF-8 character
        {5,
         "Ann",
         "virus",
         {std::string(63, 'e') + "\xC3\xA9"},
         R"({"score":5,"name":"Ann","gamemode":"virus","achievements":[")" + std::string(63, 'e') +
             "\xC3\"]}"},
    };
    for (const Case& c : cases) {
        server.script({201, "{}", {}, 0, false});
        const Scoreboard::SubmitJob job = Scoreboard::doSubmit(c.score, c.name, c.gamemode, c.achievements);
        EXPECT_TRUE(job.delivered);
    }
    // The records are compared after all submissions, in the order they arrived, which is the
    // order of the cases because doSubmit waits for each answer.
    const std::vector<SeenRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_TRUE(seen[i].opened);
        EXPECT_EQ(seen[i].record, cases[i].record);
        EXPECT_EQ(seen[i].sealed.size(), cases[i].record.size() + 16);
    }
}

TEST_F(ScoreService, SubmissionAnswersThroughTheWire) {
    struct Case {
        ScriptedAnswer answer;
        bool accepted, nameRejected, notRanked;
        std::string message;
    };
    // One answer for each outcome. The full set of rules is tested on readSubmitAnswer alone; this
    // checks that status and body reach it from a real exchange.
    const Case cases[] = {
        {{201, R"({"rank":5,"id":77})", {}, 0, false}, true, false, false, "Score accepted."},
        {{200, "", {}, 0, false}, false, false, true, "Score did not crack the top 100 for this gamemode."},
        {{400, R"({"reason":"profanity","message":"No."})", {}, 0, false}, false, true, false, "No."},
        {{400, R"({"rejected":false,"message":"Bad score"})", {}, 0, false},
         false,
         false,
         false,
         "Bad score"},
        {{302, "", {{"Location", "/elsewhere"}}, 0, false}, false, false, false, "Server error (302)"},
        {{503, R"({"message":"Maintenance"})", {}, 0, false}, false, false, false, "Server error (503)"},
    };
    for (const Case& c : cases) {
        server.script(c.answer);
        const Scoreboard::SubmitJob job = Scoreboard::doSubmit(10, "Ann", "standard", {});
        SCOPED_TRACE(std::to_string(c.answer.status));
        // delivered says that the service answered at all, so it is true for refusals and server
        // errors too.
        EXPECT_TRUE(job.delivered);
        EXPECT_EQ(job.httpStatus, c.answer.status);
        EXPECT_EQ(job.accepted, c.accepted);
        EXPECT_EQ(job.nameRejected, c.nameRejected);
        EXPECT_EQ(job.notRanked, c.notRanked);
        EXPECT_EQ(job.message, c.message);
    }
    EXPECT_EQ(server.requests().size(), std::size(cases)); // the 302 was not followed
}

TEST_F(ScoreService, BadKeySendsNothing) {
    // Each file has a usable URL, so the key is the sole reason not to send: too short, one digit
    // short, a character that is not hexadecimal, and no key line.
    const char* const badFiles[] = {
        "url=URL\nkey=8f3a\n",
        "url=URL\nkey=8f3a1c5e7b9d2f406182a3c4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f6071\n", // 63 digits
        "url=URL\nkey=zz3a1c5e7b9d2f406182a3c4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718\n",
        "url=URL\n",
    };
    for (const char* text : badFiles) {
        std::string file = text;
        // The port is known only at run time, so the address is put in here. The search is
        // case-sensitive and does not hit the "url" before the equals sign.
        file.replace(file.find("URL"), 3, server.baseUrl());
        writeFile(home.path() + "/.config/kwazzors-tumbly/score-service.cfg", file);
        const Scoreboard::SubmitJob job = Scoreboard::doSubmit(10, "Ann", "standard", {});
        EXPECT_FALSE(job.delivered);
        EXPECT_EQ(job.httpStatus, 0);
        EXPECT_EQ(job.message, "bad key");
    }
    // The server was reachable throughout, so an empty list shows that the key is checked before
    // any connection is used.
    EXPECT_TRUE(server.requests().empty());
}

TEST(ScoreboardNetwork, SubmitWithoutServiceIsNetworkError) {
    TempHome home;
    writeServiceSettings(home.path(), "http://127.0.0.1:" + std::to_string(closedPort()), kTestKeyHex);
    const Scoreboard::SubmitJob job = Scoreboard::doSubmit(10, "Ann", "standard", {});
    EXPECT_FALSE(job.delivered);
    EXPECT_FALSE(job.accepted);
    // A status of 0 goes with an undelivered submission, and the message then has the "Network: "
    // prefix that downloads use as well.
    EXPECT_EQ(job.httpStatus, 0);
    EXPECT_EQ(job.message, "Network: Couldn't connect to server");
}

// the front end

TEST(ScoreboardFrontEnd, FreshBoard) {
    // This test makes no request, so it needs neither a home directory nor a server.
    Scoreboard board;
    EXPECT_EQ(board.status(), "Ready");
    EXPECT_TRUE(board.entries().empty());
    EXPECT_FALSE(board.inFlight.load());
    const Scoreboard::SubmitJob& last = board.lastSubmit();
    EXPECT_FALSE(last.delivered || last.accepted || last.nameRejected || last.notRanked);
    EXPECT_EQ(last.httpStatus, 0);
    EXPECT_EQ(last.rank, 0);
    EXPECT_EQ(last.id, 0);
    EXPECT_EQ(last.message, "");
    board.poll(); // nothing pending: nothing changes
    EXPECT_EQ(board.status(), "Ready");
    EXPECT_EQ(Scoreboard::gamemodeForSession(true), "virus");
    EXPECT_EQ(Scoreboard::gamemodeForSession(false), "standard");
}

TEST_F(ScoreService, DownloadsThroughPoll) {
    Scoreboard board;
    // The final true holds the answer back until openGate. That makes the two checks after
    // requestFetch independent of how fast the service is.
    server.script({200, rowsBody(3), {}, 0, true});
    board.requestFetch("virus", 10);
    EXPECT_TRUE(board.inFlight.load());
    EXPECT_EQ(board.status(), "Downloading scores...");
    server.openGate();
    ASSERT_TRUE(pollUntilIdle(board));
    // Rows on show need no text, so a successful download clears the status.
    EXPECT_EQ(board.status(), "");
    ASSERT_EQ(board.entries().size(), 3u);
    EXPECT_EQ(board.entries()[0].name, "P1");

    // a failed download keeps the rows on show
    server.script({503, R"({"message":"Maintenance"})", {}, 0, false});
    board.requestFetch("virus", 10);
    ASSERT_TRUE(pollUntilIdle(board));
    EXPECT_EQ(board.status(), "Maintenance");
    // The count is still 3 from the first download, although this answer brought no rows.
    EXPECT_EQ(board.entries().size(), 3u);

    server.script({404, "", {}, 0, false});
    board.requestFetch("virus", 10);
    ASSERT_TRUE(pollUntilIdle(board));
    EXPECT_EQ(board.status(), "Server error (404)");

    // an empty table replaces the rows
    server.script({200, R"({"scores":[]})", {}, 0, false});
    board.requestFetch("virus", 10);
    ASSERT_TRUE(pollUntilIdle(board));
    EXPECT_EQ(board.status(), "No scores yet.");
    EXPECT_TRUE(board.entries().empty());
}

TEST_F(ScoreService, SubmissionStatusTexts) {
    struct Case {
        ScriptedAnswer answer;
        std::string status;
    };
    // Without a rank in the answer the field reads as 0, which is where "Rank #0" comes from. The
    // other outcomes show the job's message unchanged.
    const Case cases[] = {
        {{201, R"({"rank":5,"id":1})", {}, 0, false}, "Accepted! Rank #5"},
        {{201, R"({"id":1})", {}, 0, false}, "Accepted! Rank #0"},
        {{200, R"({"message":"So close."})", {}, 0, false}, "So close."},
        {{200, "{}", {}, 0, false}, "Score did not crack the top 100 for this gamemode."},
        {{400, R"({"rejected":true,"message":"Rude."})", {}, 0, false}, "Rude."},
        {{400, R"({"rejected":true})", {}, 0, false}, "Name failed the profanity filter. Please change it."},
        {{400, R"({"error":"Missing score"})", {}, 0, false}, "Missing score"},
        {{400, "", {}, 0, false}, "Invalid submission."},
        {{503, R"({"message":"Maintenance"})", {}, 0, false}, "Server error (503)"},
    };
    // One board serves all the cases, so each result also has to replace the one before it.
    Scoreboard board;
    for (const Case& c : cases) {
        server.script(c.answer);
        board.requestSubmit(100, "Ann", "standard", {"wave-2"});
        // The answer is not held back here, so this depends on a result reaching the status
        // through poll and not directly from the worker.
        EXPECT_EQ(board.status(), "Submitting score...");
        ASSERT_TRUE(pollUntilIdle(board));
        EXPECT_EQ(board.status(), c.status);
        EXPECT_TRUE(board.lastSubmit().delivered);
        EXPECT_EQ(board.lastSubmit().httpStatus, c.answer.status);
        EXPECT_EQ(board.lastSubmit().message.empty(), false);
    }
    EXPECT_EQ(board.lastSubmit().message, "Server error (503)");

    // fails before sending
    writeFile(home.path() + "/.config/kwazzors-tumbly/score-service.cfg", "url=" + server.baseUrl() + "\n");
    board.requestSubmit(100, "Ann", "standard", {});
    ASSERT_TRUE(pollUntilIdle(board));
    EXPECT_EQ(board.status(), "bad key");
    EXPECT_FALSE(board.lastSubmit().delivered);
    EXPECT_EQ(board.lastSubmit().httpStatus, 0);
    // The count is the number of cases above, which shows that the last submission did not reach
    // the service.
    EXPECT_EQ(server.requests().size(), std::size(cases));
}

TEST_F(ScoreService, RequestInFlightDropsTheNext) {
    Scoreboard board;
    // Holding the answer keeps the first request in flight while the others are tried.
    server.script({201, R"({"rank":2})", {}, 0, true});
    board.requestSubmit(500, "Ann", "virus", {});
    board.requestFetch("standard", 100); // same frame: dropped
    // Uses another score and name, so that the record checked below would show it if this call had
    // replaced the first.
    board.requestSubmit(900, "Bo", "virus", {});
    EXPECT_EQ(board.status(), "Submitting score...");
    // Makes sure the worker is really waiting for the service before the later frame is tried, not
    // still starting up.
    ASSERT_TRUE(server.waitForRequests(1));
    board.poll();
    board.requestFetch("standard", 3); // a later frame, still in flight: dropped
    EXPECT_EQ(board.status(), "Submitting score...");
    server.openGate();
    ASSERT_TRUE(pollUntilIdle(board));
    EXPECT_EQ(board.status(), "Accepted! Rank #2");
    EXPECT_TRUE(board.lastSubmit().accepted);
    // A download that had been queued instead of dropped would have filled the table or shown up
    // as a second request.
    EXPECT_TRUE(board.entries().empty());
    const std::vector<SeenRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].record, R"({"score":500,"name":"Ann","gamemode":"virus","achievements":[]})");

    // once collected, the next request runs
    server.script({200, rowsBody(1), {}, 0, false});
    // The same call that was dropped above now goes through, so a drop leaves nothing behind that
    // blocks the board.
    board.requestFetch("standard", 3);
    ASSERT_TRUE(pollUntilIdle(board));
    EXPECT_EQ(board.entries().size(), 1u);
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(ScoreService, PollNeverWaitsForTheService) {
    Scoreboard board;
    server.script({200, rowsBody(2), {}, 0, true}); // held until the gate opens
    board.requestFetch("standard", 10);
    // From here on the service has the request and is holding its answer, so the loop polls during
    // a real wait.
    ASSERT_TRUE(server.waitForRequests(1));
    // The service holds its answer: every poll returns and changes nothing.
    for (int frame = 0; frame < 200; ++frame) {
        // The gate is opened after the loop, so a poll that waited for the answer would get stuck
        // until the request failed, and the checks on the next lines would stop the test.
        board.poll();
        ASSERT_TRUE(board.inFlight.load());
        ASSERT_EQ(board.status(), "Downloading scores...");
    }
    // Confirms that the answer was still outstanding during all 200 polls.
    EXPECT_EQ(server.answered(), 0);
    server.openGate();
    ASSERT_TRUE(pollUntilIdle(board));
    EXPECT_EQ(board.entries().size(), 2u);
}

namespace {

// The service whose answers curl_global_cleanup counts when it runs, and what
// it counted (-1 until then).
std::atomic<const ScoreServer*> cleanupWatch{nullptr};
// The -1 keeps "clean-up has not run" apart from 0, which would mean it ran before any answer was
// sent.
std::atomic<int> answeredAtCleanup{-1};

} // namespace

// Stands in front of libcurl's own clean-up for the whole test binary: notes
// how far the watched service had got, then calls through.
extern "C" void curl_global_cleanup(void) {
    // Outside the one test that sets a watch the pointer is null, and the call is simply passed
    // on.
    if (const ScoreServer* watched = cleanupWatch.load())
        answeredAtCleanup.store(watched->answered());
    using CleanupFn = void (*)();
    // RTLD_NEXT looks for the name in the libraries after this one. An ordinary lookup would find
    // this function again and recurse. The static keeps the result for later calls, and it is null
    // when no later library has the name.
    static const auto real = reinterpret_cast<CleanupFn>(dlsym(RTLD_NEXT, "curl_global_cleanup"));
    if (real)
        real();
}

TEST_F(ScoreService, DestructorWaitsForTheRunningRequest) {
    // Declared outside the inner block so that it outlives the board and can still be joined after
    // the board is gone.
    std::thread opener;
    answeredAtCleanup.store(-1);
    // Set before the board exists, so a clean-up at any point in the board's life is recorded.
    cleanupWatch.store(&server);
    {
        Scoreboard board;
        server.script({201, R"({"rank":1})", {}, 0, true});
        board.requestSubmit(10, "Ann", "standard", {});
        // The destructor has to meet a request that the service has already received, not one that
        // is still about to start.
        ASSERT_TRUE(server.waitForRequests(1));
        // The gate must open from another thread, because this one will be inside the destructor.
        // The 300 ms make it likely that the destructor is already waiting when the answer is
        // released.
        opener = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            server.openGate();
        });
        // Shows that the board is about to be destroyed with its answer still held.
        EXPECT_EQ(server.answered(), 0);
    } // waits here for the held answer
    // Cleared before the fixture destroys the server, so a later clean-up can't follow a dangling
    // pointer.
    cleanupWatch.store(nullptr);
    // libcurl was shut down only after the request had its answer
    EXPECT_EQ(answeredAtCleanup.load(), 1);
    EXPECT_EQ(server.answered(), 1);
    // Joined before the thread object goes out of scope, since destroying a joinable std::thread
    // ends the process.
    opener.join();
}

namespace {

// Makes every later thread start in this process fail as if the system had
// run out of threads.
bool forbidNewThreads() {
    // The first instruction loads the system call number. A match on clone jumps over two
    // instructions and a match on clone3 over one, and both land on the last line, which fails the
    // call with EAGAIN. Anything else reaches the allow line. Both calls are listed because C
    // libraries differ in which one starts a thread.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone3, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EAGAIN),
    };
    sock_fprog prog{static_cast<unsigned short>(std::size(filter)), filter};
    // The order is required: without extra privileges the kernel refuses a filter until
    // no_new_privs is set. An installed filter can't be removed again, which is why this belongs
    // in a child process.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) == 0;
}

// Runs in a child process: 0 when both requests ended at once as failures.
int requestsWithoutThreads() {
    // Each step that goes wrong returns its own number from 2 to 5, so the exit code names the
    // step that failed.
    Scoreboard board;
    if (!forbidNewThreads())
        return 2;
    // With no worker to collect from, the failure has to be complete when the call returns, so the
    // flag and the text are checked without a poll.
    board.requestFetch("standard", 10);
    if (board.inFlight.load() || board.status() != "Download failed.")
        return 3;
    // Also shows that the failed download released the board; otherwise this request would be
    // dropped and the status would still be the download's.
    board.requestSubmit(10, "Ann", "standard", {});
    if (board.inFlight.load() || board.status() != "Submit failed." || board.lastSubmit().delivered)
        return 4;
    // Nothing is pending, so poll must leave the failure text in place.
    board.poll();
    if (board.status() != "Submit failed.")
        return 5;
    return 0;
}

} // namespace

// GoogleTest runs suites whose names end in DeathTest before the others, which keeps the number of
// threads low when the child is started.
TEST(ScoreboardFrontEndDeathTest, ThreadThatCannotStartReleasesInFlight) {
    // The child re-runs this test alone, so no thread of an earlier test is
    // copied into it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // _Exit turns the result into the exit code at once, without running static destructors or
    // exit handlers in the restricted child.
    EXPECT_EXIT(std::_Exit(requestsWithoutThreads()), ::testing::ExitedWithCode(0), "");
}
